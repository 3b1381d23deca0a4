#pragma once
// Win32 only. A panel that hosts one child window under a list of bars:
// Layout stacks the visible bars at the top in list order (each at its own
// height, the panel's width) and gives the child the rest. The frame pieces
// and the field host panels stand on it.
#include <windows.h>

#include <vector>

#include "kit/PanelWindow.h"

class HostPanel : public PanelWindow {
  DECLARE_DYNAMIC(HostPanel)
 public:
  explicit HostPanel(uint32_t value = 0xFFFF) : PanelWindow(nullptr, value) {}

  void SetChild(CWnd* child) { child_ = child; }
  CWnd* GetChild() const { return child_; }
  // The bars, in stacking order; not owned.
  std::vector<CWnd*>& Bars() { return bars_; }
  void Layout(int redraw);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* child_ = nullptr;
  std::vector<CWnd*> bars_;
};
