#include "foundation/MemoryBlock.h"

#include <cstring>

#include "foundation/Memory.h"

// A handle is a small header that owns the data, as a movable global block
// does: the data may move on every reallocation while the handle stays.
namespace {
struct Movable {
  void* data;
  uint32_t size;
  uint32_t locks;
};
Movable* Of(MemoryHandle handle) { return static_cast<Movable*>(handle); }
}  // namespace

MemoryHandle MovableMemory::Alloc(uint32_t size) {
  Movable* m = static_cast<Movable*>(MemAlloc(sizeof(Movable)));
  if (!m) return nullptr;
  m->data = MemAlloc(size);
  if (!m->data) {
    MemFree(m);
    return nullptr;
  }
  m->size = size;
  m->locks = 0;
  return m;
}

MemoryHandle MovableMemory::ReAlloc(MemoryHandle handle, uint32_t size) {
  Movable* m = Of(handle);
  // A fresh block and a copy, so that the data really moves.
  void* data = MemAlloc(size);
  if (!data) return nullptr;
  std::memcpy(data, m->data, m->size < size ? m->size : size);
  MemFree(m->data);
  m->data = data;
  m->size = size;
  return m;
}

void MovableMemory::MakeMovable(MemoryHandle) {}

void* MovableMemory::Lock(MemoryHandle handle) {
  ++Of(handle)->locks;
  return Of(handle)->data;
}

void MovableMemory::Unlock(MemoryHandle handle) {
  if (Of(handle)->locks > 0) --Of(handle)->locks;
}

void MovableMemory::Free(MemoryHandle handle) {
  if (!handle) return;
  MemFree(Of(handle)->data);
  MemFree(handle);
}

uint32_t MovableMemory::Size(MemoryHandle handle) { return Of(handle)->size; }
