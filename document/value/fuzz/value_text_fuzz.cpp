// Feeds arbitrary text to the parser and the paste filter of every value
// type: no crash, and a value that parses formats to a text that parses back
// to the same value.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/value/ValueFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t code = static_cast<uint8_t>(1 + data[0] % 23);
  uint8_t kind = static_cast<uint8_t>(data[1] % 4);
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text = text.substr(0, text.find('\0'));
  StatusCode st = kStatusOk;
  ValueFormat format(&st, code, kind);
  TextString input(&st, text.c_str());
  if (st != kStatusOk) return 0;
  ValueRecord* raw = nullptr;
  uint16_t warning = 0;
  format.ParseValue(input, ValueContext{2024}, &raw, warning);
  std::unique_ptr<ValueRecord> value(raw);
  if (value && !value->IsEmpty()) {
    for (uint16_t display : {kCanonicalText, kDisplayText}) {
      TextString shown;
      value->ToText(shown, display, 0);
      ValueRecord* again = nullptr;
      uint16_t w2 = 0;
      format.ParseValue(shown, ValueContext{2024}, &again, w2);
      std::unique_ptr<ValueRecord> back(again);
      if (!back || !back->Equals(*value, 0)) std::abort();
    }
  }
  TextString edited;
  edited.AssignText("12");
  EditAction action;
  format.ApplyText(edited, 1, 1, input, &action);
  return 0;
}
