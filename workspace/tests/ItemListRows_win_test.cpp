// The item list's row rules: FindItemRow's search paths, the scroll margin,
// fitting a text with the ellipsis, '&' and the icon cells.
#include "workspace/ItemListRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the item list's row search, scrolling and text rules as plain functions over tables of
// inputs, so no window is created. The search reads its rows through a lambda and the fitting
// measures text through one, which lets a case set the list and the font widths itself.
TEST(ItemListRowsTest, FindRowOverAscendingPositions) {
  struct Case {
    const char* what;
    std::vector<uint16_t> rows;
    uint16_t position;
    int row;
  } cases[] = {
      {"empty list", {}, 0, -1},
      {"row p holds p", {0, 1, 2, 3}, 2, 2},
      {"below: rows before p", {0, 2, 3, 5}, 2, 1},
      {"below, longer", {0, 1, 2, 3, 5, 7, 9}, 5, 4},
      {"above: a special row before p", {0, 0, 1, 2}, 2, 3},
      {"above at the last row: none", {0, 0, 1}, 2, -1},
      {"p past the rows", {0, 4, 9, 12}, 9, 2},
      {"p past the rows, missing", {0, 4, 9, 12}, 10, -1},
      {"two rows left, match in the upper", {0, 1, 2, 4, 6}, 4, 3},
      {"missing in the middle", {0, 1, 3, 4}, 2, -1},
      {"last row holds p", {0, 1, 2}, 2, 2},
      {"row 0 holds more", {1, 2, 3}, 0, -1},
      {"long search", {0, 1, 5, 8, 11, 20, 30, 40, 50}, 40, 7},
  };
  // The lambda counts the search's reads to hold them to 8, and at() throws on a row outside the
  // list.
  for (const Case& c : cases) {
    int calls = 0;
    int row = FindItemRow(static_cast<int>(c.rows.size()), c.position, [&](int i) {
      ++calls;
      return c.rows.at(static_cast<size_t>(i));
    });
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_LE(calls, 8) << c.what;
  }
}

// 200 / 20 shows 10 rows, a margin of 2. With top 10, row 18 lies past 17 and gives 18 - 2 = 16;
// row 11 lies before 12 and gives 11 - 2 = 9. The answer -1 leaves the top alone.
TEST(ItemListRowsTest, ScrollKeepsAFifthOfTheRowsAsMargin) {
  struct Case {
    int row, top, height, rowHeight, newTop;
  } cases[] = {
      {12, 10, 200, 20, -1},  // 10 visible, margin 2: rows 12..17 stay
      {17, 10, 200, 20, -1},
      {18, 10, 200, 20, 16},
      {11, 10, 200, 20, 9},
      {1, 0, 200, 20, 0},     // never above row 0
      {0, 0, 60, 20, -1},     // 3 visible, margin 0
      {5, 0, 10, 20, 5},      // no row fits
      {5, 0, 100, 0, -1},     // no row height yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemRowScrollTop(c.row, c.top, c.height, c.rowHeight), c.newTop) << c.row << "/" << c.top;
  }
}

// At 10 a character, 100 holds seven letters and three dots. With dots of 40 the ellipsis takes
// 120, so 140 leaves room for two letters.
TEST(ItemListRowsTest, FitTextShortensWithTheEllipsis) {
  auto tenEach = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
  auto wideDots = [](const std::string& s) {
    int w = 0;
    for (char ch : s) w += ch == '.' ? 40 : 10;
    return w;
  };
  struct Case {
    const char* what;
    const char* text;
    int width;
    std::function<int(const std::string&)> measure;
    const char* fitted;
  } cases[] = {
      {"fits", "Schedule L", 100, tenEach, "Schedule L"},
      {"shortened", "Schedule L balance sheets", 100, tenEach, "Schedul..."},
      {"too wide even for one character", "Schedule L", 30, tenEach, "Schedule L"},
      {"one character and the ellipsis", "Schedule L", 40, tenEach, "S..."},
      {"estimate too long: steps down", "Schedule L balance", 140, wideDots, "Sc..."},
      {"ellipsis wider than the room", "Schedule L", 90, wideDots, "Schedule L"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    FitItemText(text, c.width, c.measure);
    EXPECT_EQ(text, c.fitted) << c.what;
    // A text that cannot be shortened stays wider than the room, so only a changed one is
    // measured.
    if (text != c.text) {
      EXPECT_LE(c.measure(text), c.width) << c.what;
    }
  }
}

// Windows text drawing takes a single '&' as an access-key mark, so it is doubled.
TEST(ItemListRowsTest, AmpersandsShowThemselves) {
  EXPECT_EQ(EscapeItemText("Profit & loss"), "Profit && loss");
  EXPECT_EQ(EscapeItemText("&&"), "&&&&");
  EXPECT_EQ(EscapeItemText(""), "");
  EXPECT_EQ(EscapeItemText(nullptr), "");
}

TEST(ItemListRowsTest, IconCells) {
  // Kinds 1 to 4 are their own cell, 0 takes cell 5, and the larger kinds tried fall back to 3.
  struct Case {
    uint16_t kind, cell;
  } cases[] = {{0, 5}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 3}, {7, 3}, {0xFFFE, 3}};
  for (const Case& c : cases) EXPECT_EQ(ItemIconCell(c.kind), c.cell) << c.kind;
}

}  // namespace
