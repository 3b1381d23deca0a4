/*
 * Runs a modal popup that fits itself around a library text and steers the mouse by hand.
 * OnInitDialog creates the text pane, goes to the target, has ComputeSize lay out the window,
 * places it near the anchor and captures the mouse. From then on mouse messages reach the dialog
 * even over its children, so the button handlers test Close first, then hand the point to the
 * pane, and a press outside the window ends the popup. End gives the capture back and records the
 * result.
 */
#include "reference/LibraryPopupDialog.h"

#include <algorithm>

#include "framework/App.h"
#include "framework/Gdi.h"
#include "reference/LibraryWindow.h"
#include "reference/PictureDialog.h"

BEGIN_MESSAGE_MAP(LibraryPopupDialog, BaseDialog)
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(kMsgFollowLink, OnFollowLink)
END_MESSAGE_MAP()

LibraryPopupDialog::LibraryPopupDialog(CWnd* parent, LibrarySource* styleSource, LibraryFactory* contentMaker,
                                       const ReferenceItem* target, int anchorLeft, int anchorTop,
                                       int anchorRight, int anchorBottom, COLORREF background)
    : BaseDialog(kDialogLibraryPopup, parent), source_(styleSource), maker_(contentMaker),
      hasTarget_(target != nullptr), anchor_{anchorLeft, anchorTop, anchorRight, anchorBottom},
      background_(background) {
  if (target) {
    target_.CopyFrom(*target);
    target_.collection = target->collection;
  }
}

// The popup owns the pane: its window is destroyed first, if it still exists, then the object.
LibraryPopupDialog::~LibraryPopupDialog() {
  if (content_ && content_->m_hWnd) content_->DestroyWindow();
  delete content_;
}

void LibraryPopupDialog::End(int code) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  endCode_ = code;
  EndDialog(code);
}

BOOL LibraryPopupDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  RECT client;
  GetClientRect(&client);
  // Close's gaps to the right and bottom edges are taken before any resizing, because ComputeSize
  // uses them to put the button back. A client 200 wide with the button ending at 190 gives 10.
  if (HWND close = ::GetDlgItem(m_hWnd, IDCANCEL)) {
    RECT r;
    ::GetWindowRect(close, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    rightDistance_ = client.right - r.right;
    bottomDistance_ = client.bottom - r.bottom;
  }
  LONG zoom = LibraryWindow::ZoomNormal();
  // Multiplying before dividing keeps the fraction: 300 at zoom 150 gives 450, while 150 / 100
  // first would leave 300.
  client.right = client.right * zoom / 100;
  client.bottom = client.bottom * zoom / 100;

  StatusCode status = kStatusOk;
  content_ = maker_ ? maker_->CreatePane(&status, kPaneA) : nullptr;
  // The factory may hand back a pane together with a failure status, so the pane is deleted in
  // that case too.
  if (!content_ || status != kStatusOk) {
    delete content_;
    content_ = nullptr;
    End(IDCANCEL);
    return FALSE;
  }
  if (!content_->CreatePane(WS_CHILD | WS_VISIBLE, client, this, 0xFFFF)) {
    delete content_;
    content_ = nullptr;
    End(IDCANCEL);
    return FALSE;
  }
  content_->SetNotifyWindow(m_hWnd);
  if (source_ && source_->GetSession()) content_->SetSession(source_->GetSession(), 0);
  content_->SetZoom(zoom, 1);
  if (hasTarget_) content_->GoToReference(target_, 1);
  // Measured only after zoom and target are set, since the window's size is derived from this
  // extent.
  SIZE extent = content_->GetView() ? content_->GetView()->GetExtent(&client) : SIZE{0, 0};

  SIZE size = ComputeSize(extent.cx, extent.cy);
  // ComputeSize returns a client size, but placing needs the whole window, so the frame is added
  // again.
  RECT outer = {0, 0, size.cx, size.cy};
  ::AdjustWindowRectEx(&outer, DWORD(GetStyle()), FALSE, DWORD(GetExStyle()));
  SIZE whole = {outer.right - outer.left, outer.bottom - outer.top};
  RECT work, parentRect;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent || !::GetWindowRect(parent, &parentRect)) parentRect = work;
  POINT at = PictureDialog::PlaceNearAnchor(anchor_, whole, work, parentRect);
  ::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(SW_SHOW);
  SetActiveWindow();
  // Clicks outside come here and close the popup.
  SetCapture();
  // FALSE tells Windows not to set the default focus.
  return FALSE;
}

// Example without a size correction: a 300 x 200 text puts the pane at (20, 15) and gives w = 330,
// h = 225. A 75 x 23 Close with gaps of 10 goes to (245, 225), h becomes 258, and the last border
// makes the client 335 x 263.
SIZE LibraryPopupDialog::ComputeSize(int width, int height) {
  if (!content_ || !content_->m_hWnd) return SIZE{0, 0};
  const int offset = kBorder;
  ::SetWindowPos(content_->m_hWnd, nullptr, offset + 15, offset + 10, width, height, SWP_NOZORDER | SWP_NOREDRAW);
  RECT r = {0, 0, width, height};
  SIZE measured = content_->GetView() ? content_->GetView()->GetExtent(&r) : SIZE{width, height};
  // Width can only grow, while height follows the text both ways: asked for 300 x 200 and measured
  // as 280 x 240, the pane becomes 300 x 240.
  if (width < measured.cx || height != measured.cy) {
    measured.cx = std::max<LONG>(width, measured.cx);
    ::SetWindowPos(content_->m_hWnd, nullptr, 0, 0, measured.cx, measured.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  }
  int w = measured.cx + offset + 25;
  int h = measured.cy + offset + 20;
  if (HWND close = ::GetDlgItem(m_hWnd, IDCANCEL)) {
    RECT b;
    ::GetWindowRect(close, &b);
    ::SetWindowPos(close, nullptr, w - rightDistance_ - (b.right - b.left), h, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    h += (b.bottom - b.top) + bottomDistance_;
  }
  w += offset;
  h += offset;
  RECT outer = {0, 0, w, h};
  ::AdjustWindowRectEx(&outer, DWORD(GetStyle()), FALSE, DWORD(GetExStyle()));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  // Read back rather than computed, so the caller gets the size Windows actually granted.
  RECT client;
  GetClientRect(&client);
  return SIZE{client.right, client.bottom};
}

// The ground in the popup's colour inside a grey border.
BOOL LibraryPopupDialog::OnEraseBkgnd(CDC* dc) {
  if (!dc) return TRUE;
  HDC h = dc->GetSafeHdc();
  RECT client;
  GetClientRect(&client);
  HBRUSH grey = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  ::FillRect(h, &client, grey);
  ::DeleteObject(grey);
  RECT inner = {client.left + kBorder, client.top + kBorder, client.right - kBorder, client.bottom - kBorder};
  HBRUSH ground = ::CreateSolidBrush(background_);
  ::FillRect(h, &inner, ground);
  ::DeleteObject(ground);
  return TRUE;
}

void LibraryPopupDialog::OnActivate(UINT, CWnd*, BOOL) {
  Default();
  // Takes activation back if another window of this thread holds it.
  if (::GetActiveWindow() != m_hWnd) SetActiveWindow();
}

// The button's rectangle is brought into client coordinates, the system the mouse points arrive
// in.
bool LibraryPopupDialog::InClose(CPoint point) const {
  HWND close = ::GetDlgItem(m_hWnd, IDCANCEL);
  if (!close) return false;
  RECT r;
  ::GetWindowRect(close, &r);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  return ::PtInRect(&r, point) != 0;
}

// False means there is no pane or the point lies outside it, which lets OnLButtonDown go on to its
// outside test.
bool LibraryPopupDialog::Forward(UINT message, UINT flags, CPoint point) {
  if (!content_ || !content_->m_hWnd) return false;
  POINT p = point;
  ::MapWindowPoints(m_hWnd, content_->m_hWnd, &p, 1);
  RECT r;
  ::GetClientRect(content_->m_hWnd, &r);
  if (!::PtInRect(&r, p)) return false;
  ::SendMessageA(content_->m_hWnd, message, flags, MAKELPARAM(p.x, p.y));
  return true;
}

void LibraryPopupDialog::OnMouseMove(UINT flags, CPoint point) { Forward(WM_MOUSEMOVE, flags, point); }

void LibraryPopupDialog::OnLButtonDown(UINT flags, CPoint point) {
  if (InClose(point)) {
    // The button gets no click of its own under the capture, so its pressed look is set by
    // message.
    closePressed_ = true;
    ::SendDlgItemMessageA(m_hWnd, IDCANCEL, BM_SETSTATE, TRUE, 0);
    return;
  }
  if (Forward(WM_LBUTTONDOWN, flags, point)) return;
  POINT screen = point;
  ::ClientToScreen(m_hWnd, &screen);
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  // Compared with the whole window in screen coordinates, so a press on the border or caption does
  // not close the popup.
  if (!::PtInRect(&window, screen)) End(IDCANCEL);
}

void LibraryPopupDialog::OnLButtonUp(UINT flags, CPoint point) {
  if (closePressed_) {
    closePressed_ = false;
    ::SendDlgItemMessageA(m_hWnd, IDCANCEL, BM_SETSTATE, FALSE, 0);
    // Close counts only if pressed and released on the button; dragging off it before release
    // cancels.
    if (InClose(point)) End(IDCANCEL);
    return;
  }
  Forward(WM_LBUTTONUP, flags, point);
}

LRESULT LibraryPopupDialog::OnFollowLink(WPARAM wParam, LPARAM lParam) {
  // EndDialog only marks the modal loop to finish, so the window still exists here and its parent
  // can be looked up.
  End(IDCANCEL);
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) parent = ::GetWindow(m_hWnd, GW_OWNER);
  return parent ? ::SendMessageA(parent, kMsgFollowLink, wParam, lParam) : 0;
}

// --- the reference popup ---

ReferencePopupDialog::ReferencePopupDialog(CWnd* parent, LibrarySource* source, LibraryFactory* factory,
                                           const ReferenceItem& reference, const RECT& link)
    : LibraryPopupDialog(parent, source, factory, &reference, link.left, link.top, link.right, link.bottom,
                         RGB(255, 255, 0)) {}

BOOL ReferencePopupDialog::OnInitDialog() {
  // Painting is held back until the mark setting is in place, then everything is redrawn once.
  SetRedraw(FALSE);
  BOOL result = LibraryPopupDialog::OnInitDialog();
  LibraryViewWindow* window = source_ ? source_->GetWindow() : nullptr;
  auto* marked = dynamic_cast<LibraryMarkedTextWindow*>(content_);
  auto* shown = window ? dynamic_cast<LibraryMarkedTextWindow*>(window->GetPane(kPaneA)) : nullptr;
  // If the base class failed to make a pane, content_ is null, the cast gives null and this step
  // is skipped.
  if (marked && shown) marked->SetMarkFlag(shown->GetMarkFlag(), 0);
  SetRedraw(TRUE);
  Invalidate(TRUE);
  return result;
}
