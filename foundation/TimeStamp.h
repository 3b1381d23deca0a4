#pragma once
// TimeStamp: a point in time as a C time value (seconds since 1 January
// 1970, UTC), with its local-time parts and two fixed text forms: the date
// as MM/DD/YY (MM/DD/YYYY with the four-digit switch) and the time as
// hh:mm:ss am/pm (HH:MM:SS with the 24-hour switch). Every part and text is
// computed afresh through the C run time's local-time conversion; a value it
// cannot convert gives parts of 0.
#include <cstdint>

#include "foundation/Status.h"

class TextBuffer;

class TimeStamp {
public:
  // Text put between the date and the time by DateTimeText.
  static constexpr const char* kDateTimeSeparator = " ";

  // No time set: the caller sets one before reading.
  TimeStamp() = default;
  explicit TimeStamp(int32_t seconds) : seconds_(seconds) {}
  virtual ~TimeStamp() = default;

  int32_t Set(int32_t seconds) { return seconds_ = seconds; }
  // The current system time.
  int32_t SetNow();
  int32_t Seconds() const { return seconds_; }

  // Local-time parts: full year, month 1-12, day 1-31, hour 0-23, minute, second.
  uint16_t Year() const;
  uint16_t Month() const;
  uint16_t Day() const;
  uint16_t Hour() const;
  uint16_t Minute() const;
  uint16_t Second() const;

  // Process-wide switches, both off at start; each returns the flag.
  static int16_t SetFourDigitYears(int16_t flag);
  static int16_t Set24Hour(int16_t flag);

  // Assign the text to out; the assignment's status.
  StatusCode DateText(TextBuffer& out) const;
  StatusCode TimeText(TextBuffer& out) const;
  // DateText, the separator, TimeText; the first failing step's status.
  StatusCode DateTimeText(TextBuffer& out) const;

private:
  struct Parts {
    int year, month, day, hour, minute, second;
  };
  Parts Local() const;
  void FormatDate(char* out, unsigned size) const;
  void FormatTime(char* out, unsigned size) const;

  int32_t seconds_ = 0;
};

// Sort callback over TimeStamp items: 1 when a is later, 0 when equal, -1
// when earlier.
int16_t CompareTimeStamps(const void* a, const void* b, uint32_t userData);
