// A program document's parts as the program makes them: its command
// modules in their order of precedence under their names (the workspace's
// slot empty until the workspace registers its maker), a command offered
// to them in that order, each form window's eight handlers in order, and
// the show requests recorded while the document is in workspace mode, and
// the document's parts maker.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppNavigationModule.h"
#include "app/ProgramDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/DocumentPartsFactory.h"
#include "commands/FormWindowHandlers.h"
#include "commands/LibrarySwitchModule.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/NavigationState.h"
#include "document/SampleForms.h"
#include "link/LinkController.h"
#include "taxdesk/DocumentParts.h"
#include "ui/FormBoundWindow.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

enum : UINT { kProbeCommand = 32100 };

// Stands for the workspace's module: it handles the probe command.
class ProbeWorkspaceModule : public NamedCommandTarget {
 public:
  ProbeWorkspaceModule() : NamedCommandTarget(DocumentModuleName(DocumentModule::kNavigation)) {}
  afx_msg void OnProbe() { ++handled; }
  int handled = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ProbeWorkspaceModule, CCmdTarget)
  ON_COMMAND(kProbeCommand, OnProbe)
END_MESSAGE_MAP()

class ProbeMaker : public WorkspaceModuleMaker {
 public:
  NamedCommandTarget* MakeWorkspaceModule(ProgramDocument* document) override {
    ++made;
    last = document;
    return new ProbeWorkspaceModule;
  }
  int made = 0;
  ProgramDocument* last = nullptr;
};

class DocumentPartsTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    RegisterDocumentParts();
    catalog_.reset(MakeSampleCatalog(0));
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, catalog_.get(), nullptr));
    ASSERT_EQ(0, status);
  }
  void TearDown() override {
    ProgramDocument::SetWorkspaceModuleMaker(nullptr);
    ReturnFileDocument::SetFormDialogRunner(nullptr);
    MainDocument::ClearPendingShow();
    DocumentTestBase::TearDown();
  }
  // A new document with a return of the sample library.
  std::unique_ptr<ProgramDocument> NewDocument() {
    StatusCode status = 0;
    std::unique_ptr<ProgramDocument> document(new ProgramDocument(&status, set_.get()));
    EXPECT_EQ(0, status);
    EXPECT_NE(nullptr, document->NewReturnOf(&status, catalog_->LibraryAt(0)));
    return document;
  }
  FormInstance* Instance(ProgramDocument* document, const char* form) {
    FormDocument* r = document->GetActiveReturn();
    if (FormInstance* found = r->FindFirstOfForm(NameKey(form))) return found;
    StatusCode status = 0;
    FormInstance* made = r->CreateInstance(&status, NameKey(form), 0, nullptr);
    EXPECT_EQ(0, status);
    return made;
  }
  // The names of the list's modules, in list order.
  static std::string Names(const HandlerList& list, const CommandName* table, size_t count) {
    std::string out;
    for (size_t i = 0; i < list.Count(); ++i) {
      std::string name = "?";
      for (size_t k = 0; k < count; ++k)
        if (list.At(i)->NameHash() == NamedHandler::HashOf(table[k].name)) name = table[k].name;
      out += name + " ";
    }
    return out;
  }
  static std::string Expected(const CommandName* table, size_t count, size_t skip = ~size_t(0)) {
    std::string out;
    for (size_t k = 0; k < count; ++k)
      if (k != skip) out += std::string(table[k].name) + " ";
    return out;
  }

  std::unique_ptr<MemoryCatalog> catalog_;
  std::unique_ptr<DocumentSet> set_;
};

TEST_F(DocumentPartsTest, WithoutAWorkspaceTheNineteenOthersComeInOrder) {
  auto document = NewDocument();
  EXPECT_EQ(Expected(kDocumentModuleNames, kDocumentModuleCount, ProgramDocument::kWorkspaceSlot),
            Names(document->Handlers(), kDocumentModuleNames, kDocumentModuleCount));
  EXPECT_EQ(nullptr, document->FindModule(DocumentModuleName(DocumentModule::kNavigation)));
}

TEST_F(DocumentPartsTest, AfterOpenAndAfterNewEveryModuleIsFoundByItsNameAndBound) {
  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  // A saved return opened again carries the same modules as a new one.
  const std::string path = FreshFolder("parts") + "\\CLIENT.DAT";
  {
    auto made = NewDocument();
    Instance(made.get(), "MAIN");
    StatusCode written = 0;
    FileOutputStream out(&written, path.c_str(), StreamBase::kBinary);
    ASSERT_EQ(0, written);
    ASSERT_EQ(0, made->Write(out));
    ASSERT_EQ(0, out.Close());
  }
  StatusCode status = 0;
  std::unique_ptr<ProgramDocument> opened(new ProgramDocument(&status, set_.get(), path.c_str()));
  ASSERT_EQ(0, status);
  std::unique_ptr<ProgramDocument> fresh = NewDocument();
  EXPECT_EQ(3, maker.made) << "one workspace module for each document";
  for (ProgramDocument* document : {opened.get(), fresh.get()}) {
    SCOPED_TRACE(document == opened.get() ? "opened" : "new");
    EXPECT_EQ(Expected(kDocumentModuleNames, kDocumentModuleCount),
              Names(document->Handlers(), kDocumentModuleNames, kDocumentModuleCount));
    auto* library = dynamic_cast<LibrarySwitchModule*>(document->FindModule("LibrarySwitchModule"));
    ASSERT_NE(nullptr, library);
    EXPECT_EQ(static_cast<NavigationContext*>(document), library->GetDocument());
    auto* shows = dynamic_cast<ShowFormsModule*>(document->FindModule("ShowFormsModule"));
    ASSERT_NE(nullptr, shows);
    EXPECT_EQ(12209u, shows->GetValue());
    EXPECT_NE(nullptr, dynamic_cast<PrintModule*>(document->FindModule("PrintModule"))->GetCompanion());
    EXPECT_NE(nullptr, dynamic_cast<LinkController*>(document->FindModule(LinkController::kName)));
    auto* zoom = dynamic_cast<ZoomCommandModule*>(document->FindModule("ZoomCommandModule"));
    ASSERT_NE(nullptr, zoom);
    EXPECT_EQ(static_cast<ReturnFileDocument*>(document), zoom->GetDocument());
    EXPECT_NE(nullptr, dynamic_cast<ProbeWorkspaceModule*>(document->FindModule("NavigationModule")));
  }
  EXPECT_EQ(fresh.get(), maker.last);
}

TEST_F(DocumentPartsTest, ACommandReachesTheWorkspaceModuleThroughTheDocument) {
  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  auto document = NewDocument();
  auto* probe = dynamic_cast<ProbeWorkspaceModule*>(document->FindModule("NavigationModule"));
  ASSERT_NE(nullptr, probe);
  EXPECT_TRUE(document->OnCmdMsg(kProbeCommand, 0, nullptr, nullptr));
  EXPECT_EQ(1, probe->handled);
  EXPECT_FALSE(document->OnCmdMsg(kProbeCommand + 1, 0, nullptr, nullptr)) << "no module has it";
}

TEST_F(DocumentPartsTest, EachFormWindowHasItsEightHandlersInOrder) {
  auto document = NewDocument();
  FormInstance* main = Instance(document.get(), "MAIN");
  EXPECT_EQ(nullptr, document->CreateFormWindow(nullptr));
  CWnd* window = document->CreateFormWindow(main);
  ASSERT_NE(nullptr, window);
  HandlerList* handlers = FormWindowHandlers(window);
  ASSERT_NE(nullptr, handlers);
  EXPECT_EQ(Expected(kFormWindowHandlerNames, kFormWindowHandlerCount),
            Names(*handlers, kFormWindowHandlerNames, kFormWindowHandlerCount));
  auto* confirming = dynamic_cast<ConfirmingDataHandler*>(handlers->At(0));
  ASSERT_NE(nullptr, confirming);
  EXPECT_EQ(main, confirming->GetInstance());
  EXPECT_EQ(static_cast<ReturnFileDocument*>(document.get()), confirming->GetDocument());
  EXPECT_EQ(12210u, confirming->GetValue());
  EXPECT_EQ(window, dynamic_cast<EngineWindowHandler*>(handlers->At(7))->GetWindow());
  EXPECT_EQ(main, dynamic_cast<FormBoundWindow*>(window)->GetFormInstance());
  delete window;
}

// In workspace mode the first request is recorded and 21002 posted; the
// next call serves the recorded one, whatever it was asked.
TEST_F(DocumentPartsTest, AShowInWorkspaceModeIsRecordedAndServedByTheNextCall) {
  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  auto document = NewDocument();
  FormInstance* main = Instance(document.get(), "MAIN");
  FormInstance* sched = Instance(document.get(), "SCHED");
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, document.get());
  ASSERT_NE(nullptr, state);
  state->SetFirstSwitch(1);
  state->SetSecondSwitch(1);

  MSG msg;
  while (PeekMessageA(&msg, frame_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  EXPECT_EQ(0, document->ShowFormInstance(sched, 2, 1));
  EXPECT_EQ(document.get(), MainDocument::GetPendingShow().document);
  EXPECT_EQ(sched, MainDocument::GetPendingShow().instance);
  EXPECT_EQ(2, MainDocument::GetPendingShow().field);
  ASSERT_TRUE(PeekMessageA(&msg, frame_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(WPARAM(kCmdShowPendingForm), msg.wParam);
  EXPECT_TRUE(frame_->opens.empty()) << "nothing shown yet";

  EXPECT_EQ(0, document->ShowFormInstance(main, 0, 0));
  EXPECT_EQ(nullptr, MainDocument::GetPendingShow().document);
  ASSERT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(sched, dynamic_cast<FormBoundWindow*>(frame_->opens[0].window)->GetFormInstance());
  EXPECT_FALSE(PeekMessageA(&msg, frame_->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

TEST_F(DocumentPartsTest, ARecordOfAClosedDocumentIsDropped) {
  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  auto document = NewDocument();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, document.get());
  state->SetFirstSwitch(1);
  state->SetSecondSwitch(1);
  EXPECT_EQ(0, document->ShowFormInstance(Instance(document.get(), "SCHED"), 0, 0));
  EXPECT_NE(nullptr, MainDocument::GetPendingShow().document);
  document.reset();
  EXPECT_EQ(nullptr, MainDocument::GetPendingShow().document);
  EXPECT_EQ(nullptr, MainDocument::GetPendingShow().instance);

  // Without the workspace the request shows at once.
  ProgramDocument::SetWorkspaceModuleMaker(nullptr);
  auto other = NewDocument();
  EXPECT_EQ(0, other->ShowFormInstance(Instance(other.get(), "SCHED"), 0, 0));
  EXPECT_EQ(nullptr, MainDocument::GetPendingShow().document);
  EXPECT_EQ(1u, frame_->opens.size());
}

namespace {

// The commands posted to the frame, less the library switch's notice that
// its cached answers cleared (posted by every new document).
std::vector<WPARAM> TakePostedCommands(HWND frame) {
  std::vector<WPARAM> ids;
  MSG msg;
  while (PeekMessageA(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE))
    if (msg.wParam != ID_CMD_SWITCH_CLEARED) ids.push_back(msg.wParam);
  return ids;
}

struct DialogProbe {
  static int runs;
  static FormInstance* last;
  static StatusCode Run(ReturnFileDocument*, FormInstance* instance) {
    ++runs;
    last = instance;
    return 0;
  }
};
int DialogProbe::runs = 0;
FormInstance* DialogProbe::last = nullptr;

}  // namespace

// The return's main form is shown by its command 10018, never straight
// into a window; the document answers the command with the form view, and
// in workspace mode with a request served once the workspace closes.
TEST_F(DocumentPartsTest, TheMainFormPostsItsCommandWhichTheDocumentAnswers) {
  auto document = NewDocument();
  FormInstance* main = Instance(document.get(), "MAIN");
  TakePostedCommands(frame_->GetSafeHwnd());
  EXPECT_EQ(0, document->ShowFormInstance(main, 0, 0));
  EXPECT_TRUE(frame_->opens.empty());
  EXPECT_EQ(std::vector<WPARAM>{kCmdShowMainForm}, TakePostedCommands(frame_->GetSafeHwnd()));
  // A field of the main form is gone to at once: the command names none.
  {
    auto other = NewDocument();
    FormInstance* otherMain = Instance(other.get(), "MAIN");
    const uint16_t l1a = otherMain->GetDefinition()->FindField(NameKey("L1A"));
    ASSERT_NE(0, l1a);
    EXPECT_EQ(0, other->ShowFormInstance(otherMain, l1a, 0));
    EXPECT_TRUE(TakePostedCommands(frame_->GetSafeHwnd()).empty());
    ASSERT_EQ(1u, frame_->opens.size());
    uint16_t field = 0, sub = 0;
    otherMain->GetPosition(field, sub);
    EXPECT_EQ(l1a, field);
    frame_->opens.clear();
  }
  EXPECT_TRUE(document->OnCmdMsg(kCmdShowMainForm, 0, nullptr, nullptr));
  ASSERT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(main, dynamic_cast<FormBoundWindow*>(frame_->opens[0].window)->GetFormInstance());
  // Shown again, the open window is only activated.
  EXPECT_TRUE(document->OnCmdMsg(kCmdShowMainForm, 0, nullptr, nullptr));
  EXPECT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(0, document->ShowFormInstance(Instance(document.get(), "SCHED"), 0, 0));
  EXPECT_EQ(2u, frame_->opens.size());
  EXPECT_EQ(0, document->ShowFormInstance(Instance(document.get(), "SCHED"), 0, 0));
  EXPECT_EQ(2u, frame_->opens.size());
  EXPECT_EQ(2u, document->GetWindowList().size());

  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  auto inWorkspace = NewDocument();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, inWorkspace.get());
  ASSERT_NE(nullptr, state);
  state->SetFirstSwitch(1);
  state->SetSecondSwitch(1);
  EXPECT_TRUE(inWorkspace->OnCmdMsg(kCmdShowMainForm, 0, nullptr, nullptr));
  EXPECT_EQ(Instance(inWorkspace.get(), "MAIN"), MainDocument::GetPendingShow().instance);
  EXPECT_EQ(std::vector<WPARAM>{kCmdShowPendingForm}, TakePostedCommands(frame_->GetSafeHwnd()));
  EXPECT_EQ(2u, frame_->opens.size());
}

// Where a show goes: a repeat group's field without a row to its first row,
// other fields as asked, no field to where the instance was; a request
// recorded in workspace mode is recorded at that row.
TEST_F(DocumentPartsTest, AShowGoesToTheFirstRowOfAGroupField) {
  auto document = NewDocument();
  FormInstance* main = Instance(document.get(), "MAIN");
  const uint16_t row10 = main->GetDefinition()->FindField(NameKey("ROW10"));
  const uint16_t l1a = main->GetDefinition()->FindField(NameKey("L1A"));
  ASSERT_NE(0, row10);
  main->SetPosition(l1a, 0);
  struct Case {
    uint16_t field, sub, wantField, wantSub;
  };
  const Case cases[] = {
      {row10, 0, row10, 1}, {row10, 2, row10, 2}, {l1a, 0, l1a, 0}, {0, 0, l1a, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + "," + std::to_string(c.sub));
    uint16_t field = c.field, sub = c.sub;
    ReturnFileDocument::AdjustPosition(main, field, sub);
    EXPECT_EQ(c.wantField, field);
    EXPECT_EQ(c.wantSub, sub);
  }

  ProbeMaker maker;
  ProgramDocument::SetWorkspaceModuleMaker(&maker);
  auto inWorkspace = NewDocument();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, inWorkspace.get());
  ASSERT_NE(nullptr, state);
  state->SetFirstSwitch(1);
  state->SetSecondSwitch(1);
  FormInstance* sched = Instance(inWorkspace.get(), "SCHED");
  const uint16_t amount = sched->GetDefinition()->FindField(NameKey("AMOUNT"));
  EXPECT_EQ(0, inWorkspace->ShowFormInstance(sched, amount, 0));
  EXPECT_EQ(amount, MainDocument::GetPendingShow().field);
  EXPECT_EQ(1, MainDocument::GetPendingShow().sub);
}

// A second show of an instance with a field moves its open window there;
// none is opened again.
TEST_F(DocumentPartsTest, ASecondShowMovesTheOpenWindowToTheField) {
  static std::vector<std::pair<CWnd*, uint16_t>> moves;
  moves.clear();
  ReturnFileDocument::SetFieldMover([](CWnd* window, uint16_t field, uint16_t sub) -> StatusCode {
    moves.push_back({window, uint16_t(field * 100 + sub)});
    return 4;
  });
  auto document = NewDocument();
  FormInstance* sched = Instance(document.get(), "SCHED");
  EXPECT_EQ(0, document->ShowFormInstance(sched, 2, 3));
  ASSERT_EQ(1u, frame_->opens.size());
  EXPECT_TRUE(moves.empty()) << "a new window starts at the instance's position";
  EXPECT_EQ(0, document->ShowFormInstance(sched, 3, 0)) << "the window is shown even off the field's page";
  ASSERT_EQ(1u, moves.size());
  EXPECT_EQ(frame_->opens[0].window, moves[0].first);
  EXPECT_EQ(301, moves[0].second) << "a group field's first row";
  EXPECT_EQ(1u, frame_->opens.size());
}

// Without an active child in the main window a show brings its window
// forward with the activation word set (1), and puts the old word back
// once the window is open or has gone to the field; a window a show opened
// is told to the document's modules.
TEST_F(DocumentPartsTest, AShowSetsTheActivationWordWhileItBringsTheWindowForward) {
  static std::vector<CWnd*> told;
  static StatusCode moverAnswer = 0;
  told.clear();
  ReturnFileDocument::SetFormWindowNotice([](ReturnFileDocument*, CWnd* window) { told.push_back(window); });
  ReturnFileDocument::SetFieldMover([](CWnd*, uint16_t, uint16_t) { return moverAnswer; });
  auto document = NewDocument();
  FormInstance* sched = Instance(document.get(), "SCHED");
  EXPECT_EQ(1, ReturnFileDocument::ActivationModeFor(nullptr)) << "no active child";
  EXPECT_EQ(0, document->ShowFormInstance(sched, 2, 0));
  ASSERT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(std::vector<int>{1}, frame_->openActivation) << "set while it opens";
  auto* window = DYNAMIC_DOWNCAST(FormBoundWindow, frame_->opens[0].window);
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(0, window->GetActivationMode()) << "put back once open";
  EXPECT_EQ(std::vector<CWnd*>{window}, told);

  struct Case {
    const char* name;
    StatusCode mover;
    uint16_t wordAfter;
  };
  const Case cases[] = {
      {"the window went to the field: the word is put back", 0, 0},
      {"the field was not reached: the word stays set", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->SetActivationMode(0);
    moverAnswer = c.mover;
    EXPECT_EQ(0, document->ShowFormInstance(sched, 3, 1));
    EXPECT_EQ(c.wordAfter, window->GetActivationMode());
  }
  EXPECT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(1u, told.size()) << "only a new window is told";
}

// A form of kind 8 runs in the form dialog and never joins the window
// list; a form shown through its linked return shows the return's main
// form (made when missing), a child's flag 4 only says it goes with its
// parent.
TEST_F(DocumentPartsTest, DialogFormsAndFormsShownThroughTheLinkedReturn) {
  auto* library = static_cast<MemoryLibrary*>(catalog_->LibraryAt(0));
  library->Add(new MemoryForm("LINE", 8, 5, 0))->AddField("AMT", 12);
  library->Add(new MemoryForm("LINKED", 0, 1, 4))->AddField("X", 10);
  DialogProbe::runs = 0;
  ReturnFileDocument::SetFormDialogRunner(DialogProbe::Run);
  auto document = NewDocument();
  FormInstance* line = Instance(document.get(), "LINE");
  EXPECT_EQ(0, document->ShowFormInstance(line, 1, 0));
  EXPECT_EQ(1, DialogProbe::runs);
  EXPECT_EQ(line, DialogProbe::last);
  uint16_t field = 0, sub = 0;
  line->GetPosition(field, sub);
  EXPECT_EQ(1, field);
  EXPECT_TRUE(frame_->opens.empty());
  EXPECT_TRUE(document->GetWindowList().empty());
  ReturnFileDocument::SetFormDialogRunner(nullptr);

  FormDocument* active = document->GetActiveReturn();
  auto mains = [active] {
    size_t n = 0;
    for (FormInstance* i : active->GetInstanceList()) n += i->GetDefinition()->FormName() == NameKey("MAIN");
    return n;
  };
  EXPECT_EQ(0u, mains());
  EXPECT_EQ(0, document->ShowFormInstance(Instance(document.get(), "LINKED"), 3, 1));
  FormInstance* main = active->FindFirstOfForm(NameKey("MAIN"));
  ASSERT_NE(nullptr, main) << "the main form is made";
  ASSERT_EQ(1u, frame_->opens.size());
  EXPECT_EQ(main, dynamic_cast<FormBoundWindow*>(frame_->opens[0].window)->GetFormInstance());
  EXPECT_EQ(0, document->ShowFormInstance(Instance(document.get(), "LINKED"), 0, 0));
  EXPECT_EQ(1u, frame_->opens.size()) << "the same main form, only activated";
  EXPECT_EQ(1u, mains()) << "no second main form";

  StatusCode status = 0;
  FormInstance* child = active->CreateInstance(&status, NameKey("CHILD"), 0, main);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(0, document->ShowFormInstance(child, 0, 0));
  ASSERT_EQ(2u, frame_->opens.size());
  EXPECT_EQ(child, dynamic_cast<FormBoundWindow*>(frame_->opens[1].window)->GetFormInstance());

  // A library without a main form has nothing to show a linked form with.
  MemoryLibrary* bare = catalog_->Add(new MemoryLibrary("BARE", "NONE"));
  bare->Add(new MemoryForm("LINKED", 0, 1, 4))->AddField("X", 10);
  ProgramDocument other(&status, set_.get());
  FormDocument* r = other.NewReturnOf(&status, bare);
  ASSERT_NE(nullptr, r);
  FormInstance* linked = r->CreateInstance(&status, NameKey("LINKED"), 0, nullptr);
  ASSERT_NE(nullptr, linked);
  EXPECT_EQ(kStatusNoLinkedForm, other.ShowFormInstance(linked, 0, 0));
  EXPECT_EQ(2u, frame_->opens.size());
}

// An opened document's start: with a workspace, the start screen from the
// libraries its file holds returns of, and workspace mode for a main
// library; without one, the form view and no navigation state.
TEST_F(DocumentPartsTest, TheStartScreenFollowsTheReturnsTheFileHolds) {
  MemoryCatalog catalog;
  for (auto [name, flags] : {std::pair<const char*, uint32_t>{"MAINA", 0x10000}, {"MAINB", 0x10000}, {"PLAIN", 0}}) {
    MemoryLibrary* l = catalog.Add(new MemoryLibrary(name, "M", flags));
    l->Add(new MemoryForm("M", 0, 1, 0));
  }
  struct Case {
    const char* what;
    std::vector<const char*> returns;  // the first is the active one
    bool workspace;
    uint16_t screen;  // 0: no navigation state
    int started;
  };
  const Case cases[] = {
      {"only the active library's return", {"MAINA"}, true, 10539, 1},
      {"its own and another's", {"MAINA", "MAINB"}, true, 10540, 1},
      {"a plain return beside a main one: no workspace mode", {"PLAIN", "MAINA"}, true, 10540, 0},
      {"without a workspace", {"MAINA"}, false, 0, 0},
  };
  ProbeMaker maker;
  ProgramDocumentManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramDocument::SetWorkspaceModuleMaker(c.workspace ? &maker : nullptr);
    StatusCode status = 0;
    DocumentSet set(&status, &catalog, nullptr);
    ProgramDocument document(&status, &set);
    ASSERT_EQ(0, status);
    for (const char* name : c.returns) ASSERT_NE(nullptr, document.OpenReturn(&status, name));
    ASSERT_EQ(0, document.SetActiveReturn(document.GetDocumentFile()->FindDocumentByName(c.returns[0]), 1));
    EXPECT_EQ(c.started, manager.StartInWorkspace(&document));
    auto* state = static_cast<NavigationState*>(document.GetDocumentFile()->FindComponent(NavigationState::kKey));
    if (c.screen == 0) {
      EXPECT_EQ(nullptr, state);
      continue;
    }
    ASSERT_NE(nullptr, state);
    uint16_t code = 0;
    TextString name;
    state->GetScreen(true, code, name);
    EXPECT_EQ(c.screen, code);
    EXPECT_STREQ(c.returns[0], name.Text());
    EXPECT_EQ(1, state->GetFirstSwitch());
    document.SetActiveReturn(document.GetActiveReturn(), 0);
  }
}

// The return document makes its parts maker, a new one for each caller.
TEST_F(DocumentPartsTest, TheReturnDocumentMakesItsPartsMaker) {
  std::unique_ptr<ProgramDocument> document = NewDocument();
  std::unique_ptr<DocumentPartsFactory> parts(document->CreatePartsFactory());
  ASSERT_NE(nullptr, parts);
  std::unique_ptr<DocumentPartsFactory> again(document->CreatePartsFactory());
  ASSERT_NE(nullptr, again);
  EXPECT_NE(parts.get(), again.get());
  EXPECT_NE(nullptr, std::unique_ptr<ListFillerPanel>(parts->CreateListFiller()));
  // Without the program's maker the document makes none.
  MainDocument::SetPartsFactoryMaker(nullptr);
  EXPECT_EQ(nullptr, std::unique_ptr<DocumentPartsFactory>(document->CreatePartsFactory()));
  RegisterDocumentParts();
}

}  // namespace
