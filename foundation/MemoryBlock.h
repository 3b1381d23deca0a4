#pragma once
// MemoryBlock: one movable global-memory block of the operating system with
// a counted lock, for data that travels as a global-memory handle.
//
// The object owns its handle from MemoryBlock(handle), Attach or Resize
// until Free, Detach or destruction. Lock counts only the locks taken
// through this object; Free does nothing while any is held, and the
// destructor releases them first.
#include <cstdint>

#include "foundation/RootObject.h"

// A movable global-memory handle (HGLOBAL on Windows).
typedef void* MemoryHandle;

// The OS seam behind MemoryBlock: Win32 GlobalAlloc and friends with
// GMEM_MOVEABLE on Windows, an equivalent over the foundation's heap natively.
namespace MovableMemory {
// Null when out of memory.
MemoryHandle Alloc(uint32_t size);
// The handle of the resized block, or null on failure (the block is then
// unchanged and still owned by the caller).
MemoryHandle ReAlloc(MemoryHandle handle, uint32_t size);
// Marks a block taken over from elsewhere as movable.
void MakeMovable(MemoryHandle handle);
void* Lock(MemoryHandle handle);
void Unlock(MemoryHandle handle);
void Free(MemoryHandle handle);
uint32_t Size(MemoryHandle handle);
}  // namespace MovableMemory

class MemoryBlock : public RootObject {
public:
  MemoryBlock() = default;
  // Takes over the caller's handle (the variable is set to null) and marks
  // the memory movable.
  explicit MemoryBlock(MemoryHandle& handle);
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;
  // Unlocks until no lock is held, then Free.
  ~MemoryBlock() override;

  // Called after the block's memory changed (Attach, a successful Resize).
  // This class does nothing here; derived classes may.
  virtual void OnMemoryChanged() {}

  // Free, then takes over the caller's handle (the variable is set to null);
  // no locks, size not known; then the change notification.
  void Attach(MemoryHandle& handle);
  // Reallocates the block (or allocates one) to n bytes of movable memory.
  // 0: size known, the change notification. 3: the system had no memory,
  // and the block holds no memory afterwards (its old memory is freed).
  StatusCode Resize(uint32_t n);
  // Resize (n), then copies n bytes from data into the block; the resize status.
  StatusCode SetData(uint32_t n, const void* data);
  // 0 without a handle; the size of the last Resize when known; else the
  // system's size of the block.
  uint32_t Size() const;
  // The block's address, counting the lock; null without a handle.
  void* Lock();
  // Releases one lock taken through this object; nothing when none is held.
  void Unlock();
  bool IsLocked() const { return lockCount_ != 0; }
  uint16_t LockCount() const { return lockCount_; }
  // Frees the memory and forgets the handle; a locked block is not freed.
  void Free();
  // Returns the handle and forgets it: ownership passes to the caller.
  MemoryHandle Detach();
  bool IsEmpty() const { return handle_ == nullptr; }
  MemoryHandle Handle() const { return handle_; }

private:
  MemoryHandle handle_ = nullptr;
  uint16_t lockCount_ = 0;
  bool sizeKnown_ = false;
  uint32_t size_ = 0;
};
