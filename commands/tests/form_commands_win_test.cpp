// The delete command and the copy commands on a return document: what the
// deletion test lets through (a refused instance never goes, asked or
// not), the question's answer, the order of the closing notices (children
// last first, then the instance, 3025 for a statement's parent), the
// windows closed with them, and the copies stepped through and added.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/FormWindowHandlers.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "fields/FieldGridWindow.h"
#include "kit/ShellHost.h"
#include "ui/FieldEditWindow.h"
#include "ui/FormBoundWindow.h"

namespace {

// Both globals exist before the tests run. The environment is registered through the initializer
// of g_env, as a plain call cannot stand at namespace scope, and googletest takes ownership of it.
DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// Records what it is asked to show instead of opening windows.
class ShowingDocument : public ReturnFileDocument {
 public:
  ShowingDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  // Answers 0, the success status, so the calling command carries on as if a window had opened.
  // The last argument is not recorded.
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t) override {
    shown.push_back({instance, field});
    return 0;
  }
  std::vector<std::pair<FormInstance*, uint16_t>> shown;
};

// The delete command with its notices recorded.
class RecordingDelete : public FormInstanceCommand {
 public:
  explicit RecordingDelete(ReturnFileDocument* document) : FormInstanceCommand(document) {}
  std::vector<std::pair<UINT, FormInstance*>> sent;

 protected:
  // Replaces the base method without calling it, so the notices are recorded and go no further.
  // Windows that close in a test using this class are therefore closed by the command itself and
  // not by a receiver of the notice.
  void SendBroadcast(UINT message, FormInstance* instance) override { sent.push_back({message, instance}); }
};

// Every test starts with a fresh catalog and an active return without instances. MAIN and ONE
// allow one copy and DEPR any number; PART and KEPT hang under DEPR and STMT under MAIN. The
// helpers work on the active return of document_, so they do not serve a second document.
class FormCommandsTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    // The flags leave bit 0x1 clear, which the workspace test needs for its unguarded library.
    MemoryLibrary* l = catalog_.Add(new MemoryLibrary("F1120", "MAIN", 0x10000));
    l->Add(new MemoryForm("MAIN", 0, 1, 0));
    // The title differs from the form name on purpose: menu texts and the pick list show "Form
    // 4562", while lookups use DEPR.
    l->Add(new MemoryForm("DEPR", 2, 0, 0))->SetTitle("Form 4562");
    l->Add(new MemoryForm("ONE", 0, 1, 0));
    // PART carries kFormChildMayGo and KEPT does not, which gives the delete tests one child of
    // each kind.
    MemoryForm* part = l->Add(new MemoryForm("PART", 4, 0, kFormChildMayGo));
    part->SetParent("DEPR");
    MemoryForm* kept = l->Add(new MemoryForm("KEPT", 4, 0, 0));
    kept->SetParent("DEPR");
    MemoryForm* statement = l->Add(new MemoryForm("STMT", 8, 0, 0));
    statement->SetParent("MAIN");
    StatusCode status = 0;
    // The set comes before the document, which keeps a pointer to it.
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ShowingDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    // Makes the return the active one; Top and Child go through GetActiveReturn and would have
    // nothing to work on without it.
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, l));
  }
  void TearDown() override {
    // The document goes before the base class takes its environment down, and before the set and
    // catalog it was built on, which live until the fixture is destroyed.
    document_.reset();
    DocumentTestBase::TearDown();
  }
  FormInstance* Top(const char* form) {
    StatusCode status = 0;
    FormInstance* made = document_->GetActiveReturn()->CreateInstance(&status, NameKey(form), 0, nullptr);
    // EXPECT and not ASSERT, because googletest's fatal checks can only be used in functions that
    // return void. A caller may therefore get null after a reported failure.
    EXPECT_EQ(0, status) << form;
    return made;
  }
  FormInstance* Child(FormInstance* parent, const char* form) {
    StatusCode status = 0;
    // The parent creates its child from a form definition, not a name, so the name is looked up in
    // the library of the active return first.
    FormShape* definition = document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey(form));
    FormInstance* made = parent->CreateChildOfForm(status, definition, 0);
    EXPECT_EQ(0, status) << form;
    return made;
  }
  // A form window of the document for the instance (no system window).
  FormBoundWindow* Window(FormInstance* instance) {
    auto* window = new FormBoundWindow(document_.get(), instance);
    // Entering the window in the document's list is what lets the delete command find and close it
    // and the toggle reach it.
    EXPECT_EQ(0, document_->AddWindow(window));
    return window;
  }
  // Compares addresses only and never follows the pointer, so it can be asked about an instance
  // that has already been deleted.
  bool Holds(FormInstance* instance) {
    for (FormInstance* i : document_->GetActiveReturn()->GetInstanceList())
      if (i == instance) return true;
    return false;
  }
  // The template ids of the dialogs shown since the hook began.
  static std::vector<UINT> Dialogs() {
    std::vector<UINT> ids;
    // The transcript also holds message boxes; only dialogs are kept here, in the order they were
    // shown.
    for (const auto& shown : AfxTestHook::Transcript())
      if (shown.kind == AfxTestHook::kDialog) ids.push_back(shown.id);
    return ids;
  }
  size_t WindowsOf(FormInstance* instance) {
    size_t n = 0;
    // Windows of other classes fail the cast and are skipped. Like Holds, this compares the
    // instance's address without reading through it.
    for (CWnd* w : document_->GetWindowList())
      if (auto* b = dynamic_cast<FormBoundWindow*>(w); b && b->GetFormInstance() == instance) ++n;
    return n;
  }

  // The order of these three matters: members are destroyed from the last to the first, so the
  // document goes before its set and the set before the catalog.
  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ShowingDocument> document_;
};

TEST_F(FormCommandsTest, ChildrenCloseLastFirstThenTheFormItself) {
  FormInstance* depr = Top("DEPR");
  FormInstance* first = Child(depr, "PART");
  FormInstance* second = Child(depr, "PART");
  // The second child gets no window, so the delete has to cope with instances that are shown and
  // instances that are not.
  Window(first);
  Window(depr);
  RecordingDelete command(document_.get());
  // The answer is queued before the command runs, because the dialog is modal and the call returns
  // only after it is closed.
  AfxTestHook::QueueDialog(12212, IDYES);
  // 1 means the form was deleted and 0 that it was kept. One question covers the form and both
  // children.
  EXPECT_EQ(1, command.ConfirmAndRun(depr, 1, ""));
  EXPECT_EQ(0, command.GetLastStatus());
  // The instances are gone by the time the lists are compared, but the comparison looks only at
  // the pointer values.
  const std::vector<std::pair<UINT, FormInstance*>> expected = {
      {kMsgFormInstanceClosing, second}, {kMsgFormInstanceClosing, first}, {kMsgFormInstanceClosing, depr}};
  EXPECT_EQ(expected, command.sent) << "no 3025: the form is not a statement";
  EXPECT_FALSE(Holds(depr));
  EXPECT_FALSE(Holds(first));
  EXPECT_EQ(0u, document_->GetWindowList().size()) << "the form's window and its child's closed";
  // The command drops its pointer after the run, so it does not hold on to a deleted instance.
  EXPECT_EQ(nullptr, command.GetInstance());
  EXPECT_EQ(std::vector<UINT>{12212}, Dialogs()) << "the instance question";
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(document_->IsModified());
}

TEST_F(FormCommandsTest, AStatementTellsItsParentAfterItGoes) {
  FormInstance* main = Top("MAIN");
  FormInstance* statement = Child(main, "STMT");
  RecordingDelete command(document_.get());
  // The ask flag is 0, so no dialog answer is queued and the delete runs at once.
  EXPECT_EQ(1, command.ConfirmAndRun(statement, 0, ""));
  const std::vector<std::pair<UINT, FormInstance*>> expected = {{kMsgFormInstanceClosing, statement},
                                                                {kMsgFormInstanceDone, main}};
  EXPECT_EQ(expected, command.sent);
  EXPECT_FALSE(Holds(statement));
  EXPECT_TRUE(Holds(main));
  EXPECT_TRUE(Boxes().empty()) << "no question without the ask flag";
  EXPECT_TRUE(Dialogs().empty());
}

// Each refusal, asked or not: nothing is deleted and no question is put;
// a child that must stay shows the tree with Yes disabled.
TEST_F(FormCommandsTest, RefusedFormsAreNeverDeleted) {
  FormInstance* blocked = Top("DEPR");
  // Here the flag sits on the form itself, which ends in a message box. For holder it sits on a
  // child, which ends in the tree dialog 12214.
  blocked->AddFlags(kInstanceNoDelete);
  FormInstance* holder = Top("DEPR");
  Child(holder, "KEPT")->AddFlags(kInstanceNoDelete);
  int yesDisabled = 0;
  // The refusal comes before the ask flag is looked at, so both rounds must give the same result:
  // one box and one tree each.
  for (int ask : {1, 0}) {
    SCOPED_TRACE(ask);
    RecordingDelete command(document_.get());
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(0, command.ConfirmAndRun(blocked, ask, ""));
    // The state of the Yes button is read while the dialog is open, since its controls are gone
    // once the call returns. Each round adds one, hence the 2 expected below.
    AfxTestHook::QueueDialog(12214, IDNO, [&](CWnd* d) {
      if (!IsWindowEnabled(GetDlgItem(d->GetSafeHwnd(), IDYES))) ++yesDisabled;
    });
    EXPECT_EQ(0, command.ConfirmAndRun(holder, ask, ""));
    // The test comes before any notice, so no window is told that a form is closing when it stays.
    EXPECT_TRUE(command.sent.empty());
  }
  EXPECT_TRUE(Holds(blocked));
  EXPECT_TRUE(Holds(holder));
  EXPECT_EQ((std::vector<UINT>{12214, 12214}), Dialogs()) << "the tree, never the question";
  EXPECT_EQ(2, yesDisabled);
  // Fatal, since the next lines index into the list.
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ(LoadText(12308), std::string(Boxes()[0].text));
  EXPECT_EQ(LoadText(12307), std::string(Boxes()[0].caption));
}

TEST_F(FormCommandsTest, ANoToTheQuestionKeepsTheForm) {
  FormInstance* depr = Top("DEPR");
  RecordingDelete command(document_.get());
  std::string extra;
  // A text id passed to Run brings up 12213, which has room for the extra text in control 1001;
  // with id 0 the plain question 12212 appears, as further down. The text is copied while the
  // dialog is still open.
  AfxTestHook::QueueDialog(12213, IDNO, [&](CWnd* d) {
    char text[256] = "";
    GetDlgItemTextA(d->GetSafeHwnd(), 1001, text, sizeof text);
    extra = text;
  });
  EXPECT_EQ(0, command.Run(depr, 1, 20502));
  EXPECT_TRUE(Holds(depr));
  EXPECT_EQ(LoadText(20502), extra) << "the text of the id goes with the question";
  AfxTestHook::QueueDialog(12212, IDYES);
  // The same command object can run again after a No; the refusal leaves nothing behind that
  // blocks the second try.
  EXPECT_EQ(1, command.Run(depr, 1, 0));
  EXPECT_FALSE(Holds(depr));
}

// The delete command of the active window: its menu text names the form.
TEST_F(FormCommandsTest, TheMenuTextNamesTheActiveForm) {
  RecordingDelete command(document_.get());
  CMenu menu;
  // Catches the text handed to the menu item, so it can be compared without reading a real menu.
  struct TextUi : CCmdUI {
    void SetText(LPCSTR text) override { last = text; }
    std::string last;
  } textUi;
  textUi.m_nID = ID_CMD_DELETE_FORM;
  textUi.m_pMenu = &menu;
  // The update is reported as handled even without a form window: the command disables the item
  // and sets its text with an empty title.
  EXPECT_TRUE(command.OnCmdMsg(ID_CMD_DELETE_FORM, CN_UPDATE_COMMAND_UI, &textUi, nullptr));
  EXPECT_FALSE(textUi.m_bEnabled) << "no form window";
  EXPECT_EQ("&Delete ", textUi.last);
  FormInstance* depr = Top("DEPR");
  // The command takes its instance from the active window, so making this window active is enough
  // to enable the item and fill in the title.
  document_->SetActiveWindow(Window(depr));
  EXPECT_TRUE(command.OnCmdMsg(ID_CMD_DELETE_FORM, CN_UPDATE_COMMAND_UI, &textUi, nullptr));
  EXPECT_TRUE(textUi.m_bEnabled);
  EXPECT_EQ("&Delete Form 4562", textUi.last);
  AfxTestHook::QueueDialog(12212, IDYES);
  // The menu path always asks, so an answer must be waiting for it.
  EXPECT_TRUE(command.OnCmdMsg(ID_CMD_DELETE_FORM, CN_COMMAND, nullptr, nullptr));
  EXPECT_FALSE(Holds(depr));
  EXPECT_EQ(0u, WindowsOf(depr));
}

TEST_F(FormCommandsTest, CopiesWrapAndANewCopyIsShown) {
  FormInstance* a = Top("DEPR");
  FormInstance* b = Top("DEPR");
  FormInstance* c = Top("DEPR");
  // The window starts on the middle of three copies, so both directions can first be stepped
  // without a wrap.
  FormBoundWindow* window = Window(b);
  EngineWindowHandler handler(window, nullptr);
  EXPECT_EQ(0, handler.ShowNextCopy(true));
  EXPECT_EQ(0, handler.ShowNextCopy(false));
  // The recording document never moves the window to the shown copy, so the test sets each new
  // starting point by hand.
  window->SetFormInstance(c);
  EXPECT_EQ(0, handler.ShowNextCopy(true));
  window->SetFormInstance(a);
  EXPECT_EQ(0, handler.ShowNextCopy(false));
  // In order: from b forward to c, from b back to a, from c forward round to a, and from a back
  // round to c. All are shown at field 0.
  const std::vector<std::pair<FormInstance*, uint16_t>> steps = {{c, 0}, {a, 0}, {a, 0}, {c, 0}};
  EXPECT_EQ(steps, document_->shown);
  document_->shown.clear();
  StatusCode status = 0;
  // The window still stands on a, yet the new copy is numbered after c, the last one, and is shown
  // at once.
  FormInstance* made = handler.MakeNewCopy(&status);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0, status);
  EXPECT_EQ(a->GetDefinition(), made->GetDefinition());
  EXPECT_GT(made->GetCopyNumber(), c->GetCopyNumber());
  EXPECT_EQ((std::vector<std::pair<FormInstance*, uint16_t>>{{made, 0}}), document_->shown);

  // A one-copy form: neither step nor new copy.
  window->SetFormInstance(Top("ONE"));
  CCmdUI ui;
  for (UINT id : {UINT(ID_CMD_NEXT_COPY), UINT(ID_CMD_PREVIOUS_COPY), UINT(ID_CMD_NEW_COPY)}) {
    ui.m_nID = id;
    // Set to enabled before each call, so a disabled result can only come from the handler and not
    // from the previous round.
    ui.m_bEnabled = TRUE;
    EXPECT_TRUE(handler.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    EXPECT_FALSE(ui.m_bEnabled) << id;
  }
  // A failed step reports status 6 and shows nothing; a refused new copy comes back as null.
  EXPECT_EQ(6, handler.ShowNextCopy(true));
  EXPECT_EQ(nullptr, handler.MakeNewCopy(&status));
  // Back on a form with several copies the same handler enables the item again, so the answer
  // follows the window's current instance and is not kept.
  window->SetFormInstance(a);
  ui.m_nID = ID_CMD_NEXT_COPY;
  EXPECT_TRUE(handler.OnCmdMsg(ID_CMD_NEXT_COPY, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.m_bEnabled);
}

// Stands for the link module: answers for the forms it brought in.
class FakeLink : public NamedCommandTarget, public LinkedFormRelease {
 public:
  // Carries the link controller's module name. The handler under test gets no pointer to this
  // object, so it has to find it among the document's handlers.
  FakeLink() : NamedCommandTarget(DocumentModuleName(DocumentModule::kLinkController)) {}
  int IsLinkedForm(FormInstance* instance) override { return instance == linked ? 1 : 0; }
  // Only records the request and gives the set answer: 0 keeps the form and 1 lets it go. The
  // deletion itself is left to the caller.
  int ReleaseLinkedForm(FormInstance* instance, ReturnFileDocument*) override {
    released.push_back(instance);
    return releaseAnswer;
  }
  FormInstance* linked = nullptr;
  int releaseAnswer = 1;
  std::vector<FormInstance*> released;
};

// The filed-form delete always asks: the delete question for a form of
// the return's own, the link question (and then no other) for a form the
// accounting data brought in, which goes only when the link lets it go.
TEST_F(FormCommandsTest, TheFiledFormDeleteAlwaysAsksOnce) {
  auto* command = new FormInstanceCommand(document_.get());
  // The delete command and the link are both registered before the handler runs, because it
  // reaches them through the document.
  ASSERT_EQ(0, document_->Handlers().Add(command));
  auto* link = new FakeLink;
  ASSERT_EQ(0, document_->Handlers().Add(link));
  FormInstance* main = Top("MAIN");
  ConfirmingDataHandler handler(main, document_.get(), 12210);

  FormInstance* own = Child(main, "STMT");
  // The link does not claim this instance yet, so the handler puts the ordinary delete question.
  AfxTestHook::QueueDialog(12212, IDNO);
  EXPECT_EQ(0, handler.RunDelete(own));
  EXPECT_TRUE(Holds(own)) << "No to the delete question";
  AfxTestHook::QueueDialog(12212, IDYES);
  EXPECT_EQ(1, handler.RunDelete(own));
  EXPECT_FALSE(Holds(own));
  EXPECT_EQ((std::vector<UINT>{12212, 12212}), Dialogs());

  FormInstance* brought = Child(main, "STMT");
  // From here on the fake link claims the instance, which switches the handler from the dialog to
  // the link's yes/no message box.
  link->linked = brought;
  link->releaseAnswer = 0;
  // The user agrees, but the link's answer of 0 still has the last word and the form stays.
  AfxTestHook::QueueMessageBox(IDYES);
  EXPECT_EQ(0, handler.RunDelete(brought));
  EXPECT_TRUE(Holds(brought)) << "the link kept it";
  link->releaseAnswer = 1;
  AfxTestHook::QueueMessageBox(IDYES);
  EXPECT_EQ(1, handler.RunDelete(brought));
  EXPECT_FALSE(Holds(brought));
  // The instance appears twice because the link is asked on each try, the refused one included.
  EXPECT_EQ((std::vector<FormInstance*>{brought, brought}), link->released);
  ASSERT_EQ(2u, Boxes().size()) << "one question for each linked delete";
  EXPECT_EQ(LoadText(20502), std::string(Boxes()[1].text));
  EXPECT_EQ(UINT(MB_YESNO), Boxes()[1].type & MB_TYPEMASK);
  // Still the two dialogs of the first half; the linked deletes added message boxes only.
  EXPECT_EQ(2u, Dialogs().size()) << "no delete question after the link's";
}

// The filed form of the current line: shown (1000) or deleted (1001).
TEST_F(FormCommandsTest, TheFiledFormDialogShowsOrDeletes) {
  ASSERT_EQ(0, document_->Handlers().Add(new FormInstanceCommand(document_.get())));
  FormInstance* main = Top("MAIN");
  StatusCode status = 0;
  FormShape* statement = document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey("STMT"));
  FormInstance* filed = main->CreateChildOfForm(status, statement, 0);
  ASSERT_EQ(0, status);
  // Files the child on field 3 of the main form. This is the tie that LinkedInstance follows from
  // the current position.
  filed->SetParentField(3, 0);
  ConfirmingDataHandler handler(main, document_.get(), 12210);
  // One field away from the filed form, so there is no match and the dialog is left out; no answer
  // is queued for it either.
  main->SetPosition(2, 0);
  EXPECT_EQ(nullptr, handler.LinkedInstance());
  EXPECT_EQ(0, handler.RunLinkedForm()) << "nothing filed on the line: no dialog";
  main->SetPosition(3, 0);
  EXPECT_EQ(filed, handler.LinkedInstance());
  // The dialog's result picks the action and is also what RunLinkedForm returns.
  AfxTestHook::QueueDialog(12210, 1000);
  EXPECT_EQ(1000, handler.RunLinkedForm());
  EXPECT_EQ((std::vector<std::pair<FormInstance*, uint16_t>>{{filed, 0}}), document_->shown);
  // Two dialogs follow each other here, so the answers are queued in the same order: first the
  // choice to delete, then the Yes to the delete question.
  AfxTestHook::QueueDialog(12210, 1001);
  AfxTestHook::QueueDialog(12212, IDYES);
  EXPECT_EQ(1001, handler.RunLinkedForm());
  EXPECT_FALSE(Holds(filed));
}

class RecordingToggle : public ReturnToggleModule {
 public:
  explicit RecordingToggle(ReturnFileDocument* document) : ReturnToggleModule(document, "toggle") {}
  std::vector<std::pair<CWnd*, uint16_t>> told;

 protected:
  // Records the window and the new value and does nothing to the window; the order of the records
  // is what the test looks at.
  void TellWindow(CWnd* window, uint16_t value) override { told.push_back({window, value}); }
};

TEST_F(FormCommandsTest, TheHighlightSwitchTellsEveryFormWindowTheActiveLast) {
  RecordingToggle toggle(document_.get());
  FormBoundWindow* a = Window(Top("MAIN"));
  FormBoundWindow* b = Window(Top("DEPR"));
  FormBoundWindow* c = Window(Top("DEPR"));
  // The middle window of three is made active, so telling it last cannot be mistaken for plain
  // list order.
  document_->SetActiveWindow(b);
  EXPECT_EQ(0, toggle.GetValue());
  // Returns 0 when the value stays as it was and 1 when it changes, as the last call of this test
  // shows.
  EXPECT_EQ(0, toggle.SetValue(0));
  EXPECT_TRUE(toggle.told.empty()) << "no change tells no window";
  // The command flips the value, here from 0 to 1, where SetValue takes the value it is given.
  EXPECT_TRUE(toggle.OnCmdMsg(ID_CMD_HIGHLIGHT, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(1, toggle.GetValue());
  EXPECT_NE(0, document_->GetActiveReturn()->GetOptions() & kReturnOptionHighlight) << "kept with the return";
  const std::vector<std::pair<CWnd*, uint16_t>> told = {{a, 1}, {c, 1}, {b, 1}};
  EXPECT_EQ(told, toggle.told);
  CCmdUI ui;
  ui.m_nID = ID_CMD_HIGHLIGHT;
  EXPECT_TRUE(toggle.OnCmdMsg(ID_CMD_HIGHLIGHT, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(1, ui.m_nCheck);
  EXPECT_TRUE(ui.m_bEnabled);
  EXPECT_EQ(1, toggle.SetValue(0));
  EXPECT_EQ(0, toggle.GetValue());
}

// While a return of a workspace library (flag 0x1) is in workspace mode
// the guarded form commands are disabled and do nothing; leaving the
// workspace brings them back. A library without the flag is never guarded.
TEST_F(FormCommandsTest, WorkspaceModeGuardsTheFormCommands) {
  // 0x10001 is the fixture's 0x10000 with bit 0x1 added; that bit makes the return open to the
  // workspace guard.
  MemoryLibrary* l = catalog_.Add(new MemoryLibrary("GUARD", "MAIN", 0x10001));
  l->Add(new MemoryForm("MAIN", 0, 1, 0));
  l->Add(new MemoryForm("DEPR", 2, 0, 0))->SetTitle("Form 4562");
  StatusCode status = 0;
  // A second document in the same set, so the fixture's document can later serve as the one that
  // is not guarded.
  ShowingDocument guarded(&status, set_.get());
  ASSERT_EQ(0, status);
  ASSERT_NE(nullptr, guarded.NewReturnOf(&status, l));
  // Gives the delete command a target. Without an active form it would be disabled anyway and the
  // guard would not be tested.
  FormInstance* depr = guarded.GetActiveReturn()->CreateInstance(&status, NameKey("DEPR"), 0, nullptr);
  ASSERT_NE(nullptr, depr);
  auto* window = new FormBoundWindow(&guarded, depr);
  ASSERT_EQ(0, guarded.AddWindow(window));
  guarded.SetActiveWindow(window);
  NavigationState* state = NavigationState::GetOrCreate(status, &guarded);
  ASSERT_NE(nullptr, state);
  auto* command = new GuardedFormInstanceCommand(&guarded);
  ASSERT_EQ(0, guarded.Handlers().Add(command));
  GuardedReturnToggleModule toggle(&guarded);
  struct Command {
    NamedCommandTarget* target;
    UINT id;
  } commands[] = {{command, ID_CMD_DELETE_FORM}, {&toggle, ID_CMD_HIGHLIGHT}};
  // Starts from an enabled item, so a false result shows that the command itself turned it off.
  auto enabled = [](const Command& c) {
    CCmdUI ui;
    ui.m_nID = c.id;
    ui.m_bEnabled = TRUE;
    EXPECT_TRUE(c.target->OnCmdMsg(c.id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << c.id;
    return ui.m_bEnabled != FALSE;
  };
  // Goes in, out and in again, so the guard must follow the current switch and not the first state
  // it saw.
  for (int16_t inWorkspace : {1, 0, 1}) {
    state->SetSwitch(true, inWorkspace);
    EXPECT_EQ(inWorkspace, IsWorkspaceGuarded(&guarded));
    for (const Command& c : commands) EXPECT_EQ(inWorkspace == 0, enabled(c)) << c.id << " in " << inWorkspace;
  }
  // Guarded, the commands do nothing.
  EXPECT_TRUE(toggle.OnCmdMsg(ID_CMD_HIGHLIGHT, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(0, toggle.GetValue());
  // No dialog answer is queued: the guard has to stop the command before its question, and the
  // DEPR instance must still be found afterwards.
  EXPECT_TRUE(command->OnCmdMsg(ID_CMD_DELETE_FORM, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(depr, guarded.GetActiveReturn()->FindFirstOfForm(NameKey("DEPR"))) << "nothing deleted, nothing asked";
  state->SetSwitch(true, 0);
  EXPECT_TRUE(toggle.OnCmdMsg(ID_CMD_HIGHLIGHT, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(1, toggle.GetValue()) << "out of the workspace it toggles";

  // The notes command follows the application's current document.
  struct CurrentHost : ShellHost {
    DocumentObject* current = nullptr;
    DocumentObject* GetActiveDocument() override { return current; }
  } host;
  // The earlier host is kept and put back before the local one goes out of scope; otherwise the
  // program would hold a pointer to a destroyed object.
  ShellHost* kept = &GetShellHost();
  SetShellHost(&host);
  GuardedTextValueModule notes;
  const Command notesCommand = {&notes, ID_CMD_SHOW_NOTES};
  struct {
    DocumentObject* current;
    int16_t inWorkspace;
    bool enabled;
  } notesCases[] = {{&guarded, 1, false}, {&guarded, 0, true}, {nullptr, 1, true}, {document_.get(), 1, true}};
  // The workspace switch is set on the guarded document in each case, but only counts while that
  // document is the current one. With no current document, or with the fixture's, the command
  // stays enabled.
  for (const auto& c : notesCases) {
    host.current = c.current;
    state->SetSwitch(true, c.inWorkspace);
    EXPECT_EQ(c.enabled, enabled(notesCommand)) << c.inWorkspace;
  }
  SetShellHost(kept);

  // The fixture's library has no flag 0x1: in workspace mode it is not guarded.
  NavigationState* plain = NavigationState::GetOrCreate(status, document_.get());
  ASSERT_NE(nullptr, plain);
  // In workspace mode like the other document, so the library flag is the only thing that can make
  // the answer 0.
  plain->SetSwitch(true, 1);
  EXPECT_EQ(0, IsWorkspaceGuarded(document_.get()));
  // Taken out of the document's list before it is deleted, so the document does not reach a dead
  // window when it is destroyed at the end of the scope.
  guarded.RemoveWindow(window);
  delete window;
}

// The program INI's zoom values, cleared before and after each use.
class ZoomValues {
 public:
  ZoomValues() { Clear(); }
  // Runs even when a fatal check ends the test early, so stored values do not leak into the next
  // test.
  ~ZoomValues() { Clear(); }
  static std::string Get(const char* key) {
    char value[32] = "";
    // The default "(none)" sets a missing key apart from a stored "0", which is a real value for
    // Fit.
    GetPrivateProfileStringA(LoadText(10591).c_str(), key, "(none)", value, sizeof value, LoadText(9042).c_str());
    return value;
  }

 private:
  static void Clear() {
    // Writing a null value removes the key from the section. The section, key and file names come
    // from the program's own string resources.
    for (UINT key : {12420u, 12421u})
      WritePrivateProfileStringA(LoadText(10591).c_str(), LoadText(key).c_str(), nullptr, LoadText(9042).c_str());
  }
};

// Zoom for every form window of the document: the grid of a form dialog
// keeps its zoom, fitting reaches it too, the values are kept in the INI
// file and a window opened later starts with them.
TEST_F(FormCommandsTest, ZoomAllSparesDialogGridsAndIsKeptForNewWindows) {
  // Declared before the zoom module, so old values are gone before the module or any window could
  // read them.
  ZoomValues values;
  ZoomCommandModule zoom(document_.get(), "zoom");
  CCmdUI ui;
  // The fourth zoom item, which stands for 120 percent as the checks below show.
  ui.m_nID = ID_CMD_ZOOM_ALL_FIRST + 3;
  EXPECT_TRUE(zoom.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_FALSE(ui.m_bEnabled) << "no form window";

  StatusCode status = 0;
  auto* a = new FieldEditWindow(&status, document_.get(), Top("MAIN"));
  // The dialog view is what sets this window apart: the zoom command passes it by, but FitAll does
  // not.
  auto* grid = new FieldGridWindow(&status, document_.get(), Top("DEPR"), FieldGridWindow::kViewDialog);
  auto* b = new FieldEditWindow(&status, document_.get(), Top("DEPR"));
  ASSERT_EQ(0, status);
  for (CWnd* w : {static_cast<CWnd*>(a), static_cast<CWnd*>(grid), static_cast<CWnd*>(b)})
    ASSERT_EQ(0, document_->AddWindow(w));

  EXPECT_TRUE(zoom.OnCmdMsg(ID_CMD_ZOOM_ALL_FIRST + 3, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(120, a->GetFitWidth());
  EXPECT_EQ(120, b->GetFitWidth());
  EXPECT_EQ(100, grid->GetFitWidth()) << "the grid of a form dialog keeps its zoom";
  EXPECT_EQ("120", ZoomValues::Get("Zoom"));
  EXPECT_EQ("0", ZoomValues::Get("Fit"));
  EXPECT_EQ(1, zoom.IsZoomAll(120));
  ui.m_nID = ID_CMD_ZOOM_ALL_FIRST + 3;
  EXPECT_TRUE(zoom.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.m_bEnabled);
  EXPECT_EQ(1, ui.m_nCheck);
  ui.m_nID = ID_CMD_ZOOM_ALL_FIT;
  EXPECT_TRUE(zoom.OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_EQ(0, ui.m_nCheck);

  StatusCode made = 0;
  // Never added to the document, so the commands for all windows do not reach it; it changes only
  // when ApplyStoredZoom is called on it.
  FieldEditWindow later(&made, document_.get(), Top("DEPR"));
  ASSERT_EQ(0, made);
  EXPECT_EQ(0, zoom.ApplyStoredZoom(&later));
  EXPECT_EQ(120, later.GetFitWidth());
  // A height of 0 marks a plain percentage and a nonzero height marks a fitted window.
  EXPECT_EQ(0, later.GetFitHeight());

  EXPECT_EQ(0, zoom.FitAll());
  for (FieldEditWindow* w : {static_cast<FieldEditWindow*>(a), static_cast<FieldEditWindow*>(grid),
                             static_cast<FieldEditWindow*>(b)}) {
    EXPECT_EQ(100, w->GetFitWidth());
    EXPECT_EQ(100, w->GetFitHeight()) << "fitting reaches every window";
  }
  EXPECT_EQ(1, zoom.IsFitAll());
  // The width is 100 after fitting too, so the width alone cannot tell the two apart; the stored
  // fit value has to be looked at.
  EXPECT_EQ(0, zoom.IsZoomAll(100)) << "fitted is not 100 percent";
  EXPECT_EQ(0, zoom.ApplyStoredZoom(&later));
  EXPECT_EQ(100, later.GetFitHeight());

  // The window's own zoom: a check on its percentage only while not fitted.
  WindowCommandHandler own(a);
  EXPECT_EQ(1, own.IsFitPage());
  EXPECT_EQ(0, own.IsZoom(100));
  // Setting a percentage ends the fitted state although the width stays at 100, so the check mark
  // moves from the fit item to the 100 percent item.
  EXPECT_EQ(0, own.SetZoom(100));
  EXPECT_EQ(1, own.IsZoom(100));
  EXPECT_EQ(0, own.IsFitPage());
}

class FakePicker : public FormPickChooser {
 public:
  // Keeps a copy of the list for the test, then picks by form name. A name that was not offered
  // gives null, which the module takes as a cancel.
  FormShape* ChooseForm(CWnd*, const std::vector<FormShape*>& forms, const char*) override {
    offered = forms;
    for (FormShape* f : forms)
      if (f->FormName() == NameKey(pick)) return f;
    return nullptr;
  }
  const char* pick = "DEPR";
  std::vector<FormShape*> offered;
};

TEST_F(FormCommandsTest, AddFormOffersWhatTheReturnCanTakeAndShowsTheNewCopy) {
  AddFormModule add(document_.get(), nullptr);
  CCmdUI ui;
  ui.m_nID = ID_CMD_ADD_FORM;
  EXPECT_TRUE(add.OnCmdMsg(ID_CMD_ADD_FORM, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.m_bEnabled);
  FakePicker picker;
  // The chooser is a global setting and this one is a local object, so it is reset right after
  // use. Null brings back the program's own pick dialog, which the last part relies on.
  SetFormPickChooser(&picker);
  Top("ONE");
  FormInstance* first = Top("DEPR");
  StatusCode status = 0;
  FormInstance* made = add.AddForm(&status);
  SetFormPickChooser(nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0, status);
  EXPECT_EQ(first->GetDefinition(), made->GetDefinition());
  EXPECT_NE(first, made);
  std::string offered;
  for (FormShape* f : picker.offered) {
    char name[9] = "";
    f->FormName().ToText(name);
    offered += std::string(name) + " ";
  }
  // MAIN allows only one copy but is offered, since a new return starts without an instance of it.
  // DEPR has no limit and stays in the list despite its first copy.
  EXPECT_EQ("MAIN DEPR ", offered) << "ONE holds its copy; the others hang under a form";
  EXPECT_EQ((std::vector<std::pair<FormInstance*, uint16_t>>{{made, 0}}), document_->shown);
  SetFormPickChooser(&picker);
  picker.pick = "NONE";
  EXPECT_EQ(nullptr, add.AddForm(&status));
  EXPECT_EQ(25001, status) << "cancelled";
  SetFormPickChooser(nullptr);

  // The program's pick list: a line picked in the item pick dialog.
  document_->shown.clear();
  AfxTestHook::QueueDialog(12205, IDOK, [](CWnd* d) {
    HWND list = GetDlgItem(d->GetSafeHwnd(), 1000);
    // Searches the whole list for the exact line, as -1 starts before the first entry. The line
    // shows the form's title, not its name.
    const LRESULT line = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Form 4562"));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    // Selecting a line by message does not make a list box send its notification, so the test
    // sends the one a user's click would cause.
    SendMessageA(d->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  });
  FormInstance* picked = add.AddForm(&status);
  ASSERT_NE(nullptr, picked);
  EXPECT_EQ(first->GetDefinition(), picked->GetDefinition()) << "the line of Form 4562";
  AfxTestHook::QueueDialog(12205, IDCANCEL);
  EXPECT_EQ(nullptr, add.AddForm(&status));
  EXPECT_EQ(25001, status);
}

// A form view over fields 1 to 3 that records where it is sent.
class RecordingGrid : public FieldGridWindow {
 public:
  RecordingGrid(StatusCode* status, DocumentObject* document, FormInstance* instance)
      : FieldGridWindow(status, document, instance) {}
  // The two ends of the field range: 3 when going backwards, 1 otherwise.
  StatusCode GetFirstPosition(uint16_t& field, uint16_t& sub, int backwards) override {
    field = backwards ? 3 : 1;
    sub = 0;
    return 0;
  }
  StatusCode GetAdjacentPosition(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t, int direction) override {
    // Steps through 1 to 3 with a wrap. Direction 0 goes forward, 1 to 2, 2 to 3 and 3 to 1; any
    // other value goes back, for example 1 to (1 + 1) % 3 + 1 = 3.
    outField = static_cast<uint16_t>(direction == 0 ? field % 3 + 1 : (field + 1) % 3 + 1);
    outSub = 0;
    return 0;
  }
  StatusCode GoToField(uint16_t field, uint16_t sub, int scroll, int keep) override {
    // Records the target and does not move, so the test can tell a jump from a cancelled one by
    // the number of entries.
    went.push_back({field, sub});
    (void)scroll, (void)keep;
    return 0;
  }
  std::vector<std::pair<uint16_t, uint16_t>> went;
};

TEST_F(FormCommandsTest, GoToFieldMovesToThePickedField) {
  auto* form = static_cast<MemoryForm*>(document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey("ONE")));
  // Three fields to match the range 1 to 3 that RecordingGrid reports. The catalog belongs to the
  // fixture, so they do not show up in other tests.
  form->AddField("NAME", 7);
  form->AddField("AMOUNT", 11);
  form->AddField("TOTAL", 11);
  StatusCode status = 0;
  RecordingGrid grid(&status, document_.get(), Top("ONE"));
  ASSERT_EQ(0, status);
  WindowValueHandler handler(&grid);
  EXPECT_EQ(1, handler.IsAvailable());
  // Three lines give index 2 as the last one, which leads to field 3 below. A first or default
  // line would not show that the selection is used.
  AfxTestHook::QueueDialog(12208, IDOK, [](CWnd* d) {
    HWND list = GetDlgItem(d->GetSafeHwnd(), 1003);
    const LRESULT lines = SendMessageA(list, LB_GETCOUNT, 0, 0);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(lines - 1), 0);
  });
  EXPECT_TRUE(handler.OnCmdMsg(ID_CMD_GO_TO_FIELD, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(1u, grid.went.size()) << "OK goes to the picked field";
  EXPECT_EQ(3, grid.went[0].first) << "the last line";
  AfxTestHook::QueueDialog(12208, IDCANCEL);
  // A cancel returns 0 and must not reach GoToField, so the count of recorded jumps stays at one.
  EXPECT_EQ(0, handler.GoToPickedField());
  EXPECT_EQ(1u, grid.went.size()) << "Cancel stays";
  EXPECT_EQ((std::vector<UINT>{12208, 12208}), Dialogs());
}

// Records the commands the main window is sent.
class CommandFrame : public CFrameWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The low word of wParam is the command id; the high word tells where it came from and is left
    // out.
    commands.push_back(LOWORD(wParam));
    return CFrameWnd::OnCommand(wParam, lParam);
  }
  std::vector<UINT> commands;
};

// Changes only the key table of the calling thread, where the high bit, 0x80, means held down. The
// table is read first so that the other keys keep their state. Each use with true must be followed
// by one with false, or later tests would see Ctrl held.
void HoldControl(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The notes file beside the program: its three lines in the message box;
// with Ctrl held 10034 follows; a missing file shows nothing.
TEST_F(FormCommandsTest, TheNotesFileShowsItsLinesAndCtrlSendsTheFollowUp) {
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  std::string folder(exe);
  // The + 1 keeps the backslash, so the file name from the string resource can be added directly.
  folder = folder.substr(0, folder.rfind('\\') + 1);
  const std::string notes = folder + LoadText(10587);
  // Written with CR LF line ends; the message box is expected to show the same lines with LF
  // alone.
  WriteFileBytes(notes, "First line\r\nSecond line\r\nThird line\r\n");
  GuardedTextValueModule module;
  AfxTestHook::QueueMessageBox(IDOK);
  // Sets the key up explicitly, so the outcome does not depend on the state the thread started
  // with.
  HoldControl(false);
  EXPECT_TRUE(module.OnCmdMsg(ID_CMD_SHOW_NOTES, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ("First line\nSecond line\nThird line\n", std::string(Boxes()[0].text));
  EXPECT_EQ(UINT(MB_OK), Boxes()[0].type & MB_TYPEMASK);

  CommandFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, "commands", WS_OVERLAPPEDWINDOW));
  CWnd* kept = AfxGetApp()->m_pMainWnd;
  // The follow-up command goes to the application's main window, so the recording frame takes that
  // place for the rest of the test.
  AfxGetApp()->m_pMainWnd = &frame;
  AfxTestHook::QueueMessageBox(IDOK);
  HoldControl(true);
  module.ShowProgramTextFile();
  HoldControl(false);
  EXPECT_EQ(std::vector<UINT>{10034}, frame.commands);
  EXPECT_EQ(2u, Boxes().size());

  DeleteFileA(notes.c_str());
  // No message box answer is queued this time, as none should open; the held key alone must still
  // send 10034.
  HoldControl(true);
  module.ShowProgramTextFile();
  HoldControl(false);
  EXPECT_EQ(2u, Boxes().size()) << "a missing file shows nothing";
  EXPECT_EQ((std::vector<UINT>{10034, 10034}), frame.commands) << "the Ctrl check still runs";
  // Put back before the frame is destroyed, so the application is not left pointing at a window
  // that no longer exists.
  AfxGetApp()->m_pMainWnd = kept;
  frame.DestroyWindow();
}

}  // namespace
