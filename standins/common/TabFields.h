#pragma once
// The tab-separated lines of the stand-ins' data files (portable).
#include <cstdio>
#include <string>
#include <vector>

namespace standin {

// The fields of a tab-separated line (an empty line is one empty field).
inline std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// The lines of a text: split at line feeds, a carriage return before one
// dropped, a last line without a line feed kept when it is not empty.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c != '\n') {
      line.push_back(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The whole content of a file; false when it cannot be read.
inline bool ReadWholeText(const char* path, std::string& text) {
  text.clear();
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace standin
