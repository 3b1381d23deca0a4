#pragma once
// Writes element trees as OFX 1.0 tagged text (its SGML syntax) into a
// MessageBuffer. Elements drive it: each element class writes its own
// children through these operations; the writer knows no message structure.
//
// Forms (every line starts in the first column, kLineEnd after each line):
//   start tag "<NAME>", end tag "</NAME>", leaf "<NAME>" followed by the
//   value (no end tag), header line "NAME:value", blank line, yes/no "Y"/"N".
//
// Results: 0 success; 1 a failed append (or a decimal without text form);
// 2 a value not accepted; 3 no buffer or an id without a tag name.
// The error of a failed append is sticky: once an append has failed, every
// later operation writes nothing and answers 1, and Write answers 1 even
// when the element ignored a result. So a message cut short is never
// reported as written.
#include <cstdint>

#include "finmsg/core/DateTime.h"
#include "finmsg/core/DecimalAmount.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagString.h"

class Element;
struct EnumTable;

constexpr int32_t kWriteAppendFailed = 1;
constexpr int32_t kWriteNotAccepted = 2;
constexpr int32_t kWriteNoTag = 3;

constexpr const char* kLineEnd = "\r\n";
// Written for any amount equal to zero.
constexpr const char* kZeroText = "0";

enum class TagKind { Start = 0, End = 1, Leaf = 2 };

class TagWriter {
public:
  TagWriter();
  virtual ~TagWriter() = default;
  TagWriter(const TagWriter&) = delete;
  TagWriter& operator=(const TagWriter&) = delete;

  // Makes buffer the output, clears the sticky error and writes the
  // element's content: its result, or 1 when an append failed; 3 when
  // either is null.
  virtual int32_t Write(MessageBuffer* buffer, Element* element);

  virtual int32_t WriteTag(TagKind kind, const char* name);
  virtual int32_t WriteStartTag(uint32_t id);
  virtual int32_t WriteEndTag(uint32_t id);
  virtual int32_t WriteLeafTag(uint32_t id);
  // "NAME:value" for header slot 0-11; an empty value writes nothing. 2 for
  // another slot or a value holding CR or LF.
  virtual int32_t WriteHeaderLine(uint16_t slot, const TagString& value);
  virtual int32_t WriteBlankLine();

  virtual int32_t WriteUnsigned16(uint16_t value);
  // value at a minimum width of at most 7: flag '0' pads with zeros, ' '
  // with spaces on the left, '-' with spaces on the right. 2 and nothing
  // written for another flag or a wider width.
  virtual int32_t WritePadded16(uint16_t value, char flag, uint16_t width);
  virtual int32_t WriteSigned16(int16_t value);
  virtual int32_t WriteUnsigned32(uint32_t value);
  virtual int32_t WriteSigned32(int32_t value);
  virtual int32_t WriteChar(char ch);
  virtual int32_t WriteYesNo(uint16_t flag);
  // The text, escaped when escape is 1 (entities for the four special
  // characters and bytes of 160 or more), then a line end when lineEnd is 1.
  // An unallocated text writes no characters.
  virtual int32_t WriteText(const TagString& text, uint16_t escape, uint16_t lineEnd);
  virtual int32_t WriteValueText(const TagString& text, uint16_t escape, uint16_t lineEnd);
  // Sign, digits and point of the amount (kZeroText for zero), line end; 1
  // and nothing written when the amount has no text form.
  virtual int32_t WriteDecimal(const DecimalAmount& value);
  // The text of a copy of the value (zone cut to five characters), escaped.
  virtual int32_t WriteDateTime(const DateTime& value);
  virtual int32_t WriteTime(const TimeOfDay& value);

  // Enumeration writers: the name of an index, then a line end. 2 and
  // nothing written when the index has no name. The first group appends the
  // name unchanged, the second escapes it.
#define FINMSG_WRITER(Name) virtual int32_t Write##Name(uint32_t index);
  FINMSG_WRITER(TrnType) FINMSG_WRITER(ServiceKind) FINMSG_WRITER(ServiceStatus)
  FINMSG_WRITER(ClientRouting) FINMSG_WRITER(SecurityLevel) FINMSG_WRITER(SyncMode)
  FINMSG_WRITER(ProcessingStatus) FINMSG_WRITER(CorrectAction) FINMSG_WRITER(BankAccountType)
  FINMSG_WRITER(DayOfWeek)
  FINMSG_WRITER(BuyType) FINMSG_WRITER(CallType) FINMSG_WRITER(Duration) FINMSG_WRITER(DebtClass)
  FINMSG_WRITER(DebtType) FINMSG_WRITER(IncomeType) FINMSG_WRITER(InvAcctType)
  FINMSG_WRITER(FundType) FINMSG_WRITER(OptionAction) FINMSG_WRITER(OptionBuyType)
  FINMSG_WRITER(SellReason) FINMSG_WRITER(OptionSellType) FINMSG_WRITER(OptionType)
  FINMSG_WRITER(PositionType) FINMSG_WRITER(RelationType) FINMSG_WRITER(Restriction)
  FINMSG_WRITER(Secured) FINMSG_WRITER(SellType) FINMSG_WRITER(StockType)
  FINMSG_WRITER(SubAcctType) FINMSG_WRITER(FourName) FINMSG_WRITER(TransferAction)
  FINMSG_WRITER(UnitType) FINMSG_WRITER(ProductType) FINMSG_WRITER(BalanceType)
  FINMSG_WRITER(AssetClass) FINMSG_WRITER(CouponFrequency) FINMSG_WRITER(IdScope)
  FINMSG_WRITER(CharType)
#undef FINMSG_WRITER

  // A copy of the text, escaped, with a line end.
  virtual int32_t WriteTextValueCopy(TagString text);
  virtual int32_t WriteTextCopy(const TagString& text);
  // Forwarders the element classes use.
  virtual int32_t WriteTextItem(const TextItem& item);
  virtual int32_t WriteUnitPrice(const DecimalAmount& value) { return WriteDecimal(value); }
  virtual int32_t WritePayeeId(const TagString* text);
  virtual int32_t WriteDiscountRate(uint16_t value) { return WriteUnsigned16(value); }

  // Leaf writers: the leaf tag of id, then the value; the first nonzero
  // result.
  virtual int32_t WriteLeafYesNo(uint32_t id, uint16_t flag);
  virtual int32_t WriteLeafText(uint32_t id, const TagString& text);
  virtual int32_t WriteLeafValueText(uint32_t id, const TagString& text);
  virtual int32_t WriteLeafDateTime(uint32_t id, const DateTime& value);
  virtual int32_t WriteLeafDecimal(uint32_t id, const DecimalAmount& value);
  virtual int32_t WriteLeafTime(uint32_t id, const TimeOfDay& value);
  virtual int32_t WriteLeafUnsigned16(uint32_t id, uint16_t value);
  virtual int32_t WriteLeafSigned16(uint32_t id, int16_t value);
  virtual int32_t WriteLeafUnsigned32(uint32_t id, uint32_t value);
  virtual int32_t WriteLeafSigned32(uint32_t id, int32_t value);
  virtual int32_t WriteLeafTextCopy(uint32_t id, const TagString& text);

  // Appends the other buffer's whole content: 1 when that fails.
  virtual int32_t WriteBuffer(const MessageBuffer& other);
  MessageBuffer* Buffer() const { return buffer_; }
  // The sticky error: 0, or 1 after a failed append.
  int32_t Error() const { return error_; }

protected:
  int32_t Append(const char* text);
  int32_t AppendBytes(const char* bytes, uint32_t count);
  int32_t Line(const char* text);
  int32_t AppendEscaped(const char* text);
  // The pieces (null ones skipped) escaped, then a line end when asked.
  int32_t AppendEscapedPieces(const char* const* pieces, int count, bool lineEnd);
  int32_t WriteName(const EnumTable& table, uint32_t index, bool escape);
  int32_t WriteDateTimePieces(const DateTimeValue& value, bool date);

private:
  const TagDictionary& dictionary_;
  MessageBuffer* buffer_ = nullptr;
  int32_t error_ = 0;
};
