// The tooltip window on a hand-driven clock: hover delay, restarts and
// cancels, the 50-pixel square, the next tool at once, one-shot records,
// replacement, pruning, ShowNow, placement against the work area, sizes.
#include "ui/TipWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/Afx.h"
#include "ui/BaseDialog.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

class TipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(100, 100, 600, 500), nullptr, 0));
    ASSERT_TRUE(toolA.CreateEx(0, "BUTTON", "A", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), &host, 11));
    ASSERT_TRUE(toolB.CreateEx(0, "BUTTON", "B", WS_CHILD | WS_VISIBLE, CRect(10, 100, 110, 130), &host, 12));
    ::SetActiveWindow(host.m_hWnd);
    tip = std::make_unique<TipWindow>(&host);
    ASSERT_NE(tip->m_hWnd, nullptr);
  }
  void TearDown() override {
    tip.reset();
    host.DestroyWindow();
  }
  TipRecord* Record(CWnd& tool, const char* text, uint16_t flags = kTipWrap, uint16_t delay = 500) {
    TipRecord* r = new TipRecord;
    r->toolWindow = tool.m_hWnd;
    r->controlId = int16_t(tool.GetDlgCtrlID());
    r->customText = new TextString;
    r->customText->AssignText(text);
    r->flags = flags;
    r->delay = delay;
    ::GetClientRect(tool.m_hWnd, &r->area);
    tip->AddRecord(r);
    return r;
  }
  void Move(CWnd& window, int x, int y) { Relay(window, WM_MOUSEMOVE, MAKELPARAM(x, y)); }
  void Relay(CWnd& window, UINT message, LPARAM lParam = 0) {
    MSG msg = {window.m_hWnd, message, 0, lParam, 0, {0, 0}};
    EXPECT_TRUE(TipWindow::RelayIfOwned(host.m_hWnd, tip.get(), &msg));
  }
  // The cursor on screen at a point of the window.
  void PutCursor(CWnd& window, int x, int y) {
    POINT p = {x, y};
    ::ClientToScreen(window.m_hWnd, &p);
    env.cursor = p;
  }
  void Hover(CWnd& window, int x, int y) {
    PutCursor(window, x, y);
    Move(window, x, y);
  }
  void Tick(uint32_t ms) {
    env.now += ms;
    tip->Poll();
  }

  FakeTipEnvironment env;
  CWnd host, toolA, toolB;
  std::unique_ptr<TipWindow> tip;
};

// A script of relayed messages and timer steps, with what must be shown after each.
struct Step {
  enum Kind { kMove, kKey, kClick, kTick } kind;
  int tool;        // 0 A, 1 B, 2 the host itself
  int x, y;        // move: client point; tick: milliseconds
  const char* shown;  // expected shown text after the step, null: none
};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(TipTest, HoverScripts) {
  const Script scripts[] = {
      {"shows after the delay has passed",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 500, 0, nullptr},
        {Step::kTick, 0, 1, 0, "tip A"}}},
      {"every move restarts the wait",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 400, 0, nullptr},
        {Step::kMove, 0, 21, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 400, 0, nullptr},
        {Step::kTick, 0, 101, 0, "tip A"}}},
      {"a key before the delay cancels",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kKey, 0, 0, 0, nullptr},
        {Step::kTick, 0, 600, 0, nullptr}}},
      {"a click before the delay cancels",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kClick, 0, 0, 0, nullptr},
        {Step::kTick, 0, 600, 0, nullptr}}},
      {"a move within 49 pixels keeps the tip",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 501, 0, "tip A"},
        {Step::kMove, 0, 69, 10, "tip A"}, {Step::kTick, 0, 50, 0, "tip A"}}},
      {"50 pixels away hides it, the next tool's comes at once",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 501, 0, "tip A"},
        {Step::kMove, 1, 20, 10, "tip A"}, {Step::kTick, 0, 1, 0, nullptr}, {Step::kTick, 0, 1, 0, "tip B"}}},
      {"a click on a shown tip hides it",
       {{Step::kMove, 0, 20, 10, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 501, 0, "tip A"},
        {Step::kClick, 0, 0, 0, nullptr}}},
      {"the host's own area has no tool",
       {{Step::kMove, 2, 300, 300, nullptr}, {Step::kTick, 0, 0, 0, nullptr}, {Step::kTick, 0, 900, 0, nullptr}}},
  };
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    tip->RemoveRecords(toolA.m_hWnd, -1);
    tip->RemoveRecords(toolB.m_hWnd, -1);
    Record(toolA, "tip A");
    Record(toolB, "tip B");
    int index = 0;
    for (const Step& step : script.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      CWnd& window = step.tool == 0 ? toolA : step.tool == 1 ? toolB : host;
      switch (step.kind) {
        case Step::kMove: Hover(window, step.x, step.y); break;
        case Step::kKey: Relay(window, WM_KEYDOWN, 0); break;
        case Step::kClick: Relay(window, WM_LBUTTONDOWN, 0); break;
        case Step::kTick: Tick(uint32_t(step.x)); break;
      }
      if (step.shown == nullptr) {
        EXPECT_EQ(tip->IsShowing(), 0) << (tip->ShownText() ? tip->ShownText() : "");
      } else {
        ASSERT_EQ(tip->IsShowing(), 1);
        EXPECT_STREQ(tip->ShownText(), step.shown);
        EXPECT_TRUE(tip->IsWindowVisible());
      }
    }
    tip->Hide(true);
  }
}

TEST_F(TipTest, OnlyTheOwnersMessagesOfTheRelayedKindsAreRelayed) {
  CWnd other, owned, ownedChild, ownedTwice;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  // A tool frame the host owns, a window inside it, and one it owns in turn.
  ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_OVERLAPPED, CRect(0, 0, 50, 50), &host, 0));
  ASSERT_TRUE(ownedChild.CreateEx(0, "BUTTON", "C", WS_CHILD, CRect(0, 0, 10, 10), &owned, 13));
  ASSERT_TRUE(ownedTwice.CreateEx(0, nullptr, "twice", WS_POPUP, CRect(0, 0, 10, 10), &ownedChild, 0));
  struct Case {
    HWND window;
    UINT message;
    bool relayed;
  } cases[] = {
      {toolA.m_hWnd, WM_MOUSEMOVE, true}, {toolA.m_hWnd, 0x209, true}, {host.m_hWnd, WM_KEYDOWN, true},
      {toolA.m_hWnd, 0x108, true},        {toolA.m_hWnd, WM_NCMOUSEMOVE, true},
      {toolA.m_hWnd, WM_PAINT, false},    {toolA.m_hWnd, 0x20A, false}, {toolA.m_hWnd, 0x109, false},
      {other.m_hWnd, WM_MOUSEMOVE, false},
      {owned.m_hWnd, WM_MOUSEMOVE, true}, {ownedChild.m_hWnd, WM_LBUTTONDOWN, true},
      {ownedTwice.m_hWnd, WM_MOUSEMOVE, true}, {tip->m_hWnd, WM_MOUSEMOVE, false},
  };
  for (const Case& c : cases) {
    MSG msg = {c.window, c.message, 0, 0, 0, {0, 0}};
    EXPECT_EQ(TipWindow::RelayIfOwned(host.m_hWnd, tip.get(), &msg), c.relayed) << std::hex << c.message;
  }
  MSG msg = {toolA.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(TipWindow::RelayIfOwned(nullptr, tip.get(), &msg));
  EXPECT_FALSE(TipWindow::RelayIfOwned(host.m_hWnd, nullptr, &msg));
  ownedTwice.DestroyWindow();
  owned.DestroyWindow();
  other.DestroyWindow();
}

TEST_F(TipTest, OneShotRecordGoesWhenHidden) {
  Record(toolA, "once", kTipWrap | kTipOneShot);
  Hover(toolA, 20, 10);
  Tick(0);
  Tick(501);
  ASSERT_EQ(tip->IsShowing(), 1);
  Relay(toolA, WM_KEYDOWN);
  EXPECT_EQ(tip->IsShowing(), 0);
  EXPECT_TRUE(tip->Records().empty());
}

TEST_F(TipTest, SameToolAndIdReplacesTextFlagsAndDelay) {
  Record(toolA, "first", kTipWrap, 500);
  Record(toolA, "second", kTipFixedFont, 900);
  ASSERT_EQ(tip->Records().size(), 1u);
  const TipRecord* r = tip->Records()[0];
  EXPECT_STREQ(r->customText->Text(), "second");
  EXPECT_EQ(r->flags, kTipFixedFont);
  EXPECT_EQ(r->delay, 900);
}

TEST_F(TipTest, RecordOfADestroyedToolIsDroppedAtTheNextAdd) {
  CWnd gone;
  ASSERT_TRUE(gone.CreateEx(0, "BUTTON", "C", WS_CHILD, CRect(0, 0, 5, 5), &host, 13));
  Record(gone, "gone");
  gone.DestroyWindow();
  EXPECT_EQ(tip->Records().size(), 1u);
  Record(toolA, "kept");
  ASSERT_EQ(tip->Records().size(), 1u);
  EXPECT_EQ(tip->Records()[0]->toolWindow, toolA.m_hWnd);
}

TEST_F(TipTest, ShowNowHoldsAgainstInputForOneAndAHalfSeconds) {
  Record(toolA, "now");
  ASSERT_EQ(tip->ShowNow(toolA.m_hWnd, 11), 1);
  CRect wr;
  toolA.GetWindowRect(&wr);
  EXPECT_EQ(tip->ShownPosition().x, wr.left + wr.Width() / 2);
  EXPECT_EQ(tip->ShownPosition().y, wr.bottom);
  Relay(toolA, WM_KEYDOWN);
  Move(toolB, 5, 5);
  Tick(1);
  env.now += 1400;
  Relay(toolA, WM_LBUTTONDOWN);
  EXPECT_EQ(tip->IsShowing(), 1);
  env.now += 100;
  Relay(toolA, WM_KEYDOWN);
  EXPECT_EQ(tip->IsShowing(), 0);
  EXPECT_EQ(tip->ShowNow(toolB.m_hWnd, 12), 0);  // no record
}

TEST_F(TipTest, PlacementKeepsTheTipOnTheWorkArea) {
  Record(toolA, "placed");
  CRect wr;
  toolA.GetWindowRect(&wr);
  struct Case {
    const char* name;
    RECT work;
    POINT at;      // shown point
    bool above;    // put above the tool
    bool atRight;  // ends at the work area's right edge
  } cases[] = {
      {"room below", {0, 0, 1024, 768}, {wr.left + 5, wr.bottom}, false, false},
      {"near the bottom", {0, 0, 1024, wr.bottom + 5}, {wr.left + 5, wr.bottom}, true, false},
      {"near the right edge", {0, 0, wr.left + 30, 768}, {wr.left + 5, wr.bottom}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.work = c.work;
    ASSERT_EQ(tip->ShowTip(tip->Records()[0], &c.at), 1);
    CRect tr;
    tip->GetWindowRect(&tr);
    EXPECT_EQ(tip->ShownPosition().x, c.at.x);
    if (c.above) {
      EXPECT_EQ(tr.bottom, wr.top);
      EXPECT_EQ(tr.left, wr.left);
    } else {
      EXPECT_EQ(tr.top, c.at.y);
    }
    if (c.atRight) {
      EXPECT_EQ(tr.right, c.work.right);
    } else if (!c.above) {
      EXPECT_EQ(tr.left, c.at.x);
    }
    tip->Hide(true);
  }
}

TEST_F(TipTest, ShownBelowTheCursorByItsHeight) {
  Record(toolA, "cursor");
  Hover(toolA, 20, 10);
  Tick(0);
  Tick(501);
  ASSERT_EQ(tip->IsShowing(), 1);
  EXPECT_EQ(tip->ShownPosition().x, env.cursor.x);
  EXPECT_EQ(tip->ShownPosition().y, env.cursor.y + env.cursorHeight);
  tip->Hide(true);
  // A cursor that has left the tool by the time the delay passed shows nothing.
  Hover(toolA, 20, 10);
  Tick(0);
  PutCursor(toolB, 5, 5);
  Tick(501);
  EXPECT_EQ(tip->IsShowing(), 0);
}

TEST_F(TipTest, SizesFollowTheTextAndTheWrapFlag) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, TipWindow::VariableFont());
  auto extent = [&](const char* text) {
    SIZE s;
    ::GetTextExtentPoint32A(dc, text, int(strlen(text)), &s);
    return s;
  };
  const char* shortText = "Open";
  const char* longText = "Recalculates every form of the return, then checks each amount";
  SIZE shortSize = extent(shortText);
  SIZE longSize = extent(longText);
  RECT wrapped = {0, 0, 150, 0};
  ::DrawTextA(dc, longText, -1, &wrapped, DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ASSERT_LT(shortSize.cx, 151);
  ASSERT_GT(longSize.cx, 150);

  struct Case {
    const char* name;
    const char* text;
    uint16_t flags;
    SIZE want;
    bool wrapKept;
  } cases[] = {
      {"short text, one line", shortText, kTipWrap, {shortSize.cx + 8, shortSize.cy + 4}, false},
      {"long text wraps at 150", longText, kTipWrap,
       {wrapped.right - wrapped.left + 8, wrapped.bottom - wrapped.top + 4}, true},
      {"long text without the wrap flag stays on one line", longText, 0, {longSize.cx + 8, longSize.cy + 4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TipRecord* r = Record(toolA, c.text, c.flags);
    POINT at = {200, 200};
    ASSERT_EQ(tip->ShowTip(r, &at), 1);
    CRect tr;
    tip->GetWindowRect(&tr);
    EXPECT_EQ(tr.Width(), c.want.cx);
    EXPECT_EQ(tr.Height(), c.want.cy);
    EXPECT_EQ((r->flags & kTipWrap) != 0, c.wrapKept);
    tip->RemoveRecords(toolA.m_hWnd, -1);
  }
}

TEST_F(TipTest, ToolThatRemovesItsRecordWhenAskedShowsNothing) {
  class Refusing : public CWnd {
   public:
    TipWindow* tip = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kMsgTipShowing) tip->RemoveRecords(m_hWnd, int16_t(wParam));
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } refusing;
  refusing.tip = tip.get();
  ASSERT_TRUE(refusing.CreateEx(0, nullptr, "r", WS_CHILD | WS_VISIBLE, CRect(200, 10, 260, 40), &host, 14));
  TipRecord* r = Record(refusing, "never");
  POINT at = {0, 0};
  EXPECT_EQ(tip->ShowTip(r, &at), 0);
  EXPECT_EQ(tip->IsShowing(), 0);
  refusing.DestroyWindow();
}

// AddTip finds a dialog host and hands it the record; string tips load their text.
class TipDialog : public BaseDialog {
 public:
  TipDialog() : BaseDialog(IDD_UI_PLAIN) {}
};

TEST(TipHost, AddTipReachesTheDialogsTipWindow) {
  FakeTipEnvironment env;
  RecordingHost shell;
  TipDialog* dlg = new TipDialog;
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dlg->CreateModeless(&holder, nullptr));
  ASSERT_NE(dlg->GetTipWindow(), nullptr);
  EXPECT_EQ(shell.tipOwner, dlg->m_hWnd);
  HWND check = ::GetDlgItem(dlg->m_hWnd, IDC_UI_CHECK);
  EXPECT_EQ(TipWindow::FindHost(check), dlg->m_hWnd);
  TipWindow::AddTip(check, IDS_UI_TIP, nullptr, -1, kTipWrap, nullptr, 500);
  TipWindow::AddTip(check, -1, nullptr, -1, 0, NewText("custom"), 300);
  const std::vector<TipRecord*>& records = dlg->GetTipWindow()->Records();
  ASSERT_EQ(records.size(), 1u);  // the second replaced the first
  EXPECT_EQ(records[0]->controlId, IDC_UI_CHECK);
  EXPECT_EQ(records[0]->delay, 300);
  TipWindow::RemoveTip(check, -1);
  EXPECT_TRUE(records.empty());
  TipWindow::AddTip(check, IDS_UI_TIP, nullptr, -1, kTipWrap, nullptr, 500);
  TipWindow::ShowTipNow(check, IDC_UI_CHECK);
  EXPECT_STREQ(dlg->GetTipWindow()->ShownText(), "Opens the selected return");
  // The shown text is the tip window's text too, for readers outside.
  char shown[64] = "";
  ::GetWindowTextA(dlg->GetTipWindow()->m_hWnd, shown, sizeof shown);
  EXPECT_STREQ(shown, "Opens the selected return");
  // A tool without a host takes nothing (and frees the custom text).
  CWnd lone;
  ASSERT_TRUE(lone.CreateEx(0, nullptr, "lone", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
  TipWindow::AddTip(lone.m_hWnd, -1, nullptr, 1, 0, NewText("lost"), 500);
  lone.DestroyWindow();
  dlg->DestroyWindow();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(shell.tipOwner, nullptr);
}

}  // namespace
