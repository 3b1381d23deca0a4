/*
 * A child window that owns one view and translates window messages into calls on it. SetSession
 * replaces the view, lets a derived class prepare it and lays it out; until then most handlers
 * return at once. Scroll messages and keys meet in ScrollVertical and ScrollHorizontal, which ask
 * the view for the new position and shift the pixels to match. Mouse handling depends on two
 * pieces of state: the capture, held during a selection drag, and cursor_, which records what the
 * pointer was last over.
 */
#include "reference/LibraryTextWindow.h"

#include "framework/App.h"
#include "framework/Menu.h"
#include "reference/RetrievalSession.h"

namespace {

// Registered once, on first use. CS_DBLCLKS is what makes Windows send the double clicks that
// OnLButtonDblClk handles, and the redraw styles repaint the whole pane when its size changes.
const char* PaneClass() {
  static const char* name = nullptr;
  if (!name)
    name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                               reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return name;
}

// The high bit of the key state means the key is down; the low bit is only its toggle state.
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(LibraryTextWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

LibraryTextWindow::LibraryTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId, int selection)
    : contextMenu_(contextMenuId & 0xFFFF), menuOwner_(menuOwner), selection_(selection) {
  linkCursor_ = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(cursorId));
  // Set only for a cursor from the program's resources, so the destructor leaves the system's hand
  // alone.
  ownLinkCursor_ = linkCursor_ != nullptr;
  // Without the program's own cursor the system's hand stands in.
  if (!linkCursor_) linkCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));
  beamCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(32513));
  arrowCursor_ = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  cursor_ = arrowCursor_;
}

// The window is destroyed while the view still exists, so messages sent during its destruction
// find a valid view.
LibraryTextWindow::~LibraryTextWindow() {
  if (m_hWnd) DestroyWindow();
  if (ownLinkCursor_) DestroyCursor(linkCursor_);
  linkCursor_ = nullptr;
  notify_ = nullptr;
  menuOwner_ = nullptr;
  delete view_;
}

BOOL LibraryTextWindow::CreatePane(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(PaneClass(), "", style | WS_CHILD, rect, parent, id);
}

RetrievalView* LibraryTextWindow::MakeView(StatusCode* status, RetrievalSession* session) {
  return session->CreateView(status, m_hWnd);
}

// A null session just removes the view. The old view is deleted before the new one is made, so
// after a failure the pane has none.
StatusCode LibraryTextWindow::SetSession(RetrievalSession* session, int redraw) {
  if (session && !m_hWnd) return kStatusGeneralFailure;
  delete view_;
  view_ = nullptr;
  StatusCode status = kStatusOk;
  if (session) {
    view_ = MakeView(&status, session);
    if (status != kStatusOk) {
      delete view_;
      view_ = nullptr;
      return status;
    }
    if (view_) {
      // The order matters: a derived class sets fonts and palette here before Layout gives the
      // view its rectangle.
      PrepareView();
      Layout();
    }
  }
  if (redraw) RedrawAll();
  return status;
}

// Repaints before returning, frame and children included, unlike the plain InvalidateRect calls,
// which leave painting to a later WM_PAINT.
void LibraryTextWindow::RedrawAll() {
  if (m_hWnd)
    ::RedrawWindow(m_hWnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A zoom that is already in force counts as success and skips the layout.
StatusCode LibraryTextWindow::SetZoom(LONG percent, int redraw) {
  if (!view_) return kStatusGeneralFailure;
  StatusCode status = view_->SetZoom(percent);
  if (status == kStatusNothingToChange) return kStatusOk;
  if (status != kStatusOk) return status;
  Layout();
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return kStatusOk;
}

// Lays out and redraws even when the view reports a failure, and still returns that status.
StatusCode LibraryTextWindow::GoToReference(const ReferenceItem& reference, int redraw) {
  if (!view_) return kStatusGeneralFailure;
  StatusCode status = view_->GoToReference(reference, 1);
  if (status == kStatusNothingToChange) status = kStatusOk;
  Layout();
  if (redraw) RedrawAll();
  return status;
}

// Moving to a hit leaves the view's rectangle alone, so the scroll bars are brought up to date
// without a full layout.
StatusCode LibraryTextWindow::NextHit(int backward, int redraw) {
  if (!view_) return kStatusGeneralFailure;
  StatusCode status = view_->NextHit(backward);
  UpdateScrollBars();
  if (redraw) RedrawAll();
  return status;
}

StatusCode LibraryTextWindow::SetViewValue(LONG value, int redraw) {
  if (!view_) return kStatusGeneralFailure;
  StatusCode status = view_->SetViewValue(value);
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return status;
}

StatusCode LibraryTextWindow::SetPalette(HGDIOBJ object, LONG value, int redraw) {
  if (!view_) return kStatusGeneralFailure;
  StatusCode status = view_->SetPalette(object, value);
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return status;
}

// Child rectangles come in screen coordinates and are mapped to this window's client area, the
// coordinates the view paints in. Without children the result is empty.
RECT LibraryTextWindow::PaintChildren(HDC dc) {
  RECT all = {0, 0, 0, 0};
  if (!m_hWnd || !view_) return all;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(HWND_DESKTOP, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    view_->Paint(dc, r);
    UnionRect(&all, &all, &r);
  }
  return all;
}

// Measures twice, because scroll bars take room from the client area. The view first gets the full
// area with the bars hidden, which yields its scroll ranges; once the needed bars are shown it
// gets what remains. A 400-pixel client with a 17-pixel vertical bar gives widths of 400 and then
// 383.
void LibraryTextWindow::Layout() {
  if (inLayout_ || !m_hWnd || !view_) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  if (IsRectEmpty(&client)) return;
  // Showing or hiding a bar resizes the client area and so leads back here through OnSize; the
  // flag stops that recursion.
  inLayout_ = 1;
  ::ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
  ::GetClientRect(m_hWnd, &client);
  view_->SetRect(client);
  if (hScroll_ || vScroll_) {
    UpdateScrollBars();
    ::GetClientRect(m_hWnd, &client);
    view_->SetRect(client);
  }
  inLayout_ = 0;
}

// The range is set before the position, since Windows limits a position to the current range. A
// range below 1 hides the bar.
void LibraryTextWindow::UpdateScrollBars() {
  if ((!hScroll_ && !vScroll_) || !view_ || !m_hWnd) return;
  SIZE range = view_->GetScrollRange();
  POINT position = view_->GetScrollPosition();
  if (hScroll_) {
    ::SetScrollRange(m_hWnd, SB_HORZ, 0, range.cx, FALSE);
    ::ShowScrollBar(m_hWnd, SB_HORZ, range.cx >= 1);
    ::SetScrollPos(m_hWnd, SB_HORZ, position.x, TRUE);
  }
  if (vScroll_) {
    ::SetScrollRange(m_hWnd, SB_VERT, 0, range.cy, FALSE);
    ::ShowScrollBar(m_hWnd, SB_VERT, range.cy >= 1);
    ::SetScrollPos(m_hWnd, SB_VERT, position.y, TRUE);
  }
}

void LibraryTextWindow::ScrollVertical(int code, LONG thumb) {
  if (!vScroll_ || !view_) return;
  // While the thumb is dragged only the thumb moves; the view scrolls when it is released and
  // SB_THUMBPOSITION arrives.
  if (code == SB_THUMBTRACK) {
    ::SetScrollPos(m_hWnd, SB_VERT, thumb, TRUE);
    return;
  }
  // Drops SB_ENDSCROLL, which follows the real scroll codes.
  if (code > SB_BOTTOM) return;
  LONG position = 0, delta = 0, top = 0, bottom = 0;
  if (view_->ScrollInRange(&position, &delta, &top, &bottom, code, thumb) != kStatusOk) return;
  ::SetScrollPos(m_hWnd, SB_VERT, position, TRUE);
  UpdateScrollBars();
  // Jumps repaint the whole pane; line and page steps below reuse the pixels already shown.
  if (code == SB_THUMBPOSITION || code == SB_TOP || code == SB_BOTTOM) {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  ::ScrollWindow(m_hWnd, 0, -delta, nullptr, nullptr);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // ScrollWindow invalidates only what it uncovers: a delta of 20 moves the pixels up 20 and
  // exposes 20 rows at the bottom. The top and bottom heights reported by the view are repainted
  // in addition.
  if (top > 0) {
    RECT strip = {client.left, client.top, client.right, client.top + top};
    ::InvalidateRect(m_hWnd, &strip, TRUE);
  }
  if (bottom > 0) {
    RECT strip = {client.left, client.bottom - bottom, client.right, client.bottom};
    ::InvalidateRect(m_hWnd, &strip, TRUE);
  }
  ::UpdateWindow(m_hWnd);
}

void LibraryTextWindow::ScrollHorizontal(int code, LONG thumb) {
  if (!hScroll_ || !view_) return;
  if (code == SB_THUMBTRACK) {
    ::SetScrollPos(m_hWnd, SB_HORZ, thumb, TRUE);
    return;
  }
  if (code > SB_BOTTOM) return;
  LONG position = 0, delta = 0;
  if (view_->Scroll(&position, &delta, code, thumb) != kStatusOk) return;
  ::SetScrollPos(m_hWnd, SB_HORZ, position, TRUE);
  UpdateScrollBars();
  if (code == SB_THUMBPOSITION) {
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  ::ScrollWindow(m_hWnd, -delta, 0, nullptr, nullptr);
  ::UpdateWindow(m_hWnd);
}

void LibraryTextWindow::OnVScroll(UINT code, UINT position, CScrollBar*) {
  ScrollVertical(static_cast<int>(code), static_cast<LONG>(position));
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

void LibraryTextWindow::OnHScroll(UINT code, UINT position, CScrollBar*) {
  ScrollHorizontal(static_cast<int>(code), static_cast<LONG>(position));
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

// Answers 1 for each listed key even when that direction has scrolling turned off, so the key is
// still used up.
int LibraryTextWindow::ScrollKey(UINT key) {
  if (!view_ || ShiftDown()) return 0;
  switch (key) {
    case VK_PRIOR: ScrollVertical(SB_PAGEUP, 0); return 1;
    case VK_NEXT: ScrollVertical(SB_PAGEDOWN, 0); return 1;
    case VK_HOME: ScrollVertical(SB_TOP, 0); return 1;
    case VK_END: ScrollVertical(SB_BOTTOM, 0); return 1;
    case VK_UP: ScrollVertical(SB_LINEUP, 0); return 1;
    case VK_DOWN: ScrollVertical(SB_LINEDOWN, 0); return 1;
    case VK_LEFT: ScrollHorizontal(SB_LINELEFT, 0); return 1;
    case VK_RIGHT: ScrollHorizontal(SB_LINERIGHT, 0); return 1;
    default: return 0;
  }
}

// Scroll keys come first, but ScrollKey declines while Shift is down, so Shift with an arrow
// reaches the view's OnKey. Return and Escape stop here when the view does not take them.
void LibraryTextWindow::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (!view_) return;
  if (ScrollKey(key)) return;
  int shift = ShiftDown() ? 0x8000 : 0;
  if (view_->OnKey(key, shift)) {
    UpdateScrollBars();
    return;
  }
  if (key == VK_TAB) {
    view_->SetViewFlag(shift);
    return;
  }
  if (key == VK_RETURN || key == VK_ESCAPE) return;
  CWnd::OnKeyDown(key, repeat, flags);
}

// Keeps a dialog's keyboard handling from taking the arrow keys and characters before the pane
// sees them.
UINT LibraryTextWindow::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// Without the capture, this picks the cursor that OnSetCursor, OnLButtonUp and OnLButtonDblClk
// later read. With it, each move outside the client area scrolls one line.
void LibraryTextWindow::OnMouseMove(UINT flags, CPoint point) {
  if (!view_) return;
  POINT p = {point.x, point.y};
  if (::GetCapture() != m_hWnd) {
    if (view_->IsOverLink(p))
      cursor_ = linkCursor_;
    else if (selection_ && view_->IsOverText(p))
      cursor_ = beamCursor_;
    else
      cursor_ = arrowCursor_;
    ::SetCursor(cursor_);
    return;
  }
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The bottom edge is exclusive: in a client 300 high, y = 300 is already outside.
  if (vScroll_ && p.y < client.top) ScrollVertical(SB_LINEUP, 0);
  else if (vScroll_ && p.y >= client.bottom) ScrollVertical(SB_LINEDOWN, 0);
  if (hScroll_ && p.x < client.left) ScrollHorizontal(SB_LINELEFT, 0);
  else if (hScroll_ && p.x >= client.right) ScrollHorizontal(SB_LINERIGHT, 0);
  // Follows the scrolling, so the drag is applied to the text now under the pointer.
  view_->MouseDrag(p);
  (void)flags;
}

// Windows asks for the cursor before it reports the move, so the last choice is repeated instead
// of falling back to the default.
BOOL LibraryTextWindow::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT && cursor_) {
    ::SetCursor(cursor_);
    return TRUE;
  }
  return CWnd::OnSetCursor(window, hitTest, message);
}

void LibraryTextWindow::OnLButtonDown(UINT, CPoint point) {
  if (!view_) return;
  POINT p = {point.x, point.y};
  if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  // A press on a link takes no capture; that is how OnLButtonUp tells a click from the end of a
  // selection.
  if (!view_->IsOverLink(p) && selection_) {
    view_->ButtonDown(p);
    ::SetCapture(m_hWnd);
  }
}

void LibraryTextWindow::OnLButtonUp(UINT, CPoint point) {
  if (!view_) return;
  POINT p = {point.x, point.y};
  if (::GetCapture() == m_hWnd) {
    view_->MouseDrag(p);
    ::ReleaseCapture();
    ::UpdateWindow(m_hWnd);
    return;
  }
  // The I-beam means the pointer was last over selectable text, not a link.
  if (!notify_ || cursor_ == beamCursor_) return;
  ResultEntry* entry = new ResultEntry();
  if (!entry) return;
  if (!view_->FollowLinkAt(p, *entry)) {
    delete entry;
    return;
  }
  // An answer of 1 or more hands the entry to the notify window, which must then delete it;
  // otherwise it is deleted here. A window that ignores the message answers 0.
  LRESULT taken = ::SendMessageA(notify_, kMsgFollowLink, 0, reinterpret_cast<LPARAM>(entry));
  if (taken < 1) delete entry;
}

// The second press of a double click arrives here instead of in OnLButtonDown, so it starts no
// capture.
void LibraryTextWindow::OnLButtonDblClk(UINT flags, CPoint point) {
  if (view_ && selection_ && cursor_ == beamCursor_) {
    view_->DoubleClick(POINT{point.x, point.y});
    ::UpdateWindow(m_hWnd);
    return;
  }
  CWnd::OnLButtonDblClk(flags, point);
}

void LibraryTextWindow::OnRButtonDown(UINT flags, CPoint point) {
  CMenu menu;
  // The constructor keeps only the low 16 bits of the id, so 0xFFFFFFFF also matches
  // kNoContextMenu.
  if (contextMenu_ != kNoContextMenu && menu.LoadMenu(contextMenu_)) {
    CMenu* popup = menu.GetSubMenu(0);
    CWnd* owner = menuOwner_ ? menuOwner_ : AfxGetMainWnd();
    POINT p = {point.x, point.y};
    ::ClientToScreen(m_hWnd, &p);
    if (popup && owner && owner->m_hWnd) popup->TrackPopupMenu(TPM_RIGHTBUTTON, p.x, p.y, owner);
  }
  CWnd::OnRButtonDown(flags, point);
}

void LibraryTextWindow::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

// BeginPaint and EndPaint run even without a view, because they validate the update region;
// otherwise WM_PAINT would keep coming.
void LibraryTextWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (view_) view_->Paint(dc, ps.rcPaint);
  ::EndPaint(m_hWnd, &ps);
}
