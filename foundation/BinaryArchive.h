#pragma once
// Typed reading and writing over a binary-mode stream. ArchiveBase passes
// every value through a per-type hook after reading it and before writing
// it; BinaryArchive's hooks reverse the bytes of 16- and 32-bit integers when
// its byte order is 1. Since the stream itself stores integers most
// significant byte first, byte order 0 gives big-endian and byte order 1
// little-endian integers on the medium. Floats, doubles, characters and
// blocks are never reversed.
//
// The archive does not own its stream and never closes it. Status codes: 151
// attaching a stream that is not in binary mode; 108 asking for the status or
// seeking without a stream; the stream's errors through Status. After an
// input error the hook does not run and the target holds what the stream
// left in it.
#include <cstdint>

#include "foundation/RootObject.h"
#include "foundation/StreamBase.h"
#include "foundation/SystemError.h"

class ArchiveBase : public RootObject {
public:
  ArchiveBase() = default;
  // Status convention: Attach.
  ArchiveBase(StatusCode* status, StreamBase* stream);
  // Leaves the stream alone.
  ~ArchiveBase() override = default;
  ArchiveBase(const ArchiveBase&) = delete;
  ArchiveBase& operator=(const ArchiveBase&) = delete;

  // 1 when the hooks reverse bytes.
  virtual uint16_t ByteOrder() const { return 0; }

  // Hooks: each resets the hook status and may change the value in place; a
  // non-zero result stops the write. The base changes nothing.
  virtual StatusCode Hook(ByteBlock* value);
  virtual StatusCode Hook(double* value);
  virtual StatusCode Hook(float* value);
  virtual StatusCode Hook(unsigned long* value);
  virtual StatusCode Hook(unsigned* value);
  virtual StatusCode Hook(unsigned short* value);
  virtual StatusCode Hook(long* value);
  virtual StatusCode Hook(int* value);
  virtual StatusCode Hook(short* value);
  virtual StatusCode Hook(unsigned char* value);
  virtual StatusCode Hook(char* value);

  // Nothing when *status holds a failure; attaches a binary-mode stream,
  // else *status becomes 151 and nothing is attached.
  void Attach(StatusCode* status, StreamBase* stream);

  // The stream's error, or 108 without a stream.
  StatusCode Status() const { return stream_ ? stream_->GetError() : StatusCode{kStatusNoStream}; }
  StatusCode StatusAlias() const { return Status(); }
  StatusCode HookStatus() const { return hookStatus_; }
  void ClearHookStatus() { hookStatus_ = kStatusOk; }

  StreamBase* Stream() const { return stream_; }
  StreamBase* StreamOf() const { return stream_; }
  bool HasStream() const { return stream_ != nullptr; }
  // The stream's flags, 0 without one.
  uint32_t StreamFlags() const { return stream_ ? stream_->Flags() : 0; }
  // 108 without a stream.
  StatusCode SeekStream(uint32_t position);
  // 0 without a stream.
  uint32_t TellStream() { return stream_ ? stream_->Tell() : 0; }

  ArchiveBase& operator<<(char value) { return Put(value); }
  ArchiveBase& operator<<(unsigned char value) { return Put(value); }
  ArchiveBase& operator<<(short value) { return Put(value); }
  ArchiveBase& operator<<(int value) { return Put(value); }
  ArchiveBase& operator<<(long value) { return Put(value); }
  ArchiveBase& operator<<(unsigned short value) { return Put(value); }
  ArchiveBase& operator<<(unsigned value) { return Put(value); }
  ArchiveBase& operator<<(unsigned long value) { return Put(value); }
  ArchiveBase& operator<<(float value) { return Put(value); }
  ArchiveBase& operator<<(double value) { return Put(value); }
  // The characters, no terminator and no hook.
  ArchiveBase& operator<<(const char* text);
  void WriteBlock(const ByteBlock& block);

  ArchiveBase& operator>>(char& value) { return Get(value); }
  ArchiveBase& operator>>(unsigned char& value) { return Get(value); }
  ArchiveBase& operator>>(short& value) { return Get(value); }
  ArchiveBase& operator>>(int& value) { return Get(value); }
  ArchiveBase& operator>>(long& value) { return Get(value); }
  ArchiveBase& operator>>(unsigned short& value) { return Get(value); }
  ArchiveBase& operator>>(unsigned& value) { return Get(value); }
  ArchiveBase& operator>>(unsigned long& value) { return Get(value); }
  ArchiveBase& operator>>(float& value) { return Get(value); }
  ArchiveBase& operator>>(double& value) { return Get(value); }
  // block.count: wanted on entry, read on return.
  void ReadBlock(ByteBlock& block);

protected:
  StatusCode PassHook() {
    hookStatus_ = kStatusOk;
    return kStatusOk;
  }

private:
  template <typename T> ArchiveBase& Put(T value) {
    if (stream_ && Hook(&value) == kStatusOk) *stream_ << value;
    return *this;
  }
  // The hook runs on a whole value: also on the input's last value, whose
  // read sets the end of input at once.
  template <typename T> ArchiveBase& Get(T& value) {
    if (!stream_) return *this;
    *stream_ >> value;
    if (stream_->LastReadComplete()) Hook(&value);
    return *this;
  }

  StatusCode hookStatus_ = kStatusOk;
  StreamBase* stream_ = nullptr;
};

class BinaryArchive : public ArchiveBase {
public:
  BinaryArchive() = default;
  // Byte order 1 reverses; any other value counts as 0.
  BinaryArchive(StatusCode* status, StreamBase* stream, uint16_t byteOrder);
  ~BinaryArchive() override = default;

  void SetByteOrder(uint16_t byteOrder) { swap_ = byteOrder == 1 ? 1 : 0; }
  uint16_t ByteOrder() const override { return swap_; }

  using ArchiveBase::Hook;
  StatusCode Hook(unsigned long* value) override { return SwapLongHook(value); }
  StatusCode Hook(unsigned* value) override { return SwapLongHook(value); }
  StatusCode Hook(long* value) override { return SwapLongHook(value); }
  StatusCode Hook(int* value) override { return SwapLongHook(value); }
  StatusCode Hook(unsigned short* value) override { return SwapShortHook(value); }
  StatusCode Hook(short* value) override { return SwapShortHook(value); }
  StatusCode Hook(float*) override { return PassHook(); }
  StatusCode Hook(double*) override { return PassHook(); }

  StatusCode SwapShortHook(void* value);
  StatusCode SwapLongHook(void* value);

private:
  uint16_t swap_ = 0;
};

// The 16-bit value at p with its bytes reversed.
uint16_t ReverseBytes16Ptr(const void* p);
// The 32-bit value at p with its four bytes reversed.
uint32_t ReverseBytes32(const void* p);
uint32_t ReverseBytes32Copy(const void* p);
