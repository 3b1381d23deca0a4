/*
 * Works out the list of frames first, then creates a temporary child window at the first frame,
 * moves it through the rest and destroys it before returning. The erase handler fills the box's
 * client area, and each move is followed by a synchronous update. The call therefore holds its
 * thread until the last frame is drawn.
 */
#include "ui/ZoomOpen.h"

#include "framework/Afx.h"
#include "uicore/ZoomSteps.h"

namespace {

// The box: filled with its colour (through the palette when there is one).
class ZoomWindow : public CWnd {
 public:
  ZoomWindow(COLORREF fill, HPALETTE palette) : fill_(fill), palette_(palette) {}
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  COLORREF fill_;
  HPALETTE palette_;
};

BEGIN_MESSAGE_MAP(ZoomWindow, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL ZoomWindow::OnEraseBkgnd(CDC* pDC) {
  if (pDC == nullptr) return TRUE;
  HDC dc = pDC->m_hDC;
  HPALETTE old = nullptr;
  if (palette_ != nullptr) {
    old = ::SelectPalette(dc, palette_, FALSE);
    ::RealizePalette(dc);
  }
  RECT clip;
  ::GetClipBox(dc, &clip);
  HBRUSH brush = ::CreateSolidBrush(fill_);
  // The old brush goes back before DeleteObject, because a brush must not be deleted while it is
  // selected into a device context.
  HGDIOBJ before = ::SelectObject(dc, brush);
  ::PatBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, PATCOPY);
  ::SelectObject(dc, before);
  ::DeleteObject(brush);
  if (old != nullptr) ::SelectPalette(dc, old, FALSE);
  return TRUE;
}

}  // namespace

void ZoomOpen(CWnd* window, COLORREF fill, HPALETTE palette, int fromRight) {
  if (window == nullptr || window->m_hWnd == nullptr) return;
  HWND parent = ::GetParent(window->m_hWnd);
  if (parent == nullptr) return;
  // Read in screen coordinates, then mapped as two points into the parent's, since the box is a
  // child placed relative to it.
  RECT r;
  ::GetWindowRect(window->m_hWnd, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  char caption[256] = "";
  ::GetWindowTextA(window->m_hWnd, caption, sizeof caption);
  ZoomMetrics m = {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                   ::GetSystemMetrics(SM_CXDLGFRAME), ::GetSystemMetrics(SM_CYCAPTION)};
  std::vector<ZoomFrame> frames = ZoomFrames(r.left, r.top, r.right, r.bottom, m, fromRight != 0);
  if (frames.empty()) return;
  ZoomWindow box(fill, palette);
  const ZoomFrame& f = frames.front();
  RECT start = {f.x, f.y, f.x + f.w, f.y + f.h};
  if (!box.CreateEx(WS_EX_DLGMODALFRAME, AfxRegisterWndClass(0), caption,
                    WS_CHILD | WS_CAPTION | WS_SYSMENU, start, CWnd::FromHandle(parent), 1)) {
    return;
  }
  box.ShowWindow(SW_SHOWNORMAL);
  box.UpdateWindow();
  // Frame 0 was the creation rectangle, so a single frame gives no move at all.
  for (size_t i = 1; i < frames.size(); ++i) {
    const ZoomFrame& z = frames[i];
    ::SetWindowPos(box.m_hWnd, nullptr, z.x, z.y, z.w, z.h, SWP_NOZORDER);
    box.UpdateWindow();
  }
  box.DestroyWindow();
}
