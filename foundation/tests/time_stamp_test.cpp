/*
 * Checks how TimeStamp splits a time into local parts, writes it as text and compares it with
 * another. Local turns calendar values into C time values, so the expected texts assume no
 * particular time zone. The year and hour formats are switches shared by all TimeStamp objects, so
 * a test that changes them must set them back.
 */
#include "foundation/TimeStamp.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstring>

#include "foundation/TextString.h"

namespace {

// The C time value of a local date and time.
int32_t Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t;
  std::memset(&t, 0, sizeof t);
  // std::tm counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime decide whether daylight saving applies. With 0, a July time would come out an hour
  // off in zones that observe it.
  t.tm_isdst = -1;
  return static_cast<int32_t>(std::mktime(&t));
}

class TimeStampTest : public ::testing::Test {
protected:
  // Runs even after a failed assertion, so changed switches do not reach the next test.
  void TearDown() override {
    TimeStamp::SetFourDigitYears(0);
    TimeStamp::Set24Hour(0);
  }
  // Returns a copy, because the text belongs to s, which is gone after the return.
  static std::string Date(const TimeStamp& t) {
    TextString s;
    EXPECT_EQ(t.DateText(s), kStatusOk);
    return s.Text();
  }
  static std::string Time(const TimeStamp& t) {
    TextString s;
    EXPECT_EQ(t.TimeText(s), kStatusOk);
    return s.Text();
  }
};

TEST_F(TimeStampTest, LocalParts) {
  TimeStamp t(Local(1997, 3, 5, 14, 7, 9));
  EXPECT_EQ(t.Year(), 1997);
  EXPECT_EQ(t.Month(), 3);
  EXPECT_EQ(t.Day(), 5);
  EXPECT_EQ(t.Hour(), 14);
  EXPECT_EQ(t.Minute(), 7);
  EXPECT_EQ(t.Second(), 9);
}

TEST_F(TimeStampTest, TextsUnderBothSwitches) {
  struct Case { const char* name; int y, mo, d, h, mi, s; const char* date; const char* date4;
                const char* time12; const char* time24; };
  // On the 12-hour clock, hour 0 is 12 am, 12 is 12 pm and 14 is 02 pm.
  const Case cases[] = {
      {"afternoon", 1997, 3, 5, 14, 7, 9, "03/05/97", "03/05/1997", "02:07:09 pm", "14:07:09"},
      {"midnight", 2003, 11, 30, 0, 0, 0, "11/30/03", "11/30/2003", "12:00:00 am", "00:00:00"},
      {"noon", 2003, 1, 2, 12, 0, 0, "01/02/03", "01/02/2003", "12:00:00 pm", "12:00:00"},
      {"morning", 2010, 12, 31, 9, 59, 58, "12/31/10", "12/31/2010", "09:59:58 am", "09:59:58"},
      {"late", 1999, 7, 4, 23, 1, 2, "07/04/99", "07/04/1999", "11:01:02 pm", "23:01:02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TimeStamp t;
    t.Set(Local(c.y, c.mo, c.d, c.h, c.mi, c.s));
    EXPECT_EQ(Date(t), c.date);
    EXPECT_EQ(Time(t), c.time12);
    // The switch answers the value just set, not the earlier 0.
    EXPECT_EQ(TimeStamp::SetFourDigitYears(1), 1);
    EXPECT_EQ(TimeStamp::Set24Hour(1), 1);
    EXPECT_EQ(Date(t), c.date4);
    EXPECT_EQ(Time(t), c.time24);
    TextString both;
    EXPECT_EQ(t.DateTimeText(both), kStatusOk);
    EXPECT_EQ(std::string(both.Text()), std::string(c.date4) + " " + c.time24);
    // The next case checks the short forms first, so both switches go back inside the loop.
    TimeStamp::SetFourDigitYears(0);
    TimeStamp::Set24Hour(0);
  }
}

TEST_F(TimeStampTest, CompareOrdersByTime) {
  TimeStamp early(Local(2001, 1, 1, 0, 0, 0)), late(Local(2001, 1, 1, 0, 0, 1));
  TimeStamp same(early.Seconds());
  EXPECT_EQ(CompareTimeStamps(&early, &same, 0), 0);
  EXPECT_EQ(CompareTimeStamps(&late, &early, 0), 1);
  EXPECT_EQ(CompareTimeStamps(&early, &late, 0), -1);
}

TEST_F(TimeStampTest, DateTimeTextReportsACutText) {
  // Twelve bytes hold eleven characters and the terminator, so the 20-character text ends after
  // the hour.
  char room[12];
  TextBuffer small(room, sizeof room);
  TimeStamp t(Local(1997, 3, 5, 14, 7, 9));
  EXPECT_EQ(t.DateTimeText(small), kStatusTextCut);
  EXPECT_STREQ(small.Text(), "03/05/97 02");
}

}  // namespace
