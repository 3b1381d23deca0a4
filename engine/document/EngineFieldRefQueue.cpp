#include "engine/document/EngineFieldRefQueue.h"

#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/DocumentEngineHost.h"

namespace {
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
}  // namespace

EngineFieldRefQueue::EngineFieldRefQueue(DocumentEngineHost* host) : host_(host) {}

EngineFieldRefQueue::~EngineFieldRefQueue() {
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
  if (id == kNoInstance) return kStatusBadIndex;
  return host_->Engine()->Recheck(id, field, sub, reason, flags);
}

void EngineFieldRefQueue::OnFieldFailed(FormInstance* instance, uint16_t field, uint16_t sub, FieldSearch*,
                                        StatusCode status) {
  if (!instance || status == kStatusOk) return;
  if (AddItem(kFieldRefCodeCheck, instance, field, sub, TypeOfFailure(status)) == kStatusOk)
    MarkField(instance, field, sub, true);
}

void EngineFieldRefQueue::OnFieldAttributes(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (!instance || HasItemAt(instance, field, sub)) return;
  if (AddItem(kFieldRefCodeCheck, instance, field, sub, kFieldRefTypeFlagged) == kStatusOk)
    MarkField(instance, field, sub, true);
}

void EngineFieldRefQueue::OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin) {
  if (!instance) return;
  if (origin != StoreOrigin::Engine) RemoveForField(instance, field, sub);
  if (origin == StoreOrigin::User && IsEngineField(instance, field)) {
    // Clearing an override lifts it: the kept calculation comes back, and the
    // lift's own notice (origin Clear) tells the engine.
    const uint16_t state = instance->GetValueState(field, sub);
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
  RemoveForInstance(instance);
  if (host_) host_->OnInstanceDetaching(instance);
}

void EngineFieldRefQueue::MarkField(FormInstance* instance, uint16_t field, uint16_t sub, bool on) {
  if (instance) instance->Values().MarkField(field, sub, on);
}
