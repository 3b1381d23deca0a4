// The painters: one scene drawn into a window DC, a backing bitmap and a DIB
// gives the same pixels; tiling with masks; transparent copies; memory DCs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/FontCache.h"
#include "render/NodePainter.h"
#include "render/ViewNode.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Reslib() {
  static HMODULE m = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return m;
}

const int kW = 64, kH = 40;

RECT Cell(const BitmapKey& key, uint32_t id, int n) {
  RECT r = MakeRect(0, 0, 0, 0);
  EXPECT_EQ(key.GetCellRect(id, &r, n), 1) << id;
  return r;
}

// Tiles, fills and bitmaps of the resource library, without text.
void PaintScene(NodePainter* p) {
  BitmapKey backdrop(111, Reslib(), 0, nullptr);
  BitmapKey push(81, Reslib(), 1505, Reslib());
  BitmapKey check(66, Reslib(), 1502, Reslib());
  RECT tile = MakeRect(3, 5, 19, 17);
  ASSERT_EQ(p->TileBitmap(MakeRect(0, 0, kW, kH), tile, backdrop, nullptr, POINT{-5, -3}), 0);
  RectList mask;
  mask.Add(MakeRect(10, 10, 20, 14));
  mask.Add(MakeRect(25, 10, 30, 20));
  p->FillRect(MakeRect(8, 8, 32, 22), PaletteRgb(16, 57, 148), &mask);
  p->FillRect(MakeRect(0, 36, kW, 50), PaletteRgb(255, 232, 72), nullptr);
  EXPECT_EQ(p->DrawBitmap(MakeRect(34, 2, 70, 30), Cell(push, 5611, 2), push), 1);
  EXPECT_EQ(p->DrawBitmapTransparent(MakeRect(4, 22, 40, 35), Cell(check, 5617, 2), check,
                                     PaletteRgb(255, 0, 255)), 1);
}

class SceneNode : public ViewNode {
public:
  void PaintSelf(NodePainter* p) override { PaintScene(p); }
};

TEST(Painters, OneSceneGivesTheSamePixels) {
  ASSERT_NE(Reslib(), nullptr);
  SceneNode node;
  node.SetRect(MakeRect(0, 0, kW, kH));

  render_test::Surface direct(kW, kH, 0x123456);
  {
    PaletteSelector palette(direct.dc(), GetProgramPalette());
    WindowPainter p(&node, direct.dc());
    p.SetClip(MakeRect(0, 0, kW, kH));
    PaintScene(&p);
  }

  render_test::Surface viaBitmap(kW, kH, 0x123456);
  {
    HDC screen = ::GetDC(nullptr);
    CBitmap backing;
    backing.Attach(::CreateCompatibleBitmap(screen, kW, kH));
    ::ReleaseDC(nullptr, screen);
    BitmapPainter p(&node, &backing);
    ASSERT_NE(p.GetDC(), nullptr);
    ::BitBlt(p.GetDC(), 0, 0, kW, kH, viaBitmap.dc(), 0, 0, SRCCOPY);
    p.SetClip(MakeRect(0, 0, kW, kH));
    PaintScene(&p);
    PaletteSelector palette(viaBitmap.dc(), GetProgramPalette());
    WindowPainter target(&node, viaBitmap.dc());
    target.SetClip(MakeRect(0, 0, kW, kH));
    ASSERT_EQ(p.CopyTo(&target), 0);
  }

  render_test::Surface viaDib(kW, kH, 0x123456);
  {
    StatusCode st = 0;
    DibBitmap dib(&st, kW, kH, GetProgramPalette());
    ASSERT_EQ(st, 0);
    DibPainter p(&node, &dib);
    p.SetClip(MakeRect(0, 0, kW, kH));
    PaintScene(&p);
    PaletteSelector palette(viaDib.dc(), GetProgramPalette());
    WindowPainter target(&node, viaDib.dc());
    target.SetClip(MakeRect(0, 0, kW, kH));
    ASSERT_EQ(p.CopyTo(&target), 0);
  }

  std::string where;
  EXPECT_TRUE(direct.SameAs(viaBitmap, &where)) << "bitmap painter differs at " << where;
  EXPECT_TRUE(direct.SameAs(viaDib, &where)) << "DIB painter differs at " << where;
  // The scene is really there: the tiled backdrop, the masked fill, the glyph.
  EXPECT_EQ(direct.At(12, 12), RGB(16, 57, 148));
  EXPECT_NE(direct.At(9, 9), RGB(16, 57, 148));  // outside the mask
  EXPECT_EQ(direct.At(10, 38), RGB(255, 232, 72));
}

// The bounding box of the pixels that differ from white.
std::string InkBox(const render_test::Surface& s) {
  int l = s.width(), t = s.height(), r = -1, b = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.At(x, y) != RGB(255, 255, 255)) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
      }
  return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
         std::to_string(b);
}

TEST(Painters, TextHasTheSameExtent) {
  ASSERT_GT(render_test::Environment::fonts_, 0);
  FontSpec desc("Liberation Sans", -16, 1);
  desc.lfQuality = NONANTIALIASED_QUALITY;
  CFont* font = desc.GetFont();
  ASSERT_NE(font, nullptr);
  ViewNode node;
  node.SetRect(MakeRect(0, 0, 80, 24));
  RECT box = MakeRect(4, 2, 80, 24);
  render_test::Surface direct(80, 24);
  {
    WindowPainter p(&node, direct.dc());
    p.SetClip(MakeRect(0, 0, 80, 24));
    p.DrawText(box, "Total", *font, DT_LEFT | DT_TOP | DT_SINGLELINE, RGB(0, 0, 0),
               RGB(255, 255, 255), TRANSPARENT);
  }
  render_test::Surface viaDib(80, 24);
  {
    StatusCode st = 0;
    DibBitmap dib(&st, 80, 24, GetProgramPalette());
    DibPainter p(&node, &dib);
    p.SetClip(MakeRect(0, 0, 80, 24));
    p.FillRect(MakeRect(0, 0, 80, 24), PaletteRgb(255, 255, 255), nullptr);
    p.DrawText(box, "Total", *font, DT_LEFT | DT_TOP | DT_SINGLELINE, PaletteRgb(0, 0, 0),
               PaletteRgb(255, 255, 255), TRANSPARENT);
    PaletteSelector palette(viaDib.dc(), GetProgramPalette());
    WindowPainter target(&node, viaDib.dc());
    target.SetClip(MakeRect(0, 0, 80, 24));
    ASSERT_EQ(p.CopyTo(&target), 0);
  }
  std::string ink = InkBox(direct);
  EXPECT_NE(ink, "80,24,-1,-1");
  EXPECT_EQ(InkBox(viaDib), ink);
  desc.ReleaseFont();
}

TEST(Painters, TileBitmapEdges) {
  BitmapKey tile(210);
  ViewNode node;
  render_test::Surface s(20, 10);
  StatusCode st = 0;
  DibBitmap dib(&st, 20, 10, GetProgramPalette());
  DibPainter p(&node, &dib);
  p.SetClip(MakeRect(0, 0, 20, 10));
  // A destination that misses the clip takes no bitmap.
  GdiObjectCache& cache = GetGdiObjectCache();
  EXPECT_EQ(p.TileBitmap(MakeRect(30, 30, 40, 40), MakeRect(0, 0, 8, 4), BitmapKey(229), nullptr,
                         POINT{0, 0}), 0);
  EXPECT_EQ(cache.Find(BitmapKey(229)), nullptr);
  // A mask without rectangles draws the whole visible part.
  RectList empty;
  EXPECT_EQ(p.TileBitmap(MakeRect(0, 0, 20, 10), MakeRect(0, 0, 8, 4), tile, &empty, POINT{-2, -1}),
            0);
  EXPECT_EQ(*dib.PixelAddress(0, 0), 10 + 2 + 8);
  EXPECT_EQ(*dib.PixelAddress(19, 9), 10 + (21 % 8) + 8 * (10 % 4));
  // With a mask only inside its rectangles.
  dib.FillRect(MakeRect(0, 0, 20, 10), PaletteIndexColour(1));
  RectList mask;
  mask.Add(MakeRect(4, 0, 6, 10));
  p.TileBitmap(MakeRect(0, 0, 20, 10), MakeRect(0, 0, 8, 4), tile, &mask, POINT{0, 0});
  EXPECT_EQ(*dib.PixelAddress(3, 3), 1);
  EXPECT_EQ(*dib.PixelAddress(5, 3), 10 + 5 + 24);
  EXPECT_EQ(*dib.PixelAddress(6, 3), 1);
  // A missing bitmap: 10250, the reference given back.
  EXPECT_EQ(p.TileBitmap(MakeRect(0, 0, 20, 10), MakeRect(0, 0, 8, 4), BitmapKey(998), nullptr,
                         POINT{0, 0}), 10250);
  ASSERT_NE(cache.Find(BitmapKey(998)), nullptr);
  EXPECT_EQ(cache.Find(BitmapKey(998))->References(), 0);
}

TEST(Painters, TransparentCopyOntoAWindowKeepsWhatWasThere) {
  BitmapKey check(61, Reslib(), 1504, Reslib());  // round glyphs: key-coloured corners
  ViewNode node;
  render_test::Surface s(13, 13, RGB(0, 255, 0));
  PaletteSelector palette(s.dc(), GetProgramPalette());
  WindowPainter p(&node, s.dc());
  p.SetClip(MakeRect(0, 0, 13, 13));
  EXPECT_EQ(p.DrawBitmapTransparent(MakeRect(0, 0, 13, 13), Cell(check, 5617, 1), check,
                                    PaletteRgb(255, 0, 255)), 1);
  EXPECT_EQ(s.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(s.At(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(p.DrawBitmapTransparent(MakeRect(50, 50, 60, 60), Cell(check, 5617, 1), check, 0), 1);
  EXPECT_EQ(p.BlitFrom(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1), nullptr), 0);
  StatusCode st = 0;
  DibBitmap dib(&st, 4, 4, GetProgramPalette());
  DibPainter d(&node, &dib);
  EXPECT_EQ(d.BlitFrom(MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1), nullptr), 1);
  SIZE size;
  d.GetSurfaceSize(&size);
  EXPECT_EQ(size.cx, 4);
}

TEST(MemoryDC, OwnsItsBitmapAndCopies) {
  MemoryDC m(10, 6);
  ASSERT_TRUE(m.IsReady());
  SIZE size;
  m.GetSize(&size);
  EXPECT_EQ(size.cx, 10);
  EXPECT_EQ(size.cy, 6);
  render_test::Surface s(10, 6, RGB(1, 2, 3));
  EXPECT_EQ(m.CopyFromDC(s.dc(), MakeRect(0, 0, 10, 6), MakeRect(0, 0, 10, 6)), 1);
  render_test::Surface t(10, 6);
  EXPECT_EQ(m.CopyToDC(t.dc(), MakeRect(0, 0, 20, 20), MakeRect(0, 0, 4, 4)), 1);
  EXPECT_EQ(t.At(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(t.At(4, 4), RGB(255, 255, 255));  // cut to the source's size
  MemoryDC none(0, 0);
  EXPECT_FALSE(none.IsReady());
  EXPECT_EQ(none.CopyToDC(t.dc(), MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1)), 0);
}

}  // namespace
