/*
 * Holds one screen object for a pane and passes the workspace's questions, events and commands on
 * to it. Showing a code deletes the former screen, has a new one made, builds its parts and then
 * activates it. While no screen is held, the forwarding methods answer with fixed defaults or do
 * nothing.
 */
#include "workspace/ScreenPaneController.h"

#include "foundation/ResourceScope.h"
#include "workspace/ScreenBase.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"

ScreenPaneController::ScreenPaneController(WorkspaceWindow* window) : PaneController(window) {
  ResourceScope scope(GetResourceDll());
  rows_.Load(51, AfxGetResourceHandle());
}

ScreenPaneController::~ScreenPaneController() { DeleteScreen(); }

void ScreenPaneController::DeleteScreen() {
  delete screen_;
  // The null pointer makes a second call harmless and switches the forwarding methods to their
  // defaults.
  screen_ = nullptr;
}

ScreenBase* ScreenPaneController::CreateScreen(ScreenCode& code) {
  WorkspaceFactory* factory = GetWorkspaceWindow()->GetFactory();
  return factory ? factory->CreateScreen(code, this) : nullptr;
}

ScreenCode ScreenPaneController::ShowScreen(StatusCode* status, ScreenCode code) {
  PaneController::ShowScreen(status, code);
  // The base class runs first, and a status other than 0 from it leaves the current screen in
  // place. The code is passed by reference, so a change made while the screen is created reaches
  // the caller as the return value.
  if (*status == 0) *status = ShowScreenObject(code);
  return code;
}

StatusCode ScreenPaneController::ShowScreenObject(ScreenCode& code) {
  WorkspaceWindow* window = GetWorkspaceWindow();
  window->LockRedraw(0);
  // The old screen goes before the new one is made, so a failed creation (status 3) leaves the
  // pane with no screen.
  DeleteScreen();
  StatusCode status = 0;
  {
    ResourceScope scope(GetResourceDll());
    ScreenBase* screen = CreateScreen(code);
    if (screen == nullptr) {
      status = 3;
    } else {
      // The screen is owned from here on, before its parts exist. If Create fails, it stays held
      // without being activated until the next show or the destructor deletes it.
      screen_ = screen;
      status = screen->Create();
      if (status == 0) screen->Activate();
    }
  }
  window->LockRedraw(1);
  return status;
}

RECT* ScreenPaneController::GetContentRect(RECT* out) {
  if (screen_) return screen_->GetRect(out);
  GetThirdAreaRect(out);
  return out;
}

void ScreenPaneController::GetTabRect(RECT* out) {
  *out = GetWorkspaceWindow()->GetContentRect();
  RECT pane;
  GetContentRect(&pane);
  // The tabs start 9 pixels below the content: a pane bottom of 400 gives a top of 409, and a
  // window content ending at 405 then leaves an empty rectangle.
  out->top = pane.bottom + 9;
  if (out->top >= out->bottom) ::SetRectEmpty(out);
  // The tab pages end above the workspace's foot button.
  GetWorkspaceWindow()->KeepAboveBottomControl(out);
}

RECT* ScreenPaneController::GetPaneArea(RECT* out) {
  GetFirstAreaRect(out);
  return out;
}

ScreenCode ScreenPaneController::GetDefaultScreenCode() {
  return screen_ ? screen_->GetNextScreenCode() : ScreenCode{kScreenHome};
}

void ScreenPaneController::SetPaneRect(const RECT* rect) {
  if (screen_) screen_->SetRect(rect);
}

void ScreenPaneController::OnWorkspaceEvent(WPARAM value) {
  if (screen_) screen_->OnWorkspaceEvent(value);
}

int ScreenPaneController::WantsToLeave() { return screen_ ? screen_->IsLeaving() : 0; }

void ScreenPaneController::InvokeDefaultCommand() {
  if (screen_) screen_->ShowTopic();
}

int ScreenPaneController::ShowsTabs() { return screen_ ? screen_->ShowsTabs() : 1; }
int ScreenPaneController::GetSidePanelShowCommand() { return screen_ ? screen_->GetSidePanelShowCommand() : 1; }
LRESULT ScreenPaneController::OnWorkspaceQuery(WPARAM value) { return screen_ ? screen_->QueryValue(value) : 0; }

BOOL ScreenPaneController::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The screen gets each command first; the base class sees what it did not handle.
  if (screen_ && screen_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return PaneController::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

ScreenBase* ListScreenPaneController::CreateScreen(ScreenCode& code) {
  WorkspaceFactory* factory = GetWorkspaceWindow()->GetFactory();
  // Without a factory this still yields a screen, where the base class would return null and fail
  // with status 3.
  return factory ? factory->CreateListScreen(code, this) : new HandlerScreen(this, code);
}
