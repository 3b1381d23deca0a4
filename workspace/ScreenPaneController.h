#pragma once
// The controllers that show screen objects: kind 1 for ordinary codes,
// kind 7 for the list codes. Each owns one screen at a time and passes
// most pane operations on to it.
#include "workspace/PaneController.h"
#include "workspace/RowLayoutList.h"

class ScreenBase;

class ScreenPaneController : public PaneController {
 public:
  // Loads the button sizes (RCDATA 51) under the resource library's scope.
  explicit ScreenPaneController(WorkspaceWindow* window);
  ~ScreenPaneController() override;

  virtual ScreenBase* CreateScreen(ScreenCode& code);
  virtual StatusCode ShowScreenObject(ScreenCode& code);

  ScreenCode ShowScreen(StatusCode* status, ScreenCode code) override;
  ScreenCode ResumeScreen(StatusCode* status, ScreenCode code) override { return ShowScreen(status, code); }
  int GetKind() override { return 1; }
  RECT* GetContentRect(RECT* out) override;
  void GetTabRect(RECT* out) override;
  RECT* GetPaneArea(RECT* out) override;
  ScreenCode GetDefaultScreenCode() override;
  void SetPaneRect(const RECT* rect) override;
  void OnWorkspaceEvent(WPARAM value) override;
  int WantsToLeave() override;
  void InvokeDefaultCommand() override;
  int ShowsTabs() override;
  int GetSidePanelShowCommand() override;
  LRESULT OnWorkspaceQuery(WPARAM value) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  ScreenBase* GetScreen() const { return screen_; }
  const RowLayoutList& GetRowLayouts() const { return rows_; }
  void DeleteScreen();

 private:
  ScreenBase* screen_ = nullptr;
  RowLayoutList rows_;
};

class ListScreenPaneController : public ScreenPaneController {
 public:
  using ScreenPaneController::ScreenPaneController;
  int GetKind() override { return 7; }
  // The factory's list screen for the code.
  ScreenBase* CreateScreen(ScreenCode& code) override;
};
