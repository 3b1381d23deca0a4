// .BMP files and packed DIBs: what is accepted and the malformed files that answer 10250.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/BmpFormat.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// An 8-bit .BMP of w x h with colours table entries.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint32_t colours = 4) {
  uint32_t stride = ((w * 8 + 31) >> 5) * 4;
  uint32_t image = stride * static_cast<uint32_t>(h < 0 ? -h : h);
  uint32_t off = 14 + 40 + 4 * colours;
  std::vector<uint8_t> b(off + image, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, off + image);
  Put32(b, 10, off);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  Put32(b, 22, static_cast<uint32_t>(h));
  Put16(b, 26, 1);
  Put16(b, 28, 8);
  Put32(b, 46, colours);
  return b;
}

TEST(DibRules, StrideAndColourCount) {
  EXPECT_EQ(GetDibStride(100, 8), 100u);
  EXPECT_EQ(GetDibStride(101, 8), 104u);
  EXPECT_EQ(GetDibStride(9, 1), 4u);
  EXPECT_EQ(GetDibColourCount(8, 0), 256u);
  EXPECT_EQ(GetDibColourCount(4, 0), 16u);
  EXPECT_EQ(GetDibColourCount(4, 3), 3u);
  EXPECT_EQ(GetDibColourCount(24, 0), 0u);
}

TEST(BmpFile, AcceptsAGoodFile) {
  std::vector<uint8_t> b = Bmp(101, -3);
  DibLayout l;
  ASSERT_EQ(CheckBmpFile(b.data(), b.size(), &l), 0);
  EXPECT_EQ(l.stride, 104u);
  EXPECT_EQ(l.imageSize, 312u);
  EXPECT_EQ(l.colourCount, 4u);
  EXPECT_EQ(l.colourTableOffset, 54u);
  EXPECT_EQ(l.pixelOffset, 70u);
}

TEST(BmpFile, Malformed) {
  struct { const char* name; void (*spoil)(std::vector<uint8_t>&); } cases[] = {
      {"not BM", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"core header", [](std::vector<uint8_t>& b) { Put32(b, 14, 12); }},
      {"4 bits per pixel", [](std::vector<uint8_t>& b) { Put16(b, 28, 4); }},
      {"compressed", [](std::vector<uint8_t>& b) { Put32(b, 30, 1); }},
      {"257 colours", [](std::vector<uint8_t>& b) { Put32(b, 46, 257); }},
      {"zero width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0); }},
      {"negative width", [](std::vector<uint8_t>& b) { Put32(b, 18, 0xFFFFFFF0u); }},
      {"zero height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0); }},
      {"height too large", [](std::vector<uint8_t>& b) { Put32(b, 22, 100000); }},
      {"most negative height", [](std::vector<uint8_t>& b) { Put32(b, 22, 0x80000000u); }},
      {"taller than its pixels", [](std::vector<uint8_t>& b) { Put32(b, 22, 5); }},
      {"bfSize below bfOffBits", [](std::vector<uint8_t>& b) { Put32(b, 2, 10); }},
      {"bfOffBits inside the table", [](std::vector<uint8_t>& b) { Put32(b, 10, 60); }},
      {"bfOffBits past the end", [](std::vector<uint8_t>& b) { Put32(b, 10, 0x7FFFFFFF); }},
      {"truncated pixels", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"truncated table", [](std::vector<uint8_t>& b) { b.resize(60); }},
      {"truncated header", [](std::vector<uint8_t>& b) { b.resize(30); }},
      {"huge biSize", [](std::vector<uint8_t>& b) { Put32(b, 14, 0xFFFFFFF0u); }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> b = Bmp(8, 4);
    c.spoil(b);
    DibLayout l;
    EXPECT_EQ(CheckBmpFile(b.data(), b.size(), &l), 10250) << c.name;
  }
}

TEST(PackedDib, ChecksAgainstTheResourceSize) {
  std::vector<uint8_t> file = Bmp(16, 2, 0);  // biClrUsed 0: 256 entries
  // A packed DIB is the file without its 14-byte header, with the full table.
  std::vector<uint8_t> dib(40 + 1024 + 32, 0);
  std::memcpy(dib.data(), file.data() + 14, 40);
  DibLayout l;
  ASSERT_EQ(CheckPackedDib(dib.data(), dib.size(), &l), 0);
  EXPECT_EQ(l.pixelOffset, 1064u);
  EXPECT_EQ(CheckPackedDib(dib.data(), dib.size() - 1, &l), 10250);
  Put16(dib, 14, 4);
  EXPECT_EQ(CheckPackedDib(dib.data(), dib.size(), &l), 10250);
  // As a device bitmap a 16-colour DIB counts 16 entries (or biClrUsed).
  std::vector<uint8_t> four(40 + 64 + 16, 0);
  std::memcpy(four.data(), dib.data(), 40);
  Put32(four, 4, 8);
  Put32(four, 8, 4);
  ASSERT_EQ(CheckPackedDib(four.data(), four.size(), &l, false), 0);
  EXPECT_EQ(l.colourCount, 16u);
  EXPECT_EQ(l.pixelOffset, 104u);
  Put32(four, 32, 3);  // biClrUsed 3: the pixels follow three entries
  ASSERT_EQ(CheckPackedDib(four.data(), four.size(), &l, false), 0);
  EXPECT_EQ(l.pixelOffset, 52u);
}

}  // namespace
