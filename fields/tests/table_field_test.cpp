// The table field of a form view over the sample's statement of other
// deductions, whose page shows 4 of the 10 rows on screen: the scroll bar beside it, rows that
// follow the open cell, scrolling by the bar (beeps at the ends, the open
// cell committed and moved to a row still shown), and the insert and delete
// row commands with the rows below moving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/FieldStatusRules.h"
#include "document/FormShape.h"
#include "document/value/ValueRecord.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "fields/FieldTable.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "render/PageRenderer.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

uint16_t BaseText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return BaseFieldStatusText(type, kind, flags, flags2, editable, override);
}

class TableFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance_ = formtest::Sample().Form("OTHDED");
    ASSERT_NE(instance_, nullptr);
    SetFieldStatusTextSource(BaseText);
    // The same two rows before every test.
    for (uint16_t row = 1; row <= 10; ++row) SetRow(row, nullptr, nullptr);
    SetRow(1, "Office supplies", "12400");
    SetRow(2, "Insurance", "18600");
    instance_->SetPosition(0, 0);
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    StatusCode st = 0;
    view_.reset(new FieldGridWindow(&st, nullptr, instance_));
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 780, 580),
                              &top_, 1));
    view_->SetFocus();
    Pump();
    ASSERT_NE(Table(), nullptr);
    Go("OTHTOTAL", 0);
  }
  void TearDown() override {
    view_.reset();
    top_.DestroyWindow();
    SetFieldStatusTextSource(nullptr);
  }
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  uint16_t F(const char* name) const { return instance_->GetDefinition()->FindField(NameKey(name)); }
  void SetRow(uint16_t row, const char* desc, const char* amount) {
    for (auto [name, text] : {std::pair<const char*, const char*>{"OTHDESC", desc}, {"OTHAMT", amount}}) {
      const FieldEntry* e = instance_->GetDefinition()->Entry(F(name));
      StatusCode st = 0;
      std::unique_ptr<ValueRecord> value(text ? ValueRecord::Make(&st, e->code, e->subKind, text) : nullptr);
      ASSERT_EQ(st, 0);
      ASSERT_EQ(instance_->SetFieldValue(F(name), row, value.get(), text ? StoreOrigin::User : StoreOrigin::Clear), 0);
    }
  }
  std::string Stored(const char* name, uint16_t row) const {
    const FieldObject* slot = instance_->Values().Find(F(name), row);
    TextString text;
    if (slot != nullptr && slot->IsSet()) slot->FormatText(text, 1);
    return text.Text();
  }
  // Each row as "description|amount", down to the last filled one.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (uint16_t r = 1; r <= instance_->UsedRows(instance_->GetDefinition()->Entry(F("OTHDESC"))->group); ++r)
      rows.push_back(Stored("OTHDESC", r) + "|" + Stored("OTHAMT", r));
    return rows;
  }
  FieldGrid* Grid() const { return view_->GetFieldGrid(); }
  GridTableField* Table() const { return static_cast<GridTableField*>(Grid()->GetTableField()); }
  FieldCell* Cell() const { return Grid()->GetActiveCell(); }
  uint16_t TopRow() const { return Table()->GetSource() ? Table()->GetSource()->TopRow() : 0; }
  HWND Focus() const {
    CWnd* w = Cell() != nullptr ? Cell()->GetFocusWindow() : nullptr;
    return w != nullptr && w->GetSafeHwnd() != nullptr ? w->m_hWnd : view_->m_hWnd;
  }
  void Go(const char* name, uint16_t row) {
    ASSERT_EQ(0, view_->GoToField(F(name), row, 1, 0)) << name << "[" << row << "]";
    Pump();
  }
  void Tab() {
    ::SendMessageA(Focus(), WM_KEYDOWN, VK_TAB, 1);
    ::SendMessageA(Focus(), WM_CHAR, '\t', 1);
    ::SendMessageA(Focus(), WM_KEYUP, VK_TAB, 0xC0000001);
    Pump();
  }
  void Type(const std::string& text) {
    for (char c : text) ::SendMessageA(Focus(), WM_CHAR, static_cast<unsigned char>(c), 1);
    Pump();
  }
  void Scroll(UINT code, UINT position = 0) {
    CScrollBar* bar = Table()->GetScrollBar();
    view_->SendMessage(WM_VSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(bar->m_hWnd));
    Pump();
  }
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_bEnabled = FALSE;
    view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return ui.m_bEnabled != FALSE;
  }
  void Command(UINT id) {
    view_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
    Pump();
  }
  int Beeps() const {
    int n = 0;
    for (const auto& s : AfxTestHook::Transcript()) n += s.kind == AfxTestHook::kBeep;
    return n;
  }
  std::pair<uint16_t, uint16_t> Position() const { return {Cell()->GetField(), Cell()->GetSub()}; }

  formtest::FormHost host_;
  FormInstance* instance_ = nullptr;
  CWnd top_;
  std::unique_ptr<FieldGridWindow> view_;
};

TEST_F(TableFieldTest, TheScrollBarStandsBesideTheTableOnlyWhileATableCellIsOpen) {
  Go("OTHDESC", 1);
  ASSERT_NE(Table()->GetSource(), nullptr);
  EXPECT_EQ(Table()->GetSource()->VisibleRows(), 4);
  EXPECT_EQ(Table()->GetSource()->MaxRows(), 10);
  CScrollBar* bar = Table()->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsWindowVisible());
  RECT frame, inner, barRect;
  ASSERT_EQ(Table()->GetTableRect(frame, inner), 0);
  bar->GetWindowRect(&barRect);
  view_->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.left, inner.right + 2) << "beside the right frame line";
  EXPECT_EQ(barRect.top, inner.top - 2);
  int lo = 0, hi = 0;
  bar->GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1) << "two rows filled: rows 1 to 4 are all there is";
  Go("OTHTOTAL", 0);
  EXPECT_EQ(Table()->GetSource(), nullptr);
  EXPECT_FALSE(bar->IsWindowVisible());
}

TEST_F(TableFieldTest, TypingDownTheRowsOffersTheNextRowAndScrollsItIn) {
  Go("OTHDESC", 3);
  Type("Postage");
  Tab();
  Type("150");
  Tab();
  EXPECT_EQ(Position(), std::make_pair(F("OTHDESC"), uint16_t(4)));
  Type("Travel");
  Tab();
  Type("2300");
  Tab();
  EXPECT_EQ(Position(), std::make_pair(F("OTHDESC"), uint16_t(5))) << "row 4 filled: row 5 is offered";
  EXPECT_EQ(TopRow(), 2) << "row 5 scrolled into the window";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Office supplies|12,400", "Insurance|18,600", "Postage|150",
                                              "Travel|2,300"}));
  EXPECT_EQ(instance_->UsedRows(Table()->GetSource()->Key()), 4);
  // Back to row 1: the window follows.
  Go("OTHAMT", 1);
  EXPECT_EQ(TopRow(), 1);
}

TEST_F(TableFieldTest, TheBarScrollsTheRowsAndBeepsAtTheEnds) {
  for (uint16_t r = 3; r <= 8; ++r) SetRow(r, "Row", "100");
  Grid()->Reindex();
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  Go("OTHDESC", 1);
  Scroll(SB_LINEUP);
  EXPECT_EQ(Beeps(), 1) << "line up on row 1";
  EXPECT_EQ(TopRow(), 1);
  struct Case {
    UINT code, position;
    uint16_t top, row;
  } cases[] = {
      {SB_LINEDOWN, 0, 1, 2},        // the next row, still in the window
      {SB_PAGEDOWN, 0, 5, 6},        // a window down; bottom row 9, top 6 at most
      {SB_PAGEDOWN, 0, 6, 9},        // lowered to the largest top and the bottom row
      {SB_TOP, 0, 1, 1},
      {SB_BOTTOM, 0, 6, 9},
      {SB_PAGEUP, 0, 2, 5},
      {SB_THUMBPOSITION, 1, 1, 4},   // the row leaves the window: the last row shown
      {SB_THUMBPOSITION, 6, 6, 6},   // the row above the window: the top row
  };
  for (const Case& c : cases) {
    Scroll(c.code, c.position);
    EXPECT_EQ(TopRow(), c.top) << "code " << c.code << " at " << c.position;
    EXPECT_EQ(Cell()->GetSub(), c.row) << "code " << c.code << " at " << c.position;
    EXPECT_EQ(Cell()->GetField(), F("OTHDESC"));
  }
  Scroll(SB_BOTTOM);
  const int before = Beeps();
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(Beeps(), before + 1) << "line down on the bottom row";
  EXPECT_EQ(TopRow(), 6);
}

TEST_F(TableFieldTest, ScrollingTheOpenRowAwayCommitsItsInputFirst) {
  for (uint16_t r = 3; r <= 8; ++r) SetRow(r, "Row", "100");
  Grid()->Reindex();
  Go("OTHAMT", 2);
  Type("999");
  Scroll(SB_THUMBPOSITION, 4);
  EXPECT_EQ(Stored("OTHAMT", 2), "999");
  EXPECT_EQ(Cell()->GetSub(), 4);
  // A refused commit keeps the rows where they were.
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  Go("OTHAMT", 4);
  // A limit of the field's refuses the amount.
  ASSERT_EQ(static_cast<FieldType3Cell*>(Cell())->Value().SetLimits("0", "1000"), 0);
  Cell()->GetFocusWindow()->SetWindowText("5000");
  ::SendMessageA(Focus(), EM_SETMODIFY, TRUE, 0);
  const uint16_t top = TopRow();
  Scroll(SB_THUMBPOSITION, 6);  // rows 6 to 9: row 4 would leave
  EXPECT_EQ(TopRow(), top);
  EXPECT_EQ(Cell()->GetSub(), 4);
  EXPECT_EQ(Stored("OTHAMT", 4), "100");
}

TEST_F(TableFieldTest, InsertAndDeleteMoveTheRowsBelow) {
  Go("OTHAMT", 1);
  EXPECT_TRUE(Enabled(kCmdInsertRow));
  EXPECT_TRUE(Enabled(kCmdDeleteRow));
  Command(kCmdInsertRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|", "Office supplies|12,400", "Insurance|18,600"}));
  EXPECT_EQ(Position(), std::make_pair(F("OTHAMT"), uint16_t(1))) << "the cell stays on the new row";
  Go("OTHAMT", 2);
  Command(kCmdDeleteRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|", "Insurance|18,600"}));
  Go("OTHDESC", 3);
  EXPECT_FALSE(Enabled(kCmdDeleteRow)) << "nothing to delete past the last filled row";
  EXPECT_TRUE(Enabled(kCmdInsertRow));
  Go("OTHDESC", 1);
  Command(kCmdDeleteRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Insurance|18,600"}));
  Go("OTHTOTAL", 0);
  EXPECT_FALSE(Enabled(kCmdInsertRow)) << "outside the table";
  EXPECT_FALSE(Enabled(kCmdDeleteRow));
}

// The right button opens the field under it and its context menu, whose
// commands go to the main window: a row's menu in the table (Insert row
// chosen, and run as the shell routes it), the field menu on the total
// (which has no Insert row: nothing is chosen).
TEST_F(TableFieldTest, TheRightButtonOffersTheRowMenuInTheTable) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  // The menu's owner: the main window, else (as in this test program) the view.
  HWND owner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->m_hWnd : view_->m_hWnd;
  CClientDC dc(view_.get());
  // The command the menu sent the main window; 0 for none.
  auto clickAt = [&](const char* name, uint16_t row) -> UINT {
    int16_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(0, view_->GetRenderer()->GetFieldRect(F(name), row, &dc, x, y, w, h)) << name;
    view_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x + w / 2, y + h / 2));
    MSG msg;
    return ::PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE) ? LOWORD(msg.wParam) : 0;
  };
  AfxTestHook::QueuePopupMenu(kCmdInsertRow);
  EXPECT_EQ(UINT(kCmdInsertRow), clickAt("OTHAMT", 2));
  EXPECT_EQ(Position(), std::make_pair(F("OTHAMT"), uint16_t(2))) << "the click opened the row";
  Command(kCmdInsertRow);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Office supplies|12,400", "|", "Insurance|18,600"}));
  AfxTestHook::QueuePopupMenu(kCmdInsertRow);
  EXPECT_EQ(0u, clickAt("OTHTOTAL", 0)) << "the field menu has no Insert row";
  EXPECT_EQ(Position(), std::make_pair(F("OTHTOTAL"), uint16_t(0)));
  FieldCellFactory* factory = view_->GetFactory();
  EXPECT_EQ(UINT(kMenuFieldCell), factory->GetContextMenuId(Cell()));
  EXPECT_EQ(UINT(kMenuFieldCell), factory->GetContextMenuId(nullptr));
  Go("OTHDESC", 1);
  EXPECT_EQ(UINT(kMenuTableRow), factory->GetContextMenuId(Cell()));
}

TEST_F(TableFieldTest, AFullTableTakesNoInsertedRow) {
  for (uint16_t r = 1; r <= 10; ++r) SetRow(r, "Row", "100");
  Grid()->Reindex();
  Go("OTHDESC", 3);
  EXPECT_FALSE(Enabled(kCmdInsertRow));
  TableSource* source = Table()->GetSource();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->TableAction(3), kStatusTableFull);
  EXPECT_EQ(source->RowAction(0), kStatusNoRow);
  EXPECT_EQ(instance_->UsedRows(source->Key()), 10) << "nothing moved";
}

}  // namespace
