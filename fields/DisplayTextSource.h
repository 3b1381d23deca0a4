#pragma once
// The page texts of display placements: a field placed with `show ... from
// FORM.FIELD` draws the value of that field, on screen and in print; every
// other cell's text comes from the source it wraps.
#include <map>
#include <vector>

#include "fields/value/FieldNavigator.h"
#include "render/PageDrawing.h"

class DisplayTextSource : public FieldTextSource {
 public:
  explicit DisplayTextSource(FieldTextSource& inner) : inner_(inner) {}
  StatusCode CellText(FormInstance* instance, uint16_t field, uint16_t sub, TextString& text, uint16_t& attrWord,
                      uint8_t& attrByte) override;

 private:
  FieldTextSource& inner_;
  // Each form's placement records, read once.
  std::map<const FormShape*, std::vector<PlacementRecord>> forms_;
};

// Installs one display source over the current page text source for the
// program's lifetime (a second call does nothing).
void InstallDisplayTextSource();
