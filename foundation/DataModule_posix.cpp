// The native side: string tables read from a compiled resource file.
//
// A .res file is a sequence of entries, each DWORD-aligned:
//   u32 data size, u32 header size, type, name, (DWORD alignment),
//   u32 data version, u16 memory flags, u16 language, u32 version,
//   u32 characteristics, then the data.
// Type and name are 0xFFFF and a u16 id, or a zero-terminated UTF-16 name.
// The file opens with an empty entry of 32 bytes. A string table is type 6;
// the entry named n holds the texts of ids (n - 1) x 16 to (n - 1) x 16 + 15,
// each a u16 length and that many UTF-16 characters.
#include "foundation/DataModule.h"

#include <cstdio>
#include <cstring>

#include "foundation/FileSystem.h"
#include "foundation/Memory.h"

namespace {

constexpr uint32_t kMaxModuleSize = 16u << 20;
constexpr uint16_t kStringTable = 6;
const uint8_t kEmptyEntry[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};

struct ResModule {
  uint8_t* bytes;
  uint32_t size;
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads a type or name field at *at inside [.., end): true and its id when it
// is numeric (isId set), or skips a named one. false when it runs past end.
bool ReadNameOrId(const uint8_t* bytes, uint32_t* at, uint32_t end, bool* isId, uint16_t* id) {
  if (*at + 2 > end) return false;
  if (U16(bytes + *at) == 0xFFFF) {
    if (*at + 4 > end) return false;
    *isId = true;
    *id = U16(bytes + *at + 2);
    *at += 4;
    return true;
  }
  *isId = false;
  while (*at + 2 <= end) {
    uint16_t c = U16(bytes + *at);
    *at += 2;
    if (c == 0) return true;
  }
  return false;
}

// The data of the string-table entry named `block`, or false.
bool FindStringBlock(const ResModule& m, uint16_t block, uint32_t* data, uint32_t* size) {
  uint32_t at = 0;
  while (at + 8 <= m.size) {
    uint32_t dataSize = U32(m.bytes + at);
    uint32_t headerSize = U32(m.bytes + at + 4);
    if (headerSize < 8 || headerSize > m.size - at) return false;
    uint32_t headerEnd = at + headerSize;
    if (dataSize > m.size - headerEnd) return false;
    uint32_t p = at + 8;
    bool typeIsId = false, nameIsId = false;
    uint16_t type = 0, name = 0;
    if (!ReadNameOrId(m.bytes, &p, headerEnd, &typeIsId, &type)) return false;
    if (!ReadNameOrId(m.bytes, &p, headerEnd, &nameIsId, &name)) return false;
    if (typeIsId && type == kStringTable && nameIsId && name == block) {
      *data = headerEnd;
      *size = dataSize;
      return true;
    }
    uint32_t next = headerEnd + dataSize;
    next = (next + 3) & ~3u;
    if (next <= at) return false;
    at = next;
  }
  return false;
}

}  // namespace

DataModuleHandle DataModuleLoad(const char* path) {
  FILE* f = FsOpen(path, "rb");
  if (!f) return nullptr;
  ResModule* m = static_cast<ResModule*>(MemAlloc(sizeof(ResModule)));
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  bool ok = m != nullptr && std::fseek(f, 0, SEEK_END) == 0;
  long end = ok ? std::ftell(f) : -1;
  ok = ok && end >= static_cast<long>(sizeof kEmptyEntry) &&
       static_cast<unsigned long>(end) <= kMaxModuleSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    size = static_cast<uint32_t>(end);
    bytes = static_cast<uint8_t*>(MemAlloc(size));
    ok = bytes && std::fread(bytes, 1, size, f) == size &&
         std::memcmp(bytes, kEmptyEntry, sizeof kEmptyEntry) == 0;
  }
  std::fclose(f);
  if (!ok) {
    MemFree(bytes);
    MemFree(m);
    return nullptr;
  }
  m->bytes = bytes;
  m->size = size;
  return m;
}

void DataModuleFree(DataModuleHandle module) {
  ResModule* m = static_cast<ResModule*>(module);
  if (!m) return;
  MemFree(m->bytes);
  MemFree(m);
}

int DataModuleLoadText(DataModuleHandle module, uint16_t id, char* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  const ResModule* m = static_cast<const ResModule*>(module);
  uint32_t data = 0, dataSize = 0;
  if (!m || !FindStringBlock(*m, static_cast<uint16_t>(id / 16 + 1), &data, &dataSize)) return 0;
  uint32_t at = data, end = data + dataSize;
  for (int i = 0; i <= id % 16; ++i) {
    if (at + 2 > end) return 0;
    uint32_t length = U16(m->bytes + at);
    at += 2;
    if (length > (end - at) / 2) return 0;
    if (i < id % 16) {
      at += 2 * length;
      continue;
    }
    int n = 0;
    for (uint32_t k = 0; k < length && n < size - 1; ++k) {
      uint16_t c = U16(m->bytes + at + 2 * k);
      buffer[n++] = c < 0x100 ? static_cast<char>(c) : '?';
    }
    buffer[n] = 0;
    return n;
  }
  return 0;
}
