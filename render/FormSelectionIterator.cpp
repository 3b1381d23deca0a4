#include "render/FormSelectionIterator.h"

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "foundation/LinkedList.h"
#include "resources/FormLibrary.h"
#include "resources/FormRecords.h"

FormSelectionIterator::FormSelectionIterator(StatusCode* status, FormDocument* ret, int, uint16_t flags,
                                             int16_t kind, int, int, int)
    : flags_(flags) {
  if (status == nullptr || *status != kStatusOk) return;
  if (ret == nullptr) {
    *status = kStatusNoPrintReturn;
    return;
  }
  if (kind == kSelectPrintList) {
    ChooseByList(ret, PrintListOf(ret));
  } else if (kind == kSelectReturnOrder) {
    for (FormInstance* instance : ret->GetInstanceList()) {
      if (Wanted(instance)) chosen_.push_back(instance);
    }
  }
}

FormSelectionIterator::FormSelectionIterator(StatusCode* status, FormDocument* ret, uint16_t flags,
                                             const std::vector<PrintListEntry>& printList)
    : flags_(flags) {
  if (status == nullptr || *status != kStatusOk) return;
  if (ret == nullptr) {
    *status = kStatusNoPrintReturn;
    return;
  }
  ChooseByList(ret, printList);
}

void FormSelectionIterator::ChooseByList(FormDocument* ret, const std::vector<PrintListEntry>& list) {
  for (const PrintListEntry& entry : list) {
    for (FormInstance* instance : ret->GetInstanceList()) {
      if (instance->GetNameKey() == nullptr || !(*instance->GetNameKey() == entry.form)) continue;
      if (!Wanted(instance)) continue;
      for (uint16_t c = 0; c < entry.copies; ++c) chosen_.push_back(instance);
    }
  }
}

bool FormSelectionIterator::Wanted(const FormInstance* instance) const {
  if ((flags_ & kSelectForms) == 0 || instance == nullptr) return false;
  if ((flags_ & kSelectAllCopies) == 0 && instance->GetCopyNumber() > 1) return false;
  if ((flags_ & kSelectSkipEmpty) != 0 && !HasEntries(instance)) return false;
  return true;
}

bool FormSelectionIterator::HasEntries(const FormInstance* instance) {
  const ValueStore& values = instance->Values();
  const FormShape* shape = values.Directory();
  if (shape == nullptr) return false;
  for (uint16_t f = 1; f <= shape->FieldCount(); ++f) {
    uint16_t rows = shape->RepeatCount(f);
    if (rows == kVariableRows) rows = 200;
    for (uint16_t s = 0; s <= rows; ++s) {
      const FieldObject* field = values.Find(f, s);
      if (field != nullptr && field->IsSet()) return true;
    }
  }
  return false;
}

std::vector<PrintListEntry> FormSelectionIterator::PrintListOf(FormDocument* ret) {
  std::vector<PrintListEntry> list;
  auto* forms = ret != nullptr ? dynamic_cast<LibraryForms*>(ret->GetFormLibrary()) : nullptr;
  FormLibrary* library = forms != nullptr ? forms->Library() : nullptr;
  if (library == nullptr) return list;
  NameValueRecord4159 record(library);
  LinkedList items;
  if (record.ReadAll(items) == kStatusOk) {
    for (ListNode* node = items.Head(); node != nullptr; node = node->next) {
      const auto* item = static_cast<NameValueItem*>(node->item);
      if (item != nullptr) list.push_back({item->name, item->value});
    }
  }
  items.DeleteAll();
  return list;
}

FormInstance* FormSelectionIterator::First(StatusCode* status) {
  next_ = 0;
  return Next(status);
}

FormInstance* FormSelectionIterator::Next(StatusCode* status) {
  if (status != nullptr && *status != kStatusOk) return nullptr;
  return next_ < chosen_.size() ? chosen_[next_++] : nullptr;
}
