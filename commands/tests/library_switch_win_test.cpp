// The library switch over fixture libraries: MAIN and MAIN2 main returns,
// A and D (flag 0x20000) below a main return, B and C attached below A.
// The walks open each return on the way and carry into each return they
// enter, in order; a walk that cannot climb or a refused transfer leaves
// the active return as it was. The saved lists choose a parent among
// several and give the switch's targets; the commands' enabling answers,
// the delete commands and the library dialog.
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/LibrarySwitchModule.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/DocumentStatus.h"
#include "document/NavigationState.h"
#include "engine/ReturnTransfer.h"
#include "foundation/FilePath.h"
#include "ui/ChoiceDialog.h"
#include "ui/SavedListFile.h"
#include "ui/tests/SavedListFixture.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// The saved lists: each library's linked libraries.
class FixtureLinks : public FolderSavedListSource {
 public:
  explicit FixtureLinks(std::string folder) : FolderSavedListSource(std::move(folder)) {}
  std::map<std::string, std::vector<std::string>> links;
  uint32_t stamp = 1;
  uint32_t GetStamp() override { return stamp; }
  // Every fixture library: a rebuild rewrites each one's list.
  std::vector<std::string> GetLibraryNames() override { return {"MAIN", "MAIN2", "A", "D", "B", "C"}; }
  LibraryLinkTable* MakeLinkTable(StatusCode*, const char* library) override {
    std::vector<LibraryLink> table;
    for (const std::string& target : links[library]) table.push_back({target, "to " + target});
    return new FixtureLinkTable(table);
  }
  void* FindLibrary(const char* name) override { return &links[name]; }
};

// Records the transfers instead of running the form engine.
class RecordingSwitch : public LibrarySwitchModule {
 public:
  using LibrarySwitchModule::LibrarySwitchModule;
  std::vector<std::string> transfers;  // "SOURCE>INTO" for a step down, "pull" after a switch
  std::string refuseInto;              // a step into this library is refused

 protected:
  int RunTransfer(int mode, const char* source, FormDocument* into) override {
    if (mode == 0) {
      transfers.push_back("pull");
      return 1;
    }
    const std::string name = into->GetName().Text();
    transfers.push_back(std::string(source) + ">" + name);
    return name == refuseInto ? 0 : 1;
  }
  void RunPendingWork(StatusCode*) override {}
};

class LibrarySwitchTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    for (auto [name, flags] : {std::pair<const char*, uint32_t>{"MAIN", 0x10000}, {"MAIN2", 0x10000},
                               {"A", 0x20000}, {"D", 0x20000}, {"B", 0}, {"C", 0}}) {
      MemoryLibrary* l = catalog_.Add(new MemoryLibrary(name, "M", flags));
      l->Add(new MemoryForm("M", 0, 1, 0));
    }
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ReturnFileDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    module_.reset(new RecordingSwitch(document_.get()));
    char temp[MAX_PATH] = "";
    ::GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "library_switch_test";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    ::DeleteFileA((folder_ + "\\TDLINKS.INI").c_str());
    links_.reset(new FixtureLinks(folder_));
    static uint32_t stamp = 1;
    links_->stamp = ++stamp;  // each test writes its own links
    SavedListFile::Reset();
    SavedListFile::SetSource(links_.get());
  }
  void TearDown() override {
    SavedListFile::SetSource(nullptr);
    SavedListFile::Reset();
    module_.reset();
    document_.reset();
    DocumentTestBase::TearDown();
  }
  // Returns of the libraries in the file; the first becomes the active one.
  void Returns(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      StatusCode status = 0;
      ASSERT_NE(nullptr, document_->OpenReturn(&status, name)) << name;
      ASSERT_EQ(0, status) << name;
    }
    Activate(*names.begin());
  }
  void Activate(const char* name) {
    FormDocument* r = document_->GetDocumentFile()->FindDocumentByName(name);
    ASSERT_NE(nullptr, r) << name;
    document_->SwitchActiveReturn(r);
  }
  std::string Active() const {
    FormDocument* r = document_->GetActiveReturn();
    return r ? r->GetName().Text() : "";
  }
  bool Holds(const char* name) const { return document_->GetDocumentFile()->FindDocumentByName(name) != nullptr; }
  std::string Parent(const char* name) const {
    TextString out;
    module_->GetParentName(name, out);
    return out.Text();
  }
  std::string Transfers() const {
    std::string all;
    for (const std::string& t : module_->transfers) all += (all.empty() ? "" : " ") + t;
    return all;
  }
  NavigationState* Navigation() {
    StatusCode status = 0;
    return NavigationState::GetOrCreate(status, document_.get());
  }
  // The workspace switches off: the commands are offered.
  void LeaveWorkspace() {
    Navigation()->SetFirstSwitch(0);
    Navigation()->SetSecondSwitch(0);
  }
  struct MenuState {
    bool enabled;
    std::string text;
  };
  MenuState Update(UINT id) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, id, "placeholder");
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_pMenu = &menu;
    ui.m_nIndex = 0;
    ui.m_nIndexMax = 1;
    EXPECT_TRUE(module_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    char text[128] = "";
    ::GetMenuStringA(menu.m_hMenu, 0, text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(menu.m_hMenu, 0, MF_BYPOSITION);
    return {(state & (MF_GRAYED | MF_DISABLED)) == 0, text};
  }
  void Run(UINT id) { EXPECT_TRUE(module_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id; }
  static std::vector<UINT> Dialogs() {
    std::vector<UINT> ids;
    for (const auto& shown : AfxTestHook::Transcript())
      if (shown.kind == AfxTestHook::kDialog) ids.push_back(shown.id);
    return ids;
  }
  // Picks the list row whose text names the library in the live dialog.
  static void PickRow(CWnd* dialog, const char* library) {
    HWND list = ::GetDlgItem(dialog->m_hWnd, 1000);
    const int rows = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      auto* l = reinterpret_cast<FormCatalog*>(::SendMessageA(list, LB_GETITEMDATA, row, 0));
      if (l != nullptr && std::string(l->LibraryName().Text()) == library) {
        ::SendMessageA(list, LB_SETCURSEL, row, 0);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return;
      }
    }
    ADD_FAILURE() << library << " is not listed";
  }
  static std::vector<std::string> Rows(CWnd* dialog) {
    std::vector<std::string> names;
    HWND list = ::GetDlgItem(dialog->m_hWnd, 1000);
    const int rows = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
      auto* l = reinterpret_cast<FormCatalog*>(::SendMessageA(list, LB_GETITEMDATA, row, 0));
      names.push_back(l ? l->LibraryName().Text() : "(all)");
    }
    return names;
  }

  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ReturnFileDocument> document_;
  std::unique_ptr<RecordingSwitch> module_;
  std::unique_ptr<FixtureLinks> links_;
  std::string folder_;
};

TEST_F(LibrarySwitchTest, ParentEntriesByKindAndSavedLists) {
  Returns({"MAIN", "A", "B"});
  EXPECT_EQ("", Parent("MAIN")) << "a main library has no parent";
  EXPECT_EQ("MAIN", Parent("A")) << "the one main return";
  EXPECT_EQ("A", Parent("B")) << "the one 0x20000 return";
  EXPECT_EQ("A", Parent("C")) << "a library the file holds no return of still has one";
  EXPECT_EQ("", Parent("NOSUCH"));
  // A second main return: the saved lists choose, in the file's order.
  links_->links = {{"MAIN", {"D"}}, {"MAIN2", {"A", "D"}}};
  StatusCode status = 0;
  ASSERT_NE(nullptr, document_->OpenReturn(&status, "MAIN2"));
  EXPECT_EQ("MAIN2", Parent("A")) << "only MAIN2's list holds A";
  EXPECT_EQ("MAIN", Parent("D")) << "both hold D: the first return's";
  links_->links = {{"MAIN", {}}, {"MAIN2", {}}};
  ++links_->stamp;
  SavedListFile::Reset();
  EXPECT_EQ("", Parent("A")) << "no list holds it";
  TextString top;
  Activate("B");
  module_->ResolveLibraryName(nullptr, top);
  EXPECT_EQ("A", std::string(top.Text())) << "the chain stops where no parent is found";
}

TEST_F(LibrarySwitchTest, WalksClimbThenDescendCarryingIntoEachReturnEntered) {
  struct Case {
    const char* name;
    std::vector<const char*> held;  // the file's returns, the first active
    const char* target;
    const char* reached;            // the active return after the walk
    const char* transfers;
    std::vector<const char*> opened;  // returns the walk made
  };
  const Case cases[] = {
      {"main to a second-level return descends two links", {"MAIN", "A"}, "B", "B", "MAIN>A A>B pull", {"B"}},
      {"main to its secondary return, made on the way", {"MAIN"}, "A", "A", "MAIN>A pull", {"A"}},
      {"a library without a return of its parent's kind opens at the top", {"MAIN"}, "B", "B", "pull", {"B"}},
      {"down from the secondary return", {"A", "MAIN"}, "B", "B", "A>B pull", {"B"}},
      {"back to the top opens it directly", {"B", "A", "MAIN"}, "MAIN", "MAIN", "", {}},
      {"siblings: one step up, one down", {"B", "A", "MAIN"}, "C", "C", "A>C pull", {"C"}},
      {"to the active return: nothing changes", {"A", "MAIN"}, "A", "A", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const char* name : c.held) {
      StatusCode status = 0;
      ASSERT_NE(nullptr, document_->OpenReturn(&status, name));
    }
    Activate(c.held.front());
    for (const char* name : c.opened) ASSERT_FALSE(Holds(name)) << name;
    StatusCode status = 0;
    FormDocument* reached = module_->SwitchTo(&status, c.target, 1, nullptr);
    EXPECT_EQ(0, status);
    ASSERT_NE(nullptr, reached);
    EXPECT_EQ(c.reached, std::string(reached->GetName().Text()));
    EXPECT_EQ(c.reached, Active());
    EXPECT_EQ(c.transfers, Transfers());
    for (const char* name : c.opened) EXPECT_TRUE(Holds(name)) << name;
  }
}

TEST_F(LibrarySwitchTest, AFailedWalkLeavesTheActiveReturn) {
  struct Case {
    const char* name;
    const char* target;
    const char* refuse;
    StatusCode status;
    const char* transfers;
  };
  const Case cases[] = {
      // A hangs below MAIN2 (its saved list), and MAIN has nothing above it.
      {"a chain that does not pass through the return and no climb", "A", "", 10250, ""},
      {"a refused transfer", "C", "C", kStatusTransferRefused, "MAIN>D D>C"},
      {"no library of the name", "NOSUCH", "", kStatusUnknownLibrary, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    links_->links = {{"MAIN", {"D"}}, {"MAIN2", {"A"}}, {"D", {"C"}}, {"A", {}}};
    Returns({"MAIN", "MAIN2", "D"});
    module_->refuseInto = c.refuse;
    StatusCode status = 0;
    EXPECT_EQ(nullptr, module_->SwitchTo(&status, c.target, 1, nullptr));
    EXPECT_EQ(c.status, status);
    EXPECT_EQ("MAIN", Active());
    EXPECT_EQ(c.transfers, Transfers());
  }
  StatusCode failed = kStatusNoMemory;
  EXPECT_EQ(nullptr, module_->SwitchTo(&failed, "D", 1, nullptr)) << "nothing once the status holds an error";
  EXPECT_EQ(kStatusNoMemory, failed);
  EXPECT_EQ("", Transfers());
}

TEST_F(LibrarySwitchTest, SavedTargetsOfferTheSwitch) {
  links_->links = {{"MAIN", {"A"}}, {"A", {"B", "C"}}};
  Returns({"MAIN"});
  LeaveWorkspace();
  EXPECT_EQ(0, module_->HasSavedTargets()) << "an untitled document offers none";
  EXPECT_FALSE(Update(ID_CMD_SWITCH_LIBRARY).enabled);
  document_->SetPathName((folder_ + "\\switch.tdr").c_str());
  module_->ClearCache();
  EXPECT_EQ(1, module_->HasSavedTargets());
  ASSERT_EQ(1u, module_->SavedList().size());
  const MenuState offered = Update(ID_CMD_SWITCH_LIBRARY);
  EXPECT_TRUE(offered.enabled);
  EXPECT_EQ("S&witch to a Linked Return...", offered.text);

  // One saved target: no dialog.
  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("A", Active());
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_EQ("MAIN>A pull", Transfers());

  // From the attached return the command goes back to the main return.
  const MenuState back = Update(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("Return to the &Main Return", back.text);
  EXPECT_TRUE(back.enabled);
  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("MAIN", Active());

  // Two saved targets of a titled main return: the choice, cancelled, then made.
  links_->links = {{"MAIN", {"A", "D"}}};
  ++links_->stamp;
  SavedListFile::Reset();
  module_->transfers.clear();
  AfxTestHook::QueueDialog(kTemplateChoice, IDCANCEL);
  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("MAIN", Active());
  AfxTestHook::QueueDialog(kTemplateChoice, IDOK, [](CWnd* d) {
    EXPECT_EQ((std::vector<std::string>{"A", "D"}), Rows(d));
    PickRow(d, "D");
  });
  Run(ID_CMD_SWITCH_LIBRARY);
  EXPECT_EQ("D", Active());
  EXPECT_EQ("MAIN>D pull", Transfers());
  EXPECT_TRUE(Boxes().empty()) << "a cancelled choice says nothing";
}

TEST_F(LibrarySwitchTest, CommandsFollowTheActiveReturnAndTheWorkspace) {
  Returns({"MAIN", "A", "B"});
  document_->SetPathName((folder_ + "\\menus.tdr").c_str());
  links_->links = {{"MAIN", {"A"}}};
  struct Case {
    const char* active;
    bool workspace;
    UINT id;
    bool enabled;
    const char* text;
  };
  const Case cases[] = {
      {"MAIN", false, ID_CMD_SWITCH_LIBRARY, true, "S&witch to a Linked Return..."},
      {"MAIN", false, ID_CMD_DELETE_RETURN, true, "&Delete a Linked Return..."},
      {"MAIN", false, ID_CMD_LIBRARY_DIALOG, true, "Add a Linked &Return..."},  // D can be added
      {"MAIN", false, ID_CMD_RETURN_TO_MAIN, false, "placeholder"},
      {"MAIN", true, ID_CMD_SWITCH_LIBRARY, false, "S&witch to a Linked Return..."},
      {"MAIN", true, ID_CMD_DELETE_RETURN, false, "&Delete a Linked Return..."},
      {"MAIN", true, ID_CMD_LIBRARY_DIALOG, false, "Add a Linked &Return..."},
      {"B", false, ID_CMD_SWITCH_LIBRARY, true, "Return to the &Main Return"},
      {"B", false, ID_CMD_DELETE_RETURN, true, "&Delete This Return"},
      {"B", false, ID_CMD_LIBRARY_DIALOG, false, "Add a Linked &Return..."},
      {"B", false, ID_CMD_RETURN_TO_MAIN, true, "placeholder"},
      {"A", true, ID_CMD_SWITCH_LIBRARY, false, "Return to the &Main Return"},  // 0x20000 in the workspace
      {"A", true, ID_CMD_DELETE_RETURN, false, "&Delete This Return"},
      {"B", true, ID_CMD_DELETE_RETURN, true, "&Delete This Return"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.active) + (c.workspace ? " in the workspace " : " ") + std::to_string(c.id));
    Activate(c.active);
    Navigation()->SetFirstSwitch(c.workspace ? 1 : 0);
    Navigation()->SetSecondSwitch(c.workspace ? 1 : 0);
    const MenuState state = Update(c.id);
    EXPECT_EQ(c.enabled, state.enabled);
    EXPECT_EQ(c.text, state.text);
  }
  // The cached answers follow a change of the active return.
  LeaveWorkspace();
  Activate("B");
  EXPECT_TRUE(Update(ID_CMD_RETURN_TO_MAIN).enabled);
  Activate("MAIN");
  EXPECT_FALSE(Update(ID_CMD_RETURN_TO_MAIN).enabled);
  // No attached return in the file: nothing to delete from the main one.
  document_->DeleteReturn("A");
  document_->DeleteReturn("B");
  module_->ClearCache();
  EXPECT_FALSE(Update(ID_CMD_DELETE_RETURN).enabled);
}

TEST_F(LibrarySwitchTest, DeletingReturns) {
  Returns({"B", "A", "MAIN"});
  LeaveWorkspace();
  // The active attached return: cancelled, then asked and deleted from the
  // main return.
  AfxTestHook::QueueMessageBox(IDCANCEL);
  Run(ID_CMD_DELETE_RETURN);
  EXPECT_TRUE(Holds("B"));
  EXPECT_EQ("B", Active());
  AfxTestHook::QueueMessageBox(IDOK);
  Run(ID_CMD_DELETE_RETURN);
  EXPECT_FALSE(Holds("B"));
  EXPECT_EQ("MAIN", Active());
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ(UINT(MB_OKCANCEL | MB_ICONQUESTION), Boxes()[1].type & 0xFFF);
  EXPECT_EQ("Delete this return and all of its forms from the file?", std::string(Boxes()[1].text));

  // From the main return: the choice lists the attached returns, then asks.
  AfxTestHook::QueueDialog(kTemplateChoice, IDOK, [](CWnd* d) {
    EXPECT_EQ((std::vector<std::string>{"A"}), Rows(d));
    PickRow(d, "A");
  });
  AfxTestHook::QueueMessageBox(IDOK);
  Run(ID_CMD_DELETE_RETURN);
  EXPECT_FALSE(Holds("A"));
  EXPECT_TRUE(Holds("MAIN"));
  EXPECT_EQ(UINT(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), Boxes().back().type & 0xFFF);
}

TEST_F(LibrarySwitchTest, NothingIsDeletedWhenTheSwitchToTheMainReturnFails) {
  // Two main returns and no saved list: A's chain has no top, so the
  // return cannot be left.
  Returns({"A", "MAIN", "MAIN2"});
  LeaveWorkspace();
  AfxTestHook::QueueMessageBox(IDOK);
  AfxTestHook::QueueMessageBox(IDOK);
  Run(ID_CMD_DELETE_RETURN);
  EXPECT_TRUE(Holds("A"));
  EXPECT_EQ("A", Active());
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ("The return could not be opened.", std::string(Boxes()[1].text));
}

TEST_F(LibrarySwitchTest, TheLibraryDialogAddsAReturnBelowTheActiveOne) {
  Returns({"MAIN", "A"});
  LeaveWorkspace();
  std::vector<std::string> offered;
  for (FormCatalog* l : module_->LibraryDialogChoices()) offered.push_back(l->LibraryName().Text());
  EXPECT_EQ((std::vector<std::string>{"D"}), offered) << "A is held; B and C hang below A";
  AfxTestHook::QueueDialog(kTemplateChoice, IDCANCEL, [](CWnd* d) {
    char title[128] = "", label[128] = "";
    ::GetWindowTextA(d->m_hWnd, title, sizeof title);
    ::GetDlgItemTextA(d->m_hWnd, 1002, label, sizeof label);
    EXPECT_STREQ("Add a Return to This File", title);
    EXPECT_STREQ("Returns that can be added below this one:", label);
  });
  Run(ID_CMD_LIBRARY_DIALOG);
  EXPECT_FALSE(Holds("D"));
  AfxTestHook::QueueDialog(kTemplateChoice, IDOK, [](CWnd* d) { PickRow(d, "D"); });
  Run(ID_CMD_LIBRARY_DIALOG);
  EXPECT_TRUE(Holds("D"));
  EXPECT_EQ("D", Active());
  EXPECT_EQ("MAIN>D pull", Transfers());

  // A named library opens without asking; one that cannot hang below does
  // nothing. With A and D in the file, A's saved list takes C.
  links_->links["A"] = {"C"};
  ++links_->stamp;
  SavedListFile::Reset();
  Activate("A");
  module_->transfers.clear();
  EXPECT_EQ(0, module_->RunLibraryDialog(0, 1, "D")) << "D hangs below a main return";
  EXPECT_EQ(1, module_->RunLibraryDialog(0, 1, "C"));
  EXPECT_EQ("C", Active());
  EXPECT_EQ("A>C pull", Transfers());
  EXPECT_EQ(2u, Dialogs().size()) << "the named runs showed no dialog";
}

// The choice with a carried value lists the libraries of the file's
// returns of the mask's kinds under the texts it is given; the accepted
// row's libraries (every listed one for the first row) go into the chosen
// sets, one preset library preselects its row, a selection enables OK, and
// a cancel or a choice without rows leaves the sets alone.
TEST_F(LibrarySwitchTest, TheValueChoiceListsTheFilesReturnsOfTheKinds) {
  Returns({"MAIN", "A", "D", "B"});
  const struct {
    uint32_t mask;
    const char* preset;  // the one chosen set before the run, or null
    std::vector<std::string> rows;
    std::string current;  // the row selected when the dialog opens
    const char* pick;     // null: keep the selection
    int press;
    int answer;
    std::vector<std::string> chosen;  // sorted names after the run
  } cases[] = {
      {2, nullptr, {"(all)", "A", "D"}, "(all)", "D", IDOK, 1, {"D"}},
      {2, "D", {"(all)", "A", "D"}, "D", nullptr, IDOK, 1, {"D"}},
      {3, nullptr, {"(all)", "MAIN", "A", "D"}, "(all)", nullptr, IDOK, 1, {"A", "D", "MAIN"}},
      {1, "D", {"MAIN"}, "MAIN", "MAIN", IDCANCEL, 0, {"D"}},
      {0, "D", {}, "", nullptr, IDOK, 0, {"D"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    ItemArray chosen;
    if (c.preset != nullptr) chosen.AddSorted(set_->GetResourceRoot()->FindLibrary(c.preset));
    AfxTestHook::QueueDialog(kTemplateChoice, c.press, [&](CWnd* d) {
      char title[128] = "", label[128] = "";
      ::GetWindowTextA(d->m_hWnd, title, sizeof title);
      ::GetDlgItemTextA(d->m_hWnd, 1002, label, sizeof label);
      EXPECT_STREQ("Add a Return to This File", title);
      EXPECT_STREQ("Returns that can be added below this one:", label);
      EXPECT_EQ(c.rows, Rows(d));
      HWND list = ::GetDlgItem(d->m_hWnd, 1000);
      const std::vector<std::string> rows = Rows(d);
      const int row = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
      EXPECT_EQ(c.current, row >= 0 && row < int(rows.size()) ? rows[size_t(row)] : std::string());
      EXPECT_EQ(!c.rows.empty(), ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDOK)) != FALSE);
      if (c.pick != nullptr) {
        ::EnableWindow(::GetDlgItem(d->m_hWnd, IDOK), FALSE);
        PickRow(d, c.pick);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDOK))) << "a selection enables OK";
      }
    });
    EXPECT_EQ(c.answer, module_->ChooseWithHandler(c.mask, kIdsLibraryDialogTitle, kIdsLibraryDialogLabel, 7, &chosen));
    std::vector<std::string> names;
    for (uint16_t i = 0; i < chosen.Count(); ++i)
      names.push_back(static_cast<FormCatalog*>(chosen.At(i))->LibraryName().Text());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(c.chosen, names);
  }
  EXPECT_EQ(5u, Dialogs().size());
}

TEST_F(LibrarySwitchTest, FailuresAreToldWithTheirTexts) {
  struct Case {
    StatusCode status;
    const char* text;  // null: nothing shown
  };
  const Case cases[] = {
      {0, nullptr},
      {kStatusCancelled, nullptr},
      {kStatusSwitchInUse, "The return is in use and could not be opened."},
      {kStatusGeneralFailure, "The return could not be opened."},
      {kStatusTransferRefused, "The return could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const size_t before = Boxes().size();
    if (c.text) AfxTestHook::QueueMessageBox(IDOK);
    module_->ReportSwitchFailure(c.status);
    ASSERT_EQ(before + (c.text ? 1 : 0), Boxes().size());
    if (c.text) {
      EXPECT_EQ(c.text, std::string(Boxes().back().text));
      EXPECT_EQ(UINT(MB_ICONHAND), Boxes().back().type & MB_ICONMASK);
    }
  }
}

}  // namespace
