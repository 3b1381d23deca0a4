// The workspace's fonts from the test resources, and the caption painter's
// colours, text and drawing through a small palette.
#include "workspace/WorkspaceFonts.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "framework/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/RenderHost.h"

namespace {

TEST(WorkspaceFonts, DescriptionsAndTheTwoFonts) {
  WorkspaceFonts fonts;
  ASSERT_EQ(0, fonts.Load(::GetModuleHandleA(nullptr)));
  // Heights are character heights; 135 is not in the test resources, so
  // description 5 takes the fixed face.
  const struct {
    int n;
    const char* face;
    int height, weight, underline;
  } cases[] = {
      {1, "Liberation Sans", -15, 699, 0}, {2, "Liberation Sans", -15, 699, 1}, {3, "Liberation Mono", -16, 699, 0},
      {4, "Liberation Sans", -17, 399, 0}, {5, "Liberation Sans", -29, 699, 0}, {6, "Liberation Sans", -14, 699, 0},
      {7, "Liberation Sans", -15, 699, 0}, {8, "Liberation Sans", -17, 699, 0}, {9, "Liberation Sans", -14, 699, 0},
  };
  for (const auto& c : cases) {
    const FontSpec& d = fonts.GetDescription(c.n);
    EXPECT_STREQ(c.face, d.lfFaceName) << c.n;
    EXPECT_EQ(c.height, d.lfHeight) << c.n;
    EXPECT_EQ(c.weight, d.lfWeight) << c.n;
    EXPECT_EQ(c.underline, d.lfUnderline) << c.n;
  }
  // The first font from description 1, the second from description 3.
  ASSERT_NE(nullptr, fonts.GetFirstFont());
  ASSERT_NE(nullptr, fonts.GetSecondFont());
  LOGFONTA lf = {};
  fonts.GetFirstFont()->GetLogFont(&lf);
  EXPECT_EQ(-15, lf.lfHeight);
  fonts.GetSecondFont()->GetLogFont(&lf);
  EXPECT_STREQ("Liberation Mono", lf.lfFaceName);
  // Loading again keeps the fonts made.
  CFont* first = fonts.GetFirstFont();
  EXPECT_EQ(0, fonts.Load(::GetModuleHandleA(nullptr)));
  EXPECT_EQ(first, fonts.GetFirstFont());
}

// Black, white, blue and grey.
std::unique_ptr<ColourPalette> FourColours() {
  struct {
    LOGPALETTE head;
    PALETTEENTRY more[3];
  } table = {};
  table.head.palVersion = 0x300;
  table.head.palNumEntries = 4;
  PALETTEENTRY* e = table.head.palPalEntry;
  const COLORREF colours[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(16, 57, 148), RGB(128, 128, 128)};
  for (int i = 0; i < 4; ++i) e[i] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
  return std::make_unique<ColourPalette>(::CreatePalette(&table.head));
}

// The four colours as the application's palette while it lives.
struct AppPalette {
  AppPalette() { GetRenderHost().SetPalette(FourColours().release()); }
  ~AppPalette() { GetRenderHost().SetPalette(nullptr); }
};

TEST(CaptionPainter, ColoursAndText) {
  CaptionPainter painter(1);
  EXPECT_EQ(0, painter.SetColours(RGB(255, 255, 255), RGB(16, 57, 148), 0)) << "no palette";
  AppPalette palette;
  EXPECT_EQ(1, painter.SetColours(RGB(255, 255, 255), RGB(16, 57, 148), 0));
  EXPECT_EQ(0, painter.SetColours(RGB(255, 255, 255), RGB(16, 57, 148), 0)) << "unchanged";
  EXPECT_EQ(2, painter.GetBackgroundIndex());
  // A palette-index colour is read from the palette.
  EXPECT_EQ(1, painter.SetColours(PALETTEINDEX(3), PALETTEINDEX(2), 0));
  EXPECT_EQ(PALETTERGB(128, 128, 128), painter.GetTextColour());
  EXPECT_EQ(2, painter.GetBackgroundIndex());
  // The ramps run from the full colour to the background: grey, and the
  // black shadow.
  EXPECT_EQ(3, painter.GetTextRamp()[0]);
  EXPECT_EQ(0, painter.GetShadowRamp()[0]);

  EXPECT_EQ(0, painter.SetText(nullptr));
  EXPECT_EQ(1, painter.SetText("Income"));
  const SIZE small = painter.GetExtent();
  EXPECT_GT(small.cx, 0);
  EXPECT_GT(small.cy, 30) << "the 43-pixel font";
  // A longer text grows the bitmap.
  EXPECT_EQ(1, painter.SetText("Income and deductions"));
  EXPECT_GT(painter.GetExtent().cx, small.cx);

  CaptionPainter plain(0);
  EXPECT_EQ(1, plain.SetText("Income"));
  EXPECT_EQ(0, plain.GetExtent().cx) << "only the large painter measures";
}

TEST(CaptionPainter, DrawsBackgroundShadowAndTextInsideTheClip) {
  AppPalette palette;
  CaptionPainter painter(1);
  painter.SetColours(RGB(255, 255, 255), RGB(16, 57, 148), RGB(0, 0, 0));
  ASSERT_EQ(1, painter.SetText("MW"));
  const SIZE extent = painter.GetExtent();

  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP target = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, target);
  HGDIOBJ old = ::SelectObject(dc, target);
  ::PatBlt(dc, 0, 0, 200, 100, WHITENESS);
  // Clipped to the left half of the text's area.
  const RECT clip = {10, 10, 10 + extent.cx / 2, 10 + extent.cy};
  painter.Draw(dc, 10, 10, clip);
  int blue = 0, white = 0, black = 0, outside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      const COLORREF c = ::GetPixel(dc, x, y) & 0xFFFFFF;
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      if (!inside) {
        if (c != RGB(255, 255, 255)) ++outside;
        continue;
      }
      if (c == RGB(16, 57, 148)) ++blue;
      if (c == RGB(255, 255, 255)) ++white;
      if (c == RGB(0, 0, 0)) ++black;
    }
  }
  EXPECT_EQ(0, outside) << "nothing drawn outside the clip";
  EXPECT_GT(blue, 0) << "the background";
  EXPECT_GT(white, 0) << "the text";
  EXPECT_GT(black, 0) << "the shadow";
  ::SelectObject(dc, old);
  ::DeleteObject(target);
  ::DeleteDC(dc);
}

}  // namespace
