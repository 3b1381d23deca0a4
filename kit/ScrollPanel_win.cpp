#include "kit/ScrollPanel.h"

#include "render/nodes/WindowNode.h"

IMPLEMENT_DYNAMIC(ScrollPanel, PanelWindow)

BEGIN_MESSAGE_MAP(ScrollPanel, PanelWindow)
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

ScrollPanel::ScrollPanel() { Root().AddChild(&content_); }

ScrollPanel::~ScrollPanel() {
  if (m_hWnd != nullptr) DestroyWindow();
  Root().RemoveChild(content_.GetNumber());
}

BOOL ScrollPanel::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CWnd* pParentWnd, UINT nID, void* pContext) {
  return PanelWindow::Create(lpszClassName, lpszWindowName, dwStyle | WS_VSCROLL, rect, pParentWnd, nID, pContext);
}

void ScrollPanel::SetRange(int range, int page, int line) {
  range_ = range < 0 ? 0 : range;
  page_ = page < 0 ? 0 : page;
  line_ = line > 0 ? line : 1;
  RECT r = {0, -position_, 0x7FFF, range_ - position_};
  content_.SetRect(r);
  if (m_hWnd != nullptr) {
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, range_ > 0 ? range_ - 1 : 0, UINT(page_),
                     position_, 0};
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  ScrollTo(position_);
}

void ScrollPanel::ScrollTo(int position) {
  int most = range_ - page_;
  if (position > most) position = most;
  if (position < 0) position = 0;
  if (position == position_) return;
  int dy = position_ - position;
  position_ = position;
  if (m_hWnd != nullptr) {
    ::ScrollWindowEx(m_hWnd, 0, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    ::SetScrollPos(m_hWnd, SB_VERT, position_, TRUE);
  }
  RECT r = content_.Rect();
  ::OffsetRect(&r, 0, dy);
  content_.SetRect(r);
}

void ScrollPanel::OnVScroll(UINT code, UINT, CScrollBar*) {
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ::GetScrollInfo(m_hWnd, SB_VERT, &si);
  switch (code) {
    case SB_LINEUP: ScrollTo(position_ - line_); break;
    case SB_LINEDOWN: ScrollTo(position_ + line_); break;
    case SB_PAGEUP: ScrollTo(position_ - page_); break;
    case SB_PAGEDOWN: ScrollTo(position_ + page_); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(si.nTrackPos); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(range_); break;
    default: break;
  }
}
