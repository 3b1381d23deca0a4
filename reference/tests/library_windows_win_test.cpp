// The library text windows under Wine: message sequences for keys, capture,
// cursors and followed links against a recording view; the header window's
// shadow rendering on a memory DC; the windows over the shipped collection.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/Frame.h"
#include "framework/MdiFrame.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"
#include "kit/DialogTemplate.h"
#include "kit/ShellHost.h"
#include "kit/classnames.h"
#include "ui/TipWindow.h"
#include "reference/LibraryTextVariants.h"
#include "reference/LibraryProgressDialog.h"
#include "reference/LibrarySearchWindow.h"
#include "kit/ButtonElement.h"
#include "reference/PictureDialog.h"
#include "reference/LibraryPopupDialog.h"
#include "reference/LibraryPrintJob.h"
#include "reference/LibraryLinks.h"
#include "reference/LibraryTextWindow.h"
#include "reference/LibraryWindow.h"
#include "reference/RetrievalSession.h"
#include "reference/RetrievalView.h"
#include "standins/retrieval/core/tests/Fixture.h"

// Runs the library windows against real window handles and checks the calls, pixels, positions and
// files that come out. Fixtures build on one another: the text window fixture owns a parent window
// that logs followed links, and the fixtures derived from it add a compiled collection, a search
// window, a popup or an in-memory page. Messages are mostly sent synchronously, so a result can be
// read on the next line, and where a command may arrive through the queue the test drains it
// first. Sinks, link hosts, panel makers and hooks sit in process-wide slots, so whatever a test
// installs has to be taken out again before the next test runs.
CWinApp theApp("taxdesk");

namespace {

class Environment : public ::testing::Environment {
 public:
  // gtest runs this once, before the first test of the program, so the framework is ready before a
  // fixture creates its first window.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// The pointer itself is not used. Its initialiser makes the registration run before main, and
// gtest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Shows who destroys a followed link's reference. The destructor writes through the pointer
// without a check, so the flag must be set and must outlive the item. The virtual destructor in
// the base lets a delete through ReferenceItem reach this one.
struct TrackedReference : ReferenceItem {
  explicit TrackedReference(bool* deleted) : deleted_(deleted) {}
  ~TrackedReference() override { *deleted_ = true; }
  bool* deleted_;
};

// Records the calls the window makes. Links lie left of x = 10, text left
// of x = 50; keys in `taken` are the view's own.
class RecordingView : public RetrievalView {
 public:
  // The base gets null for all three arguments. That works because the overrides below answer by
  // themselves and never call down to the base.
  RecordingView() : RetrievalView(nullptr, nullptr, nullptr) {}
  std::vector<std::string> calls;
  // Keys that OnKey claims for the view. With 'X' in the list, OnKey('X') returns 1 and the window
  // should do nothing more with that key, while 'A' returns 0.
  std::vector<UINT> taken;
  // The size the text is said to need. The shadow window makes its image this large and the popup
  // makes its text pane this large, so the tests expect 40 by 20 in both places.
  SIZE extent = {40, 20};
  // Nothing to scroll sideways and 5 downwards, so with both directions allowed just a vertical
  // bar has a reason to show.
  SIZE range = {0, 5};
  // Must point at a live flag before FollowLinkAt is called, because the reference made there
  // writes through it when it is destroyed.
  bool* entryDeleted = nullptr;

  // The two areas overlap: x = 5 is over a link and also over text. The window therefore has to
  // give the link precedence, which the cursor test checks at exactly that point.
  int IsOverLink(POINT p) override { return p.x < 10; }
  int IsOverText(POINT p) override { return p.x < 50; }
  // The call is logged before the answer is worked out, so a key the view refuses still appears.
  // The key test relies on this: 'A' leaves "OnKey 65 0" although it is not taken.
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
  // The codes logged here are the standard scroll bar codes: 0 and 1 for a line up and down, 2 and
  // 3 for a page up and down, 6 and 7 for top and bottom. All four outputs are filled with fixed
  // values so that the caller never reads an unset one.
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
  // Hands over a heap reference inside the receiver and returns 1 for a link found. From here the
  // reference belongs to the entry: deleting the entry deletes the reference too, and that is what
  // the tracked flag reports.
  int FollowLinkAt(POINT, ResultEntry& receiver) override {
    calls.push_back("FollowLinkAt");
    receiver.kind = ResultEntry::kReference;
    receiver.reference = new TrackedReference(entryDeleted);
    return 1;
  }
  // Logs the target's position and reports success without moving anywhere, so a test can look for
  // a string such as "GoToReference 77".
  StatusCode GoToReference(const ReferenceItem& reference, int) override {
    calls.push_back("GoToReference " + std::to_string(reference.position));
    return kStatusOk;
  }
  SIZE GetScrollRange() override { return range; }
  POINT GetScrollPosition() override { return POINT{0, 0}; }
  StatusCode SetRect(const RECT&) override { return kStatusOk; }
  SIZE GetExtent(const RECT*) override { return extent; }
  // Black text shapes: one block at (10, 5)-(20, 12).
  StatusCode Paint(HDC dc, const RECT&) override {
    // FillRect leaves out the right and bottom edges, so the black pixels are x 10 to 19 and y 5
    // to 11. The shadow test's sample points depend on these exact limits.
    RECT r = {10, 5, 20, 12};
    FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    return kStatusOk;
  }
};

// Puts a recording view under a real pane class. The window code being tested is that of Base, and
// just the creation of the view is replaced, so the same wrapper serves the plain, marked and
// shadow windows.
template <class Base>
class FakePane : public Base {
 public:
  explicit FakePane(int selection) : Base(kNoContextMenu, nullptr, kLinkCursorId, selection) {}
  // Null until MakeView has run. It is a borrowed pointer for reading the log and changing the
  // answers; this class never deletes it.
  RecordingView* fake = nullptr;
  // The session argument is ignored, which lets a pane be tested without a collection. The view is
  // kept in `fake` and also returned to the caller.
  RetrievalView* MakeView(StatusCode* status, RetrievalSession*) override {
    *status = kStatusOk;
    fake = new RecordingView();
    return fake;
  }
  // MakeView never looks at the session, so the pane's own address serves as a non-null value, and
  // nothing in this class reads through it. The pane needs its window first, since SetSession
  // refuses a pane that has none. The explicit `this->` is required because the method comes from
  // a template-dependent base.
  void Attach() { this->SetSession(reinterpret_cast<RetrievalSession*>(this), 0); }
};

// The window a link goes to: records 2032 and answers `answer`.
struct Notify {
  // The answer decides who owns the entry: on 0 the sending pane deletes it, on any other value
  // the receiver keeps it. WM_COMMAND is noted and then still goes on to the default procedure,
  // while a followed link ends here.
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) lastCommand = LOWORD(wp);
    if (m == kMsgFollowLink) {
      ++received;
      last = reinterpret_cast<ResultEntry*>(lp);
      return answer;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  // These are static because a window procedure has no object to keep them in, so they live across
  // tests. The fixture's SetUp resets `received` and `last` but neither `answer` nor
  // `lastCommand`, so a test that depends on those two sets them itself.
  static int received;
  static UINT lastCommand;
  static LRESULT answer;
  // Refers to a live entry just as long as its owner keeps it. After an answer of 0 the sender has
  // already deleted it, so it may be read through after a non-zero answer and not otherwise.
  static ResultEntry* last;
};
int Notify::received = 0;
UINT Notify::lastCommand = 0;
LRESULT Notify::answer = 0;
ResultEntry* Notify::last = nullptr;

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Notify::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "LibraryTestNotify";
    // The class stays registered for the life of the process. From the second test on this call
    // fails and its result is ignored on purpose, since CreateEx below finds the class from the
    // first time.
    RegisterClassA(&wc);
    Notify::received = 0;
    Notify::last = nullptr;
    ASSERT_TRUE(parent_.CreateEx(0, "LibraryTestNotify", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                 nullptr));
  }
  // Windows destroys child windows together with their parent, so a child still open at this point
  // goes as well.
  void TearDown() override { parent_.DestroyWindow(); }

  template <class Pane>
  void Make(Pane& pane, int width = 100, int height = 40) {
    // The order matters. The window must exist before Attach, and Attach is what fills `fake`, so
    // the check can follow it. A failed ASSERT leaves this helper and not the calling test, which
    // goes on to its next line.
    RECT r = {0, 0, width, height};
    ASSERT_TRUE(pane.CreatePane(WS_VISIBLE, r, &parent_, 1003));
    pane.Attach();
    ASSERT_NE(pane.fake, nullptr);
    pane.SetNotifyWindow(parent_.m_hWnd);
  }
  // SendMessage returns after the window has handled the message, so the view's log is complete as
  // soon as this returns.
  static void Send(CWnd& w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { SendMessageA(w.m_hWnd, m, wp, lp); }
  // Each coordinate is packed into 16 bits. A negative one such as -4 travels as 0xFFFC, and the
  // pane has to read it back as signed; the capture test depends on this for a pointer above the
  // window.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  CWnd parent_;
};

TEST_F(TextWindowTest, KeysScrollGoToTheViewOrAreSwallowed) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  // The first flag allows horizontal scrolling and the second vertical. Without them the scroll
  // keys leave the view untouched, as the next test shows.
  pane.SetScrolling(1, 1);
  pane.fake->taken = {'X'};
  // Three groups: navigation keys become scroll codes and never reach OnKey; 'X' is taken by the
  // view and stops there; the others are offered and refused. Tab differs from Return and 'A' in
  // that its refusal is followed by SetViewFlag 0.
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
    // Cleared before each key, because the whole log is compared and calls left from creation or
    // from the previous key would make it differ.
    pane.fake->calls.clear();
    Send(pane, WM_KEYDOWN, c.key);
    EXPECT_EQ(pane.fake->calls, c.calls) << "key " << c.key;
  }
}

TEST_F(TextWindowTest, ScrollBarsFollowTheViewOnlyWithTheirFlags) {
  FakePane<LibraryTextWindow> pane(1);
  Make(pane);
  pane.fake->taken = {'X'};
  // The view claims this key, which normally refreshes the bars. No scrolling has been allowed
  // yet, so neither bar may appear although the view reports a vertical range of 5.
  Send(pane, WM_KEYDOWN, 'X');
  pane.Layout();
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  pane.fake->calls.clear();
  Send(pane, WM_KEYDOWN, VK_NEXT);
  EXPECT_TRUE(pane.fake->calls.empty());  // no vertical flag: no scrolling

  // Vertical alone is allowed now. With a range of 5 downwards the vertical style has to appear,
  // and the horizontal one has to stay off.
  pane.SetScrolling(0, 1);
  pane.Layout();
  EXPECT_TRUE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_HSCROLL);
  // Nothing is left to scroll. The style changes when the next handled key refreshes the bars, and
  // no call to Layout is needed for it.
  pane.fake->range = SIZE{0, 0};
  Send(pane, WM_KEYDOWN, 'X');  // the view took the key: the bars are refreshed
  EXPECT_FALSE(GetWindowLongA(pane.m_hWnd, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(TextWindowTest, CursorsFollowWhatLiesUnderThePointer) {
  // Two panes that differ in the selection argument alone. At x = 20, over text, the first shows
  // the I-beam and the second keeps the arrow; over a link and over empty space they behave alike.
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
  // Guards the table: if the link cursor failed to load, null would equal null and the first case
  // would pass without proving anything.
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
  // A move comes before the press, as with a real mouse, so the pane has already chosen its cursor
  // for this point when the button goes down.
  Send(pane, WM_MOUSEMOVE, 0, At(20, 5));
  Send(pane, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
  EXPECT_EQ(GetCapture(), pane.m_hWnd);
  // The pane is 100 by 40, so this point is inside and gives one MouseDrag. Each of the next three
  // leaves through a different side and should first scroll by one line and then drag, so that the
  // selection grows into the text just scrolled in.
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, 10));
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, -4));   // above: a line up
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(30, 60));   // below: a line down
  Send(pane, WM_MOUSEMOVE, MK_LBUTTON, At(150, 10));  // right: a line sideways
  Send(pane, WM_LBUTTONUP, 0, At(30, 10));
  EXPECT_EQ(GetCapture(), nullptr);
  // Nine calls in order: the press, one drag inside, three pairs of scroll and drag, and one last
  // drag from the release. The release point is passed on as well, so the selection ends where the
  // button came up.
  std::vector<std::string> expected = {"ButtonDown",      "MouseDrag", "ScrollInRange 0", "MouseDrag",
                                       "ScrollInRange 1", "MouseDrag", "Scroll 1",        "MouseDrag",
                                       "MouseDrag"};
  EXPECT_EQ(pane.fake->calls, expected);
  EXPECT_EQ(Notify::received, 0);  // a selection's release follows no link

  // Over a link a press neither selects nor captures; without selection neither.
  FakePane<LibraryTextWindow> plain(0);
  Make(plain);
  // The pane with selection gets its press at x = 5, over a link, and the pane without selection
  // gets one over text. Neither may take the capture, which would keep later mouse messages from
  // other windows.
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
  // The pointer is moved over the link first so that the pane picks its link cursor; near the end
  // the same release with the I-beam chosen follows nothing.
  Send(pane, WM_MOUSEMOVE, 0, At(5, 5));

  Notify::answer = 0;
  Send(pane, WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(Notify::received, 1);
  EXPECT_TRUE(deleted);

  // The flag is reset so that the second click is judged by itself. An answer of 1 moves ownership
  // to the receiver, so the flag must stay false until the test deletes the entry.
  deleted = false;
  Notify::answer = 1;
  Send(pane, WM_LBUTTONUP, 0, At(5, 5));
  EXPECT_EQ(Notify::received, 2);
  EXPECT_FALSE(deleted);
  ASSERT_NE(Notify::last, nullptr);
  EXPECT_EQ(Notify::last->kind, ResultEntry::kReference);
  // The pane has let go of the entry, so the test frees it. The flag turning true also shows that
  // an entry destroys the reference it holds.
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
  // The same wParam goes with every message, though it means a key just for WM_KEYDOWN. The loop
  // passes if the pane survives all five messages without a view, takes no capture and reports no
  // link.
  for (UINT m : {UINT(WM_KEYDOWN), UINT(WM_MOUSEMOVE), UINT(WM_LBUTTONDOWN), UINT(WM_LBUTTONUP), UINT(WM_PAINT)})
    Send(pane, m, VK_NEXT, At(5, 5));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Notify::received, 0);
  // 100 is an ordinary zoom value, so the failure comes from the absent view and not from the
  // range.
  EXPECT_EQ(pane.SetZoom(100, 1), kStatusGeneralFailure);
  // A session without a window is refused.
  LibraryTextWindow unmade(kNoContextMenu, nullptr, kLinkCursorId, 1);
  EXPECT_EQ(unmade.SetSession(reinterpret_cast<RetrievalSession*>(&unmade), 0), kStatusGeneralFailure);
}

// --- the header window's shadow ---

class Canvas {
 public:
  // Pixels can be read straight from memory because the DC draws into a DIB section. At 32 bits a
  // row needs no padding, so pixel (x, y) is simply element y * w + x.
  Canvas(int w, int h) : w_(w) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down. With a positive one, row 0 in memory would be
    // the bottom row and At would read the picture upside down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~Canvas() {
    // The old bitmap goes back in first, because GDI does not delete a bitmap that is still
    // selected into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    // GDI may hold drawing calls back in a batch. Flushing makes sure they have reached the bitmap
    // before its memory is read directly.
    GdiFlush();
    uint32_t p = bits_[y * w_ + x];
    // The DIB stores red in the higher byte while a COLORREF keeps it in the lowest, so the
    // channels are taken apart and put together again. A blue of 128 lies in memory as 0x000080
    // and comes back as 0x800000.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  int w_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  // Points into memory that belongs to the bitmap, so it is valid until the destructor deletes
  // that bitmap and is never freed by itself.
  uint32_t* bits_ = nullptr;
};

TEST_F(TextWindowTest, ShadowTextIsWhiteOverItsShadowOnTheBand) {
  FakePane<LibraryShadowTextWindow> pane(0);
  Make(pane, 60, 30);
  // The first colour fills the band and the second draws the shadow. The text is white whatever is
  // passed here.
  pane.SetColours(0x800000, RGB(0, 0, 0));
  ASSERT_EQ(pane.Render(), kStatusOk);
  // The image takes the text's extent of 40 by 20 and not the pane's 60 by 30. DrawTo therefore
  // has to fill the rest of the client area with the band colour, which the points at x = 45 and x
  // = 59 check.
  EXPECT_EQ(pane.GetRenderedSize().cx, 40);
  EXPECT_EQ(pane.GetRenderedSize().cy, 20);

  Canvas canvas(60, 30);
  RECT client = {0, 0, 60, 30};
  pane.DrawTo(canvas.dc(), client, client);
  const COLORREF band = 0x800000, white = RGB(255, 255, 255), shadow = RGB(0, 0, 0);
  // The block covers x 10 to 19 and y 5 to 11, so a shadow moved by two covers x 12 to 21 and y 7
  // to 13. That makes (21, 13) the last shadow pixel and (22, 8) band again, while (15, 8) lies in
  // both areas and must be white because the text is drawn over the shadow.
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
  // A wider pane with the same extent must keep its image. The handle is compared as well as the
  // count, so a bitmap replaced without being counted would also be noticed.
  SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 80, 30, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(pane.GetRenderCount(), renders);
  EXPECT_EQ(pane.GetRendered(), first);
  // Changing the extent alone does nothing yet. The resize makes the pane ask for it again, and
  // the difference between 40 and 70 then causes exactly one new rendering.
  pane.fake->extent = SIZE{70, 20};
  SetWindowPos(pane.m_hWnd, nullptr, 0, 0, 90, 30, SWP_NOZORDER | SWP_NOMOVE);
  EXPECT_EQ(pane.GetRenderCount(), renders + 1);
  EXPECT_EQ(pane.GetRenderedSize().cx, 70);

  ReferenceItem nowhere;
  pane.GoToReference(nowhere, 0);  // going elsewhere drops the image
  EXPECT_EQ(pane.GetRendered(), nullptr);

  // This pane has neither a window nor a view, so Render has to report failure instead of using
  // them.
  LibraryShadowTextWindow empty(kNoContextMenu, nullptr, kLinkCursorId, 0);
  EXPECT_EQ(empty.Render(), kStatusGeneralFailure);
}

TEST(LibraryColours, TriplesBecomePaletteRelative) {
  // A COLORREF holds blue, green and red from high to low, under a top byte of 0x02 that marks a
  // palette-relative colour. So "0 0 128" gives 0x02800000, and "255 16 1" gives 01, 10 and FF
  // after the 02.
  EXPECT_EQ(ColourFromTriple("0 0 128", 1), 0x02800000u);
  EXPECT_EQ(ColourFromTriple("255 16 1", 1), 0x020110FFu);
  // Too few numbers, a value above 255, a negative one, trailing text and non-numbers are all
  // refused. The fallback 7 comes back unchanged, without the 0x02 byte that parsed colours get.
  for (const char* bad : {"", "1 2", "1 2 256", "-1 2 3", "1 2 3 x", "a b c"})
    EXPECT_EQ(ColourFromTriple(bad, 7), 7u) << bad;
  EXPECT_EQ(ColourFromTriple(nullptr, 7), 7u);
}

// --- over the shipped collection ---

std::string ShippedCollection() {
  // Reads the source texts, compiles them in memory and writes the result to the test output
  // folder, whose path is returned. A source that cannot be opened goes in as an empty text, so
  // its absence can show first in the compiler's message or in a later test.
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
  // A failure here is recorded and the function carries on, since ASSERT cannot be used in a
  // function that returns a value.
  EXPECT_EQ(error, "");
  std::string path = std::string(TD_TEST_OUT) + "\\windows1120.rcl";
  // Binary mode keeps the compiled bytes from having line ends inserted. The stream is closed when
  // the function returns, so the file is complete before a caller opens it by the returned path.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST_F(TextWindowTest, PanesShowTheShippedCollection) {
  StatusCode status = 0;
  // Declared before the panes and therefore destroyed after them, so the session outlives the
  // views that were made over it.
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
  // 49 is refused, while the 72, 100 and 128 used by the window's own commands are valid. Setting
  // 128 twice succeeds both times, so an unchanged zoom does not count as an error.
  EXPECT_EQ(main.SetZoom(49, 0), kStatusGeneralFailure);
  EXPECT_EQ(main.SetZoom(128, 1), kStatusOk);
  EXPECT_EQ(main.SetZoom(128, 1), kStatusOk);
  main.SetMarkFlag(0, 1);
  EXPECT_EQ(main.GetMarkFlag(), 0);
  UpdateWindow(parent_.m_hWnd);
  // A null session is the way to detach: it succeeds and leaves the pane without a view. The main
  // pane is detached here while the session still exists.
  EXPECT_EQ(main.SetSession(nullptr, 0), kStatusOk);
  EXPECT_EQ(main.GetView(), nullptr);
}

// --- the view window over the shipped collection ---

class RecordingSink : public LibraryHistorySink {
 public:
  // Registers itself as the one history sink of the process and clears that slot in the
  // destructor, so while it lives it sees the places of whatever library window is open.
  RecordingSink() { SetLibraryHistorySink(this); }
  ~RecordingSink() override { SetLibraryHistorySink(nullptr); }
  struct Entry {
    uint32_t position;
    int32_t offset;
    int updateOnly;
  };
  std::vector<Entry> entries;
  // The sink owns the reference it is handed. The values a test needs are copied into an entry
  // first, and then the reference is deleted.
  StatusCode Record(ReferenceItem* reference, int updateOnly) override {
    entries.push_back({reference->position, reference->offset, updateOnly});
    delete reference;
    return kStatusOk;
  }
};

// Takes the process-wide link host slot for as long as it lives and answers 1 to every request, so
// no picture, popup or tool window really opens. The destructor empties the slot without looking
// who holds it by then.
class RecordingLinks : public LibraryLinkHost {
 public:
  RecordingLinks() { SetLibraryLinkHost(this); }
  ~RecordingLinks() override { SetLibraryLinkHost(nullptr); }
  std::vector<std::string> calls;
  int ShowPicture(CWnd*, const char* name, const RECT&) override {
    calls.push_back(std::string("picture ") + name);
    return 1;
  }
  int ShowPopup(LibraryViewWindow*, const ReferenceItem& reference, const RECT&) override {
    calls.push_back("popup " + std::to_string(reference.position));
    return 1;
  }
  int AddItem(const char* name, const char* type) override {
    calls.push_back(std::string("add ") + name + " " + type);
    return 1;
  }
};

class ViewWindowTest : public TextWindowTest {
 protected:
  void SetUp() override {
    TextWindowTest::SetUp();
    // Static, so the collection is compiled once, for the first test that needs it, and later
    // tests open the same file again.
    static std::string path = ShippedCollection();
    StatusCode status = 0;
    source_ = new LibrarySource(&status, &factory_, path.c_str(), 4);
    ASSERT_EQ(status, kStatusOk);
    // Some commands are sent to the application's main window. Making the logging parent that
    // window lets a test read them from Notify::lastCommand.
    AfxGetApp()->m_pMainWnd = &parent_;
  }
  // The window goes before the source it reads from, and both go before the parent window.
  // Deleting window_ is harmless when a test has deleted it already, provided that test also set
  // it to null.
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    delete window_;
    LibrarySource::Destroy(source_);
    TextWindowTest::TearDown();
  }
  // Creates the object through the factory and then its real window at 400 by 300, the size the
  // button test counts from. The previous window_ is overwritten, so a test that opens a second
  // one deletes the first beforehand. The result is null if the factory made another kind of
  // window.
  LibraryViewWindow* Open(uint16_t kind) {
    StatusCode status = 0;
    LibraryWindow* made = factory_.CreateLibraryWindow(&status, &slot_, &parent_, source_, kind);
    EXPECT_EQ(status, kStatusOk);
    window_ = dynamic_cast<LibraryViewWindow*>(made);
    RECT r = {0, 0, 400, 300};
    EXPECT_TRUE(window_ && window_->CreateLibrary(r, 1));
    return window_;
  }
  // Asks pane A's view where it is now, so a window must be open and the pane must have a view.
  // Comparing two results tells whether a command moved the text.
  uint32_t PaneAPosition() {
    ReferenceItem r;
    window_->GetPane(kPaneA)->GetView()->GetCurrentReference(r);
    return r.position;
  }
  // Sends an update request for one command through the window and returns the filled-in object by
  // value, so each call asks anew and reflects the state at that moment.
  CCmdUI State(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(window_, FALSE);
    return ui;
  }
  void Command(UINT id) { SendMessageA(window_->m_hWnd, WM_COMMAND, id, 0); }

  LibraryFactory factory_;
  LibrarySource* source_ = nullptr;
  // Filled by the factory when it makes the window and emptied again when the window is destroyed,
  // so its holder is not left with a stale pointer.
  LibraryWindow* slot_ = nullptr;
  LibraryViewWindow* window_ = nullptr;
  // A member, so it is registered before SetUp and lives until after TearDown. Places recorded
  // while the window is being deleted therefore still find a sink.
  RecordingSink sink_;
};

TEST_F(ViewWindowTest, PanesComeFromTheTemplateAndTheWindowKeepsItsSlots) {
  LibraryViewWindow* w = Open(25900);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(slot_, w);
  EXPECT_EQ(source_->GetWindow(), w);
  // The template decides which class each pane gets: the marked text for pane A and the shadow
  // text for pane B. This kind has no pane C, so a value set for it is an error and not silently
  // dropped.
  EXPECT_NE(dynamic_cast<LibraryMarkedTextWindow*>(w->GetPane(kPaneA)), nullptr);
  EXPECT_NE(dynamic_cast<LibraryShadowTextWindow*>(w->GetPane(kPaneB)), nullptr);
  EXPECT_EQ(w->GetPane(kPaneC), nullptr);
  EXPECT_EQ(w->GetZoom(), 100);
  EXPECT_EQ(w->GetSecondZoom(), 0);
  EXPECT_EQ(w->SetPaneValue(kPaneC, 0), kStatusGeneralFailure);
  EXPECT_EQ(w->GetLayoutSuspension(), 0);
  EXPECT_TRUE(sink_.entries.empty());
  // Deleting the window has to clear both pointers to it, the caller's slot and the one in the
  // source, or the next window on this source would meet a stale one.
  delete w;
  window_ = nullptr;
  EXPECT_EQ(slot_, nullptr);
  EXPECT_EQ(source_->GetWindow(), nullptr);
  EXPECT_TRUE(sink_.entries.empty());  // never showed a place: nothing recorded

  // An unknown pane id leaves that child out only.
  LibraryViewWindow* other = Open(25901);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->GetPane(kPaneA), nullptr);
  EXPECT_EQ(other->GetPane(kPaneB), nullptr);
}

TEST_F(ViewWindowTest, PlacesShownReachTheHistoryAndThePlaceLeftIsUpdateOnly) {
  Open(25900);
  ASSERT_EQ(window_->GoToStart(1), kStatusOk);
  ASSERT_EQ(sink_.entries.size(), 1u);
  EXPECT_EQ(sink_.entries[0].updateOnly, 0);
  // Remembered so that the later entries can be compared with the place being left.
  uint32_t start = PaneAPosition();
  EXPECT_EQ(sink_.entries[0].position, start);
  EXPECT_EQ(window_->GoToStart(1), kStatusOk);  // already there: nothing
  EXPECT_EQ(sink_.entries.size(), 1u);

  // One step makes two entries: first the place being left, marked update-only, and then the new
  // place. The count goes from 1 to 3.
  Command(kCmdNextItem);
  ASSERT_EQ(sink_.entries.size(), 3u);
  EXPECT_EQ(sink_.entries[1].updateOnly, 1);
  EXPECT_EQ(sink_.entries[1].position, start);
  EXPECT_EQ(sink_.entries[2].updateOnly, 0);
  EXPECT_NE(PaneAPosition(), start);
  EXPECT_TRUE(State(kCmdPreviousItem).m_bEnabled);
  Command(kCmdPreviousItem);
  EXPECT_EQ(PaneAPosition(), start);

  delete window_;
  window_ = nullptr;
  // One for the start, two for the step forward, two for the step back, and one written as the
  // window is deleted. That last entry is update-only because no new place follows it.
  ASSERT_EQ(sink_.entries.size(), 6u);
  EXPECT_EQ(sink_.entries.back().updateOnly, 1);
}

TEST_F(ViewWindowTest, CommandsAndTheirStates) {
  Open(25900);
  window_->GoToStart(1);
  EXPECT_TRUE(State(kCmdNextItem).m_bEnabled);
  EXPECT_FALSE(State(kCmdCopy).m_bEnabled);     // nothing selected
  EXPECT_FALSE(State(kCmdNextHit).m_bEnabled);  // no search yet
  // The marks are on in a new window. The command then has to change both the pane's flag and the
  // check mark, and the two are read separately.
  EXPECT_EQ(State(kCmdMarks).m_nCheck, 1);
  Command(kCmdMarks);
  EXPECT_EQ(dynamic_cast<LibraryMarkedTextWindow*>(window_->GetPane(kPaneA))->GetMarkFlag(), 0);
  EXPECT_EQ(State(kCmdMarks).m_nCheck, 0);

  // The three text sizes act as one choice: 100 is normal, 128 large and 72 small, and picking one
  // takes the check mark from the other.
  EXPECT_EQ(State(kCmdNormalText).m_nCheck, 1);
  Command(kCmdLargeText);
  EXPECT_EQ(window_->GetZoom(), 128);
  EXPECT_EQ(State(kCmdNormalText).m_nCheck, 0);
  EXPECT_EQ(State(kCmdLargeText).m_nCheck, 1);
  Command(kCmdSmallText);
  EXPECT_EQ(window_->GetZoom(), 72);

  // Leaves the start first, because going to the start place from the start itself would not move
  // the text and would prove nothing.
  Command(kCmdNextItem);
  uint32_t elsewhere = PaneAPosition();
  Command(kCmdStartPlace);
  EXPECT_NE(PaneAPosition(), elsewhere);
  uint32_t start = PaneAPosition();
  Command(kCmdContents);
  EXPECT_NE(PaneAPosition(), start);

  // A search's hits step and the hit commands follow them.
  TextString message;
  // The search leaves its hits with the source, and LoadHits then brings them into the pane's
  // view, after which the hit commands can be enabled.
  ASSERT_EQ(source_->Search(message, "corporation", 0, 0, nullptr), kStatusOk);
  window_->GetPane(kPaneA)->GetView()->LoadHits();
  // How many hits fall in the text on show depends on the collection's content. A further hit to
  // go to is expected just when the view has more than one.
  if (window_->GetPane(kPaneA)->GetView()->GetHitCount() > 1) { EXPECT_TRUE(State(kCmdNextHit).m_bEnabled); }
}

RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // A RECT has the layout of two points, so mapping two points converts both corners from screen
  // coordinates to the parent's client coordinates.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The header band lies between the header pane and the main pane and names
// the collection; the bitmap buttons sit at their distances from the
// bottom-right corner, keep them on a resize, follow their commands' states
// and run the commands.
TEST_F(ViewWindowTest, TheHeaderBandAndTheButtonRow) {
  Open(25902);
  window_->GoToStart(1);
  HWND w = window_->m_hWnd;
  RECT a = ChildRect(w, window_->GetPane(kPaneA)->m_hWnd), b = ChildRect(w, window_->GetPane(kPaneB)->m_hWnd);
  LibraryHeaderElement& header = window_->GetHeader();
  EXPECT_TRUE(header.IsVisible());
  // The band fills the gap exactly: its top is the lower edge of the header pane, its bottom is
  // the upper edge of the main pane, and its height is the one it asks for.
  EXPECT_EQ(header.Rect().top, b.bottom);
  EXPECT_EQ(header.Rect().bottom, a.top);
  EXPECT_EQ(header.Height(), header.BandHeight());
  // The emblem's height and the bottom margin (the frame pieces' library is not loaded here).
  EXPECT_EQ(header.BandHeight(), 28 + LibraryHeaderElement::kBottomMargin);
  EXPECT_STREQ(header.Text().Style().GetText(), source_->GetTitle()->Text());
  // Inside the band: the emblem at its right, the text left of it.
  EXPECT_EQ(header.Emblem().Rect().right, header.Width() - LibraryHeaderElement::kLeftMargin);
  EXPECT_LE(header.Text().Rect().right, header.Emblem().Rect().left);

  struct Expected {
    UINT id;
    int fromRight, fromBottom;
  };
  // Distances from the right and bottom edges. In the 400 by 300 window the first button is
  // expected at (157, 260), and after growing to 480 by 350 at (237, 310). Neighbours 60 apart and
  // 56 wide leave a gap of 4.
  const Expected expected[] = {{kCmdPreviousItem, 243, 40}, {kCmdNextItem, 183, 40}, {kCmdNextHit, 63, 40}};
  ASSERT_EQ(window_->GetButtons().size(), 3u);
  auto check = [&](int width, int height) {
    for (const Expected& e : expected) {
      SCOPED_TRACE(e.id);
      HWND button = GetDlgItem(w, int(e.id));
      ASSERT_NE(button, nullptr);
      RECT r = ChildRect(w, button);
      EXPECT_EQ(r.left, width - e.fromRight);
      EXPECT_EQ(r.top, height - e.fromBottom);
      EXPECT_EQ(r.right - r.left, 56);  // the face's size
      EXPECT_EQ(r.bottom - r.top, 22);
    }
  };
  check(400, 300);
  SetWindowPos(w, nullptr, 0, 0, 480, 350, SWP_NOMOVE | SWP_NOZORDER);
  check(480, 350);

  // Without a search there is no match to go to; the next topic is there.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kCmdNextHit)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kCmdNextItem)));
  uint32_t start = PaneAPosition();
  // BM_CLICK makes the button act as if pressed and released, so this runs the whole path from the
  // button through its command to the pane instead of sending the command directly.
  SendMessageA(GetDlgItem(w, kCmdNextItem), BM_CLICK, 0, 0);
  EXPECT_NE(PaneAPosition(), start);
  // The previous button has to follow its command's state without being asked, since there is now
  // a topic to go back to.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kCmdPreviousItem)));
  SendMessageA(GetDlgItem(w, kCmdPreviousItem), BM_CLICK, 0, 0);
  EXPECT_EQ(PaneAPosition(), start);
}

// The buttons of the shipped library windows, each with its tip text.
const std::map<UINT, std::string> kButtonTips = {
    {kCmdPreviousItem, "Back to the topic before this one"},
    {kCmdNextItem, "On to the next topic"},
    {kCmdPreviousHit, "Back to the search word found before this one"},
    {kCmdNextHit, "On to the next place the search word is found"},
    {kCmdContents, "The library's table of contents"},
    {25842, "Search this library for words"},
};
// Each number names both a window template and a context menu in the resources, so the two
// template tests share this list.
const uint16_t kShippedKinds[] = {25800, 25802, 25804, 25807};

TEST(LibraryTemplates, EveryButtonOfTheShippedWindowsNamesItsTip) {
  for (uint16_t kind : kShippedKinds) {
    SCOPED_TRACE(kind);
    DialogTemplate layout;
    ASSERT_EQ(layout.LoadPanel(AfxGetResourceHandle(), kind), kStatusOk);
    size_t buttons = 0;
    for (uint16_t i = 0; i < layout.Count(); ++i) {
      const TemplateItem& item = layout.At(i);
      // Items of other classes are passed over. For a library button the template's height field
      // holds the id of its tip string, so 0 there would mean a button without a tip.
      if (!item.IsClass(TDK_LIBRARY_BUTTON)) continue;
      ++buttons;
      char text[256] = "";
      ASSERT_NE(item.cy, 0) << item.id;
      LoadStringA(AfxGetResourceHandle(), item.cy, text, sizeof text);
      // Checked with ASSERT first, because at() below throws for an id that is not in the table.
      ASSERT_EQ(kButtonTips.count(item.id), 1u) << item.id;
      EXPECT_EQ(text, kButtonTips.at(item.id)) << item.id;
    }
    // The loop above checks just the buttons it finds. The count makes sure that a window lacking
    // one of them does not pass.
    EXPECT_EQ(buttons, kButtonTips.size());
  }
}

// A frame that keeps the tip records its windows hand it.
class TipHostFrame : public CMDIFrameWnd {
 public:
  // The records come to the frame as raw pointers and belong to it from then on, so they are freed
  // here and must not be freed by the sender.
  ~TipHostFrame() override {
    for (TipRecord* r : records) delete r;
  }
  std::vector<TipRecord*> records;
  LRESULT OnAddTip(WPARAM, LPARAM record) {
    records.push_back(reinterpret_cast<TipRecord*>(record));
    return 0;
  }
  // The frame is a local variable in its test, so nothing may delete it when its window goes. The
  // empty body keeps the framework from doing any clean-up of that sort.
  void PostNcDestroy() override {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TipHostFrame, CMDIFrameWnd)
  ON_MESSAGE(kMsgAddTip, OnAddTip)
END_MESSAGE_MAP()

// In a tool frame the program's frame owns, each button of the window gives
// the program's frame its tip: the template's text, after 500 ms.
TEST_F(ViewWindowTest, TheButtonsTipsGoToTheFrameThatOwnsTheirWindow) {
  TipHostFrame host;
  // The host frame is passed as the parent of the overlapped tool window, which makes it the
  // owner. The library window then sits inside the tool window, so a tip has to travel from the
  // button's window up to the owner of its frame.
  ASSERT_TRUE(host.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, nullptr, 0, nullptr));
  CWnd tool;
  ASSERT_TRUE(tool.CreateEx(0, AfxRegisterWndClass(0), "tool", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, host.m_hWnd,
                            0));
  StatusCode status = 0;
  LibraryWindow* made = factory_.CreateLibraryWindow(&status, &slot_, &tool, source_, 25800);
  window_ = dynamic_cast<LibraryViewWindow*>(made);
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(window_->CreateLibrary(RECT{0, 0, 480, 360}, 1));
  std::map<UINT, std::string> shown;
  for (TipRecord* r : host.records) {
    char text[256] = "";
    LoadStringA(r->module, UINT(r->stringId), text, sizeof text);
    EXPECT_EQ(r->delay, 500);
    EXPECT_EQ(r->toolWindow, GetDlgItem(window_->m_hWnd, r->controlId));
    shown[UINT(r->controlId)] = text;
  }
  // Comparing whole maps catches a missing tip, an extra one and a wrong text at once.
  EXPECT_EQ(shown, kButtonTips);
  // Deleted here and not left to TearDown, because the tool and host frames are locals that would
  // be gone before TearDown runs.
  delete window_;
  window_ = nullptr;
  tool.DestroyWindow();
  host.DestroyWindow();
}

// The right button anywhere in the window shows the menu of its template's
// id instead of reaching the pane; its items take their commands' states and
// a chosen item runs as the command.
TEST_F(ViewWindowTest, TheRightButtonShowsTheWindowsMenuWithTheCommandsStates) {
  Open(25800);
  window_->GoToStart(1);
  const uint32_t start = PaneAPosition();
  // Anything the hook objects to, such as a menu opening without a queued answer, becomes a test
  // failure instead of a menu waiting for a user.
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  // Builds the message by hand and offers it to the window before dispatch, as a message loop
  // does. A non-zero result says that the window used it up and the target must not get it.
  auto press = [&](HWND target) {
    MSG msg = {target, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10), 0, {0, 0}};
    return static_cast<CWnd*>(window_)->PreTranslateMessage(&msg);
  };
  auto pump = [] {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  };
  // The order of the cases matters. The first goes one topic on and the second comes back, the
  // last two choose disabled items and must not move, so the text ends at the start again.
  struct Case {
    HWND target;
    UINT chosen;
    bool moves;  // pane A goes to another place
  } cases[] = {
      {window_->GetPane(kPaneA)->m_hWnd, kCmdNextItem, true},
      {window_->GetPane(kPaneB)->m_hWnd, kCmdPreviousItem, true},
      {window_->m_hWnd, kCmdCopy, false},  // nothing selected: greyed, not run
      {GetDlgItem(window_->m_hWnd, kCmdNextItem), kCmdNextHit, false},  // no search yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const uint32_t before = PaneAPosition();
    // The answer is queued before the press, because the menu opens inside the press and would
    // otherwise have none. The queue is drained afterwards so that the chosen command has run
    // before the place is compared.
    AfxTestHook::QueuePopupMenu(c.chosen);
    EXPECT_TRUE(press(c.target)) << "the press is not dispatched further";
    pump();
    EXPECT_EQ(PaneAPosition() != before, c.moves);
  }
  EXPECT_EQ(PaneAPosition(), start);
  // A press outside the window is left alone.
  EXPECT_FALSE(press(parent_.m_hWnd));

  // The states as the menu opens.
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(25800));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  // Windows sends this message just before a menu opens, and the window answers it by setting the
  // items' states. Sending it by hand lets them be read without showing the menu.
  SendMessageA(window_->m_hWnd, WM_INITMENUPOPUP, WPARAM(popup->m_hMenu), 0);
  struct State {
    UINT id;
    bool enabled, checked;
  } states[] = {
      {kCmdNextItem, true, false},  {kCmdNextHit, false, false},
      {kCmdCopy, false, false},     {kCmdMarks, true, true},          {kCmdContents, true, false},
      {kCmdLibraryPrint, true, false}, {25842, true, false},
  };
  for (const State& st : states) {
    const UINT flags = GetMenuState(popup->m_hMenu, st.id, MF_BYCOMMAND);
    // An item counts as enabled when neither the greyed nor the disabled flag is set, since either
    // one keeps it from being chosen.
    EXPECT_EQ((flags & (MF_GRAYED | MF_DISABLED)) == 0, st.enabled) << st.id;
    EXPECT_EQ((flags & MF_CHECKED) != 0, st.checked) << st.id;
  }
  // The text sizes form a submenu at the third place from the end. Its states are set by an
  // initialising message of its own, so it is sent one separately.
  HMENU sizes = GetSubMenu(popup->m_hMenu, GetMenuItemCount(popup->m_hMenu) - 3);
  ASSERT_NE(sizes, nullptr) << "the text sizes";
  SendMessageA(window_->m_hWnd, WM_INITMENUPOPUP, WPARAM(sizes), 1);
  EXPECT_EQ(GetMenuState(sizes, kCmdNormalText, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
  EXPECT_EQ(GetMenuState(sizes, kCmdLargeText, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

// Every shipped library window has its menu.
TEST(LibraryTemplates, EachShippedWindowHasItsContextMenu) {
  for (uint16_t kind : kShippedKinds) {
    CMenu menu;
    EXPECT_TRUE(menu.LoadMenu(kind)) << kind;
    EXPECT_NE(menu.GetSubMenu(0), nullptr) << kind;
  }
}

// A text pane made with a menu id shows that menu to its owner; one made
// with none shows nothing (the hook has no answer for a menu then).
TEST_F(TextWindowTest, APaneWithAMenuIdShowsItToItsOwner) {
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  struct Case {
    uint32_t menuId;
    UINT command;  // chosen in the menu; 0: no menu
  } cases[] = {{25800, kCmdNextItem}, {kNoContextMenu, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menuId);
    LibraryTextWindow pane(c.menuId, &parent_, kLinkCursorId, 1);
    ASSERT_TRUE(pane.CreatePane(WS_VISIBLE, RECT{0, 0, 100, 80}, &parent_, 1003));
    // Reset by hand, since SetUp leaves it alone. In the second case it has to stay 0, and with no
    // answer queued the hook would report a menu that opened all the same.
    Notify::lastCommand = 0;
    if (c.command) AfxTestHook::QueuePopupMenu(c.command);
    pane.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_EQ(Notify::lastCommand, c.command);
  }
}

TEST_F(ViewWindowTest, LinkTextsAreDispatchedByKind) {
  Open(25900);
  window_->GoToStart(1);
  RecordingLinks links;
  // A leading $ and a trailing #part are cut off before the text is judged, so "$f1120p1.bmp#top"
  // asks for the picture f1120p1.bmp. Drive letters, a leading backslash and ".." are refused. In
  // an item the part before @ is the name and the rest loses its extension, while "RETURN" has to
  // match exactly and a popup needs its closing bracket.
  struct Case {
    const char* text;
    LRESULT answer;
    const char* call;  // what the link host saw, or "" for nothing
    UINT command;      // sent to the main window
  } cases[] = {
      {"f1120p1.bmp", 0, "picture f1120p1.bmp", 0},
      {"$f1120p1.bmp#top", 0, "picture f1120p1.bmp", 0},
      {"PICS\\F1120P1.BMP", 0, "picture PICS\\F1120P1.BMP", 0},
      {"C:\\pics\\x.bmp", 0, "", 0},
      {"\\x.bmp", 0, "", 0},
      {"..\\x.bmp", 0, "", 0},
      {"a.bmp", 0, "", 0},  // shorter than six characters
      {"COGS@Worksheets.wks", 0, "add COGS Worksheets", 0},
      {"$COGS@Worksheets.wks#x", 0, "add COGS Worksheets", 0},
      {"..\\COGS@Worksheets.wks", 0, "", 0},
      {"RETURN", 0, "", kCmdMainReturn},
      {"RETURNS", 0, "", 0},
      {"*home]", 1, "popup", 0},
      {"*home", 0, "", 0},
      {"plain words", 0, "", 0},
  };
  for (const Case& c : cases) {
    links.calls.clear();
    Notify::lastCommand = 0;
    ResultEntry* entry = new ResultEntry();
    entry->kind = ResultEntry::kText;
    entry->text.AssignText(c.text);
    LRESULT answer = SendMessageA(window_->m_hWnd, kMsgFollowLink, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(answer, c.answer) << c.text;
    // An answer of 0 leaves the entry with the sender, which is this test. The popup case answers
    // 1, so the window has taken the entry and a second delete would be wrong.
    if (answer == 0) delete entry;
    std::string seen = links.calls.empty() ? "" : links.calls[0];
    // The popup's position depends on the compiled collection, so just the start of the recorded
    // text is compared. The other calls are compared in full.
    if (std::string(c.call) == "popup")
      EXPECT_EQ(seen.rfind("popup ", 0), 0u) << c.text;
    else
      EXPECT_EQ(seen, c.call) << c.text;
    EXPECT_EQ(Notify::lastCommand, c.command) << c.text;
  }

  // A reference link shows its place; a popup reference goes to the popup.
  ReferenceItem next;
  ASSERT_EQ(window_->GetPane(kPaneA)->GetView()->StepItem(next, 0), kStatusOk);
  // The popup comes first and goes to the link host alone. The plain reference then moves the pane
  // without calling the host. Both answers are 1, so neither entry is deleted here.
  for (int kind : {ResultEntry::kPopupReference, ResultEntry::kReference}) {
    links.calls.clear();
    ResultEntry* entry = new ResultEntry();
    entry->kind = kind;
    entry->reference = new ReferenceItem();
    entry->reference->CopyFrom(next);
    entry->reference->collection = next.collection;
    EXPECT_EQ(SendMessageA(window_->m_hWnd, kMsgFollowLink, 0, reinterpret_cast<LPARAM>(entry)), 1);
    EXPECT_EQ(links.calls.size(), kind == ResultEntry::kPopupReference ? 1u : 0u);
  }
  EXPECT_EQ(PaneAPosition(), next.position);
}

TEST_F(ViewWindowTest, TheFixedHeaderWindowsHomeCommand) {
  Open(kKindFixedHeader);
  ASSERT_NE(dynamic_cast<LibraryFixedHeaderWindow*>(window_), nullptr);
  window_->GoToStart(1);
  // Moves away first, as the home command is enabled only while the text is somewhere else. After
  // it has run, the window is at home and the command is off again.
  Command(kCmdNextItem);
  EXPECT_TRUE(State(kCmdHomePlace).m_bEnabled);
  Command(kCmdHomePlace);
  EXPECT_FALSE(State(kCmdHomePlace).m_bEnabled);
}

// Under Xvfb (framework/tests/screenshot.sh): a library window on the
// shipped collection with the hits of a search marked.
// The search under its progress window: the frames are disabled during the
// engine's calls, Cancel in the window stops the search and leaves nothing.
struct ProgressWatch {
  // Called during the search engine's work. It notes whether the frame was ever enabled and
  // whether the progress window was ever there, since neither can be seen after the search
  // returns.
  static void Hook() {
    ++calls;
    if (IsWindowEnabled(frame)) frameEnabled = true;
    HWND progress = FindWindowA(nullptr, "Search");
    if (progress) sawProgress = true;
    // cancelAt counts calls from 1, and 0 means never. With 1 the search is cancelled on the first
    // call in which the progress window exists already, as if its Cancel button had been pressed.
    if (progress && cancelAt && calls == cancelAt) SendMessageA(progress, WM_COMMAND, IDCANCEL, 0);
  }
  static HWND frame;
  static int calls, cancelAt;
  static bool frameEnabled, sawProgress;
};
HWND ProgressWatch::frame = nullptr;
int ProgressWatch::calls = 0;
int ProgressWatch::cancelAt = 0;
bool ProgressWatch::frameEnabled = false;
bool ProgressWatch::sawProgress = false;

TEST_F(ViewWindowTest, SearchRunsUnderTheProgressWindowAndCancelLeavesNothing) {
  ProgressWatch::frame = parent_.m_hWnd;
  SetCancelCallbackHook(&ProgressWatch::Hook);
  ReferenceList results;
  TextString message;
  // The first run goes to its end and the second is cancelled. Both use the same list, so the
  // count of 0 after the second also shows that results from the first run do not survive a
  // cancelled search.
  for (int cancelAt : {0, 1}) {
    ProgressWatch::calls = 0;
    ProgressWatch::cancelAt = cancelAt;
    ProgressWatch::frameEnabled = ProgressWatch::sawProgress = false;
    StatusCode status = RunLibrarySearch(source_, "corporation", 0, results, message, &parent_);
    EXPECT_GT(ProgressWatch::calls, 0);
    EXPECT_TRUE(ProgressWatch::sawProgress);
    EXPECT_FALSE(ProgressWatch::frameEnabled);
    EXPECT_TRUE(IsWindowEnabled(parent_.m_hWnd));
    EXPECT_EQ(FindWindowA(nullptr, "Search"), nullptr);  // the progress window is gone
    if (cancelAt == 0) {
      // Either status is a success here: too many hits still leaves a filled list.
      EXPECT_TRUE(status == kStatusOk || status == kStatusTooManyHits) << status;
      EXPECT_GT(results.GetCount(), 0);
      StatusCode st = 0;
      ReferenceItem* first = results.GetAt(st, 0);
      ASSERT_NE(first, nullptr);
      EXPECT_GT(first->title.Length(), 0);
    } else {
      EXPECT_EQ(results.GetCount(), 0);
      EXPECT_TRUE(IsLibraryCancelled());
    }
  }
  // The hook and the cancel flag are process-wide. Left set, they would reach into the searches of
  // later tests.
  SetCancelCallbackHook(nullptr);
  SetLibraryCancel(0);
}

// --- the search window ---

// A collection of `count` topics that all hold the word "gizmo".
std::string GizmoCollection(int count) {
  // Topic 1, for instance, becomes a heading "Gizmo topic 1" with the anchor g1 and the text "The
  // gizmo number 1.". The index topic's text does not hold the word, so the number of hits equals
  // the number of topics.
  std::string volume = "@volume Gizmos\n= Parts index {#root}\nThe index.\n";
  for (int i = 1; i <= count; ++i)
    volume += "== Gizmo topic " + std::to_string(i) + " {#g" + std::to_string(i) + "}\nThe gizmo number " +
              std::to_string(i) + ".\n";
  std::string error;
  std::vector<uint8_t> bytes = rettest::CompileSources(
      {{"collection.txt", "@collection Gizmo library\n@start root\n@volumes a.rtx\n"}, {"a.rtx", volume}}, &error);
  EXPECT_EQ(error, "");
  // The count is part of the file name, so the collections of 50 and 51 topics do not overwrite
  // each other.
  std::string path = std::string(TD_TEST_OUT) + "\\gizmo" + std::to_string(count) + ".rcl";
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

class SearchWindowTest : public ViewWindowTest {
 protected:
  // Goes through the library window's command, as a user would. A second call brings back the
  // window that exists already, and the first search test compares the pointers to prove it.
  LibrarySearchWindow* OpenSearch() {
    Command(kCmdLibrarySearch);
    LibrarySearchWindow* w = window_->GetSearchCommand()->GetWindow();
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(w && w->m_hWnd);
    return w;
  }
  static std::string Text(HWND w) {
    char text[1024] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
  }
  static std::string Item(LibrarySearchWindow* w, int id) { return Text(GetDlgItem(w->m_hWnd, id)); }
  static bool Enabled(LibrarySearchWindow* w, int id) { return IsWindowEnabled(GetDlgItem(w->m_hWnd, id)) != 0; }
  // Setting the text makes the edit field report a change, so the search button follows just as it
  // does when a user types.
  static void Type(LibrarySearchWindow* w, const char* text) { SetDlgItemTextA(w->m_hWnd, kItemQuery, text); }
  // Sends the click notification straight to the window, so it arrives even if the button is
  // disabled. The first search test uses that to show that an empty query runs nothing.
  static void Press(LibrarySearchWindow* w, int id) {
    SendMessageA(w->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(w->m_hWnd, id)));
  }
  static std::string Loaded(UINT id) {
    char text[512] = "";
    LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
    return text;
  }
};

TEST_F(SearchWindowTest, OpensInItsOwnFrameOnceAndTypingEnablesSearch) {
  Open(25900);
  window_->GoToStart(1);
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  CFrameWnd* frame = w->GetOwnFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));
  EXPECT_EQ(Text(frame->m_hWnd), Loaded(kStringSearchTitle));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(w->m_hWnd, kItemKeepOpen)));
  EXPECT_EQ(Item(w, kItemCount), Loaded(kStringNoResults));
  EXPECT_EQ(w->GetResultsList()->GetCount(), 0);

  // The search button follows the query field; the refine box waits for results.
  EXPECT_FALSE(Enabled(w, kItemSearch));
  EXPECT_FALSE(Enabled(w, kItemRefine));
  Type(w, "c");
  EXPECT_TRUE(Enabled(w, kItemSearch));
  Type(w, "");
  EXPECT_FALSE(Enabled(w, kItemSearch));
  Press(w, kItemSearch);  // with an empty query nothing runs
  EXPECT_EQ(w->GetResults().GetCount(), 0);

  // Close hides the frame; the command brings the same window back.
  Press(w, kCmdSearchClose);
  EXPECT_FALSE(IsWindowVisible(frame->m_hWnd));
  EXPECT_EQ(OpenSearch(), w);
  EXPECT_TRUE(IsWindowVisible(frame->m_hWnd));

  // Deleting the library window takes the search window and its frame along.
  HWND frameWnd = frame->m_hWnd;
  delete window_;
  window_ = nullptr;
  EXPECT_FALSE(IsWindow(frameWnd));
}

TEST_F(SearchWindowTest, ResultsAreListedByTitleWithTheirCount) {
  Open(25900);
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 7; ++i) {
    ReferenceItem* r = new ReferenceItem();
    r->title.AssignText(("Topic " + std::to_string(i)).c_str());
    // Added behind the window's back, so no search is needed. The controls do not know of the new
    // items until Refresh rebuilds the list, the count and the button states.
    w->GetResults().Add(r);
  }
  w->Refresh();
  char expected[256];
  // The expected line is built from the same string resource the window uses, with 7 put in, so a
  // change of wording does not break the test.
  snprintf(expected, sizeof expected, Loaded(kStringResultCount).c_str(), 7);
  EXPECT_EQ(Item(w, kItemCount), expected);
  ASSERT_EQ(w->GetResultsList()->GetCount(), 7);
  EXPECT_EQ(w->GetResultsList()->GetCurSel(), 0);
  char line[64] = "";
  w->GetResultsList()->GetText(6, line);
  EXPECT_STREQ(line, "Topic 6");
  EXPECT_TRUE(Enabled(w, kItemRefine));
  EXPECT_TRUE(Enabled(w, kCmdGoToResult));
}

TEST_F(SearchWindowTest, FiftyAndFiftyOneHits) {
  // The list holds at most 50. Fifty topics fit and give a plain success, while with 51 the status
  // says too many, the list still has 50 lines, and the count text adds that these are the first
  // fifty.
  struct Case {
    int topics;
    StatusCode status;
    bool firstFifty;
  } cases[] = {{50, kStatusOk, false}, {51, kStatusTooManyHits, true}};
  for (const Case& c : cases) {
    // SetUp has opened the shipped collection, which is exchanged here for a generated one. The
    // window is deleted before its source, in the same order as in TearDown.
    delete window_;
    window_ = nullptr;
    LibrarySource::Destroy(source_);
    StatusCode status = 0;
    std::string path = GizmoCollection(c.topics);
    source_ = new LibrarySource(&status, &factory_, path.c_str(), 4);
    ASSERT_EQ(status, kStatusOk);
    Open(25900);
    LibrarySearchWindow* w = OpenSearch();
    ASSERT_NE(w, nullptr);
    Type(w, "gizmo");
    Press(w, kItemSearch);
    EXPECT_EQ(w->GetLastStatus(), c.status) << c.topics;
    EXPECT_EQ(w->GetResults().GetCount(), 50) << c.topics;
    EXPECT_EQ(w->GetResultsList()->GetCount(), 50) << c.topics;
    char line[128] = "";
    w->GetResultsList()->GetText(0, line);
    EXPECT_EQ(std::string(line).rfind("Gizmo", 0), 0u) << line;
    std::string count = Item(w, kItemCount);
    EXPECT_EQ(count.find(Loaded(kStringFirstFifty)) != std::string::npos, c.firstFifty) << count;
  }
}

TEST_F(SearchWindowTest, TheEnginesMessageShowsAndRefiningSearchesInsideTheResults) {
  Open(25900);
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  Type(w, "\"corporation");  // an unclosed quotation mark is read as closed, with a message
  Press(w, kItemSearch);
  EXPECT_NE(w->GetLastMessage().Length(), 0);
  // The window's count line has to begin with the engine's message, so the message is shown in
  // front of whatever else stands there.
  EXPECT_EQ(Item(w, kItemCount).rfind(w->GetLastMessage().Text(), 0), 0u) << Item(w, kItemCount);

  Type(w, "corporation");
  Press(w, kItemSearch);
  int all = w->GetResults().GetCount();
  ASSERT_GT(all, 0);
  Type(w, "dividends");
  Press(w, kItemSearch);
  int plain = w->GetResults().GetCount();
  std::vector<uint32_t> plainPositions;
  StatusCode st = 0;
  // Copied out at once, because the next search replaces the window's results and the items with
  // them.
  for (int i = 0; i < plain; ++i) plainPositions.push_back(w->GetResults().GetAt(st, uint16_t(i))->position);
  // "corporation" is searched again because the list now holds the results for "dividends". The
  // refine box is checked after that, so the last search looks inside the right list.
  Type(w, "corporation");
  Press(w, kItemSearch);
  CheckDlgButton(w->m_hWnd, kItemRefine, BST_CHECKED);
  Type(w, "dividends");
  Press(w, kItemSearch);
  int refined = w->GetResults().GetCount();
  EXPECT_LE(refined, all);
  EXPECT_LE(refined, plain);
  EXPECT_GT(refined, 0);
  // A list of 50 may have been cut off, and then a refined result could be correct and still be
  // absent from it. The comparison is made just when the plain list is known to be whole.
  if (plain < 50) {  // a whole list: every refined result is among the plain results
    for (int i = 0; i < refined; ++i) {
      uint32_t position = w->GetResults().GetAt(st, uint16_t(i))->position;
      EXPECT_NE(std::find(plainPositions.begin(), plainPositions.end(), position), plainPositions.end()) << i;
    }
  }
}

TEST_F(SearchWindowTest, GoingToAResultShowsItAndKeepOpenDecidesTheFrame) {
  Open(25900);
  window_->GoToStart(1);
  uint32_t start = PaneAPosition();
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  Type(w, "dividends");
  Press(w, kItemSearch);
  ASSERT_GT(w->GetResults().GetCount(), 1);
  HWND frame = w->GetOwnFrame()->m_hWnd;
  StatusCode st = 0;

  // The two rounds go to different lines, 1 and then 0, so the second really moves the text. With
  // the box checked the frame stays and keeps the focus, and without it the frame is hidden.
  for (int keepOpen : {1, 0}) {
    CheckDlgButton(w->m_hWnd, kItemKeepOpen, keepOpen ? BST_CHECKED : BST_UNCHECKED);
    int line = keepOpen ? 1 : 0;
    w->GetResultsList()->SetCurSel(line);
    Press(w, kCmdGoToResult);
    EXPECT_EQ(PaneAPosition(), w->GetResults().GetAt(st, uint16_t(line))->position) << keepOpen;
    EXPECT_EQ(IsWindowVisible(frame) != 0, keepOpen == 1);
    if (keepOpen) {
      HWND focus = GetFocus();
      EXPECT_TRUE(focus == w->m_hWnd || IsChild(w->m_hWnd, focus));
    }
  }
  EXPECT_NE(PaneAPosition(), start);

  // The toggle command flips keep-open; without a selection going to does nothing.
  Command(0);  // nothing
  // The loop ended with the box unchecked, so one toggle has to leave it checked.
  SendMessageA(w->m_hWnd, WM_COMMAND, kCmdToggleKeepOpen, 0);
  EXPECT_EQ(IsDlgButtonChecked(w->m_hWnd, kItemKeepOpen), UINT(BST_CHECKED));
  w->GetResultsList()->SetCurSel(-1);
  uint32_t here = PaneAPosition();
  SendMessageA(w->m_hWnd, WM_COMMAND, kCmdGoToResult, 0);
  EXPECT_EQ(PaneAPosition(), here);
}

TEST_F(SearchWindowTest, ResizingStretchesTheListAndKeepsTheLowerRightButtonsAtTheEdges) {
  Open(25900);
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  // Gives a control's rectangle in the window's client coordinates, so moving or enlarging the
  // frame does not count as a move of the control.
  auto rectOf = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(w->m_hWnd, id), &r);
    MapWindowPoints(nullptr, w->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT client;
  GetClientRect(w->m_hWnd, &client);
  RECT list = rectOf(kItemResults), close = rectOf(kCmdSearchClose), query = rectOf(kItemQuery);
  RECT keep = rectOf(kItemKeepOpen);
  RECT frame;
  GetWindowRect(w->GetOwnFrame()->m_hWnd, &frame);
  SetWindowPos(w->GetOwnFrame()->m_hWnd, nullptr, 0, 0, frame.right - frame.left + 60, frame.bottom - frame.top + 40,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT after;
  GetClientRect(w->m_hWnd, &after);
  int dx = after.right - client.right, dy = after.bottom - client.bottom;
  // The frame was enlarged on the outside, and the checks below count in client pixels. These two
  // make sure that the whole growth reached the client area before anything is compared with it.
  ASSERT_EQ(dx, 60);
  ASSERT_EQ(dy, 40);
  RECT list2 = rectOf(kItemResults), close2 = rectOf(kCmdSearchClose), query2 = rectOf(kItemQuery);
  RECT keep2 = rectOf(kItemKeepOpen);
  EXPECT_EQ(list2.left, list.left);
  EXPECT_EQ(list2.right - list.right, dx);
  EXPECT_EQ(list2.bottom - list.bottom, dy);
  EXPECT_EQ(close2.left - close.left, dx);  // moved, not resized
  EXPECT_EQ(close2.top - close.top, dy);
  EXPECT_EQ(close2.right - close2.left, close.right - close.left);
  EXPECT_EQ(query2.left, query.left);  // upper left stays
  EXPECT_EQ(query2.top, query.top);
  EXPECT_EQ(keep2.left, keep.left);  // lower left: only down
  EXPECT_EQ(keep2.top - keep.top, dy);
}

TEST_F(SearchWindowTest, TheInformationDialogsCloseButtonSitsTenPixelsFromTheEdges) {
  Open(25900);
  LibrarySearchWindow* w = OpenSearch();
  ASSERT_NE(w, nullptr);
  RECT button = {}, client = {};
  std::string shown;
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  // The dialog is modal, so its measurements have to be taken while it is open. The queued
  // function copies them into the variables outside, and the dialog is then closed with Cancel,
  // after which the send below returns.
  AfxTestHook::QueueDialog(kDialogLibraryInfo, IDCANCEL, [&](CWnd* dialog) {
    ::GetClientRect(dialog->m_hWnd, &client);
    ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, IDCANCEL), &button);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    char text[512] = "";
    ::GetDlgItemTextA(dialog->m_hWnd, 1000, text, sizeof text);
    shown = text;
  });
  SendMessageA(w->m_hWnd, WM_COMMAND, kCmdSearchInfo, 0);
  EXPECT_EQ(client.right - button.right, 10);
  EXPECT_EQ(client.bottom - button.bottom, 10);
  EXPECT_EQ(shown, Loaded(kStringLibraryInfo));
}

// --- the picture window ---

TEST(PicturePlacement, OpensNextToTheAnchorInsideTheWorkArea) {
  // Across: the window starts at the anchor's centre, moves to end there if it would pass the
  // right edge, and is kept from going left of the work area. An anchor from 700 to 740 has its
  // centre at 720; 720 + 200 passes 800, so it starts at 520. At 900 wide that would be negative,
  // so it starts at 0.
  const RECT screen = {0, 0, 800, 600};
  struct Case {
    const char* name;
    RECT anchor;
    SIZE size;
    RECT work, parent;
    POINT want;
  } cases[] = {
      {"room right and below", {100, 100, 140, 120}, {200, 150}, screen, screen, {120, 110}},
      {"right edge: left of the centre", {700, 100, 740, 120}, {200, 150}, screen, screen, {520, 110}},
      {"wider than the work area", {700, 100, 740, 120}, {900, 150}, screen, screen, {0, 110}},
      {"work area starting right", {150, 100, 170, 120}, {700, 150}, {100, 0, 800, 600}, screen, {100, 110}},
      {"bottom edge: above the centre", {100, 560, 140, 580}, {200, 150}, screen, screen, {120, 420}},
      {"taller than above: the bottom", {100, 290, 140, 310}, {200, 590}, screen, screen, {120, 10}},
      {"the parent's bottom", {100, 190, 140, 210}, {200, 150}, screen, {0, 0, 800, 300}, {120, 50}},
      {"the parent's bottom, no room above", {100, 90, 140, 110}, {200, 150}, screen, {0, 0, 800, 200},
       {120, 100}},
      {"never above the work area's top", {100, 560, 140, 580}, {200, 700}, {0, 20, 800, 600}, screen, {120, 20}},
  };
  // Down: a window passing the bottom of the work area or of the parent goes above the centre, so
  // 570 becomes 570 - 150 = 420. If there is no room above, it ends at the work area's bottom, 600
  // - 590 = 10, or stays at the centre when only the parent's bottom was passed, as with 100. The
  // work area's top has the last word, which gives 20.
  for (const Case& c : cases) {
    POINT p = PictureDialog::PlaceNearAnchor(c.anchor, c.size, c.work, c.parent);
    EXPECT_EQ(p.x, c.want.x) << c.name;
    EXPECT_EQ(p.y, c.want.y) << c.name;
  }
}

// A picture panel of 120 x 80 that records what it loads and takes the
// keys it is told to.
class FakePicturePanel : public PicturePanelHost {
 public:
  // Static, because the panel is created by the dialog through a maker function and the test has
  // no object to ask beforehand. The test therefore sets and clears these itself.
  static std::string loaded;
  static UINT takes;
  // A static control of fixed size takes the place of a real picture. The dialog arranges itself
  // around the panel, so 120 by 80 enters all the layout numbers in the test.
  BOOL Create(CWnd* parent, int x, int y, DWORD style, UINT id) override {
    return window_.CreateEx(0, "STATIC", "", style, CRect(x, y, x + 120, y + 80), parent, id);
  }
  HWND Handle() const override { return window_.m_hWnd; }
  StatusCode Load(const char* name) override {
    loaded = name;
    return kStatusOk;
  }
  int OnKey(UINT key) override { return key == takes ? 1 : 0; }
  // Has the plain function form that SetPicturePanelMaker takes. The new panel is handed to the
  // caller, and nothing in this class keeps track of it.
  static PicturePanelHost* Make() { return new FakePicturePanel(); }

 private:
  CWnd window_;
};
std::string FakePicturePanel::loaded;
UINT FakePicturePanel::takes = 0;

TEST_F(TextWindowTest, ThePictureWindowHostsThePanelAndACharacterItTakesMovesTheFocusToClose) {
  SetPicturePanelMaker(&FakePicturePanel::Make);
  FakePicturePanel::loaded.clear();
  FakePicturePanel::takes = '+';
  ShowWindow(parent_.m_hWnd, SW_SHOW);
  // Made on the heap because it deletes itself when its window is destroyed. The last four numbers
  // are the link's rectangle, whose centre is (120, 110).
  PictureDialog* dialog = new PictureDialog(kDialogPicture, &parent_, "f1120p1.bmp", nullptr, 100, 100, 140, 120);
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dialog->CreateModeless(&holder, &parent_));
  EXPECT_EQ(PictureDialog::Served(), dialog);
  EXPECT_EQ(FakePicturePanel::loaded, "f1120p1.bmp");

  HWND panel = dialog->GetPanel()->Handle();
  // Close is the bitmap button 25710 on style table 25854, id 2.
  HWND close = dialog->GetCloseButton();
  ASSERT_NE(nullptr, close);
  EXPECT_EQ(IDCANCEL, GetDlgCtrlID(close));
  // The lowest four bits of a button's style hold its type, so the others are masked off before
  // the comparison.
  EXPECT_EQ(LONG(BS_OWNERDRAW), GetWindowLongA(close, GWL_STYLE) & 0xF);
  auto* face = dynamic_cast<ButtonElement*>(CWnd::FromHandlePermanent(close));
  ASSERT_NE(nullptr, face);
  EXPECT_EQ(25710, face->GetKey().GetBitmapId());
  EXPECT_EQ(25854, face->GetKey().GetStyleId());
  EXPECT_GT(face->FaceSize().cx, 0) << "the faces are in the program's resources";
  RECT p, b, client, window;
  GetWindowRect(panel, &p);
  GetWindowRect(dialog->GetCloseButton(), &b);
  MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&p), 2);
  MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&b), 2);
  EXPECT_EQ(p.left, 22);
  EXPECT_EQ(p.top, 22);
  EXPECT_EQ(b.left, p.right + 7);  // Close right of the panel, level with its top
  EXPECT_EQ(b.top, p.top);
  GetClientRect(dialog->m_hWnd, &client);
  // The panel ends at 22 + 120 = 142 across and 22 + 80 = 102 down. The client area is then 14 +
  // 142 + 7 + 8 = 171 plus the width of Close across, and 35 + 102 + 8 = 145 down.
  EXPECT_EQ(client.right, 2 * 7 + p.right + 7 + (b.right - b.left) + 8);
  EXPECT_EQ(client.bottom, 5 * 7 + p.bottom + 8);
  GetWindowRect(dialog->m_hWnd, &window);
  EXPECT_EQ(window.left, 120);  // at the link's centre
  EXPECT_EQ(window.top, 110);

  SetFocus(panel);
  MSG taken = {panel, WM_CHAR, '+', 0, 0, {0, 0}};
  // Runs the message filter hooks as a dialog's own message loop does, and a non-zero result means
  // the message was used up. The panel takes '+', so the focus moves to Close; 'x' is passed on
  // and leaves the focus where it was.
  EXPECT_NE(CallMsgFilterA(&taken, MSGF_DIALOGBOX), 0);
  EXPECT_EQ(GetFocus(), dialog->GetCloseButton());
  SetFocus(panel);
  MSG passed = {panel, WM_CHAR, 'x', 0, 0, {0, 0}};
  EXPECT_EQ(CallMsgFilterA(&passed, MSGF_DIALOGBOX), 0);
  EXPECT_EQ(GetFocus(), panel);
  // The same value as a key press instead of a character must pass through, so the filter has to
  // look at the message and not just at its wParam.
  MSG key = {panel, WM_KEYDOWN, '+', 0, 0, {0, 0}};
  EXPECT_EQ(CallMsgFilterA(&key, MSGF_DIALOGBOX), 0);

  dialog->DestroyWindow();  // deletes itself
  EXPECT_EQ(PictureDialog::Served(), nullptr);
  // The holder was filled by CreateModeless. It has to be null again once the dialog has deleted
  // itself, or its owner would keep a stale pointer.
  EXPECT_EQ(holder, nullptr);
  SetPicturePanelMaker(nullptr);
}

// --- the popup of a library text ---

// A factory whose text panes record what they are asked.
class PopupFactory : public LibraryFactory {
 public:
  // The pane made last, borrowed so that a test can reach its recording view. It changes with the
  // next popup.
  FakePane<LibraryMarkedTextWindow>* last = nullptr;
  LibraryTextWindow* CreatePane(StatusCode* status, uint16_t) override {
    *status = kStatusOk;
    last = new FakePane<LibraryMarkedTextWindow>(1);
    return last;
  }
};

class PopupTest : public ViewWindowTest {
 protected:
  // Without a target it makes a plain popup with no text, and with one the kind that goes to that
  // place. The object deletes itself with its window, so the pointer is not to be deleted by a
  // test.
  LibraryPopupDialog* Make(const ReferenceItem* target) {
    ShowWindow(parent_.m_hWnd, SW_SHOW);
    popup_ = target ? new ReferencePopupDialog(&parent_, source_, &popups_, *target, RECT{60, 60, 80, 70})
                    : new LibraryPopupDialog(&parent_, source_, &popups_, nullptr, 60, 60, 80, 70, RGB(255, 255, 0));
    BaseDialog* holder = nullptr;
    EXPECT_TRUE(popup_->CreateModeless(&holder, &parent_));
    return popup_;
  }
  void TearDown() override {
    // A popup that has ended still has its window and can be asked for its end code, so it is
    // destroyed here. This comes before the base TearDown removes the source and the parent it was
    // made with.
    if (popup_ && popup_->m_hWnd) popup_->DestroyWindow();  // deletes itself
    popup_ = nullptr;
    ViewWindowTest::TearDown();
  }
  // Sent to the popup and not to the control under the point, because the popup holds the capture
  // and gets all mouse input. Coordinates are relative to its client area, so negative ones lie
  // outside.
  void Click(UINT message, int x, int y) { SendMessageA(popup_->m_hWnd, message, MK_LBUTTON, MAKELPARAM(x, y)); }
  POINT CloseCentre() {
    RECT r;
    GetWindowRect(GetDlgItem(popup_->m_hWnd, IDCANCEL), &r);
    MapWindowPoints(nullptr, popup_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  PopupFactory popups_;
  LibraryPopupDialog* popup_ = nullptr;
};

TEST_F(PopupTest, TheTextSizesThePopupAndClicksGoToTheText) {
  LibraryPopupDialog* p = Make(nullptr);
  ASSERT_NE(p->GetContent(), nullptr);
  EXPECT_EQ(GetCapture(), p->m_hWnd);
  RECT content;
  GetWindowRect(p->GetContent()->m_hWnd, &content);
  MapWindowPoints(nullptr, p->m_hWnd, reinterpret_cast<POINT*>(&content), 2);
  const int b = LibraryPopupDialog::kBorder;
  EXPECT_EQ(content.left, b + 15);
  EXPECT_EQ(content.top, b + 10);
  EXPECT_EQ(content.right - content.left, 40);  // the text's extent
  EXPECT_EQ(content.bottom - content.top, 20);
  RECT client;
  GetClientRect(p->m_hWnd, &client);
  // The text starts 15 inside the border and is 40 wide, which leaves 10 between it and the right
  // border. Close sits 10 below the text in the same way, as the text ends at b + 30 and the
  // button starts at b + 40.
  EXPECT_EQ(client.right, 40 + b + 25 + b);
  RECT close;
  GetWindowRect(GetDlgItem(p->m_hWnd, IDCANCEL), &close);
  MapWindowPoints(nullptr, p->m_hWnd, reinterpret_cast<POINT*>(&close), 2);
  EXPECT_EQ(close.top, 20 + b + 20);  // under the text

  // A click on the text reaches the text window in its own coordinates.
  RecordingView* view = popups_.last->fake;
  ASSERT_NE(view, nullptr);
  // Creating the popup has already made calls on the view, so the log is emptied before the click.
  view->calls.clear();
  // In the text pane's own coordinates this is (20, 5), which the recording view treats as text
  // without a link. A popup that passed on its own coordinates would give other numbers.
  Click(WM_LBUTTONDOWN, content.left + 20, content.top + 5);  // over text, not a link
  EXPECT_NE(std::find(view->calls.begin(), view->calls.end(), "ButtonDown"), view->calls.end());
  EXPECT_EQ(p->GetEndCode(), 0);

  // Outside the popup it ends with 2.
  Click(WM_LBUTTONDOWN, -40, -40);
  EXPECT_EQ(p->GetEndCode(), IDCANCEL);
  EXPECT_NE(GetCapture(), p->m_hWnd);
}

TEST_F(PopupTest, CloseEndsItOnlyWhenReleasedOverIt) {
  LibraryPopupDialog* p = Make(nullptr);
  POINT c = CloseCentre();
  Click(WM_LBUTTONDOWN, c.x, c.y);
  // The popup has the capture, so the button never sees the mouse itself and the popup has to set
  // its pushed look. A release elsewhere must clear that look again without ending the popup.
  EXPECT_NE(SendDlgItemMessageA(p->m_hWnd, IDCANCEL, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  Click(WM_LBUTTONUP, -40, -40);
  EXPECT_EQ(p->GetEndCode(), 0);
  EXPECT_TRUE(IsWindowVisible(p->m_hWnd));
  EXPECT_EQ(SendDlgItemMessageA(p->m_hWnd, IDCANCEL, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  Click(WM_LBUTTONDOWN, c.x, c.y);
  Click(WM_LBUTTONUP, c.x, c.y);
  EXPECT_EQ(p->GetEndCode(), IDCANCEL);
}

TEST_F(PopupTest, ALinkFollowedInsideEndsThePopupAndGoesToItsParent) {
  LibraryPopupDialog* p = Make(nullptr);
  Notify::answer = 1;
  Notify::received = 0;
  // 1234 is no real entry but a value to recognise, so nothing on the way may read through it. The
  // parent's answer of 1 has to come back unchanged, which tells the sender that the entry was
  // taken.
  LRESULT answer = SendMessageA(p->m_hWnd, kMsgFollowLink, 0, 1234);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(Notify::received, 1);
  EXPECT_EQ(reinterpret_cast<LPARAM>(Notify::last), 1234);
  EXPECT_EQ(p->GetEndCode(), IDCANCEL);
  Notify::answer = 0;
}

TEST_F(PopupTest, TheReferencePopupShowsThePlaceWithTheLibraryWindowsMarks) {
  ReferenceItem place;
  place.position = 77;
  // Without a library window the text keeps its own marks.
  Make(&place);
  auto* text = dynamic_cast<LibraryMarkedTextWindow*>(popup_->GetContent());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetMarkFlag(), 1);
  ASSERT_NE(popups_.last->fake, nullptr);
  EXPECT_NE(std::find(popups_.last->fake->calls.begin(), popups_.last->fake->calls.end(), "GoToReference 77"),
            popups_.last->fake->calls.end());
  // The first popup is destroyed before the library window opens, so that the second is made
  // afresh and can take its marks from that window.
  popup_->DestroyWindow();
  popup_ = nullptr;

  Open(25900);
  window_->GoToStart(1);
  Command(kCmdMarks);  // marks off in the library window
  Make(&place);
  text = dynamic_cast<LibraryMarkedTextWindow*>(popup_->GetContent());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetMarkFlag(), 0);
}

TEST_F(PopupTest, TheLibrarysOwnLinksOpenThePopupAndThePictureWindow) {
  Open(25900);
  window_->GoToStart(1);
  RecordingLinks items;
  // Replaces `items` as the registered host but passes tool items on to it. Popups and pictures
  // are handled by the real dialogs, so `items` may end up with a single call.
  LibraryDialogLinks links(&items);
  SetLibraryLinkHost(&links);
  SetPicturePanelMaker(&FakePicturePanel::Make);
  FakePicturePanel::loaded.clear();
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  // Sends a text link as a pane would, and deletes the entry when the window answers 0 and so has
  // not taken it.
  auto follow = [&](const char* text) {
    ResultEntry* entry = new ResultEntry();
    entry->kind = ResultEntry::kText;
    entry->text.AssignText(text);
    LRESULT answer = SendMessageA(window_->m_hWnd, kMsgFollowLink, 0, reinterpret_cast<LPARAM>(entry));
    if (answer == 0) delete entry;
    return answer;
  };

  bool popupShown = false;
  // Queued before the link is followed, since the popup opens inside that call. The check runs
  // while the popup is up, and the queued Cancel then lets the call return.
  AfxTestHook::QueueDialog(kDialogLibraryPopup, IDCANCEL, [&](CWnd* dialog) {
    auto* popup = dynamic_cast<LibraryPopupDialog*>(dialog);
    popupShown = popup && popup->GetContent() && popup->GetContent()->GetView();
  });
  follow("*home]");
  EXPECT_TRUE(popupShown);

  bool pictureShown = false;
  AfxTestHook::QueueDialog(kDialogPicture, IDCANCEL, [&](CWnd*) { pictureShown = true; });
  follow("f1120p1.bmp");
  EXPECT_TRUE(pictureShown);
  EXPECT_EQ(FakePicturePanel::loaded, "f1120p1.bmp");

  follow("COGS@Worksheets.wks");  // the tool window's item goes to its host
  ASSERT_EQ(items.calls.size(), 1u);
  EXPECT_EQ(items.calls[0], "add COGS Worksheets");
  // Both slots are emptied while the objects are still alive, so no later test can reach a host or
  // a maker set up here.
  SetLibraryLinkHost(nullptr);
  SetPicturePanelMaker(nullptr);
}

// --- printing what a library window shows ---

// A letter page at 96 dots per inch in memory stands in for the printer.
class PageJob : public LibraryPrintJob {
 public:
  PageJob(LibraryTextWindow* header, LibraryTextWindow* main, CDC* dc) : LibraryPrintJob(header, main) {
    SetJobDC(dc, false);
  }
  // The printing steps are replaced by answers of 1, which GDI's own calls would count as success,
  // so no printer is needed. Pages and aborts are counted, and the drawing itself goes to the
  // memory DC.
  int DoStartDoc(HDC, const DOCINFOA&) override { return 1; }
  int DoStartPage(HDC) override { return ++pages, 1; }
  int DoEndPage(HDC) override { return 1; }
  int DoEndDoc(HDC) override { return 1; }
  int DoAbortDoc(HDC) override { return ++aborts, 1; }
  int pages = 0, aborts = 0;
};

class PrintTest : public ViewWindowTest {
 protected:
  // Gives the job a page of 816 by 1056 pixels, which is 8.5 by 11 inches at 96 dots per inch.
  // Rows run from the top, so Ink can take y directly as the row number.
  void SetUp() override {
    ViewWindowTest::SetUp();
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    dc_.Attach(CreateCompatibleDC(nullptr));
    old_ = SelectObject(dc_.GetSafeHdc(), bitmap_);
  }
  void TearDown() override {
    // The page bitmap is taken out of the DC before either is deleted, and the window and source
    // follow in the base class.
    SelectObject(dc_.GetSafeHdc(), old_);
    dc_.DeleteDC();
    DeleteObject(bitmap_);
    ViewWindowTest::TearDown();
  }
  // Ink counts whatever is not white, so the page has to be filled before each print; otherwise
  // ink from an earlier job would be measured too.
  void Clear() {
    RECT all = {0, 0, kWidth, kHeight};
    FillRect(dc_.GetSafeHdc(), &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  // The rows and columns with ink: {top, left, bottom, right}, or all -1.
  RECT Ink() {
    // Unlike an ordinary RECT, this one holds the last inked row and column themselves, so a
    // single pixel gives top equal to bottom. The fourth byte of a pixel carries no colour and is
    // masked off. A top of -1 means an empty page.
    RECT r = {-1, -1, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((bits_[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF) {
          if (r.top < 0) r.top = y;
          r.bottom = y;
          if (r.left < 0 || x < r.left) r.left = x;
          if (x > r.right) r.right = x;
        }
    return r;
  }
  static const int kWidth = 816, kHeight = 1056;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  CDC dc_;
};

TEST_F(PrintTest, OnePageWithTheHeaderAboveTheMainTextInsideTheMargins) {
  Open(25900);
  ASSERT_EQ(window_->GoToStart(1), kStatusOk);
  LibraryTextWindow* header = window_->GetPane(kPaneB);
  LibraryTextWindow* main = window_->GetPane(kPaneA);

  Clear();
  // The main text is printed alone first, to have a measure for the page with both parts. Margins
  // are a quarter of an inch, which is 24 pixels at 96 dots per inch.
  PageJob alone(nullptr, main, &dc_);
  ASSERT_EQ(alone.Print("Instructions", nullptr), kStatusOk);
  EXPECT_EQ(alone.pages, 1);
  RECT mainInk = Ink();
  ASSERT_GE(mainInk.top, 0) << "the main text printed nothing";
  EXPECT_EQ(alone.GetMargins().cx, GetDeviceCaps(dc_.GetSafeHdc(), LOGPIXELSX) / 4);
  int mx = alone.GetMargins().cx, my = alone.GetMargins().cy;
  EXPECT_GE(mainInk.left, mx);
  EXPECT_GE(mainInk.top, my);
  EXPECT_LE(mainInk.right, kWidth - mx);
  EXPECT_LE(mainInk.bottom, kHeight - my);

  Clear();
  PageJob both(header, main, &dc_);
  ASSERT_EQ(both.Print("Instructions", nullptr), kStatusOk);
  EXPECT_EQ(both.pages, 1);
  RECT bothInk = Ink();
  EXPECT_GE(bothInk.top, my);
  // The header's text comes first; the main text moves down below it.
  EXPECT_GT(bothInk.bottom, mainInk.bottom);
  Clear();
  PageJob headerOnly(header, nullptr, &dc_);
  ASSERT_EQ(headerOnly.Print("Instructions", nullptr), kStatusOk);
  RECT headerInk = Ink();
  ASSERT_GE(headerInk.top, 0);
  EXPECT_LT(headerInk.bottom, bothInk.bottom);
  // What the header adds to the height of the combined page must be at least the header's own
  // height. If it were less, the two texts would overlap.
  EXPECT_LE(headerInk.bottom - headerInk.top, bothInk.bottom - bothInk.top - (mainInk.bottom - mainInk.top));
}

TEST_F(PrintTest, APaneWithoutAViewPrintsNothing) {
  FakePane<LibraryTextWindow> empty(1);  // never given a session
  RECT r = {0, 0, 100, 40};
  ASSERT_TRUE(empty.CreatePane(WS_VISIBLE, r, &parent_, 1003));
  Clear();
  PageJob job(nullptr, &empty, &dc_);
  EXPECT_NE(job.Print("Instructions", nullptr), kStatusOk);
  EXPECT_EQ(job.pages, 0);
  // The failure has to be found before a page is started, and the job must then be aborted once,
  // so that no empty sheet comes out.
  EXPECT_EQ(job.aborts, 1);
  EXPECT_EQ(Ink().top, -1);
}

// Adds nothing to its base, but gives the test below a suite name of its own by which it can be
// picked or left out.
class Screenshot : public ViewWindowTest {};

TEST_F(Screenshot, HoldsALibraryWindowWithMarkedHits) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  // Without both variables the test skips itself, so an ordinary run never reaches the waiting
  // loop at the end.
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  SetWindowPos(parent_.m_hWnd, nullptr, 40, 30, 660, 480, SWP_NOZORDER);
  SetWindowTextA(parent_.m_hWnd, "Library");
  ShowWindow(parent_.m_hWnd, SW_SHOW);
  TextString message;
  // Searched before the window exists. The check on the hit count further down shows that a window
  // opened later still picks up the hits for its first text.
  ASSERT_EQ(source_->Search(message, "income", 0, 0, nullptr), kStatusOk);
  StatusCode status = 0;
  // Does by hand what Open does, because the window has to fill the parent's client area here and
  // not the fixed 400 by 300.
  window_ = dynamic_cast<LibraryViewWindow*>(factory_.CreateLibraryWindow(&status, &slot_, &parent_, source_, 25900));
  ASSERT_NE(window_, nullptr);
  RECT client;
  GetClientRect(parent_.m_hWnd, &client);
  ASSERT_TRUE(window_->CreateLibrary(client, 1));
  ASSERT_EQ(window_->GoToStart(1), kStatusOk);
  EXPECT_GT(window_->GetPane(kPaneA)->GetView()->GetHitCount(), 0);
  // The search window beside it, with the results of a search.
  SendMessageA(window_->m_hWnd, WM_COMMAND, kCmdLibrarySearch, 0);
  LibrarySearchWindow* search = window_->GetSearchCommand()->GetWindow();
  ASSERT_NE(search, nullptr);
  SetDlgItemTextA(search->m_hWnd, kItemQuery, "dividends");
  SendMessageA(search->m_hWnd, WM_COMMAND, kItemSearch, 0);
  SetWindowPos(search->GetOwnFrame()->m_hWnd, nullptr, 420, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Both windows are painted at once, before the file below says that they are ready.
  UpdateWindow(parent_.m_hWnd);
  UpdateWindow(search->GetOwnFrame()->m_hWnd);
  // The file's mere existence is the signal, so nothing is written to it and the handle is closed
  // straight away.
  HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  MSG msg;
  // Keeps handling messages so that the windows can repaint while they are on show, and looks for
  // the other file about every 50 ms. The loop has no time limit of its own and ends when that
  // file appears.
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (GetFileAttributesA(done) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
}

}  // namespace
