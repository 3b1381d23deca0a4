// Choice buttons: item ids by entry, the one modal run and its outcomes, and
// Alt+mnemonic on the containing dialog's two radio buttons.
#include "workspace/ButtonPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/ItemArray.h"
#include "framework/Afx.h"
#include "framework/TestHook.h"

namespace {

// The wParam of each WM_COMMAND that reached a RecordingDialog window, in order. It is shared by
// all tests, so RadioDialog's constructor empties it last and a test sees just what its own steps
// caused.
std::vector<WPARAM> g_commands;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_commands.push_back(wp);
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "RecordingDialog";
    ::RegisterClassA(&wc);
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Entry {
  int kind;
  int state;
  std::string text;
};

// The code under test calls these overrides; the public fields set their answers, and made and
// applied record the calls for the tests to compare.
class Filler : public ButtonPanelFiller {
 public:
  ItemArray* GetEntries() override { return hasList ? &list : nullptr; }
  int EntryKind(void* e) override { return static_cast<Entry*>(e)->kind; }
  int EntryState(void* e) override { return static_cast<Entry*>(e)->state; }
  void SetEntryText(void* e, const char* text) override { static_cast<Entry*>(e)->text = text; }
  int16_t GetBaseFlag() override { return flag; }
  TemplateItem* MakeKind4Item(void* e, ButtonPanel& p, uint16_t id) override {
    made.push_back("4:" + std::to_string(id));
    return Make(e, p, id);
  }
  TemplateItem* MakeItem(void* e, ButtonPanel& p, uint16_t id) override {
    made.push_back("n:" + std::to_string(id));
    return Make(e, p, id);
  }
  void* GetResult(StatusCode& status) override {
    status = resultStatus;
    return result;
  }
  StatusCode ApplyChoice(void* r) override {
    applied.push_back(r);
    return applyStatus;
  }
  // Both factory calls push to made before they come here, so size is already 1 for the first
  // item: y is 10 + 30 * 1 = 40, the next 70. The two checks hold the order that items are made
  // before the panel has a window or counts as shown. Filler keeps no pointer to the item.
  TemplateItem* Make(void*, ButtonPanel& panel, uint16_t id) {
    EXPECT_EQ(GetShownPanel(), nullptr);
    EXPECT_EQ(panel.m_hWnd, nullptr);
    if (failItems) return nullptr;
    auto* item = new TemplateItem;
    item->id = id;
    item->x = 10;
    item->y = static_cast<uint16_t>(10 + 30 * made.size());
    item->cx = 120;
    item->cy = 24;
    item->atom = 0x80;
    item->style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    return item;
  }
  void Add(int kind, int state) {
    // Each entry has its own allocation, so the pointer handed to list stays valid when the vector
    // grows and moves its elements.
    entries.push_back(std::make_unique<Entry>(Entry{kind, state, "unset"}));
    list.Add(entries.back().get());
  }

  bool hasList = true;
  bool failItems = false;
  int16_t flag = 0;
  void* result = nullptr;
  StatusCode resultStatus = 0;
  StatusCode applyStatus = 0;
  ItemArray list;
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<std::string> made;
  std::vector<void*> applied;
};

// In these rows kind 4 gives 11311 whatever the state and flag. In state 2 the flag decides: kind
// 3 gives 11310 with it and 11307 without, kind 1 gives 11309 and 11305. In their other states
// they give 11308 and 11306, and kind 0 shares 11306.
TEST(ButtonPanelFillerTest, ItemIdFollowsKindStateAndFlag) {
  struct Case {
    int kind, state;
    int16_t flag;
    uint16_t id;
  } cases[] = {
      {4, 2, 1, 11311}, {4, 0, 0, 11311}, {3, 2, 1, 11310}, {3, 2, 0, 11307}, {3, 1, 1, 11308},
      {3, 0, 0, 11308}, {1, 2, 1, 11309}, {1, 2, 0, 11305}, {1, 1, 1, 11306}, {0, 5, 0, 11306},
  };
  for (const Case& c : cases) {
    Filler f;
    f.flag = c.flag;
    Entry e{c.kind, c.state, ""};
    EXPECT_EQ(f.ItemIdFor(&e), c.id) << c.kind << "/" << c.state << "/" << c.flag;
  }
}

// The hook's lambda writes to problems through this, so problems is declared first, to outlive
// scope, and the struct must stay where it was made.
struct ShownPanels {
  std::vector<std::string> problems;
  AfxTestHookScope scope{[this](const char* p) { problems.push_back(p); }};
  // The transcript is static, so a count of 0 or 1 per case holds only if it starts afresh with
  // each new hook.
  int Count() const {
    int n = 0;
    for (const auto& s : AfxTestHook::Transcript()) n += s.kind == AfxTestHook::kDialog && s.text == "panel 65535";
    return n;
  }
};

TEST(ButtonPanelFillerTest, ConfirmedPickIsAppliedAndThePanelShownOnce) {
  ShownPanels hook;
  Filler f;
  f.flag = 1;
  f.Add(4, 0);
  f.Add(3, 2);
  f.Add(1, 1);
  int picked = 7;
  f.result = &picked;
  std::vector<HWND> buttons;
  // The answer is queued first because GetChoice does not return until the panel has closed. The
  // callback runs while the panel is up, when its buttons can be looked up by id.
  AfxTestHook::QueueDialog(0, IDOK, [&](CWnd* panel) {
    EXPECT_EQ(f.GetShownPanel(), panel);
    for (UINT id : {11311u, 11310u, 11306u}) buttons.push_back(::GetDlgItem(panel->m_hWnd, id));
  });
  StatusCode st = 0;
  EXPECT_EQ(f.GetChoice(st), &picked);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(f.made, (std::vector<std::string>{"4:11311", "n:11310", "n:11306"}));
  for (HWND b : buttons) EXPECT_NE(b, nullptr);
  EXPECT_EQ(f.applied, std::vector<void*>{&picked});
  EXPECT_EQ(f.GetShownPanel(), nullptr);
  EXPECT_EQ(f.GetChoice(st), &picked);
  EXPECT_EQ(hook.Count(), 1);
  EXPECT_TRUE(hook.problems.empty());
}

// Each row drives one way through GetChoice. Without a list it goes straight to the result; with
// no item made or a cancel it gives null and the run's status. After IDOK the flag decides: set,
// ApplyChoice's 17 becomes the status and the result is null; clear, the same 17 has no effect.
TEST(ButtonPanelFillerTest, OutcomesOfTheRun) {
  struct Case {
    const char* what;
    bool hasList, failItems;
    int answer;  // 0: no panel expected
    int16_t flag;
    StatusCode applyStatus, status;
    bool chosen;
  } cases[] = {
      {"no entry list", false, false, 0, 1, 0, 0, true},
      {"no item made", true, true, 0, 1, 0, kStatusNoMemory, false},
      {"cancelled", true, false, IDCANCEL, 1, 0, kStatusChoiceCancelled, false},
      {"apply fails", true, false, IDOK, 1, 17, 17, false},
      {"flag clear: not applied", true, false, IDOK, 0, 17, 0, true},
  };
  for (const Case& c : cases) {
    ShownPanels hook;
    Filler f;
    f.hasList = c.hasList;
    f.failItems = c.failItems;
    f.flag = c.flag;
    f.applyStatus = c.applyStatus;
    f.Add(1, 2);
    int picked = 1;
    f.result = &picked;
    if (c.answer != 0) AfxTestHook::QueueDialog(0, c.answer);
    StatusCode st = 0;
    void* got = f.GetChoice(st);
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(got, c.chosen ? &picked : nullptr) << c.what;
    EXPECT_EQ(hook.Count(), c.answer != 0 ? 1 : 0) << c.what;
    // The run's status stays for later calls.
    StatusCode again = 0;
    f.GetChoice(again);
    // RunOnce repeats the outcome of the run alone. In the row where applying fails, the run
    // itself ended with IDOK, so 0 is expected here although GetChoice gave 17.
    EXPECT_EQ(f.RunOnce(), c.failItems || c.answer == IDCANCEL ? c.status : 0) << c.what;
    EXPECT_EQ(hook.Count(), c.answer != 0 ? 1 : 0) << c.what;
    EXPECT_TRUE(hook.problems.empty()) << c.what;
  }
}

// A status of 9 passed in comes back unchanged, and HasRun stays false, so the filler's single run
// has not been spent.
TEST(ButtonPanelFillerTest, FailedStatusOnEntryShowsNothing) {
  ShownPanels hook;
  Filler f;
  f.Add(1, 1);
  StatusCode st = 9;
  EXPECT_EQ(f.GetChoice(st), nullptr);
  EXPECT_EQ(st, 9);
  EXPECT_FALSE(f.HasRun());
}

// The first ampersand decides, so a&nd &or gives n. A trailing one has nothing after it and gives
// -1, a doubled one is not treated as an escape and gives the ampersand itself, and the letter's
// case is kept.
TEST(ButtonPanelTest, MnemonicIsTheCharacterAfterTheFirstAmpersand) {
  struct Case {
    const char* text;
    int16_t mnemonic;
  } cases[] = {{"", -1}, {"Plain", -1}, {"Last&", -1}, {"&Yes", 'Y'}, {"a&nd &or", 'n'}, {"&&x", '&'}};
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  for (const Case& c : cases) {
    ::SetWindowTextA(host.m_hWnd, c.text);
    EXPECT_EQ(ButtonPanel::GetMnemonic(host.m_hWnd), c.mnemonic) << c.text;
  }
  EXPECT_EQ(ButtonPanel::GetMnemonic(nullptr), -1);
  host.DestroyWindow();
}

struct RadioDialog {
  RadioDialog(const char* existingText, const char* newText) {
    dialog = ::CreateWindowExA(0, "RecordingDialog", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    // BS_RADIOBUTTON, unlike the auto style, does not check itself when clicked, so a changed
    // check mark must come from the code under test.
    existing = ::CreateWindowExA(0, "BUTTON", existingText, WS_CHILD | BS_RADIOBUTTON, 0, 0, 100, 20, dialog,
                                 HMENU(kRadioExisting), nullptr, nullptr);
    fresh = ::CreateWindowExA(0, "BUTTON", newText, WS_CHILD | BS_RADIOBUTTON, 0, 30, 100, 20, dialog,
                              HMENU(kRadioNew), nullptr, nullptr);
    panel.Create(nullptr, "", WS_CHILD, CRect(0, 60, 300, 200), CWnd::FromHandle(dialog), 2000);
    g_commands.clear();
  }
  ~RadioDialog() {
    panel.DestroyWindow();
    ::DestroyWindow(dialog);
  }
  // Hands the message straight to PreTranslateMessage, without the queue. Bit 29 of lParam is what
  // Windows sets while Alt is down; with alt false the message is still WM_SYSKEYDOWN, so the bit
  // alone makes the difference.
  BOOL Key(WPARAM key, bool alt = true) {
    MSG m = {};
    m.hwnd = panel.m_hWnd;
    m.message = WM_SYSKEYDOWN;
    m.wParam = key;
    m.lParam = alt ? LPARAM(1 << 29) : 0;
    return panel.PreTranslateMessage(&m);
  }
  LRESULT Checked(HWND b) { return ::SendMessageA(b, BM_GETCHECK, 0, 0); }
  HWND dialog, existing, fresh;
  ButtonPanel panel;
};

// Virtual key codes for letters are the upper-case characters, so the row with lower-case captions
// needs a comparison that ignores case. In the last row both captions answer to S: the disabled
// existing radio is matched first and ends the search, and the new one is not checked in its
// place.
TEST(ButtonPanelTest, AltMnemonicChecksARadioAndNotifiesTheDialog) {
  struct Case {
    const char* what;
    const char* existingText;
    const char* newText;
    bool disableExisting, disableNew;
    WPARAM key;
    bool alt;
    BOOL handled;
    UINT clicked;  // 0: none
  } cases[] = {
      {"existing", "&Existing copy", "&New copy", false, false, 'E', true, TRUE, kRadioExisting},
      {"new, lower-case caption", "&existing copy", "&new copy", false, false, 'N', true, TRUE, kRadioNew},
      {"no Alt", "&Existing copy", "&New copy", false, false, 'N', false, FALSE, 0},
      {"other key", "&Existing copy", "&New copy", false, false, 'X', true, FALSE, 0},
      {"new disabled", "&Existing copy", "&New copy", false, true, 'N', true, FALSE, 0},
      {"existing disabled, tested first", "&Same", "&Same too", true, false, 'S', true, FALSE, 0},
  };
  // Each pass starts with the other radio checked, or the existing one when no click is expected,
  // so a click has to move the check mark.
  for (const Case& c : cases) {
    RadioDialog d(c.existingText, c.newText);
    ::SendMessageA(c.clicked == kRadioExisting ? d.fresh : d.existing, BM_SETCHECK, BST_CHECKED, 0);
    if (c.disableExisting) ::EnableWindow(d.existing, FALSE);
    if (c.disableNew) ::EnableWindow(d.fresh, FALSE);
    LRESULT before1 = d.Checked(d.existing), before3 = d.Checked(d.fresh);
    BOOL handled = d.Key(c.key, c.alt);
    if (c.handled) {
      EXPECT_TRUE(handled) << c.what;  // otherwise the dialog manager decides
    }
    if (c.clicked == 0) {
      EXPECT_EQ(d.Checked(d.existing), before1) << c.what;
      EXPECT_EQ(d.Checked(d.fresh), before3) << c.what;
      EXPECT_TRUE(g_commands.empty()) << c.what;
    } else {
      EXPECT_EQ(d.Checked(d.existing), c.clicked == kRadioExisting ? BST_CHECKED : BST_UNCHECKED) << c.what;
      EXPECT_EQ(d.Checked(d.fresh), c.clicked == kRadioNew ? BST_CHECKED : BST_UNCHECKED) << c.what;
      EXPECT_EQ(g_commands, std::vector<WPARAM>{MAKEWPARAM(c.clicked, BN_CLICKED)}) << c.what;
    }
  }
}

// E matches the remaining radio, but with the other one destroyed the key must change nothing and
// send no command.
TEST(ButtonPanelTest, WithoutBothRadiosTheKeyPassesOn) {
  RadioDialog d("&Existing", "&New");
  ::DestroyWindow(d.fresh);
  d.Key('E');
  EXPECT_TRUE(g_commands.empty());
  EXPECT_EQ(d.Checked(d.existing), BST_UNCHECKED);
}

TEST(ButtonPanelTest, RestoreFocusSkipsAGoneWindow) {
  RadioDialog d("&Existing", "&New");
  ::ShowWindow(d.dialog, SW_SHOW);
  ::ShowWindow(d.existing, SW_SHOW);
  HWND gone = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 5, 5, d.dialog, nullptr, nullptr, nullptr);
  ::DestroyWindow(gone);
  // The handle is handed over after its window was destroyed, so RestoreFocus has to notice that
  // it no longer names a window; focus then stays on the existing radio.
  d.panel.SetFocusWindow(gone);
  ::SetFocus(d.existing);
  d.panel.RestoreFocus();
  EXPECT_EQ(::GetFocus(), d.existing);
}

}  // namespace
