/*
 * Turns a library's phrase file into hits: PhraseSource::Search loads the file whole, lets
 * ReadPhraseFile check it and MatchPhrases pick the records, then adds a hit for each to the
 * caller's list, behind those already there.
 */
#include "search/SearchSource.h"

#include <cstdio>
#include <memory>

namespace {

// The whole file, or nothing past a size no phrase file reaches.
bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
  constexpr long kMaxSize = 16L * 1024 * 1024;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    // An empty file counts as read without calling fread; ReadPhraseFile then refuses it for want
    // of a name.
    ok = out.empty() || std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

}  // namespace

PhraseHit* PhraseSource::MakeHit(const PhraseRecord& record) {
  auto* hit = new PhraseHit;
  hit->text = record.phrase;
  hit->form = record.form;
  hit->field = record.field;
  return hit;
}

StatusCode PhraseSource::Search(uint32_t, const SearchQuery& query, HitList& hits) {
  if (path_.empty()) return kStatusOk;
  std::vector<uint8_t> data;
  if (!ReadAll(path_, data)) return kStatusOk;
  std::vector<PhraseRecord> records;
  if (!ReadPhraseFile(data.data(), data.size(), library_, records)) return kStatusOk;
  for (const PhraseRecord* record : MatchPhrases(records, query)) {
    // Add takes over the new hit, whose texts are copies, so it outlives records. A null from an
    // overriding MakeHit ends the search with 10250.
    const StatusCode status = hits.Add(MakeHit(*record));
    if (status != kStatusOk) return status;
  }
  return kStatusOk;
}
