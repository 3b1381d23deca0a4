#pragma once
// Text over a character buffer of fixed capacity. A TextBuffer never
// allocates: what does not fit is cut and reported as status 10. Texts are
// single-byte, zero-terminated; character classes, case and collation are the
// C run time's "C" locale (the program never calls setlocale).
//
// Invariant: when text is not null, text[length] == 0 and length < capacity.
// A buffer-less text (text null) reads as the shared empty text, so Text()
// never returns null.
//
// The editing operations below are virtual so that TextString, which derives
// from this class, can give itself room (and a private copy) first; every
// operation that is built on them calls them through the table.
#include <cstddef>
#include <cstdint>

#include "foundation/RootObject.h"

class TextBuffer : public RootObject {
public:
  TextBuffer() = default;
  // Over a caller's buffer of capacity bytes (capacity - 1 characters); the
  // buffer is emptied and stays the caller's.
  TextBuffer(char* buffer, uint16_t capacity);
  ~TextBuffer() override = default;

  uint16_t ClassId() const override { return 2; }
  int16_t Compare(const RootObject* other) const override;

  // Assigning: each empties the text, then appends; result 0 or 10 (cut), or
  // 3 from a TextString that cannot grow. A null text counts as empty.
  virtual StatusCode AssignObject(const TextBuffer& other);
  virtual StatusCode AssignBytes(const char* bytes, size_t count);
  virtual StatusCode AssignText(const char* text);

  // Editing in place; without a buffer they do nothing and return 0.
  virtual StatusCode KeepDigits();
  virtual StatusCode KeepLetters(bool keepSpaces);
  virtual StatusCode KeepLettersDigits(bool keepSpaces);
  virtual StatusCode TrimLeft();
  virtual StatusCode TrimRight();
  // Removes positions first..last (both included): 5 when last < first;
  // nothing when first is at or past the end.
  virtual StatusCode RemoveRange(uint16_t first, uint16_t last);
  // Pads to `target` characters: 0 unchanged when already that long, 10
  // unchanged when the target does not fit the capacity.
  virtual StatusCode PadRight(uint16_t target, char fill);
  virtual StatusCode PadLeft(uint16_t target, char fill);
  virtual StatusCode ToUpper();
  virtual StatusCode ToLower();
  // Appends count characters (what fits before the terminator; 10 when cut).
  // The piece ends early at a zero byte.
  virtual StatusCode AppendBytes(const char* bytes, size_t count);
  // Only TextString inserts; the fixed buffer leaves its text unchanged.
  virtual StatusCode InsertChar(char ch, uint16_t position);

  StatusCode AssignInt(int32_t value) { return AssignLong(value); }
  StatusCode AssignLong(int32_t value);
  // A length-prefixed text: first byte is the count.
  StatusCode AssignCounted(const unsigned char* counted);
  StatusCode AppendText(const char* text);
  StatusCode AppendString(const TextBuffer& other) { return AppendText(other.Text()); }
  StatusCode AppendInt(int32_t value) { return AppendLong(value); }
  StatusCode AppendLong(int32_t value);
  StatusCode AppendChar(char ch) { return AppendBytes(&ch, 1); }
  void Clear();

  const char* Text() const;
  const char* CStr() const { return Text(); }
  uint16_t Length() const { return length_; }
  uint16_t Capacity() const { return capacity_; }
  bool HasBuffer() const { return text_ != nullptr; }
  // The character at a position; 0 at or past the end.
  char CharAt(uint16_t position) const;
  uint16_t CountChar(char ch) const;
  // First occurrence of text inside this one, or null.
  const char* FindText(const char* text) const;
  // Writes a count byte of min(length, 255) (or min(length, max)) and that
  // many characters; a null out does nothing.
  void ToCounted(unsigned char* out) const;
  void ToCountedMax(unsigned char* out, uint8_t max) const;
  // The leading decimal number (white space, sign, digits); 0 without a buffer.
  uint16_t ToUShort() const { return static_cast<uint16_t>(ToLong()); }
  int16_t ToShort() const { return static_cast<int16_t>(ToLong()); }
  int32_t ToLong() const;
  int32_t ToInt() const { return ToLong(); }

  // Writes this text with every non-overlapping `pattern` replaced into out;
  // this text is unchanged (out must be another object). Returns the first failing step's status.
  StatusCode Replace(const char* pattern, const char* replacement, TextBuffer& out) const;

  // Equality is byte-wise; ordering is by collation.
  bool Equals(const char* text) const;
  bool Differs(const char* text) const { return !Equals(text); }
  bool EqualsObject(const TextBuffer& other) const { return Equals(other.Text()); }
  bool DiffersObject(const TextBuffer& other) const { return !Equals(other.Text()); }
  bool EqualsNoCase(const char* text) const;
  bool DiffersNoCase(const char* text) const { return !EqualsNoCase(text); }
  bool EqualsNoCaseObject(const TextBuffer& other) const { return EqualsNoCase(other.Text()); }
  bool DiffersNoCaseObject(const TextBuffer& other) const { return !EqualsNoCase(other.Text()); }
  int16_t CompareText(const char* text) const;
  int16_t CompareNoCase(const char* text) const;
  bool Less(const char* t) const { return CompareText(t) < 0; }
  bool LessEqual(const char* t) const { return CompareText(t) <= 0; }
  bool Greater(const char* t) const { return CompareText(t) > 0; }
  bool GreaterEqual(const char* t) const { return CompareText(t) >= 0; }
  bool LessObject(const TextBuffer& o) const { return Compare(&o) < 0; }
  bool LessEqualObject(const TextBuffer& o) const { return Compare(&o) <= 0; }
  bool GreaterObject(const TextBuffer& o) const { return Compare(&o) > 0; }
  bool GreaterEqualObject(const TextBuffer& o) const { return Compare(&o) >= 0; }

protected:
  // Moves the kept characters down over the removed ones in one pass.
  template <typename Keep> void Filter(Keep keep);

  char* text_ = nullptr;
  uint16_t capacity_ = 0;
  uint16_t length_ = 0;
};

// The one process-wide empty text.
extern const char* const kEmptyText;
