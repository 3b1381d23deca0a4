#pragma once
// The program's main window: the MDI frame with its toolbar and status line,
// in one of two layout modes (docked: toolbar, status line and four dock
// bars round the MDI client; plain: none of them), and with an attached
// panel, one MDI child the Window commands leave in place while they
// arrange the other children in the room beside it.
//
// Win32 only.
#include <windows.h>

#include <vector>

#include "app/FileDropFrame.h"

class DockBar;

class MainFrame : public FileDropFrame {
  DECLARE_DYNAMIC(MainFrame)
 public:
  MainFrame();
  ~MainFrame() override;
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // 1 docked, 0 plain; other values and the mode in force do nothing.
  void SetLayoutMode(int mode);
  int LayoutMode() const { return layoutMode_; }
  const std::vector<DockBar*>& DockBars() const { return dockBars_; }
  // The dock bar of an alignment (0x2800 top, 0x8200 bottom, 0x1400 left,
  // 0x4100 right), or null.
  DockBar* FindDockBar(DWORD alignment) const;

  void SetAttachedPanel(CWnd* window) { attachedPanel_ = window; }
  void ClearAttachedPanel() { attachedPanel_ = nullptr; }
  CWnd* AttachedPanel() const { return attachedPanel_; }
  // The status line (the descendant window 0xE801), or null.
  CWnd* GetStatusLine();

  void SetDocumentMenuId(uint16_t id) { documentMenuId_ = id; }
  uint16_t DocumentMenuId() const { return documentMenuId_; }

  // Cascade (1) or tile (0) of the children other than the attached panel,
  // in the MDI client's room less the margins.
  void ArrangeWindows(int cascade, const RECT& margins);
  void CloseAllChildren() override;

  afx_msg void OnWindowCascade();
  afx_msg void OnWindowTile();
  afx_msg void OnWindowArrange();
  afx_msg void OnUpdateWindowCommand(CCmdUI* cmdUI);
  afx_msg void OnUpdateWindowNew(CCmdUI* cmdUI);
  afx_msg void OnUpdateCloseAll(CCmdUI* cmdUI);
  afx_msg void OnLayoutDocked();
  afx_msg void OnLayoutPlain();
  DECLARE_MESSAGE_MAP()

 private:
  void CreateDockBars();
  void RemoveDockBars();
  // The MDI children, or those besides the attached panel.
  int MdiChildCount(bool besidesPanel) const;

  int layoutMode_ = 2;
  CWnd* attachedPanel_ = nullptr;
  std::vector<DockBar*> dockBars_;
  int pendingToolBar_ = 0;
  int pendingStatusLine_ = 0;
  uint16_t documentMenuId_ = 0xFFFF;
};
