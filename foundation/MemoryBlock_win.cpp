/*
 * Passes each call of the movable-memory seam straight to the matching Win32 Global function, with
 * no bookkeeping of its own.
 */
#include <windows.h>

#include "foundation/MemoryBlock.h"

MemoryHandle MovableMemory::Alloc(uint32_t size) { return GlobalAlloc(GMEM_MOVEABLE, size); }

MemoryHandle MovableMemory::ReAlloc(MemoryHandle handle, uint32_t size) {
  return GlobalReAlloc(static_cast<HGLOBAL>(handle), size, GMEM_MOVEABLE);
}

void MovableMemory::MakeMovable(MemoryHandle handle) {
  // With GMEM_MODIFY the size argument is ignored, so the 0 does not shrink the block; only its
  // attributes change.
  GlobalReAlloc(static_cast<HGLOBAL>(handle), 0, GMEM_MODIFY | GMEM_MOVEABLE);
}

void* MovableMemory::Lock(MemoryHandle handle) { return GlobalLock(static_cast<HGLOBAL>(handle)); }

void MovableMemory::Unlock(MemoryHandle handle) { GlobalUnlock(static_cast<HGLOBAL>(handle)); }

void MovableMemory::Free(MemoryHandle handle) { GlobalFree(static_cast<HGLOBAL>(handle)); }

uint32_t MovableMemory::Size(MemoryHandle handle) {
  return static_cast<uint32_t>(GlobalSize(static_cast<HGLOBAL>(handle)));
}
