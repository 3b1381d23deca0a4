/*
 * Decides whether a name from link text is a plain relative one, walking it once and testing each
 * part when a separator or the end closes it.
 */
#include "reference/LinkText.h"

#include <cstring>

int IsPlainDataName(const char* name, size_t maxLength) {
  if (!name || !*name) return 0;
  size_t n = std::strlen(name);
  if (n > maxLength) return 0;
  if (name[0] == '\\' || name[0] == '/') return 0;
  const char* partStart = name;
  for (const char* p = name;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The terminator closes a part as a separator does, so "pics/.." is refused at its end.
    if (c == 0 || c == '\\' || c == '/') {
      size_t len = static_cast<size_t>(p - partStart);
      if (len == 0) return 0;  // an empty part ("a\\\\b", a trailing separator)
      if (len == 2 && partStart[0] == '.' && partStart[1] == '.') return 0;
      if (len == 1 && partStart[0] == '.') return 0;
      if (c == 0) break;
      partStart = p + 1;
      continue;
    }
    if (c < 0x20 || std::strchr(":*?\"<>|", c)) return 0;
  }
  return 1;
}
