/*
 * Keeps one growing array of owned record pointers for the whole process. Add makes room first,
 * then has the ElementFactory create a record, fills it and stores it last, so a failure at any
 * step leaves the stored records intact and only raises the dropped count.
 */
#include "finmsg/core/DiagnosticLog.h"

#include "finmsg/core/Element.h"
#include "finmsg/core/ElementFactory.h"

DiagnosticLog& DiagnosticLog::Instance() {
  static DiagnosticLog log;
  return log;
}

uint16_t DiagnosticLog::Add(uint32_t code, TagString tagText, TagString valueText,
                            uint32_t elementId, Element* element) {
  return Add(code, tagText.Text(), valueText.Text(), elementId, element);
}

uint16_t DiagnosticLog::Add(uint32_t code, const char* tagText, const char* valueText,
                            uint32_t elementId, Element* element) {
  if (!enabled_) return 1;
  if (count_ == capacity_) {
    // Capacity goes 16, 32 and so on up to 524288, then to the limit of 1000000; at the limit
    // grown equals capacity_ and the record is dropped.
    uint32_t grown = capacity_ ? capacity_ * 2 : 16;
    if (grown > kMaxRecords) grown = kMaxRecords;
    void* block = grown > capacity_ ? FmRealloc(records_, sizeof(DiagnosticRecord*) * grown) : nullptr;
    if (!block) {
      ++dropped_;
      return 0;
    }
    records_ = static_cast<DiagnosticRecord**>(block);
    capacity_ = grown;
  }
  ElementFactory* factory = ElementFactory::Instance();
  DiagnosticRecord* record = factory ? factory->CreateDiagnosticRecord() : nullptr;
  if (!record || !record->tagText.Set(tagText ? tagText : "") ||
      !record->valueText.Set(valueText ? valueText : "")) {
    delete record;
    ++dropped_;
    return 0;
  }
  record->code = code;
  record->elementId = elementId;
  record->element = element;
  // Told only once the record is sure to be stored; Element's destructor calls ForgetElement only
  // when its logged_ flag is set.
  if (element) element->NoteLogged();
  records_[count_++] = record;
  return 1;
}

void DiagnosticLog::Clear() {
  for (uint32_t i = 0; i < count_; ++i) {
    records_[i]->element = nullptr;
    delete records_[i];
  }
  FmFree(records_);
  records_ = nullptr;
  count_ = capacity_ = dropped_ = 0;
}

void DiagnosticLog::ForgetElement(const Element* element) {
  for (uint32_t i = 0; i < count_; ++i)
    if (records_[i]->element == element) records_[i]->element = nullptr;
}
