/*
 * Lets the screens reach the document's command modules and its carried values without knowing the
 * concrete module classes. A lookup goes from the pane controller to its window, then to the
 * document and its handler list, and the handler found is cast to the interface wanted. Screen
 * changes either post a message to the window or leave a request with the application's navigation
 * module around a library switch. The carried-value functions share one test, IsCarried, so
 * counting and clearing agree on which fields are meant.
 */
#include "workspace/screens/ScreenPorts.h"

#include <windows.h>

#include <map>
#include <memory>

#include "app/AppNavigationModule.h"
#include "app/DocumentObject.h"
#include "app/MainApp.h"
#include "app/ReturnFileDocument.h"
#include "commands/CarryOverModule.h"
#include "commands/NavigationModule.h"
#include "engine/FormEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/ReturnEngine.h"
#include "kit/ShellHost.h"
#include "commands/CommandNames.h"
#include "commands/LibrarySwitchModule.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ValueStore.h"
#include "link/LinkController.h"
#include "ui/MessageBox.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"

namespace screen_modules {
const char kSavedLists[] = "SavedLists";
const char kService[] = "ServiceModule";
const char kOutsideLink[] = "OutsideLink";
const char kCarryOver[] = "CarryOver";
const char kCarryOverFile[] = "CarryOverFile";
const char kCarryOverChoose[] = "CarryOverChoose";
const char kReferenceList[] = "ReferenceListModule";
}  // namespace screen_modules

// The handler list is tried first, so a module already there is never made twice. After Add the
// name is looked up again, and the caller gets what the list itself holds. Null covers a missing
// document, a document that isn't a return, and a name for which no carry-over module is made.
NamedHandler* FindDocumentModule(DocumentObject* document, const char* name) {
  if (document == nullptr) return nullptr;
  if (NamedHandler* found = document->Handlers().Find(name)) return found;
  // The carry-over modules join a return document when a step first asks.
  if (auto* returns = dynamic_cast<ReturnFileDocument*>(document)) {
    if (NamedCommandTarget* made = MakeCarryOverModule(returns, name)) {
      document->Handlers().Add(made);
      return document->Handlers().Find(name);
    }
  }
  return nullptr;
}

NamedHandler* FindDocumentModule(PaneController* controller, const char* name) {
  WorkspaceWindow* window = controller ? controller->GetWorkspaceWindow() : nullptr;
  return FindDocumentModule(window ? window->GetDocumentObject() : nullptr, name);
}

namespace {

// The link controller as the screens ask it.
class ControllerLink : public LinkPort {
 public:
  // Keeps a plain pointer and forwards each call to it, so the adapter is usable only while the
  // controller exists.
  explicit ControllerLink(LinkController* c) : c_(c) {}
  int CanLinkPersonalFinance() override { return c_->CanLinkPersonalFinance(); }
  int CanLinkAccounting() override { return c_->CanLinkAccounting(); }
  uint16_t PersonalFinanceVersion() override { return c_->PersonalFinanceVersion(); }
  int IsLinkedToPersonalFinance() override { return c_->IsLinkedToPersonalFinance(); }
  int IsLinkedToAccounting() override { return c_->IsLinkedToAccounting(); }
  StatusCode RunImport(int kind, int interactive) override { return c_->RunImport(kind, interactive); }

 private:
  LinkController* c_;
};

}  // namespace

// A module that implements LinkPort itself is returned as it is; only a plain LinkController needs
// the adapter.
LinkPort* FindLinkPort(DocumentObject* document) {
  NamedHandler* module = FindDocumentModule(document, LinkController::kName);
  if (module == nullptr) return nullptr;
  if (auto* port = dynamic_cast<LinkPort*>(module)) return port;
  auto* controller = dynamic_cast<LinkController*>(module);
  if (controller == nullptr) return nullptr;
  // One adapter per controller, kept while the program runs.
  static std::map<LinkController*, std::unique_ptr<ControllerLink>> adapters;
  // Indexing the map makes an empty slot on the first request for a controller, which the next
  // line fills; later requests get the same adapter. The map owns it, so callers must not delete
  // it.
  auto& slot = adapters[controller];
  if (!slot) slot.reset(new ControllerLink(controller));
  return slot.get();
}

// A mask of several bits gives 1 when at least one is set: library flags 4 with mask 6 gives 1,
// with mask 3 gives 0.
int ActiveLibraryHasFlag(PaneController* controller, uint32_t flag) {
  FormDocument* form = controller ? controller->GetFormDocument() : nullptr;
  FormCatalog* library = form ? form->GetFormLibrary() : nullptr;
  return library && (library->LibraryFlags() & flag) ? 1 : 0;
}

std::string ActiveLibraryName(PaneController* controller) {
  FormDocument* form = controller ? controller->GetFormDocument() : nullptr;
  return form ? std::string(form->GetName().Text()) : std::string();
}

// Here ok reports only that the module was found; the name can still be empty when ok is 1.
std::string ResolvedLibraryName(PaneController* controller, int* ok) {
  auto* module = dynamic_cast<LibrarySwitchModule*>(
      FindDocumentModule(controller, DocumentModuleName(DocumentModule::kLibrarySwitch)));
  if (ok) *ok = module ? 1 : 0;
  if (module == nullptr) return std::string();
  TextString name;
  module->ResolveLibraryName(nullptr, name);
  return name.Text();
}

// The message carries an index into the window's names rather than the text pointer, which might
// no longer be valid when the posted message is handled. The index sits in the high word: 3 is
// sent as 0x00030000. With no library, or when the name can't be added, 0xFFFF goes instead, and
// the request is still posted.
void RequestScreen(PaneController* controller, ScreenCode code, const char* library) {
  WorkspaceWindow* window = controller ? controller->GetWorkspaceWindow() : nullptr;
  if (window == nullptr || window->m_hWnd == nullptr) return;
  uint16_t index = 0xFFFF;
  if (library && *library) {
    StatusCode status = 0;
    index = window->FindOrAddName(status, library);
    if (status) index = 0xFFFF;
  }
  ::PostMessageA(window->m_hWnd, kMsgGoToScreen, code, LPARAM(uint32_t(index) << 16));
}

// A module under the saved-list name that doesn't offer the interface counts as absent, so the
// switch module is asked then too.
SavedListPort* FindSavedLists(PaneController* controller) {
  if (auto* own = FindPort<SavedListPort>(controller, screen_modules::kSavedLists)) return own;
  return FindPort<SavedListPort>(controller, DocumentModuleName(DocumentModule::kLibrarySwitch));
}

// A port can be found only through a controller with a window and document, so both are used below
// without another check. The request must be in place before SwitchTo runs, and is cleared
// afterwards whatever SwitchTo returns, so it can't affect a later switch. Without the navigation
// module the library is still switched, but the code is not requested.
void SwitchLibrary(PaneController* controller, ScreenCode code, const char* library) {
  auto* port = FindPort<LibrarySwitchPort>(controller, DocumentModuleName(DocumentModule::kLibrarySwitch));
  if (port == nullptr || library == nullptr || *library == 0) return;
  AppNavigationModule* navigation = AppNavigationModule::Find();
  WorkspaceWindow* window = controller->GetWorkspaceWindow();
  if (navigation) navigation->RequestScreen(window->GetDocumentObject(), code, 1, 0xFFFF, 0);
  port->SwitchTo(library, 1, 0);
  if (navigation) navigation->ClearRequest();
}

// The buffer starts empty, so an id that can't be loaded shows only the extra text. Loaded text is
// cut at 511 characters; extra is appended after that, uncut and with no separator. With a null
// module, Windows reads the string from the program's own resources.
int ShowScreenMessage(PaneController* controller, uint16_t text, UINT style, const char* extra) {
  char buffer[512] = "";
  HMODULE module = controller ? controller->GetResourceDll() : nullptr;
  ::LoadStringA(module, text, buffer, sizeof buffer);
  std::string shown = buffer;
  if (extra) shown += extra;
  MessageBoxDialog box(shown.c_str(), style);
  return box.Run(controller ? controller->GetWorkspaceWindow() : nullptr);
}

// A result of 0 doesn't prove there are errors: it also covers a missing application, host or
// review list. Only a check that ran and returned 0 gives 1.
int ReturnHasNoReviewErrors(FormDocument* form) {
  MainApp* app = MainApp::Instance();
  if (app == nullptr || form == nullptr) return 0;
  DocumentEngineHost* host = app->Environment().GetSessionEngine().GetHost();
  FormEngine* engine = app->Environment().GetEngine();
  ReviewList* review = engine ? engine->GetReviewList() : nullptr;
  if (host == nullptr || review == nullptr) return 0;
  return review->CheckForExport(ReturnEngine(host, form).Id()) == 0 ? 1 : 0;
}

void LeaveWorkspace(PaneController*) { GetShellHost().PostCommand(kCmdLeaveWorkspace, 0, 0); }

// All three conditions must hold, so a slot that bears both marks but has no value set is not
// counted or cleared.
bool IsCarried(const FieldObject& slot) {
  return (slot.state & kStateTransferred) && (slot.link & kLinkCarried) && slot.IsSet();
}

// Counts instances, not fields: three instances with 3, 0 and 2 carried fields give 2.
int CarriedValueCount(WorkspaceWindow* window) {
  FormDocument* form = window ? window->GetFormDocument() : nullptr;
  if (form == nullptr) return 0;
  int count = 0;
  for (FormInstance* instance : form->GetInstanceList()) {
    if (instance == nullptr) continue;
    if (CarriedFieldCount(instance) > 0) ++count;
  }
  return count;
}

int CarriedFieldCount(const FormInstance* instance) {
  if (instance == nullptr) return 0;
  int count = 0;
  const ValueStore& values = instance->Values();
  for (uint16_t i = 0; i < values.SlotCount(); ++i) {
    if (IsCarried(values.SlotAt(i))) ++count;
  }
  return count;
}

// Works in two passes: the field and sub numbers are gathered first, then cleared through
// StoreValue, so the walk over the slots doesn't depend on what storing does to them. Only stores
// that return 0 are counted: with five carried fields and one refused, the result is 4.
int ReleaseCarried(FormInstance* instance) {
  if (instance == nullptr) return 0;
  std::vector<std::pair<uint16_t, uint16_t>> carried;
  const ValueStore& values = instance->Values();
  for (uint16_t i = 0; i < values.SlotCount(); ++i) {
    const FieldObject& slot = values.SlotAt(i);
    if (IsCarried(slot)) carried.emplace_back(slot.field, slot.sub);
  }
  int cleared = 0;
  for (const auto& fs : carried) {
    if (instance->StoreValue(fs.first, fs.second, 0, true, StoreOrigin::Clear) == 0) ++cleared;
  }
  return cleared;
}
