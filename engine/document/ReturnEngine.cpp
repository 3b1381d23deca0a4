/*
 * Answers requests about one return by joining its document, the form engine and the calculation
 * library, with the DocumentEngineHost translating between instances and engine ids. Links are the
 * main path: SourceRef reads a field's rule to find where its value comes from, FindSource looks
 * for a live instance there, and MakeSource creates one if allowed. LinkAt only tests for a link,
 * while Resolve follows it and may change the return. The yes-or-no queries scan findings or
 * stored value states, some after settling the queued work first.
 */
#include "engine/document/ReturnEngine.h"

#include <vector>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "engine/EntryList.h"
#include "engine/RefReach.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/InstanceMaker.h"

ReturnEngine::ReturnEngine(DocumentEngineHost* host, FormDocument* document) : host_(host), document_(document) {
  if (host_ && document_) host_->AddReturn(document_);
}

ReturnId ReturnEngine::Id() const { return host_ ? host_->ReturnIdOf(document_) : kNoInstance; }

StatusCode ReturnEngine::Settle() {
  const ReturnId ret = Id();
  // Id gives kNoInstance without a host, so this test also guards the use of host_. With no
  // registered return or no engine there is nothing to settle, which counts as success.
  if (ret == kNoInstance || !host_->Engine()) return kStatusOk;
  return host_->Engine()->Settle(ret);
}

uint16_t ReturnEngine::PassesHandOn() {
  if (Settle() != kStatusOk) return 0;
  const ReturnId ret = Id();
  if (ret == kNoInstance) return 1;
  FormEngine* engine = host_->Engine();
  for (InstanceId id = 0; id < host_->IdLimit(); ++id) {
    // The host's ids run across all its returns, and an id may have no instance, so both are
    // filtered out here.
    if (host_->ReturnOf(id) != ret || !host_->InstanceOf(id)) continue;
    for (const Finding& f : engine->FindingsOf(id))
      if (f.severity == kSeverityError) return 0;
  }
  return 1;
}

namespace {
// 1 when some set value of the return's instances has a state that `wanted`
// accepts, else 0.
template <class Wanted>
uint16_t HasSetValue(const FormDocument* document, Wanted wanted) {
  if (!document) return 0;
  for (const FormInstance* i : document->GetInstanceList()) {
    const ValueStore& v = i->Values();
    for (uint16_t n = 0; n < v.SlotCount(); ++n)
      if (v.SlotAt(n).IsSet() && wanted(v.SlotAt(n).state)) return 1;
  }
  return 0;
}
}  // namespace

uint16_t ReturnEngine::HasUserData() {
  // Either bit is enough. Nothing is settled first, so the answer reflects the values as they
  // stand.
  return HasSetValue(document_, [](uint16_t state) { return (state & (kStateEntered | kStateTransferred)) != 0; });
}

uint16_t ReturnEngine::RunFormWork(int) {
  // The status is dropped: the answer is read from the stored states whether or not the settling
  // succeeded.
  Settle();
  return HasSetValue(document_, [](uint16_t state) { return !(state & kStateCalculated); });
}

// Finds what the field's link points at without changing anything. The code of the first rule that
// calculates the field is scanned, not run, for loads from other instances; a matching detail
// entry then takes precedence over the first such load. Checks are passed over because they do not
// produce the field's value.
bool ReturnEngine::SourceRef(InstanceId id, uint16_t field, CalcRef* out) const {
  FormEngine* engine = host_ ? host_->Engine() : nullptr;
  if (!engine || !engine->CalculationsOn()) return false;
  const CalcLibrary& lib = engine->Library();
  const uint16_t form = host_->FormOf(id);
  if (form >= lib.forms.size()) return false;
  const CalcFormProgram& p = lib.forms[form];
  // The references outside the instance that the field's rule reads, in order.
  std::vector<CalcRef> foreign;
  for (const CalcRule& rule : p.rules) {
    if (rule.kind == CalcRuleKind::Check || rule.target != field) continue;
    const size_t end = size_t(rule.codeOffset) + rule.codeLength;
    for (size_t pc = rule.codeOffset; pc < end && pc < p.code.size();) {
      const uint8_t op = p.code[pc];
      const uint8_t len = CalcOpLength(op);
      // A length of 0 would leave pc where it is and loop for ever, so the scan stops and keeps
      // the references found so far.
      if (len == 0) break;
      if (op == kOpLoad && pc + 2 < p.code.size()) {
        // The load's operand is a two-byte index into refs, high byte first: bytes 0x01 and 0x2C
        // give 300.
        const CalcRef& ref = p.refs[p.code[pc + 1] << 8 | p.code[pc + 2]];
        if (ref.relation != CalcRelation::Self && ref.field != 0) foreign.push_back(ref);
      }
      pc += len;
    }
    // Only the first matching rule counts, even when it holds no outside reference.
    break;
  }
  // An explicit detail names the source; the rule's reference of that form,
  // when it has one, gives the field to open.
  for (const CalcDetail& d : lib.details) {
    if (d.form != form || d.field != field) continue;
    CalcRef ref{};
    ref.relation = d.kind == 0 ? CalcRelation::Statement : CalcRelation::FirstCopy;
    // Kind 0 is a statement hanging on this field, and without a form of its own it takes the
    // library's general statement form. Other kinds point to the first copy of the form they name.
    ref.form = d.kind == 0 && d.targetForm == kCalcNone ? lib.statementForm : d.targetForm;
    ref.field2 = field;
    if (ref.form >= lib.forms.size()) return false;
    // If the rule reads nothing from that form, ref.field stays 0: the link then names a form but
    // no particular field.
    for (const CalcRef& r : foreign)
      if (r.form == ref.form) {
        ref.field = r.field;
        break;
      }
    *out = ref;
    return true;
  }
  // Without a detail entry the order of loads decides: a rule that reads its own field 3, then
  // form 7 field 12, then form 9 field 4 links to form 7 field 12.
  if (foreign.empty()) return false;
  *out = foreign.front();
  return true;
}

FormInstance* ReturnEngine::FindSource(InstanceId id, const CalcRef& ref) const {
  // The first instance the reference reaches; a field's own form is no source.
  if (ref.relation == CalcRelation::Self) return nullptr;
  FormInstance* found = nullptr;
  // Returning false ends the walk at the first id reached. The result is null when nothing is
  // reached, which Resolve takes as a missing source.
  ForEachReached(*host_, id, ref, [&](InstanceId src) {
    found = host_->InstanceOf(src);
    return false;
  });
  return found;
}

StatusCode ReturnEngine::MakeSource(InstanceMaker* maker, FormInstance* instance, const CalcRef& ref,
                                    FormInstance** made) {
  *made = nullptr;
  FormCatalog* lib = document_->GetFormLibrary();
  // The calculation library knows forms by index and the document's catalog by name, so the name
  // is the bridge between them.
  const std::string& name = host_->Engine()->Library().forms[ref.form].name;
  FormShape* definition = lib ? lib->FindForm(NameKey(name.c_str())) : nullptr;
  if (!definition) return kStatusNoDefinition;
  FormInstance* parent = nullptr;
  uint16_t parentField = 0;
  // The relation decides where the new form hangs, so that the same reference can reach it
  // afterwards. Children go under the asking instance, and a statement also gets the field it
  // belongs to.
  switch (ref.relation) {
    case CalcRelation::Children:
      parent = instance;
      break;
    case CalcRelation::Statement:
      parent = instance;
      parentField = ref.field2;
      break;
    case CalcRelation::FirstCopy:
    case CalcRelation::All:
    case CalcRelation::Main: {
      // A child form goes under the first instance of the form it hangs
      // under: the calculations' `under`, else the definition's parent form,
      // else (a kind-4 form that names none) the return's main form.
      const CalcLibrary& calc = host_->Engine()->Library();
      const uint16_t under = calc.forms[ref.form].parentForm;
      if (under < calc.forms.size()) {
        parent = document_->FindFirstOfForm(NameKey(calc.forms[under].name.c_str()));
      } else if (definition->ParentForm() != NameKey()) {
        parent = document_->FindFirstOfForm(definition->ParentForm());
      } else if (definition->FormKind() == 4) {
        parent = host_->InstanceOf(host_->MainOf(host_->ReturnIdOf(document_)));
      } else {
        // This leaves the switch past the null check below: a form that hangs under nothing is
        // made at top level. A form whose parent is named but absent fails instead of being made
        // in the wrong place.
        break;
      }
      if (!parent) return kStatusNoDefinition;
      break;
    }
    default:
      return kStatusNoDefinition;  // a parent or previous copy cannot be made
  }
  DocumentInstanceMaker direct;
  InstanceMaker* m = maker ? maker : &direct;
  m->SetForm(document_, definition, parent, parentField, 0);
  StatusCode st = kStatusOk;
  *made = m->MakeInstance(&st);
  // A maker may answer null without a status; turning that into a failure keeps Resolve from
  // reporting success with a null target.
  if (!*made && !st) st = kStatusNoDefinition;
  return st;
}

bool ReturnEngine::IsOverridden(FormInstance* instance, uint16_t field, uint16_t sub) const {
  const uint16_t state = instance->GetValueState(field, sub);
  // Both bits must be set, so an entered state without a set value is no override.
  if ((state & (kStateSet | kStateEntered)) != (kStateSet | kStateEntered)) return false;
  if (instance->Values().IsOverride(field, sub)) return true;
  FormEngine* engine = host_ ? host_->Engine() : nullptr;
  const InstanceId id = host_ ? host_->IdOf(instance) : kNoInstance;
  // A value typed into a field the engine calculates counts as well, even if the store does not
  // mark it as an override.
  return engine && id != kNoInstance && engine->IsCalculated(host_->FormOf(id), field);
}

int ReturnEngine::LinkAt(FormInstance* instance, uint16_t field, uint16_t sub, int mode, FormShape** linked) {
  if (linked) *linked = nullptr;
  if (!instance || !host_ || field == 0) return 0;
  if (mode == kLinkRestore) return IsOverridden(instance, field, sub) ? 1 : 0;
  if (mode != kLinkSource) return 0;
  CalcRef ref;
  const InstanceId id = host_->IdOf(instance);
  // The source instance itself is not looked up, so 1 can be answered while the source form is
  // still missing; Resolve then makes it or returns 501.
  if (id == kNoInstance || !SourceRef(id, field, &ref)) return 0;
  if (linked) {
    // A field link's source form is defined by the linked return's library.
    FormDocument* holder = document_;
    if (ref.relation == CalcRelation::Linked) holder = host_->DocumentOf(host_->LinkedReturn(host_->ReturnOf(id)));
    FormCatalog* lib = holder ? holder->GetFormLibrary() : nullptr;
    const std::string& name = host_->Engine()->Library().forms[ref.form].name;
    *linked = lib ? lib->FindForm(NameKey(name.c_str())) : nullptr;
  }
  return 1;
}

StatusCode ReturnEngine::Resolve(int mode, InstanceMaker* maker, FormInstance* instance, uint16_t field,
                                 uint16_t sub, FormInstance** target, uint16_t* targetField, uint16_t* targetSub,
                                 int* changedData) {
  *target = nullptr;
  *targetField = 0;
  *targetSub = 0;
  // The outputs are cleared before any test, so a failed lookup leaves no stale target. For a
  // source link targetSub stays 0.
  if (changedData) *changedData = 0;
  if (!instance || !host_ || !document_) return kStatusNoDefinition;
  if (mode == kLinkRestore) {
    if (!IsOverridden(instance, field, sub)) return kStatusNoDefinition;
    StatusCode st = instance->Values().RestoreCalculated(field, sub);
    if (st) return st;
    // Set before settling, because the override is already gone even if Settle then fails; the
    // target is filled in that case too.
    if (changedData) *changedData = 1;
    st = Settle();
    *target = instance;
    *targetField = field;
    *targetSub = sub;
    return st;
  }
  if (mode != kLinkSource) return kStatusNoDefinition;
  const InstanceId id = host_->IdOf(instance);
  CalcRef ref;
  if (id == kNoInstance || !SourceRef(id, field, &ref)) return kStatusNoDefinition;
  FormInstance* source = FindSource(id, ref);
  if (!source) {
    // A field link's source lives in the linked return, which is not this
    // return's to add forms to.
    if (detailSetting_ != 1 || ref.relation == CalcRelation::Linked) return kStatusNoDefinition;
    const StatusCode st = MakeSource(maker, instance, ref, &source);
    if (st) return st;
    // Reported only when a form was made; following a link to an existing source changes nothing.
    if (changedData) *changedData = 1;
  }
  *target = source;
  *targetField = ref.field;
  return kStatusOk;
}

StatusCode ReturnEngine::DetailRequest(FormInstance* instance, uint16_t field, int setting, uint16_t sub,
                                       FormInstance** detail, uint16_t* targetField, uint16_t* targetSub,
                                       int* changedData) {
  const int kept = detailSetting_;
  // The given setting applies to this one request, and the old one is put back whatever the
  // status. With 0, a missing source gives 501 and no form is made.
  detailSetting_ = setting;
  const StatusCode st =
      Resolve(kLinkSource, nullptr, instance, field, sub, detail, targetField, targetSub, changedData);
  detailSetting_ = kept;
  return st;
}

StatusCode ReturnEngine::PrepareMaker(InstanceMaker* maker, FormInstance* current) {
  if (!maker || !current || !current->GetDefinition()) return kStatusNoDefinition;
  // Only sets the maker up; the copy comes into being when the caller asks the maker for it. The
  // parent position is passed on so that a statement's copy hangs on the same field and row.
  maker->SetForm(current->GetDocument(), current->GetDefinition(), current->GetParent(), current->GetParentField(),
                 current->GetParentSub());
  return kStatusOk;
}

EntryList* ReturnEngine::MakeEntryList(StatusCode* status) {
  if (*status) return nullptr;
  if (!host_ || !host_->Engine()) {
    *status = kStatusNoDefinition;
    return nullptr;
  }
  EntryList* list = new EntryList(status, *host_->Engine());
  if (!list) *status = kStatusNoMemory;
  // The constructor reports failure through status, so a list that failed to build is deleted here
  // and the caller gets a list only together with status 0.
  if (*status && list) {
    delete list;
    list = nullptr;
  }
  return list;
}
