#include "kit/TabStrip.h"

#include <algorithm>
#include <cstring>

#include "framework/Gdi.h"
#include "kit/ElementWindow.h"
#include "render/NodePainter.h"

IMPLEMENT_DYNAMIC(TabStrip, CWnd)

BEGIN_MESSAGE_MAP(TabStrip, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

const int kCaptionPad = 12;  // caption room beyond the text when the face has no caps

int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

HFONT StripFont(HWND wnd) {
  HFONT font = wnd != nullptr ? HFONT(::SendMessageA(wnd, WM_GETFONT, 0, 0)) : nullptr;
  return font != nullptr ? font : HFONT(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

TabStrip::~TabStrip() {
  if (m_hWnd != nullptr) DestroyWindow();
}

void TabStrip::SetBitmaps(const BitmapKey& normal, const BitmapKey& selected) {
  normal_ = normal;
  selected_ = selected;
}

BOOL TabStrip::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, nullptr, "", style | WS_CHILD, rect, parent, id)) return FALSE;
  node_.SetWindow(m_hWnd);
  node_.SetBufferMode(2);
  Recompute();
  return TRUE;
}

int TabStrip::IndexOf(uint16_t id) const {
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i].id == id) return int(i);
  }
  return -1;
}

StatusCode TabStrip::Insert(uint16_t id, uint16_t captionId, HMODULE module) {
  if (IndexOf(id) >= 0) return 10250;
  Tab tab = {};
  tab.id = id;
  tab.captionId = captionId;
  tab.module = module;
  if (captionId != 0xFFFF) ::LoadStringA(module, captionId, tab.caption, sizeof tab.caption);
  tabs_.push_back(tab);
  return 0;
}

StatusCode TabStrip::Select(uint16_t id) {
  if (IndexOf(id) < 0) return 10250;
  if (current_ != id) {
    current_ = id;
    if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  return 0;
}

StatusCode TabStrip::Remove(uint16_t id) {
  int i = IndexOf(id);
  if (i < 0) return 10250;
  tabs_.erase(tabs_.begin() + i);
  if (current_ == id) current_ = 0xFFFF;
  return 0;
}

int TabStrip::ClientHeight() const {
  RECT cell;
  if (!normal_.IsClear() && normal_.GetCellRect(kCellFace, &cell, 1) && H(cell) > 0) return H(cell);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, StripFont(m_hWnd));
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return tm.tmHeight + 8;
}

void TabStrip::Recompute() {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, StripFont(m_hWnd));
  RECT cell, slice;
  int caps = kCaptionPad;
  if (!normal_.IsClear() && normal_.GetCellRect(kCellFace, &cell, 1) &&
      normal_.GetCellRect(kCellSlice, &slice, 1)) {
    caps = W(cell) - W(slice);
  }
  int x = 0, h = ClientHeight();
  for (Tab& tab : tabs_) {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(dc, tab.caption, int(strlen(tab.caption)), &size);
    tab.rect = {x, 0, x + size.cx + caps, h};
    x = tab.rect.right;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  if (m_hWnd != nullptr) {
    // The window is as large as its tabs, whatever it was made with.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, x, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(&client);
    node_.SetRect(client);
    node_.SetDirty(1);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
}

RECT TabStrip::TabRect(uint16_t id) const {
  int i = IndexOf(id);
  return i >= 0 ? tabs_[i].rect : RECT{0, 0, 0, 0};
}

void TabStrip::Notify(uint16_t id) {
  if (target_ != nullptr) target_->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

int TabStrip::HandleKey(UINT vk) {
  if (vk != VK_LEFT && vk != VK_RIGHT) return 1;
  int i = IndexOf(current_);
  if (i < 0) return 1;
  int next = vk == VK_LEFT ? i - 1 : i + 1;
  if (next < 0 || next >= int(tabs_.size())) return 0;
  uint16_t id = tabs_[next].id;
  Select(id);
  Notify(id);
  return 0;
}

UINT TabStrip::OnGetDlgCode() { return DLGC_WANTARROWS; }

void TabStrip::OnKeyDown(UINT nChar, UINT, UINT) {
  if (HandleKey(nChar) != 0) Default();
}

void TabStrip::OnLButtonDown(UINT, CPoint point) {
  for (const Tab& tab : tabs_) {
    if (::PtInRect(&tab.rect, point)) {
      if (tab.id != current_) {
        Select(tab.id);
        Notify(tab.id);
      }
      return;
    }
  }
}

BOOL TabStrip::OnEraseBkgnd(CDC*) { return TRUE; }

void TabStrip::DrawTab(HDC dc, const Tab& tab, bool selected) {
  const BitmapKey& key = selected && !selected_.IsClear() ? selected_ : normal_;
  RECT cell, slice;
  WindowPainter painter(&node_, dc);
  painter.SetClip(tab.rect);
  if (!key.IsClear() && key.GetCellRect(kCellFace, &cell, 1) && W(cell) > 0) {
    bool sliced = key.GetCellRect(kCellSlice, &slice, 1) && W(slice) > 0;
    int left = sliced ? slice.left - cell.left : W(cell) / 2;
    int right = sliced ? cell.right - slice.right : W(cell) - left;
    RECT srcMid = sliced ? slice : RECT{cell.left + left, cell.top, cell.left + left + 1, cell.bottom};
    RECT d = {tab.rect.left, 0, tab.rect.left + left, H(cell)};
    RECT s = {cell.left, cell.top, cell.left + left, cell.bottom};
    painter.DrawBitmapTransparent(d, s, key, kElementKeyColour);
    for (int x = tab.rect.left + left; x < tab.rect.right - right;) {
      int piece = std::min(W(srcMid), int(tab.rect.right - right - x));
      RECT dm = {x, 0, x + piece, H(cell)};
      RECT sm = {srcMid.left, cell.top, srcMid.left + piece, cell.bottom};
      painter.DrawBitmapTransparent(dm, sm, key, kElementKeyColour);
      x += piece;
    }
    RECT dr = {tab.rect.right - right, 0, tab.rect.right, H(cell)};
    RECT sr = {cell.right - right, cell.top, cell.right, cell.bottom};
    painter.DrawBitmapTransparent(dr, sr, key, kElementKeyColour);
  } else {
    RECT r = tab.rect;
    ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_WINDOW : COLOR_BTNFACE));
    ::DrawEdge(dc, &r, selected ? EDGE_RAISED : BDR_RAISEDOUTER, BF_LEFT | BF_RIGHT | BF_BOTTOM);
  }
  HGDIOBJ old = ::SelectObject(dc, StripFont(m_hWnd));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  RECT text = tab.rect;
  ::DrawTextA(dc, tab.caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
}

void TabStrip::OnPaint() {
  CPaintDC paint(this);
  RECT client;
  GetClientRect(&client);
  HDC dc = paint.m_hDC;
  if (buffer_.Prepare(paint.m_hDC, W(client), H(client)) == 0) dc = buffer_.DC();
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  for (const Tab& tab : tabs_) {
    if (tab.id != current_) DrawTab(dc, tab, false);
  }
  int i = IndexOf(current_);
  if (i >= 0) DrawTab(dc, tabs_[i], true);
  if (dc != paint.m_hDC) buffer_.CopyOut(paint.m_hDC, 0, 0, client);
}
