#include "engine/document/InstanceMaker.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ValueStore.h"
#include "foundation/NameKey.h"
#include "resources/VariantTable.h"

namespace {

// The entered values of `from` stored into the fields of `to` that have
// the same name and value type; calculated values are left to the engine.
StatusCode CopySameNamedValues(FormInstance& from, FormInstance& to) {
  const FormShape* source = from.GetDefinition();
  const FormShape* target = to.GetDefinition();
  const ValueStore& values = from.Values();
  for (uint16_t i = 0; i < values.SlotCount(); ++i) {
    const FieldObject& slot = values.SlotAt(i);
    if (!slot.IsSet()) continue;
    if ((slot.state & kStateCalculated) && !(slot.state & kStateOverrideOn)) continue;
    const FieldEntry* entry = source->Entry(slot.field);
    if (!entry) continue;
    const uint16_t field = target->FindField(entry->name);
    const FieldEntry* same = field ? target->Entry(field) : nullptr;
    if (!same || same->code != entry->code) continue;
    const uint16_t rows = target->RepeatCount(field);
    if (rows != kVariableRows && slot.sub >= rows) continue;
    StatusCode st = kStatusOk;
    ValueRecord* record = slot.Snapshot(&st);
    if (!record) return st ? st : StatusCode{kStatusNoMemory};
    st = to.SetFieldValue(field, slot.sub, record, StoreOrigin::User);
    delete record;
    // A field the variant works out itself (or locks) keeps its own value.
    if (st == kStatusStoreRefused) continue;
    if (st) return st;
  }
  return kStatusOk;
}

}  // namespace

void DocumentInstanceMaker::SetForm(FormDocument* document, FormShape* definition, FormInstance* parent,
                                    uint16_t parentField, uint16_t parentSub) {
  document_ = document;
  definition_ = definition;
  parent_ = parent;
  parentField_ = parentField;
  parentSub_ = parentSub;
}

void DocumentInstanceMaker::SetReplacement(FormInstance* instance) {
  replaced_ = instance;
  chosen_ = false;
  document_ = instance ? instance->GetDocument() : nullptr;
  definition_ = nullptr;
  parent_ = instance ? instance->GetParent() : nullptr;
  parentField_ = instance ? instance->GetParentField() : 0;
  parentSub_ = instance ? instance->GetParentSub() : 0;
}

StatusCode DocumentInstanceMaker::Variants(std::vector<FormShape*>& out) const {
  out.clear();
  FormShape* form = replaced_ ? replaced_->GetDefinition() : nullptr;
  FormCatalog* library = document_ ? document_->GetFormLibrary() : nullptr;
  if (!form || !library) return kStatusGeneralFailure;
  if (!(form->FormFlags() & kVariantFormFlag)) return kStatusOk;
  std::vector<uint8_t> table;
  if (library->ReadTypedResource(kVariantTableType, table)) return kStatusOk;
  std::vector<NameKey> names;
  const StatusCode st = FindVariants(table.data(), table.size(), form->FormName(), names);
  if (st) return st;
  for (const NameKey& name : names) {
    FormShape* variant = library->FindForm(name);
    if (variant && variant != form) out.push_back(variant);
  }
  return kStatusOk;
}

StatusCode DocumentInstanceMaker::ChooseVariant() {
  if (!replaced_) return kStatusOk;
  std::vector<FormShape*> variants;
  StatusCode st = Variants(variants);
  if (st) return st;
  if (variants.empty()) return kStatusGeneralFailure;
  size_t chosen = 0;
  // The pick list is shown even for one variant: the old form goes, so the
  // user can still cancel.
  if (chooser_) {
    st = chooser_->Choose(variants, &chosen);
    if (st) return st;
    if (chosen >= variants.size()) return kStatusChoiceCancelled;
  }
  definition_ = variants[chosen];
  chosen_ = true;
  return kStatusOk;
}

FormInstance* DocumentInstanceMaker::MakeInstance(StatusCode* status) {
  *status = kStatusOk;
  if (replaced_ && !chosen_) {
    *status = ChooseVariant();
    if (*status) return nullptr;
  }
  if (!document_ || !definition_) {
    *status = kStatusNoLibrary;
    return nullptr;
  }
  FormInstance* made = new FormInstance(document_);
  if (!made) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  // The parent field is set first, so the copy is numbered among the
  // statements of that field and the attach notice sees where it hangs.
  made->SetParentField(parentField_, parentSub_);
  const StatusCode st = made->Attach(parent_, definition_, definition_->FormName(), 0);
  if (st) {
    StatusCode ignored = kStatusOk;
    made->Remove(ignored);
    *status = st;
    return nullptr;
  }
  if (!replaced_) return made;
  StatusCode st2 = CopySameNamedValues(*replaced_, *made);
  StatusCode removed = kStatusOk;
  if (st2) {
    made->Remove(removed);
    *status = st2;
    return nullptr;
  }
  // Removing frees the old instance even when its detach fails; the new one,
  // which holds its values, is kept either way.
  replaced_->Remove(removed);
  replaced_ = nullptr;
  chosen_ = false;
  return made;
}
