// The resource library taxres.dll: it loads as a data file; its pictures are
// 8-bit in the program palette; every style table parses with its cells
// inside its bitmap; every colour text is a colour of the palette.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/ResourceScope.h"
#include "render/BitmapCache.h"
#include "render/BmpFormat.h"
#include "render/ColourValue.h"
#include "render/ResourceString.h"
#include "render/StyleTable.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Reslib() {
  static HMODULE m = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return m;
}

BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<uint16_t>*>(out)->push_back(
        static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)));
  return TRUE;
}

std::vector<uint16_t> Ids(HMODULE m, LPCSTR type) {
  std::vector<uint16_t> ids;
  ::EnumResourceNamesA(m, type, CollectId, reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

const uint8_t* Resource(HMODULE m, uint16_t id, LPCSTR type, size_t* size) {
  HRSRC r = ::FindResourceA(m, MAKEINTRESOURCEA(id), type);
  if (r == nullptr) return nullptr;
  *size = ::SizeofResource(m, r);
  return static_cast<const uint8_t*>(::LockResource(::LoadResource(m, r)));
}

struct Rgb {
  uint8_t r, g, b;
  bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::vector<Rgb> Table(const uint8_t* dib, const DibLayout& l) {
  std::vector<Rgb> t;
  for (uint32_t i = 0; i < l.colourCount; ++i) {
    const uint8_t* q = dib + l.headerSize + 4 * i;
    t.push_back({q[2], q[1], q[0]});
  }
  return t;
}

// Bitmap id -> (style table id, module of the table: the library or the program).
const std::multimap<uint16_t, std::pair<uint16_t, bool>> kTables = {
    {61, {1504, false}},  {66, {1502, false}},  {81, {1505, false}},   {100, {103, false}},
    {103, {103, false}},  {111, {111, false}},  {112, {1500, false}},  {114, {5650, true}},
    {104, {1501, false}}, {1062, {1062, false}}, {301, {1509, false}}, {302, {1509, false}},
    {303, {1509, false}}, {304, {1509, false}},  {305, {1509, false}}, {306, {1509, false}},
    {307, {1509, false}}, {231, {1508, false}},  {232, {1508, false}},  {81, {1506, false}},
    {81, {1507, false}},  {600, {1513, false}},  {601, {1514, false}},  {602, {1515, false}},
};

TEST(ResourceLibrary, LoadsAsADataFile) {
  ASSERT_NE(Reslib(), nullptr);
  EXPECT_EQ(::GetProcAddress(Reslib(), "DllMain"), nullptr);
  ResourceScope scope(Reslib());
  EXPECT_STREQ(ResourceString(uint16_t(131)).Text(), "Liberation Sans");
  EXPECT_STREQ(ResourceString(uint16_t(135)).Text(), "Liberation Sans");
  EXPECT_GT(ResourceString(uint16_t(132)).ToLong(), 8);
}

TEST(ResourceLibrary, PicturesAreEightBitInThePalette) {
  size_t size = 0;
  const uint8_t* p = Resource(Reslib(), 5600, MAKEINTRESOURCEA(2), &size);
  ASSERT_NE(p, nullptr);
  DibLayout l;
  ASSERT_EQ(CheckPackedDib(p, size, &l), 0);
  std::vector<Rgb> palette = Table(p, l);
  ASSERT_EQ(palette.size(), 256u);
  std::set<Rgb> colours(palette.begin(), palette.end());
  std::vector<uint16_t> ids = Ids(Reslib(), MAKEINTRESOURCEA(2));
  EXPECT_GE(ids.size(), 12u);
  for (uint16_t id : ids) {
    const uint8_t* b = Resource(Reslib(), id, MAKEINTRESOURCEA(2), &size);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_EQ(CheckPackedDib(b, size, &l), 0) << "bitmap " << id << " is not a sound 8-bit DIB";
    std::vector<Rgb> t = Table(b, l);
    if (id == 50) {
      EXPECT_EQ(t.size(), 16u);
      for (const Rgb& c : t) EXPECT_TRUE(colours.count(c)) << "bitmap 50";
    } else {
      // Drawn with palette indices: the table is the palette itself.
      EXPECT_TRUE(t == palette) << "bitmap " << id;
    }
  }
}

TEST(ResourceLibrary, EveryStyleTableParsesInsideItsBitmap) {
  std::set<uint16_t> used;
  for (const auto& [bitmap, table] : kTables) {
    HMODULE tableModule = table.second ? ::GetModuleHandleA(nullptr) : Reslib();
    size_t size = 0;
    const uint8_t* b = Resource(Reslib(), bitmap, MAKEINTRESOURCEA(2), &size);
    DibLayout l;
    ASSERT_EQ(CheckPackedDib(b, size, &l), 0) << bitmap;
    const uint8_t* data = Resource(tableModule, table.first, MAKEINTRESOURCEA(10), &size);
    ASSERT_NE(data, nullptr) << "table " << table.first;
    StyleTable t;
    ASSERT_TRUE(ParseStyleTable(data, size, t, [&](int32_t* w, int32_t* h) {
      *w = l.width;
      *h = std::abs(l.height);
      return true;
    })) << "table " << table.first << " of bitmap " << bitmap;
    ASSERT_GT(t.CellCount(), 0);
    for (uint16_t i = 0; i < t.CellCount(); ++i) {
      const RECT& r = t.CellAt(i)->rect_;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= l.width && r.bottom <= std::abs(l.height) &&
                  !RectIsEmpty(r))
          << "cell " << t.CellAt(i)->id_ << " of table " << table.first;
    }
    if (!table.second) used.insert(table.first);
    // Through the cache, with the key the program makes.
    BitmapKey key(bitmap, Reslib(), table.first, tableModule);
    EXPECT_GT(key.CountCells(t.CellAt(0)->id_), 0) << bitmap;
  }
  for (uint16_t id : Ids(Reslib(), MAKEINTRESOURCEA(10))) {
    // The workspace's button widths (51), screen records (by screen code)
    // and navigation rows (21000-21004).
    if (id == 51 || (id >= 10100 && id <= 10799) || (id >= 21000 && id <= 21004)) continue;
    EXPECT_TRUE(used.count(id)) << "RCDATA " << id << " belongs to no bitmap";
  }
  // The faces' conventions: four occurrences of the face and glyph cells.
  EXPECT_EQ(BitmapKey(81, Reslib(), 1505, Reslib()).CountCells(5611), 4);
  EXPECT_EQ(BitmapKey(81, Reslib(), 1505, Reslib()).CountCells(5609), 1);
  EXPECT_EQ(BitmapKey(66, Reslib(), 1502, Reslib()).CountCells(5617), 4);
  EXPECT_EQ(BitmapKey(61, Reslib(), 1504, Reslib()).CountCells(5617), 4);
  EXPECT_EQ(BitmapKey(1062, Reslib(), 0, nullptr).CountCells(5611), 4);
  EXPECT_EQ(BitmapKey(111, Reslib(), 0, nullptr).CountCells(5626), 1);
}

TEST(ResourceLibrary, ColourTextsArePaletteColours) {
  ResourceScope scope(Reslib());
  PALETTEENTRY e[256];
  ColourPalette* palette = GetProgramPalette();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->GetPaletteEntries(0, 256, e), 256u);
  for (uint16_t id = 159; id <= 203; ++id) {
    StatusCode st = 0;
    ColourValue v(&st, id);
    ASSERT_EQ(st, 0) << "text " << id;
    COLORREF c = v.GetColour();
    UINT i = palette->GetNearestPaletteIndex(c & 0xFFFFFF);
    EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue), c & 0xFFFFFF) << "text " << id;
  }
  StatusCode st = 0;
  ColourValue missing(&st, uint16_t(4000));
  EXPECT_EQ(st, 10250);
}

}  // namespace
