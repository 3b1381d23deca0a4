#include "bridge/BridgeText.h"

#include <cstring>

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
