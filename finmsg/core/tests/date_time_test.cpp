/*
 * Checks how dates and times are read, validated, written back and carried in their binary form.
 * Parsing fills the fields and logs a bad or missing value instead of returning a failure, so the
 * tests look at the validity calls and at the log together. The text form is normalised, so a
 * round trip compares against the expected written form and not against the input. Copies are held
 * to what a trip through the binary form would give, and older layouts of that form must still
 * load. The log is shared by the process and is cleared before each count.
 */
#include "finmsg/core/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "finmsg/core/DiagnosticLog.h"

namespace {

// Counts records by code, because the tests expect code 4 for a bad value and code 6 for missing
// text and must tell the two apart.
class DateTimeTest : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
  static uint32_t Logged(uint32_t code) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < DiagnosticLog::Instance().Count(); ++i)
      n += DiagnosticLog::Instance().At(i)->code == code;
    return n;
  }
};

// Uses EXPECT and not ASSERT, since the fatal form returns without a value and so can't be used in
// a function that returns one.
std::string TextOf(const DateTime& d) {
  TagString s;
  EXPECT_EQ(d.Text(s), 1);
  return s.Text();
}

std::string TextOf(const TimeOfDay& t) {
  TagString s;
  EXPECT_EQ(t.Text(s), 1);
  return s.Text();
}

// 2000 is a leap year because 400 divides it, while 1900 is not, as 100 divides it and 400 does
// not. A bare year has no month or day and is invalid. An invalid date adds one record of code 4
// and a valid one adds none.
TEST_F(DateTimeTest, DatesAndTheirValidity) {
  struct Case { const char* text; bool valid; };
  const Case cases[] = {
      {"19981231", true}, {"19980230", false}, {"20000229", true}, {"19000229", false},
      {"19981301", false}, {"19981200", false}, {"19980431", false}, {"2024", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLog::Instance().Clear();
    DateTime d;
    d.Parse(c.text);
    EXPECT_EQ(d.IsValidDate(), c.valid);
    EXPECT_EQ(Logged(4), c.valid ? 0u : 1u);
  }
  DateTime d;
  d.Parse("19981231");
  EXPECT_EQ(d.year, 1998);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.day, 31);
  EXPECT_EQ(d.hour + d.minute + d.second + d.millisecond, 0);
  // A time that is all zero is left out, so the text is as short as the one that was read.
  EXPECT_EQ(TextOf(d), "19981231");
}

// A zone name ending in a blank was written with it, and the text read back
// without it.
TEST_F(DateTimeTest, ZoneNameDropsTrailingBlanks) {
  for (const char* text : {"19981231230000.005[X.E009-x5:ES2T ]", "19981231230000:EST  "}) {
    SCOPED_TRACE(text);
    DateTime d;
    d.Parse(text);
    const std::string written = TextOf(d);
    DateTime back;
    back.Parse(written.c_str());
    EXPECT_EQ(TextOf(back), written);
    // The zone is written last here, after a colon and with no closing bracket, so a blank that
    // was kept would be the final character.
    EXPECT_EQ(written.back(), 'T');
  }
}

TEST_F(DateTimeTest, FullDateTimesRoundTrip) {
  // Pairs an input with its normalised text. A fraction is read as decimal places, so .5 becomes
  // 500 milliseconds, and digits past the third are cut, not rounded. An offset of 0 takes the
  // short colon form. Midnight drops both time and zone, and an hour alone gets zero minutes and
  // seconds.
  struct Case { const char* text; const char* written; };
  const Case cases[] = {
      {"19981231123000.005[-5:EST]", "19981231123000.005[-5:EST]"},
      {"19981231123000.5[-5:EST]", "19981231123000.500[-5:EST]"},
      {"19981231123000.123456", "19981231123000.123"},
      {"19981231100000:GMT", "19981231100000:GMT"},
      {"19981231100000[0:GMT]", "19981231100000:GMT"},
      {"19981231000000:GMT", "19981231"},
      {"19981231235959", "19981231235959"},
      {"1998123112", "19981231120000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLog::Instance().Clear();
    DateTime d;
    d.Parse(c.text);
    EXPECT_EQ(Logged(4) + Logged(6), 0u);
    EXPECT_EQ(TextOf(d), c.written);
  }
  DateTime d;
  d.Parse("19981231123000.005[-5:EST]");
  EXPECT_EQ(d.millisecond, 5);
  EXPECT_EQ(d.gmtOffset, -5);
  EXPECT_STREQ(d.zone.Text(), "EST");
}

// The same object is parsed several times, so a later text must replace what an earlier one left.
// Unlike a date's midnight, a time of day of zero is written in full as 000000.
TEST_F(DateTimeTest, TimesOfDay) {
  TimeOfDay t;
  t.Parse("1230");
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.millisecond, 0);
  EXPECT_EQ(TextOf(t), "123000");
  t.Parse("123000.05:PST");
  EXPECT_EQ(t.millisecond, 50);
  EXPECT_EQ(TextOf(t), "123000.050:PST");
  t.Parse("000000");
  EXPECT_EQ(TextOf(t), "000000");
  EXPECT_EQ(Logged(4), 0u);

  // Seconds may reach 60, which leaves room for a leap second, but not 61. Minutes stop at 59 and
  // hours at 23. The zone offset is checked as well: -23 passes and 24 does not.
  struct Case { const char* text; bool valid; };
  const Case cases[] = {
      {"235960", true}, {"236000", false}, {"240000", false}, {"120000[24:X]", false},
      {"120000[-23:X]", true}, {"125900", true}, {"123061", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLog::Instance().Clear();
    TimeOfDay v;
    v.Parse(c.text);
    EXPECT_EQ(v.IsValidTime(), c.valid);
    EXPECT_EQ(Logged(4), c.valid ? 0u : 1u);
  }
}

// A null text is not an error for the caller. It is logged under its own code, with a fixed
// placeholder as the tag text, and the fields stay at zero.
TEST_F(DateTimeTest, MissingTextIsLogged) {
  DateTime d;
  d.Parse(nullptr);
  TimeOfDay t;
  t.Parse(nullptr);
  ASSERT_EQ(Logged(6), 2u);
  EXPECT_STREQ(DiagnosticLog::Instance().At(0)->tagText.Text(), DateTimeValue::kMissingText);
  EXPECT_EQ(d.year, 0);
}

// The binary form has room for five zone characters, so PACIFIC becomes PACIF in a copy, through
// the copy constructor and through Assign alike.
TEST_F(DateTimeTest, CopiesGoThroughTheBinaryForm) {
  DateTime d;
  d.Parse("20240315081500.250[-8:PACIFIC]");
  DateTime copy(d);
  EXPECT_EQ(copy.year, 2024);
  EXPECT_EQ(copy.millisecond, 250);
  EXPECT_EQ(copy.gmtOffset, -8);
  EXPECT_STREQ(copy.zone.Text(), "PACIF");
  DateTime assigned;
  assigned.Assign(d);
  EXPECT_STREQ(assigned.zone.Text(), "PACIF");

  uint8_t area[19];
  uint16_t size = 0;
  DateTime empty;
  empty.ToBinary(area, &size);
  EXPECT_EQ(size, 19);
  // An empty zone is stored as a placeholder at byte 13 and read back as empty, which must also
  // replace a zone the target already had.
  EXPECT_EQ(std::memcmp(area + 13, DateTimeValue::kZonePlaceholder, 5), 0);
  DateTime back;
  back.zone.Set("OLD");
  EXPECT_EQ(back.FromBinary(area, size), 1);
  EXPECT_STREQ(back.zone.Text(), "");
  // With no area to write to, the size is set to 0, which tells the caller that nothing was
  // stored.
  empty.ToBinary(nullptr, &size);
  EXPECT_EQ(size, 0);
}

// A copy holds exactly what the binary form carries, out-of-range fields and
// odd zones included, and keeps the text of a bad value.
TEST_F(DateTimeTest, CopyEqualsTheBinaryTrip) {
  // Values are changed after the parse because no text would produce them: a month of 300, or
  // zones made of dashes like filler. They show that a copy treats odd values just as the binary
  // form does.
  struct Case {
    const char* text;
    uint16_t month;  // set after the parse (0: as parsed)
    const char* zone;  // set after the parse (null: as parsed)
  };
  const Case cases[] = {
      {"20240315081500.250[-8:PACIFIC]", 0, nullptr},
      {"20240315", 300, nullptr},
      {"20240315", 0, "-----"},
      {"20240315", 0, "-----X"},
      {"20240315", 0, "AB"},
      {"20241399", 0, nullptr},
      {"2024031525", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime d;
    d.Parse(c.text);
    if (c.month) d.month = c.month;
    if (c.zone) d.zone.Set(c.zone);
    uint8_t area[19];
    uint16_t size = 0;
    d.ToBinary(area, &size);
    DateTime trip;
    ASSERT_EQ(trip.FromBinary(area, size), 1);
    DateTime copy;
    copy.Assign(d);
    // Both areas start as zeros, so a byte that ToBinary did not write would compare equal and not
    // at random.
    uint8_t a[19] = {}, b[19] = {};
    trip.ToBinary(a, &size);
    copy.ToBinary(b, &size);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_STREQ(copy.zone.Text(), trip.zone.Text());
    EXPECT_EQ(copy.month, trip.month);
    // The text of a bad value is not part of the binary form, so the copy is checked against the
    // source here and not against the trip.
    const char* kept = d.UnparsedText();
    if (kept)
      EXPECT_STREQ(copy.UnparsedText(), kept);
    else
      EXPECT_EQ(copy.UnparsedText(), nullptr);
    EXPECT_EQ(TextOf(copy), kept ? std::string(kept) : TextOf(trip));
  }
}

// The all-digit forms read as the same text with a trailing blank does, which
// takes the general way: fields, kept text and diagnostics alike.
TEST_F(DateTimeTest, DigitFormsReadAsTheGeneralWay) {
  // Covers good and bad values of 8 and 14 digits, plus lengths of 13 and 15 that fit neither
  // form.
  const char* texts[] = {"19981231", "20000229", "19980229", "19981301", "00000000",
                         "19981231235960", "19981231240000", "19981231120061", "1998123112000", "199812311200001"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    DiagnosticLog::Instance().Clear();
    DateTime fast;
    fast.Parse(text);
    const uint32_t fastLogged = DiagnosticLog::Instance().Count();
    DiagnosticLog::Instance().Clear();
    DateTime general;
    general.Parse((std::string(text) + " ").c_str());
    EXPECT_EQ(fastLogged, DiagnosticLog::Instance().Count());
    uint8_t a[19] = {}, b[19] = {};
    uint16_t size = 0;
    fast.ToBinary(a, &size);
    general.ToBinary(b, &size);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    EXPECT_EQ(TextOf(fast), TextOf(general));
    // The written texts were compared just above, so here it is enough that both ways or neither
    // kept an unparsed text.
    EXPECT_EQ(fast.UnparsedText() != nullptr, general.UnparsedText() != nullptr);
  }
}

TEST_F(DateTimeTest, OlderBinaryVersions) {
  // Multi-byte fields have the low byte first: D0 07 is 0x07D0, or 2000, and FB FF is -5 as a
  // signed 16-bit number. In this layout the milliseconds take a single byte.
  const uint8_t v2[17] = {2, 0, 0xD0, 0x07, 6, 15, 13, 45, 30, 7, 0xFB, 0xFF, 'E', 'S', 'T', 0, 0};
  DateTime d;
  ASSERT_EQ(d.FromBinary(v2, sizeof v2), 1);
  EXPECT_EQ(d.year, 2000);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(d.hour, 13);
  EXPECT_EQ(d.minute, 45);
  EXPECT_EQ(d.second, 30);
  EXPECT_EQ(d.millisecond, 7);
  EXPECT_EQ(d.gmtOffset, -5);
  EXPECT_STREQ(d.zone.Text(), "EST");

  // This layout gives two bytes to the fields that take one in the version above, which accounts
  // for its 23 bytes. It is loaded into the same object, so old fields must be overwritten.
  uint8_t v1[23] = {1, 0, 0xCF, 0x07, 12, 0, 31, 0, 23, 0, 59, 0, 58, 0, 0xE7, 0x03, 2, 0,
                    'G', 'M', 'T', 0, 0};
  ASSERT_EQ(d.FromBinary(v1, sizeof v1), 1);
  EXPECT_EQ(d.year, 1999);
  EXPECT_EQ(d.millisecond, 999);
  EXPECT_EQ(d.gmtOffset, 2);
  EXPECT_STREQ(d.zone.Text(), "GMT");

  EXPECT_EQ(d.FromBinary(v1, 10), 0) << "a short area is refused";
  // A short area, an unknown version and a null area are refused, and the year of the last good
  // load is still there afterwards.
  const uint8_t v9[19] = {9, 0};
  EXPECT_EQ(d.FromBinary(v9, sizeof v9), 0);
  EXPECT_EQ(d.year, 1999);
  EXPECT_EQ(d.FromBinary(nullptr, 19), 0);
}

TEST_F(DateTimeTest, DaysInMonthAndCalendarTime) {
  DateTime d;
  const uint16_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  d.year = 2023;
  for (uint16_t m = 1; m <= 12; ++m) {
    d.month = m;
    EXPECT_EQ(d.DaysInMonth(), days[m - 1]) << m;
  }
  d.month = 2;
  d.year = 2024;
  EXPECT_EQ(d.DaysInMonth(), 29);
  d.year = 2100;
  // 2100 is divisible by 100 but not by 400, so February has 28 days. A month out of range gives
  // 0.
  EXPECT_EQ(d.DaysInMonth(), 28);
  d.month = 13;
  EXPECT_EQ(d.DaysInMonth(), 0);

  DateTime now;
  now.zone.Set("KEEP");
  now.millisecond = 9;
  // The time is 365 days after the epoch, the start of 1971 in UTC. A zone behind UTC may still
  // show 1970, hence the loose check on the year. Milliseconds are cleared because a time_t has
  // none, while the zone stays as the caller set it.
  ASSERT_EQ(now.SetFromTime(std::time_t(0) + 86400 * 365), 1);
  EXPECT_GE(now.year, 1970);
  EXPECT_EQ(now.millisecond, 0);
  EXPECT_STREQ(now.zone.Text(), "KEEP");
}

}  // namespace
