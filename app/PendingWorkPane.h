#pragma once
// The main window's status-pane handlers: named command targets that the
// status line offers the command-UI update of their pane's command id; the
// update's SetText writes the pane. PendingWorkPane shows text 10573 while
// form work is pending in shared mode.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "framework/AfxString.h"
#include "render/ResourceString.h"

class StatusPaneHandler : public NamedCommandTarget {
 public:
  // kind: the pane's place; commandId: its update's id.
  StatusPaneHandler(CWnd* statusLine, uint32_t kind, uint32_t commandId, uint16_t textId, int width,
                    uint32_t flags, const char* name);

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  CWnd* StatusLine() const { return statusLine_; }
  uint32_t Kind() const { return kind_; }
  uint32_t CommandId() const { return commandId_; }
  uint16_t TextId() const { return textId_; }
  int Width() const { return width_; }
  uint32_t Flags() const { return flags_; }

  virtual void OnUpdatePane(CCmdUI* pCmdUI) = 0;
  // The pane's update reaches OnUpdatePane; everything else the map.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 private:
  CWnd* statusLine_;
  uint32_t kind_;
  uint32_t commandId_;
  uint16_t textId_;
  int width_;
  uint32_t flags_;
};

class PendingWorkPane : public StatusPaneHandler {
 public:
  enum : uint16_t { kIdsPendingWork = 10573 };
  // The main window's values: (line, 1, 10573, 100, 10501, 256).
  PendingWorkPane(CWnd* statusLine, uint32_t kind, uint16_t textId, int width, uint32_t commandId, uint32_t flags);

  void OnUpdatePane(CCmdUI* pCmdUI) override;
  int Shown() const { return shown_; }

  // Whether entry is shared (the form windows' share mode); answers 0 until
  // one is installed.
  using ShareModeQuery = int (*)();
  static void SetShareModeQuery(ShareModeQuery query);

 private:
  ResourceString pendingText_;
  int shown_ = 1;
};
