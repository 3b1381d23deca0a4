#include "bridge/BridgeLog.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bridge/BridgeSupport.h"

namespace {

bool WriteAll(HANDLE file, const char* text, size_t length) {
  DWORD written = 0;
  return WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr) &&
         written == length;
}

}  // namespace

BridgeLog::BridgeLog(const char* iniFile, const char* logPath, Clock clock) : clock_(clock) {
  CopyText(ini_, sizeof ini_, iniFile);
  CopyText(path_, sizeof path_, logPath);
}

unsigned BridgeLog::Mask() {
  if (!maskRead_) {
    maskRead_ = true;
    char setting[81];
    GetPrivateProfileStringA("Calvaro", "PellmarkLog", "0x0000", setting, sizeof setting, ini_);
    mask_ = ParseLogMask(setting);
  }
  return mask_;
}

void BridgeLog::Write(unsigned level, const char* text) {
  if ((level & Mask()) == 0 || !path_[0]) return;
  if (!text) text = "";
  char folder[260];
  CopyText(folder, sizeof folder, path_);
  if (char* slash = strrchr(folder, '\\')) {
    *slash = '\0';
    CreateDirectoryA(folder, nullptr);
  }
  HANDLE file = CreateFileA(path_, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart >= static_cast<LONGLONG>(kLogCapBytes)) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  bool ok = true;
  if (level & mask_ & kLogStamp) {
    time_t now = clock_ ? clock_() : time(nullptr);
    const char* stamp = ctime(&now);
    if (stamp && strlen(stamp) >= 24) ok = WriteAll(file, stamp, 24) && WriteAll(file, " : ", 3);
  }
  size_t length = strlen(text);
  if (ok) ok = WriteAll(file, text, length);
  if (ok && (length == 0 || text[length - 1] != '\n')) WriteAll(file, "\r\n", 2);
  CloseHandle(file);
}

bool DefaultLogPath(char* path, size_t size) {
  char folder[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                              SHGFP_TYPE_CURRENT, folder)))
    return false;
  if (!AppendText(folder, sizeof folder, "\\Calvaro")) return false;
  return CopyText(path, size, folder) && AppendText(path, size, "\\pmk.log");
}

namespace {
BridgeLog& ProcessLog() {
  static char path[MAX_PATH];
  static bool havePath = DefaultLogPath(path, sizeof path);
  static BridgeLog log("DORVLWIN.INI", havePath ? path : "", nullptr);
  return log;
}
}  // namespace

void WriteLog(unsigned level, const char* text) {
  ProcessLog().Write(level, text);
}

void WriteLogF(unsigned level, const char* format, ...) {
  if ((level & ProcessLog().Mask()) == 0) return;
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ProcessLog().Write(level, text);
}
