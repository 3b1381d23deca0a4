#include "document/DocumentBytes.h"

#include <cstring>

void ByteWriter::U32(uint32_t v) {
  uint8_t* p = Room(4);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void ByteWriter::I64(int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  U32(static_cast<uint32_t>(u >> 32));
  U32(static_cast<uint32_t>(u));
}

void ByteWriter::Bytes(const void* data, size_t n) {
  if (n) std::memcpy(Room(n), data, n);
}

void ByteWriter::PatchU32(size_t offset, uint32_t v) {
  bytes_[offset] = static_cast<uint8_t>(v >> 24);
  bytes_[offset + 1] = static_cast<uint8_t>(v >> 16);
  bytes_[offset + 2] = static_cast<uint8_t>(v >> 8);
  bytes_[offset + 3] = static_cast<uint8_t>(v);
}

void ByteWriter::PatchU16(size_t offset, uint16_t v) {
  bytes_[offset] = static_cast<uint8_t>(v >> 8);
  bytes_[offset + 1] = static_cast<uint8_t>(v);
}

bool ByteReader::Need(size_t n) {
  if (failed_ || size_ - pos_ < n) {
    failed_ = true;
    return false;
  }
  return true;
}

uint8_t ByteReader::U8() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

uint16_t ByteReader::U16() {
  if (!Need(2)) return 0;
  const uint8_t* p = data_ + pos_;
  pos_ += 2;
  return reversed_ ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t ByteReader::U32() {
  if (!Need(4)) return 0;
  const uint8_t* p = data_ + pos_;
  pos_ += 4;
  if (reversed_) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

int64_t ByteReader::I64() {
  uint32_t a = U32();
  uint32_t b = U32();
  uint64_t u = reversed_ ? (static_cast<uint64_t>(b) << 32) | a : (static_cast<uint64_t>(a) << 32) | b;
  return static_cast<int64_t>(u);
}

const uint8_t* ByteReader::Take(size_t n) {
  if (!Need(n)) return nullptr;
  const uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

namespace {

// Four tables for the four-bytes-at-a-time form of the reflected CRC-32.
struct CrcTables {
  uint32_t t[4][256];
  CrcTables() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};

}  // namespace

uint32_t DocumentCrc32(const uint8_t* data, size_t n) {
  static const CrcTables tables;
  const uint32_t(&t)[4][256] = tables.t;
  uint32_t crc = 0xFFFFFFFFu;
  while (n >= 4) {
    crc ^= static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    crc = t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][crc >> 24];
    data += 4;
    n -= 4;
  }
  while (n--) crc = t[0][(crc ^ *data++) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}
