// The workspace's colours from the test resources' colour texts, with and
// without a palette.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "framework/Afx.h"
#include "render/DeviceBitmap.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// A palette of four entries: black, white, teal and the highlight text.
std::unique_ptr<ColourPalette> FourColours() {
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[3];
  } table = {};
  table.head.palVersion = 0x300;
  table.head.palNumEntries = 4;
  PALETTEENTRY* e = table.head.palPalEntry;
  const COLORREF colours[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(57, 148, 156), RGB(200, 100, 50)};
  for (int i = 0; i < 4; ++i) e[i] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
  return std::make_unique<ColourPalette>(::CreatePalette(&table.head));
}

TEST(WorkspaceStyle, ColoursIndicesAndBandFromTheTexts) {
  auto palette = FourColours();
  WorkspaceStyle style;
  style.LoadWith(::GetModuleHandleA(nullptr), palette.get());
  struct Case {
    int colour;  // 1-based
    COLORREF want;
  } cases[] = {
      {1, PALETTERGB(1, 2, 3)},  {7, PALETTERGB(10, 20, 30)}, {9, PALETTERGB(255, 255, 255)},
      {10, PALETTERGB(250, 240, 230)}, {11, 0},  // missing text
      {2, 0},                                     // a text that does not parse
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, style.colours[c.colour - 1]) << "colour " << c.colour;
  // The nearest entries of the palette.
  EXPECT_EQ(3, style.indices[1]) << "index 2: the panel highlight";
  EXPECT_EQ(0, style.indices[4]) << "index 5: black";
  EXPECT_EQ(2, style.indices[8]) << "index 9: teal";
  EXPECT_EQ(1, style.indices[11]) << "index 12: white";
  // The band draws colour 10 on colour 7 and the frame in string 171's colour, as plain RGB.
  EXPECT_EQ(RGB(250, 240, 230), style.bandText);
  EXPECT_EQ(RGB(10, 20, 30), style.bandBackground);
  EXPECT_EQ(RGB(200, 100, 50), style.highlight);
}

TEST(WorkspaceStyle, NothingIsLoadedWithoutAPalette) {
  WorkspaceStyle style;
  style.LoadWith(::GetModuleHandleA(nullptr), nullptr);
  for (COLORREF c : style.colours) EXPECT_EQ(0u, c);
  EXPECT_EQ(RGB(255, 255, 255), style.bandText);
  EXPECT_EQ(RGB(16, 57, 148), style.bandBackground);
  EXPECT_EQ(RGB(255, 232, 72), style.highlight);
}

}  // namespace
