/*
 * Turns the focus, key, mouse, scroll and activation messages of a form view into moves and
 * commits of its field grid. Initialize builds the cell factory and the grid; if that fails, grid_
 * stays null, which the handlers allow for. Moves to another field pass through GoToField, which
 * updates field_ and sub_, the view's current position. During a mouse press the open cell runs
 * ahead of that position until the button is released. Keys that the editors do not use arrive as
 * messages and share OnKeyDown with the view's own keys.
 */
#include "fields/FieldGridWindow.h"

#include "app/AppBase.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "fields/FieldCell.h"
#include "fields/FieldDetailCommand.h"
#include "fields/FieldGrid.h"
#include "fields/FieldTable.h"
#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/Menu.h"
#include "framework/ResourceIds.h"
#include "kit/ShellHost.h"
#include "render/PageRenderer.h"

IMPLEMENT_DYNAMIC(FieldGridWindow, FieldEditWindow)

BEGIN_MESSAGE_MAP(FieldGridWindow, FieldEditWindow)
  ON_MESSAGE(kMsgEditorKey, OnEditorKey)
  ON_MESSAGE(kMsgFormInstanceDone, OnFormUpdated)
  ON_MESSAGE(kMsgViewActivate, OnViewActivate)
  ON_MESSAGE(kMsgViewGoTo, OnViewGoTo)
  ON_MESSAGE(kMsgHideCells, OnHideCells)
  ON_MESSAGE(WM_KEYDOWN, OnKeyDownMsg)
  ON_WM_SETFOCUS()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Set in OnActivateWindow. Deactivation and the destructor clear it when it names the view
// concerned, so it does not outlive the window.
FieldGridWindow* g_activeView = nullptr;

}  // namespace

FieldGridWindow* FieldGridWindow::GetActiveFieldWindow() { return g_activeView; }

FieldGridWindow::FieldGridWindow(StatusCode* status, DocumentObject* document, FormInstance* instance,
                                 int32_t viewId, const FieldEditOptions& options)
    : FieldEditWindow(status, document, instance, options), viewId_(viewId) {}

FieldGridWindow::~FieldGridWindow() {
  if (g_activeView == this) g_activeView = nullptr;
  handlers_.Remove(nullptr);
  delete grid_;
  grid_ = nullptr;
  delete factory_;
  factory_ = nullptr;
}

FieldCellFactory* FieldGridWindow::CreateFieldCellFactory() { return new FieldCellFactory(this); }

// Opens the position stored in the form instance, dropping it when the definition or the page does
// not have the field. Without one, a view outside a dialog opens its first field; a view in a
// dialog leaves that to OnSetFocus, which asks the owner window from which end to start. When
// Attach fails the grid is deleted, but the factory stays until the destructor.
StatusCode FieldGridWindow::Initialize(UINT type, int cx, int cy) {
  StatusCode st = FieldEditWindow::Initialize(type, cx, cy);
  FormInstance* instance = GetFormInstance();
  if (instance == nullptr) return st;
  uint16_t field = 0, sub = 0;
  if (instance->GetPosition(field, sub) != 0) field = sub = 0;
  if (field != 0 && instance->GetDefinition() != nullptr) {
    const FieldEntry* e = instance->GetDefinition()->Entry(field);
    if (e == nullptr || e->part2) field = sub = 0;
  }
  factory_ = CreateFieldCellFactory();
  if (factory_ == nullptr) return st;
  grid_ = new FieldGrid(factory_, GetRenderer());
  StatusCode attached = grid_->Attach(this);
  if (attached != 0) {
    delete grid_;
    grid_ = nullptr;
    return st != 0 ? st : attached;
  }
  // A field that is not on the page counts as no position.
  FieldLocation place;
  if (field != 0 && grid_->GetNavigator().Find(field, sub, place) != 0) field = sub = 0;
  if (field == 0 && !IsInDialog()) FirstField(field, sub, 0);
  if (field != 0) GoToField(field, sub, 1, 0);
  return st;
}

// With keep set the cell opens but field_ and sub_ stay, which is how a mouse press tries a field
// before the release settles it. MoveTo can refuse without a status when input does not validate;
// that becomes 4, so 0 means the position was reached.
StatusCode FieldGridWindow::GoToField(uint16_t field, uint16_t sub, int scroll, int keep) {
  if (grid_ == nullptr) return 4;
  StatusCode st = 0;
  if (grid_->MoveTo(&st, field, sub, 0, 1) == 0) return st != 0 ? st : 4;
  if (field != 0 || sub != 0) {
    if (scroll) {
      ScrollFieldIntoView(field, sub, fieldMargins_, 0);
      grid_->Relayout();
    }
    // The cell counts as active when the focus is in the view or nowhere. With the focus in
    // another window SetActive(0) runs instead, which hides the cell under the grid's default
    // setting.
    grid_->SetActive(::GetFocus() == m_hWnd || ::IsChild(m_hWnd, ::GetFocus()) || ::GetFocus() == nullptr ? 1 : 0);
  }
  // Has to come before field_ changes, since the check compares the field being left.
  if (field_ != 0 || field != 0) CheckMarkedField();
  if (!keep) {
    field_ = field;
    sub_ = sub;
  }
  return 0;
}

void FieldGridWindow::CheckMarkedField() {
  FormInstance* instance = GetFormInstance();
  // 0xFFFF stands for not looked up yet. The result is kept, with 0 meaning no marked field, so
  // the definition is asked once.
  if (markedField_ == 0xFFFF) {
    markedField_ = 0;
    const FormShape* shape = instance != nullptr ? instance->GetDefinition() : nullptr;
    if (shape != nullptr && shape->MaxCopies() != 1) markedField_ = shape->LabelField();
  }
  // Only when a marked field exists and is the one being left.
  if (markedField_ != 0 && field_ == markedField_) {
    GetShellHost().PostBroadcast(kMsgMarkedLeft, 0, 0);
    GetShellHost().PostCommand(kCmdMarkedLeft, 0, 0);
  }
}

// entryMode_ has to change between the two MoveTo calls: the first closes the cell, and the second
// reads the mode to choose the cell type, 1 for mode 0, 2 for mode 1 and the looked-up type
// otherwise. The position is read beforehand because closing the cell clears it.
StatusCode FieldGridWindow::SetEntryMode(int32_t mode) {
  if (grid_ == nullptr || mode == entryMode_ || grid_->GetActiveCell() == nullptr) {
    entryMode_ = mode;
    return 0;
  }
  uint16_t field = 0, sub = 0;
  grid_->GetActivePosition(field, sub);
  // Input that does not validate stays: the mode is kept and the warning shown.
  if (grid_->CommitActive(1) == 0) return 4;
  StatusCode st = 0;
  grid_->MoveTo(&st, 0, 0, 0, 0);
  entryMode_ = mode;
  grid_->MoveTo(&st, field, sub, 0, 1);
  return st;
}

StatusCode FieldGridWindow::FirstField(uint16_t& field, uint16_t& sub, int backwards) {
  if (grid_ == nullptr) return 4;
  return grid_->FirstOrLastField(field, sub, backwards != 0);
}

StatusCode FieldGridWindow::NextTabField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                         int backwards, int* found, int* wrapped) {
  if (grid_ == nullptr) return 4;
  bool f = false, w = false;
  StatusCode st = grid_->FindNextField(field, field != 0 ? sub : 0, outField, outSub, f, w, backwards != 0, 0);
  if (found != nullptr) *found = f ? 1 : 0;
  if (wrapped != nullptr) *wrapped = w ? 1 : 0;
  return st;
}

StatusCode FieldGridWindow::NextEnterField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub) {
  return NextTabField(outField, outSub, field, sub, 0, nullptr, nullptr);
}

// The outputs start as the given position, and the grid leaves them alone when nothing lies that
// way, so at the edge of the page the caller gets its own position back. NextVerticalField works
// the same way.
StatusCode FieldGridWindow::NextHorizontalField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                                int leftwards) {
  if (grid_ == nullptr) return 4;
  outField = field;
  outSub = sub;
  bool found = false;
  return grid_->FindFieldInDirection(leftwards ? kDirLeft : kDirRight, field, sub, outField, outSub, found);
}

StatusCode FieldGridWindow::NextVerticalField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                              int upwards) {
  if (grid_ == nullptr) return 4;
  outField = field;
  outSub = sub;
  bool found = false;
  return grid_->FindFieldInDirection(upwards ? kDirUp : kDirDown, field, sub, outField, outSub, found);
}

CWnd* FieldGridWindow::GetOwnerWindow() {
  if (IsInDialog()) {
    for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent()) {
      if (DYNAMIC_DOWNCAST(CDialog, w) != nullptr) return w;
    }
  }
  return GetParent();
}

// Returns 1 when the view used the key and 0 when the sender should handle it itself. For Tab,
// Enter and the arrows the open cell is committed before the next field is searched, and a refused
// commit returns 0 with the cell still open.
int FieldGridWindow::OnKeyDown(UINT key) {
  if (grid_ == nullptr) return 0;
  const bool alt = KeyDown(VK_MENU), ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
  CWnd* owner = GetOwnerWindow();
  uint16_t field = 0, sub = 0;
  StatusCode st = 0;
  int handled = 0;
  switch (key) {
    case VK_TAB: {
      if (alt || ctrl) return 0;
      handled = 1;
      if (field_ == 0) {
        st = FirstField(field, sub, shift ? 1 : 0);
      } else if (grid_->CommitActive(1)) {
        int found = 0, wrapped = 0;
        st = NextTabField(field, sub, field_, sub_, shift ? 1 : 0, &found, &wrapped);
        // The owner is asked when Tab would go round the end. A non-zero answer means it has taken
        // the Tab over, so the view stays where it is: from the last stop, the move to the first
        // one is dropped.
        if (found && wrapped && owner != nullptr && owner->SendMessage(kMsgTabPastEnd, shift ? 1 : 0, 0) != 0) {
          return 0;
        }
      } else {
        return 0;
      }
      break;
    }
    case VK_RETURN:
      handled = 1;
      if (field_ == 0) {
        st = FirstField(field, sub, 0);
      } else if (grid_->CommitActive(1)) {
        st = NextEnterField(field, sub, field_, sub_);
      } else {
        return 0;
      }
      break;
    case VK_ESCAPE:
      if (alt || ctrl || shift || owner == nullptr) return 0;
      // Posted, not sent, so the owner acts after this handler has returned and may close the view
      // then.
      if (IsInDialog()) owner->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
      owner->PostMessage(kMsgViewEscape, 0, 0);
      return 1;
    case VK_PRIOR:
    case VK_NEXT:
      return HandleOtherKey(key);
    case VK_HOME:
    case VK_END:
      // Plain Home and End belong to the editor's caret while a field is current; with Ctrl, or
      // with no field, they go to the first and last stop.
      if (!ctrl && field_ != 0) return 0;
      if (!grid_->CommitActive(1)) return 0;
      handled = 1;
      st = grid_->FirstOrLastField(field, sub, key == VK_END);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (grid_->HasChanges()) return 0;
      handled = 1;
      if (field_ == 0) {
        st = FirstField(field, sub, key == VK_LEFT ? 1 : 0);
      } else if (grid_->CommitActive(1)) {
        st = NextHorizontalField(field, sub, field_, sub_, key == VK_LEFT ? 1 : 0);
      } else {
        return 0;
      }
      break;
    case VK_UP:
    case VK_DOWN:
      handled = 1;
      if (field_ == 0) {
        st = FirstField(field, sub, key == VK_DOWN ? 1 : 0);
      } else if (grid_->CommitActive(1)) {
        st = NextVerticalField(field, sub, field_, sub_, key == VK_UP ? 1 : 0);
      } else {
        return 0;
      }
      break;
    default:
      return HandleOtherKey(key);
  }
  if (st != 0) return 0;
  if (handled && field != 0 && (field != field_ || sub != sub_)) {
    if (GoToField(field, sub, 1, 0) != 0) return 0;
  }
  return handled;
}

int FieldGridWindow::HandleOtherKey(UINT key) {
  if ((key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT) && grid_ != nullptr &&
      grid_->HasChanges()) {
    return 0;
  }
  const int used = HandleNavigationKey(key);
  if (used && grid_ != nullptr) grid_->Relayout();
  return used;
}

uint16_t FieldGridWindow::CanTakeValue() {
  FieldCell* cell = grid_ != nullptr ? grid_->GetActiveCell() : nullptr;
  if (cell == nullptr || cell->GetType() != kCellEdit || !cell->IsShown()) return 0;
  FieldType3Cell* typed = dynamic_cast<FieldType3Cell*>(cell);
  return typed != nullptr && typed->Editor().GetSafeHwnd() != nullptr ? 1 : 0;
}

StatusCode FieldGridWindow::TakeValue(const char* text) {
  if (!CanTakeValue() || text == nullptr) return 4;
  FieldType3Cell* typed = static_cast<FieldType3Cell*>(grid_->GetActiveCell());
  typed->Editor().SetWindowText(text);
  // SetWindowText leaves an edit control unmodified, and CommitActive passes over a cell without
  // changes, so the flag is set by hand.
  typed->Editor().SetModify(TRUE);
  return grid_->CommitActive(1) ? StatusCode{0} : StatusCode{4};
}

StatusCode FieldGridWindow::CommitEdit() {
  if (grid_ == nullptr) return 0;
  return grid_->CommitActive(1) ? StatusCode{0} : StatusCode{4};
}

LRESULT FieldGridWindow::OnEditorKey(WPARAM wParam, LPARAM) { return OnKeyDown(static_cast<UINT>(wParam)); }

LRESULT FieldGridWindow::OnKeyDownMsg(WPARAM wParam, LPARAM) {
  if (OnKeyDown(static_cast<UINT>(wParam))) return 0;
  return Default();
}

// Activation and the first move are posted, so they run after the focus change is complete. The
// IsHiding test ignores focus that comes back because the grid is hiding its own cell. In a dialog
// with no current field the owner is told which window lost the focus, and a non-zero answer
// starts at the last field.
void FieldGridWindow::OnSetFocus(CWnd* pOldWnd) {
  Default();
  if (grid_ == nullptr || grid_->IsHiding()) return;
  if (!IsInDialog() || field_ != 0) {
    PostMessage(kMsgViewActivate, 0, 0);
    return;
  }
  CWnd* owner = GetOwnerWindow();
  const LRESULT back = owner != nullptr ? owner->SendMessage(kMsgFocusEntering,
                                                             reinterpret_cast<WPARAM>(pOldWnd != nullptr ? pOldWnd->m_hWnd : nullptr), 0)
                                        : 0;
  uint16_t field = 0, sub = 0;
  if (FirstField(field, sub, back != 0 ? 1 : 0) == 0 && field != 0) PostMessage(kMsgViewGoTo, field, sub);
}

LRESULT FieldGridWindow::OnViewActivate(WPARAM, LPARAM) {
  if (grid_ != nullptr) grid_->SetActive(1);
  return 0;
}

LRESULT FieldGridWindow::OnViewGoTo(WPARAM wParam, LPARAM lParam) {
  if (grid_ == nullptr) return 0;
  return GoToField(static_cast<uint16_t>(wParam), static_cast<uint16_t>(lParam), 1, 0) == 0 ? 1 : 0;
}

// Opens the field under the mouse without scrolling, so the page stays still during the press, and
// without making it current. Away from the fields the pressed position becomes 0.
void FieldGridWindow::PressAt(int x, int y) {
  pressedField_ = pressedSub_ = 0;
  uint16_t field = 0, sub = 0;
  if (HitTest(field, sub, x, y) != 0) field = sub = 0;
  pressedField_ = field;
  pressedSub_ = sub;
  if (field != 0) GoToField(field, sub, 0, 1);
}

void FieldGridWindow::OnLButtonDown(UINT, CPoint point) {
  RECT client;
  GetClientRect(&client);
  if (!::PtInRect(&client, point)) {
    Default();
    return;
  }
  // The capture brings later moves and the release here even when the mouse has left the window.
  SetCapture();
  if (promoteOnAction_ && entryMode_ != 2) SetEntryMode(2);
  PressAt(point.x, point.y);
}

void FieldGridWindow::OnMouseMove(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  if (::PtInRect(&client, point)) {
    uint16_t field = 0, sub = 0;
    if (HitTest(field, sub, point.x, point.y) == 0 && (field != pressedField_ || sub != pressedSub_)) {
      PressAt(point.x, point.y);
    }
    return;
  }
  if (point.y < client.top) {
    Scroll(1, SB_LINEUP, 0);
  } else if (point.y >= client.bottom) {
    Scroll(1, SB_LINEDOWN, 0);
  } else if (point.x < client.left) {
    Scroll(0, SB_LINEUP, 0);
  } else {
    Scroll(0, SB_LINEDOWN, 0);
  }
  if (grid_ != nullptr) grid_->Relayout();
}

// Settles the press. With field 12 current, a press on 20 opens its cell; releasing over 20 makes
// 20 current, while releasing where there is no field goes back to 12. Releasing over some other
// field takes that one unless returnToPosition_ is set.
void FieldGridWindow::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd) return;
  uint16_t field = 0, sub = 0;
  const bool hit = HitTest(field, sub, point.x, point.y) == 0;
  uint16_t targetField = field_, targetSub = sub_;
  if (pressedField_ != 0 && hit && field == pressedField_ && sub == pressedSub_) {
    targetField = field;
    targetSub = sub;
  } else if (!returnToPosition_ && hit) {
    targetField = field;
    targetSub = sub;
  }
  const bool reached = GoToField(targetField, targetSub, 0, 0) == 0;
  pressedField_ = pressedSub_ = 0;
  // A click on a check cell ticks it.
  RECT editor;
  if (reached && grid_ != nullptr && grid_->GetActiveType() == kCellCheck && grid_->GetEditorRect(&editor)) {
    POINT screen = point;
    ClientToScreen(&screen);
    if (::PtInRect(&editor, screen)) grid_->ToggleActive();
  }
  // The press made the cell's editor under the mouse: the second click of
  // a double click would reach the editor, so the view takes it here.
  WaitForDoubleClick();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// Runs a message loop of its own for up to the system's double-click time. Mouse move and button
// messages are swallowed; the next left release ends the second click and is turned into a
// WM_LBUTTONDBLCLK for this view. Returns 1 in that case, otherwise 0.
int FieldGridWindow::WaitForDoubleClick() {
  const DWORD span = ::GetDoubleClickTime();
  // Unsigned subtraction keeps the elapsed time right when the counter wraps: from 0xFFFFFFF0 to
  // 0x10 is 32 ms.
  const DWORD start = AfxGetTickCount(), realStart = ::GetTickCount();
  // The real clock bounds the wait too, so a stopped test clock cannot hold it.
  while (AfxGetTickCount() - start < span && ::GetTickCount() - realStart < span) {
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    // PeekMessage has removed the quit message, so it is posted again for the outer loop to see.
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return 0;
    }
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
      if (msg.message != WM_LBUTTONUP) continue;
      // Cast through short because captured coordinates can be negative: a low word of 0xFFFB is
      // -5, not 65531.
      POINT p = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      if (msg.hwnd != nullptr && msg.hwnd != m_hWnd) ::MapWindowPoints(msg.hwnd, m_hWnd, &p, 1);
      PostMessage(WM_LBUTTONDBLCLK, msg.wParam, MAKELPARAM(p.x, p.y));
      return 1;
    }
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}

// Off the fields the page's own menu comes up. On a field the view goes there first, which commits
// the old cell, so a refusal means no menu.
void FieldGridWindow::OnRButtonDown(UINT, CPoint point) {
  if (promoteOnAction_ && entryMode_ != 2) SetEntryMode(2);
  uint16_t field = 0, sub = 0;
  POINT screen = point;
  ClientToScreen(&screen);
  if (HitTest(field, sub, point.x, point.y) != 0) {
    const UINT id = GetContextMenuId();
    HMENU handle = id != 0 ? ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)) : nullptr;
    if (handle == nullptr) return;
    CMenu menu;
    menu.Attach(handle);
    CWnd* main = AfxGetMainWnd();
    if (CMenu* popup = menu.GetSubMenu(0))
      popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, main != nullptr ? main : this);
    menu.DestroyMenu();
    return;
  }
  if (GoToField(field, sub, 1, 0) == 0 && grid_ != nullptr) grid_->ShowContextMenu(screen.x, screen.y);
}

// Acts only on the current field. If the first click could not leave the old cell, field_ is still
// the old one and the double click does nothing.
void FieldGridWindow::OnLButtonDblClk(UINT, CPoint point) {
  uint16_t field = 0, sub = 0;
  if (grid_ == nullptr || HitTest(field, sub, point.x, point.y) != 0) return;
  if (field == field_ && sub == sub_) grid_->DoubleClickActive();
}

void FieldGridWindow::OnSize(UINT nType, int cx, int cy) {
  FieldEditWindow::OnSize(nType, cx, cy);
  if (grid_ != nullptr && cx > 0 && cy > 0) grid_->Relayout();
}

void FieldGridWindow::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  FieldEditWindow::OnHScroll(nSBCode, nPos, pScrollBar);
  if (grid_ != nullptr) grid_->Relayout();
}

void FieldGridWindow::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  TableFieldCell* table = grid_ != nullptr ? grid_->GetTableField() : nullptr;
  // The table's scroll bar reports to this window too, and the handles tell it from the page's own
  // bar.
  if (table != nullptr && pScrollBar != nullptr && table->GetScrollBar() != nullptr &&
      pScrollBar->GetSafeHwnd() == table->GetScrollBar()->GetSafeHwnd()) {
    table->OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  FieldEditWindow::OnVScroll(nSBCode, nPos, pScrollBar);
  if (grid_ != nullptr) grid_->Relayout();
}

LRESULT FieldGridWindow::OnFormUpdated(WPARAM, LPARAM lParam) {
  auto* instance = reinterpret_cast<FormInstance*>(lParam);
  if (instance == nullptr || instance->GetDocument() == nullptr ||
      instance->GetDocument()->GetFormLibrary() != GetFormLibrary()) {
    return 0;
  }
  // A copy's label, or its parent's, may have changed with the form work.
  ApplyTitle();
  if (instance != GetFormInstance()) return 0;
  if (grid_ != nullptr) grid_->Refresh();
  if (GetShareMode() == 0) return 0;
  // The page around the open cell shows the new values.
  Invalidate(FALSE);
  UpdateWindow();
  return 1;
}

StatusCode FieldGridWindow::DrawPage(const RECT& rect, CDC* dc, int whole) {
  StatusCode st = FieldEditWindow::DrawPage(rect, dc, whole);
  TableFieldCell* table = grid_ != nullptr ? grid_->GetTableField() : nullptr;
  if (table != nullptr && dc != nullptr) table->Paint(dc);
  return st;
}

CommandBarSet* FieldGridWindow::OnActivateWindow(int16_t active) {
  CommandBarSet* result = FieldEditWindow::OnActivateWindow(active);
  TableFieldCell* table = grid_ != nullptr ? grid_->GetTableField() : nullptr;
  // An activation arriving while the user types leaves the input and its
  // caret alone.
  if (grid_ != nullptr && (!active || !grid_->HasChanges() || !grid_->GetActiveCell()->IsShown()))
    grid_->SetActive(active ? 1 : 0);
  if (!active) {
    if (g_activeView == this) g_activeView = nullptr;
    return result;
  }
  if (table != nullptr) table->SetInactive(0);
  // Set before the broadcast, because OnHideCells spares the view named here when wParam is 0. A
  // view of form kind 8 sends no broadcast.
  g_activeView = this;
  FormInstance* instance = GetFormInstance();
  if (instance == nullptr || instance->GetFormKind() != 8) {
    if (AppBase* app = AppBase::Instance()) app->BroadcastMessage(kMsgHideCells, 0, 0);
  }
  return result;
}

// A non-zero wParam hides the cell in the active view as well. Nothing is committed here: the cell
// stays the grid's active one, and SetActive(1) shows it again.
LRESULT FieldGridWindow::OnHideCells(WPARAM wParam, LPARAM) {
  if (g_activeView == this && wParam == 0) return 0;
  FieldCell* cell = grid_ != nullptr ? grid_->GetActiveCell() : nullptr;
  if (cell != nullptr && cell->IsShown()) {
    grid_->ShowActive(0);
    if (TableFieldCell* table = grid_->GetTableField()) table->SetInactive(1);
  }
  return 0;
}

// Commands go to the registered handlers, then to the open editor for the edit commands and the
// estimate mark, then to the detail commands, then to the grid, and to the base view last. An edit
// command that the editor does not take carries on down this path.
BOOL FieldGridWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (handlers_.RouteCommand(nID, nCode, pExtra, pHandlerInfo) != 0) return TRUE;
  // The edit commands and the estimate mark belong to the open cell's editor.
  if ((nID == ID_EDIT_CUT || nID == ID_EDIT_COPY || nID == ID_EDIT_PASTE || nID == kCmdValueFlag) && grid_ != nullptr) {
    FieldCell* cell = grid_->GetActiveCell();
    CWnd* editor = cell != nullptr && cell->IsShown() ? cell->GetFocusWindow() : nullptr;
    if (editor != nullptr && editor->GetSafeHwnd() != nullptr && editor->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
      return TRUE;
  }
  // The line's detail: its statement or schedule.
  if ((nID == kCmdDetail || nID == kCmdLineDetail) && grid_ != nullptr) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      if (pExtra != nullptr) static_cast<CCmdUI*>(pExtra)->Enable(field_ != 0);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // With pHandlerInfo set the framework is asking whether a handler exists, so the answer is
      // TRUE but nothing runs.
      if (pHandlerInfo == nullptr) {
        FieldDetailCommand command(this);
        command.Run();
      }
      return TRUE;
    }
  }
  if (grid_ != nullptr && grid_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FieldEditWindow::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
