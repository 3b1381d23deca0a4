// The form chooser on a live dialog (template 24000) over a return document:
// the forms view's rows (indentation, no statements, the empty mark, the
// current row), the removal and refresh notices, the layout kept in the
// module when the dialog grows, the minimum track size, the delete button's
// enabling by the navigation screen, and what the module shows after the
// dialog ends.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/DocumentModules.h"
#include "commands/FormChooserModule.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "ui/FormBoundWindow.h"

namespace {

// Runs the chooser module against a real dialog whose answer is queued beforehand: the queued
// action works inside the live dialog, and what it gathers is checked there or after the run. The
// return holds two top forms, MAIN with a statement below it and DEPR with PART and, below that,
// SUB, which makes four rows in the forms view. The document and the module are replaced by
// versions that record a shown form or a button's command instead of carrying it out. Their
// records, the last instance and the layout carry over from run to run within a test, so the order
// of runs counts.
DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// Records what the module asks to have shown and reports success without opening a window. The
// list grows over the runs of a test, so a test with several runs clears it in between.
class ShowingDocument : public ReturnFileDocument {
 public:
  ShowingDocument(StatusCode* status, DocumentSet* set) : ReturnFileDocument(status, set) {}
  StatusCode ShowFormInstance(FormInstance* instance, uint16_t field, uint16_t) override {
    shown.push_back({instance, field});
    return 0;
  }
  std::vector<std::pair<FormInstance*, uint16_t>> shown;
};

// The module with the delete button's runs recorded.
class RecordingChooser : public FormChooserModule {
 public:
  using FormChooserModule::FormChooserModule;
  // Nothing is deleted, so the rows and instances stay usable after a click. The last test of the
  // file uses a plain module to reach the real command.
  void RunInstanceCommand(FormInstance* instance) override { commands.push_back(instance); }
  std::vector<FormInstance*> commands;
};

// Gives the texts in list order with their leading blanks and empty mark, exactly as the list
// holds them.
std::vector<std::string> Rows(CListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back(static_cast<const char*>(text));
  }
  return rows;
}

// Finds a row by the instance pointer stored with it, not by text, and does not look into the
// instance, so it can also be asked about a deleted one. The -1 for no row, given to SetCurSel,
// clears the selection.
int RowOf(CListBox& list, FormInstance* instance) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetItemDataPtr(i) == instance) return i;
  return -1;
}

// Gives the rectangle in the dialog's client coordinates, so that two measurements can be compared
// even if the dialog stands elsewhere on the screen.
RECT ChildRect(CWnd* dialog, int id) {
  RECT r = {};
  HWND control = ::GetDlgItem(dialog->m_hWnd, id);
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class FormChooserTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    MemoryLibrary* l = catalog_.Add(new MemoryLibrary("F1120", "MAIN", 0x10000));
    l->Add(new MemoryForm("MAIN", 0, 1, 0))->SetTitle("Form 1120");
    MemoryForm* depr = l->Add(new MemoryForm("DEPR", 2, 0, 0));
    depr->SetTitle("Form 4562");
    depr->AddField("TEXT", 7);
    MemoryForm* part = l->Add(new MemoryForm("PART", 4, 0, 0));
    part->SetTitle("Part");
    // The parents named here make the depth of the rows: DEPR is at depth 0, PART at 1 and SUB at
    // 2.
    part->SetParent("DEPR");
    MemoryForm* sub = l->Add(new MemoryForm("SUB", 4, 0, 0));
    sub->SetTitle("Detail");
    sub->SetParent("PART");
    MemoryForm* statement = l->Add(new MemoryForm("STMT", 8, 0, 0));
    statement->SetTitle("Statement");
    statement->SetParent("MAIN");
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ShowingDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, l));
    // Parents come before children, since a child is created through its parent instance.
    main_ = Top("MAIN");
    depr_ = Top("DEPR");
    part_ = Child(depr_, "PART");
    sub_ = Child(part_, "SUB");
    // The statement's instance is not kept; it exists so that the forms view has something to
    // leave out.
    Child(main_, "STMT");
    // Form 4562 holds a value: no empty mark.
    StatusCode made = 0;
    ValueRecord* v = ValueRecord::Make(&made, 7, 0, "Truck");
    ASSERT_NE(nullptr, v);
    ASSERT_EQ(0, depr_->SetFieldValue(1, 0, v, StoreOrigin::User));
    // The record still belongs to the caller after the store, so it is deleted here.
    delete v;
    module_.reset(new RecordingChooser(document_.get()));
  }
  // The module was made with a plain pointer to the document and must go before it.
  void TearDown() override {
    module_.reset();
    document_.reset();
    DocumentTestBase::TearDown();
  }
  FormInstance* Top(const char* form) {
    StatusCode status = 0;
    FormInstance* made = document_->GetActiveReturn()->CreateInstance(&status, NameKey(form), 0, nullptr);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(0, status) << form;
    return made;
  }
  FormInstance* Child(FormInstance* parent, const char* form) {
    StatusCode status = 0;
    FormShape* definition = document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey(form));
    FormInstance* made = parent->CreateChildOfForm(status, definition, 0);
    EXPECT_EQ(0, status) << form;
    return made;
  }
  // The expected rows are built from the instance's own display name, so the tests fix the
  // indentation and the mark but not the wording of names. A null text becomes "", as a
  // std::string cannot be made from null.
  std::string Name(FormInstance* instance) {
    TextString name;
    instance->GetDisplayName(name, 0);
    return name.Text() != nullptr ? name.Text() : "";
  }
  // Runs the chooser with the action on the live dialog, ended with result
  // unless the action ends it; the module's answer.
  void Run(uint32_t flag, int result, std::function<void(FormChooserDialog&)> action) {
    // The answer is queued before the run because RunChooser does not return until the dialog has
    // ended. An ASSERT that fails in the action leaves the action alone; the dialog still ends
    // with the result.
    AfxTestHook::QueueDialog(24000, result, [action](CWnd* w) {
      auto* dialog = dynamic_cast<FormChooserDialog*>(w);
      ASSERT_NE(nullptr, dialog);
      action(*dialog);
    });
    module_->RunChooser(flag);
    // The module must have noticed the end of the dialog, or its guard against a second run would
    // block the next one.
    EXPECT_EQ(0, module_->IsChooserOpen());
  }

  // Declared in the order they depend on each other, so the library catalog, which the rest was
  // built over, is destroyed last.
  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ShowingDocument> document_;
  std::unique_ptr<RecordingChooser> module_;
  FormInstance *main_ = nullptr, *depr_ = nullptr, *part_ = nullptr, *sub_ = nullptr;
};

TEST_F(FormChooserTest, FormsViewIndentsByDepthMarksEmptyFormsAndLeavesOutStatements) {
  std::map<FormInstance*, std::string> rows;
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    EXPECT_EQ(BST_CHECKED, dialog.GetCheck(24002));
    EXPECT_EQ(BST_UNCHECKED, dialog.GetCheck(24003));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 24001)));
    const std::vector<std::string> texts = Rows(dialog.GetList());
    for (size_t i = 0; i < texts.size(); ++i)
      rows[static_cast<FormInstance*>(dialog.GetList().GetItemDataPtr(static_cast<int>(i)))] = texts[i];
    // The map holds one text for an instance, so a second row for the same one would vanish in it.
    // Comparing the counts catches that.
    EXPECT_EQ(texts.size(), rows.size()) << "one row an instance";
    EXPECT_EQ(0, dialog.GetList().GetCurSel()) << "no form window: the first row";
  });
  const std::string empty = "  (empty)";
  // Four blanks for a step of depth: PART has 4 and SUB has 8. DEPR alone holds a value and has no
  // mark, and an empty child does not mark its parent.
  const std::map<FormInstance*, std::string> expected = {
      {main_, Name(main_) + empty},
      {depr_, Name(depr_)},
      {part_, "    " + Name(part_) + empty},
      {sub_, "        " + Name(sub_) + empty},
  };
  EXPECT_EQ(expected, rows) << "the statement is left out";
  EXPECT_TRUE(document_->shown.empty()) << "closed: nothing shown";
}

// A row wider than the list can be scrolled to: the list's sideways extent
// covers the widest row, and shrinks again when the rows are narrow.
TEST_F(FormChooserTest, TheListScrollsSidewaysToItsWidestRow) {
  // The title is changed before the run, because the rows are measured when the list is filled.
  FormShape* part = document_->GetActiveReturn()->GetFormLibrary()->FindForm(NameKey("PART"));
  static_cast<MemoryForm*>(part)->SetTitle(
      "Schedule M-2, Analysis of Unappropriated Retained Earnings per Books (line 25, Schedule L)");
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    CListBox& list = dialog.GetList();
    EXPECT_NE(0, ::GetWindowLongA(list.m_hWnd, GWL_STYLE) & WS_HSCROLL);
    RECT client;
    list.GetClientRect(&client);
    const int extent = int(list.SendMessage(LB_GETHORIZONTALEXTENT, 0, 0));
    EXPECT_GT(extent, client.right) << "the long row is wider than the list";
    HDC dc = ::GetDC(list.m_hWnd);
    // A fresh device context has the system font. The list's own font must be selected or the
    // widths would not be those the list draws with; the old font is put back before the context
    // is released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(list.SendMessage(WM_GETFONT, 0, 0)));
    for (const std::string& row : Rows(list)) {
      SIZE size;
      ::GetTextExtentPoint32A(dc, row.c_str(), int(row.size()), &size);
      EXPECT_LE(size.cx, extent) << row;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(list.m_hWnd, dc);
  });
}

TEST_F(FormChooserTest, TheActiveWindowsInstanceIsTheCurrentRowAndAcceptShowsIt) {
  auto* window = new FormBoundWindow(document_.get(), part_);
  ASSERT_EQ(0, document_->AddWindow(window));
  document_->SetActiveWindow(window);
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    // PART is neither the first row nor the one accepted below, so a match here can come just from
    // the active window.
    EXPECT_EQ(RowOf(dialog.GetList(), part_), dialog.GetList().GetCurSel());
    dialog.GetList().SetCurSel(RowOf(dialog.GetList(), sub_));
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(24000, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, 24000)));
  });
  // The queued result was 24009, the closing one, yet SUB is shown: the click on 24000 ended the
  // dialog first, and its result counts.
  ASSERT_EQ(1u, document_->shown.size());
  EXPECT_EQ(sub_, document_->shown[0].first);
  EXPECT_EQ(sub_, module_->GetLastInstance());
}

TEST_F(FormChooserTest, TheEndOfARunDecidesWhatIsShown) {
  struct Case {
    const char* what;
    bool row;  // false: no current row
    bool accept;
    FormInstance* expected;  // null: nothing shown
  };
  // The order of the cases matters: the third has no row of its own and shows DEPR because the
  // second left it as the last instance.
  const Case cases[] = {
      {"closed", true, false, nullptr},
      {"accepted", true, true, depr_},
      {"accepted without a row: the last shown again", false, true, depr_},
  };
  for (const Case& c : cases) {
    document_->shown.clear();
    // The queued result agrees with what the action does, so the run ends the same way whichever
    // of the two closes the dialog.
    Run(1, c.accept ? 24000 : 24009, [&](FormChooserDialog& dialog) {
      dialog.GetList().SetCurSel(c.row ? RowOf(dialog.GetList(), depr_) : -1);
      if (c.accept) dialog.Accept();
      else dialog.Cancel();
    });
    if (c.expected == nullptr) {
      EXPECT_TRUE(document_->shown.empty()) << c.what;
    } else {
      ASSERT_EQ(1u, document_->shown.size()) << c.what;
      EXPECT_EQ(c.expected, document_->shown[0].first) << c.what;
    }
    if (!c.row) {
      // Showing the last instance again does not count as a choice: the chosen instance stays null
      // although DEPR was shown.
      EXPECT_EQ(nullptr, module_->GetChosenInstance()) << c.what;
    }
  }
}

TEST_F(FormChooserTest, AnAcceptedInstanceDeletedSinceIsNotShownAgain) {
  Run(1, 24000, [&](FormChooserDialog& dialog) {
    dialog.GetList().SetCurSel(RowOf(dialog.GetList(), sub_));
    dialog.Accept();
  });
  // Without this the second run would prove nothing, as there would be no last instance to forget.
  ASSERT_EQ(sub_, module_->GetLastInstance());
  StatusCode status = 0;
  // From here on sub_ points to a deleted instance and must not be used. The module has to drop
  // its own pointer too, which the null at the end confirms.
  sub_->Delete(status);
  ASSERT_EQ(0, status);
  document_->shown.clear();
  Run(1, 24000, [&](FormChooserDialog& dialog) {
    dialog.GetList().SetCurSel(-1);
    dialog.Accept();
  });
  EXPECT_TRUE(document_->shown.empty());
  EXPECT_EQ(nullptr, module_->GetLastInstance());
}

TEST_F(FormChooserTest, RemovalNoticeDropsTheRowAndRefreshFillsAgain) {
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    ::SendMessageA(dialog.m_hWnd, kMsgFormInstanceClosing, 0, reinterpret_cast<LPARAM>(part_));
    // The notice removes PART's row alone; SUB, its child, keeps its row, so the count goes from 4
    // to 3. Nothing was deleted in the return, which is why the refill below brings back 4.
    EXPECT_EQ(-1, RowOf(dialog.GetList(), part_));
    EXPECT_EQ(3, dialog.GetList().GetCount()) << "only the row of that instance goes";
    EXPECT_NE(-1, RowOf(dialog.GetList(), sub_));
    ::SendMessageA(dialog.m_hWnd, kMsgFormInstanceClosing, 0, 0);
    EXPECT_EQ(3, dialog.GetList().GetCount()) << "no instance: nothing removed";
    ::SendMessageA(dialog.m_hWnd, 3025, 0, 0);
    EXPECT_EQ(4, dialog.GetList().GetCount()) << "filled again";
  });
}

TEST_F(FormChooserTest, NamedEntriesViewDisablesTheDeleteButton) {
  Run(0, 24009, [&](FormChooserDialog& dialog) {
    EXPECT_EQ(BST_UNCHECKED, dialog.GetCheck(24002));
    EXPECT_EQ(BST_CHECKED, dialog.GetCheck(24003));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 24001)));
    EXPECT_EQ(0, dialog.CanRunInstanceCommand());
    // A click on the other view's button checks it and rebuilds the list
    // with its filler.
    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(24002, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, 24002)));
    EXPECT_EQ(BST_CHECKED, dialog.GetCheck(24002));
    EXPECT_EQ(BST_UNCHECKED, dialog.GetCheck(24003));
    // The view is changed by exchanging the filler, so its type is checked besides the buttons and
    // the row count.
    EXPECT_NE(nullptr, dynamic_cast<FormListFiller*>(dialog.GetFiller()));
    EXPECT_EQ(4, dialog.GetList().GetCount());
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 24001)));
  });
}

TEST_F(FormChooserTest, NavigationScreensThatBlockTheDeleteButton) {
  // With the switch on, 93 to 95 and 98 and 99 block the button, while 96 and 97 between them do
  // not. 92 and 100 test the outer borders, and the last case repeats the blocking 95 with the
  // switch off.
  const struct {
    int16_t on;
    uint16_t code;
    int expected;
  } cases[] = {{1, 93, 0}, {1, 94, 0}, {1, 95, 0}, {1, 96, 1}, {1, 97, 1}, {1, 98, 0},
               {1, 99, 0}, {1, 92, 1}, {1, 100, 1}, {0, 95, 1}};
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, document_.get());
  ASSERT_NE(nullptr, state);
  const bool flag = document_->LibraryHasFlag10000();
  for (const auto& c : cases) {
    // The switch and the screen live in a state that all the runs of this loop share, so both are
    // set anew before the dialog opens.
    state->SetSwitch(flag, c.on);
    ASSERT_EQ(0, state->SetScreen(*document_, c.code, "F1120")) << c.code;
    Run(1, 24009, [&](FormChooserDialog& dialog) {
      EXPECT_EQ(c.expected, dialog.CanRunInstanceCommand()) << c.on << " " << c.code;
      EXPECT_EQ(c.expected != 0, ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, 24001)) != FALSE) << c.code;
      // The click is sent to the dialog as a command message, which arrives even when the button
      // is disabled. The dialog must therefore check for itself and not rely on the grey button.
      dialog.GetList().SetCurSel(RowOf(dialog.GetList(), depr_));
      ::SendMessageA(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(24001, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, 24001)));
    });
  }
  // Five of the ten cases allow the command, so five entries of DEPR are expected; a blocked click
  // that got through would make a sixth.
  size_t allowed = 0;
  for (const auto& c : cases) allowed += c.expected;
  EXPECT_EQ(std::vector<FormInstance*>(allowed, depr_), module_->commands) << "the button runs only when enabled";
}

TEST_F(FormChooserTest, GrowingTheDialogWidensTheListAndMovesTheButtonsAndIsKept) {
  // Declared outside the action so that the rectangles can be compared after the run and again
  // with the next dialog.
  RECT list0 = {}, accept0 = {}, command0 = {}, close0 = {}, list1 = {}, accept1 = {}, command1 = {}, close1 = {};
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    list0 = ChildRect(&dialog, 24004);
    accept0 = ChildRect(&dialog, 24000);
    command0 = ChildRect(&dialog, 24001);
    close0 = ChildRect(&dialog, 24009);
    RECT w = {};
    ::GetWindowRect(dialog.m_hWnd, &w);
    ::MoveWindow(dialog.m_hWnd, w.left, w.top, w.right - w.left + 40, w.bottom - w.top + 30, TRUE);
    list1 = ChildRect(&dialog, 24004);
    accept1 = ChildRect(&dialog, 24000);
    command1 = ChildRect(&dialog, 24001);
    close1 = ChildRect(&dialog, 24009);
  });
  // The list takes the whole growth of 40 by 30 and keeps its left edge.
  EXPECT_EQ(list0.right - list0.left + 40, list1.right - list1.left);
  EXPECT_EQ(list0.bottom - list0.top + 30, list1.bottom - list1.top);
  EXPECT_EQ(list0.left, list1.left);
  for (auto [before, after] : {std::pair{accept0, accept1}, {command0, command1}, {close0, close1}}) {
    // The buttons keep their width and move right by half of the 40, which keeps the row centred,
    // and down by the full 30.
    EXPECT_EQ(before.left + 20, after.left);
    EXPECT_EQ(before.top + 30, after.top);
    EXPECT_EQ(before.right - before.left, after.right - after.left);
  }
  // The next run starts from the grown layout.
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    // This is a new dialog of the same module, so the layout can have come just from what the
    // module kept.
    RECT list = ChildRect(&dialog, 24004);
    EXPECT_EQ(list1.right - list1.left, list.right - list.left);
    EXPECT_EQ(list1.bottom - list1.top, list.bottom - list.top);
    RECT accept = ChildRect(&dialog, 24000);
    EXPECT_EQ(accept1.left, accept.left);
  });
}

TEST_F(FormChooserTest, MinimumTrackSizeHoldsTheListsThreeLinesAndTheButtonRow) {
  Run(1, 24009, [&](FormChooserDialog& dialog) {
    MINMAXINFO info = {};
    ::SendMessageA(dialog.m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    HDC dc = ::GetDC(dialog.m_hWnd);
    // The text height depends on the font, so the dialog's own is selected before measuring, not
    // the device context's default.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(dialog.m_hWnd, WM_GETFONT, 0, 0)));
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(dialog.m_hWnd, dc);
    const int scroll = ::GetSystemMetrics(SM_CXVSCROLL);
    RECT accept = {}, close = {}, w = {}, list = {};
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, 24000), &accept);
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, 24009), &close);
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, 24004), &list);
    ::GetWindowRect(dialog.m_hWnd, &w);
    // The smallest width has to satisfy several lower bounds at once, each with a scroll bar's
    // width added, so each is checked as a minimum and not as an exact value.
    EXPECT_GE(info.ptMinTrackSize.x, 28 * tm.tmAveCharWidth + scroll);
    EXPECT_GE(info.ptMinTrackSize.x, 3 * (close.right - accept.left) + scroll);
    // The room below the list, three lines and the room above it. In a window 400 high, with the
    // list from 60 to 300 and lines of 13, that is 100 + 39 + 60 = 199.
    EXPECT_EQ((w.bottom - list.bottom) + 3 * tm.tmHeight + (list.top - w.top), info.ptMinTrackSize.y);
    // The hidden bound control's right edge, from the dialog's left edge.
    RECT bound = {};
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, 24006), &bound);
    EXPECT_GE(info.ptMinTrackSize.x, bound.right - w.left + scroll);
  });
}

TEST_F(FormChooserTest, ASecondRunWhileTheDialogIsOpenDoesNothing) {
  Run(1, 24009, [&](FormChooserDialog&) {
    EXPECT_EQ(1, module_->IsChooserOpen());
    module_->RunChooser(1);  // no second answer queued: a second dialog would fail the hook
  });
}

}  // namespace

namespace {

// The document's own delete command behind button 24001: a Yes to its
// question deletes the form and its row leaves the open list.
TEST_F(FormChooserTest, TheDeleteButtonAsksAndTheDeletedFormLeavesTheList) {
  // Works on the same document as the fixture's module, but with the real command, so the click
  // does delete.
  FormChooserModule plain(document_.get());
  AfxTestHook::QueueDialog(24000, 24009, [&](CWnd* w) {
    auto* dialog = dynamic_cast<FormChooserDialog*>(w);
    ASSERT_NE(nullptr, dialog);
    const int row = RowOf(dialog->GetList(), sub_);
    dialog->GetList().SetCurSel(row);
    // Queued inside the action because the question comes up during the click below, while the
    // chooser itself is still open.
    AfxTestHook::QueueDialog(12212, IDYES);
    ::SendMessageA(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(24001, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, 24001)));
    // The instance is gone by now; sub_ serves as a value to compare with, here and in the loop at
    // the end, and is not followed.
    EXPECT_EQ(-1, RowOf(dialog->GetList(), sub_));
    EXPECT_EQ(3, dialog->GetList().GetCount());
    EXPECT_TRUE(::IsWindow(dialog->m_hWnd)) << "the chooser stays open";
  });
  plain.RunChooser(1);
  for (FormInstance* i : document_->GetActiveReturn()->GetInstanceList()) EXPECT_NE(sub_, i) << "deleted";
}

}  // namespace
