// Feeds arbitrary bytes to the phrase-file reader: it reads no byte past the
// end, and the records it gives fit the input with their fields bounded.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "search/SearchQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PhraseRecord> records;
  // The name the file starts with, so that inputs get past the header check.
  size_t n = 0;
  while (n < size && n < kPhraseHeaderScan && data[n] != 0) ++n;
  const std::string library(reinterpret_cast<const char*>(data), n);
  if (!ReadPhraseFile(data, size, library, records)) {
    if (!records.empty()) std::abort();
    return 0;
  }
  if (records.size() * kPhraseRecordSize > size) std::abort();
  SearchQuery query;
  query.Parse(library.c_str());
  for (const PhraseRecord& r : records) {
    if (r.phrase.size() > kPhraseTextSize || r.form.size() > kPhraseNameSize || r.field.size() > kPhraseNameSize) {
      std::abort();
    }
    query.Matches(r.phrase.c_str());
  }
  return 0;
}
