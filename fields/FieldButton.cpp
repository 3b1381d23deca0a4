/*
 * Draws and tracks a small owner-drawn push button whose pressed look lives in the control's own
 * pushed state, not in a member. A press takes the mouse capture, moves switch the pushed state as
 * the pointer crosses the edge, and a release gives the capture back and posts the command.
 * Painting runs from DrawItem to DrawFrame for the bevel and on to DrawFace for the bitmap.
 */
#include "fields/FieldButton.h"

#include "framework/App.h"
#include "render/DeviceBitmap.h"
#include "ui/TipWindow.h"

IMPLEMENT_DYNAMIC(FieldButton, CButton)

BEGIN_MESSAGE_MAP(FieldButton, CButton)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 0);

struct Line {
  int x, y, w, h;
};

// Leaves brush selected in dc, so the caller has to select the old one back before it deletes any
// of its brushes.
void Paint(HDC dc, HBRUSH brush, const Line& a, const Line& b) {
  ::SelectObject(dc, brush);
  ::PatBlt(dc, a.x, a.y, a.w, a.h, PATCOPY);
  ::PatBlt(dc, b.x, b.y, b.w, b.h, PATCOPY);
}

}  // namespace

FieldButton::FieldButton(StatusCode* status, uint16_t bitmapId, int32_t tipId) : tipId_(tipId) {
  face_ = new DeviceBitmap(status, bitmapId, AfxGetResourceHandle());
}

FieldButton::~FieldButton() {
  // The window goes first, while the face that its painting uses still exists.
  if (m_hWnd != nullptr) DestroyWindow();
  delete face_;
}

BOOL FieldButton::CreateButton(CWnd* parent, UINT id) {
  return Create("", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 0, 0), parent, id);
}

int FieldButton::OnCreate(LPCREATESTRUCT) {
  const int result = static_cast<int>(Default());
  // The tip needs a live window, so it is added only after the default creation has succeeded.
  if (result != -1 && tipId_ != -1) TipWindow::AddTip(m_hWnd, tipId_, AfxGetResourceHandle(), -1, 1, nullptr, 500);
  return result;
}

bool FieldButton::IsPushed() const { return m_hWnd != nullptr && (GetState() & BST_PUSHED) != 0; }

void FieldButton::SetPushed(bool pushed) {
  SetState(pushed ? TRUE : FALSE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void FieldButton::OnLButtonDown(UINT, CPoint) {
  SetCapture();
  SetPushed(true);
}

// The second press of a quick pair arrives as a double click; taken as a press, it gives a command
// of its own.
void FieldButton::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void FieldButton::OnMouseMove(UINT nFlags, CPoint point) {
  if (::GetCapture() != m_hWnd || (nFlags & MK_LBUTTON) == 0) return;
  RECT client;
  GetClientRect(&client);
  const bool inside = ::PtInRect(&client, point) != 0;
  // Redraws only when the pointer crosses the edge, not at each move.
  if (inside != IsPushed()) SetPushed(inside);
}

void FieldButton::OnLButtonUp(UINT, CPoint point) {
  if (::GetCapture() != m_hWnd) return;
  const bool pushed = IsPushed();
  RECT client;
  GetClientRect(&client);
  const bool inside = ::PtInRect(&client, point) != 0;
  if (pushed) SetPushed(false);
  ::ReleaseCapture();
  // Posted, so the parent acts on the command after this handler has returned.
  if (inside && GetParent() != nullptr) GetParent()->PostMessage(WM_COMMAND, GetDlgCtrlID(), 0);
}

void FieldButton::DrawItem(LPDRAWITEMSTRUCT item) {
  const RECT& r = item->rcItem;
  DrawFrame(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, item->itemState);
}

StatusCode FieldButton::DrawFrame(HDC dc, int x, int y, int width, int height, UINT state) {
  HBRUSH text = ::CreateSolidBrush(::GetSysColor(COLOR_BTNTEXT));
  HBRUSH light = ::CreateSolidBrush(::GetSysColor(COLOR_BTNHIGHLIGHT));
  HBRUSH shadow = ::CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
  HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  StatusCode st = 149;
  if (text != nullptr && light != nullptr && shadow != nullptr && face != nullptr) {
    HGDIOBJ old = ::SelectObject(dc, face);
    const int L = x, T = y, R = x + width, B = y + height, W = width, H = height;
    const bool pushed = (state & ODS_SELECTED) != 0 || IsPushed();
    // Each Paint call draws one edge pair, the outer ring first. For a raised 20 by 20 button at
    // 0, 0 the text colour fills column 19 and row 19, and the shadow column 18 and row 18 inside
    // them.
    if (pushed) {
      Paint(dc, text, {L, T, W, 1}, {L, T, 1, H});
      Paint(dc, shadow, {L + 1, T + 1, W - 2, 1}, {L + 1, T + 1, 1, H - 2});
      Paint(dc, face, {R - 2, T + 2, 1, H - 3}, {L + 2, B - 2, W - 3, 1});
      Paint(dc, light, {R - 1, T + 1, 1, H - 1}, {L + 1, B - 1, W - 1, 1});
    } else {
      Paint(dc, face, {L, T, W - 1, 1}, {L, T, 1, H - 1});
      Paint(dc, light, {L + 1, T + 1, W - 3, 1}, {L + 1, T + 1, 1, H - 3});
      Paint(dc, shadow, {R - 2, T + 1, 1, H - 2}, {L + 1, B - 2, W - 2, 1});
      Paint(dc, text, {R - 1, T, 1, H}, {L, B - 1, W, 1});
    }
    RECT inner = {L + 2, T + 2, R - 2, B - 2};
    ::SelectObject(dc, face);
    ::PatBlt(dc, inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, PATCOPY);
    if (pushed) ::OffsetRect(&inner, 1, 1);
    st = DrawFace(dc, inner.left, inner.top, inner.right, inner.bottom);
    ::SelectObject(dc, old);
  }
  // Deleted only now that the old brush is back in dc, since a selected brush must not be deleted.
  for (HBRUSH b : {text, light, shadow, face})
    if (b != nullptr) ::DeleteObject(b);
  return st;
}

StatusCode FieldButton::DrawFace(HDC dc, int left, int top, int right, int bottom) {
  // A missing bitmap is no error: the frame stays empty and 0 is returned.
  if (face_ == nullptr || face_->GetSafeHandle() == nullptr) return 0;
  const int w = face_->GetWidth(), h = face_->GetHeight();
  const int roomW = right - left, roomH = bottom - top;
  // Half the spare room goes before the bitmap: 12 pixels in a room of 16 start 2 pixels in.
  if (w <= roomW && h <= roomH) return face_->DrawAt(dc, left + (roomW - w) / 2, top + (roomH - h) / 2, 1, kTransparent);
  // Larger than the face: drawn on the face colour offscreen, then stretched.
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP surface = memory != nullptr ? ::CreateCompatibleBitmap(dc, w, h) : nullptr;
  if (surface == nullptr) {
    if (memory != nullptr) ::DeleteDC(memory);
    return 3;
  }
  HGDIOBJ oldBitmap = ::SelectObject(memory, surface);
  HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  HGDIOBJ oldBrush = ::SelectObject(memory, face);
  ::PatBlt(memory, 0, 0, w, h, PATCOPY);
  ::SelectObject(memory, oldBrush);
  ::DeleteObject(face);
  face_->DrawAt(memory, 0, 0, 1, kTransparent);
  const BOOL ok = ::StretchBlt(dc, left, top, roomW, roomH, memory, 0, 0, w, h, SRCCOPY);
  ::SelectObject(memory, oldBitmap);
  ::DeleteObject(surface);
  ::DeleteDC(memory);
  return ok ? StatusCode{0} : StatusCode{4};
}
