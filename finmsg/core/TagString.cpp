/*
 * Keeps a text in one of three states: unallocated, sharing the common empty terminator, or owning
 * a block of capacity + 1 bytes. Set and Append measure the text, grow through Reserve and only
 * then copy, so a refusal leaves the old text in place. Code that writes into the buffer directly
 * finishes with ReleaseBuffer, which recounts the length.
 */
#include "finmsg/core/TagString.h"

#include <cstring>

namespace {
bool PointsInto(const char* p, const char* block, uint32_t capacity) {
  return block && p >= block && p <= block + capacity;
}
}  // namespace

char TagString::sharedEmpty_[1] = {0};

TagString::TagString(const TagString& other) { Set(other.text_); }

TagString& TagString::operator=(const TagString& other) {
  if (this != &other) Set(other.text_);
  return *this;
}

void TagString::Free() {
  if (text_ && !IsShared()) FmFree(text_);
  text_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

// Callers count the terminator in n, hence the limit of kMaxLength + 1. Setting "abc" reserves 4
// and allocates 5 bytes. The shared terminator is never handed to FmRealloc; it is replaced by a
// fresh block.
uint16_t TagString::Reserve(uint32_t n) {
  if (n > kMaxLength + 1) return 0;
  const bool owned = text_ && !IsShared();
  if (!owned || capacity_ < n) {
    char* grown = static_cast<char*>(owned ? FmRealloc(text_, size_t(n) + 1) : FmAlloc(size_t(n) + 1));
    if (!grown) return 0;
    if (!owned) grown[0] = 0;
    grown[n] = 0;
    text_ = grown;
    capacity_ = n;
  }
  return text_ ? 1 : 0;
}

uint16_t TagString::Set(const char* text) {
  if (!text) {
    Free();
    return 1;
  }
  size_t len = std::strlen(text);
  if (len > kMaxLength) return 0;
  if (len == 0 && !(text_ && !IsShared())) {
    // An empty text needs no storage of its own.
    text_ = sharedEmpty_;
    capacity_ = 0;
    length_ = 0;
    return 1;
  }
  // Growing may move the block, so a text inside it is remembered as an offset and found again
  // afterwards.
  size_t offset = PointsInto(text, text_, capacity_) ? size_t(text - text_) : size_t(-1);
  if (!Reserve(uint32_t(len) + 1)) return 0;
  if (offset != size_t(-1)) text = text_ + offset;
  std::memmove(text_, text, len + 1);
  length_ = uint32_t(len);
  return 1;
}

uint16_t TagString::Append(const char* text) {
  if (!text) return 1;
  size_t add = std::strlen(text);
  if (add > kMaxLength - length_) return 0;
  size_t offset = PointsInto(text, text_, capacity_) ? size_t(text - text_) : size_t(-1);
  if (!Reserve(length_ + uint32_t(add) + 1)) return 0;
  if (offset != size_t(-1)) text = text_ + offset;
  std::memmove(text_ + length_, text, add);
  length_ += uint32_t(add);
  text_[length_] = 0;
  return 1;
}

uint16_t TagString::Equals(const char* text) const {
  if (!text) return text_ == nullptr;
  if (!text_) return 0;
  return std::strcmp(text_, text) == 0;
}

char* TagString::GrowBuffer(uint32_t n) { return Reserve(n) ? text_ : nullptr; }

void TagString::ReleaseBuffer() {
  length_ = 0;
  if (!text_ || IsShared()) return;
  text_[capacity_] = 0;
  length_ = uint32_t(std::strlen(text_));
}

uint16_t TagString::Concat(TagString& result, const TagString& left, const TagString& right) {
  // Built in a local string, so result may be the same object as left or right.
  TagString joined;
  if (!joined.Set(left.Text() ? left.Text() : "")) return 0;
  if (!joined.Append(right.Text())) return 0;
  return result.Set(joined.Text());
}
