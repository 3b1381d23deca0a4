#include "app/AppNavigationModule.h"

#include "app/AppBase.h"
#include "app/ProgramApp.h"
#include "app/ReturnFileDocument.h"
#include "app/ShellIds.h"
#include "document/DocumentFile.h"
#include "document/NavigationState.h"
#include "framework/App.h"
#include "framework/ResourceIds.h"
#include "framework/Wnd.h"
#include "foundation/StreamBase.h"

namespace {

enum : uint32_t {
  kIdsReturnFilter = 10500,
  kIdsReturnExtension = 10501,
  kIdsSaveReturnTitle = 10502,
  kIdsOpenReturnTitle = 10503,
  kIdsUntitledReturn = 10504,
  kIdsSaveChanges = 10505,
};

}  // namespace

AppDocumentManager::AppDocumentManager()
    : DocumentManager(kIdsReturnFilter, kIdsReturnExtension, kIdsSaveReturnTitle, kIdsOpenReturnTitle, 0,
                      kIdsUntitledReturn, 1, kIdsSaveChanges, StreamBase::kBinary,
                      AppNavigationModule::HandlerName()) {}

DocumentObject* AppDocumentManager::CreateDocument(StatusCode* status, const char* path, FileInputStream*) {
  auto* app = dynamic_cast<ProgramApp*>(AppBase::Instance());
  if (app == nullptr) {
    *status = 10250;
    return nullptr;
  }
  void* made = path == nullptr || *path == '\0' ? app->CreateNewDocument(status)
                                                : app->CreateDocumentForFile(status, path);
  return static_cast<DocumentObject*>(made);
}

DocumentObject* AppDocumentManager::GetCurrentDocument(StatusCode*) {
  AppBase* app = AppBase::Instance();
  return app != nullptr ? app->GetActiveDocument() : nullptr;
}

BEGIN_MESSAGE_MAP(ProgramDocumentManager, CCmdTarget)
  ON_COMMAND(ID_CMD_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
  ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
  ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE, OnUpdateNeedsDocument)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateNeedsDocument)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_AS, OnUpdateNeedsDocument)
END_MESSAGE_MAP()

namespace {

enum : UINT { kCmdGoToRecordedScreen = 21004 };

// The file records a screen of the return's workspace mode with the mode on.
bool IsLeftInWorkspace(ReturnFileDocument* returns) {
  DocumentFile* file = returns->GetDocumentFile();
  auto* state = file ? static_cast<NavigationState*>(file->FindComponent(NavigationState::kKey)) : nullptr;
  if (state == nullptr || returns->GetActiveReturn() == nullptr) return false;
  const bool first = returns->LibraryHasFlag10000();
  uint16_t code = NavigationState::kDefaultScreen;
  TextString name;
  state->GetScreen(first, code, name);
  return state->GetSwitch(first) != 0 && code != NavigationState::kDefaultScreen;
}

}  // namespace

void ProgramDocumentManager::OnDocumentReady(DocumentObject* document, int opened) {
  AppDocumentManager::OnDocumentReady(document, opened);
  if (document == nullptr) return;
  document->NotifyFrame(1);
  // Returns open in the form view: the main form of the active return;
  // a return left in its workspace on a screen goes back to that screen.
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  if (returns == nullptr || !returns->GetWindowList().empty()) return;
  if (IsLeftInWorkspace(returns)) {
    if (AppBase* app = AppBase::Instance()) app->PostCommand(kCmdGoToRecordedScreen, 0, 0);
    return;
  }
  StatusCode status = 0;
  FormInstance* main = returns->MainFormInstance(&status);
  if (main != nullptr) status = returns->ShowFormInstance(main, 0, 0);
  ReportFileError(&status, kIdsOpenCaption);
}

void ProgramDocumentManager::OnFileNew() {
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  Open(&status, &document, nullptr);
  if (status == kStatusCancelled) return;
  ReportFileError(&status, kIdsOpenCaption);
}

void ProgramDocumentManager::OnFileOpen() {
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  OpenFile(&status, &document, nullptr);
  ReportFileError(&status, kIdsOpenCaption);
}

void ProgramDocumentManager::OnFileClose() {
  StatusCode status = 0;
  DocumentObject* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  SaveAndClose(&status, document, 0);
  ReportFileError(&status, kIdsCloseCaption);
}

void ProgramDocumentManager::OnFileSave() {
  StatusCode status = 0;
  DocumentObject* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  Save(&status, document);
  ReportFileError(&status, kIdsSaveCaption);
}

void ProgramDocumentManager::OnFileSaveAs() {
  StatusCode status = 0;
  DocumentObject* document = GetCurrentDocument(&status);
  if (document == nullptr) return;
  SaveAs(&status, document);
  ReportFileError(&status, kIdsSaveCaption);
}

BOOL ProgramDocumentManager::OnOpenRecentFile(UINT id) {
  CWinApp* app = AfxGetApp();
  CRecentFileList* list = app != nullptr ? app->m_pRecentFileList : nullptr;
  const int index = int(id) - ID_FILE_MRU_FILE1;
  if (list == nullptr || index < 0 || index >= list->GetSize() || (*list)[index].IsEmpty()) return TRUE;
  const CString path = (*list)[index];
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  OpenFile(&status, &document, path);
  ReportFileError(&status, kIdsOpenCaption);
  return TRUE;
}

void ProgramDocumentManager::OnUpdateNeedsDocument(CCmdUI* cmdUI) {
  StatusCode status = 0;
  cmdUI->Enable(GetCurrentDocument(&status) != nullptr);
}

AppNavigationModule::AppNavigationModule(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}

const char* AppNavigationModule::HandlerName() { return "AppNavigation"; }

AppNavigationModule* AppNavigationModule::Find() {
  AppBase* app = AppBase::Instance();
  if (app == nullptr) return nullptr;
  return dynamic_cast<AppNavigationModule*>(app->Handlers().Find(HandlerName()));
}

void AppNavigationModule::RequestDocument(DocumentObject* document, int switched) {
  requestKind_ = switched != 0 ? kRequestDocumentSwitched : kRequestDocument;
  requestDocument_ = document;
}

void AppNavigationModule::RequestScreen(DocumentObject* document, uint32_t screen, uint32_t a, uint16_t b,
                                        uint16_t c, int switched) {
  requestKind_ = switched != 0 ? kRequestScreenSwitched : kRequestScreen;
  requestDocument_ = document;
  requestScreen_ = screen;
  requestA_ = a;
  requestB_ = b;
  requestC_ = c;
}

void AppNavigationModule::RequestValue(DocumentObject* value) {
  requestKind_ = kRequestValue;
  requestDocument_ = value;
}

void AppNavigationModule::ClearRequest() {
  requestKind_ = kRequestNone;
  requestDocument_ = nullptr;
}

void AppNavigationModule::ServeScreenRequest(DocumentObject* document, int opened) {
  document->NotifyFrame(1);
  DocumentManager::OnDocumentReady(document, opened);
}

void AppNavigationModule::OnDocumentReady(DocumentObject* document, int opened) {
  if (requestKind_ != kRequestNone && document != nullptr && document == requestDocument_) {
    switch (requestKind_) {
      case kRequestDocument:
        ProgramDocumentManager::OnDocumentReady(document, opened);
        break;
      case kRequestScreen:
      case kRequestScreenSwitched:
        ServeScreenRequest(document, opened);
        break;
      case kRequestValue:
        DocumentManager::OnDocumentReady(document, opened);
        break;
      default:
        break;
    }
  } else {
    ProgramDocumentManager::OnDocumentReady(document, opened);
  }
  ClearRequest();
}
