#pragma once
// Win32 only. The scrolling child window of the workspace that holds a
// page's entries, with its own dialog-style keyboard navigation: Tab and
// Shift+Tab between tab stops (wrapping), the arrow keys within groups of
// check boxes and radio buttons, Alt+letter presses the control whose
// caption shows that mnemonic, and the focus is scrolled into view.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/TextString.h"
#include "kit/ScrollPanel.h"

class PaneController;
class PageController;

class EntryPanel : public ScrollPanel {
  DECLARE_DYNAMIC(EntryPanel)
 public:
  enum : DWORD { kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP };
  EntryPanel(PaneController* pane, PageController* page);
  ~EntryPanel() override;

  // A child of parent with kStyle; nonzero on success.
  BOOL CreatePanel(CWnd* parent, const RECT& rect, UINT id);

  // After each layout: the visible height (0: the client height) against the
  // content height sets the scroll range; the window grows or shrinks at its
  // bottom to the visible height.
  void FitHeight(int visible, int content);
  // Scrolls by a scroll-bar code (SB_*) as the bar would.
  void Scroll(UINT code, int thumb);
  int ScrollRange() const { return range_; }
  int ScrollPosition() const { return position_; }
  int PageStep() const { return pageStep_; }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // WM_KEYDOWN: Tab and the arrow keys; 1 when handled.
  int HandleNavigationKey(HWND window, const MSG* message);
  // WM_SYSCHAR: Alt+letter; 1 when a control was pressed.
  int HandleMnemonic(const MSG* message);

  // The next (or previous) tab stop after start (null: the focus window).
  HWND NextTabStop(int forward, HWND start);
  static HWND CheckedInGroup(HWND radio);
  static HWND NextInGroup(int forward, HWND window);
  static HWND EdgeTabStop(int forward, HWND parent);
  void ScrollIntoView(HWND control);

  PaneController* GetPaneController() const { return pane_; }
  PageController* GetPageController() const { return page_; }

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()

 protected:
  // The mnemonic letters the workspace's captions use (upper-cased).
  virtual void CollectMnemonics(TextString& letters);

 private:
  void ScrollToPosition(int position);
  static bool IsRadio(HWND window);
  static bool IsCheck(HWND window);
  static bool Qualifies(HWND window);

  PaneController* pane_;
  PageController* page_;
  uint16_t range_ = 0;
  uint16_t position_ = 0;
  uint16_t lineStep_ = 20;
  uint16_t pageStep_ = 50;
  std::unique_ptr<TextString> letters_;
};
