/*
 * Connects an editor or check cell to one position of a form instance and carries the user's
 * entries into the instance's value store. A bind comes first, through Load or Bind; the queries
 * then read the store afresh at each call, so they follow changes made elsewhere. Typed text goes
 * through the parser and a check becomes a value record, and both run the shared store hook before
 * the instance takes the value. The override switch has one set of rules for both classes, with an
 * extra clearing step for checks.
 */
#include "fields/value/FieldValue.h"

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "resources/FormDefinition.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceStatus.h"

namespace {

// Both pointers are process-wide and may stay null: without a year source the parser's context
// keeps its default, and without a hook the store simply goes ahead.
TaxYearSource g_taxYear = nullptr;
UserStoreHook g_beforeStore = nullptr;

enum : StatusCode { kStatusNoInstance = 6, kStatusRefused = 4 };

}  // namespace

void SetTaxYearSource(TaxYearSource source) { g_taxYear = source; }

void SetUserStoreHook(UserStoreHook hook) { g_beforeStore = hook; }

void RunUserStoreHook(FormInstance* instance) {
  if (g_beforeStore != nullptr && instance != nullptr) g_beforeStore(instance);
}

StatusCode BoundValue::BindField(FormInstance* instance, uint16_t field, uint16_t sub) {
  // The position is recorded before it is checked, so after a failed bind the getters still report
  // what was asked for. Later methods must therefore cope with a null instance or a missing entry.
  instance_ = instance;
  field_ = field;
  sub_ = sub;
  if (instance == nullptr || instance->GetDefinition() == nullptr) return kStatusNoInstance;
  return instance->GetDefinition()->Entry(field) != nullptr ? StatusCode{0} : kStatusResNoField;
}

const FieldEntry* BoundValue::GetEntry() const {
  return instance_ != nullptr && instance_->GetDefinition() != nullptr ? instance_->GetDefinition()->Entry(field_)
                                                                        : nullptr;
}

FieldValue::FieldValue(StatusCode* status) : ValueFormat(status) {}

FieldValue::~FieldValue() { delete choices_; }

StatusCode FieldValue::Load(TextString& out, FormInstance* instance, uint16_t field, uint16_t sub) {
  out.Clear();
  StatusCode st = BindField(instance, field, sub);
  if (st != 0) return st;
  const FieldEntry* e = GetEntry();
  FieldRule rule;
  // A field without a rule is still formatted, from its code and subKind alone.
  const bool ruled = instance->GetDefinition()->FieldRuleOf(field, rule) == kStatusOk;
  st = InitForType(formatClass_, e->code, e->subKind, ruled ? &rule : nullptr);
  if (st != 0) return st;
  if (const FieldObject* slot = Slot()) {
    // A position with nothing set succeeds with empty text, so status 0 does not mean that a value
    // exists.
    if (slot->IsSet()) return slot->FormatText(out, 1);
  }
  return 0;
}

const FieldObject* FieldValue::Slot() const {
  return instance_ != nullptr ? instance_->Values().Find(field_, sub_) : nullptr;
}

StatusCode FieldValue::Parse(TextString& text, uint16_t& warning) {
  warning = 0;
  if (instance_ == nullptr) return kStatusNoInstance;
  ValueContext context;
  if (g_taxYear != nullptr) context.taxYear = g_taxYear(instance_);
  ValueRecord* value = nullptr;
  StatusCode st = ParseValue(text, context, &value, warning);
  if (st != 0) return st;
  // Any other warning means nothing is stored although the status is 0, and the text stays as
  // typed. Callers have to look at warning as well as the status.
  if (warning != kWarnNone && warning != kWarnAdjusted) {
    delete value;
    return 0;
  }
  // The hook must run before the store, because it prepares the instance's return for the form
  // work the entry queues.
  if (g_beforeStore != nullptr) g_beforeStore(instance_);
  st = instance_->SetFieldValue(field_, sub_, value, StoreOrigin::User);
  if (st == 0) {
    SetDirty(0);
    // Rewriting the text shows the value as it was understood, and an empty value leaves it blank.
    // When the store refuses, the typed text and the dirty mark are kept.
    text.Clear();
    if (value != nullptr && !value->IsEmpty()) value->ToText(text, 1, 0);
  }
  // The record still belongs to this method after the store call, so it is freed on success and on
  // refusal alike.
  delete value;
  return st;
}

uint16_t FieldValue::State() const {
  const FieldObject* slot = Slot();
  return slot != nullptr ? slot->state : 0;
}

uint8_t FieldValue::Attributes() const {
  const FieldObject* slot = Slot();
  return slot != nullptr ? slot->attributes : 0;
}

bool FieldValue::IsEditedByCommand() const {
  // Either source is enough: the field's rule, fixed for the form, or the detail state of this one
  // position.
  return (RuleFlags() & kRuleEditedByCommand) != 0 || (State() & kStateDetail) != 0;
}

bool BoundValue::IsImported() const {
  const FieldObject* slot = instance_ != nullptr ? instance_->Values().Find(field_, sub_) : nullptr;
  return slot != nullptr && (slot->link & kLinkImported) != 0;
}

uint16_t FieldValue::UserStoreHint() const {
  return instance_ != nullptr ? instance_->Values().UserStoreHint(field_, sub_) : 0;
}

bool FieldValue::IsEditable() const {
  const FieldEntry* e = GetEntry();
  // Codes 22 and 23 are the ones the navigator places as displays and buttons, which take no
  // typing.
  if (e == nullptr || e->part2 || e->code == 22 || e->code == 23) return false;
  if ((State() & kStateLocked) != 0 || IsEditedByCommand()) return false;
  // The store has the last word, so a calculated line that passes the tests above is still refused
  // here until its override is on.
  return UserStoreHint() == 0;
}

ChoiceSource* FieldValue::GetChoiceSource() {
  if (!HasChoices() || instance_ == nullptr) return nullptr;
  // The list belongs to this object. A new call frees the previous one, so a pointer returned
  // earlier must not be used after it or after the object is gone.
  delete choices_;
  choices_ = new ChoiceSource;
  ResourceSet* form = nullptr;
  ResourceSet* library = nullptr;
  // Either resource set stays null when the instance's form or library is of another kind, and
  // Open then works with what is left.
  if (auto* shape = dynamic_cast<DefinitionShape*>(instance_->GetDefinition())) {
    form = shape->Definition();
  }
  if (FormDocument* d = instance_->GetDocument()) {
    if (auto* forms = dynamic_cast<LibraryForms*>(d->GetFormLibrary())) library = forms->Library();
  }
  if (choices_->Open(form, library, ChoiceListId()) != 0) {
    delete choices_;
    choices_ = nullptr;
  }
  return choices_;
}

namespace {

// The switch is offered on an overridable engine line that is not locked
// and whose switch is off.
uint16_t SwitchOffered(const FieldEntry* e, uint8_t rules, uint16_t state) {
  if (e == nullptr || (e->flags & kEntryEngineField) == 0) return 0;
  if ((rules & kRuleOverridable) == 0 || (state & kStateLocked) != 0) return 0;
  // A switch that is already on is not offered again, so asking to turn it on a second time ends
  // in kStatusRefused in TurnSwitch.
  return (state & kStateOverrideOn) != 0 ? 0 : 1;
}

// On keeps the value as the preparer's; off restores the calculated one
// (the store queues the form's work).
StatusCode TurnSwitch(FormInstance* instance, uint16_t field, uint16_t sub, uint16_t on, uint16_t available,
                      uint16_t isOn) {
  if (instance == nullptr) return kStatusNoInstance;
  // The hook runs ahead of the checks below, so it is also called for a request that is then
  // refused.
  if (g_beforeStore != nullptr) g_beforeStore(instance);
  if (on != 0) {
    if (available == 0) return kStatusRefused;
    return instance->Values().SetOverrideSwitch(field, sub, true);
  }
  // Restoring applies just to a line whose override is on; otherwise there is no user's value to
  // give up.
  if (isOn == 0) return kStatusRefused;
  return instance->Values().RestoreCalculated(field, sub);
}

}  // namespace

uint16_t FieldValue::SwitchAvailable() const { return SwitchOffered(GetEntry(), RuleFlags(), State()); }

uint16_t FieldValue::IsSwitchOn() const { return (State() & kStateOverrideOn) != 0 ? 1 : 0; }

StatusCode FieldValue::SetSwitch(uint16_t on) {
  // Availability and the current setting are read before TurnSwitch changes the store, so both
  // describe the state the user saw.
  return TurnSwitch(instance_, field_, sub_, on, SwitchAvailable(), IsSwitchOn());
}

bool FieldValue::OffersFirstButton() const { return (RuleFlags() & kRuleStatement) != 0 && formatClass_ >= 4; }

uint16_t FieldValue::IsMarked() const { return (Attributes() & kAttrEstimate) != 0 ? 1 : 0; }

// The mark is kept in the slot's attributes, so a position without a slot has nowhere to hold it.
uint16_t FieldValue::CanMark() const { return Slot() != nullptr ? 1 : 0; }

void FieldValue::SetFlag(uint16_t flag) {
  if (instance_ == nullptr) return;
  // The estimate bit goes into one mask or the other, and no other attribute is named in either.
  instance_->Values().SetAttributes(field_, sub_, flag ? kAttrEstimate : 0, flag ? 0 : kAttrEstimate);
}

uint16_t FieldValue::StatusFlags() const {
  uint16_t flags = static_cast<uint16_t>(State() & ~(kStateSet | kStateEntered));
  if (IsLinked()) flags |= 0x80;
  return flags;
}

uint8_t FieldValue::StatusFlags2() const { return static_cast<uint8_t>(Attributes() & ~kAttrEstimate); }

StatusCode CheckFieldValue::Bind(FormInstance* instance, uint16_t field, uint16_t sub, uint16_t& checked) {
  checked = 0;
  // Reset first so that flags from an earlier bind do not linger. If the field has no rule they
  // stay 0, and the override switch is not offered.
  ruleFlags_ = 0;
  StatusCode st = BindField(instance, field, sub);
  if (st != 0) return st;
  FieldRule rule;
  if (instance->GetDefinition()->FieldRuleOf(field, rule) == kStatusOk) ruleFlags_ = rule.flags;
  checked = IsChecked();
  return 0;
}

uint16_t CheckFieldValue::State() const {
  return instance_ != nullptr ? instance_->Values().GetValueState(field_, sub_) : 0;
}

uint16_t CheckFieldValue::SwitchAvailable() const { return SwitchOffered(GetEntry(), ruleFlags_, State()); }

uint16_t CheckFieldValue::IsSwitchOn() const { return (State() & kStateOverrideOn) != 0 ? 1 : 0; }

StatusCode CheckFieldValue::SetSwitch(uint16_t on) {
  StatusCode st = TurnSwitch(instance_, field_, sub_, on, SwitchAvailable(), IsSwitchOn());
  // Off: unchecked until the calculation ticks it again.
  if (st == 0 && on == 0) st = instance_->StoreValue(field_, sub_, 0, true, StoreOrigin::Clear);
  return st;
}

uint16_t CheckFieldValue::IsChecked() const {
  if (instance_ == nullptr) return 0;
  const FieldObject* slot = instance_->Values().Find(field_, sub_);
  // A position that was never set and one set to zero both read as unchecked.
  return slot != nullptr && slot->IsSet() && slot->units != 0 ? 1 : 0;
}

bool CheckFieldValue::IsEditable() const {
  const FieldEntry* e = GetEntry();
  if (e == nullptr || e->part2 || instance_ == nullptr) return false;
  // Two separate refusals are tested: the position's locked state and the store's own hint against
  // a user's entry.
  return (instance_->Values().GetValueState(field_, sub_) & kStateLocked) == 0 &&
         instance_->Values().UserStoreHint(field_, sub_) == 0;
}

StatusCode CheckFieldValue::SetChecked(uint16_t checked) {
  if (instance_ == nullptr) return kStatusNoInstance;
  const FieldEntry* e = GetEntry();
  if (e == nullptr) return kStatusResNoField;
  StatusCode st = 0;
  // Any nonzero argument is stored as 1, so a caller's 5 and 1 give the same check. Whether the
  // entry is allowed is not tested here; the store's status tells.
  ValueRecord* value = ValueRecord::Make(&st, e->code, e->subKind, static_cast<int64_t>(checked ? 1 : 0));
  if (value == nullptr) return 3;
  if (g_beforeStore != nullptr) g_beforeStore(instance_);
  st = instance_->SetFieldValue(field_, sub_, value, StoreOrigin::User);
  delete value;
  return st;
}
