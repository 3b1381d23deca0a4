/*
 * Writes and reads the line-based request and answer files of a transfer, and sorts what an answer
 * brings. A request is built as a list of items, turned into text and written; the readers load a
 * file whole, split it into lines and refuse it at the first thing that does not fit. Parsed
 * answer entries can then be merged into a held list under a key, and that list split by entry
 * kind. The functions share no state: results go back through return values and output parameters.
 */
#include "service/core/TransferFiles.h"

#include <cstdio>

namespace transfer {

const char* const kModeOneText = "ALL";

namespace {

const char* const kRequestHeader = "TDREQUEST 1";
const char* const kPackKey = "PACK ";
const char* const kAnswerHeader = "TDANSWER 1";

// Every record takes exactly one line, so a line break inside a text would shift or split the
// records after it. A CR LF pair becomes two spaces, as each character is replaced on its own.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// Splits a text into lines (LF or CRLF); false when a line is too long.
bool SplitLines(const std::string& text, std::vector<std::string>& lines) {
  // A final line break adds no empty line: "a\r\n" gives one line, while "a\n\nb" gives three. The
  // length is measured without the line ending, so 4096 characters pass and 4097 do not.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    if (stop - start > kAnswerMaxLine) return false;
    lines.push_back(text.substr(start, stop - start));
    start = end + 1;
  }
  return true;
}

// Reads a file, stopping one byte past the bound (which the parsers refuse).
bool ReadWhole(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  // Reading goes on while the text is at most the bound, so a file of exactly 1048576 bytes is
  // accepted and a larger one ends above the bound, where the parsers' size check catches it.
  size_t n = 0;
  while (text.size() <= kAnswerMaxBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return !failed;
}

// The fields of a record line after its keyword, separated by tabs.
std::vector<std::string> Fields(const std::string& rest) {
  // Empty fields are kept and an empty text gives one empty field, so the callers' exact field
  // counts also catch missing or extra tabs.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = rest.find('\t', start);
    out.push_back(rest.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

// Five digits at most keep the value below 100000, so it cannot overflow before the limit is
// checked: with limit 65535, "65535" passes and "70000" fails. Signs and spaces are refused, and
// out is left alone on failure.
bool ParseNumber(const std::string& text, uint32_t limit, uint32_t& out) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  if (v > limit) return false;
  out = v;
  return true;
}

}  // namespace

// The position of an item is its only label in the file, so the order here must stay in step with
// whatever reads it, and the count with kRequestItems.
std::vector<std::string> BuildRequestItems(const RequestInputs& in) {
  std::vector<std::string> items;
  items.reserve(kRequestItems);
  items.push_back(in.programText);
  items.push_back(std::to_string(in.programNumber));
  items.push_back(in.returnName);
  items.push_back(std::to_string(in.returnLibrary));
  items.push_back(in.returnText1);
  items.push_back(in.returnText2);
  const bool modeOne = in.settingsMode == 1;
  items.push_back(modeOne ? kModeOneText : in.settingsName);
  items.push_back(modeOne ? kModeOneText : std::to_string(in.settingsLibrary));
  items.push_back(in.settingsText1);
  items.push_back(in.settingsText2);
  // Item 11 is "0" for mode 2 alone; every other mode sends "1".
  items.push_back(in.settingsMode == 2 ? "0" : "1");
  // Item 12 is the settings name from its sixth character on: "ABCDE12" gives "12". The size test
  // keeps substr from throwing on a name shorter than five characters.
  items.push_back(modeOne ? kModeOneText : in.settingsName.size() > 5 ? in.settingsName.substr(5) : std::string());
  return items;
}

std::string RequestFileText(const std::vector<std::string>& items, const std::string& packPath) {
  std::string text = std::string(kRequestHeader) + "\r\n";
  for (const std::string& item : items) text += OneLine(item) + "\r\n";
  // An empty path means no pack line at all, which is how the parser tells the two passes apart.
  if (!packPath.empty()) text += kPackKey + OneLine(packPath) + "\r\n";
  return text;
}

Status WriteRequestFile(const std::string& path, const std::vector<std::string>& items,
                        const std::string& packPath) {
  const std::string text = RequestFileText(items, packPath);
  // Binary mode keeps the CR LF endings exactly as they were built.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return kNoFile;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close is checked too, since buffered bytes may reach the disk only then and a full disk
  // would show up here.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? kOk : kWriteFailed;
}

Status ParseRequestText(const std::string& text, std::vector<std::string>& items, std::string& packPath) {
  std::vector<std::string> lines;
  if (text.size() > kAnswerMaxBytes || !SplitLines(text, lines)) return kDamaged;
  // The header and all twelve items must be present; an empty item still counts as its own empty
  // line.
  if (lines.size() < 1 + kRequestItems || lines[0] != kRequestHeader) return kDamaged;
  items.assign(lines.begin() + 1, lines.begin() + 1 + kRequestItems);
  packPath.clear();
  size_t next = 1 + kRequestItems;
  // The 5 is the length of the pack key with its trailing space. After this optional line nothing
  // more may follow, or the final test answers kDamaged.
  if (next < lines.size() && lines[next].compare(0, 5, kPackKey) == 0) packPath = lines[next++].substr(5);
  return next == lines.size() ? kOk : kDamaged;
}

Status ReadRequestFile(const std::string& path, std::vector<std::string>& items, std::string& packPath) {
  std::string text;
  if (!ReadWhole(path, text)) return kNoFile;
  return ParseRequestText(text, items, packPath);
}

Status ParseAnswerText(const std::string& text, std::vector<AnswerEntry>& entries) {
  std::vector<std::string> lines;
  if (text.size() > kAnswerMaxBytes || !SplitLines(text, lines)) return kDamaged;
  if (lines.empty() || lines[0] != kAnswerHeader) return kDamaged;
  // Entries collect here first, so damage found late in the text leaves the caller's vector as it
  // was.
  std::vector<AnswerEntry> read;
  AnswerEntry* current = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    // Only the first space separates keyword from content, so "value 10 000" yields "10 000". A
    // keyword standing alone gives an empty rest.
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (key == "entry") {
      const std::vector<std::string> f = Fields(rest);
      uint32_t kind = 0;
      if (f.size() != 3 || f[0].empty() || !ParseNumber(f[2], 5, kind)) return kDamaged;
      if (read.size() == kAnswerMaxEntries) return kDamaged;
      read.emplace_back();
      // Growing the vector may move its elements, so current is taken anew after each emplace_back
      // and never kept across one.
      current = &read.back();
      current->library = f[0];
      current->name = f[1];
      current->kind = uint16_t(kind);
      continue;
    }
    // Every other record belongs to the entry above it, so one that comes before the first entry
    // line is damage.
    if (!current) return kDamaged;
    if (key == "value") {
      // A repeated value, first, second or remark line replaces the earlier one, whereas status
      // and field lines add up.
      current->value = rest;
    } else if (key == "first") {
      current->first = rest;
    } else if (key == "second") {
      current->second = rest;
    } else if (key == "remark") {
      current->remark = rest;
    } else if (key == "status") {
      const std::vector<std::string> f = Fields(rest);
      uint32_t code = 0;
      if (f.size() != 2 || !ParseNumber(f[0], 65535, code)) return kDamaged;
      if (current->statuses.size() == kAnswerMaxRecords) return kDamaged;
      current->statuses.push_back({uint16_t(code), f[1]});
    } else if (key == "field") {
      const std::vector<std::string> f = Fields(rest);
      if (f.size() != 4 || current->fields.size() == kAnswerMaxRecords) return kDamaged;
      FieldRecord r;
      for (int k = 0; k < 4; ++k) r.texts[k] = f[k];
      current->fields.push_back(r);
    } else {
      return kDamaged;
    }
  }
  if (read.empty()) return kEmpty;
  for (AnswerEntry& e : read) entries.push_back(std::move(e));
  return kOk;
}

Status ReadAnswerFile(const std::string& path, std::vector<AnswerEntry>& entries) {
  std::string text;
  if (!ReadWhole(path, text)) return kNoFile;
  return ParseAnswerText(text, entries);
}

// Mirrors ParseAnswerText: the entry line comes first because the lines below attach to it, and
// empty texts are left out because the parser starts with them empty.
std::string AnswerFileText(const std::vector<AnswerEntry>& entries) {
  std::string text = std::string(kAnswerHeader) + "\r\n";
  for (const AnswerEntry& e : entries) {
    text += "entry " + OneLine(e.library) + "\t" + OneLine(e.name) + "\t" + std::to_string(e.kind) + "\r\n";
    if (!e.value.empty()) text += "value " + OneLine(e.value) + "\r\n";
    if (!e.first.empty()) text += "first " + OneLine(e.first) + "\r\n";
    if (!e.second.empty()) text += "second " + OneLine(e.second) + "\r\n";
    if (!e.remark.empty()) text += "remark " + OneLine(e.remark) + "\r\n";
    for (const StatusRecord& s : e.statuses) text += "status " + std::to_string(s.code) + "\t" + OneLine(s.text) + "\r\n";
    for (const FieldRecord& f : e.fields)
      text += "field " + OneLine(f.texts[0]) + "\t" + OneLine(f.texts[1]) + "\t" + OneLine(f.texts[2]) + "\t" +
              OneLine(f.texts[3]) + "\r\n";
  }
  return text;
}

HeldLists SplitLists(const std::vector<AnswerEntry>& held) {
  HeldLists lists;
  for (const AnswerEntry& e : held) {
    if (e.kind == 0) {
      lists.gathered.push_back(e);
    } else if (e.kind == 1) {
      lists.pairs.push_back(e);
    } else if (e.kind == 2) {
      ListEntry entry;
      entry.name = e.name;
      // The four-text records are flattened into one run: {"A", "", "B", ""} followed by {"C", "",
      // "", ""} gives A, B, C, so record boundaries are lost.
      for (const FieldRecord& f : e.fields)
        for (const std::string& t : f.texts)
          if (!t.empty()) entry.texts.push_back(t);
      lists.entries.push_back(std::move(entry));
    }
  }
  return lists;
}

void MergeListAnswer(std::vector<AnswerEntry>& held, std::string& heldKey, const std::vector<AnswerEntry>& answer,
                     const std::string& key) {
  // A changed key empties the list even when the answer brings no entries, so entries held under
  // different keys never mix.
  if (key != heldKey) held.clear();
  heldKey = key;
  for (const AnswerEntry& e : answer) {
    bool replaced = false;
    for (AnswerEntry& h : held) {
      if (h.library == e.library && h.name == e.name && h.kind == e.kind) {
        // The replacement keeps the old entry's position. As new entries join held at once, a
        // later duplicate within the same answer also replaces the earlier one.
        h = e;
        replaced = true;
        break;
      }
    }
    if (!replaced) held.push_back(e);
  }
}

// Codes outside the listed ranges fall through to Text, among them 0, 100 to 200, 250 and 700. The
// edges are close together: 204 is None, 205 Notice, 250 Text and 251 None.
StatusLine ClassifyStatus(uint16_t code) {
  if ((code >= 1 && code <= 99) || (code >= 201 && code <= 204) || code == 251) return StatusLine::None;
  if ((code >= 205 && code <= 249) || (code >= 601 && code <= 699) || code == 701 || code == 702)
    return StatusLine::Notice;
  return StatusLine::Text;
}

std::string ExportBaseName(const std::string& fileName) {
  // Only the last four characters are searched, so "return.pdf" becomes "return" but "report.html"
  // stays whole, its dot being fifth from the end. In "a.pdf" the dot is at index 1, so that name
  // stays whole too. Names shorter than four characters are searched from the start.
  const size_t from = fileName.size() >= 4 ? fileName.size() - 4 : 0;
  const size_t dot = fileName.find('.', from);
  if (dot != std::string::npos && dot >= 2) return fileName.substr(0, dot);
  return fileName;
}

}  // namespace transfer
