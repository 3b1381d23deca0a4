/*
 * Checks the routines that encode, decode and validate the parts of a resource file, working on
 * byte arrays without opening a file. The parts are a 16-byte header, the index records and the
 * 10-byte head in front of each item, with numbers in either byte order. The status tells a
 * malformed part from one that runs past the end of the file.
 */
#include "foundation/ResourceFileFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace resfile;

TEST(ResourceFileFormat, HeaderRoundTripsInBothOrders) {
  uint8_t h[16];
  EncodeHeader(0, 3, 0x01020304, h);
  const uint8_t little[16] = {0x58, 0x50, 0x52, 0x46, 0, 1, 16, 12, 10, 0, 3, 0, 4, 3, 2, 1};
  EXPECT_EQ(0, std::memcmp(h, little, 16));
  EncodeHeader(1, 3, 0x01020304, h);
  // Only byte 4, the order, and the counts in bytes 10 to 15 differ from the little form; bytes 8
  // and 9 are 10, 0 in both.
  const uint8_t big[16] = {0x58, 0x50, 0x52, 0x46, 1, 1, 16, 12, 10, 0, 0, 3, 1, 2, 3, 4};
  EXPECT_EQ(0, std::memcmp(h, big, 16));
  Header d;
  ASSERT_EQ(DecodeHeader(big, &d), kStatusOk);
  EXPECT_TRUE(d.reversed);
  EXPECT_EQ(d.typeCount, 3);
  EXPECT_EQ(d.entryCount, 0x01020304u);
}

TEST(ResourceFileFormat, EveryFixedHeaderByteIsChecked) {
  // Byte 4 (the order) may be 0 or 1; bytes 10 to 15 are counts.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    uint8_t h[16];
    EncodeHeader(0, 0, 0, h);
    // Adding 1 spoils each byte except byte 4, where 0 would become 1, the other valid order; it
    // gets 2 instead.
    h[i] = static_cast<uint8_t>(i == 4 ? 2 : h[i] + 1);
    Header d;
    EXPECT_EQ(DecodeHeader(h, &d), kStatusBadResourceFile);
  }
}

TEST(ResourceFileFormat, IndexRecordChecks) {
  // A file of 2 entries: data starts at 40.
  struct Case { const char* name; IndexRecord r; Key previous; uint64_t size; StatusCode expected; };
  // Keys must rise strictly, with the type compared before the sub-id, and the first record is
  // compared with 0 0. Offset 40 plus length 10 just fits a size of 50, while length 11 does not.
  // In the last case 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and seem to fit, so the sum
  // needs more than 32 bits.
  const Case cases[] = {
      {"fits", {{1, 1}, 40, 10}, {0, 0}, 50, kStatusOk},
      {"first key 0 0", {{0, 0}, 40, 10}, {0, 0}, 50, kStatusBadResourceFile},
      {"equal keys", {{2, 5}, 40, 10}, {2, 5}, 50, kStatusBadResourceFile},
      {"lower type", {{1, 9}, 40, 10}, {2, 0}, 50, kStatusBadResourceFile},
      {"lower sub-id", {{2, 4}, 40, 10}, {2, 5}, 50, kStatusBadResourceFile},
      {"sub-id is unsigned", {{2, 0x8000}, 40, 10}, {2, 0x7FFF}, 50, kStatusOk},
      {"offset in the index", {{1, 1}, 39, 10}, {0, 0}, 50, kStatusBadResourceFile},
      {"offset zero", {{1, 1}, 0, 10}, {0, 0}, 50, kStatusBadResourceFile},
      {"length below head", {{1, 1}, 40, 9}, {0, 0}, 50, kStatusBadResourceFile},
      {"past the end", {{1, 1}, 40, 11}, {0, 0}, 50, kStatusEndOfFile},
      {"offset plus length wraps", {{1, 1}, 0xFFFFFFF0u, 0x20}, {0, 0}, 50, kStatusEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckIndexRecord(c.r, c.previous, 2, c.size), c.expected);
  }
}

TEST(ResourceFileFormat, ItemHeadChecks) {
  struct Case { const char* name; uint8_t bytes[10]; size_t count; bool reversed; StatusCode expected; };
  // The total must be the data size plus the 10 bytes of the head, as in 15 = 5 + 10. In "total 9"
  // the size is 0xFFFFFFFF, which equals 9 - 10 in 32 bits, so comparing the two numbers is not
  // enough and a total below 10 has to be refused.
  const Case cases[] = {
      {"good", {15, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 10, false, kStatusOk},
      {"good reversed", {0, 0, 0, 15, 0, 0, 0, 5, 0, 0}, 10, true, kStatusOk},
      {"short read", {15, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 9, false, kStatusBadResourceFile},
      {"total 9", {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, 10, false, kStatusBadResourceFile},
      {"total differs", {16, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 10, false, kStatusBadResourceFile},
      {"byte 8", {15, 0, 0, 0, 5, 0, 0, 0, 1, 0}, 10, false, kStatusBadResourceFile},
      {"byte 9", {15, 0, 0, 0, 5, 0, 0, 0, 0, 1}, 10, false, kStatusBadResourceFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemHead head;
    EXPECT_EQ(DecodeItemHead(c.bytes, c.count, c.reversed, &head), c.expected);
    if (c.expected == kStatusOk) {
      EXPECT_EQ(head.dataSize, 5u);
    }
  }
  uint8_t out[10];
  EncodeItemHead(5, true, out);
  EXPECT_EQ(0, std::memcmp(out, cases[1].bytes, 10));
}

}  // namespace
