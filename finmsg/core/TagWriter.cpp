/*
 * Turns element content into tagged text at the end of a message buffer. Write binds the buffer,
 * clears the error and lets the element call back into the writer for its tags and values, which
 * reach the buffer through AppendBytes or WriteBuffer. A failed append is remembered in error_ and
 * stops further output until the next Write, while a refused value or a missing tag name is only
 * returned to the caller. Short pieces are gathered on the stack first to save appends.
 */
#include "finmsg/core/TagWriter.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "finmsg/core/Converters.h"
#include "finmsg/core/Element.h"

TagWriter::TagWriter() : dictionary_(TagDictionary::Instance()) {}

// The element's own result wins; error_ is the fallback that reports a failed append the element
// did not pass on. The buffer pointer is kept after the call, so later writes through this writer
// still go to that buffer.
int32_t TagWriter::Write(MessageBuffer* buffer, Element* element) {
  if (!buffer || !element) return kWriteNoTag;
  buffer_ = buffer;
  error_ = 0;
  int32_t r = element->WriteContent(*this);
  return r != 0 ? r : error_;
}

// Once error_ is set the bytes are not even offered to the buffer, so nothing can follow a gap in
// the output.
int32_t TagWriter::AppendBytes(const char* bytes, uint32_t count) {
  if (error_) return error_;
  if (!buffer_) return kWriteNoTag;
  if (buffer_->AppendBytes(bytes, count) != 0) error_ = kWriteAppendFailed;
  return error_;
}

int32_t TagWriter::Append(const char* text) {
  if (!text) return error_;
  size_t len = std::strlen(text);
  if (len > 0xFFFFFFFFu) {
    error_ = kWriteAppendFailed;
    return error_;
  }
  return AppendBytes(text, uint32_t(len));
}

int32_t TagWriter::Line(const char* text) {
  // A short line in one append.
  char line[64];
  const size_t length = text ? std::strlen(text) : 0;
  // Two of the 64 bytes are kept for the line end, so texts of up to 62 characters take this path.
  // A null text falls through and gives a bare line end.
  if (text && length <= sizeof line - 2) {
    std::memcpy(line, text, length);
    line[length] = kLineEnd[0];
    line[length + 1] = kLineEnd[1];
    return AppendBytes(line, uint32_t(length + 2));
  }
  int32_t r = Append(text);
  return r ? r : Append(kLineEnd);
}

int32_t TagWriter::WriteTag(TagKind kind, const char* name) {
  if (!buffer_ || !name) return kWriteNoTag;
  // The whole tag in one append when it is short, as every tag name is.
  char tag[72];
  size_t n = 0;
  tag[n++] = '<';
  if (kind == TagKind::End) tag[n++] = '/';
  const char* c = name;
  while (*c && n < sizeof tag - 3) tag[n++] = *c++;
  // The copy loop stops at 69 bytes, leaving room for ">" and the line end in the 72. If the name
  // is not finished by then, nothing has been appended yet and the pieces below write the tag from
  // its beginning. A leaf tag gets no line end because its value follows on the same line.
  if (!*c) {
    tag[n++] = '>';
    if (kind != TagKind::Leaf) {
      tag[n++] = '\r';
      tag[n++] = '\n';
    }
    return AppendBytes(tag, uint32_t(n));
  }
  int32_t r = Append(kind == TagKind::End ? "</" : "<");
  if (!r) r = Append(name);
  if (!r) r = Append(">");
  if (!r && kind != TagKind::Leaf) r = Append(kLineEnd);
  return r;
}

int32_t TagWriter::WriteStartTag(uint32_t id) { return WriteTag(TagKind::Start, dictionary_.NameOf(id)); }

int32_t TagWriter::WriteEndTag(uint32_t id) { return WriteTag(TagKind::End, dictionary_.NameOf(id)); }

int32_t TagWriter::WriteLeafTag(uint32_t id) { return WriteTag(TagKind::Leaf, dictionary_.NameOf(id)); }

int32_t TagWriter::WriteHeaderLine(uint16_t slot, const TagString& value) {
  if (slot >= kHeaderSlotCount) return kWriteNotAccepted;
  // An empty value leaves out the whole line. This test also catches an unallocated string, whose
  // null text must not reach strpbrk.
  if (value.Length() == 0) return error_;
  // A line break inside the value would start another header line. The checks all come before the
  // first append, so a refused line leaves no part of itself in the buffer.
  if (std::strpbrk(value.Text(), "\r\n")) return kWriteNotAccepted;
  TagString name;
  if (!HeaderNameToText(slot, name)) return kWriteNotAccepted;
  int32_t r = Append(name.Text());
  if (!r) r = Append(":");
  if (!r) r = Line(value.Text());
  return r;
}

int32_t TagWriter::WriteBlankLine() { return Append(kLineEnd); }

namespace {
template <typename T> int32_t Number(TagWriter& w, const char* format, T value, int32_t (TagWriter::*line)(const char*)) {
  // The longest 32-bit number, "-2147483648", takes 11 characters and a terminator.
  char digits[16];
  std::snprintf(digits, sizeof digits, format, value);
  return (w.*line)(digits);
}
}  // namespace

int32_t TagWriter::WriteUnsigned16(uint16_t value) { return Number(*this, "%u", unsigned(value), &TagWriter::Line); }

int32_t TagWriter::WriteSigned16(int16_t value) { return Number(*this, "%d", int(value), &TagWriter::Line); }

int32_t TagWriter::WriteUnsigned32(uint32_t value) { return Number(*this, "%lu", (unsigned long)value, &TagWriter::Line); }

int32_t TagWriter::WriteSigned32(int32_t value) { return Number(*this, "%ld", (long)value, &TagWriter::Line); }

int32_t TagWriter::WritePadded16(uint16_t value, char flag, uint16_t width) {
  // With value 7 and width 3, '0' gives "007", '-' gives "7" and two spaces, and ' ' gives two
  // spaces and "7". The width is a minimum: 12345 at width 3 keeps its five digits.
  const char* format = flag == '0' ? "%0*u" : flag == '-' ? "%-*u" : flag == ' ' ? "%*u" : nullptr;
  if (!format || width > 7) return kWriteNotAccepted;
  char digits[16];
  std::snprintf(digits, sizeof digits, format, int(width), unsigned(value));
  return Line(digits);
}

int32_t TagWriter::WriteChar(char ch) {
  int32_t r = AppendBytes(&ch, 1);
  return r ? r : Append(kLineEnd);
}

int32_t TagWriter::WriteYesNo(uint16_t flag) { return Line(flag ? "Y" : "N"); }

int32_t TagWriter::AppendEscaped(const char* text) { return AppendEscapedPieces(&text, 1, false); }

int32_t TagWriter::AppendEscapedPieces(const char* const* pieces, int count, bool lineEnd) {
  if (error_) return error_;
  if (!buffer_) return kWriteNoTag;
  // Gathered in a stage and appended a stage at a time: a short value and
  // its line end in one append.
  char stage[256];
  uint32_t n = 0;
  for (int i = 0; i < count; ++i) {
    if (!pieces[i]) continue;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pieces[i]);; ++p) {
      // Room for an entity (at most six bytes) and a line end after it.
      if (n > sizeof stage - 8) {
        if (int32_t r = AppendBytes(stage, n)) return r;
        n = 0;
      }
      // The table has to mark the zero byte as well as the characters that have an entity, since
      // the end of the piece is only looked for among marked bytes. The pointer is unsigned so
      // that bytes above 127 do not become negative indexes.
      if (!kEntityStops[*p]) {
        stage[n++] = char(*p);
        continue;
      }
      if (!*p) break;
      const char* name = EntityText(char(*p));
      stage[n++] = *kEntityOpen;
      while (*name) stage[n++] = *name++;
      stage[n++] = *kEntityClose;
    }
  }
  if (lineEnd) {
    stage[n++] = kLineEnd[0];
    stage[n++] = kLineEnd[1];
  }
  return AppendBytes(stage, n);
}

int32_t TagWriter::WriteText(const TagString& text, uint16_t escape, uint16_t lineEnd) {
  // Only the value 1 switches escaping or the line end on; other nonzero values count as off. An
  // unallocated text still gets its line end.
  if (escape == 1) {
    const char* piece = text.Text();
    return AppendEscapedPieces(&piece, 1, lineEnd == 1);
  }
  int32_t r = error_;
  if (text.Text()) r = Append(text.Text());
  if (!r && lineEnd == 1) r = Append(kLineEnd);
  return r;
}

int32_t TagWriter::WriteValueText(const TagString& text, uint16_t escape, uint16_t lineEnd) {
  return WriteText(text, escape, lineEnd);
}

namespace {
// The written form of a plain amount of one word at a scale below 28, as
// WriteDecimal makes it from the fixed text: the sign, the integer digits
// without leading zeros ("0" for none), the point and exactly `scale`
// decimals. 0 for any other amount.
size_t ShortDecimal(const DecimalAmount& value, char (&out)[40]) {
  // The exact type is required, so an amount of a derived class goes through its own Text(). Zero
  // is left to WriteDecimal as well, which has a fixed text for it.
  if (typeid(value) != typeid(DecimalAmount) || value.IsError() || value.IsZero() || value.MidWord() != 0 ||
      value.HighWord() != 0 || value.Scale() >= 28)
    return 0;
  char digits[10];  // least significant first
  int count = 0;
  for (uint32_t v = value.LowWord(); v; v /= 10) digits[count++] = char('0' + v % 10);
  const int scale = value.Scale();
  // At most a sign, "0", the point and 27 decimals are written, 30 characters in all, which fits
  // the 40 bytes with the terminator.
  size_t n = 0;
  if (value.Sign() != 1) out[n++] = '-';
  // Low word 12345 at scale 2 has five digits, so "123" comes from here and ".45" from below. Low
  // word 5 at scale 3 has fewer digits than decimals and becomes "0.005", the missing places
  // filled with zeros.
  if (count > scale) {
    for (int i = count - 1; i >= scale; --i) out[n++] = digits[i];
  } else {
    out[n++] = '0';
  }
  if (scale > 0) {
    out[n++] = '.';
    for (int i = scale - 1; i >= 0; --i) out[n++] = i < count ? digits[i] : '0';
  }
  out[n] = 0;
  return n;
}
}  // namespace

int32_t TagWriter::WriteDecimal(const DecimalAmount& value) {
  // The usual amount without forming its fixed text.
  char written[40];
  if (ShortDecimal(value, written)) return Line(written);
  const char* text = value.Text();
  if (!text) return kWriteAppendFailed;
  if (value.IsZero()) return Line(kZeroText);
  char out[32];
  size_t n = 0;
  // The first character is the sign's place and only a minus is copied. From "-00123.45" the zeros
  // are skipped and "-123.45" is written; from "+000.50" the skipping reaches the point and one
  // zero is taken back, giving "0.50".
  if (text[0] == '-') out[n++] = '-';
  const char* p = text + 1;
  while (*p == '+' || *p == '0') ++p;
  if (*p == '.' || *p == 0) {
    if (p > text + 1)
      --p;  // the zero before the point
    else
      out[n++] = '0';  // scale 28: the text has no digit before the point
  }
  size_t len = std::strlen(p);
  // Without decimals the point would be left hanging: "123." is written as "123".
  if (value.Scale() == 0 && len > 0 && p[len - 1] == '.') --len;
  std::memcpy(out + n, p, len);
  out[n + len] = 0;
  return Line(out);
}

int32_t TagWriter::WriteDateTimePieces(const DateTimeValue& value, bool date) {
  // The text of a copy, written piece by piece without making the copy.
  DateTimeValue::TextPieces pieces;
  value.CopiedTextPieces(pieces, date);
  // A kept text stands for the whole value and is then the only piece written. Otherwise head,
  // zone and tail follow one another, and a null among them adds nothing.
  const char* text[] = {pieces.kept ? pieces.kept : pieces.head, pieces.zone, pieces.tail};
  return AppendEscapedPieces(text, pieces.kept ? 1 : 3, true);
}

int32_t TagWriter::WriteDateTime(const DateTime& value) { return WriteDateTimePieces(value, true); }

int32_t TagWriter::WriteTime(const TimeOfDay& value) { return WriteDateTimePieces(value, false); }

int32_t TagWriter::WriteName(const EnumTable& table, uint32_t index, bool escape) {
  if (error_) return error_;
  // The index is a position in table.names and must be checked before the lookup. The recorded
  // error is tested first, so a writer that has already failed logs no conversion.
  if (index >= table.count) {
    TagString none;
    EnumToText(table, index, none);  // logs the failed conversion
    return kWriteNotAccepted;
  }
  if (!escape) return Line(table.names[index]);
  return AppendEscapedPieces(&table.names[index], 1, true);
}

// The name is pasted into both the method and its table, so Write##Name always goes with
// k##Name##Names. Names listed here are written byte for byte; a table with characters that need
// an entity belongs in the escaped list.
#define FINMSG_PLAIN(Name) \
  int32_t TagWriter::Write##Name(uint32_t index) { return WriteName(k##Name##Names, index, false); }
#define FINMSG_ESCAPED(Name) \
  int32_t TagWriter::Write##Name(uint32_t index) { return WriteName(k##Name##Names, index, true); }
FINMSG_PLAIN(TrnType) FINMSG_PLAIN(ServiceKind) FINMSG_PLAIN(ServiceStatus)
FINMSG_PLAIN(ClientRouting) FINMSG_PLAIN(SecurityLevel) FINMSG_PLAIN(SyncMode)
FINMSG_PLAIN(ProcessingStatus) FINMSG_PLAIN(CorrectAction) FINMSG_PLAIN(BankAccountType)
FINMSG_PLAIN(DayOfWeek)
FINMSG_ESCAPED(BuyType) FINMSG_ESCAPED(CallType) FINMSG_ESCAPED(Duration) FINMSG_ESCAPED(DebtClass)
FINMSG_ESCAPED(DebtType) FINMSG_ESCAPED(IncomeType) FINMSG_ESCAPED(InvAcctType)
FINMSG_ESCAPED(FundType) FINMSG_ESCAPED(OptionAction) FINMSG_ESCAPED(OptionBuyType)
FINMSG_ESCAPED(SellReason) FINMSG_ESCAPED(OptionSellType) FINMSG_ESCAPED(OptionType)
FINMSG_ESCAPED(PositionType) FINMSG_ESCAPED(RelationType) FINMSG_ESCAPED(Restriction)
FINMSG_ESCAPED(Secured) FINMSG_ESCAPED(SellType) FINMSG_ESCAPED(StockType)
FINMSG_ESCAPED(SubAcctType) FINMSG_ESCAPED(FourName) FINMSG_ESCAPED(TransferAction)
FINMSG_ESCAPED(UnitType) FINMSG_ESCAPED(ProductType) FINMSG_ESCAPED(BalanceType)
FINMSG_ESCAPED(AssetClass) FINMSG_ESCAPED(CouponFrequency) FINMSG_ESCAPED(IdScope)
FINMSG_ESCAPED(CharType)
#undef FINMSG_PLAIN
#undef FINMSG_ESCAPED

int32_t TagWriter::WriteTextValueCopy(TagString text) {
  TagString copy;
  TextValueToText(text, copy);
  return WriteValueText(copy, 1, 1);
}

int32_t TagWriter::WriteTextCopy(const TagString& text) {
  TagString copy;
  TextToText(text, copy);
  return WriteValueText(copy, 1, 1);
}

int32_t TagWriter::WriteTextItem(const TextItem& item) { return WriteText(item.String(), 1, 1); }

int32_t TagWriter::WritePayeeId(const TagString* text) {
  // A null pointer is written as an empty text, so the leaf still gets its line end.
  TagString copy(text ? text->Text() : "");
  return WriteText(copy, 1, 1);
}

// Body is an expression that uses the parameter value and runs only when the tag was written.
// WriteLeafYesNo with 1 gives the tag, "Y" and a line end. If Body refuses the value, the tag is
// already in the buffer.
#define FINMSG_LEAF(Name, Type, Body)                        \
  int32_t TagWriter::WriteLeaf##Name(uint32_t id, Type value) { \
    int32_t r = WriteLeafTag(id);                             \
    return r ? r : Body;                                      \
  }
FINMSG_LEAF(YesNo, uint16_t, WriteYesNo(value))
FINMSG_LEAF(Text, const TagString&, WriteText(value, 1, 1))
FINMSG_LEAF(ValueText, const TagString&, WriteValueText(value, 1, 1))
FINMSG_LEAF(DateTime, const DateTime&, WriteDateTime(value))
FINMSG_LEAF(Decimal, const DecimalAmount&, WriteDecimal(value))
FINMSG_LEAF(Time, const TimeOfDay&, WriteTime(value))
FINMSG_LEAF(Unsigned16, uint16_t, WriteUnsigned16(value))
FINMSG_LEAF(Signed16, int16_t, WriteSigned16(value))
FINMSG_LEAF(Unsigned32, uint32_t, WriteUnsigned32(value))
FINMSG_LEAF(Signed32, int32_t, WriteSigned32(value))
FINMSG_LEAF(TextCopy, const TagString&, WriteTextCopy(value))
#undef FINMSG_LEAF

int32_t TagWriter::WriteBuffer(const MessageBuffer& other) {
  if (error_) return error_;
  if (!buffer_) return kWriteNoTag;
  // The other buffer's content goes in as it stands, without escaping or a line end, and a failure
  // stops later output just as in AppendBytes.
  if (buffer_->AppendBuffer(other) != 0) error_ = kWriteAppendFailed;
  return error_;
}
