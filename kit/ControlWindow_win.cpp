#include "kit/ControlWindow.h"

#include "framework/Gdi.h"

IMPLEMENT_DYNAMIC(ControlWindow, CWnd)
IMPLEMENT_DYNAMIC(FrameControl, ControlWindow)
IMPLEMENT_DYNAMIC(TextControl, ElementWindow)
IMPLEMENT_DYNAMIC(PanelEdit, CEdit)

BEGIN_MESSAGE_MAP(ControlWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TextControl, ElementWindow)
  ON_WM_PAINT()
END_MESSAGE_MAP()

ControlWindow::~ControlWindow() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL ControlWindow::Create(CWnd* parent, DWORD style, const RECT& rect, UINT id, const char* text) {
  return CreateEx(0, nullptr, text != nullptr ? text : "", style | WS_CHILD | WS_CLIPCHILDREN, rect, parent, id);
}

void ControlWindow::Setup(int align, HFONT font, COLORREF colour, COLORREF value, UINT flags) {
  align_ = align;
  font_ = font;
  colour_ = colour;
  band_ = value;
  flags_ = flags;
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void ControlWindow::AdoptChild(CWnd* child) {
  child_ = child;
  if (child != nullptr && child->m_hWnd != nullptr && m_hWnd != nullptr) ::SetParent(child->m_hWnd, m_hWnd);
  Layout();
}

void ControlWindow::Layout() {
  if (child_ == nullptr || child_->m_hWnd == nullptr || m_hWnd == nullptr) return;
  CRect r;
  GetClientRect(&r);
  child_->MoveWindow(&r, TRUE);
}

void ControlWindow::OnSize(UINT, int, int) {
  Default();
  Layout();
}

BOOL ControlWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void ControlWindow::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  if (option_ & kOpaqueBand) {
    HBRUSH brush = ::CreateSolidBrush(band_);
    ::FillRect(dc.m_hDC, &r, brush);
    ::DeleteObject(brush);
  } else {
    ::FillRect(dc.m_hDC, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  char text[512] = "";
  ::GetWindowTextA(m_hWnd, text, sizeof text);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, font_ != nullptr ? HGDIOBJ(font_) : ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  ::SetTextColor(dc.m_hDC, colour_);
  UINT format = flags_ | (align_ == 1 ? DT_RIGHT : align_ == 2 ? DT_CENTER : DT_LEFT);
  ::DrawTextA(dc.m_hDC, text, -1, &r, format);
  ::SelectObject(dc.m_hDC, old);
}

CRect FrameControl::InnerRect() const {
  CRect r;
  GetClientRect(&r);
  r.DeflateRect(border_, border_);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void FrameControl::Layout() {
  if (child_ == nullptr || child_->m_hWnd == nullptr || m_hWnd == nullptr) return;
  CRect r = InnerRect();
  child_->MoveWindow(&r, TRUE);
}

BOOL TextControl::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  style_.SetText(text);
  if (!CreateEx(0, nullptr, text, style | WS_CHILD, rect, parent, id)) return FALSE;
  PlaceNode();
  return TRUE;
}

void TextControl::SetText(const char* text) {
  style_.SetText(text);
  if (m_hWnd != nullptr) {
    SetWindowText(text);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

void TextControl::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  HDC dc = paint.m_hDC;
  if (buffer_.Prepare(paint.m_hDC, r.Width(), r.Height()) == 0) dc = buffer_.DC();
  DrawBackground(dc, r);
  style_.Draw(dc, r);
  if (dc != paint.m_hDC) buffer_.CopyOut(paint.m_hDC, 0, 0, r);
}

BOOL PanelEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", style | WS_CHILD, rect, parent, id);
}

BOOL PanelEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && commandWindow_ != nullptr &&
      commandWindow_->m_hWnd != nullptr) {
    commandWindow_->SendMessage(WM_COMMAND, MAKEWPARAM(contextId_, EN_CHANGE), 0);
  }
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}
