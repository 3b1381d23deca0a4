// The document's twenty command modules and a form window's eight
// handlers: each under its table name, found in a handler list at its place
// in attachment order, keeping its bindings; owned companions go with their
// module. The library switch resolves a return's library to the main
// library at the top of its chain.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormWindowHandlers.h"
#include "commands/LibrarySwitchModule.h"
#include "commands/NavigationModule.h"
#include "app/DocumentObject.h"
#include "kit/ShellHost.h"
#include "workspace/WorkspaceFactory.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/HandlerList.h"
#include "document/NavigationState.h"

namespace {

// Stands for the accounting-data link's module, which lives with the link.
class LinkControllerStandIn : public NamedCommandTarget {
public:
  // Takes its name from the table, so the lookup by table name finds it like the real modules.
  LinkControllerStandIn() : NamedCommandTarget(DocumentModuleName(DocumentModule::kLinkController)) {}
};

// A global, because the companions are deleted from inside their modules, where the test has no
// object left to ask. The test that uses it sets it to zero first.
int gCompanionsDeleted = 0;
class CountingFirst : public FirstModuleStrategy {
public:
  ~CountingFirst() override { ++gCompanionsDeleted; }
};
class CountingSecond : public SecondModuleStrategy {
public:
  ~CountingSecond() override { ++gCompanionsDeleted; }
};

// A document view over one handle: the active return's library name.
class FakeDocument : public NavigationContext {
public:
  // The file is borrowed and may be null; the library name is then empty, as it is for a file
  // without an active return.
  explicit FakeDocument(DocumentFile* file) : file_(file) {}
  DocumentFile* GetFile() override { return file_; }
  bool LibraryHasFlag10000() override { return false; }
  StatusCode ResolveLibraryName(TextString& out) override { return ActiveLibraryName(out); }
  StatusCode ActiveLibraryName(TextString& out) override {
    // Asked anew at each call, so a change of the active return shows at once in a document view
    // that already exists.
    FormDocument* active = file_ ? file_->GetActiveDocument() : nullptr;
    return out.AssignText(active ? active->GetName().Text() : "");
  }

private:
  DocumentFile* file_;
};

// Libraries: MAINA and MAINB main (0x10000), STATE with 0x20000 below a
// main return, ATT attached below a 0x20000 return.
struct Chain {
  Chain() {
    for (auto [name, flags] : {std::pair<const char*, uint32_t>{"MAINA", 0x10000}, {"MAINB", 0x10000},
                               {"STATE", 0x20000}, {"ATT", 0}}) {
      MemoryLibrary* l = catalog.Add(new MemoryLibrary(name, "M", flags));
      l->Add(new MemoryForm("M", 0, 1, 0));
    }
    StatusCode st = kStatusOk;
    set.reset(new DocumentSet(&st, &catalog, nullptr));
    file = new DocumentFile(&st, set.get());
    EXPECT_EQ(kStatusOk, st);
  }
  // A failed construction is only reported, not stopped, so the caller gets the pointer in either
  // case.
  FormDocument* Return(const char* library) {
    StatusCode st = kStatusOk;
    FormDocument* d = new FormDocument(&st, file, library);
    EXPECT_EQ(kStatusOk, st);
    return d;
  }
  // Resolves through a module made for this one call. The active return is set first because the
  // null library name leaves the module to go by it, and it stays set afterwards.
  std::string Resolved(FormDocument* active) {
    file->SetActiveDocument(active);
    FakeDocument doc(file);
    LibrarySwitchModule module(&doc);
    TextString out;
    module.ResolveLibraryName(nullptr, out);
    return out.Text();
  }
  // Declared before the set, which is given its address: members are destroyed in reverse order,
  // so the catalog outlives the set.
  MemoryCatalog catalog;
  std::unique_ptr<DocumentSet> set;
  DocumentFile* file;
};

// Makes one module for each row of the name table, hands them to a handler list and looks each up
// by name. The list's end then shows who owns the companions.
TEST(DocumentModules, AttachedInOrderAndFoundByName) {
  gCompanionsDeleted = 0;
  StatusCode st = kStatusOk;
  Chain chain;
  chain.Return("MAINA");
  FakeDocument nav(chain.file);
  ReturnFileDocument* doc = nullptr;  // the modules only keep it here
  // Only the address of this byte matters: it is passed as an engine and compared later, and must
  // not be followed.
  static char engineTag;
  FormEngine* engine = reinterpret_cast<FormEngine*>(&engineTag);
  // The order has to match the name table row for row. The loop below pairs made[k] with row k,
  // and the casts further down pick modules by index.
  std::vector<NamedCommandTarget*> made = {
      new LibrarySwitchModule(&nav),
      new AddFormModule(doc, engine),
      new ShowFormsModule(doc, 12209),
      new GuardedFormInstanceCommand(doc),
      new EngineRangeModule,
      new PrintModule(new CountingFirst, doc),
      new GuardedListCommandModule(doc),
      new GuardedTextValueModule,
      new NavigationModule(&st, &nav, nullptr),
      new PositionDialogModule(doc, 0),
      new GuardedReturnToggleModule(doc),
      new GuardedWindowOwnerModule(doc),
      new GuardedOwnerCommandModule(new CountingSecond, doc),
      new ReferenceListModule(doc),
      new FormChooserModule(doc),
      new LinkControllerStandIn,
      new Row4FormModule(doc),
      new FormPartsModule(doc),
      new LookupWindowModule(doc),
      new ZoomCommandModule(doc, DocumentModuleName(DocumentModule::kZoomCommand)),
  };
  // The navigation module is the one that reports through st, so this has to hold before the list
  // is used.
  ASSERT_EQ(kStatusOk, st) << "the navigation module makes the file's navigation state";
  EXPECT_NE(nullptr, chain.file->FindComponent(NavigationState::kKey));
  ASSERT_EQ(kDocumentModuleCount, made.size());
  {
    HandlerList list;
    // The list takes the modules over and deletes them when the block ends, so the pointers in
    // made are good only inside it.
    for (NamedCommandTarget* m : made) ASSERT_EQ(kStatusOk, list.Add(m));
    for (size_t k = 0; k < kDocumentModuleCount; ++k) {
      SCOPED_TRACE(kDocumentModuleNames[k].className);
      // Looks up through a copy of the name, so a match has to come from its characters and not
      // from the address of the table's string.
      EXPECT_EQ(made[k], list.Find(std::string(kDocumentModuleNames[k].name).c_str()));
      EXPECT_EQ(NamedCommandTarget::HashName(kDocumentModuleNames[k].name), made[k]->GetHash());
    }
    // The static casts rely on the positions above: index 2 is the show forms module, 1 the add
    // form module, 3, 6 and 8 the ones named. Moving a row would make a cast wrong without a
    // compile error.
    EXPECT_EQ(12209u, static_cast<ShowFormsModule*>(made[2])->GetValue());
    EXPECT_EQ(engine, static_cast<AddFormModule*>(made[1])->GetEngine());
    EXPECT_EQ(1, static_cast<GuardedFormInstanceCommand*>(made[3])->IsEnabled());
    EXPECT_EQ(0, static_cast<GuardedListCommandModule*>(made[6])->GetEntryCount());
    EXPECT_EQ(nullptr, static_cast<NavigationModule*>(made[8])->GetWorkspaceWindow());
    // Still zero while the list lives, so the two deletions counted below belong to its end.
    EXPECT_EQ(0, gCompanionsDeleted);
  }
  // Two, one for the print module's CountingFirst and one for the owner command module's
  // CountingSecond.
  EXPECT_EQ(2, gCompanionsDeleted) << "each module owns its companion";
}

// A constructor can't return a status, so the failure comes back through st, and the caller has to
// read it before using the module.
TEST(DocumentModules, NavigationModuleWithoutFileFails) {
  StatusCode st = kStatusOk;
  FakeDocument nav(nullptr);
  NavigationModule module(&st, &nav, nullptr);
  EXPECT_EQ(kStatusGeneralFailure, st);
}

TEST(FormWindowHandlers, AttachedInOrderAndFoundByName) {
  // These three serve only as distinct addresses for a window, an instance and an engine. The
  // handlers keep the pointers, and nothing here may call through them.
  int window = 0, instance = 0, engine = 0;
  CWnd* w = reinterpret_cast<CWnd*>(&window);
  std::vector<NamedCommandTarget*> made = {
      new ConfirmingDataHandler(reinterpret_cast<FormInstance*>(&instance), nullptr, 12210),
      new WindowCommandHandler(w),
      new WindowValueHandler(w),
      new NamedDataHandler(w),
      new FieldWindowModule(w),
      new BoundFormModeOneCommand(w),
      new BoundFormModeTwoCommand(w),
      new EngineWindowHandler(w, reinterpret_cast<FormEngine*>(&engine)),
  };
  // Declared after the three address holders, so the list and the handlers it owns are destroyed
  // before them.
  HandlerList list;
  for (NamedCommandTarget* h : made) ASSERT_EQ(kStatusOk, list.Add(h));
  for (size_t k = 0; k < kFormWindowHandlerCount; ++k) {
    SCOPED_TRACE(kFormWindowHandlerNames[k].className);
    EXPECT_EQ(made[k], list.Find(kFormWindowHandlerNames[k].name));
  }
  auto* data = static_cast<ConfirmingDataHandler*>(made[0]);
  EXPECT_EQ(reinterpret_cast<FormInstance*>(&instance), data->GetInstance());
  EXPECT_EQ(12210u, data->GetValue());
  // This handler was built without a value, so zero is what it starts with.
  EXPECT_EQ(0u, static_cast<WindowValueHandler*>(made[2])->GetValue());
}

// Walks the chain from each level. ATT has no flags and goes up to STATE (0x20000), which goes up
// to MAINA (0x10000), where the walk stops.
TEST(LibrarySwitchModule, ResolvesToTheTopOfTheChain) {
  Chain chain;
  FormDocument* mainA = chain.Return("MAINA");
  FormDocument* state = chain.Return("STATE");
  FormDocument* att = chain.Return("ATT");
  EXPECT_EQ("MAINA", chain.Resolved(mainA)) << "a main library is its own top";
  EXPECT_EQ("MAINA", chain.Resolved(state)) << "one main return: the parent";
  EXPECT_EQ("MAINA", chain.Resolved(att)) << "two steps up";
  EXPECT_EQ("", chain.Resolved(nullptr)) << "no active return";
}

TEST(LibrarySwitchModule, NoParentWithoutOneReturnOfItsKind) {
  Chain chain;
  FormDocument* state = chain.Return("STATE");
  // With no parent to be found the walk ends where it began, so the answer is the return's own
  // library and not an empty name.
  EXPECT_EQ("STATE", chain.Resolved(state)) << "no main return in the file";
  chain.Return("MAINA");
  chain.Return("MAINB");
  // Both main returns would fit as the parent, and the module picks neither: the answer stays
  // STATE, as it was with none.
  EXPECT_EQ("STATE", chain.Resolved(state)) << "two main returns and no saved list to choose";
  FakeDocument doc(chain.file);
  LibrarySwitchModule module(&doc);
  // An error that is already set on entry, so the lookup has to give up before it searches, even
  // for a library the file does hold.
  StatusCode failed = kStatusNoMemory;
  EXPECT_EQ(nullptr, module.FindParentEntry(&failed, "STATE")) << "nothing once the status holds an error";
  // The status pointer may be null. An unknown library then still gives a null entry.
  EXPECT_EQ(nullptr, module.FindParentEntry(nullptr, "NOSUCH"));
}

}  // namespace

namespace {

// The codes sit at the edges of each range: 10117 is still family 1 and 10118 is none, 10211 is
// family 2 and 10212 is none. Some two-digit codes belong to a family too, such as 98 to family 3,
// while 96 and 97 belong to none.
TEST(NavigationModule, FamiliesAndTheirFirstCodes) {
  Chain chain;
  chain.Return("MAINA");
  FakeDocument nav(chain.file);
  StatusCode st = kStatusOk;
  NavigationModule module(&st, &nav, nullptr);
  ASSERT_EQ(kStatusOk, st);
  struct Case {
    uint16_t code;
    int family;
  } cases[] = {
      {10100, 0}, {10101, 1}, {10117, 1}, {10118, 0}, {10200, 0}, {10201, 2}, {10211, 2}, {10212, 0},
      {10300, 3}, {10301, 3}, {10302, 0}, {98, 3},    {10401, 4}, {10405, 4}, {99, 4},    {10501, 6},
      {10550, 6}, {10601, 5}, {10650, 5}, {93, 5},    {94, 5},    {10701, 7}, {10704, 7}, {95, 7},
      {97, 0},    {96, 0},    {10705, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.family, module.ClassifyScreenCode(c.code)) << c.code;
  // A code's navigation bit is its family; the list row it names is of that
  // family too. A code of no family maps to nothing.
  for (const Case& c : cases) {
    // Starts at a value no family has, so a code of family 0 can be seen to leave it untouched.
    int bit = -1;
    uint16_t value = 0;
    EXPECT_EQ(c.family != 0 ? 1 : 0, module.MapCodeToBit(c.code, &bit, &value)) << c.code;
    if (c.family == 0) {
      EXPECT_EQ(-1, bit) << c.code;
      continue;
    }
    EXPECT_EQ(c.family, bit) << c.code;
    // Classifies the mapped value again: 10211 maps to 10201, and both are family 2.
    EXPECT_EQ(c.family, module.ClassifyScreenCode(value)) << c.code << " -> " << value;
  }
  int bit = 0;
  uint16_t value = 0;
  ASSERT_EQ(1, module.MapCodeToBit(10211, &bit, &value));
  EXPECT_EQ(10201, value) << "the income row of the list";
  ASSERT_EQ(1, module.MapCodeToBit(99, &bit, &value));
  EXPECT_EQ(10401, value) << "the deductions row of the list";
  // Indexed by family. 0 and 8 lie outside the seven families and fall back to 10101, the same as
  // family 1. Families 5 and 6 run against the code order: 5 starts at 10601 and 6 at 10501.
  const uint16_t first[] = {10101, 10101, 10201, 10300, 10401, 10601, 10501, 10701, 10101};
  for (int family = 0; family <= 8; ++family) EXPECT_EQ(first[family], module.FirstCodeOfKind(family)) << family;
  // Indexed by command, not by family, so it differs from the list above: command 1 gives 10100,
  // which is of no family, command 3 gives 98, and commands 5 and 6 give the codes of families 6
  // and 5.
  const uint16_t commands[] = {10100, 10201, 98, 10401, 10501, 10601, 10701};
  for (int command = 1; command <= 7; ++command)
    EXPECT_EQ(commands[command - 1], NavigationModule::FamilyCommandCode(command, 0)) << command;
  // The second argument changes the seventh command's code from 10701 to 10703.
  EXPECT_EQ(10703, NavigationModule::FamilyCommandCode(7, 1));
}

TEST(NavigationModule, LeavingEndsWorkspaceModeOnce) {
  Chain chain;
  // Made active before the workspace is closed, because the library name checked afterwards is
  // that of the active return.
  chain.file->SetActiveDocument(chain.Return("MAINA"));
  FakeDocument nav(chain.file);
  StatusCode st = kStatusOk;
  NavigationModule module(&st, &nav, nullptr);
  // A new file starts in workspace mode.
  EXPECT_EQ(1, module.IsInWorkspaceMode());
  EXPECT_EQ(kStatusOk, module.CloseWorkspace(1));
  EXPECT_EQ(0, module.IsInWorkspaceMode());
  EXPECT_STREQ("MAINA", NavigationState::GetOrCreate(st, &nav)->GetLibraryName().Text());
  // The mode has already ended, so a second close answers 10250 instead of kStatusOk; a caller can
  // tell the two apart.
  EXPECT_EQ(10250, module.CloseWorkspace(1));
  EXPECT_EQ(nullptr, module.GetWorkspaceWindow());
}

// Follows one window handle through show, show again and hide, then checks that the module's
// destructor takes down a panel that is still up.
TEST(NavigationModule, OneBusyPanelAtATimeAndNoneAfterTheModule) {
  Chain chain;
  chain.file->SetActiveDocument(chain.Return("MAINA"));
  FakeDocument nav(chain.file);
  StatusCode st = kStatusOk;
  // Declared outside the block, so the window can still be asked about once the module is gone.
  HWND shown = nullptr;
  {
    NavigationModule module(&st, &nav, nullptr);
    module.HideBusyPanel();  // none shown: nothing happens
    EXPECT_EQ(nullptr, module.GetBusyPanel());
    module.ShowBusyPanel();
    ASSERT_NE(nullptr, module.GetBusyPanel()) << "no busy panel";
    // The handle is saved because hiding clears the panel pointer; IsWindow needs only the handle
    // to tell whether the window still exists.
    shown = module.GetBusyPanel()->GetSafeHwnd();
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(IsWindowVisible(shown));
    char caption[64] = "";
    GetWindowTextA(shown, caption, sizeof caption);
    EXPECT_STREQ("Workspace", caption);
    module.ShowBusyPanel();
    // A second show while a panel is up must keep the same window, so one hide is enough to end
    // it.
    EXPECT_EQ(shown, module.GetBusyPanel()->GetSafeHwnd()) << "a second panel";
    module.HideBusyPanel();
    EXPECT_EQ(nullptr, module.GetBusyPanel());
    EXPECT_FALSE(IsWindow(shown));
    // Shown again, then left to the module's end.
    module.ShowBusyPanel();
    ASSERT_NE(nullptr, module.GetBusyPanel());
    shown = module.GetBusyPanel()->GetSafeHwnd();
  }
  EXPECT_FALSE(IsWindow(shown)) << "the module left its busy panel";
}

// A program document whose active return's library names a start screen
// (or not), and a shell whose active return is the chain's.
class StartDocument : public DocumentObject, public FakeDocument, public StartScreenSource {
 public:
  // One object serves as program document, navigation context and start screen source; start is
  // what it answers when asked for a start screen.
  StartDocument(DocumentFile* file, int start) : DocumentObject("", "StartDocument"), FakeDocument(file), start_(start) {}
  int HasStartScreen() override { return start_; }

 private:
  int start_;
};

class ActiveReturnHost : public ShellHost {
 public:
  // Registers itself as the shell host for as long as it lives. The destructor sets null and not
  // the host before it, so two of these must not overlap.
  explicit ActiveReturnHost(FormDocument* active) : active_(active) { SetShellHost(this); }
  ~ActiveReturnHost() override { SetShellHost(nullptr); }
  FormDocument* GetActiveReturn(DocumentObject*) override { return active_; }

 private:
  FormDocument* active_;
};

// Records the screens asked for instead of showing them.
class ScreenRecorder : public NavigationModule {
 public:
  using NavigationModule::NavigationModule;
  // Keeps only the code and shows nothing, so the tests need no workspace window. The codes stay
  // in the order they were asked for.
  StatusCode GoToScreen(uint16_t code, const char*, int, FormInstance*, uint16_t, uint32_t, uint16_t,
                        uint32_t) override {
    asked.push_back(code);
    return kStatusOk;
  }
  std::vector<uint16_t> asked;
};

// Runs the seventh command with and without a start screen: both the label and the screen code
// have to follow it.
TEST(NavigationModule, TheSeventhCommandFollowsTheReturnsStartScreen) {
  struct Case {
    int start;
    uint16_t label, code;
  } cases[] = {{1, kStringFamily7Start, 10703}, {0, kStringFamily7, 10701}};
  for (const Case& c : cases) {
    Chain chain;
    // Made before the module and so destroyed after it; the shell host is there for the module's
    // whole life and is cleared before the next turn registers its own.
    ActiveReturnHost host(chain.Return("MAINA"));
    StartDocument document(chain.file, c.start);
    StatusCode st = kStatusOk;
    ScreenRecorder module(&st, &document, nullptr);
    ASSERT_EQ(kStatusOk, st);
    EXPECT_EQ(c.label, module.GetFamily7LabelId()) << c.start;
    // The commands count from kCmdFamilyFirst + 0, so + 6 is the seventh.
    module.OnFamilyCommand(kCmdFamilyFirst + 6);
    // The fourth command asks for 10401 in both rows, which shows that the start screen changes
    // the seventh alone.
    module.OnFamilyCommand(kCmdFamilyFirst + 3);
    EXPECT_EQ((std::vector<uint16_t>{c.code, 10401}), module.asked) << c.start;
  }
}

TEST(NavigationModule, AFamilyCommandMarksItsFamilyVisited) {
  // Command n's family: the fifth and sixth commands go to families 6 and 5.
  const int families[] = {1, 2, 3, 4, 6, 5, 7};
  for (int command = 1; command <= 7; ++command) {
    // A new file for each command, because marks stay in the file's navigation state and would
    // otherwise add up from turn to turn.
    Chain chain;
    ActiveReturnHost host(chain.Return("MAINA"));
    StartDocument document(chain.file, 0);
    StatusCode st = kStatusOk;
    ScreenRecorder module(&st, &document, nullptr);
    ASSERT_EQ(kStatusOk, st);
    // The recorder replaces GoToScreen, so the mark has to be set on the command's own path and
    // not by showing the screen.
    module.OnFamilyCommand(UINT(kCmdFamilyFirst + command - 1));
    NavigationState* state = NavigationState::GetOrCreate(st, &document);
    ASSERT_NE(nullptr, state);
    // Every bit is compared, not just the expected one: command 5 must set bit 6 and leave 1 to 5,
    // 7 and 8 clear. Bit 8 belongs to no command.
    for (int bit = 1; bit <= 8; ++bit)
      EXPECT_EQ(bit == families[command - 1], state->TestBit(uint16_t(bit))) << command << " bit " << bit;
  }
  // Without an active return nothing is chosen and nothing marked.
  Chain chain;
  // The hosts of the loop are gone by now, so this is the only one registered; it answers null for
  // the active return.
  ActiveReturnHost host(nullptr);
  StartDocument document(chain.file, 0);
  StatusCode st = kStatusOk;
  ScreenRecorder module(&st, &document, nullptr);
  // The second command, whose family is 2, hence the test of bit 2 below.
  module.OnFamilyCommand(kCmdFamilyFirst + 1);
  NavigationState* state = NavigationState::GetOrCreate(st, &document);
  ASSERT_NE(nullptr, state);
  EXPECT_FALSE(state->TestBit(2));
  EXPECT_TRUE(module.asked.empty());
}

}  // namespace
