// The family screens in a real workspace window over the test resources:
// the screens the factory makes, where each leads by the id it is finished
// with, the rectangles they fill, the entry choice's check boxes, the
// preselected lines of the library lists, the link family's resolver and
// import, the search for last year's files and the closing hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/DocumentObject.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"
#include "framework/TestHook.h"
#include "kit/DialogTemplate.h"
#include "kit/ShellHost.h"
#include "link/LinkController.h"
#include "ui/ItemChoiceDialog.h"
#include "workspace/PaneController.h"
#include "workspace/ScreenPaneController.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"
#include "document/ValueStore.h"
#include "workspace/screens/FamilyScreenFactory.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/LibrarySupport.h"
#include "workspace/screens/NavigationTable.h"
#include "pages/EntryWindows.h"
#include "kit/ButtonElement.h"
#include "document/SettingsComponent.h"
#include <typeinfo>
#include "workspace/screens/LaunchProgram.h"
#include "workspace/screens/ScreenPorts.h"
#include "workspace/screens/TableItemBuilder.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "service/TransferLibraryStates.h"

namespace {

// MFC has to be initialised before a test makes its first window. A global test environment's
// SetUp runs once, ahead of all the tests in the program, so no fixture here has to call
// AfxWinInit itself.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Stands in for the shell while a test runs: the constructor registers it and the destructor
// clears the registration, so only one may live at a time. Posted command ids are kept in a list
// instead of being carried out, and the active return is simply whatever a test has put in active,
// whichever document asks.
class Host : public ShellHost {
 public:
  Host() { SetShellHost(this); }
  ~Host() override { SetShellHost(nullptr); }
  void PostCommand(UINT id, LPARAM, UINT) override { posted.push_back(id); }
  LRESULT SendCommand(UINT, LPARAM, UINT) override { return 0; }
  FormDocument* GetActiveReturn(DocumentObject*) override { return active; }
  void RegisterWindow(CWnd*) override {}
  void UnregisterWindow(CWnd*) override {}
  std::vector<UINT> posted;
  FormDocument* active = nullptr;
};

// Both name queries answer F1120 and the flag query answers true whatever return is active in the
// host. A test that makes another library active therefore changes what the host answers, not what
// this context answers.
class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

// Three entries, the second chosen.
class Entries : public ItemChoiceList {
 public:
  std::vector<std::string> names = {"Rents", "Royalties", "Dividends"};
  // Bit n stands for entry n, counted from zero. The value 2 has only bit 1 set, which chooses
  // Royalties; choosing the third entry alone gives 4.
  uint32_t mask = 2;
  uint16_t GetEntryCount() const override { return uint16_t(names.size()); }
  // The pointer leads into the names vector, so it holds good only until a test changes the names.
  // A position past the end answers null.
  const char* GetEntryText(uint16_t n) const override { return n < names.size() ? names[n].c_str() : nullptr; }
  // The bound is tested before the shift because shifting a 32-bit value by 32 or more is
  // undefined. The shift binds tighter than the mask: with mask 2, entry 1 gives 2 >> 1 & 1, which
  // is 1, and entry 0 gives 0.
  int IsEntryChosen(uint16_t n) const override { return n < 32 && (mask >> n & 1u) ? 1 : 0; }
  int HasChosenEntry() const override { return mask != 0; }
  void SetChosenEntries(uint32_t m) override { mask = m; }
};

// The screens, codes and rules are those of the real factory; only the entry list and the resource
// holder are replaced. The same entries object is handed to each controller, so a test can fill it
// before the window opens and read the stored mask from it afterwards.
class Factory : public FamilyScreenFactory {
 public:
  ResourceHolder* CreateResourceHolder() override { return nullptr; }
  ItemChoiceList* GetEntryList(PaneController*) override { return &entries; }
  Entries entries;
};

// A saved-list module under its fixed name.
class SavedLists : public NamedCommandTarget, public SavedListPort {
 public:
  SavedLists() : NamedCommandTarget(screen_modules::kSavedLists) {}
  // The name asked for is ignored and the caller's vector is replaced, not appended to, so a row
  // of a test sees just the entries it has set.
  void ReadEntries(const char*, std::vector<std::string>& out) override { out = entries; }
  std::vector<std::string> entries;
};

// A link under the link controller's name.
class FakeLink : public NamedCommandTarget, public LinkPort {
 public:
  FakeLink() : NamedCommandTarget(LinkController::kName) {}
  int CanLinkPersonalFinance() override { return personal; }
  int CanLinkAccounting() override { return accounting; }
  uint16_t PersonalFinanceVersion() override { return 1; }
  int IsLinkedToPersonalFinance() override { return linkedPersonal; }
  int IsLinkedToAccounting() override { return linkedAccounting; }
  // The kind is recorded before the result is returned, so an import that is told to fail still
  // counts as one that ran.
  StatusCode RunImport(int kind, int) override {
    kinds.push_back(kind);
    return result;
  }
  int personal = 1, accounting = 1, linkedPersonal = 0, linkedAccounting = 0;
  StatusCode result = 0;
  std::vector<int> kinds;
};

// Libraries of the test catalogue by their flags.
const char* LibraryWithFlags(MemoryCatalog* catalog, uint32_t flags) {
  // The vector keeps the returned text alive after the function ends. Adding to it can move the
  // strings already held, so a caller has to use the pointer before the next call, as those here
  // do by passing it straight on.
  static std::vector<std::string> names;
  std::string name = "L" + std::to_string(flags);
  // A library is added once for each catalogue and found again after that, so several returns can
  // share it. The name is the decimal value of the flags: 8 | 512 gives L520.
  if (catalog->FindLibrary(name.c_str()) == nullptr) {
    MemoryLibrary* library = catalog->Add(new MemoryLibrary(name.c_str(), "MAIN", flags));
    library->Add(new MemoryForm("MAIN"));
  }
  names.push_back(name);
  return names.back().c_str();
}

// The members are built in the order they are declared: the host registers itself before the
// document fixture exists, and the context needs the file the fixture has made. The constructor
// leaves one F1120 return active; the window comes later, in Open, so that a test can first
// prepare returns and handlers.
struct Rig : ::testing::Test {
  Rig() : fx(ScratchPath()), context(fx.file), document("screens.doc", "TestDocument") {
    host.active = fx.NewReturn("F1120");
    StatusCode st = 0;
    NavigationState::GetOrCreate(st, &context)->SetSwitch(true, 1);
    // A problem the hook reports reaches the running test as a failure through this callback. It
    // does not stop the test, so the checks that follow still run.
    AfxTestHook::Begin([](const char* problem) { ADD_FAILURE() << problem; });
  }
  // The workspace window goes before its parent, since destroying a parent window also destroys
  // its children. The pointer is tested because it is still null when Open failed early. The hook
  // ends last, so that it is still in place while the windows close.
  ~Rig() override {
    if (window) {
      window->DestroyWindow();
      delete window;
    }
    parent.DestroyWindow();
    AfxTestHook::End();
  }
  // A fatal check in a helper returns only from the helper, so after a failure here the calling
  // test goes on. Both windows are made visible because Windows reports a child as visible only
  // when its parents are too, and several tests ask that.
  void Open() {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
    window = new WorkspaceWindow(&document, &context, &factory, &out);
    ASSERT_TRUE(window->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 460), &parent, 1));
  }
  // Shows the code; the screen shown.
  ScreenBase* Show(ScreenCode code) {
    // A failed change is reported with its code but does not end the test, so callers still check
    // the pointer they get. The screen is read from the pane controller after the change; each
    // test takes it afresh after a further Show instead of using the earlier one.
    EXPECT_EQ(window->GoToScreen(code, 1, 0, 0, 0, 0xFFFF, 0), 0) << code;
    auto* panes = dynamic_cast<ScreenPaneController*>(window->GetPaneController());
    return panes ? panes->GetScreen() : nullptr;
  }
  // The value 0xFFFFFFFF stands for no active return at all. With other flags each call asks the
  // fixture for a new return, even when the library already exists, so the file gathers returns as
  // a table of cases runs.
  void UseLibrary(uint32_t flags) {
    host.active = flags == 0xFFFFFFFF ? nullptr : fx.NewReturn(LibraryWithFlags(fx.catalog, flags));
  }
  // Sends the notification a pressed button would send and returns after it has been handled. It
  // neither toggles a check box nor respects a disabled button, so tests set the box's state
  // themselves beforehand and can press a button the user could not.
  void Click(UINT id) {
    ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(window->m_hWnd, id)));
  }
  // Handles what has been posted so far and returns as soon as the queue is empty; it does not
  // wait. Work the window posts to itself happens only when this runs.
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  Host host;
  DocFixture fx;
  Context context;
  DocumentObject document;
  CWnd parent;
  Factory factory;
  WorkspaceWindow* window = nullptr;
  WorkspaceWindow* out = nullptr;
};

using FamilyScreens = Rig;

// The screens are made but not shown: each row makes one active library, finishes the screen with
// one id and reads where it leads. The same id can lead elsewhere by the library: 10626 finished
// with 21052 goes to 10628 with flags 0 but to 10104 with flag 1.
TEST_F(FamilyScreens, EachClassLeadsByItsFinishingId) {
  Open();
  struct Case {
    ScreenCode code;
    uint32_t flags;  // the active library's
    UINT finished;   // 0: not finished
    ScreenCode next;
  } cases[] = {
      {10501, 2, 21342, 10504}, {10501, 2, 21347, 10507}, {10501, 2, 21361, 10515},
      {10501, 2, 21365, 10525}, {10501, 2, 21074, 99},    {10501, 2, 21345, 10501},
      {10501, 2, 21050, 10506}, {10501, 2, 0, 10100},     {10504, 0, 21348, 10505},
      {10509, 0, 21357, 10501}, {10510, 0, 21345, 10501}, {10514, 0, 21050, 10509},
      {10506, 0, 21074, 99},    {10703, 0, 21050, 95},    {10703, 0, 21052, 10104},
      {10626, 0, 21345, 93},    {10626, 1, 21345, 93},    {10626, 0, 21052, 10628},
      {10626, 1, 21052, 10104}, {10627, 32, 21050, 94},   {10627, 0, 21050, 10628},
      {10627, 0, 21052, 10628}, {10112, 0, 21346, 10113}, {10112, 0, 21347, 10104},
      {10113, 0, 21343, 10114}, {10115, 0, 21343, 10114}, {10115, 0, 21348, 10114},
      {10602, 0, 21341, 10605}, {10507, 0, 21050, 10100},
  };
  ASSERT_NE(Show(10104), nullptr);
  PaneController* controller = window->GetPaneController();
  for (const Case& c : cases) {
    UseLibrary(c.flags);
    // The second argument is true for 10602 alone and the third says whether the row's library has
    // flag 2. For 10501 with flags 2 it is true; for 10627 with flags 32 it is false.
    ScreenChoice choice = ChooseScreen(c.code, c.code == 10602, (c.flags & 2) != 0);
    std::unique_ptr<ScreenBase> screen(MakeFamilyScreen(choice, controller, nullptr));
    ASSERT_NE(screen, nullptr) << c.code;
    // A zero leaves the screen unfinished, which is a case of its own: 10501 then answers 10100,
    // while the same screen finished with 21345 answers its own code, 10501.
    if (c.finished) screen->Finish(c.finished);
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.code << " finished with " << c.finished;
  }
}

// The code asked for and the one shown are kept apart because some codes are replaced on the way:
// 10101 is shown as 10104, and 10625 as 10632 with a library that has no flags. The pane column
// chooses which rectangle is expected, the whole workspace or the window's third area.
TEST_F(FamilyScreens, ScreensFillThePaneOrTheAreaAndSomeHideTheTabs) {
  Open();
  UseLibrary(0);
  struct Case {
    ScreenCode code;
    ScreenCode shown;
    bool pane;
    int tabs;
  } cases[] = {
      {10101, 10104, true, 1},  {10105, 10105, true, 1},  {10116, 10116, true, 0},
      {10113, 10113, false, 0}, {10115, 10115, false, 0}, {10202, 10202, true, 1},
      {10203, 10203, false, 1}, {10703, 10703, true, 1},
      {10402, 10402, false, 1}, {10625, 10632, false, 1}, {10109, 10109, false, 1},
  };
  for (const Case& c : cases) {
    ScreenBase* screen = Show(c.code);
    ASSERT_NE(screen, nullptr) << c.code;
    EXPECT_EQ(screen->GetCode(), c.shown) << c.code;
    RECT r, want;
    screen->GetRect(&r);
    if (c.pane) {
      window->GetPaneController()->GetWorkspaceRect(&want);
    } else {
      want = window->GetThirdAreaRect();
    }
    EXPECT_TRUE(::EqualRect(&r, &want)) << c.code;
    EXPECT_EQ(screen->ShowsTabs(), c.tabs) << c.code;
  }
}

// The second and third screens are both needed: 10105 proves that leaving home brings the form
// view back, and 10539 that a further change does not hide it again.
TEST_F(FamilyScreens, HomeHidesFormViewUntilItIsLeft) {
  Open();
  HWND formView = ::GetDlgItem(window->m_hWnd, kBottomControl);
  ASSERT_NE(Show(10104), nullptr);
  EXPECT_FALSE(::IsWindowVisible(formView));
  ASSERT_NE(Show(10105), nullptr);
  EXPECT_TRUE(::IsWindowVisible(formView));
  ASSERT_NE(Show(10539), nullptr);
  EXPECT_TRUE(::IsWindowVisible(formView));
}

TEST_F(FamilyScreens, EntryChoiceChecksTheChosenEntriesAndGuardsContinue) {
  Open();
  ScreenBase* screen = Show(10402);
  ASSERT_NE(screen, nullptr);
  HWND next = ::GetDlgItem(window->m_hWnd, 21050);
  for (int i = 0; i < 3; ++i) {
    // The box of entry i has the id 21080 + i. With the starting mask of 2 only 21081 is checked,
    // and with three entries there must be no 21083.
    HWND box = ::GetDlgItem(window->m_hWnd, 21080 + i);
    ASSERT_NE(box, nullptr) << i;
    char text[32] = "";
    ::GetWindowTextA(box, text, sizeof text);
    EXPECT_EQ(text, factory.entries.names[size_t(i)]);
    EXPECT_EQ(::SendMessageA(box, BM_GETCHECK, 0, 0), i == 1 ? BST_CHECKED : BST_UNCHECKED) << i;
  }
  EXPECT_EQ(::GetDlgItem(window->m_hWnd, 21083), nullptr);
  // One under the other at the prototype's height.
  RECT a, b;
  ::GetWindowRect(::GetDlgItem(window->m_hWnd, 21080), &a);
  ::GetWindowRect(::GetDlgItem(window->m_hWnd, 21081), &b);
  EXPECT_EQ(b.top - a.top, 20);
  EXPECT_TRUE(::IsWindowEnabled(next));
  // Unticking the only choice disables Continue; Continue then stays.
  ::SendMessageA(::GetDlgItem(window->m_hWnd, 21081), BM_SETCHECK, BST_UNCHECKED, 0);
  // BM_SETCHECK changes the box without telling the parent. The click sent by hand is what makes
  // the screen look at the boxes again and enable or disable Continue.
  Click(21081);
  EXPECT_FALSE(::IsWindowEnabled(next));
  // The button is disabled by now, but the command is sent past it. This shows that the screen's
  // handler refuses an empty choice on its own and does not rely on the button's state.
  Click(21050);
  EXPECT_FALSE(screen->IsLeaving());
  EXPECT_EQ(factory.entries.mask, 0u);
  // Ticking the third stores it and leaves by the record.
  ::SendMessageA(::GetDlgItem(window->m_hWnd, 21082), BM_SETCHECK, BST_CHECKED, 0);
  Click(21082);
  EXPECT_TRUE(::IsWindowEnabled(next));
  auto* panes = static_cast<ScreenPaneController*>(window->GetPaneController());
  Click(21050);
  // The stored mask 4 is bit 2 alone, the third entry. The box of the second was cleared above, so
  // nothing of the first choice may remain.
  EXPECT_EQ(factory.entries.mask, 4u);
  EXPECT_EQ(panes->GetDefaultScreenCode(), 10506);
}

// The choice is stored in a 32-bit mask, one bit for each entry, so forty names may give only 32
// boxes: the last has the id 21080 + 31 = 21111, and 21112 must not exist. The names are set
// before the screen is shown, because that is when it makes its boxes.
TEST_F(FamilyScreens, EntryChoiceTakesAtMostThirtyTwoEntries) {
  factory.entries.names.clear();
  for (int i = 0; i < 40; ++i) factory.entries.names.push_back("Entry " + std::to_string(i));
  factory.entries.mask = 0;
  Open();
  auto* screen = dynamic_cast<CodeScreen10402*>(Show(10402));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetBoxCount(), 32u);
  EXPECT_NE(::GetDlgItem(window->m_hWnd, 21111), nullptr);
  EXPECT_EQ(::GetDlgItem(window->m_hWnd, 21112), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window->m_hWnd, 21050)));
}

// The line chosen is the first saved name the file has no return for. In the first row F1120 and
// L0 are held, so L2 is chosen; in the second both names are held, and the choice falls back to
// the first line. An empty list has no choice at all.
TEST_F(FamilyScreens, LibraryListsPreselectTheFirstNotYetTaken) {
  auto* saved = new SavedLists;
  document.Handlers().Add(saved);
  Open();
  struct Case {
    std::vector<std::string> saved;
    std::vector<const char*> returns;  // besides F1120
    const char* chosen;
  } cases[] = {
      {{"F1120", "L0", "L2"}, {"L0"}, "L2"},
      {{"F1120", "L0"}, {"L0"}, "F1120"},
      {{}, {}, nullptr},
  };
  for (const Case& c : cases) {
    saved->entries = c.saved;
    // The number after the L is turned back into flags, so that L0 names the library with flags 0.
    // Returns made for one row stay in the file for the later ones.
    for (const char* r : c.returns) fx.NewReturn(LibraryWithFlags(fx.catalog, uint32_t(atoi(r + 1))));
    auto* screen = dynamic_cast<CodeScreen10607*>(Show(10607));
    ASSERT_NE(screen, nullptr);
    if (c.chosen) {
      ASSERT_NE(screen->GetChoice(), nullptr);
      EXPECT_EQ(*screen->GetChoice(), c.chosen);
    } else {
      EXPECT_EQ(screen->GetChoice(), nullptr);
    }
  }
}

// The library with flags 64 gets its return before the one with 16, so an answer of L16 can only
// come from the order by name. Once all three names have been visited, the first line, F1120, is
// chosen again.
TEST_F(FamilyScreens, ReturnChoicePreselectsTheFirstUnvisitedLibrary) {
  fx.NewReturn(LibraryWithFlags(fx.catalog, 64));
  fx.NewReturn(LibraryWithFlags(fx.catalog, 16));
  Open();
  StatusCode st = 0;
  NavigationState* state = NavigationState::GetOrCreate(st, &context);
  ASSERT_EQ(state->AppendVisited("F1120"), 0);
  ASSERT_NE(Show(10104), nullptr);
  // Made as the factory makes it (the rules lead a file without a second
  // return elsewhere).
  auto make = [this]() {
    auto* s = dynamic_cast<CodeScreen10515*>(
        MakeFamilyScreen({ScreenClass::kCode10515, 10515, true}, window->GetPaneController(), nullptr));
    // Making the screen does not build its controls; Create does. It has to run here, since the
    // test reads the list box and the choice that come with it.
    EXPECT_EQ(s->Create(), 0);
    return std::unique_ptr<CodeScreen10515>(s);
  };
  std::unique_ptr<CodeScreen10515> screen = make();
  ASSERT_NE(screen, nullptr);
  HWND list = ::GetDlgItem(window->m_hWnd, 21360);
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  ASSERT_NE(screen->GetChoice(), nullptr);
  // The others in name order: L16 before L64.
  EXPECT_EQ(*screen->GetChoice(), "L16");
  ASSERT_EQ(state->AppendVisited("L16"), 0);
  ASSERT_EQ(state->AppendVisited("L64"), 0);
  // The old screen is destroyed before the new one is made. With the assignment alone the new
  // screen would be built first, and for a while the window would hold two lists with the id
  // 21360.
  screen.reset();
  screen = make();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(*screen->GetChoice(), "F1120");
}

// One code stands for several screens. With a link, flags 8 and 512 together give 10202 and 512
// alone gives 10203, or 10210 when accounting cannot be linked. Flag 8 without 512 counts no more
// than no flags: both give 10207. Without a link the code stays 10201.
TEST_F(FamilyScreens, TheLinkEntryCodeResolvesByTheLibraryAndTheLink) {
  Open();
  struct Case {
    uint32_t flags;
    bool link;
    int accounting;
    ScreenCode resolved;
  } cases[] = {
      {8 | 512, true, 1, 10202}, {512, true, 1, 10203}, {512, true, 0, 10210},
      {128, true, 1, 10211},     {0, true, 1, 10207},   {8 | 512, false, 1, 10201},
      {8, true, 1, 10207},
  };
  for (const Case& c : cases) {
    // The link of the row before is taken out first, so that a row without a link really finds
    // none and a row with one finds its own.
    document.Handlers().Remove(LinkController::kName);
    if (c.link) {
      auto* link = new FakeLink;
      link->accounting = c.accounting;
      document.Handlers().Add(link);
    }
    UseLibrary(c.flags);
    EXPECT_EQ(factory.ResolveScreenCode(10201, window), c.resolved) << c.flags << " " << c.link;
    // Checked in each row: 10205 already names one screen and has to come back unchanged, whatever
    // the library and the link.
    EXPECT_EQ(factory.ResolveScreenCode(10205, window), 10205);
  }
}

// The import belongs to the button, not to the question where to go next. Code 10204 imports with
// kind 0 and 10205 with kind 1; success leads to 10206 and the error 25411 to 10100. An existing
// accounting link stops 10204 before any import, and 10202 needs none.
TEST_F(FamilyScreens, ContinueRunsOneImportAndTheNextCodeOnlyReadsIt) {
  auto* link = new FakeLink;
  document.Handlers().Add(link);
  Open();
  UseLibrary(8 | 512);
  struct Case {
    ScreenCode code;
    StatusCode result;
    int linkedAccounting;
    ScreenCode next;
    std::vector<int> kinds;
  } cases[] = {
      {10204, 0, 0, 10206, {0}},
      {10205, 0, 0, 10206, {1}},
      {10205, 25411, 0, 10100, {1}},
      {10204, 0, 1, 10100, {}},  // linked to the other program: refused
      {10202, 0, 0, 10300, {}},
  };
  for (const Case& c : cases) {
    link->kinds.clear();
    link->result = c.result;
    link->linkedAccounting = c.linkedAccounting;
    // The answer has to be queued before the click, because the message box comes up while the
    // click is being handled. Only the refused row queues one.
    if (c.linkedAccounting) AfxTestHook::QueueMessageBox(IDOK);
    ScreenBase* screen = Show(c.code);
    ASSERT_NE(screen, nullptr) << c.code;
    Click(21050);
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.code;
    // The code is read a second time on purpose. If reading it started the import again, the
    // recorded kinds below would hold one entry too many.
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.code;
    EXPECT_EQ(link->kinds, c.kinds) << c.code;
    // Clears whatever the click has posted before the next row begins, so that a late message
    // cannot act on the next row's screen.
    Pump();
  }
  // The refusal is looked for in everything the hook recorded, since other rows follow the refused
  // one. The text has to name the accounting link and also tell the user to remove it.
  bool refused = false;
  for (const auto& shown : AfxTestHook::Transcript()) {
    if (shown.kind == AfxTestHook::kMessageBox && strstr(static_cast<LPCSTR>(shown.text), "linked to the accounting program")) {
      refused = strstr(static_cast<LPCSTR>(shown.text), "Remove that link") != nullptr;
    }
  }
  EXPECT_TRUE(refused);
}

TEST_F(FamilyScreens, HandOffRefusesAReturnThatCannotBeChecked) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  UseLibrary(2);
  std::unique_ptr<ScreenBase> screen(
      MakeFamilyScreen({ScreenClass::kCode10501, 10501, false}, window->GetPaneController(), nullptr));
  ASSERT_NE(screen, nullptr);
  // No form-work engine here: the check fails and the message says why.
  AfxTestHook::QueueMessageBox(IDOK);
  // The screen is not the one shown in the window, so the command is passed straight to it. A true
  // answer means that it handled the command, even though the hand-off was refused and the next
  // code stays at 10501.
  EXPECT_TRUE(screen->OnCmdMsg(21343, CN_COMMAND, nullptr, nullptr));
  ASSERT_FALSE(AfxTestHook::Transcript().empty());
  EXPECT_STREQ(static_cast<LPCSTR>(AfxTestHook::Transcript().back().text), "The return still has review errors.");
  EXPECT_EQ(screen->GetNextScreenCode(), 10501);
}

TEST_F(FamilyScreens, TheReviewListsTheCarriedFormsBesideAPreview) {
  StatusCode st = 0;
  // Three forms are made: MAIN and its CHILD each get one carried value and SCHED gets none. The
  // review should therefore list two forms, not three.
  FormInstance* main = Make(host.active, "MAIN", 0, &st);
  ASSERT_EQ(st, 0);
  FormInstance* child = Make(host.active, "CHILD", 1, &st, main);
  ASSERT_EQ(st, 0);
  Make(host.active, "SCHED", 1, &st);
  uint16_t amount = main->GetDefinition()->FindField(NameKey("L1A"));
  ASSERT_EQ(main->StoreValue(amount, 0, 2500, false, StoreOrigin::Carry), 0);
  ASSERT_EQ(child->StoreValue(child->GetDefinition()->FindField(NameKey("AMT")), 0, 700, false, StoreOrigin::Carry), 0);
  // An imported value holds state 4 too, but was not carried.
  ASSERT_EQ(main->StoreValue(main->GetDefinition()->FindField(NameKey("ROW10")), 1, 90, false, StoreOrigin::Transfer), 0);
  // Two values were stored on MAIN, but only L1A counts. ROW10 was stored as a transfer, and the
  // count must tell the two origins apart.
  ASSERT_EQ(CarriedFieldCount(main), 1);
  Open();
  // The step goes straight to the review once values were carried.
  EXPECT_EQ(factory.ResolveScreenCode(10112, window), 10112);
  auto* screen = dynamic_cast<InstanceReviewScreen*>(Show(10114));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetInstances().size(), 2u);
  ASSERT_NE(screen->GetPreview(), nullptr);
  WorkspaceTabs* tabs = window->GetTabs();
  ASSERT_NE(tabs, nullptr);
  uint16_t page = tabs->FindPage(screen->GetPreview());
  // FindPage answers 0xFFFF when a window has no tab. The same value is expected at the end, once
  // the screen has been left.
  EXPECT_NE(page, 0xFFFF);
  EXPECT_EQ(::SendMessageA(screen->GetPreview()->m_hWnd, LB_GETCOUNT, 0, 0), 1);
  HWND remove = ::GetDlgItem(window->m_hWnd, 21345);
  // LB_SETCURSEL sends the parent no notification. Each selection made below is therefore followed
  // by an LBN_SELCHANGE sent by hand, or the screen would not learn of it and the state of Remove
  // would be out of date.
  HWND list = ::GetDlgItem(window->m_hWnd, 21344);
  EXPECT_TRUE(::IsWindowEnabled(remove));
  // No selection: Remove is disabled.
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
  ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(21344, LBN_SELCHANGE), LPARAM(list));
  EXPECT_FALSE(::IsWindowEnabled(remove));
  // Removing asks first; No keeps the values, Yes clears them.
  ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(21344, LBN_SELCHANGE), LPARAM(list));
  AfxTestHook::QueueMessageBox(IDNO);
  screen->ReleaseSelected();
  // The carried values of both forms are added up, so the check does not depend on which form
  // stands first: two after the answer No, one after Yes.
  EXPECT_EQ(CarriedFieldCount(main) + CarriedFieldCount(child), 2);
  AfxTestHook::QueueMessageBox(IDYES);
  screen->ReleaseSelected();
  EXPECT_EQ(CarriedFieldCount(main) + CarriedFieldCount(child), 1);
  const FieldObject* imported = main->Values().Find(main->GetDefinition()->FindField(NameKey("ROW10")), 1);
  ASSERT_NE(imported, nullptr);
  EXPECT_TRUE(imported->IsSet()) << "releasing carried values keeps an imported one";
  EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  // When a line goes, the selection moves to the one that is left, so that Remove still has a form
  // to act on.
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // Leaving the screen takes its tab away.
  CWnd* preview = screen->GetPreview();
  ASSERT_NE(Show(10104), nullptr);
  // The preview's pointer was taken before the change of screen and is only compared here, not
  // followed, since its window belonged to the screen that has been left.
  EXPECT_EQ(tabs->FindPage(preview), 0xFFFF);
}

TEST_F(FamilyScreens, LeavingForAnotherLibraryMarksItsOwnRow) {
  UseLibrary(0);
  StatusCode st = 0;
  auto* component = new ItemTableComponent(&st, fx.file);
  ASSERT_EQ(st, 0);
  // The item rows store a library as its index in the file's name table and not as text, so the
  // name needs an index before the rows can be written.
  NameTable* names = &NameIndexComponent::GetOrCreate(st, fx.file)->Table();
  uint16_t library = names->FindOrAdd(st, host.active->GetName().Text());
  // Kind-1 rows of 10625 and 10632 for the library.
  for (uint16_t code : {10625, 10632}) {
    // Byte 0 is the kind and byte 1 the flags. The code is in bytes 2 and 3, low byte first: 10625
    // is 0x2981, stored as 0x81, 0x29. Bytes 8 and 9 hold the library's index in the same order.
    // The bytes not listed are zero.
    uint8_t record[kItemRecordSize] = {1, 0, uint8_t(code), uint8_t(code >> 8), 0, 0, 0xFF, 0xFF,
                                       uint8_t(library), uint8_t(library >> 8), 0xFF, 0xFF, 0xFF, 0xFF};
    component->Table().Insert(st, record);
    ASSERT_EQ(st, 0);
  }
  Open();
  ScreenBase* screen = Show(10625);
  ASSERT_NE(screen, nullptr);
  // The screen asked for as 10625 runs as 10632, so it is the second row that must get the mark.
  // Taking the code first asked for would mark the wrong one.
  EXPECT_EQ(screen->GetCode(), 10632);
  EXPECT_TRUE(screen->OnCmdMsg(21401, CN_COMMAND, nullptr, nullptr));
  const uint8_t* first = component->Table().GetRecord(st, 0);
  const uint8_t* second = component->Table().GetRecord(st, 1);
  // Bit 0x10 of the flags byte is the mark. Both rows belong to the same library, so only the code
  // tells them apart.
  EXPECT_EQ(first[1] & 0x10, 0);
  EXPECT_EQ(second[1] & 0x10, 0x10);
  // The workspace is left for the form view.
  EXPECT_NE(std::find(host.posted.begin(), host.posted.end(), 21001u), host.posted.end());
}

TEST_F(FamilyScreens, TheItemTypeScreenMakesTheNavigationListsBuilder) {
  UseLibrary(0);
  Open();
  auto* screen = dynamic_cast<ItemTypeListScreen*>(Show(10116));
  ASSERT_NE(screen, nullptr);
  DocumentItemTable table;
  std::unique_ptr<TableItemBuilder> builder(screen->CreateTableBuilder(&table));
  ASSERT_NE(builder, nullptr);
  ASSERT_EQ(builder->Build(), 0);
  EXPECT_EQ(builder->NeedsRebuild(), 0);
  // The library lacks flag 2: the hand-off row is left out.
  for (uint16_t i = 0; i < table.GetCount(); ++i) {
    StatusCode st = 0;
    const uint8_t* r = table.GetRecord(st, i);
    // The shift binds tighter than the or, so this puts the two bytes together as the row's code.
    // The row of 10504 appears only for libraries with flag 2, and the active one has no flags.
    EXPECT_NE(r[2] | r[3] << 8, 10504);
  }
  // Without this check an empty table would pass the loop above without a single row having been
  // looked at.
  EXPECT_GT(table.GetCount(), 0);
}

// What a draw request for the button leaves in a 32-bit bitmap of its
// size, sent to the workspace (the parent) or straight to the button.
std::vector<uint32_t> DrawnPixels(HWND workspace, CWnd* button, bool throughParent) {
  RECT client;
  ::GetClientRect(button->m_hWnd, &client);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  // A negative height makes a bitmap whose first row is the top one. At 32 bits a pixel the rows
  // need no padding, so the pixels lie in one run of width times height values that can be copied
  // in one go.
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  ::FillRect(dc, &client, HBRUSH(::GetStockObject(BLACK_BRUSH)));
  DRAWITEMSTRUCT item = {};
  item.CtlType = ODT_BUTTON;
  item.CtlID = UINT(button->GetDlgCtrlID());
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = button->m_hWnd;
  item.hDC = dc;
  item.rcItem = client;
  // Both ways use the same request, so a difference between the two pictures can only come from
  // what the workspace does around passing it on to the button.
  if (throughParent) {
    ::SendMessageA(workspace, WM_DRAWITEM, item.CtlID, LPARAM(&item));
  } else {
    LRESULT result = 0;
    button->OnChildNotify(WM_DRAWITEM, item.CtlID, LPARAM(&item), &result);
  }
  ::GdiFlush();
  // GDI may hold drawing back, so it is flushed before the memory is read. The pixels are copied
  // out because the bitmap owns that memory and is deleted below, after the old one has been
  // selected back into the device context.
  const auto* p = static_cast<const uint32_t*>(bits);
  std::vector<uint32_t> pixels(p, p + client.right * client.bottom);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return pixels;
}

TEST_F(FamilyScreens, TheItemTypeButtonsDrawTheirOwnFacesInTheWorkspace) {
  Open();
  auto* screen = dynamic_cast<ItemTypeListScreen*>(Show(10116));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetButtonCount(), 1u);
  CWnd* button = screen->GetButton(0);
  // Equal pictures alone would also pass if neither way drew anything. That is why the number of
  // colours is checked as well.
  const std::vector<uint32_t> shown = DrawnPixels(window->m_hWnd, button, true);
  const std::vector<uint32_t> own = DrawnPixels(window->m_hWnd, button, false);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(shown == own) << "the workspace painted over the button's face";
  std::vector<uint32_t> colours(shown);
  // std::unique drops only equal neighbours, so the pixels have to be sorted first. What remains
  // is one entry for each colour in the picture.
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_GT(colours.size(), 3u) << "a flat face, not the bitmap's";
}

TEST_F(FamilyScreens, TheItemTypeButtonsTakeTheirFacesSizeAndDoNothingWithoutTheModule) {
  Open();
  auto* screen = dynamic_cast<ItemTypeListScreen*>(Show(10116));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetButtonCount(), 1u) << "a check box and a missing bitmap make no button";
  auto* button = dynamic_cast<ButtonElement*>(screen->GetButton(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetDlgCtrlID(), 25750);
  CRect r;
  button->GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 180) << "the face cell's size";
  EXPECT_EQ(r.Height(), 32);
  EXPECT_TRUE(button->IsWindowVisible());
  char caption[64] = "";
  ::GetWindowTextA(button->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Form instructions");
  // Without the reference-list module a command does nothing and the
  // screen stays.
  Click(25750);
  EXPECT_FALSE(screen->IsLeaving());
  EXPECT_EQ(screen->LookedUpType(25750), 0);
  // The commands are not one unbroken range: 25756 lies between two of them and is not one. A test
  // by first and last id alone would wrongly accept it.
  for (UINT id : {25750u, 25751u, 25752u, 25753u, 25754u, 25755u, 25757u})
    EXPECT_TRUE(ItemTypeListScreen::IsItemTypeCommand(id)) << id;
  for (UINT id : {25749u, 25756u, 25758u}) EXPECT_FALSE(ItemTypeListScreen::IsItemTypeCommand(id)) << id;
}

// The carry-over module under its fixed name: answers what it is told.
class FakeCarry : public NamedCommandTarget, public StepModulePort {
 public:
  FakeCarry() : NamedCommandTarget(screen_modules::kCarryOver) {}
  int Run(int, int, const char* path) override {
    paths.push_back(path ? path : "(asks)");
    return result;
  }
  int result = 1;
  std::vector<std::string> paths;
};

// Result 0 means that nothing was carried: the screen stays, and its next code is still 10100.
// Result 1 finishes the screen and leads to the review, 10114.
TEST_F(FamilyScreens, ChoosingTheFileLeadsToTheReviewOnlyAfterACarry) {
  auto* carry = new FakeCarry;
  document.Handlers().Add(carry);
  Open();
  struct Case {
    int carried;
    bool leaves;
    ScreenCode next;
  } cases[] = {{0, false, 10100}, {1, true, 10114}};
  for (const Case& c : cases) {
    carry->result = c.carried;
    ScreenBase* screen = Show(10113);
    ASSERT_NE(dynamic_cast<ModuleStepScreen*>(screen), nullptr);
    Click(21409);
    EXPECT_EQ(screen->IsLeaving() != 0, c.leaves) << c.carried;
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.carried;
  }
  // The module asks for the file itself each time.
  EXPECT_EQ(carry->paths, (std::vector<std::string>{"(asks)", "(asks)"}));
}

// The form rows (kind 5) of the file's item table, by their names' texts.
std::vector<std::string> FormRows(DocFixture& fx) {
  std::vector<std::string> rows;
  // A file without an item table or name index gives an empty list, the same as a table without
  // form rows. A caller that needs to tell the two apart has to look for the component itself.
  auto* component = static_cast<ItemTableComponent*>(fx.file->FindComponent(ItemTableComponent::kKey));
  auto* names = static_cast<NameIndexComponent*>(fx.file->FindComponent(NameIndexComponent::kKey));
  if (component == nullptr || names == nullptr) return rows;
  DocumentItemTable& table = component->Table();
  for (uint16_t i = 0; i < table.GetCount(); ++i) {
    StatusCode st = 0;
    const uint8_t* r = table.GetRecord(st, i);
    // Byte 0 is the row's kind, and a missing record is passed over like one of another kind. In
    // form rows, bytes 4 and 5 hold the index of the form's name, low byte first.
    if (r == nullptr || r[0] != 5) continue;
    const char* text = names->Table().NameAt(uint16_t(r[4] | r[5] << 8));
    rows.push_back(text ? text : "");
  }
  return rows;
}

TEST_F(FamilyScreens, TheItemTypeScreenInstallsTheFilesNavigationList) {
  UseLibrary(0);
  Open();
  // Made alone, the list leaves nothing to save.
  fx.file->MarkComponentsModified(false);
  // The modified mark was cleared just before, so if it is set afterwards it can only come from
  // installing the list.
  StatusCode installed = 0;
  ASSERT_NE(InstallNavigationTable(window, &installed), nullptr);
  EXPECT_EQ(installed, 0);
  EXPECT_FALSE(fx.file->ComponentsModified());
  ASSERT_NE(Show(10116), nullptr);
  auto* component = static_cast<ItemTableComponent*>(fx.file->FindComponent(ItemTableComponent::kKey));
  ASSERT_NE(component, nullptr);
  EXPECT_GT(component->Table().GetCount(), 0);
  EXPECT_TRUE(FormRows(fx).empty()) << "the return holds no form yet";
  // A form added to the return: the outline is stale, and the next showing
  // rebuilds it in the same component.
  StatusCode st = 0;
  ASSERT_NE(host.active->CreateInstance(&st, NameKey("MAIN"), 0), nullptr);
  // Another screen is shown in between so that 10116 is really left and shown anew; the stale list
  // is rebuilt on that showing. The component has to stay the same object, with only its rows
  // replaced.
  ASSERT_NE(Show(10104), nullptr);
  ASSERT_NE(Show(10116), nullptr);
  EXPECT_EQ(fx.file->FindComponent(ItemTableComponent::kKey), component);
  EXPECT_EQ(FormRows(fx).size(), 1u);
}

// Every code the screen table gives a class of its own has a template and a
// record in the resource library; the entry choice keeps the ids of its
// boxes free.
TEST(ScreenData, EveryTableCodeHasItsTemplateAndRecord) {
  // Loading the library as a data file maps its resources without running any of its code, which
  // is enough for finding templates and records.
  HMODULE library = ::LoadLibraryExA(TD_RESLIB, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(library, nullptr) << TD_RESLIB;
  int checked = 0;
  // Each code is tried with both values of the special argument, because that can change the class
  // chosen. The resources are then looked up under the code the choice answers, which may differ
  // from the one asked for.
  for (ScreenCode code = 10100; code < 10710; ++code) {
    for (int special = 0; special < 2; ++special) {
      ScreenChoice c = ChooseScreen(code, special, 1);
      if (c.screenClass == ScreenClass::kNone || c.screenClass == ScreenClass::kBase) continue;
      ++checked;
      EXPECT_NE(::FindResourceA(library, MAKEINTRESOURCEA(c.code), RT_DIALOG), nullptr)
          << code << " -> " << c.code << " has no template";
      EXPECT_NE(::FindResourceA(library, MAKEINTRESOURCEA(c.code), RT_RCDATA), nullptr)
          << code << " -> " << c.code << " has no record";
    }
  }
  EXPECT_GT(checked, 0);
  for (ScreenCode code : {10402, 10403}) {
    DialogTemplate dialog;
    ASSERT_EQ(dialog.Load(library, code), 0) << code;
    int prototypes = 0;
    for (uint16_t i = 0; i < dialog.Count(); ++i) {
      uint16_t id = dialog.At(i).id;
      if (id == 21080) ++prototypes;
      // The template holds one box, 21080, as the pattern for the others. The boxes for entries 2
      // to 32 take the ids 21081 to 21111, so a control of the template with one of these ids
      // would clash with them.
      EXPECT_FALSE(id > 21080 && id <= 21111) << code << " uses " << id;
    }
    EXPECT_EQ(prototypes, 1) << code;
  }
  ::FreeLibrary(library);
}

// --- Last year's files ------------------------------------------------------------

std::string WindowsFolder() {
  char w[MAX_PATH] = "";
  ::GetWindowsDirectoryA(w, sizeof w);
  std::string s = w;
  // Windows gives its folder without a backslash at the end unless it is the root of a drive, so
  // one is added only where it is missing.
  if (s.back() != '\\') s += '\\';
  return s;
}

// An existing file is replaced, and the bytes are written as they stand, so texts for an INI file
// have to bring their own line ends. When the file cannot be made, the failure is recorded but the
// calling test goes on.
void WriteText(const std::string& path, const std::string& text) {
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n = 0;
  ::WriteFile(h, text.data(), DWORD(text.size()), &n, nullptr);
  ::CloseHandle(h);
}

// These tests write INI files into the real Windows folder and make folders at the root of drive
// C. They need the right to do so, and two runs must not overlap. Cleaning both before and after
// keeps the remains of a broken run from being found as results.
struct Files : ::testing::Test {
  // Everything the search reads starts out missing.
  Files() { Clean(); }
  ~Files() override { Clean(); }
  void Clean() {
    for (const char* ini : {"T24DESK.INI", "T24PRO.INI", "T23DESK.INI", "T23PRO.INI", "TDPOINT.INI"}) {
      ::DeleteFileA((WindowsFolder() + ini).c_str());
    }
    for (const char* folder : {"C:\\TDDATA24", "C:\\TDDATA23", "C:\\TDOTHER"}) {
      WIN32_FIND_DATAA f;
      std::string base = std::string(folder) + "\\";
      HANDLE h = ::FindFirstFileA((base + "*").c_str(), &f);
      if (h != INVALID_HANDLE_VALUE) {
        do {
          // Only plain files are deleted. Removing a folder works only when it is empty, so one
          // that holds a folder of its own stays. The search handle is closed first, because an
          // open one would keep the folder in use.
          if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ::DeleteFileA((base + f.cFileName).c_str());
        } while (::FindNextFileA(h, &f));
        ::FindClose(h);
      }
      ::RemoveDirectoryA(folder);
    }
  }
  // That the folder may already exist does not matter, so the result of making it is not looked
  // at. A single byte is enough content for a file in these tests.
  void File(const char* folder, const char* name) {
    ::CreateDirectoryA(folder, nullptr);
    WriteText(std::string(folder) + "\\" + name, "x");
  }
};

TEST_F(Files, NothingFoundAnswersZero) {
  std::vector<std::string> list;
  EXPECT_EQ(FoundFileScreen::GatherFiles(nullptr, 0), 0);
  EXPECT_EQ(FoundFileScreen::GatherFiles(&list, 1), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(Files, RecentListsStopAtTheFirstEmptyKey) {
  File("C:\\TDOTHER", "ACME.T24");
  File("C:\\TDOTHER", "BETA.T24");
  WriteText(WindowsFolder() + "T24DESK.INI",
            "[Recent File List]\r\nFile1=C:\\TDOTHER\\ACME.T24\r\nFile2=\r\nFile3=C:\\TDOTHER\\BETA.T24\r\n");
  // The same file in a second program's list is listed twice.
  WriteText(WindowsFolder() + "T23PRO.INI", "[Recent File List]\r\nFile1=C:\\TDOTHER\\ACME.T24\r\n");
  EXPECT_EQ(FoundFileScreen::GatherFiles(nullptr, 0), 1);
  std::vector<std::string> list;
  FoundFileScreen::GatherFiles(&list, 1);
  // The first file's folder is searched too: BETA is found there.
  std::vector<std::string> want = {"C:\\TDOTHER\\ACME.T24", "C:\\TDOTHER\\ACME.T24", "C:\\TDOTHER\\BETA.T24"};
  EXPECT_EQ(list, want);
}

// ACME.T24 comes from the recent list, and the search of its folder does not add it again.
// NOTES.TXT has the wrong ending, so that folder adds nothing and is not counted. OLD.T24 is the
// only file a folder adds, which makes the answer 1 + 1 = 2.
TEST_F(Files, FoldersAreSearchedOnceAndTheirFilesListedOnce) {
  File("C:\\TDDATA24", "ACME.T24");
  File("C:\\TDDATA24", "NOTES.TXT");
  File("C:\\TDDATA23", "OLD.T24");
  // The first recent file's folder is one of the listed folders.
  WriteText(WindowsFolder() + "T24DESK.INI", "[Recent File List]\r\nFile1=C:\\TDDATA24\\ACME.T24\r\n");
  std::vector<std::string> list;
  // One for the recent lists, one for the folder that added a file.
  EXPECT_EQ(FoundFileScreen::GatherFiles(&list, 1), 2);
  std::vector<std::string> want = {"C:\\TDDATA24\\ACME.T24", "C:\\TDDATA23\\OLD.T24"};
  EXPECT_EQ(list, want);
}

TEST_F(Files, TheWindowsFolderIniNamesOneMoreFolder) {
  // The value names a file, and the folder it stands in is what gets searched: C:\TDOTHER\data.dat
  // leads to C:\TDOTHER, where ACME.T24 is found. A bare file name or an empty value names no
  // folder and finds nothing.
  struct Case {
    const char* value;
    size_t found;
  } cases[] = {{"C:\\TDOTHER\\data.dat", 1}, {"data.dat", 0}, {"", 0}};
  File("C:\\TDOTHER", "ACME.T24");
  for (const Case& c : cases) {
    WriteText(WindowsFolder() + "TDPOINT.INI", std::string("[Data]\r\nPath=") + c.value + "\r\n");
    std::vector<std::string> list;
    FoundFileScreen::GatherFiles(&list, 1);
    EXPECT_EQ(list.size(), c.found) << c.value;
  }
}

// --- The closing hand-over --------------------------------------------------------

struct Launch : ::testing::Test {
  Launch() { AfxTestHook::Begin([](const char* problem) { ADD_FAILURE() << problem; }); }
  ~Launch() override { AfxTestHook::End(); }
};

// The order of the rows matters: the folder exists from the start, but the program file is made
// only for the last row, because the one before needs it missing. A file left from an earlier run
// is deleted for the same reason.
TEST_F(Launch, OnlyAnExistingProgramInAnAbsoluteFolderStarts) {
  std::string ini = std::string(TD_TEST_OUT) + "\\launch.ini";
  std::string folder = std::string(TD_TEST_OUT) + "\\launch";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  ::DeleteFileA((folder + "\\standin.exe").c_str());
  struct Case {
    const char* what;
    std::string value;
    bool file;
    LaunchResult result;
  } cases[] = {
      {"no value", "", false, kLaunchNoFolder},
      {"relative folder", "launch", false, kLaunchNoFolder},
      {"missing folder", folder + "\\gone", false, kLaunchNoFolder},
      {"missing file", folder, false, kLaunchNoProgram},
      {"started", folder, true, kLaunchStarted},
  };
  for (const Case& c : cases) {
    WriteText(ini, "[Program]\r\nFolder=" + c.value + "\r\n");
    if (c.file) WriteText(folder + "\\standin.exe", "x");
    // The hook answers the start, so no program really runs. An answer is queued only for the row
    // that should get that far.
    if (c.result == kLaunchStarted) AfxTestHook::QueueProgramStart(TRUE);
    EXPECT_EQ(LaunchNamedProgram(::GetModuleHandleA(nullptr), ini.c_str()), c.result) << c.what;
  }
  ASSERT_FALSE(AfxTestHook::Transcript().empty());
  const auto& start = AfxTestHook::Transcript().back();
  EXPECT_EQ(start.kind, AfxTestHook::kProgramStart);
  // The whole path stands in quotes, so that a blank in a folder's name does not split the command
  // line.
  EXPECT_EQ(std::string(start.text), "\"" + folder + "\\standin.exe\"");
}

TEST_F(Launch, OnlyOtherUnownedFramesOfTheClassAreClosed) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "TaxdeskTestFrame";
  ::RegisterClassA(&wc);
  HWND main = ::CreateWindowA("TaxdeskTestFrame", "main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
  HWND other = ::CreateWindowA("TaxdeskTestFrame", "other", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               wc.hInstance, nullptr);
  HWND owned = ::CreateWindowA("TaxdeskTestFrame", "owned", WS_OVERLAPPED, 0, 0, 10, 10, main, nullptr,
                               wc.hInstance, nullptr);
  // Of the three windows only the one called other qualifies: main is passed as the one to keep,
  // and owned has main as its owner. The answer counts the windows asked to close.
  EXPECT_EQ(CloseOtherFrames("TaxdeskTestFrame", main), 1);
  MSG msg;
  // The close request is posted and not sent, so it can be found in the queue, and the windows
  // themselves still stand until they are destroyed below. The filter by window and message shows
  // which of them got one.
  EXPECT_TRUE(::PeekMessageA(&msg, other, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_FALSE(::PeekMessageA(&msg, owned, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_FALSE(::PeekMessageA(&msg, main, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  ::DestroyWindow(owned);
  ::DestroyWindow(other);
  ::DestroyWindow(main);
}

}  // namespace

// --- The hand-off chain ------------------------------------------------------

namespace {

// Writes the low byte first: 600 is 0x0258 and gives 0x58, 0x02. Only the lower 16 bits are kept.
void Word(std::vector<uint8_t>& d, unsigned v) {
  d.push_back(uint8_t(v));
  d.push_back(uint8_t(v >> 8));
}
// A name takes exactly eight bytes. A shorter one is filled up with blanks, so MAIN gets four, and
// a longer one is cut.
void Name(std::vector<uint8_t>& d, const char* n) {
  std::string s(n);
  s.resize(8, ' ');
  d.insert(d.end(), s.begin(), s.end());
}
// As formlib writes them: a byte, or 255 and a word for 255 and more.
void Counted(std::vector<uint8_t>& d, const std::string& t) {
  if (t.size() < 255) {
    d.push_back(uint8_t(t.size()));
  } else {
    // The value 255 is the mark for the long form, so it cannot also be a length, and a text of
    // exactly 255 characters already needs the word. A text of 3000 characters starts with 255,
    // 0xB8, 0x0B.
    d.push_back(255);
    Word(d, unsigned(t.size()));
  }
  d.insert(d.end(), t.begin(), t.end());
}

// A library support as formlib writes it: texts 0 and 5, one entry in each
// list.
std::vector<uint8_t> Support(unsigned tests, const char* form = "MAIN", const char* field = "SIGN",
                             std::vector<std::string> texts = {"Check these", "", "", "", "", "The note"}) {
  std::vector<uint8_t> d;
  // The order of the writes is the format: the version, the tests word, the form and field names,
  // the counted texts, then two lists that each start with their number of entries. The parser
  // reads the same order, so a field added here without changing it there shifts all that follows.
  Word(d, 1);
  Word(d, tests);
  Name(d, form);
  Name(d, field);
  Word(d, unsigned(texts.size()));
  for (const std::string& t : texts) Counted(d, t);
  Word(d, 1);
  Name(d, "MAIN");
  Name(d, "COUNT");
  Counted(d, "The count");
  Word(d, 1);
  Name(d, "MAIN");
  Name(d, "TOTAL");
  Counted(d, "The total");
  return d;
}

// A return of its own library holding the support (and the print list).
FormDocument* SupportedReturn(DocFixture& fx, const char* library, const std::vector<uint8_t>& support,
                              const std::vector<uint8_t>& printList = {}) {
  MemoryLibrary* lib = fx.catalog->Add(new MemoryLibrary(library, "MAIN", 0));
  MemoryForm* main = lib->Add(new MemoryForm("MAIN"));
  main->AddField("NAME", 7);
  main->AddField("SIGN", 7);
  main->AddField("TOTAL", 10);
  main->AddField("COUNT", 10);
  lib->Add(new MemoryForm("SCHED"));
  lib->Add(new MemoryForm("OTHER"));
  // With empty bytes no resource is set at all, which is a different case from a support whose
  // tests word is 0. Tests use both to get returns that do not qualify.
  if (!support.empty()) lib->SetTypedResource(LibrarySupport::kResourceType, support);
  if (!printList.empty()) lib->SetTypedResource(4159, printList);
  return fx.NewReturn(library);
}

}  // namespace

TEST(LibrarySupportRecord, ReadsWhatTheCompilerWritesAndRefusesCutBytes) {
  const std::vector<uint8_t> bytes = Support(3);
  LibrarySupport support;
  ASSERT_EQ(support.Parse(bytes.data(), bytes.size()), 0);
  // The tests word 3 passes tests 1 and 2 and not test 3, so the argument is the number of a test
  // and is not compared with the word as a whole.
  EXPECT_EQ(support.PassesTest(1), 1);
  EXPECT_EQ(support.PassesTest(2), 1);
  EXPECT_EQ(support.PassesTest(3), 0);
  EXPECT_EQ(support.FormName(), "MAIN") << "padding dropped";
  EXPECT_EQ(support.FieldName(), "SIGN");
  EXPECT_EQ(support.GetText(0), "Check these");
  EXPECT_EQ(support.GetText(5), "The note");
  EXPECT_EQ(support.GetText(9), "") << "past the texts";
  ASSERT_EQ(support.GetList(1).size(), 1u);
  EXPECT_EQ(support.GetList(1)[0].field, "COUNT");
  EXPECT_EQ(support.GetList(2)[0].text, "The total");
  // Every cut of the bytes is refused and leaves nothing read.
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // The object still holds the good read from above when the loop starts. The empty answers
    // after the first cut therefore show that a refusal also clears what was read before.
    EXPECT_EQ(support.Parse(bytes.data(), cut), 10250) << cut;
    EXPECT_EQ(support.PassesTest(1), 0) << cut;
    EXPECT_TRUE(support.GetList(1).empty()) << cut;
  }
  std::vector<uint8_t> other = bytes;
  other[0] = 2;
  EXPECT_EQ(support.Parse(other.data(), other.size()), 10250) << "another version";
  // No bytes at all is told apart from damaged ones: 202 means there is no support, 10250 that
  // there is one that cannot be read.
  EXPECT_EQ(support.Parse(nullptr, 0), 202);
  EXPECT_EQ(support.Load(nullptr), 202);
}

TEST_F(FamilyScreens, TheChainLeadsByTheModeAndThePressedControl) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  PaneController* controller = window->GetPaneController();
  StatusCode st = 0;
  SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(st, fx.file);
  ASSERT_NE(settings, nullptr);
  struct Case {
    ScreenCode code;
    uint32_t mode;
    UINT finished;  // 0: not finished
    ScreenCode next;
  } cases[] = {
      {10523, 1, 0, 10539},     {10523, 2, 0, 10541},     {10523, 3, 0, 10540},
      {10540, 1, 21374, 10525}, {10541, 1, 21050, 10501}, {10540, 1, 0, 10501},
      {10536, 0, 0, 10535},     {10537, 0, 0, 10535},
      // No transfer state for either name: the handler screen's answer
      // (the record's next code).
      {10525, 1, 21050, 10501},
  };
  for (const Case& c : cases) {
    // The mode is set before the screen is made and stays in the file's settings, so each row sets
    // its own. Unfinished, 10523 leads to 10539, 10541 or 10540 in the modes 1, 2 and 3.
    settings->SetMode(c.mode);
    std::unique_ptr<ScreenBase> screen(MakeListScreen(c.code, controller));
    ASSERT_NE(screen, nullptr) << c.code;
    if (c.finished) screen->Finish(c.finished);
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.code << " in mode " << c.mode;
  }
  // The codes no class claims make the plain screen; the transfer screen keeps
  // its code while the file holds no answers.
  for (ScreenCode code : {ScreenCode{10524}, ScreenCode{10526}, ScreenCode{10535}}) {
    std::unique_ptr<ScreenBase> screen(MakeListScreen(code, controller));
    // The exact type is compared, because a cast would also accept a class derived from the plain
    // screen.
    EXPECT_EQ(typeid(*screen), typeid(ListCodeScreen)) << code;
  }
  std::unique_ptr<ScreenBase> transfer(MakeListScreen(10523, controller));
  EXPECT_EQ(transfer->GetCode(), 10523);
}

TEST_F(FamilyScreens, TheModeButtonsSetTheModeThroughTheListController) {
  Open();
  struct Case {
    UINT button;
    // The modes do not follow the order of the ids: 21367 sets mode 3 and 21368 sets mode 2.
    // Working the mode out from the id would swap the two.
    uint32_t mode;
  } cases[] = {{21366, 1}, {21368, 2}, {21367, 3}};
  for (const Case& c : cases) {
    ScreenBase* screen = Show(10518);
    ASSERT_NE(dynamic_cast<ModeChoiceScreen*>(screen), nullptr) << "the factory makes the list kind's screens";
    EXPECT_EQ(window->GetPaneController()->GetKind(), 7);
    Click(c.button);
    EXPECT_EQ(SettingsComponent10005::GetMode(fx.file), c.mode) << c.button;
    EXPECT_TRUE(screen->IsLeaving());
    EXPECT_EQ(screen->GetPressedControl(), int(c.button));
    EXPECT_EQ(screen->GetNextScreenCode(), 10523) << "the record's next code";
  }
}

// Report entries by their two tests: (first test, second test).
class FakeEntries : public EntryChoices {
 public:
  std::vector<std::pair<int, int>> tests;
  uint32_t chosen = 0;
  int EntryCount() override { return int(tests.size()); }
  // The flag selects which of the pair is answered: zero the first test, anything else the second.
  // A chosen entry i sets bit i, so entries 1 and 2 together give 6.
  int PassesTest(int i, int flag) override { return flag ? tests[i].second : tests[i].first; }
  void ClearAll() override { chosen = 0; }
  void Choose(int i) override { chosen |= 1u << i; }
  int HasChosenEntry() override { return chosen != 0; }
};

// In the first row the entries 1 and 2 pass the second test, which gives 2 + 4 = 6. Button 21414
// then finishes the screen towards 99, while 21415 stays and posts a change to 94. When no entry
// passes, neither happens and the third screen is not set.
TEST_F(FamilyScreens, TheReviewActionsChooseTheEntriesOfTheSecondTest) {
  Open();
  struct Case {
    UINT button;
    std::vector<std::pair<int, int>> tests;
    uint32_t chosen;
    bool finished;  // with 21074 (the review pages)
    bool posted94;
  } cases[] = {
      {21414, {{1, 0}, {0, 1}, {1, 1}}, 6, true, false},
      {21415, {{1, 0}, {0, 1}}, 2, false, true},
      {21414, {{1, 0}, {1, 0}}, 0, false, false},  // none passes: the screen stays
      {21415, {}, 0, false, false},
  };
  for (const Case& c : cases) {
    auto* screen = dynamic_cast<HandlerActionScreen*>(Show(10520));
    ASSERT_NE(screen, nullptr);
    StatusCode st = 0;
    NavigationState* state = NavigationState::GetOrCreate(st, &context);
    // The navigation state outlives the row, so the third screen is cleared first. Otherwise the
    // 10542 set by an earlier row would still stand where none is expected.
    state->SetThirdScreen(0, "");
    FakeEntries entries;
    entries.tests = c.tests;
    screen->SetEntries(&entries);
    Click(c.button);
    EXPECT_EQ(entries.chosen, c.chosen) << c.button;
    EXPECT_EQ(screen->IsLeaving(), c.finished) << c.button;
    if (c.finished) {
      EXPECT_EQ(screen->GetNextScreenCode(), 99);
    }
    uint16_t third = 0;
    TextString name;
    state->GetThirdScreen(third, name);
    EXPECT_EQ(third, c.chosen ? 10542 : 0) << c.button;
    if (c.chosen) {
      EXPECT_STREQ(name.Text(), "F1120");
    }
    MSG msg;
    // The message is taken out of the queue before the rest is pumped, so the window does not
    // really go to 94 and disturb the next row. Its parameter is looked at only when a message was
    // found.
    const bool posted = ::PeekMessageA(&msg, window->m_hWnd, kMsgGoToScreen, kMsgGoToScreen, PM_REMOVE) &&
                        msg.wParam == 94;
    EXPECT_EQ(posted, c.posted94) << c.button;
    Pump();
  }
  for (ScreenCode code : {ScreenCode{10521}, ScreenCode{10522}}) {
    std::unique_ptr<ScreenBase> screen(MakeListScreen(code, window->GetPaneController()));
    EXPECT_NE(dynamic_cast<HandlerActionScreen*>(screen.get()), nullptr) << code;
  }
}

TEST_F(FamilyScreens, TheReturnChoiceTakesTheQualifyingReturn) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  PaneController* controller = window->GetPaneController();
  // No return of the file has a support that lets it be chosen.
  SupportedReturn(fx, "PLAIN", Support(0));
  SupportedReturn(fx, "NONE", {});
  {
    std::unique_ptr<ScreenBase> screen(MakeListScreen(10538, controller));
    // Asking for the next code is not a mere reading here: it looks for the qualifying returns and
    // stores the mode, and for a found return also its name, in the file's settings. The settings
    // are therefore checked after it.
    EXPECT_EQ(screen->GetNextScreenCode(), 10542);
    EXPECT_EQ(SettingsComponent10005::GetMode(fx.file), 1u);
  }
  // One qualifying return: its name is kept, mode 0, and its second test
  // decides the next screen.
  SupportedReturn(fx, "ONCE", Support(1));
  {
    std::unique_ptr<ScreenBase> screen(MakeListScreen(10538, controller));
    // The tests word 1 passes the first test, so ONCE can be chosen, but not the second, which
    // leads to 10519. The return with the word 3 in the next test passes both and leads to 10518.
    EXPECT_EQ(screen->GetNextScreenCode(), 10519);
    TextString name;
    SettingsComponent10005::GetName(name, fx.file);
    EXPECT_STREQ(name.Text(), "ONCE");
    EXPECT_EQ(SettingsComponent10005::GetMode(fx.file), 0u);
  }
}

TEST_F(FamilyScreens, TheReturnChoiceGoesOnByTheChosenLibrarysSecondTest) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  FormDocument* both = SupportedReturn(fx, "BOTH", Support(3));
  host.active = both;
  std::unique_ptr<ScreenBase> screen(MakeListScreen(10538, window->GetPaneController()));
  EXPECT_EQ(screen->GetNextScreenCode(), 10518);
}

// Two qualifying returns: the choice dialog lists both, the active one
// chosen first; OK keeps the row chosen, Cancel goes on in mode 1.
TEST_F(FamilyScreens, TheReturnChoiceAsksWhichOfTwoQualifyingReturns) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  FormDocument* first = SupportedReturn(fx, "FIRST", Support(1));
  SupportedReturn(fx, "SECOND", Support(3));
  SupportedReturn(fx, "PLAIN", Support(0));
  host.active = first;
  struct Case {
    int answer;
    int row;  // chosen in the dialog (-1: as preselected)
    const char* name;
    uint32_t mode;
    ScreenCode next;
  } cases[] = {
      {IDOK, 1, "SECOND", 0, 10518},
      {IDOK, -1, "FIRST", 0, 10519},
      {IDCANCEL, 1, nullptr, 1, 10542},
  };
  for (const Case& c : cases) {
    // Both start at -1, a value no filled list gives, so that a dialog that did not come up shows
    // as a failure.
    int rows = -1, preselected = -1;
    // The callback works on the list while the dialog stands, and the queued answer closes it
    // after that. In the last row a line is chosen and then cancelled, so the choice must not
    // count: mode 1 and 10542.
    AfxTestHook::QueueDialog(23600, c.answer, [&](CWnd* dialog) {
      HWND list = ::GetDlgItem(dialog->m_hWnd, 1000);
      rows = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
      preselected = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
      if (c.row >= 0) ::SendMessageA(list, LB_SETCURSEL, WPARAM(c.row), 0);
    });
    std::unique_ptr<ScreenBase> screen(MakeListScreen(10538, window->GetPaneController()));
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.row;
    EXPECT_EQ(rows, 2) << "only the qualifying returns";
    EXPECT_EQ(preselected, 0) << "the active return's row";
    EXPECT_EQ(SettingsComponent10005::GetMode(fx.file), c.mode);
    if (c.name) {
      TextString name;
      SettingsComponent10005::GetName(name, fx.file);
      EXPECT_STREQ(name.Text(), c.name);
    }
  }
}

std::vector<std::string> ListBoxLines(HWND list) {
  std::vector<std::string> lines;
  const int n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // LB_GETTEXT copies the whole line without being told the buffer's size, so the lines read
    // here have to be shorter than 256 characters.
    char text[256] = "";
    ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    lines.push_back(text);
  }
  return lines;
}

// The transfer list shows the lists the file holds: none leaves the box
// empty; held ones fill it in order, and its next code follows the states.
TEST_F(FamilyScreens, TheTransferListShowsTheFilesHeldLists) {
  Open();
  auto* screen = dynamic_cast<TransferListScreen*>(Show(10525));
  ASSERT_NE(screen, nullptr);
  HWND list = ::GetDlgItem(window->m_hWnd, kIdTransferLines);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(ListBoxLines(list).empty());
  EXPECT_EQ(ListFileHoldsAnswers(window->GetPaneController()), 0);

  transfer::AnswerEntry gathered, pair, entry;
  gathered.library = "F1120";
  gathered.name = "Federal return";
  gathered.statuses.push_back({55, "accepted"});
  pair.library = "F1120";
  pair.name = "Acknowledgement";
  pair.kind = 1;
  pair.remark = "Received";
  entry.library = "F1120";
  entry.name = "Due dates";
  entry.kind = 2;
  entry.fields.push_back({{"Form 1120", "2027-04-15", "", ""}});
  const std::string answer = ScratchPath() + ".ans";
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The file
  // is complete when the import opens it on the next line.
  std::ofstream(answer, std::ios::binary) << transfer::AnswerFileText({gathered, pair, entry});
  ASSERT_EQ(TransferLibraryStates::ImportList(fx.file, answer, "F1120"), 0);
  ::DeleteFileA(answer.c_str());
  // The box is filled when the screen is made, so the screen is shown again after the import, and
  // both the screen and its list box are fetched anew.
  screen = dynamic_cast<TransferListScreen*>(Show(10525));
  ASSERT_NE(screen, nullptr);
  list = ::GetDlgItem(window->m_hWnd, kIdTransferLines);
  const std::vector<std::string> lines = ListBoxLines(list);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[1], "Federal return: F1120");
  EXPECT_EQ(lines[2], "accepted");
  // Then the answers with their remarks and the service's lists, each
  // after a separator and its heading.
  const std::vector<std::string> tail(lines.end() - 9, lines.end());
  const std::string sep = "----------------------------------------";
  // Two of the expected lines are taken from the result itself, so the wording of the two headings
  // is left open. Only their places after the separators are fixed.
  EXPECT_EQ(tail, (std::vector<std::string>{sep, tail[1], "Acknowledgement", "Received", sep, tail[5], "Due dates",
                                            "Form 1120", "2027-04-15"}));
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR) << "no line selected";
  // Gathering set the library's state (55: 2): with the settings naming it
  // the next code is its field entry (no switch module resolves a name
  // here), and the file now holds answers.
  EXPECT_EQ(TransferLibraryStates::Get(fx.file, "F1120"), 2);
  EXPECT_EQ(screen->GetNextScreenCode(), 10100);
  StatusCode st = 0;
  // The held state does not lead on by itself: until the settings name the library the answer is
  // 10100, and with the name it is 10528.
  SettingsComponent10005::GetOrCreate(st, fx.file)->SetName("F1120");
  EXPECT_EQ(screen->GetNextScreenCode(), 10528);
  EXPECT_EQ(ListFileHoldsAnswers(window->GetPaneController()), 1);
  std::unique_ptr<ScreenBase> again(MakeListScreen(10523, window->GetPaneController()));
  EXPECT_EQ(again->GetCode(), 10524) << "the file holds answers";
}

TEST_F(FamilyScreens, ThePrintListTakesEachHeldFormItsCountOfTimes) {
  std::vector<uint8_t> rows;
  Word(rows, 4);
  for (auto row : {std::pair<const char*, unsigned>{"MAIN", 1}, {"SCHED", 2}, {"OTHER", 1}, {"ABSENT", 3}}) {
    Name(rows, row.first);
    Word(rows, row.second);
  }
  // The bytes are a count and four rows of eight plus two, 42 in all. Dropping one leaves the last
  // row with nine of its ten bytes, while the count still says four. The reader has to go by the
  // bytes that are there.
  rows.resize(rows.size() - 1);  // the last row is cut short: left out
  host.active = SupportedReturn(fx, "PRINTS", Support(1), rows);
  StatusCode st = 0;
  FormInstance* main = host.active->CreateInstance(&st, NameKey("MAIN"), 0);
  FormInstance* sched = host.active->CreateInstance(&st, NameKey("SCHED"), 0);
  ASSERT_TRUE(main && sched);
  Open();
  ASSERT_NE(Show(10104), nullptr);
  std::unique_ptr<ScreenBase> screen(MakeListScreen(10529, window->GetPaneController()));
  auto* print = dynamic_cast<FormPrintScreen*>(screen.get());
  ASSERT_NE(print, nullptr);
  // The order is that of the list: MAIN once, then the same SCHED instance twice, once for each
  // copy to print.
  EXPECT_EQ(print->ListedForms(), (std::vector<FormInstance*>{main, sched, sched}))
      << "OTHER is not held, ABSENT's row is cut";
}

TEST_F(FamilyScreens, FieldEntryEditsTheSupportsFieldOnTheFormsFirstCopy) {
  host.active = SupportedReturn(fx, "SIGNED", Support(1, "SCHED", "SIGN"));
  MemoryLibrary* lib = static_cast<MemoryLibrary*>(fx.catalog->FindLibrary("SIGNED"));
  // The helper gives SCHED no fields, so the one the support names is added before a copy of the
  // form exists.
  static_cast<MemoryForm*>(lib->FindForm(NameKey("SCHED")))->AddField("SIGN", 7);
  // The file keeps an active document of its own beside the one the host answers. Both are set to
  // the same return here, as they would otherwise disagree.
  fx.file->SetActiveDocument(host.active);
  Open();
  auto* screen = dynamic_cast<FieldEntryScreen*>(Show(10527));
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetEditCount(), 1u);
  FormInstance* sched = host.active->FindFirstOfForm(NameKey("SCHED"));
  ASSERT_NE(sched, nullptr) << "the form is made when the return has none";
  EntryEditWindow* edit = screen->GetEdit(0);
  EXPECT_EQ(edit->GetInstance(), sched);
  EXPECT_EQ(edit->GetDlgCtrlID(), 21379);
  EXPECT_TRUE(edit->IsWindowVisible());

  // A support naming a field the form lacks leaves the item out.
  host.active = SupportedReturn(fx, "NOFIELD", Support(1, "MAIN", "ABSENT"));
  fx.file->SetActiveDocument(host.active);
  screen = dynamic_cast<FieldEntryScreen*>(Show(10527));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetEditCount(), 0u);
}

// The summary's lines in order, headings marked "# ".
std::vector<std::string> SummaryLines(const SummaryListScreen& screen) {
  std::vector<std::string> lines;
  for (const auto& line : screen.GetLines()) {
    char text[256] = "";
    ::GetWindowTextA(line.window->m_hWnd, text, sizeof text);
    lines.push_back((line.heading ? "# " : "") + std::string(text));
  }
  return lines;
}

TEST_F(FamilyScreens, TheSummaryShowsOnlyTheListsWithAFieldThatHoldsAValue) {
  // Text 0 is the title, text 1 heads the list with COUNT and text 2 the one with TOTAL. The title
  // is shown even when no field holds a value; the other headings come only with an entry to stand
  // over.
  host.active = SupportedReturn(fx, "SUMMED", Support(1, "MAIN", "SIGN", {"Check these", "Who", "How much"}));
  fx.file->SetActiveDocument(host.active);
  StatusCode st = 0;
  FormInstance* main = host.active->CreateInstance(&st, NameKey("MAIN"), 0);
  ASSERT_NE(main, nullptr);
  Open();
  // COUNT holds nothing yet: neither list has a value to show.
  auto* screen = dynamic_cast<SummaryListScreen*>(Show(10531));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(SummaryLines(*screen), (std::vector<std::string>{"# Check these"}));
  // A value in the first list's field: its heading and entry; the second
  // list's field (TOTAL) still holds none.
  const uint16_t total = main->GetDefinition()->FindField(NameKey("TOTAL"));
  ASSERT_EQ(main->StoreValue(main->GetDefinition()->FindField(NameKey("COUNT")), 0, 1, false, StoreOrigin::User), 0);
  // The lines are made with the screen and do not follow a value stored later, so it is shown
  // again after each change.
  screen = dynamic_cast<SummaryListScreen*>(Show(10531));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(SummaryLines(*screen), (std::vector<std::string>{"# Check these", "# Who", "The count"}));
  ASSERT_EQ(main->StoreValue(total, 0, 500, false, StoreOrigin::User), 0);
  screen = dynamic_cast<SummaryListScreen*>(Show(10531));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(SummaryLines(*screen),
            (std::vector<std::string>{"# Check these", "# Who", "The count", "# How much", "The total"}));
  // Each heading shown has its bullet, in order, beside it at the layout's
  // left.
  ASSERT_EQ(screen->GetBullets().size(), 3u);
  std::vector<const SummaryListScreen::Line*> headings;
  for (const auto& line : screen->GetLines())
    if (line.heading) headings.push_back(&line);
  for (size_t i = 0; i < 3; ++i) {
    CRect bullet, text;
    screen->GetBullets()[i].window->GetWindowRect(&bullet);
    headings[i]->window->GetWindowRect(&text);
    EXPECT_EQ(bullet.Width(), 16) << i;
    // The bullet is 16 pixels high and starts five above its heading: a heading at 100 has its
    // bullet at 95.
    EXPECT_EQ(bullet.top, text.top - 5) << i;
    EXPECT_LE(bullet.right, text.left) << "left of the indented heading " << i;
    BITMAP info = {};
    ASSERT_TRUE(::GetObjectA(screen->GetBullets()[i].bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmHeight, 16);
  }
  // Headings and entries go down the pane, each below the one before.
  for (size_t i = 1; i < screen->GetLines().size(); ++i) {
    CRect a, b;
    screen->GetLines()[i - 1].window->GetWindowRect(&a);
    screen->GetLines()[i].window->GetWindowRect(&b);
    // Neighbouring windows may overlap by up to three pixels; more than that would put one line
    // over another.
    EXPECT_LE(a.bottom, b.top + 3) << i;
  }
}

TEST_F(FamilyScreens, ASummaryThatWouldRunOffThePaneStopsWhereItIs) {
  std::string words;
  // The 600 words of five characters make a heading of 3000, too long for the pane to hold once it
  // is wrapped.
  for (int i = 0; i < 600; ++i) words += "word ";
  host.active = SupportedReturn(fx, "LONG", Support(1, "MAIN", "SIGN", {"Check these", words}));
  fx.file->SetActiveDocument(host.active);
  StatusCode st = 0;
  FormInstance* main = host.active->CreateInstance(&st, NameKey("MAIN"), 0);
  // The value is needed for the test to mean anything: with COUNT empty the long heading would be
  // left out and nothing would run off the pane.
  ASSERT_EQ(main->StoreValue(main->GetDefinition()->FindField(NameKey("COUNT")), 0, 1, false, StoreOrigin::User), 0);
  Open();
  ASSERT_NE(Show(10104), nullptr);
  std::unique_ptr<ScreenBase> screen(MakeListScreen(10531, window->GetPaneController()));
  auto* summary = dynamic_cast<SummaryListScreen*>(screen.get());
  ASSERT_NE(summary, nullptr);
  // Create is called directly to see its error, as Show expects each change to succeed. The title
  // was made before the long heading failed, and it stays.
  EXPECT_EQ(summary->Create(), 25803);
  EXPECT_EQ(SummaryLines(*summary), (std::vector<std::string>{"# Check these"})) << "what came before stays";
}

TEST_F(FamilyScreens, TheSummarysBandNamesTheSummaryNotTheScreenBefore) {
  host.active = SupportedReturn(fx, "SUMMED", Support(1, "MAIN", "SIGN", {"Check these"}));
  fx.file->SetActiveDocument(host.active);
  Open();
  // 10532 has a template of its own, 10531 none: the summary's own title.
  const struct {
    ScreenCode code;
    const char* band;
  } cases[] = {{10531, "Summary of the return"}, {10532, "Before you hand it on"}};
  for (const auto& c : cases) {
    ASSERT_NE(Show(10104), nullptr);
    // Home is shown again and its band checked before each row, so a band left over from the
    // screen before would show up as the wrong text.
    ASSERT_STREQ(window->GetScrollText().Text(), "Home");
    ASSERT_NE(dynamic_cast<SummaryListScreen*>(Show(c.code)), nullptr) << c.code;
    EXPECT_STREQ(window->GetScrollText().Text(), c.band) << c.code;
  }
}

TEST_F(FamilyScreens, TheSummaryGoesOnByTheNameLookup) {
  Open();
  ASSERT_NE(Show(10104), nullptr);
  PaneController* controller = window->GetPaneController();
  struct Case {
    const char* name;  // null: no settings
    ScreenCode code, next;
  } cases[] = {{nullptr, 10531, 10537}, {nullptr, 10532, 10536}, {"F1120", 10531, 10533}, {"F1120", 10532, 10534}};
  // The rows without a name have to come first: once set, the name stays in the file's settings
  // for the rest of the table. It turns 10531 from 10537 to 10533, and 10532 from 10536 to 10534.
  for (const Case& c : cases) {
    if (c.name) {
      StatusCode st = 0;
      SettingsComponent10005::GetOrCreate(st, fx.file)->SetName(c.name);
    }
    std::unique_ptr<ScreenBase> screen(MakeListScreen(c.code, controller));
    EXPECT_EQ(screen->GetNextScreenCode(), c.next) << c.code << (c.name ? " named" : "");
  }
}

TEST_F(FamilyScreens, TheDynamicTextsNeedTheActiveReturn) {
  host.active = SupportedReturn(fx, "NOTED", Support(1));
  StatusCode st = 0;
  SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(st, fx.file);
  ASSERT_NE(settings, nullptr);
  settings->SetName("NOTED");
  Open();
  struct Case {
    FormDocument* active;
    std::vector<std::string> texts;  // besides the title
  } cases[] = {
      {nullptr, {}},
      {host.active, {"The NOTED return is ready.", "The note"}},
  };
  for (const Case& c : cases) {
    // Only the file's active document changes between the rows; the name in the settings stays.
    // The empty first row shows that the name alone does not bring up the texts.
    fx.file->SetActiveDocument(c.active);
    ScreenBase* screen = Show(10533);
    ASSERT_NE(dynamic_cast<DynamicTextScreen*>(screen), nullptr);
    std::vector<std::string> shown;
    for (size_t i = 0; i < screen->GetTextCount(); ++i) {
      char text[256] = "";
      ::GetWindowTextA(screen->GetText(i)->m_hWnd, text, sizeof text);
      if (std::string(text) != "Ready") shown.push_back(text);
    }
    // Sorting makes the check independent of the order in which the screen made its texts.
    // Capitals come before small letters, so "The NOTED return is ready." has to stand before "The
    // note" in the expected list too.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, c.texts) << (c.active ? "with" : "without") << " an active return";
  }
}
