#include "document/ModelEvent.h"

#include "document/DocumentStatus.h"

EventClass ClassOfEvent(uint16_t code) {
  if (code == kEventSet) return EventClass::Set;
  if (code >= 16 && code <= 21) return EventClass::File;
  if (code >= 32 && code <= 35) return EventClass::Return;
  if (code == 48 || code == 49) return EventClass::Instance;
  if (code >= 81 && code <= 84) return EventClass::Form;
  return EventClass::None;
}

bool IsClosingBound(uint16_t code) {
  return (code >= 18 && code <= 21) || code == 34 || code == 35 || (code >= 81 && code <= 84);
}

bool IsUpward(uint16_t code) { return code == 48 || code == 49; }

const EventContext& EventContext::Empty() {
  static const EventContext empty;
  return empty;
}

int32_t EventDispatcher::IndexOf(uint16_t code, const void* source, ModelListener* listener) const {
  for (size_t i = 0; i < regs_.size(); ++i) {
    const Registration& r = regs_[i];
    if (r.code == code && r.source == source && r.listener == listener) return static_cast<int32_t>(i);
  }
  return -1;
}

StatusCode EventDispatcher::Add(uint16_t code, const void* source, ModelListener* listener) {
  if (!listener) return kStatusBadListenerCode;
  int32_t i = IndexOf(code, source, listener);
  if (i >= 0) {
    ++regs_[static_cast<size_t>(i)].count;
    return kStatusOk;
  }
  regs_.push_back(Registration{code, source, listener, 1, nextSerial_++});
  return kStatusOk;
}

StatusCode EventDispatcher::Remove(uint16_t code, const void* source, ModelListener* listener) {
  int32_t i = IndexOf(code, source, listener);
  if (i < 0) return kStatusOk;
  Registration& r = regs_[static_cast<size_t>(i)];
  if (--r.count == 0) regs_.erase(regs_.begin() + i);
  return kStatusOk;
}

bool EventDispatcher::Has(uint16_t code, const void* source, ModelListener* listener) const {
  return IndexOf(code, source, listener) >= 0;
}

StatusCode EventDispatcher::Drop(ModelListener* listener) {
  for (size_t i = regs_.size(); i-- > 0;) {
    if (regs_[i].listener == listener) regs_.erase(regs_.begin() + static_cast<ptrdiff_t>(i));
  }
  return kStatusOk;
}

void EventDispatcher::DropSource(const void* source) {
  if (!source) return;
  for (size_t i = regs_.size(); i-- > 0;) {
    if (regs_[i].source == source) regs_.erase(regs_.begin() + static_cast<ptrdiff_t>(i));
  }
}

StatusCode EventDispatcher::Dispatch(const ModelEvent& event, const void* source, uint32_t value) {
  // Snapshot of the listeners, each once: listeners may add or remove
  // registrations while the event is delivered.
  ModelListener* fixed[32];
  std::vector<ModelListener*> more;
  size_t n = 0;
  auto at = [&](size_t k) { return k < 32 ? fixed[k] : more[k - 32]; };
  for (const Registration& r : regs_) {
    if (r.code != event.Code() || (r.source && r.source != source)) continue;
    bool seen = false;
    for (size_t k = 0; k < n && !seen; ++k) seen = at(k) == r.listener;
    if (seen) continue;
    if (n < 32) {
      fixed[n] = r.listener;
    } else {
      more.push_back(r.listener);
    }
    ++n;
  }
  StatusCode result = kStatusOk;
  for (size_t k = 0; k < n; ++k) {
    ModelListener* listener = at(k);
    bool still = false;
    for (const Registration& r : regs_) {
      if (r.listener == listener && r.code == event.Code() && (!r.source || r.source == source)) {
        still = true;
        break;
      }
    }
    if (!still) continue;
    StatusCode st = listener->OnModelEvent(event, source, value);
    if (st && !result) result = st;
  }
  return result;
}
