#pragma once
// The financial-message library's own string and the text item of repeated
// text children. Lengths and capacities are 32-bit; a text longer than
// TagString::kMaxLength is refused, never cut.
//
// An unallocated string (text null, capacity 0, length 0) differs from an
// allocated empty one: only the unallocated one equals a null text. A default
// TagString is allocated and empty; one made from a null text is unallocated.
// Empty strings share one read-only terminator (capacity 0) until text is
// written into them, so a record of many empty fields allocates nothing.
// The storage is always capacity + 1 bytes, so a terminator fits behind
// `capacity` characters.
#include <cstdint>

#include "finmsg/core/FmMemory.h"

class TagString : public FmObject {
public:
  static constexpr uint32_t kMaxLength = 4000000;

  TagString() : text_(sharedEmpty_) {}
  explicit TagString(const char* text) {
    if (text) Set(text);
  }
  TagString(const TagString& other);
  TagString& operator=(const TagString& other);
  ~TagString() {
    if (text_ && text_ != sharedEmpty_) FmFree(text_);
  }

  // Releases the storage; the string is then unallocated.
  void Free();
  // The text, or null when unallocated.
  const char* Text() const { return text_; }
  uint32_t Length() const { return length_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsAllocated() const { return text_ != nullptr; }
  bool IsEmpty() const { return length_ == 0; }

  // null frees the string and answers 1. Otherwise copies the text: 1, or 0
  // when it is too long or storage cannot be had (the string is then
  // unchanged). The text may point into this string.
  uint16_t Set(const char* text);
  uint16_t AssignText(const char* text) { return Set(text); }
  // Set(""), without a call while the string is already the shared empty one.
  uint16_t SetEmpty() { return IsShared() ? 1 : Set(""); }
  uint16_t Assign(const TagString& other) { return Set(other.text_); }
  // Ensures room for n characters: 1 when storage exists afterwards; 0 when
  // growing failed (contents kept) or nothing could be allocated.
  uint16_t Reserve(uint32_t n);
  // Appends a text (null does nothing): 1, or 0 with the string unchanged
  // when the result would be too long or storage cannot be had.
  uint16_t Append(const char* text);
  // null: 1 exactly when unallocated; otherwise 1 for identical characters.
  uint16_t Equals(const char* text) const;
  // Room for writing up to n - 1 characters and a terminator directly; null
  // when the room cannot be had. Finish with ReleaseBuffer.
  char* GetBuffer(uint32_t n) { return text_ && !IsShared() && capacity_ >= n ? text_ : GrowBuffer(n); }
  // Terminates behind the last possible character and recounts the length:
  // every character written into the buffer is kept.
  void ReleaseBuffer();
  // As ReleaseBuffer, for a caller that wrote exactly `length` characters
  // (no zero byte among them) and a terminator behind them.
  void ReleaseBuffer(uint32_t length) {
    if (!text_ || IsShared()) {
      length_ = 0;
      return;
    }
    text_[capacity_] = 0;
    length_ = length;
  }

  // result = left followed by right; 1, or 0 (result unchanged) on failure.
  static uint16_t Concat(TagString& result, const TagString& left, const TagString& right);

private:
  bool IsShared() const { return text_ == sharedEmpty_; }
  // GetBuffer when the string must grow (or get storage of its own).
  char* GrowBuffer(uint32_t n);

  // The storage every empty string shares until something is written into
  // it; it is never written and never freed.
  static char sharedEmpty_[1];

  char* text_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

// One text of a repeated text child; made empty, like a default TagString.
class TextItem : public FmObject {
public:
  TextItem() = default;
  uint16_t Assign(const char* text) { return text_.Set(text); }
  const char* Text() const { return text_.Text(); }
  TagString& String() { return text_; }
  const TagString& String() const { return text_; }

private:
  TagString text_;
};
