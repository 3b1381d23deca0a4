/*
 * Keeps a page's place in a return as an instance id plus field numbers and turns it back into a
 * live instance on demand. Each lookup searches the return by id, so no instance pointer is held
 * between calls. Bind must come before SetPosition, which needs the instance to reach its form
 * definition.
 */
#include "document/FieldBinding.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"

namespace {
constexpr StatusCode kStatusNotBound = 118;
constexpr StatusCode kStatusNoReturn = 530;
}  // namespace

FieldBinding::FieldBinding(StatusCode* status, FormDocument* document) : document_(document) {
  // An error already in status is kept, so the first failure of a chain of calls survives.
  if (!document && status && !*status) *status = kStatusNoReturn;
}

FormInstance* FieldBinding::GetFormInstance(StatusCode* status) const {
  if (!instanceId_ || !document_) return nullptr;
  FormInstance* instance = document_->FindInstanceById(instanceId_);
  if (!instance && status) *status = kStatusNotBound;
  return instance;
}

StatusCode FieldBinding::SetPosition(uint16_t field, uint16_t sub) {
  StatusCode status = kStatusOk;
  FormInstance* instance = GetFormInstance(&status);
  // An unbound position leaves status at 0, so 118 is supplied here.
  if (!instance) return status ? status : kStatusNotBound;
  FormShape* shape = instance->GetDefinition();
  // Field 0 passes even without a definition. With 40 fields, 40 is accepted and 41 refused; sub
  // is stored unchecked.
  if (field != 0 && (!shape || field > shape->FieldCount())) return kStatusNoFieldEntry;
  field_ = field;
  sub_ = sub;
  return kStatusOk;
}

uint16_t FieldBinding::GetFieldNumber(StatusCode* status) const {
  if (!instanceId_) {
    if (status) *status = kStatusNotBound;
    return 0;
  }
  return field_;
}

StatusCode FieldBinding::Bind(FormInstance* instance, uint16_t field, uint16_t sub) {
  if (!instance || instance->GetDocument() != document_) return kStatusNotBound;
  instanceId_ = instance->GetInstanceId();
  field_ = field;
  sub_ = sub;
  return kStatusOk;
}

void FieldBinding::Unbind() {
  instanceId_ = 0;
  field_ = 0;
  sub_ = 0;
}
