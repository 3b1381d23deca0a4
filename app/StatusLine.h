#pragma once
// The main frame's status line: the framework's status bar (id 0xE801)
// with the message pane, the program's panes and an owner-drawn button
// (id 21000) at its right end.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "framework/ControlBar.h"
#include "framework/Controls.h"

class StatusLineButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;
};

class StatusLine : public CStatusBar {
  DECLARE_DYNAMIC(StatusLine)
 public:
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // Makes the bar on frame with its panes and the button; FALSE when the
  // bar cannot be made.
  BOOL CreateLine(CWnd* frame);
  CButton& Button() { return button_; }

  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void PlaceButton();
  StatusLineButton button_;
};
