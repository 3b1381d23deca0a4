/*
 * Puts the engine's work queue before the shell: calls go through the host to its engine, and the
 * instance ids that come back are turned into FormInstance pointers. The constructor hooks Relay
 * into the engine, so the engine must be set on the host by then.
 */
#include "engine/document/DocumentWorkQueue.h"

#include "engine/document/DocumentEngineHost.h"

DocumentWorkQueue::DocumentWorkQueue(DocumentEngineHost* host) : host_(host) {
  if (host_ && host_->Engine()) host_->Engine()->SetCallback(&DocumentWorkQueue::Relay, this);
}

DocumentWorkQueue::~DocumentWorkQueue() {
  if (host_ && host_->Engine()) host_->Engine()->SetCallback(nullptr, nullptr);
}

uint32_t DocumentWorkQueue::PendingCount() const {
  return host_ && host_->Engine() ? host_->Engine()->PendingCount() : 0;
}

FormInstance* DocumentWorkQueue::WorkOffOne(StatusCode* status, uint32_t, int flag) {
  *status = kStatusOk;
  if (!host_ || !host_->Engine()) return nullptr;
  const InstanceId done = host_->Engine()->WorkOffOne(status, flag);
  return done == kNoInstance ? nullptr : host_->InstanceOf(done);
}

void DocumentWorkQueue::SetCallback(DocumentWorkCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
}

// The engine knows only a plain function and a pointer, so self carries the queue; without a shell
// call-back the answer is 0.
int DocumentWorkQueue::Relay(void* self, uint32_t finished, uint32_t pending) {
  auto* q = static_cast<DocumentWorkQueue*>(self);
  if (!q->callback_) return 0;
  FormInstance* instance = finished == kNoInstance ? nullptr : q->host_->InstanceOf(finished);
  return q->callback_(q->context_, instance, pending);
}
