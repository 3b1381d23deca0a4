#include "taxdesk/DocumentParts.h"

#include <new>
#include <string>

#include "app/AppShell.h"
#include "app/ProgramDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentPartsFactory.h"
#include "commands/DocumentModules.h"
#include "commands/FormWindowHandlers.h"
#include "commands/LibrarySwitchModule.h"
#include "commands/LinkFieldCells.h"
#include "document/FormDocument.h"
#include "engine/document/PendingWorkRunner.h"
#include "framework/App.h"
#include "link/LinkController.h"
#include "fields/FieldGridWindow.h"
#include "fields/FormGridDialog.h"

namespace {

enum : uint32_t {
  kShowFormsValue = 12209,
  kConfirmTextId = 12210,
};

FormEngine* SessionFormEngine() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  return environment != nullptr ? environment->GetEngine() : nullptr;
}

// What the accounting link needs of its document.
class DocumentLinkHost : public LinkHost {
 public:
  explicit DocumentLinkHost(ProgramDocument* document) : document_(document) {}
  FormDocument* CurrentReturn() override { return document_->GetActiveReturn(); }
  std::string DocumentPath() override {
    CString path;
    document_->GetPathName(path);
    return std::string(path);
  }
  void RunPendingWork() override {
    auto* app = dynamic_cast<AppShell*>(AfxGetApp());
    PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
    if (source == nullptr) return;
    StatusCode status = 0;
    PendingWorkRunner(*source, *app).RunAll(&status);
  }
  void ShowFormInstance(FormInstance* instance) override { document_->ShowFormInstance(instance, 0, 0); }
  bool FieldUnderCaret(FormInstance** instance, uint16_t* field, uint16_t* sub) override {
    auto* view = DYNAMIC_DOWNCAST(FieldGridWindow, ActiveFormWindow(document_));
    if (view == nullptr || view->GetFormInstance() == nullptr) return false;
    view->GetPosition(*field, *sub);
    *instance = view->GetFormInstance();
    return *field != 0;
  }
  void RefreshActiveField() override {
    if (CWnd* view = ActiveFormWindow(document_)) ::InvalidateRect(view->m_hWnd, nullptr, TRUE);
  }

 private:
  ProgramDocument* document_;
};

// The document's link controller, bound to the document through its host
// (made first, as the controller keeps it).
class DocumentLinkController : private DocumentLinkHost, public LinkController {
 public:
  explicit DocumentLinkController(ProgramDocument* document)
      : DocumentLinkHost(document), LinkController(static_cast<DocumentLinkHost*>(this)) {}
};

// The form window of a program document: the form view the preparer types
// in (its handler list offered each command before the view), with cells
// that ask the document's link about imported values.
class ProgramFormWindow : public FieldGridWindow {
 public:
  ProgramFormWindow(StatusCode* status, ProgramDocument* document, FormInstance* instance)
      : FieldGridWindow(status, document, instance) {}
  // Its cells know the values the accounting link brought in.
  FieldCellFactory* CreateFieldCellFactory() override { return new (std::nothrow) LinkFieldCellFactory(this); }
};

template <typename Module, typename... Args>
NamedCommandTarget* Make(Args... args) {
  return new (std::nothrow) Module(args...);
}

// A module that owns a companion object: none when either cannot be made.
template <typename Module, typename Companion>
NamedCommandTarget* MakeWithCompanion(ProgramDocument* document) {
  Companion* companion = new (std::nothrow) Companion;
  if (companion == nullptr) return nullptr;
  NamedCommandTarget* module = new (std::nothrow) Module(companion, document);
  if (module == nullptr) delete companion;
  return module;
}

struct SlotMaker {
  DocumentModule slot;
  ProgramDocument::ModuleMaker maker;
};

const SlotMaker kMakers[] = {
    {DocumentModule::kLibrarySwitch, [](ProgramDocument* d) { return Make<LibrarySwitchModule>(static_cast<NavigationContext*>(d)); }},
    {DocumentModule::kAddForm,
     [](ProgramDocument* d) { return Make<AddFormModule>(static_cast<ReturnFileDocument*>(d), SessionFormEngine()); }},
    {DocumentModule::kShowForms,
     [](ProgramDocument* d) { return Make<ShowFormsModule>(static_cast<ReturnFileDocument*>(d), uint32_t(kShowFormsValue)); }},
    {DocumentModule::kGuardedFormInstance,
     [](ProgramDocument* d) { return Make<GuardedFormInstanceCommand>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kEngineRange, [](ProgramDocument*) { return Make<EngineRangeModule>(); }},
    {DocumentModule::kPrint, [](ProgramDocument* d) { return MakeWithCompanion<PrintModule, FirstModuleStrategy>(d); }},
    {DocumentModule::kGuardedListCommand,
     [](ProgramDocument* d) { return Make<GuardedListCommandModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kGuardedTextValue, [](ProgramDocument*) { return Make<GuardedTextValueModule>(); }},
    {DocumentModule::kPositionDialog,
     [](ProgramDocument* d) { return Make<PositionDialogModule>(static_cast<ReturnFileDocument*>(d), uint32_t(0)); }},
    {DocumentModule::kGuardedReturnToggle,
     [](ProgramDocument* d) { return Make<GuardedReturnToggleModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kGuardedWindowOwner,
     [](ProgramDocument* d) { return Make<GuardedWindowOwnerModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kGuardedOwnerCommand,
     [](ProgramDocument* d) { return MakeWithCompanion<GuardedOwnerCommandModule, SecondModuleStrategy>(d); }},
    {DocumentModule::kReferenceList,
     [](ProgramDocument* d) { return Make<ReferenceListModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kFormChooser,
     [](ProgramDocument* d) { return Make<FormChooserModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kLinkController, [](ProgramDocument* d) { return Make<DocumentLinkController>(d); }},
    {DocumentModule::kRow4Form,
     [](ProgramDocument* d) { return Make<Row4FormModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kFormParts,
     [](ProgramDocument* d) { return Make<FormPartsModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kLookupWindow,
     [](ProgramDocument* d) { return Make<LookupWindowModule>(static_cast<ReturnFileDocument*>(d)); }},
    {DocumentModule::kZoomCommand,
     [](ProgramDocument* d) {
       return Make<ZoomCommandModule>(static_cast<ReturnFileDocument*>(d),
                                      DocumentModuleName(DocumentModule::kZoomCommand));
     }},
};

}  // namespace

void RegisterDocumentParts() {
  for (const SlotMaker& m : kMakers) ProgramDocument::SetModuleMaker(static_cast<int>(m.slot), m.maker);
  ProgramDocument::SetFormWindowMaker(MakeProgramFormWindow);
  MainDocument::SetPartsFactoryMaker(
      [](MainDocument*) -> DocumentPartsFactory* { return new (std::nothrow) DocumentPartsFactory; });
  // A form view in a dialog zooms by its own commands too.
  SetDialogViewHandlerMaker(
      [](FieldGridWindow* view) -> NamedHandler* { return new (std::nothrow) WindowCommandHandler(view); });
  ReturnFileDocument::SetFieldMover([](CWnd* window, uint16_t field, uint16_t sub) -> StatusCode {
    auto* grid = dynamic_cast<FieldGridWindow*>(window);
    return grid != nullptr ? grid->GoToField(field, sub, 1, 0) : StatusCode{6};
  });
  // The zoom module hears of every form window a show opens.
  ReturnFileDocument::SetFormWindowNotice([](ReturnFileDocument* document, CWnd* window) {
    auto* program = dynamic_cast<ProgramDocument*>(document);
    if (program == nullptr) return;
    if (auto* zoom = dynamic_cast<ZoomCommandModule*>(program->FindModule(DocumentModuleName(DocumentModule::kZoomCommand))))
      zoom->OnFormWindowOpened(window);
  });
}

CWnd* MakeProgramFormWindow(ProgramDocument* document, FormInstance* instance) {
  if (document == nullptr || instance == nullptr) return nullptr;
  StatusCode status = 0;
  auto* window = new (std::nothrow) ProgramFormWindow(&status, document, instance);
  if (window == nullptr) return nullptr;
  if (status != 0) {
    delete window;
    return nullptr;
  }
  // The eight handlers, in their order of precedence; one that cannot be
  // made is left out.
  HandlerList& handlers = window->Handlers();
  handlers.Add(new (std::nothrow) ConfirmingDataHandler(instance, document, kConfirmTextId));
  handlers.Add(new (std::nothrow) WindowCommandHandler(window));
  handlers.Add(new (std::nothrow) WindowValueHandler(window));
  handlers.Add(new (std::nothrow) NamedDataHandler(window));
  handlers.Add(new (std::nothrow) FieldWindowModule(window));
  handlers.Add(new (std::nothrow) BoundFormModeOneCommand(window));
  handlers.Add(new (std::nothrow) BoundFormModeTwoCommand(window));
  handlers.Add(new (std::nothrow) EngineWindowHandler(window, SessionFormEngine()));
  // A new form window starts at the zoom last chosen for all of them.
  if (auto* zoom = dynamic_cast<ZoomCommandModule*>(document->FindModule(DocumentModuleName(DocumentModule::kZoomCommand))))
    zoom->ApplyStoredZoom(window);
  return window;
}

HandlerList* FormWindowHandlers(CWnd* window) {
  auto* form = dynamic_cast<ProgramFormWindow*>(window);
  return form != nullptr ? &form->Handlers() : nullptr;
}
