#include "finmsg/core/DateTime.h"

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

// A zero-filled writable copy of the readable text, of at least `minimum`
// bytes: in place for a short text, on the heap for a longer one.
class WorkCopy {
public:
  WorkCopy(const char* text, size_t minimum) {
    size_t len = ReadableLength(text);
    size_t size = len + 1 < minimum ? minimum : len + 1;
    work_ = size <= sizeof local_ ? local_ : static_cast<char*>(FmAlloc(size));
    if (!work_) return;
    std::memset(work_, 0, size);
    std::memcpy(work_, text, len);
  }
  ~WorkCopy() {
    if (work_ != local_) FmFree(work_);
  }
  WorkCopy(const WorkCopy&) = delete;
  WorkCopy& operator=(const WorkCopy&) = delete;
  // The copy; null when there was no memory for it.
  char* Text() const { return work_; }

private:
  char local_[64];
  char* work_ = nullptr;
};

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
int16_t Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
int8_t Get8(const uint8_t* p) { return int8_t(p[0]); }

// value in decimal, zero-padded on the left to width digits (as "%0*lu").
char* PutDigits(char* p, unsigned long value, int width) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (n < width) digits[n++] = '0';
  while (n) *p++ = digits[--n];
  return p;
}

char* PutSigned(char* p, long value) {
  if (value < 0) *p++ = '-';
  return PutDigits(p, value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value), 1);
}
}  // namespace

void DateTimeValue::TextPieces::Set(const DateTimeValue& v, bool date) {
  Fields f{v.year, v.month, v.day, v.hour, v.minute, v.second, v.millisecond, v.gmtOffset,
           v.zone.Text() ? v.zone.Text() : "", v.zone.Length()};
  Set(f, date);
}

void DateTimeValue::TextPieces::Set(const Fields& f, bool date) {
  char* p = head;
  zone = "";
  zoneLength = 0;
  tail = "";
  if (date) {
    p = PutDigits(p, f.year, 4);
    p = PutDigits(p, f.month, 2);
    p = PutDigits(p, f.day, 2);
  }
  if (!date || f.hour || f.minute || f.second || f.millisecond || f.gmtOffset) {
    p = PutDigits(p, f.hour, 2);
    p = PutDigits(p, f.minute, 2);
    p = PutDigits(p, f.second, 2);
    if (f.millisecond != 0) {
      *p++ = '.';
      p = PutDigits(p, f.millisecond, 3);
    }
    if (f.gmtOffset != 0) {
      *p++ = '[';
      p = PutSigned(p, f.gmtOffset);
      *p++ = ':';
      zone = f.zone;
      zoneLength = f.zoneLength;
      tail = "]";
    } else if (f.zoneLength != 0) {
      *p++ = ':';
      zone = f.zone;
      zoneLength = f.zoneLength;
    }
  }
  *p = 0;
  headLength = uint32_t(p - head);
}

uint16_t DateTimeValue::TextPieces::To(TagString& out) const {
  return out.Set(head) && out.Append(zone) && out.Append(tail) ? 1 : 0;
}

void DateTimeValue::CopiedTextPieces(TextPieces& pieces, bool date) const {
  // What copying through the binary form leaves: the fields of version 3
  // (one byte each for month to second) and five characters of the zone.
  uint8_t area[kBinarySize] = {};
  ToBinary(area, nullptr);
  pieces.kept = UnparsedText();
  Fields f{uint16_t(Get16(area + 2)), uint16_t(Get8(area + 4)), uint16_t(Get8(area + 5)), uint16_t(Get8(area + 6)),
           uint16_t(Get8(area + 7)), uint16_t(Get8(area + 8)), uint16_t(Get16(area + 9)), Get16(area + 11), "", 0};
  std::memcpy(pieces.copiedZone, area + 13, 5);
  pieces.copiedZone[5] = 0;
  if (std::strcmp(pieces.copiedZone, kZonePlaceholder) == 0) pieces.copiedZone[0] = 0;
  f.zone = pieces.copiedZone;
  f.zoneLength = std::strlen(pieces.copiedZone);
  pieces.Set(f, date);
}

DateTimeValue::DateTimeValue(const DateTimeValue& other) { CopyFrom(other); }

DateTimeValue& DateTimeValue::operator=(const DateTimeValue& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void DateTimeValue::CopyFrom(const DateTimeValue& other) {
  // What a trip through the binary form leaves, without the trip: the byte
  // fields cut to a byte, five characters of the zone.
  year = other.year;
  month = uint8_t(other.month);
  day = uint8_t(other.day);
  hour = uint8_t(other.hour);
  minute = uint8_t(other.minute);
  second = uint8_t(other.second);
  millisecond = other.millisecond;
  gmtOffset = other.gmtOffset;
  char z[6] = {};
  if (other.zone.Length()) {
    const char* from = other.zone.Text();
    for (size_t i = 0; i < 5 && from[i]; ++i) z[i] = from[i];
  }
  if (!z[0] || std::strcmp(z, kZonePlaceholder) == 0)
    zone.SetEmpty();
  else
    zone.Set(z);
  unparsed_.SetEmpty();
  if (const char* kept = other.UnparsedText()) KeepUnparsed(kept);
}

void DateTimeValue::Clear() {
  year = month = day = hour = minute = second = millisecond = 0;
  gmtOffset = 0;
  zone.SetEmpty();
  unparsed_.SetEmpty();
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
// anything followed there. Trailing blanks are dropped too: a date's text
// is read without them, so a name ending in one would not read back.
uint16_t CutZone(char* name) {
  char* p = name;
  while (*p >= 0x20 && *p <= 0x7E) ++p;
  uint16_t cut = *p ? 1 : 0;
  while (p > name && p[-1] == ' ') --p;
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

void TimeOfDay::Parse(const char* text) {
  Clear();
  if (!text) {
    DiagnosticLog::Instance().Add(kDiagMissingText, kMissingText, "", 371, nullptr);
    return;
  }
  WorkCopy copy(text, 31);
  char* work = copy.Text();
  if (!work) {
    DiagnosticLog::Instance().Add(kDiagMissingText, text, "", 371, nullptr);
    return;
  }
  uint16_t cut = ParseTimeFields(work);
  if (cut || !IsValidTime() || JunkAfterReadable(text))
    DiagnosticLog::Instance().Add(kDiagBadValue, text, "", 371, nullptr);
  if (!IsValidTime()) KeepUnparsed(text);
}

uint16_t TimeOfDay::Text(TagString& out) const {
  if (const char* kept = UnparsedText()) return out.Set(kept);
  TextPieces pieces;
  pieces.Set(*this, false);
  return pieces.To(out);
}

namespace {
// The number of the two digits at text; -1 when one is not a digit (the
// second is not read when the first is none).
int TwoDigits(const char* text) {
  const unsigned a = unsigned(static_cast<unsigned char>(text[0])) - '0';
  if (a > 9) return -1;
  const unsigned b = unsigned(static_cast<unsigned char>(text[1])) - '0';
  return b > 9 ? -1 : int(a * 10 + b);
}
}  // namespace

void DateTime::Parse(const char* text) {
  Clear();
  // The common forms, YYYYMMDD and YYYYMMDDHHMMSS, read directly when they
  // hold a valid value; everything else (and a value out of range, which is
  // logged and kept) takes the general way below.
  if (text) {
    // Two digits at a time, each pair read only behind digits.
    const int century = TwoDigits(text);
    const int years = century >= 0 ? TwoDigits(text + 2) : -1;
    const int months = years >= 0 ? TwoDigits(text + 4) : -1;
    const int days = months >= 0 ? TwoDigits(text + 6) : -1;
    const bool plain = days >= 0 && text[8] == 0;
    const int hours = days >= 0 && !plain ? TwoDigits(text + 8) : -1;
    const int minutes = hours >= 0 ? TwoDigits(text + 10) : -1;
    const int seconds = minutes >= 0 ? TwoDigits(text + 12) : -1;
    if (plain || (seconds >= 0 && text[14] == 0)) {
      year = uint16_t(century * 100 + years);
      month = uint16_t(months);
      day = uint16_t(days);
      if (seconds >= 0) {
        hour = uint16_t(hours);
        minute = uint16_t(minutes);
        second = uint16_t(seconds);
      }
      if (IsValidDate() && IsValidTime()) return;
      Clear();
    }
  }
  if (!text) {
    DiagnosticLog::Instance().Add(kDiagMissingText, kMissingText, "", 371, nullptr);
    return;
  }
  WorkCopy copy(text, 39);
  char* work = copy.Text();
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
  if (cut || !IsValidDate() || !IsValidTime() || JunkAfterReadable(text))
    DiagnosticLog::Instance().Add(kDiagBadValue, text, "", 371, nullptr);
  if (!IsValidDate() || !IsValidTime()) KeepUnparsed(text);
}

uint16_t DateTime::Text(TagString& out) const {
  if (const char* kept = UnparsedText()) return out.Set(kept);
  TextPieces pieces;
  pieces.Set(*this, true);
  return pieces.To(out);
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
