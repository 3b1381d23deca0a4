#pragma once
// The form work queue as the shell sees it over real returns: the engine's
// queue with its finished instances handed back as FormInstance pointers.
// Scheduling is the engine's: the active return first, one instance per item.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/Status.h"

class DocumentEngineHost;
class FormInstance;

// Told when the pending count goes from 0 to 1 (finished is null) and of
// each instance a settle finishes outside the runner.
using DocumentWorkCallback = int (*)(void* context, FormInstance* finished, uint32_t pending);

class DocumentWorkQueue : public RootObject {
public:
  // host: its engine must be set and outlive the queue.
  explicit DocumentWorkQueue(DocumentEngineHost* host);
  // Takes its call-back off the engine.
  ~DocumentWorkQueue() override;
  DocumentWorkQueue(const DocumentWorkQueue&) = delete;
  DocumentWorkQueue& operator=(const DocumentWorkQueue&) = delete;

  // Distinct instances queued.
  uint32_t PendingCount() const;
  // Works off one item. flag 0: an idle slice, which may stop before the
  // item is done (null, the item stays queued); 1: the whole item. Answers
  // the finished instance, or null when nothing was queued or the slice
  // stopped; *status 25208 while the engine is already working. `a` comes
  // with the runner's call and selects nothing.
  FormInstance* WorkOffOne(StatusCode* status, uint32_t a, int flag);
  void SetCallback(DocumentWorkCallback callback, void* context);

private:
  static int Relay(void* self, uint32_t finished, uint32_t pending);

  DocumentEngineHost* host_;
  DocumentWorkCallback callback_ = nullptr;
  void* context_ = nullptr;
};
