// Chart of accounts, account types and the trial balance of the accounting
// session.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/OrvaneSession.h"

namespace {

struct AccountType {
  const char* keyword;
  const char* name;
  int sign;
};

const AccountType kAccountTypes[16] = {
    {"BANK", "Bank", 1},
    {"AR", "Accounts Receivable", 1},
    {"OCASSET", "Other Current Asset", 1},
    {"FIXASSET", "Fixed Asset", 1},
    {"OASSET", "Other Asset", 1},
    {"AP", "Accounts Payable", -1},
    {"CCARD", "Credit Card", -1},
    {"OCLIAB", "Other Current Liability", -1},
    {"LTLIAB", "Long Term Liability", -1},
    {"EQUITY", "Equity", -1},
    {"INC", "Income", -1},
    {"COGS", "Cost of Goods Sold", 1},
    {"EXP", "Expense", 1},
    {"EXINC", "Other Income", -1},
    {"EXEXP", "Other Expense", 1},
    {"NONPOSTING", "Non-Posting", 1},
};

const int kNetIncomeType = 10;
const int kNetIncomeRef = 999;

// One trial-balance work entry per account, in whole cents.
struct WorkEntry {
  int64_t amount;     // signed amount
  int64_t period;     // raw period total (types above 10)
  int64_t balance;    // balance at the period end (types above 10)
};
static_assert(sizeof(WorkEntry) == 24, "work entry is 24 bytes");

// The column after the next TAB, or null at the end of the row.
const char* NextColumn(const char* p) {
  const char* tab = p ? strchr(p, '\t') : nullptr;
  return tab ? tab + 1 : nullptr;
}

size_t ColumnLength(const char* p) {
  return p ? strcspn(p, "\t\r\n") : 0;
}

// A decimal integer at the start of the column; false when there is none or
// it does not fit min..max.
bool ColumnNumber(const char* p, long min, long max, long& value) {
  if (!p) return false;
  char text[16];
  size_t n = ColumnLength(p);
  if (n == 0 || n >= sizeof text) return false;
  memcpy(text, p, n);
  text[n] = '\0';
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < min || v > max) return false;
  value = v;
  return true;
}

int CountColons(const char* name, size_t size) {
  int n = 0;
  for (size_t i = 0; i < size && name[i]; ++i) n += name[i] == ':';
  return n;
}

}  // namespace

int AccountTypeOfKeyword(const char* keyword, size_t length) {
  for (int i = 0; i < 16; ++i) {
    if (strlen(kAccountTypes[i].keyword) == length &&
        strncmp(kAccountTypes[i].keyword, keyword, length) == 0)
      return i + 1;
  }
  return 0;
}

const char* AccountTypeName(int type) {
  return type >= 1 && type <= 16 ? kAccountTypes[type - 1].name : "";
}

int AccountTypeSign(int type) {
  return type >= 1 && type <= 16 ? kAccountTypes[type - 1].sign : 0;
}

bool SumEntryCents(const ZelSumEntry& entry, int64_t& cents) {
  if (entry.cents > 99) return false;
  int64_t value = static_cast<int64_t>(entry.units) * 100 + entry.cents;
  cents = (entry.flags & kZelSumNegative) ? -value : value;
  return true;
}

void ParseAccountRow(const char* row, OrvaneAccountRecord& record, unsigned majorVersion) {
  if (!row || strncmp(row, "ACCNT\t", 6) != 0) return;
  const char* p = row + 6;
  size_t out = 0;
  for (; *p && *p != '\t' && *p != '\r' && *p != '\n'; ++p) {
    if (*p == '"') continue;
    if (out + 1 < sizeof record.name) record.name[out++] = *p;
  }
  record.name[out] = '\0';
  const char* column = NextColumn(p);
  long ref = 0;
  if (ColumnNumber(column, 0, 0xFFFF, ref)) record.ref = static_cast<uint16_t>(ref);
  column = NextColumn(NextColumn(column));
  if (column) {
    int type = AccountTypeOfKeyword(column, ColumnLength(column));
    if (type) record.type = static_cast<uint16_t>(type);
  }
  for (int i = 0; i < 4 && column; ++i) column = NextColumn(column);
  long line = 0;
  if (majorVersion >= 4 && ColumnNumber(column, -0x7FFFFFFFL, 0x7FFFFFFFL, line))
    record.taxLine = static_cast<int32_t>(line);
}

void MarkParentAccounts(OrvaneAccountRecord* accounts, unsigned count) {
  if (!accounts || count < 2) return;
  for (int depth = 14; depth >= 0; --depth) {
    for (unsigned i = 0; i + 1 < count; ++i) {
      char* name = accounts[i].name;
      if (CountColons(name, sizeof accounts[i].name) != depth) continue;
      size_t n = strnlen(name, sizeof accounts[i].name);
      const char* next = accounts[i + 1].name;
      if (strncmp(next, name, n) == 0 && next[n] == ':')
        AppendText(name, sizeof accounts[i].name, ":Other");
    }
  }
}

void FormatCents(int64_t cents, int width, char* out, size_t size) {
  uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  char text[32];
  snprintf(text, sizeof text, "%s%" PRIu64 ".%02u", cents < 0 ? "-" : "", magnitude / 100,
           static_cast<unsigned>(magnitude % 100));
  snprintf(out, size, "%*s", width, text);
}

void* OrvaneSession::GetAccountData() {
  accounts_.Free();
  accountCount_ = 0;
  OrvaneLink& link = TheOrvaneLink();
  if (!loaded_ || !link.linkOpen) return nullptr;
  HINSTANCE inst = BridgeInstance();
  WORD list = link.api.ZEL_GetEdListID(inst, "Accounts");
  unsigned n = link.api.ZEL_GetEdListItemCount(inst, list, 0);
  if (!accounts_.Allocate(n + 2, sizeof(OrvaneAccountRecord))) return nullptr;
  OrvaneAccountRecord* records = accounts_.As<OrvaneAccountRecord>();
  link.exportTarget = records;
  link.exportCapacity = n;
  link.exportRow = 0;
  link.api.ZEL_ExportOne(inst, "ACCNT", 0, 0);
  link.exportTarget = nullptr;
  link.exportCapacity = 0;
  OrvaneAccountRecord& net = records[n];
  CopyText(net.name, sizeof net.name, "Net Income");
  net.type = kNetIncomeType;
  net.ref = kNetIncomeRef;
  accountCount_ = n + 1;
  return records;
}

void* OrvaneSession::GetCategoryData() {
  categories_.Free();
  categoryCount_ = 0;
  if (!categories_.Allocate(17, sizeof(CategoryRecord))) return nullptr;
  CategoryRecord* records = categories_.As<CategoryRecord>();
  for (int i = 0; i < 16; ++i) {
    records[i].key = i + 1;
    CopyText(records[i].name, sizeof records[i].name, kAccountTypes[i].name);
  }
  categoryCount_ = 17;
  return records;
}

void* OrvaneSession::GetApplicationData(long day1, long month1, long year1, long day2,
                                        long month2, long year2) {
  if (!VerifyApplicationSession()) return nullptr;
  // Years arrive as full years or as years minus 1900.
  if (year1 < 1900) year1 += 1900;
  if (year2 < 1900) year2 += 1900;
  work_.Free();
  data_.Free();
  dataCount_ = 0;
  if (!GetAccountData()) return nullptr;
  OrvaneLink& link = TheOrvaneLink();
  const ZelApi& api = link.api;
  HINSTANCE inst = BridgeInstance();
  DWORD base = api.ZEL_CreateDate(inst, 1, 1, 1900);
  DWORD start = api.ZEL_CreateDate(inst, day1, month1, year1);
  DWORD end = api.ZEL_CreateDate(inst, day2, month2, year2);
  WORD list = api.ZEL_GetEdListID(inst, "Accounts");
  DWORD n = static_cast<DWORD>(api.ZEL_GetEdListMaxRef(inst, list)) + 1;
  ZelSumEntry* period = static_cast<ZelSumEntry*>(api.ZEL_Alloc(inst, n * sizeof(ZelSumEntry)));
  ZelSumEntry* balance = static_cast<ZelSumEntry*>(api.ZEL_Alloc(inst, n * sizeof(ZelSumEntry)));
  auto freeSums = [&]() {
    if (period) api.ZEL_Free(inst, period);
    if (balance) api.ZEL_Free(inst, balance);
  };
  if (!period || !balance) {
    freeSums();
    ReportOrvaneError("Error: Allocating working storage.");
    return nullptr;
  }
  DWORD cash = GetCashOrAccrual() == 1 ? 0 : 1;
  if (!api.ZEL_SumTxByAccnt(inst, start, end, cash, n, period)) {
    freeSums();
    ReportOrvaneError("Error: Assembling internal report 1.");
    return nullptr;
  }
  if (!api.ZEL_SumTxByAccnt(inst, base, end, cash, n, balance)) {
    freeSums();
    ReportOrvaneError("Error: Assembling internal report 2.");
    return nullptr;
  }
  unsigned count = accountCount_;
  OrvaneAccountRecord* accounts = accounts_.As<OrvaneAccountRecord>();
  if (!work_.Allocate(count, sizeof(WorkEntry))) {
    freeSums();
    return nullptr;
  }
  WorkEntry* work = work_.As<WorkEntry>();
  for (unsigned i = 0; i + 1 < count; ++i) {
    const OrvaneAccountRecord& account = accounts[i];
    int64_t periodCents = 0, balanceCents = 0;
    if (account.ref < n) {
      if (!SumEntryCents(period[account.ref], periodCents)) {
        freeSums();
        work_.Free();
        ReportOrvaneError("Error: Assembling internal report 1.");
        return nullptr;
      }
      if (!SumEntryCents(balance[account.ref], balanceCents)) {
        freeSums();
        work_.Free();
        ReportOrvaneError("Error: Assembling internal report 2.");
        return nullptr;
      }
    } else {
      WriteLogF(kLogTrace, "Refnum %u above the highest reference %lu: no sums",
                account.ref, static_cast<unsigned long>(n - 1));
    }
    if (account.type > 10) {
      work[i].amount = periodCents;
      work[i].period = periodCents;
      work[i].balance = balanceCents;
    } else {
      work[i].amount = balanceCents;
    }
    work[i].amount *= AccountTypeSign(account.type);
  }
  freeSums();
  MarkParentAccounts(accounts, count);
  int64_t totalPeriod = 0;
  for (unsigned i = 0; i + 1 < count; ++i) totalPeriod += work[i].period;
  work[count - 1].amount = -totalPeriod;

  if (!data_.Allocate(count, sizeof(DataRecord))) {
    work_.Free();
    return nullptr;
  }
  char linkFile[MAX_PATH];
  bool haveLinkFile = LinkFilePath(linkFile, sizeof linkFile);
  DataRecord* records = data_.As<DataRecord>();
  unsigned major = OrvaneMajorVersion();
  for (unsigned i = 0; i < count; ++i) {
    const OrvaneAccountRecord& account = accounts[i];
    DataRecord& record = records[i];
    record.amountCents = static_cast<double>(work[i].amount);
    CopyText(record.name, sizeof record.name, account.name);
    if (major < 4 || account.ref == kNetIncomeRef)
      record.taxLine = haveLinkFile ? LinkedTaxLine(linkFile, account.type, account.ref) : 0;
    else
      record.taxLine = account.taxLine;
    record.category = account.type;
    record.index = static_cast<int32_t>(i);
    char amount[32];
    FormatCents(work[i].amount, 10, amount, sizeof amount);
    WriteLogF(kLogTrace, "Refnum: %2d Type: %2d Balance: %s SCD: %5d Account: %s", account.ref,
              account.type, amount, static_cast<int>(record.taxLine), account.name);
  }
  dataCount_ = count;
  return records;
}
