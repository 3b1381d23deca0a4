#pragma once
// The running program's menu bar as its update handlers leave it, read by
// the menu reader DLL (taxdesk/tests/menureader) loaded into the program:
// Wine keeps a menu's items in the process that made it.
#include <windows.h>

#include <map>
#include <sstream>
#include <string>

#include "taxdesk/tests/DriverWindows.h"
#include "taxdesk/tests/menureader/MenuReaderRequest.h"

namespace driver {

struct MenuCommand {
  std::string popup;  // the caption of the popup holding it, "&" kept
  bool enabled = false;
  bool checked = false;
  std::string text;
};

class MenuReader {
 public:
  // The reader at `dll`, writing its lines to `table` (both as the program
  // opens them).
  MenuReader(std::string dll, std::string table) : dll_(std::move(dll)), table_(std::move(table)) {}

  // The commands of the frame's menu bar by id, read after each popup's
  // update handlers ran; empty when the reader could not run.
  std::map<UINT, MenuCommand> Read(const PROCESS_INFORMATION& pi, HWND frame) {
    std::map<UINT, MenuCommand> commands;
    if (!Load(pi)) return commands;
    menureader::Request request = {};
    request.frame = frame;
    lstrcpynA(request.path, table_.c_str(), MAX_PATH);
    DeleteFileA(table_.c_str());
    if (RunRemote(pi, readMenus_, &request, sizeof request) != 1) return commands;
    std::istringstream lines(ReadFileText(table_));
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      MenuCommand c;
      std::string id, enabled, checked;
      std::getline(fields, c.popup, '\t');
      std::getline(fields, id, '\t');
      std::getline(fields, enabled, '\t');
      std::getline(fields, checked, '\t');
      std::getline(fields, c.text);
      c.enabled = enabled == "1";
      c.checked = checked == "1";
      commands[UINT(std::stoul(id))] = c;
    }
    DeleteFileA(table_.c_str());
    return commands;
  }

 private:
  // Runs `start` on a new thread of the program with a copy of the bytes as
  // its argument; the thread's exit code, or 0.
  static DWORD RunRemote(const PROCESS_INFORMATION& pi, void* start, const void* bytes, SIZE_T size) {
    void* remote = VirtualAllocEx(pi.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr) return 0;
    DWORD code = 0;
    if (WriteProcessMemory(pi.hProcess, remote, bytes, size, nullptr)) {
      HANDLE thread = CreateRemoteThread(pi.hProcess, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                                         remote, 0, nullptr);
      if (thread != nullptr) {
        if (WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0) GetExitCodeThread(thread, &code);
        CloseHandle(thread);
      }
    }
    VirtualFreeEx(pi.hProcess, remote, 0, MEM_RELEASE);
    return code;
  }

  // Loads the reader into the program once; ReadMenus's address there.
  bool Load(const PROCESS_INFORMATION& pi) {
    if (readMenus_ != nullptr && pid_ == pi.dwProcessId) return true;
    HMODULE local = LoadLibraryA(dll_.c_str());
    if (local == nullptr) return false;
    const auto offset = reinterpret_cast<const char*>(GetProcAddress(local, "ReadMenus@4")) -
                        reinterpret_cast<const char*>(local);
    FreeLibrary(local);
    void* loadLibrary = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
    // A 32-bit module handle fits the thread's exit code.
    const DWORD remote = RunRemote(pi, loadLibrary, dll_.c_str(), dll_.size() + 1);
    if (remote == 0 || offset <= 0) return false;
    readMenus_ = reinterpret_cast<char*>(uintptr_t(remote)) + offset;
    pid_ = pi.dwProcessId;
    return true;
  }

  std::string dll_;
  std::string table_;
  void* readMenus_ = nullptr;
  DWORD pid_ = 0;
};

}  // namespace driver
