/*
 * Brings the program up, shuts it down and opens its documents. InitApplication points the profile
 * at the program's own ini file, reads two switches and makes the workspace factory and the
 * resource holder. RunStartupStep passes that profile name to the settings record and starts the
 * session environment, and OpenStartupDocument falls back step by step to a new document. MainApp
 * owns the check engine, the factory, the resource holder and the tool bar, and ExitInstance gives
 * them up in order of dependence. The check engine is made on demand and follows the environment's
 * form engine.
 */
#include "app/MainApp.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "app/AppNavigationModule.h"
#include "app/MdiFrameBase.h"
#include "app/OnlyFirstOpens.h"
#include "app/SettingsRecord.h"
#include "app/ShellIds.h"
#include "engine/CheckEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/DocumentWorkQueue.h"
#include "render/DeviceBitmap.h"
#include "ui/MessageBox.h"
#include "ui/SavedListFile.h"

int16_t StartupSwitch = 0;

namespace {

// The form work engine's three call-backs: its questions in the program's
// message box, its idle notice (paints what waits), and finished form work
// broadcast to the registered windows.
uint16_t EngineShowMessage(StatusCode* status, const char* text, const char* caption, uint16_t style,
                           uint16_t) {
  *status = 0;
  MessageBoxDialog box(text != nullptr ? text : "", style);
  if (caption != nullptr && *caption != '\0') box.SetCaption(caption);
  return static_cast<uint16_t>(box.Run(AfxGetMainWnd()));
}

// The WM_PAINT filter leaves mouse and keyboard input queued, so windows repaint without a user
// command starting in the middle of the engine's work.
void EngineNotifyIdle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
}

int EngineWorkDone(FormInstance* finished, uint32_t pending) {
  if (AppBase* app = AppBase::Instance()) app->Broadcast(0xBD1, 0, finished);
  return pending != 0 ? 1 : 0;
}

// The saved library links over the session's resource root and data folder.
StatusCode ResolveSessionFolder(void* context, FilePath& out) {
  return static_cast<SessionEnvironment*>(context)->ResolvePath(out);
}

RootSavedListSource* g_savedLinks = nullptr;

}  // namespace

void CheckSavedListFile(StatusCode* status) {
  if (*status != 0) return;
  MainApp* app = MainApp::Instance();
  if (app == nullptr) return;
  delete g_savedLinks;
  g_savedLinks = new (std::nothrow) RootSavedListSource(app->Environment().GetResourceRoot(), ResolveSessionFolder,
                                                        &app->Environment());
  if (g_savedLinks == nullptr) {
    *status = 3;
    return;
  }
  SavedListFile::SetSource(g_savedLinks);
  SavedListFile file(status);
}

MainApp::MainApp() = default;

MainApp::~MainApp() {
  delete checkEngine_;
  // Frees the copy made by PointProfileAt and gives the base class back the pointer it had before,
  // which this class did not allocate.
  if (profileSaved_) {
    free(const_cast<char*>(m_pszProfileName));
    m_pszProfileName = savedProfileName_;
  }
}

CheckEngine* MainApp::GetCheckEngine() {
  FormEngine* engine = environment_.GetEngine();
  if (engine == nullptr) return nullptr;
  // A check engine belongs to one form engine. When the session has another one the old object is
  // deleted, so a pointer kept from an earlier call is good only as long as the form engine stays
  // the same.
  if (checkEngine_ == nullptr || checkEngine_->Engine() != engine) {
    delete checkEngine_;
    checkEngine_ = new CheckEngine(engine, environment_.GetSessionEngine().GetHost());
    if (checkEngine_ == nullptr) return nullptr;
  }
  checkEngine_->SetHost(environment_.GetSessionEngine().GetHost());
  checkEngine_->Reload();
  return checkEngine_;
}

MainApp* MainApp::Instance() { return dynamic_cast<MainApp*>(AppBase::Instance()); }

CString MainApp::MakeProfilePath() {
  char folder[MAX_PATH];
  const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return CString();
  CString path(folder);
  if (path[path.GetLength() - 1] != '\\') path += '\\';
  path += Text(IDS_INI_NAME);
  return path.GetLength() < MAX_PATH ? path : CString();
}

void MainApp::PointProfileAt(const CString& path) {
  // Only the first call meets the framework's own pointer, which is kept for the destructor; later
  // calls meet an earlier _strdup copy and free it.
  if (!profileSaved_) {
    savedProfileName_ = m_pszProfileName;
    profileSaved_ = true;
  } else {
    free(const_cast<char*>(m_pszProfileName));
  }
  m_pszProfileName = _strdup(path);
}

BOOL MainApp::InitApplication() {
  profilePath_ = MakeProfilePath();
  if (profilePath_.IsEmpty()) return FALSE;
  PointProfileAt(profilePath_);
  StartupSwitch = static_cast<int16_t>(atoi(ReadSetting(IDS_SECTION_PROGRAM, IDS_KEY_STARTUP_SWITCH,
                                                        IDS_DEFAULT_STARTUP_SWITCH)));
  iniFlag_ = atoi(ReadSetting(IDS_SECTION_PROGRAM, IDS_KEY_PRELOAD, IDS_DEFAULT_PRELOAD)) > 0 ? 1 : 0;
  if (CreateWorkspaceFactory() != 0 || workspaceFactory_ == nullptr) return FALSE;
  resourceHolder_ = workspaceFactory_->CreateResourceHolder();
  if (resourceHolder_ == nullptr) return FALSE;
  return AppShell::InitApplication();
}

int MainApp::ExitInstance() {
  const int result = AppShell::ExitInstance();
  // The check engine was built on the environment's form engine, so it goes before Stop; the
  // resource holder goes before the factory that made it. Clearing the pointer lets the destructor
  // delete checkEngine_ again without effect.
  delete checkEngine_;
  checkEngine_ = nullptr;
  environment_.Stop();
  delete resourceHolder_;
  resourceHolder_ = nullptr;
  delete workspaceFactory_;
  workspaceFactory_ = nullptr;
  delete toolBar_;
  toolBar_ = nullptr;
  return result;
}

StatusCode MainApp::RunStartupStep(int firstRun) {
  StatusCode status = 0;
  SettingsRecord* settings = new SettingsRecord(&status, m_pszProfileName);
  if (settings == nullptr) return 3;
  environment_.SetSettingsRecord(settings);
  if (status != 0) return status;
  // Set before Start, so that the engine can already ask and report through them while it starts.
  environment_.SetCallbacks(EngineShowMessage, EngineNotifyIdle, EngineWorkDone);
  status = environment_.Start(nullptr, static_cast<uint16_t>(firstRun), nullptr);
  if (status != 0) return status;
  if (environment_.GetSettingsRecord() == nullptr) return 3;
  CheckSavedListFile(&status);
  return status;
}

StatusCode MainApp::OpenDocumentAt(const char* path) {
  AppNavigationModule* manager = AppNavigationModule::Find();
  if (manager == nullptr) return 9028;
  StatusCode status = 0;
  DocumentObject* document = nullptr;
  manager->OpenFileAt(&status, &document, path);
  if (status == 0 && document == nullptr) status = 9028;
  return status;
}

StatusCode MainApp::OpenStartupDocument(const char* path, size_t moreWords) {
  LoadStdProfileSettings(4);
  if (path != nullptr && *path != '\0') {
    int open = 1;
    if (moreWords > 0) open = ConfirmOnlyFirstOpens(path, m_pMainWnd);
    // A refused or failed open is no error here: control goes on to the last document, and from
    // there to a new one.
    if (open != 0 && OpenDocumentAt(path) == 0) return 0;
  }
  return OpenLastDocument();
}

StatusCode MainApp::OpenLastDocument() {
  const CString last = ReadSetting(IDS_SECTION_DOCUMENTS, IDS_KEY_LAST_DOCUMENT, 0xFFFF);
  if (!last.IsEmpty() && OpenDocumentAt(last) == 0) return 0;
  SendCommand(ID_CMD_FILE_NEW, 0, 0);
  return 0;
}

IMPLEMENT_DYNAMIC(AppToolBar, ProgramToolBar)

StatusCode MainApp::CreateToolBar(uint16_t bitmapId, MdiFrameBase* frame, const uint32_t* ids, uint32_t count) {
  if (frame == nullptr) return 25011;
  auto* bar = new AppToolBar;
  if (bar == nullptr) return 3;
  // The buttons are sized by the bitmap: one image per non-zero id, with
  // room for the button's edges.
  StatusCode status = 0;
  DeviceBitmap bitmap(&status, bitmapId, AfxGetResourceHandle());
  uint32_t images = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (ids[i] != 0) ++images;
  // A 96 x 15 bitmap with six non-zero ids gives images of 16 x 15 and buttons of 23 x 21. Without
  // images the step is skipped, which avoids a division by zero. A failed bitmap leaves the bar's
  // sizes alone, and its status is returned at the end.
  if (status == 0 && images != 0) {
    const CSize image(bitmap.GetWidth() / int(images), bitmap.GetHeight());
    bar->SetSizes(CSize(image.cx + 7, image.cy + 6), image);
  }
  if (!ToolBarHelper::Create(bar, frame, bitmapId, ids, count, 0x50002800, 0xE800)) {
    if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
    delete bar;
    return 25011;
  }
  // The old bar goes only now that the new one exists; a failed creation above leaves it in place.
  delete toolBar_;
  toolBar_ = bar;
  frame->ControlBars().Add(bar);
  frame->SetDefaultToolBar(bar);
  frame->RecalcLayout();
  return status;
}

uint32_t SessionWorkSource::PendingCount() const {
  DocumentWorkQueue* queue = environment_.GetWorkQueue();
  // Having no queue counts as having no pending work.
  return queue != nullptr ? queue->PendingCount() : 0;
}

FormInstance* SessionWorkSource::RunWorkItem(StatusCode* status, uint32_t a, int flag) {
  return environment_.RunWorkItem(status, a, flag);
}
