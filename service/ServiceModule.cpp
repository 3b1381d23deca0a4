/*
 * Carries out the online service's menu commands: showing pages, connecting, sending a file list,
 * installing updates, and transmitting or transferring a return. Methods that talk to the service
 * make a ServiceSession on the stack for the call. Update work runs on one UpdateReader, shared by
 * reference with two dialogs, and ends by starting an installer and posting the exit command.
 * TransmitReturn puts its busy window into a file-level pointer for the static progress callback,
 * and the same pointer keeps a second transmission or a transfer from starting meanwhile. Changes
 * are offered for saving before an update or a transfer.
 */
#include "service/ServiceModule.h"

#include <cstdio>
#include <cstring>

#include "app/AppShell.h"
#include "app/DocumentManager.h"
#include "app/DocumentObject.h"
#include "app/SessionEnvironment.h"
#include "app/ReturnFileDocument.h"
#include "app/ShellParts.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ValueStore.h"
#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/ItemArray.h"
#include "framework/App.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "service/ServiceIds.h"
#include "service/TransferState.h"
#include "service/ServiceWrappers.h"
#include "ui/MessageBox.h"

namespace {

// The installer's command line: the quoted installer, then the quoted package.
const char kInstallerCommand[] = "\"%s\" \"%s\"";
// Counts the terminating zero, so a command line of up to 1023 characters fits; StartInstaller
// refuses a longer one.
constexpr size_t kMaxCommandLine = 1024;
// The transmission's request name, and the received file's extension swaps.
const char kTransmitRequest[] = "RETURN";
// Paired by index with kNewExtensions. The search is case-sensitive, so both spellings are listed,
// and a mixed one such as .Tmp is not swapped.
const char* const kOldExtensions[2] = {".tmp", ".TMP"};
const char* const kNewExtensions[2] = {".htm", ".HTM"};
const char kSeparator[] = ";";
const char kPrefixText[] = "T=";
const char kPrefixName[] = "N=";
const char kValueSeparator[] = "=";
const char kNumberPattern[] = ",";  // group separators of numbers

// Points at a local of TransmitReturn while a request runs and is null otherwise; it must be reset
// before that window goes out of scope.
BusyWindow* runningBusy = nullptr;
StatusDialog* runningDialog = nullptr;
int busySteps = 0;

void ShowMessage(uint16_t id) {
  MessageBoxDialog box(ServiceString(id).c_str(), MB_OK);
  box.Run(AfxGetMainWnd());
}

// An empty folder becomes a lone backslash, not an empty string.
std::string WithBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

// A null module handle means the running program's own file. The result ends in a backslash, or is
// empty when the path has none, so callers append a name directly.
std::string ProgramFolder() {
  char path[MAX_PATH + 1] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  const size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string ProgramSetting(uint16_t section, uint16_t key, const std::string& fallback) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || ServiceString(section).empty() || ServiceString(key).empty()) return fallback;
  // The std::string copy is made while the CString that GetProfileString returned still exists;
  // keeping the bare pointer would leave it dangling after this statement.
  return std::string(
      LPCSTR(app->GetProfileString(ServiceString(section).c_str(), ServiceString(key).c_str(), fallback.c_str())));
}

// OF_EXIST opens the file and closes it again, so there is no handle to give back. A bare name is
// looked up along the Windows search order, not just in the current folder.
bool FileExists(const std::string& path) {
  OFSTRUCT of = {};
  return !path.empty() && OpenFile(path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

}  // namespace

StatusDialog* RunningBusyWindow() { return runningDialog; }

// Keeps a reference, so the reader must outlive the dialog.
UpdateDetailsDialog::UpdateDetailsDialog(UINT templateId, const UpdateReader& reader, CWnd* parent)
    : BaseDialog(templateId, parent), reader_(reader) {}

// Joins the parts with tabs: identifier A, path B and values 1 and 2 give A, B, 1, 2 with three
// tabs between them.
std::string UpdateDetailsDialog::EntryLine(const UpdateEntry& entry) {
  std::string line = entry.identifier + "\t" + entry.filePath;
  for (const std::string& value : entry.values) line += "\t" + value;
  return line;
}

BOOL UpdateDetailsDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND list = ::GetDlgItem(GetSafeHwnd(), kIdcUpdateDetailsList);
  // The line is a temporary that lives until SendMessageA returns, which is after the list box has
  // handled it.
  for (size_t i = 0; i < reader_.Count(); ++i)
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(EntryLine(reader_.Entry(i)).c_str()));
  return TRUE;
}

BEGIN_MESSAGE_MAP(UpdateDialog, BaseDialog)
  ON_COMMAND(kIdUpdateCheck, OnCheck)
  ON_BN_CLICKED(kIdcUpdateInstall, OnInstall)
  ON_BN_CLICKED(kIdcUpdateDetails, OnDetails)
END_MESSAGE_MAP()

UpdateDialog::UpdateDialog(UINT templateId, UpdateReader& reader, CWnd* parent)
    : BaseDialog(templateId, parent), reader_(reader) {}

// The check is posted, not called, so initialisation finishes and the message loop picks it up
// with the checking text already set. Install stays disabled and Details hidden until OnCheck
// finds entries.
BOOL UpdateDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND self = GetSafeHwnd();
  ::SetDlgItemTextA(self, kIdcUpdateStatus, ServiceString(kIdsUpdateChecking).c_str());
  ::EnableWindow(::GetDlgItem(self, kIdcUpdateInstall), FALSE);
  ::ShowWindow(::GetDlgItem(self, kIdcUpdateDetails), SW_HIDE);
  Place(0, 0);
  ::PostMessageA(self, WM_COMMAND, kIdUpdateCheck, 0);
  return TRUE;
}

void UpdateDialog::Fail() { ShowMessage(kIdsUpdateFailed); }

// A failed Prepare ends the check, but a failed fetch just shows the message: Evaluate still runs,
// and its entry count decides what the dialog offers. The inner block ends the session before that
// evaluation.
void UpdateDialog::OnCheck() {
  HWND self = GetSafeHwnd();
  if (reader_.Prepare(ServiceString(kIdsUpdatePrepare)) != 0) {
    Fail();
    return;
  }
  {
    ServiceSession session(1, 0);
    if (session.FetchUpdateInfo(reader_) == 0) Fail();
  }
  reader_.Evaluate();
  if (reader_.Count() == 0) {
    ::SetDlgItemTextA(self, kIdcUpdateStatus, ServiceString(kIdsUpdateNone).c_str());
    return;
  }
  ::SetDlgItemTextA(self, kIdcUpdateStatus, ServiceString(kIdsUpdateAvailable).c_str());
  ::ShowWindow(::GetDlgItem(self, kIdcUpdateDetails), SW_SHOW);
  // Enabled before it gets the focus, because a disabled window cannot take keyboard input.
  HWND install = ::GetDlgItem(self, kIdcUpdateInstall);
  ::EnableWindow(install, TRUE);
  ::SetFocus(install);
}

// Install is disabled first so a second click cannot start another download. A failure leaves the
// dialog open with the button still disabled; success ends it with IDOK, the answer
// CheckForUpdates needs to go on to the installer.
void UpdateDialog::OnInstall() {
  HWND self = GetSafeHwnd();
  ::SetDlgItemTextA(self, kIdcUpdateStatus, ServiceString(kIdsUpdateInstalling).c_str());
  ::EnableWindow(::GetDlgItem(self, kIdcUpdateInstall), FALSE);
  ServiceSession session(1, 0);
  if (session.DownloadUpdates(reader_) == 0) {
    ::SetDlgItemTextA(self, kIdcUpdateStatus, ServiceString(kIdsUpdateNotDownloaded).c_str());
    return;
  }
  if (reader_.Apply() != 0) {
    Fail();
    return;
  }
  EndDialog(IDOK);
}

// The dialog comes from a virtual maker that may return null, and it is deleted here once DoModal
// has returned.
void UpdateDialog::OnDetails() {
  BaseDialog* details = MakeDetailsDialog(kUpdateDetailsTemplate, reader_);
  if (details == nullptr) {
    Fail();
    return;
  }
  details->DoModal();
  delete details;
}

BaseDialog* UpdateDialog::MakeDetailsDialog(UINT templateId, UpdateReader& reader) {
  return new (std::nothrow) UpdateDetailsDialog(templateId, reader, this);
}

BEGIN_MESSAGE_MAP(ServiceModule, CCmdTarget)
  ON_COMMAND(ID_SERVICE_PAGE, OnOpenServicePage)
  ON_COMMAND(ID_SERVICE_TEXT, OnShowServiceText)
  ON_COMMAND(ID_SERVICE_CONNECT, OnConnect)
  ON_COMMAND(ID_SERVICE_FILE_LIST, OnSendFileList)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_PAGE, OnEnableCached)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_TEXT, OnEnableCached)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_CONNECT, OnEnableDirect)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_FILE_LIST, OnEnableCached)
END_MESSAGE_MAP()

ServiceModule::ServiceModule(uint32_t serviceTextId, uint32_t secondValue, const char* name)
    : NamedCommandTarget(name), serviceTextId_(serviceTextId), secondValue_(secondValue) {}

ServiceModule::~ServiceModule() = default;

// Tries the name as it stands first, then in the program's folder. An empty name means not
// available; without that test the folder path alone would be looked up.
int ServiceModule::IsServiceAvailable() {
  const std::string name = ServiceString(kIdsServiceFile);
  if (name.empty()) return 0;
  return FileExists(name) || FileExists(ProgramFolder() + name) ? 1 : 0;
}

// Menu updates ask for this again and again, so the disk is tested once and the answer kept until
// Connect sets tested_ back to 0.
int ServiceModule::IsServiceAvailableCached() {
  if (tested_ == 0) {
    available_ = uint16_t(IsServiceAvailable());
    tested_ = 1;
  }
  return available_;
}

void ServiceModule::OnEnableCached(CCmdUI* cmdUI) { cmdUI->Enable(IsServiceAvailableCached() != 0); }
void ServiceModule::OnEnableDirect(CCmdUI* cmdUI) { cmdUI->Enable(IsServiceAvailable() != 0); }
void ServiceModule::OnOpenServicePage() { OpenServicePage(); }
void ServiceModule::OnShowServiceText() { ShowServiceText(); }
void ServiceModule::OnConnect() { Connect(); }
// SendFileList ignores its first argument; the second names the text used when no base setting is
// stored.
void ServiceModule::OnSendFileList() { SendFileList(kIdsServiceText, kIdsServiceText); }

void ServiceModule::OpenServicePage() {
  ServiceSession session(0, 0);
  // Connect is called just when there is no connection yet, and the page is shown when either test
  // succeeds. A failed connection shows nothing here.
  if (session.IsConnected() != 0 || session.Connect() != 0) session.ShowText(kIdsServicePage);
}

void ServiceModule::ShowServiceText() {
  ServiceSession session(0, 0);
  session.ShowText(uint16_t(serviceTextId_));
}

// The result of connecting is not looked at: tested_ is reset either way, so the next cached query
// tests the service file again. The block ends the session before that.
void ServiceModule::Connect() {
  IndexedFileHandle::CloseAllUnused();
  {
    ServiceSession session(0, 0);
    session.Connect();
  }
  tested_ = 0;
}

// Gives the folders as texts, or an empty list when there is no environment or reading fails. The
// texts are copies, so the FilePath objects can be freed before returning.
std::vector<std::string> ServiceModule::DataFolders() {
  std::vector<std::string> folders;
  SessionEnvironment* environment = SessionEnvironment::Instance();
  if (environment == nullptr) return folders;
  bool madeHere = false;
  const ItemArray* list = nullptr;
  if (environment->ReadFolderList(&madeHere, &list, nullptr) != 0 || list == nullptr) return folders;
  for (uint16_t i = 0; i < list->Count(); ++i) {
    auto* path = static_cast<FilePath*>(list->At(i));
    char text[FilePath::kTextRoom + 1] = "";
    if (path != nullptr) folders.push_back(path->ToBuffer(text, sizeof text));
  }
  // madeHere says that the list was made for this call; then its paths and the list itself are
  // deleted here. Otherwise it belongs to someone else and must be left alone.
  if (madeHere) {
    for (uint16_t i = 0; i < list->Count(); ++i) delete static_cast<FilePath*>(list->At(i));
    delete list;
  }
  return folders;
}

// Returns the status of Build when that fails, kStatusCancelled when the user does not answer yes,
// and otherwise the status of showing the text. The helper DLL is called after consent and before
// the session is made.
uint16_t ServiceModule::SendFileList(uint16_t textId, uint16_t defaultId) {
  (void)textId;
  ServiceFileList list(DataFolders(), ProgramFolder());
  uint16_t status = list.Build();
  if (status != 0) return status;
  // The user sees which files' beginnings go out, and may refuse.
  std::string names;
  for (const std::string& file : list.Files()) names += file + "\n";
  char question[2048];
  snprintf(question, sizeof question, ServiceString(kIdsFileListQuestion).c_str(), names.c_str());
  MessageBoxDialog box(question, MB_YESNO | MB_ICONQUESTION);
  if (box.Run(AfxGetMainWnd()) != IDYES) return kStatusCancelled;

  ServiceDllModule helper(kIdsHelperDll);
  // A helper without the function is no error: the call is skipped and the list still goes out.
  if (auto fn = helper.Find<TdhPrepareSendFn>(ServiceString(kIdsHelperFunction).c_str())) {
    char windows[258] = "";
    GetWindowsDirectoryA(windows, 257);
    fn(ServiceString(kIdsHelperText).c_str(), (WithBackslash(windows) + ServiceString(kIdsHelperIniName)).c_str());
  }
  const std::string base = ProgramSetting(kIdsZoomSection, kIdsFileListBaseKey, ServiceString(defaultId));
  ServiceSession session(0, 0);
  return session.ShowTextWithSuffix(base, list.Text());
}

// Returns 1 when the update may go on, which includes having no document or no manager. A real
// error is reported and gives 0; a cancel gives 0 without a message.
int ServiceModule::SaveBeforeUpdate() {
  AppBase* app = AppBase::Instance();
  DocumentObject* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  if (document == nullptr) return 1;
  DocumentManager* manager = document->GetDocumentManager();
  if (manager == nullptr) return 1;
  StatusCode status = 0;
  const int goOn = manager->SaveIfModified(&status, document);
  if (status != 0 && status != kStatusCancelled) {
    manager->ReportFileError(&status, kIdsSaveFailed);
    return 0;
  }
  return goOn != 0 && status == 0 ? 1 : 0;
}

// The quotes keep a path with blanks as one argument. The installer is also passed as the
// application name, so Windows need not work out the program from the command line.
bool ServiceModule::StartInstaller(const std::string& installer, const std::string& package) {
  char command[kMaxCommandLine];
  const int n = snprintf(command, sizeof command, kInstallerCommand, installer.c_str(), package.c_str());
  // snprintf returns the length it needed, so a value of 1024 or more means the text was cut; a
  // cut command line must not be run.
  if (n < 0 || size_t(n) >= sizeof command) return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(installer.c_str(), command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Closing the handles does not end the installer; it runs on, and nothing here waits for it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Goes through saving, reader, dialog and installer in that order, and leaves at the first step
// that fails or is cancelled. The program is told to end after the installer has started, so a
// failed start leaves it open with its document.
void ServiceModule::CheckForUpdates() {
  if (SaveBeforeUpdate() == 0) return;
  const std::string folder = WithBackslash(ProgramSetting(kIdsUpdateSection, kIdsUpdateFolderKey, ""));
  const std::string package = folder + ServiceString(kIdsUpdatePackage);
  uint16_t status = 0;
  UpdateReader reader(&status, package);
  if (status != 0) {
    ShowMessage(kIdsUpdateFailed);
    return;
  }
  char program[262] = "";
  GetModuleFileNameA(AfxGetInstanceHandle(), program, 261);
  if (reader.SetProgramPath(program) != 0) {
    ShowMessage(kIdsUpdateFailed);
    return;
  }
  BaseDialog* dialog = MakeUpdateDialog(kUpdateDialogTemplate, reader);
  if (dialog == nullptr) {
    ShowMessage(kIdsUpdateFailed);
    return;
  }
  // The reader is declared outside the dialog and outlives it, as the dialog's reference requires.
  const int answer = dialog->DoModal();
  delete dialog;
  if (answer != IDOK) return;
  // Only the program folder's installer runs, on the verified package.
  const std::string installer = ProgramFolder() + ServiceString(kIdsInstaller);
  if (!StartInstaller(installer, package)) {
    char text[512];
    snprintf(text, sizeof text, ServiceString(kIdsInstallerFailed).c_str(), ServiceString(kIdsInstaller).c_str());
    CWnd* main = AfxGetMainWnd();
    AfxShowMessageBox(main != nullptr ? main->GetSafeHwnd() : nullptr, text, AfxGetAppName(), MB_ICONHAND);
    return;
  }
  AppBase* app = AppBase::Instance();
  DocumentObject* document = app != nullptr ? app->GetActiveDocument() : nullptr;
  // Saving was settled in SaveBeforeUpdate, so changes the user chose not to save are no longer
  // marked when the program ends.
  if (document != nullptr && document->IsModified() != 0) document->SetModified(0);
  // The return's file is let go before the program ends for the installer.
  if (auto* returns = dynamic_cast<ReturnFileDocument*>(document)) returns->ReleaseDocumentFile();
  // Posted, so this method returns before the exit command is handled.
  if (CWnd* main = AfxGetMainWnd()) ::PostMessageA(main->GetSafeHwnd(), WM_COMMAND, ID_APP_EXIT, 0);
}

BaseDialog* ServiceModule::MakeUpdateDialog(UINT templateId, UpdateReader& reader) {
  return new (std::nothrow) UpdateDialog(templateId, reader, AfxGetMainWnd());
}

// The result of CreateDirectoryA is not tested, since the folder usually exists from an earlier
// call. The backslash at the end matters to IsInFolder, which compares the folder as a plain
// prefix.
std::string ServiceModule::TargetFolder() {
  char temp[MAX_PATH + 1] = "";
  GetTempPathA(MAX_PATH, temp);
  std::string folder = WithBackslash(temp) + "taxdesk-service";
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

// Builds translated pieces with a semicolon after each: T= with the text, N= with the name if
// there is one, then the fields of a return. Returns 0 without a document, for a return without
// its main form, or when a field fails; out is cleared after the first two checks.
int ServiceModule::BuildRequestText(DocumentObject* document, const char* text, std::string& out) {
  if (document == nullptr) return 0;
  // A return document needs its main form; its fields' values follow.
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  FormInstance* main = nullptr;
  if (returns != nullptr) {
    StatusCode status = 0;
    main = returns->MainFormInstance(&status);
    if (main == nullptr) return 0;
  }
  // The module's own session: making one would reset the program-wide flags.
  ServiceSession& session = session_;
  std::string piece;
  out.clear();
  session.TranslateKey(std::string(kPrefixText) + (text != nullptr ? text : ""), piece);
  out += piece + kSeparator;
  std::string name;
  FormDocument* active = returns != nullptr ? returns->GetActiveReturn() : nullptr;
  if (active != nullptr) {
    if (active->GetName().Text() != nullptr) name = active->GetName().Text();
  } else {
    CString title;
    document->GetFileName(title);
    name = LPCSTR(title);
  }
  if (!name.empty()) {
    session.TranslateKey(std::string(kPrefixName) + name, piece);
    out += piece + kSeparator;
  }
  return main != nullptr ? AppendFieldPieces(main, out) : 1;
}

// Takes the instance lock, then the definition lock, and gives them back in reverse order. A field
// that fails sets ok and breaks instead of returning, so that both unlocks still run; pieces added
// before it stay in out.
int ServiceModule::AppendFieldPieces(FormInstance* instance, std::string& out) {
  if (instance == nullptr || instance->Lock() != 0) return 0;
  if (instance->LockDefinition() != 0) {
    instance->Unlock();
    return 0;
  }
  int ok = 1;
  const ValueStore& values = instance->Values();
  for (uint16_t i = 0; i < values.SlotCount() && ok != 0; ++i) {
    const FieldObject& value = values.SlotAt(i);
    if (value.empty) continue;
    TextString shown;
    NameKey key;
    char name[NameKey::kSize + 1] = "";
    if (value.FormatText(shown, 1) != 0 || instance->GetFieldName(value.field, key) != 0) {
      ok = 0;
      break;
    }
    key.ToText(name);
    std::string text = shown.Text() != nullptr ? shown.Text() : "";
    // Keeps what stands before the first hyphen: 12-34 becomes 12. Without a hyphen find gives
    // npos, and substr keeps the whole text.
    if (value.attributes == 1 || value.attributes == 4) text = text.substr(0, text.find('-'));
    if (value.code >= 10 && value.code <= 21) {
      // Erasing moves the rest to the left, so the search goes on from the same position:
      // 1,234,567 becomes 1234,567 and then 1234567.
      for (size_t at = text.find(kNumberPattern); at != std::string::npos; at = text.find(kNumberPattern, at))
        text.erase(at, std::strlen(kNumberPattern));
    }
    std::string piece;
    session_.TranslateKey(std::string(name) + kValueSeparator + text, piece);
    out += piece + kSeparator;
  }
  instance->UnlockDefinition();
  instance->Unlock();
  return ok;
}

// Changes just the text of the path; the caller moves the file. The extension must stand at the
// very end: A.tmp becomes A.htm, while A.tmp.txt is returned as it was.
std::string ServiceModule::RenameReceived(const std::string& path) {
  for (int pair = 0; pair < 2; ++pair) {
    const size_t at = path.rfind(kOldExtensions[pair]);
    if (at != std::string::npos && at + strlen(kOldExtensions[pair]) == path.size())
      return path.substr(0, at) + kNewExtensions[pair];
  }
  return path;
}

int ServiceModule::IsInFolder(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size()) return 0;
  if (_strnicmp(path.c_str(), folder.c_str(), folder.size()) != 0) return 0;
  const std::string rest = path.substr(folder.size());
  if (rest.find_first_of("\\/:") != std::string::npos || rest == "." || rest == "..") return 0;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
}

// Called by the service with no object pointer, hence the file-level state. Event 0 moves the bar
// one step on, from 1 to 2 at the first call; event 1 is passed on to the session, which handles
// completion.
uint16_t TD_SERVICE_CALL ServiceModule::ReportProgress(uint32_t event, const ServiceCompletionRecord* record) {
  if (event == 0 && runningBusy != nullptr) {
    ++busySteps;
    runningBusy->SetPosition(busySteps);
  }
  if (event == 1) ServiceSession::OnCompletion(event, record);
  return 0;
}

DocumentObject* ServiceModule::CurrentDocument() {
  AppShell* shell = AppShell::Instance();
  return shell != nullptr ? shell->GetCurrentDocument() : nullptr;
}

int ServiceModule::TransmitReturn(const char* text) {
  DocumentObject* document = CurrentDocument();
  if (document == nullptr) return 0;
  // Only one transmission at a time.
  if (runningBusy != nullptr) return 0;
  ServiceSession session(0, 0);
  if (session.IsConnected() == 0 && session.Connect() == 0) return 0;
  std::string answer = ProgramSetting(kIdsAnswerSection, kIdsAnswerKey, ServiceString(kIdsAnswerDefault));
  const std::string folder = TargetFolder();
  BusyWindow busy(kIdsTransmitBusy, 9);
  busy.Show(0);
  busy.SetRange(9, CLR_DEFAULT, CLR_DEFAULT);
  busy.SetPosition(1);
  std::string built;
  // Leaves before runningBusy is set; a return between setting and clearing it would block later
  // transmissions and keep a dead pointer.
  if (BuildRequestText(document, text, built) == 0) return 0;
  runningBusy = &busy;
  busySteps = 1;
  const uint16_t status = session.SendRequest(kTransmitRequest, folder, answer, &ServiceModule::ReportProgress);
  runningBusy = nullptr;
  // The answer is used only when it names a file that arrived in our folder.
  if (IsInFolder(answer, folder) == 0) return 0;
  const std::string renamed = RenameReceived(answer);
  // The move replaces a file of the same name left by an earlier transmission.
  if (renamed != answer) MoveFileExA(answer.c_str(), renamed.c_str(), MOVEFILE_REPLACE_EXISTING);
  // Tested after the rename, so a file that arrived gets its new extension even when the request
  // reports an error; it is just not shown.
  if (status != 0) return 0;
  return session.ShowTextFromString(renamed);
}

// Returns 2 when there is no return with a file and a path, or when the service is busy. The other
// results come from saving or from TransferPasses.
StatusCode ServiceModule::TransferReturn() {
  auto* document = dynamic_cast<ReturnFileDocument*>(CurrentDocument());
  if (document == nullptr || document->GetDocumentFile() == nullptr) return 2;
  if (runningBusy != nullptr || GetServiceState().waiting) return 2;
  // The pack file holds the saved return: changes are saved first.
  DocumentManager* manager = document->GetDocumentManager();
  if (manager != nullptr) {
    StatusCode saved = 0;
    const int goOn = manager->SaveIfModified(&saved, document);
    if (saved != 0 && saved != kStatusCancelled) manager->ReportFileError(&saved, kIdsSaveFailed);
    // Stopping without an error status becomes kStatusTransferCancelled, so the caller does not
    // take the 0 for success.
    if (goOn == 0 || saved != 0) return saved != 0 ? saved : StatusCode(kStatusTransferCancelled);
  }
  // Read after the save step; a document still without a path ends the transfer with 2.
  CString path;
  document->GetPathName(path);
  if (path.IsEmpty()) return 2;
  StatusCode status = 0;
  {
    // The block removes the busy window and the transfer state before a result message is shown.
    BusyWindow busy(kIdsTransferBusy, 2);
    busy.Show(0);
    TransferState state(document->GetDocumentFile(), document->GetActiveReturn());
    status = state.TransferPasses(LPCSTR(path));
  }
  if (status == 0) {
    ShowMessage(kIdsTransferDone);
  } else if (status != kStatusTransferCancelled) {
    char text[512] = "";
    wsprintfA(text, ServiceString(kIdsTransferFailed).c_str(), unsigned(status));
    MessageBoxDialog box(text, MB_OK | MB_ICONEXCLAMATION);
    box.Run(AfxGetMainWnd());
  }
  return status;
}

std::string ServiceModule::GetServiceProgramPath() { return ServiceSession::GetServiceProgramPath(); }

// Adds the update, transmit and transfer commands; anything not listed falls through to the map of
// ServiceModule.
BEGIN_MESSAGE_MAP(ProgramServiceModule, ServiceModule)
  ON_COMMAND(ID_SERVICE_UPDATE, OnCheckForUpdates)
  ON_COMMAND(ID_SERVICE_TRANSMIT, OnTransmitReturn)
  ON_COMMAND(ID_SERVICE_TRANSFER, OnTransferReturn)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_TRANSFER, OnEnableService)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_UPDATE, OnEnableService)
  ON_UPDATE_COMMAND_UI(ID_SERVICE_TRANSMIT, OnEnableService)
END_MESSAGE_MAP()

void ProgramServiceModule::OnTransmitReturn() { TransmitReturn("taxdesk"); }
