#pragma once
// The growable byte block into which a message is written. Counts are 32-bit:
// an append is whole or refused, never cut. The block never grows beyond
// MaxSize() bytes.
//
// Status results: 0 success, kBufferTooLarge (-9996) the content would reach
// the maximum size, kBufferGrowFailed (-9997) the block could not be enlarged,
// kBufferNoStorage (-9998) there is no block. A failed append leaves content,
// length and position unchanged.
#include <cstdint>

#include "finmsg/core/FmMemory.h"

constexpr int32_t kBufferTooLarge = -9996;
constexpr int32_t kBufferGrowFailed = -9997;
constexpr int32_t kBufferNoStorage = -9998;

class MessageBuffer : public FmObject {
public:
  // initial 0 allocates one grow step (512 when step is 0); otherwise exactly
  // `initial` bytes (at most MaxSize), after which the block grows by at least
  // `step` bytes (exactly what is needed when step is 0).
  MessageBuffer(uint32_t initial = 0, uint32_t step = 0);
  virtual ~MessageBuffer();
  MessageBuffer(const MessageBuffer&) = delete;
  MessageBuffer& operator=(const MessageBuffer&) = delete;

  virtual uint32_t MaxSize() const { return 4000000; }

  // Enlarges the block by at least n bytes (and at least one grow step,
  // clipped at MaxSize); the number of bytes added, 0 when it cannot.
  uint32_t Grow(uint32_t n);
  // Ensures the block holds n bytes: 0, or kBufferGrowFailed.
  int32_t Reserve(uint32_t n);
  // Appends at the write position; position and length become its end (an
  // append inside the content cuts the content there).
  int32_t AppendBytes(const void* bytes, uint32_t count);
  int32_t AppendChar(char ch) { return AppendBytes(&ch, 1); }
  // The text without its terminator; null appends nothing.
  int32_t AppendText(const char* text);
  // Appends the other's whole content at this buffer's length; it may fill
  // the block to exactly MaxSize bytes.
  int32_t AppendBuffer(const MessageBuffer& other);

  uint32_t Length() const { return length_; }
  uint32_t Position() const { return position_; }
  uint32_t Allocated() const { return allocated_; }
  uint32_t GrowStep() const { return growStep_; }
  // The content bytes (not terminated); null without a block.
  const char* Data() const { return data_; }
  // length = n (position when n is 0), for n within the block: 1; 0 and
  // nothing changes for a larger n. The position never passes the length.
  uint16_t SetLength(uint32_t n);
  // position = n when n <= length: 1; otherwise 0 and nothing changes.
  uint16_t SetPosition(uint32_t n);
  // The byte at index when 0 <= index < length, else 0.
  char CharAt(int32_t index) const;

private:
  char* data_ = nullptr;
  uint32_t allocated_ = 0;
  uint32_t growStep_ = 0;
  uint32_t length_ = 0;
  uint32_t position_ = 0;
};
