// The library text windows under Wine: message sequences for keys, capture,
// cursors and followed links against a recording view; the header window's
// shadow rendering on a memory DC; the windows over the shipped collection.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "reference/LibraryTextVariants.h"
#include "reference/LibraryTextWindow.h"
#include "reference/RetrievalSession.h"
#include "reference/RetrievalView.h"
#include "standins/retrieval/core/tests/Fixture.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

struct TrackedReference : ReferenceItem {
  explicit TrackedReference(bool* deleted) : deleted_(deleted) {}
  ~TrackedReference() override { *deleted_ = true; }
  bool* deleted_;
};

// Records the calls the window makes. Links lie left of x = 10, text left
// of x = 50; keys in `taken` are the view's own.
class RecordingView : public RetrievalView {
 public:
  RecordingView() : RetrievalView(nullptr, nullptr, nullptr) {}
  std::vector<std::string> calls;
  std::vector<UINT> taken;
  SIZE extent = {40, 20};
  SIZE range = {0, 5};
  bool* entryDeleted = nullptr;

  int IsOverLink(POINT p) override { return p.x < 10; }
  int IsOverText(POINT p) override { return p.x < 50; }
  int OnKey(UINT key, int flag) override {
    calls.push_back("OnKey " + std::to_string(key) + " " + std::to_string(flag));
    for (UINT k : taken)
      if (k == key) return 1;
    return 0;
  }
  StatusCode SetViewFlag(int flag) override {
    calls.push_back("SetViewFlag " + std::to_string(flag));
    return kStatusOk;
  }
  StatusCode ScrollInRange(LONG* position, LONG* delta, LONG* top, LONG* bottom, int code, LONG) override {
    calls.push_back("ScrollInRange " + std::to_string(code));
    *position = 1;
    *delta = 0;
    *top = *bottom = 0;
    return kStatusOk;
  }
  StatusCode Scroll(LONG* position, LONG* delta, int code, LONG) override {
    calls.push_back("Scroll " + std::to_string(code));
    *position = *delta = 0;
    return kStatusOk;
  }
  void ButtonDown(POINT) override { calls.push_back("ButtonDown"); }
  void MouseDrag(POINT) override { calls.push_back("MouseDrag"); }
  void DoubleClick(POINT) override { calls.push_back("DoubleClick"); }
  int FollowLinkAt(POINT, ResultEntry& receiver) override {
    calls.push_back("FollowLinkAt");
    receiver.kind = ResultEntry::kReference;
    receiver.reference = new TrackedReference(entryDeleted);
    return 1;
  }
  SIZE GetScrollRange() override { return range; }
  POINT GetScrollPosition() override { return POINT{0, 0}; }
  StatusCode SetRect(const RECT&) override { return kStatusOk; }
  SIZE GetExtent(const RECT*) override { return extent; }
  // Black text shapes: one block at (10, 5)-(20, 12).
  StatusCode Paint(HDC dc, const RECT&) override {
    RECT r = {10, 5, 20, 12};
    FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    return kStatusOk;
  }
};

template <class Base>
class FakePane : public Base {
 public:
  explicit FakePane(int selection) : Base(kNoContextMenu, nullptr, kLinkCursorId, selection) {}
  RecordingView* fake = nullptr;
  RetrievalView* MakeView(StatusCode* status, RetrievalSession*) override {
    *status = kStatusOk;
    fake = new RecordingView();
    return fake;
  }
  void Attach() { this->SetSession(reinterpret_cast<RetrievalSession*>(this), 0); }
};

// The window a link goes to: records 2032 and answers `answer`.
struct Notify {
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == kMsgFollowLink) {
      ++received;
      last = reinterpret_cast<ResultEntry*>(lp);
      return answer;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  static int received;
  static LRESULT answer;
  static ResultEntry* last;
};
int Notify::received = 0;
LRESULT Notify::answer = 0;
ResultEntry* Notify::last = nullptr;

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Notify::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LibraryTestNotify";
    RegisterClassA(&wc);
    Notify::received = 0;
    Notify::last = nullptr;
    ASSERT_TRUE(parent_.CreateEx(0, "LibraryTestNotify", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                 nullptr));
  }
  void TearDown() override { parent_.DestroyWindow(); }

  template <class Pane>
  void Make(Pane& pane, int width = 100, int height = 40) {
    RECT r = {0, 0, width, height};
    ASSERT_TRUE(pane.CreatePane(WS_VISIBLE, r, &parent_, 1003));
    pane.Attach();
    ASSERT_NE(pane.fake, nullptr);
    pane.SetNotifyWindow(parent_.m_hWnd);
  }
  static void Send(CWnd& w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { SendMessageA(w.m_hWnd, m, wp, lp); }
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  CWnd parent_;
};

TEST_F(TextWindowTest, KeysScrollGoToTheViewOrAreSwallowed) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  pane.SetScrolling(1, 1);
  pane.fake->taken = {'X'};
  struct Case {
    UINT key;
    std::vector<std::string> calls;
  } cases[] = {
      {VK_NEXT, {"ScrollInRange 3"}},
      {VK_PRIOR, {"ScrollInRange 2"}},
      {VK_HOME, {"ScrollInRange 6"}},
      {VK_END, {"ScrollInRange 7"}},
      {VK_DOWN, {"ScrollInRange 1"}},
      {VK_UP, {"ScrollInRange 0"}},
      {VK_RIGHT, {"Scroll 1"}},
      {VK_LEFT, {"Scroll 0"}},
      {'X', {"OnKey 88 0"}},
      {VK_TAB, {"OnKey 9 0", "SetViewFlag 0"}},
      {VK_RETURN, {"OnKey 13 0"}},
      {'A', {"OnKey 65 0"}},
  };
  for (const Case& c : cases) {
    pane.fake->calls.clear();
    Send(pane, WM_KEYDOWN, c.key);
    EXPECT_EQ(pane.fake->calls, c.calls) << "key " << c.key;
  }
}

TEST_F(TextWindowTest, ScrollBarsFollowTheViewOnlyWithTheirFlags) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  pane.fake->taken = {'X'};
  Send(pane, WM_KEYDOWN, 'X');
  pane.Layout();
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  pane.fake->calls.clear();
  Send(pane, WM_KEYDOWN, VK_NEXT);
  EXPECT_TRUE(pane.fake->calls.empty());  // no vertical flag: no scrolling

  pane.SetScrolling(0, 1);
  pane.Layout();
  EXPECT_TRUE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_HSCROLL);
  pane.fake->range = SIZE{0, 0};
  Send(pane, WM_KEYDOWN, 'X');  // the view took the key: the bars are refreshed
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(TextWindowTest, CursorsFollowWhatLiesUnderThePointer) {
  FakePane<LibraryTextWindow> with(1), without(0);
  Make(with);
  Make(without);
  struct Case {
    int x;
    HCURSOR withSelection, withoutSelection;
  } cases[] = {
      {5, with.GetLinkCursor(), without.GetLinkCursor()},
      {20, with.GetBeamCursor(), without.GetArrowCursor()},
      {70, with.GetArrowCursor(), without.GetArrowCursor()},
  };
  ASSERT_NE(with.GetLinkCursor(), nullptr);
  for (const Case& c : cases) {
    Send(with, WM_MOUSEMOVE, 0, At(c.x, 5));
    Send(without, WM_MOUSEMOVE, 0, At(c.x, 5));
    EXPECT_EQ(with.GetChosenCursor(), c.withSelection) << c.x;
    EXPECT_EQ(without.GetChosenCursor(), c.withoutSelection) << c.x;
  }
}

TEST_F(TextWindowTest, SelectingCapturesTheMouseAndDragsUntilRelease) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  pane.SetScrolling(1, 1);
  Send(pane, WM_MOUSEMOVE, 0, At(20, 5));
  Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
  EXPECT_EQ(GetCapture(), pane.m_hWnd);
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, 10));
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, -4));   // above: a line up
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, 60));   // below: a line down
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(150, 10));  // right: a line sideways
  Send(pane, WM_LBUTTONUP, 0, At(30, 10));
  EXPECT_EQ(GetCapture(), nullptr);
  std::vector<std::string> expected = {"ButtonDown",      "MouseDrag", "ScrollInRange 0", "MouseDrag",
                                       "ScrollInRange 1", "MouseDrag", "Scroll 1",        "MouseDrag",
                                       "MouseDrag"};
  EXPECT_EQ(pane.fake->calls, expected);
  EXPECT_EQ(Notify::received, 0);  // a selection's release follows no link

  // Over a link a press neither selects nor captures; without selection neither.
  FakePane<LibraryTextWindow> plain(0);
  Make(plain);
  Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
  Send(plain, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(plain.fake->calls, std::vector<std::string>{});
}

TEST_F(TextWindowTest, LinkClickSends2032AndAnAnswerOfZeroDeletesTheEntry) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  bool deleted = false;
  pane.fake->entryDeleted = &deleted;
  Send(pane, WM_MOUSEMOVE, 0, At(5, 5));

  Notify::answer = 0;
  Send(pane, WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(Notify::received, 1);
  EXPECT_TRUE(deleted);

  deleted = false;
  Notify::answer = 1;
  Send(pane, WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(Notify::received, 2);
  EXPECT_FALSE(deleted);
  ASSERT_NE(Notify::last, nullptr);
  EXPECT_EQ(Notify::last->kind, ResultEntry::kReference);
  delete Notify::last;
  EXPECT_TRUE(deleted);

  // Over text (I-beam) a release is no link click.
  Send(pane, WM_MOUSEMOVE, 0, At(20, 5));
  Send(pane, WM_LBUTTONUP, 0, At(20, 5));
  EXPECT_EQ(Notify::received, 2);
}

TEST_F(TextWindowTest, AWindowWithoutViewIgnoresInput) {
  LibraryTextWindow pane(kNoContextMenu, nullptr, kLinkCursorId, 1);
  RECT r = {0, 0, 100, 40};
  ASSERT_TRUE(pane.CreatePane(WS_VISIBLE, r, &parent_, 1003));
  pane.SetNotifyWindow(parent_.m_hWnd);
  for (UINT m : {UINT(WM_KEYDOWN), UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP), UINT(WM_PAINT)})
    Send(pane, m, VK_NEXT, At(5, 5));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Notify::received, 0);
  EXPECT_EQ(pane.SetZoom(100, 1), kStatusGeneralFailure);
  // A session without a window is refused.
  LibraryTextWindow unmade(kNoContextMenu, nullptr, kLinkCursorId, 1);
  EXPECT_EQ(unmade.SetSession(reinterpret_cast<RetrievalSession*>(&unmade), 0), kStatusGeneralFailure);
}

// --- the header window's shadow ---

class Canvas {
 public:
  Canvas(int w, int h) : w_(w) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    GdiFlush();
    uint32_t p = bits_[y * w_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  int w_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

TEST_F(TextWindowTest, ShadowTextIsWhiteOverItsShadowOnTheBand) {
  FakePane<LibraryShadowTextWindow> pane(0);
  Make(pane, 60, 30);
  pane.SetColours(0x800000, RGB(0, 0, 0));
  ASSERT_EQ(pane.Render(), kStatusOk);
  EXPECT_EQ(pane.GetRenderedSize().cx, 40);
  EXPECT_EQ(pane.GetRenderedSize().cy, 20);

  Canvas canvas(60, 30);
  RECT client = {0, 0, 60, 30};
  pane.DrawTo(canvas.dc(), client, client);
  const COLORREF band = 0x800000, white = RGB(255, 255, 255), shadow = RGB(0, 0, 0);
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {
      {10, 5, white},  {19, 11, white},  {15, 8, white},  // the text block
      {21, 13, shadow}, {12, 13, shadow}, {21, 7, shadow},  // its shadow, two down and right
      {9, 5, band},    {15, 4, band},    {22, 8, band},  {5, 25, band},  // around, inside the image
      {45, 10, band},  {59, 29, band},                   // beyond the image
  };
  for (const Case& c : cases) EXPECT_EQ(canvas.At(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(TextWindowTest, ShadowRendersAgainOnlyWhenTheExtentChanges) {
  FakePane<LibraryShadowTextWindow> pane(0);
  Make(pane, 60, 30);
  ASSERT_EQ(pane.Render(), kStatusOk);
  int renders = pane.GetRenderCount();
  HBITMAP first = pane.GetRendered();
  SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 80, 30, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(pane.GetRenderCount(), renders);
  EXPECT_EQ(pane.GetRendered(), first);
  pane.fake->extent = SIZE{70, 20};
  SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 90, 30, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(pane.GetRenderCount(), renders + 1);
  EXPECT_EQ(pane.GetRenderedSize().cx, 70);

  ReferenceItem nowhere;
  pane.GoToReference(nowhere, 0);  // going elsewhere drops the image
  EXPECT_EQ(pane.GetRendered(), nullptr);

  LibraryShadowTextWindow empty(kNoContextMenu, nullptr, kLinkCursorId, 0);
  EXPECT_EQ(empty.Render(), kStatusGeneralFailure);
}

TEST(LibraryColours, TriplesBecomePaletteRelative) {
  EXPECT_EQ(ColourFromTriple("0 0 128", 1), 0x02800000u);
  EXPECT_EQ(ColourFromTriple("255 16 1", 1), 0x020110FFu);
  for (const char* bad : {"", "1 2", "1 2 256", "-1 2 3", "1 2 3 x", "a b c"})
    EXPECT_EQ(ColourFromTriple(bad, 7), 7u) << bad;
  EXPECT_EQ(ColourFromTriple(nullptr, 7), 7u);
}

// --- over the shipped collection ---

std::string ShippedCollection() {
  std::map<std::string, std::string> files;
  for (const char* n : {"collection.txt", "glossary.rtx", "i1120.rtx", "i1120s.rtx", "i1120sch.rtx", "iforms.rtx",
                        "toc.rtx"}) {
    std::ifstream f(std::string(TD_REFERENCE_SOURCE) + "\\" + n, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    files[n] = s.str();
  }
  std::string error;
  std::vector<uint8_t> bytes = rettest::CompileSources(files, &error);
  EXPECT_EQ(error, "");
  std::string path = std::string(TD_TEST_OUT) + "\\windows1120.rcl";
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST_F(TextWindowTest, PanesShowTheShippedCollection) {
  StatusCode status = 0;
  RetrievalSession session(&status, ShippedCollection().c_str());
  ASSERT_EQ(status, kStatusOk);
  LibraryMarkedTextWindow main(kNoContextMenu, nullptr, kLinkCursorId, 1);
  LibraryShadowTextWindow header(kNoContextMenu, nullptr, kLinkCursorId, 0);
  RECT r = {0, 0, 280, 160};
  ASSERT_TRUE(main.CreatePane(WS_VISIBLE, r, &parent_, 1003));
  RECT h = {0, 0, 280, 30};
  ASSERT_TRUE(header.CreatePane(WS_VISIBLE, h, &parent_, 1002));
  ASSERT_EQ(main.SetSession(&session, 1), kStatusOk);
  ASSERT_EQ(header.SetSession(&session, 1), kStatusOk);
  ReferenceItem start;
  ASSERT_EQ(session.GetStartReference(start), kStatusOk);
  EXPECT_EQ(main.GoToReference(start, 1), kStatusOk);
  EXPECT_EQ(main.GoToReference(start, 1), kStatusOk);  // already there counts as done
  EXPECT_EQ(header.GoToReference(start, 1), kStatusOk);
  EXPECT_EQ(header.Render(), kStatusOk);
  EXPECT_GT(header.GetRenderedSize().cx, 0);
  EXPECT_EQ(main.SetZoom(49, 0), kStatusGeneralFailure);
  EXPECT_EQ(main.SetZoom(128, 1), kStatusOk);
  EXPECT_EQ(main.SetZoom(128, 1), kStatusOk);
  main.SetMarkFlag(0, 1);
  EXPECT_EQ(main.GetMarkFlag(), 0);
  UpdateWindow(parent_.m_hWnd);
  EXPECT_EQ(main.SetSession(nullptr, 0), kStatusOk);
  EXPECT_EQ(main.GetView(), nullptr);
}

}  // namespace
