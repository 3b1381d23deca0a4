#pragma once
// The application hook of the DocumentSet: the receiver of the field layer's
// notices (a field failed its checks, a field carries flagged attributes) and
// of the notices the form engine needs (a value changed, an instance was
// attached or is being detached). Every operation has an empty default.
#include <cstdint>

#include "document/ValueStore.h"

class FormInstance;
class FieldSearch;

class DocumentAppHook {
public:
  virtual ~DocumentAppHook() = default;
  virtual void OnFieldFailed(FormInstance*, uint16_t /*field*/, uint16_t /*sub*/, FieldSearch*, StatusCode) {}
  virtual void OnFieldAttributes(FormInstance*, uint16_t /*field*/, uint16_t /*sub*/) {}
  // Every store that changed a value, except stores made while loading.
  virtual void OnValueStored(FormInstance*, uint16_t /*field*/, uint16_t /*sub*/, StoreOrigin) {}
  // At the end of a successful Attach, and at the start of Detach.
  virtual void OnInstanceAttached(FormInstance*) {}
  virtual void OnInstanceDetaching(FormInstance*) {}
};
