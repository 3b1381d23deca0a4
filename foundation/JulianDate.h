#pragma once
// JulianDate: a calendar date held as a Julian day number (the day that
// begins at noon of that Julian day; 2299161 is 15 October 1582), so that
// dates compare and subtract as integers. The Gregorian calendar holds from
// 15 October 1582 on, the Julian calendar before.
//
// The year, month and day are cached when computed (0: not yet). A computed
// year before year 1 is 0xFFFF (-1); there is no year 0.
//
// Two-digit years (below 100) read as 1930-2029: 00-29 as 20xx, 30-99 as
// 19xx, in setting and parsing alike.
#include <cstdint>

#include "foundation/RootObject.h"

class TextBuffer;

// A year below 100 as 1930-2029; other years unchanged.
uint16_t ExpandYear(uint16_t year);
// 28 or 29 for month 2, 30 for 4, 6, 9 and 11, 31 for every other number.
uint16_t MonthLength(uint16_t month, uint16_t year);
// Divisible by 4 and not by 100, or by 400 (for every year).
bool IsLeapYear(uint16_t year);
// Month 1 to 12 and day 1 to MonthLength (month, year), the year as given.
bool IsValidDate(uint16_t month, uint16_t day, uint16_t year);
// The day number of a date (the year expanded first).
uint32_t DayNumberFromDate(uint16_t month, uint16_t day, uint16_t year);

class JulianDate : public RootObject {
public:
  // Parse flags: three 2-bit fields name the order of the text's fields
  // (bits 4-5 first, 2-3 second, 0-1 third), each kYear, kMonth, kDay or 0
  // for no field (a field needs the one before it).
  enum : uint16_t { kNoField = 0, kYear = 1, kMonth = 2, kDay = 3 };
  enum : uint16_t {
    kFourDigitYear = 0x40,  // fixed form: the year's slot is 4 characters
    kFreeForm = 0x80,       // numbers separated by single punctuation characters
    kMonthDayYear = (kMonth << 4) | (kDay << 2) | kYear,
    kDayMonthYear = (kDay << 4) | (kMonth << 2) | kYear,
    kYearMonthDay = (kYear << 4) | (kMonth << 2) | kDay,
  };

  explicit JulianDate(uint32_t dayNumber = 0) : dayNumber_(dayNumber) {}
  // SetDate under the status convention: nothing when *status holds a failure.
  JulianDate(StatusCode* status, uint16_t month, uint16_t day, uint16_t year);
  JulianDate(const JulianDate& other) : RootObject(other) { Assign(other); }
  JulianDate& operator=(const JulianDate& other) {
    Assign(other);
    return *this;
  }

  // Sets the day number; the parts are computed again when needed.
  void SetDayNumber(uint32_t n);
  // Writes (when out is given) and returns the day number.
  uint32_t DayNumber(uint32_t* out = nullptr) const;
  // 0, or 1 for an invalid date (nothing changes).
  StatusCode SetDate(uint16_t month, uint16_t day, uint16_t year);
  // The local date of the system clock.
  StatusCode SetToday();
  void GetParts(uint16_t* month, uint16_t* day, uint16_t* year) const;
  uint16_t Month() const;
  uint16_t Day() const;
  uint16_t Year() const;
  // 1 Monday to 7 Sunday.
  uint16_t DayOfWeek() const { return static_cast<uint16_t>(dayNumber_ % 7 + 1); }
  uint16_t DaysInYear() const { return IsLeapYear(Year()) ? 366 : 365; }
  uint16_t DaysInMonth() const { return MonthLength(Month(), Year()); }
  // Whole years from the earlier of the two dates to the later.
  uint16_t YearsBetween(const JulianDate& other) const;
  // Moves by n months (or years), the day cut to the length of the new
  // month; 1 when the result would fall before year 100 or after 65535.
  StatusCode AddMonths(int32_t n);
  StatusCode AddYears(int32_t n);
  void Assign(const JulianDate& other);

  bool operator<(const JulianDate& b) const { return dayNumber_ < b.dayNumber_; }
  bool operator>(const JulianDate& b) const { return dayNumber_ > b.dayNumber_; }
  bool operator<=(const JulianDate& b) const { return dayNumber_ <= b.dayNumber_; }
  bool operator>=(const JulianDate& b) const { return dayNumber_ >= b.dayNumber_; }
  bool operator==(const JulianDate& b) const { return dayNumber_ == b.dayNumber_; }
  bool operator!=(const JulianDate& b) const { return dayNumber_ != b.dayNumber_; }

  // Reads a date whose field order and form the flags give. Fields the
  // flags do not name default to month 1, day 1 and the default year.
  // Free form: each field a decimal number (leading white space and a sign
  // allowed), one punctuation character skipped between them; no digits, or
  // a value outside 0-65535, gives 1. Fixed form: each field from a slot of
  // 2 characters (4 for the year with kFourDigitYear) that must start with a
  // digit (else 1); the next field starts after the slot. Two-digit years
  // are expanded. The result is SetDate's status; *end (when given) is first
  // set to the text and, on success, to where the reading stopped.
  StatusCode Parse(const char* text, uint16_t flags, const char** end);
  // Formats the date with strftime (time of day 0) into at most 254
  // characters and assigns it to out: 10 when it does not fit (out
  // unchanged), else the assignment's status.
  StatusCode Format(TextBuffer& out, const char* format) const;

  // The year Parse uses when the flags name none; 0 (the start value) means
  // the current year of the system clock.
  static void SetDefaultYear(uint16_t year);
  static uint16_t DefaultYear();

private:
  void ComputeParts() const;

  uint32_t dayNumber_;
  mutable uint16_t year_ = 0;
  mutable uint16_t month_ = 0;
  mutable uint16_t day_ = 0;
};
