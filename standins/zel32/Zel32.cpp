// ZEL32.DLL stand-in: the accounting program's interface library. The
// "program" is a top-level window of class "OrvaneMainWindow" whose text is
// the path of the open company file (empty: none); the installation's PLV.INI
// beside this library holds the versions and the last company file. See
// FORMAT.md.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/ZelInterface.h"
#include "standins/common/StandinText.h"
#include "standins/zel32/CompanyFile.h"

#define ZEL_EXPORT extern "C"
#define ZEL_DECLARE(result, name, params) ZEL_EXPORT result ZEL_CALL name params;
ZEL_FUNCTIONS(ZEL_DECLARE)
#undef ZEL_DECLARE

namespace {

const char kProgramClass[] = "OrvaneMainWindow";
const char kNotifyMessageName[] = "OrvaneAgentNotify";

HINSTANCE g_module = nullptr;
int g_initCount = 0;
HWND g_agent = nullptr;
int g_sumCalls = 0;

std::string SettingsPath() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(g_module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return std::string();
  char* slash = strrchr(path, '\\');
  if (!slash) return std::string();
  slash[1] = '\0';
  return std::string(path) + "PLV.INI";
}

std::string Setting(const char* section, const char* key, const char* fallback) {
  char value[MAX_PATH];
  GetPrivateProfileStringA(section, key, fallback, value, sizeof value, SettingsPath().c_str());
  return value;
}

DWORD SettingNumber(const char* section, const char* key, DWORD fallback) {
  std::string text = Setting(section, key, "");
  if (text.empty()) return fallback;
  return static_cast<DWORD>(strtoul(text.c_str(), nullptr, 0));
}

bool Switch(const char* key) {
  return SettingNumber("STANDIN", key, 0) != 0;
}

HWND ProgramWindow() {
  return FindWindowA(kProgramClass, nullptr);
}

std::string OpenCompanyPath() {
  HWND window = ProgramWindow();
  char path[MAX_PATH] = {};
  if (window) GetWindowTextA(window, path, sizeof path);
  return path;
}

bool LoadOpenCompany(Company& company) {
  std::string path = OpenCompanyPath();
  std::string error;
  return !path.empty() && LoadCompany(path.c_str(), company, error);
}

unsigned MajorVersion() {
  return (ZEL_GetVersion(nullptr) >> 24) & 0xFF;
}

void RememberLastFile(const std::string& path) {
  std::string settings = SettingsPath();
  size_t slash = path.rfind('\\');
  if (path.size() < 3 || path[1] != ':' || slash == std::string::npos) return;
  WritePrivateProfileStringA("PREFS", "LastDataDrive", path.substr(0, 2).c_str(),
                             settings.c_str());
  WritePrivateProfileStringA("PREFS", "LastDataDirectory",
                             path.substr(2, slash - 1).c_str(), settings.c_str());
  WritePrivateProfileStringA("PREFS", "DataFile", path.substr(slash + 1).c_str(),
                             settings.c_str());
}

// Opens a company file in the program window; false when it does not load.
bool OpenCompany(HWND window, const char* path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return false;
  Company company;
  std::string error;
  if (!LoadCompany(full, company, error)) return false;
  SetWindowTextA(window, full);
  RememberLastFile(full);
  return true;
}

// Starts the program: its window, with the last company file open.
bool StartProgram() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kProgramClass;
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  HWND window = CreateWindowExA(0, kProgramClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window) return false;
  std::string file = Setting("PREFS", "DataFile", "");
  if (!file.empty()) {
    std::string path = Setting("PREFS", "LastDataDrive", "") +
                       Setting("PREFS", "LastDataDirectory", "");
    if (!path.empty() && path.back() != '\\') path += '\\';
    OpenCompany(window, (path + file).c_str());
  }
  return true;
}

LRESULT Notify(WORD code, const void* data) {
  if (!g_agent || !IsWindow(g_agent)) return 0;
  return SendMessageA(g_agent, ZELNotifyMsgID(), code, reinterpret_cast<LPARAM>(data));
}


}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

WORD ZEL_CALL ZELInit(DWORD, const char*, DWORD, DWORD) {
  if (Switch("FailInit")) return 0;
  if (!ProgramWindow() && !StartProgram()) return 0;
  ++g_initCount;
  g_sumCalls = 0;
  return 1;
}

WORD ZEL_CALL ZELTerm(void) {
  if (g_initCount > 0) --g_initCount;
  if (g_initCount == 0) g_agent = nullptr;
  return 1;
}

DWORD ZEL_CALL ZELNotifyMsgID(void) {
  return RegisterWindowMessageA(kNotifyMessageName);
}

DWORD ZEL_CALL ZEL_GetInterfaceVersionInfo(void) {
  return SettingNumber("ZEL", "InterfaceVersion", 0x0001000C);
}

DWORD ZEL_CALL ZEL_GetMinInterfaceVersionInfo(void) {
  return SettingNumber("ZEL", "MinInterfaceVersion", 0x00010000);
}

DWORD ZEL_CALL ZEL_GetVersion(HINSTANCE) {
  std::string text = Setting("ZEL", "Version", "4.0");
  unsigned major = 0, minor = 0;
  if (sscanf(text.c_str(), "%u.%u", &major, &minor) < 1) return 0;
  return ((major & 0xFF) << 24) | ((minor & 0xFF) << 16);
}

WORD ZEL_CALL ZEL_Running(void) {
  return ProgramWindow() ? 1 : 0;
}

WORD ZEL_CALL ZEL_RegisterCallback(HINSTANCE, HWND agent, DWORD, const char*, const char*,
                                   DWORD) {
  if (g_initCount == 0 || !IsWindow(agent) || Switch("FailRegister")) return 0;
  UINT id = ZELNotifyMsgID();
  if (static_cast<DWORD>(SendMessageA(agent, id, kZelNotifyIdentify, 0)) != kZelAnswerIdentify ||
      static_cast<DWORD>(SendMessageA(agent, id, kZelNotifyVersion, 0)) != kZelAnswerVersion ||
      static_cast<DWORD>(SendMessageA(agent, id, kZelNotifyClient, 0)) != kZelAnswerClient)
    return 0;
  g_agent = agent;
  return 1;
}

WORD ZEL_CALL ZEL_Unregister(HINSTANCE) {
  g_agent = nullptr;
  return 1;
}

WORD ZEL_CALL ZEL_Quit(HINSTANCE) {
  HWND window = ProgramWindow();
  if (!window) return 0;
  SendMessageA(window, WM_CLOSE, 0, 0);
  return 1;
}

WORD ZEL_CALL ZEL_IsSystemOpen(HINSTANCE) {
  return OpenCompanyPath().empty() ? 0 : 1;
}

WORD ZEL_CALL ZEL_GetSystemName(HINSTANCE, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  std::string path = OpenCompanyPath();
  size_t n = path.size() < size - 1 ? path.size() : size - 1;
  memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return path.empty() ? 0 : 1;
}

WORD ZEL_CALL ZEL_CloseSystem(HINSTANCE) {
  HWND window = ProgramWindow();
  if (!window || Switch("FailCloseSystem")) return 0;
  SetWindowTextA(window, "");
  return 1;
}

WORD ZEL_CALL ZEL_OpenSystem(HINSTANCE, const char* path) {
  HWND window = ProgramWindow();
  if (!window || !path || !OpenCompany(window, path)) return 0;
  WORD event = 1;
  Notify(kZelNotifyChange, &event);
  return 1;
}

WORD ZEL_CALL ZEL_GetEdListID(HINSTANCE, const char* list) {
  return list && strcmp(list, "Accounts") == 0 ? 1 : 0;
}

WORD ZEL_CALL ZEL_GetEdListItemCount(HINSTANCE, DWORD list, DWORD) {
  Company company;
  if (list != 1 || !LoadOpenCompany(company)) return 0;
  return static_cast<WORD>(company.accounts.size() > 0xFFFF ? 0xFFFF : company.accounts.size());
}

WORD ZEL_CALL ZEL_GetEdListMaxRef(HINSTANCE, DWORD list) {
  Company company;
  if (list != 1 || !LoadOpenCompany(company)) return 0;
  return static_cast<WORD>(company.MaxRef());
}

WORD ZEL_CALL ZEL_ExportOne(HINSTANCE, const char* kind, DWORD, DWORD) {
  Company company;
  if (!kind || strcmp(kind, "ACCNT") != 0 || !g_agent || !LoadOpenCompany(company)) return 0;
  bool taxLines = MajorVersion() >= 4;
  std::string header = "!ACCNT\tNAME\tREFNUM\tTIMESTAMP\tACCNTTYPE\tDESC\tACCNUM\tEXTRA";
  if (taxLines) header += "\tSCD";
  ZelExportRow row = {kZelRowHeader, 0, header.c_str()};
  Notify(kZelNotifyExportRow, &row);
  std::vector<CompanyAccount> accounts = company.accounts;
  DWORD extra = SettingNumber("STANDIN", "ExtraExportRows", 0);
  for (DWORD i = 0; i < extra && i < 1000; ++i) {
    CompanyAccount a;
    a.ref = 60000 + i;
    a.keyword = "EXP";
    a.name = "Extra row " + std::to_string(i + 1);
    accounts.push_back(a);
  }
  for (const CompanyAccount& a : accounts) {
    std::string text = "ACCNT\t\"" + a.name + "\"\t" + std::to_string(a.ref) + "\t0\t" +
                       a.keyword + "\t\t\t";
    if (taxLines) text += "\t" + std::to_string(a.taxLine);
    row.subCode = kZelRowData;
    row.text = text.c_str();
    Notify(kZelNotifyExportRow, &row);
  }
  return 1;
}

DWORD ZEL_CALL ZEL_CreateDate(HINSTANCE, DWORD day, DWORD month, DWORD year) {
  return static_cast<DWORD>(DateValue(day, month, year));
}

void* ZEL_CALL ZEL_Alloc(HINSTANCE, DWORD bytes) {
  if (bytes == 0 || Switch("FailAlloc")) return nullptr;
  return GlobalAlloc(GPTR, bytes);
}

WORD ZEL_CALL ZEL_Free(HINSTANCE, void* block) {
  return block && GlobalFree(block) == nullptr ? 1 : 0;
}

WORD ZEL_CALL ZEL_SumTxByAccnt(HINSTANCE, DWORD start, DWORD end, DWORD cash, DWORD count,
                               ZelSumEntry* sums) {
  ++g_sumCalls;
  Company company;
  if (static_cast<int>(SettingNumber("STANDIN", "FailSumCall", 0)) == g_sumCalls) return 0;
  if (!sums || count == 0 || count > 65536 || start == 0 || end == 0 ||
      !LoadOpenCompany(company))
    return 0;
  std::vector<long long> totals(count, 0);
  for (const CompanyTransaction& t : company.transactions) {
    if (static_cast<DWORD>(t.date) < start || static_cast<DWORD>(t.date) > end) continue;
    if (t.basis == (cash ? 'A' : 'C')) continue;
    if (t.ref < count) totals[t.ref] += t.cents;
  }
  for (DWORD i = 0; i < count; ++i) {
    unsigned long long magnitude =
        totals[i] < 0 ? 0ULL - static_cast<unsigned long long>(totals[i]) : totals[i];
    if (magnitude / 100 > 0xFFFFFFFFULL) return 0;
    sums[i].flags = totals[i] < 0 ? kZelSumNegative : 0;
    sums[i].cents = static_cast<BYTE>(magnitude % 100);
    sums[i].unused = 0;
    sums[i].units = static_cast<DWORD>(magnitude / 100);
  }
  return 1;
}

WORD ZEL_CALL ZEL_ChangeAccntSCDMapping(HINSTANCE, DWORD ref, DWORD line, DWORD) {
  std::string path = OpenCompanyPath();
  if (path.empty() ||
      !SaveAccountTaxLine(path.c_str(), ref, static_cast<long>(static_cast<int32_t>(line))))
    return 0;
  WORD event = 2;
  Notify(kZelNotifyChange, &event);
  return 1;
}

WORD ZEL_CALL ZEL_GetTaxFormID(HINSTANCE) {
  Company company;
  return LoadOpenCompany(company) ? static_cast<WORD>(company.taxForm) : 0;
}

WORD ZEL_CALL ZEL_GetEdListCount(HINSTANCE) {
  return 1;
}

WORD ZEL_CALL ZEL_PasswordValidate(HINSTANCE, const char*) {
  return 1;
}

DWORD ZEL_CALL ZEL_GetFileCreateTime(HINSTANCE) {
  return standin::FileSeconds(OpenCompanyPath().c_str(), true);
}

DWORD ZEL_CALL ZEL_GetLastModTime(HINSTANCE) {
  return standin::FileSeconds(OpenCompanyPath().c_str(), false);
}
