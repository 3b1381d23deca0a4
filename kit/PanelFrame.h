#pragma once
// Win32 only. The frames that hold a panel window: PanelChildFrame, an MDI
// child of the main window (kind 0), and PanelToolFrame, a popup tool window
// owned by the main window (kind 1). Both are PanelFrames: the panel becomes
// the frame's client (its view, id AFX_IDW_PANE_FIRST), made by the frame
// when it has no window yet, reparented otherwise. A frame deletes itself
// when its window goes; the panel object is not the frame's.
#include <windows.h>

#include "framework/Frame.h"
#include "framework/MdiFrame.h"

class PanelWindow;

class PanelFrame {
 public:
  PanelFrame(PanelWindow* panel, int kind) : panel_(panel), kind_(kind) {}
  virtual ~PanelFrame() = default;

  PanelWindow* GetPanel() const { return panel_; }
  int GetKind() const { return kind_; }
  // The icon and accelerators of that id in the current resource module.
  void SetResourceId(UINT id) { resourceId_ = id; }
  UINT GetResourceId() const { return resourceId_; }
  virtual CFrameWnd* Frame() = 0;
  // Makes the frame window with the title, the panel in it; FALSE on
  // failure (the frame object is then gone).
  virtual BOOL CreateFrameWindow(const char* title, CWnd* owner) = 0;

 protected:
  // OnCreateClient's work: the panel as the frame's view.
  BOOL AdoptPanel(CFrameWnd* frame);
  void ApplyResources(CFrameWnd* frame);

 private:
  PanelWindow* panel_;
  int kind_;
  UINT resourceId_ = 0;
};

class PanelChildFrame : public CMDIChildWnd, public PanelFrame {
  DECLARE_DYNAMIC(PanelChildFrame)
 public:
  explicit PanelChildFrame(PanelWindow* panel) : PanelFrame(panel, 0) {}
  CFrameWnd* Frame() override { return this; }
  // Style 0x52CF0000 in the main window's MDI client.
  BOOL CreateFrameWindow(const char* title, CWnd* owner) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override;
};

class PanelToolFrame : public CFrameWnd, public PanelFrame {
  DECLARE_DYNAMIC(PanelToolFrame)
 public:
  explicit PanelToolFrame(PanelWindow* panel) : PanelFrame(panel, 1) {}
  CFrameWnd* Frame() override { return this; }
  // A popup (style 0x92CC0000) owned by owner (the main window when null).
  BOOL CreateFrameWindow(const char* title, CWnd* owner) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override;
};
