// Feeds arbitrary bytes to the indexed resource file reader and writer as a
// file: opening, listing and reading every item must give a status, never a
// crash or an allocation the file cannot back. A file the writer accepts is
// edited, committed and read back; every item must survive unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <process.h>
#define TD_PID _getpid()
#else
#include <unistd.h>
#define TD_PID getpid()
#endif

#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/MemoryBlock.h"
#include "foundation/OpenFileRegistry.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string ScratchName() {
  return "resource_file_fuzz_" + std::to_string(static_cast<long>(TD_PID)) + ".tmp";
}

bool WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Reads every listed item.
void ReadAll(IndexedFileHandle& h) {
  ItemArray keys(false, 0, 16);
  h.ListKeys(keys);
  for (uint16_t i = 0; i < keys.Count(); ++i) {
    const auto* k = static_cast<const ResourceKeyRecord*>(keys.At(i));
    MemoryBlock block;
    h.ReadItem(block, k->type, k->subId);
  }
  keys.DeleteAll();
}

// The readable items among keys 1 onwards (key 0 was deleted), in one text.
std::string Snapshot(IndexedFileHandle& h, ItemArray& keys) {
  std::string all;
  for (uint16_t i = 1; i < keys.Count(); ++i) {
    const auto* k = static_cast<const ResourceKeyRecord*>(keys.At(i));
    MemoryBlock block;
    if (h.ReadItem(block, k->type, k->subId) != kStatusOk) continue;
    all += std::to_string(i) + ":";
    if (block.Size()) {
      all.append(static_cast<const char*>(block.Lock()), block.Size());
      block.Unlock();
    }
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string name = ScratchName();
  if (!WriteInput(name, data, size)) return 0;
  StatusCode s = kStatusOk;
  FilePath path(&s, name.c_str());
  IndexedFileHandle h(&s, path);
  Check(s == kStatusOk);

  if (h.OpenReadOnly() == kStatusOk) {
    ReadAll(h);
    Check(h.Close() == kStatusOk);
  }
  Check(OpenFileRegistry::CloseAllUnused() == kStatusOk);

  if (h.OpenReadWrite() == kStatusOk) {
    // Every item the writer can read survives an insert, a delete and the
    // commit's compaction byte for byte.
    ItemArray keys(false, 0, 16);
    Check(h.ListKeys(keys) == kStatusOk);
    MemoryBlock added;
    Check(added.SetData(3, "new") == kStatusOk);
    bool wrote = h.WriteItem(0xFFFF, 0xFFFF, added) == kStatusOk;
    if (keys.Count() > 0) {
      const auto* first = static_cast<const ResourceKeyRecord*>(keys.At(0));
      Check(h.DeleteItem(first->type, first->subId) == kStatusOk);
      if (first->type == 0xFFFF && first->subId == 0xFFFF) wrote = false;
    }
    std::string before = Snapshot(h, keys);
    if (h.Close() == kStatusOk) {
      Check(h.OpenReadOnly() == kStatusOk);
      Check(Snapshot(h, keys) == before);
      if (wrote) Check(h.HasItem(0xFFFF, 0xFFFF));
      Check(h.Close() == kStatusOk);
    }
    keys.DeleteAll();
  }
  Check(OpenFileRegistry::CloseAllUnused() == kStatusOk);
  std::remove(name.c_str());
  return 0;
}
