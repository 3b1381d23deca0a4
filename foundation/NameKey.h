#pragma once
// Eight-character key naming forms, fields and resource sets: upper-cased,
// padded with blanks, no terminator. Equal when both 32-bit words are equal;
// ordered by the eight bytes as unsigned values (a blank sorts below digits
// and letters, so "AB" comes before "ABC" and "A1" before "AA").
#include <cstdint>

class TextBuffer;

class NameKey {
public:
  static constexpr int kSize = 8;

  NameKey();
  NameKey(const NameKey& other) = default;
  explicit NameKey(const char* text) { Set(text); }
  explicit NameKey(const TextBuffer& text);
  NameKey& operator=(const NameKey& other) = default;
  NameKey& AssignText(const char* text) { Set(text); return *this; }
  NameKey& AssignString(const TextBuffer& text);

  // Takes up to eight characters upper-cased, pads with blanks; returns 8.
  int Set(const char* text);
  const unsigned char* Bytes() const { return bytes_; }
  // Copies the characters before the first blank (at most 8) into out (room
  // for 9), terminates it and returns the number copied.
  int ToText(char* out) const;

  bool operator==(const NameKey& other) const;
  bool operator!=(const NameKey& other) const { return !(*this == other); }
  bool operator<(const NameKey& other) const { return Compare(other.bytes_) < 0; }
  // Negative, 0 or positive: the eight bytes compared as unsigned bytes.
  int Compare(const unsigned char* other) const;
  int Compare(const NameKey& other) const { return Compare(other.bytes_); }

  // The two 32-bit words, in the machine's order.
  uint32_t Word(int i) const;

private:
  unsigned char bytes_[kSize];
};
static_assert(sizeof(NameKey) == 8, "a NameKey is eight bytes");
