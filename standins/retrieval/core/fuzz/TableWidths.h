#pragma once
// Inputs the reference-source targets leave out while the compiler sums
// @table widths without a bound: a width of more than three digits.
#include <string>

inline bool HasLongTableWidth(const std::string& text) {
  for (size_t at = text.find("@table"); at != std::string::npos; at = text.find("@table", at + 1)) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t digits = 0;
    for (size_t i = at; i < end; ++i) {
      digits = (text[i] >= '0' && text[i] <= '9') ? digits + 1 : 0;
      if (digits > 3) return true;
    }
  }
  return false;
}
