/*
 * Builds, reads back and compares fixed eight-byte keys. The default constructor and Set both
 * write all eight bytes, which lets the comparisons run over the whole key without looking for an
 * end.
 */
#include "foundation/NameKey.h"

#include <cctype>
#include <cstring>

#include "foundation/TextBuffer.h"

NameKey::NameKey() { std::memset(bytes_, ' ', kSize); }

NameKey::NameKey(const TextBuffer& text) { Set(text.Text()); }

NameKey& NameKey::AssignString(const TextBuffer& text) {
  Set(text.Text());
  return *this;
}

int NameKey::Set(const char* text) {
  int i = 0;
  // Null text gives eight blanks; "ab" becomes "AB" and six blanks.
  for (; text && i < kSize && text[i]; ++i)
    bytes_[i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[i])));
  for (; i < kSize; ++i) bytes_[i] = ' ';
  return kSize;
}

int NameKey::ToText(char* out) const {
  int n = 0;
  // A blank inside the key ends the text too: "A B" reads back as "A".
  while (n < kSize && bytes_[n] != ' ') {
    out[n] = static_cast<char>(bytes_[n]);
    ++n;
  }
  out[n] = 0;
  return n;
}

uint32_t NameKey::Word(int i) const {
  uint32_t w;
  std::memcpy(&w, bytes_ + 4 * i, 4);
  return w;
}

bool NameKey::operator==(const NameKey& other) const {
  return Word(0) == other.Word(0) && Word(1) == other.Word(1);
}

int NameKey::Compare(const unsigned char* other) const {
  return std::memcmp(bytes_, other, kSize);
}
