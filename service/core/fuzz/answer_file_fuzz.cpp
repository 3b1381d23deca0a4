// Answer-file reader: any bytes give a refusal or entries within the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "service/core/TransferFiles.h"

// Feeds the bytes to the answer reader and aborts when a refusal leaves entries behind, when a
// count or a kind passes its bound, or when accepted entries cannot be written and read again. The
// same bytes then go through the request reader, whose result is ignored, so there a crash is the
// sole failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<transfer::AnswerEntry> entries;
  const transfer::Status status = transfer::ParseAnswerText(text, entries);
  if (status != transfer::kOk && !entries.empty()) std::abort();
  if (entries.size() > transfer::kAnswerMaxEntries) std::abort();
  for (const transfer::AnswerEntry& e : entries) {
    if (e.kind > 5 || e.library.empty()) std::abort();
    if (e.statuses.size() > transfer::kAnswerMaxRecords || e.fields.size() > transfer::kAnswerMaxRecords) std::abort();
  }
  // What was read writes and reads back the same.
  if (status == transfer::kOk) {
    std::vector<transfer::AnswerEntry> again;
    if (transfer::ParseAnswerText(transfer::AnswerFileText(entries), again) != transfer::kOk) std::abort();
    // This compares the number of entries, not their texts.
    if (again.size() != entries.size()) std::abort();
  }
  std::vector<std::string> items;
  std::string pack;
  transfer::ParseRequestText(text, items, pack);
  return 0;
}
