#include "link/TaxLineTable.h"

#include <cctype>
#include <cstdio>
#include <cstring>

const char TaxLineTable::kSectionKeyword[] = "FORM";
const char TaxLineTable::kRenumberKeyword[] = "REN";
const char TaxLineTable::kSkipName[] = "(none)";
const char TaxLineTable::kSpecialLineName[] = "Unassigned";
const char TaxLineTable::kDefaultDescription[] = "No description";
const char TaxLineTable::kPersonalLabel[] = "Category";
const char TaxLineTable::kPersonalSection[] = "PERSONAL";

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The characters of text from at, compared with keyword ignoring case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* keyword) {
  size_t n = std::strlen(keyword);
  if (text.size() < at + n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Upper(text[at + i]) != Upper(keyword[i])) return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads the digits at pos; false when there are none or the value passes 65535.
bool ReadNumber(const std::string& s, size_t& pos, uint32_t& value) {
  if (pos >= s.size() || !IsDigit(s[pos])) return false;
  value = 0;
  bool fits = true;
  while (pos < s.size() && IsDigit(s[pos])) {
    value = value * 10 + static_cast<uint32_t>(s[pos] - '0');
    if (value > 0xFFFF) {
      fits = false;
      value = 0x10000;
    }
    ++pos;
  }
  return fits;
}

}  // namespace

TaxLineTable::TaxLineTable(StatusCode* status, const std::string& firstPath,
                           const std::string& secondPath) {
  std::string text;
  StatusCode first = ReadFile(firstPath, text);
  if (!first) LoadLinesText(text.data(), text.size());
  text.clear();
  StatusCode second = ReadFile(secondPath, text);
  if (!second) LoadDescriptionsText(text.data(), text.size());
  if (status) *status = first ? first : second;
}

TaxLineTable::TaxLineTable(StatusCode* status, const std::string& firstPath,
                           const std::string& secondPath, const std::string& formCode) {
  sectionName_.clear();
  for (char c : formCode) sectionName_ += Upper(c);
  state_ = kBeforeSection;
  label_.clear();
  std::string text;
  StatusCode first = ReadFile(firstPath, text);
  if (!first) LoadLinesText(text.data(), text.size());
  text.clear();
  StatusCode second = ReadFile(secondPath, text);
  if (!second) LoadDescriptionsText(text.data(), text.size());
  if (status) *status = first ? first : second;
}

TaxLineTable TaxLineTable::FromTexts(const std::string& lines, const std::string& descriptions,
                                     const std::string& formCode) {
  TaxLineTable table;
  if (!formCode.empty()) {
    table.sectionName_.clear();
    for (char c : formCode) table.sectionName_ += Upper(c);
    table.state_ = kBeforeSection;
    table.label_.clear();
  }
  table.LoadLinesText(lines.data(), lines.size());
  table.LoadDescriptionsText(descriptions.data(), descriptions.size());
  return table;
}

StatusCode TaxLineTable::ReadFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return kStatusFileMissing;
  char block[512];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
    out.append(block, n);
    if (out.size() > kMaxFileBytes) {
      std::fclose(f);
      return kStatusFileMissing;
    }
  }
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return failed ? StatusCode(kStatusFileMissing) : StatusCode(kStatusOk);
}

std::vector<std::string> TaxLineTable::SplitLines(const char* bytes, size_t count) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < count; ++i) {
    char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
      continue;
    }
    line += c;
    if (line.size() == kMaxLine) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void TaxLineTable::LoadLinesText(const char* bytes, size_t count) {
  for (const std::string& line : SplitLines(bytes, count)) ParseLine(line);
}

void TaxLineTable::LoadDescriptionsText(const char* bytes, size_t count) {
  for (const std::string& line : SplitLines(bytes, count)) ParseDescription(line);
}

void TaxLineTable::Directive(const std::string& line) {
  if (StartsWithNoCase(line, 1, kSectionKeyword)) {
    if (state_ == kNoSections) return;
    std::string name = line.size() > 5 ? Trim(line.substr(5)) : std::string();
    for (char& c : name) c = Upper(c);
    if (name == sectionName_) {
      state_ = kInSection;
    } else if (state_ == kInSection) {
      state_ = kAfterSection;
    }
    return;
  }
  if (StartsWithNoCase(line, 1, kRenumberKeyword)) {
    size_t pos = 4;
    while (pos < line.size() && !IsDigit(line[pos])) ++pos;
    uint32_t a = 0, b = 0;
    if (!ReadNumber(line, pos, a)) return;
    if (pos >= line.size() || line[pos] != '=') return;
    ++pos;
    if (!ReadNumber(line, pos, b)) return;
    if (TaxLineEntry* entry = Find(static_cast<uint16_t>(b))) {
      entry->renumberTarget = static_cast<uint16_t>(a);
    }
  }
}

void TaxLineTable::ParseLine(const std::string& line) {
  if (line.empty()) return;
  if (!IsDigit(line[0])) {
    if (line[0] == '.') Directive(line);
    return;
  }
  if (state_ == kBeforeSection || state_ == kAfterSection) return;
  size_t pos = 0;
  uint32_t number = 0;
  if (!ReadNumber(line, pos, number) || number == 0) return;
  // Personal-finance lines cross the bridge multiplied by 16 in 16 bits.
  if (state_ == kNoSections && number >= 4096) return;
  pos = 0;
  while (pos < line.size() && (IsDigit(line[pos]) || IsBlank(line[pos]))) ++pos;
  if (pos >= line.size()) return;
  char kind = Upper(line[pos]);
  if (kind != 'L' && kind != 'S') return;
  auto flagAt = [&](size_t offset) -> char {
    return pos + offset < line.size() ? Upper(line[pos + offset]) : '\0';
  };
  TaxLineEntry entry;
  entry.number = static_cast<uint16_t>(number);
  entry.flagY = flagAt(1) == 'Y';
  char basis = flagAt(2);
  entry.basisCode = basis == 'A' ? 3 : basis == 'C' ? 1 : basis == 'P' ? 2 : 0;
  char fourth = flagAt(3);
  if (std::isalpha(static_cast<unsigned char>(fourth))) {
    entry.flagP = fourth == 'P';
    entry.flagC = entry.flagP && flagAt(4) == 'C';
  }
  size_t name = pos;
  while (name < line.size() && IsAlnum(line[name])) ++name;
  while (name < line.size() && IsBlank(line[name])) ++name;
  entry.name = line.substr(name);
  if (EqualNoCase(entry.name, kSkipName)) return;
  entry.description = kDefaultDescription;
  if (EqualNoCase(entry.name, kSpecialLineName)) specialLine_ = entry.number;
  ++entryCount_;
  if (kind == 'S') {
    entry.sectionNumber = entry.number;
    entry.sectionPosition = 0;
    entry.hidden = 0;
    entry.closed = 1;
    currentSection_ = entry.number;
    currentPosition_ = entryCount_;
  } else {
    entry.sectionNumber = currentSection_;
    entry.sectionPosition = currentPosition_;
    entry.hidden = 1;
    entry.closed = 0;
  }
  entries_.push_back(std::move(entry));
}

void TaxLineTable::ParseDescription(const std::string& line) {
  if (line.empty() || line[0] != '.') return;
  size_t pos = 1;
  uint32_t number = 0;
  if (!ReadNumber(line, pos, number) || number == 0) return;
  if (TaxLineEntry* entry = Find(static_cast<uint16_t>(number))) {
    entry->description = Trim(line.substr(pos));
  }
}

const TaxLineEntry* TaxLineTable::Find(uint16_t number) const {
  for (const TaxLineEntry& e : entries_) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

TaxLineEntry* TaxLineTable::Find(uint16_t number) {
  for (TaxLineEntry& e : entries_) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

uint16_t TaxLineTable::RenumberedLine(uint16_t number) const {
  const TaxLineEntry* e = Find(number);
  return e && e->renumberTarget ? e->renumberTarget : number;
}

uint16_t TaxLineTable::NextNumberAbove(uint16_t number) const {
  uint16_t best = kLineLimit;
  for (const TaxLineEntry& e : entries_) {
    if (e.number > number && e.number < best) best = e.number;
  }
  return best;
}

void TaxLineTable::LineName(uint16_t number, std::string& text) const {
  if (!number) return;
  if (const TaxLineEntry* e = Find(number)) text = e->name;
}

void TaxLineTable::LineTitle(uint16_t number, std::string& text) const {
  std::string word = label_.substr(0, 8);
  size_t blank = word.find(' ');
  if (blank != std::string::npos) word.resize(blank);
  for (char& c : word) c = Upper(c);
  text = word;
  if (const TaxLineEntry* e = Find(number)) text = e->name;
}

void TaxLineTable::SectionName(uint16_t number, std::string& text) const {
  if (!number) return;
  text = label_;
  const TaxLineEntry* e = Find(number);
  if (!e) return;
  text = e->name;
  if (const TaxLineEntry* header = Find(e->sectionNumber)) text = header->name;
}

uint16_t TaxLineTable::NumberAt(size_t position) const {
  const TaxLineEntry* e = EntryAt(position);
  return e ? e->number : 0;
}

uint16_t TaxLineTable::SectionAt(size_t position) const {
  const TaxLineEntry* e = EntryAt(position);
  return e ? e->sectionNumber : 0;
}

void TaxLineTable::NameAt(size_t position, std::string& text) const {
  if (const TaxLineEntry* e = EntryAt(position)) text = e->name;
}

void TaxLineTable::DescriptionAt(size_t position, std::string& text) const {
  if (const TaxLineEntry* e = EntryAt(position)) text = e->description;
}

uint16_t TaxLineTable::IsHeaderAt(size_t position) const {
  const TaxLineEntry* e = EntryAt(position);
  return e && e->sectionPosition == 0 ? 1 : 0;
}

uint16_t TaxLineTable::ClosedAt(size_t position) const {
  const TaxLineEntry* e = EntryAt(position);
  return e ? e->closed : 0;
}

uint16_t TaxLineTable::EnabledAt(size_t position) const {
  const TaxLineEntry* e = EntryAt(position);
  return e ? e->enabled : 0;
}

void TaxLineTable::SetEnabledAt(size_t position, uint16_t value) {
  if (position < entries_.size()) entries_[position].enabled = value;
}

void TaxLineTable::SelectSection(uint16_t number) {
  const TaxLineEntry* e = number ? Find(number) : nullptr;
  uint16_t selected = e ? e->sectionNumber : 0;
  for (TaxLineEntry& entry : entries_) {
    bool in = entry.sectionNumber == selected;
    entry.hidden = in ? 0 : 1;
    entry.closed = in ? 0 : 1;
  }
}

int TaxLineTable::ToggleSection(size_t position) {
  const TaxLineEntry* e = EntryAt(position);
  if (!e) return 0;
  size_t at = e->sectionPosition != 0 ? e->sectionPosition : position;
  while (at < entries_.size()) {
    entries_[at].hidden = entries_[at].hidden ? 0 : 1;
    ++at;
    if (at >= entries_.size() || entries_[at].sectionPosition == 0) break;
  }
  return 1;
}

int TaxLineTable::CompareNumbers(const TaxLineEntry& a, const TaxLineEntry& b) {
  if (a.number > b.number) return -1;
  if (a.number < b.number) return 1;
  return 0;
}
