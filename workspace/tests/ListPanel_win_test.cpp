// The list panel driven by a test owner: its caption by count, the bounded
// count format, the resize rules, the remembered selection, opening and help.
#include "workspace/ListPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "kit/ShellHost.h"

namespace {

// Runs the list panel in a real frame window against an owner whose entries, rebuild status and
// change flag the test sets directly. Refreshes and commands go to the panel, which calls back
// into the owner for counts, texts and opening; the tests then read the owner's records and the
// child windows. The count formatter is tested on its own, and when TD_RESLIB is defined the texts
// and the icon are checked in the resource library itself.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

class Owner : public ListPanelOwner {
 public:
  int GetEntryCount() override { return int(entries.size()); }
  // at() throws on an index outside the entries, so a panel asking for a row that is gone fails
  // the test.
  void GetEntryText(int i, TextString& out) override { out.AssignText(entries.at(size_t(i)).c_str()); }
  StatusCode Rebuild() override {
    ++rebuilds;
    return rebuildStatus;
  }
  // The flag makes an entry count as changed while its index is still in range, which a mere
  // bounds check would miss.
  int IsEntryCurrent(int index) override { return index >= 0 && index < int(entries.size()) && !changed; }
  StatusCode OpenEntry(int index) override {
    opened.push_back(index);
    return 0;
  }
  std::vector<std::string> entries;
  StatusCode rebuildStatus = 0;
  bool changed = false;
  int rebuilds = 0;
  std::vector<int> opened;
};

// The buffer starts empty, so a failed read gives an empty string; a text over 255 characters is
// cut.
std::string WindowText(HWND w) {
  char text[256] = "";
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

// Records the help topics asked for.
class HelpHost : public ShellHost {
 public:
  // The host is installed for the object's lifetime and removed after it, so later tests do not
  // reach a dead host.
  HelpHost() { SetShellHost(this); }
  ~HelpHost() override { SetShellHost(nullptr); }
  void ShowHelpTopic(uint32_t topic) override { topics.push_back(topic); }
  std::vector<uint32_t> topics;
};

struct ListPanelTest : ::testing::Test {
  ListPanelTest() {
    EXPECT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_CAPTION, CRect(0, 0, 400, 300), nullptr, 0));
  }
  // Tests set the owner's entries before this call where they need rows, because creating the
  // panel already fills its list.
  void Make() {
    StatusCode st = 0;
    panel = std::make_unique<ListPanel>(&st, &published, &frame, &owner);
    ASSERT_TRUE(panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &frame, 1));
  }
  ~ListPanelTest() override {
    // The panel is a child of the frame and clears the published pointer as it goes, so it is
    // destroyed while both still exist.
    panel.reset();
    frame.DestroyWindow();
  }
  std::string Caption() { return WindowText(panel->GetCaptionWindow()->m_hWnd); }
  // Turns the control's screen rectangle into the panel's client coordinates; the 2 converts both
  // corners in one call.
  CRect RectOf(UINT id) {
    CRect r;
    ::GetWindowRect(::GetDlgItem(panel->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, panel->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  CWnd frame;
  Owner owner;
  ListPanel* published = nullptr;
  std::unique_ptr<ListPanel> panel;
};

TEST_F(ListPanelTest, CaptionCountsTheEntries) {
  struct Case {
    int count;
    const char* caption;
  } cases[] = {{0, "There are no entries."}, {1, "There is 1 entry."}, {12, "There are 12 entries."}};
  Make();
  for (const Case& c : cases) {
    owner.entries.assign(size_t(c.count), "Form 1125-A");
    EXPECT_EQ(panel->Refresh(), 0);
    EXPECT_EQ(Caption(), c.caption) << c.count;
    EXPECT_EQ(panel->GetListControl()->GetCount(), c.count);
  }
}

// One %d or %u is accepted and %% counts as text. No number, two numbers, another conversion or a
// lone % is refused, and the output is then empty.
TEST(ListCountFormatTest, OneNumberPlaceholderOnly) {
  struct Case {
    const char* format;
    bool ok;
    const char* out;
  } cases[] = {
      {"There are %d entries.", true, "There are 12 entries."},
      {"%u found", true, "12 found"},
      {"100%% of %d", true, "100% of 12"},
      {"No number", false, ""},
      {"%d of %d", false, ""},
      {"%s entries", false, ""},
      {"%n", false, ""},
      {"%", false, ""},
  };
  for (const Case& c : cases) {
    char out[64] = "";
    EXPECT_EQ(FormatOneNumber(c.format, 12, out, sizeof out), c.ok) << c.format;
    EXPECT_STREQ(out, c.out) << c.format;
  }
  // Eight bytes hold seven characters and the terminator. A cut text still counts as a success.
  char small[8];
  EXPECT_TRUE(FormatOneNumber("There are %d entries.", 12, small, sizeof small));
  EXPECT_STREQ(small, "There a");  // cut at the buffer, never past it
}

#ifdef TD_RESLIB
// Every count text of the resource library formats with exactly one number.
TEST(ListCountFormatTest, ResourceLibraryFormatsHoldOnePlaceholder) {
  // Loaded as a data file, the library gives its resources without running its code.
  HMODULE lib = ::LoadLibraryExA(TD_RESLIB, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(lib, nullptr) << TD_RESLIB;
  for (UINT id : {UINT(kStringEntryCount)}) {
    char format[256] = "";
    ASSERT_GT(::LoadStringA(lib, id, format, sizeof format), 0) << id;
    char out[256];
    EXPECT_TRUE(FormatOneNumber(format, 12, out, sizeof out)) << id << ": " << format;
  }
  for (UINT id : {UINT(kStringNoEntries), UINT(kStringOneEntry)}) {
    char text[256] = "";
    EXPECT_GT(::LoadStringA(lib, id, text, sizeof text), 0) << id;
    // The texts for none and one are whole sentences with no number to fill in, so they may not
    // contain a '%'.
    EXPECT_EQ(strchr(text, '%'), nullptr) << id;
  }
  ::FreeLibrary(lib);
}

// The panel's icon is in the resource library.
TEST(ListPanelIconTest, TheResourceLibraryHoldsTheIcon) {
  HMODULE lib = ::LoadLibraryExA(TD_RESLIB, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(lib, nullptr) << TD_RESLIB;
  // With both sizes 0 and no LR_DEFAULTSIZE, Windows loads the icon at the resource's own size, so
  // the width below is that of the stored image.
  HICON icon = static_cast<HICON>(::LoadImageA(lib, MAKEINTRESOURCEA(kListPanelIconId), IMAGE_ICON, 0, 0, 0));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) {
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP bm = {};
    ::GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    // GetIconInfo makes copies of both bitmaps, which the caller has to delete apart from the
    // icon.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
    ::DestroyIcon(icon);
  }
  ::FreeLibrary(lib);
}
#endif

TEST_F(ListPanelTest, HelpShowsTheListTopic) {
  HelpHost host;
  Make();
  panel->SendMessage(WM_COMMAND, kCmdListHelp, 0);
  EXPECT_EQ(host.topics, std::vector<uint32_t>{8663});
}

TEST_F(ListPanelTest, PublishesItselfAndClearsOnDestruction) {
  Make();
  EXPECT_EQ(published, panel.get());
  panel.reset();
  EXPECT_EQ(published, nullptr);
  // A status that is already an error on entry keeps the panel from publishing itself.
  StatusCode failed = 5;
  ListPanel unpublished(&failed, &published, &frame, &owner);
  EXPECT_EQ(published, nullptr);
}

TEST_F(ListPanelTest, ResizeKeepsDistancesAndNeverGoesNegative) {
  owner.entries = {"a", "b"};
  Make();
  // The sizes grow the panel, return it to its created size, then shrink it below its margins, so
  // an error that builds up between resizes would show.
  struct Case {
    int w, h;
  } cases[] = {{500, 400}, {320, 240}, {60, 50}};
  for (const Case& c : cases) {
    panel->MoveWindow(0, 0, c.w, c.h, TRUE);
    CRect client;
    panel->GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    CRect list = RectOf(kListPanelList), open = RectOf(kCmdListOpen), close = RectOf(kCmdListClose),
          caption = RectOf(kListPanelCaption);
    EXPECT_EQ(open.right, w - 8) << c.w;       // right distance 8
    EXPECT_EQ(open.top, 40) << c.w;            // above the list's bottom: from the top
    EXPECT_EQ(close.bottom, h - 8) << c.w;     // below it: from the bottom
    EXPECT_EQ(close.right, w - 8) << c.w;
    EXPECT_EQ(caption.Width(), std::max(0, w - 44 - 8)) << c.w;
    EXPECT_EQ(list.left, 4);
    EXPECT_EQ(list.top, 40);
    // At a client width of 500 the list is 500 - 4 - 90 = 406 wide. At 60 the sum is -34, and the
    // list gets width 0.
    EXPECT_EQ(list.Width(), std::max(0, w - 4 - 90)) << c.w;
    EXPECT_EQ(list.Height(), std::max(0, h - 40 - 40)) << c.w;
    EXPECT_GE(list.Width(), 0);
    EXPECT_GE(list.Height(), 0);
  }
}

TEST_F(ListPanelTest, SelectionSurvivesOnlyWhileItsEntryDoes) {
  owner.entries = {"Form 1120", "Schedule L", "Schedule M-1"};
  Make();
  ListControl* list = panel->GetListControl();
  list->SetCurSel(1);
  // Windows sends no LBN_SELCHANGE for a selection set by program, so the test sends the notice
  // that a click would cause.
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kListPanelList, LBN_SELCHANGE), LPARAM(list->m_hWnd));
  EXPECT_EQ(panel->GetSelection(), 1);
  panel->SendMessage(WM_COMMAND, kCmdListOpen, 0);
  EXPECT_EQ(owner.opened, std::vector<int>{1});
  panel->Refresh();
  EXPECT_EQ(list->GetCurSel(), 1);
  owner.changed = true;  // the entry's text changed: the selection goes
  // A nonzero low word makes the panel refresh; the owner now denies that entry 1 is current, so
  // both the remembered and the visible selection are dropped.
  panel->SendMessage(kMsgListChanged, 1, 0);
  EXPECT_EQ(panel->GetSelection(), -1);
  EXPECT_EQ(list->GetCurSel(), LB_ERR);
}

TEST_F(ListPanelTest, FailedRebuildLeavesTheListAlone) {
  owner.entries = {"a", "b"};
  Make();
  owner.entries = {"a", "b", "c"};
  // The owner already holds three entries, so a count of 2 proves that the status is checked
  // before the list is refilled.
  owner.rebuildStatus = 17;
  EXPECT_EQ(panel->Refresh(), 17);
  EXPECT_EQ(panel->GetListControl()->GetCount(), 2);
  // Taken after the failed Refresh, which itself counted as a rebuild.
  int before = owner.rebuilds;
  panel->SendMessage(kMsgListChanged, 0, 0);  // low word 0: nothing
  EXPECT_EQ(owner.rebuilds, before);
}

}  // namespace
