#pragma once
// Word tokens of cp1252 text, folded the way the search index stores them:
// runs of letters and digits, lower-cased with diacritics removed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ret {

// The folded form of one cp1252 byte, or 0 when the byte separates tokens.
uint8_t FoldByte(uint8_t c);

struct TokenSpan {
  uint32_t start;   // byte offset in the text
  uint32_t length;  // bytes
};

// Calls f(start, length) for every token of text, in order.
template <class F>
void ForEachToken(const char* text, size_t size, F f) {
  size_t i = 0;
  while (i < size) {
    while (i < size && FoldByte(static_cast<uint8_t>(text[i])) == 0) ++i;
    size_t start = i;
    while (i < size && FoldByte(static_cast<uint8_t>(text[i])) != 0) ++i;
    if (i > start) f(static_cast<uint32_t>(start), static_cast<uint32_t>(i - start));
  }
}

// The folded text of bytes [start, start + length).
std::string FoldToken(const char* text, uint32_t start, uint32_t length);

// Every token of text as folded terms (and, when spans is given, their ranges).
std::vector<std::string> Tokenize(const std::string& text, std::vector<TokenSpan>* spans = nullptr);

}  // namespace ret
