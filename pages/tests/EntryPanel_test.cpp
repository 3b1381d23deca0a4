// The entry panel: its scroll range and steps, Tab and Shift+Tab with
// wrapping, the arrow keys within radio and check groups, Alt+letter.
#include "pages/EntryPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"

namespace {

// MFC must be initialised before the fixtures create their first CWnd; a global environment does
// this once, ahead of all tests.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Letters from the test instead of a workspace.
class TestPanel : public EntryPanel {
 public:
  TestPanel() : EntryPanel(nullptr, nullptr) {}
  std::string letters;
  // Counts the calls of CollectMnemonics, so a test can tell whether the panel keeps the letters
  // or asks again.
  int collected = 0;

 protected:
  void CollectMnemonics(TextString& out) override {
    ++collected;
    out.AssignText(letters.c_str());
  }
};

// The MSG of a key press carries no Shift state, so it goes into the thread's keyboard table,
// where the high bit 0x80 means the key is down.
void SetShift(bool down) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

class EntryPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, CRect(40, 40, 540, 440), nullptr, 0));
    ASSERT_TRUE(panel.CreatePanel(&host, CRect(0, 0, 400, 200), 300));
    ::SetActiveWindow(host.m_hWnd);
  }
  void TearDown() override {
    // The key state belongs to the thread, not to a window, and would carry over into the next
    // test.
    SetShift(false);
    panel.DestroyWindow();
    host.DestroyWindow();
  }
  // Controls become children of the panel, and their creation order is the order in which Tab and
  // the arrow keys walk them, so tests create them from top to bottom.
  HWND Add(const char* cls, const char* text, DWORD style, int y, int id) {
    HWND w = ::CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 20, panel.m_hWnd,
                               HMENU(INT_PTR(id)), nullptr, nullptr);
    EXPECT_NE(w, nullptr);
    return w;
  }
  HWND Edit(int y, int id) { return Add("EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, y, id); }
  // WS_GROUP goes on the first button of a group only; the following ones join it until another
  // control has that style.
  HWND Radio(const char* text, int y, int id, bool group) {
    return Add("BUTTON", text, BS_AUTORADIOBUTTON | (group ? WS_GROUP | WS_TABSTOP : 0), y, id);
  }
  HWND Check(const char* text, int y, int id) { return Add("BUTTON", text, BS_AUTOCHECKBOX | WS_TABSTOP, y, id); }
  // Hands the key straight to the panel as if typed into the focused control. Nothing is
  // dispatched, so 0 means the panel left the key to the control.
  int Key(UINT key) {
    MSG msg = {::GetFocus(), WM_KEYDOWN, key, 0, 0, {0, 0}};
    return panel.PreTranslateMessage(&msg) ? 1 : 0;
  }
  bool Checked(HWND w) { return ::SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  CWnd host;
  TestPanel panel;
};

// The range is content less visible height, 300 - 200 = 100, and a page step is the whole visible
// height.
TEST_F(EntryPanelTest, ScrollRangeAndSteps) {
  panel.FitHeight(200, 300);
  EXPECT_EQ(panel.ScrollRange(), 100);
  EXPECT_EQ(panel.PageStep(), 200);
  int minimum = -1, maximum = -1;
  ::GetScrollRange(panel.m_hWnd, SB_VERT, &minimum, &maximum);
  EXPECT_EQ(maximum, 100);
  struct Case {
    int from;
    UINT code;
    int to;
  };
  // A line is 20 and a page 200, both held within 0 to 100: 90 + 20 stops at 100, 30 - 200 at 0,
  // while 50 - 20 gives 30. SB_ENDSCROLL moves nothing.
  const Case cases[] = {
      {90, SB_LINEDOWN, 100}, {30, SB_PAGEUP, 0},   {0, SB_LINEDOWN, 20}, {50, SB_LINEUP, 30},
      {10, SB_LINEUP, 0},     {0, SB_PAGEDOWN, 100}, {40, SB_BOTTOM, 100}, {70, SB_TOP, 0},
      {0, SB_ENDSCROLL, 0},
  };
  HWND child = Edit(150, 1);
  for (const Case& c : cases) {
    // Sets an absolute position, so no case depends on where the one before it ended.
    panel.Scroll(SB_THUMBPOSITION, c.from);
    ASSERT_EQ(panel.ScrollPosition(), c.from);
    RECT before;
    ::GetWindowRect(child, &before);
    panel.Scroll(c.code, 0);
    EXPECT_EQ(panel.ScrollPosition(), c.to) << c.from << " code " << c.code;
    RECT after;
    ::GetWindowRect(child, &after);
    // Scrolling from 0 to 20 moves the child up by 20; from 30 to 0 it moves down by 30.
    EXPECT_EQ(before.top - after.top, c.to - c.from) << "the children scroll along";
  }
  // Everything visible: no range; the window takes the visible height.
  panel.FitHeight(250, 240);
  EXPECT_EQ(panel.ScrollRange(), 0);
  EXPECT_EQ(panel.ScrollPosition(), 0);
  CRect client;
  panel.GetClientRect(&client);
  EXPECT_EQ(client.Height(), 250);
}

TEST_F(EntryPanelTest, TabWrapsAndRadioGroupsStandForTheirChoice) {
  HWND first = Edit(0, 1);
  HWND yes = Radio("&Yes", 30, 2, true);
  HWND no = Radio("&No", 50, 3, false);
  HWND box = Check("&Final return", 80, 4);
  HWND last = Edit(110, 5);
  ::SendMessageA(no, BM_SETCHECK, BST_CHECKED, 0);
  ::SetFocus(first);
  // Forward: the radio group stands for its checked button.
  const HWND forward[] = {no, box, last, first};
  for (HWND expected : forward) {
    EXPECT_EQ(Key(VK_TAB), 1);
    EXPECT_EQ(::GetFocus(), expected);
  }
  // Backward from the first wraps to the last; over the group to its choice.
  SetShift(true);
  const HWND backward[] = {last, box, no, first};
  for (HWND expected : backward) {
    EXPECT_EQ(Key(VK_TAB), 1);
    EXPECT_EQ(::GetFocus(), expected);
  }
  SetShift(false);
  (void)yes;
}

TEST_F(EntryPanelTest, ArrowKeysMoveWithinGroups) {
  HWND a = Radio("Cash", 0, 1, true);
  HWND b = Radio("Accrual", 20, 2, false);
  HWND c = Radio("Other", 40, 3, false);
  // Without WS_GROUP the edit still counts, by window styles, to the radio buttons' group, which
  // ends only at box1; the arrow keys must wrap before it all the same.
  HWND after = Edit(70, 4);
  HWND box1 = Add("BUTTON", "One", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 100, 5);
  HWND box2 = Check("Two", 120, 6);
  ::SendMessageA(c, BM_SETCHECK, BST_CHECKED, 0);
  ::SetFocus(c);
  // Down on the group's last radio button (an edit follows) selects its first.
  EXPECT_EQ(Key(VK_DOWN), 1);
  // The arrow key checks the button it reaches, and the previous choice is cleared with it.
  EXPECT_TRUE(Checked(a));
  EXPECT_FALSE(Checked(c));
  ::SetFocus(a);
  // Up on the group's first selects its last.
  EXPECT_EQ(Key(VK_UP), 1);
  EXPECT_TRUE(Checked(c));
  ::SetFocus(c);
  EXPECT_EQ(Key(VK_LEFT), 1);
  EXPECT_TRUE(Checked(b));
  // Check boxes get the focus, not a press.
  ::SetFocus(box1);
  EXPECT_EQ(Key(VK_RIGHT), 1);
  EXPECT_EQ(::GetFocus(), box2);
  EXPECT_FALSE(Checked(box2));
  // Other controls do not move.
  ::SetFocus(after);
  // The key stays unhandled, so the edit can use it itself.
  EXPECT_EQ(Key(VK_DOWN), 0);
  EXPECT_EQ(::GetFocus(), after);
}

TEST_F(EntryPanelTest, AltLetterPressesTheControlWithThatMnemonic) {
  panel.letters = "yn";
  // Auto check boxes toggle when pressed, which makes each press visible in the check state.
  HWND yes = Add("BUTTON", "&Yes", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 1);
  HWND no = Add("BUTTON", "&No", BS_AUTOCHECKBOX | WS_TABSTOP, 30, 2);
  HWND maybe = Add("BUTTON", "&Maybe", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 3);
  struct Case {
    char typed;
    int answer;
    HWND pressed;
  };
  // Case does not matter: 'Y' finds the letter y. 'm' has a matching label but is missing from the
  // letters, so it is refused like 'q'.
  const Case cases[] = {{'n', 1, no}, {'Y', 1, yes}, {'m', 0, nullptr}, {'q', 0, nullptr}};
  for (const Case& c : cases) {
    MSG msg = {yes, WM_SYSCHAR, WPARAM(c.typed), 0, 0, {0, 0}};
    // Read anew for each case, since No stays checked after the first one.
    const bool wasNo = Checked(no), wasYes = Checked(yes);
    EXPECT_EQ(panel.HandleMnemonic(&msg), c.answer) << c.typed;
    EXPECT_EQ(Checked(no), c.pressed == no ? !wasNo : wasNo) << c.typed;
    EXPECT_EQ(Checked(yes), c.pressed == yes ? !wasYes : wasYes) << c.typed;
  }
  EXPECT_FALSE(Checked(maybe));  // a letter the workspace does not use does nothing
  EXPECT_EQ(panel.collected, 1);  // the letters are collected once
}

}  // namespace
