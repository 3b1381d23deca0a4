#include "finmsg/core/Converters.h"

#include "finmsg/core/DiagnosticLog.h"

namespace {
#define NAMES(Name, ...)                                        \
  const char* const Name##List[] = {__VA_ARGS__};               \
  static_assert(sizeof(Name##List) / sizeof(Name##List[0]) > 0, "");

NAMES(CharType, "ALPHAONLY", "NUMERICONLY", "ALPHAORNUMERIC", "ALPHAANDNUMERIC")
NAMES(ServiceStatus, "AVAIL", "PEND", "ACTIVE")
NAMES(ServiceKind, "BANKSVC", "BPSVC", "INVSVC")
NAMES(DayOfWeek, "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY")
NAMES(ClientRouting, "NONE", "SERVICE", "MSGSET")
NAMES(SyncMode, "FULL", "LITE")
NAMES(SecurityLevel, "NONE", "TYPE1")
NAMES(BankAccountType, "CHECKING", "SAVINGS", "MONEYMRKT", "CREDITLINE", "CMA", "CD")
NAMES(ProcessingStatus, "WILLPROCESSON", "POSTEDON", "PROCESSEDON", "NOFUNDSON", "CANCELEDON",
      "FAILEDON")
NAMES(Frequency, "WEEKLY", "BIWEEKLY", "TWICEMONTHLY", "MONTHLY", "FOURWEEKS", "BIMONTHLY",
      "QUARTERLY", "SEMIANNUALLY", "ANNUALLY")
NAMES(TrnType, "CREDIT", "DEBIT", "INT", "DIV", "FEE", "SRVCHG", "DEP", "ATM", "POS", "XFER",
      "CHECK", "PAYMENT", "CASH", "DIRECTDEP", "DIRECTDEBIT", "REPEATPMT", "OTHER")
NAMES(CorrectAction, "REPLACE", "DELETE")
NAMES(ProductType, "401K", "403B", "IRA", "KEOGH", "OTHER", "SARSEP", "SIMPLE", "NORMAL", "TDA",
      "TRUST", "UGMA")
NAMES(InvAcctType, "INDIVIDUAL", "JOINT", "TRUST", "CORPORATE")
NAMES(DebtType, "COUPON", "ZERO")
NAMES(DebtClass, "TREASURY", "MUNICIPAL", "CORPORATE", "OTHER")
NAMES(CallType, "CALL", "PUT", "PREFUND", "MATURITY")
NAMES(FundType, "OPENEND", "CLOSEEND", "OTHER")
NAMES(OptionType, "CALL", "PUT", "OTHER")
NAMES(StockType, "COMMON", "PREFERRED", "CONVERTIBLE", "OTHER")
NAMES(BuyType, "BUY", "BUYTOCOVER")
NAMES(IncomeType, "CGLONG", "CGSHORT", "DIV", "INTEREST", "MISC")
NAMES(OptionAction, "EXERCISE", "ASSIGN", "EXPIRE")
NAMES(OptionBuyType, "BUYTOOPEN", "BUYTOCLOSE")
NAMES(OptionSellType, "SELLTOOPEN", "SELLTOCLOSE")
NAMES(PositionType, "LONG", "SHORT")
NAMES(RelationType, "SPREAD", "STRADDLE", "NONE", "OTHER")
NAMES(Secured, "NAKED", "COVERED")
NAMES(SellReason, "CALL", "SELL", "MATURITY")
NAMES(SellType, "SELL", "SELLSHORT")
NAMES(SubAcctType, "CASH", "MARGIN", "SHORT", "OTHER")
NAMES(TransferAction, "IN", "OUT")
NAMES(UnitType, "SHARES", "CURRENCY")
NAMES(Duration, "DAY", "GOODTILCANCEL", "IMMEDIATE")
NAMES(Restriction, "ALLORNONE", "MINUNITS", "NONE")
NAMES(BalanceType, "DOLLAR", "PERCENT", "NUMBER")
NAMES(AssetClass, "DOMESTICBOND", "INTLBOND", "LARGESTOCK", "SMALLSTOCK", "INTLSTOCK", "MONEYMRKT",
      "OTHER")
NAMES(CouponFrequency, "MONTHLY", "QUARTERLY", "SEMIANNUALLY", "ANNUALLY", "OTHER")
NAMES(IdScope, "GLOBAL", "USER")
NAMES(PaymentFor, "INDIVIDUAL", "BUSINESS")
NAMES(Severity, "INFO", "WARN", "ERROR")
NAMES(FourName, "0", "1", "100", "101")
NAMES(Header, "OFXHEADER", "PARTLENGTH", "DATA", "VERSION", "SECURITY", "ENCODING", "CHARSET",
      "COMPRESSION", "OLDFILEUID", "NEWFILEUID", "SPAREHEADER1", "SPAREHEADER2")
NAMES(YesNo, "N", "Y")
#undef NAMES

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (*a != *b && Lower(*a) != Lower(*b)) return false;
  return *a == *b;
}

void LogBadText(const char* text) {
  DiagnosticLog::Instance().Add(kDiagBadValue, text ? text : "", "", 371, nullptr);
}

// Reads [white space][sign]digits[white space] from text into [lo, hi];
// anything else after the digits refuses the text.
bool ScanNumber(const char* text, bool allowMinus, long long lo, long long hi, long long& value) {
  if (!text) return false;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || (*p == '-' && allowMinus)) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > (long long)1 << 40) return false;
  }
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p) return false;
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}
}  // namespace

#define FINMSG_DEFINE_ENUM(Name, Count)                                                   \
  static_assert(sizeof(Name##List) / sizeof(Name##List[0]) == Count, #Name " count");     \
  const EnumTable k##Name##Names = {Name##List, Count};                                   \
  uint16_t Name##ToText(uint32_t index, TagString& out) {                                 \
    return EnumToText(k##Name##Names, index, out);                                        \
  }                                                                                        \
  uint16_t Name##FromText(const TagString& in, uint32_t& out) {                           \
    return EnumFromText(k##Name##Names, in, out);                                         \
  }
FINMSG_ENUMERATIONS(FINMSG_DEFINE_ENUM)
#undef FINMSG_DEFINE_ENUM

const EnumTable kFourNameNames = {FourNameList, 4};
const EnumTable kHeaderNames = {HeaderList, kHeaderSlotCount};
const EnumTable kYesNoNames = {YesNoList, 2};

uint16_t FourNameToText(uint32_t index, TagString& out) {
  return EnumToText(kFourNameNames, index, out);
}

uint16_t HeaderNameToText(uint16_t slot, TagString& out) {
  return EnumToText(kHeaderNames, slot, out);
}

uint16_t BoundedEnumToText(uint16_t index, TagString& out, uint16_t first, uint16_t last,
                           const char* const* table) {
  if (table && first <= index && index <= last) return out.Set(table[index]);
  LogBadText(out.Text());
  out.Set("");
  return 0;
}

uint16_t BoundedEnumFromText(const TagString& in, uint16_t& out, uint16_t first, uint16_t last,
                             const char* const* table) {
  if (table && in.Text()) {
    // Most names differ at their first character: a name's first character
    // is the text's in either case.
    const char lead = Lower(in.Text()[0]);
    const char upper = lead >= 'a' && lead <= 'z' ? char(lead - 'a' + 'A') : lead;
    for (uint32_t i = first; i <= last; ++i) {
      if (table[i] && (table[i][0] == lead || table[i][0] == upper) && EqualNoCase(in.Text(), table[i])) {
        out = uint16_t(i);
        return 1;
      }
    }
  }
  LogBadText(in.Text());
  return 0;
}

uint16_t EnumToText(const EnumTable& table, uint32_t index, TagString& out) {
  if (index >= table.count) return BoundedEnumToText(1, out, 1, 0, table.names);
  return BoundedEnumToText(uint16_t(index), out, 0, uint16_t(table.count - 1), table.names);
}

uint16_t EnumFromText(const EnumTable& table, const TagString& in, uint32_t& out) {
  uint16_t index = 0;
  if (!BoundedEnumFromText(in, index, 0, uint16_t(table.count - 1), table.names)) return 0;
  out = index;
  return 1;
}

uint16_t ParseYesNo(const TagString& in, uint16_t& out) {
  if (in.Equals(YesNoList[1])) {
    out = 1;
    return 1;
  }
  if (in.Equals(YesNoList[0])) {
    out = 0;
    return 1;
  }
  LogBadText(in.Text());
  return 0;
}

uint16_t ParseInt16(const TagString& in, int16_t& out) {
  long long v;
  if (!ScanNumber(in.Text(), true, -32768, 32767, v)) return LogBadText(in.Text()), 0;
  out = int16_t(v);
  return 1;
}

uint16_t ParseCount16(const TagString& in, uint16_t& out) {
  long long v;
  if (!ScanNumber(in.Text(), false, 0, 65535, v)) return LogBadText(in.Text()), 0;
  out = uint16_t(v);
  return 1;
}

uint16_t ParsePositiveInt16(const TagString& in, int16_t& out) {
  long long v;
  if (!ScanNumber(in.Text(), false, 0, 32767, v)) return LogBadText(in.Text()), 0;
  out = int16_t(v);
  return 1;
}

uint16_t ParseInt32(const TagString& in, int32_t& out) {
  long long v;
  if (!ScanNumber(in.Text(), true, -2147483647LL - 1, 2147483647LL, v))
    return LogBadText(in.Text()), 0;
  out = int32_t(v);
  return 1;
}

uint16_t ParseText(const TagString& in, TagString& out) {
  out.Assign(in);
  return 1;
}

uint16_t ParseTextItem(const TagString& in, TextItem& out) {
  out.Assign(in.Text());
  return 1;
}

uint16_t ParseDateTime(const TagString& in, DateTime& out) {
  out.Parse(in.Text());
  return 1;
}

uint16_t ParseTime(const TagString& in, TimeOfDay& out) {
  out.Parse(in.Text());
  return 1;
}

uint16_t ParseDecimal(const TagString& in, DecimalAmount& out) {
  if (!in.Text() || !in.Text()[0]) {
    DiagnosticLog::Instance().Add(kDiagBadValue, "", "", 371, nullptr);
    return 0;
  }
  out.Parse(in.Text());
  return 1;
}

uint16_t TextToText(const TagString& in, TagString& out) {
  out.Assign(in);
  return 1;
}

uint16_t TextValueToText(TagString in, TagString& out) {
  out.Assign(in);
  return 1;
}

uint16_t TimeToText(TimeOfDay time, TagString& out) { return time.Text(out); }
