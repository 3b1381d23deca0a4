/*
 * Checks the conversions between leaf text and typed values, in both directions where both exist.
 * One table built from the library's own enumeration list drives the same checks over the
 * enumerations, and the other tests cover fixed positions, bounded ranges, flags, numbers and
 * composite values. The common contract is a return of 1 or 0, a target left alone when a parse is
 * refused, and one diagnostic record for a refused text. Those records go to a process-wide log,
 * so the checks on its count rely on clearing it first.
 */
#include "finmsg/core/Converters.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "finmsg/core/DiagnosticLog.h"

namespace {

// The log outlives a single test, so it is emptied on both sides: before, so that counts start at
// zero, and after, so that no records reach the next test.
class ConvertersTest : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
  static DiagnosticLog& Log() { return DiagnosticLog::Instance(); }
};

// One row per enumeration. The count comes from the enumeration list and is compared with the
// table's own count, so the two can't drift apart unseen.
struct EnumCase {
  const char* name;
  const EnumTable& table;
  uint16_t (*toText)(uint32_t, TagString&);
  uint16_t (*fromText)(const TagString&, uint32_t&);
  uint16_t count;
};

// Builds a row by pasting the name: Severity would give "Severity", kSeverityNames, SeverityToText
// and SeverityFromText. The comma at the end separates the rows when the list macro expands them
// side by side.
#define ENUM_CASE(Name, Count) {#Name, k##Name##Names, Name##ToText, Name##FromText, Count},
const EnumCase kCases[] = {FINMSG_ENUMERATIONS(ENUM_CASE)};
#undef ENUM_CASE

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(const char* s) {
  std::string r(s);
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

TEST_F(ConvertersTest, EveryEnumerationConvertsBothWays) {
  // A fixed total makes an enumeration added to or lost from the list show up here, as the loop
  // alone would pass with fewer rows.
  EXPECT_EQ(sizeof kCases / sizeof kCases[0], 41u);
  for (const EnumCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.table.count, c.count);
    for (uint32_t i = 0; i < c.count; ++i) {
      TagString name;
      ASSERT_EQ(c.toText(i, name), 1) << i;
      EXPECT_STREQ(name.Text(), c.table.names[i]);
      // The lower-case form is converted back, which shows that names match without regard to
      // case. The preset 99 exposes a converter that reports success without storing an index.
      uint32_t back = 99;
      ASSERT_EQ(c.fromText(TagString(Lower(name.Text()).c_str()), back), 1) << name.Text();
      // A name may occur twice in no table, so the first match is its own.
      EXPECT_EQ(back, i) << name.Text();
    }
    Log().Clear();
    // The count is the first index past the end. The call fails but still empties the output, and
    // the record keeps the text it held before as its tag text.
    TagString out("previous");
    EXPECT_EQ(c.toText(c.count, out), 0);
    EXPECT_STREQ(out.Text(), "");
    ASSERT_EQ(Log().Count(), 1u);
    EXPECT_EQ(Log().At(0)->code, 4u);
    EXPECT_STREQ(Log().At(0)->tagText.Text(), "previous");

    Log().Clear();
    // An unknown name must leave the caller's index at 7.
    uint32_t index = 7;
    EXPECT_EQ(c.fromText(TagString("NO SUCH NAME"), index), 0);
    EXPECT_EQ(index, 7u);
    ASSERT_EQ(Log().Count(), 1u);
    EXPECT_STREQ(Log().At(0)->tagText.Text(), "NO SUCH NAME");
    EXPECT_EQ(Log().At(0)->elementId, 371u);
    EXPECT_EQ(Log().At(0)->element, nullptr);
    // Empty and null texts are refused like an unknown name and logged too: with the record above
    // that makes three.
    EXPECT_EQ(c.fromText(TagString(""), index), 0);
    EXPECT_EQ(c.fromText(TagString(nullptr), index), 0);
    EXPECT_EQ(Log().Count(), 3u);
  }
}

TEST_F(ConvertersTest, FixedPositionsAndNames) {
  uint32_t index = 0;
  EXPECT_EQ(SeverityFromText(TagString("ERROR"), index), 1);
  EXPECT_EQ(index, kSeverityError);
  EXPECT_EQ(CharTypeFromText(TagString("numericonly"), index), 1);
  EXPECT_EQ(index, 1u);
  TagString name;
  EXPECT_EQ(FourNameToText(3, name), 1);
  EXPECT_STREQ(name.Text(), "101");
  // The table has four names, so 3 is the last index and 4 is refused.
  EXPECT_EQ(FourNameToText(4, name), 0);
  const char* headers[] = {"OFXHEADER", "PARTLENGTH", "DATA", "VERSION", "SECURITY", "ENCODING",
                           "CHARSET", "COMPRESSION", "OLDFILEUID", "NEWFILEUID", "SPAREHEADER1",
                           "SPAREHEADER2"};
  // Header names are addressed by slot number, so their order is part of the contract and not just
  // their spelling.
  for (uint16_t slot = 0; slot < 12; ++slot) {
    ASSERT_EQ(HeaderNameToText(slot, name), 1);
    EXPECT_STREQ(name.Text(), headers[slot]);
  }
  EXPECT_EQ(HeaderNameToText(12, name), 0);
}

// Both bounds are inclusive and count more than the table's size: with 0 to 1, index 2 and the
// text "extra" are refused although the table has a third name.
TEST_F(ConvertersTest, BoundedForms) {
  const char* table[] = {"INDIVIDUAL", "BUSINESS", "EXTRA"};
  TagString out("kept");
  EXPECT_EQ(BoundedEnumToText(2, out, 0, 1, table), 0);
  EXPECT_STREQ(out.Text(), "");
  EXPECT_EQ(BoundedEnumToText(1, out, 0, 1, table), 1);
  EXPECT_STREQ(out.Text(), "BUSINESS");
  uint16_t index = 9;
  Log().Clear();
  EXPECT_EQ(BoundedEnumFromText(TagString("extra"), index, 0, 1, table), 0);
  EXPECT_EQ(Log().Count(), 1u);
  EXPECT_EQ(BoundedEnumFromText(TagString("Business"), index, 0, 1, table), 1);
  EXPECT_EQ(index, 1);
  // A lower bound above the upper one is an empty range, so even a name that is in the table finds
  // no match.
  EXPECT_EQ(BoundedEnumFromText(TagString("BUSINESS"), index, 2, 1, table), 0);
  uint32_t wide = 5;
  Log().Clear();
  EXPECT_EQ(PaymentForFromText(TagString("PERSONAL"), wide), 0);
  EXPECT_EQ(Log().Count(), 1u);
}

TEST_F(ConvertersTest, YesNoIsExact) {
  uint16_t flag = 7;
  EXPECT_EQ(ParseYesNo(TagString("Y"), flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ParseYesNo(TagString("N"), flag), 1);
  EXPECT_EQ(flag, 0);
  flag = 7;
  // Flags are stricter than enumeration names: case matters and a leading blank is not skipped.
  // The preset 7 is neither valid result, so it shows that a refusal stores nothing.
  for (const char* bad : {"y", "n", "", "YES", " Y"}) {
    SCOPED_TRACE(bad);
    Log().Clear();
    EXPECT_EQ(ParseYesNo(TagString(bad), flag), 0);
    EXPECT_EQ(flag, 7);
    ASSERT_EQ(Log().Count(), 1u);
    EXPECT_EQ(Log().At(0)->code, 4u);
  }
  EXPECT_EQ(ParseYesNo(TagString(nullptr), flag), 0);
}

TEST_F(ConvertersTest, NumberParsers) {
  // Each text goes through three parsers with different ranges. For example 32768 is too big for
  // int16_t, fits the unsigned count and fits int32_t. Blanks around a number are accepted, but
  // other text after it is not. A value column has meaning only where its ok column is true.
  struct Case { const char* text; bool int16ok; int16_t i16; bool countOk; uint16_t count; bool int32ok; int32_t i32; };
  const Case cases[] = {
      {"123", true, 123, true, 123, true, 123},
      {"-45", true, -45, false, 0, true, -45},
      {"  7 days", false, 0, false, 0, false, 0},
      {"  7 ", true, 7, true, 7, true, 7},
      {"32767", true, 32767, true, 32767, true, 32767},
      {"32768", false, 0, true, 32768, true, 32768},
      {"65536", false, 0, false, 0, true, 65536},
      {"-2147483648", false, 0, false, 0, true, -2147483647 - 1},
      {"2147483648", false, 0, false, 0, false, 0},
      {"", false, 0, false, 0, false, 0},
      {"abc", false, 0, false, 0, false, 0},
      {"-", false, 0, false, 0, false, 0},
      {"99999999999999999999", false, 0, false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TagString in(c.text);
    int16_t i16 = 11;
    uint16_t count = 11;
    int32_t i32 = 11;
    Log().Clear();
    EXPECT_EQ(ParseInt16(in, i16), c.int16ok);
    EXPECT_EQ(i16, c.int16ok ? c.i16 : 11);
    EXPECT_EQ(ParseCount16(in, count), c.countOk);
    EXPECT_EQ(count, c.countOk ? c.count : 11);
    EXPECT_EQ(ParseInt32(in, i32), c.int32ok);
    EXPECT_EQ(i32, c.int32ok ? c.i32 : 11);
    // One record per refusal: "-45" fails only as a count, so one is expected, while "abc" fails
    // all three ways and gives three.
    EXPECT_EQ(Log().Count(), uint32_t(!c.int16ok + !c.countOk + !c.int32ok));
  }
  int16_t positive = 3;
  EXPECT_EQ(ParsePositiveInt16(TagString("-1"), positive), 0);
  EXPECT_EQ(ParsePositiveInt16(TagString("25"), positive), 1);
  EXPECT_EQ(positive, 25);
  EXPECT_EQ(ParseInt16(TagString(nullptr), positive), 0);
}

// These parsers return 1 even for a malformed value, so a caller can't detect bad input from the
// result. "12x" yields 12 and leaves a record in the log as the sign of trouble.
TEST_F(ConvertersTest, ValueParsersAlwaysSucceed) {
  TagString text;
  EXPECT_EQ(ParseText(TagString("abc"), text), 1);
  EXPECT_STREQ(text.Text(), "abc");
  TextItem item;
  EXPECT_EQ(ParseTextItem(TagString("ENG"), item), 1);
  EXPECT_STREQ(item.Text(), "ENG");
  DecimalAmount amount;
  EXPECT_EQ(ParseDecimal(TagString("12x"), amount), 1);
  EXPECT_EQ(amount.LowWord(), 12u);
  EXPECT_EQ(Log().Count(), 1u) << "the decimal logs its own failure";
  DateTime date;
  EXPECT_EQ(ParseDateTime(TagString("19981231"), date), 1);
  EXPECT_EQ(date.day, 31);
  TimeOfDay time;
  EXPECT_EQ(ParseTime(TagString("0815"), time), 1);
  EXPECT_EQ(time.minute, 15);
  TagString out;
  EXPECT_EQ(TimeToText(time, out), 1);
  // The text form writes the seconds even though the source "0815" had none.
  EXPECT_STREQ(out.Text(), "081500");
  EXPECT_EQ(TextToText(TagString("t"), out), 1);
  EXPECT_STREQ(out.Text(), "t");
  EXPECT_EQ(TextValueToText(TagString("v"), out), 1);
  EXPECT_STREQ(out.Text(), "v");
}

}  // namespace
