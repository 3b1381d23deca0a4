#pragma once
// A typed field value: the value-type code it was made for and its payload
// (64-bit units for numbers, dates and checks; text for text and masked
// types). Made by the caller with new and deleted by the caller.
#include <cstdint>

#include "document/value/ValueType.h"
#include "foundation/RootObject.h"
#include "foundation/TextString.h"

// Status of a value made from text: 1 the text was not understood (the record
// is empty), 9 the value was out of range and clamped, 510 a text was cut.
// Only 3 (no memory) is a failure of Make itself.
enum : StatusCode { kStatusValueNotUnderstood = 1, kStatusValueClamped = 9, kStatusValueCut = 510 };

// Display forms of ToText.
enum : uint16_t { kCanonicalText = 0, kDisplayText = 1 };

class ValueRecord : public RootObject {
public:
  // Parses text as the type would (without warnings). Null only without memory.
  static ValueRecord* Make(StatusCode* status, uint8_t code, uint8_t kind, const char* text);
  static ValueRecord* Make(StatusCode* status, uint8_t code, uint8_t kind, int64_t units);
  static ValueRecord* MakeEmpty(uint8_t code, uint8_t kind);

  uint8_t GetKind() const { return code_; }
  uint8_t GetSubKind() const { return kind_; }
  const ValueTypeInfo& Type() const { return *FindValueType(code_, kind_); }
  bool IsEmpty() const { return empty_; }
  int64_t Units() const { return units_; }
  const TextString& Text() const { return text_; }

  // Canonical text (display 0): -1234.56, 2025-04-15, 2024-07, bare digits
  // for masked types, 1/0 for checks. Display text (1): as a form shows it;
  // with widthChars > 0 group separators are dropped when the text would not
  // fit. An empty value gives an empty text.
  StatusCode ToText(TextString& out, uint16_t display, uint16_t widthChars) const;
  // The value in whole units: dollars of an amount (rounded half away from
  // zero), a check's 0/1, a date's day number, a text's leading number.
  int32_t ToInteger() const;
  // 1 when equal: byValue 0 compares exactly (code, payload); 1 compares the
  // canonical texts, so values of two codes of one storage can be equal.
  uint16_t Equals(const ValueRecord& other, uint16_t byValue) const;

  ValueRecord* Clone(StatusCode* status) const;

  // Setters used by the parser.
  void SetUnits(int64_t units) { units_ = units; empty_ = false; }
  StatusCode SetText(const char* text);
  void SetEmpty() { empty_ = true; units_ = 0; text_.Clear(); }

private:
  ValueRecord(uint8_t code, uint8_t kind) : code_(code), kind_(kind) {}

  uint8_t code_;
  uint8_t kind_;
  bool empty_ = true;
  int64_t units_ = 0;
  TextString text_;
};
