/*
 * Keeps the list of fields needing attention in step with the documents while passing their
 * notices on to the engine host. As the set's application hook it receives failures, stores,
 * attaches and detaches; it adds or removes items first and then informs the host where the engine
 * is concerned. Readers address items by return id and position, which are resolved through the
 * host on each call.
 */
#include "engine/document/EngineFieldRefQueue.h"

#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/DocumentEngineHost.h"

namespace {
// The two estimate statuses get item types of their own; any other status becomes the type itself,
// cut to 16 bits, so 25208 stays 25208.
uint16_t TypeOfFailure(StatusCode status) {
  if (status == kStatusEstimateLocked) return kFieldRefTypeFlagged;
  if (status == kStatusEstimate) return kFieldRefTypeEstimate;
  return static_cast<uint16_t>(status);
}

bool IsEngineField(const FormInstance* instance, uint16_t field) {
  const FormShape* shape = instance->GetDefinition();
  const FieldEntry* e = shape ? shape->Entry(field) : nullptr;
  return e && (e->flags & kEntryEngineField);
}

// A check box is blank when unticked: under its override that is the
// preparer's answer, not a cleared entry.
bool IsCheckBox(const FormInstance* instance, uint16_t field) {
  const FormShape* shape = instance->GetDefinition();
  const FieldEntry* e = shape ? shape->Entry(field) : nullptr;
  return e && e->code == 3;
}
}  // namespace

EngineFieldRefQueue::EngineFieldRefQueue(DocumentEngineHost* host, uint16_t describeWithLocation)
    : FieldRefQueue(describeWithLocation), host_(host) {}

EngineFieldRefQueue::~EngineFieldRefQueue() {
  // The hook is cleared only while it is still this queue, so one installed later by someone else
  // stays in place.
  if (set_ && set_->GetAppHook() == this) set_->SetAppHook(nullptr);
}

void EngineFieldRefQueue::Install(DocumentSet* set) {
  if (set_ && set_ != set && set_->GetAppHook() == this) set_->SetAppHook(nullptr);
  set_ = set;
  if (set_) set_->SetAppHook(this);
}

StatusCode EngineFieldRefQueue::Recheck(FormInstance* instance, FormDocument*, uint16_t field, uint16_t sub,
                                        uint16_t reason, uint16_t flags) {
  if (!host_ || !host_->Engine() || !instance) return kStatusOk;
  const InstanceId id = host_->IdOf(instance);
  // An instance without an id is an error, whereas a missing host or engine above counts as
  // nothing to check.
  if (id == kNoInstance) return kStatusBadIndex;
  return host_->Engine()->Recheck(id, field, sub, reason, flags);
}

void EngineFieldRefQueue::OnFieldFailed(FormInstance* instance, uint16_t field, uint16_t sub, FieldSearch*,
                                        StatusCode status) {
  if (!instance || status == kStatusOk) return;
  // An item that could not be described still stands; its field is marked.
  AddItem(kFieldRefCodeCheck, instance, field, sub, TypeOfFailure(status));
  if (HasItemAt(instance, field, sub)) MarkField(instance, field, sub, true);
}

void EngineFieldRefQueue::OnFieldAttributes(FormInstance* instance, uint16_t field, uint16_t sub) {
  // A field that already has an item keeps it, so a recorded failure type is not joined by a plain
  // flagged one.
  if (!instance || HasItemAt(instance, field, sub)) return;
  AddItem(kFieldRefCodeCheck, instance, field, sub, kFieldRefTypeFlagged);
  if (HasItemAt(instance, field, sub)) MarkField(instance, field, sub, true);
}

void EngineFieldRefQueue::OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin) {
  if (!instance) return;
  // Any store but the engine's own drops the field's items; a recalculation leaves them standing.
  if (origin != StoreOrigin::Engine) RemoveForField(instance, field, sub);
  if (origin == StoreOrigin::User && IsEngineField(instance, field) && !IsCheckBox(instance, field)) {
    // Clearing an override lifts it: the kept calculation comes back, and the
    // lift's own notice (origin Clear) tells the engine.
    const uint16_t state = instance->GetValueState(field, sub);
    // Entered without set means the user blanked an overridden field. Returning here keeps the
    // blank from reaching the engine as a value.
    if ((state & kStateEntered) && !(state & kStateSet)) {
      instance->Values().RestoreCalculated(field, sub);
      return;
    }
  }
  if (host_) host_->OnValueStored(instance, field, sub, origin);
}

void EngineFieldRefQueue::OnInstanceAttached(FormInstance* instance) {
  if (instance && host_) host_->OnInstanceAttached(instance);
}

void EngineFieldRefQueue::OnInstanceDetaching(FormInstance* instance) {
  if (!instance) return;
  // Items go before the host is told, so none is left pointing at an instance whose id is gone.
  RemoveForInstance(instance);
  if (host_) host_->OnInstanceDetaching(instance);
}

const FieldRefItem* EngineFieldRefQueue::ItemOf(ReturnId ret, uint32_t index) const {
  FormDocument* document = host_ ? host_->DocumentOf(ret) : nullptr;
  if (!document) return nullptr;
  const std::vector<const FieldRefItem*> items = ItemsOf(document);
  // The position counts from 0 in a list built anew per call: with three items, 2 is the last and
  // 3 gives null. Positions may shift once items come or go.
  return index < items.size() ? items[index] : nullptr;
}

uint32_t EngineFieldRefQueue::Count(ReturnId ret) const {
  FormDocument* document = host_ ? host_->DocumentOf(ret) : nullptr;
  return document ? static_cast<uint32_t>(ItemsOf(document).size()) : 0;
}

StatusCode EngineFieldRefQueue::Text(ReturnId ret, uint32_t index, std::string& out, int withLocation) const {
  out.clear();
  const FieldRefItem* item = ItemOf(ret, index);
  if (!item) return kStatusNoFieldRefItem;
  TextString text;
  const StatusCode st = Describe(item, text, withLocation ? 1 : 0);
  if (st) return st;
  out = text.Text();
  return kStatusOk;
}

StatusCode EngineFieldRefQueue::Reference(ReturnId ret, uint32_t index, InstanceId* id, uint16_t* field,
                                          uint16_t* sub) const {
  const FieldRefItem* item = ItemOf(ret, index);
  // On this path the outputs are left untouched. Past it host_ cannot be null, since ItemOf finds
  // nothing without a host.
  if (!item) return kStatusNoFieldRefItem;
  *id = host_->IdOf(item->GetInstance());
  *field = item->GetField();
  *sub = item->GetSub();
  return kStatusOk;
}
