#pragma once
// Conversions between leaf texts and the typed fields of elements.
//
// Enumerations are fixed name tables; a value's index is its position.
// Every enumeration has XToText (index, out): out takes the name, 1; an index
// outside the table logs code 4 (with out's previous text), empties out and
// answers 0. XFromText (in, out index) compares in's text with the names in
// order ignoring the case of ASCII letters: 1 and out set at the first
// match; otherwise code 4 (in's text, id 371) is logged once, out is
// unchanged and the result is 0. FourNameToText has no FromText.
//
// The parsers answer 1 on success. ParseYesNo and the number parsers log
// code 4 and leave out unchanged on failure (result 0); the text, date and
// time parsers always answer 1 (the values log their own), and so does the
// decimal parser, except for an empty text: no amount, code 4 (an empty
// text, id 371) logged, out unchanged and 0.
#include <cstdint>

#include "finmsg/core/DateTime.h"
#include "finmsg/core/DecimalAmount.h"
#include "finmsg/core/TagString.h"

struct EnumTable {
  const char* const* names;
  uint16_t count;
};

uint16_t EnumToText(const EnumTable& table, uint32_t index, TagString& out);
uint16_t EnumFromText(const EnumTable& table, const TagString& in, uint32_t& out);

// Names [first, last] of a table only.
uint16_t BoundedEnumToText(uint16_t index, TagString& out, uint16_t first, uint16_t last,
                           const char* const* table);
uint16_t BoundedEnumFromText(const TagString& in, uint16_t& out, uint16_t first, uint16_t last,
                             const char* const* table);

#define FINMSG_ENUMERATIONS(X)                                                              \
  X(CharType, 4) X(ServiceStatus, 3) X(ServiceKind, 3) X(DayOfWeek, 7) X(ClientRouting, 3) \
  X(SyncMode, 2) X(SecurityLevel, 2) X(BankAccountType, 6) X(ProcessingStatus, 6)          \
  X(Frequency, 9) X(TrnType, 17) X(CorrectAction, 2) X(ProductType, 11)                    \
  X(InvAcctType, 4) X(DebtType, 2) X(DebtClass, 4) X(CallType, 4) X(FundType, 3)           \
  X(OptionType, 3) X(StockType, 4) X(BuyType, 2) X(IncomeType, 5) X(OptionAction, 3)       \
  X(OptionBuyType, 2) X(OptionSellType, 2) X(PositionType, 2) X(RelationType, 4)           \
  X(Secured, 2) X(SellReason, 3) X(SellType, 2) X(SubAcctType, 4) X(TransferAction, 2)     \
  X(UnitType, 2) X(Duration, 3) X(Restriction, 3) X(BalanceType, 3) X(AssetClass, 7)       \
  X(CouponFrequency, 5) X(IdScope, 2) X(PaymentFor, 2) X(Severity, 3)

#define FINMSG_DECLARE_ENUM(Name, Count)                              \
  extern const EnumTable k##Name##Names;                              \
  uint16_t Name##ToText(uint32_t index, TagString& out);              \
  uint16_t Name##FromText(const TagString& in, uint32_t& out);
FINMSG_ENUMERATIONS(FINMSG_DECLARE_ENUM)
#undef FINMSG_DECLARE_ENUM

// Written only (the four stop-check status codes).
extern const EnumTable kFourNameNames;
uint16_t FourNameToText(uint32_t index, TagString& out);

// Index of the error severity.
constexpr uint32_t kSeverityError = 2;

// The twelve header slots of a message document:
//   0 OFXHEADER, 1 PARTLENGTH (our own: the byte length of a part of a
//   multi-part body), 2 DATA, 3 VERSION, 4 SECURITY, 5 ENCODING, 6 CHARSET,
//   7 COMPRESSION, 8 OLDFILEUID, 9 NEWFILEUID, 10-11 spare names of our own.
constexpr uint16_t kHeaderSlotCount = 12;
extern const EnumTable kHeaderNames;
uint16_t HeaderNameToText(uint16_t slot, TagString& out);

// The two values of the OFX boolean: index 0 "N", index 1 "Y".
extern const EnumTable kYesNoNames;

uint16_t ParseYesNo(const TagString& in, uint16_t& out);
// Decimal numbers at the start of the text (after white space), in range:
// -32768..32767, 0..65535 (no sign), 0..32767, and the signed 32-bit range.
uint16_t ParseInt16(const TagString& in, int16_t& out);
uint16_t ParseCount16(const TagString& in, uint16_t& out);
uint16_t ParsePositiveInt16(const TagString& in, int16_t& out);
uint16_t ParseInt32(const TagString& in, int32_t& out);
uint16_t ParseText(const TagString& in, TagString& out);
uint16_t ParseTextItem(const TagString& in, TextItem& out);
uint16_t ParseDateTime(const TagString& in, DateTime& out);
uint16_t ParseTime(const TagString& in, TimeOfDay& out);
uint16_t ParseDecimal(const TagString& in, DecimalAmount& out);

uint16_t TextToText(const TagString& in, TagString& out);
uint16_t TextValueToText(TagString in, TagString& out);
uint16_t TimeToText(TimeOfDay time, TagString& out);
