#include "render/ColourValue.h"

#include "render/ResourceString.h"

ColourValue::ColourValue(StatusCode* status, uint16_t stringId) {
  if (*status == kStatusOk) *status = FromStringId(stringId);
}

StatusCode ColourValue::FromStringId(uint16_t stringId) {
  ResourceString text;
  StatusCode st = text.Load(stringId);
  return st != kStatusOk ? st : Parse(text.Text());
}

RectValue::RectValue(StatusCode* status, uint16_t stringId) : RectValue() {
  if (*status == kStatusOk) *status = FromStringId(stringId);
}

StatusCode RectValue::FromStringId(uint16_t stringId) {
  ResourceString text;
  StatusCode st = text.Load(stringId);
  return st != kStatusOk ? st : Parse(text.Text());
}
