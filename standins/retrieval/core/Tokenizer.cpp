#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

// Built from the index's reference tokenizer (unicode61, diacritics removed):
// ASCII letters and digits, the cp1252 letters, superscripts and fractions.
// U+00B5 folds to itself here (the reference folds it to a Greek letter
// outside cp1252, which its own queries fold the same way).
struct FoldTable {
  uint8_t map[256];
  FoldTable() {
    for (int c = 0; c < 256; ++c) map[c] = 0;
    for (int c = '0'; c <= '9'; ++c) map[c] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<uint8_t>(c);
    for (int c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<uint8_t>(c - 'A' + 'a');
    static const uint8_t pairs[][2] = {
        {0x83, 0x83}, {0x88, 0x88}, {0x8A, 's'},  {0x8C, 0x9C}, {0x8E, 'z'},  {0x9A, 's'},
        {0x9C, 0x9C}, {0x9E, 'z'},  {0x9F, 'y'},  {0xAA, 0xAA}, {0xB2, 0xB2}, {0xB3, 0xB3},
        {0xB5, 0xB5}, {0xB9, 0xB9}, {0xBA, 0xBA}, {0xBC, 0xBC}, {0xBD, 0xBD}, {0xBE, 0xBE},
        {0xC6, 0xE6}, {0xC7, 'c'},  {0xD0, 0xF0}, {0xD1, 'n'},  {0xD8, 0xF8}, {0xDD, 'y'},
        {0xDE, 0xFE}, {0xDF, 0xDF}, {0xE6, 0xE6}, {0xE7, 'c'},  {0xF0, 0xF0}, {0xF1, 'n'},
        {0xF8, 0xF8}, {0xFD, 'y'},  {0xFE, 0xFE}, {0xFF, 'y'}};
    for (const auto& p : pairs) map[p[0]] = p[1];
    for (int c = 0xC0; c <= 0xC5; ++c) map[c] = map[c + 0x20] = 'a';
    for (int c = 0xC8; c <= 0xCB; ++c) map[c] = map[c + 0x20] = 'e';
    for (int c = 0xCC; c <= 0xCF; ++c) map[c] = map[c + 0x20] = 'i';
    for (int c = 0xD2; c <= 0xD6; ++c) map[c] = map[c + 0x20] = 'o';
    for (int c = 0xD9; c <= 0xDC; ++c) map[c] = map[c + 0x20] = 'u';
  }
};

const FoldTable kFold;

}  // namespace

uint8_t FoldByte(uint8_t c) { return kFold.map[c]; }

std::string FoldToken(const char* text, uint32_t start, uint32_t length) {
  std::string out(length, '\0');
  for (uint32_t i = 0; i < length; ++i)
    out[i] = static_cast<char>(FoldByte(static_cast<uint8_t>(text[start + i])));
  return out;
}

std::vector<std::string> Tokenize(const std::string& text, std::vector<TokenSpan>* spans) {
  std::vector<std::string> out;
  ForEachToken(text.data(), text.size(), [&](uint32_t start, uint32_t length) {
    out.push_back(FoldToken(text.data(), start, length));
    if (spans) spans->push_back({start, length});
  });
  return out;
}

}  // namespace ret
