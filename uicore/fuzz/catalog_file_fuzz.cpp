// Feeds arbitrary bytes to the catalog reader: a file reads whole or not at
// all, and what it gives keeps within the reader's limits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "uicore/CatalogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<CatalogEntry> entries;
  size_t line = 0;
  StatusCode status = ReadCatalogFile(reinterpret_cast<const char*>(data), size, &entries, &line);
  if (status != 0) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  if (entries.size() > kCatalogEntryLimit || line != 0) std::abort();
  CatalogSet set;
  set.AddFile(reinterpret_cast<const char*>(data), size);
  for (const CatalogEntry& e : entries) {
    if (e.kind == 0 || e.name.empty() || e.name.size() > kCatalogNameLimit) std::abort();
    if (e.text.size() > kCatalogTextLimit) std::abort();
    for (const auto& [key, text] : e.lines) {
      if (text.size() > kCatalogTextLimit || key.size() > 2 * kCatalogNameLimit + 1) std::abort();
    }
    if (e.variants.size() > kCatalogVariantLimit) std::abort();
    for (const auto& v : e.variants) {
      if (v.name.empty() || v.name.size() > kCatalogNameLimit || v.text.size() > kCatalogTextLimit) std::abort();
    }
    if (set.FindEntryByName(e.name) == nullptr) std::abort();
  }
  return 0;
}
