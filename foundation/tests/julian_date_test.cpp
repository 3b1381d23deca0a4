/*
 * Checks the date class against a table of known day numbers, then pins down its validity rules,
 * two-digit years, arithmetic, parsing and formatting. The larger tests loop over rows of cases,
 * and SCOPED_TRACE names the row that fails. Dates are mostly compared by day number, with
 * Describe giving readable text. The default year is shared by the whole class, so the parsing
 * test sets it first and resets it at the end.
 */
#include "foundation/JulianDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/Memory.h"
#include "foundation/TextString.h"

namespace {

// The order here is year, month, day, while SetDate and the constructor take month, day, year, so
// calls name the fields.
struct Ymd {
  uint16_t year, month, day;
};

std::string Describe(const JulianDate& d) {
  uint16_t m, day, y;
  d.GetParts(&m, &day, &y);
  return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(day);
}

TEST(JulianDate, AgreesWithTheDayNumberOracle) {
  std::string path = std::string(TD_TEST_DATA) + "/julian_dates.txt";
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr) << path;
  unsigned year, month, day;
  unsigned long jdn;
  int lines = 0;
  // Ends at the end of the file or at the first line that doesn't give four numbers; the line
  // count below catches a table that was cut short.
  while (std::fscanf(f, "%u %u %u %lu", &year, &month, &day, &jdn) == 4) {
    ++lines;
    SCOPED_TRACE(std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
    EXPECT_EQ(DayNumberFromDate(month, day, year), jdn);
    JulianDate fromNumber(static_cast<uint32_t>(jdn));
    uint16_t m = 0, d = 0, y = 0;
    fromNumber.GetParts(&m, &d, &y);
    EXPECT_EQ(y, year) << "from " << jdn;
    EXPECT_EQ(m, month) << "from " << jdn;
    EXPECT_EQ(d, day) << "from " << jdn;
    // Monday is 1 and Sunday 7: 2451545 % 7 is 5, so 1 January 2000 gives 6, a Saturday.
    EXPECT_EQ(fromNumber.DayOfWeek(), (jdn % 7) + 1);
  }
  std::fclose(f);
  EXPECT_GT(lines, 3000);
}

TEST(JulianDate, CalendarReformAndKnownDays) {
  struct Case { Ymd date; uint32_t jdn; };
  // 4 October 1582 is followed directly by 15 October, so the dropped dates leave no gap in the
  // day numbers.
  const Case cases[] = {{{1582, 10, 15}, 2299161}, {{1582, 10, 4}, 2299160},
                        {{2000, 1, 1}, 2451545}, {{1996, 12, 31}, 2450449}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jdn);
    StatusCode status = kStatusOk;
    JulianDate d(&status, c.date.month, c.date.day, c.date.year);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_EQ(d.DayNumber(), c.jdn);
  }
  JulianDate reform(2299161);
  EXPECT_EQ(Describe(reform), "1582-10-15");
  JulianDate saturday(2451545);
  EXPECT_EQ(saturday.DayOfWeek(), 6);
}

TEST(JulianDate, ValidityAndTheTwoDigitWindow) {
  JulianDate d;
  EXPECT_EQ(d.SetDate(2, 29, 1900), kStatusBadDate);
  EXPECT_EQ(d.SetDate(2, 29, 2000), kStatusOk);
  EXPECT_EQ(d.SetDate(13, 1, 2000), kStatusBadDate);
  EXPECT_EQ(d.SetDate(4, 31, 2000), kStatusBadDate);
  EXPECT_EQ(d.SetDate(1, 0, 2000), kStatusBadDate);
  EXPECT_EQ(Describe(d), "2000-2-29") << "a failed SetDate changes nothing";
  struct Case { uint16_t two; uint16_t year; };
  // Two-digit years 30 to 99 fall in the 1900s and 0 to 29 in the 2000s; 29 and 30 test both sides
  // of the break.
  const Case cases[] = {{96, 1996}, {30, 1930}, {29, 2029}, {0, 2000}, {24, 2024}, {99, 1999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.two);
    ASSERT_EQ(d.SetDate(12, 31, c.two), kStatusOk);
    EXPECT_EQ(d.Year(), c.year);
    EXPECT_EQ(d.DayNumber(), DayNumberFromDate(12, 31, c.year));
    EXPECT_EQ(ExpandYear(c.two), c.year);
  }
  EXPECT_EQ(ExpandYear(100), 100);
  // With an error already in the status the constructor does nothing: the error stays and the day
  // number is 0, though the date itself is valid.
  StatusCode status = kStatusNoMemory;
  JulianDate untouched(&status, 1, 1, 2000);
  EXPECT_EQ(status, kStatusNoMemory);
  EXPECT_EQ(untouched.DayNumber(), 0u);
}

TEST(JulianDate, MonthAndYearArithmetic) {
  struct Case { const char* name; Ymd from; int months; int years; Ymd to; };
  // A day past the end of the target month is pulled back to its last day. Going back 12 months
  // from January must land on January of the year before, and 13 on the December before that.
  const Case cases[] = {
      {"31 Jan + 1 month", {1997, 1, 31}, 1, 0, {1997, 2, 28}},
      {"15 Jan - 13 months", {1997, 1, 15}, -13, 0, {1995, 12, 15}},
      {"15 Jan - 12 months", {1997, 1, 15}, -12, 0, {1996, 1, 15}},
      {"15 Jan - 1 month", {1997, 1, 15}, -1, 0, {1996, 12, 15}},
      {"31 Oct + 4 months", {1999, 10, 31}, 4, 0, {2000, 2, 29}},
      {"29 Feb + 1 year", {2000, 2, 29}, 0, 1, {2001, 2, 28}},
      {"29 Feb - 4 years", {2000, 2, 29}, 0, -4, {1996, 2, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JulianDate d;
    ASSERT_EQ(d.SetDate(c.from.month, c.from.day, c.from.year), kStatusOk);
    // A row with months set tests AddMonths; 0 months means the row is for AddYears.
    StatusCode status = c.months ? d.AddMonths(c.months) : d.AddYears(c.years);
    EXPECT_EQ(status, kStatusOk);
    JulianDate want;
    ASSERT_EQ(want.SetDate(c.to.month, c.to.day, c.to.year), kStatusOk);
    EXPECT_EQ(d.DayNumber(), want.DayNumber()) << Describe(d);
  }
  JulianDate d;
  ASSERT_EQ(d.SetDate(1, 1, 2000), kStatusOk);
  EXPECT_EQ(d.AddYears(-1950), kStatusBadDate) << "year 50 would read as a two-digit year";
  EXPECT_EQ(d.Year(), 2000);
}

TEST(JulianDate, YearsBetweenCountsWholeYears) {
  JulianDate born, day;
  ASSERT_EQ(born.SetDate(5, 10, 1950), kStatusOk);
  ASSERT_EQ(day.SetDate(5, 9, 1997), kStatusOk);
  EXPECT_EQ(born.YearsBetween(day), 46);
  EXPECT_EQ(day.YearsBetween(born), 46);
  ASSERT_EQ(day.SetDate(5, 10, 1997), kStatusOk);
  EXPECT_EQ(born.YearsBetween(day), 47);
  EXPECT_TRUE(born < day);
  EXPECT_TRUE(day >= born);
  EXPECT_FALSE(day == born);
  JulianDate copy(day);
  EXPECT_TRUE(copy == day);
  EXPECT_EQ(copy.Month(), 5);
  ASSERT_EQ(day.SetDate(1, 1, 2000), kStatusOk);
  EXPECT_EQ(day.DaysInYear(), 366);
  ASSERT_EQ(day.SetDate(2, 1, 1900), kStatusOk);
  EXPECT_EQ(day.DaysInMonth(), 28);
  // A month out of range gives 31 rather than an error.
  EXPECT_EQ(MonthLength(13, 2000), 31);
}

TEST(JulianDate, ParsesWithTheFlagsWord) {
  // Fills in for a year the text doesn't give, as in the 7/4 row. With no fields at all, month and
  // day become 1.
  JulianDate::SetDefaultYear(1997);
  struct Case { const char* name; const char* text; uint16_t flags; StatusCode status; Ymd want; int used; };
  const uint16_t mdy = JulianDate::kMonthDayYear;
  const uint16_t free = JulianDate::kFreeForm;
  // The last column is how many characters Parse uses: a trailing x or tail isn't counted, but a
  // leading blank is. In 12319 the year field gets only the 9, which reads as 2009. The
  // month-and-day row builds its flags by hand: the fields are two bits apart, with the first in
  // the higher bits.
  const Case cases[] = {
      {"fixed m-d-y", "123196", mdy, 0, {1996, 12, 31}, 6},
      {"fixed four-digit year", "12311996x", mdy | JulianDate::kFourDigitYear, 0, {1996, 12, 31}, 8},
      {"fixed slots skip separators", "1/2/24", mdy, 0, {2024, 1, 2}, 6},
      {"fixed two-digit 2029", "010229", mdy, 0, {2029, 1, 2}, 6},
      {"fixed two-digit 1930", "010230", mdy, 0, {1930, 1, 2}, 6},
      {"fixed slot without a digit", "1x/31/96", mdy, 1, {0, 0, 0}, 0},
      {"fixed short text stops at the end", "12319", mdy, 0, {2009, 12, 31}, 5},
      {"free m/d/y", "1/2/97", mdy | free, 0, {1997, 1, 2}, 6},
      {"free 2-digit 24", " 3-4-24 tail", mdy | free, 0, {2024, 3, 4}, 7},
      {"free d.m.y", "31.12.1999", JulianDate::kDayMonthYear | free, 0, {1999, 12, 31}, 10},
      {"free y-m-d", "2003-07-04", JulianDate::kYearMonthDay | free, 0, {2003, 7, 4}, 10},
      {"free invalid", "13/40/97", mdy | free, 1, {0, 0, 0}, 0},
      {"free negative", "-1/2/97", mdy | free, 1, {0, 0, 0}, 0},
      {"free no digits", "1//97", mdy | free, 1, {0, 0, 0}, 0},
      {"free too large", "1/2/99999", mdy | free, 1, {0, 0, 0}, 0},
      {"month and day only", "7/4", (JulianDate::kMonth << 4) | (JulianDate::kDay << 2) | free, 0,
       {1997, 7, 4}, 3},
      {"no fields", "anything", 0, 0, {1997, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JulianDate d;
    // No row wants this date, so a parse that wrote nothing can't pass for a success, and a failed
    // one must leave it in place.
    ASSERT_EQ(d.SetDate(6, 6, 1966), kStatusOk);
    const char* end = nullptr;
    EXPECT_EQ(d.Parse(c.text, c.flags, &end), c.status);
    if (c.status == kStatusOk) {
      JulianDate want;
      ASSERT_EQ(want.SetDate(c.want.month, c.want.day, c.want.year), kStatusOk);
      EXPECT_EQ(d.DayNumber(), want.DayNumber()) << Describe(d);
      EXPECT_EQ(end - c.text, c.used);
    } else {
      EXPECT_EQ(end, c.text) << "the end stays at the start";
      EXPECT_EQ(Describe(d), "1966-6-6") << "a failed parse changes nothing";
    }
  }
  JulianDate::SetDefaultYear(0);
}

TEST(JulianDate, FormatsThroughStrftime) {
  JulianDate d;
  ASSERT_EQ(d.SetDate(1, 1, 2000), kStatusOk);
  TextString out;
  ASSERT_EQ(d.Format(out, "%m/%d/%Y %A %j %B %y"), kStatusOk);
  EXPECT_STREQ(out.Text(), "01/01/2000 Saturday 001 January 00");
  ASSERT_EQ(d.SetDate(12, 31, 1996), kStatusOk);
  ASSERT_EQ(d.Format(out, "%a %d %b %Y, day %j"), kStatusOk);
  EXPECT_STREQ(out.Text(), "Tue 31 Dec 1996, day 366");

  // The format has 252 characters, but six times December makes the result 288, too long for
  // Format. The earlier text must then survive.
  std::string longFormat(240, 'x');
  longFormat += "%B%B%B%B%B%B";
  ASSERT_EQ(out.AssignText("kept"), kStatusOk);
  EXPECT_EQ(d.Format(out, longFormat.c_str()), kStatusTextCut);
  EXPECT_STREQ(out.Text(), "kept");
  // strftime returns 0 both for an empty result and for one that doesn't fit, so an empty format
  // must be told apart from a cut text.
  ASSERT_EQ(d.Format(out, ""), kStatusOk);
  EXPECT_STREQ(out.Text(), "");
  AllocFailScope fail(0);
  TextString fresh;
  EXPECT_EQ(d.Format(fresh, "%Y"), kStatusNoMemory);
}

}  // namespace
