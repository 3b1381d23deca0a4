/*
 * Keeps one table's display in step with the open cell. A move of the cell enters through
 * PrepareForField, which records the position, loads source_ when the table changes and lets
 * Activate show the bar and frame and bring the row into the window. The scroll bar enters through
 * OnVScroll, which works out a new top row and open row, commits the cell where it has to move and
 * sends the view to the new position. The insert and delete commands change source_ first and then
 * rebuild through AfterRowsChanged. These paths share hasSource_, field_ and row_, so the position
 * has to be stored before anything that scrolls or moves by it.
 */
#include "fields/FieldTable.h"

#include <algorithm>

#include "document/FormInstance.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "app/AppBase.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "render/PageRenderer.h"
#include "render/ResourceString.h"

IMPLEMENT_DYNAMIC(FieldScrollBar, CScrollBar)

BEGIN_MESSAGE_MAP(TableFieldCell, CCmdTarget)
  ON_COMMAND(kCmdInsertRow, TableCommand)
  ON_UPDATE_COMMAND_UI(kCmdInsertRow, UpdateTableCommand)
  ON_COMMAND(kCmdDeleteRow, RowCommand)
  ON_UPDATE_COMMAND_UI(kCmdDeleteRow, UpdateRowCommand)
END_MESSAGE_MAP()

namespace {

// A string of the program's without its menu ampersand.
CString PlainText(UINT id) {
  ResourceString text;
  text.Load(id);
  CString out;
  // Each ampersand is dropped, doubled ones too: "&Insert row" gives "Insert row". A null text
  // gives an empty string.
  for (const char* p = text.Text(); p != nullptr && *p != '\0'; ++p)
    if (*p != '&') out += *p;
  return out;
}

}  // namespace

StatusCode TableFieldCell::PrepareForField(uint16_t tableKey, uint16_t field, uint16_t sub) {
  const bool inTable = tableKey != 0xFFFF;
  const bool newTable = inTable && (!hasSource_ || source_.Key() != tableKey);
  // The old table is put away while source_ still describes it, because Activate(0, 0) measures
  // the frame to erase from its columns and rows. Another cell of the same table skips both this
  // and the load below.
  if (hasSource_ && (!inTable || newTable)) {
    StatusCode st = Activate(0, 0);
    linked_ = 0;
    if (st != 0) return st;
  }
  // Stored before Activate, which scrolls the table until row_ is in the window.
  field_ = field;
  row_ = sub;
  hasSource_ = inTable ? 1 : 0;
  if (newTable) {
    FieldGridWindow* view = grid_->GetWindow();
    StatusCode st = source_.Load(grid_->GetNavigator().GetInstance(), view != nullptr ? view->GetRenderer() : nullptr,
                                 tableKey);
    if (st != 0) {
      // After a failed load the state is that of a position outside tables: GetSource gives null
      // and the two commands do nothing.
      hasSource_ = 0;
      return st;
    }
    linked_ = 0;
    // Rows count from 1. The search ends at the first row that has an instance of its own, since
    // one is enough to mark the table as linked.
    for (uint16_t row = 1; row <= source_.LastFilledRow() && !linked_; ++row)
      linked_ = source_.RowLinkedInstance(row) != nullptr ? 1 : 0;
  }
  return hasSource_ ? Activate(1, newTable ? 1 : 0) : StatusCode{0};
}

void TableFieldCell::UpdateTableCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(hasSource_ && source_.TableTest()); }

void TableFieldCell::UpdateRowCommand(CCmdUI* pCmdUI) {
  StatusCode st = 0;
  // Row 0 stands for no row. RowTest answers twice, by its result and by the status, and both must
  // agree before the command is enabled.
  pCmdUI->Enable(hasSource_ && row_ != 0 && source_.RowTest(row_, &st) && st == 0);
}

void TableFieldCell::AfterRowsChanged() {
  // The cell is hidden before the grid is indexed again, and the move comes last, when the page
  // and the scroll range already match the new rows. It goes to field_ and row_ as stored; nothing
  // here adjusts them to the inserted or deleted row.
  grid_->ShowActive(0);
  grid_->Reindex();
  Repaint();
  UpdateScrollRange();
  StatusCode st = 0;
  grid_->MoveTo(&st, field_, row_, 1, 1);
}

void TableFieldCell::TableCommand() {
  if (!hasSource_ || !source_.TableTest()) return;
  // The open row's input goes in before the rows move.
  StatusCode st = 0;
  if (FieldCell* cell = grid_->GetActiveCell()) {
    // A refused commit shows either as a zero result or as a nonzero status. Both end the command
    // before source_ is touched.
    if (cell->Commit(&st) == 0 || st != 0) return;
  }
  st = source_.TableAction(row_);
  if (st != 0) {
    AfxShowMessageBox(grid_->GetWindow() != nullptr ? grid_->GetWindow()->m_hWnd : nullptr,
                      PlainText(kTextTableFull), PlainText(kTextInsertRow), MB_OK | MB_ICONINFORMATION);
    return;
  }
  AfterRowsChanged();
}

bool TableFieldCell::ConfirmLinkedRow(uint16_t row) {
  FormInstance* linked = source_.RowLinkedInstance(row);
  // A row without an instance of its own needs no question.
  if (linked == nullptr) return true;
  // Asked and announced whether or not a command module is there to
  // close the form's windows: a view must not keep a deleted instance.
  ResourceString caption;
  caption.Load(12311);
  const int answer = AfxShowMessageBox(grid_->GetWindow() != nullptr ? grid_->GetWindow()->m_hWnd : nullptr,
                                       PlainText(kTextDeleteLinkedRow), caption.Text(), MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return false;
  // Sent before RowCommand deletes the row, so receivers get the pointer while the instance still
  // exists.
  if (AppBase* app = AppBase::Instance()) app->BroadcastMessage(kMsgInstanceClosing, 0, reinterpret_cast<LPARAM>(linked));
  return true;
}

void TableFieldCell::RowCommand() {
  StatusCode st = 0;
  if (!hasSource_ || row_ == 0 || !source_.RowTest(row_, &st) || st != 0) return;
  if (source_.Instance() == nullptr) return;
  if (!ConfirmLinkedRow(row_)) return;
  if (ConfirmRowCommand(row_) == 0) return;
  // The wait cursor appears when at least 26 filled rows follow the deleted one: with 30 filled
  // rows, row 4 gives 26 and shows it, row 5 gives 25 and does not.
  const bool wait = source_.LastFilledRow() - row_ >= 26;
  HCURSOR old = wait ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
  // The open cell's input is dropped with its row.
  grid_->ShowActive(0);
  st = source_.RowAction(row_);
  if (wait) ::SetCursor(old);
  if (st != 0) {
    AfxShowMessageBox(grid_->GetWindow() != nullptr ? grid_->GetWindow()->m_hWnd : nullptr,
                      PlainText(kTextNoRowHere), PlainText(kTextDeleteRow), MB_OK | MB_ICONINFORMATION);
    return;
  }
  AfterRowsChanged();
}

GridTableField::~GridTableField() {
  // As a child window the bar may have gone with its view already; then just the object is left to
  // delete.
  if (bar_ != nullptr && bar_->GetSafeHwnd() != nullptr) bar_->DestroyWindow();
  delete bar_;
}

StatusCode GridTableField::Initialize(FieldGridWindow* view) {
  view_ = view;
  // On failure 3 means there was no object and 4 that its window could not be made. In the second
  // case bar_ stays set without a window, which is why the other methods test the handle as well
  // as the pointer. The bar starts hidden and without size; Activate places and shows it.
  bar_ = new (std::nothrow) FieldScrollBar;
  if (bar_ == nullptr) return 3;
  if (!bar_->Create(WS_CHILD | SBS_VERT, CRect(0, 0, 0, 0), view, 0xFFFE)) return 4;
  return 0;
}

bool GridTableField::BarShown() const { return bar_ != nullptr && bar_->GetSafeHwnd() != nullptr && bar_->IsWindowVisible(); }

StatusCode GridTableField::GetTableRect(RECT& frame, RECT& inner) {
  frame = inner = RECT{0, 0, 0, 0};
  PageRenderer* page = view_ != nullptr ? view_->GetRenderer() : nullptr;
  if (!hasSource_ || page == nullptr || view_->GetSafeHwnd() == nullptr) return 4;
  CClientDC dc(view_);
  const uint16_t top = source_.TopRow();
  // The first and last shown rows are enough to span the table: top row 5 with 10 visible rows
  // measures rows 5 and 14 in each column. Fields the page cannot place are passed over, and if
  // none can be placed the result is 10260.
  const uint16_t last = static_cast<uint16_t>(top + source_.VisibleRows() - 1);
  bool any = false;
  for (uint16_t column : source_.Columns()) {
    for (uint16_t row : {top, last}) {
      int16_t x = 0, y = 0, w = 0, h = 0;
      if (page->GetFieldRect(column, row, &dc, x, y, w, h) != 0) continue;
      RECT r{x, y, x + w, y + h};
      if (!any) inner = r;
      else ::UnionRect(&inner, &inner, &r);
      any = true;
    }
  }
  if (!any) return 10260;
  frame = inner;
  ::InflateRect(&frame, lineW_, lineH_);
  return 0;
}

void GridTableField::PlaceScrollBar(const RECT& inner) {
  if (bar_ == nullptr || bar_->GetSafeHwnd() == nullptr) return;
  // The bar starts where the right frame line ends and is as tall as the frame with its extra
  // bottom pixel. For rows reaching to 300 across and from 50 to 250 down, left is 302, the top is
  // 48 and the height is 205, which ends at 253.
  const int left = inner.right + lineW_;
  const int right = left + ::GetSystemMetrics(SM_CXVSCROLL) + 1;
  bar_->MoveWindow(left, inner.top - lineH_, right - left, inner.bottom + 1 + lineH_ - (inner.top - lineH_), TRUE);
}

StatusCode GridTableField::Relayout() {
  if (!NeedsScrollBar() || bar_ == nullptr || bar_->GetSafeHwnd() == nullptr) return 0;
  RECT frame, inner;
  StatusCode st = GetTableRect(frame, inner);
  if (st != 0) return st;
  PlaceScrollBar(inner);
  return UpdateScrollRange();
}

StatusCode GridTableField::Paint(CDC* dc) {
  if (hasSource_ && source_.HasFrameLines() && !inactive_) return DrawGridLines(dc);
  return 0;
}

StatusCode GridTableField::DrawGridLines(CDC* dc) {
  if (!hasSource_) return 4;
  if (!source_.HasFrameLines() || inactive_ || dc == nullptr) return 0;
  RECT frame, inner;
  StatusCode st = GetTableRect(frame, inner);
  if (st != 0) return st;
  // EraseGridLines and Repaint add the same pixel, so the area they invalidate matches the lines
  // drawn here.
  frame.bottom += 1;
  RECT clip, meet;
  if (::GetClipBox(dc->m_hDC, &clip) != NULLREGION && !::IntersectRect(&meet, &frame, &clip)) return 0;
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  ::PatBlt(dc->m_hDC, frame.left, frame.top, w, lineH_, BLACKNESS);
  ::PatBlt(dc->m_hDC, frame.right - lineW_, frame.top, lineW_, h, BLACKNESS);
  ::PatBlt(dc->m_hDC, frame.left, frame.bottom - lineH_, w, lineH_, BLACKNESS);
  ::PatBlt(dc->m_hDC, frame.left, frame.top, lineW_, h, BLACKNESS);
  return 0;
}

StatusCode GridTableField::EraseGridLines() {
  RECT frame, inner;
  StatusCode st = GetTableRect(frame, inner);
  if (st != 0) return st;
  frame.bottom += 1;
  // The page repaints under the lines; the rows inside are left alone.
  view_->InvalidateRect(&frame, FALSE);
  // Taking the inner rectangle out of the invalid area leaves a ring as wide as the lines.
  // UpdateWindow then paints it at once instead of waiting for the message queue.
  view_->ValidateRect(&inner);
  view_->UpdateWindow();
  return 0;
}

StatusCode GridTableField::Repaint() {
  RECT frame, inner;
  StatusCode st = GetTableRect(frame, inner);
  if (st != 0) return st;
  frame.bottom += 1;
  // Unlike EraseGridLines this keeps the rows in the invalid area, so their contents are painted
  // again together with the frame.
  view_->InvalidateRect(&frame, FALSE);
  view_->UpdateWindow();
  return 0;
}

void GridTableField::SetInactive(uint16_t flag) {
  if (inactive_ == flag) return;
  // Set before the erasing below, which paints at once: Paint leaves the lines out when this flag
  // is set. Outside a table the flag is merely remembered.
  inactive_ = flag;
  if (!hasSource_) return;
  if (flag) {
    if (NeedsScrollBar() && bar_ != nullptr && bar_->GetSafeHwnd() != nullptr) bar_->ShowWindow(SW_HIDE);
    if (source_.HasFrameLines()) EraseGridLines();
    return;
  }
  if (NeedsScrollBar() && bar_ != nullptr && bar_->GetSafeHwnd() != nullptr) {
    bar_->ShowWindow(SW_SHOWNA);
    // There is no SWP_NOZORDER here, so the null window means the top of the order and the bar is
    // raised above its sibling windows without being moved or activated.
    bar_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  if (source_.HasFrameLines()) Repaint();
}

StatusCode GridTableField::Activate(int show, int newTable) {
  if (!hasSource_) return 4;
  const bool needed = NeedsScrollBar();
  const bool haveBar = bar_ != nullptr && bar_->GetSafeHwnd() != nullptr;
  // Hiding leaves source_ and hasSource_ as they are; PrepareForField replaces them afterwards.
  if (!show) {
    if (haveBar && needed) bar_->ShowWindow(SW_HIDE);
    if (source_.HasFrameLines() && !inactive_) EraseGridLines();
    return 0;
  }
  if (newTable) {
    if (haveBar && needed) {
      RECT frame, inner;
      StatusCode st = GetTableRect(frame, inner);
      if (st != 0) return st;
      // Placed and given its range while still hidden, so that it does not appear first at the
      // previous table's position.
      PlaceScrollBar(inner);
      UpdateScrollRange();
      bar_->ShowWindow(SW_SHOWNA);
      bar_->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    if (source_.HasFrameLines()) Repaint();
  }
  if (!needed) return 0;
  if (inactive_) SetInactive(0);
  // At least one row is counted. With 0 the second loop below would run one past row_ and leave
  // the open row above the window.
  const uint16_t v = std::max<uint16_t>(source_.VisibleRows(), 1);
  const uint16_t before = source_.TopRow();
  // The top moves just far enough to show row_. With 5 visible rows and top 3 the window is 3 to
  // 7: row 9 moves the top to 5, row 2 moves it to 2, and row 6 leaves it alone.
  uint16_t top = before;
  while (top > row_ && top > 1) --top;
  while (row_ > top + v - 1) ++top;
  if (top != before) {
    StatusCode st = source_.SetTopRow(top);
    if (st != 0) return st;
    Repaint();
  }
  return UpdateScrollRange();
}

StatusCode GridTableField::UpdateScrollRange() {
  if (!hasSource_ || !NeedsScrollBar() || bar_ == nullptr || bar_->GetSafeHwnd() == nullptr) return 0;
  const uint16_t v = std::max<uint16_t>(source_.VisibleRows(), 1);
  const uint16_t bottom = source_.BottomRow();
  // The bar's position is the top row itself, so the range ends at the last useful top: 30 rows
  // with 10 shown give 1 to 21. A table that fits gives 1 to 1. Drawing is put off to the
  // SetScrollPos call.
  bar_->SetScrollRange(1, std::max<int>(1, bottom - v + 1), FALSE);
  bar_->SetScrollPos(source_.TopRow(), TRUE);
  return 0;
}

void GridTableField::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  if (!hasSource_ || view_ == nullptr) return;
  const int v = std::max<int>(source_.VisibleRows(), 1);
  const int t0 = source_.TopRow();
  const int b = source_.BottomRow();
  // The highest top row, by the same sum as in UpdateScrollRange.
  const int m = v < b ? b - v + 1 : 1;
  int t = t0;
  uint16_t field = field_;
  int r = row_;
  switch (code) {
    case SB_LINEUP:
      // The line codes move the open row, and the window follows when the row would leave it. With
      // rows 5 to 14 shown and row 5 open, one line up opens row 4 and makes it the top. At either
      // end there is just a beep.
      if (r <= 1) {
        AfxMessageBeep(static_cast<UINT>(-1));
      } else {
        --r;
        if (t > r) --t;
      }
      break;
    case SB_LINEDOWN:
      if (r >= b) {
        AfxMessageBeep(static_cast<UINT>(-1));
      } else {
        ++r;
        if (r - t + 1 > v) ++t;
      }
      break;
    case SB_PAGEUP:
      // With 10 rows shown, top 15 and row 17 become 5 and 7. From top 8 and row 12 a full page
      // does not fit, so they become 1 and 2.
      if (t > v) {
        t -= v;
        r -= v;
      } else {
        t = 1;
        r = r > v ? r - v : 1;
      }
      break;
    case SB_PAGEDOWN:
      // With 30 rows and 10 shown, top 15 and row 17 become 21 and 27: the top stops at m, the row
      // at b.
      t = std::min(t + v, m);
      r = std::min(r + v, b);
      break;
    case SB_THUMBPOSITION:
    // Dragging changes the top alone, so the open row may fall outside the window; that is settled
    // below.
    case SB_THUMBTRACK: t = std::max(1, std::min(static_cast<int>(position), m)); break;
    case SB_TOP:
      t = 1;
      r = 1;
      break;
    case SB_BOTTOM:
      t = m;
      r = b;
      break;
    default: return;
  }
  const bool changed = field != field_ || r != row_;
  if (t == t0 && !changed) return;
  const bool wasVisible = row_ >= t0 && row_ <= t0 + v - 1;
  const bool isVisible = r >= t && r <= t + v - 1;
  // The open cell has three possible fates. If its row stays in view it is hidden and shown again
  // at its new place; if the row changes or leaves the view it is committed and the view is sent
  // to another row; if the row was out of view and remains so, the cell is left alone.
  bool mustMove = false;
  FieldCell* cell = grid_->GetActiveCell();
  if (wasVisible && isVisible && !changed) {
    grid_->ShowActive(0);
  } else if ((wasVisible && !isVisible) || changed) {
    if (cell == nullptr) return;
    StatusCode st = 0;
    if (cell->Commit(&st) == 0 || st != 0) return;  // the rows stay where they are
    grid_->ShowActive(0);
    mustMove = true;
  }
  if (source_.SetTopRow(static_cast<uint16_t>(t)) != 0) return;
  if (mustMove) {
    // When a drag pushed the row out, it is brought to the nearer edge. With 10 rows shown, row 3
    // and a new top of 8 give row 8; row 20 and a new top of 5 give row 14.
    if (changed) {
      row_ = static_cast<uint16_t>(r);
    } else {
      // The nearest row still shown.
      row_ = static_cast<uint16_t>(row_ >= t + v - 1 ? t + v - 1 : t);
    }
    row_ = static_cast<uint16_t>(std::min(static_cast<int>(row_), b));
    // The grid's move is told the row is already in the window.
    view_->SendMessage(kMsgViewGoTo, field_, row_);
  } else if (isVisible && cell != nullptr) {
    // The cell takes its new place before it is shown, since its row has moved on the page.
    cell->Relayout();
    grid_->ShowActive(1);
    cell->Select(0);
  }
  Repaint();
  if (bar != nullptr && bar->GetSafeHwnd() != nullptr) bar->SetScrollPos(t, TRUE);
  UpdateScrollRange();
}
