/*
 * Redirects the text of a field with a display placement to the field it names in another form
 * instance, and hands other requests to the wrapped source unchanged. A form's placement records
 * are loaded at its first request and kept under the address of its definition.
 */
#include "fields/DisplayTextSource.h"

#include "document/FormInstance.h"
#include "fields/value/PlacementRecords.h"

StatusCode DisplayTextSource::CellText(FormInstance* instance, uint16_t field, uint16_t sub, TextString& text,
                                       uint16_t& attrWord, uint8_t& attrByte) {
  const FormShape* shape = instance != nullptr ? instance->GetDefinition() : nullptr;
  if (shape != nullptr) {
    auto found = forms_.find(shape);
    if (found == forms_.end()) {
      std::vector<PlacementRecord> records;
      LoadPlacements(shape, records);
      found = forms_.emplace(shape, std::move(records)).first;
    }
    for (const PlacementRecord& r : found->second) {
      if (r.field != field || r.kind != placerec::kKindDisplay || r.form.empty()) continue;
      FormInstance* from = FindSourceInstance(instance, r.form);
      const uint16_t f = from != nullptr && from->GetDefinition() != nullptr
                             ? from->GetDefinition()->FindField(NameKey(r.source.c_str()))
                             : uint16_t(0);
      // A source form or field that cannot be found gives empty text and cleared attributes, not
      // the field's own value.
      if (f == 0) {
        attrWord = 0;
        attrByte = 0;
        return text.AssignText("");
      }
      return inner_.CellText(from, f, 0, text, attrWord, attrByte);
    }
  }
  return inner_.CellText(instance, field, sub, text, attrWord, attrByte);
}

void InstallDisplayTextSource() {
  static DisplayTextSource* installed = nullptr;
  if (installed != nullptr) return;
  // The wrapped source is fetched before the new one is set, so it never wraps itself.
  installed = new DisplayTextSource(GetFieldTextSource());
  SetFieldTextSource(installed);
}
