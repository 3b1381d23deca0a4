#pragma once
// Byte buffers of the document file: a writer that puts integers most
// significant byte first, and a bounds-checked reader that reads them in the
// file's byte order. The reader's failure is sticky: once a read runs past
// the end every later read answers 0 and Failed() stays true.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

class ByteWriter {
public:
  void U8(uint8_t v) { *Room(1) = v; }
  void U16(uint16_t v) {
    uint8_t* p = Room(2);
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  }
  void U32(uint32_t v);
  void I64(int64_t v);
  void Bytes(const void* data, size_t n);
  size_t Size() const { return size_; }
  // Overwrites a u32 written earlier at offset.
  void PatchU32(size_t offset, uint32_t v);
  void PatchU16(size_t offset, uint16_t v);
  const uint8_t* Data() const { return bytes_.data(); }
  void Reserve(size_t n) {
    if (n > bytes_.size()) bytes_.resize(n);
  }

private:
  uint8_t* Room(size_t n) {
    if (bytes_.size() - size_ < n) bytes_.resize(std::max(bytes_.size() * 2, size_ + n + 256));
    uint8_t* p = bytes_.data() + size_;
    size_ += n;
    return p;
  }
  std::vector<uint8_t> bytes_;  // capacity in use; size_ bytes written
  size_t size_ = 0;
};

class ByteReader {
public:
  ByteReader(const uint8_t* data, size_t size, bool reversed = false)
      : data_(data), size_(size), reversed_(reversed) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int64_t I64();
  // Null (and failed) when fewer than n bytes remain; else the bytes, skipped.
  const uint8_t* Take(size_t n);
  bool Failed() const { return failed_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  bool Reversed() const { return reversed_; }

private:
  bool Need(size_t n);
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool reversed_;
  bool failed_ = false;
};

// CRC-32 (IEEE, reflected, as zlib computes it).
uint32_t DocumentCrc32(const uint8_t* data, size_t n);
