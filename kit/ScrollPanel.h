#pragma once
// Win32 only. The scrolling window (named apart from the system's
// ScrollWindow function): a panel whose content scrolls vertically. The
// owner sets the range, page and line; the scroll bar and ScrollTo move the
// child windows (ScrollWindowEx) and the content node of the root alike.
#include <windows.h>

#include "kit/PanelWindow.h"
#include "render/nodes/PanelNode.h"

class ScrollPanel : public PanelWindow {
  DECLARE_DYNAMIC(ScrollPanel)
 public:
  ScrollPanel();
  ~ScrollPanel() override;
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  void SetRange(int range, int page, int line);
  int Position() const { return position_; }
  // Scrolls to the position, kept within 0 .. range - page.
  void ScrollTo(int position);
  ViewNode* GetContentNode() { return content_.GetContentNode(); }

  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()

 private:
  PanelNode content_;
  int range_ = 0, page_ = 0, line_ = 16, position_ = 0;
};
