// The form dialogs over the sample's statement of other deductions: the
// content view framed above the buttons, the dialog shrunk to what the
// content needs, the focus handed to the dialog's controls (a push button
// reached becomes the default), the table buttons following the open row,
// Done and Discard, the instance removed when discarded or left empty, and
// a form dialog that closes once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/FieldStatusRules.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "engine/document/InstanceMaker.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldTable.h"
#include "fields/FormGridDialog.h"
#include "commands/FormCommandIds.h"
#include "commands/FormWindowHandlers.h"
#include "render/PageRenderer.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// A plain function that can be installed as the status text source; it passes its six arguments on
// unchanged.
uint16_t BaseText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return BaseFieldStatusText(type, kind, flags, flags2, editable, override);
}

// Drains the queue and returns without waiting, so a test can check the effects of posted messages
// right afterwards.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// A form dialog whose content asks for less height than it is given.
class ShrinkingDialog : public FormEditDialog {
 public:
  ShrinkingDialog(FormInstance* instance, int shrink) : FormEditDialog(nullptr, instance), shrink_(shrink) {}
  // The rectangle is a reference, so the caller sees the reduced bottom as well: with shrink 40, a
  // bottom of 300 becomes 260 before the base class makes the content.
  FieldGridWindow* CreateContent(RECT& rect) override {
    rect.bottom -= shrink_;
    return FormEditDialog::CreateContent(rect);
  }

 private:
  int shrink_;
};

// The tests work on the one sample form, so each must remove any statement it leaves attached;
// TearDown only takes back the status text source.
class FormDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFieldStatusTextSource(BaseText);
    main_ = formtest::Sample().Form("F1120");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override { SetFieldStatusTextSource(nullptr); }
  FormDocument* Document() const { return main_->GetDocument(); }
  // A new statement on line 26, with rows when given.
  FormInstance* NewStatement(const std::vector<std::pair<const char*, const char*>>& rows) {
    FormShape* shape = Document()->GetFormLibrary()->FindForm(NameKey("OTHDED"));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_NE(shape, nullptr);
    DocumentInstanceMaker maker;
    maker.SetForm(Document(), shape, main_, main_->GetDefinition()->FindField(NameKey("L26")), 0);
    StatusCode st = 0;
    FormInstance* made = maker.MakeInstance(&st);
    EXPECT_EQ(st, 0);
    // Table rows count from 1: {{"Rent", "100"}} puts Rent in OTHDESC row 1 and 100 in OTHAMT row
    // 1. An empty list leaves the statement with nothing entered.
    uint16_t row = 1;
    for (const auto& [desc, amount] : rows) {
      Store(made, "OTHDESC", row, desc);
      Store(made, "OTHAMT", row, amount);
      ++row;
    }
    return made;
  }
  // Makes the value in the type that the field's entry gives and frees it after storing. A failed
  // ASSERT here leaves only this helper; the test that called it goes on.
  static void Store(FormInstance* instance, const char* name, uint16_t row, const char* text) {
    const uint16_t f = instance->GetDefinition()->FindField(NameKey(name));
    const FieldEntry* e = instance->GetDefinition()->Entry(f);
    StatusCode st = 0;
    std::unique_ptr<ValueRecord> value(ValueRecord::Make(&st, e->code, e->subKind, text));
    ASSERT_EQ(instance->SetFieldValue(f, row, value.get(), StoreOrigin::User), 0);
  }
  // Compares addresses and never reads through the pointer, so it can also be asked about a
  // statement that has already been removed.
  bool HasStatement(FormInstance* statement) const {
    for (FormInstance* child : main_->GetChildList())
      if (child == statement) return true;
    return false;
  }
  // The cast is unchecked: pass only a FormGridDialog whose content has been created.
  static FieldGrid* GridOf(CWnd* dialog) { return static_cast<FormGridDialog*>(dialog)->GetContent()->GetFieldGrid(); }
  static bool Enabled(CWnd* dialog, int id) { return dialog->GetDlgItem(id)->IsWindowEnabled() != FALSE; }

  FormInstance* main_ = nullptr;
};

TEST_F(FormDialogTest, TheStatementsRowsAreTypedInItsDialogAndKeptByDone) {
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  FormInstance* statement = NewStatement({{"Office supplies", "400"}});
  const uint16_t desc = statement->GetDefinition()->FindField(NameKey("OTHDESC"));
  // Only queued here. The callback runs inside RunFormGridDialog below, once the dialog is open,
  // and IDOK then closes it; the locals captured by reference are still alive at that point.
  AfxTestHook::QueueDialog(kDialogFormGrid, IDOK, [&](CWnd* d) {
    auto* dialog = static_cast<FormGridDialog*>(d);
    CString title;
    dialog->GetWindowText(title);
    EXPECT_STREQ("Statement", title);
    ASSERT_NE(dialog->GetContent(), nullptr);
    ASSERT_NE(dialog->GetFrame(), nullptr);
    EXPECT_EQ(dialog->GetContent()->GetParent(), dialog->GetFrame()) << "the view sits in its frame";
    RECT frame, view, done;
    dialog->GetFrame()->GetWindowRect(&frame);
    dialog->GetContent()->GetWindowRect(&view);
    // The frame leaves a 3 pixel border, checked here at the left and below at the bottom.
    EXPECT_EQ(view.left - frame.left, 3);
    EXPECT_EQ(frame.bottom - view.bottom, 3);
    dialog->GetDlgItem(IDOK)->GetWindowRect(&done);
    EXPECT_LE(frame.bottom, done.top) << "above the buttons";
    // The table buttons follow the open row.
    ASSERT_EQ(0, dialog->GetContent()->GoToField(desc, 1, 1, 0));
    // The buttons are brought up to date by hand after each move, so the checks do not depend on
    // idle processing.
    dialog->UpdateTableButtons();
    EXPECT_TRUE(Enabled(dialog, kCmdInsertRow));
    EXPECT_TRUE(Enabled(dialog, kCmdDeleteRow));
    ASSERT_EQ(0, dialog->GetContent()->GoToField(desc, 2, 1, 0));
    dialog->UpdateTableButtons();
    EXPECT_TRUE(Enabled(dialog, kCmdInsertRow));
    EXPECT_FALSE(Enabled(dialog, kCmdDeleteRow)) << "row 2 holds nothing yet";
    HWND editor = GridOf(dialog)->GetActiveCell()->GetFocusWindow()->m_hWnd;
    // Typed as single characters into the editor of row 2. The text is still uncommitted until the
    // move back to row 1.
    for (char c : std::string("Postage")) ::SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
    // Delete row 1 by its button: the typed row moves up once committed.
    ASSERT_EQ(0, dialog->GetContent()->GoToField(desc, 1, 1, 0));
    // Sent in the form a real click takes, with the button's handle in lParam.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdDeleteRow, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dialog->GetDlgItem(kCmdDeleteRow)->m_hWnd));
    Pump();
  });
  EXPECT_EQ(IDOK, RunFormGridDialog(nullptr, statement, 0, 0));
  ASSERT_TRUE(HasStatement(statement)) << "a statement with rows stays";
  // Row 1 held Office supplies and row 2 Postage; with row 1 deleted, Postage has to be found at
  // row 1.
  const FieldObject* first = statement->Values().Find(desc, 1);
  ASSERT_NE(first, nullptr);
  TextString text;
  first->FormatText(text, 1);
  EXPECT_STREQ("Postage", text.Text());
  // Two rows less the deleted one leaves 1. Used rows are counted per group, so the group is taken
  // from the field's entry.
  EXPECT_EQ(1, statement->UsedRows(statement->GetDefinition()->Entry(desc)->group));
  StatusCode st = 0;
  statement->Remove(st);
}

// Each case first cancels the discard question and checks that the dialog is not marked discarded,
// then closes it with the case's own button. Done keeps a statement with rows, a confirmed discard
// removes it, and Done on an empty one removes it too.
TEST_F(FormDialogTest, DiscardAsksAndRemovesTheStatementAnEmptyOneGoesAnyway) {
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  struct Case {
    int answer;              // the dialog's closing button
    std::vector<int> boxes;  // the discard question's answers
    bool kept;
    bool rows;
  } cases[] = {
      {IDOK, {}, true, true},
      {IDCANCEL, {IDOK}, false, true},
      {IDOK, {}, false, false},  // nothing entered: the statement goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FormInstance* statement = c.rows ? NewStatement({{"Insurance", "900"}}) : NewStatement({});
    AfxTestHook::QueueDialog(kDialogFormGrid, c.answer, [&](CWnd* d) {
      // Cancel in the question leaves the dialog open.
      AfxTestHook::QueueMessageBox(IDCANCEL);
      static_cast<FormGridDialog*>(d)->OnDiscard();
      EXPECT_EQ(0, static_cast<FormGridDialog*>(d)->IsDiscarded());
      // Queued only after the cancelled question has used up its own answer, so these serve the
      // question raised by the closing button.
      for (int box : c.boxes) AfxTestHook::QueueMessageBox(box);
    });
    RunFormGridDialog(nullptr, statement, 0, 0);
    EXPECT_EQ(c.kept, HasStatement(statement));
    // Only a kept statement may be touched here; in the other cases the dialog has already removed
    // it.
    if (c.kept) {
      StatusCode st = 0;
      statement->Remove(st);
    }
  }
  // The transcript also records other things shown, so message boxes are picked out before the
  // last one is compared.
  std::vector<std::string> questions;
  for (const AfxTestHook::Shown& shown : AfxTestHook::Transcript())
    if (shown.kind == AfxTestHook::kMessageBox) questions.push_back(static_cast<LPCSTR>(shown.text));
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ("Discard the rows of this statement?", questions.back());
}

TEST_F(FormDialogTest, AContentThatNeedsLessRoomShrinksTheDialog) {
  FormInstance* statement = NewStatement({{"Rent", "100"}});
  int heights[2] = {0, 0};
  int i = 0;
  // The same statement is opened twice, first at full height as the measure and then with 40
  // pixels less content.
  for (int shrink : {0, 40}) {
    ShrinkingDialog dialog(statement, shrink);
    BaseDialog* holder = nullptr;
    ASSERT_TRUE(dialog.CreateModeless(&holder, nullptr));
    RECT r;
    dialog.GetWindowRect(&r);
    heights[i++] = r.bottom - r.top;
    dialog.Close();
    dialog.Close();  // a second close does nothing
    EXPECT_EQ(nullptr, dialog.GetSafeHwnd());
  }
  // The whole dialog must lose exactly what the content gave up: a first height of 400 would call
  // for 360.
  EXPECT_EQ(heights[0] - 40, heights[1]);
  StatusCode st = 0;
  statement->Remove(st);
}

TEST_F(FormDialogTest, LeavingTheViewByKeyboardMakesTheButtonReachedTheDefault) {
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  FormInstance* statement = NewStatement({{"Rent", "100"}});
  AfxTestHook::QueueDialog(kDialogFormGrid, IDOK, [&](CWnd* d) {
    auto* dialog = static_cast<FormGridDialog*>(d);
    dialog->GetContent()->SetFocus();
    Pump();
    dialog->UpdateTableButtons();
    // Backwards from the view: the last tab stop, Help.
    EXPECT_EQ(1, dialog->SendMessage(kMsgTabPastEnd, 1, 0));
    // Focus is compared straight after the message, with no pumping, so the dialog has to move it
    // while handling the message.
    EXPECT_EQ(::GetFocus(), dialog->GetDlgItem(kControlContentBottom)->m_hWnd);
    // A push button reports through WM_GETDLGCODE whether it is the default. Checking Done as well
    // shows that the default moved and was not merely added to a second button.
    EXPECT_TRUE(dialog->GetDlgItem(kControlContentBottom)->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(dialog->GetDlgItem(IDOK)->SendMessage(WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON);
    // Esc hands on forwards: the first button after the view.
    dialog->GetContent()->SetFocus();
    EXPECT_EQ(1, dialog->SendMessage(kMsgViewEscape, 0, 0));
    EXPECT_EQ(::GetFocus(), dialog->GetDlgItem(kCmdInsertRow)->m_hWnd);
    // Gives the default back to Done before the dialog is closed.
    dialog->SendMessage(DM_SETDEFID, IDOK, 0);
  });
  RunFormGridDialog(nullptr, statement, 0, 0);
  StatusCode st = 0;
  statement->Remove(st);
}

// A print run's cancel window, as a plain window.
class FakeCancelWindow : public PrintCancelWindow {
 public:
  // Made without WS_VISIBLE, so it has a real window handle but nothing appears on screen. The
  // result is nonzero on success.
  int CreateModeless(HWND) override {
    hwnd_ = ::CreateWindowExA(0, "STATIC", "printing", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return hwnd_ != nullptr;
  }
  HWND Handle() const override { return hwnd_; }
  // Clearing the handle makes a repeated call harmless, which matters because the destructor calls
  // this again.
  void Destroy() override {
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  ~FakeCancelWindow() override { Destroy(); }

 private:
  HWND hwnd_ = nullptr;
};

class FakeCancelFactory : public PrintTargetFactory {
 public:
  // Makes a new window on each call and keeps no pointer to it, so freeing it is up to the caller.
  PrintCancelWindow* MakeCancelWindow(StatusCode*) override { return new FakeCancelWindow; }
};

// The shell's sent commands, recorded.
class CommandHost : public formtest::FormHost {
 public:
  std::vector<UINT> sent;
  // Keeps only the command id and answers 0; nothing is carried out, so the test can compare
  // exactly what was sent on.
  LRESULT SendCommand(UINT id, LPARAM, UINT) override {
    sent.push_back(id);
    return 0;
  }
};

TEST_F(FormDialogTest, TheDialogsViewZoomsByItsOwnHandlerAndCommand10006GoesOnUnlessPrinting) {
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  CommandHost host;
  // Installed before the dialog is built, since its view gets the handler from this maker. The
  // setting outlives the dialog and is cleared at the end of the test.
  SetDialogViewHandlerMaker([](FieldGridWindow* view) -> NamedHandler* { return new WindowCommandHandler(view); });
  FormInstance* statement = NewStatement({{"Rent", "100"}});
  AfxTestHook::QueueDialog(kDialogFormGrid, IDOK, [&](CWnd* d) {
    auto* dialog = static_cast<FormGridDialog*>(d);
    FieldGridWindow* view = dialog->GetContent();
    // The handler is found by name; the dynamic_cast gives null if another type is registered
    // under it, and the next check catches that.
    auto* zoom = dynamic_cast<WindowCommandHandler*>(view->Handlers().Find("WindowCommandHandler"));
    ASSERT_NE(zoom, nullptr) << "the view's zoom handler";
    const UINT percent120 = ID_CMD_ZOOM_FIRST + 3;
    // Confirms that the fourth zoom command still means 120 percent, so a changed zoom list fails
    // here and not in the zoom check below.
    ASSERT_EQ(120, WindowCommandHandler::ZoomOfCommand(percent120));
    view->SendMessage(WM_COMMAND, percent120, 0);
    EXPECT_EQ(1, zoom->IsZoom(120));
    // 10006 goes on to the main window, the focus kept.
    dialog->GetDlgItem(IDOK)->SetFocus();
    // Remembered so that both attempts, the one sent on and the one refused, can be checked for
    // leaving the focus where it was.
    const HWND focus = ::GetFocus();
    dialog->SendMessage(WM_COMMAND, kCmdForwarded, 0);
    EXPECT_EQ(std::vector<UINT>{kCmdForwarded}, host.sent);
    EXPECT_EQ(focus, ::GetFocus());
    // While a print's cancel window is open it says to wait instead.
    FakeCancelFactory factory;
    // Declared after the factory it points to, so it is destroyed first.
    PrintAbortGuard guard(&factory);
    ASSERT_EQ(0, guard.Begin(nullptr));
    // The answer must be waiting beforehand, because the message box comes up inside the
    // SendMessage that follows.
    AfxTestHook::QueueMessageBox(IDOK);
    dialog->SendMessage(WM_COMMAND, kCmdForwarded, 0);
    // The one entry is from the first attempt; a count of 2 would mean the command got through
    // during printing.
    EXPECT_EQ(1u, host.sent.size()) << "not sent while printing";
    std::string said;
    // Each message box overwrites the last, leaving the text of the most recent one.
    for (const auto& shown : AfxTestHook::Transcript())
      if (shown.kind == AfxTestHook::kMessageBox) said = static_cast<LPCSTR>(shown.text);
    EXPECT_EQ("Wait until printing has finished.", said);
    EXPECT_EQ(focus, ::GetFocus());
  });
  RunFormGridDialog(nullptr, statement, 0, 0);
  SetDialogViewHandlerMaker(nullptr);
  StatusCode st = 0;
  statement->Remove(st);
}

}  // namespace
