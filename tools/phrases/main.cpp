// The phrase compiler: a form library's phrases, one per line as
// "phrase<TAB>form<TAB>field" ('#' starts a comment line), into the phrase
// file the find panel reads. An error names the file and line and writes
// nothing. The written file is read back before the tool succeeds.
//
//   phrases LIBRARY INPUT OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "search/SearchQuery.h"

namespace {

bool Fail(const std::string& where, const std::string& message) {
  std::cerr << where << ": " << message << "\n";
  return false;
}

bool ReadPhrases(const std::string& path, std::vector<PhraseRecord>& out) {
  std::ifstream in(path);
  if (!in) return Fail(path, "cannot be read");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number);
    std::vector<std::string> parts;
    std::stringstream split(line);
    for (std::string part; std::getline(split, part, '\t');) parts.push_back(part);
    if (parts.size() != 3) return Fail(where, "a line is phrase, form and field, separated by tabs");
    if (parts[0].empty() || parts[0].size() >= kPhraseTextSize) {
      return Fail(where, "a phrase has 1 to " + std::to_string(kPhraseTextSize - 1) + " characters");
    }
    for (int i = 1; i <= 2; ++i) {
      if (parts[i].empty() || parts[i].size() > 8) return Fail(where, "a form or field name has 1 to 8 characters");
    }
    out.push_back({parts[0], parts[1], parts[2]});
  }
  if (out.size() > 0xFFFF) return Fail(path, "more than 65535 phrases");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: phrases LIBRARY INPUT OUTPUT\n";
    return 2;
  }
  const std::string library = argv[1];
  std::vector<PhraseRecord> records;
  if (!ReadPhrases(argv[2], records)) return 1;
  const std::vector<uint8_t> bytes = WritePhraseFile(library, records);
  std::vector<PhraseRecord> check;
  if (!ReadPhraseFile(bytes.data(), bytes.size(), library, check) || check.size() != records.size()) {
    std::cerr << argv[3] << ": the written file does not read back\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::cerr << argv[3] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
