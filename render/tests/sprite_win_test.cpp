// Text bitmaps (mnemonics, sizes, enlarged fonts, painting through the mask),
// sprites with their observer events, and text sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/DibBitmap.h"
#include "render/FontCache.h"
#include "render/Sprite.h"
#include "render/TextBitmap.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Self() { return ::GetModuleHandleA(nullptr); }

class Fonts : public ::testing::Test {
protected:
  void SetUp() override {
    spec_ = FontSpec("Liberation Sans", -16, 0);
    spec_.lfQuality = NONANTIALIASED_QUALITY;
    font_ = spec_.GetFont();
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override { spec_.ReleaseFont(); }
  HFONT font() const { return static_cast<HFONT>(font_->m_hObject); }
  FontSpec spec_;
  CFont* font_ = nullptr;
};

using TextBitmapTest = Fonts;

TEST_F(TextBitmapTest, MnemonicUnderline) {
  TextBitmap tb(kTextMnemonics);
  ASSERT_EQ(tb.SelectFont(font(), 0), 0);
  TEXTMETRICA tm;
  ::GetTextMetricsA(tb.GetDC(), &tm);
  RECT line;
  std::string out;
  ASSERT_TRUE(tb.StripMnemonics(&line, "&File", 5, out));
  EXPECT_EQ(out, "File");
  SIZE f;
  ::GetTextExtentPoint32A(tb.GetDC(), "F", 1, &f);
  EXPECT_EQ(line.left, 0);
  EXPECT_EQ(line.right, f.cx);
  EXPECT_EQ(line.top, tm.tmAscent + 1);
  EXPECT_EQ(line.bottom, tm.tmAscent + 2);
  EXPECT_TRUE(tb.StripMnemonics(&line, "A&&B", 4, out));
  EXPECT_EQ(out, "A&B");
  EXPECT_FALSE(tb.StripMnemonics(&line, "End&", 4, out));
  SIZE plain, marked;
  tb.MeasureText(&plain, "File", 4);
  tb.MeasureText(&marked, "&File", 5);
  EXPECT_EQ(marked.cx, plain.cx);
  // Drawn, the bar is black under the F only.
  ASSERT_EQ(tb.DrawTextAt("&File", 5, POINT{0, 0}, 1), 0);
  render_test::Surface s(tb.GetWidth(), tb.GetHeight());
  RECT all = MakeRect(0, 0, tb.GetWidth(), tb.GetHeight());
  tb.DrawToDC(s.dc(), RGB(200, 0, 0), all, all, all);
  EXPECT_EQ(s.At(1, tm.tmAscent + 1), RGB(200, 0, 0));
  EXPECT_EQ(s.At(f.cx + 1, tm.tmAscent + 1), RGB(255, 255, 255));
}

TEST_F(TextBitmapTest, SizesAndEnlargedFonts) {
  TextBitmap framed(kTextFramed);
  ASSERT_EQ(framed.EnsureSize(40, 12), 0);
  EXPECT_EQ(framed.GetWidth(), 45);
  EXPECT_EQ(framed.GetHeight(), 15);
  HGDIOBJ kept = framed.m_hObject;
  EXPECT_EQ(framed.EnsureSize(30, 10), 0);
  EXPECT_EQ(framed.m_hObject, kept);  // smaller: kept
  EXPECT_EQ(framed.EnsureSize(40, 5), 0);
  EXPECT_NE(framed.m_hObject, kept);  // equal in one direction: remade
  TextBitmap smooth(kTextFramed | kTextSmoothed);
  ASSERT_EQ(smooth.EnsureSize(40, 12), 0);
  EXPECT_EQ(smooth.GetWidth(), 60);
  EXPECT_EQ(smooth.GetHeight(), 24);

  TextBitmap enlarged(kTextEnlarged);
  ASSERT_EQ(enlarged.SelectFont(font(), 0), 0);
  LOGFONTA lf;
  ::GetObjectA(enlarged.GetFont(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, 30);
  EXPECT_NE(enlarged.GetFont(), font());
  EXPECT_EQ(enlarged.SelectFont(nullptr, 1), 0);
}

TEST_F(TextBitmapTest, TabsAndPaintingThroughTheMask) {
  TextBitmap tb(0);
  ASSERT_EQ(tb.SelectFont(font(), 0), 0);
  SIZE noTabs, tabs;
  tb.MeasureTextInRect(&noTabs, "a\tb", 3, MakeRect(0, 0, 400, 40), DT_SINGLELINE, 0);
  tb.MeasureTextInRect(&tabs, "a\tb", 3, MakeRect(0, 0, 400, 40), DT_SINGLELINE, 3);
  TEXTMETRICA tm;
  ::GetTextMetricsA(tb.GetDC(), &tm);
  EXPECT_GE(tabs.cx, 3 * tm.tmAveCharWidth);
  ASSERT_EQ(tb.DrawTextInRect("Ink", 3, MakeRect(0, 0, 60, 20), DT_LEFT, 0, 1, 0), 0);
  // Into a DIB through the mask: the text's pixels get the colour, no other.
  StatusCode st = 0;
  DibBitmap dib(&st, 60, 20, GetProgramPalette());
  RECT all = MakeRect(0, 0, 60, 20);
  tb.FillMask(&dib, PaletteIndexColour(9), all, all, all);
  int ink = 0, other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) (*dib.PixelAddress(x, y) == 9 ? ink : other) += 1;
  EXPECT_GT(ink, 10);
  EXPECT_GT(other, ink);
}

struct Event {
  uint16_t code;
  uint16_t serial;
  std::string rect;
  std::string second;
  bool operator==(const Event& o) const {
    return code == o.code && serial == o.serial && rect == o.rect && second == o.second;
  }
};

std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.code << " #" << e.serial << " " << e.rect << " " << e.second << "}";
}

class Recorder : public SpriteObserver {
public:
  void OnSpriteEvent(Sprite*, uint16_t code, uint16_t serial, const RECT& rect,
                     const RECT* second) override {
    events.push_back({code, serial, Str(rect), second ? Str(*second) : ""});
  }
  std::vector<Event> events;
};

TEST(Sprite, ObserverEvents) {
  StatusCode st = 0;
  Sprite* s = new Sprite(&st, 200, 1, 2, 3, RGB(255, 255, 255), Self());
  ASSERT_EQ(st, 0);
  EXPECT_EQ(s->GetFrameWidth(), 30);
  EXPECT_EQ(s->GetFrameHeight(), 20);
  EXPECT_TRUE(IsPaletteIndexColour(s->GetTransparentColour()));
  Recorder r;
  s->SetObserver(&r);
  uint16_t n = s->GetSerial();
  EXPECT_EQ(s->MoveTo(0, 0, 0), 0);
  EXPECT_EQ(s->MoveTo(5, 6, 0), 1);
  EXPECT_EQ(s->MoveTo(7, 6, 1), 1);
  EXPECT_EQ(s->SetLayer(2, 0), 1);
  EXPECT_EQ(s->SetLayer(2, 1), 0);
  EXPECT_EQ(s->SetFrame(1, 2, 1), 1);
  EXPECT_EQ(s->SetFrame(0, 3, 0), 0);  // no column 3
  EXPECT_EQ(s->SetFrame(2, 0, 0), 0);  // no row 2
  EXPECT_EQ(s->SetFrame(1, 2, 0), 0);  // already
  EXPECT_EQ(s->SetVisible(0, 0), 1);
  EXPECT_EQ(s->SetVisible(0, 1), 0);
  s->Invalidate(1);
  delete s;
  std::vector<Event> want = {
      {1, n, "0,0,30,20", "5,6,35,26"}, {2, n, "5,6,35,26", "7,6,37,26"},
      {4, n, "7,6,37,26", ""},          {32, n, "7,6,37,26", ""},
      {16, n, "7,6,37,26", ""},         {32, n, "7,6,37,26", ""},
      {64, n, "7,6,37,26", ""},
  };
  EXPECT_EQ(r.events, want);
  Sprite a, b;
  EXPECT_EQ(b.GetSerial(), static_cast<uint16_t>(a.GetSerial() + 1));
}

TEST(Sprite, FramesHitTestsAndCentreColours) {
  StatusCode st = 0;
  Sprite s(&st, 200, 1, 1, 3, PaletteIndexColour(2), Self());
  ASSERT_EQ(st, 0);
  RECT f;
  s.SetFrame(0, 1, 0);
  s.GetFrameRect(&f);
  EXPECT_EQ(Str(f), "30,0,60,40");
  // Frame 1 shows indices 2 (top) and 5 (bottom); 2 is transparent.
  EXPECT_EQ(s.HitTest(POINT{5, 5}), 0);
  EXPECT_EQ(s.HitTest(POINT{5, 25}), 1);
  EXPECT_EQ(s.HitTest(POINT{5, 5}, 0, 0), 1);  // frame 0 shows index 1 there
  EXPECT_EQ(s.HitTest(POINT{95, 5}), 0);
  EXPECT_EQ(s.GetCentreColour(&st), GetPaletteColour(GetProgramPalette(), 5));
  EXPECT_EQ(st, 0);
  // Drawn into a DIB, transparently.
  StatusCode ds = 0;
  DibBitmap target(&ds, 40, 40, GetProgramPalette());
  target.FillRect(MakeRect(0, 0, 40, 40), PaletteIndexColour(77));
  s.MoveTo(5, 0, 0);
  s.DrawIntoDib(&target, MakeRect(0, 0, 40, 40), 1, 0, 0);
  EXPECT_EQ(*target.PixelAddress(10, 5), 77);
  EXPECT_EQ(*target.PixelAddress(10, 25), 5);
  EXPECT_EQ(*target.PixelAddress(2, 25), 77);
  // A device-bitmap sprite has no centre colour.
  render_test::Surface dc(4, 4);
  ASSERT_EQ(s.ConvertToDeviceBitmap(dc.dc()), 0);
  EXPECT_FALSE(s.IsDib());
  s.GetCentreColour(&st);
  EXPECT_EQ(st, 10250);
  StatusCode none = 0;
  Sprite missing(&none, 999, 0, 1, 1, 0, Self());
  EXPECT_EQ(none, 3);
}

class NoPaletteHost : public RenderHost {
public:
  ColourPalette* GetPalette() override { return nullptr; }
  void SetPalette(ColourPalette* p) override { delete p; }
  const ColourLookupTable* GetColourLookupTable() override { return nullptr; }
  void SetColourLookupTable(ColourLookupTable* t) override { delete t; }
};

TEST(Sprite, DibSpriteNeedsAnApplicationPalette) {
  NoPaletteHost host;
  SetRenderHost(&host);
  StatusCode st = 0;
  Sprite dib(&st, 200, 1, 1, 1, 0, Self());
  EXPECT_EQ(st, 10250);
  st = 0;
  Sprite device(&st, 200, 0, 1, 1, 0, Self());
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(device.IsDib());
  SetRenderHost(nullptr);
}

using TextSpriteTest = Fonts;

TEST_F(TextSpriteTest, FramedTextHasTwoRowsAndDrawsItsFrame) {
  StatusCode st = 0;
  TextSprite t(&st, "Next", MakeRect(10, 4, 70, 28), font(), DT_LEFT | DT_TOP, kTextFramed,
               0xFFFFFF, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(t.GetX(), 10);
  EXPECT_EQ(t.GetY(), 4);
  EXPECT_EQ(t.SetFrame(1, 0, 0), 1);
  EXPECT_EQ(t.SetColours(PaletteRgb(16, 57, 148), PaletteRgb(255, 255, 255), 0), 1);
  EXPECT_EQ(t.SetColours(PaletteRgb(16, 57, 148), PaletteRgb(255, 255, 255), 0), 0);
  DibBitmap dib(&st, 80, 40, GetProgramPalette());
  dib.FillRect(MakeRect(0, 0, 80, 40), PaletteIndexColour(255));
  t.DrawIntoDib(&dib, MakeRect(0, 0, 80, 40), 1, 0, 0);
  uint8_t ink = t.GetTextRamp()[0];
  EXPECT_EQ(*dib.PixelAddress(10, 4), ink);  // the frame's first dot
  EXPECT_EQ(*dib.PixelAddress(11, 4), 255);
  // Not a DibBitmap: left alone.
  render_test::Surface dc(4, 4);
  EXPECT_EQ(t.ConvertToDeviceBitmap(dc.dc()), 0);
  EXPECT_EQ(t.GetCentreColour(&st), 0xFFFFFFu);
  EXPECT_EQ(st, 10250);
  EXPECT_EQ(t.UpdateText("More", POINT{0, 0}), 10250);  // no kept font
}

TEST_F(TextSpriteTest, ShadowComesFirstAndTextOnePixelUpLeft) {
  StatusCode st = 0;
  TextSprite t(&st, "I", MakeRect(0, 0, 20, 20), font(), DT_LEFT | DT_TOP, kTextShadow, 0xFFFFFF, 0);
  ASSERT_EQ(st, 0);
  t.SetColours(PaletteRgb(0, 0, 0), PaletteRgb(255, 255, 255), 0);
  EXPECT_EQ(t.SetShadow(PaletteRgb(192, 192, 192), nullptr, 1, 0), 1);
  DibBitmap dib(&st, 24, 24, GetProgramPalette());
  dib.FillRect(MakeRect(0, 0, 24, 24), PaletteIndexColour(255));
  t.DrawIntoDib(&dib, MakeRect(0, 0, 24, 24), 1, 0, 0);
  // The rightmost ink column of the text has shadow just right of it.
  int black = GetProgramPalette()->GetNearestPaletteIndex(RGB(0, 0, 0));
  int grey = GetProgramPalette()->GetNearestPaletteIndex(RGB(192, 192, 192));
  int found = 0;
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 23; ++x)
      if (*dib.PixelAddress(x, y) == black && *dib.PixelAddress(x + 1, y + 1) != black) {
        EXPECT_EQ(*dib.PixelAddress(x + 1, y + 1), grey) << x << "," << y;
        ++found;
      }
  EXPECT_GT(found, 0);
}

TEST_F(TextSpriteTest, KeptFontUpdates) {
  TextSprite t;
  t.SetKeepFont(1);
  ASSERT_EQ(t.SetText("One", font(), MakeRect(0, 0, 100, 20), DT_LEFT, 0, 0, 0), 0);
  int w = t.GetFrameWidth();
  ASSERT_EQ(t.UpdateText("One more text", POINT{3, 4}), 0);
  EXPECT_GT(t.GetFrameWidth(), w);
  EXPECT_EQ(t.GetX(), 3);
  // Smoothed text: the ramp goes from the text colour to the background.
  StatusCode st = 0;
  TextSprite s(&st, "Smooth", MakeRect(0, 0, 60, 20), font(), DT_LEFT, kTextSmoothed, 0xFFFFFF, 0);
  ASSERT_EQ(st, 0);
  s.SetColours(PaletteRgb(0, 0, 0), PaletteRgb(255, 255, 255), 0);
  DibBitmap dib(&st, 60, 20, GetProgramPalette());
  dib.FillRect(MakeRect(0, 0, 60, 20), PaletteIndexColour(255));
  s.DrawIntoDib(&dib, MakeRect(0, 0, 60, 20), 1, 0, 0);
  uint8_t ramp[4];
  MakeColourRamp(ramp, PaletteRgb(0, 0, 0), PaletteRgb(255, 255, 255));
  EXPECT_EQ(std::memcmp(s.GetTextRamp(), ramp, 4), 0);
}

}  // namespace

namespace {

using CentredTextTest = Fonts;

// Centred text was drawn into a bitmap only as wide as the text, away from
// its left edge, and came out cut.
TEST_F(CentredTextTest, CentredTextIsNotCut) {
  StatusCode st = 0;
  TextSprite t(&st, "Continue", MakeRect(0, 0, 120, 24), font(),
               DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, 0xFFFFFF, 0);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(t.GetFrameWidth(), 120);
  EXPECT_EQ(t.GetFrameHeight(), 24);
  t.SetColours(PaletteRgb(0, 0, 0), PaletteRgb(255, 255, 255), 0);
  DibBitmap dib(&st, 120, 24, GetProgramPalette());
  dib.FillRect(MakeRect(0, 0, 120, 24), PaletteIndexColour(255));
  t.DrawIntoDib(&dib, MakeRect(0, 0, 120, 24), 1, 0, 0);
  SIZE extent;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font());
  ::GetTextExtentPoint32A(dc, "Continue", 8, &extent);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  int left = 120, right = -1;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x)
      if (*dib.PixelAddress(x, y) != 255) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GE(right - left + 1, extent.cx - 6);  // ink within its side bearings
  EXPECT_NEAR((left + right) / 2, 60, 3);
}

}  // namespace
