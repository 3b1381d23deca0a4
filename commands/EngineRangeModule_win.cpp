/*
 * Runs the calculation commands on the active return: recalculating the return or one form,
 * restoring a calculated value, and explaining how a field is calculated. IsAvailable decides both
 * whether a menu item is enabled and whether RunCommand acts, so the two agree. The module keeps
 * no state of its own here; the document, engine host and current place are looked up again for
 * each call.
 */
#include "app/AppShell.h"
#include "app/PrintCommand.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/FormWindowHandlers.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "engine/CalcExplain.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/ReturnEngine.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "ui/FormBoundWindow.h"
#include "ui/MessageBox.h"

namespace {

enum : uint16_t { kIdsCalculationCaption = 12335 };

// Gives null unless the environment, its host and the host's engine all exist, so callers need
// only test the host before using Engine().
DocumentEngineHost* SessionHost() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  return host != nullptr && host->Engine() != nullptr ? host : nullptr;
}

// The active form window of the current document and its instance's place.
struct CurrentPlace {
  CWnd* window = nullptr;
  FormInstance* instance = nullptr;
  // A field of 0 means that there is no current field.
  uint16_t field = 0, sub = 0;
};

// The window can be set while the instance is null, when the active window is not bound to a form.
// If the position cannot be read, the instance stays but the field becomes 0.
CurrentPlace PlaceOf(ReturnFileDocument* document) {
  CurrentPlace place;
  place.window = ActiveFormWindow(document);
  auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, place.window);
  place.instance = bound != nullptr ? bound->GetFormInstance() : nullptr;
  if (place.instance != nullptr && place.instance->GetPosition(place.field, place.sub) != kStatusOk) place.field = 0;
  return place;
}

// The form's rules of the field: 1 when it has a calculation.
int IsCalculatedField(const CurrentPlace& place) {
  DocumentEngineHost* host = SessionHost();
  if (host == nullptr || place.instance == nullptr || place.field == 0) return 0;
  // An instance the engine does not know has no id and counts as not calculated.
  const InstanceId id = host->IdOf(place.instance);
  return id != kNoInstance && host->Engine()->IsCalculated(host->FormOf(id), place.field) ? 1 : 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(EngineRangeModule, CCmdTarget)
  ON_COMMAND_RANGE(ID_CMD_CALC_FIRST, ID_CMD_CALC_LAST, OnEngineCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CMD_CALC_FIRST, ID_CMD_CALC_LAST, OnUpdateEngineCommand)
END_MESSAGE_MAP()

EngineRangeModule::EngineRangeModule() : NamedCommandTarget(DocumentModuleName(DocumentModule::kEngineRange)) {}

ReturnFileDocument* EngineRangeModule::CurrentDocument() {
  return dynamic_cast<ReturnFileDocument*>(GetShellHost().GetActiveDocument());
}

int EngineRangeModule::IsAvailable(UINT id) const {
  ReturnFileDocument* document = CurrentDocument();
  DocumentEngineHost* host = SessionHost();
  FormDocument* active = document != nullptr ? document->GetActiveReturn() : nullptr;
  if (host == nullptr || active == nullptr || !host->Engine()->CalculationsOn()) return 0;
  // Recalculating the whole return needs no form window, so it is answered before the current
  // place is looked up.
  if (id == ID_CMD_RECALC_RETURN) return 1;
  const CurrentPlace place = PlaceOf(document);
  // A form window of another return does not count.
  if (place.instance == nullptr || place.instance->GetDocument() != active) return 0;
  switch (id) {
    case ID_CMD_RECALC_FORM: return host->IdOf(place.instance) != kNoInstance ? 1 : 0;
    case ID_CMD_RESTORE_CALC: return BoundFormModeOneCommand(place.window).IsAvailable(kLinkRestore, nullptr);
    case ID_CMD_SHOW_CALC: return IsCalculatedField(place);
    default: return 0;
  }
}

StatusCode EngineRangeModule::RunCommand(UINT id) {
  // An unavailable command does nothing and still reports success. Passing this test also
  // guarantees the host, engine and active return that the cases below use without checking.
  if (IsAvailable(id) == 0) return kStatusOk;
  ReturnFileDocument* document = CurrentDocument();
  DocumentEngineHost* host = SessionHost();
  FormEngine* engine = host->Engine();
  const CurrentPlace place = PlaceOf(document);
  switch (id) {
    case ID_CMD_RECALC_RETURN: {
      ReturnEngine returnEngine(host, document->GetActiveReturn());
      engine->Recalculate(returnEngine.Id());
      // Worked off at once behind the busy window; each form's windows repaint.
      return RunPendingPrintWork();
    }
    case ID_CMD_RECALC_FORM: {
      const StatusCode status = engine->Recheck(host->IdOf(place.instance), 0, 0, 0, 0);
      // Pending work is run only if the recheck succeeded.
      if (status != kStatusOk) return status;
      return RunPendingPrintWork();
    }
    case ID_CMD_RESTORE_CALC:
      return BoundFormModeOneCommand(place.window).RunLink(kLinkRestore);
    case ID_CMD_SHOW_CALC: {
      const std::string text = ExplainCurrentField();
      // No explanation means no message box, and this is not an error.
      if (text.empty()) return kStatusOk;
      MessageBoxDialog box(text.c_str(), MB_OK | MB_ICONINFORMATION, kIdsCalculationCaption);
      box.Run(AfxGetMainWnd());
      return kStatusOk;
    }
    default:
      return kStatusOk;
  }
}

// The test comes before the host and instance are used: a calculated field implies that both exist
// and that the instance has an id.
std::string EngineRangeModule::ExplainCurrentField() const {
  const CurrentPlace place = PlaceOf(CurrentDocument());
  DocumentEngineHost* host = SessionHost();
  if (IsCalculatedField(place) == 0) return std::string();
  return ExplainCalculation(*host->Engine(), *host, host->IdOf(place.instance), place.field, place.sub);
}

void EngineRangeModule::OnEngineCommand(UINT id) { RunCommand(id); }

void EngineRangeModule::OnUpdateEngineCommand(CCmdUI* ui) { ui->Enable(IsAvailable(ui->m_nID) != 0 ? TRUE : FALSE); }
