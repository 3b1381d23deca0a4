/*
 * Converts between calendar dates and a running day number, and does date arithmetic, parsing and
 * formatting on top. The day number is the value that counts; month, day and year are a cache,
 * with zero meaning not yet worked out. SetDate fills both sides, while SetDayNumber clears the
 * cache and ComputeParts refills it on demand. Parsing and the month and year steps end in
 * SetDate, so its check covers them too.
 */
#include "foundation/JulianDate.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/FixedDecimal.h"
#include "foundation/TextBuffer.h"

namespace {
// Zero means no default is set; Parse then falls back on the current year.
uint16_t g_defaultYear = 0;

uint16_t CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm* local = std::localtime(&now);
  return local ? static_cast<uint16_t>(local->tm_year + 1900) : 2000;
}
}  // namespace

uint16_t ExpandYear(uint16_t year) {
  if (year >= 100) return year;
  // The window turns at 30: 29 becomes 2029, 30 becomes 1930.
  return static_cast<uint16_t>(year < 30 ? 2000 + year : 1900 + year);
}

bool IsLeapYear(uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint16_t MonthLength(uint16_t month, uint16_t year) {
  switch (month) {
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    default:
      return 31;
  }
}

bool IsValidDate(uint16_t month, uint16_t day, uint16_t year) {
  // The year is tested as given, which is enough for two digits: 0 and 2000 are both leap years,
  // as are 96 and 1996.
  return month >= 1 && month <= 12 && day >= 1 && day <= MonthLength(month, year);
}

uint32_t DayNumberFromDate(uint16_t month, uint16_t day, uint16_t year) {
  int32_t y = ExpandYear(year);
  // January and February count as months of the year before, so the leap day falls at the end of
  // the counting year. For 1 January 2000, jy is 1999 and jm is 14: 730134 + 428 + 1 + 1720995 =
  // 2451558, and the correction below takes off 13, giving 2451545.
  int32_t jy = month < 3 ? y - 1 : y;
  int32_t jm = month < 3 ? month + 13 : month + 1;
  double n = std::floor(365.25 * jy) + std::floor(30.6001 * jm) + day + 1720995.0;
  // With 372 = 12 * 31 the sum grows with the date, and 1582 * 372 + 10 * 31 + 15 = 588829. The
  // Gregorian correction thus starts on 15 October 1582; earlier dates count as Julian.
  if (y * 372 + month * 31 + day >= 588829) {
    int32_t ja = static_cast<int32_t>(0.01 * jy);
    n += 2 - ja + static_cast<int32_t>(0.25 * ja);
  }
  return static_cast<uint32_t>(n);
}

JulianDate::JulianDate(StatusCode* status, uint16_t month, uint16_t day, uint16_t year)
    : dayNumber_(0) {
  if (*status != kStatusOk) return;
  *status = SetDate(month, day, year);
}

void JulianDate::SetDayNumber(uint32_t n) {
  dayNumber_ = n;
  // Parts left from the old number would otherwise be returned as valid.
  year_ = month_ = day_ = 0;
}

uint32_t JulianDate::DayNumber(uint32_t* out) const {
  if (out) *out = dayNumber_;
  return dayNumber_;
}

StatusCode JulianDate::SetDate(uint16_t month, uint16_t day, uint16_t year) {
  // Checked before anything is stored, so a refused date leaves the object as it was.
  if (!IsValidDate(month, day, year)) return kStatusBadDate;
  dayNumber_ = DayNumberFromDate(month, day, year);
  month_ = month;
  day_ = day;
  year_ = ExpandYear(year);
  return kStatusOk;
}

StatusCode JulianDate::SetToday() {
  std::time_t now = std::time(nullptr);
  std::tm* local = std::localtime(&now);
  if (!local) return kStatusBadDate;
  return SetDate(static_cast<uint16_t>(local->tm_mon + 1), static_cast<uint16_t>(local->tm_mday),
                 static_cast<uint16_t>(local->tm_year + 1900));
}

void JulianDate::Assign(const JulianDate& other) {
  dayNumber_ = other.dayNumber_;
  year_ = other.year_;
  month_ = other.month_;
  day_ = other.day_;
}

// Day number to date (the classic calendar conversion), its fractional steps in
// FixedDecimal arithmetic.
void JulianDate::ComputeParts() const {
  int32_t jd = static_cast<int32_t>(dayNumber_);
  int32_t a = jd;
  if (dayNumber_ > 2299160) {
    FixedDecimal x, q;
    FixedDecimal(jd, 0).Subtract(FixedDecimal(186721625, 2), x);
    x.Divide(FixedDecimal(3652425, 2), q);
    int32_t alpha = q.WholePart();
    // Puts back the three leap days in 400 years that the Gregorian rule drops, so the steps below
    // can reckon with years of 365.25 days.
    a = jd + 1 + alpha - alpha / 4;
  }
  // For day number 2451545, a is 2451558 and b is 2453082. Then c is 6715, e0 is 2452653 and e is
  // 14, which leaves day 429 - 428 = 1, month 13 - 12 = 1 and year 6715 - 4715 = 2000.
  int32_t b = a + 1524;
  FixedDecimal t, q, sum;
  FixedDecimal(b - 2439870, 0).Subtract(FixedDecimal(1221, 1), t);
  t.Divide(FixedDecimal(36525, 2), q);
  FixedDecimal(6680, 0).Add(q, sum);
  int32_t c = sum.WholePart();
  int32_t e0 = 365 * c + c / 4;
  FixedDecimal months, span;
  FixedDecimal(b - e0, 0).Divide(FixedDecimal(306001, 4), months);
  int32_t e = months.WholePart();
  FixedDecimal(306001, 4).Multiply(FixedDecimal(e, 0), span);
  int32_t day = b - e0 - span.WholePart();
  int32_t month = e - 1;
  if (month > 12) month -= 12;
  int32_t year = c - 4715;
  if (month > 2) --year;
  if (year == 0) year = -1;
  day_ = static_cast<uint16_t>(day);
  month_ = static_cast<uint16_t>(month);
  year_ = static_cast<uint16_t>(year);
}

void JulianDate::GetParts(uint16_t* month, uint16_t* day, uint16_t* year) const {
  if (month_ == 0) ComputeParts();
  if (month) *month = month_;
  if (day) *day = day_;
  if (year) *year = year_;
}

uint16_t JulianDate::Month() const {
  if (month_ == 0) ComputeParts();
  return month_;
}

uint16_t JulianDate::Day() const {
  if (day_ == 0) ComputeParts();
  return day_;
}

uint16_t JulianDate::Year() const {
  if (year_ == 0) ComputeParts();
  if (year_ < 100) year_ = ExpandYear(year_);
  return year_;
}

uint16_t JulianDate::YearsBetween(const JulianDate& other) const {
  const JulianDate& early = *this < other ? *this : other;
  const JulianDate& late = *this < other ? other : *this;
  int32_t years = late.Year() - early.Year();
  // The last year counts only once its anniversary is reached: 15 June 2000 to 14 June 2010 gives
  // 9.
  if (late.Month() < early.Month() || (late.Month() == early.Month() && late.Day() < early.Day())) {
    --years;
  }
  return static_cast<uint16_t>(years < 0 ? 0 : years);
}

namespace {
// Keeps the day within the target month, so 31 January plus one month is the last day of February.
// Years below 100 are refused because SetDate would expand them as two-digit years.
StatusCode SetClamped(JulianDate& date, int32_t month, int32_t day, int32_t year) {
  if (year < 100 || year > 65535) return kStatusBadDate;
  uint16_t length = MonthLength(static_cast<uint16_t>(month), static_cast<uint16_t>(year));
  if (day > length) day = length;
  return date.SetDate(static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                      static_cast<uint16_t>(year));
}
}  // namespace

StatusCode JulianDate::AddMonths(int32_t n) {
  uint16_t month, day, year;
  GetParts(&month, &day, &year);
  int32_t k = (month - 1) + n;
  int32_t newYear = year + k / 12;
  int32_t newMonth = k % 12 + 1;
  // Division truncates towards zero, so a negative remainder needs one more year taken off.
  // January 2000 less one month has k = -1, giving 1999 and month -1 + 13 = 12.
  if (k < 0 && k % 12 != 0) {
    newYear -= 1;
    newMonth = k % 12 + 13;
  }
  return SetClamped(*this, newMonth, day, newYear);
}

StatusCode JulianDate::AddYears(int32_t n) {
  uint16_t month, day, year;
  GetParts(&month, &day, &year);
  return SetClamped(*this, month, day, static_cast<int32_t>(Year()) + n);
}

void JulianDate::SetDefaultYear(uint16_t year) { g_defaultYear = year; }
uint16_t JulianDate::DefaultYear() { return g_defaultYear; }

StatusCode JulianDate::Parse(const char* text, uint16_t flags, const char** end) {
  if (end) *end = text;
  if (!text) return kStatusBadDate;
  // The flags hold the field order in three 2-bit groups, the first field highest; the first
  // kNoField ends the list.
  uint16_t fields[3] = {static_cast<uint16_t>((flags >> 4) & 3),
                        static_cast<uint16_t>((flags >> 2) & 3), static_cast<uint16_t>(flags & 3)};
  int count = fields[0] == kNoField ? 0 : (fields[1] == kNoField ? 1 : (fields[2] == kNoField ? 2 : 3));
  long month = 1, day = 1;
  long year = g_defaultYear ? g_defaultYear : CurrentYear();
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    long v = 0;
    if (flags & kFreeForm) {
      // Skipping one punctuation mark also keeps a dash between fields from being read as a minus
      // sign by strtol.
      if (i > 0 && std::ispunct(static_cast<unsigned char>(*p))) ++p;
      char* stop = nullptr;
      v = std::strtol(p, &stop, 10);
      if (stop == p || v < 0 || v > 65535) return kStatusBadDate;
      p = stop;
      if (fields[i] == kYear) v = ExpandYear(static_cast<uint16_t>(v));
    } else {
      // Fixed slots skip no separators: 12/25/99 fails at the first slash, while 1/2/99 passes
      // because each one-digit slot takes the slash with it.
      int width = (fields[i] == kYear && (flags & kFourDigitYear)) ? 4 : 2;
      if (!std::isdigit(static_cast<unsigned char>(*p))) return kStatusBadDate;
      for (int k = 0; k < width && std::isdigit(static_cast<unsigned char>(p[k])); ++k) {
        v = v * 10 + (p[k] - '0');
      }
      // The next slot starts after this one, but never past the end of the text.
      for (int k = 0; k < width && *p; ++k) ++p;
      if (fields[i] == kYear && !(flags & kFourDigitYear)) v = ExpandYear(static_cast<uint16_t>(v));
    }
    if (fields[i] == kYear) year = v;
    if (fields[i] == kMonth) month = v;
    if (fields[i] == kDay) day = v;
  }
  StatusCode status = SetDate(static_cast<uint16_t>(month), static_cast<uint16_t>(day),
                              static_cast<uint16_t>(year));
  // On failure end still points at the start of the text.
  if (status == kStatusOk && end) *end = p;
  return status;
}

StatusCode JulianDate::Format(TextBuffer& out, const char* format) const {
  uint16_t month, day, year;
  GetParts(&month, &day, &year);
  std::tm parts;
  std::memset(&parts, 0, sizeof parts);
  parts.tm_mday = day;
  parts.tm_mon = month - 1;
  // The signed cast recovers the year -1, which ComputeParts stores as 65535.
  parts.tm_year = static_cast<int16_t>(year) - 1900;
  // Sunday is 0: for 1 January 2000, 2451546 % 7 is 6, a Saturday.
  parts.tm_wday = static_cast<int>((dayNumber_ + 1) % 7);
  parts.tm_yday = static_cast<int>(dayNumber_ - DayNumberFromDate(1, 1, year));
  parts.tm_isdst = 0;
  char buffer[255];
  if (!format || !*format) return out.AssignText("");
  size_t n = std::strftime(buffer, sizeof buffer, format, &parts);
  // strftime returns 0 when the text does not fit, and also when the result is empty; both give
  // this status.
  if (n == 0) return kStatusTextCut;
  return out.AssignText(buffer);
}
