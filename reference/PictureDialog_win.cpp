/*
 * Shows a linked picture in a modal window beside its link. OnInitDialog makes the Close button
 * and the registered maker's panel, loads the picture, then fits and places the window round them.
 * While windows are open, a message hook offers typed characters to the panel of the one served
 * last. That window and the hook are shared by all picture windows, each remembering the one
 * served before it. RemoveHook undoes this from OnDestroy or, at the latest, the destructor.
 */
#include "reference/PictureDialog.h"

#include <algorithm>
#include <new>

#include "framework/App.h"
#include "framework/Gdi.h"
#include "kit/ButtonElement.h"

namespace {

PicturePanelMaker g_maker = nullptr;
HHOOK g_hook = nullptr;
PictureDialog* g_served = nullptr;

}  // namespace

void SetPicturePanelMaker(PicturePanelMaker maker) { g_maker = maker; }
PicturePanelMaker GetPicturePanelMaker() { return g_maker; }

BEGIN_MESSAGE_MAP(PictureDialog, BaseDialog)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

PictureDialog::PictureDialog(UINT templateId, CWnd* parent, const char* fileName, const char* caption,
                             int anchorLeft, int anchorTop, int anchorRight, int anchorBottom)
    : BaseDialog(templateId, parent), anchor_{anchorLeft, anchorTop, anchorRight, anchorBottom} {
  fileName_.AssignText(fileName ? fileName : "");
  if (caption) caption_.AssignText(caption);
}

// The hook lets go of this window before the panel it would call is deleted.
PictureDialog::~PictureDialog() {
  RemoveHook();
  delete panel_;
}

PictureDialog* PictureDialog::Served() { return g_served; }

HWND PictureDialog::GetCloseButton() const { return close_ ? close_->GetSafeHwnd() : nullptr; }

int PictureDialog::Show(CWnd* frame, const char* name, const RECT& link) {
  PictureDialog dialog(kDialogPicture, frame, name, nullptr, link.left, link.top, link.right, link.bottom);
  return dialog.DoModal();
}

// The window's top left corner starts at the middle of the anchor. If it would pass the right edge
// it flips to the left: x 900 with width 300 and an edge at 1000 becomes 600. If that does not fit
// either, it is set against the right edge, but never left of the work area.
POINT PictureDialog::PlaceNearAnchor(const RECT& anchor, SIZE size, const RECT& work, const RECT& parent) {
  LONG x = (anchor.left + anchor.right) / 2, y = (anchor.top + anchor.bottom) / 2;
  if (x + size.cx > work.right) {
    x -= size.cx;
    if (x < work.left) x = std::max(work.left, work.right - size.cx);
  }
  if (y + size.cy > parent.bottom || y + size.cy > work.bottom) {
    // Flips above the middle if there is room. Otherwise it moves up only for the work area's
    // sake, so it may still pass the parent's bottom edge.
    if (y - size.cy >= work.top) {
      y -= size.cy;
    } else if (y + size.cy > work.bottom) {
      y = std::max(work.top, work.bottom - size.cy);
    }
  }
  return POINT{x, y};
}

BOOL PictureDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  // Drawing stays off while the parts are made and moved, and each way out turns it on again.
  SetRedraw(FALSE);
  // The hook moves to this window.
  previous_ = g_served;
  g_served = this;
  // One hook for this thread serves every picture window, so a nested one only changes g_served.
  if (!g_hook) g_hook = ::SetWindowsHookExA(WH_MSGFILTER, &FilterHook, nullptr, ::GetCurrentThreadId());
  hooked_ = true;

  // Close: a bitmap button on the program's faces, wide enough for its text.
  CString closeText;
  if (!closeText.LoadString(kStringPictureClose)) closeText = "Close";
  HMODULE program = AfxGetResourceHandle();
  close_.reset(new (std::nothrow) ButtonElement(
      BitmapKey(kBitmapPictureClose, program, kStyleLibraryButtons, program), kCellFace));
  SIZE face = close_ ? close_->FaceSize() : SIZE{0, 0};
  SIZE text = {0, 0};
  if (HDC dc = ::GetDC(m_hWnd)) {
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextExtentPoint32A(dc, closeText, closeText.GetLength(), &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
  }
  // The button takes the larger of its face and its text with room round it: a face 40 wide and a
  // text 30 wide give 46.
  const RECT closeRect = {0, 0, std::max<LONG>(face.cx, text.cx + 16), std::max<LONG>(face.cy, text.cy + 8)};
  // A face of width 0 is treated like a failed button, and the window ends. IDCANCEL as the
  // button's id makes it cancel the dialog.
  if (!close_ || face.cx == 0 ||
      !close_->Create(closeText, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, closeRect, this, IDCANCEL)) {
    close_.reset();
    SetRedraw(TRUE);
    EndDialog(IDCANCEL);
    return -1;
  }
  if (caption_.Length()) SetWindowText(caption_.Text());

  panel_ = g_maker ? g_maker() : nullptr;
  int at = 3 * marginX_ + 1;
  if (!panel_ || !panel_->Create(this, at, 3 * marginY_ + 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0xFFFF)) {
    SetRedraw(TRUE);
    EndDialog(IDCANCEL);  // nothing to show
    return -1;
  }
  // The panel takes the picture's size before the window is fitted round it.
  panel_->Load(fileName_.Text());
  // Turned from screen into client coordinates, in which the button is placed and the client size
  // worked out.
  RECT panel;
  ::GetWindowRect(panel_->Handle(), &panel);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&panel), 2);
  RECT button;
  ::GetWindowRect(close_->m_hWnd, &button);
  LONG buttonWidth = button.right - button.left;
  ::SetWindowPos(close_->m_hWnd, nullptr, panel.right + marginX_, panel.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // A panel 300 wide starts at 22 and ends at 322. With a button 60 wide, this gives 411: the
  // button runs from 329 to 389 and leaves 22 at the right, as at the panel's left.
  int clientWidth = 2 * marginX_ + panel.right + marginX_ + buttonWidth + 8;
  int clientHeight = 5 * marginX_ + panel.bottom + 8;
  RECT outer = {0, 0, clientWidth, clientHeight};
  ::AdjustWindowRectEx(&outer, DWORD(GetStyle()), FALSE, DWORD(GetExStyle()));
  SIZE size = {outer.right - outer.left, outer.bottom - outer.top};
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);

  RECT work, parentRect;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  HWND parent = ::GetParent(m_hWnd);
  // Without a parent the work area stands in, so it alone limits the place.
  if (!parent || !::GetWindowRect(parent, &parentRect)) parentRect = work;
  POINT p = PlaceNearAnchor(anchor_, size, work, parentRect);
  ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

  SetRedraw(TRUE);
  // Nothing was drawn while redrawing was off, so the whole window is marked and painted at once.
  Invalidate(TRUE);
  UpdateWindow();
  return TRUE;
}

// Claims the erasing as done, because OnPaint fills the whole client area; erasing here as well
// would flicker.
BOOL PictureDialog::OnEraseBkgnd(CDC*) { return TRUE; }

// The dialog face with a grey border of width 6.
void PictureDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH grey = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  // FrameRect draws a line one unit thick, so six frames, each one pixel further in, make the
  // border.
  for (int i = 0; i < 6; ++i) {
    RECT r = {client.left + i, client.top + i, client.right - i, client.bottom - i};
    ::FrameRect(dc, &r, grey);
  }
  ::DeleteObject(grey);
  ::EndPaint(m_hWnd, &ps);
}

void PictureDialog::OnDestroy() {
  RemoveHook();
  BaseDialog::OnDestroy();
}

// Does its work once, so OnDestroy and the destructor may both call it. When a nested window goes,
// the one before it is served again; the hook itself goes when none is left.
void PictureDialog::RemoveHook() {
  if (!hooked_) return;
  hooked_ = false;
  if (g_served == this) g_served = previous_;
  if (!g_served && g_hook) {
    ::UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
  }
}

LRESULT CALLBACK PictureDialog::FilterHook(int code, WPARAM wParam, LPARAM lParam) {
  MSG* msg = reinterpret_cast<MSG*>(lParam);
  PictureDialog* served = g_served;
  // Takes only characters meant for a child of the served window while a dialog's message loop
  // runs.
  if (code == MSGF_DIALOGBOX && msg && msg->message == WM_CHAR && served && served->m_hWnd &&
      ::IsChild(served->m_hWnd, msg->hwnd)) {
    PicturePanelHost* panel = served->panel_;
    if (panel && panel->Handle() && ::IsWindowVisible(panel->Handle()) && panel->OnKey(UINT(msg->wParam))) {
      ::SetFocus(served->GetCloseButton());
      // A nonzero result ends the message here, so the character the panel took does not also
      // reach a control.
      return 1;
    }
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}
