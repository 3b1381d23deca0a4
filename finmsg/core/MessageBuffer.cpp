#include "finmsg/core/MessageBuffer.h"

#include <cstring>

MessageBuffer::MessageBuffer(uint32_t initial, uint32_t step) {
  if (initial >= MaxSize()) initial = MaxSize();
  if (initial != 0) {
    growStep_ = initial;
    Grow(initial);
    growStep_ = step;
  } else {
    growStep_ = step ? step : 512;
    Grow(growStep_);
  }
}

MessageBuffer::~MessageBuffer() { FmFree(data_); }

uint32_t MessageBuffer::Grow(uint32_t n) {
  if (n == 0 && growStep_ == 0) return 0;
  const uint32_t max = MaxSize();
  if (allocated_ >= max) return 0;
  uint64_t size = uint64_t(allocated_) + (n > growStep_ ? n : growStep_);
  if (size >= max) size = max;
  uint32_t added = uint32_t(size) - allocated_;
  if (added < n) return 0;
  char* grown = static_cast<char*>(FmRealloc(data_, size));
  if (!grown) return 0;
  data_ = grown;
  allocated_ = uint32_t(size);
  return added;
}

int32_t MessageBuffer::Reserve(uint32_t n) {
  if (allocated_ >= n) return 0;
  return Grow(n - allocated_) ? 0 : kBufferGrowFailed;
}

int32_t MessageBuffer::AppendBytes(const void* bytes, uint32_t count) {
  const uint32_t max = MaxSize();
  if (count > max || position_ > max - count) return kBufferTooLarge;
  uint32_t end = position_ + count;
  if (allocated_ < end) {
    if (end >= max) return kBufferTooLarge;
    if (!Grow(end - allocated_)) return growStep_ == 0 ? kBufferTooLarge : kBufferGrowFailed;
  }
  if (!data_) return kBufferNoStorage;
  if (count) std::memcpy(data_ + position_, bytes, count);
  position_ = length_ = end;
  return 0;
}

int32_t MessageBuffer::AppendText(const char* text) {
  if (!text) return 0;
  size_t len = std::strlen(text);
  if (len > MaxSize()) return kBufferTooLarge;
  return AppendBytes(text, uint32_t(len));
}

int32_t MessageBuffer::AppendBuffer(const MessageBuffer& other) {
  uint32_t add = other.length_;
  if (add == 0) return 0;
  if (add > MaxSize() - length_ || length_ > MaxSize()) return kBufferGrowFailed;
  if (Reserve(length_ + add) != 0) return kBufferGrowFailed;
  if (!data_ || !other.data_) return kBufferNoStorage;
  std::memmove(data_ + length_, other.data_, add);
  length_ += add;
  position_ = length_;
  return 0;
}

uint16_t MessageBuffer::SetLength(uint32_t n) {
  if (n == 0) n = position_;
  if (n > allocated_) return 0;
  length_ = n;
  if (position_ > length_) position_ = length_;
  return 1;
}

uint16_t MessageBuffer::SetPosition(uint32_t n) {
  if (n > length_) return 0;
  position_ = n;
  return 1;
}

char MessageBuffer::CharAt(int32_t index) const {
  if (index < 0 || uint32_t(index) >= length_ || !data_) return 0;
  return data_[index];
}
