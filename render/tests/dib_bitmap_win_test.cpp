// 8-bit DIBs: making and loading them, the pixel-address rule, drawing into a
// DC and the pixel operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/DibBitmap.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Self() { return ::GetModuleHandleA(nullptr); }

std::unique_ptr<DibBitmap> Blank(int w, int h) {
  StatusCode st = 0;
  std::unique_ptr<DibBitmap> d(new DibBitmap(&st, w, h, GetProgramPalette()));
  EXPECT_EQ(st, 0);
  return d;
}

std::unique_ptr<DibBitmap> FromResource(uint16_t id, StatusCode* st) {
  *st = 0;
  return std::unique_ptr<DibBitmap>(new DibBitmap(st, id, 0, GetProgramPalette(), Self()));
}

int Px(DibBitmap& d, int x, int y) {
  const uint8_t* p = d.PixelAddress(x, y);
  return p ? *p : -1;
}

TEST(DibBitmap, BlankStrideAndPixelAddress) {
  auto a = Blank(100, 50);
  EXPECT_EQ(a->GetBytesPerRow(), 100);
  EXPECT_EQ(a->GetHeader()->biSizeImage, 5000u);
  auto b = Blank(101, 50);
  EXPECT_EQ(b->GetBytesPerRow(), 104);
  EXPECT_EQ(b->GetRowDirection(), 1);
  // Bottom-up: (0, 0) is the start of the last stored row.
  EXPECT_EQ(b->PixelAddress(0, 0), b->GetPixels() + 49 * 104);
  EXPECT_EQ(b->PixelAddress(0, 49), b->GetPixels());
  EXPECT_EQ(b->PixelAddress(101, 0), nullptr);
  EXPECT_EQ(b->PixelAddress(0, 50), nullptr);
  EXPECT_EQ(b->PixelAddress(-1, 0), nullptr);
  EXPECT_EQ(b->GetColourCount(), 256);
}

TEST(DibBitmap, ResourceBitmaps) {
  StatusCode st;
  auto tile = FromResource(210, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(tile->GetWidth(), 8);
  EXPECT_EQ(tile->GetHeight(), 4);
  EXPECT_EQ(Px(*tile, 3, 2), 10 + 3 + 16);
  EXPECT_EQ(tile->GetColourTableMode(), 0);
  auto four = FromResource(212, &st);
  EXPECT_EQ(st, 10250);
  auto missing = FromResource(999, &st);
  EXPECT_EQ(st, 149);
  // Mode 1 keeps the resource's own colours.
  st = 0;
  DibBitmap rgb(&st, 210, 1, nullptr, Self());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(rgb.GetColourCount(), 256);
  EXPECT_EQ(rgb.GetColourTable()[3].rgbRed, 3);
  EXPECT_EQ(rgb.GetColourTable()[3].rgbGreen, 252);
}

std::string WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = std::string(TD_TEST_OUT) + "\\" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::vector<uint8_t> ReadFixture(const char* name) {
  std::string path = std::string(TD_TEST_DATA) + "\\" + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> b;
  int c;
  while (f && (c = std::fgetc(f)) != EOF) b.push_back(static_cast<uint8_t>(c));
  if (f) std::fclose(f);
  return b;
}

TEST(DibBitmap, ReadFile) {
  std::vector<uint8_t> good = ReadFixture("tile_8x4.bmp");
  ASSERT_FALSE(good.empty());
  StatusCode st = 0;
  DibBitmap d(&st, WriteFile("good.bmp", good).c_str(), 0, nullptr);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(Px(d, 7, 3), 10 + 7 + 24);
  EXPECT_EQ(d.GetColourTable()[5].rgbGreen, 250);  // the file's colours are kept

  struct { const char* name; std::vector<uint8_t> bytes; } bad[] = {
      {"not_bm.bmp", good}, {"short.bmp", good}, {"four.bmp", ReadFixture("four_bit.bmp")},
      {"header_only.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 54)},
  };
  bad[0].bytes[0] = 'X';
  bad[1].bytes.resize(good.size() - 5);
  for (auto& c : bad) {
    StatusCode s = 0;
    DibBitmap b(&s, WriteFile(c.name, c.bytes).c_str(), 0, nullptr);
    EXPECT_EQ(s, 10250) << c.name;
  }
  StatusCode s = 0;
  DibBitmap none(&s, (std::string(TD_TEST_OUT) + "\\missing.bmp").c_str(), 0, nullptr);
  EXPECT_EQ(s, 10250);
}

TEST(DibBitmap, TransparentCopySkipsTheKeyIndex) {
  StatusCode st;
  auto key = FromResource(211, &st);
  ASSERT_EQ(st, 0);
  auto target = Blank(4, 4);
  target->FillRect(MakeRect(0, 0, 4, 4), PaletteIndexColour(3));
  RECT all = MakeRect(0, 0, 4, 4);
  target->CopyFrom(key.get(), all, all, all, 1, PaletteIndexColour(7));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(*target, x, y), x == y ? 3 : 9) << x << "," << y;
  target->CopyFrom(key.get(), all, all, all, 0, 0);
  EXPECT_EQ(Px(*target, 2, 2), 7);
  // A destination left of and above the bitmap copies only the part inside.
  target->FillRect(all, PaletteIndexColour(3));
  target->CopyFrom(key.get(), all, MakeRect(-1, -1, 3, 3), all, 0, 0);
  EXPECT_EQ(Px(*target, 0, 0), 7);  // source (1, 1)
  EXPECT_EQ(Px(*target, 3, 3), 3);
  // A source rectangle larger than the source bitmap stays inside it.
  auto big = Blank(10, 10);
  big->CopyFrom(key.get(), MakeRect(0, 0, 10, 10), MakeRect(0, 0, 10, 10), MakeRect(0, 0, 10, 10),
                0, 0);
  EXPECT_EQ(Px(*big, 3, 3), 7);
  EXPECT_EQ(Px(*big, 5, 5), 0);
}

// A monochrome mask of w x h from rows of '0' (text) and '1'.
std::unique_ptr<DeviceBitmap> Mask(const std::vector<std::string>& rows) {
  int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  int stride = ((w + 15) / 16) * 2;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '1') bits[y * stride + x / 8] |= 0x80 >> (x % 8);
  return std::unique_ptr<DeviceBitmap>(new DeviceBitmap(::CreateBitmap(w, h, 1, 1, bits.data())));
}

TEST(DibBitmap, FillThroughMask) {
  auto mask = Mask({"1001111111", "0110111111"});
  auto d = Blank(10, 2);
  d->FillThroughMask(mask.get(), MakeRect(0, 0, 10, 2), MakeRect(0, 0, 10, 2),
                     MakeRect(0, 0, 10, 2), PaletteIndexColour(5));
  std::string got;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) got += Px(*d, x, y) == 5 ? '#' : '.';
  EXPECT_EQ(got, ".##......." "#..#......");
  // A source left that is not a multiple of 8 paints nothing left of the clip.
  auto e = Blank(10, 2);
  e->FillThroughMask(mask.get(), MakeRect(1, 0, 10, 2), MakeRect(4, 0, 10, 2),
                     MakeRect(4, 0, 10, 2), PaletteIndexColour(5));
  got.clear();
  for (int x = 0; x < 10; ++x) got += Px(*e, x, 1) == 5 ? '#' : '.';
  EXPECT_EQ(got, "......#...");  // source columns 1 to 9 of the second row
}

TEST(DibBitmap, SmoothedMaskWritesTheRampByCoverage) {
  // 2 x 2 mask bits per pixel: 4, 3, 2, 1 and 0 of them covered.
  auto mask = Mask({"0001011111", "0000100111"});
  auto d = Blank(5, 1);
  d->FillRect(MakeRect(0, 0, 5, 1), PaletteIndexColour(99));
  const uint8_t ramp[4] = {40, 41, 42, 43};
  d->FillThroughSmoothedMask(mask.get(), MakeRect(0, 0, 5, 1), MakeRect(0, 0, 5, 1),
                             MakeRect(0, 0, 5, 1), ramp);
  EXPECT_EQ(Px(*d, 0, 0), 40);
  EXPECT_EQ(Px(*d, 1, 0), 41);
  EXPECT_EQ(Px(*d, 2, 0), 42);
  EXPECT_EQ(Px(*d, 3, 0), 43);
  EXPECT_EQ(Px(*d, 4, 0), 99);
}

TEST(DibBitmap, ColourRampOfBlackOnWhite) {
  uint8_t ramp[4];
  MakeColourRamp(ramp, PaletteRgb(0, 0, 0), PaletteRgb(255, 255, 255));
  ColourPalette* p = GetProgramPalette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ramp[0], p->GetNearestPaletteIndex(RGB(0, 0, 0)));
  EXPECT_EQ(ramp[1], p->GetNearestPaletteIndex(RGB(93, 93, 93)));
  EXPECT_EQ(ramp[2], p->GetNearestPaletteIndex(RGB(155, 155, 155)));
  EXPECT_EQ(ramp[3], p->GetNearestPaletteIndex(RGB(217, 217, 217)));
}

TEST(DibBitmap, BlendGoesThroughTheLookupTable) {
  auto src = Blank(4, 1);
  auto dst = Blank(4, 1);
  for (int x = 0; x < 4; ++x) {
    *src->PixelAddress(x, 0) = static_cast<uint8_t>(200 + x);
    *dst->PixelAddress(x, 0) = static_cast<uint8_t>(20 + 50 * x);
  }
  RECT all = MakeRect(0, 0, 4, 1);
  GetRenderHost().SetColourLookupTable(nullptr);
  dst->BlendFrom(src.get(), all, all, all, 0, 0, 0);
  EXPECT_EQ(Px(*dst, 1, 0), 70);  // no table: nothing drawn
  ColourLookupTable* table = MakeColourLookupTable(GetProgramPalette());
  ASSERT_NE(table, nullptr);
  GetRenderHost().SetColourLookupTable(table);
  dst->BlendFrom(src.get(), all, all, all, 0, 0, 0);
  for (int x = 0; x < 4; ++x) {
    COLORREF c = GetPaletteColour(GetProgramPalette(), 20 + 50 * x);
    uint16_t cell = ColourLookupCell(GetRValue(c), GetGValue(c), GetBValue(c));
    EXPECT_EQ(Px(*dst, x, 0), table->data[cell]) << x;
  }
  // Weight 32 takes the source's colour through the table.
  dst->BlendFrom(src.get(), all, all, all, 0, 0, 32);
  COLORREF c = GetPaletteColour(GetProgramPalette(), 201);
  EXPECT_EQ(Px(*dst, 1, 0), table->data[ColourLookupCell(GetRValue(c), GetGValue(c), GetBValue(c))]);
  GetRenderHost().SetColourLookupTable(nullptr);
}

TEST(DibBitmap, LookupTableCellsAreNearestToTheirCentres) {
  std::unique_ptr<ColourLookupTable> table(MakeColourLookupTable(GetProgramPalette()));
  ASSERT_NE(table, nullptr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetProgramPalette()->GetPaletteEntries(0, 256, e), 256u);
  for (int cell : {0, 0x0F00, 0x00F0, 0x000F, 0x0FFF, 0x0378, 0x0A5C}) {
    int r = ((cell >> 8) & 15) * 16 + 8, g = ((cell >> 4) & 15) * 16 + 8, b = (cell & 15) * 16 + 8;
    auto distance = [&](int i) {
      return (e[i].peRed - r) * (e[i].peRed - r) + (e[i].peGreen - g) * (e[i].peGreen - g) +
             (e[i].peBlue - b) * (e[i].peBlue - b);
    };
    int best = 0;
    for (int i = 1; i < 256; ++i)
      if (distance(i) < distance(best)) best = i;
    EXPECT_EQ(distance(table->data[cell]), distance(best)) << "cell " << cell;
  }
  EXPECT_EQ(MakeColourLookupTable(nullptr), nullptr);
}

std::vector<std::string> Dots(DibBitmap& d) {
  std::vector<std::string> rows;
  for (int y = 0; y < d.GetHeight(); ++y) {
    std::string r;
    for (int x = 0; x < d.GetWidth(); ++x) r += Px(d, x, y) == 1 ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(DibBitmap, DottedFrames) {
  auto thin = Blank(10, 8);
  thin->DrawDottedFrame(MakeRect(0, 0, 10, 8), PaletteIndexColour(1), 0);
  EXPECT_EQ(Dots(*thin), (std::vector<std::string>{
                             "#.#.#.#.#.", "#.......#.", "..........", "#.......#.",
                             "..........", "..........", "#.#.#.#.#.", ".........."}));
  auto thick = Blank(12, 12);
  thick->DrawDottedFrame(MakeRect(0, 0, 12, 12), PaletteIndexColour(1), 1);
  EXPECT_EQ(Dots(*thick), (std::vector<std::string>{
                              "#...#...#...", "...#...#...#", "............", "............",
                              "#.........#.", ".#.........#", "............", "............",
                              "............", "#...#...#...", "...#...#...#", "............"}));
}

TEST(DibBitmap, TilesAlignToTheirOrigin) {
  StatusCode st;
  auto tile = FromResource(210, &st);
  ASSERT_EQ(st, 0);
  auto d = Blank(20, 10);
  d->TileFrom(tile.get(), MakeRect(0, 0, 8, 4), MakeRect(0, 0, 20, 10), MakeRect(0, 0, 20, 10),
              POINT{-3, -1}, 0, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(Px(*d, x, y), 10 + (x + 3) % 8 + 8 * ((y + 1) % 4)) << x << "," << y;
}

TEST(DibBitmap, TilingByCopyingFinishedPixels) {
  StatusCode st;
  auto tile = FromResource(210, &st);
  ASSERT_EQ(st, 0);
  struct { const char* name; POINT origin; RECT dest; RECT clip; } cases[] = {
      {"full width from 0: bands", {0, -2}, MakeRect(0, 0, 21, 13), MakeRect(0, 0, 21, 13)},
      {"along rows from the destination's left", {3, 1}, MakeRect(3, 1, 21, 13),
       MakeRect(0, 0, 21, 13)},
      {"bands within a narrow clip", {0, 0}, MakeRect(0, 0, 21, 13), MakeRect(5, 2, 15, 12)},
  };
  for (const auto& c : cases) {
    auto d = Blank(21, 13);
    d->FillRect(MakeRect(0, 0, 21, 13), PaletteIndexColour(1));
    d->TileFrom(tile.get(), MakeRect(0, 0, 8, 4), c.dest, c.clip, c.origin, 0, 0);
    RECT visible;
    RectIntersect(&visible, c.dest, c.clip);
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 21; ++x) {
        bool in = x >= visible.left && x < visible.right && y >= visible.top && y < visible.bottom;
        int tx = ((x - c.origin.x) % 8 + 8) % 8, ty = ((y - c.origin.y) % 4 + 4) % 4;
        ASSERT_EQ(Px(*d, x, y), in ? 10 + tx + 8 * ty : 1) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(DibBitmap, DrawsWithPaletteIndicesIntoADc) {
  auto d = Blank(6, 3);
  d->FillRect(MakeRect(0, 0, 6, 3), PaletteIndexColour(12));
  d->FillRect(MakeRect(2, 1, 4, 2), PaletteIndexColour(200));
  render_test::Surface s(10, 10);
  PaletteSelector palette(s.dc(), GetProgramPalette());
  ASSERT_EQ(d->Draw(s.dc(), MakeRect(1, 1, 7, 4), MakeRect(0, 0, 6, 3), MakeRect(0, 0, 10, 10),
                    POINT{0, 0}, 0, 0), 0);
  EXPECT_EQ(s.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(s.At(1, 1), render_test::PaletteColourRgb(12));
  EXPECT_EQ(s.At(3, 2), render_test::PaletteColourRgb(200));
  EXPECT_EQ(s.At(6, 3), render_test::PaletteColourRgb(12));
  EXPECT_EQ(s.At(7, 4), RGB(255, 255, 255));
  // Through a device bitmap, a part of the picture.
  s.Fill(0xFFFFFF);
  ASSERT_EQ(d->DrawThroughDeviceBitmap(s.dc(), MakeRect(0, 0, 2, 1), MakeRect(2, 1, 4, 2)), 0);
  EXPECT_EQ(s.At(0, 0), render_test::PaletteColourRgb(200));
  EXPECT_EQ(s.At(2, 0), RGB(255, 255, 255));
}

TEST(DibBitmap, HitTestAndDeviceBitmaps) {
  StatusCode st;
  auto key = FromResource(211, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(key->PixelDiffers(POINT{1, 1}, PaletteIndexColour(7)), 0);
  EXPECT_EQ(key->PixelDiffers(POINT{1, 2}, PaletteIndexColour(7)), 1);
  EXPECT_EQ(key->PixelDiffers(POINT{9, 9}, PaletteIndexColour(7)), 0);
  render_test::Surface s(4, 4);
  std::unique_ptr<DeviceBitmap> device(key->MakeDeviceBitmap(s.dc()));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetWidth(), 4);
  ASSERT_EQ(key->ConvertToDeviceBitmap(s.dc()), 0);
  EXPECT_NE(key->m_hObject, nullptr);
  StatusCode loaded = 0;
  std::unique_ptr<DeviceBitmap> through(LoadBitmapThroughDib(&loaded, 210));
  EXPECT_EQ(loaded, 0);
  ASSERT_NE(through, nullptr);
  EXPECT_EQ(through->GetHeight(), 4);
}

}  // namespace
