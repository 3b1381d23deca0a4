/*
 * Turns find-panel text into upper-case terms, tests texts against them, and reads and writes the
 * binary phrase file whose records are searched. Parse fills terms_ through AddTerm, and Matches
 * raises its text with the same Upper, so both sides compare alike. MatchPhrases joins the parts:
 * it walks the records, reports progress, asks for a cancel and collects the matches. The cancel
 * flag and the progress sink are plain globals shared by the whole process. BeginSearch has to run
 * before a search, since MatchPhrases does not clear an old cancel itself.
 */
#include "search/SearchQuery.h"

#include <cctype>
#include <cstring>

const char SearchQuery::kDelimiters[] = " \t\r\n,;:.!?()/";
const char SearchQuery::kFirstSeparator[] = " ";
const char SearchQuery::kSecondSeparator[] = "(";

namespace {

// The cast matters: toupper is undefined for negative values, which bytes above 127 become where
// char is signed.
std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

int g_cancelled = 0;
SearchPump g_pump = nullptr;
SearchProgress g_progress = nullptr;
void* g_context = nullptr;

}  // namespace

// An empty term is accepted; Matches then finds it at position 0 of whatever text it gets, so it
// rules nothing out.
StatusCode SearchQuery::AddTerm(const char* term) {
  if (term == nullptr) return 10250;
  terms_.push_back(Upper(term));
  return kStatusOk;
}

StatusCode SearchQuery::Parse(const char* text) {
  terms_.clear();
  std::string rest = text != nullptr ? text : "";
  size_t open = rest.find('"');
  while (open != std::string::npos) {
    size_t close = rest.find('"', open + 1);
    if (close == std::string::npos) break;
    StatusCode s = AddTerm(rest.substr(open + 1, close - open - 1).c_str());
    if (s != kStatusOk) return s;
    // Cutting the phrase out removes at least its two quotes, so the text shrinks on each pass and
    // the loop ends.
    rest = rest.substr(0, open) + rest.substr(close + 1);
    open = rest.find('"');
  }
  StatusCode status = kStatusOk;
  size_t at = 0;
  while (at < rest.size()) {
    size_t start = rest.find_first_not_of(kDelimiters, at);
    if (start == std::string::npos) break;
    size_t end = rest.find_first_of(kDelimiters, start);
    if (end == std::string::npos) end = rest.size();
    status = AddTerm(rest.substr(start, end - start).c_str());
    if (status != kStatusOk) return status;
    at = end;
  }
  return status;
}

int SearchQuery::Matches(const char* text) const {
  if (terms_.empty() || text == nullptr) return 0;
  const std::string upper = Upper(text);
  for (const std::string& term : terms_) {
    size_t found = upper.find(term);
    if (found == std::string::npos) return 0;
    if (found == 0) continue;
    // The first place found may be inside a word while a later one starts a word, so the whole
    // text is searched again: in DIRECT RECEIPTS the term REC is found at 2, yet a blank followed
    // by REC at 6 makes it match.
    if (upper.find(kFirstSeparator + term) == std::string::npos &&
        upper.find(kSecondSeparator + term) == std::string::npos) {
      return 0;
    }
  }
  return 1;
}

StatusCode HitList::Add(SearchHit* hit) {
  if (hit == nullptr) return 10250;
  hits_.emplace_back(hit);
  return kStatusOk;
}

// On success *status is left as it was, so the caller sets it to 0 beforehand. The list keeps the
// hit; the pointer holds until DeleteAll or the end of the list.
SearchHit* HitList::GetAt(StatusCode* status, uint16_t index) const {
  if (hits_.empty()) {
    *status = kStatusHitListEmpty;
    return nullptr;
  }
  if (index >= hits_.size() || hits_[index] == nullptr) {
    *status = 10250;
    return nullptr;
  }
  return hits_[index].get();
}

void BeginSearch() { g_cancelled = 0; }

int IsSearchCancelled() {
  if (g_cancelled) return 1;
  // The pump may run code that calls SetSearchCancelled, so the flag is read again afterwards.
  if (g_pump != nullptr) g_pump(g_context);
  return g_cancelled ? 1 : 0;
}

void SetSearchCancelled(int value) { g_cancelled = value; }

void ReportSearchProgress() {
  if (g_progress != nullptr) g_progress(g_context, 100, 0);
}

void SetSearchProgressSink(SearchPump pump, SearchProgress progress, void* context) {
  g_pump = pump;
  g_progress = progress;
  g_context = context;
}

bool HasSearchProgressSink() { return g_pump != nullptr || g_progress != nullptr; }

namespace {

// Stops at the first zero or at the field's end, so a field filled to its last byte needs no
// terminator.
std::string Field(const uint8_t* at, size_t size) {
  size_t n = 0;
  while (n < size && at[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(at), n);
}

}  // namespace

bool ReadPhraseFile(const uint8_t* data, size_t size, const std::string& library, std::vector<PhraseRecord>& out) {
  // Cleared before the first check, so a refused file leaves no records of an earlier read behind.
  out.clear();
  if (data == nullptr) return false;
  const size_t scan = size < kPhraseHeaderScan ? size : kPhraseHeaderScan;
  size_t length = 0;
  while (length < scan && data[length] != 0) ++length;
  if (length == scan) return false;  // no terminator in the header
  if (std::string(reinterpret_cast<const char*>(data), length) != library) return false;
  // Steps over the name's zero and the byte after it: for F1120 the length is 5, the count lies at
  // 7 and 8, and the records start at 9.
  const size_t countAt = length + 2;
  if (countAt + 2 > size) return false;
  const size_t n = size_t(data[countAt]) | (size_t(data[countAt + 1]) << 8);
  const size_t first = countAt + 2;
  // Dividing the room left avoids a product that could overflow; first is at most size here, so
  // the subtraction cannot wrap.
  if (n > (size - first) / kPhraseRecordSize) return false;  // more records than the file holds
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = data + first + i * kPhraseRecordSize;
    out.push_back({Field(r, kPhraseTextSize), Field(r + kPhraseTextSize, kPhraseNameSize),
                   Field(r + kPhraseTextSize + kPhraseNameSize, kPhraseNameSize)});
  }
  return true;
}

std::vector<uint8_t> WritePhraseFile(const std::string& library, const std::vector<PhraseRecord>& records) {
  std::vector<uint8_t> bytes(library.begin(), library.end());
  bytes.push_back(0);
  bytes.push_back(0);
  // The count field has 16 bits, so records past the first 65535 are left out.
  const size_t n = records.size() < 0xFFFF ? records.size() : 0xFFFF;
  bytes.push_back(uint8_t(n & 0xFF));
  bytes.push_back(uint8_t(n >> 8));
  for (size_t i = 0; i < n; ++i) {
    uint8_t record[kPhraseRecordSize] = {};
    auto put = [&record](size_t at, size_t room, const std::string& text) {
      // Copies at most room - 1 bytes into the zeroed record, so a zero ends each text: 45 bytes
      // of a phrase fit, and 9 of a form or field.
      std::memcpy(record + at, text.data(), text.size() < room - 1 ? text.size() : room - 1);
    };
    put(0, kPhraseTextSize, records[i].phrase);
    put(kPhraseTextSize, kPhraseNameSize, records[i].form);
    put(kPhraseTextSize + kPhraseNameSize, kPhraseNameSize, records[i].field);
    bytes.insert(bytes.end(), record, record + kPhraseRecordSize);
  }
  return bytes;
}

// The pointers lead into records, which must stay alive and unchanged while they are used. A
// cancel returns the matches found so far, not an empty list.
std::vector<const PhraseRecord*> MatchPhrases(const std::vector<PhraseRecord>& records, const SearchQuery& query) {
  std::vector<const PhraseRecord*> found;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i % 200 == 0) ReportSearchProgress();
    if (IsSearchCancelled()) break;
    if (query.Matches(records[i].phrase.c_str())) found.push_back(&records[i]);
  }
  return found;
}
