#pragma once
// Date and time values in the OFX date-time form:
//   YYYYMMDD[HHMMSS[.XXX]][[offset:zone]]   or ...[.XXX]:zone
// DateTime holds a full value, TimeOfDay a time of day in the same form
// without the date. Milliseconds are three digits (5 ms is ".005"); a
// fraction is read by its digit count (".5" is 500 ms).
//
// Parsing never refuses a text: the fields keep what was read and the
// diagnostics log gets code 6 for a missing text (or no memory to read it)
// and code 4 for a value out of range. The text of a value out of range is
// kept with it (up to a control character), and the value's text form is
// that text unchanged for as long as the fields hold what its parse left in
// them: a bad date is written back as it came, never as another date. Values are copied
// through their binary form, which keeps five characters of the zone name,
// and the kept text with it.
#include <cstdint>
#include <ctime>

#include "finmsg/core/TagString.h"

class DateTimeValue {
public:
  // Binary form, version 3 (multi-byte numbers least significant first):
  // 0-1 version, 2-3 year, 4 month, 5 day, 6 hour, 7 minute, 8 second,
  // 9-10 millisecond, 11-12 GMT offset, 13-17 zone (five bytes, zero padded;
  // the placeholder when empty). Byte 18 is not written.
  static constexpr uint16_t kBinarySize = 19;
  // Stands for an empty zone name in the binary form.
  static constexpr const char* kZonePlaceholder = "-----";
  // Tag text of the diagnostic for a missing date or time text.
  static constexpr const char* kMissingText = "(no text)";

  DateTimeValue() = default;
  DateTimeValue(const DateTimeValue& other);
  DateTimeValue& operator=(const DateTimeValue& other);
  virtual ~DateTimeValue() = default;

  virtual void Parse(const char* text) = 0;

  void Clear();
  // Writes version 3 into a 19-byte area; *size = 19, or 0 for a null area.
  void ToBinary(uint8_t* area, uint16_t* size) const;
  // Reads versions 1 to 3 from `size` bytes: 1; 0 and nothing changes for a
  // null or short area or an unknown version.
  uint16_t FromBinary(const uint8_t* area, uint16_t size);
  // Local calendar time of t; millisecond and offset 0, the zone stays. 0 and
  // nothing changes when the conversion fails.
  uint16_t SetFromTime(std::time_t t);
  uint16_t IsValidTime() const;

  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  int16_t gmtOffset = 0;
  TagString zone;

  // The text of a parse that found a value out of range, while the fields
  // still hold what that parse left; null otherwise.
  const char* UnparsedText() const;

protected:
  void CopyFrom(const DateTimeValue& other);
  // Keeps text as the value's unparsed text, for the fields as they are now.
  void KeepUnparsed(const char* text);
  // Reads the time part (HHMMSS.XXX[offset:zone] or HHMMSS.XXX:zone) from
  // work, a writable copy; the fields it does not find stay as they are.
  // The zone name ends at the first character that is not printable (or at
  // "]"): 0, or 1 when something was cut off there (the caller logs it).
  uint16_t ParseTimeFields(char* work);

public:
  struct Fields {
    uint16_t year, month, day, hour, minute, second, millisecond;
    int16_t gmtOffset;
    const char* zone;
    uint32_t zoneLength;
  };
  // The text form of a value in three pieces, made without allocating: the
  // head (the date when asked for: YYYYMMDD; then, always for a time of day
  // and for a date when a time field or the offset is not 0: HHMMSS, the
  // milliseconds when not 0, and "[offset:" or ":" before a zone), the zone
  // and the tail ("]" after an offset).
  struct TextPieces {
    void Set(const DateTimeValue& value, bool date);
    void Set(const Fields& fields, bool date);
    // out = the three pieces: 1, or 0 when out gets no room.
    uint16_t To(TagString& out) const;
    char head[64];
    uint32_t headLength = 0;
    const char* zone = "";
    uint32_t zoneLength = 0;
    const char* tail = "";
    // For CopiedTextPieces: the kept text of a value out of range (the whole
    // text then; the pieces are not used), and the copy's zone.
    const char* kept = nullptr;
    char copiedZone[6] = {};
  };
  // The pieces of the text a copy of this value has (date: as DateTime,
  // else as TimeOfDay), without making the copy.
  void CopiedTextPieces(TextPieces& pieces, bool date) const;

protected:

private:
  TagString unparsed_;             // empty when the last parse succeeded
  uint8_t parsed_[kBinarySize] = {};  // the binary form that parse left
};

class DateTime : public DateTimeValue {
public:
  DateTime() = default;
  DateTime(const DateTime& other) = default;
  DateTime& operator=(const DateTime& other) = default;
  void Assign(const DateTime& other) { CopyFrom(other); }

  void Parse(const char* text) override;
  // YYYYMMDD, then the time part only when a time field or the offset is
  // not 0: 1, or 0 when the string gets no room.
  uint16_t Text(TagString& out) const;
  uint16_t IsValidDate() const;
  // Days of the month (leap Februaries have 29); 0 for a month out of range.
  uint16_t DaysInMonth() const;
};

class TimeOfDay : public DateTimeValue {
public:
  TimeOfDay() = default;
  TimeOfDay(const TimeOfDay& other) = default;
  TimeOfDay& operator=(const TimeOfDay& other) = default;
  void Assign(const TimeOfDay& other) { CopyFrom(other); }

  void Parse(const char* text) override;
  // HHMMSS always, then as the date-time's time part.
  uint16_t Text(TagString& out) const;
};
