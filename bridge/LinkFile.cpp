#include "bridge/LinkFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<std::string> ShortLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (end < text.size() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 99 || line.find('\0') != std::string::npos) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool ReadShortLines(const char* path, std::vector<std::string>& lines) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  lines = ShortLines(text);
  return true;
}

std::vector<LinkLine> LinkLines(const std::vector<std::string>& lines) {
  std::vector<LinkLine> out;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == "[LINKS]") {
      inside = true;
      continue;
    }
    if (!line.empty() && line[0] == '[') inside = false;
    if (!inside || line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    LinkLine link;
    const size_t equals = line.find('=');
    link.key = line.substr(0, equals);
    if (equals != std::string::npos) {
      link.hasValue = true;
      link.value = line.substr(equals + 1);
    }
    out.push_back(link);
  }
  return out;
}

long LeadingNumber(const char* text) {
  return text ? std::strtol(text, nullptr, 10) : 0;
}

long Unscaled(long line) {
  return line > 9999 ? line / 16 : line;
}

long LinkValueLine(const char* value) {
  return Unscaled(LeadingNumber(value));
}

std::string LinkKey(int type, int ref) {
  char key[32];
  std::snprintf(key, sizeof key, "%d,%d", type, ref);
  return key;
}

bool ParseMapLine(const char* line, long* from, long* to) {
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  char* end = nullptr;
  const long first = std::strtol(p, &end, 10);
  if (end == p || (*end != ' ' && *end != '\t')) return false;
  const char* q = end;
  const long second = std::strtol(q, &end, 10);
  if (end == q) return false;
  *from = first;
  *to = second;
  return true;
}

long BasisIsAccrual(const char* basis) {
  return basis && (basis[0] == 'A' || basis[0] == 'a') ? 1 : 0;
}

long ImportState(const char* state) {
  switch (state ? state[0] : '\0') {
    case 'N': case 'n': return 2;
    case 'Y': case 'y': return 1;
    case 'M': case 'm': return 3;
    default: return 0;
  }
}
