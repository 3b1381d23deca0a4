/*
 * Draws bitmap buttons and keeps their state on top of the system's BUTTON window. WindowProc
 * answers the dialog manager from the element's own fields, while drawing arrives as a reflected
 * WM_DRAWITEM in OnChildNotify and goes through DrawElement. The item state is turned into an
 * occurrence, FaceCell looks that up in the bitmap, and a system frame stands in when there is no
 * cell. Check and radio elements change their state before the system button handles the release.
 */
#include "kit/ButtonElement.h"

#include <algorithm>

#include "framework/Geometry.h"
#include "render/NodePainter.h"

IMPLEMENT_DYNAMIC(ButtonElement, ElementWindow)
IMPLEMENT_DYNAMIC(CheckBoxElement, ButtonElement)
IMPLEMENT_DYNAMIC(RadioButtonElement, CheckBoxElement)

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

ButtonElement::ButtonElement(const BitmapKey& key, uint16_t faceCell) : key_(key), faceCell_(faceCell) {
  style_.SetAlignment(2, 2);
}

ButtonElement::ButtonElement(const BitmapKey& key, uint16_t faceCell, const RECT& cell, int occurrence)
    : key_(key), faceCell_(faceCell), fixedCell_(cell), fixedOccurrence_(occurrence) {
  style_.SetAlignment(2, 2);
}

ButtonElement::ButtonElement(PictureElement* faceNode, uint16_t faceCell)
    : key_(faceNode != nullptr ? faceNode->GetKey() : BitmapKey()), faceCell_(faceCell) {
  // Without a node the key is cleared, so FaceCell finds nothing and the system frame is drawn.
  if (faceNode == nullptr) key_.Clear();
  style_.SetAlignment(2, 2);
  if (faceNode != nullptr && faceNode->GetParent() != nullptr) SetParentNode(faceNode->GetParent());
}

ButtonElement::~ButtonElement() {
  // Inside this destructor virtual calls stop at ButtonElement, so messages sent while the window
  // goes no longer reach a derived class.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL ButtonElement::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The low four bits hold the button kind. The default flag must be read here, before the next
  // line overwrites those bits with BS_OWNERDRAW.
  default_ = (style & 0x0F) == BS_DEFPUSHBUTTON;
  DWORD s = (style & ~DWORD(0x0F)) | BS_OWNERDRAW | WS_CHILD;
  if (IsOutsidePane()) s &= ~DWORD(WS_TABSTOP);
  if (!CreateEx(0, "BUTTON", caption, s, rect, parent, id)) return FALSE;
  PlaceNode();
  return TRUE;
}

bool ButtonElement::FaceCell(int occurrence, RECT* cell) const {
  if (fixedOccurrence_ != 0 && occurrence == 1 && Width(fixedCell_) > 0) {
    *cell = fixedCell_;
    return true;
  }
  if (key_.IsClear()) return false;
  if (key_.GetCellRect(faceCell_, cell, occurrence) && Width(*cell) > 0) return true;
  // A bitmap without its own pressed, default or disabled face uses its first one. A cell of zero
  // width counts as missing, and the output rectangle means something only when the result is
  // true.
  return occurrence != 1 && key_.GetCellRect(faceCell_, cell, 1) && Width(*cell) > 0;
}

void ButtonElement::SetFaceCell(uint16_t cell) {
  faceCell_ = cell;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

SIZE ButtonElement::FaceSize() const {
  RECT cell;
  if (!FaceCell(1, &cell)) return {0, 0};
  return {Width(cell), Height(cell)};
}

// The order decides when several states hold: disabled wins over pressed, and pressed over focus.
// ODS_SELECTED with ODS_FOCUS gives 2.
int ButtonElement::FaceOccurrence(UINT itemState) const {
  if (itemState & ODS_DISABLED) return 4;
  if (itemState & ODS_SELECTED) return 2;
  if ((itemState & ODS_FOCUS) || default_) return 3;
  return 1;
}

UINT ButtonElement::DialogCode() const {
  return DLGC_BUTTON | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT ButtonElement::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode();
    case BM_SETSTYLE: {
      // The dialog manager's default swap: keep the flag, stay owner-drawn.
      int now = (wParam & 0x0F) == BS_DEFPUSHBUTTON;
      if (now != default_) {
        default_ = now;
        // For BM_SETSTYLE, lParam says whether to redraw.
        if (lParam) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      }
      // Not passed on, because the system button would replace BS_OWNERDRAW with the new kind and
      // stop asking for drawing.
      return 0;
    }
    default:
      return ElementWindow::WindowProc(message, wParam, lParam);
  }
}

BOOL ButtonElement::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    CRect client;
    GetClientRect(&client);
    // Prepare gives 0 when the buffer is ready; otherwise the element is drawn straight into the
    // item's DC.
    if (buffer_.Prepare(dis->hDC, client.Width(), client.Height()) == 0) {
      DrawElement(buffer_.DC(), client, dis->itemState);
      buffer_.CopyOut(dis->hDC, 0, 0, client);
    } else {
      DrawElement(dis->hDC, client, dis->itemState);
    }
    if (pResult != nullptr) *pResult = TRUE;
    return TRUE;
  }
  return ElementWindow::OnChildNotify(message, wParam, lParam, pResult);
}

void ButtonElement::DrawFace(HDC dc, const RECT& client, int occurrence) {
  RECT cell;
  if (!FaceCell(occurrence, &cell)) {
    RECT r = client;
    ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (occurrence == 2 ? DFCS_PUSHED : 0) |
                                               (occurrence == 4 ? DFCS_INACTIVE : 0));
    return;
  }
  WindowPainter painter(&GetWindowNode(), dc);
  painter.SetClip(client);
  int w = Width(client), h = std::min(Height(client), Height(cell));
  RECT slice;
  // Tiling is used only when the widths differ and the slice lies within the cell. The width test
  // also keeps the loop below moving, since a zero-width piece would never reach the end.
  bool sliced = w != Width(cell) && key_.GetCellRect(kCellSlice, &slice, 1) && slice.left >= cell.left &&
                slice.right <= cell.right && Width(slice) > 0;
  if (!sliced) {
    // Without a slice the face is cropped to the client area and never stretched.
    RECT dest = {0, 0, std::min(w, Width(cell)), h};
    RECT src = {cell.left, cell.top, cell.left + Width(dest), cell.top + h};
    painter.DrawBitmapTransparent(dest, src, key_, kElementKeyColour);
    return;
  }
  // Left cap, the slice tiled across the middle, right cap.
  int leftCap = slice.left - cell.left, rightCap = cell.right - slice.right;
  RECT dest = {0, 0, leftCap, h};
  RECT src = {cell.left, cell.top, slice.left, cell.top + h};
  painter.DrawBitmapTransparent(dest, src, key_, kElementKeyColour);
  // With a cell from 0 to 60, a slice from 20 to 30 and a client width of 95, the caps are 20 and
  // 30 wide and end is 65. The middle takes four pieces of 10 and one of 5.
  int x = leftCap, end = w - rightCap;
  while (x < end) {
    int piece = std::min(Width(slice), end - x);
    RECT d = {x, 0, x + piece, h};
    RECT s = {slice.left, cell.top, slice.left + piece, cell.top + h};
    painter.DrawBitmapTransparent(d, s, key_, kElementKeyColour);
    x += piece;
  }
  RECT d = {end, 0, w, h};
  RECT s = {slice.right, cell.top, cell.right, cell.top + h};
  painter.DrawBitmapTransparent(d, s, key_, kElementKeyColour);
}

void ButtonElement::DrawCaption(HDC dc, const RECT& rect, UINT itemState, int horizontal) {
  char text[256] = "";
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  // The text is read from the window at each draw, and it stays in style_ afterwards, which the
  // check box relies on for its focus frame.
  style_.SetText(text);
  style_.SetAlignment(horizontal, 2);
  COLORREF colour = (itemState & ODS_DISABLED) ? style_.GetThirdColour() : CLR_INVALID;
  // A third colour of 0 counts as not set, so a disabled caption then takes the system's grey.
  if ((itemState & ODS_DISABLED) && colour == 0) colour = ::GetSysColor(COLOR_GRAYTEXT);
  style_.Draw(dc, rect, colour);
}

void ButtonElement::DrawElement(HDC dc, const RECT& client, UINT itemState) {
  DrawBackground(dc, client);
  DrawFace(dc, client, FaceOccurrence(itemState));
  DrawCaption(dc, client, itemState, 2);
  if (itemState & ODS_FOCUS) {
    RECT f = client;
    ::InflateRect(&f, -3, -3);
    ::DrawFocusRect(dc, &f);
  }
}

// ---------------------------------------------------------------------------

void CheckBoxElement::SetCheck(int check) {
  if (check_ == check) return;
  check_ = check;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CheckBoxElement::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_GETCHECK:
      return check_;
    case BM_SETCHECK:
      SetCheck(int(wParam));
      return 0;
    case BM_GETSTATE:
      // The low two bits of the button state are the check state, which the system does not keep
      // for an owner-drawn button. A pressed, checked box turns 4 into 5.
      return (ElementWindow::WindowProc(message, wParam, lParam) & ~LRESULT(3)) | check_;
    case WM_GETDLGCODE:
      return DialogCode();
    // Swallowed, so the dialog manager's style changes cannot end owner drawing.
    case BM_SETSTYLE:
      return 0;
    case WM_LBUTTONUP:
    case WM_KEYUP:
      // The button sends BN_CLICKED from these: the state changes first, in
      // the element itself, so the parent hears the new state however it
      // routes the notice (a parent that takes it need not reflect it).
      if (EndsClick(message, wParam, lParam)) Clicked();
      return ElementWindow::WindowProc(message, wParam, lParam);
    default:
      return ElementWindow::WindowProc(message, wParam, lParam);
  }
}

bool CheckBoxElement::EndsClick(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYUP && wParam != VK_SPACE) return false;
  // Pressed by this window's own button-down or Space, and released over it.
  const LRESULT state = ElementWindow::WindowProc(BM_GETSTATE, 0, 0);
  if ((state & BST_PUSHED) == 0) return false;
  if (message == WM_KEYUP) return true;
  if (::GetCapture() != m_hWnd) return false;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The words are signed: with the mouse captured, a release left of the window can give 0xFFFB,
  // which is -5 and not 65531.
  const POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  return ::PtInRect(&client, at) != 0;
}

void CheckBoxElement::DrawElement(HDC dc, const RECT& client, UINT itemState) {
  DrawBackground(dc, client);
  bool disabled = (itemState & ODS_DISABLED) != 0;
  // The glyph strip is ordered differently from push faces: 1 unchecked, 2 checked, 3 disabled, 4
  // disabled and checked.
  int occurrence = (disabled ? 3 : 1) + (check_ ? 1 : 0);
  RECT cell;
  int glyphWidth = 0;
  if (FaceCell(occurrence, &cell)) {
    glyphWidth = Width(cell);
    // Centred vertically: a 13-high glyph in a 20-high client starts at 3.
    int top = (Height(client) - Height(cell)) / 2;
    RECT dest = {0, top, Width(cell), top + Height(cell)};
    WindowPainter painter(&GetWindowNode(), dc);
    painter.SetClip(client);
    painter.DrawBitmapTransparent(dest, cell, key_, kElementKeyColour);
  } else {
    glyphWidth = 13;
    int top = (Height(client) - 13) / 2;
    RECT r = {0, top, 13, top + 13};
    UINT kind = dynamic_cast<const RadioButtonElement*>(this) != nullptr ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    ::DrawFrameControl(dc, &r, DFC_BUTTON, kind | (check_ ? DFCS_CHECKED : 0) | (disabled ? DFCS_INACTIVE : 0));
  }
  RECT text = {client.left + glyphWidth + 4, client.top, client.right, client.bottom};
  DrawCaption(dc, text, itemState, 0);
  if (itemState & ODS_FOCUS) {
    SIZE size;
    // Measures the text that DrawCaption has just set, so it must come after that call.
    style_.Measure(&size);
    RECT f = {text.left - 1, (Height(client) - size.cy) / 2 - 1, text.left + size.cx + 1,
              (Height(client) + size.cy) / 2 + 1};
    ::DrawFocusRect(dc, &f);
  }
}

void RadioButtonElement::Clicked() {
  SetCheck(1);
  HWND parent = ::GetParent(m_hWnd);
  if (parent == nullptr) return;
  // The search wraps round the group, so coming back to this window ends the loop.
  for (HWND h = ::GetNextDlgGroupItem(parent, m_hWnd, FALSE); h != nullptr && h != m_hWnd;
       h = ::GetNextDlgGroupItem(parent, h, FALSE)) {
    // Only permanent objects are looked up, so no wrappers are made; controls of other kinds fail
    // the cast and are left alone.
    if (auto* radio = dynamic_cast<RadioButtonElement*>(CWnd::FromHandlePermanent(h))) radio->SetCheck(0);
  }
}
