/*
 * Runs short sequences of TagWriter calls and compares the exact bytes they leave in a message
 * buffer. Emit wraps such a sequence in a Script element, passes it to Write and returns the
 * result with the text, so a check can see both how the write ended and what it left behind.
 * Bodies usually chain their calls with "if (!r)", which stops at the first nonzero result and
 * returns it. The fixture clears the shared DiagnosticLog around each test, because some cases
 * count its records.
 */
#include "finmsg/core/TagWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/Element.h"

namespace {

// An element whose content is whatever the test writes.
class Script : public Element {
public:
  explicit Script(std::function<int32_t(TagWriter&)> body) : body_(std::move(body)) {}
  // Write reaches the test's body through this override, and what the body returns is the result
  // of the content.
  int32_t WriteContent(TagWriter& w) override { return body_(w); }

private:
  std::function<int32_t(TagWriter&)> body_;
};

struct Output {
  int32_t result;
  std::string text;
};

// Uses a fresh writer for each call, so no failure carries over from an earlier one. A test passes
// its own buffer to set a size limit; otherwise a local one serves, and its text is copied out
// before it is destroyed.
Output Emit(std::function<int32_t(TagWriter&)> body, MessageBuffer* buffer = nullptr) {
  MessageBuffer own;
  MessageBuffer* b = buffer ? buffer : &own;
  TagWriter writer;
  Script script(std::move(body));
  int32_t r = writer.Write(b, &script);
  // A null Data() is replaced by "", which relies on Length() being 0 in that state.
  return {r, std::string(b->Data() ? b->Data() : "", b->Length())};
}

// A buffer that holds at most `max` bytes.
class SmallBuffer : public MessageBuffer {
public:
  explicit SmallBuffer(uint32_t max) : max_(max) {}
  // Lowering this limit lets a test make an append fail at a chosen byte.
  uint32_t MaxSize() const override { return max_; }

private:
  uint32_t max_;
};

class TagWriterTest : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
};

TEST_F(TagWriterTest, TagsAndAggregates) {
  Output o = Emit([](TagWriter& w) {
    int32_t r = w.WriteStartTag(947);
    if (!r) r = w.WriteLeafText(995 + 0, TagString("DEBIT"));
    // An empty text still gives the tag and its line end, as the <NAME> line below shows.
    if (!r) r = w.WriteLeafText(741, TagString(""));
    if (!r) r = w.WriteEndTag(947);
    return r;
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text, "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<NAME>\r\n</STMTTRN>\r\n");

  // Id 371 has no tag to write and 5000 is no known id; both get the same answer, and the first is
  // shown to leave the buffer empty.
  Output missing = Emit([](TagWriter& w) { return w.WriteStartTag(371); });
  EXPECT_EQ(missing.result, kWriteNoTag);
  EXPECT_EQ(missing.text, "");
  Output unknown = Emit([](TagWriter& w) { return w.WriteLeafTag(5000); });
  EXPECT_EQ(unknown.result, kWriteNoTag);

  TagWriter lone;
  // Id 947 was written without trouble above, so the refusal here comes from calling the writer
  // outside Write, where it has no buffer.
  EXPECT_EQ(lone.WriteStartTag(947), kWriteNoTag) << "no buffer";
  EXPECT_EQ(lone.Write(nullptr, nullptr), kWriteNoTag);
}

TEST_F(TagWriterTest, EscapedTextAndEntities) {
  struct Case { const char* text; uint16_t escape; const char* written; };
  // Markup characters become named entities. High bytes become decimal references, and the cases
  // fix where that starts: 0x9F passes unchanged, while 0xA0 is written as &#160; and 0xE9 as
  // &#233;. With escape 0 even "&" stays as it is.
  const Case cases[] = {
      {"plain, text: 100%", 1, "plain, text: 100%"},
      {"A&B <Co> \"Ltd\"", 1, "A&amp;B &lt;Co&gt; &quot;Ltd&quot;"},
      {"caf\xE9 \xA0", 1, "caf&#233; &#160;"},
      {"\x9Fok", 1, "\x9Fok"},
      {"A&B", 0, "A&B"},
      {"&&", 1, "&amp;&amp;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Output o = Emit([&](TagWriter& w) { return w.WriteText(TagString(c.text), c.escape, 1); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, std::string(c.written) + "\r\n");
  }
  Output none = Emit([](TagWriter& w) { return w.WriteText(TagString(nullptr), 1, 0); });
  EXPECT_EQ(none.text, "");
}

TEST_F(TagWriterTest, HeaderAndBlankLines) {
  Output o = Emit([](TagWriter& w) {
    int32_t r = w.WriteHeaderLine(0, TagString("100"));
    // An empty value drops the whole header line, so field 5 leaves no trace in the expected text.
    if (!r) r = w.WriteHeaderLine(5, TagString(""));
    if (!r) r = w.WriteHeaderLine(2, TagString("OFXSGML"));
    if (!r) r = w.WriteBlankLine();
    return r;
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text, "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n");
  Output bad = Emit([](TagWriter& w) { return w.WriteHeaderLine(12, TagString("x")); });
  EXPECT_EQ(bad.result, kWriteNotAccepted);
  // A line break inside a value would start a header line of its own, so the value is refused
  // before even the field name is written.
  Output injected = Emit([](TagWriter& w) { return w.WriteHeaderLine(3, TagString("102\r\nEVIL:1")); });
  EXPECT_EQ(injected.result, kWriteNotAccepted);
  EXPECT_EQ(injected.text, "");
}

TEST_F(TagWriterTest, Decimals) {
  struct Case { const char* value; int16_t scale; const char* written; };
  // Scale -1 means the amount keeps the scale it was parsed with; 4 turns 12.3 into 12.3000.
  // Trailing zeros survive, as in -2.50, but a zero amount is written as a bare 0 without sign or
  // decimals.
  const Case cases[] = {
      {"123.45", -1, "123.45"}, {"0.5", -1, "0.5"},    {"7", -1, "7"},       {"-2.50", -1, "-2.50"},
      {"-0.05", -1, "-0.05"},   {"0.00", -1, "0"},     {"-0.00", -1, "0"},   {"0", -1, "0"},
      {"1000", -1, "1000"},     {"12.3", 4, "12.3000"}, {"-5", -1, "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    DecimalAmount d(c.value);
    if (c.scale >= 0) d.SetScale(uint16_t(c.scale));
    Output o = Emit([&](TagWriter& w) { return w.WriteDecimal(d); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, std::string(c.written) + "\r\n");
  }
  // A zero reached by calculation must look the same as a parsed one.
  DecimalAmount sum = DecimalAmount("-5").Add(DecimalAmount("5"));
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteLeafDecimal(1013, sum); }).text, "<VALUE>0\r\n");
  // Dividing by zero gives an amount with no written form: the write fails and adds nothing to the
  // buffer.
  DecimalAmount error = DecimalAmount("7").Divide(DecimalAmount("0"));
  Output o = Emit([&](TagWriter& w) { return w.WriteDecimal(error); });
  EXPECT_EQ(o.result, kWriteAppendFailed);
  EXPECT_EQ(o.text, "");
}

// A plain amount of one word is written without its fixed text; a derived
// amount still goes through Text(). Both give the same written form.
TEST_F(TagWriterTest, ShortAmountsAreWrittenAsTheirFixedText) {
  struct Derived : DecimalAmount {
    Derived(int32_t value, uint16_t scale) : DecimalAmount(value, scale) {}
  };
  // The values run from one digit to ten and the scales from 0 to 28, so the point falls behind,
  // within and in front of the digits. In the last case zeros must be filled in: -5 at scale 3 is
  // -0.005.
  const int32_t values[] = {1, -1, 7, 10, 99, -100, 12345, -2147483647, 2147483647, 1000000000};
  for (int32_t v : values) {
    for (uint16_t scale : {0, 1, 2, 5, 9, 10, 11, 27, 28}) {
      SCOPED_TRACE(std::to_string(v) + " at " + std::to_string(scale));
      DecimalAmount plain(v, scale);
      Derived derived(v, scale);
      Output a = Emit([&](TagWriter& w) { return w.WriteDecimal(plain); });
      Output b = Emit([&](TagWriter& w) { return w.WriteDecimal(derived); });
      EXPECT_EQ(a.result, 0);
      EXPECT_EQ(a.text, b.text);
    }
  }
  EXPECT_EQ(Emit([](TagWriter& w) { return w.WriteDecimal(DecimalAmount(-5, 3)); }).text, "-0.005\r\n");
  EXPECT_EQ(Emit([](TagWriter& w) { return w.WriteDecimal(DecimalAmount(-5, 0)); }).text, "-5\r\n");
}

// At scale 28 the fixed text has no digit before the point: the amount was
// written with the text's sign character in front ("+.000…1", "--.000…1").
TEST_F(TagWriterTest, AmountsAtTheLargestScaleHaveAZeroBeforeThePoint) {
  EXPECT_EQ(Emit([](TagWriter& w) { return w.WriteDecimal(DecimalAmount(1, 28)); }).text,
            "0.0000000000000000000000000001\r\n");
  EXPECT_EQ(Emit([](TagWriter& w) { return w.WriteDecimal(DecimalAmount(-25, 28)); }).text,
            "-0.0000000000000000000000000025\r\n");
  // Reading the written form back must keep all 28 decimals and log nothing.
  DecimalAmount back("0.0000000000000000000000000001");
  EXPECT_EQ(back.Scale(), 28);
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteDecimal(back); }).text, "0.0000000000000000000000000001\r\n");
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

TEST_F(TagWriterTest, DatesAndTimes) {
  DateTime d;
  d.Parse("19981231123000.005[-5:EST]");
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteLeafDateTime(544, d); }).text,
            "<DTASOF>19981231123000.005[-5:EST]\r\n");
  DateTime longZone;
  // Of the zone name LONGZONE only the first five characters are written.
  longZone.Parse("19981231100000:LONGZONE");
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteDateTime(longZone); }).text, "19981231100000:LONGZ\r\n");
  TimeOfDay t;
  // Hours and minutes alone are enough to parse; the seconds are written as 00.
  t.Parse("0930");
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteTime(t); }).text, "093000\r\n");
  DateTime odd;
  // The zone name is escaped like other text. Its three characters grow to nine, so the
  // five-character cut does not count the escaped form.
  odd.Parse("19981231100000:<X>");
  EXPECT_EQ(Emit([&](TagWriter& w) { return w.WriteDateTime(odd); }).text, "19981231100000:&lt;X&gt;\r\n");
}

TEST_F(TagWriterTest, NumbersFlagsAndCharacters) {
  Output o = Emit([](TagWriter& w) {
    int32_t r = w.WriteUnsigned16(65535);
    if (!r) r = w.WriteSigned16(-32768);
    if (!r) r = w.WriteUnsigned32(4294967295u);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    if (!r) r = w.WriteSigned32(-2147483647 - 1);
    // The 2 shows that a flag other than 1 also counts as yes.
    if (!r) r = w.WriteYesNo(2);
    if (!r) r = w.WriteYesNo(0);
    if (!r) r = w.WriteChar('Q');
    if (!r) r = w.WriteLeafYesNo(661, 1);
    if (!r) r = w.WriteLeafSigned16(746, -2);
    if (!r) r = w.WriteLeafUnsigned32(1014, 102);
    if (!r) r = w.WriteLeafSigned32(504, -1);
    return r;
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text,
            "65535\r\n-32768\r\n4294967295\r\n-2147483648\r\nY\r\nN\r\nQ\r\n"
            "<INTX.MULTIACCT>Y\r\n<NUMERATOR>-2\r\n<VER>102\r\n<CODE>-1\r\n");
}

TEST_F(TagWriterTest, PaddedNumbersAcceptOnlyKnownFlagsAndWidths) {
  struct Case { uint16_t value; char flag; uint16_t width; int32_t result; const char* written; };
  // The width is a minimum: 12345 at width 4 is written whole. Flag '0' fills with zeros on the
  // left, a blank with blanks on the left, and '-' with blanks on the right. Other flags, and
  // width 8, answer 2 and write nothing; 7 is the largest width accepted here.
  const Case cases[] = {
      {500, '0', 4, 0, "0500\r\n"}, {5, '0', 4, 0, "0005\r\n"},   {12345, '0', 4, 0, "12345\r\n"},
      {7, ' ', 3, 0, "  7\r\n"},    {7, '-', 3, 0, "7  \r\n"},    {65535, '0', 7, 0, "0065535\r\n"},
      {7, '%', 3, 2, ""},           {7, '#', 3, 2, ""},           {7, '0', 8, 2, ""},
      {7, 'n', 1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " '" << c.flag << "' " << c.width);
    Output o = Emit([&](TagWriter& w) { return w.WritePadded16(c.value, c.flag, c.width); });
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.text, c.written);
  }
}

TEST_F(TagWriterTest, EnumerationWriters) {
  struct Case { const char* name; int32_t (TagWriter::*write)(uint32_t); uint32_t index; const char* written; };
  // Indexes count from 0, so 6 is the seventh day name, SUNDAY, and 0 is the first product type.
  const Case cases[] = {
      {"TrnType", &TagWriter::WriteTrnType, 1, "DEBIT"},
      {"DayOfWeek", &TagWriter::WriteDayOfWeek, 6, "SUNDAY"},
      {"SyncMode", &TagWriter::WriteSyncMode, 1, "LITE"},
      {"ProductType", &TagWriter::WriteProductType, 0, "401K"},
      {"CharType", &TagWriter::WriteCharType, 3, "ALPHAANDNUMERIC"},
      {"FourName", &TagWriter::WriteFourName, 2, "100"},
      {"SubAcctType", &TagWriter::WriteSubAcctType, 1, "MARGIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output o = Emit([&](TagWriter& w) { return (w.*c.write)(c.index); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.text, std::string(c.written) + "\r\n");
  }
  // An index outside the table was read past the end of the names.
  for (auto write : {&TagWriter::WriteTrnType, &TagWriter::WriteAssetClass}) {
    // Cleared in each round, so the count of 1 below belongs to this refusal alone.
    DiagnosticLog::Instance().Clear();
    Output o = Emit([&](TagWriter& w) { return (w.*write)(99); });
    EXPECT_EQ(o.result, kWriteNotAccepted);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(DiagnosticLog::Instance().Count(), 1u);
  }
}

TEST_F(TagWriterTest, CopiesAndForwarders) {
  TextItem item;
  item.Assign("E&G");
  Output o = Emit([&](TagWriter& w) {
    int32_t r = w.WriteTextCopy(TagString("a<b"));
    if (!r) r = w.WriteTextValueCopy(TagString("c"));
    if (!r) r = w.WriteTextItem(item);
    // A null payee id still produces its line end, which is the empty line in the expected text.
    if (!r) r = w.WritePayeeId(nullptr);
    if (!r) r = w.WriteDiscountRate(15);
    if (!r) r = w.WriteUnitPrice(DecimalAmount("1.50"));
    if (!r) r = w.WriteLeafTextCopy(741, TagString("n"));
    return r;
  });
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.text, "a&lt;b\r\nc\r\nE&amp;G\r\n\r\n15\r\n1.50\r\n<NAME>n\r\n");
}

TEST_F(TagWriterTest, FailedAppendIsStickyAndFailsTheWrite) {
  // A write whose appends failed was reported as success with the text cut.
  SmallBuffer small(20);
  // The limit is 20 bytes. The start tag with its line end takes 11 and <NAME> another 6, leaving
  // 3. The name does not fit and is left out whole, not cut to three characters.
  Output o = Emit(
      [](TagWriter& w) {
        w.WriteStartTag(947);
        w.WriteLeafText(741, TagString("a name far too long for the block"));  // result ignored
        w.WriteEndTag(947);
        // The body claims success, yet Write must report the failure: the writer remembers a
        // failed append even when the caller ignores its result.
        return 0;
      },
      &small);
  EXPECT_EQ(o.result, kWriteAppendFailed);
  EXPECT_EQ(o.text, "<STMTTRN>\r\n<NAME>");

  MessageBuffer other;
  other.AppendText("part");
  SmallBuffer tiny(6);
  Output appended = Emit(
      [&](TagWriter& w) {
        // The first copy takes 4 of the 6 bytes. The second would need 8 in total, so it is
        // refused entirely and no "pa" is left behind.
        int32_t r = w.WriteBuffer(other);
        return r ? r : w.WriteBuffer(other);
      },
      &tiny);
  EXPECT_EQ(appended.text, "part");
  EXPECT_EQ(appended.result, kWriteAppendFailed);
}

}  // namespace
