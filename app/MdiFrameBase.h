#pragma once
// The program's level over the framework's MDI frame: its control bars in
// a list that takes part in routing, its command modules, the tooltip
// window every control registers with, and the switching of menu, toolbar
// and accelerator table: the active window's command-bar set, else the
// active document's, else the frame's own defaults (message 2026).
//
// Routing of a command: the application's active document, the frame's
// control bars, the frame's modules, then the framework (the active child,
// the frame's own map, the application).
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/WindowOpenRequest.h"
#include "document/HandlerList.h"
#include "foundation/Status.h"
#include "framework/ControlBar.h"
#include "framework/MdiFrame.h"
#include "kit/ShellHost.h"

class TipWindow;

// The toolbar's button ids: 16-bit tokens in machine order ended by 0xFFFF.
class ToolBarButtonList {
 public:
  // 10250 when the resource is missing or cannot be locked.
  ToolBarButtonList(StatusCode* status, uint16_t resourceId, HMODULE module);
  // The same over bytes already in memory (size in bytes).
  ToolBarButtonList(StatusCode* status, const void* data, size_t size);
  uint32_t Count() const { return uint32_t(ids_.size()); }
  const uint32_t* Ids() const { return ids_.empty() ? nullptr : ids_.data(); }

 private:
  void Read(const void* data, size_t size);
  std::vector<uint32_t> ids_;
};

class ControlBarList {
 public:
  void Add(CControlBar* bar);
  void Remove(CControlBar* bar);
  int RouteCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
  // Takes each bar's room off rect by its window style's alignment bits.
  void TakeSpace(RECT* rect) const;
  const std::vector<CControlBar*>& Bars() const { return bars_; }

 private:
  std::vector<CControlBar*> bars_;
};

// The program's toolbars.
class ToolBarBase : public CToolBar {
  DECLARE_DYNAMIC(ToolBarBase)
 public:
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
};

class ProgramToolBar : public ToolBarBase {
  DECLARE_DYNAMIC(ProgramToolBar)
};

class ToolBarHelper {
 public:
  // Create, LoadBitmap and SetButtons, then the button tips: 0 when Create
  // or LoadBitmap fails, else SetButtons' answer.
  static BOOL Create(CToolBar* bar, CWnd* parent, uint16_t bitmapId, const uint32_t* ids, uint32_t count,
                     DWORD style, UINT id);
  static int IsVisible(CToolBar* bar);
  // Shows or hides the bar (its parent frame laid out again); the old visibility.
  static int Show(CToolBar* bar, int show);
  static int Toggle(CToolBar* bar);
  static void UpdateCheck(CToolBar* bar, CCmdUI* cmdUI);
  // Removes the bar's tips (2035), then sends a record (2034) to the bar's
  // parent frame for every button with a non-zero id and a non-empty rectangle.
  static void AddButtonTips(CToolBar* bar, const uint32_t* ids, uint32_t count);
};


// The window base's frame maker, for message 2027.
class PanelWindow;

class MdiFrameBase : public CMDIFrameWnd {
  DECLARE_DYNAMIC(MdiFrameBase)
 public:
  MdiFrameBase();
  ~MdiFrameBase() override;

  // The title from text titleId; the window is made hidden.
  BOOL CreateFrame(uint16_t titleId, uint16_t menuId, DWORD style, const RECT& rect, LPCSTR className);
  virtual void GetTitleText(CString& title);
  // The frame's own toolbar (style 0x50002800, id 0xE800), owned: 0, 3
  // without memory, 25011 when it cannot be made.
  StatusCode CreateToolBar(uint16_t bitmapId, const uint32_t* ids, uint32_t count);
  // Another object's toolbar as the frame's default one (not owned).
  void SetDefaultToolBar(CToolBar* bar);
  void SetDefaultAccelerators(uint16_t id) { defaultAccel_ = id; }

  // Menu, toolbar, accelerators of the sets now active (else the defaults).
  void ApplyMenu();
  void ApplyToolBar();
  void ApplyAccelerators();
  void RefreshCommandBars();
  // WM_CLOSE to the active MDI child until none is left or one refuses.
  virtual void CloseAllChildren();
  // 0 when the close is refused: by the framework, or the active document's
  // save question.
  virtual int QueryClose();

  ControlBarList& ControlBars() { return controlBars_; }
  HandlerList& Handlers() { return handlers_; }
  TipWindow* Tips() const { return tips_; }
  CToolBar* GetToolBar() const { return toolBar_; }
  CToolBar* CurrentBar() const { return currentBar_; }
  HMENU DefaultMenu() const { return defaultMenu_; }
  HMENU CurrentMenu() const { return currentMenu_; }
  uint16_t CurrentAccelerators() const { return currentAccel_; }
  CommandBarSet* DocumentBars() const { return documentBars_; }
  CommandBarSet* WindowBars() const { return windowBars_; }
  HWND SavedFocus() const { return savedFocus_; }
  void SaveFocus();
  void RestoreFocus();

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnUpdateFrameMenu(HMENU hMenuAlt) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg BOOL OnQueryEndSession();
  afx_msg void OnEndSession(BOOL ending);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg void OnActivateApp(BOOL active, DWORD thread);
  afx_msg BOOL OnQueryNewPalette();
  afx_msg void OnPaletteChanged(CWnd* focus);
  afx_msg void OnWinIniChange(LPCSTR section);
  afx_msg void OnSysColorChange();
  afx_msg void OnEnterIdle(UINT reason, CWnd* window);
  afx_msg LRESULT OnDocumentEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCreateChildWindow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAddTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnApplyTitle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCloseAll();
  afx_msg void OnUpdateCloseAll(CCmdUI* cmdUI);
  DECLARE_MESSAGE_MAP()

 protected:
  // The system windows of every open document's windows get the message.
  void SendToDocumentWindows(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void TakeBars(CommandBarSet* set, CommandBarSet** bars, CToolBar** toolBar, uint16_t* accel);

  ControlBarList controlBars_;
  HandlerList handlers_;
  CommandBarSet* documentBars_ = nullptr;
  CommandBarSet* windowBars_ = nullptr;
  CToolBar* documentToolBar_ = nullptr;
  CToolBar* windowToolBar_ = nullptr;
  TipWindow* tips_ = nullptr;
  uint16_t documentAccel_ = 0xFFFF;
  uint16_t windowAccel_ = 0xFFFF;
  uint16_t titleId_ = 0xFFFF;
  HMENU defaultMenu_ = nullptr;
  HMENU currentMenu_ = nullptr;
  CToolBar* toolBar_ = nullptr;
  bool ownsToolBar_ = false;
  CToolBar* currentBar_ = nullptr;
  uint16_t defaultAccel_ = 0xFFFF;
  uint16_t currentAccel_ = 0xFFFF;
  HWND savedFocus_ = nullptr;
};

// The framework's Window-menu "close all" command the frames bind.
enum : UINT { kCmdCloseAllWindows = 0xE13E };
