/*
 * Parses catalog text into entries and answers look-ups by name. Bytes go from LoadFiles through
 * AddFile to ReadCatalogFile, which walks the lines with one pointer telling whether a line
 * belongs to an open block or starts with a keyword. Entries gather in a local vector and move to
 * the caller's only once the last line has passed. The look-ups compare names with their
 * ampersands taken out and return pointers into the set's own vector, so such a pointer must not
 * be kept across a further load.
 */
#include "uicore/CatalogFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char kHeader[] = "TAXDESK CATALOG 1";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Splits off the first blank-separated word of `s`; `s` keeps the rest.
std::string TakeWord(std::string& s) {
  s = Trimmed(s);
  // A blank `s` gives an empty word, which the reader takes as a blank line or a missing argument.
  size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) ++n;
  std::string word = s.substr(0, n);
  s = Trimmed(s.substr(n));
  return word;
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > kCatalogNameLimit) return false;
  // Unsigned, so that bytes from 0x80 up pass instead of comparing as negative.
  for (unsigned char c : name) {
    if (c < 0x20 && c != '\t') return false;
  }
  // Refuses names such as "&" that have nothing left to search for; "&&" passes, as it stands for
  // one '&'.
  return !Trimmed(CatalogPlainName(name)).empty();
}

// The blank keeps keys apart, since words from TakeWord hold none: "F1120" with "L1A" differs from
// "F1120L" with "1A".
std::string LineKey(const std::string& form, const std::string& field) { return form + " " + field; }

}  // namespace

const std::string* CatalogEntry::FindLine(const std::string& form, const std::string& field) const {
  auto it = lines.find(LineKey(form, field));
  return it != lines.end() ? &it->second : nullptr;
}

const std::string* CatalogEntry::FindForm(const std::string& form) const {
  auto it = forms.find(form);
  return it != forms.end() ? &it->second : nullptr;
}

StatusCode ReadCatalogFile(const char* data, size_t size, std::vector<CatalogEntry>* out, size_t* errorLine) {
  size_t lineNo = 0;
  // Reads lineNo by reference, so it reports the line reached; faults found before the first line
  // give 0.
  auto fail = [&]() {
    if (errorLine != nullptr) *errorLine = lineNo;
    return StatusCode(kStatusCatalogInvalid);
  };
  if (out == nullptr || (data == nullptr && size != 0)) return fail();
  if (size > kCatalogFileLimit) return fail();

  std::vector<CatalogEntry> read;
  // Points into the last entry of `read`. No entry or variant is added while a block is open, so
  // vector growth can't leave it dangling.
  std::string* block = nullptr;  // the block being read, or null
  bool hasText = false;          // the last entry's text was given
  size_t pos = 0;
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != '\n') ++end;
    size_t len = end - pos;
    if (len > 0 && data[pos + len - 1] == '\r') --len;
    ++lineNo;
    if (len > kCatalogLineLimit) return fail();
    std::string line(data + pos, len);
    pos = end < size ? end + 1 : end;
    if (line.find('\0') != std::string::npos) return fail();

    if (lineNo == 1) {
      if (Trimmed(line) != kHeader) return fail();
      continue;
    }
    if (block != nullptr) {
      // Only "end" is special inside a block; lines starting with '#' or a keyword are kept as
      // text.
      if (Trimmed(line) == "end") {
        block = nullptr;
        continue;
      }
      if (block->size() + line.size() + 1 > kCatalogTextLimit) return fail();
      // Empty lines at the start of a block vanish, as nothing is there to separate yet; later
      // ones are kept, so "a", "", "b" give "a\n\nb".
      if (!block->empty()) block->push_back('\n');
      block->append(line);
      continue;
    }
    if (!line.empty() && line[0] == '#') continue;
    std::string rest = line;
    std::string word = TakeWord(rest);
    if (word.empty()) continue;
    if (word == "entry") {
      std::string kind = TakeWord(rest);
      // Five digits at most keep strtoul from overflowing; 65536 to 99999 are refused just below.
      // Digits only also rules out signs.
      if (kind.empty() || kind.size() > 5 || kind.find_first_not_of("0123456789") != std::string::npos) return fail();
      unsigned long value = std::strtoul(kind.c_str(), nullptr, 10);
      if (value == 0 || value > 0xFFFF || !ValidName(rest)) return fail();
      if (read.size() >= kCatalogEntryLimit) return fail();
      CatalogEntry entry;
      entry.kind = static_cast<uint16_t>(value);
      entry.name = rest;
      read.push_back(std::move(entry));
      // A flag rather than a test of entry.text, because an empty text block also counts as given.
      hasText = false;
      continue;
    }
    if (read.empty()) return fail();
    CatalogEntry& entry = read.back();
    if (word == "text") {
      if (!rest.empty() || hasText) return fail();
      hasText = true;
      block = &entry.text;
    } else if (word == "line") {
      std::string form = TakeWord(rest), field = TakeWord(rest);
      if (!ValidName(form) || !ValidName(field) || !rest.empty()) return fail();
      // A repeated key leaves the first text in place and reports fresh as false, which refuses
      // the file.
      auto [it, fresh] = entry.lines.emplace(LineKey(form, field), std::string());
      if (!fresh) return fail();
      block = &it->second;
    } else if (word == "variant") {
      if (!ValidName(rest) || entry.variants.size() >= kCatalogVariantLimit) return fail();
      for (const CatalogEntry::Variant& v : entry.variants) {
        if (v.name == rest) return fail();
      }
      entry.variants.push_back({rest, std::string()});
      block = &entry.variants.back().text;
    } else if (word == "form") {
      std::string form = TakeWord(rest);
      if (!ValidName(form) || !rest.empty()) return fail();
      auto [it, fresh] = entry.forms.emplace(form, std::string());
      if (!fresh) return fail();
      block = &it->second;
    } else {
      return fail();
    }
  }
  // A block left open is reported at the last line. A header alone is a valid file without
  // entries.
  if (lineNo == 0 || block != nullptr) return fail();
  if (errorLine != nullptr) *errorLine = 0;
  for (CatalogEntry& e : read) out->push_back(std::move(e));
  return kStatusOk;
}

std::string CatalogPlainName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '&') {
      if (i + 1 < name.size() && name[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(name[i]);
  }
  return out;
}

StatusCode CatalogSet::AddFile(const char* data, size_t size) {
  // Checked before reading, so 4095 entries still admit a file, which may add up to 256 more.
  if (entries_.size() >= kCatalogEntryLimit * 16) return kStatusCatalogInvalid;
  return ReadCatalogFile(data, size, &entries_);
}

int CatalogSet::LoadFiles(const std::vector<std::string>& paths) {
  int loaded = 0;
  for (const std::string& path : paths) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
      fault_ = kStatusCatalogInvalid;
      continue;
    }
    std::string bytes;
    char buffer[4096];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
      if (bytes.size() + n > kCatalogFileLimit) {
        tooLarge = true;
        break;
      }
      bytes.append(buffer, n);
    }
    StatusCode status = tooLarge ? StatusCode(kStatusCatalogInvalid) : AddFile(bytes.data(), bytes.size());
    if (status != 0) {
      // Keeps the latest failure; a file that reads afterwards does not reset it.
      fault_ = status;
      continue;
    }
    ++loaded;
  }
  return loaded;
}

const CatalogEntry* CatalogSet::FindEntryByName(const std::string& name) const {
  std::string wanted = CatalogPlainName(Trimmed(name));
  if (wanted.empty()) return nullptr;
  // The earliest entry holding the name wins, even where a later one matches it exactly. Case
  // matters.
  for (const CatalogEntry& e : entries_) {
    if (CatalogPlainName(e.name).find(wanted) != std::string::npos) return &e;
  }
  return nullptr;
}

const CatalogEntry* CatalogSet::FindListed(const std::string& names) const {
  size_t start = 0;
  // With `<=` an empty last piece is tried too and finds nothing; the loop ends once start is size
  // + 1.
  while (start <= names.size()) {
    size_t stop = names.find_first_of("|;,", start);
    if (stop == std::string::npos) stop = names.size();
    if (const CatalogEntry* e = FindEntryByName(names.substr(start, stop - start))) return e;
    start = stop + 1;
  }
  return nullptr;
}

std::vector<const CatalogEntry*> CatalogSet::MenuTopics(const std::string& indexNames, size_t limit) const {
  const CatalogEntry* index = FindListed(indexNames);
  std::vector<const CatalogEntry*> topics;
  for (const CatalogEntry& e : entries_) {
    if (topics.size() >= limit) break;
    // The index is recognised by address, so another topic of the same name stays listed; a null
    // index leaves out nothing.
    if (e.kind == kCatalogTopicEntry && &e != index) topics.push_back(&e);
  }
  return topics;
}

std::vector<const CatalogEntry*> CatalogSet::Topics() const {
  std::vector<const CatalogEntry*> topics;
  for (const CatalogEntry& e : entries_) {
    if (e.kind == kCatalogTopicEntry) topics.push_back(&e);
  }
  return topics;
}
