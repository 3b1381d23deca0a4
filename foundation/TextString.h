#pragma once
// The program's string: a TextBuffer over a heap block shared between copies
// by a 16-bit reference count. Copying or assigning shares the block; the
// first change through any sharer gives that string a private copy first.
//
// States: without a block (reads as the empty text), sole owner (count 1), or
// one of several sharers (count above 1).
//
// A buffer for n characters has capacity ((n + 2) & 0xFFF0) + 16, the next
// multiple of 16 above n + 1. A text holds at most kMaxLength characters; an
// operation that would pass it keeps what fits and returns 10. Running out of
// memory returns 3 and leaves the string and its sharers as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/TextBuffer.h"

class NameKey;
class StreamBase;

// A stored text that ends before the length it announces.
enum : StatusCode { kStatusTextShort = 140 };

class TextString : public TextBuffer {
public:
  static constexpr uint16_t kMaxLength = 65517;

  TextString() = default;
  TextString(const TextString& other);
  // Status-pointer constructors: nothing is done when *status already holds
  // a failure; otherwise *status receives the assignment's result.
  TextString(StatusCode* status, const char* text);
  TextString(StatusCode* status, int32_t number);
  TextString(StatusCode* status, const NameKey& key);
  ~TextString() override;

  // Shares the other string's block.
  TextString& operator=(const TextString& other) { Assign(other); return *this; }
  void Assign(const TextString& other);
  // Drops the reference; the string has no block afterwards.
  void Clear();

  StatusCode AssignObject(const TextBuffer& other) override;
  StatusCode AssignBytes(const char* bytes, size_t count) override;
  StatusCode AssignText(const char* text) override;
  StatusCode AssignNameKey(const NameKey& key);

  StatusCode KeepDigits() override;
  StatusCode KeepLetters(bool keepSpaces) override;
  StatusCode KeepLettersDigits(bool keepSpaces) override;
  StatusCode TrimLeft() override;
  StatusCode TrimRight() override;
  StatusCode RemoveRange(uint16_t first, uint16_t last) override;
  StatusCode PadRight(uint16_t target, char fill) override;
  StatusCode PadLeft(uint16_t target, char fill) override;
  StatusCode ToUpper() override;
  StatusCode ToLower() override;
  StatusCode AppendBytes(const char* bytes, size_t count) override;
  // Inserts at position <= length; a position past the end changes nothing.
  StatusCode InsertChar(char ch, uint16_t position) override;
  // Inserts the first count characters of text (0xFFFF: all of it; a count
  // <= 0 as signed 16 bits does nothing) at position <= length.
  virtual StatusCode InsertText(const char* text, uint16_t position, uint16_t count);
  virtual StatusCode InsertString(const TextBuffer& other, uint16_t position);

  // A position at or past the end changes nothing.
  StatusCode SetCharAt(char ch, uint16_t position);
  // First position of ch at or after start, else 0xFFFF.
  uint16_t FindChar(char ch, uint16_t start = 0) const;

  // A private buffer for n characters, content dropped.
  StatusCode Reserve(size_t n) { return Reallocate(n, false); }
  // A private buffer for the text plus extra characters, content kept.
  StatusCode MakeUnique(size_t extra) { return Reallocate(static_cast<size_t>(length_) + extra, true); }
  // Keeps the buffer when it is private and its capacity is at least the
  // rounded capacity for n; else moves to a new block. n <= kMaxLength.
  StatusCode Reallocate(size_t n, bool keep);

  // Stored form: the length as a u32 (most significant byte first in binary
  // mode), then the characters without terminator. WriteTo answers the
  // stream's status after each part, the first failure ending it.
  StatusCode WriteTo(StreamBase& out) const;
  // Empties the string, then reads the stored form in blocks of at most 255
  // bytes: 140 when the stream ends before the announced length (the end of
  // input after the last byte is accepted), 10 for a length past kMaxLength
  // (nothing read), else the stream's status.
  StatusCode ReadFrom(StreamBase& in);

  // The same form in a byte buffer: a writer with U32 and Bytes, a reader
  // with U32, Take, Remaining and Failed. A length past the data is refused
  // with 140 before the text grows (the rest of the data is skipped).
  template <class Writer, class = decltype(std::declval<Writer&>().Bytes(nullptr, 0))>
  void WriteTo(Writer& out) const {
    size_t n = std::strlen(Text());
    out.U32(static_cast<uint32_t>(n));
    out.Bytes(Text(), n);
  }
  template <class Reader, class = decltype(std::declval<Reader&>().Take(0))>
  StatusCode ReadFrom(Reader& in) {
    StatusCode st = AssignBytes("", 0);
    if (st) return st;
    uint32_t n = in.U32();
    if (in.Failed()) return kStatusTextShort;
    if (n > in.Remaining()) {
      in.Take(in.Remaining());
      return kStatusTextShort;
    }
    const uint8_t* bytes = in.Take(n);
    return AssignBytes(reinterpret_cast<const char*>(bytes), n);
  }

  // How many strings share this string's block (0 without a block).
  uint16_t ShareCount() const;

  static uint16_t CapacityFor(size_t n) {
    return static_cast<uint16_t>(((n + 2) & 0xFFF0) + 16);
  }

private:
  void Release();
  // How many of extra more characters fit under kMaxLength.
  size_t Room(size_t extra) const;
  StatusCode Unique();
  bool Holds(const char* p) const;

  unsigned char* block_ = nullptr;  // 16-bit count, then the characters
};
