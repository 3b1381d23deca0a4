// Element windows on memory DCs: the face pixels per state, the key colour
// showing the backdrop, wide faces tiling the slice; check and radio states
// with WS_GROUP exclusivity, dialog codes, Tab order; scrolling moves the
// attached windows; TextStyle measures what it draws.
#include "kit/ButtonElement.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/PanelWindow.h"
#include "kit/tests/KitTest.h"
#include "render/nodes/BackdropNode.h"
#include "render/nodes/PictureElement.h"
#include "render/nodes/ScrollNode.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

const COLORREF kBackdrop = RGB(0, 0, 128);

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(c));
  return text;
}

class ElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(panel.Create(nullptr, "panel", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    backdrop.SetBackground(kBackdrop);
    backdrop.SetRect(panel.Root().Rect());
    backdrop.SetUncoveredArea(1);
    panel.Root().AddChild(&backdrop);
  }
  void TearDown() override {
    panel.Root().RemoveChild(backdrop.GetNumber());
    panel.DestroyWindow();
  }
  // Draws the element as the system would ask it to.
  void Draw(ButtonElement& e, Canvas& canvas, UINT state) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.hwndItem = e.m_hWnd;
    dis.hDC = canvas.dc();
    dis.itemState = state;
    e.GetClientRect(&dis.rcItem);
    LRESULT result = 0;
    ASSERT_TRUE(e.OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), &result));
  }
  PanelWindow panel;
  BackdropNode backdrop;
};

TEST_F(ElementTest, PushFaceFollowsTheStateAndTheKeyColourShowsTheBackdrop) {
  ButtonElement button(BitmapKey(300, ::GetModuleHandleA(nullptr), 300, ::GetModuleHandleA(nullptr)));
  button.SetParentNode(&panel.Root());
  ASSERT_TRUE(button.Create("", WS_VISIBLE, CRect(40, 50, 104, 74), &panel, 10));
  struct Case {
    const char* name;
    UINT state;
    COLORREF body, middle;
  } cases[] = {
      {"normal", 0, RGB(200, 0, 0), RGB(255, 255, 0)},
      {"pressed", ODS_SELECTED, RGB(0, 160, 0), RGB(0, 255, 255)},
      {"focused", ODS_FOCUS, RGB(0, 0, 200), RGB(255, 128, 0)},
      {"disabled", ODS_DISABLED, RGB(128, 128, 128), RGB(192, 192, 192)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(64, 24);
    Draw(button, canvas, c.state);
    EXPECT_EQ(Hex(canvas.At(8, 12)), Hex(c.body));
    EXPECT_EQ(Hex(canvas.At(56, 4)), Hex(c.body));
    EXPECT_EQ(Hex(canvas.At(20, 20)), Hex(c.middle));
    EXPECT_EQ(Hex(canvas.At(0, 0)), Hex(kBackdrop));   // key colour: the tree behind
    EXPECT_EQ(Hex(canvas.At(63, 23)), Hex(kBackdrop));
  }
  // A default button shows the focused face.
  button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, 0);
  EXPECT_EQ(button.GetStyle() & 0x0F, DWORD(BS_OWNERDRAW));
  Canvas canvas(64, 24);
  Draw(button, canvas, 0);
  EXPECT_EQ(Hex(canvas.At(8, 12)), Hex(RGB(0, 0, 200)));
}

TEST_F(ElementTest, ButtonOnAFaceNodeTakesItsBitmap) {
  PictureElement face(BitmapKey(300, ::GetModuleHandleA(nullptr), 300, ::GetModuleHandleA(nullptr)));
  panel.Root().AddChild(&face);
  ButtonElement button(&face, kCellFace);
  EXPECT_EQ(button.GetParentNode(), &panel.Root());
  EXPECT_EQ(button.GetKey().GetBitmapId(), 300);
  EXPECT_EQ(button.FaceSize().cx, 64);
  ButtonElement none(static_cast<PictureElement*>(nullptr), kCellFace);
  EXPECT_EQ(none.FaceSize().cx, 0);
  button.SetParentNode(nullptr);
  panel.Root().RemoveChild(face.GetNumber());
}

TEST_F(ElementTest, WideFacesTileTheMiddleSlice) {
  ButtonElement wide(BitmapKey(300, ::GetModuleHandleA(nullptr), 300, ::GetModuleHandleA(nullptr)));
  wide.SetParentNode(&panel.Root());
  ASSERT_TRUE(wide.Create("", WS_VISIBLE, CRect(10, 10, 170, 34), &panel, 11));
  Canvas canvas(160, 24);
  Draw(wide, canvas, 0);
  EXPECT_EQ(Hex(canvas.At(5, 12)), Hex(RGB(200, 0, 0)));       // left cap
  for (int x : {16, 60, 100, 143}) EXPECT_EQ(Hex(canvas.At(x, 12)), Hex(RGB(255, 255, 0))) << x;
  EXPECT_EQ(Hex(canvas.At(150, 12)), Hex(RGB(200, 0, 0)));     // right cap
  EXPECT_EQ(Hex(canvas.At(159, 0)), Hex(kBackdrop));
}

TEST_F(ElementTest, WithoutAParentNodeTheBackgroundIsTheButtonFace) {
  CheckBoxElement check(BitmapKey(301, ::GetModuleHandleA(nullptr), 301, ::GetModuleHandleA(nullptr)));
  ASSERT_TRUE(check.Create("", WS_VISIBLE, CRect(10, 100, 110, 117), &panel, 12));
  Canvas canvas(100, 17);
  Draw(check, canvas, 0);
  EXPECT_EQ(Hex(canvas.At(90, 8)), Hex(::GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(Hex(canvas.At(6, 8)), Hex(RGB(255, 255, 255)));  // glyph off
  check.SetCheck(1);
  Draw(check, canvas, 0);
  EXPECT_EQ(Hex(canvas.At(6, 8)), Hex(RGB(0, 0, 0)));        // glyph on
  Draw(check, canvas, ODS_DISABLED);
  EXPECT_EQ(Hex(canvas.At(6, 8)), Hex(RGB(96, 96, 96)));     // disabled on
}

// The parent's view when it hears the click. A swallowing parent takes the
// notice itself and never reflects it to the element.
class ClickPanel : public PanelWindow {
 public:
  bool swallow = false;
  std::vector<std::pair<int, LRESULT>> heard;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (HIWORD(wParam) == BN_CLICKED) {
      heard.push_back({LOWORD(wParam), ::SendMessageA(HWND(lParam), BM_GETCHECK, 0, 0)});
      if (swallow) return TRUE;
    }
    return PanelWindow::OnCommand(wParam, lParam);
  }
};

TEST(Elements, CheckAndRadioStatesAndGroups) {
  for (const bool swallow : {false, true}) {
    SCOPED_TRACE(swallow ? "the parent takes the notice" : "the parent reflects the notice");
    ClickPanel host;
    host.swallow = swallow;
    ASSERT_TRUE(host.Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    BitmapKey glyph(301, ::GetModuleHandleA(nullptr), 301, ::GetModuleHandleA(nullptr));
    CheckBoxElement check(glyph);
    RadioButtonElement r1(glyph), r2(glyph), r3(glyph), other(glyph);
    ASSERT_TRUE(check.Create("Keep", WS_VISIBLE | WS_TABSTOP | WS_GROUP, CRect(0, 0, 80, 17), &host, 20));
    ASSERT_TRUE(r1.Create("One", WS_VISIBLE | WS_TABSTOP | WS_GROUP, CRect(0, 20, 80, 37), &host, 21));
    ASSERT_TRUE(r2.Create("Two", WS_VISIBLE, CRect(0, 40, 80, 57), &host, 22));
    ASSERT_TRUE(r3.Create("Three", WS_VISIBLE, CRect(0, 60, 80, 77), &host, 23));
    ASSERT_TRUE(other.Create("Other group", WS_VISIBLE | WS_GROUP, CRect(0, 80, 80, 97), &host, 24));
    other.SetCheck(1);

    // A mouse click, Space, and a press dragged off the box before release.
    auto click = [](CWnd& w) { w.SendMessage(BM_CLICK); };
    auto space = [](CWnd& w) {
      w.SendMessage(WM_KEYDOWN, VK_SPACE, 0x00390001);
      w.SendMessage(WM_KEYUP, VK_SPACE, 0xC0390001);
    };
    auto dragOff = [](CWnd& w) {
      w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
      w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 4));
      w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 4));
    };
    click(check);
    space(check);
    dragOff(check);
    space(check);
    click(r2);
    click(r3);
    std::vector<std::pair<int, LRESULT>> want = {{20, 1}, {20, 0}, {20, 1}, {22, 1}, {23, 1}};
    EXPECT_EQ(host.heard, want);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(r1.SendMessage(BM_GETCHECK), 0);
    EXPECT_EQ(r2.SendMessage(BM_GETCHECK), 0);
    EXPECT_EQ(r3.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(other.SendMessage(BM_GETCHECK), 1);  // another group: untouched
    // A notice that no click made changes nothing.
    host.SendMessage(WM_COMMAND, MAKEWPARAM(20, BN_CLICKED), reinterpret_cast<LPARAM>(check.m_hWnd));
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 1);
    host.DestroyWindow();
  }
  ClickPanel host;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  BitmapKey glyph(301, ::GetModuleHandleA(nullptr), 301, ::GetModuleHandleA(nullptr));
  CheckBoxElement check(glyph);
  RadioButtonElement r1(glyph);
  ASSERT_TRUE(check.Create("Keep", WS_VISIBLE | WS_TABSTOP | WS_GROUP, CRect(0, 0, 80, 17), &host, 20));
  ASSERT_TRUE(r1.Create("One", WS_VISIBLE | WS_TABSTOP | WS_GROUP, CRect(0, 20, 80, 37), &host, 21));
  r1.SendMessage(BM_SETCHECK, 1);
  EXPECT_EQ(r1.SendMessage(BM_GETSTATE) & 3, 1);

  ButtonElement push(glyph);
  ASSERT_TRUE(push.Create("Go", WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(100, 0, 160, 24), &host, 25));
  struct Code {
    CWnd* w;
    LRESULT code;
  } codes[] = {
      {&check, DLGC_BUTTON},
      {&r1, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {&push, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
  };
  for (const Code& c : codes) EXPECT_EQ(c.w->SendMessage(WM_GETDLGCODE), c.code) << c.w->GetDlgCtrlID();
  push.SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, 0);
  EXPECT_EQ(push.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  host.DestroyWindow();
}

TEST(Elements, TabOrderThroughTheDialogManager) {
  PanelWindow host;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  host.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  BitmapKey face(300, ::GetModuleHandleA(nullptr), 300, ::GetModuleHandleA(nullptr));
  ButtonElement a(face), c(face);
  CheckBoxElement b(face);
  ASSERT_TRUE(a.Create("A", WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 64, 24), &host, 30));
  ASSERT_TRUE(b.Create("B", WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 64, 54), &host, 31));
  ButtonElement outside(face);
  outside.SetOutsidePane(1);
  ASSERT_TRUE(outside.Create("X", WS_VISIBLE | WS_TABSTOP, CRect(0, 60, 64, 84), &host, 32));
  EXPECT_EQ(outside.GetStyle() & WS_TABSTOP, 0u);
  ASSERT_TRUE(c.Create("C", WS_VISIBLE | WS_TABSTOP, CRect(0, 90, 64, 114), &host, 33));
  ::SetActiveWindow(host.m_hWnd);
  a.SetFocus();
  if (::GetFocus() != a.m_hWnd) {
    host.DestroyWindow();
    GTEST_SKIP() << "this display gives no keyboard focus";
  }
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    MSG msg = {::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    ::IsDialogMessageA(host.m_hWnd, &msg);
    order.push_back(::GetDlgCtrlID(::GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{31, 33, 30}));
  host.DestroyWindow();
}

TEST(Elements, ScrollingTheBodyMovesAttachedWindows) {
  PanelWindow host;
  ASSERT_TRUE(host.Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  ScrollNode scroll;
  scroll.SetRect(MakeRect(10, 20, 290, 190));
  host.Root().AddChild(&scroll);
  ScrollBody* body = scroll.GetBody();
  RECT big = {0, 0, 280, 600};
  body->SetRect(big);
  BitmapKey face(300, ::GetModuleHandleA(nullptr), 300, ::GetModuleHandleA(nullptr));
  ButtonElement button(face);
  button.SetParentNode(body);
  ASSERT_TRUE(button.Create("", WS_VISIBLE, CRect(50, 120, 114, 144), &host, 40));
  body->SetPosition(0, 70);
  CRect r;
  button.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(50, 50, 114, 74));
  body->SetPosition(0, 0);
  button.GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(50, 120, 114, 144));
  // The band stays in the frame's top while the body scrolls.
  body->SetScrollText("1a Gross receipts or sales", RGB(0, 0, 0), RGB(255, 255, 255));
  body->SetPosition(0, 40);
  RECT band;
  body->GetBarNode()->ToRootCoordinates(&band, body->GetBarNode()->Rect());
  EXPECT_EQ(band.top, 20);
  button.SetParentNode(nullptr);
  host.Root().RemoveChild(scroll.GetNumber());
  host.DestroyWindow();
}

TEST(TextStyleText, MeasureEqualsTheDrawnExtent) {
  for (const char* text : {"Schedule C", "1a Gross receipts or sales", "Wg"}) {
    SCOPED_TRACE(text);
    TextStyle style;
    style.SetText(text);
    SIZE size;
    ASSERT_EQ(style.Measure(&size), 0);
    Canvas canvas(400, 60);
    RECT r = {0, 0, 400, 60};
    style.Draw(canvas.dc(), r, RGB(0, 0, 0));
    RECT ink = canvas.Ink();
    EXPECT_GE(ink.left, 0);
    EXPECT_LE(ink.right, size.cx);
    EXPECT_LE(ink.bottom, size.cy);
    EXPECT_GE(ink.right, size.cx - 3);  // the ink reaches the measured width (side bearings aside)
  }
  // A halo of width 2 widens the ink by two pixels on each side.
  {
    TextStyle plain, haloed;
    plain.SetText("Wg");
    haloed.SetText("Wg");
    haloed.SetHighlight(RGB(255, 255, 0), 2);
    Canvas a(100, 40), b(100, 40);
    RECT at = {10, 10, 100, 40};
    plain.Draw(a.dc(), at, RGB(0, 0, 0));
    haloed.Draw(b.dc(), at, RGB(0, 0, 0));
    RECT inkA = a.Ink(), inkB = b.Ink();
    EXPECT_EQ(inkB.left, inkA.left - 2);
    EXPECT_EQ(inkB.right, inkA.right + 2);
    EXPECT_EQ(inkB.top, inkA.top - 2);
  }
  // Shading -1 adds a shadow one pixel down and right in the second colour.
  {
    TextStyle shaded;
    shaded.SetText("Wg");
    shaded.SetColours(RGB(0, 0, 0), RGB(0, 0, 255));
    shaded.SetShading(3, -1);
    Canvas c(100, 40);
    RECT at = {10, 10, 100, 40};
    shaded.Draw(c.dc(), at);
    RECT ink = c.Ink();
    bool blue = false;
    for (int x = ink.left; x < ink.right; ++x) blue = blue || c.At(x, ink.bottom - 1) == RGB(0, 0, 255);
    EXPECT_TRUE(blue);
    EXPECT_EQ(shaded.GetShadingEntry(), 3u);
  }
  // Mode 1 leaves the background's pixels.
  TextStyle style;
  style.SetText("x");
  style.SetMode(1);
  Canvas canvas(40, 40);
  RECT r = {0, 0, 40, 40};
  style.Draw(canvas.dc(), r, RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(39, 39), RGB(255, 255, 255));
}

}  // namespace
