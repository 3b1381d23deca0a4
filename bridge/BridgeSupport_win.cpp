#include "bridge/BridgeSupport.h"

#include <cstdint>
#include <cstring>

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE BridgeInstance() {
  return g_instance ? g_instance : GetModuleHandleA(nullptr);
}

void SetBridgeInstance(HINSTANCE instance) {
  g_instance = instance;
}

bool RecordBlock::Allocate(size_t count, size_t recordSize) {
  Free();
  size_t records = count ? count : 1;
  if (recordSize == 0 || records > SIZE_MAX / recordSize) return false;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, records * recordSize);
  if (!handle) return false;
  void* data = GlobalLock(handle);
  if (!data) {
    GlobalFree(handle);
    return false;
  }
  handle_ = handle;
  data_ = data;
  count_ = count;
  return true;
}

void RecordBlock::Free() {
  if (handle_) {
    if (data_) GlobalUnlock(handle_);
    GlobalFree(handle_);
  }
  handle_ = nullptr;
  data_ = nullptr;
  count_ = 0;
}
