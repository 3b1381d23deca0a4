/*
 * Lays out the bars along the sides of a frame, stacks the visible panels inside them and paints
 * the background behind them. When the frame sends WM_SIZEPARENT, each bar measures itself, cuts
 * its strip off the remaining rectangle and passes the rest on, so bars asked earlier get the
 * longer sides. The resulting size and move messages restack the panels and realign the backdrop.
 */
#include "app/DockBar.h"

#include <algorithm>

#include "app/MainApp.h"
#include "app/ProgramResourceHolder.h"
#include "framework/ControlBar.h"

IMPLEMENT_DYNAMIC(DockBarBase, PanelWindow)

BEGIN_MESSAGE_MAP(DockBarBase, PanelWindow)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_WM_SIZE()
  ON_WM_MOVE()
END_MESSAGE_MAP()

BOOL DockBarBase::CreateDockBase(CSize pair, CWnd* parent, DWORD alignment, DWORD style, UINT id, int show) {
  pair_ = pair;
  return CreateBar(pair, parent, alignment, style, id, show);
}

int DockBarBase::Thickness() const {
  // The pair is the minimum: with a height of 4 and visible panels 22 and 30 high, a top bar
  // becomes 30 thick.
  int thickness = Horizontal() ? pair_.cy : pair_.cx;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    RECT r;
    ::GetWindowRect(c, &r);
    thickness = std::max(thickness, int(Horizontal() ? r.bottom - r.top : r.right - r.left));
  }
  return thickness;
}

LRESULT DockBarBase::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* p = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  const DWORD align = GetBarStyle() & CBRS_ALIGN_ANY;
  // A hidden bar leaves the rectangle untouched and so takes no space.
  if (p == nullptr || !(GetStyle() & WS_VISIBLE) || align == 0) return 0;
  CRect free(p->rect);
  CRect rect(free);
  // The strip is limited to what is left, so the remaining rectangle never turns negative through
  // this bar.
  const int thickness = std::min(Thickness(), Horizontal() ? std::max(0, free.Height()) : std::max(0, free.Width()));
  // With 0,0,800,600 free, a top bar 30 thick takes 0 to 30 and leaves 0,30,800,600 for the next
  // bar.
  if (align & CBRS_ALIGN_TOP) {
    rect.bottom = rect.top + thickness;
    p->rect.top += thickness;
  } else if (align & CBRS_ALIGN_BOTTOM) {
    rect.top = rect.bottom - thickness;
    p->rect.bottom -= thickness;
  } else if (align & CBRS_ALIGN_LEFT) {
    rect.right = rect.left + thickness;
    p->rect.left += thickness;
  } else {
    rect.left = rect.right - thickness;
    p->rect.right -= thickness;
  }
  // Without a deferral handle the frame is only measuring: the rectangle shrinks but nothing
  // moves. DeferWindowPos may return a different handle, so it is stored back for the next bar.
  if (p->hDWP != nullptr)
    p->hDWP = ::DeferWindowPos(p->hDWP, m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void DockBarBase::PlaceChildren() {
  int offset = 0;
  // Panels are placed in z-order, so widths of 100 and 60 land at 0 and 100. SWP_NOZORDER keeps
  // that order stable while the loop walks it.
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    RECT r;
    ::GetWindowRect(c, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (Horizontal()) {
      ::SetWindowPos(c, nullptr, offset, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
      offset += w;
    } else {
      ::SetWindowPos(c, nullptr, 0, offset, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
      offset += h;
    }
  }
}

void DockBarBase::OnSize(UINT type, int cx, int cy) {
  PanelWindow::OnSize(type, cx, cy);
  PlaceChildren();
}

void DockBarBase::OnMove(int x, int y) { CWnd::OnMove(x, y); }

IMPLEMENT_DYNAMIC(DockBar, DockBarBase)

BEGIN_MESSAGE_MAP(DockBar, DockBarBase)
  ON_WM_SIZE()
  ON_WM_MOVE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

DockBar::DockBar() {
  Root().AddChild(&backdrop_);
  MainApp* app = MainApp::Instance();
  auto* holder = app != nullptr ? dynamic_cast<ProgramResourceHolder*>(app->GetResourceHolder()) : nullptr;
  if (holder != nullptr) backdrop_.SetKey(holder->BackgroundKey(), kBackdropCell);
  else backdrop_.SetBackground(::GetSysColor(COLOR_APPWORKSPACE));
}

BOOL DockBar::Create(CWnd* parent, DWORD alignment, CSize pair) {
  if (!CreateDockBase(pair, parent, alignment, WS_CHILD, 0xFFFF, 1)) return FALSE;
  // OnSizeParent skips a bar without WS_VISIBLE, so the bar has to be shown to get its strip.
  ShowWindow(SW_SHOW);
  return TRUE;
}

void DockBar::Layout() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  backdrop_.SetRect(client);
  backdrop_.SetHorizontalRule(0, kRuleStretch);
  backdrop_.SetVerticalRule(0, kRuleStretch);
  POINT origin;
  // The backdrop's origin follows the main window, so its pattern runs on across neighbouring
  // bars.
  MainWindowOffsetIn(&origin, m_hWnd, POINT{0, 0});
  backdrop_.SetOrigin(origin.x, origin.y);
}

void DockBar::OnSize(UINT type, int cx, int cy) {
  // This handler replaces the base one in the message map, so without this call the panels would
  // not be restacked.
  DockBarBase::OnSize(type, cx, cy);
  Layout();
}

void DockBar::OnMove(int x, int y) {
  DockBarBase::OnMove(x, y);
  // A move without a size change still shifts the bar against the main window, so the origin must
  // be computed again.
  Layout();
}

// TRUE reports the background as erased, which stops Windows from filling it before the backdrop
// is painted.
BOOL DockBar::OnEraseBkgnd(CDC*) { return TRUE; }
