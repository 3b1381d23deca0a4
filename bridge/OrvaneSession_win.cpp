#include "bridge/OrvaneSession.h"

#include <cstdio>
#include <cstring>

#include "bridge/BridgeLog.h"
#include "bridge/OrvaneInstall.h"

namespace {

const char kVersionText1[] =
    "Error: You must have Orvane Windows Version 4.0 or later to link your data into Calvaro "
    "for Business.";
const char kVersionText2[] =
    "Please refer to the postcard or the on-line readme included with your Calvaro for Business "
    "software for information on obtaining an update to Orvane Windows.";


bool ResolveAll(HMODULE module, ZelApi& api) {
#define ZEL_RESOLVE(result, name, params)                                          \
  api.name = reinterpret_cast<result(ZEL_CALL*) params>(                           \
      reinterpret_cast<void*>(GetProcAddress(module, #name)));                     \
  if (!api.name) return false;
  ZEL_FUNCTIONS(ZEL_RESOLVE)
#undef ZEL_RESOLVE
  return true;
}

// True when the file exists and was last changed after 28 December 1994.
bool ProgramLibraryIsNewEnough() {
  char path[MAX_PATH];
  if (!OrvaneInstallFile("PLVIN.DLL", path, sizeof path)) return false;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &info)) return false;
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &t))
    return false;
  if (t.wYear != 1994) return t.wYear > 1993;
  if (t.wMonth != 12) return t.wMonth > 11;
  return t.wDay > 28;
}

// Paths compared as the file system does: full form, ignoring case.
bool SamePath(const char* a, const char* b) {
  char fullA[MAX_PATH], fullB[MAX_PATH];
  DWORD na = GetFullPathNameA(a, sizeof fullA, fullA, nullptr);
  DWORD nb = GetFullPathNameA(b, sizeof fullB, fullB, nullptr);
  if (na == 0 || na >= sizeof fullA || nb == 0 || nb >= sizeof fullB) return strcmp(a, b) == 0;
  return _stricmp(fullA, fullB) == 0;
}

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT id = TheOrvaneLink().notifyMessage;
  if (id != 0 && message == id) return HandleOrvaneNotification(wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

const char kAgentClassName[] = "PellmarkAgentWindow";

OrvaneLink& TheOrvaneLink() {
  static OrvaneLink link;
  return link;
}

unsigned OrvaneMajorVersion() {
  return (TheOrvaneLink().programVersion >> 24) & 0xFF;
}

long ReportOrvaneError(const char* text) {
  HWND owner = TheOrvaneLink().owner;
  if (owner && !IsWindow(owner)) owner = nullptr;
  MessageBoxA(owner, text, "Orvane Connection", MB_OK | MB_ICONSTOP);
  return 0;
}

bool CreateAgentWindow() {
  OrvaneLink& link = TheOrvaneLink();
  WNDCLASSA wc = {};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = AgentWindowProc;
  wc.hInstance = BridgeInstance();
  wc.lpszClassName = kAgentClassName;
  if (!RegisterClassA(&wc)) return false;
  link.agent = CreateWindowExA(0, kAgentClassName, "Pellmark", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, BridgeInstance(), nullptr);
  if (!link.agent) {
    UnregisterClassA(kAgentClassName, BridgeInstance());
    return false;
  }
  return true;
}

void DestroyAgentWindow() {
  OrvaneLink& link = TheOrvaneLink();
  if (link.agent) {
    DestroyWindow(link.agent);
    link.agent = nullptr;
    UnregisterClassA(kAgentClassName, BridgeInstance());
  }
}

LRESULT HandleOrvaneNotification(WPARAM wParam, LPARAM lParam) {
  OrvaneLink& link = TheOrvaneLink();
  switch (LOWORD(wParam)) {
    case kZelNotifyIdentify:
      return kZelAnswerIdentify;
    case kZelNotifyVersion:
      return kZelAnswerVersion;
    case kZelNotifyClient:
      return kZelAnswerClient;
    case kZelNotifyExportRow: {
      const ZelExportRow* row = reinterpret_cast<const ZelExportRow*>(lParam);
      if (!row || !row->text) return 0;
      if (row->subCode == kZelRowHeader) {
        if (strncmp(row->text, "!ACCNT", 6) == 0) link.exportRow = 0;
      } else if (row->subCode == kZelRowData && strncmp(row->text, "ACCNT\t", 6) == 0) {
        if (link.exportTarget && link.exportRow < link.exportCapacity) {
          ParseAccountRow(row->text, link.exportTarget[link.exportRow], OrvaneMajorVersion());
        } else if (link.exportTarget) {
          WriteLogF(kLogTrace, "Account row %u dropped: only %u accounts announced",
                    link.exportRow + 1, link.exportCapacity);
        }
        ++link.exportRow;
      }
      return 0;
    }
    default:
      return 0;
  }
}

OrvaneSession::~OrvaneSession() {
  FreeArrays();
}

long OrvaneSession::OpenTaxSession(long programVersion, long, long) {
  callerVersion_ = programVersion;
  if (loaded_) CloseTaxSession();
  OrvaneLink& link = TheOrvaneLink();
  char path[MAX_PATH];
  if (!OrvaneInstallFile("ZEL32.DLL", path, sizeof path) ||
      GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
    return ReportOrvaneError("Unable to find ZEL32.DLL");
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return ReportOrvaneError("Unable to load ZEL32.DLL");
  ZelApi api;
  if (!ResolveAll(module, api)) {
    FreeLibrary(module);
    return ReportOrvaneError("Unable to load ZEL32.DLL");
  }
  link.module = module;
  link.api = api;
  loaded_ = true;
  return 1;
}

void OrvaneSession::CloseTaxSession() {
  if (dataFileOpen_)
    CloseApplicationSession();
  else
    Shutdown();
  OrvaneLink& link = TheOrvaneLink();
  if (loaded_ && link.module) {
    FreeLibrary(link.module);
    link.module = nullptr;
    link.api = ZelApi();
  }
  loaded_ = false;
}

bool OrvaneSession::ProgramRuns() const {
  return loaded_ && TheOrvaneLink().api.ZEL_Running() != 0;
}

bool OrvaneSession::VersionCheck() const {
  const ZelApi& api = TheOrvaneLink().api;
  DWORD version = api.ZEL_GetInterfaceVersionInfo();
  DWORD minimum = api.ZEL_GetMinInterfaceVersionInfo();
  return LOWORD(version) > 10 && HIWORD(minimum) == HIWORD(version) &&
         ProgramLibraryIsNewEnough();
}

void OrvaneSession::Shutdown() {
  OrvaneLink& link = TheOrvaneLink();
  HINSTANCE inst = BridgeInstance();
  if (loaded_) {
    if (link.quitOnShutdown) link.api.ZEL_Quit(inst);
    if (link.callbackRegistered) link.api.ZEL_Unregister(inst);
  }
  link.quitOnShutdown = false;
  link.callbackRegistered = false;
  DestroyAgentWindow();
  if (loaded_ && link.interfaceStarted) link.api.ZELTerm();
  link.interfaceStarted = false;
  link.notifyMessage = 0;
  link.linkOpen = false;
}

long OrvaneSession::OpenApplicationSession(HWND owner, const char* dataFile) {
  OrvaneLink& link = TheOrvaneLink();
  link.owner = owner;
  if (!loaded_) return 0;
  if (dataFile && !dataFile[0]) dataFile = nullptr;
  if (dataFileOpen_) {
    if (ProgramRuns()) return 1;
    Shutdown();
    dataFileOpen_ = false;
  }
  const ZelApi& api = link.api;
  HINSTANCE inst = BridgeInstance();
  link.linkOpen = false;
  link.programWasRunning = api.ZEL_Running() != 0;
  if (!link.programWasRunning && callerVersion_ == 3)
    return ReportOrvaneError("Error: Orvane 3 not supported by Pellmark.");
  if (!api.ZELInit(0, "Pellmark", 1, 5))
    return ReportOrvaneError("Error: Unable to Initialize Orvane Interface.");
  link.interfaceStarted = true;
  link.quitOnShutdown = !link.programWasRunning;
  if (!VersionCheck()) {
    char text[sizeof kVersionText1 + sizeof kVersionText2 + 4];
    snprintf(text, sizeof text, "%s\r\n\n%s", kVersionText1, kVersionText2);
    ReportOrvaneError(text);
    Shutdown();
    return 0;
  }
  if (!CreateAgentWindow()) {
    ReportOrvaneError("Error: Initializing Agent Interface.");
    Shutdown();
    return 0;
  }
  link.notifyMessage = api.ZELNotifyMsgID();
  if (!api.ZEL_RegisterCallback(inst, link.agent, 1, "Pellmark", "Pellmark", 0)) {
    ReportOrvaneError("Error: Initializing Orvane Agent Register Callback.");
    Shutdown();
    return 0;
  }
  link.callbackRegistered = true;
  if (!api.ZEL_IsSystemOpen(inst) && !dataFile) {
    Shutdown();
    return 0;
  }
  link.companyName[0] = '\0';
  api.ZEL_GetSystemName(inst, link.companyName, sizeof link.companyName);
  link.companyName[sizeof link.companyName - 1] = '\0';
  if (dataFile && !SamePath(dataFile, link.companyName)) {
    if (!api.ZEL_CloseSystem(inst)) {
      ReportOrvaneError("Error: Unable to close current Orvane company file.");
      Shutdown();
      return 0;
    }
    api.ZEL_OpenSystem(inst, dataFile);
    link.companyName[0] = '\0';
    api.ZEL_GetSystemName(inst, link.companyName, sizeof link.companyName);
    link.companyName[sizeof link.companyName - 1] = '\0';
    if (!SamePath(dataFile, link.companyName)) {
      ReportOrvaneError("Error: Unable to open requested Orvane company file.");
      Shutdown();
      return 0;
    }
  }
  link.programVersion = api.ZEL_GetVersion(inst);
  link.linkOpen = true;
  dataFileOpen_ = true;
  return 1;
}

void OrvaneSession::FreeArrays() {
  work_.Free();
  data_.Free();
  accounts_.Free();
  categories_.Free();
  dataCount_ = accountCount_ = categoryCount_ = 0;
}

long OrvaneSession::CloseApplicationSession() {
  Shutdown();
  FreeArrays();
  dataFileOpen_ = false;
  return 1;
}

long OrvaneSession::ApplicationIsStillRunning() {
  if (ProgramRuns()) return 1;
  TheOrvaneLink().linkOpen = false;
  return 0;
}

long OrvaneSession::VerifyApplicationSession() {
  return dataFileOpen_ && ProgramRuns() ? 1 : 0;
}

long OrvaneSession::VerifyApplicationSessionWithData() {
  return VerifyApplicationSession() && work_.IsValid() ? 1 : 0;
}

long OrvaneSession::GetApplicationFileName(char* buffer) {
  const size_t kSize = 255;  // what callers pass at least
  if (!buffer) return 0;
  buffer[0] = '\0';
  OrvaneLink& link = TheOrvaneLink();
  if (link.linkOpen && loaded_) {
    link.companyName[0] = '\0';
    link.api.ZEL_GetSystemName(BridgeInstance(), link.companyName, sizeof link.companyName);
    link.companyName[sizeof link.companyName - 1] = '\0';
    // A path cut short would name another file: give none instead.
    if (!CopyText(buffer, kSize, link.companyName)) buffer[0] = '\0';
    return 1;
  }
  char settings[MAX_PATH];
  if (!OrvaneInstallFile("PLV.INI", settings, sizeof settings)) return 1;
  char file[MAX_PATH], drive[MAX_PATH], folder[MAX_PATH];
  GetPrivateProfileStringA("PREFS", "DataFile", "", file, sizeof file, settings);
  GetPrivateProfileStringA("PREFS", "LastDataDrive", "", drive, sizeof drive, settings);
  GetPrivateProfileStringA("PREFS", "LastDataDirectory", "", folder, sizeof folder, settings);
  if (!file[0]) return 1;
  bool fits = CopyText(buffer, kSize, drive) && AppendText(buffer, kSize, folder);
  size_t n = strlen(buffer);
  if (fits && n > 0 && buffer[n - 1] != '\\') fits = AppendText(buffer, kSize, "\\");
  if (!fits || !AppendText(buffer, kSize, file)) buffer[0] = '\0';
  return 1;
}

long OrvaneSession::GetModificationTime(long) {
  char name[256];
  GetApplicationFileName(name);
  long seconds = 0;
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (name[0] && GetFileAttributesExA(name, GetFileExInfoStandard, &info)) {
    ULARGE_INTEGER t;
    t.LowPart = info.ftLastWriteTime.dwLowDateTime;
    t.HighPart = info.ftLastWriteTime.dwHighDateTime;
    const unsigned long long kEpoch = 116444736000000000ULL;  // 1970-01-01 in FILETIME units
    if (t.QuadPart >= kEpoch) seconds = static_cast<long>((t.QuadPart - kEpoch) / 10000000ULL);
  }
  WriteLogF(kLogTrace, "Mod Time = %ld", seconds);
  return seconds;
}
