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

int CopyText(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return 0;
  dst[0] = '\0';
  return AppendText(dst, size, src);
}

int AppendText(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return 0;
  size_t used = strnlen(dst, size);
  if (used >= size) {
    dst[size - 1] = '\0';
    return 0;
  }
  if (!src) return 1;
  size_t room = size - 1 - used;
  size_t n = strnlen(src, room + 1);
  int fitted = n <= room;
  if (n > room) n = room;
  memcpy(dst + used, src, n);
  dst[used + n] = '\0';
  return fitted;
}

int CopyField(char* dst, size_t size, const char* field, size_t fieldSize) {
  if (!dst || size == 0) return 0;
  size_t n = field ? strnlen(field, fieldSize) : 0;
  int fitted = n < size;
  if (n > size - 1) n = size - 1;
  if (n) memcpy(dst, field, n);
  dst[n] = '\0';
  return fitted;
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
