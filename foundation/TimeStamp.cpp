#include "foundation/TimeStamp.h"

#include <cstdio>
#include <ctime>

#include "foundation/TextBuffer.h"

namespace {
int16_t g_fourDigitYears = 0;
int16_t g_24Hour = 0;
}  // namespace

int32_t TimeStamp::SetNow() { return seconds_ = static_cast<int32_t>(std::time(nullptr)); }

TimeStamp::Parts TimeStamp::Local() const {
  std::time_t t = static_cast<std::time_t>(seconds_);
  std::tm* local = std::localtime(&t);
  if (!local) return Parts{0, 0, 0, 0, 0, 0};
  return Parts{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
               local->tm_hour,        local->tm_min,     local->tm_sec};
}

uint16_t TimeStamp::Year() const { return static_cast<uint16_t>(Local().year); }
uint16_t TimeStamp::Month() const { return static_cast<uint16_t>(Local().month); }
uint16_t TimeStamp::Day() const { return static_cast<uint16_t>(Local().day); }
uint16_t TimeStamp::Hour() const { return static_cast<uint16_t>(Local().hour); }
uint16_t TimeStamp::Minute() const { return static_cast<uint16_t>(Local().minute); }
uint16_t TimeStamp::Second() const { return static_cast<uint16_t>(Local().second); }

int16_t TimeStamp::SetFourDigitYears(int16_t flag) { return g_fourDigitYears = flag; }
int16_t TimeStamp::Set24Hour(int16_t flag) { return g_24Hour = flag; }

void TimeStamp::FormatDate(char* out, unsigned size) const {
  Parts p = Local();
  int year = g_fourDigitYears ? p.year : p.year % 100;
  std::snprintf(out, size, g_fourDigitYears ? "%02d/%02d/%04d" : "%02d/%02d/%02d", p.month, p.day,
                year);
}

void TimeStamp::FormatTime(char* out, unsigned size) const {
  Parts p = Local();
  if (g_24Hour) {
    std::snprintf(out, size, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return;
  }
  int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
  std::snprintf(out, size, "%02d:%02d:%02d %s", hour, p.minute, p.second,
                p.hour < 12 ? "am" : "pm");
}

StatusCode TimeStamp::DateText(TextBuffer& out) const {
  char text[32];
  FormatDate(text, sizeof text);
  return out.AssignText(text);
}

StatusCode TimeStamp::TimeText(TextBuffer& out) const {
  char text[32];
  FormatTime(text, sizeof text);
  return out.AssignText(text);
}

StatusCode TimeStamp::DateTimeText(TextBuffer& out) const {
  StatusCode status = DateText(out);
  if (status != kStatusOk) return status;
  status = out.AppendText(kDateTimeSeparator);
  if (status != kStatusOk) return status;
  char text[32];
  FormatTime(text, sizeof text);
  return out.AppendText(text);
}

int16_t CompareTimeStamps(const void* a, const void* b, uint32_t) {
  int32_t x = static_cast<const TimeStamp*>(a)->Seconds();
  int32_t y = static_cast<const TimeStamp*>(b)->Seconds();
  return x > y ? 1 : (x < y ? -1 : 0);
}
