#include "document/FormDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FieldSearch.h"
#include "document/FormInstance.h"
#include "document/InstancePath.h"
#include "document/LinkedFormDocument.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"

namespace {

constexpr uint32_t kLibraryNotInFile = 0x800;

bool ById(const FormInstance* a, const FormInstance* b) { return a->GetInstanceId() < b->GetInstanceId(); }

// Order of (name, copy) against an instance: -1, 0, 1.
int CompareKey(const FormInstance* item, const NameKey& name, uint16_t copy) {
  int c = item->GetNameKey()->Compare(name);
  if (c) return c < 0 ? -1 : 1;
  if (item->GetCopyNumber() != copy) return item->GetCopyNumber() < copy ? -1 : 1;
  return 0;
}

}  // namespace

FormDocument::FormDocument(StatusCode* status, DocumentFile* file, const char* libraryName) : file_(file) {
  if (*status) return;
  StatusCode st = libraryName_.AssignText(libraryName);
  if (st) {
    *status = st;
    return;
  }
  ResourceCatalog* root = file_ ? file_->GetResourceRoot() : nullptr;
  library_ = root ? root->FindLibrary(libraryName) : nullptr;
  if (!library_) {
    *status = kStatusNoLibrary;
    return;
  }
  TakeOptionsFromLibrary();
  if (!(library_->LibraryFlags() & kLibraryNotInFile)) {
    st = file_->AddReturn(this);
    if (st) {
      *status = st;
      return;
    }
    inFile_ = true;
  }
  *status = PostEvent(kEventReturnMade, EventContext::Empty());
}

FormDocument::FormDocument(StatusCode* status, DocumentFile* file, FormCatalog* library, LibraryTag)
    : file_(file) {
  if (*status) return;
  if (!library) {
    *status = kStatusNoLibrary;
    return;
  }
  if (!file_) {
    *status = kStatusNoDocumentFile;
    return;
  }
  StatusCode st = libraryName_.AssignObject(library->LibraryName());
  if (st) {
    *status = st;
    return;
  }
  library_ = library;
  TakeOptionsFromLibrary();
  st = file_->AddReturn(this);
  if (st) {
    *status = st;
    return;
  }
  inFile_ = true;
  *status = PostEvent(kEventReturnMade, EventContext::Empty());
}

FormDocument::FormDocument(StatusCode* status, DocumentFile* file, EmptyTag) : file_(file) {
  if (*status) return;
  *status = PostEvent(kEventReturnMade, EventContext::Empty());
}

namespace {

FormDocument* KeepIfMade(StatusCode* status, FormDocument* made) {
  if (!made) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  if (*status) {
    delete made;
    return nullptr;
  }
  return made;
}

}  // namespace

FormDocument* FormDocument::FormDocumentOfLibrary(StatusCode* status, DocumentFile* file, FormCatalog* library) {
  if (*status) return nullptr;
  return KeepIfMade(status, new FormDocument(status, file, library, LibraryTag()));
}

FormDocument* FormDocument::FormDocumentEmpty(StatusCode* status, DocumentFile* file) {
  if (*status) return nullptr;
  return KeepIfMade(status, new FormDocument(status, file, EmptyTag()));
}

FormDocument::~FormDocument() {
  closing_ = true;
  if (link_) link_->ForgetOwner();
  if (file_ && !file_->IsClosing()) PostEvent(kEventReturnClosing, EventContext::Empty());
  while (!instances_.empty()) {
    FormInstance* last = instances_.back();
    StatusCode st = kStatusOk;
    last->Remove(st);
    if (!instances_.empty() && instances_.back() == last) instances_.pop_back();
  }
  byId_.clear();
  if (file_ && inFile_) file_->RemoveReturn(this);
  if (DocumentSet* set = GetDocumentSet()) set->Dispatcher().DropSource(this);
}

int16_t FormDocument::Compare(const RootObject* other) const {
  const FormDocument* o = static_cast<const FormDocument*>(other);
  int c = std::strcmp(libraryName_.Text(), o->GetName().Text());
  return static_cast<int16_t>(c < 0 ? -1 : c > 0 ? 1 : 0);
}

DocumentSet* FormDocument::GetDocumentSet() const { return file_ ? file_->GetDocumentSet() : nullptr; }

size_t FormDocument::LowerBound(const FormInstance* instance) const {
  auto it = std::lower_bound(instances_.begin(), instances_.end(), instance,
                             [](const FormInstance* a, const FormInstance* b) { return a->Compare(b) < 0; });
  return static_cast<size_t>(it - instances_.begin());
}

FormInstance* FormDocument::FindInstance(const NameKey& name, uint16_t copy) const {
  size_t lo = 0, hi = instances_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (CompareKey(instances_[mid], name, copy) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < instances_.size() && CompareKey(instances_[lo], name, copy) == 0) return instances_[lo];
  return nullptr;
}

FormInstance* FormDocument::FindInstanceOfForm(const FormShape* definition, uint16_t copy) const {
  return definition ? FindInstance(definition->FormName(), copy) : nullptr;
}

FormInstance* FormDocument::FindFirstOfForm(const NameKey& name) const {
  for (FormInstance* i : instances_) {
    if (*i->GetNameKey() == name) return i;
  }
  return nullptr;
}

FormInstance* FormDocument::FindInstanceUnder(const NameKey& name, const FormInstance* parent) const {
  for (FormInstance* i : instances_) {
    if (*i->GetNameKey() == name && (!parent || i->GetParent() == parent)) return i;
  }
  return nullptr;
}

uint16_t FormDocument::CountCopies(const NameKey& name) const {
  uint16_t highest = 0, count = 0;
  for (FormInstance* i : instances_) {
    if (*i->GetNameKey() != name) continue;
    ++count;
    if (i->GetCopyNumber() > highest) highest = i->GetCopyNumber();
  }
  return highest ? highest : count;
}

uint16_t FormDocument::CountCopiesOfForm(const FormShape* definition) const {
  return definition ? CountCopies(definition->FormName()) : 0;
}

FormInstance* FormDocument::FindInstanceById(uint32_t id) const {
  size_t lo = 0, hi = byId_.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (byId_[mid]->GetInstanceId() < id) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < byId_.size() && byId_[lo]->GetInstanceId() == id ? byId_[lo] : nullptr;
}

StatusCode FormDocument::AddInstance(FormInstance* instance) {
  instances_.insert(instances_.begin() + static_cast<ptrdiff_t>(LowerBound(instance)), instance);
  auto it = std::lower_bound(byId_.begin(), byId_.end(), instance, ById);
  byId_.insert(it, instance);
  modified_ = true;
  return kStatusOk;
}

StatusCode FormDocument::RemoveInstance(FormInstance* instance) {
  if (current_ == instance) current_ = nullptr;
  auto a = std::find(byId_.begin(), byId_.end(), instance);
  if (a != byId_.end()) byId_.erase(a);
  auto b = std::find(instances_.begin(), instances_.end(), instance);
  if (b != instances_.end()) instances_.erase(b);
  if (!IsClosing()) OnInstanceRemoved(instance);
  return kStatusOk;
}

bool FormDocument::IsClosing() const { return closing_ || (file_ && file_->IsClosing()); }

StatusCode FormDocument::GetCurrentPosition(FormInstance** instance, uint16_t* field, uint16_t* sub) const {
  if (field) *field = 0;
  if (sub) *sub = 0;
  StatusCode st = kStatusOk;
  if (!current_) {
    st = kStatusNoPosition;
  } else if (field || sub) {
    uint16_t f = 0, s = 0;
    st = current_->GetPosition(f, s);
    if (field) *field = f;
    if (sub) *sub = s;
  }
  if (instance) *instance = current_;
  return st;
}

const ComponentList& FormDocument::GetComponentList() const {
  return LinkedFormDocument::Resolve(const_cast<FormDocument*>(this))->components_;
}

bool FormDocument::HasFileInstances() const {
  for (FormInstance* i : instances_) {
    if (i->IsFileHeld()) return true;
  }
  return false;
}

StatusCode FormDocument::DropFileInstances() {
  for (size_t k = instances_.size(); k-- > 0;) {
    if (k >= instances_.size()) continue;
    FormInstance* i = instances_[k];
    if (!i->IsFileHeld()) continue;
    StatusCode st = kStatusOk;
    i->Remove(st);
    if (st) return st;
  }
  return kStatusOk;
}

void FormDocument::TakeOptionsFromLibrary() {
  options_ = static_cast<uint16_t>(options_ & ~(kReturnOption1 | kReturnOption2 | kReturnOption8));
  if (!library_) return;
  uint32_t f = library_->LibraryFlags();
  if (f & 0x10000) options_ |= kReturnOption1;
  if (f & 0x20000) options_ |= kReturnOption2;
  if (f & 0x40000) options_ |= kReturnOption8;
}

StatusCode FormDocument::SetLibraryName(const char* name) {
  StatusCode st = libraryName_.AssignText(name);
  if (st) return st;
  current_ = nullptr;
  ResourceCatalog* root = file_ ? file_->GetResourceRoot() : nullptr;
  library_ = root ? root->FindLibrary(name) : nullptr;
  if (!library_) return kStatusUnknownLibrary;
  TakeOptionsFromLibrary();
  if (inFile_) return kStatusOk;
  st = file_->AddReturn(this);
  if (!st) inFile_ = true;
  return st;
}

StatusCode FormDocument::SetFormLibrary(FormCatalog* library) {
  if (!library) return kStatusUnknownLibrary;
  return SetLibraryName(library->LibraryName().CStr());
}

StatusCode FormDocument::Load(uint32_t stamp, uint16_t a, uint16_t b, uint16_t c) {
  ResourceCatalog* root = file_ ? file_->GetResourceRoot() : nullptr;
  stale_ = !(stamp != 0 && root && stamp == root->Stamp());
  if (stale_) stamp = 0;
  return LoadReturn(stamp, a, b, c);
}

StatusCode FormDocument::LoadReturn(uint32_t, uint16_t, uint16_t, uint16_t) {
  if (!file_) return kStatusNoDocumentFile;
  return file_->ReadDocument(libraryName_.CStr());
}

StatusCode FormDocument::ResetReturn() {
  StatusCode st = DropFileInstances();
  if (st) return st;
  incomplete_ = false;
  stale_ = true;
  return kStatusOk;
}

StatusCode FormDocument::SaveReturn() {
  if (!file_) return kStatusNoDocumentFile;
  return file_->SaveReturn(this);
}

uint16_t FormDocument::HasChanges(uint16_t what) const { return (what & 1) && modified_ ? 1 : 0; }

uint16_t FormDocument::CheckState(uint16_t fileMode) const {
  if (fileMode == 13) return stale_ ? 0 : HasChanges(1);
  return QueryStatus() == 1 ? 0 : 1;
}

LinkedFormDocument* FormDocument::FindLinkedReturn(const char* library) const {
  if (!link_ || !library) return link_;
  return std::strcmp(link_->GetName().CStr(), library) == 0 ? link_ : nullptr;
}

FormInstance* FormDocument::CreateInstanceOf(StatusCode* status, FormShape* definition, uint16_t copy,
                                             FormInstance* parent) {
  if (*status) return nullptr;
  FormInstance* i = new FormInstance(this);
  if (!i) {
    *status = kStatusNoMemory;
    return nullptr;
  }
  NameKey name(kInstanceUnsetName);
  StatusCode st = i->Attach(parent, definition, definition ? definition->FormName() : name, copy);
  if (st) {
    StatusCode ds = kStatusOk;
    i->Remove(ds);
    *status = st;
    return nullptr;
  }
  return i;
}

FormInstance* FormDocument::CreateInstance(StatusCode* status, const NameKey& name, uint16_t copy,
                                           FormInstance* parent) {
  if (*status) return nullptr;
  FormShape* def = library_ ? library_->FindForm(name) : nullptr;
  if (!def) {
    *status = kStatusNoDefinition;
    return nullptr;
  }
  return CreateInstanceOf(status, def, copy, parent);
}

StatusCode FormDocument::OpenMainForm(FormInstance** instance, uint16_t* field, uint16_t* sub) {
  if (field) *field = 0;
  if (sub) *sub = 0;
  if (instance) *instance = nullptr;
  if (!library_) return kStatusNoLibrary;
  NameKey main;
  StatusCode st = library_->MainFormName(main);
  if (st) return st;
  if (main == NameKey(kNoMainFormName)) return kStatusNoMainForm;
  FormInstance* i = FindInstance(main, 0);
  if (!i) {
    i = CreateInstance(&st, main, 0);
    if (!i) return st;
  }
  if (instance) *instance = i;
  FieldSearch search(i, nullptr);
  uint16_t found = 0, f = 0, s = 0, head = 0, group = 0;
  st = search.FindFirst(found, f, s, head, group);
  if (!st && found) {
    if (field) *field = f;
    if (sub) *sub = s;
  }
  return st;
}

const void* FormDocument::SourceFor(uint16_t code) const {
  return ClassOfEvent(code) == EventClass::Return ? this : nullptr;
}

StatusCode FormDocument::PostEvent(uint16_t code, const EventContext& context) {
  DocumentSet* set = GetDocumentSet();
  EventRecord r;
  r.set = set;
  r.file = file_;
  r.document = this;
  switch (code) {
    case kEventReturnMade:
    case kEventReturnClosing:
    case kEventReturn34:
    case kEventReturn35:
    case kEventForm81:
      break;
    case kEventForm83:
      r.value = GetEventValue();
      break;
    case kEventInstance:
    case kEventForm82:
    case kEventForm84:
      if (!context.target) return kStatusEventNeedsTarget;
      r.instance = static_cast<FormInstance*>(context.target);
      break;
    default:
      return kStatusBadEventCode;
  }
  if (!set) return kStatusOk;
  ModelEvent e(code, r);
  if (code == kEventForm82 || code == kEventForm84) e.SetFormName(*r.instance->GetNameKey());
  return set->DispatchEvent(e, nullptr, context.value);
}

namespace {
bool ReturnLevelCode(uint16_t code) {
  EventClass c = ClassOfEvent(code);
  return c == EventClass::Return || c == EventClass::Instance;
}
}  // namespace

StatusCode FormDocument::AddListener(uint16_t code, ModelListener* listener) {
  if (!ReturnLevelCode(code)) return kStatusBadListenerCode;
  DocumentSet* set = GetDocumentSet();
  if (!set) return kStatusNoDocumentFile;
  StatusCode st = set->AddListenerFor(code, SourceFor(code), listener);
  if (st) return st;
  if (IsClosingBound(code)) st = set->AddListenerFor(kEventReturnClosing, this, listener);
  if (!st && IsUpward(code) && !file_->HasListener(code, listener)) st = file_->AddListener(code, listener);
  return st;
}

StatusCode FormDocument::RemoveListener(uint16_t code, ModelListener* listener) {
  if (!ReturnLevelCode(code)) return kStatusBadListenerCode;
  DocumentSet* set = GetDocumentSet();
  if (!set) return kStatusNoDocumentFile;
  StatusCode st = set->RemoveListenerFor(code, SourceFor(code), listener);
  if (st) return st;
  if (IsClosingBound(code)) {
    st = set->RemoveListenerFor(kEventReturnClosing, this, listener);
  } else if (IsUpward(code) && file_->HasListener(code, listener)) {
    st = file_->RemoveListener(code, listener);
  }
  return st;
}

bool FormDocument::HasListener(uint16_t code, ModelListener* listener) const {
  DocumentSet* set = GetDocumentSet();
  if (!set || !ReturnLevelCode(code)) return false;
  return set->HasListenerFor(code, SourceFor(code), listener);
}

StatusCode FormDocument::BuildInstancePath(TextString& out, const NameKey& form, const std::vector<uint16_t>& copies,
                                           bool skipInner) const {
  FormShape* def = library_ ? library_->FindForm(form) : nullptr;
  size_t n = copies.size();
  StatusCode st = kStatusOk;
  // A chain of parents is at most as long as the library has forms.
  for (uint16_t guard = 0; def && !st && guard <= library_->MemberCount(); ++guard) {
    bool repeats = PathLevelRepeats(def);
    if (skipInner) {
      if (repeats) skipInner = false;
    } else {
      char name[9] = {};
      def->FormName().ToText(name);
      TextString part;
      st = part.AssignText(name);
      if (!st && repeats && n > 0) {
        --n;
        char number[8];
        std::snprintf(number, sizeof number, "%c%u", kPathCopyMark, static_cast<unsigned>(copies[n]));
        st = part.AppendText(number);
      }
      if (!st && out.Length()) st = part.AppendChar(kPathSeparator);
      if (!st) st = out.InsertString(part, 0);
    }
    if (def->FormKind() != 4) break;
    def = library_->FindForm(def->ParentForm());
  }
  return st;
}

StatusCode FormDocument::FindOrCreateByPath(FormInstance** instance, const NameKey& form,
                                            const std::vector<uint16_t>& copies, bool noCreate) {
  *instance = nullptr;
  TextString text;
  StatusCode st = BuildInstancePath(text, form, copies, false);
  if (st) return st;
  InstancePath path(&st, this, text.CStr());
  if (st) return st;
  *instance = path.Find(st);
  if (!st && !noCreate && !*instance) *instance = path.Create(st);
  return st;
}

namespace {

const char* const kTextBegin = "[RETURN]";
const char* const kTextInstances = "[INSTANCES]";
const char* const kTextEnd = "[END]";

}  // namespace

StatusCode FormDocument::WriteTextHeader(StreamBase& stream, uint16_t mode, uint16_t a, bool flag, uint16_t,
                                         uint16_t b) {
  stream << libraryName_.CStr() << '\n' << static_cast<unsigned>(mode) << '\n' << static_cast<unsigned>(a) << '\n'
         << static_cast<unsigned>(flag ? 1 : 0) << '\n' << static_cast<unsigned>(b) << '\n';
  return TextStreamStatus(stream);
}

StatusCode FormDocument::WriteText(StreamBase& stream, uint16_t a, bool flag, uint16_t b) {
  StatusCode st = WriteTextHeader(stream, flag ? 2 : 1, a, flag, 0, b);
  stream << kTextBegin << '\n' << 0 << '\n' << kTextInstances << '\n';
  if (!st) {
    for (FormInstance* i : instances_) {
      if (!i->IsWrittenAsText()) continue;
      stream << static_cast<unsigned long>(i->GetInstanceId()) << '\n';
      st = TextStreamStatus(stream);
      if (!st) st = i->WriteText(stream);
      if (st) break;
    }
  }
  if (!st) {
    stream << kTextEnd << '\n';
    st = TextStreamStatus(stream);
  }
  stream.Refill();
  if (!st) st = TextStreamStatus(stream);
  return st;
}

StatusCode FormDocument::GetFormCode(TextString& out) const {
  out.Clear();
  if (!library_) return kStatusNoFormCode;
  StatusCode st = library_->DescriptorText(9, out);
  if (st || out.Text()[0] == 0) {
    out.Clear();
    return kStatusNoFormCode;
  }
  return kStatusOk;
}
