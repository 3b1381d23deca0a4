/*
 * Turns the File commands into new, open, save and close operations on the current document, and
 * decides how a document that has just become ready is shown. Documents are made by the ProgramApp
 * instance, and NewForLibrary hands its new one to the virtual OnDocumentReady. There
 * AppNavigationModule first compares it with its one pending request; without a match the
 * ProgramDocumentManager handling runs: calculations, then the workspace or the form view. A
 * request must be placed before its document becomes ready, because that call uses it up. Status
 * codes travel by pointer through the calls, and the command handlers report them at the end.
 */
#include "app/AppNavigationModule.h"

#include <cstring>

#include "app/AppBase.h"
#include "app/AppShell.h"
#include "app/ProgramApp.h"
#include "app/ProgramDocument.h"
#include "app/ReturnFileDocument.h"
#include "app/ShellIds.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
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

// The start screens of an opened document, by the returns its file holds.
enum : uint16_t {
  kScreenOwn = 10539,     // only returns of the resolved library
  kScreenOthers = 10541,  // only returns of other libraries
  kScreenBoth = 10540,
};
// The two messages go out with SendMessageA, so the main window has handled the mode change before
// StartInWorkspace continues.
enum : UINT {
  kMsgWorkspaceMode = 4026,  // to the main window: the document starts in its workspace
  kMsgFormViewMode = 4027,   // to the main window: the document starts in the form view
  kCmdShowWorkspace = 21004,
};

}  // namespace

AppDocumentManager::AppDocumentManager()
    : DocumentManager(kIdsReturnFilter, kIdsReturnExtension, kIdsSaveReturnTitle, kIdsOpenReturnTitle, 0,
                      kIdsUntitledReturn, 1, kIdsSaveChanges, StreamBase::kBinary,
                      AppNavigationModule::HandlerName()) {}

DocumentObject* AppDocumentManager::CreateDocument(StatusCode* status, const char* path, FileInputStream*) {
  auto* app = dynamic_cast<ProgramApp*>(AppBase::Instance());
  // The cast gives null both when there is no application yet and when it is not a ProgramApp;
  // either way the caller gets status 10250 and no document.
  if (app == nullptr) {
    *status = 10250;
    return nullptr;
  }
  // The result passes through void*, and the cast back adjusts nothing, so the makers must return
  // the address of the DocumentObject base itself.
  void* made = path == nullptr || *path == '\0' ? app->CreateNewDocument(status)
                                                : app->CreateDocumentForFile(status, path);
  return static_cast<DocumentObject*>(made);
}

DocumentObject* AppDocumentManager::GetCurrentDocument(StatusCode*) {
  AppBase* app = AppBase::Instance();
  return app != nullptr ? app->GetActiveDocument() : nullptr;
}

// New, Open and the recent files have no update handler, so the framework leaves them enabled
// because a command handler exists. Close, Save and Save As follow OnUpdateNeedsDocument.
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

int ProgramDocumentManager::FindSingleMainLibrary(ResourceCatalog* catalog, FormCatalog** library) {
  *library = nullptr;
  if (catalog == nullptr) return 0;
  int count = 0;
  // Counting stops at the second match, since two already rule out a single library.
  for (uint16_t i = 0; i < catalog->LibraryCount() && count < 2; ++i) {
    FormCatalog* l = catalog->LibraryAt(i);
    // Flag 0x800 excludes a library even when 0x10000 is set: with flags 0x10000 and 0x10800 in
    // the catalogue the count is 1 and the first is returned.
    if (l == nullptr || (l->LibraryFlags() & 0x10000) == 0 || (l->LibraryFlags() & 0x800) != 0) continue;
    if (count++ == 0) *library = l;
  }
  // The first match was stored before a second could turn up, so it is taken back here; callers
  // see a library only together with the result 1.
  if (count != 1) *library = nullptr;
  return count == 1 ? 1 : 0;
}

int ProgramDocumentManager::OpenOrNew(StatusCode* status, DocumentObject** out, const char* path) {
  *out = nullptr;
  // An earlier failure passes through untouched: nothing is created and the caller's status stays
  // as it was.
  if (*status != 0) return 0;
  if (path == nullptr || *path == '\0') {
    auto* app = dynamic_cast<ProgramApp*>(AppBase::Instance());
    DocumentSet* set = app != nullptr ? app->Environment().GetDocumentSet() : nullptr;
    FormCatalog* library = nullptr;
    // A missing application, document set or catalogue is no error here; it only means that no
    // library can be chosen, and Open takes over with the empty path.
    if (set != nullptr && FindSingleMainLibrary(set->GetResourceRoot(), &library) != 0)
      return NewForLibrary(status, out, library);
  }
  return Open(status, out, path);
}

int ProgramDocumentManager::NewForLibrary(StatusCode* status, DocumentObject** out, FormCatalog* library) {
  *out = nullptr;
  if (*status != 0) return 0;
  auto* app = dynamic_cast<ProgramApp*>(AppBase::Instance());
  if (app == nullptr || library == nullptr) {
    *status = 10250;
    return 0;
  }
  DocumentObject* current = GetCurrentDocument(status);
  // Saving is offered before anything is created, so when SaveIfModified returns 0 the current
  // document simply stays open.
  if (current != nullptr && SaveIfModified(status, current) == 0) return 0;
  auto* document = static_cast<DocumentObject*>(app->CreateDocumentForLibrary(status, library));
  if (document == nullptr || *status != 0) {
    // A maker may return a document and still set a failing status; that document has not been
    // handed out yet, so it is deleted here. Deleting null does nothing.
    delete document;
    return 0;
  }
  *out = document;
  // The old document is closed only after the new one exists, so a failed creation leaves the user
  // with the old one. Without a current document there is nothing to close and the result is 1.
  const int result = current != nullptr ? CloseDocument(status, current, document) : 1;
  // This is a virtual call: in an AppNavigationModule it also serves and clears the pending
  // request.
  OnDocumentReady(document, 0);
  return result;
}

int ProgramDocumentManager::StartInWorkspace(ReturnFileDocument* document) {
  CWnd* main = AfxGetMainWnd();
  HWND frame = main != nullptr ? main->GetSafeHwnd() : nullptr;
  // Every path that returns 0 first tells the main window to use the form view; the caller then
  // shows the main form itself.
  if (ProgramDocument::GetWorkspaceModuleMaker() == nullptr) {
    if (frame != nullptr) ::SendMessageA(frame, kMsgFormViewMode, 0, 0);
    return 0;
  }
  FormDocument* active = document->GetActiveReturn();
  DocumentSet* set = active != nullptr ? active->GetDocumentSet() : nullptr;
  ResourceCatalog* catalog = set != nullptr ? set->GetResourceRoot() : nullptr;
  if (catalog == nullptr) {
    if (frame != nullptr) ::SendMessageA(frame, kMsgFormViewMode, 0, 0);
    return 0;
  }
  // The start screen follows which libraries the file holds returns of:
  // the resolved one, others, or both.
  TextString resolved;
  // When no name is resolved, Text() may be null; each library with a return in the file then
  // counts as another one.
  document->ResolveLibraryName(resolved);
  bool own = false;
  bool others = false;
  StatusCode status = 0;
  for (uint16_t i = 0; i < catalog->LibraryCount(); ++i) {
    FormCatalog* library = catalog->LibraryAt(i);
    if (library == nullptr || document->HasReturnOf(&status, library) == 0) continue;
    if (resolved.Text() != nullptr && std::strcmp(library->LibraryName().Text(), resolved.Text()) == 0) {
      own = true;
    } else {
      others = true;
    }
  }
  // A file without returns of any catalogue library keeps its stored navigation state, and none is
  // created for it here.
  if (own || others) {
    const uint16_t code = own && others ? kScreenBoth : others ? kScreenOthers : kScreenOwn;
    if (NavigationState* state = NavigationState::GetOrCreate(status, document)) {
      // Choosing the start screen alone leaves nothing to save.
      DocumentFile* file = document->GetDocumentFile();
      // The mark is read before the state is changed. Only a file that was unmodified is reset
      // afterwards, so real unsaved changes keep their mark.
      const bool unchanged = file != nullptr && !file->ComponentsModified();
      state->SetFirstSwitch(1);
      state->SetScreen(*document, code, resolved.Text());
      if (unchanged) file->MarkComponentsModified(false);
    }
  }
  // Workspace mode: the first switch for a main library, the second for one
  // with flag 0x20000, else off.
  auto* state = static_cast<NavigationState*>(document->GetDocumentFile()->FindComponent(NavigationState::kKey));
  // A non-null catalogue was reached through the active return, so active cannot be null here.
  FormCatalog* library = active->GetFormLibrary();
  const uint32_t flags = library != nullptr ? library->LibraryFlags() : 0;
  int16_t mode = 0;
  if (state != nullptr) {
    // Flag 0x10000 is tested first, so a library with flags 0x30000 uses the first switch. That
    // switch was set to 1 above if the file holds a return of a catalogue library.
    if ((flags & 0x10000) != 0) {
      mode = state->GetFirstSwitch();
    } else if ((flags & 0x20000) != 0) {
      mode = state->GetSecondSwitch();
    }
  }
  if (mode == 0) {
    if (frame != nullptr) ::SendMessageA(frame, kMsgFormViewMode, 0, 0);
    return 0;
  }
  document->NotifyFrame(1);
  // The qualified call is essential: the virtual one would lead back into this method and never
  // end.
  AppDocumentManager::OnDocumentReady(document, 1);
  if (frame != nullptr) ::SendMessageA(frame, kMsgWorkspaceMode, 0, 0);
  if (AppBase* app = AppBase::Instance()) app->SendCommand(kCmdShowWorkspace, 0, 0);
  return 1;
}

void ProgramDocumentManager::OnDocumentReady(DocumentObject* document, int opened) {
  // The base handling comes first, before the calculations and before any view is chosen.
  AppDocumentManager::OnDocumentReady(document, opened);
  if (document == nullptr) return;
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  // The return's calculations, queued when it became active, are worked off
  // before it is shown, so its calculated lines are filled.
  if (returns != nullptr) returns->RunPendingCalculations();
  if (returns != nullptr && StartInWorkspace(returns) != 0) return;
  // Reached for documents that are not return files as well; they need only this activation.
  document->NotifyFrame(1);
  // Returns open in the form view: the main form of the active return.
  if (returns == nullptr || !returns->GetWindowList().empty()) return;
  StatusCode status = 0;
  FormInstance* main = returns->MainFormInstance(&status);
  // Opened straight away: the main form's own command would come later.
  if (main != nullptr) status = returns->ReturnFileDocument::ShowFormInstance(main, 0, 0);
  ReportFileError(&status, kIdsOpenCaption);
}

void ProgramDocumentManager::OnFileNew() {
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  OpenOrNew(&status, &document, nullptr);
  // Cancelling is the user's choice, not a failure, so it brings up no message.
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
  // The handler checks for a document itself, so a command that arrives without one ends quietly.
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
  // The list's size is its capacity, so a slot inside the range can still be empty. TRUE is
  // returned even then, which ends the routing of the command.
  if (list == nullptr || index < 0 || index >= list->GetSize() || (*list)[index].IsEmpty()) return TRUE;
  // The path is copied, so it stays valid even if the list changes while the file is opened.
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

// This one name both registers the manager, through the AppDocumentManager constructor, and finds
// it again in Find. It is static because that constructor runs before the AppNavigationModule part
// exists.
const char* AppNavigationModule::HandlerName() { return "AppNavigation"; }

AppNavigationModule* AppNavigationModule::Find() {
  AppBase* app = AppBase::Instance();
  if (app == nullptr) return nullptr;
  return dynamic_cast<AppNavigationModule*>(app->Handlers().Find(HandlerName()));
}

// A later request replaces an earlier one; there is no queue. Screen values from an earlier
// RequestScreen stay in their fields, so they mean something only while the kind is one of the two
// screen kinds.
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

// Kind and document are enough to disarm a request, since OnDocumentReady tests both before it
// looks further.
void AppNavigationModule::ClearRequest() {
  requestKind_ = kRequestNone;
  requestDocument_ = nullptr;
}

// Unlike the ProgramDocumentManager handling, this neither picks a start screen nor opens the main
// form, so the requested screen is not overridden.
void AppNavigationModule::ServeScreenRequest(DocumentObject* document, int opened) {
  document->NotifyFrame(1);
  DocumentManager::OnDocumentReady(document, opened);
}

void AppNavigationModule::OnDocumentReady(DocumentObject* document, int opened) {
  // The stored pointer is compared by address only, and the call works on the document passed in.
  if (requestKind_ != kRequestNone && document != nullptr && document == requestDocument_) {
    // A document served by a request shows its calculated lines too.
    if (auto* returns = dynamic_cast<ReturnFileDocument*>(document)) returns->RunPendingCalculations();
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
  // A request for a different document is dropped here too, and so is one placed while the
  // handling above was running.
  ClearRequest();
}
