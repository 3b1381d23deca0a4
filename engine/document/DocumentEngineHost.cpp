/*
 * Stands between the open documents and the calculation engine, giving documents and their form
 * instances numeric ids and translating values, rows and origins both ways. A store or attach
 * notice first makes sure the document and instance are tracked, then goes to the engine under the
 * id; the engine reads and writes back through the same ids. The slots, the pointer-to-id maps and
 * the ordered child and per-form lists describe one state and have to change together. Form
 * indexes are positions in the engine's library, so they are rebuilt when the engine or library
 * name changes, while ids stay.
 */
#include "engine/document/DocumentEngineHost.h"

#include <algorithm>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/LinkedFormDocument.h"
#include "document/ResourceForms.h"
#include "engine/calc/CalcCompiler.h"
#include "resources/FormDefinition.h"

namespace {
// Carry is told as Transfer and Detail as Import. OnValueStored drops Load before asking, so the
// fallback at the end is not reached from there.
HostOrigin HostOriginOf(StoreOrigin origin) {
  switch (origin) {
    case StoreOrigin::User: return HostOrigin::User;
    case StoreOrigin::Engine: return HostOrigin::Engine;
    case StoreOrigin::Transfer: return HostOrigin::Transfer;
    case StoreOrigin::Carry: return HostOrigin::Transfer;
    case StoreOrigin::Detail: return HostOrigin::Import;
    case StoreOrigin::Clear: return HostOrigin::Clear;
    case StoreOrigin::Load: break;
  }
  return HostOrigin::Engine;  // loading stores tell nothing
}
// The engine counts a table line's rows from 0; the value store numbers the
// rows of a field in a repeat group from 1 (a single field is sub 0).
uint16_t StoreSub(const FormInstance* i, uint16_t field, uint16_t sub) {
  // Row 0 of a group field becomes sub 1, row 2 becomes sub 3. Without a shape or entry the number
  // passes unchanged.
  const FormShape* shape = i->GetDefinition();
  const FieldEntry* e = shape ? shape->Entry(field) : nullptr;
  return e && e->group != kNoGroup ? static_cast<uint16_t>(sub + 1) : sub;
}

// Reverses StoreSub, using its answer for sub 0 as the test: it is 1 just when the field is in a
// repeat group. Stored row 3 becomes 2; a 0 is kept, since subtracting would wrap it to 65535.
uint16_t EngineSub(const FormInstance* i, uint16_t field, uint16_t sub) {
  return StoreSub(i, field, 0) == 1 && sub > 0 ? static_cast<uint16_t>(sub - 1) : sub;
}
}  // namespace

DocumentEngineHost::DocumentEngineHost(DocumentSet* set) : set_(set) {
  if (set_) {
    set_->AddListener(kEventReturnClosing, this);
    set_->AddListener(kEventFileClosing, this);
    set_->AddListener(kEventAfterReturnRead, this);
  }
}

DocumentEngineHost::~DocumentEngineHost() {
  if (set_) set_->DropListener(this);
}

void DocumentEngineHost::SetEngine(FormEngine* engine) {
  engine_ = engine;
  // With a null engine this empties the per-form lists and sets the indexes to 0xFFFF, but
  // instances keep their ids for a later engine.
  Reindex();
}

void DocumentEngineHost::SetLibraryName(const char* name) {
  library_ = name ? name : "";
  Reindex();
}

// Finds the form by name within the part of the engine's library that applies to the instance's
// document. 0xFFFF means no match and lies outside the per-form lists, so callers filter it with a
// plain size check.
uint16_t DocumentEngineHost::FormIndexOf(const FormInstance* instance) const {
  const FormShape* definition = instance->GetDefinition();
  if (!engine_ || !definition) return 0xFFFF;
  const CalcLibrary& lib = engine_->Library();
  const FormDocument* d = instance->GetDocument();
  const char* library = d ? d->GetName().Text() : nullptr;
  // Forms of the linked library (linkedFirst on) are the linked returns'
  // own; the forms before them belong to the calculations' library.
  size_t first = 0, end = lib.forms.size();
  const bool linked = lib.linkedFirst != kCalcNone && !lib.linkedLibrary.empty();
  if (linked && library && lib.linkedLibrary == library) {
    first = lib.linkedFirst;
  } else {
    // An empty library_ accepts a document of any name; otherwise the names must agree.
    if (!library_.empty() && (!library || library_ != library)) return 0xFFFF;
    // With 8 forms and linkedFirst 5, a linked document searches 5 to 7 and others 0 to 4, so a
    // form name present in both parts resolves to the right one.
    if (linked) end = std::min<size_t>(end, lib.linkedFirst);
  }
  char name[NameKey::kSize + 1];
  definition->FormName().ToText(name);
  for (size_t f = first; f < end; ++f)
    if (lib.forms[f].name == name) return static_cast<uint16_t>(f);
  return 0xFFFF;
}

// Inserts before the first instance that compares greater, so equals keep their order of arrival.
// The new id and those already listed need a filled slot, because the comparison goes through
// slots_.
void DocumentEngineHost::InsertOrdered(std::vector<InstanceId>& list, InstanceId id) const {
  const FormInstance* mine = slots_[id].instance;
  auto at = std::find_if(list.begin(), list.end(),
                         [&](InstanceId other) { return slots_[other].instance->Compare(mine) > 0; });
  list.insert(at, id);
}

void DocumentEngineHost::Reindex() {
  const size_t forms = engine_ ? engine_->Library().forms.size() : 0;
  for (ReturnRec& r : returns_) {
    // A dropped return keeps its place with a null document and gets no lists.
    r.byForm.assign(r.document ? forms : 0, {});
  }
  for (InstanceId id = 0; id < slots_.size(); ++id) {
    Slot& s = slots_[id];
    if (!s.instance) continue;
    s.form = FormIndexOf(s.instance);
    // Child lists are left alone here: they depend on the parent, not on the library.
    if (s.form < forms) InsertOrdered(returns_[s.ret].byForm[s.form], id);
  }
}

// Safe to repeat: a known document gives back its id. New ids come from the size of returns_,
// which does not shrink on a drop, so a return id is not given out twice.
ReturnId DocumentEngineHost::AddReturn(FormDocument* document) {
  if (!document) return kNoInstance;
  auto known = returnIds_.find(document);
  if (known != returnIds_.end()) return known->second;
  const ReturnId ret = static_cast<ReturnId>(returns_.size());
  ReturnRec rec;
  rec.document = document;
  rec.byForm.resize(engine_ ? engine_->Library().forms.size() : 0);
  returns_.push_back(std::move(rec));
  live_.push_back(ret);
  // The id must be on record before the loop, because Track looks the document up and refuses
  // instances of an unknown one.
  returnIds_[document] = ret;
  for (FormInstance* i : document->GetInstanceList())
    if (i->IsAttached()) Track(i);
  return ret;
}

// Returns the existing id or makes one, without telling the engine; callers do that. Fails with
// kNoInstance if the document, or the parent's, has no id.
InstanceId DocumentEngineHost::Track(FormInstance* instance) {
  auto known = ids_.find(instance);
  if (known != ids_.end()) return known->second;
  const ReturnId ret = ReturnIdOf(instance->GetDocument());
  if (ret == kNoInstance) return kNoInstance;
  InstanceId parent = kNoInstance;
  if (FormInstance* p = instance->GetParent()) {
    // The parent goes first, up to the root, so its slot exists when this instance is put in its
    // child list.
    parent = Track(p);
    if (parent == kNoInstance) return kNoInstance;
  }
  InstanceId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = static_cast<InstanceId>(slots_.size());
    slots_.emplace_back();
  }
  // The reference is taken only now, since the recursive call and emplace_back can both move the
  // slots in memory.
  Slot& s = slots_[id];
  s.instance = instance;
  s.ret = ret;
  s.parent = parent;
  s.children.clear();
  s.form = FormIndexOf(instance);
  ids_[instance] = id;
  if (parent != kNoInstance) InsertOrdered(slots_[parent].children, id);
  std::vector<std::vector<InstanceId>>& byForm = returns_[ret].byForm;
  // An instance whose form the engine does not know still has an id and a place among its parent's
  // children, but is in no form list.
  if (s.form < byForm.size()) InsertOrdered(byForm[s.form], id);
  return id;
}

// Expects the children to be gone already: their slots would otherwise keep a parent id that can
// be reused for another instance.
void DocumentEngineHost::Untrack(InstanceId id) {
  Slot& s = slots_[id];
  auto drop = [id](std::vector<InstanceId>& list) {
    auto at = std::find(list.begin(), list.end(), id);
    if (at != list.end()) list.erase(at);
  };
  if (s.parent != kNoInstance) drop(slots_[s.parent].children);
  std::vector<std::vector<InstanceId>>& byForm = returns_[s.ret].byForm;
  if (s.form < byForm.size()) drop(byForm[s.form]);
  // The map entry is erased while the slot still holds its key; after the reset the pointer is
  // lost.
  ids_.erase(s.instance);
  s = Slot();
  free_.push_back(id);
}

// Each recursive call ends in Untrack, which takes the child out of this list, so the loop shrinks
// it to empty.
void DocumentEngineHost::LeaveEngine(InstanceId id) {
  // Children leave first, the last first, as the document detaches them.
  while (!slots_[id].children.empty()) LeaveEngine(slots_[id].children.back());
  // The engine is told while the slot is still filled, so questions it asks about this id can be
  // answered. Only afterwards may the id be reused.
  if (engine_) engine_->OnInstanceDetaching(id);
  Untrack(id);
}

void DocumentEngineHost::DropReturn(FormDocument* document) {
  const ReturnId ret = ReturnIdOf(document);
  if (ret == kNoInstance) return;
  // Only roots are picked, since LeaveEngine takes their descendants along. The test precedes the
  // decrement, so slot 0 is visited and the unsigned counter stops there.
  for (InstanceId id = static_cast<InstanceId>(slots_.size()); id-- > 0;)
    if (slots_[id].instance && slots_[id].ret == ret && slots_[id].parent == kNoInstance) LeaveEngine(id);
  if (engine_) engine_->DeactivateReturn(ret);
  returnIds_.erase(document);
  live_.erase(std::remove(live_.begin(), live_.end(), ret), live_.end());
  // The record is emptied, not erased, because later return ids are positions in this vector.
  returns_[ret] = ReturnRec();
}

void DocumentEngineHost::SyncFile(DocumentFile* file) {
  if (!file) return;
  for (FormDocument* d : file->GetReturnList()) {
    // A return not yet added is passed over; AddReturn tracks its attached instances when it is
    // first used.
    if (ReturnIdOf(d) == kNoInstance) continue;
    for (FormInstance* i : d->GetInstanceList()) {
      if (!i->IsAttached() || IdOf(i) != kNoInstance) continue;
      const InstanceId id = Track(i);
      if (id != kNoInstance && engine_) engine_->OnInstanceAttached(id);
    }
  }
}

int DocumentEngineHost::ActivateReturn(FormDocument* document) {
  const ReturnId ret = AddReturn(document);
  if (ret == kNoInstance || !engine_) return 0;
  return engine_->ActivateReturn(ret);
}

void DocumentEngineHost::DeactivateReturn(FormDocument* document) {
  if (!engine_) return;
  // A null document reaches the engine as kNoInstance, whereas a document without an id below does
  // nothing.
  if (!document) {
    engine_->DeactivateReturn(kNoInstance);
    return;
  }
  const ReturnId ret = ReturnIdOf(document);
  if (ret != kNoInstance) engine_->DeactivateReturn(ret);
}

ReturnId DocumentEngineHost::ReturnIdOf(const FormDocument* document) const {
  auto it = returnIds_.find(document);
  return it == returnIds_.end() ? kNoInstance : it->second;
}

FormDocument* DocumentEngineHost::DocumentOf(ReturnId ret) const {
  return ret < returns_.size() ? returns_[ret].document : nullptr;
}

InstanceId DocumentEngineHost::IdOf(const FormInstance* instance) const {
  auto it = ids_.find(instance);
  return it == ids_.end() ? kNoInstance : it->second;
}

FormInstance* DocumentEngineHost::InstanceOf(InstanceId id) const {
  return id < slots_.size() ? slots_[id].instance : nullptr;
}

void DocumentEngineHost::OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin) {
  // Engine stores are the calculation's own results, and passing them back would feed it its own
  // output. quiet_ does the same for StoreLinked, whose Transfer origin would get through this
  // test.
  if (quiet_ || origin == StoreOrigin::Engine || origin == StoreOrigin::Load || !instance->IsAttached()) return;
  AddReturn(instance->GetDocument());
  const InstanceId id = Track(instance);
  if (id != kNoInstance && engine_) engine_->OnValueStored(id, field, EngineSub(instance, field, sub), HostOriginOf(origin));
}

void DocumentEngineHost::OnInstanceAttached(FormInstance* instance) {
  // Adding the return may already track this instance along with the rest; Track then just returns
  // its id, and the engine still hears of the attachment.
  AddReturn(instance->GetDocument());
  const InstanceId id = Track(instance);
  if (id != kNoInstance && engine_) engine_->OnInstanceAttached(id);
}

void DocumentEngineHost::OnInstanceDetaching(FormInstance* instance) {
  const InstanceId id = IdOf(instance);
  if (id != kNoInstance) LeaveEngine(id);
}

StatusCode DocumentEngineHost::OnModelEvent(const ModelEvent& event, const void*, uint32_t) {
  const EventRecord& r = event.Record();
  switch (event.Code()) {
    case kEventReturnClosing:
      // DropReturn ignores a document without an id, so a return closed on its own and then again
      // with its file is harmless.
      DropReturn(r.document);
      break;
    case kEventFileClosing:
      if (r.file)
        for (FormDocument* d : r.file->GetReturnList()) DropReturn(d);
      break;
    case kEventAfterReturnRead:
      SyncFile(r.file);
      break;
    default:
      break;
  }
  return kStatusOk;
}

uint16_t DocumentEngineHost::FormOf(InstanceId id) const {
  return id < slots_.size() && slots_[id].instance ? slots_[id].form : 0xFFFF;
}

ReturnId DocumentEngineHost::ReturnOf(InstanceId id) const {
  return id < slots_.size() ? slots_[id].ret : kNoInstance;
}

InstanceId DocumentEngineHost::ParentOf(InstanceId id) const {
  return id < slots_.size() ? slots_[id].parent : kNoInstance;
}

uint16_t DocumentEngineHost::AttachedField(InstanceId id) const {
  const FormInstance* i = InstanceOf(id);
  return i ? i->GetParentField() : 0;
}

// The span borrows the list's storage: tracking, untracking or Reindex can invalidate it, so don't
// hold it across those.
InstanceSpan DocumentEngineHost::InstancesOf(ReturnId ret, uint16_t form) const {
  if (ret >= returns_.size() || form >= returns_[ret].byForm.size()) return {};
  const std::vector<InstanceId>& v = returns_[ret].byForm[form];
  return {v.data(), v.size()};
}

InstanceSpan DocumentEngineHost::ChildrenOf(InstanceId id) const {
  if (id >= slots_.size()) return {};
  return {slots_[id].children.data(), slots_[id].children.size()};
}

InstanceId DocumentEngineHost::MainOf(ReturnId ret) const {
  if (!engine_) return kNoInstance;
  // The first in the list is the lowest by Compare, should a return have several main forms.
  const InstanceSpan span = InstancesOf(ret, engine_->Library().mainForm);
  return span.count ? span.ids[0] : kNoInstance;
}

bool DocumentEngineHost::Read(InstanceId id, uint16_t field, uint16_t sub, HostValue* out) const {
  const FormInstance* i = InstanceOf(id);
  // Sub 0xFFFF is refused up front, because the step to a stored row would wrap it to 0.
  const FieldObject* o = i && sub != 0xFFFF ? i->Values().Find(field, StoreSub(i, field, sub)) : nullptr;
  if (!o) return false;
  // A textual value reads as 0 units but keeps its set bit, which tells it from a blank.
  out->units = o->IsSet() && !o->textual ? o->units : 0;
  // The bits are masked, not translated, so the kHost flags must have the same values as the
  // store's state bits.
  out->state = static_cast<uint16_t>(o->state & (kHostSet | kHostEntered | kHostTransferred | kHostLocked |
                                                 kHostCalculated | kHostOverrideSwitch));
  // A blank holds nothing of the user's: a default or calculation may fill it.
  if (!o->IsSet()) out->state &= static_cast<uint16_t>(~(kHostSet | kHostEntered | kHostTransferred));
  return true;
}

// The Engine origin is what keeps this store's notice from coming back through OnValueStored.
void DocumentEngineHost::StoreCalculated(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) {
  if (FormInstance* i = InstanceOf(id))
    i->StoreValue(field, StoreSub(i, field, sub), value.units, !value.IsSet(), StoreOrigin::Engine);
}

void DocumentEngineHost::StoreLinked(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) {
  FormInstance* i = InstanceOf(id);
  if (!i) return;
  // A transfer store sets state 1|4 and the link word's 0x80 (blank: both
  // go); the engine stored it, so its notice is not passed back.
  const bool quiet = quiet_;
  quiet_ = true;
  i->StoreValue(field, StoreSub(i, field, sub), value.units, !value.IsSet(), StoreOrigin::Transfer);
  // Puts back the earlier value, not false, so a call nested in another quiet stretch does not end
  // it.
  quiet_ = quiet;
}

void DocumentEngineHost::KeepCalculated(InstanceId id, uint16_t field, uint16_t sub, const HostValue& value) {
  FormInstance* i = InstanceOf(id);
  if (!i) return;
  // The value store keeps an engine store beside an override instead of
  // storing it; anything else typed by the user must not be touched.
  const uint16_t both = kStateOverrideOn | kStateEntered;
  // Converted once for both the test and the store; a second conversion would turn row 0 into 1
  // and then 2.
  sub = StoreSub(i, field, sub);
  // Both bits have to be on. With only one of them the value is left as it is.
  if ((i->GetValueState(field, sub) & both) == both)
    i->StoreValue(field, sub, value.units, !value.IsSet(), StoreOrigin::Engine);
}

std::string DocumentEngineHost::ReturnTitle(ReturnId ret) const {
  const FormInstance* main = InstanceOf(MainOf(ret));
  if (!main || !main->GetDefinition()) return std::string();
  std::string out;
  // Parts that are absent, blank or unformattable are skipped, and the space is added only between
  // two found ones. Field number 0 means the name was not found.
  for (const char* name : {"NAME", "EIN"}) {
    const uint16_t f = main->GetDefinition()->FindField(NameKey(name));
    const FieldObject* o = f ? main->Values().Find(f, 0) : nullptr;
    TextString text;
    if (!o || !o->IsSet() || o->FormatText(text, 1) != kStatusOk || text.Length() == 0) continue;
    if (!out.empty()) out += ' ';
    out += text.Text();
  }
  return out;
}

// Cuts the title at the first comma outside parentheses: "Form A (B, C), Page 1" gives "Form A (B,
// C)". A stray closing parenthesis does not take the depth below 0, so a later comma still cuts.
std::string DocumentEngineHost::FormTitle(InstanceId id) const {
  const FormInstance* i = InstanceOf(id);
  const char* title = i && i->GetDefinition() ? i->GetDefinition()->Title() : nullptr;
  if (!title) return std::string();
  std::string out(title);
  int depth = 0;
  for (size_t k = 0; k < out.size(); ++k) {
    if (out[k] == '(') ++depth;
    if (out[k] == ')' && depth > 0) --depth;
    if (out[k] == ',' && depth == 0) return out.substr(0, k);
  }
  return out;
}

std::string DocumentEngineHost::FieldLabel(InstanceId id, uint16_t field) const {
  const FormInstance* i = InstanceOf(id);
  const auto* shape = i ? dynamic_cast<const DefinitionShape*>(i->GetDefinition()) : nullptr;
  TextString text;
  if (!shape || !shape->Definition() || shape->Definition()->GetFieldText(field, text) != kStatusOk) return std::string();
  const std::string t = text.Text();
  if (t.empty() || t[0] < '0' || t[0] > '9') return t;
  return "Line " + t.substr(0, t.find(' '));
}

std::string DocumentEngineHost::LibraryName(ReturnId ret) const {
  const FormDocument* d = DocumentOf(ret);
  return d ? std::string(d->GetName().Text()) : std::string();
}

ReturnId DocumentEngineHost::ParentReturn(ReturnId ret) const {
  const LinkedFormDocument* linked = LinkedFormDocument::AsLinked(DocumentOf(ret));
  // An owner that has not been added gives kNoInstance, the same answer as for a document that is
  // not linked.
  return linked ? ReturnIdOf(linked->GetOwner()) : kNoInstance;
}

ReturnId DocumentEngineHost::LinkedReturn(ReturnId linking) const {
  const ReturnId owner = ParentReturn(linking);
  // Guards against a return that is its own owner, which would otherwise link to itself.
  return owner == linking ? kNoInstance : owner;
}

ReturnId DocumentEngineHost::ActiveReturn() const {
  const DocumentFile* file = set_ ? set_->GetActiveFile() : nullptr;
  return file ? ReturnIdOf(file->GetActiveDocument()) : kNoInstance;
}

InstanceId DocumentEngineHost::FirstOfForm(ReturnId ret, const std::string& form) const {
  const FormDocument* d = DocumentOf(ret);
  // Asks the document, not the per-form lists, so forms outside the engine's library are found
  // too, provided the instance is tracked.
  const FormInstance* i = d ? d->FindFirstOfForm(NameKey(form.c_str())) : nullptr;
  return i ? IdOf(i) : kNoInstance;
}

// Gives -1 when the source return has no document, 1 when the target changed, and 0 when it stayed
// the same or could not be filled.
int DocumentEngineHost::TransferValue(ReturnId from, const std::string& form, const std::string& field,
                                      InstanceId to, uint16_t toField) {
  FormDocument* source = DocumentOf(from);
  return source ? CopyField(source, form, field, to, toField) : -1;
}

int DocumentEngineHost::CarryValue(const EngineHost& source, ReturnId from, const std::string& form,
                                   const std::string& field, InstanceId to, uint16_t toField) {
  // Return ids belong to the host that issued them, so the source host resolves from, while to is
  // resolved here. Another kind of host gives -1.
  const auto* other = dynamic_cast<const DocumentEngineHost*>(&source);
  FormDocument* document = other ? other->DocumentOf(from) : nullptr;
  return document ? CopyField(document, form, field, to, toField) : -1;
}

// Copies sub 0 of the first source form into sub 0 of the target field. quiet_ is left as it was,
// so a notice of the store can reach the engine as a transfer.
int DocumentEngineHost::CopyField(FormDocument* source, const std::string& form, const std::string& field,
                                  InstanceId to, uint16_t toField) {
  FormInstance* target = InstanceOf(to);
  FormInstance* src = source->FindFirstOfForm(NameKey(form.c_str()));
  if (!src || !target || !src->GetDefinition() || !target->GetDefinition()) return 0;
  const uint16_t f = src->GetDefinition()->FindField(NameKey(field.c_str()));
  const FieldEntry* fromEntry = f ? src->GetDefinition()->Entry(f) : nullptr;
  const FieldEntry* toEntry = target->GetDefinition()->Entry(toField);
  const FieldObject* value = fromEntry ? src->Values().Find(f, 0) : nullptr;
  if (!fromEntry || !toEntry || !value) return 0;
  // What the target held, to tell whether the transfer changed it.
  struct Held {
    uint16_t state = 0;
    bool empty = true;
    int64_t units = 0;
    std::string text;
  };
  // Text is copied out, because the store that follows may change the object. A missing object
  // counts as an empty one.
  auto held = [&]() {
    Held h;
    if (const FieldObject* o = target->Values().Find(toField, 0)) {
      h.state = o->state;
      h.empty = o->empty;
      h.units = o->units;
      h.text = o->text.Text() ? o->text.Text() : "";
    }
    return h;
  };
  const Held before = held();
  const uint8_t fromScale = CalcScaleOfCode(fromEntry->code), toScale = CalcScaleOfCode(toEntry->code);
  StatusCode st;
  if (!value->IsSet()) {
    // A blank source blanks the target as well, instead of leaving an old value standing.
    st = target->StoreValue(toField, 0, 0, true, StoreOrigin::Carry);
  } else if (fromScale != kCalcNotNumber && toScale != kCalcNotNumber && !value->textual) {
    int64_t units = value->units;
    // From scale 2 to 4, 1250 becomes 125000. On overflow the target is left untouched.
    for (uint8_t k = fromScale; k < toScale; ++k)
      if (__builtin_mul_overflow(units, 10, &units)) return 0;
    if (fromScale > toScale) {  // rounded once, half away from zero
      int64_t d = 1;
      for (uint8_t k = toScale; k < fromScale; ++k) d *= 10;
      const int64_t q = units / d, r = units % d;
      // From scale 2 to 0, 1250 gives q 12 and r 50, which rounds to 13; 1249 stays 12. The sign
      // comes from units because q may be 0: -50 becomes -1.
      units = q + (2 * (r < 0 ? -r : r) >= d ? (units < 0 ? -1 : 1) : 0);
    }
    st = target->StoreValue(toField, 0, units, false, StoreOrigin::Carry);
  } else {
    StatusCode made = kStatusOk;
    // Text on either side goes through a record, leaving the conversion to the target. The record
    // is owned here and deleted after the store, whether that succeeded or not.
    ValueRecord* record = value->Snapshot(&made);
    if (!record) return 0;
    st = target->SetFieldValue(toField, 0, record, StoreOrigin::Carry);
    delete record;
  }
  if (st) return 0;
  const Held after = held();
  // A change of state alone counts, such as the same amount now marked as transferred.
  return before.state != after.state || before.empty != after.empty || before.units != after.units ||
                 before.text != after.text
             ? 1
             : 0;
}
