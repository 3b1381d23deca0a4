#include "render/TextRules.h"

#include <cstring>

const char kValueTextDelimiters[] = ", \t";

void StripMnemonicText(std::string& text) {
  bool removed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&' || i + 1 >= text.size()) continue;
    if (text[i + 1] == '&') {
      text.erase(i, 1);
    } else if (!removed) {
      text.erase(i, 1);
      removed = true;
    }
  }
}

bool StripMnemonicMarks(const char* text, size_t length, std::string& out, int* marked) {
  if (length == 0 || std::memchr(text, '&', length - 1) == nullptr) return false;
  out.clear();
  *marked = -1;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c != '&' || i + 1 == length) {
      out.push_back(c);
      continue;
    }
    if (text[i + 1] == '&') {
      out.push_back('&');
      ++i;
      continue;
    }
    if (*marked < 0) *marked = static_cast<int>(out.size());
  }
  return true;
}

namespace {

bool IsDelimiter(char c) { return c == ',' || c == ' ' || c == '\t'; }

// The strtok rule over a copy: skip delimiters, the token runs to the next one.
const char* NextToken(std::string& buffer, size_t& pos) {
  while (pos < buffer.size() && IsDelimiter(buffer[pos])) ++pos;
  if (pos >= buffer.size()) return nullptr;
  size_t start = pos;
  while (pos < buffer.size() && !IsDelimiter(buffer[pos])) ++pos;
  if (pos < buffer.size()) buffer[pos++] = '\0';
  return buffer.c_str() + start;
}

// atoi without its undefined overflow: blanks, a sign, digits; wraps at 32 bits.
int32_t ToNumber(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10u + static_cast<uint32_t>(*p++ - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

std::string TextUpToNul(const char* text, size_t length) {
  const void* nul = std::memchr(text, '\0', length);
  return std::string(text, nul ? static_cast<const char*>(nul) - text : length);
}

}  // namespace

StatusCode ParseColourText(const char* text, size_t length, COLORREF* colour) {
  std::string buffer = TextUpToNul(text, length);
  if (buffer.size() < 5) return kStatusGeneralFailure;
  size_t pos = 0;
  int32_t v[3];
  for (int32_t& x : v) {
    const char* token = NextToken(buffer, pos);
    if (token == nullptr) return kStatusGeneralFailure;
    x = ToNumber(token);
  }
  *colour = PaletteRgb(static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]),
                       static_cast<uint32_t>(v[2]));
  return kStatusOk;
}

StatusCode ParseRectText(const char* text, size_t length, RECT* rect) {
  std::string buffer = TextUpToNul(text, length);
  if (buffer.size() < 7) return kStatusGeneralFailure;
  size_t pos = 0;
  LONG* fields[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
  for (LONG* f : fields) {
    const char* token = NextToken(buffer, pos);
    if (token == nullptr) return kStatusGeneralFailure;
    *f = ToNumber(token);
  }
  return kStatusOk;
}

int ComputeColourClass(int rasterCaps, int numColors, int sizePalette, int bitsPixel) {
  if (numColors == -1 || numColors > 256) return 4;
  int s = (rasterCaps & 0x100) != 0 ? sizePalette : 0;
  if (s > 256 || bitsPixel > 8) return 4;
  if (s == 256 || bitsPixel == 8) return 3;
  return 2;
}
