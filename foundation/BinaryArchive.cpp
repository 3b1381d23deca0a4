/*
 * Carries typed values and blocks between callers and an attached stream, letting a per-type hook
 * alter each one on the way. The base hooks only reset the hook status; BinaryArchive sends its
 * integer overrides to the two swap hooks, which reverse bytes in place when swap_ is 1. A stream
 * must be attached first, since without one writes do nothing.
 */
#include "foundation/BinaryArchive.h"

#include <cstring>

#include "foundation/SystemError.h"

ArchiveBase::ArchiveBase(StatusCode* status, StreamBase* stream) { Attach(status, stream); }

StatusCode ArchiveBase::Hook(ByteBlock*) { return PassHook(); }
StatusCode ArchiveBase::Hook(double*) { return PassHook(); }
StatusCode ArchiveBase::Hook(float*) { return PassHook(); }
StatusCode ArchiveBase::Hook(unsigned long*) { return PassHook(); }
StatusCode ArchiveBase::Hook(unsigned*) { return PassHook(); }
StatusCode ArchiveBase::Hook(unsigned short*) { return PassHook(); }
StatusCode ArchiveBase::Hook(long*) { return PassHook(); }
StatusCode ArchiveBase::Hook(int*) { return PassHook(); }
StatusCode ArchiveBase::Hook(short*) { return PassHook(); }
StatusCode ArchiveBase::Hook(unsigned char*) { return PassHook(); }
StatusCode ArchiveBase::Hook(char*) { return PassHook(); }

// The status pointer must not be null. A refused stream leaves an earlier attachment in place.
void ArchiveBase::Attach(StatusCode* status, StreamBase* stream) {
  if (*status != kStatusOk) return;
  if (stream && (stream->Flags() & StreamBase::kBinary)) {
    stream_ = stream;
  } else {
    *status = kStatusNotBinary;
  }
}

StatusCode ArchiveBase::SeekStream(uint32_t position) {
  return stream_ ? stream_->Seek(position) : StatusCode{kStatusNoStream};
}

ArchiveBase& ArchiveBase::operator<<(const char* text) {
  if (stream_) *stream_ << text;
  return *this;
}

void ArchiveBase::WriteBlock(const ByteBlock& block) {
  if (!stream_) return;
  // The hook gets a copy, so changes it makes to the block's own fields do not reach the caller's
  // block.
  ByteBlock copy = block;
  if (Hook(&copy) == kStatusOk) stream_->WriteBlock(copy);
}

void ArchiveBase::ReadBlock(ByteBlock& block) {
  if (!stream_) {
    block.count = 0;
    return;
  }
  stream_->ReadBlock(block);
  if (Status() == kStatusOk) Hook(&block);
}

BinaryArchive::BinaryArchive(StatusCode* status, StreamBase* stream, uint16_t byteOrder)
    : ArchiveBase(status, stream) {
  // Set even when attaching failed, so a later Attach works with the chosen order.
  SetByteOrder(byteOrder);
}

StatusCode BinaryArchive::SwapShortHook(void* value) {
  PassHook();
  if (swap_ == 1) {
    uint16_t swapped = ReverseBytes16Ptr(value);
    std::memcpy(value, &swapped, sizeof swapped);
  }
  return kStatusOk;
}

StatusCode BinaryArchive::SwapLongHook(void* value) {
  PassHook();
  if (swap_ == 1) {
    uint32_t swapped = ReverseBytes32(value);
    std::memcpy(value, &swapped, sizeof swapped);
  }
  return kStatusOk;
}

// Copying single bytes means p needs no alignment, and 0x1234 gives 0x3412 whichever byte order
// the host has.
uint16_t ReverseBytes16Ptr(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  uint16_t value;
  unsigned char r[2] = {b[1], b[0]};
  std::memcpy(&value, r, sizeof value);
  return value;
}

uint32_t ReverseBytes32(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  unsigned char r[4] = {b[3], b[2], b[1], b[0]};
  uint32_t value;
  std::memcpy(&value, r, sizeof value);
  return value;
}

uint32_t ReverseBytes32Copy(const void* p) { return ReverseBytes32(p); }
