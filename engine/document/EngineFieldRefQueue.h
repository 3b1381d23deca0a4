#pragma once
// The session's field-reference list as the DocumentSet's application hook:
// the field layer's notices become references, the value and instance
// notices go on to the form engine through its DocumentEngineHost.
//
//   failure notice (status)   AddItem code 1, type = the status (540 -> 34,
//                             541 -> 35), the field marked
//   attribute notice          type 34, unless HasItemAt already finds one
//   accepted store            RemoveForField; the engine hears the store
//   blank user store on an    the override is lifted (RestoreCalculated):
//   overridden engine field   the calculation comes back
//   attach / detach           the engine hears it; a detaching instance's
//                             references go
//   Forward(a, b, c, d, e)    FormEngine::Recheck
//
// It is also the review list's source of a return's references.
//
// Install it on the set with Install; the destructor takes it out again, so
// the queue must go before its set.
#include <cstdint>

#include "document/DocumentAppHook.h"
#include "document/FieldRefList.h"
#include "engine/FormEngine.h"

class DocumentEngineHost;
class DocumentSet;
class FormDocument;

enum : uint16_t {
  kFieldRefCodeCheck = 1,       // the code of the references the field checks make
  kFieldRefTypeFlagged = 34,    // a field carrying flagged attributes (540)
  kFieldRefTypeEstimate = 35,   // an estimate (541)
};

class EngineFieldRefQueue : public FieldRefQueue, public DocumentAppHook, public ReviewQueueSource {
public:
  // host: where the value and instance notices go (null: nowhere).
  explicit EngineFieldRefQueue(DocumentEngineHost* host, uint16_t describeWithLocation = 1);
  ~EngineFieldRefQueue() override;
  EngineFieldRefQueue(const EngineFieldRefQueue&) = delete;
  EngineFieldRefQueue& operator=(const EngineFieldRefQueue&) = delete;

  // Installs the queue as the set's application hook.
  void Install(DocumentSet* set);

  // The return the review and the lists look at (null: every return).
  StatusCode SetCurrentReturn(FormDocument* document) {
    SetReturnFilter(document);
    return kStatusOk;
  }
  const FormDocument* GetCurrentReturn() const { return GetReturnFilter(); }

  // ReviewQueueSource: the items of one return (by the host's return id), in
  // queue order, whatever the return filter.
  uint32_t Count(ReturnId ret) const override;
  StatusCode Text(ReturnId ret, uint32_t index, std::string& out, int withLocation) const override;
  StatusCode Reference(ReturnId ret, uint32_t index, InstanceId* id, uint16_t* field, uint16_t* sub) const override;
  using FieldRefQueue::Count;

  // DocumentAppHook
  void OnFieldFailed(FormInstance* instance, uint16_t field, uint16_t sub, FieldSearch* search,
                     StatusCode status) override;
  void OnFieldAttributes(FormInstance* instance, uint16_t field, uint16_t sub) override;
  void OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin) override;
  void OnInstanceAttached(FormInstance* instance) override;
  void OnInstanceDetaching(FormInstance* instance) override;

protected:
  // Forward's routine: FormEngine::Recheck of the instance's field. 5 for an
  // instance the engine does not know; 0 without a host or an instance.
  StatusCode Recheck(FormInstance* instance, FormDocument* document, uint16_t field, uint16_t sub,
                     uint16_t reason, uint16_t flags) override;

private:
  DocumentEngineHost* host_;
  const FieldRefItem* ItemOf(ReturnId ret, uint32_t index) const;

  DocumentSet* set_ = nullptr;
};
