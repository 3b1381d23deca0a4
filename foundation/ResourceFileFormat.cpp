#include "foundation/ResourceFileFormat.h"

namespace resfile {

namespace {
constexpr uint8_t kFixed[10] = {0x58, 0x50, 0x52, 0x46, 0, 1, 16, 12, 10, 0};
}  // namespace

uint16_t Get16(const uint8_t* p, bool reversed) {
  return reversed ? static_cast<uint16_t>(p[0] << 8 | p[1])
                  : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t Get32(const uint8_t* p, bool reversed) {
  if (reversed)
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[1]) << 8 | p[0];
}

void Put16(uint8_t* p, uint16_t v, bool reversed) {
  uint8_t lo = static_cast<uint8_t>(v), hi = static_cast<uint8_t>(v >> 8);
  p[0] = reversed ? hi : lo;
  p[1] = reversed ? lo : hi;
}

void Put32(uint8_t* p, uint32_t v, bool reversed) {
  for (int i = 0; i < 4; ++i) {
    uint8_t b = static_cast<uint8_t>(v >> (8 * i));
    p[reversed ? 3 - i : i] = b;
  }
}

StatusCode DecodeHeader(const uint8_t bytes[kHeaderSize], Header* out) {
  for (int i = 0; i < 10; ++i) {
    if (i == 4) continue;
    if (bytes[i] != kFixed[i]) return kStatusBadResourceFile;
  }
  if (bytes[4] > 1) return kStatusBadResourceFile;
  out->reversed = bytes[4] != 0;
  out->typeCount = Get16(bytes + 10, out->reversed);
  out->entryCount = Get32(bytes + 12, out->reversed);
  return kStatusOk;
}

void EncodeHeader(uint8_t orderByte, uint16_t typeCount, uint32_t entryCount,
                  uint8_t out[kHeaderSize]) {
  for (int i = 0; i < 10; ++i) out[i] = kFixed[i];
  out[4] = orderByte;
  EncodeCounts(typeCount, entryCount, orderByte != 0, out + 10);
}

void EncodeCounts(uint16_t typeCount, uint32_t entryCount, bool reversed, uint8_t out[6]) {
  Put16(out, typeCount, reversed);
  Put32(out + 2, entryCount, reversed);
}

IndexRecord DecodeIndexRecord(const uint8_t bytes[kEntrySize], bool reversed) {
  IndexRecord r;
  r.key.type = Get16(bytes, reversed);
  r.key.subId = Get16(bytes + 2, reversed);
  r.offset = Get32(bytes + 4, reversed);
  r.length = Get32(bytes + 8, reversed);
  return r;
}

void EncodeIndexRecord(const IndexRecord& record, bool reversed, uint8_t out[kEntrySize]) {
  Put16(out, record.key.type, reversed);
  Put16(out + 2, record.key.subId, reversed);
  Put32(out + 4, record.offset, reversed);
  Put32(out + 8, record.length, reversed);
}

StatusCode CheckIndexRecord(const IndexRecord& record, Key previous, uint32_t entryCount,
                            uint64_t fileSize) {
  if (CompareKeys(record.key, previous) <= 0) return kStatusBadResourceFile;
  if (record.offset < DataStart(entryCount) || record.length < kItemHeadSize)
    return kStatusBadResourceFile;
  if (static_cast<uint64_t>(record.offset) + record.length > fileSize) return kStatusEndOfFile;
  return kStatusOk;
}

StatusCode DecodeItemHead(const uint8_t* bytes, size_t count, bool reversed, ItemHead* out) {
  if (count < kItemHeadSize) return kStatusBadResourceFile;
  out->total = Get32(bytes, reversed);
  out->dataSize = Get32(bytes + 4, reversed);
  if (out->total < kItemHeadSize) return kStatusBadResourceFile;
  if (out->total - kItemHeadSize != out->dataSize) return kStatusBadResourceFile;
  if (bytes[8] != 0 || bytes[9] != 0) return kStatusBadResourceFile;
  return kStatusOk;
}

void EncodeItemHead(uint32_t dataSize, bool reversed, uint8_t out[kItemHeadSize]) {
  Put32(out, dataSize + kItemHeadSize, reversed);
  Put32(out + 4, dataSize, reversed);
  out[8] = 0;
  out[9] = 0;
}

}  // namespace resfile
