#pragma once
// The program's level over the framework's MDI frame: its control bars in
// a list that takes part in routing, its command modules, the tooltip
// window every control registers with, the toolbar's button ids read from
// RCDATA and the switching of the frame's accelerator table.
//
// Routing of a command: the frame's control bars, the frame's modules, then
// the framework (the active child, the frame's own map, the application).
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "document/HandlerList.h"
#include "foundation/Status.h"
#include "framework/ControlBar.h"
#include "framework/MdiFrame.h"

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

class MdiFrameBase : public CMDIFrameWnd {
  DECLARE_DYNAMIC(MdiFrameBase)
 public:
  MdiFrameBase();
  ~MdiFrameBase() override;

  // The title from text titleId; the window is made hidden.
  BOOL CreateFrame(uint16_t titleId, uint16_t menuId, DWORD style, const RECT& rect, LPCSTR className);
  virtual void GetTitleText(CString& title);
  // A toolbar (style 0x50002800, id 0xE800) with the bitmap and buttons;
  // 0, 3 without memory, 25011 when it cannot be made.
  StatusCode CreateToolBar(uint16_t bitmapId, const uint32_t* ids, uint32_t count);
  void SetDefaultAccelerators(uint16_t id) { defaultAccel_ = id; }
  // Loads the accelerator table now wanted (the default) unless current.
  void ApplyAccelerators();

  ControlBarList& ControlBars() { return controlBars_; }
  HandlerList& Handlers() { return handlers_; }
  TipWindow* Tips() const { return tips_; }
  CToolBar* GetToolBar() const { return toolBar_; }
  HMENU DefaultMenu() const { return defaultMenu_; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg LRESULT OnAddTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowTip(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnApplyTitle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void AddButtonTips(CToolBar* bar, const uint32_t* ids, uint32_t count);

  ControlBarList controlBars_;
  HandlerList handlers_;
  TipWindow* tips_ = nullptr;
  uint16_t titleId_ = 0xFFFF;
  HMENU defaultMenu_ = nullptr;
  CToolBar* toolBar_ = nullptr;
  uint16_t defaultAccel_ = 0xFFFF;
  uint16_t currentAccel_ = 0xFFFF;
};
