// The style-table token stream: grids, rectangle and colour sections, and the
// streams that make a table unusable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/StyleTable.h"

namespace {

// Builds a token stream: numbers become words, texts 16-bit characters and a 0 word.
struct Stream {
  std::vector<uint8_t> bytes;
  Stream& W(uint16_t w) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    return *this;
  }
  Stream& T(const char* text) {
    for (const char* p = text; *p; ++p) W(static_cast<uint8_t>(*p) | 0x4100);  // high byte ignored
    return W(0);
  }
};

BitmapSizeQuery Size(int32_t w, int32_t h) {
  return [w, h](int32_t* ow, int32_t* oh) {
    *ow = w;
    *oh = h;
    return true;
  };
}

bool Parse(const Stream& s, StyleTable& t, int32_t w = 90, int32_t h = 40) {
  return ParseStyleTable(s.bytes.data(), s.bytes.size(), t, Size(w, h));
}

std::string Cell(const StyleTable& t, uint32_t id, int n) {
  RECT r;
  if (!t.FindCell(id, &r, n)) return "none";
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

TEST(StyleTable, GridOfTwoRows) {
  StyleTable t;
  ASSERT_TRUE(Parse(Stream().W(5601).W(1).W(2).W(3).W(5607).W(4).W(5).W(6).W(5604).W(0xFFFF), t));
  EXPECT_EQ(t.CellCount(), 6);
  EXPECT_EQ(Cell(t, 5, 1), "30,20,60,40");
  EXPECT_EQ(Cell(t, 1, 1), "0,0,30,20");
}

TEST(StyleTable, ShortLastRowAndRemainder) {
  StyleTable t;
  ASSERT_TRUE(Parse(Stream().W(5601).W(1).W(2).W(3).W(5607).W(4).W(5604).W(0xFFFF), t, 100, 40));
  EXPECT_EQ(Cell(t, 3, 1), "66,0,99,20");  // the last pixel column belongs to no cell
  EXPECT_EQ(Cell(t, 4, 1), "0,20,33,40");
}

TEST(StyleTable, OccurrencesAcrossSections) {
  StyleTable t;
  Stream s;
  s.W(5601).W(7).W(7).W(5604);
  s.W(5602).W(7).T("1,2,3,4").W(5603).T("9, 9, 9, 9").W(5605);  // 5603 is an id here
  s.W(5603).W(12).T("255,128,0").W(12).T("1,2,3").W(5606).W(0xFFFF);
  ASSERT_TRUE(Parse(s, t));
  EXPECT_EQ(t.CountCells(7), 3);
  EXPECT_EQ(Cell(t, 7, 2), "45,0,90,40");
  EXPECT_EQ(Cell(t, 7, 3), "1,2,3,4");
  EXPECT_EQ(Cell(t, 5603, 1), "9,9,9,9");
  EXPECT_EQ(Cell(t, 7, 0), "none");
  COLORREF c = 0;
  ASSERT_TRUE(t.FindColour(12, &c, 1));
  EXPECT_EQ(c, 0x020080FFu);
  EXPECT_EQ(t.CountColours(12), 2);
  EXPECT_FALSE(t.FindColour(12, &c, 3));
}

TEST(StyleTable, EmptyGridAndNoBitmap) {
  StyleTable t;
  EXPECT_TRUE(Parse(Stream().W(5601).W(5604).W(0xFFFF), t));
  EXPECT_EQ(t.CellCount(), 0);
  StyleTable u;
  Stream s = Stream().W(5601).W(1).W(5604).W(0xFFFF);
  EXPECT_FALSE(ParseStyleTable(s.bytes.data(), s.bytes.size(), u,
                               [](int32_t*, int32_t*) { return false; }));
}

TEST(StyleTable, Unusable) {
  Stream hundred;
  hundred.W(5601);
  for (int i = 0; i < 100; ++i) hundred.W(static_cast<uint16_t>(i + 1));
  hundred.W(5604).W(0xFFFF);
  Stream ninetyNine;
  ninetyNine.W(5601);
  for (int i = 0; i < 99; ++i) ninetyNine.W(static_cast<uint16_t>(i + 1));
  ninetyNine.W(5604).W(0xFFFF);
  struct { const char* name; Stream s; bool ok; } cases[] = {
      {"two 5607 in a row", Stream().W(5601).W(1).W(5607).W(5607).W(2).W(5604).W(0xFFFF), false},
      {"5605 inside the grid", Stream().W(5601).W(1).W(5605).W(5604).W(0xFFFF), false},
      {"0xFFFF inside the grid", Stream().W(5601).W(1).W(0xFFFF), false},
      {"second grid", Stream().W(5601).W(1).W(5604).W(5601).W(5604).W(0xFFFF), false},
      {"second row longer", Stream().W(5601).W(1).W(5607).W(2).W(3).W(5604).W(0xFFFF), false},
      {"middle row shorter",
       Stream().W(5601).W(1).W(2).W(5607).W(3).W(5607).W(4).W(5).W(5604).W(0xFFFF), false},
      {"100 cells", hundred, false},
      {"99 cells", ninetyNine, true},
      {"unknown top-level word", Stream().W(42).W(0xFFFF), false},
      {"no end token", Stream().W(5602).W(1).T("1,2,3,4").W(5605), false},
      {"text runs off the end", Stream().W(5602).W(1).W('1'), false},
      {"odd trailing byte", Stream().W(5601), false},
      {"short rectangle text", Stream().W(5602).W(1).T("1,2,3").W(5605).W(0xFFFF), false},
      {"colour text of 4", Stream().W(5603).W(1).T("1,23").W(5606).W(0xFFFF), false},
      {"5604 in a colour section", Stream().W(5603).W(5604).W(0xFFFF), false},
      {"empty table", Stream().W(0xFFFF), true},
      {"empty data", Stream(), false},
  };
  for (auto& c : cases) {
    StyleTable t;
    EXPECT_EQ(Parse(c.s, t), c.ok) << c.name;
  }
}

}  // namespace
