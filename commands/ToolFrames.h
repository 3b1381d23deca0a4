#pragma once
// Where the document's floating panels stand: a tool frame of the main
// window at its top right, inside its client area.
//
// Win32 only.
#include <windows.h>

#include "framework/Afx.h"
#include "framework/Frame.h"

// The frame that holds the panel, or the panel itself when it sits in none.
inline CWnd* ToolFrameHolder(CWnd* panel) {
  CFrameWnd* frame = panel->GetParentFrame();
  return frame != nullptr && frame != AfxGetMainWnd() ? static_cast<CWnd*>(frame) : panel;
}

// Ends a panel a module holds: the holder is cleared, then the panel's frame
// goes (and the panel with its window), or the object when it has no window.
template <class Panel>
inline void EndHeldPanel(Panel*& held) {
  Panel* panel = held;
  held = nullptr;
  if (panel == nullptr) return;
  if (panel->GetSafeHwnd() != nullptr) {
    ToolFrameHolder(panel)->DestroyWindow();
  } else {
    delete panel;
  }
}

// Gives a new tool frame its size and puts it 16 pixels in from the main
// window's client right edge and 40 below its top (at 0, 0 without a main
// window).
inline void PlaceToolFrame(CWnd* frame, int width, int height, UINT flags = SWP_NOZORDER | SWP_NOACTIVATE) {
  if (frame == nullptr || frame->GetSafeHwnd() == nullptr) return;
  int x = 0, y = 0;
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->GetSafeHwnd() != nullptr) {
    RECT client = {};
    ::GetClientRect(main->m_hWnd, &client);
    POINT corner = {client.right, client.top};
    ::ClientToScreen(main->m_hWnd, &corner);
    x = corner.x - width - 16 > 0 ? corner.x - width - 16 : 0;
    y = corner.y + 40;
  }
  ::SetWindowPos(frame->m_hWnd, nullptr, x, y, width, height, flags);
}
