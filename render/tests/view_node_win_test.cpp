// The view tree: children and their numbers, resize rules, dirty state and
// buffer modes, painting a window, child controls, covered areas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/DibBitmap.h"
#include "framework/Wnd.h"
#include "render/NodePainter.h"
#include "render/ViewNode.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// Counts its paints and fills its rectangle.
class CountingNode : public ViewNode {
public:
  explicit CountingNode(COLORREF colour = PaletteRgb(255, 0, 0), bool* deleted = nullptr)
      : colour_(colour), deleted_(deleted) {}
  ~CountingNode() override {
    if (deleted_) *deleted_ = true;
  }
  void PaintSelf(NodePainter* p) override {
    ++paints;
    RECT r;
    ToPainterCoordinates(&r, p, rect_);
    p->FillRect(r, colour_, nullptr);
  }
  void SetOpaque() { transparent_ = 0; }
  int paints = 0;

private:
  COLORREF colour_;
  bool* deleted_;
};

TEST(ViewNode, ChildNumbersAreNeverReused) {
  ViewNode parent;
  CountingNode a, b, c, d;
  ASSERT_EQ(parent.AddChild(&a), 0);
  parent.AddChild(&b);
  parent.AddChild(&c);
  EXPECT_EQ(b.GetNumber(), 2u);
  parent.RemoveChild(2);
  EXPECT_EQ(b.GetParent(), nullptr);
  EXPECT_EQ(b.GetNumber(), 0u);
  parent.AddChild(&d);
  EXPECT_EQ(d.GetNumber(), 4u);
  EXPECT_EQ(parent.FindChild(2), nullptr);
  EXPECT_EQ(parent.FindChild(4), &d);
  EXPECT_EQ(parent.FindChild(0), nullptr);
  EXPECT_EQ(parent.GetChildCount(), 3);
  EXPECT_EQ(parent.GetChildAt(1), &c);
  EXPECT_EQ(parent.GetChildAt(3), nullptr);
  EXPECT_EQ(parent.AddChild(nullptr), 0);
  EXPECT_EQ(a.GetRoot(), &parent);

  bool deleted = false;
  parent.AddOwnedChild(new CountingNode(0, &deleted));
  parent.RemoveChild(5);
  EXPECT_TRUE(deleted);
  ViewNodeList list;
  list.Add(&a);
  list.Add(&c);
  parent.RemoveChildren(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(parent.GetChildCount(), 1);
  EXPECT_EQ(parent.GetChildAt(0), &d);
}

TEST(ViewNode, ResizeRules) {
  const RECT none = MakeRect(0, 0, 0, 0);
  struct Case {
    const char* name;
    int hDistance, hMode, vDistance, vMode;
    RECT minimum;
    RECT parent;
    const char* want;
  } cases[] = {
      {"stretch right", 20, 1, 0, 0, none, MakeRect(0, 0, 150, 120), "10,10,130,90"},
      {"move right", 20, 2, 0, 0, none, MakeRect(0, 0, 150, 120), "60,10,130,90"},
      {"stretch bottom", 0, 0, 10, 1, none, MakeRect(0, 0, 150, 120), "10,10,80,110"},
      {"move down", 0, 0, 10, 2, none, MakeRect(0, 0, 150, 120), "10,30,80,110"},
      {"stretch both", 20, 1, 10, 1, none, MakeRect(0, 0, 150, 120), "10,10,130,110"},
      {"stretch kept by the minimum", 20, 1, 0, 0, MakeRect(10, 10, 90, 90),
       MakeRect(0, 0, 60, 120), "10,10,90,90"},
      {"stretch past the left edge", 60, 1, 0, 0, none, MakeRect(0, 0, 60, 120), "10,10,10,90"},
      {"move left of the minimum", 20, 2, 0, 0, MakeRect(5, 6, 75, 86), MakeRect(0, 0, 50, 120),
       "5,6,75,86"},
      {"mode 3 changes nothing", 20, 3, 0, 0, none, MakeRect(0, 0, 150, 120), "10,10,80,90"},
      {"no size change", 20, 1, 0, 0, none, MakeRect(5, 5, 105, 105), "10,10,80,90"},
  };
  for (const Case& c : cases) {
    ViewNode parent;
    parent.SetRect(MakeRect(0, 0, 100, 100));
    ViewNode child;
    parent.AddChild(&child);
    child.SetRect(MakeRect(10, 10, 80, 90));
    child.SetHorizontalRule(c.hDistance, c.hMode);
    child.SetVerticalRule(c.vDistance, c.vMode);
    child.SetMinimumRect(c.minimum);
    parent.SetRect(c.parent);
    RECT r;
    child.GetRect(&r);
    EXPECT_EQ(Str(r), c.want) << c.name;
  }
}

TEST(ViewNode, RulesReachGrandchildrenAndHelpers) {
  ViewNode root, child, grandchild;
  root.SetRect(MakeRect(0, 0, 100, 100));
  root.AddChild(&child);
  child.SetRect(MakeRect(0, 0, 100, 50));
  child.AddChild(&grandchild);
  grandchild.SetRect(MakeRect(10, 10, 90, 40));
  child.KeepRightDistance(1);
  grandchild.KeepRightDistance(2);
  int mode = 0;
  EXPECT_EQ(grandchild.GetHorizontalRule(&mode), 10);
  EXPECT_EQ(mode, 2);
  root.SetRect(MakeRect(0, 0, 200, 100));
  EXPECT_EQ(Str(child.Rect()), "0,0,200,50");
  EXPECT_EQ(Str(grandchild.Rect()), "110,10,190,40");
  ViewNode orphan;
  orphan.SetHorizontalRule(7, 1);
  orphan.KeepRightDistance(2);
  EXPECT_EQ(orphan.GetHorizontalRule(&mode), 7);
  child.SizeToChildren();
  EXPECT_EQ(Str(child.Rect()), "0,0,190,40");
}

TEST(ViewNode, DirtyState) {
  ViewNode root, child;
  root.AddChild(&child);
  root.SetDirty(0);
  root.SetRect(MakeRect(0, 0, 0, 0));  // unchanged
  EXPECT_EQ(root.AnyDirty(), 0);
  child.SetVisible(0);
  EXPECT_EQ(child.IsDirty(), 1);
  EXPECT_EQ(root.AnyDirty(), 1);  // a hidden dirty child counts
  root.SetDirty(0);
  child.SetVisible(0);
  EXPECT_EQ(root.AnyDirty(), 0);
}

TEST(ViewNode, Coordinates) {
  ViewNode root, a, b;
  root.SetRect(MakeRect(100, 100, 300, 300));  // a root's own place never counts
  root.AddChild(&a);
  a.SetRect(MakeRect(10, 20, 110, 120));
  a.AddChild(&b);
  b.SetRect(MakeRect(5, 5, 15, 15));
  RECT r;
  b.ToRootCoordinates(&r, b.Rect());
  EXPECT_EQ(Str(r), "15,25,25,35");
  b.FromRootCoordinates(&r, r);
  EXPECT_EQ(Str(r), "5,5,15,15");
  render_test::Surface s(4, 4);
  WindowPainter onRoot(&root, s.dc());
  WindowPainter onA(&a, s.dc());
  WindowPainter onB(&b, s.dc());
  b.ToPainterCoordinates(&r, &onRoot, b.Rect());
  EXPECT_EQ(Str(r), "15,25,25,35");
  b.ToPainterCoordinates(&r, &onA, b.Rect());
  EXPECT_EQ(Str(r), "5,5,15,15");
  b.ToPainterCoordinates(&r, &onB, b.Rect());
  EXPECT_EQ(Str(r), "0,0,10,10");
}

TEST(ViewNode, BufferModeTwoPaintsOnceUnderACleanParent) {
  render_test::Surface s(40, 30);
  CountingNode root(PaletteRgb(0, 0, 255));
  root.SetRect(MakeRect(0, 0, 40, 30));
  root.SetBufferMode(2);
  root.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  root.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  EXPECT_EQ(root.paints, 1);
  EXPECT_EQ(s.At(20, 20), RGB(0, 0, 255));  // the backing bitmap was copied out
  s.Fill(0xFFFFFF);
  root.DrawInto(s.dc(), MakeRect(0, 0, 10, 10));
  EXPECT_EQ(root.paints, 1);
  EXPECT_EQ(s.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(s.At(20, 20), RGB(255, 255, 255));  // only within the clip
  // A changed size makes a new backing bitmap, drawn whole.
  root.SetRect(MakeRect(0, 0, 30, 30));
  root.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  EXPECT_EQ(root.paints, 2);

  // Under a parent that draws (mode 0 stays dirty) it is drawn every time.
  CountingNode parent(PaletteRgb(0, 255, 0));
  parent.SetRect(MakeRect(0, 0, 40, 30));
  CountingNode buffered(PaletteRgb(255, 0, 0));
  buffered.SetRect(MakeRect(10, 10, 30, 20));
  buffered.SetBufferMode(2);
  parent.AddChild(&buffered);
  for (int i = 0; i < 3; ++i) parent.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  EXPECT_EQ(buffered.paints, 3);
  EXPECT_EQ(s.At(15, 15), RGB(255, 0, 0));
  EXPECT_EQ(s.At(5, 5), RGB(0, 255, 0));
  // Mode 1 draws through a bitmap it does not keep.
  buffered.SetBufferMode(1);
  parent.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  EXPECT_EQ(buffered.GetBackingBitmap(), nullptr);
  EXPECT_EQ(s.At(15, 15), RGB(255, 0, 0));
}

TEST(ViewNode, DeviceBackingBitmapsWithoutDibs) {
  GetDrawingOptions().ForceDibState(0);
  render_test::Surface s(40, 30);
  CountingNode root(PaletteRgb(0, 128, 0));
  root.SetRect(MakeRect(0, 0, 40, 30));
  CountingNode child(PaletteRgb(255, 0, 0));
  child.SetRect(MakeRect(5, 5, 25, 15));
  child.SetBufferMode(2);
  root.AddChild(&child);
  root.DrawInto(s.dc(), MakeRect(0, 0, 40, 30));
  ASSERT_NE(child.GetBackingBitmap(), nullptr);
  EXPECT_EQ(dynamic_cast<DibBitmap*>(child.GetBackingBitmap()), nullptr);
  EXPECT_EQ(s.At(10, 10), RGB(255, 0, 0));
  EXPECT_EQ(s.At(2, 2), RGB(0, 128, 0));
  EXPECT_EQ(child.HasBufferedAncestor(), 1);
  EXPECT_EQ(root.HasBufferedAncestor(), 0);
  ViewNode late;
  EXPECT_EQ(late.AttachToBuffered(&child), 1);
  EXPECT_EQ(late.GetParent(), &child);
  EXPECT_EQ(late.AttachToBuffered(&root), 0);  // has a parent now
  child.RefreshBackingBitmap();
  EXPECT_EQ(child.AnyDirty(), 0);
  GetDrawingOptions().ForceDibState(1);
}

TEST(ViewNode, HiddenChildrenAndClipping) {
  render_test::Surface s(40, 30);
  CountingNode root(PaletteRgb(255, 255, 255)), inside, outside, hidden;
  root.SetRect(MakeRect(0, 0, 40, 30));
  root.AddChild(&inside);
  root.AddChild(&outside);
  root.AddChild(&hidden);
  inside.SetRect(MakeRect(0, 0, 10, 10));
  outside.SetRect(MakeRect(30, 20, 40, 30));
  hidden.SetRect(MakeRect(0, 0, 10, 10));
  hidden.SetVisible(0);
  root.DrawInto(s.dc(), MakeRect(0, 0, 20, 15));
  EXPECT_EQ(inside.paints, 1);
  EXPECT_EQ(outside.paints, 0);
  EXPECT_EQ(hidden.paints, 0);
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return ::DefWindowProcA(h, m, w, l); }

HWND MakeWindow(HWND parent = nullptr) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "RenderTestHost";
    ::RegisterClassA(&wc);
    registered = true;
  }
  return ::CreateWindowExA(0, "RenderTestHost", "host",
                           parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0, 200, 150,
                           parent, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

bool HasUpdate(HWND w) {
  RECT r;
  return ::GetUpdateRect(w, &r, FALSE) != 0;
}

TEST(ViewNode, PaintValidatesTheUpdateRegion) {
  HWND w = MakeWindow();
  ASSERT_NE(w, nullptr);
  ::ShowWindow(w, SW_SHOW);
  ::ValidateRect(w, nullptr);
  CountingNode root;
  root.Paint(w);  // nothing to paint
  EXPECT_EQ(root.paints, 0);
  ::InvalidateRect(w, nullptr, FALSE);
  root.Paint(w);
  EXPECT_EQ(root.paints, 1);
  EXPECT_FALSE(HasUpdate(w));
  EXPECT_EQ(root.GetWindow(), w);
  EXPECT_EQ(root.IsPaintLocked(), 0);

  ViewNode parent;
  CountingNode child;
  parent.AddChild(&child);
  ::InvalidateRect(w, nullptr, FALSE);
  child.Paint(w);
  EXPECT_EQ(child.paints, 0);
  EXPECT_FALSE(HasUpdate(w));

  // Invalidation reaches the host in root coordinates.
  root.AddChild(&parent);
  parent.SetRect(MakeRect(20, 10, 60, 40));
  child.SetRect(MakeRect(5, 5, 10, 10));
  child.Invalidate();
  RECT u;
  ASSERT_TRUE(::GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(Str(u), "25,15,30,20");
  ::DestroyWindow(w);
}

TEST(ViewNode, RegisteredControlsAreNotPaintedOver) {
  HWND host = MakeWindow();
  HWND control = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, host,
                                   reinterpret_cast<HMENU>(5), ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(control, nullptr);
  ::ShowWindow(host, SW_SHOW);
  CountingNode root(PaletteRgb(255, 0, 0));
  root.SetRect(MakeRect(0, 0, 40, 40));
  root.SetWindow(host);
  root.AddChildWindowId(5);
  render_test::Surface s(40, 40);
  root.DrawInto(s.dc(), MakeRect(0, 0, 40, 40));
  EXPECT_EQ(s.At(15, 15), RGB(255, 255, 255));
  EXPECT_EQ(s.At(5, 5), RGB(255, 0, 0));
  ::ShowWindow(control, SW_HIDE);
  render_test::Surface t(40, 40);
  root.DrawInto(t.dc(), MakeRect(0, 0, 40, 40));
  EXPECT_EQ(t.At(15, 15), RGB(255, 0, 0));
  ::DestroyWindow(host);
}

TEST(ViewNode, CoveredAndUncoveredAreas) {
  render_test::Surface s(4, 4);
  ViewNode root;
  root.SetRect(MakeRect(0, 0, 100, 100));
  CountingNode opaque, clear;
  opaque.SetOpaque();
  opaque.SetRect(MakeRect(25, 25, 75, 75));
  clear.SetRect(MakeRect(0, 0, 10, 10));
  root.AddChild(&opaque);
  root.AddChild(&clear);
  WindowPainter p(&root, s.dc());
  EXPECT_EQ(root.UncoveredRects(&p), nullptr);  // the flag is off
  root.SetUncoveredArea(1);
  std::unique_ptr<RectList> covered(root.CoveredChildRects(&p));
  ASSERT_NE(covered, nullptr);
  EXPECT_EQ(covered->Count(), 1);
  std::unique_ptr<RectList> rest(root.UncoveredRects(&p));
  ASSERT_NE(rest, nullptr);
  ASSERT_EQ(rest->Count(), 4);
  EXPECT_EQ(Str(*rest->At(1)), "0,25,25,75");
  opaque.SetVisible(0);
  std::unique_ptr<RectList> whole(root.UncoveredRects(&p));
  ASSERT_EQ(whole->Count(), 1);
  EXPECT_EQ(Str(*whole->At(0)), "0,0,100,100");
}

TEST(TextStyle, Operations) {
  TextStyle style;
  style.MarkChanged(0);
  style.ClearFontChanged();
  style.SetLayoutWord(7);
  style.SetFontWord(9);
  LOGFONTA lf = {};
  lf.lfHeight = -15;
  std::strcpy(lf.lfFaceName, "Liberation Sans");
  style.SetFont(lf);
  EXPECT_EQ(style.IsChanged(), 1);
  EXPECT_EQ(style.IsFontChanged(), 1);
  EXPECT_EQ(style.GetLayoutWord(), 0u);
  EXPECT_EQ(style.GetFontWord(), 0u);
  EXPECT_EQ(std::memcmp(&style.GetFont(), &lf, sizeof lf), 0);
  style.SetColourPair(1, 2);
  style.SetForeColour(5);
  EXPECT_EQ(style.GetFirstColour(), 5u);
  EXPECT_EQ(style.GetSecondColour(), 2u);
  style.MarkChanged(0);
  style.SetThirdColour(8);
  EXPECT_EQ(style.IsChanged(), 0);  // the third colour marks nothing
  EXPECT_EQ(style.GetThirdColour(), 8u);
  style.SetMode(0);
  EXPECT_EQ(style.GetMode(), 2);
  EXPECT_EQ(style.IsChanged(), 1);
  style.SetMode(3);
  EXPECT_EQ(style.GetMode(), 1);
  ViewNode node;
  EXPECT_EQ(&node.GetTextStyle(), &ViewNode().GetTextStyle());  // one shared default
  TextString name;
  node.GetTypeName(name);
  EXPECT_STREQ(name.Text(), "node");
  node.SetKind(9);
  node.GetTypeName(name);
  EXPECT_STREQ(name.Text(), "view");
  node.Trace();
}

TEST(ViewNode, FitToWindow) {
  HWND host = MakeWindow();
  HWND child = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 30, 20, 50, 40, host,
                                 nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ViewNode root, panel, fitted;
  root.SetWindow(host);
  root.FitToWindow(host);
  RECT client;
  ::GetClientRect(host, &client);
  EXPECT_EQ(Str(root.Rect()), Str(client));
  root.AddChild(&panel);
  panel.SetRect(MakeRect(10, 5, 150, 120));
  panel.AddChild(&fitted);
  fitted.FitToWindow(child);
  EXPECT_EQ(Str(fitted.Rect()), "20,15,70,55");  // in the panel's coordinates
  fitted.FitToWindow(nullptr);
  EXPECT_EQ(Str(fitted.Rect()), "20,15,70,55");
  ::DestroyWindow(host);
}

TEST(ViewNode, RedrawNowAndMainWindowOffset) {
  HWND w = MakeWindow();
  ::ShowWindow(w, SW_SHOW);
  CountingNode root;
  root.SetWindow(w);
  CountingNode child;
  root.AddChild(&child);
  child.SetRect(MakeRect(10, 10, 30, 30));
  child.RedrawNow(MakeRect(0, 0, 5, 5));
  EXPECT_EQ(root.paints, 1);
  EXPECT_EQ(child.paints, 1);
  POINT p;
  MainWindowOffsetIn(&p, w, POINT{0, 0});
  EXPECT_EQ(p.x, 0);  // no main window
  ::DestroyWindow(w);
}

class MainWindowHost : public RenderHost {
public:
  explicit MainWindowHost(HWND main) : main_(main) {}
  ColourPalette* GetPalette() override { return nullptr; }
  void SetPalette(ColourPalette* p) override { delete p; }
  const ColourLookupTable* GetColourLookupTable() override { return nullptr; }
  void SetColourLookupTable(ColourLookupTable* t) override { delete t; }
  CWnd* GetMainWindow() override { return CWnd::FromHandle(main_); }

private:
  HWND main_;
};

TEST(MainWindowOffsetIn, TheMainWindowsOuterCornerInAnotherWindow) {
  HWND main = MakeWindow();
  HWND other = MakeWindow();
  ::SetWindowPos(main, nullptr, 40, 30, 300, 200, SWP_NOZORDER);
  ::SetWindowPos(other, nullptr, 140, 90, 200, 100, SWP_NOZORDER);
  MainWindowHost host(main);
  SetRenderHost(&host);
  RECT outer;
  ::GetWindowRect(main, &outer);
  POINT corner = {outer.left, outer.top};
  ::ScreenToClient(other, &corner);
  POINT p;
  MainWindowOffsetIn(&p, other, POINT{5, 6});
  EXPECT_EQ(p.x, corner.x - 5);
  EXPECT_EQ(p.y, corner.y - 6);
  EXPECT_LT(p.x, -100);  // the main window lies left of and above the other
  SetRenderHost(nullptr);
  ::DestroyWindow(other);
  ::DestroyWindow(main);
}

}  // namespace
