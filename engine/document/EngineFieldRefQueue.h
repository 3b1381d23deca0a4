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
// Install it on the set with Install; the destructor takes it out again, so
// the queue must go before its set.
#include <cstdint>

#include "document/DocumentAppHook.h"
#include "document/FieldRefList.h"

class DocumentEngineHost;
class DocumentSet;
class FormDocument;

enum : uint16_t {
  kFieldRefCodeCheck = 1,       // the code of the references the field checks make
  kFieldRefTypeFlagged = 34,    // a field carrying flagged attributes (540)
  kFieldRefTypeEstimate = 35,   // an estimate (541)
};

class EngineFieldRefQueue : public FieldRefQueue, public DocumentAppHook {
public:
  // host: where the value and instance notices go (null: nowhere).
  explicit EngineFieldRefQueue(DocumentEngineHost* host);
  ~EngineFieldRefQueue() override;
  EngineFieldRefQueue(const EngineFieldRefQueue&) = delete;
  EngineFieldRefQueue& operator=(const EngineFieldRefQueue&) = delete;

  // Installs the queue as the set's application hook.
  void Install(DocumentSet* set);

  // The return the review and the lists look at (null: every return).
  void SetCurrentReturn(FormDocument* document) { current_ = document; }
  FormDocument* GetCurrentReturn() const { return current_; }

  // DocumentAppHook
  void OnFieldFailed(FormInstance* instance, uint16_t field, uint16_t sub, FieldSearch* search,
                     StatusCode status) override;
  void OnFieldAttributes(FormInstance* instance, uint16_t field, uint16_t sub) override;
  void OnValueStored(FormInstance* instance, uint16_t field, uint16_t sub, StoreOrigin origin) override;
  void OnInstanceAttached(FormInstance* instance) override;
  void OnInstanceDetaching(FormInstance* instance) override;

protected:
  void MarkField(FormInstance* instance, uint16_t field, uint16_t sub, bool on) override;
  // Forward's routine: FormEngine::Recheck of the instance's field. 5 for an
  // instance the engine does not know; 0 without a host or an instance.
  StatusCode Recheck(FormInstance* instance, FormDocument* document, uint16_t field, uint16_t sub,
                     uint16_t reason, uint16_t flags) override;

private:
  DocumentEngineHost* host_;
  DocumentSet* set_ = nullptr;
  FormDocument* current_ = nullptr;
};
