#include "finmsg/core/DateTime.h"

#include <cstdio>
#include <cstring>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/FmMemory.h"

namespace {
// The leading integer of text (white space, sign, digits), clamped to
// [lo, hi]; 0 when there are no digits.
long LeadingInt(const char* text, long lo, long hi) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value < 1000000) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  return value < lo ? lo : value > hi ? hi : value;
}

uint16_t Field(const char* text) { return uint16_t(LeadingInt(text, 0, 0xFFFF)); }

// Milliseconds from the digits of a fraction: their first three, by count.
uint16_t Fraction(const char* digits) {
  uint16_t ms = 0;
  int n = 0;
  for (; n < 3 && digits[n] >= '0' && digits[n] <= '9'; ++n) ms = uint16_t(ms * 10 + (digits[n] - '0'));
  if (n == 0) return 0;
  for (; n < 3; ++n) ms = uint16_t(ms * 10);
  return ms;
}

// The length of the text a value is read from: up to the first character
// that is not printable ASCII, without trailing blanks. A value written back
// reads as exactly this.
size_t ReadableLength(const char* text) {
  size_t n = 0;
  while (text[n] && static_cast<unsigned char>(text[n]) >= 0x20 && static_cast<unsigned char>(text[n]) < 0x7F) ++n;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  return n;
}

// Something other than blanks follows the readable text.
bool JunkAfterReadable(const char* text) {
  for (const char* p = text + ReadableLength(text); *p; ++p) {
    if (*p != ' ' && *p != '\t') return true;
  }
  return false;
}

// A zero-filled copy of the readable text, in an area of at least `minimum`
// bytes.
char* WorkCopy(const char* text, size_t minimum) {
  size_t len = ReadableLength(text);
  size_t size = len + 1 < minimum ? minimum : len + 1;
  char* work = static_cast<char*>(FmAlloc(size));
  if (!work) return nullptr;
  std::memset(work, 0, size);
  std::memcpy(work, text, len);
  return work;
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
int16_t Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
int8_t Get8(const uint8_t* p) { return int8_t(p[0]); }

bool AppendFormat(TagString& out, const char* format, unsigned long value) {
  char chunk[24];
  std::snprintf(chunk, sizeof chunk, format, value);
  return out.Append(chunk) != 0;
}
}  // namespace

DateTimeValue::DateTimeValue(const DateTimeValue& other) { CopyFrom(other); }

DateTimeValue& DateTimeValue::operator=(const DateTimeValue& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void DateTimeValue::CopyFrom(const DateTimeValue& other) {
  uint8_t scratch[30] = {};
  uint16_t size = 0;
  other.ToBinary(scratch, &size);
  FromBinary(scratch, size);
  if (const char* kept = other.UnparsedText()) KeepUnparsed(kept);
}

void DateTimeValue::Clear() {
  year = month = day = hour = minute = second = millisecond = 0;
  gmtOffset = 0;
  zone.Set("");
  unparsed_.Set("");
}

void DateTimeValue::KeepUnparsed(const char* text) {
  uint16_t size = 0;
  ToBinary(parsed_, &size);
  // The text the fields were read from, so that the text written reads back
  // as itself.
  const size_t n = ReadableLength(text);
  char* kept = unparsed_.GetBuffer(uint32_t(n) + 1);
  if (!kept) {
    unparsed_.Set("");
    return;
  }
  std::memcpy(kept, text, n);
  kept[n] = 0;
  unparsed_.ReleaseBuffer();
}

const char* DateTimeValue::UnparsedText() const {
  if (unparsed_.Length() == 0) return nullptr;
  uint8_t now[kBinarySize] = {};
  uint16_t size = 0;
  ToBinary(now, &size);
  return std::memcmp(now, parsed_, kBinarySize) == 0 ? unparsed_.Text() : nullptr;
}

void DateTimeValue::ToBinary(uint8_t* area, uint16_t* size) const {
  if (!area) {
    if (size) *size = 0;
    return;
  }
  Put16(area, 3);
  Put16(area + 2, year);
  area[4] = uint8_t(month);
  area[5] = uint8_t(day);
  area[6] = uint8_t(hour);
  area[7] = uint8_t(minute);
  area[8] = uint8_t(second);
  Put16(area + 9, millisecond);
  Put16(area + 11, uint16_t(gmtOffset));
  const char* z = zone.Length() ? zone.Text() : kZonePlaceholder;
  size_t n = std::strlen(z);
  for (size_t i = 0; i < 5; ++i) area[13 + i] = i < n ? uint8_t(z[i]) : 0;
  if (size) *size = kBinarySize;
}

uint16_t DateTimeValue::FromBinary(const uint8_t* area, uint16_t size) {
  if (!area || size < 2) return 0;
  int16_t version = Get16(area);
  const uint8_t* zoneBytes = nullptr;
  if (version == 3 && size >= 18) {
    year = uint16_t(Get16(area + 2));
    month = uint16_t(Get8(area + 4));
    day = uint16_t(Get8(area + 5));
    hour = uint16_t(Get8(area + 6));
    minute = uint16_t(Get8(area + 7));
    second = uint16_t(Get8(area + 8));
    millisecond = uint16_t(Get16(area + 9));
    gmtOffset = Get16(area + 11);
    zoneBytes = area + 13;
  } else if (version == 2 && size >= 17) {
    year = uint16_t(Get16(area + 2));
    month = uint16_t(Get8(area + 4));
    day = uint16_t(Get8(area + 5));
    hour = uint16_t(Get8(area + 6));
    minute = uint16_t(Get8(area + 7));
    second = uint16_t(Get8(area + 8));
    millisecond = uint16_t(Get8(area + 9));
    gmtOffset = Get16(area + 10);
    zoneBytes = area + 12;
  } else if (version == 1 && size >= 23) {
    uint16_t* fields[] = {&year, &month, &day, &hour, &minute, &second, &millisecond};
    for (int i = 0; i < 7; ++i) *fields[i] = uint16_t(Get16(area + 2 + 2 * i));
    gmtOffset = Get16(area + 16);
    zoneBytes = area + 18;
  } else {
    return 0;
  }
  char z[6] = {};
  std::memcpy(z, zoneBytes, 5);
  zone.Set(std::strcmp(z, kZonePlaceholder) == 0 ? "" : z);
  unparsed_.Set("");
  return 1;
}

uint16_t DateTimeValue::SetFromTime(std::time_t t) {
  std::tm* local = std::localtime(&t);
  if (!local) return 0;
  year = uint16_t(local->tm_year + 1900);
  month = uint16_t(local->tm_mon + 1);
  day = uint16_t(local->tm_mday);
  hour = uint16_t(local->tm_hour);
  minute = uint16_t(local->tm_min);
  second = uint16_t(local->tm_sec);
  millisecond = 0;
  gmtOffset = 0;
  unparsed_.Set("");
  return 1;
}

uint16_t DateTimeValue::IsValidTime() const {
  return hour <= 23 && minute <= 59 && second <= 60 && millisecond <= 999 && gmtOffset >= -23 &&
         gmtOffset <= 23;
}

namespace {
// Cuts a zone name at its first character that is not printable: 1 when
// anything followed there.
uint16_t CutZone(char* name) {
  char* p = name;
  while (*p >= 0x20 && *p <= 0x7E) ++p;
  uint16_t cut = *p ? 1 : 0;
  *p = 0;
  return cut;
}
}  // namespace

uint16_t DateTimeValue::ParseTimeFields(char* work) {
  uint16_t cut = 0;
  if (char* open = std::strchr(work, '[')) {
    *open = 0;
    char* rest = open + 1;
    char* colon = std::strchr(rest, ':');
    char* close = std::strchr(rest, ']');
    if (close) *close = 0;
    gmtOffset = int16_t(LeadingInt(rest, -32768, 32767));
    if (colon && (!close || colon < close)) {
      cut = CutZone(colon + 1);
      zone.Set(colon + 1);
    }
  } else if (char* colon = std::strchr(work, ':')) {
    *colon = 0;
    cut = CutZone(colon + 1);
    zone.Set(colon + 1);
  }
  if (char* point = std::strchr(work, '.')) {
    *point = 0;
    millisecond = Fraction(point + 1);
  }
  size_t len = std::strlen(work);
  if (len > 4) {
    second = Field(work + 4);
    work[4] = 0;
  } else {
    millisecond = 0;
  }
  if (len > 2) {
    minute = Field(work + 2);
    work[2] = 0;
  }
  if (len > 0) hour = Field(work);
  return cut;
}

uint16_t DateTimeValue::AppendTimeText(TagString& out) const {
  if (!AppendFormat(out, "%02lu", hour) || !AppendFormat(out, "%02lu", minute) ||
      !AppendFormat(out, "%02lu", second))
    return 0;
  if (millisecond != 0 && !AppendFormat(out, ".%03lu", millisecond)) return 0;
  if (gmtOffset != 0) {
    char chunk[16];
    std::snprintf(chunk, sizeof chunk, "[%d:", int(gmtOffset));
    if (!out.Append(chunk) || !out.Append(zone.Text()) || !out.Append("]")) return 0;
  } else if (zone.Length() != 0) {
    if (!out.Append(":") || !out.Append(zone.Text())) return 0;
  }
  return 1;
}

void TimeOfDay::Parse(const char* text) {
  Clear();
  if (!text) {
    DiagnosticLog::Instance().Add(kDiagMissingText, kMissingText, "", 371, nullptr);
    return;
  }
  char* work = WorkCopy(text, 31);
  if (!work) {
    DiagnosticLog::Instance().Add(kDiagMissingText, text, "", 371, nullptr);
    return;
  }
  uint16_t cut = ParseTimeFields(work);
  FmFree(work);
  if (cut || !IsValidTime() || JunkAfterReadable(text))
    DiagnosticLog::Instance().Add(kDiagBadValue, text, "", 371, nullptr);
  if (!IsValidTime()) KeepUnparsed(text);
}

uint16_t TimeOfDay::Text(TagString& out) const {
  if (const char* kept = UnparsedText()) return out.Set(kept);
  if (!out.Set("")) return 0;
  return AppendTimeText(out);
}

void DateTime::Parse(const char* text) {
  Clear();
  if (!text) {
    DiagnosticLog::Instance().Add(kDiagMissingText, kMissingText, "", 371, nullptr);
    return;
  }
  char* work = WorkCopy(text, 39);
  if (!work) {
    DiagnosticLog::Instance().Add(kDiagMissingText, text, "", 371, nullptr);
    return;
  }
  uint16_t cut = std::strlen(work) > 8 ? ParseTimeFields(work + 8) : 0;
  work[8] = 0;
  size_t len = std::strlen(work);
  if (len > 6) {
    day = Field(work + 6);
    work[6] = 0;
  }
  if (len > 4) {
    month = Field(work + 4);
    work[4] = 0;
  }
  if (len > 0) year = Field(work);
  FmFree(work);
  if (cut || !IsValidDate() || !IsValidTime() || JunkAfterReadable(text))
    DiagnosticLog::Instance().Add(kDiagBadValue, text, "", 371, nullptr);
  if (!IsValidDate() || !IsValidTime()) KeepUnparsed(text);
}

uint16_t DateTime::Text(TagString& out) const {
  if (const char* kept = UnparsedText()) return out.Set(kept);
  if (!out.Set("")) return 0;
  if (!AppendFormat(out, "%04lu", year) || !AppendFormat(out, "%02lu", month) ||
      !AppendFormat(out, "%02lu", day))
    return 0;
  if (hour || minute || second || millisecond || gmtOffset) return AppendTimeText(out);
  return 1;
}

uint16_t DateTime::DaysInMonth() const {
  static const uint16_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

uint16_t DateTime::IsValidDate() const {
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth();
}
