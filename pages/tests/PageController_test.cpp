// The page controller over a scripted engine: the step codes of the page
// checks (follow-up question, form work, settling), the step depth through
// Continue and Back with the screen history's value, leaving the pages on
// Back at the first page, the Back tip on a long run, a Step that arrives
// while another runs, the end of the sequence, Enter moving on to Continue.
#include "pages/PageController.h"

#include "pages/InputEntryList.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/value/ValueRecord.h"
#include "framework/Afx.h"
#include "kit/ButtonElement.h"
#include "pages/EntryPanel.h"
#include "pages/EntryWindows.h"
#include "pages/interview/InterviewEngine.h"

#include <map>

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct StepAnswer {
  uint16_t code;
  uint16_t finished;
};

// Pages numbered from 0; Step answers from a queue (a plain move to the next
// page when empty); Back allowed past the first page.
class FakeEngine : public PageEngine {
 public:
  uint16_t mode = 1, state = 0;
  StatusCode problem = 0;
  int page = 0, steps = 0, stepBacks = 0, describes = 0, closes = 0;
  bool busy = false, uncounted = false;
  std::vector<EntryDescription> entries;
  int focusEntry = -1;
  std::deque<StepAnswer> answers;
  std::function<void()> duringStep;
  // Variables by id, as canonical text; every store in order.
  std::map<uint16_t, std::string> variables;
  std::vector<std::pair<uint16_t, std::string>> stores;

  ValueRecord* GetVariableValue(uint16_t id) override {
    auto it = variables.find(id);
    if (it == variables.end()) return nullptr;
    StatusCode st = 0;
    return ValueRecord::Make(&st, 7, 0, it->second.c_str());
  }
  StatusCode SetVariableValue(uint16_t id, ValueRecord* taken) override {
    std::unique_ptr<ValueRecord> value(taken);
    TextString text;
    if (value) value->ToText(text, 0, 0);
    variables[id] = text.Text() != nullptr ? text.Text() : "";
    stores.push_back({id, variables[id]});
    return 0;
  }

  uint16_t GetMode() const override { return mode; }
  StatusCode SetMode(uint16_t kind) override {
    mode = kind;
    return 0;
  }
  StatusCode Close() override {
    ++closes;
    return 0;
  }
  StatusCode GetProblem() const override { return problem; }
  uint16_t GetState() const override { return state; }
  bool CanStepBack() const override { return page > 0; }
  StatusCode StepBack() override {
    ++stepBacks;
    if (page == 0) return 4;
    --page;
    return 0;
  }
  StatusCode GoToPage(InterviewPosition*, uint16_t) override { return 0; }
  // Rows of the cursor: (item, sub) goes to page item * 10 + sub; rows past
  // item 3 are bound by no page.
  std::vector<std::string> calls;
  StatusCode GoToNamedEntry(uint16_t item, uint16_t sub) override {
    calls.push_back("named " + std::to_string(item) + "." + std::to_string(sub));
    if (item > 3) return 25323;
    page = item * 10 + (sub == 0xFFFF ? 0 : sub);
    return 0;
  }
  StatusCode SetPosition(uint16_t a, uint16_t b) override {
    calls.push_back("position " + std::to_string(a) + "." + std::to_string(b));
    return 0;
  }
  int GetPosition(uint16_t* a, uint16_t* b) const override {
    *a = uint16_t(page);
    *b = 0;
    return 1;
  }
  StatusCode Reset() override { return 0; }
  StatusCode Step(TextString*, uint16_t* code, uint16_t* finished, uint16_t*) override {
    if (busy) return kStatusInterviewBusy;
    busy = true;
    ++steps;
    if (duringStep) duringStep();
    busy = false;
    if (answers.empty()) {
      ++page;
      *code = 0;
      *finished = 0;
      return 0;
    }
    StepAnswer a = answers.front();
    answers.pop_front();
    *code = a.code;
    *finished = a.finished;
    if (a.code == 0 && !a.finished) ++page;
    return 0;
  }
  bool IsStepUncounted() const override { return uncounted; }
  int32_t describeMode = -1;
  StatusCode DescribePage(PageDescription* out, FieldBinding*, TextString*, int32_t* mode) override {
    ++describes;
    if (describeMode >= 0) *mode = describeMode;
    out->band.AssignText(("Page " + std::to_string(page)).c_str());
    out->canBack = CanStepBack() ? 1 : 0;
    out->canContinue = 1;
    out->entryCount = uint16_t(entries.size());
    return 0;
  }
  StatusCode GetEntryKind(uint16_t i, uint16_t* kind) const override {
    if (i >= entries.size()) return 4;
    *kind = entries[i].kind;
    return 0;
  }
  int GetFocusEntry(uint16_t* i) const override {
    if (focusEntry < 0) return 0;
    *i = uint16_t(focusEntry);
    return 1;
  }
  StatusCode GetEntryLayout(uint16_t i, int32_t* placement, const EntryDescription** handle) const override {
    if (i >= entries.size()) return 4;
    *placement = entries[i].placement;
    *handle = &entries[i];
    return 0;
  }
};

class FakeSite : public PageSite {
 public:
  CWnd* workspace = nullptr;
  int active = 1, canGoBack = 1, answerYes = 1, commandEnabled = 1;
  int goBacks = 0, followUps = 0, works = 0, tips = 0, endMessages = 0, backRun = 0, contents = 0;
  bool mark = false, hasEntry = true;
  uint16_t historyValue = 0;
  std::vector<UINT> commands;
  std::function<void()> duringWork;

  int panelSwitch = 0;
  int ReadEntryPanelSwitch() override { return panelSwitch; }
  CWnd* GetWorkspace() override { return workspace; }
  int IsActive() override { return active; }
  void SetActive(int flag) override { active = flag; }
  StatusCode GoBack() override {
    ++goBacks;
    return 0;
  }
  int CanGoBack() override { return canGoBack; }
  StatusCode GetRedirectPage(InterviewPosition** page, short* mode) override {
    *page = nullptr;
    *mode = 0;
    return 0;
  }
  int AskFollowUp() override {
    ++followUps;
    return answerYes;
  }
  int IsCommandEnabled(UINT) override { return commandEnabled; }
  void SendCommand(UINT id) override { commands.push_back(id); }
  StatusCode RunPendingWork() override {
    ++works;
    if (duringWork) duringWork();
    return 0;
  }
  int GetHistoryValue(uint16_t* value) override {
    *value = historyValue;
    return hasEntry ? 1 : 0;
  }
  void SetHistoryValue(uint16_t value) override { historyValue = value; }
  int HistoryMarkSet() override { return mark ? 1 : 0; }
  void ResetBackRun() override { backRun = 0; }
  void CountBackStep() override { ++backRun; }
  int IsLongBackRun() override { return backRun > 4 ? 1 : 0; }
  void ShowBackTip() override { ++tips; }
  void ShowEndMessage() override { ++endMessages; }
  StatusCode ShowPageContent(const PageDescription&) override {
    ++contents;
    return 0;
  }
};

class PageControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE, CRect(30, 30, 630, 430), nullptr, 0));
    edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 20, workspace.m_hWnd,
                             HMENU(4999), nullptr, nullptr);
    continueButton = ::CreateWindowExA(0, "BUTTON", "Continue", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                       400, 350, 80, 24, workspace.m_hWnd, HMENU(kControlContinue), nullptr, nullptr);
    backButton = ::CreateWindowExA(0, "BUTTON", "Back", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 300,
                                   350, 80, 24, workspace.m_hWnd, HMENU(kControlBack), nullptr, nullptr);
    site.workspace = &workspace;
  }
  void TearDown() override { workspace.DestroyWindow(); }
  std::unique_ptr<PageController> Make(uint16_t kind = 1) {
    StatusCode status = 0;
    auto c = std::make_unique<PageController>(&status, &site, &engine, kind, 0);
    EXPECT_EQ(status, 0);
    return c;
  }
  StatusCode Press(PageController& c, int id, uint16_t* finished = nullptr) {
    StatusCode result = 0;
    uint16_t f = 0, moved = 0;
    EXPECT_EQ(c.OnControlNotify(&result, id, BN_CLICKED, &f, &moved), 1);
    if (finished != nullptr) *finished = f;
    return result;
  }
  // The posted WM_COMMAND ids waiting for the workspace.
  std::vector<std::pair<WPARAM, LPARAM>> PostedCommands() {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    MSG msg;
    while (::PeekMessageA(&msg, workspace.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      out.push_back({msg.wParam, msg.lParam});
    }
    return out;
  }
  CWnd workspace;
  HWND edit = nullptr, continueButton = nullptr, backButton = nullptr;
  FakeEngine engine;
  FakeSite site;
};

TEST_F(PageControllerTest, ConstructionNeedsTheEngineAndBothButtons) {
  StatusCode status = 0;
  PageController none(&status, &site, nullptr, 1, 0);
  EXPECT_EQ(status, 4);
  engine.mode = 2;
  status = 0;
  PageController kind3(&status, &site, &engine, 3, 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(engine.mode, 3);
  ::DestroyWindow(backButton);
  status = 0;
  PageController noBack(&status, &site, &engine, 1, 0);
  EXPECT_EQ(status, 4);
}

TEST_F(PageControllerTest, StepCodesOfThePageChecks) {
  struct Case {
    const char* name;
    std::vector<uint16_t> codes;
    int answerYes, enabled;
    int followUps, works;
    size_t commands;
  };
  const Case cases[] = {
      {"settles at once", {0}, 1, 1, 0, 0, 0},
      {"again, then settles", {3, 3, 0}, 1, 1, 0, 0, 0},
      {"follow-up asked when it settles, Yes", {1, 3, 0}, 1, 1, 1, 0, 1},
      {"follow-up answered No", {1, 0}, 0, 1, 1, 0, 0},
      {"follow-up Yes, command disabled", {1, 0}, 1, 0, 1, 0, 0},
      {"form work each time code 2 comes", {2, 3, 2, 0}, 1, 1, 0, 2, 0},
      {"work and follow-up", {1, 2, 0}, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    FakeEngine fresh;
    FakeSite s;
    s.workspace = &workspace;
    s.answerYes = c.answerYes;
    s.commandEnabled = c.enabled;
    StatusCode status = 0;
    PageController controller(&status, &s, &fresh, 1, 0);
    ASSERT_EQ(status, 0);
    for (uint16_t code : c.codes) fresh.answers.push_back({code, 0});
    const int before = fresh.describes;
    uint16_t finished = 0;
    EXPECT_EQ(Press(controller, kControlContinue, &finished), 0) << c.name;
    EXPECT_EQ(fresh.steps, int(c.codes.size())) << c.name;
    EXPECT_EQ(s.followUps, c.followUps) << c.name;
    EXPECT_EQ(s.works, c.works) << c.name;
    EXPECT_EQ(s.commands.size(), c.commands) << c.name;
    if (!s.commands.empty()) {
      EXPECT_EQ(s.commands[0], UINT(kCommandFollowUp)) << c.name;
    }
    EXPECT_EQ(fresh.describes, before + 1) << c.name;
    EXPECT_EQ(finished, 0) << c.name;
  }
}

TEST_F(PageControllerTest, DepthFollowsContinueAndBack) {
  auto c = Make();
  StatusCode status = 0;
  EXPECT_EQ(c->ShowCurrent(&status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(c->GetStepDepth(), 1);
  EXPECT_EQ(site.historyValue, 1);
  EXPECT_TRUE(::IsWindowEnabled(backButton));  // the pane's own Back

  // Continue twice: depth 3, on page 2; Back enabled inside the sequence.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_EQ(c->GetStepDepth(), 3);
  EXPECT_EQ(site.historyValue, 3);
  EXPECT_EQ(engine.page, 2);
  EXPECT_TRUE(::IsWindowEnabled(backButton));

  struct BackStep {
    int depth, page, goBacks, stepBacks;
  };
  const BackStep steps[] = {
      {2, 1, 0, 1},  // inside the sequence: the engine steps back
      {1, 0, 0, 2},
      // Depth 1 on the engine's first page: Back leaves the pages.
      {1, 0, 1, 2},
  };
  for (const BackStep& s : steps) {
    EXPECT_EQ(Press(*c, kControlBack), 0);
    EXPECT_EQ(c->GetStepDepth(), s.depth);
    EXPECT_EQ(engine.page, s.page);
    EXPECT_EQ(site.goBacks, s.goBacks);
    EXPECT_EQ(engine.stepBacks, s.stepBacks);
  }
  EXPECT_EQ(site.historyValue, 1);
  // An uncounted step leaves the depth.
  engine.uncounted = true;
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_EQ(c->GetStepDepth(), 1);
}

TEST_F(PageControllerTest, BackAtTheFirstStepStillStepsTheEngineWhenItAllowedBack) {
  site.historyValue = 0;
  auto c = Make();
  engine.page = 3;  // the engine has history, the screen does not
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(c->GetStepDepth(), 1);
  EXPECT_EQ(Press(*c, kControlBack), 0);
  EXPECT_EQ(site.goBacks, 1);
  EXPECT_EQ(engine.stepBacks, 1);
  EXPECT_EQ(engine.page, 2);
}

TEST_F(PageControllerTest, TheBackTipComesAfterTheFifthBackInARow) {
  site.mark = true;
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  for (int i = 0; i < 8; ++i) Press(*c, kControlContinue);
  std::vector<int> tips;
  for (int i = 0; i < 6; ++i) {
    Press(*c, kControlBack);
    tips.push_back(site.tips);
  }
  EXPECT_EQ(tips, (std::vector<int>{0, 0, 0, 0, 1, 2}));
  // Continue ends the run.
  Press(*c, kControlContinue);
  Press(*c, kControlBack);
  EXPECT_EQ(site.tips, 2);
}

TEST_F(PageControllerTest, AStepArrivingWhileAnotherRunsChangesNothing) {
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  engine.answers = {{2, 0}, {0, 0}};
  StatusCode inner = -1;
  int describesInside = -1;
  site.duringWork = [&]() {
    // The form work pumps messages: a second Continue arrives.
    describesInside = engine.describes;
    uint16_t f = 0, m = 0;
    c->OnControlNotify(&inner, kControlContinue, BN_CLICKED, &f, &m);
  };
  // Re-entry happens inside Step's phase that asks for work; the fake's busy
  // flag is off by then, so make the engine busy while the work runs.
  site.duringWork = [&, previous = site.duringWork]() {
    engine.busy = true;
    previous();
    engine.busy = false;
  };
  const int pageBefore = engine.page;
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_EQ(inner, kStatusInterviewBusy);
  EXPECT_EQ(engine.describes, describesInside + 1);  // only the outer Continue showed a page
  EXPECT_EQ(engine.page, pageBefore + 1);
  EXPECT_EQ(c->GetStepDepth(), 2);
}

TEST_F(PageControllerTest, TheEndOfTheSequence) {
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  const int describes = engine.describes;
  engine.answers = {{0, 1}};
  uint16_t finished = 0;
  EXPECT_EQ(Press(*c, kControlContinue, &finished), 0);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(engine.describes, describes);  // nothing shown
  // GoTo into a finished sequence: the end message, then 21102 posted.
  PostedCommands();
  engine.answers = {{0, 1}};
  EXPECT_EQ(c->GoTo(nullptr, 0xFFFF, 0), 0);
  EXPECT_EQ(site.endMessages, 1);
  auto posted = PostedCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, WPARAM(kControlPagesDone));
  uint16_t f = 0, m = 0;
  StatusCode result = 0;
  EXPECT_EQ(c->OnControlNotify(&result, kControlPagesDone, 0, &f, &m), 1);
  EXPECT_EQ(f, 1);
}

TEST_F(PageControllerTest, AJumpToANamedRowShowsItsPageAndARowWithoutPagesStays) {
  struct Case {
    const char* name;
    uint16_t item, sub;
    StatusCode status;
    std::vector<std::string> calls;
    int shown;
  };
  const Case cases[] = {
      {"a copy row", 2, 1, 0, {"named 2.1", "position 2.1"}, 1},
      {"a form row", 1, 0xFFFF, 0, {"named 1.65535", "position 1.0"}, 1},
      {"a row no page binds", 5, 0, 25323, {"named 5.0"}, 0},
  };
  for (const Case& k : cases) {
    auto c = Make();
    StatusCode status = 0;
    c->ShowCurrent(&status);
    engine.calls.clear();
    engine.answers = {{0, 0}};
    const int describes = engine.describes;
    // The page checks settle on the jump's page.
    EXPECT_EQ(c->GoToNamedEntry(k.item, k.sub), k.status) << k.name;
    EXPECT_EQ(engine.calls, k.calls) << k.name;
    EXPECT_EQ(engine.describes - describes, k.shown) << k.name;
  }
}

TEST_F(PageControllerTest, EnterMovesOnLikeTabAndPressesContinue) {
  auto c = Make();
  PostedCommands();
  ::SetFocus(edit);
  MSG msg = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(c->PreTranslateMessage(&msg));
  EXPECT_EQ(msg.wParam, WPARAM(VK_TAB));
  auto posted = PostedCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, WPARAM(kControlEnter));
  EXPECT_EQ(posted[0].second, LPARAM(edit));
  // 21100 with the focus elsewhere does nothing; on Continue it presses it.
  StatusCode result = 0;
  uint16_t f = 0, m = 0;
  EXPECT_EQ(c->OnControlNotify(&result, kControlEnter, 0, &f, &m), 1);
  EXPECT_TRUE(PostedCommands().empty());
  ::SetFocus(continueButton);
  EXPECT_EQ(c->OnControlNotify(&result, kControlEnter, 0, &f, &m), 1);
  posted = PostedCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, WPARAM(kControlContinue));
  // Enter with Shift down, or on a plain push button, is left alone.
  ::SetFocus(backButton);
  MSG onButton = {backButton, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  c->PreTranslateMessage(&onButton);
  EXPECT_EQ(onButton.wParam, WPARAM(VK_RETURN));
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  ::SetFocus(edit);
  MSG shifted = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  c->PreTranslateMessage(&shifted);
  EXPECT_EQ(shifted.wParam, WPARAM(VK_RETURN));
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  EXPECT_TRUE(PostedCommands().empty());
}

EntryDescription Entry(uint16_t kind, int32_t placement, const char* text, std::vector<const char*> choices = {}) {
  EntryDescription e;
  e.kind = kind;
  e.placement = placement;
  e.text.AssignText(text);
  for (const char* c : choices) {
    TextString t;
    t.AssignText(c);
    e.choices.push_back(t);
  }
  return e;
}

std::string ClassOf(HWND w) {
  char name[32] = "";
  ::GetClassNameA(w, name, sizeof name);
  return name;
}

RECT RectIn(HWND parent, HWND w) {
  RECT r;
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(PageControllerTest, EntriesTakeIdsFromFiveThousandAndOneInOrder) {
  engine.entries = {
      Entry(kEntryText, kPlaceBelow, "Tell us about the corporation."),
      Entry(kEntryEdit, kPlaceLine, "Name"),
      Entry(kEntryCheck, kPlaceLine, "Final return"),
      Entry(kEntryRadio, kPlaceLine, "Accounting method", {"Cash", "Accrual", "Other"}),
      Entry(kEntryDrop, kPlaceLine, "State", {"AL", "AK"}),
      Entry(kEntryList, kPlaceLine, "", {"Form 4562 (1)", "Form 4562 (2)"}),
      Entry(kEntryButton, kPlaceLine, "Yes"),
      Entry(kEntryButton, kPlaceRight, "No"),
  };
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  struct Id {
    int id;
    const char* cls;
    const char* text;
  };
  const Id ids[] = {
      {5001, "Static", "Tell us about the corporation."}, {5002, "Static", "Name"}, {5003, "Edit", ""},
      {5004, "Button", "Final return"}, {5005, "Static", "Accounting method"}, {5006, "Button", "Cash"},
      {5007, "Button", "Accrual"}, {5008, "Button", "Other"}, {5009, "Static", "State"},
      {5010, "ComboBox", nullptr}, {5011, "ListBox", nullptr}, {5012, "Button", "Yes"}, {5013, "Button", "No"},
  };
  for (const Id& i : ids) {
    HWND w = ::GetDlgItem(workspace.m_hWnd, i.id);
    ASSERT_NE(w, nullptr) << i.id;
    EXPECT_EQ(ClassOf(w), i.cls) << i.id;
    EXPECT_TRUE(::IsWindowVisible(w)) << i.id;
    if (i.text != nullptr) {
      char text[128] = "";
      ::GetWindowTextA(w, text, sizeof text);
      EXPECT_STREQ(text, i.text) << i.id;
    }
  }
  EXPECT_EQ(::GetDlgItem(workspace.m_hWnd, 5014), nullptr);
  // Showing writes nothing: no radio checked, nothing chosen; the first
  // radio button is the group's tab stop.
  for (int id : {5006, 5007, 5008}) EXPECT_EQ(::SendDlgItemMessageA(workspace.m_hWnd, id, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(::SendDlgItemMessageA(workspace.m_hWnd, 5010, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(c->GetEntryList()->At(3)->GetTabStopWindow(), ::GetDlgItem(workspace.m_hWnd, 5006));
  // The entry after the radio entry starts a new group; the first focus is the first tab stop.
  EXPECT_EQ(c->GetEntryList()->At(4)->NewGroup(), 1);
  EXPECT_EQ(c->GetEntryList()->At(2)->NewGroup(), 0);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(workspace.m_hWnd, 5003));
  // The next page's entries replace these, with the same ids.
  engine.entries.resize(2);
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_NE(::GetDlgItem(workspace.m_hWnd, 5003), nullptr);
  EXPECT_EQ(::GetDlgItem(workspace.m_hWnd, 5004), nullptr);
  // An unknown kind fails the page and leaves no entry.
  engine.entries.push_back(Entry(8, kPlaceLine, "?"));
  EXPECT_EQ(Press(*c, kControlContinue), 4);
  EXPECT_TRUE(c->GetEntryList()->IsEmpty());
  EXPECT_EQ(::GetDlgItem(workspace.m_hWnd, 5001), nullptr);
}

TEST_F(PageControllerTest, ValueControlsOfAColumnLineUpAndLabelsDoubleTheirAmpersands) {
  engine.entries = {
      Entry(kEntryEdit, kPlaceLine, "Name"),
      Entry(kEntryEdit, kPlaceBelow, "Employer identification number"),
      Entry(kEntryDrop, kPlaceBelow, "Profit & loss basis", {"Cash"}),
      Entry(kEntryEdit, kPlaceColumn, "Date"),
  };
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  const LONG left1 = RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, 5002)).left;
  const LONG left2 = RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, 5004)).left;
  const LONG left3 = RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, 5006)).left;
  EXPECT_EQ(left1, left2);
  EXPECT_EQ(left2, left3);
  EXPECT_GT(c->GetEntryList()->At(0)->extraWidth, 0);
  EXPECT_EQ(c->GetEntryList()->At(3)->column, 2);
  // The second column starts right of everything, at the area's top.
  const RECT date = RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, 5007));
  EXPECT_EQ(date.top, 10);
  EXPECT_GE(date.left, RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, 5004)).right + 20);
  char text[64] = "";
  ::GetDlgItemTextA(workspace.m_hWnd, 5005, text, sizeof text);
  EXPECT_STREQ(text, "Profit && loss basis");
}

TEST_F(PageControllerTest, TrailingButtonsGoToTheBottomRight) {
  struct Case {
    const char* name;
    std::vector<int32_t> buttons;  // placements of the trailing buttons
    bool moved;
  };
  const Case cases[] = {
      {"three side by side", {kPlaceLine, kPlaceRight, kPlaceRight}, true},
      {"two side by side", {kPlaceLine, kPlaceRight}, true},
      {"four stay", {kPlaceLine, kPlaceRight, kPlaceRight, kPlaceRight}, false},
      {"stacked stay", {kPlaceLine, kPlaceBelow}, false},
  };
  const char* labels[] = {"Yes", "No", "Not sure", "Skip"};
  for (const Case& k : cases) {
    FakeEngine e;
    e.entries = {Entry(kEntryText, kPlaceBelow, "Did the corporation have inventories?")};
    for (size_t i = 0; i < k.buttons.size(); ++i) e.entries.push_back(Entry(kEntryButton, k.buttons[i], labels[i]));
    StatusCode status = 0;
    PageController c(&status, &site, &e, 1, 0);
    c.ShowCurrent(&status);
    ASSERT_EQ(status, 0) << k.name;
    std::vector<RECT> rects;
    for (size_t i = 0; i < k.buttons.size(); ++i) rects.push_back(RectIn(workspace.m_hWnd, ::GetDlgItem(workspace.m_hWnd, int(5002 + i))));
    if (!k.moved) {
      EXPECT_LT(rects.back().bottom, 390 - 7) << k.name;
      continue;
    }
    EXPECT_EQ(rects.back().right, 590) << k.name;
    for (const RECT& r : rects) EXPECT_EQ(r.bottom, 390 - 7) << k.name;
    std::vector<LONG> gaps;
    for (size_t i = 1; i < rects.size(); ++i) gaps.push_back(rects[i].left - rects[i - 1].right);
    EXPECT_EQ(gaps, k.buttons.size() == 3 ? (std::vector<LONG>{6, 7}) : (std::vector<LONG>{7})) << k.name;
    EXPECT_EQ(c.GetEntryList()->GetBottom(), 390 - 7) << k.name;
  }
}

TEST_F(PageControllerTest, AButtonAnswersThePageAndIsTheDefaultWhenShownAgain) {
  engine.entries = {Entry(kEntryText, kPlaceBelow, "Is this the final return?"), Entry(kEntryButton, kPlaceLine, "Yes"),
                    Entry(kEntryButton, kPlaceRight, "No")};
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  PostedCommands();
  StatusCode result = -1;
  uint16_t f = 0, m = 0;
  EXPECT_EQ(c->OnControlNotify(&result, 5003, BN_CLICKED, &f, &m), 1);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(c->GetChosenText().Text(), "No");
  auto posted = PostedCommands();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].first, WPARAM(kControlContinue));
  // Shown with its answer (the engine gives it back as the chosen text).
  c->SetChosenText("No");
  ASSERT_EQ(c->ShowPage(), 0);
  HWND no = ::GetDlgItem(workspace.m_hWnd, 5003);
  HWND yes = ::GetDlgItem(workspace.m_hWnd, 5002);
  EXPECT_EQ(::GetFocus(), no);
  // Owner-drawn buttons keep the default flag themselves and tell the
  // dialog manager through their dialog code.
  for (HWND w : {no, yes}) EXPECT_EQ(::GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_TRUE(::SendMessageA(no, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  EXPECT_TRUE(::SendMessageA(yes, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
}

// Buttons, check boxes and radio buttons are owner-drawn elements of the
// kit: tab stops with the group runs of their entries, the check state kept
// by the element, a click on a radio choice clearing the other choices.
TEST_F(PageControllerTest, ButtonCheckAndRadioEntriesAreOwnerDrawnElements) {
  engine.entries = {
      Entry(kEntryCheck, kPlaceLine, "Initial return"),
      Entry(kEntryCheck, kPlaceLine, "Final return"),
      Entry(kEntryRadio, kPlaceLine, "", {"Cash", "Accrual", "Other"}),
      Entry(kEntryCheck, kPlaceLine, "Name change"),
      Entry(kEntryButton, kPlaceLine, "Yes"),
      Entry(kEntryButton, kPlaceRight, "No"),
  };
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  struct Element {
    int id;
    const char* kind;
    bool group, tabStop;
  };
  const Element elements[] = {
      {5001, "check", true, true},   // the first entry of the page starts a group
      {5002, "check", false, true},  // a check after a check does not
      {5003, "radio", true, true},   {5004, "radio", false, false}, {5005, "radio", false, false},
      {5006, "check", true, true},   // after a radio entry
      {5007, "push", true, true},    // so does any entry after a check entry but a check
      {5008, "push", false, true},
  };
  for (const Element& e : elements) {
    HWND w = ::GetDlgItem(workspace.m_hWnd, e.id);
    ASSERT_NE(w, nullptr) << e.id;
    CWnd* object = CWnd::FromHandlePermanent(w);
    const std::string kind = dynamic_cast<RadioButtonElement*>(object) != nullptr   ? "radio"
                             : dynamic_cast<CheckBoxElement*>(object) != nullptr ? "check"
                             : dynamic_cast<ButtonElement*>(object) != nullptr   ? "push"
                                                                                   : "system";
    EXPECT_EQ(kind, e.kind) << e.id;
    const LONG style = ::GetWindowLongA(w, GWL_STYLE);
    EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW) << e.id;
    EXPECT_EQ((style & WS_GROUP) != 0, e.group) << e.id;
    EXPECT_EQ((style & WS_TABSTOP) != 0, e.tabStop) << e.id;
  }
  // A click changes the element's state before the workspace hears it.
  HWND accrual = ::GetDlgItem(workspace.m_hWnd, 5004), cash = ::GetDlgItem(workspace.m_hWnd, 5003);
  ::SendMessageA(cash, BM_SETCHECK, BST_CHECKED, 0);
  ::SendMessageA(accrual, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageA(accrual, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessageA(cash, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  HWND initial = ::GetDlgItem(workspace.m_hWnd, 5001);
  ::SendMessageA(initial, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageA(initial, BM_GETCHECK, 0, 0), BST_CHECKED);
  ::SendMessageA(initial, BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageA(initial, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// The page tab follows the entry that takes the focus through BN_SETFOCUS,
// which an owner-drawn button sends only when it asks to notify.
std::vector<int>* g_focusNotices = nullptr;
WNDPROC g_workspaceProc = nullptr;
LRESULT CALLBACK RecordFocusNotices(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_SETFOCUS && g_focusNotices != nullptr) {
    g_focusNotices->push_back(LOWORD(wParam));
  }
  return ::CallWindowProcA(g_workspaceProc, w, message, wParam, lParam);
}

TEST_F(PageControllerTest, CheckRadioAndButtonEntriesTellTheWorkspaceWhenTheyTakeTheFocus) {
  engine.entries = {
      Entry(kEntryCheck, kPlaceLine, "Initial return"),
      Entry(kEntryRadio, kPlaceLine, "", {"Cash", "Accrual"}),
      Entry(kEntryButton, kPlaceLine, "Yes"),
  };
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  std::vector<int> notices;
  g_focusNotices = &notices;
  g_workspaceProc = WNDPROC(::SetWindowLongPtrA(workspace.m_hWnd, GWLP_WNDPROC, LONG_PTR(RecordFocusNotices)));
  ::SetFocus(edit);  // the page focused its first entry
  for (int id : {5001, 5002, 5003, 5004}) ::SetFocus(::GetDlgItem(workspace.m_hWnd, id));
  ::SetWindowLongPtrA(workspace.m_hWnd, GWLP_WNDPROC, LONG_PTR(g_workspaceProc));
  g_focusNotices = nullptr;
  EXPECT_EQ(notices, (std::vector<int>{5001, 5002, 5003, 5004}));
}

// The picture a page wants: none beside a picture clip or for a page that
// says it has none; else that of its picture code (any page kind); else 231
// in mode 1 and 232 in mode 2 for pages of kinds 1 and 3.
TEST_F(PageControllerTest, ThePictureOfAPage) {
  struct Case {
    uint16_t kind;
    int32_t mode;
    uint32_t code;
    const char* clip;
    const char* none;
    uint16_t bitmap;
  };
  const Case cases[] = {
      {1, 1, 0, "", "", 231},       {1, 2, 0, "", "", 232},      {3, 1, 0, "", "", 231},
      {3, 2, 0, "", "", 232},       {2, 1, 0, "", "", 0},        {4, 2, 0, "", "", 0},
      {1, 1, 1, "", "", 233},       {2, 1, 13, "", "", 245},     {4, 2, 30, "", "", 226},
      {1, 1, 23, "", "", 229},      {1, 1, 27, "", "", 253},     {1, 1, 14, "", "", 0},
      {1, 1, 17, "", "", 0},        {1, 1, 18, "", "", 0},       {1, 1, 19, "", "", 0},
      {1, 1, 31, "", "", 0},        {1, 1, 5, "clip.avi", "", 0}, {1, 1, 0, "clip.avi", "", 0},
      {1, 2, 0, "", "none", 0},
  };
  for (const Case& k : cases) {
    FakeEngine fresh;
    fresh.describeMode = k.mode;
    FakeSite s;
    s.workspace = &workspace;
    StatusCode status = 0;
    PageController controller(&status, &s, &fresh, k.kind, 0);
    ASSERT_EQ(status, 0);
    controller.ShowCurrent(&status);
    ASSERT_EQ(status, 0);
    PageDescription page;
    page.pictureCode = k.code;
    page.clip.AssignText(k.clip);
    page.noPicture.AssignText(k.none);
    EXPECT_EQ(controller.WantedPicture(page), k.bitmap) << k.kind << " " << k.mode << " " << k.code << " " << k.clip;
    // Without the workspace's resource library no picture is made.
    RECT area = {10, 10, 400, 300};
    EXPECT_EQ(controller.UpdatePicture(page, &area), 0);
    EXPECT_EQ(controller.GetPicture(), nullptr);
    EXPECT_EQ(area.left, 10);
  }
}

}  // namespace

EntryDescription VariableEntry(uint16_t kind, uint16_t id, const char* text, uint8_t type,
                               std::vector<const char*> choices = {}) {
  EntryDescription e = Entry(kind, kPlaceLine, text, choices);
  e.variableId = id;
  e.valueType = type;
  return e;
}

// The queued messages for the window, dispatched; how many of them were id.
int DispatchPosted(HWND window, UINT id) {
  int seen = 0;
  MSG msg;
  while (::PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    if (msg.message == id) ++seen;
    ::DispatchMessageA(&msg);
  }
  return seen;
}

// Continue stores what every kind shows: the typed variable, the check,
// the radio, drop-down and list choices by their texts; showing the page
// first puts the stored answers back into the controls and writes nothing.
TEST_F(PageControllerTest, ContinueStoresEveryEntryAndShowingWritesNothing) {
  engine.entries = {
      VariableEntry(kEntryEdit, 1, "Officer's name", 7),
      VariableEntry(kEntryCheck, 2, "Final return", 14),
      VariableEntry(kEntryRadio, 3, "Method", 7, {"Cash", "Accrual"}),
      VariableEntry(kEntryDrop, 4, "State", 7, {"AL", "AK", "AZ"}),
      VariableEntry(kEntryList, 5, "", 7, {"Consulting", "Retail"}),
  };
  engine.variables = {{3, "accrual "}, {4, "Nowhere"}};
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  HWND w = workspace.m_hWnd;
  EXPECT_TRUE(engine.stores.empty()) << "showing the page wrote " << engine.stores.size();
  // The radio answer matches trimmed and without case; a value that is no
  // choice selects nothing.
  EXPECT_EQ(::SendDlgItemMessageA(w, 5006, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageA(w, 5008, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(::SendDlgItemMessageA(w, 5009, LB_GETCURSEL, 0, 0), LB_ERR);

  HWND edit = ::GetDlgItem(w, 5002);
  for (char ch : std::string("Ann Lee")) ::SendMessageA(edit, WM_CHAR, WPARAM(ch), 1);
  ::SendDlgItemMessageA(w, 5003, BM_SETCHECK, BST_CHECKED, 0);
  ::SendDlgItemMessageA(w, 5005, BM_SETCHECK, BST_CHECKED, 0);
  ::SendDlgItemMessageA(w, 5006, BM_SETCHECK, BST_UNCHECKED, 0);
  ::SendDlgItemMessageA(w, 5008, CB_SETCURSEL, 2, 0);
  ::SendDlgItemMessageA(w, 5009, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  const std::map<uint16_t, std::string> expected = {
      {1, "Ann Lee"}, {2, "1"}, {3, "Cash"}, {4, "AZ"}, {5, "Retail"}};
  EXPECT_EQ(engine.variables, expected);
  EXPECT_EQ(engine.steps, 1);
  // The same entries on the next page show the answers.
  EXPECT_EQ(::SendDlgItemMessageA(w, 5003, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageA(w, 5005, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendDlgItemMessageA(w, 5008, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(::SendDlgItemMessageA(w, 5009, LB_GETCURSEL, 0, 0), 1);
}

// A value the edit window cannot take keeps the page: Continue does not
// step, the pane is inactive until message 4025 has brought the focus back
// and shown the warning; the corrected value then goes in.
TEST_F(PageControllerTest, ARefusedValueKeepsThePageUntilItsWarningIsShown) {
  engine.entries = {VariableEntry(kEntryEdit, 1, "Date incorporated", 4), VariableEntry(kEntryButton, 0, "Help", 0)};
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  HWND edit = ::GetDlgItem(workspace.m_hWnd, 5002);
  ASSERT_NE(edit, nullptr);
  DispatchPosted(edit, 0);
  for (char ch : std::string("13/45/2020")) ::SendMessageA(edit, WM_CHAR, WPARAM(ch), 1);
  ::SetFocus(::GetDlgItem(workspace.m_hWnd, 5003));
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_EQ(engine.steps, 0);
  EXPECT_TRUE(engine.stores.empty());
  EXPECT_EQ(site.active, 0);
  EXPECT_GE(DispatchPosted(edit, kMsgEntryWarning), 1);
  EXPECT_EQ(site.active, 1);
  EXPECT_EQ(::GetFocus(), edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  for (char ch : std::string("01/15/2020")) ::SendMessageA(edit, WM_CHAR, WPARAM(ch), 1);
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  ASSERT_EQ(engine.stores.size(), 1u);
  EXPECT_EQ(engine.stores[0].second, "2020-01-15");
  EXPECT_EQ(engine.steps, 1);
}

// With the INI switch on, the entries live in a scrolling entry panel over
// the entry area, which scrolls when they are taller than it; off, they are
// the workspace's own children.
TEST_F(PageControllerTest, TheSwitchPutsTheEntriesInAScrollingPanel) {
  struct Case {
    const char* name;
    int panelSwitch;
    int entries;
    bool scrolls;
  };
  const Case cases[] = {{"off", 0, 3, false}, {"on, short page", 1, 3, false}, {"on, long page", 1, 30, true}};
  for (const Case& k : cases) {
    site.panelSwitch = k.panelSwitch;
    engine.entries.clear();
    for (int i = 0; i < k.entries; ++i) engine.entries.push_back(VariableEntry(kEntryEdit, uint16_t(i + 1), "Amount", 7));
    auto c = Make();
    StatusCode status = 0;
    c->ShowCurrent(&status);
    ASSERT_EQ(status, 0) << k.name;
    EntryPanel* panel = c->GetEntryPanel();
    ASSERT_EQ(panel != nullptr, k.panelSwitch == 1) << k.name;
    HWND label = nullptr;
    if (panel != nullptr) {
      label = ::GetDlgItem(panel->m_hWnd, 5001);
      EXPECT_EQ(::GetParent(panel->m_hWnd), workspace.m_hWnd) << k.name;
      EXPECT_EQ(panel->ScrollRange() > 0, k.scrolls) << k.name;
      RECT r;
      ::GetWindowRect(panel->m_hWnd, &r);
      ::MapWindowPoints(nullptr, workspace.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.left, 10) << k.name;
      EXPECT_EQ(r.top, 10) << k.name;
    } else {
      label = ::GetDlgItem(workspace.m_hWnd, 5001);
    }
    EXPECT_NE(label, nullptr) << k.name;
    c.reset();
  }
}

// A drop-down with an "Other" choice: a value that is none of the choices
// selects it and stands in the edit window beside the list; choosing it
// gives that window the focus; what is typed there is the value on
// Continue; opening the list hides the window.
TEST_F(PageControllerTest, TheOtherChoiceOfADropDownTakesATypedValue) {
  engine.entries = {VariableEntry(kEntryDrop, 4, "State", 7, {"AL", "AK", "Other"})};
  engine.variables = {{4, "Guam"}};
  auto c = Make();
  StatusCode status = 0;
  c->ShowCurrent(&status);
  ASSERT_EQ(status, 0);
  HWND w = workspace.m_hWnd;
  HWND list = ::GetDlgItem(w, 5002), other = ::GetDlgItem(w, 5003);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(::SendMessageA(list, CB_GETCURSEL, 0, 0), 2);
  char text[64] = "";
  ::GetWindowTextA(other, text, sizeof text);
  EXPECT_STREQ(text, "Guam");
  EXPECT_TRUE(::IsWindowVisible(other));
  EXPECT_TRUE(engine.stores.empty()) << "showing the page wrote " << engine.stores.size();

  StatusCode result = 0;
  uint16_t f = 0, m = 0;
  // Opening the list hides the window; a choice of the list hides it too.
  EXPECT_EQ(c->OnControlNotify(&result, 5002, CBN_DROPDOWN, &f, &m), 1);
  EXPECT_FALSE(::IsWindowVisible(other));
  ::SendMessageA(list, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(c->OnControlNotify(&result, 5002, CBN_SELENDOK, &f, &m), 1);
  EXPECT_EQ(engine.variables[4], "AK");
  EXPECT_FALSE(::IsWindowVisible(other));

  // Other chosen: its window shows with the focus; typed there, it is the
  // value on Continue.
  ::SendMessageA(list, CB_SETCURSEL, 2, 0);
  EXPECT_EQ(c->OnControlNotify(&result, 5002, CBN_SELENDOK, &f, &m), 1);
  EXPECT_TRUE(::IsWindowVisible(other));
  EXPECT_EQ(::GetFocus(), other);
  ::SendMessageA(other, EM_SETSEL, 0, -1);
  for (char ch : std::string("Puerto Rico")) ::SendMessageA(other, WM_CHAR, WPARAM(ch), 1);
  EXPECT_EQ(Press(*c, kControlContinue), 0);
  EXPECT_EQ(engine.variables[4], "Puerto Rico");
}
