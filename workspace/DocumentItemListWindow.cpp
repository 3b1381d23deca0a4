/*
 * Shows the item table as a list box whose rows hold a table position, not text; DrawRow reads the
 * record from the table again at each paint. Table notices enter through the On... methods:
 * inserts and removals rebuild every row through Follow, while a selection change moves the list's
 * selection and may start a two-row fade. That fade lives in animStep_, animOld_ and animNew_,
 * which OnTimer advances and RowBack turns into colours. The last two are row indices, so the fade
 * has to end before rows are renumbered.
 */
#include "workspace/DocumentItemListWindow.h"

#include <string>

#include "kit/ElementWindow.h"
#include "render/NodePainter.h"
#include "workspace/ItemActions.h"
#include "workspace/ItemListRows.h"

IMPLEMENT_DYNAMIC(DocumentItemListWindow, OwnerDrawList)

BEGIN_MESSAGE_MAP(DocumentItemListWindow, OwnerDrawList)
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// Equal to kHighlight[0], so the new row's last fade step and its final lit colour match and the
// fade ends without a jump.
const COLORREF kSelectedBack = RGB(57, 148, 156);
// Highlight steps 0 to 3: the selected colour fading to white.
const COLORREF kHighlight[4] = {RGB(57, 148, 156), RGB(115, 123, 140), RGB(165, 181, 222), RGB(255, 255, 255)};

// Level 0 stays black even on the selected colour; deeper rows turn white there. Unselected,
// levels 2 and up share one grey.
COLORREF TextColour(uint16_t level, bool selected) {
  if (selected) return level == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255);
  if (level == 0) return RGB(0, 0, 0);
  return level == 1 ? RGB(44, 44, 32) : RGB(87, 87, 85);
}

}  // namespace

// Neither pointer is owned, so the table and the names must outlive the window. A null table gives
// an empty list.
DocumentItemListWindow::DocumentItemListWindow(DocumentItemTable* table, const NameTable* names)
    : OwnerDrawList(0, 0, nullptr, 0, 18), table_(table), names_(names) {}

DocumentItemListWindow::~DocumentItemListWindow() = default;

// Fixed owner drawing gives all rows one height, which ScrollIntoView relies on when it passes
// RowHeight(). Without integral height the list keeps the exact rectangle and may show part of a
// row at the bottom.
BOOL DocumentItemListWindow::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return OwnerDrawList::Create(style | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, rect, parent, id);
}

int DocumentItemListWindow::SetupStyles(HMODULE library) {
  enum : uint16_t { kMarksBitmap = 602, kMarksStyle = 1515 };
  enum : uint32_t { kBulletCell = 5 };
  marks_ = BitmapKey(kMarksBitmap, library, kMarksStyle, library);
  RECT cell;
  if (!marks_.GetCellRect(kBulletCell, &cell, 1)) {
    // A zero size makes DrawRow paint a plain square as bullet and skip the icons; the indent and
    // row height stay as they were.
    markSize_ = {0, 0};
    return 0;
  }
  markSize_ = {cell.right - cell.left, cell.bottom - cell.top};
  if (markSize_.cy > RowHeight()) SetRowHeight(markSize_.cy);
  indent_ = markSize_.cx;
  return 1;
}

uint32_t DocumentItemListWindow::IconCell(uint16_t kind) {
  if (kind == 0) return 5;
  return kind <= 4 ? kind : 3;
}

void DocumentItemListWindow::DrawMark(HDC dc, uint32_t cell, int x, int y, const RECT& clip) {
  RECT source;
  if (marks_.IsClear() || !marks_.GetCellRect(cell, &source, 1)) return;
  RECT dest = {x, y, x + source.right - source.left, y + source.bottom - source.top};
  WindowPainter painter(nullptr, dc);
  painter.SetClip(clip);
  painter.DrawBitmapTransparent(dest, source, marks_, kElementKeyColour);
}

// Compares low words, so a row with a non-zero high word is still found by its position.
int DocumentItemListWindow::FindRow(uint16_t position) {
  if (m_hWnd == nullptr) return -1;
  return FindItemRow(GetCount(), position, [this](int i) { return static_cast<uint16_t>(GetItemData(i) & 0xFFFF); });
}

uint16_t DocumentItemListWindow::GetSelectedData() {
  int row = m_hWnd != nullptr ? GetCurSel() : LB_ERR;
  return row == LB_ERR ? uint16_t(kItemNone) : static_cast<uint16_t>(GetItemData(row) & 0xFFFF);
}

int DocumentItemListWindow::IsSpecialRow(int row) { return (GetItemData(row) >> 16) != 0 ? 1 : 0; }

StatusCode DocumentItemListWindow::InsertRow(int row, uint16_t position, uint16_t high) {
  // Position 7 with high word 1 packs to 0x00010007. The cast comes before the shift so that the
  // shift is done unsigned.
  DWORD data = DWORD(high) << 16 | position;
  return AddLine("", data, row) < 0 ? kStatusNoMemory : 0;
}

StatusCode DocumentItemListWindow::DeleteRow(int row) { return DeleteString(row) == LB_ERR ? kStatusItemTable : 0; }

int DocumentItemListWindow::ScrollIntoView(int row) {
  CRect client;
  GetClientRect(&client);
  int top = GetTopIndex();
  // A negative result means that the row needs no scrolling.
  int newTop = ItemRowScrollTop(row, top, client.Height(), RowHeight());
  if (newTop < 0) return 0;
  SetTopIndex(newTop);
  // The list box can limit the top row near the end of the list, so the result comes from reading
  // it back.
  return GetTopIndex() != top ? 1 : 0;
}

StatusCode DocumentItemListWindow::Rebuild(int redraw) {
  // Must come before ResetContent, which would leave the fade's row indices pointing at other
  // rows.
  EndAnimation();
  SetRedraw(FALSE);
  ResetContent();
  StatusCode status = 0;
  uint16_t count = table_ != nullptr ? table_->GetCount() : 0;
  // Stops at the first failure and leaves the rows added so far in the list.
  for (uint16_t p = 0; p < count && status == 0; ++p) status = InsertRow(-1, p, 0);
  SetRedraw(TRUE);
  if (redraw) Invalidate();
  return status;
}

StatusCode DocumentItemListWindow::OnRowChanged(uint16_t position) {
  int row = FindRow(position);
  if (row < 0) return kStatusItemTable;
  CRect r;
  GetItemRect(row, &r);
  InvalidateRect(&r, TRUE);
  return 0;
}

void DocumentItemListWindow::InvalidateRow(int row) {
  if (row < 0 || m_hWnd == nullptr) return;
  CRect r;
  if (GetItemRect(row, &r) != LB_ERR) InvalidateRect(&r, TRUE);
}

// Moves the list to the table's new position and starts the fade. Ending the previous fade first
// returns its two rows to their final colours before the indices are reused.
StatusCode DocumentItemListWindow::OnSelectionChanged(uint16_t now, uint16_t old) {
  EndAnimation();
  int row = FindRow(now);
  if (row < 0) return kStatusItemTable;
  int scrolled = ScrollIntoView(row);
  UpdateWindow();
  bool already = GetCurSel() == row;
  if (!already) {
    // SetCurSel may scroll and paint by itself; with redraw off and the top row put back, the
    // change shows through the fade instead.
    SetRedraw(FALSE);
    int top = GetTopIndex();
    SetCurSel(row);
    SetTopIndex(top);
    SetRedraw(TRUE);
  }
  int oldRow = old != kItemNone ? FindRow(old) : -1;
  CRect client, r;
  GetClientRect(&client);
  bool oldVisible = false;
  // A partly visible row counts: in a client area from 0 to 100, a row from 90 to 108 is visible
  // and one from 100 to 118 is not.
  if (oldRow >= 0 && GetItemRect(oldRow, &r) != LB_ERR) oldVisible = r.bottom > client.top && r.top < client.bottom;
  if (GetItemRect(row, &r) == LB_ERR || r.IsRectEmpty()) return 0;
  // The list box may already have selected the row itself, as after a click, so no fade runs.
  if (already) {
    if (oldVisible) InvalidateRow(oldRow);
    UpdateWindow();
    return 0;
  }
  // The old row fades only when it is seen where it was.
  animOld_ = oldVisible && !scrolled ? oldRow : -1;
  animNew_ = row;
  // Without an old row to fade out, the fade starts at step 3 and shows two colours, kHighlight[1]
  // and then kHighlight[0].
  animStep_ = animOld_ >= 0 ? 1 : 3;
  InvalidateRow(animOld_);
  InvalidateRow(animNew_);
  SetTimer(kAnimationTimer, kAnimationMs, nullptr);
  return 0;
}

// The two rows walk kHighlight in opposite directions. Old row: indices 1, 2, 3 at steps 1 to 3,
// then its own colour. New row: white at step 1, then indices 2, 1, 0 at steps 2 to 4.
COLORREF DocumentItemListWindow::RowBack(int row, bool lit) const {
  if (animStep_ > 0) {
    if (row == animOld_ && animStep_ <= 3) return kHighlight[animStep_];
    if (row == animNew_) return animStep_ >= 2 ? kHighlight[4 - animStep_] : RGB(255, 255, 255);
  }
  return lit ? kSelectedBack : RGB(255, 255, 255);
}

void DocumentItemListWindow::OnTimer(UINT_PTR id) {
  if (id != kAnimationTimer) {
    Default();
    return;
  }
  // A timer message already queued can arrive after KillTimer; it must not count an ended fade up
  // again.
  if (animStep_ == 0) {
    KillTimer(kAnimationTimer);
    return;
  }
  if (++animStep_ > 4) {
    EndAnimation();
    return;
  }
  InvalidateRow(animOld_);
  InvalidateRow(animNew_);
}

// The rows are copied and the step cleared before invalidating, so the repaint finds step 0 and
// uses the final colours. With no fade running the call does nothing.
void DocumentItemListWindow::EndAnimation() {
  if (animStep_ == 0) return;
  if (m_hWnd != nullptr) KillTimer(kAnimationTimer);
  int oldRow = animOld_, newRow = animNew_;
  animStep_ = 0;
  animOld_ = animNew_ = -1;
  InvalidateRow(oldRow);
  InvalidateRow(newRow);
}

StatusCode DocumentItemListWindow::Follow(uint16_t selected) {
  StatusCode status = Rebuild(0);
  if (status != 0) return status;
  if (selected != kItemNone) {
    int row = FindRow(selected);
    if (row >= 0) {
      SetCurSel(row);
      ScrollIntoView(row);
    }
  }
  Invalidate();
  return 0;
}

// The range is ignored because an insert shifts the positions stored in later rows: with two rows
// added at position 3, old position 5 becomes 7.
StatusCode DocumentItemListWindow::OnRowsInserted(uint16_t, uint16_t) {
  return Follow(table_ != nullptr ? table_->GetSelectedPosition() : uint16_t(kItemNone));
}

StatusCode DocumentItemListWindow::OnRowsRemoved(uint16_t, uint16_t) {
  return Follow(table_ != nullptr ? table_->GetSelectedPosition() : uint16_t(kItemNone));
}

// The factory gives null for a record type it does not know or when memory runs out; the plain
// source then still supplies a row.
std::unique_ptr<ItemRecordSource> DocumentItemListWindow::MakeRowSource(const uint8_t* record) {
  ItemAction* action = CreateItemActionFor(record, names_);
  if (action != nullptr) return std::unique_ptr<ItemRecordSource>(action);
  return std::make_unique<ItemRecordSource>(record, names_);
}

void DocumentItemListWindow::DrawRow(HDC dc, const RECT& rect, int index, bool selected, bool) {
  StatusCode st = 0;
  uint16_t position = static_cast<uint16_t>(GetItemData(index) & 0xFFFF);
  const uint8_t* record = table_ != nullptr ? table_->GetRecord(st, position) : nullptr;
  if (record == nullptr) return;
  std::unique_ptr<ItemRecordSource> source = MakeRowSource(record);
  bool current = position == table_->GetSelectedPosition();
  // Either the table's or the list's own selection lights the row; the bullet further down follows
  // the table alone.
  bool lit = current || selected;
  HBRUSH back = ::CreateSolidBrush(RowBack(index, lit));
  ::FillRect(dc, &rect, back);
  ::DeleteObject(back);
  uint16_t level = source->Level();
  const char* text = source->RowText();
  if (text == nullptr) text = source->NameOfItem();
  RECT t = rect;
  // One indent unit is left for the bullet and one for the icon: at level 1 with unit 16 the text
  // starts 48 pixels in and the icon 32.
  t.left += (level + 2) * indent_;
  HFONT font = HFONT(SendMessage(WM_GETFONT));
  HGDIOBJ old = ::SelectObject(dc, font != nullptr ? HGDIOBJ(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  if (text != nullptr) {
    std::string shown = EscapeItemText(text);
    // The callback measures with the font selected in dc, so the font has to be selected before
    // this call.
    FitItemText(shown, t.right - t.left, [dc](const std::string& s) {
      RECT m = {0, 0, 0, 0};
      ::DrawTextA(dc, s.c_str(), -1, &m, DT_SINGLELINE | DT_CALCRECT);
      return int(m.right - m.left);
    });
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColour(level, lit));
    ::DrawTextA(dc, shown.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER);
  }
  if (current) {
    if (markSize_.cx > 0) {
      DrawMark(dc, 5, rect.left, rect.top, rect);
    } else {
      // A 6 by 6 square centred in height: in a row from 0 to 18 it spans 6 to 12.
      RECT bullet = {rect.left + 4, rect.top + (rect.bottom - rect.top) / 2 - 3, rect.left + 10,
                     rect.top + (rect.bottom - rect.top) / 2 + 3};
      ::FillRect(dc, &bullet, HBRUSH(::GetStockObject(BLACK_BRUSH)));
    }
  }
  const uint16_t icon = source->IconKind();
  if (icon != kItemNone && markSize_.cx > 0) DrawMark(dc, IconCell(icon), t.left - indent_, rect.top, rect);
  ::SelectObject(dc, old);
}
