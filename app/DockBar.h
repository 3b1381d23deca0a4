#pragma once
// The thin bars the main frame puts on its four sides in the docked layout:
// each paints only the program's background (aligned with the main window's)
// and hosts the panels docked on its side, stacked along it. In the frame's
// layout a bar takes, on the side its alignment names, the thickness of its
// creation pair (cx across a left or right bar, cy across a top or bottom
// one), or more when a docked panel needs it.
//
// Win32 only.
#include <windows.h>

#include "framework/ControlBar.h"
#include "kit/PanelWindow.h"
#include "render/nodes/BackdropNode.h"

class DockBarBase : public PanelWindow {
  DECLARE_DYNAMIC(DockBarBase)
 public:
  DockBarBase() = default;
  // A child bar of parent of the pair's size; shown when show is set.
  BOOL CreateDockBase(CSize pair, CWnd* parent, DWORD alignment, DWORD style, UINT id, int show);
  DWORD Alignment() const { return GetBarStyle(); }
  CSize Pair() const { return pair_; }
  // The bar's thickness across its side.
  int Thickness() const;

  afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  DECLARE_MESSAGE_MAP()

 protected:
  bool Horizontal() const { return (GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0; }
  // The docked panels stacked along the bar.
  void PlaceChildren();

 private:
  CSize pair_{0, 0};
};

class DockBar : public DockBarBase {
  DECLARE_DYNAMIC(DockBar)
 public:
  DockBar();
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  BOOL Create(CWnd* parent, DWORD alignment, CSize pair);
  // The backdrop over the client area, its tiles from the main window's origin.
  void Layout();
  BackdropNode& Backdrop() { return backdrop_; }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  BackdropNode backdrop_;
};
