#include "app/PendingWorkPane.h"

#include "app/AppShell.h"
#include "app/StatusLine.h"

namespace {

int NoShareMode() { return 0; }
PendingWorkPane::ShareModeQuery g_shareMode = &NoShareMode;

// The pane's text while nothing is pending.
const char kPlainText[] = "";

}  // namespace

StatusPaneHandler::StatusPaneHandler(CWnd* statusLine, uint32_t kind, uint32_t commandId, uint16_t textId, int width,
                                     uint32_t flags, const char* name)
    : NamedCommandTarget(name),
      statusLine_(statusLine),
      kind_(kind),
      commandId_(commandId),
      textId_(textId),
      width_(width),
      flags_(flags) {
  auto* line = statusLine != nullptr && statusLine->IsKindOf(RUNTIME_CLASS(StatusLineBase))
                   ? static_cast<StatusLineBase*>(statusLine)
                   : nullptr;
  if (line != nullptr && line->GetSafeHwnd() != nullptr) line->SetPane(int(kind), commandId, width, flags, kPlainText);
}

BOOL StatusPaneHandler::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (code == CN_UPDATE_COMMAND_UI && id == commandId_ && extra != nullptr) {
    if (info != nullptr) {
      info->pTarget = this;
      info->pmf = nullptr;
      return TRUE;
    }
    OnUpdatePane(static_cast<CCmdUI*>(extra));
    return TRUE;
  }
  return NamedCommandTarget::OnCmdMsg(id, code, extra, info);
}

void PendingWorkPane::SetShareModeQuery(ShareModeQuery query) { g_shareMode = query != nullptr ? query : &NoShareMode; }

PendingWorkPane::PendingWorkPane(CWnd* statusLine, uint32_t kind, uint16_t textId, int width, uint32_t commandId,
                                 uint32_t flags)
    : StatusPaneHandler(statusLine, kind, commandId, textId, width, flags, "PendingWorkPane") {
  pendingText_.Load(kIdsPendingWork);
  shown_ = 1;
}

void PendingWorkPane::OnUpdatePane(CCmdUI* pCmdUI) {
  AppShell* app = AppShell::Instance();
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  if (g_shareMode() != 0 && source != nullptr && source->PendingCount() != 0) {
    if (shown_ == 1) {
      pCmdUI->SetText(pendingText_.Text());
      shown_ = 0;
    }
    return;
  }
  if (shown_ == 0) {
    pCmdUI->SetText(kPlainText);
    shown_ = 1;
  }
}
