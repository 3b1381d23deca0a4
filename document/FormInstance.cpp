#include "document/FormInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/DocumentAppHook.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/ResourceForms.h"
#include "resources/ResourceStatus.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"
#include "document/value/FieldRules.h"
#include "document/value/IdNumbers.h"
#include "document/value/ValueType.h"
#include "resources/FormDefinition.h"

const char* const kInstanceInitialName = "?";
const char* const kInstanceUnsetName = "-";
const char* const kInstancePlaceholderName = "*";
const char* const kCopyLabelTemplate = "Copy @";
const char kCopyLabelPlaceholder = '@';
const char* const kCopyLabelNone = "(no name)";
const char* const kFieldLabelStart = "";
const char* const kFieldLabelSeparator = ", row ";

namespace {
constexpr uint8_t kKindExclusiveHead = 1;
constexpr uint8_t kCodeSsn = 8;
constexpr uint8_t kCodeEin = 9;
constexpr uint8_t kKindCountingHead = 2;
constexpr uint8_t kKindOption = 3;
}  // namespace

FormInstance::FormInstance(FormDocument* document) : document_(document), name_(kInstanceInitialName) {}

FormInstance::~FormInstance() {
  if (attached_ || inReturn_ || parent_) {
    StatusCode st = kStatusOk;
    Detach(st);
  }
}

DocumentFile* FormInstance::GetFile() const { return document_ ? document_->GetFile() : nullptr; }

DocumentSet* FormInstance::GetDocumentSet() const { return document_ ? document_->GetDocumentSet() : nullptr; }

DocumentAppHook* FormInstance::Hook() const {
  DocumentSet* set = GetDocumentSet();
  return set ? set->GetAppHook() : nullptr;
}

void FormInstance::OnValueStored(void*, uint16_t field, uint16_t sub, StoreOrigin origin) {
  if (document_) document_->MarkModified();
  if (DocumentAppHook* hook = Hook()) hook->OnValueStored(this, field, sub, origin);
}

int16_t FormInstance::Compare(const RootObject* other) const {
  const FormInstance* o = static_cast<const FormInstance*>(other);
  int c = name_.Compare(o->name_);
  if (c) return c < 0 ? -1 : 1;
  if (copy_ != o->copy_) return copy_ < o->copy_ ? -1 : 1;
  if (parent_ != o->parent_) {
    if (!parent_) return -1;
    if (!o->parent_) return 1;
    int16_t p = parent_->Compare(o->parent_);
    if (p) return p;
  }
  if (parentField_ != o->parentField_) return parentField_ < o->parentField_ ? -1 : 1;
  if (parentSub_ != o->parentSub_) return parentSub_ < o->parentSub_ ? -1 : 1;
  return 0;
}

uint16_t FormInstance::NextCopyNumber(const NameKey& name, FormInstance* parent) const {
  uint16_t highest = 0, count = 0;
  auto look = [&](const FormInstance* i) {
    if (i == this || *i->GetNameKey() != name || i->GetParent() != parent) return;
    if (parent && (i->parentField_ != parentField_ || i->parentSub_ != parentSub_)) return;
    ++count;
    if (i->GetCopyNumber() > highest) highest = i->GetCopyNumber();
  };
  if (parent) {
    for (const FormInstance* c : parent->children_) look(c);
  } else if (document_) {
    for (const FormInstance* i : document_->GetInstanceList()) look(i);
  }
  if (count == 0) return definition_ && definition_->MaxCopies() == 1 ? 0 : 1;
  return static_cast<uint16_t>(highest + 1);
}

bool FormInstance::CopyExists(uint16_t copy) const {
  auto same = [&](const FormInstance* i) {
    return i != this && *i->GetNameKey() == name_ && i->GetCopyNumber() == copy && i->GetParent() == parent_ &&
           i->parentField_ == parentField_ && i->parentSub_ == parentSub_;
  };
  if (parent_) {
    for (const FormInstance* c : parent_->children_) {
      if (same(c)) return true;
    }
  } else if (document_) {
    for (const FormInstance* i : document_->GetInstanceList()) {
      if (same(i)) return true;
    }
  }
  return false;
}

StatusCode FormInstance::CheckCopyNumber(uint16_t copy) {
  if (definition_ && definition_->MaxCopies() != 0 && copy > definition_->MaxCopies()) return kStatusTooManyCopies;
  if (!definition_) return kStatusNoDefinition;
  if (CopyExists(copy)) return kStatusDuplicateCopy;
  if (definition_->FormFlags() & kFormUnnumbered) return kStatusOk;
  StatusCode st = kStatusOk;
  for (uint16_t n = NextCopyNumber(name_, parent_); n < copy; ++n) {
    FormInstance* made = parent_ ? parent_->CreateChildOfForm(st, definition_, 0)
                                 : document_->CreateInstanceOf(&st, definition_, 0, nullptr);
    if (!made) break;
  }
  return st;
}

StatusCode FormInstance::Attach(FormInstance* parent, FormShape* definition, const NameKey& name,
                                uint16_t copy) {
  parent_ = parent;
  definition_ = definition;
  name_ = name;
  copy_ = copy;
  if (!document_ && !parent) return kStatusBadInstance;
  if (!document_) document_ = parent->document_;
  if (!document_) return kStatusBadInstance;
  if (parent && parent->document_ != document_) return kStatusBadInstance;
  NameKey unset(kInstanceUnsetName);
  if (definition && name != unset && name != definition->FormName()) return kStatusBadInstance;
  if (!definition && name == NameKey(kInstancePlaceholderName)) return kStatusOk;
  if (!definition) {
    FormCatalog* lib = document_->GetFormLibrary();
    definition_ = lib ? lib->FindForm(name) : nullptr;
    if (!definition_) return kStatusNoDefinition;
  }
  formKind_ = definition_->FormKind();
  name_ = definition_->FormName();
  id_ = document_->NextInstanceId();
  StatusCode st;
  if (copy == 0) {
    copy_ = NextCopyNumber(name_, parent_);
    uint16_t max = definition_->MaxCopies();
    // Copy 0 is the first copy of a one-copy form.
    bool full = max != 0 && (copy_ > max || (copy_ == max && CopyExists(0)));
    st = full ? StatusCode{kStatusTooManyCopies} : StatusCode{kStatusOk};
  } else {
    st = CheckCopyNumber(copy);
  }
  if (st) return st;
  st = CreateFieldValues();
  if (st) return st;
  if (parent_) parent_->children_.push_back(this);
  uint16_t cls = definition_->InstanceClass();
  if (cls == 1) id_ += kInstanceClass1Offset;
  if (cls == 2) id_ += kInstanceClass2Offset;
  st = document_->AddInstance(this);
  if (st) return st;
  inReturn_ = true;
  attached_ = true;
  if (DocumentAppHook* hook = Hook()) hook->OnInstanceAttached(this);
  return kStatusOk;
}

StatusCode FormInstance::AttachStored(FormInstance* parent, FormShape* definition, uint16_t copy,
                                      uint32_t id) {
  if (!document_ || !definition) return kStatusBadInstance;
  if (parent && parent->document_ != document_) return kStatusBadInstance;
  parent_ = parent;
  definition_ = definition;
  name_ = definition->FormName();
  formKind_ = definition->FormKind();
  copy_ = copy;
  id_ = id;
  if (CopyExists(copy) || document_->FindInstanceById(id)) return kStatusDuplicateCopy;
  StatusCode st = CreateFieldValues();
  if (st) return st;
  if (parent_) parent_->children_.push_back(this);
  st = document_->AddInstance(this);
  if (st) return st;
  document_->RaiseInstanceId(id % kInstanceClass1Offset);
  document_->RaiseInstanceId(id);
  inReturn_ = true;
  attached_ = true;
  return kStatusOk;
}

void FormInstance::Detach(StatusCode& status) {
  if (attached_) {
    if (DocumentAppHook* hook = Hook()) hook->OnInstanceDetaching(this);
  }
  while (!children_.empty()) {
    FormInstance* last = children_.back();
    last->Remove(status);
    status = kStatusOk;
    if (!children_.empty() && children_.back() == last) children_.pop_back();
  }
  bool wasAttached = attached_;
  attached_ = false;
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    if (it != parent_->children_.end()) parent_->children_.erase(it);
    parent_ = nullptr;
  }
  if (document_ && inReturn_) {
    document_->RemoveInstance(this);
    inReturn_ = false;
  }
  if (wasAttached && document_ && !document_->IsClosing()) {
    DocumentSet* set = GetDocumentSet();
    if (set) {
      EventRecord r;
      r.set = set;
      r.file = GetFile();
      r.document = document_;
      r.instance = this;
      ModelEvent e(kEventInstanceDetached, r);
      status = set->DispatchEvent(e, nullptr, 0);
      set->Dispatcher().DropSource(this);
    }
  }
}

void FormInstance::Remove(StatusCode& status) {
  Detach(status);
  delete this;
}

StatusCode FormInstance::GetPosition(uint16_t& field, uint16_t& sub) const {
  field = field_;
  sub = sub_;
  return field_ == 0 ? StatusCode{kStatusNoPosition} : StatusCode{kStatusOk};
}

FormInstance* FormInstance::FindChild(const NameKey& name, uint16_t copy) const {
  for (FormInstance* c : children_) {
    if (*c->GetNameKey() == name && c->GetCopyNumber() == copy) return c;
  }
  return nullptr;
}

FormInstance* FormInstance::FindChildByName(const NameKey& name) const {
  for (FormInstance* c : children_) {
    if (*c->GetNameKey() == name) return c;
  }
  return nullptr;
}

FormInstance* FormInstance::FindInChain(const NameKey& name) {
  for (FormInstance* i = this; i; i = i->parent_) {
    if (i->name_ == name) return i;
  }
  return nullptr;
}

uint16_t FormInstance::GetChildCopyCount(const NameKey& name) const {
  uint16_t highest = 0, count = 0;
  for (FormInstance* c : children_) {
    if (*c->GetNameKey() != name) continue;
    ++count;
    if (c->GetCopyNumber() > highest) highest = c->GetCopyNumber();
  }
  return highest ? highest : count;
}

FormInstance* FormInstance::FindChildOfForm(const FormShape* definition, uint16_t copy) const {
  return definition ? FindChild(definition->FormName(), copy) : nullptr;
}

FormInstance* FormInstance::FindInChainOfForm(const FormShape* definition) {
  return definition ? FindInChain(definition->FormName()) : nullptr;
}

uint16_t FormInstance::GetChildCopyCountOfForm(const FormShape* definition) const {
  return definition ? GetChildCopyCount(definition->FormName()) : 0;
}

StatusCode FormInstance::VisitFieldAttachedChildren(AttachedChildVisit visit, void* context) {
  StatusCode first = kStatusOk;
  for (size_t i = 0; i < children_.size(); ++i) {
    FormInstance* c = children_[i];
    if (c->GetFormKind() & 8) {
      StatusCode st = visit ? visit(context, *c, *this) : StatusCode{kStatusOk};
      if (st && !first) first = st;
    } else {
      StatusCode st = c->VisitFieldAttachedChildren(visit, context);
      if (st) return first ? first : st;
    }
  }
  return first;
}

FormInstance* FormInstance::CreateChildOfForm(StatusCode& status, FormShape* definition, uint16_t copy) {
  if (status) return nullptr;
  return document_ ? document_->CreateInstanceOf(&status, definition, copy, this) : nullptr;
}

FormInstance* FormInstance::FindChildAtField(StatusCode&, uint16_t field, uint16_t sub) const {
  for (FormInstance* c : children_) {
    if (c->parentField_ == field && c->parentSub_ == sub) return c;
  }
  return nullptr;
}

uint16_t FormInstance::IsDeletable(StatusCode& status) const {
  status = kStatusOk;
  if (flags_ & kInstanceNoDelete) return 0;
  for (FormInstance* c : children_) {
    bool goes = c->definition_ && (c->definition_->FormFlags() & kFormChildMayGo);
    if (!goes || !c->IsDeletable(status) || status) return 0;
  }
  return status ? 0 : 1;
}

StatusCode FormInstance::CheckDelete(uint16_t& deletable, uint16_t& reasons) const {
  if (flags_ & kInstanceNoDelete) {
    deletable = 0;
    reasons = 1;
    return kStatusOk;
  }
  uint16_t d = 1, r = 0;
  if (!children_.empty()) {
    r |= 2;
    for (FormInstance* c : children_) {
      if (c->formKind_ == 8) {
        r |= 4;
        continue;
      }
      if (c->definition_ && (c->definition_->FormFlags() & kFormChildMayGo)) continue;
      StatusCode st = kStatusOk;
      uint16_t ok = c->IsDeletable(st);
      if (st) return st;
      if (!ok) {
        d = 0;
        r |= 8;
        break;
      }
    }
  }
  deletable = d;
  reasons = r;
  return kStatusOk;
}

StatusCode FormInstance::GetQualifiedName(TextString& out, uint16_t fixedText, uint16_t withParents) const {
  StatusCode st = kStatusOk;
  if (withParents && parent_) {
    st = parent_->GetQualifiedName(out, fixedText, 1);
    if (!st && out.Length() && formKind_ != 8) st = out.AppendText(" - ");
  } else {
    out.Clear();
  }
  if (st) return st;
  const char* title = definition_ && !fixedText ? definition_->Title() : "";
  if (title && *title) {
    st = out.AppendText(title);
  } else {
    char name[9];
    name_.ToText(name);
    st = out.AppendText(name);
  }
  if (!st && copy_) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " (%u)", copy_);
    st = out.AppendText(buf);
  }
  return st;
}

StatusCode FormInstance::LockDefinition() { return definition_ ? definition_->LockTables() : StatusCode{kStatusNoDefinition}; }

void FormInstance::UnlockDefinition() {
  if (definition_) definition_->UnlockTables();
}

const FieldEntry* FormInstance::GetFieldEntry(StatusCode& status, uint16_t field) const {
  if (!definition_) {
    status = kStatusNoDefinition;
    return nullptr;
  }
  status = definition_->LockTables();
  if (status) return nullptr;
  const FieldEntry* e = definition_->Entry(field);
  definition_->UnlockTables();
  return e;
}

const FieldEntry* FormInstance::GetFieldEntryByName(StatusCode& status, const NameKey& name) const {
  uint16_t field = GetFieldNumber(name, status);
  return status || field == 0 ? nullptr : GetFieldEntry(status, field);
}

uint16_t FormInstance::GetFieldNumber(const NameKey& name, StatusCode& status) const {
  if (!definition_) {
    status = kStatusNoDefinition;
    return 0;
  }
  status = definition_->LockTables();
  if (status) return 0;
  uint16_t f = definition_->FindField(name);
  definition_->UnlockTables();
  return f;
}

StatusCode FormInstance::GetFieldName(uint16_t field, NameKey& out) const {
  StatusCode st = kStatusOk;
  const FieldEntry* e = GetFieldEntry(st, field);
  if (e) out = e->name;
  return st;
}

uint8_t FormInstance::GetFieldKind(StatusCode& status, uint16_t field) const {
  const FieldEntry* e = GetFieldEntry(status, field);
  if (status) return 0;
  if (!e) {
    status = kStatusNoFieldEntry;
    return 0;
  }
  return e->code;
}

StatusCode FormInstance::GetFieldLabel(TextString& out, uint16_t field, uint16_t sub) const {
  StatusCode st = out.AssignText(kFieldLabelStart);
  if (st || field == 0) return st;
  TextString text;
  const DefinitionShape* shape = dynamic_cast<const DefinitionShape*>(definition_);
  if (FormDefinition* definition = shape ? shape->Definition() : nullptr) {
    st = definition->GetFieldText(field, text);
  } else {
    // A form without resource texts is labelled by the field's name.
    NameKey name;
    st = GetFieldName(field, name);
    char buf[9];
    name.ToText(buf);
    if (!st) st = text.AssignText(buf);
  }
  if (!st) st = out.AppendString(text);
  if (st || sub == 0) return st;
  TextString occurrence;
  st = out.AppendText(kFieldLabelSeparator);
  if (!st) st = GetRepeatIndexText(field, sub, occurrence);
  if (!st) st = out.AppendString(occurrence);
  return st;
}

StatusCode FormInstance::CreateFieldValues() {
  if (!definition_) return kStatusNoDefinition;
  StatusCode st = definition_->LockTables();
  if (st) return st;
  st = values_.Build(*definition_);
  values_.SetListener(this, this);
  definition_->UnlockTables();
  return st;
}

FieldObject* FormInstance::GetFieldObject(StatusCode& status, uint16_t field, uint16_t sub, bool create) {
  return values_.Get(field, sub, create, &status);
}

FieldObject* FormInstance::FindField(StatusCode& status, const NameKey& name, uint16_t sub, bool create) {
  uint16_t f = GetFieldNumber(name, status);
  if (status || f == 0) return nullptr;
  return GetFieldObject(status, f, sub, create);
}

ValueRecord* FormInstance::GetFieldValueObject(StatusCode& status, uint16_t field, uint16_t sub, bool create) {
  status = Lock();
  if (status) return nullptr;
  FieldObject* o = values_.Get(field, sub, create, &status);
  ValueRecord* r = o ? o->Snapshot(&status) : nullptr;
  Unlock();
  return r;
}

ValueRecord* FormInstance::GetFieldValueObjectByName(StatusCode& status, const NameKey& name, uint16_t sub,
                                                     bool create) {
  uint16_t field = GetFieldNumber(name, status);
  return status || field == 0 ? nullptr : GetFieldValueObject(status, field, sub, create);
}

StatusCode FormInstance::SetFieldValue(uint16_t field, uint16_t sub, const ValueRecord* value, StoreOrigin origin) {
  StatusCode st = values_.Store(field, sub, value, origin);
  if (st) return st;
  const FieldEntry* e = definition_ ? definition_->Entry(field) : nullptr;
  if (e && e->code == kKindOption) {
    uint16_t head = 0;
    bool set = value && !value->IsEmpty() && value->Units() != 0;
    st = UpdateOptionGroup(field, sub, kKindOption, set ? 1 : 0, head, origin);
  }
  if (!st && origin == StoreOrigin::User) ValidateStored(field, sub);
  return st;
}

StatusCode FormInstance::StoreValue(uint16_t field, uint16_t sub, int64_t units, bool blank, StoreOrigin origin) {
  StatusCode st = values_.StoreUnits(field, sub, units, blank, origin);
  if (st) return st;
  const FieldEntry* e = definition_ ? definition_->Entry(field) : nullptr;
  if (e && e->code == kKindOption) {
    uint16_t head = 0;
    st = UpdateOptionGroup(field, sub, kKindOption, !blank && units != 0 ? 1 : 0, head, origin);
  }
  if (!st && origin == StoreOrigin::User) ValidateStored(field, sub);
  return st;
}

void FormInstance::ValidateStored(uint16_t field, uint16_t sub) {
  StatusCode st = kStatusOk;
  Lock();
  if (FieldObject* slot = values_.Get(field, sub, false, &st)) ValidateFieldValue(*slot);
  Unlock();
}

uint16_t FormInstance::CheckChoiceField(uint16_t field, uint16_t sub, StatusCode& status) {
  if (formKind_ == 8) return 0;
  const FieldEntry* e = GetFieldEntry(status, field);
  if (status) return 0;
  if (!e) {
    status = kStatusNoFieldEntry;
    return 0;
  }
  if (e->code < 10 || e->code > 12) return 0;
  bool flag80 = (e->flags & kEntryEngineField) != 0;
  FieldObject* o = values_.Get(field, sub, true, &status);
  uint16_t s = o ? o->state : 0;
  if ((s & kStateSet) && (s & kStateCalculated)) return 1;
  if (s & kStateLocked) return 0;
  if (flag80 && !((s & kStateSet) && (s & kStateEntered))) return 1;
  return 0;
}

uint16_t FormInstance::CheckFieldValueState(uint16_t field, uint16_t sub, StatusCode& status) {
  const FieldEntry* e = GetFieldEntry(status, field);
  if (status) return 0;
  if (!e) {
    status = kStatusNoFieldEntry;
    return 0;
  }
  const FieldObject* o = values_.Find(field, sub);
  uint16_t s = o ? o->state : 0;
  if (s & (kStateCalculated | kStateLocked)) return 0;
  if (s & (kStateEntered | kStateTransferred)) return 1;
  return (e->flags & kEntryEngineField) ? 0 : 1;
}

uint16_t FormInstance::CheckAttachedField(uint16_t field, uint16_t sub, StatusCode& status) {
  FieldObject* o = values_.Get(field, sub, true, &status);
  if (!o) return 1;
  if (o->attributes & kAttrNoted) return 0;
  if (!(o->attributes & kAttrEstimate)) return 1;
  if (o->state & kStateLocked) return 0;
  if (!(o->state & kStateEntered)) return 0;
  return FindChildAtField(status, field, sub) ? 0 : 1;
}

uint16_t FormInstance::HasValueInRun(StatusCode& status, uint16_t field, uint16_t sub, uint8_t kind) {
  status = LockDefinition();
  if (status) return 0;
  uint16_t n = definition_->FieldCount();
  uint16_t found = 0;
  for (uint16_t g = static_cast<uint16_t>(field + 1); g != 0 && g <= n; ++g) {
    const FieldEntry* e = definition_->Entry(g);
    if (!e || e->code != kind) break;
    const FieldObject* o = values_.Find(g, sub);
    if (o && o->IsSet()) {
      found = 1;
      break;
    }
  }
  UnlockDefinition();
  return found;
}

bool FormInstance::IsOptionSet(uint16_t field, uint16_t sub) const {
  const FieldObject* o = values_.Find(field, sub);
  return o && o->IsSet() && o->units != 0;
}

StatusCode FormInstance::FindOptionGroupHead(uint16_t field, uint16_t sub, uint8_t& kind, uint16_t& head,
                                             uint16_t& headSub) {
  head = 0;
  headSub = sub;
  kind = 0;
  StatusCode st = LockDefinition();
  if (st) return st;
  for (uint16_t g = static_cast<uint16_t>(field - 1); g >= 1 && g < field; --g) {
    const FieldEntry* e = definition_->Entry(g);
    if (!e) {
      st = kStatusNoFieldEntry;
      break;
    }
    if (e->code == kKindExclusiveHead || e->code == kKindCountingHead) {
      head = g;
      kind = e->code;
      break;
    }
  }
  UnlockDefinition();
  return st;
}

StatusCode FormInstance::ClearOtherOptions(uint16_t head, uint16_t kept, uint16_t sub, StoreOrigin) {
  StatusCode st = LockDefinition();
  if (st) return st;
  uint16_t n = definition_->FieldCount();
  for (uint16_t g = static_cast<uint16_t>(head + 1); g != 0 && g <= n && !st; ++g) {
    const FieldEntry* e = definition_->Entry(g);
    if (!e || e->code != kKindOption) break;
    if (g == kept) continue;
    if (IsOptionSet(g, sub)) st = values_.Store(g, sub, nullptr, StoreOrigin::Clear);
  }
  UnlockDefinition();
  return st;
}

StatusCode FormInstance::ClearOptionsAfter(uint16_t field, uint16_t sub, uint16_t stateMask, StoreOrigin) {
  StatusCode st = LockDefinition();
  if (st) return st;
  uint16_t n = definition_->FieldCount();
  for (uint16_t g = static_cast<uint16_t>(field + 1); g != 0 && g <= n && !st; ++g) {
    const FieldEntry* e = definition_->Entry(g);
    if (!e || e->code != kKindOption) break;
    const FieldObject* o = values_.Find(g, sub);
    if (o && (o->state & stateMask) == stateMask && !(o->state & kStateLocked)) {
      st = values_.Store(g, sub, nullptr, StoreOrigin::Clear);
    }
  }
  UnlockDefinition();
  return st;
}

uint16_t FormInstance::CountSetOptions(StatusCode& status, uint16_t head, uint16_t sub, uint16_t& notEnteredFlag) {
  notEnteredFlag = 0;
  status = LockDefinition();
  if (status) return 0;
  uint16_t n = definition_->FieldCount();
  uint16_t count = 0;
  for (uint16_t g = static_cast<uint16_t>(head + 1); g != 0 && g <= n; ++g) {
    const FieldEntry* e = definition_->Entry(g);
    if (!e) continue;
    if (e->code != kKindOption) break;
    if (IsOptionSet(g, sub)) {
      ++count;
      if (!(values_.Find(g, sub)->state & kStateEntered)) notEnteredFlag = 1;
    }
  }
  UnlockDefinition();
  return count;
}

StatusCode FormInstance::UpdateOptionGroup(uint16_t field, uint16_t sub, uint8_t changedKind, uint16_t newChoice,
                                           uint16_t& headOut, StoreOrigin origin) {
  headOut = 0;
  if (changedKind != kKindOption) return kStatusOk;
  uint8_t kind = 0;
  uint16_t head = 0, headSub = sub;
  StatusCode st = FindOptionGroupHead(field, sub, kind, head, headSub);
  if (st) return st;
  if (head == 0) return kStatusOk;
  headOut = head;
  const FieldObject* h = values_.Find(head, headSub);
  bool headHasValue = h && h->IsSet();
  // The head is stored with the option's origin; a head that is an engine
  // field takes the count as an engine store instead of refusing it.
  auto storeHead = [&](int64_t n) {
    StatusCode s2 = values_.StoreUnits(head, headSub, n, false, origin);
    if (s2 == kStatusStoreRefused) s2 = values_.StoreUnits(head, headSub, n, false, StoreOrigin::Engine);
    return s2;
  };
  if (newChoice == 0) {
    if (kind == kKindExclusiveHead && headHasValue && h->units != field - head) return kStatusOk;
    if (kind == kKindCountingHead && headHasValue) {
      uint16_t flag = 0;
      uint16_t n = CountSetOptions(st, head, sub, flag);
      if (st) return st;
      if (n) return storeHead(n);
    }
    return values_.Store(head, headSub, nullptr, StoreOrigin::Clear);
  }
  int64_t number;
  if (kind == kKindExclusiveHead) {
    st = ClearOtherOptions(head, field, sub, origin);
    if (st) return st;
    number = field - head;
  } else if (headHasValue) {
    uint16_t flag = 0;
    number = CountSetOptions(st, head, sub, flag);
    if (st) return st;
  } else {
    number = 1;
  }
  return storeHead(number);
}

uint16_t FormInstance::GetRepeatIndexFromText(StatusCode& status, uint16_t field, const char* text) const {
  const FieldEntry* e = GetFieldEntry(status, field);
  if (status || !e || e->group == kNoGroup || !text) return 0;
  const RepeatGroup* g = definition_->Group(e->group);
  if (!g) return 0;
  char c = g->baseChar;
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(std::atoi(text) - (c - '0') + 1);
  return static_cast<uint16_t>(text[0] - c + 1);
}

StatusCode FormInstance::GetRepeatIndexTextOfForm(uint16_t field, uint16_t occurrence, TextString& out,
                                                  const FormShape* definition) {
  out.Clear();
  if (!definition) return kStatusNoDefinition;
  if (occurrence == 0) return kStatusOk;
  StatusCode st = definition->LockTables();
  if (st) return st;
  const FieldEntry* e = definition->Entry(field);
  const RepeatGroup* g = e && e->group != kNoGroup ? definition->Group(e->group) : nullptr;
  char buf[16] = "";
  if (g) {
    char c = g->baseChar;
    if (c >= '0' && c <= '9') {
      std::snprintf(buf, sizeof buf, "%d", (c - '0') + occurrence - 1);
    } else {
      buf[0] = static_cast<char>(c + occurrence - 1);
      buf[1] = 0;
    }
  }
  definition->UnlockTables();
  return out.AppendText(buf);
}

StatusCode FormInstance::CheckValueLimits(const FieldObject& value, const FieldRule& rule) const {
  if (value.empty) return kStatusOk;
  const ValueTypeInfo* type = FindValueType(value.code, value.subKind);
  if (!type) return kStatusOk;
  switch (type->storage) {
    case Storage::Integer:
    case Storage::Amount:
    case Storage::Date:
    case Storage::MonthYear:
      if (value.units < type->min || value.units > type->max) return kStatusOutOfLimits;
      return CheckRuleLimits(value, rule);
    case Storage::Masked:
      if (value.code != kCodeSsn && value.code != kCodeEin) return kStatusOk;
      break;
    default:
      return kStatusOk;
  }
  // Masked values keep their bare digits.
  const char* digits = value.text.CStr();
  size_t n = 0;
  while (digits[n] >= '0' && digits[n] <= '9') ++n;
  if (n != 9 || digits[n] != 0) return kStatusBadIdNumber;
  bool ok = value.code == kCodeSsn ? IsValidSsnOrItin(digits) : IsValidEin(digits);
  if (!ok) return kStatusBadIdNumber;
  return kStatusOk;
}

StatusCode FormInstance::CheckRuleLimits(const FieldObject& value, const FieldRule& rule) {
  const TextString* limits[2] = {&rule.lower, &rule.upper};
  for (int side = 0; side < 2; ++side) {
    if (!limits[side]->Length()) continue;
    StatusCode st = kStatusOk;
    ValueRecord* limit = ValueRecord::Make(&st, value.code, value.subKind, limits[side]->CStr());
    if (!limit) return st;
    // A limit text the type does not read limits nothing.
    bool usable = !limit->IsEmpty();
    int64_t units = limit->Units();
    delete limit;
    if (!usable) continue;
    if (side == 0 ? value.units < units : value.units > units) return kStatusOutOfLimits;
  }
  return kStatusOk;
}

StatusCode FormInstance::CheckRequiredValue(const FieldRule& rule, const FieldObject& value) {
  if ((rule.flags & kRuleRequired) && !value.IsSet()) return kStatusRequiredEmpty;
  return kStatusOk;
}

StatusCode FormInstance::CheckExclusiveGroup(const FieldObject& value) {
  uint16_t head = 0, headSub = value.sub;
  uint8_t kind = 0;
  if (value.code == kKindExclusiveHead) {
    head = value.field;
    kind = kKindExclusiveHead;
  } else if (value.code == kKindOption) {
    StatusCode st = FindOptionGroupHead(value.field, value.sub, kind, head, headSub);
    if (st) return st;
  }
  if (head == 0 || kind != kKindExclusiveHead) return kStatusOk;
  StatusCode st = kStatusOk;
  uint16_t notEntered = 0;
  uint16_t n = CountSetOptions(st, head, value.sub, notEntered);
  if (st) return st;
  if (n > 1) return kStatusGroupConflict;
  return kStatusOk;
}

StatusCode FormInstance::ValidateFieldValue(FieldObject& value) {
  FieldRule rule;
  StatusCode st = definition_ ? definition_->FieldRuleOf(value.field, rule) : kStatusResNoText;
  // No rule (200) or an unreadable one: the type's own checks alone.
  if (st) rule = FieldRule();
  st = CheckValueLimits(value, rule);
  if (!st) st = CheckRequiredValue(rule, value);
  if (!st && definition_) st = CheckExclusiveGroup(value);
  if (!st && (value.attributes & kAttrEstimate) && definition_ && !(definition_->FormFlags() & kFormChildMayGo)) {
    value.attributes |= kAttrNoted;
    st = (value.state & kStateLocked) ? kStatusEstimateLocked : kStatusEstimate;
  }
  if (st) {
    if (DocumentAppHook* hook = Hook()) hook->OnFieldFailed(this, value.field, value.sub, nullptr, st);
  }
  return kStatusOk;
}

void FormInstance::ReportFieldAttributes(const FieldObject* value) {
  if (!value || !(value->attributes & (kAttrNoted | kAttrEstimate))) return;
  if (DocumentAppHook* hook = Hook()) hook->OnFieldAttributes(this, value->field, value->sub);
}

StatusCode FormInstance::GetEntryName(TextString& out) const {
  out.Clear();
  uint16_t label = definition_ ? definition_->LabelField() : 0;
  const FieldObject* o = label ? values_.Find(label, 0) : nullptr;
  if (!label) return GetQualifiedName(out, 0, 0);
  if (!o || !o->IsSet()) return kStatusOk;
  return o->FormatText(out, 1);
}

uint16_t FormInstance::QueryListed(StatusCode& status) const {
  status = kStatusOk;
  return attached_ && definition_ ? 1 : 0;
}

uint16_t FormInstance::QueryState(StatusCode& status) const {
  status = kStatusOk;
  return values_.CountSet() ? 1 : 0;
}

StatusCode TextStreamStatus(const StreamBase& stream) {
  StatusCode st = stream.GetError();
  if (st == kStatusEndOfFile) return kStatusOk;
  return st;
}

StatusCode FormInstance::WriteTextHeader(StreamBase& stream) const {
  stream << "[FORM]\n" << 0 << '\n' << "[VALUES]\n" << "[LINKS]\n" << 0 << '\n' << "[DATA]\n";
  return TextStreamStatus(stream);
}

StatusCode FormInstance::WriteText(StreamBase& stream) const {
  StatusCode st = WriteTextHeader(stream);
  if (st) return st;
  char name[9] = {};
  name_.ToText(name);
  stream << name << '\t' << static_cast<unsigned>(copy_) << '\n';
  TextString text;
  for (uint16_t i = 0; i < values_.SlotCount() && !st; ++i) {
    const FieldObject& o = values_.SlotAt(i);
    if (!o.IsSet()) continue;
    st = o.FormatText(text, 0);
    if (st) break;
    stream << static_cast<unsigned>(o.field) << '\t' << static_cast<unsigned>(o.sub) << '\t' << text.CStr() << '\n';
    st = TextStreamStatus(stream);
  }
  if (!st) {
    stream << "[END]\n";
    st = TextStreamStatus(stream);
  }
  return st;
}

uint16_t FormInstance::GetLabelFieldNumber() const {
  if (!definition_) return 0;
  uint16_t kind = definition_->FormKind();
  if (kind != 2 && !(kind == 4 && definition_->MaxCopies() != 1)) return 0;
  if (labelField_ == 0) labelField_ = definition_->LabelField();
  return labelField_;
}

StatusCode FormInstance::FormatDefaultCopyLabel(TextString& out) const {
  out.Clear();
  for (const char* t = kCopyLabelTemplate; *t; ++t) {
    StatusCode st;
    if (*t == kCopyLabelPlaceholder) {
      char number[8];
      std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(copy_));
      st = out.AppendText(number);
    } else {
      st = out.AppendChar(*t);
    }
    if (st) return st;
  }
  return kStatusOk;
}

StatusCode FormInstance::SetLabelFieldText(const char* text, uint16_t, bool keep) {
  uint16_t field = GetLabelFieldNumber();
  if (!field) return kStatusResMissing;
  const FieldEntry* entry = definition_->Entry(field);
  if (!entry) return kStatusNoFieldEntry;
  const FieldObject* now = values_.Find(field, 0);
  if (keep && now && now->IsSet()) return kStatusOk;
  StatusCode st = kStatusOk;
  ValueRecord* value = ValueRecord::Make(&st, entry->code, entry->subKind, text);
  if (!value) return st;
  st = values_.Store(field, 0, value, StoreOrigin::Engine);
  delete value;
  return st;
}

StatusCode FormInstance::SetDefaultCopyLabel(bool keep) {
  if (!GetLabelFieldNumber()) return kStatusOk;
  TextString label;
  StatusCode st = FormatDefaultCopyLabel(label);
  if (!st) st = SetLabelFieldText(label.CStr(), 0, keep);
  if (st == kStatusResMissing) st = kStatusOk;
  return st;
}

uint16_t FormInstance::IsDefaultCopyLabel(StatusCode& status, const FieldObject& value) const {
  status = kStatusOk;
  uint16_t field = GetLabelFieldNumber();
  if (!copy_ || !field || value.field != field || value.sub != 0) return 0;
  const FieldObject* now = values_.Find(field, 0);
  if (!now || !now->IsSet()) return 0;
  TextString current, label;
  status = now->FormatText(current, 0);
  if (!status) status = FormatDefaultCopyLabel(label);
  if (status) return 0;
  return std::strcmp(current.CStr(), label.CStr()) == 0 ? 1 : 0;
}

StatusCode FormInstance::GetCopyLabel(TextString& out) const {
  out.Clear();
  uint16_t field = GetLabelFieldNumber();
  const FieldObject* now = field ? values_.Find(field, 0) : nullptr;
  StatusCode st = kStatusOk;
  if (now && now->IsSet()) st = now->FormatText(out, 1);
  if (!st && out.Length() == 0) st = out.AppendText(kCopyLabelNone);
  return st;
}
