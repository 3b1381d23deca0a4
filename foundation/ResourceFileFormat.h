#pragma once
// On-disk layout of an indexed resource file, as plain encoders and decoders
// over byte buffers. The reader, the writer, the resource compiler and the
// fuzz target share them.
//
//   header, 16 bytes:  58 50 52 46 | order (0 or 1) | 1 16 12 10 0 |
//                      u16 type count | u32 entry count
//   index, from 16:    entry count x 12 bytes, strictly ascending by
//                      (type, sub-id): u16 type, u16 sub-id, u32 item offset,
//                      u32 item length (data size + 10)
//   items, anywhere behind the index (16 + 12 x entry count), in any order:
//                      u32 total (data size + 10), u32 data size, 0, 0, data
//
// Multi-byte fields are little-endian when the order byte is 0 and reversed
// (big-endian) when it is 1. The key (0, 0) cannot be stored, and an offset
// of 0 never names an item.
#include <cstddef>
#include <cstdint>

#include "foundation/Status.h"
#include "foundation/SystemError.h"

// Further to SystemError.h (146 kStatusEndOfFile: the file ends inside the
// header, the index or an item; 136 kStatusFileExists; 106 kStatusAlreadyOpen):
enum : StatusCode {
  kStatusBadResourceFile = 120,   // header, index or item head inconsistent
  kStatusResourceFileBusy = 124,  // held for writing, in use, or a write on a reader
  kStatusHandleNotOpen = 145,     // operation on a handle that is not open
  kStatusIndexKeyNotFound = 149,  // the key is not in the index
};

namespace resfile {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kEntrySize = 12;
constexpr uint32_t kItemHeadSize = 10;
// Bytes of an item's data that come with its head in the first read.
constexpr uint32_t kFirstReadData = 100;

struct Key {
  uint16_t type;
  uint16_t subId;
};

// Orders keys by type, then sub-id, both unsigned: -1, 0 or 1.
inline int CompareKeys(Key a, Key b) {
  if (a.type != b.type) return a.type < b.type ? -1 : 1;
  if (a.subId != b.subId) return a.subId < b.subId ? -1 : 1;
  return 0;
}

struct Header {
  bool reversed;        // order byte 1: every 16- and 32-bit field reversed
  uint16_t typeCount;
  uint32_t entryCount;
};

struct IndexRecord {
  Key key;
  uint32_t offset;
  uint32_t length;      // data size + 10
};

struct ItemHead {
  uint32_t total;       // data size + 10
  uint32_t dataSize;
};

uint16_t Get16(const uint8_t* p, bool reversed);
uint32_t Get32(const uint8_t* p, bool reversed);
void Put16(uint8_t* p, uint16_t v, bool reversed);
void Put32(uint8_t* p, uint32_t v, bool reversed);

// The data area's start for a number of entries, exact in 64 bits.
inline uint64_t DataStart(uint64_t entryCount) { return kHeaderSize + kEntrySize * entryCount; }

// 0, or 120 when any fixed byte differs or the order byte is above 1.
StatusCode DecodeHeader(const uint8_t bytes[kHeaderSize], Header* out);
// The header of a file with the given counts; order byte 1 reverses the counts.
void EncodeHeader(uint8_t orderByte, uint16_t typeCount, uint32_t entryCount,
                  uint8_t out[kHeaderSize]);
// The counts at header offset 10: u16 type count, u32 entry count.
void EncodeCounts(uint16_t typeCount, uint32_t entryCount, bool reversed, uint8_t out[6]);

IndexRecord DecodeIndexRecord(const uint8_t bytes[kEntrySize], bool reversed);
void EncodeIndexRecord(const IndexRecord& record, bool reversed, uint8_t out[kEntrySize]);

// Checks one index record of a file of fileSize bytes with entryCount entries
// against the key before it ({0, 0} for the first):
//   120  key not above the previous one, offset inside the header or index,
//        or a length below the head size;
//   146  the item runs past the end of the file;
//   0    otherwise.
StatusCode CheckIndexRecord(const IndexRecord& record, Key previous, uint32_t entryCount,
                            uint64_t fileSize);

// Decodes an item head from the `count` bytes read at its offset:
// 120 with fewer than 10 bytes, a total below 10, a total other than data
// size + 10, or a non-zero byte 8 or 9.
StatusCode DecodeItemHead(const uint8_t* bytes, size_t count, bool reversed, ItemHead* out);
void EncodeItemHead(uint32_t dataSize, bool reversed, uint8_t out[kItemHeadSize]);

}  // namespace resfile
