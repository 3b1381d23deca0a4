#include "document/DocumentComponent.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/DocumentFile.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/LinkedFormDocument.h"
#include "document/MappedView.h"

namespace {

const ComponentClassInfo* chainHead = nullptr;
ComponentClassInfo emptyRecord = {nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

bool InChain(const ComponentClassInfo* info) {
  for (const ComponentClassInfo* r = chainHead; r; r = r->next) {
    if (r == info) return true;
  }
  return false;
}

DocumentComponent* BaseOfField(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub) {
  return DocumentComponent::DocumentComponentOfField(status, instance, field, sub);
}

ComponentClassInfo baseRecord = {
    "DocumentComponent", kComponentBaseKey, kScopeField, []() { return new DocumentComponent(); },
    nullptr,             nullptr,           nullptr,     BaseOfField,
    nullptr};

bool Failed(StatusCode* status) { return status && *status; }

// A field position asked for on a mapped view becomes the instance and
// position its map gives (made when missing). False when there is nothing
// to attach to: a mapping failure (in *status) or no instance (status 0).
bool ResolveFieldTarget(StatusCode* status, FormInstance*& instance, uint16_t& field, uint16_t& sub) {
  MappedView* view = MappedView::AsMapped(instance);
  if (!view) return true;
  RequestPositionMap* map = view->GetPositionMap();
  FormInstance* target = nullptr;
  uint16_t f = 0, s = 0;
  StatusCode st = map ? map->Map(field, sub, true, &target, &f, &s) : StatusCode{kStatusOk};
  if (st) {
    if (status) *status = st;
    return false;
  }
  // A map onto another view or onto no field leaves the component unattached.
  if (!target || MappedView::AsMapped(target) || f == 0) return false;
  instance = target;
  field = f;
  sub = s;
  return true;
}

}  // namespace

// ---- ComponentList

StatusCode ComponentList::Add(DocumentComponent* component) {
  if (std::find(items_.begin(), items_.end(), component) != items_.end()) return kStatusOk;
  try {
    items_.push_back(component);
  } catch (const std::bad_alloc&) {
    return kStatusNoMemory;
  }
  return kStatusOk;
}

void ComponentList::Remove(DocumentComponent* component) {
  auto it = std::find(items_.begin(), items_.end(), component);
  if (it != items_.end()) items_.erase(it);
}

DocumentComponent* ComponentList::Find(uint16_t key) const {
  for (DocumentComponent* c : items_) {
    if (DocumentComponent::HasKey(c, &key)) return c;
  }
  return nullptr;
}

void ComponentList::Clear() {
  while (!items_.empty()) {
    DocumentComponent* last = items_.back();
    items_.pop_back();
    last->Forget();
    delete last;
  }
}

// ---- registry

void ComponentClassInfo::Register(ComponentClassInfo* info) {
  if (!info || InChain(info)) return;
  info->next = chainHead;
  chainHead = info;
}

const ComponentClassInfo* ComponentClassInfo::Empty() { return &emptyRecord; }

const ComponentClassInfo* ComponentClassInfo::FindByKey(uint16_t key) {
  RegisterBuiltinComponents();
  for (const ComponentClassInfo* r = chainHead; r; r = r->next) {
    if (r->key == key) return r;
  }
  return &emptyRecord;
}

const ComponentClassInfo* ComponentClassInfo::FindByName(const char* name) {
  RegisterBuiltinComponents();
  if (!name) return &emptyRecord;
  for (const ComponentClassInfo* r = chainHead; r; r = r->next) {
    if (r->name && std::strcmp(r->name, name) == 0) return r;
  }
  return &emptyRecord;
}

DocumentComponent* ComponentClassInfo::CreateDefault(StatusCode* status) const {
  if (Failed(status) || !createDefault) return nullptr;
  return createDefault();
}

DocumentComponent* ComponentClassInfo::CreateForFile(StatusCode* status, DocumentFile* file) const {
  if (Failed(status)) return nullptr;
  if (scope != kScopeFile || !createForFile) {
    *status = kStatusWrongScopeFile;
    return nullptr;
  }
  return createForFile(status, file);
}

DocumentComponent* ComponentClassInfo::CreateForReturn(StatusCode* status, FormDocument* document) const {
  if (Failed(status)) return nullptr;
  if (scope != kScopeReturn || !createForReturn) {
    *status = kStatusWrongScopeReturn;
    return nullptr;
  }
  return createForReturn(status, document);
}

DocumentComponent* ComponentClassInfo::CreateForInstance(StatusCode* status, FormInstance* instance) const {
  if (Failed(status)) return nullptr;
  if (scope != kScopeInstance || !createForInstance) {
    *status = kStatusWrongScopeInstance;
    return nullptr;
  }
  return createForInstance(status, instance);
}

DocumentComponent* ComponentClassInfo::CreateForField(StatusCode* status, FormInstance* instance, uint16_t field,
                                                      uint16_t sub) const {
  if (Failed(status)) return nullptr;
  if (scope != kScopeField || !createForField) {
    *status = kStatusWrongScopeField;
    return nullptr;
  }
  return createForField(status, instance, field, sub);
}

DocumentComponent* ComponentClassInfo::CreateComponent(StatusCode* status, const char* name, DocumentFile* file,
                                                       FormDocument* document, FormInstance* instance, uint16_t field,
                                                       uint16_t sub) {
  if (*status) return nullptr;
  const ComponentClassInfo* info = FindByName(name);
  if (info == &emptyRecord) {
    *status = kStatusUnknownComponent;
    return nullptr;
  }
  DocumentComponent* made;
  if (field != 0) {
    made = info->CreateForField(status, instance, field, sub);
  } else if (!file && !document && instance) {
    made = info->CreateForInstance(status, instance);
  } else if (!file && document) {
    made = info->CreateForReturn(status, document);
  } else if (file) {
    made = info->CreateForFile(status, file);
  } else {
    made = info->CreateDefault(status);
  }
  if (*status) {
    delete made;
    return nullptr;
  }
  if (!made) *status = kStatusNoMemory;
  return made;
}

// ---- components

DocumentComponent::~DocumentComponent() {
  if (ComponentList* list = ScopeList()) {
    list->Remove(this);
  } else {
    delete payload_;
  }
}

ComponentList* DocumentComponent::ScopeList() const {
  if (IsFileScope()) return &file_->Components();
  if (IsReturnScope()) return &document_->Components();
  if (IsInstanceScope()) return &instance_->Components();
  if (IsFieldScope()) return &instance_->FieldComponents();
  return nullptr;
}

void DocumentComponent::Forget() {
  file_ = nullptr;
  document_ = nullptr;
  instance_ = nullptr;
  fieldNumber_ = 0;
}

void DocumentComponent::AttachToFile(StatusCode* status, DocumentFile* file) {
  if (Failed(status) || !file) return;
  *status = file->Components().Add(this);
  if (!*status) file_ = file;
}

void DocumentComponent::AttachToDocument(StatusCode* status, FormDocument* document) {
  if (Failed(status) || !document) return;
  document = LinkedFormDocument::Resolve(document);
  *status = document->Components().Add(this);
  if (!*status) {
    document_ = document;
    file_ = document->GetFile();
  }
}

void DocumentComponent::AttachToInstance(StatusCode* status, FormInstance* instance) {
  if (Failed(status) || !instance) return;
  if (MappedView::AsMapped(instance)) {
    if (status) *status = kStatusBadInstance;
    return;
  }
  *status = instance->Components().Add(this);
  if (!*status) {
    instance_ = instance;
    document_ = instance->GetDocument();
    file_ = instance->GetFile();
  }
}

void DocumentComponent::AttachToField(StatusCode* status, FormInstance* instance, uint16_t field, uint16_t sub) {
  if (Failed(status) || !instance || field == 0) return;
  if (!ResolveFieldTarget(status, instance, field, sub)) return;
  *status = instance->FieldComponents().Add(this);
  if (!*status) {
    instance_ = instance;
    document_ = instance->GetDocument();
    file_ = instance->GetFile();
    fieldNumber_ = field;
    subPosition_ = sub;
  }
}

DocumentComponent* DocumentComponent::DocumentComponentOfFile(StatusCode* status, DocumentFile* file) {
  DocumentComponent* c = new DocumentComponent();
  if (!c) {
    if (status && !*status) *status = kStatusNoMemory;
    return nullptr;
  }
  c->AttachToFile(status, file);
  return c;
}

DocumentComponent* DocumentComponent::DocumentComponentOfDocument(StatusCode* status, FormDocument* document) {
  DocumentComponent* c = new DocumentComponent();
  if (!c) {
    if (status && !*status) *status = kStatusNoMemory;
    return nullptr;
  }
  c->AttachToDocument(status, document);
  return c;
}

DocumentComponent* DocumentComponent::DocumentComponentOfInstance(StatusCode* status, FormInstance* instance) {
  DocumentComponent* c = new DocumentComponent();
  if (!c) {
    if (status && !*status) *status = kStatusNoMemory;
    return nullptr;
  }
  c->AttachToInstance(status, instance);
  return c;
}

DocumentComponent* DocumentComponent::DocumentComponentOfField(StatusCode* status, FormInstance* instance,
                                                               uint16_t field, uint16_t sub) {
  DocumentComponent* c = new DocumentComponent();
  if (!c) {
    if (status && !*status) *status = kStatusNoMemory;
    return nullptr;
  }
  c->AttachToField(status, instance, field, sub);
  return c;
}

StatusCode DocumentComponent::Write(ByteWriter&) const { return kStatusOk; }

StatusCode DocumentComponent::Read(ByteReader&, int& keep) {
  keep = 1;
  return kStatusOk;
}

const ComponentClassInfo* DocumentComponent::GetClassInfo() const { return &baseRecord; }

bool DocumentComponent::MoveTo(StatusCode* status, DocumentFile* file, FormDocument* document, FormInstance* instance,
                               uint16_t field, uint16_t sub) {
  if (Failed(status)) return false;
  StatusCode st = kStatusOk;
  if (IsFileScope()) {
    if (!file) return false;
    st = file->Components().Add(this);
    if (st) return (status ? *status = st : st), false;
    if (file != file_) file_->Components().Remove(this);
    file_ = file;
    return true;
  }
  if (IsReturnScope()) {
    if (!document) return false;
    document = LinkedFormDocument::Resolve(document);
    st = document->Components().Add(this);
    if (st) return (status ? *status = st : st), false;
    if (document != document_) document_->Components().Remove(this);
    document_ = document;
    file_ = document->GetFile();
    return true;
  }
  if (IsInstanceScope()) {
    if (!instance) return false;
    if (MappedView::AsMapped(instance)) {
      if (status) *status = kStatusBadInstance;
      return false;
    }
    st = instance->Components().Add(this);
    if (st) return (status ? *status = st : st), false;
    if (instance != instance_) instance_->Components().Remove(this);
    instance_ = instance;
    document_ = instance->GetDocument();
    file_ = instance->GetFile();
    return true;
  }
  if (IsFieldScope()) {
    if (!instance || field == 0) return false;
    if (!ResolveFieldTarget(status, instance, field, sub)) return false;
    if (instance != instance_) {
      st = instance->FieldComponents().Add(this);
      if (st) return (status ? *status = st : st), false;
      instance_->FieldComponents().Remove(this);
      instance_ = instance;
      document_ = instance->GetDocument();
      file_ = instance->GetFile();
    }
    fieldNumber_ = field;
    subPosition_ = sub;
    return true;
  }
  return false;
}

void DocumentComponent::GetScope(DocumentFile** file, FormDocument** document, FormInstance** instance,
                                 uint16_t* field, uint16_t* sub) const {
  if (file) *file = file_;
  if (document) *document = document_;
  if (instance) *instance = instance_;
  if (field) *field = fieldNumber_;
  if (sub) *sub = subPosition_;
}

void DocumentComponent::MarkDocumentModified() {
  if (document_) document_->MarkModified(true);
}

void DocumentComponent::MarkFileModified() {
  if (file_) file_->MarkComponentsModified(true);
}

void RegisterBuiltinComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  ComponentClassInfo::Register(&baseRecord);
  RegisterDocumentComponentClasses();
}
