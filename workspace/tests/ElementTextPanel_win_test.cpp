// A page of element text: what Update shows and answers, the history and
// scroll memory across page switches, the layout, keys and return changes.
#include "workspace/ElementTextPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "kit/ShellHost.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// One log for the display and the catalog, so a test can compare the order of calls across both.
// Tests clear it just before the step they examine, which keeps setup calls out.
std::vector<std::string> g_log;

struct Content : ElementTextContent {
  explicit Content(std::string w) : what(std::move(w)) {}
  std::string what;
};

// A scrolling window standing in for the colour-text display.
class Display : public ElementTextDisplay, public CWnd {
 public:
  CWnd* Window() override { return this; }
  void EnsureContent() override { g_log.push_back("ensure"); }
  BOOL Create(CWnd* parent, DWORD style, const RECT& rect, UINT id) override {
    if (!CreateEx(0, "STATIC", "", style | WS_VSCROLL, rect, parent, id)) return FALSE;
    SetRange(100);
    return TRUE;
  }
  // With a maximum of 100 and a page of 10 the highest position Windows allows is 100 - 9 = 91, so
  // the 30 used in the scroll test is kept as it is.
  void SetRange(int max) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = max;
    si.nPage = 10;
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, FALSE);
  }
  void Relayout() override { g_log.push_back("relayout"); }
  void SetText(const TextString& t) override { g_log.push_back(std::string("set-text ") + t.Text()); }
  StatusCode ShowContent(ElementTextContent& c, int flag) override {
    g_log.push_back("show-content " + static_cast<Content&>(c).what + " " + std::to_string(flag));
    return showStatus;
  }
  StatusCode ShowText(const TextString& t) override {
    g_log.push_back(std::string("show-text ") + t.Text());
    return showStatus;
  }
  CSize ContentSize(int rows) override { return CSize(80, 20 * rows); }
  std::unique_ptr<ElementTextContent> MakeContent() override { return std::make_unique<Content>("bound"); }
  std::unique_ptr<ElementTextContent> MakeMessageContent(StatusCode m) override {
    return std::make_unique<Content>("message " + std::to_string(m));
  }
  // The messages are recorded here and not passed on to the static control. lParam is read as the
  // target position, so position 30 with code 4, SB_THUMBPOSITION, is logged as vscroll 4 30.
  // keyAnswer lets a test choose what the key message returns.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_VSCROLL) {
      g_log.push_back("vscroll " + std::to_string(LOWORD(wp)) + " " + std::to_string(lp));
      ::SetScrollPos(m_hWnd, SB_VERT, int(lp), FALSE);
      return 0;
    }
    if (msg == WM_KEYDOWN) {
      g_log.push_back("key " + std::to_string(wp));
      return keyAnswer;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
  StatusCode showStatus = 0;
  LRESULT keyAnswer = 0;
};

class Catalog : public ElementTextCatalog {
 public:
  StatusCode FillElementText(ElementTextContent& c, FormInstance*, const NameKey&, int* flag) override {
    g_log.push_back("fill " + static_cast<Content&>(c).what);
    *flag = 1;
    return answer;
  }
  StatusCode answer = 0;
};

struct HistoryEntry {
  uint32_t mode;
  std::string text;
  uint16_t last;
  // -1 means no scroll was stored yet; RestoreScrollOf then leaves the panel alone.
  int position = -1, range = -1;
};

class Owner : public ElementTextOwner {
 public:
  CWnd* GetOwnerWindow() override { return &window; }
  int GetDisplayFlag() override { return 0; }
  // The caller owns the display. The raw pointer kept here is good only while that display lives,
  // and each new panel's display replaces it.
  std::unique_ptr<ElementTextDisplay> MakeDisplay(int mode) override {
    displayMode = mode;
    auto d = std::make_unique<Display>();
    display = d.get();
    return d;
  }
  // Entries are numbered from 1, as the size after the push is returned, and 0 is left free to
  // mean none. StoreScroll and RestoreScrollOf subtract 1 again, and at() throws for 0 or a number
  // past the end.
  uint16_t AddHistoryEntry(uint32_t mode, FormInstance*, const NameKey&, const TextString& text,
                           uint16_t last) override {
    history.push_back({mode, text.Text(), last});
    return static_cast<uint16_t>(history.size());
  }
  void StoreScroll(uint16_t entry, int position, int range) override {
    history.at(entry - 1).position = position;
    history.at(entry - 1).range = range;
  }
  void RestoreScrollOf(uint16_t entry, ElementTextPanel& panel) override {
    const HistoryEntry& e = history.at(entry - 1);
    if (e.range >= 0) panel.RestoreScroll(e.position, e.range);
  }
  uint16_t GetLastEntry() override { return last; }
  void SetLastEntry(uint16_t entry) override { last = entry; }
  void ReportStatus(StatusCode st) override { reported.push_back(st); }
  void GetElementTitles(FormInstance*, const NameKey&, TextString& form, TextString& field) override {
    form.AssignText("Form 1120");
    field.AssignText("Taxable income");
  }
  bool ShowInList(const TextString& text, int kind) override {
    shownInList.push_back(std::string(text.Text()) + " " + std::to_string(kind));
    return isList;
  }
  CWnd window;
  Display* display = nullptr;
  int displayMode = -1;
  std::vector<HistoryEntry> history;
  uint16_t last = 0;
  std::vector<StatusCode> reported;
  std::vector<std::string> shownInList;
  bool isList = true;
};

// Serves as the global shell host for its lifetime, so it must be built before the panel and
// outlive it if both registration calls are to be counted.
class RecordingShell : public ShellHost {
 public:
  RecordingShell() { SetShellHost(this); }
  ~RecordingShell() override { SetShellHost(nullptr); }
  void RegisterWindow(CWnd*) override { ++registered; }
  void UnregisterWindow(CWnd*) override { ++unregistered; }
  int registered = 0, unregistered = 0;
};

// An invented address that serves as a non-null element. The fakes here ignore the pointer, and
// nothing may read through it.
FormInstance* const kElement = reinterpret_cast<FormInstance*>(0x1000);

struct PanelTest : ::testing::Test {
  explicit PanelTest(uint32_t mode = 0) { Make(mode); }
  // Drops the old panel before building the next, reuses the owner window when there is one, and
  // clears the log last so that calls made during creation stay out of a test's comparison.
  void Make(uint32_t mode) {
    panel.reset();
    if (owner.window.m_hWnd == nullptr) {
      EXPECT_TRUE(owner.window.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 500, 400), nullptr, 0));
    }
    panel = std::make_unique<ElementTextPanel>(&owner, 7, mode, 0xFFFF);
    EXPECT_TRUE(panel->Create(CRect(0, 0, 300, 200), 9));
    g_log.clear();
  }
  ~PanelTest() override {
    panel.reset();
    owner.window.DestroyWindow();
  }
  TextString Text(const char* t) {
    TextString s;
    s.AssignText(t);
    return s;
  }
  Owner owner;
  Catalog catalog;
  std::unique_ptr<ElementTextPanel> panel;
};

TEST_F(PanelTest, CreationMakesTheFramedDisplay) {
  EXPECT_EQ(owner.displayMode, 0);
  // The id is 1004, although Make passes 9 to Create and 7 to the constructor.
  EXPECT_EQ(::GetDlgCtrlID(panel->m_hWnd), 1004);
  HWND frame = ::GetDlgItem(panel->m_hWnd, kElementTextFrameId);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(::GetParent(owner.display->m_hWnd), frame);
  EXPECT_EQ(::GetDlgCtrlID(owner.display->m_hWnd), kElementTextDisplayId);
  EXPECT_EQ(panel->GetPreferredWidth(), 100);
  EXPECT_EQ(panel->GetPreferredHeight(), 60);
}

// An element is filled from the catalog first: kStatusTextFromMessage swaps in message content and
// still ends in 0, while 17 stops before the display is touched. Free text skips the fill and goes
// to ShowText. The page counts as shown only if the display itself answered 0.
TEST_F(PanelTest, UpdateAnswersAndShows) {
  struct Case {
    const char* what;
    bool element, catalog;
    StatusCode catalogAnswer, showStatus, status;
    std::vector<std::string> log;
    bool shown;
  } cases[] = {
      {"no text set", false, true, 0, 0, 0, {}, false},
      {"no catalog", true, false, 0, 0, kStatusNoTextCatalog, {}, false},
      {"element text", true, true, 0, 0, 0, {"fill bound", "set-text why", "show-content bound 1"}, true},
      {"message stands in", true, true, kStatusTextFromMessage, 0, 0,
       {"fill bound", "set-text why", "show-content message 11312 1"}, true},
      {"catalog fails", true, true, 17, 0, 17, {"fill bound"}, false},
      {"free text", false, true, 0, 0, 0, {"show-text why"}, true},
      {"display fails", false, true, 0, 5, 5, {"show-text why"}, false},
  };
  for (const Case& c : cases) {
    Make(0);
    catalog.answer = c.catalogAnswer;
    // Set after Make, because Make replaces the display.
    owner.display->showStatus = c.showStatus;
    if (c.catalog) panel->SetCatalog(&catalog);
    if (c.element) {
      panel->SetText(kElement, NameKey(), Text("why"));
    } else if (std::string(c.what) != "no text set") {
      panel->SetTextOnly(Text("why"));
    }
    g_log.clear();
    EXPECT_EQ(panel->Update(), c.status) << c.what;
    EXPECT_EQ(g_log, c.log) << c.what;
    EXPECT_EQ(panel->IsShown() != 0, c.shown) << c.what;
  }
}

// The first activation fails for lack of a catalog and reports that; the page stays unshown, so
// the next one tries again and reports 0. The third finds the page shown and reports nothing,
// which keeps the count at 2.
TEST_F(PanelTest, ActivationReportsAndRetriesUntilShown) {
  panel->SetTextOnly(Text("why"));
  EXPECT_EQ(panel->OnActivatePage(), 1);
  EXPECT_EQ(owner.reported, std::vector<StatusCode>{kStatusNoTextCatalog});
  EXPECT_TRUE(panel->IsWindowVisible() || !owner.window.IsWindowVisible());
  panel->SetCatalog(&catalog);
  panel->OnActivatePage();
  EXPECT_EQ(owner.reported, (std::vector<StatusCode>{kStatusNoTextCatalog, 0}));
  panel->OnActivatePage();
  EXPECT_EQ(owner.reported.size(), 2u);
}

// The controls start out as old, so an empty title proves that it was cleared. Switching to free
// text drops the element, and with it both names.
TEST_F(PanelTest, TitlesNameTheElementOrAreEmpty) {
  for (UINT id : {UINT(kElementTextTitle1Id), UINT(kElementTextTitle2Id)}) {
    ::CreateWindowExA(0, "STATIC", "old", WS_CHILD, 5, 5 + 20 * (id - kElementTextTitle1Id), 100, 18,
                      panel->m_hWnd, HMENU(id), nullptr, nullptr);
  }
  char a[64], b[64];
  panel->SetCatalog(&catalog);
  panel->SetText(kElement, NameKey(), Text("why"));
  panel->Update();
  ::GetDlgItemTextA(panel->m_hWnd, kElementTextTitle1Id, a, sizeof a);
  ::GetDlgItemTextA(panel->m_hWnd, kElementTextTitle2Id, b, sizeof b);
  EXPECT_STREQ(a, "Form 1120");
  EXPECT_STREQ(b, "Taxable income");
  panel->SetTextOnly(Text("free"));
  panel->Update();
  ::GetDlgItemTextA(panel->m_hWnd, kElementTextTitle1Id, a, sizeof a);
  ::GetDlgItemTextA(panel->m_hWnd, kElementTextTitle2Id, b, sizeof b);
  EXPECT_STREQ(a, "");
  EXPECT_STREQ(b, "");
}

// The first deactivation has no entry number, so it adds an entry that carries the owner's last
// one, 4. The panel's own number stays 0 until the loop sets it to 1 through SetScrollMemory. From
// then on leaving the page stores position 30 and range 100 in that entry and makes it the owner's
// last.
TEST_F(PanelTest, ScrollComesBackOnlyForAnUnchangedRange) {
  panel->SetCatalog(&catalog);
  panel->SetTextOnly(Text("why"));
  owner.last = 4;
  panel->OnActivatePage();
  panel->OnDeactivatePage();  // first time: a history entry, no scroll yet
  ASSERT_EQ(owner.history.size(), 1u);
  EXPECT_EQ(owner.history[0].last, 4);
  EXPECT_EQ(owner.history[0].text, "why");
  EXPECT_EQ(panel->GetHistoryEntry(), 0);

  struct Case {
    const char* what;
    int newRange;
    bool restored;
  } cases[] = {{"same range", 100, true}, {"range changed", 140, false}};
  for (const Case& c : cases) {
    owner.display->SetRange(100);
    ::SetScrollPos(owner.display->m_hWnd, SB_VERT, 30, FALSE);
    panel->SetScrollMemory(1, 4);
    panel->OnDeactivatePage();
    EXPECT_EQ(owner.history[0].position, 30) << c.what;
    EXPECT_EQ(owner.history[0].range, 100) << c.what;
    EXPECT_EQ(owner.last, 1) << c.what;
    ::SetScrollPos(owner.display->m_hWnd, SB_VERT, 0, FALSE);
    // With 100 again the range equals the stored one and the display is sent back to 30. With 140
    // the old position could point at a different part of the text, so no such scroll message may
    // appear.
    owner.display->SetRange(c.newRange);
    panel->SetScrollMemory(1, 1);
    g_log.clear();
    panel->SetTextOnly(Text("why"));
    panel->OnActivatePage();
    bool restored = std::find(g_log.begin(), g_log.end(), "vscroll 4 30") != g_log.end();
    EXPECT_EQ(restored, c.restored) << c.what;
  }
}

TEST_F(PanelTest, LayoutKeepsFiveFromTheRightEvenWhenNarrow) {
  ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 8, 4, 100, 16, panel->m_hWnd, HMENU(kElementTextTitle1Id), nullptr,
                    nullptr);
  ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 8, 22, 100, 14, panel->m_hWnd, HMENU(kElementTextTitle2Id), nullptr,
                    nullptr);
  ::CreateWindowExA(0, "BUTTON", "More", WS_CHILD, 0, 0, 60, 20, panel->m_hWnd, HMENU(kElementTextButtonId),
                    nullptr, nullptr);
  auto rectOf = [&](UINT id) {
    CRect r;
    HWND w = ::GetDlgItem(panel->m_hWnd, id);
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(nullptr, panel->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  struct Case {
    int width, height;
  } cases[] = {{300, 200}, {10, 200}};
  for (const Case& c : cases) {
    // Shrinking first makes the next call a real size change. In the first case the panel already
    // has 300 by 200 from Make, and Windows sends no WM_SIZE for an unchanged size.
    panel->MoveWindow(0, 0, 1, 1, TRUE);
    panel->MoveWindow(0, 0, c.width, c.height, TRUE);
    CRect client;
    panel->GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    CRect t1 = rectOf(kElementTextTitle1Id), t2 = rectOf(kElementTextTitle2Id);
    EXPECT_EQ(t1.left, 8);
    // At a client width of 300 the titles run from 8 to 295. At 10 the right edge would be 5, left
    // of the start, so no width remains.
    if (w - 5 > 8) {
      EXPECT_EQ(t1.right, w - 5) << c.width;
      EXPECT_EQ(t2.right, w - 5) << c.width;
    } else {
      EXPECT_LE(t1.Width(), 0) << c.width;  // nothing left: no width
    }
    CRect button = rectOf(kElementTextButtonId);
    EXPECT_EQ(button.left, w / 2 - 30) << c.width;
    EXPECT_EQ(button.top, h - 25) << c.width;
    CRect frame = rectOf(kElementTextFrameId);
    // The titles take 16 + 14 + 5 = 35. At a client height of 200 the frame starts at 40 and is
    // 200 - 25 - 35 - 10 = 130 high; the 25 is the 20 high button and the 5 below it.
    int titles = 16 + 14 + 5;
    EXPECT_EQ(frame.left, 5);
    EXPECT_EQ(frame.top, titles + 5);
    if (w > 10) {
      EXPECT_EQ(frame.Width(), w - 10);
    }
    EXPECT_EQ(frame.Height(), h - 25 - titles - 10);
  }
}

// The display's answer decides: 0 means it took the Tab and the message is finished, 1 lets the
// key go on to normal handling. Down is not offered to it by PreTranslateMessage; ForwardKeyDown
// is the way for that key, and it returns 1 when the display answers 0.
TEST_F(PanelTest, TabGoesToTheDisplayFirst) {
  struct Case {
    WPARAM key;
    LRESULT answer;
    BOOL handled;
    bool sent;
  } cases[] = {{VK_TAB, 0, TRUE, true}, {VK_TAB, 1, FALSE, true}, {VK_DOWN, 0, FALSE, false}};
  for (const Case& c : cases) {
    owner.display->keyAnswer = c.answer;
    g_log.clear();
    MSG m = {};
    m.hwnd = panel->m_hWnd;
    m.message = WM_KEYDOWN;
    m.wParam = c.key;
    BOOL handled = panel->PreTranslateMessage(&m);
    if (c.handled) {
      EXPECT_TRUE(handled) << c.key;  // otherwise the dialog manager decides
    }
    EXPECT_EQ(!g_log.empty(), c.sent) << c.key;
  }
  MSG down = {};
  down.hwnd = panel->m_hWnd;
  down.message = WM_KEYDOWN;
  down.wParam = VK_DOWN;
  owner.display->keyAnswer = 0;
  EXPECT_EQ(panel->ForwardKeyDown(&down), 1);
}

// A return change updates the page in mode 3 with an lParam of 0. The value 0x1234 in the same
// mode, or mode 0, leaves the log empty.
TEST_F(PanelTest, ReturnChangesOnlyInModeThree) {
  struct Case {
    uint32_t mode;
    LPARAM lParam;
    bool updated;
  } cases[] = {{3, 0, true}, {3, 0x1234, false}, {0, 0, false}};
  for (const Case& c : cases) {
    RecordingShell shell;
    Make(c.mode);
    panel->SetCatalog(&catalog);
    panel->SetTextOnly(Text("why"));
    panel->Update();
    g_log.clear();
    panel->SendMessage(kMsgReturnChanged, 0, c.lParam);
    EXPECT_EQ(!g_log.empty(), c.updated) << c.mode << "/" << c.lParam;
    // Released inside the loop, while shell is still installed, so the unregistration is counted;
    // mode 0 registers nothing.
    panel.reset();
    EXPECT_EQ(shell.registered, c.mode == 3 ? 1 : 0);
    EXPECT_EQ(shell.unregistered, c.mode == 3 ? 1 : 0);
  }
}

// The help text is offered to the owner's list first, with kind 4. When the owner answers false
// the panel shows the same text in its display, and no catalog is needed for that.
TEST_F(PanelTest, HelpGoesToTheListOrTheDisplay) {
  panel->OnHelp();
  EXPECT_EQ(owner.shownInList, std::vector<std::string>{"help:30100 4"});
  EXPECT_TRUE(g_log.empty());
  owner.isList = false;
  panel->OnHelp();
  EXPECT_EQ(g_log, std::vector<std::string>{"show-text help:30100"});
}

}  // namespace
