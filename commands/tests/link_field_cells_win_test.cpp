// The form view's cells for imported values, over the sample 1120: typing
// over a value asks 20500 only when the link counts it as imported and the
// return was handed on (a value carried in with the import bit types
// without the question); the fixed form's rows answer 20501; the refresh
// imports the field's lines again through the link and shows them, or
// answers 25412 and changes nothing; statement forms open in their dialog.
#include "commands/LinkFieldCells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/DocumentFieldWindow.h"
#include "commands/FieldStatusRules.h"
#include "commands/FormWindowHandlers.h"
#include "commands/LinkedValues.h"
#include "document/FormShape.h"
#include "document/SettingsComponent.h"
#include "document/ValueStore.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "framework/TestHook.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// Installed by SetUp as the source of field status texts and taken out again by TearDown, so no
// test runs on with another fixture's source.
uint16_t BaseText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return BaseFieldStatusText(type, kind, flags, flags2, editable, override);
}

// The string comes from the test program's own resources. The buffer starts out empty, so an id
// without a string gives "", and a text is cut at 511 characters.
std::string LoadText(UINT id) {
  char text[512] = "";
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

// Stands for the accounting link: its answers are set by each case; a
// refresh writes the field's new amount before it answers.
class FakeLink : public ImportedValueLink {
 public:
  // The field is noted before the answer goes out, so a test can check both that the cell asked
  // and how often. The sub position is ignored.
  int IsImportedValue(FormInstance*, uint16_t field, uint16_t) override {
    asked.push_back(field);
    return imported;
  }
  // An answer of 0 stands for a failed import and must leave the stored amount alone; any other
  // answer stores refreshedUnits first, with the transfer origin, so the value still counts as
  // carried in.
  int RefreshFieldTransactions(FormInstance* instance, uint16_t field, uint16_t sub) override {
    refreshed.push_back(field);
    if (refreshAnswer != 0) instance->StoreValue(field, sub, refreshedUnits, false, StoreOrigin::Transfer);
    return refreshAnswer;
  }
  int ShowFieldTransactions(FormInstance*, uint16_t field, uint16_t) override {
    shown.push_back(field);
    return 1;
  }
  int imported = 0;
  int refreshAnswer = 0;
  int64_t refreshedUnits = 0;
  std::vector<uint16_t> asked, refreshed, shown;
};

// Cells are made deep inside the view's factory, where a test cannot hand them a link, so they
// read this global. It points into the running fixture: SetUp sets it, TearDown clears it, and a
// test sets it to null to play a document without a link.
FakeLink* g_link = nullptr;

// The program's cell, with the test's link in place of the document's.
int g_readOnly = -1;  // the value's read-only answer; -1: the value's own

// Both overrides read their global at the time of the call, so a case can swap the link or the
// read-only answer while the same cell stays open.
class TestCell : public LinkType3Cell {
 public:
  using LinkType3Cell::LinkType3Cell;
  ImportedValueLink* Link() const override { return g_link; }
  int IsValueReadOnly() const override { return g_readOnly >= 0 ? g_readOnly : LinkType3Cell::IsValueReadOnly(); }
};
class TestFactory : public LinkFieldCellFactory {
 public:
  using LinkFieldCellFactory::LinkFieldCellFactory;
  // Edit cells are the one type replaced; the others come from the program's factory. The cell is
  // made on the first request and kept in its slot, so later requests find the same object and
  // still answer 0.
  StatusCode CreateByType(int type, FieldGrid* grid) override {
    if (type != kCellEdit) return LinkFieldCellFactory::CreateByType(type, grid);
    if (cells_[type] == nullptr) cells_[type] = new TestCell(grid, view_);
    return 0;
  }
};
class TestView : public FieldGridWindow {
 public:
  TestView(StatusCode* status, FormInstance* instance) : FieldGridWindow(status, nullptr, instance) {}
  // This is the way the test's cells get into a real view: the grid's edit cells come from
  // whatever factory is returned here.
  FieldCellFactory* CreateFieldCellFactory() override { return new TestFactory(this); }
};

class LinkFieldCellsTest : public ::testing::Test {
 protected:
  // The status text source and the link are in place before the view exists, since creating the
  // view may already make cells that use them. An assertion that fails here keeps the test body
  // from running, but TearDown still runs.
  void SetUp() override {
    instance_ = formtest::Sample().Form("F1120");
    ASSERT_NE(instance_, nullptr);
    SetFieldStatusTextSource(BaseText);
    StatusCode st = 0;
    ASSERT_NE(nullptr, SettingsComponent10005::GetOrCreate(st, instance_->GetFile()));
    g_link = &link_;
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    view_ = MakeView(instance_);
    ASSERT_NE(view_, nullptr);
  }
  // The views go before top_, because destroying a parent window destroys its child windows too.
  // The handed-on word and the globals outlive the fixture object, so they are put back for the
  // next test; g_link would otherwise point at a destroyed link_.
  void TearDown() override {
    view_.reset();
    other_.reset();
    top_.DestroyWindow();
    SettingsComponent10005::SetFirstValue(0, instance_->GetFile());
    SetFieldStatusTextSource(nullptr);
    g_link = nullptr;
    g_readOnly = -1;
  }
  // Gives null when the window cannot be created or comes up without a grid. A bad status is noted
  // but does not stop the function, so callers assert on the pointer.
  std::unique_ptr<TestView> MakeView(FormInstance* instance) {
    instance->SetPosition(0, 0);
    StatusCode st = 0;
    std::unique_ptr<TestView> view(new TestView(&st, instance));
    EXPECT_EQ(st, 0);
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 780, 580), &top_, 1))
      return nullptr;
    Pump();
    // The move must be written out: view is an operand of the conditional and not the whole return
    // expression, so it would not be moved by itself, and a unique_ptr cannot be copied.
    return view->GetFieldGrid() != nullptr ? std::move(view) : nullptr;
  }
  // Handles what is queued and returns once the queue is empty, where GetMessage would wait.
  // Messages sent with SendMessage bypass the queue, but anything they post is handled only here,
  // so the helpers pump before a test looks at the result.
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // Looks the name up in the main form's definition, even while a statement is open in other_. Go
  // and Units therefore work on the main form too.
  uint16_t F(const char* name) const { return instance_->GetDefinition()->FindField(NameKey(name)); }
  // Null when there is no active cell and also when the active cell is of another class.
  LinkType3Cell* Cell() const { return dynamic_cast<LinkType3Cell*>(view_->GetFieldGrid()->GetActiveCell()); }
  // Falls back to the view's own window while no cell is active or the cell has no live window, so
  // keys always have somewhere to go.
  HWND Focus() const {
    CWnd* w = Cell() != nullptr ? Cell()->GetFocusWindow() : nullptr;
    return w != nullptr && w->GetSafeHwnd() != nullptr ? w->m_hWnd : view_->m_hWnd;
  }
  // A failed assertion leaves only this helper; the test that called it runs on.
  void Go(const char* name) {
    ASSERT_EQ(0, view_->GoToField(F(name), 0, 1, 0)) << name;
    ASSERT_NE(Cell(), nullptr) << name << " opens a link cell";
    ASSERT_EQ(F(name), Cell()->GetField());
    Pump();
  }
  void Type(const std::string& text) {
    // The target is looked up for each character, so typing follows if a key changes the focus
    // window. The cast keeps characters above 127 from being sign-extended in the message
    // parameter.
    for (char c : text) ::SendMessageA(Focus(), WM_CHAR, static_cast<unsigned char>(c), 1);
    Pump();
  }
  // Sends the three messages of a real key stroke, since sent messages never pass TranslateMessage
  // and so produce no WM_CHAR of their own. If the key down moves to another cell, the later two
  // go to that cell's window. The last parameter of the key up carries a repeat count of 1 and the
  // two top bits that mark a released key.
  void Tab() {
    ::SendMessageA(Focus(), WM_KEYDOWN, VK_TAB, 1);
    ::SendMessageA(Focus(), WM_CHAR, '\t', 1);
    ::SendMessageA(Focus(), WM_KEYUP, VK_TAB, 0xC0000001);
    Pump();
  }
  std::string EditorText() const {
    char text[256] = "";
    ::GetWindowTextA(Focus(), text, sizeof text);
    return text;
  }
  // Gives -1 both for a missing slot and for one that is not set, so expected amounts have to be
  // other than -1. Amounts are whole units: typing "2500" is expected to store 2500.
  int64_t Units(const char* name) const {
    const FieldObject* slot = instance_->Values().Find(F(name), 0);
    return slot != nullptr && slot->IsSet() ? slot->units : -1;
  }
  static std::vector<AfxTestHook::Shown> Boxes() {
    std::vector<AfxTestHook::Shown> boxes;
    for (const auto& s : AfxTestHook::Transcript())
      if (s.kind == AfxTestHook::kMessageBox) boxes.push_back(s);
    return boxes;
  }

  FakeLink link_;
  formtest::FormHost host_;
  FormInstance* instance_ = nullptr;
  CWnd top_;
  // Declared last and so destroyed first, before top_ and link_, should TearDown have left a view
  // alive.
  std::unique_ptr<TestView> view_, other_;
};

TEST_F(LinkFieldCellsTest, TypingOverAnImportedValueAsksOnlyWhenItCounts) {
  struct {
    const char* name;
    bool hasLink;
    int imported;     // the link's answer
    int16_t handedOn;  // the settings' first word
    int answer;       // the box's answer; 0: no box expected
    int64_t stored;   // line 1a afterwards
  } cases[] = {
      {"no link", false, 1, 1, 0, 2500},
      {"carried in with the import bit", true, 0, 1, 0, 2500},
      {"imported, not handed on", true, 1, 0, 0, 2500},
      {"imported, Yes", true, 1, 1, IDYES, 2500},
      {"imported, No", true, 1, 1, IDNO, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the hook reports through this callback fails the case. Two cases each expect
    // exactly one box, so every scope has to start with an empty transcript.
    AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
    g_link = c.hasLink ? &link_ : nullptr;
    link_.imported = c.imported;
    link_.asked.clear();
    SettingsComponent10005::SetFirstValue(c.handedOn, instance_->GetFile());
    // Stored anew for each case, because the case before may have left a typed 2500 that no longer
    // carries the import bit.
    ASSERT_EQ(instance_->StoreValue(F("L1A"), 0, 1000, false, StoreOrigin::Transfer), 0);
    Go("L1A");
    EXPECT_EQ(1, IsCellValueImported(Cell())) << "the import bit of the value";
    // The answer has to be queued before typing, since the box comes up inside the sent messages
    // and is answered there.
    if (c.answer != 0) AfxTestHook::QueueMessageBox(c.answer);
    Type("2500");
    Tab();
    EXPECT_EQ(c.stored, Units("L1A"));
    if (c.hasLink) {
      // One entry for four digits and a Tab: the link is asked once per edit and not at each key.
      // The check of the import bit above adds no entry, so it does not go through the link.
      EXPECT_EQ(std::vector<uint16_t>{F("L1A")}, link_.asked);
    }
    const std::vector<AfxTestHook::Shown> boxes = Boxes();
    if (c.answer == 0) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(1u, boxes.size());
      EXPECT_EQ(LoadText(kIdsChangeImported), std::string(boxes[0].text));
      // The default button is No, so a stray Enter keeps the imported value. The masks leave the
      // icon out of the comparison.
      EXPECT_EQ(UINT(MB_YESNO | MB_DEFBUTTON2), boxes[0].type & (MB_TYPEMASK | MB_DEFMASK));
    }
    EXPECT_EQ(F("L1B"), view_->GetFieldGrid()->GetActiveCell()->GetField()) << "the move goes on";
    Go("L1A");
    EXPECT_EQ(c.stored == 1000 ? 1 : 0, IsCellValueImported(Cell()))
        << "a typed value is the preparer's, a kept one still the import's";
    Tab();
  }
}

// The link cell's editor: typing and Delete reach the value only while the
// cell allows editing; Backspace always reaches the control.
TEST_F(LinkFieldCellsTest, TheEditorFiltersKeysByTheCellsPermission) {
  ASSERT_EQ(instance_->StoreValue(F("L1A"), 0, 1000, false, StoreOrigin::Transfer), 0);
  Go("L1A");
  ASSERT_NE(nullptr, dynamic_cast<LinkType3Edit*>(Cell()->GetFocusWindow())) << "the cell makes its own editor";
  struct {
    const char* name;
    int readOnly;
    UINT message, key;
    const char* after;  // the editor's text after the key, all selected before
  } cases[] = {
      {"a digit", 0, WM_CHAR, '7', "7"},
      {"a digit, read-only", 1, WM_CHAR, '7', "1,000"},
      {"Backspace", 0, WM_CHAR, VK_BACK, ""},
      {"Backspace, read-only", 1, WM_CHAR, VK_BACK, ""},
      {"a control character", 0, WM_CHAR, 0x16, "1,000"},
      {"Delete", 0, WM_KEYDOWN, VK_DELETE, ""},
      {"Delete, read-only", 1, WM_KEYDOWN, VK_DELETE, "1,000"},
  };
  // Every case begins with "1,000" fully selected, so an accepted key replaces the whole text: the
  // digit leaves "7", while Delete or Backspace leaves nothing. A refused key leaves "1,000" as it
  // was.
  for (const auto& c : cases) {
    g_readOnly = c.readOnly;
    ::SetWindowTextA(Focus(), "1,000");
    ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
    ::SendMessageA(Focus(), c.message, c.key, 1);
    Pump();
    EXPECT_EQ(c.after, EditorText()) << c.name;
    EXPECT_EQ(c.readOnly == 0 ? 1 : 0, Cell()->AllowsEditing()) << c.name;
  }
}

// A double click on an imported value's editor shows the rows behind it;
// on any other value the editor keeps its own double click.
TEST_F(LinkFieldCellsTest, DoubleClickingAnImportedValueShowsItsRows) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  ASSERT_EQ(instance_->StoreValue(F("L1A"), 0, 1000, false, StoreOrigin::Transfer), 0);
  Go("L1A");
  struct {
    const char* name;
    bool hasLink;
    int imported;
    size_t shown;
  } cases[] = {
      {"imported", true, 1, 1},
      {"carried in with the import bit", true, 0, 0},
      {"no link", false, 1, 0},
  };
  for (const auto& c : cases) {
    g_link = c.hasLink ? &link_ : nullptr;
    link_.imported = c.imported;
    link_.shown.clear();
    ::SendMessageA(Focus(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    Pump();
    // Counted before the next check, because calling ShowTransactions directly makes the link show
    // the rows once more.
    EXPECT_EQ(c.shown, link_.shown.size()) << c.name;
    EXPECT_EQ(c.shown != 0 ? 1 : 0, Cell()->ShowTransactions()) << c.name;
  }
  link_.imported = 1;
  g_link = &link_;
  link_.shown.clear();
  EXPECT_EQ(0, Cell()->OnDoubleClick()) << "the cell's double click, as the view passes it";
  EXPECT_EQ(std::vector<uint16_t>{F("L1A")}, link_.shown);
  // The link is present and counts the value as imported at this point, so the 0 comes from the
  // missing position alone.
  TestCell unbound(view_->GetFieldGrid(), view_.get());
  EXPECT_EQ(0, unbound.ShowTransactions()) << "no position";
}

TEST_F(LinkFieldCellsTest, CutCopyAndPasteAreOffOnAReadOnlyValue) {
  Go("L1A");
  auto* edit = dynamic_cast<LinkType3Edit*>(Cell()->GetFocusWindow());
  ASSERT_NE(nullptr, edit);
  ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
  ::EmptyClipboard();
  // Pasting needs text on the clipboard. The four bytes are "123" and its terminator, in movable
  // memory as SetClipboardData requires.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(::GlobalLock(text), "123", 4);
  ::GlobalUnlock(text);
  // Once this succeeds the system owns the memory, so the test must not free it.
  ASSERT_NE(nullptr, ::SetClipboardData(CF_TEXT, text));
  ::CloseClipboard();
  struct {
    const char* name;
    int readOnly;
    // Passed on as the end of EM_SETSEL from 0: -1 selects the whole text, 0 leaves just a caret.
    // Cutting needs a selection, while pasting can insert at the caret and stays on without one.
    int selectTo;  // the selection's end; 0: none
    bool cut, paste;
  } cases[] = {
      {"a selection", 0, -1, true, true},
      {"no selection", 0, 0, false, true},
      {"read-only, a selection", 1, -1, false, false},
  };
  for (const auto& c : cases) {
    g_readOnly = c.readOnly;
    ::SetWindowTextA(edit->m_hWnd, "1,000");
    ::SendMessageA(edit->m_hWnd, EM_SETSEL, 0, c.selectTo);
    EXPECT_EQ(c.cut, edit->CanCutCopy()) << c.name;
    EXPECT_EQ(c.paste, edit->CanPaste()) << c.name;
    CCmdUI cut, paste;
    cut.m_nID = ID_EDIT_CUT;
    paste.m_nID = ID_EDIT_PASTE;
    // The commands take another path than the direct calls, through the editor's update handlers,
    // and both must give the same answers. A true result means that a handler took the command.
    EXPECT_TRUE(cut.DoUpdate(edit, FALSE)) << c.name;
    EXPECT_EQ(c.cut ? TRUE : FALSE, cut.m_bEnabled) << c.name;
    EXPECT_TRUE(paste.DoUpdate(edit, FALSE)) << c.name;
    EXPECT_EQ(c.paste ? TRUE : FALSE, paste.m_bEnabled) << c.name;
  }
}

TEST_F(LinkFieldCellsTest, TheStatementsTableIsTheLinkViewsOwn) {
  FormInstance* statement = formtest::Sample().Form(kFixedImportForm);
  ASSERT_NE(statement, nullptr);
  other_ = MakeView(statement);
  ASSERT_NE(other_, nullptr);
  auto* table = dynamic_cast<LinkGridTableField*>(other_->GetFactory()->GetTableField());
  ASSERT_NE(nullptr, table) << "the statement's rows are a link table";
  EXPECT_EQ(1, table->IsLinkTable());
  // A table whose base set-up was skipped would have no scroll bar, so this guards the step that
  // the derived class must not drop.
  EXPECT_NE(nullptr, table->GetScrollBar()) << "initialised as the base's";
}

TEST_F(LinkFieldCellsTest, TheFixedFormsRowsAreChangedInTheAccountingProgram) {
  FormInstance* statement = formtest::Sample().Form(kFixedImportForm);
  ASSERT_NE(statement, nullptr);
  other_ = MakeView(statement);
  ASSERT_NE(other_, nullptr);
  auto* cell = dynamic_cast<LinkType3Cell*>(other_->GetFactory()->GetCell(kCellEdit));
  ASSERT_NE(cell, nullptr);
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  AfxTestHook::QueueMessageBox(IDOK);
  // The link answers 0 to every question here, yet the box still comes up: on this form it does
  // not depend on the link. OK is the sole button, and the answer is 0.
  EXPECT_EQ(0, cell->WarningChoice());
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(LoadText(kIdsImportedFixed), std::string(Boxes()[0].text));
  EXPECT_EQ(UINT(MB_OK), Boxes()[0].type & MB_TYPEMASK);
}

TEST_F(LinkFieldCellsTest, StatementFormsOpenInTheirFixedDialog) {
  FormInstance* statement = formtest::Sample().Form(kFixedImportForm);
  ASSERT_NE(statement, nullptr);
  ASSERT_EQ(8, statement->GetDefinition()->FormKind());
  other_ = MakeView(statement);
  ASSERT_NE(other_, nullptr);
  uint16_t field = 0, sub = 0;
  ASSERT_EQ(0, other_->FirstField(field, sub, 0));
  // Both views are moved onto a field first, so the dialog id is asked of grids in use; a null
  // grid falls back to the general form dialog.
  ASSERT_EQ(0, other_->GoToField(field, sub, 1, 0));
  Go("L1A");
  struct {
    const char* name;
    const FieldGrid* grid;
    UINT dialog;
  } cases[] = {
      {"a statement", other_->GetFieldGrid(), kDialogFixedForm},
      {"the main form", view_->GetFieldGrid(), kDialogFormView},
      {"no grid", nullptr, kDialogFormView},
  };
  for (const auto& c : cases) EXPECT_EQ(c.dialog, LinkFieldCellFactory::DialogIdFor(c.grid)) << c.name;
}

// The form dialog of a statement used the plain form view, so its imported
// rows could be typed over without the question of a form window.
TEST_F(LinkFieldCellsTest, TheStatementDialogsCellsKnowImportedRows) {
  FormInstance* statement = formtest::Sample().Form(kFixedImportForm);
  ASSERT_NE(statement, nullptr);
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  // Set as the callback's last step. A failed assertion in the callback leaves only the callback,
  // so this flag shows that the dialog came up and that its checks ran to the end.
  bool seen = false;
  AfxTestHook::QueueDialog(kDialogFixedForm, IDOK, [&](CWnd* d) {
    auto* dialog = dynamic_cast<FixedFormGridDialog*>(d);
    ASSERT_NE(nullptr, dialog);
    auto* view = dynamic_cast<DocumentFieldWindow*>(dialog->GetContent());
    ASSERT_NE(nullptr, view) << "the dialog's form view is the document's";
    EXPECT_EQ(FieldGridWindow::kViewDialog, view->GetViewId());
    EXPECT_NE(nullptr, dynamic_cast<LinkFieldCellFactory*>(view->GetFactory()));
    EXPECT_NE(nullptr, dynamic_cast<LinkType3Cell*>(view->GetFactory()->GetCell(kCellEdit)));
    seen = true;
  });
  EXPECT_EQ(IDOK, ShowFormInDialog(nullptr, statement));
  EXPECT_TRUE(seen);
  // No dialog is queued for this call: without a form the answer is -1 and nothing is shown.
  EXPECT_EQ(-1, ShowFormInDialog(nullptr, nullptr));
}

// Find next on a form window: the marked fields (estimate or note) in tab
// order after the current one, wrapping; none left is said in a box.
TEST_F(LinkFieldCellsTest, FindNextStepsThroughTheMarkedFields) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Mark {
    const char* name;
    uint8_t attributes;
  } marks[] = {{"L5", kAttrEstimate}, {"L10", kAttrNoted}};
  // The third argument holds the bits to set and the fourth those to clear; the loop further down
  // swaps them to take the marks off again.
  for (const Mark& m : marks) instance_->Values().SetAttributes(F(m.name), 0, m.attributes, 0);
  NamedDataHandler handler(view_.get());
  Go("L1A");
  struct Step {
    int backwards;
    const char* to;
  } steps[] = {{0, "L5"}, {0, "L10"}, {0, "L5"}, {1, "L10"}, {1, "L5"}};
  for (const Step& s : steps) {
    EXPECT_EQ(0, handler.StepMarkedField(s.backwards)) << s.to;
    uint16_t field = 0, sub = 0;
    view_->GetPosition(field, sub);
    EXPECT_EQ(F(s.to), field) << (s.backwards ? "back to " : "on to ") << s.to;
  }
  EXPECT_TRUE(Boxes().empty());
  // With both marks gone the next search has nothing to find. It also keeps the marks from staying
  // on the sample form after this test.
  for (const Mark& m : marks) instance_->Values().SetAttributes(F(m.name), 0, 0, m.attributes);
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_EQ(kStatusNoMarkedField, handler.FindNext());
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(LoadText(kIdsNoMarkedField), std::string(Boxes()[0].text));
  uint16_t field = 0, sub = 0;
  view_->GetPosition(field, sub);
  EXPECT_EQ(F("L5"), field) << "the view stays";
  NamedDataHandler none(nullptr);
  EXPECT_EQ(6, none.StepMarkedField(0));
}

TEST_F(LinkFieldCellsTest, RefreshImportsTheFieldAgainOrChangesNothing) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  ASSERT_EQ(instance_->StoreValue(F("L1A"), 0, 1000, false, StoreOrigin::Transfer), 0);
  Go("L1A");
  link_.refreshAnswer = 0;
  // The fake link writes nothing when it answers 0, so the 1000 has to survive both this failure
  // and the missing link below.
  EXPECT_EQ(25412, Cell()->RefreshButton()) << "the import failed";
  EXPECT_EQ(1000, Units("L1A"));
  g_link = nullptr;
  EXPECT_EQ(25412, Cell()->RefreshButton()) << "no link";
  g_link = &link_;
  link_.refreshAnswer = 1;
  link_.refreshedUnits = 4321;
  EXPECT_EQ(0, Cell()->RefreshButton());
  EXPECT_EQ(4321, Units("L1A"));
  EXPECT_EQ("4,321", EditorText()) << "the field shows the import again";
  // Two entries for three presses: the failed import and the successful one. The press without a
  // link reached nobody.
  EXPECT_EQ((std::vector<uint16_t>{F("L1A"), F("L1A")}), link_.refreshed);
  TestCell unbound(view_->GetFieldGrid(), view_.get());
  EXPECT_EQ(4, unbound.RefreshButton()) << "no position";

  // The field window module's question: Yes to 20502 refreshes.
  FieldWindowModule module(view_.get());
  // Starts the count at 0 for the table below, whose refreshes column is a running total: No
  // leaves 0, Yes makes it 1, and Yes to the other question leaves it at 1.
  link_.refreshed.clear();
  struct {
    uint16_t text;
    int answer;
    int result;
    size_t refreshes;
  } cases[] = {
      {kIdsRefreshImported, IDNO, 0, 0},
      {kIdsRefreshImported, IDYES, 1, 1},
      {kIdsChangeImported, IDYES, 0, 1},
  };
  for (const auto& c : cases) {
    AfxTestHook::QueueMessageBox(c.answer);
    // A result of 1 needs both the refresh question and a Yes. The link still answers 1 from
    // above, so the import itself succeeds.
    EXPECT_EQ(c.result, module.ConfirmRefresh(Cell(), c.text, MB_YESNO)) << c.text << " " << c.answer;
    EXPECT_EQ(c.refreshes, link_.refreshed.size()) << c.text << " " << c.answer;
  }
  AfxTestHook::QueueMessageBox(IDYES);
  EXPECT_EQ(1, module.AskRefresh(Cell()));
  ASSERT_FALSE(Boxes().empty());
  // Only the last box is compared, as the transcript still holds those of the table. The default
  // is No, so a refresh has to be chosen on purpose.
  EXPECT_EQ(UINT(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2),
            Boxes().back().type & (MB_TYPEMASK | MB_ICONMASK | MB_DEFMASK));
}

}  // namespace
