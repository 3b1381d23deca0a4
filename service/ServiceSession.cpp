/*
 * Sends requests to an online service through DLL wrappers and makes each one look like a blocking
 * call. The send methods funnel into Request, which checks the connection, opens or reuses a
 * transfer session, submits and starts the request, then pumps messages in Wait until the
 * completion callback delivers. Callback and waiter meet only in the single ServiceState shared by
 * the whole process, so one request runs at a time. The file list at the end is separate: Build
 * and Split both start from Collect, which joins the opening bytes of small files found in the
 * program folder and under the data folders.
 */
#include "service/ServiceSession.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "framework/App.h"
#include "service/ServiceIds.h"
#include "service/ServiceWrappers.h"
#include "service/UpdateReader.h"
#include "ui/MessageBox.h"

namespace {

// The connection dialog's texts: the program, the service, the purpose.
const char kConnectTitle[] = "taxdesk";
const char kConnectService[] = "Online service";
const char kConnectPurpose[] = "Connect to the online service";
const char kConnectTitle1[] = "taxdesk";
const char kConnectService1[] = "Program updates";
const char kConnectPurpose1[] = "Connect to check for program updates";
// Appended to an update entry's file name in its request record.
const char kEntrySuffix[] = ".upd";
// The file list's two replaced patterns.
const char kListPatternA[] = "\r\n";
const char kListPatternB[] = "\t";
const char kTimeoutSection[] = "Service";
const char kTimeoutKey[] = "RequestTimeout";

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again and the loop ends. An empty pattern would match at every position, hence the
// early return.
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& with) {
  if (pattern.empty()) return;
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + with.size()))
    text.replace(at, pattern.size(), with);
}

void ShowProgramMessage(const std::string& text) {
  MessageBoxDialog box(text.c_str(), MB_OK);
  box.Run(AfxGetMainWnd());
}

}  // namespace

// Built on first use and shared by all sessions. OnCompletion gets no session pointer, so this is
// how it hands over its result.
ServiceState& GetServiceState() {
  static ServiceState state;
  return state;
}

// The quiet setting lives in the shared state, so the session constructed last decides it for
// every session.
ServiceSession::ServiceSession(int32_t mode, int32_t quiet) : mode_(mode) {
  GetServiceState().done = 0;
  GetServiceState().quiet = quiet;
}

ServiceSession::ServiceSession(int32_t dialogFlag, int32_t mode, int32_t quiet)
    : mode_(mode), dialogFlag_(dialogFlag) {
  GetServiceState().done = 0;
  GetServiceState().quiet = quiet;
}

// Told apart from the constructor above only by the type of the first argument, and it takes quiet
// before mode. A plain int as first argument picks the other one. A failed open is not reported
// here; CheckSession in Request is the first to judge the handle.
ServiceSession::ServiceSession(uint16_t keepOpen, int32_t quiet, int32_t mode) : keepOpen_(keepOpen), mode_(mode) {
  GetServiceState().done = 0;
  GetServiceState().quiet = quiet;
  if (keepOpen_ != 0) {
    ServiceDllWrapper transfer;
    uint16_t status = 0;
    handle_ = transfer.OpenSession(&status);
    if (handle_ != 0 && status == 0) transfer.SetMode(handle_, mode_ == 1 ? 0 : 2);
  }
}

ServiceSession::~ServiceSession() {
  // Closes only the session the constructor opened. A session opened for a single request is
  // closed by Request itself.
  if (keepOpen_ != 0 && handle_ != 0) ServiceDllWrapper().CloseSession(handle_);
}

void ServiceSession::ReportError(uint16_t status) {
  OnReport(status);
  ServiceErrorWrapper().ReportError(status);
}

// The answer comes from the flag, not from the status. The flag starts at 1, so a check that fails
// without writing it counts as not connected.
int ServiceSession::IsConnected() {
  uint16_t offline = 1;
  const uint16_t status = ServiceUiWrapper().CheckOffline(&offline);
  if (status != 0) ReportError(status);
  return offline == 0 ? 1 : 0;
}

int ServiceSession::IsConnectedMode1() {
  uint16_t offline = 1;
  const uint16_t status = ServiceUiWrapper().CheckOfflineMode1(&offline);
  if (status != 0) ReportError(status);
  return offline == 0 ? 1 : 0;
}

int ServiceSession::Connect() {
  const uint16_t status = ServiceUiWrapper().ConnectDialog(GetActiveWindow(), 0, 0, 1, kConnectTitle,
                                                           kConnectService, dialogFlag_ == 0 ? 1 : 0,
                                                           kConnectPurpose);
  // Cancelling the dialog gives 0 like a failure, but without an error report.
  if (status != 0 && status != kStatusServiceCancelled) ReportError(status);
  return status == 0 ? 1 : 0;
}

int ServiceSession::ConnectMode1() {
  const uint16_t status = ServiceUiWrapper().ConnectDialog(GetActiveWindow(), 1, 0, 0, kConnectTitle1,
                                                           kConnectService1, 0, kConnectPurpose1);
  if (status != 0 && status != kStatusServiceCancelled) ReportError(status);
  return status == 0 ? 1 : 0;
}

// The dialog comes up only when the check finds no connection, because the second operand runs
// only if the first is 0. Mode 1 has its own check and its own dialog texts.
int ServiceSession::EnsureReady() {
  if (mode_ == 1) return IsConnectedMode1() != 0 || ConnectMode1() != 0 ? 1 : 0;
  return IsConnected() != 0 || Connect() != 0 ? 1 : 0;
}

uint16_t ServiceSession::ShowText(uint16_t stringId) { return ShowTextWithSuffix(ServiceString(stringId), ""); }

uint16_t ServiceSession::ShowTextWithSuffix(const std::string& base, const std::string& suffix) {
  if (EnsureReady() == 0) return kStatusServiceFailed;
  const uint16_t status = ServiceUiWrapper().ShowText((base + suffix).c_str());
  if (status != 0) ReportError(status);
  return status;
}

// A status other than kStatusServiceFailed is reported a second time with its text, after
// ShowTextWithSuffix has already reported it. kStatusServiceFailed is left out because it is also
// the answer when no connection was made, which includes a cancelled dialog.
uint16_t ServiceSession::ShowTextById(uint16_t stringId, const std::string& suffix) {
  const uint16_t status = ShowTextWithSuffix(ServiceString(stringId), suffix);
  if (status != 0 && status != kStatusServiceFailed) ReportWithText(status);
  return status;
}

// Answers 1 for success, the reverse of the status-returning methods above, where 0 is success.
int ServiceSession::ShowTextFromString(const std::string& text) {
  if (EnsureReady() == 0) return 0;
  const uint16_t status = ServiceUiWrapper().ShowText(text.c_str());
  if (status != 0) ReportError(status);
  return status == 0 ? 1 : 0;
}

// The callback must lead to done being set in the shared state, as OnCompletion does; otherwise
// Wait runs to its time limit. The result is 0 or kStatusServiceFailed.
uint16_t ServiceSession::SendRequest(const std::string& name, const std::string& folder, std::string& answer,
                                     ServiceCallback callback) {
  return Request(Submit::Plain, name, folder, "", answer, callback);
}

uint16_t ServiceSession::SendRequestEx(std::string text1, const std::string& text2, const std::string& text3,
                                       std::string& answer, ServiceCallback callback) {
  return Request(Submit::Ex, text1, text2, text3, answer, callback);
}

uint16_t ServiceSession::SendSizedRequest(std::string text1, const std::string& text2, const std::string& text3,
                                          std::string& answer, ServiceCallback callback) {
  return Request(Submit::Sized, text1, text2, text3, answer, callback);
}

// The override wins, then the profile value, then the default. Zero at either of the first two
// stages means not set, so the limit is never 0.
uint32_t ServiceSession::RequestTimeoutMs() {
  ServiceState& state = GetServiceState();
  uint32_t seconds = state.timeoutOverride;
  if (seconds == 0) {
    CWinApp* app = AfxGetApp();
    seconds = app != nullptr ? app->GetProfileInt(kTimeoutSection, kTimeoutKey, kServiceDefaultTimeoutSeconds)
                             : kServiceDefaultTimeoutSeconds;
    if (seconds == 0) seconds = kServiceDefaultTimeoutSeconds;
  }
  // 4294967 seconds is the largest value whose milliseconds fit 32 bits; 4294968 would wrap.
  // Larger values become 0xFFFFFFFE, one below INFINITE, so the wait keeps a limit.
  return seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu - 1 : seconds * 1000;
}

// Expects done to be 0 on entry; the constructors and the end of Request clear it. A completion
// that arrives before the loop starts is not lost, since done is tested first. Dispatching
// messages keeps the windows alive but also lets command handlers run, which is why waiting is set
// for Request to test.
uint16_t ServiceSession::Wait() {
  ServiceState& state = GetServiceState();
  const DWORD limit = RequestTimeoutMs();
  const DWORD start = GetTickCount();
  state.waiting = true;
  while (state.done == 0) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The program is ending: the request gives up and the quit goes on.
        PostQuitMessage(int(msg.wParam));
        state.waiting = false;
        return kStatusServiceFailed;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    // The limit is looked at only once the message queue is empty. Unsigned subtraction stays
    // right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const DWORD spent = GetTickCount() - start;
    if (spent >= limit) {
      state.waiting = false;
      return kStatusServiceFailed;
    }
    // Here spent is below limit, so the difference cannot wrap. With no handles given, the sleep
    // ends on new input or when the remaining time is up, and the loop then tests done again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - spent, QS_ALLINPUT);
  }
  state.waiting = false;
  return state.completionStatus;
}

// Each step inside the do block leaves by break on failure, so reporting, the answer, the reset
// and the closing below run on every path that got that far. The two early returns skip all of it
// and leave answer untouched.
uint16_t ServiceSession::Request(Submit kind, const std::string& text1, const std::string& text2,
                                 const std::string& text3, std::string& answer, ServiceCallback callback) {
  ServiceState& state = GetServiceState();
  // Requests never overlap: one made while another waits fails at once.
  if (state.waiting) return kStatusServiceFailed;
  uint16_t status = 0;
  ServiceDllWrapper transfer;
  ServiceErrorWrapper errors;
  if (EnsureReady() == 0) return kStatusServiceFailed;
  bool opened = false;
  uint32_t handle = handle_;
  do {
    if (keepOpen_ == 0) {
      handle = transfer.OpenSession(&status);
      // A zero handle counts as failure even when the status says 0; the same goes for a zero
      // request below.
      if (handle == 0 || status != 0) {
        if (status == 0) status = kStatusServiceFailed;
        break;
      }
      // Set before SetMode, so that a session whose mode cannot be set is still closed at the end.
      opened = true;
      if ((status = transfer.SetMode(handle, mode_ == 1 ? 0 : 2)) != 0) break;
    }
    if ((status = transfer.CheckSession(handle)) != 0) break;
    uint32_t request = 0;
    switch (kind) {
      case Submit::Plain:
        request = transfer.SubmitRequest(&status, handle, text1.c_str(), text2.c_str(), callback);
        break;
      case Submit::Ex:
        request = transfer.SubmitRequestEx(&status, handle, text1.c_str(), text2.c_str(), text3.c_str(), callback);
        break;
      case Submit::Sized:
        // The length travels in 16 bits. Without the cap a text of 70000 bytes would be announced
        // as 4464.
        request = transfer.SubmitSizedRequest(&status, handle, text1.c_str(), text2.c_str(),
                                              uint16_t(text2.size() > 0xFFFF ? 0xFFFF : text2.size()),
                                              text3.c_str(), callback);
        break;
    }
    if (request == 0 || status != 0) {
      if (status == 0) status = kStatusServiceFailed;
      break;
    }
    if ((status = transfer.SetRequestOption(request)) != 0) break;
    if ((status = transfer.StartRequest(handle, request)) != 0) break;
    status = Wait();
  } while (false);
  if (state.quiet == 0 && status != 0) {
    OnReport(status);
    errors.ReportError(status);
  }
  // Copied out before the reset. The shared answer then goes back to "0", so a later request that
  // fails before its completion hands back "0" and not this text.
  answer = state.answer;
  state.done = 0;
  state.answer[0] = '0';
  state.answer[1] = '\0';
  if (opened) transfer.CloseSession(handle);
  // The caller sees only success or kStatusServiceFailed; the exact status went to the reports
  // above.
  return status != 0 ? kStatusServiceFailed : 0;
}

// Only event 1 with a record completes a request. Any other call changes nothing and returns the
// last stored status.
uint16_t TD_SERVICE_CALL ServiceSession::OnCompletion(uint32_t event, const ServiceCompletionRecord* record) {
  ServiceState& state = GetServiceState();
  if (event == 1 && record != nullptr) {
    state.completionStatus = record->status;
    // The answer is cut to the buffer, whatever the DLL wrote.
    strncpy(state.answer, record->text, kServiceAnswerCapacity);
    state.answer[kServiceAnswerCapacity] = '\0';
    // Set after the status and the answer are in place, because Wait returns the status as soon as
    // it sees done.
    state.done = 1;
    if (state.completionStatus != 0 && state.quiet == 0) ServiceErrorWrapper().ReportError(state.completionStatus);
  }
  return state.completionStatus;
}

// Works on the first entry only. The answer to the request is the path of an INI-style file, from
// which the entry's three values are read; a missing key gives an empty value. The result depends
// on the sending alone.
int ServiceSession::FetchUpdateInfo(UpdateReader& reader) {
  if (EnsureReady() == 0) return 0;
  if (reader.Count() == 0) return 0;
  UpdateEntry& entry = reader.Entry(0);
  uint16_t number = 0;
  const size_t colon = entry.identifier.find(':');
  // Takes the digits right after the first colon: "X:12b" gives 12. Without a colon or digits the
  // number stays 0.
  if (colon != std::string::npos) {
    uint32_t n = 0;
    for (size_t i = colon + 1; i < entry.identifier.size() && isdigit(uint8_t(entry.identifier[i])); ++i)
      n = n * 10 + uint32_t(entry.identifier[i] - '0');
    number = uint16_t(n);
  }
  ServiceEntryRecord record = {};
  record.kind = 6;
  // Keeps what follows the last slash, backslash or drive colon, so "C:\data\abc" becomes
  // "abc.upd".
  std::string name = entry.filePath.substr(entry.filePath.find_last_of("\\/:") == std::string::npos
                                               ? 0
                                               : entry.filePath.find_last_of("\\/:") + 1) +
                     kEntrySuffix;
  // The cut to 25 characters counts the suffix too. The copy below writes no terminator; bytes of
  // the field past the name stay zero from the record's initialisation.
  if (name.size() > 25) name.resize(25);
  memcpy(record.fileName, name.c_str(), name.size());
  record.value = 2;
  record.number = number;
  ServiceOptionsRecord options = {{3, 0, 2, 0, 0}};

  ServiceDllWrapper transfer;
  uint16_t status = 0;
  uint32_t size = 256;
  const char* entryText = transfer.MakeEntryText(&status, &size, record, options);
  std::string answer;
  const uint16_t sent = SendSizedRequest(ServiceString(kIdsUpdateRequest), entryText != nullptr ? entryText : "",
                                         entry.requestText, answer, &ServiceSession::OnCompletion);
  uint16_t flag = 0;
  const void* result = transfer.ReadReceivedFile(&status, answer.c_str(), entry.requestText.c_str(), &flag);
  if (sent == 0) {
    const std::string section = ServiceString(kIdsUpdateInfoSection);
    const uint16_t keys[3] = {kIdsUpdateInfoKey1, kIdsUpdateInfoKey2, kIdsUpdateInfoKey3};
    for (int i = 0; i < 3; ++i) {
      char value[256] = "";
      GetPrivateProfileStringA(section.c_str(), ServiceString(keys[i]).c_str(), "", value, sizeof value,
                               answer.c_str());
      entry.values[i] = value;
    }
  }
  // The entry text is an argument of the request above, so it can be released only now.
  transfer.ReleaseEntryText(entryText);
  transfer.ReleaseFileResult(result);
  return sent == 0 ? 1 : 0;
}

int ServiceSession::DownloadUpdates(UpdateReader&) { return 0; }

int ServiceSession::TranslateKey(const std::string& text, std::string& out) {
  out = text;
  return 1;
}

// The id 0xFFFF stands for "not ready": it shows that fixed text, passes an empty text to
// OnMessageText and gives 0. Other ids name the string to show.
int ServiceSession::ReportMessage(uint16_t id) {
  if (id == 0xFFFF) {
    ShowProgramMessage(ServiceString(kIdsServiceNotReady));
    OnMessageText("");
    return 0;
  }
  ShowProgramMessage(ServiceString(id));
  return 1;
}

uint16_t ServiceSession::ReportWithText(uint16_t status) {
  ServiceErrorWrapper().ReportErrorText(status);
  return status;
}

std::string ServiceSession::GetServiceProgramPath() {
  char path[MAX_PATH + 1] = "";
  // The buffer is zeroed and one byte longer than the size passed, so even a cut path ends in a
  // NUL.
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  const size_t slash = folder.find_last_of('\\');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + ServiceString(kIdsServiceProgram);
}

ServiceFileList::ServiceFileList(std::vector<std::string> folders, std::string programFolder)
    : folders_(std::move(folders)), programFolder_(std::move(programFolder)) {}

// The replacements come after collecting, so text they add does not count towards kLimit. The
// second pass also sees what the first one inserted.
uint16_t ServiceFileList::Build() {
  const uint16_t status = Collect();
  if (status != 0) return status;
  ReplaceAll(text_, kListPatternA, ServiceString(kIdsFileListReplaceA));
  ReplaceAll(text_, kListPatternB, ServiceString(kIdsFileListReplaceB));
  return 0;
}

// Cuts the collected text without Build's replacements, and only at the separator's first
// character. If that were ';', "a;;b" would give "a", "" and "b", while a trailing ';' adds no
// empty piece. Pieces are appended to whatever the caller's vector holds.
uint16_t ServiceFileList::Split(std::vector<std::string>& pieces) {
  const uint16_t status = Collect();
  if (status != 0) return status;
  const std::string separator = ServiceString(kIdsFileListSeparator);
  const char cut = separator.empty() ? '\0' : separator[0];
  std::string rest = text_;
  for (size_t at = rest.find(cut); cut != '\0' && at != std::string::npos; at = rest.find(cut)) {
    pieces.push_back(rest.substr(0, at));
    rest.erase(0, at + 1);
  }
  if (!rest.empty()) pieces.push_back(rest);
  return 0;
}

// Starts afresh on each call, so Build and Split can follow one another. The program folder's file
// is read first and so gets its place before the data files use up the limit.
uint16_t ServiceFileList::Collect() {
  text_.clear();
  files_.clear();
  std::string folder = programFolder_;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  ReadInto(folder + ServiceString(kIdsFileListProgramFile));
  std::vector<std::string> noted;
  for (const std::string& data : folders_) Walk(data, noted);
  for (const std::string& path : noted) ReadInto(path);
  return 0;
}

// Notes the folder's own data file before those of its subfolders, depth first. Nothing is read
// here.
void ServiceFileList::Walk(const std::string& folder, std::vector<std::string>& noted) {
  std::string base = folder;
  if (base.empty()) return;
  if (base.back() != '\\') base += '\\';
  const std::string file = base + ServiceString(kIdsFileListDataFile);
  if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) noted.push_back(file);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((base + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> subs;
  do {
    // Without skipping "." and ".." the recursion would walk the same folders again and again.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && strcmp(found.cFileName, ".") != 0 &&
        strcmp(found.cFileName, "..") != 0)
      subs.push_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  // Closed before the recursion, so a deep tree does not hold one open search per level.
  FindClose(find);
  // Sorting makes the order of the list independent of the order in which the file system returns
  // names.
  std::sort(subs.begin(), subs.end());
  for (const std::string& sub : subs) Walk(base + sub, noted);
}

// Takes at most the first 100 bytes; the extra byte of the buffer holds the terminator. A file
// that cannot be opened is passed over silently.
void ServiceFileList::ReadInto(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  char bytes[101] = "";
  in.read(bytes, 100);
  bytes[in.gcount()] = '\0';
  const std::string piece(bytes);  // ends at the first NUL
  const std::string separator = ServiceString(kIdsFileListSeparator);
  if (text_.empty()) {
    text_ = piece;
  } else {
    // A piece that would bring the text to kLimit is left out whole, and its path is not added to
    // files_. A shorter piece later on may still fit.
    if (text_.size() + separator.size() + piece.size() >= kLimit) return;
    text_ += separator + piece;
  }
  files_.push_back(path);
}
