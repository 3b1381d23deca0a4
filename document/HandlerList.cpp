#include "document/HandlerList.h"

uint32_t NamedHandler::HashOf(const char* name) {
  // Characters count as signed bytes, as every module's name hash does.
  int32_t sum = 0;
  for (const char* p = name; p && *p; ++p) sum += static_cast<signed char>(*p);
  return static_cast<uint32_t>(sum);
}

StatusCode HandlerList::Add(NamedHandler* module) {
  if (!module) return kStatusOk;
  modules_.push_back(module);
  return kStatusOk;
}

int HandlerList::RouteCommand(uint32_t id, int code, void* extra, void* handlerInfo) {
  for (NamedHandler* m : modules_) {
    if (m->RouteCommand(id, code, extra, handlerInfo)) return 1;
  }
  return 0;
}

NamedHandler* HandlerList::Find(const char* name) const {
  uint32_t hash = NamedHandler::HashOf(name);
  for (NamedHandler* m : modules_) {
    if (m->NameHash() == hash) return m;
  }
  return nullptr;
}

void HandlerList::Remove(const char* name) {
  if (!name) {
    while (!modules_.empty()) {
      NamedHandler* first = modules_.front();
      modules_.erase(modules_.begin());
      delete first;
    }
    return;
  }
  uint32_t hash = NamedHandler::HashOf(name);
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (modules_[i]->NameHash() == hash) {
      NamedHandler* m = modules_[i];
      modules_.erase(modules_.begin() + static_cast<std::ptrdiff_t>(i));
      delete m;
      return;
    }
  }
}
