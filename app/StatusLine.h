#pragma once
// The main frame's status line (id 0xE801): the framework's status bar
// whose first two panes' texts it draws itself, as two text nodes over a
// backdrop aligned with the main window's background, with an owner-drawn
// button (id 21000) at its right end whose face gives the bar its height.
// Its panes are named command targets kept in the bar's handler list; each
// sets the status-bar pane of its kind.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "app/NamedCommandTarget.h"
#include "document/HandlerList.h"
#include "framework/ControlBar.h"
#include "kit/ButtonElement.h"
#include "render/nodes/BackdropNode.h"
#include "render/nodes/TextElement.h"

class StatusLineBase : public CStatusBar {
  DECLARE_DYNAMIC(StatusLineBase)
 public:
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // The bar on parent; extra is the start-up's value (3), kept.
  BOOL CreateBase(CWnd* parent, uint32_t extra, DWORD style, UINT id);
  void SetBarHeight(int pixels);
  // Shows or hides the bar; its former visibility.
  int ShowBar(int show);
  // Pane kind (its index) with its command id, width, style and text.
  void SetPane(int kind, UINT commandId, int width, UINT style, const char* text);
  HandlerList& Handlers() { return handlers_; }
  uint32_t Extra() const { return extra_; }
  // The panes' handlers hear the command (and their panes' updates) first.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 private:
  HandlerList handlers_;
  uint32_t extra_ = 0;
};

class StatusLine : public StatusLineBase {
  DECLARE_DYNAMIC(StatusLine)
 public:
  StatusLine();
  ~StatusLine() override;

  // Makes the bar on frame with its node tree and button; FALSE when the
  // bar cannot be made.
  BOOL CreateLine(CWnd* frame, uint32_t extra);
  // The button (null when it could not be made; without a window when the
  // style table has no cell 5611).
  ButtonElement* Button() const { return button_; }
  TextElement& LeftText() { return leftText_; }
  TextElement& RightText() { return rightText_; }
  BackdropNode& Backdrop() { return backdrop_; }

  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void CreateButton();
  void Layout();

  ButtonElement* button_ = nullptr;
  ViewNode root_;
  BackdropNode backdrop_;
  TextElement leftText_;
  TextElement rightText_;
};

// A pane of the status line: made with (status line, kind, text id, width,
// command id, flags), it sets pane kind of the bar.
class StatusPaneBase : public NamedCommandTarget {
 public:
  StatusPaneBase(StatusLineBase* line, int kind, uint16_t textId, int width, UINT commandId, uint32_t flags,
                 const char* name);
  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  int Kind() const { return kind_; }
  UINT CommandId() const { return commandId_; }

 private:
  int kind_;
  UINT commandId_;
};

class StatusPaneA : public StatusPaneBase {
 public:
  StatusPaneA(StatusLineBase* line, int kind, uint16_t textId, int width, UINT commandId, uint32_t flags)
      : StatusPaneBase(line, kind, textId, width, commandId, flags, "StatusPaneA") {}
};

class StatusPaneC : public StatusPaneBase {
 public:
  StatusPaneC(StatusLineBase* line, int kind, uint16_t textId, int width, UINT commandId, uint32_t flags)
      : StatusPaneBase(line, kind, textId, width, commandId, flags, "StatusPaneC") {}
};
