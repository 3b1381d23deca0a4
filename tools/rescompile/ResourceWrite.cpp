// Writing a parsed source through the foundation's indexed-file writer.
#include <algorithm>

#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/MemoryBlock.h"
#include "tools/rescompile/ResourceSource.h"

uint16_t WriteResourceFile(const ResourceSource& source, const std::string& path) {
  std::vector<const SourceItem*> items;
  for (const SourceItem& item : source.items) items.push_back(&item);
  // In key order each new entry lands at the end of the index.
  std::sort(items.begin(), items.end(), [](const SourceItem* a, const SourceItem* b) {
    return a->type != b->type ? a->type < b->type : a->subId < b->subId;
  });

  StatusCode s = kStatusOk;
  FilePath filePath(&s, path.c_str());
  IndexedFileHandle handle(&s, filePath);
  if (s != kStatusOk) return s;
  s = handle.CreateIndexedFile(source.orderByte);
  if (s == kStatusOk) s = handle.OpenReadWrite();
  for (size_t i = 0; s == kStatusOk && i < items.size(); ++i) {
    const SourceItem& item = *items[i];
    MemoryBlock block;
    s = item.data.empty() ? block.Resize(0)
                          : block.SetData(static_cast<uint32_t>(item.data.size()), item.data.data());
    if (s == kStatusOk) s = handle.WriteItem(item.type, item.subId, block);
  }
  if (handle.IsOpen()) {
    // Close commits: the file is compacted and cut behind its last item.
    StatusCode closed = handle.Close();
    if (s == kStatusOk) s = closed;
  }
  return s;
}
