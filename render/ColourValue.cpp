#include "render/ColourValue.h"

#include <cstring>

#include "render/TextRules.h"

ColourValue::ColourValue(StatusCode* status, const char* text) {
  if (*status == kStatusOk) *status = Parse(text);
}

StatusCode ColourValue::Parse(const char* text) {
  if (text == nullptr) return kStatusGeneralFailure;
  return ParseColourText(text, std::strlen(text), &colour_);
}

RectValue::RectValue(StatusCode* status, const char* text) : RectValue() {
  if (*status == kStatusOk) *status = Parse(text);
}

StatusCode RectValue::Parse(const char* text) {
  if (text == nullptr) return kStatusGeneralFailure;
  return ParseRectText(text, std::strlen(text), &rect_);
}
