// taxdesk.exe: the program's one application object, its workspace factory
// and service module, and the entry point.
#include <windows.h>

#include <new>

#include "app/AppModules.h"
#include "app/FramePieces.h"
#include "app/ProgramApp.h"
#include "app/ProgramDocument.h"
#include "commands/CommandNames.h"
#include "commands/NavigationModule.h"
#include "commands/ReferenceListModule.h"
#include "reference/PicturePanel.h"
#include "document/NavigationState.h"
#include "workspace/ItemListPageMaker.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspacePanels.h"
#include "workspace/WorkspacePicturePanel.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreenFactory.h"
#include "workspace/screens/NavigationTable.h"
#include "pages/FramedPagePaneController.h"
#include "pages/PagePaneController.h"
#include "pages/ReferenceWindow.h"
#include "app/ProgramResourceHolder.h"
#include "app/SessionEnvironment.h"
#include "app/ShellParts.h"
#include "commands/ReturnFieldStatusTextMap.h"
#include "document/FormInstance.h"
#include "engine/FormEngine.h"
#include "fields/DisplayTextSource.h"
#include "fields/FieldEdit.h"
#include "fields/FormGridDialog.h"
#include "commands/DocumentFieldWindow.h"
#include "app/ReturnFileDocument.h"
#include "fields/value/FieldValue.h"
#include "pages/interview/InterviewStartup.h"
#include "render/ProgramFonts.h"
#include "service/ServiceModule.h"
#include "taxdesk/DocumentParts.h"

namespace {

// The item panel's families: the current document's workspace module's.
class ModuleFamilies : public ScreenFamilySource {
 public:
  int ClassifyScreenCode(uint16_t code) override {
    WorkspaceModule* module = FindWorkspaceModule();
    return module != nullptr ? module->ClassifyScreenCode(code) : 0;
  }
};

ModuleFamilies theFamilies;

// Message 4024 naming another return: the document's workspace module goes there.
class ModuleReturnSwitch : public ReturnScreenSwitch {
 public:
  StatusCode GoToScreenInReturn(DocumentObject* document, ScreenCode code, const char* name) override {
    WorkspaceModule* module = FindWorkspaceModule(document);
    return module != nullptr ? module->GoToScreen(code, name, 1, nullptr, 0, 0, 0xFFFF, 0) : 10250;
  }
};

ModuleReturnSwitch theReturnSwitch;

// The monitor panel's activity: the form engine's pending work.
uint32_t PendingFormWork() {
  SessionEnvironment* session = SessionEnvironment::Instance();
  FormEngine* engine = session != nullptr ? session->GetEngine() : nullptr;
  return engine != nullptr ? engine->PendingCount() : 0;
}

// The application's workspace factory: the resource holder, the
// document's navigation module and the frame pieces; the screens are the
// families'.
class ProgramWorkspaceFactory : public FamilyScreenFactory {
 public:
  ResourceHolder* CreateResourceHolder() override {
    auto* holder = new ProgramResourceHolder;
    if (holder != nullptr && holder->Initialize() != 0) {
      delete holder;
      return nullptr;
    }
    return holder;
  }
  NamedCommandTarget* CreateNavigationModule(DocumentObject* document) override {
    StatusCode status = 0;
    auto* context = dynamic_cast<NavigationContext*>(document);
    if (context == nullptr) return nullptr;
    auto* module = new NavigationModule(&status, context, this);
    if (module != nullptr && status != 0) {
      delete module;
      return nullptr;
    }
    return module;
  }
  // The list shows the file's navigation list, made for the return first.
  CWnd* CreateItemListPage(WorkspaceWindow* window) override {
    StatusCode status = 0;
    InstallNavigationTable(window, &status);
    return MakeItemListPage(window);
  }
  CWnd* CreateItemPanel(WorkspaceWindow* window) override {
    auto* panel = static_cast<WorkspaceItemPanel*>(FamilyScreenFactory::CreateItemPanel(window));
    if (panel != nullptr) panel->SetFamilySource(&theFamilies);
    return panel;
  }
  CWnd* CreateWorkspaceFramePiece(CWnd*) override { return new CentringFrame(0xFFFF); }
  CWnd* CreateModuleFramePiece(CCmdTarget*) override { return new CaptionFrame(0xFFFF); }
  // The page panes only for a return whose library runs an interview (a
  // script that loads).
  PaneController* CreatePagePaneController(WorkspaceWindow* w) override {
    return PagePaneController::HasInterview(w) ? new PagePaneController(w) : nullptr;
  }
  PaneController* CreatePane93Controller(WorkspaceWindow* w) override {
    return PagePaneController::HasInterview(w) ? new Pane93Controller(w) : nullptr;
  }
  PaneController* CreatePane95Controller(WorkspaceWindow* w) override {
    return PagePaneController::HasInterview(w) ? new Pane95Controller(w) : nullptr;
  }
  PaneController* CreateFramedPageController(WorkspaceWindow* w, ScreenCode code) override {
    if (!PagePaneController::HasInterview(w)) return nullptr;
    RecordFramedReturnScreen(w);
    return MakeFramedPageController(w, code);
  }
};

// The ninth command module of every program document: the navigation
// module, made by the application's workspace factory.
class NavigationModuleMaker : public WorkspaceModuleMaker {
 public:
  NamedCommandTarget* MakeWorkspaceModule(ProgramDocument* document) override {
    auto* app = static_cast<ProgramApp*>(AfxGetApp());
    WorkspaceFactoryBase* factory = app ? app->GetWorkspaceFactory() : nullptr;
    return factory ? factory->CreateNavigationModule(document) : nullptr;
  }
};

NavigationModuleMaker theNavigationMaker;

ProgramApp theApp;

uint16_t StatusTextOfShell(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return theApp.GetFieldStatusText(type, kind, flags, flags2, editable, override);
}

uint16_t TaxYearOfEngine(const FormInstance*) {
  SessionEnvironment* session = SessionEnvironment::Instance();
  FormEngine* engine = session != nullptr ? session->GetEngine() : nullptr;
  return engine != nullptr ? engine->TaxYear() : 0;
}

// The return a preparer types into is the form engine's active return, so
// the entry's dependent lines are recalculated at idle.
void ActivateReturnOf(FormInstance* instance) {
  SessionEnvironment* session = SessionEnvironment::Instance();
  FormDocument* document = instance != nullptr ? instance->GetDocument() : nullptr;
  if (session != nullptr && document != nullptr) session->GetSessionEngine().ActivateReturn(document);
}

// The interview pages' reference cards read the return's reference list;
// an item opens in the element list, a library document in the reference
// window.
class ProgramReferenceItems : public ReferenceItemSource {
 public:
  static ReferenceListModule* ModuleOf(DocumentObject* document) {
    if (document == nullptr) return nullptr;
    return dynamic_cast<ReferenceListModule*>(
        document->Handlers().Find(DocumentModuleName(DocumentModule::kReferenceList)));
  }
  uint16_t FindOfferedType(DocumentObject* document, const char* text) override {
    ReferenceListModule* module = ModuleOf(document);
    if (module == nullptr) return 0;
    const uint16_t type = ItemTypeTable::FindByText(text, ReferenceListModule::TypeText);
    return module->GetTypeTable().IndexOf(type) != 0 ? type : 0;
  }
  int FindItemFile(DocumentObject* document, uint16_t type, CWnd* owner, int prompt) override {
    ReferenceListModule* module = ModuleOf(document);
    return module != nullptr ? module->FindItemFile(type, owner, prompt) : 0;
  }
  void ShowElementList(DocumentObject* document, const char* key, uint16_t) override {
    if (ReferenceListModule* module = ModuleOf(document)) module->ShowReferenceItem(key);
  }
  void OpenLibraryDocument(DocumentObject* document, const char*, CWnd*) override {
    if (ReferenceListModule* module = ModuleOf(document)) module->OnOpenListWindow();
  }
  int HasFieldPage(DocumentObject* document, FormInstance* copy, const NameKey& field) override {
    ReferenceListModule* module = ModuleOf(document);
    return module != nullptr ? module->HasFieldHelp(copy, field) : 0;
  }
  StatusCode ShowFieldPage(DocumentObject* document, FormInstance* copy, const NameKey& field) override {
    ReferenceListModule* module = ModuleOf(document);
    return module != nullptr ? module->ShowFieldHelp(copy, field) : StatusCode{kStatusOk};
  }
};
ProgramReferenceItems theReferenceItems;

// A picture panel's list button: the element list of the clip's item type
// (found as the cards find theirs) at the clip's entry.
class ProgramPictureLists : public PictureListOpener {
 public:
  void OpenPictureList(DocumentObject* document, const char* typeName, const char* text, CWnd* owner) override {
    const uint16_t type = theReferenceItems.FindOfferedType(document, typeName);
    if (type == 0 || !theReferenceItems.FindItemFile(document, type, owner, 1)) return;
    theReferenceItems.ShowElementList(document, text, type);
  }
};
ProgramPictureLists thePictureLists;

}  // namespace

FieldStatusTextMap* ProgramApp::CreateFieldStatusTextMap() { return new ReturnFieldStatusTextMap; }

NamedCommandTarget* ProgramApp::CreateServiceModule() { return new ProgramServiceModule(20673, 11457); }

StatusCode ProgramApp::CreateWorkspaceFactory() {
  WorkspaceFactoryBase* factory = new ProgramWorkspaceFactory;
  if (factory == nullptr) return 3;
  SetWorkspaceFactory(factory);
  SetMonitorActivitySource(&PendingFormWork);
  SetReturnScreenSwitch(&theReturnSwitch);
  ProgramDocument::SetWorkspaceModuleMaker(&theNavigationMaker);
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  // DLLs load only from the program's folder and the system's, whatever
  // folder a document or a dialog makes current.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  SetDllDirectoryA("");
  LoadProgramFonts();
  RegisterDocumentParts();
  RegisterInterviewEngine();
  SetFieldStatusTextSource(StatusTextOfShell);
  SetTaxYearSource(TaxYearOfEngine);
  SetUserStoreHook(ActivateReturnOf);
  ReferenceListModule::SetWindowMaker(OpenReferenceToolWindow);
  // A library's picture links show their picture in the picture panel.
  SetPicturePanelMaker(MakeProgramPicturePanel);
  ReferenceItemSource::Set(&theReferenceItems);
  SetPictureListOpener(&thePictureLists);
  InstallDisplayTextSource();
  // Statements and other forms owned by a line are filled in their dialog,
  // whose cells know the imported rows.
  ReturnFileDocument::SetFormDialogRunner([](ReturnFileDocument* document, FormInstance* instance) -> StatusCode {
    return ShowFormInDialog(document, instance, 0, 0) < 0 ? StatusCode{3} : StatusCode{0};
  });
  return AfxWinMain(instance, previous, commandLine, show);
}
