#include "document/LinkedFormDocument.h"

#include <cstdio>

#include "document/DocumentStatus.h"
#include "document/FormInstance.h"
#include "foundation/Alert.h"

const char* const kRefusedOperationFormat = "%s (%u)";
const char* const kRefusedOperationText = "This operation is not available in a linked return.";
const char* const kLinkedDefinitionName = kInstanceUnsetName;

namespace {
constexpr uint32_t kFormGoesWithParent = 4;
}

LinkedFormDocument::LinkedFormDocument(StatusCode* status, FormDocument* owner, const char* libraryName)
    : FormDocument(status, owner ? owner->GetFile() : nullptr, libraryName), owner_(owner) {
  if (*status) return;
  if (!owner_) {
    *status = kStatusBadInstance;
    return;
  }
  owner_->SetLink(this);
  FormInstance* main = nullptr;
  uint16_t f = 0, s = 0;
  *status = owner_->OpenMainForm(&main, &f, &s);
}

LinkedFormDocument::~LinkedFormDocument() {
  if (owner_ && owner_->GetLink() == this) owner_->SetLink(nullptr);
}

LinkedFormDocument* LinkedFormDocument::AsLinked(FormDocument* document) {
  return document && document->ClassId() == kClassId ? static_cast<LinkedFormDocument*>(document) : nullptr;
}

FormDocument* LinkedFormDocument::Resolve(FormDocument* document) {
  for (int guard = 0; guard < 16; ++guard) {
    LinkedFormDocument* linked = AsLinked(document);
    if (!linked || !linked->owner_) return document;
    document = linked->owner_;
  }
  return document;
}

StatusCode LinkedFormDocument::FindRequestTarget(FormInstance** instance, uint16_t* field, uint16_t* sub,
                                                 RequestPositionMap* request, uint16_t a, uint16_t b) {
  *instance = nullptr;
  *field = 0;
  *sub = 0;
  StatusCode st = kStatusOk;
  if (request && a) {
    st = request->Map(a, b, true, instance, field, sub);
    if (st == kStatusNoPathTarget) {
      st = kStatusOk;
      *instance = nullptr;
    }
    FormShape* def = *instance ? (*instance)->GetDefinition() : nullptr;
    if (def && (def->FormFlags() & kFormGoesWithParent)) *instance = nullptr;
  }
  if (!st && !*instance) {
    *field = 0;
    *sub = 0;
    if (!owner_) return kStatusBadInstance;
    st = owner_->OpenMainForm(instance, field, sub);
  }
  return st;
}

int16_t LinkedFormDocument::Refuse(uint16_t diagnostic) {
  char text[160];
  std::snprintf(text, sizeof text, kRefusedOperationFormat, kRefusedOperationText, static_cast<unsigned>(diagnostic));
  return ShowAlertMessage(text, nullptr, 10, 1);
}

StatusCode LinkedInstance::AttachLinked(FormInstance* parent, FormShape* definition, const NameKey& name,
                                        uint16_t copy, uint16_t flags) {
  StatusCode st = Attach(parent, definition, name, copy);
  if (!st) SetFlags(flags);
  return st;
}

LinkedInstance* LinkedFormDocument::AttachNew(StatusCode* status, FormShape* definition, const NameKey& name,
                                              uint16_t copy, uint16_t flags) {
  if (*status) return nullptr;
  LinkedInstance* instance = new LinkedInstance(this);
  if (!instance) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  StatusCode st = instance->AttachLinked(nullptr, definition, name, copy, flags);
  if (st) {
    StatusCode own = kStatusOk;
    instance->Detach(own);
    delete instance;
    *status = st;
    return nullptr;
  }
  return instance;
}

LinkedInstance* LinkedFormDocument::AttachInstanceOfDefinition(StatusCode* status, FormShape* definition,
                                                               uint16_t a, uint16_t b) {
  return AttachNew(status, definition, NameKey(kLinkedDefinitionName), a, b);
}

LinkedInstance* LinkedFormDocument::AttachInstanceByName(StatusCode* status, const NameKey& name, uint16_t a,
                                                         uint16_t b) {
  return AttachNew(status, nullptr, name, a, b);
}

StatusCode LinkedFormDocument::ResetReturn() {
  Refuse(226);
  return kStatusRefused;
}

StatusCode LinkedFormDocument::SaveReturn() {
  Refuse(238);
  return kStatusRefused;
}

void LinkedFormDocument::TakeOptionsFromLibrary() { Refuse(250); }

StatusCode LinkedFormDocument::PostEvent34() {
  Refuse(262);
  return kStatusOk;
}

StatusCode LinkedFormDocument::SetLibraryName(const char*) {
  Refuse(293);
  return kStatusRefused;
}

StatusCode LinkedFormDocument::PostEvent35() {
  Refuse(306);
  return kStatusOk;
}

StatusCode LinkedFormDocument::OpenMainForm(FormInstance** instance, uint16_t* field, uint16_t* sub) {
  if (instance) *instance = nullptr;
  if (field) *field = 0;
  if (sub) *sub = 0;
  Refuse(320);
  return kStatusRefused;
}

StatusCode LinkedFormDocument::WriteTextHeader(StreamBase&, uint16_t, uint16_t, bool, uint16_t, uint16_t) {
  Refuse(337);
  return kStatusRefused;
}

uint16_t LinkedFormDocument::HasChanges(uint16_t) const {
  Refuse(349);
  return static_cast<uint16_t>(kStatusRefused);
}

StatusCode LinkedFormDocument::SetFormLibrary(FormCatalog*) {
  Refuse(361);
  return kStatusRefused;
}

int32_t LinkedFormDocument::SlotOperation(uint32_t, uint32_t, uint32_t, uint32_t) { return Refuse(376); }

StatusCode LinkedFormDocument::LoadReturn(uint32_t, uint16_t, uint16_t, uint16_t) {
  Refuse(390);
  return kStatusRefused;
}

FormInstance* LinkedFormDocument::CreateInstance(StatusCode* status, const NameKey&, uint16_t, FormInstance*) {
  if (*status) return nullptr;
  Refuse(408);
  *status = kStatusRefused;
  return nullptr;
}
