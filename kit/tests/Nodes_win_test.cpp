// The composed parts drawn through a painter on a memory DC: pictures by
// cell, panel backgrounds and frames, borders, bars fitted to a key, framed
// inner nodes, the tab element's page window, the layout element's parts.
#include <gtest/gtest.h>

#include "kit/tests/KitTest.h"
#include "render/NodePainter.h"
#include "render/nodes/HeaderElement.h"
#include "render/nodes/LayoutElement.h"
#include "render/nodes/PanelNode.h"
#include "render/nodes/PictureElement.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

BitmapKey Face() {
  HMODULE self = ::GetModuleHandleA(nullptr);
  return BitmapKey(300, self, 300, self);
}

void DrawTree(ViewNode& root, Canvas& canvas, int w, int h) {
  root.SetRect(MakeRect(0, 0, w, h));
  WindowPainter painter(&root, canvas.dc());
  painter.SetClip(MakeRect(0, 0, w, h));
  root.Draw(&painter);
}

TEST(Nodes, PictureShowsACellOrTheWholeBitmap) {
  ViewNode root;
  PictureElement picture(Face());
  root.AddChild(&picture);
  EXPECT_EQ(picture.PictureSize().cx, 64);
  EXPECT_EQ(picture.PictureSize().cy, 96);
  ASSERT_EQ(picture.ShowCell(5611, 2), 1);
  EXPECT_EQ(picture.ShowCell(4242, 1), 0);
  picture.SetRect(MakeRect(10, 5, 10, 5));
  picture.SizeToPicture();
  EXPECT_EQ(picture.Rect().right, 74);
  EXPECT_EQ(picture.Rect().bottom, 29);
  Canvas canvas(100, 40);
  DrawTree(root, canvas, 100, 40);
  EXPECT_EQ(canvas.At(18, 17), RGB(0, 160, 0));        // the pressed face
  EXPECT_EQ(canvas.At(10, 5), RGB(255, 255, 255));     // key colour: what lies behind
  root.RemoveChild(picture.GetNumber());
}

TEST(Nodes, PanelBackgroundFrameAndContent) {
  ViewNode root;
  PanelNode panel;
  root.AddChild(&panel);
  panel.SetBackground(RGB(0, 0, 255));
  panel.SetColour(RGB(255, 0, 0));
  panel.SetFrameWidth(2);
  panel.SetRect(MakeRect(4, 4, 44, 34));
  EXPECT_EQ(panel.GetContentNode()->Rect().left, 2);
  EXPECT_EQ(panel.GetContentNode()->Rect().right, 38);
  BorderElement border(RGB(0, 255, 0), 1);
  root.AddChild(&border);
  border.SetRect(MakeRect(50, 4, 70, 24));
  Canvas canvas(80, 40);
  DrawTree(root, canvas, 80, 40);
  EXPECT_EQ(canvas.At(4, 4), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(6, 6), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(43, 33), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(50, 10), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(60, 10), RGB(255, 255, 255));
  root.RemoveChild(border.GetNumber());
  root.RemoveChild(panel.GetNumber());
}

TEST(Nodes, BarFitsAndFrameInsetsItsInnerNode) {
  ViewNode root, area;
  root.AddChild(&area);
  area.SetRect(MakeRect(10, 20, 110, 80));
  BarElement bar;
  root.AddChild(&bar);
  bar.FitTo(&area, Face());
  EXPECT_EQ(bar.Rect().left, 10);
  EXPECT_EQ(bar.Rect().right, 110);
  EXPECT_EQ(bar.Rect().bottom - bar.Rect().top, 24);

  FrameNode frame;
  ViewNode inner;
  frame.SetColours(RGB(255, 0, 0), RGB(0, 255, 0));
  frame.Attach(&inner, BitmapKey());
  root.AddChild(&frame);
  frame.SetRect(MakeRect(0, 0, 30, 30));
  EXPECT_EQ(inner.Rect().left, 2);
  EXPECT_EQ(inner.Rect().right, 28);
  Canvas canvas(30, 30);
  bar.SetVisible(0);
  area.SetVisible(0);
  DrawTree(root, canvas, 30, 30);
  EXPECT_EQ(canvas.At(0, 15), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1, 15), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(15, 15), RGB(255, 255, 255));
  frame.Attach(nullptr, BitmapKey());
  root.RemoveChild(frame.GetNumber());
  root.RemoveChild(bar.GetNumber());
  root.RemoveChild(area.GetNumber());
}

// The frame pieces are cells 5640-5648 once each; the frame is their
// corners' width; the middle piece shows through a transparent inner node
// and an opaque one is left to paint itself.
TEST(Nodes, FrameTilesTheNinePiecesOfItsKey) {
  HMODULE self = ::GetModuleHandleA(nullptr);
  const BitmapKey key(300, self, 302, self);
  RECT piece[9];
  ASSERT_EQ(GetFramePieces(key, piece), 1);
  EXPECT_EQ(GetFramePieces(Face(), piece), 0);
  ViewNode root, inner;
  FrameNode frame;
  frame.SetColours(RGB(0, 0, 255), RGB(0, 0, 255));
  frame.Attach(&inner, key);
  root.AddChild(&frame);
  frame.SetRect(MakeRect(0, 0, 30, 20));
  EXPECT_EQ(frame.Edge().cx, 4);
  EXPECT_EQ(inner.Rect().left, 4);
  EXPECT_EQ(inner.Rect().bottom, 16);
  Canvas canvas(30, 20);
  DrawTree(root, canvas, 30, 20);
  const COLORREF corner = RGB(200, 0, 0), edge = RGB(255, 255, 0), middle = RGB(0, 160, 0);
  const struct {
    int x, y;
    COLORREF colour;
  } cases[] = {{0, 0, corner}, {29, 19, corner}, {3, 16, corner}, {15, 0, edge}, {15, 19, edge},
               {0, 10, edge},  {29, 10, edge},   {4, 10, middle}, {15, 10, middle}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(canvas.At(c.x, c.y), c.colour);
  }
  PanelNode opaque;
  opaque.SetBackground(RGB(0, 0, 255));
  frame.Attach(&opaque, key);
  Canvas second(30, 20);
  DrawTree(root, second, 30, 20);
  EXPECT_EQ(second.At(15, 10), RGB(0, 0, 255));
  EXPECT_EQ(second.At(15, 0), edge);
  frame.Attach(nullptr, BitmapKey());
  root.RemoveChild(frame.GetNumber());
}

// Asked for it, the pieces' painting tiles the middle too (the library
// window's header band).
TEST(Nodes, FramePiecesPaintTheMiddleWhenAsked) {
  HMODULE self = ::GetModuleHandleA(nullptr);
  const BitmapKey key(300, self, 302, self);
  RECT piece[9];
  ASSERT_EQ(GetFramePieces(key, piece), 1);
  Canvas canvas(30, 20);
  ViewNode root;
  root.SetRect(MakeRect(0, 0, 30, 20));
  WindowPainter painter(&root, canvas.dc());
  painter.SetClip(MakeRect(0, 0, 30, 20));
  PaintFramePieces(&painter, MakeRect(0, 0, 30, 20), key, piece, true);
  EXPECT_EQ(canvas.At(15, 10), RGB(0, 160, 0));
  EXPECT_EQ(canvas.At(4, 4), RGB(0, 160, 0));
  EXPECT_EQ(canvas.At(3, 3), RGB(200, 0, 0));
  EXPECT_EQ(canvas.At(15, 3), RGB(255, 255, 0));
}

TEST(Nodes, TabElementKeepsItsPageAndLayoutElementItsParts) {
  CWnd host, page;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
  ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_CHILD, CRect(0, 0, 5, 5), &host, 1));
  ViewNode root;
  TabElement tabs;
  root.AddChild(&tabs);
  tabs.SetRect(MakeRect(0, 120, 300, 200));
  tabs.SetPage(page.m_hWnd, BitmapKey());
  CRect r;
  page.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(0, 120 + TabElement::kLineHeight, 300, 200 - TabElement::kGroundHeight));
  ASSERT_NE(tabs.SubNode(0), nullptr);
  ASSERT_NE(tabs.SubNode(1), nullptr);
  EXPECT_EQ(tabs.SubNode(2), nullptr);
  tabs.SetRect(MakeRect(0, 100, 250, 200));
  page.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(r.Width(), 250);
  root.RemoveChild(tabs.GetNumber());

  LayoutElement layout;
  layout.BaseLayout(MakeRect(0, 0, 200, 100), Face(), Face());
  EXPECT_EQ(layout.Sub(0)->Rect().bottom, 24);
  EXPECT_EQ(layout.Sub(2)->Rect().top, 24);
  EXPECT_EQ(layout.Sub(1)->Rect().bottom, 100);
  EXPECT_EQ(layout.StoredKey().GetBitmapId(), 300);
  EXPECT_EQ(layout.Sub(3), nullptr);
  host.DestroyWindow();
}

}  // namespace
