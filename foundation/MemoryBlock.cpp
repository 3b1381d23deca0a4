/*
 * Owns one movable memory handle and counts the locks taken through it. The constructor and Attach
 * take the handle over and null the caller's variable, and Detach gives it back. The size is
 * remembered after Resize and otherwise asked of MovableMemory.
 */
#include "foundation/MemoryBlock.h"

#include <cstring>

MemoryBlock::MemoryBlock(MemoryHandle& handle) : handle_(handle) {
  handle = nullptr;
  if (handle_) MovableMemory::MakeMovable(handle_);
}

MemoryBlock::~MemoryBlock() {
  while (lockCount_ > 0) Unlock();
  Free();
}

void MemoryBlock::Attach(MemoryHandle& handle) {
  Free();
  handle_ = handle;
  handle = nullptr;
  lockCount_ = 0;
  sizeKnown_ = false;
  OnMemoryChanged();
}

StatusCode MemoryBlock::Resize(uint32_t n) {
  MemoryHandle resized =
      handle_ ? MovableMemory::ReAlloc(handle_, n) : MovableMemory::Alloc(n);
  if (!resized) {
    // A failed resize gives up the old memory as well, leaving the block empty rather than at its
    // former size.
    if (handle_) MovableMemory::Free(handle_);
    handle_ = nullptr;
    lockCount_ = 0;
    sizeKnown_ = false;
    return kStatusNoMemory;
  }
  handle_ = resized;
  sizeKnown_ = true;
  size_ = n;
  OnMemoryChanged();
  return kStatusOk;
}

StatusCode MemoryBlock::SetData(uint32_t n, const void* data) {
  StatusCode status = Resize(n);
  if (status != kStatusOk) return status;
  void* p = Lock();
  if (p && n > 0) std::memcpy(p, data, n);
  if (p) Unlock();
  return kStatusOk;
}

uint32_t MemoryBlock::Size() const {
  if (!handle_) return 0;
  return sizeKnown_ ? size_ : MovableMemory::Size(handle_);
}

void* MemoryBlock::Lock() {
  if (!handle_) return nullptr;
  void* p = MovableMemory::Lock(handle_);
  // Only successful locks are counted, so each needs exactly one Unlock.
  if (p) ++lockCount_;
  return p;
}

void MemoryBlock::Unlock() {
  if (!handle_ || lockCount_ == 0) return;
  --lockCount_;
  MovableMemory::Unlock(handle_);
}

void MemoryBlock::Free() {
  if (!handle_ || lockCount_ != 0) return;
  MovableMemory::Free(handle_);
  handle_ = nullptr;
  sizeKnown_ = false;
}

// The caller now owns the handle; with it cleared here, the destructor frees nothing.
MemoryHandle MemoryBlock::Detach() {
  MemoryHandle handle = handle_;
  handle_ = nullptr;
  lockCount_ = 0;
  sizeKnown_ = false;
  return handle;
}
