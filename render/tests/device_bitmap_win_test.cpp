// Device bitmaps (transparent drawing through a mask, tiling), palettes and
// palette selection, and the display metrics with their colour classes.
#include <gtest/gtest.h>

#include <memory>

#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Self() { return ::GetModuleHandleA(nullptr); }

// A 32-bit device bitmap of w x h filled by f(x, y).
template <class F>
std::unique_ptr<DeviceBitmap> Painted(int w, int h, F f) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP b = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, b);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ::SetPixel(dc, x, y, f(x, y));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return std::unique_ptr<DeviceBitmap>(new DeviceBitmap(b));
}

const COLORREF kKey = RGB(255, 0, 255);

TEST(DeviceBitmap, LoadsAndMeasures) {
  StatusCode st = 0;
  DeviceBitmap b(&st, 200, Self());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(b.GetWidth(), 90);
  EXPECT_EQ(b.GetHeight(), 40);
  RECT r;
  b.GetRect(&r);
  EXPECT_EQ(r.right, 90);
  StatusCode missing = 0;
  DeviceBitmap none(&missing, 999, Self());
  EXPECT_EQ(missing, 25002);
  DeviceBitmap empty;
  EXPECT_EQ(empty.DrawAt(nullptr, 0, 0, 0, 0), 10250);
}

TEST(DeviceBitmap, TransparentDrawLeavesKeyPixels) {
  auto b = Painted(4, 4, [](int x, int y) { return x == y ? kKey : RGB(10, 20, 30); });
  render_test::Surface s(6, 6, RGB(200, 100, 50));
  ASSERT_EQ(b->DrawAt(s.dc(), 1, 1, 1, kKey), 0);
  EXPECT_TRUE(b->HasMask());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(s.At(x + 1, y + 1), x == y ? RGB(200, 100, 50) : RGB(10, 20, 30)) << x << "," << y;
  EXPECT_EQ(s.At(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(b->MakeMask(s.dc(), kKey), 10250);  // once made, kept
  EXPECT_EQ(b->IsOpaqueAt(POINT{1, 1}, 0), 0);
  EXPECT_EQ(b->IsOpaqueAt(POINT{1, 2}, 0), 1);
  EXPECT_EQ(b->IsOpaqueAt(POINT{9, 9}, 0), 0);
}

TEST(DeviceBitmap, DrawClipsAtZeroAndToTheSource) {
  auto b = Painted(4, 4, [](int x, int y) { return RGB(x * 10, y * 10, 0); });
  render_test::Surface s(10, 10);
  ASSERT_EQ(b->Draw(s.dc(), MakeRect(-2, 0, 10, 10), MakeRect(0, 0, 4, 4), MakeRect(0, 0, 10, 10),
                    POINT{0, 0}, 0, 0), 0);
  EXPECT_EQ(s.At(0, 0), RGB(20, 0, 0));  // source moved by 2
  EXPECT_EQ(s.At(1, 3), RGB(30, 30, 0));
  EXPECT_EQ(s.At(2, 0), RGB(255, 255, 255));  // only the source's size
  s.Fill(0xFFFFFF);
  ASSERT_EQ(b->Draw(s.dc(), MakeRect(0, 0, 4, 4), MakeRect(0, 0, 4, 4), MakeRect(0, 0, 4, 4),
                    POINT{5, 5}, 0, 0), 0);
  EXPECT_EQ(s.At(5, 5), RGB(0, 0, 0));  // drawn through the viewport origin
}

TEST(DeviceBitmap, TilesFromTheirOrigin) {
  auto b = Painted(3, 2, [](int x, int y) { return RGB(x * 50, y * 50, 7); });
  render_test::Surface s(10, 6);
  RECT all = MakeRect(0, 0, 10, 6);
  ASSERT_EQ(b->Tile(s.dc(), all, MakeRect(0, 0, 3, 2), all, POINT{-1, -1}, POINT{0, 0}, nullptr, 0,
                    0), 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(s.At(x, y), RGB(((x + 1) % 3) * 50, ((y + 1) % 2) * 50, 7)) << x << "," << y;
  // The origin 2 pixels right of the visible left edge leaves that strip bare.
  s.Fill(0xFFFFFF);
  RectList exclude;
  exclude.Add(MakeRect(8, 0, 10, 6));
  ASSERT_EQ(b->Tile(s.dc(), all, MakeRect(0, 0, 3, 2), all, POINT{2, 0}, POINT{0, 0}, &exclude, 0,
                    0), 0);
  EXPECT_EQ(s.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(s.At(2, 0), RGB(0, 0, 7));
  EXPECT_EQ(s.At(9, 0), RGB(255, 255, 255));  // left out
}

TEST(Palettes, FromAColourTable) {
  StatusCode st = 0;
  DibBitmap table(&st, 5600, 1, nullptr, Self());
  ASSERT_EQ(st, 0);
  ColourPalette palette(&st, &table);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(GetPaletteEntryCount(&palette), 256);
  EXPECT_EQ(GetPaletteColour(&palette, 255), 0x02FFFFFFu);
  EXPECT_EQ(GetPaletteColour(&palette, 1), 0x02000080u);
  EXPECT_EQ(PaletteIndexOf(&palette, PaletteIndexColour(77)), 77);
  EXPECT_EQ(PaletteIndexOf(&palette, RGB(255, 255, 255)), 255);
  EXPECT_EQ(ResolvePaletteColour(&palette, PaletteIndexColour(1)), 0x02000080u);
  // A source without a colour table (mode 0) gives no palette.
  DibBitmap indices(&st, 5600, 0, nullptr, Self());
  StatusCode none = 0;
  ColourPalette empty(&none, &indices);
  EXPECT_EQ(none, 10250);
}

TEST(Palettes, SelectorSelectsAndRestores) {
  ColourPalette* program = GetProgramPalette();
  ASSERT_NE(program, nullptr);
  render_test::Surface s(2, 2);
  HGDIOBJ before = ::GetCurrentObject(s.dc(), OBJ_PAL);
  {
    UINT realised = 99;
    PaletteSelector selector(&realised, s.dc(), nullptr);  // the application's palette
    EXPECT_EQ(::GetCurrentObject(s.dc(), OBJ_PAL), program->m_hObject);
  }
  EXPECT_EQ(::GetCurrentObject(s.dc(), OBJ_PAL), before);
  EXPECT_EQ(PaletteMatchesSystem(program, s.dc()), 1);  // true colour: always
  EXPECT_EQ(ClearSystemPalette(s.dc()), 0);
  EXPECT_EQ(MakeIdentityPalette(program, s.dc()), 0);  // no palette device: nothing
  PALETTEENTRY e[4];
  EXPECT_EQ(GetSystemPalette(s.dc(), e, 4) == 0 || GetSystemPalette(s.dc(), e, 4) == 10250, true);
  LOGPALETTE* lp = NewLogPalette(3);
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(lp->palVersion, 0x300);
  EXPECT_EQ(lp->palNumEntries, 3);
  std::free(lp);
  EXPECT_EQ(NewLogPalette(0), nullptr);
}

// A host of its own: a palette the test controls.
class TestHost : public RenderHost {
public:
  ColourPalette* GetPalette() override { return palette.get(); }
  void SetPalette(ColourPalette* p) override {
    ++handed;
    palette.reset(p);
  }
  const ColourLookupTable* GetColourLookupTable() override { return nullptr; }
  void SetColourLookupTable(ColourLookupTable* t) override { delete t; }
  std::unique_ptr<ColourPalette> palette;
  int handed = 0;
};

TEST(PaletteSource, BuildsFromBitmap5600OnlyWhenTheApplicationHasNone) {
  TestHost host;
  SetRenderHost(&host);
  {
    // The application's own palette, asked first: answered, nothing built.
    LOGPALETTE* lp = NewLogPalette(2);
    host.palette.reset(new ColourPalette(::CreatePalette(lp)));
    std::free(lp);
    PaletteSource source;
    EXPECT_EQ(source.GetPalette(), host.palette.get());
    EXPECT_EQ(source.BuildCount(), 0);
    EXPECT_EQ(source.GetKey(), nullptr);
  }
  {
    host.palette.reset();
    PaletteSource source;
    ColourPalette* built = source.GetPalette();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(source.BuildCount(), 1);
    EXPECT_EQ(host.palette.get(), built);  // handed to the application
    EXPECT_EQ(source.GetKey()->GetBitmapId(), 5600);
    EXPECT_EQ(GetPaletteEntryCount(built), 256);
    EXPECT_EQ(source.GetPalette(), built);
    EXPECT_EQ(source.BuildCount(), 1);
    // The application replaced it: the source builds its own again.
    LOGPALETTE* lp = NewLogPalette(2);
    host.SetPalette(new ColourPalette(::CreatePalette(lp)));
    std::free(lp);
    ColourPalette* again = source.GetPalette();
    EXPECT_EQ(source.BuildCount(), 2);
    EXPECT_EQ(host.palette.get(), again);
  }
  SetRenderHost(nullptr);
}

// Injected device capabilities.
DisplayCaps g_caps;
bool FakeCaps(DisplayCaps* caps) {
  *caps = g_caps;
  return true;
}

TEST(DisplayMetrics, ColourClassesFromInjectedCaps) {
  struct { DisplayCaps caps; int want; } cases[] = {
      {{RC_PALETTE, 20, 256, 8}, 3}, {{0, -1, 0, 32}, 4}, {{0, 16, 0, 4}, 2}};
  DisplayMetrics m;
  for (const auto& c : cases) {
    g_caps = c.caps;
    SetDisplayCapsSource(FakeCaps);
    m.Refresh();
    EXPECT_EQ(DisplayMetrics::GetColourClass(), c.want);
    EXPECT_EQ(DisplayMetrics::HasAtLeast256Colours(), c.want > 2 ? 1 : 0);
  }
  SetDisplayCapsSource(nullptr);
  m.Refresh();
  EXPECT_EQ(DisplayMetrics::GetColourClass(), 4);  // Wine's screen
  EXPECT_GT(DisplayMetrics::PixelsPerInch().cx, 0);
}

TEST(DisplayMetrics, UsersShareTheBrushes) {
  int users = DisplayMetrics::GetUserCount();
  {
    DisplayMetrics a;
    a.Refresh();
    EXPECT_EQ(DisplayMetrics::GetUserCount(), users + 1);
    EXPECT_NE(DisplayMetrics::ButtonFaceBrush().m_hObject, nullptr);
    EXPECT_EQ(DisplayMetrics::ButtonFaceColour(), ::GetSysColor(COLOR_BTNFACE));
    LOGPEN pen;
    ASSERT_TRUE(DisplayMetrics::WindowTextPen().GetLogPen(&pen));
    EXPECT_EQ(pen.lopnColor, ::GetSysColor(COLOR_WINDOWTEXT));
  }
  // The environment's user keeps them.
  EXPECT_NE(DisplayMetrics::WindowBrush().m_hObject, nullptr);
}

TEST(DisplayMetrics, ScreenFunctions) {
  SIZE screen;
  GetScreenSize(&screen);
  RECT work;
  GetDesktopWorkArea(&work);
  EXPECT_GT(work.right - work.left, 0);
  EXPECT_LE(work.right - work.left, screen.cx);
  EXPECT_EQ(GetPlatformKind(), 4);
  EXPECT_EQ(IsFontSmoothingOn(), 0);
  SIZE cursor;
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  GetCursorSize(&cursor);
  EXPECT_GE(cursor.cx, 0);
  EXPECT_EQ(GetProgramIcon(), nullptr);  // the test program has no icon 8000
}

}  // namespace
