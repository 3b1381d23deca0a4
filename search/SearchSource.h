#pragma once
// The places a find panel searches: each source adds the hits that match a
// query. PhraseSource reads a library's phrase file and adds a PhraseHit per
// matching phrase, naming the form and field it leads to.
#include <cstdint>
#include <string>
#include <vector>

#include "search/SearchQuery.h"

class SearchSource {
 public:
  virtual ~SearchSource() = default;
  // Adds the matching hits; a status from adding ends the search.
  virtual StatusCode Search(uint32_t unused, const SearchQuery& query, HitList& hits) = 0;
};

// A phrase of the phrase file; going to it is its opener's (the base does
// nothing).
class PhraseHit : public SearchHit {
 public:
  enum : uint32_t { kTypeId = 25401 };
  uint32_t TypeId() const override { return kTypeId; }
  std::string form, field;
};

class PhraseSource : public SearchSource {
 public:
  // The file's path and the library whose phrases it must hold; an empty
  // path (the library offers no phrases) finds nothing.
  virtual void SetFile(const std::string& path, const std::string& library) {
    path_ = path;
    library_ = library;
  }
  // Nothing, with status 0, when the file is missing, foreign or short.
  StatusCode Search(uint32_t unused, const SearchQuery& query, HitList& hits) override;

 protected:
  // Makes the hit of a record (the base: a PhraseHit).
  virtual PhraseHit* MakeHit(const PhraseRecord& record);

 private:
  std::string path_, library_;
};
