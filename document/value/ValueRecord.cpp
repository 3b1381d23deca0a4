/*
 * Makes, converts, compares and copies typed values. A record is built from text through
 * ParseValueText or from ready units, and the storage of its type decides whether units_ or text_
 * carries the payload. empty_ has to be kept in step with that payload, since conversion and
 * formatting look at it first. Text output goes through FormatValueText, which comparison by value
 * uses as well.
 */
#include "document/value/ValueRecord.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "document/value/ValueText.h"

namespace {
// Library and stored texts are canonical: '.' decimals, ',' groups.
const NumberStyle kCanonicalStyle{};
}  // namespace

ValueRecord* ValueRecord::MakeEmpty(uint8_t code, uint8_t kind) { return new ValueRecord(code, kind); }

ValueRecord* ValueRecord::Make(StatusCode* status, uint8_t code, uint8_t kind, const char* text) {
  ValueRecord* v = new ValueRecord(code, kind);
  if (!v) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  size_t length = text ? std::strlen(text) : 0;
  std::string cut;
  if (length > TextString::kMaxLength) {
    cut.assign(text, TextString::kMaxLength);
    text = cut.c_str();
  }
  // The context has no tax year, so a date without a year, such as 4/15, is not understood here;
  // stored texts must name the year.
  ValueContext context;
  uint16_t warning = ParseValueText(text, context, kCanonicalStyle, nullptr, nullptr, *v);
  // A clamped or refused value outranks a cut: kStatusValueCut is reported only when the shortened
  // text parsed. Rounding (kWarnAdjusted) counts as success.
  if (warning == kWarnBelowMin || warning == kWarnAboveMax) *status = kStatusValueClamped;
  else if (warning != kWarnNone && warning != kWarnAdjusted) *status = kStatusValueNotUnderstood;
  else if (!cut.empty()) *status = kStatusValueCut;
  else *status = kStatusOk;
  return v;
}

ValueRecord* ValueRecord::Make(StatusCode* status, uint8_t code, uint8_t kind, int64_t units) {
  ValueRecord* v = new ValueRecord(code, kind);
  if (!v) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  *status = kStatusOk;
  const ValueTypeInfo& t = v->Type();
  switch (t.storage) {
    case Storage::Text:
    case Storage::Masked: {
      // Text and masked types keep the number as its decimal digits; no mask or check of the digit
      // count is applied here.
      StatusCode st = kStatusOk;
      TextString n(&st, static_cast<int32_t>(units));
      if (st == kStatusOk) st = v->SetText(n.Text());
      *status = st;
      break;
    }
    case Storage::None: break;
    case Storage::Check:
      if (units) v->SetUnits(1);  // unchecked: no value
      break;
    default:
      // Limits of 0 and 0 mean the type has none, as for dates; without this test each day number
      // above 0 would be clamped to 0.
      if ((t.min != 0 || t.max != 0) && (units < t.min || units > t.max)) {
        v->SetUnits(units < t.min ? t.min : t.max);
        *status = kStatusValueClamped;
      } else {
        v->SetUnits(units);
      }
  }
  return v;
}

StatusCode ValueRecord::SetText(const char* text) {
  StatusCode st = text_.AssignText(text);
  // A cut text is still stored, so the empty flag follows what was kept; after other failures it
  // stays as it was.
  if (st == kStatusOk || st == kStatusTextCut) empty_ = text_.Length() == 0;
  return st;
}

StatusCode ValueRecord::ToText(TextString& out, uint16_t display, uint16_t widthChars) const {
  return FormatValueText(*this, display, widthChars, CurrentNumberStyle(), out);
}

int32_t ValueRecord::ToInteger() const {
  if (empty_) return 0;
  const ValueTypeInfo& t = Type();
  switch (t.storage) {
    case Storage::Amount: {
      int64_t p = 1;
      for (int i = 0; i < t.scale; ++i) p *= 10;
      int64_t whole = units_ / p, rest = units_ % p;
      // Division truncates toward zero, so the remainder has the sign of the value. With scale 2,
      // -250 gives whole -2 and rest -50; twice 50 reaches 100, and the result is -3.
      if (2 * (rest < 0 ? -rest : rest) >= p) whole += units_ < 0 ? -1 : 1;
      return static_cast<int32_t>(whole);
    }
    case Storage::Text:
    case Storage::Masked: return static_cast<int32_t>(std::strtol(text_.Text(), nullptr, 10));
    case Storage::None: return 0;
    default: return static_cast<int32_t>(units_);
  }
}

uint16_t ValueRecord::Equals(const ValueRecord& other, uint16_t byValue) const {
  if (!byValue) {
    // The kind is not compared, and two empty records of one code are equal.
    if (code_ != other.code_ || empty_ != other.empty_) return 0;
    if (empty_) return 1;
    return units_ == other.units_ && text_.EqualsObject(other.text_) ? 1 : 0;
  }
  TextString a, b;
  // 500 units of code 12 and of code 13 both read 5.00 and match, while code 10 writes 5 and does
  // not. A failed conversion counts as unequal.
  if (ToText(a, kCanonicalText, 0) != kStatusOk || other.ToText(b, kCanonicalText, 0) != kStatusOk)
    return 0;
  return a.EqualsObject(b) ? 1 : 0;
}

ValueRecord* ValueRecord::Clone(StatusCode* status) const {
  ValueRecord* v = new ValueRecord(code_, kind_);
  if (!v) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  // The payload is copied as it stands, without parsing or clamping it again. The caller owns the
  // copy.
  v->empty_ = empty_;
  v->units_ = units_;
  v->text_ = text_;
  *status = kStatusOk;
  return v;
}
