#pragma once
// The find panel's search model without windows: a query parsed from the
// user's text, the hits a search collects, the cancel flag and the progress
// report of a running search, and the phrase file of a form library.
//
// A query's terms: each quoted phrase (an unmatched quote stays in the text),
// then the words of the rest, all upper-cased. A text matches when it holds
// every term at its start or at the start of a word (after a blank or an
// opening parenthesis).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Status.h"

enum : StatusCode {
  kStatusHitListEmpty = 25076,  // a hit asked of an empty list
};

class SearchQuery {
 public:
  virtual ~SearchQuery() = default;
  virtual StatusCode Parse(const char* text);
  // 1 when every term matches; 0 without terms.
  virtual int Matches(const char* text) const;
  virtual StatusCode AddTerm(const char* term);
  const std::vector<std::string>& Terms() const { return terms_; }

  // The delimiters of the words and the texts a word starts after.
  static const char kDelimiters[];
  static const char kFirstSeparator[];
  static const char kSecondSeparator[];

 private:
  std::vector<std::string> terms_;
};

// A place a search found: its display text; GoTo shows it (the base does
// nothing and answers 0).
class SearchHit {
 public:
  virtual ~SearchHit() = default;
  virtual StatusCode GoTo() { return kStatusOk; }
  virtual uint32_t TypeId() const { return 0; }
  std::string text;
};

class HitList {
 public:
  // 10250 for null; the list owns the hit.
  StatusCode Add(SearchHit* hit);
  // 25076 on an empty list, 10250 past the end.
  SearchHit* GetAt(StatusCode* status, uint16_t index) const;
  uint16_t Count() const { return uint16_t(hits_.size()); }
  void DeleteAll() { hits_.clear(); }

 private:
  std::vector<std::unique_ptr<SearchHit>> hits_;
};

// The process-wide state of a running search. A search clears the cancel
// flag when it starts (BeginSearch), so a cancelled search does not empty
// the next. While a pump is registered, IsSearchCancelled first hands it
// the waiting messages (the progress window's Cancel).
void BeginSearch();
int IsSearchCancelled();
void SetSearchCancelled(int value);
void ReportSearchProgress();
using SearchPump = void (*)(void* context);
using SearchProgress = void (*)(void* context, int total, int done);
// Null for none; the context is the window's.
void SetSearchProgressSink(SearchPump pump, SearchProgress progress, void* context);
bool HasSearchProgressSink();

// One record of a phrase file: a phrase and the form and field it leads to.
struct PhraseRecord {
  std::string phrase;
  std::string form;
  std::string field;
};

enum : size_t {
  kPhraseHeaderScan = 512,  // the library's name lies in the first 512 bytes
  kPhraseRecordSize = 66,
  kPhraseTextSize = 46,
  kPhraseNameSize = 10,
};

// Reads a phrase file: the library's name (zero-terminated), one byte, a
// 16-bit little-endian record count, then the records. False, with nothing
// read, when the name is not the library's (case-sensitive), the file is
// short, or the count asks for more records than the file holds.
bool ReadPhraseFile(const uint8_t* data, size_t size, const std::string& library, std::vector<PhraseRecord>& out);
// The file's bytes for the records (texts cut to their fields).
std::vector<uint8_t> WritePhraseFile(const std::string& library, const std::vector<PhraseRecord>& records);
// The records whose phrase matches the query, in file order; stops at a
// cancel. The progress is reported every 200 records.
std::vector<const PhraseRecord*> MatchPhrases(const std::vector<PhraseRecord>& records, const SearchQuery& query);
