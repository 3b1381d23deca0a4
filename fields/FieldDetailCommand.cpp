/*
 * Opens the detail of the line at the view's position. Run settles which line is meant, asks the
 * engine for the instance behind it and hands that instance to the document to show. The view's
 * instance is remembered at construction, and Run does nothing once the view is gone from the
 * screen or holds another instance.
 */
#include "fields/FieldDetailCommand.h"

#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "document/FormInstance.h"
#include "engine/document/ReturnEngine.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"

namespace {
enum : UINT { kMsgInstanceUpdated = 3025 };
enum : StatusCode { kStatusNoDetail = 501 };
}  // namespace

FieldDetailCommand::FieldDetailCommand(FieldGridWindow* view)
    : view_(view), instance_(view != nullptr ? view->GetFormInstance() : nullptr) {}

uint16_t FieldDetailCommand::Run() {
  if (view_ == nullptr || view_->GetSafeHwnd() == nullptr || instance_ == nullptr ||
      view_->GetFormInstance() != instance_)
    return 0;
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  if (host == nullptr) return 0;
  uint16_t field = 0, sub = 0;
  view_->GetPosition(field, sub);
  if (field == 0) return 0;
  // A button opens the detail of the line it stands for.
  if (FieldGrid* grid = view_->GetFieldGrid()) {
    // A button's own sub has no meaning on the line it stands for, so a redirected request starts
    // at sub 0.
    const uint16_t line = grid->GetNavigator().ButtonLine(field);
    if (line != 0 && line != field) {
      field = line;
      sub = 0;
    }
  }
  ReturnEngine engine(host, instance_->GetDocument());
  FormInstance* detail = nullptr;
  // 0xFFFF means that no target field was named; the document then gets field 0.
  uint16_t targetField = 0xFFFF, targetSub = 0;
  int changed = 0;
  const StatusCode st = engine.DetailRequest(instance_, field, 1, sub, &detail, &targetField, &targetSub, &changed);
  uint16_t result = 0;
  if (detail != nullptr) {
    // A statement made just now opens at once, as one found does.
    auto* document = dynamic_cast<ReturnFileDocument*>(view_->GetDocument());
    result = document != nullptr && document->ShowFormInstance(detail, targetField == 0xFFFF ? 0 : targetField,
                                                               targetSub) == 0
                 ? 0
                 : 1;
  } else if (st == kStatusNoDetail) {
    ResourceString text;
    text.Load(kTextNoDetail);
    AfxShowMessageBox(view_->m_hWnd, text.Text(), AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
  }
  // Depends on the engine's change flag and status, not on result, so the instance is announced as
  // updated even when showing the detail failed.
  if (changed && st == 0) GetShellHost().PostBroadcast(kMsgInstanceUpdated, 0, reinterpret_cast<LPARAM>(instance_));
  return result;
}
