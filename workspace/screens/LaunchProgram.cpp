/*
 * Starts a program whose file name comes from the string resources and whose folder comes from an
 * INI file, and asks other top-level windows of a given class to close. The launch checks name,
 * folder and file in that order, and its result tells which step failed. The two functions share
 * no state; the caller decides their order.
 */
#include "workspace/screens/LaunchProgram.h"

#include <string>

#include "framework/TestHook.h"
#include "render/ResourceString.h"
#include "workspace/screens/ScreenCommandIds.h"

BOOL AfxStartProgram(LPCSTR commandLine);

namespace {

bool IsAbsoluteFolder(const std::string& folder) {
  // Three characters are needed because "C:" alone means the current folder of that drive, not its
  // root.
  bool drive = folder.size() >= 3 && isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
               (folder[2] == '\\' || folder[2] == '/');
  bool unc = folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\';
  if (!drive && !unc) return false;
  DWORD a = ::GetFileAttributesA(folder.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string LoadText(HMODULE module, UINT id) {
  char buffer[260] = "";
  ::LoadStringA(module, id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

LaunchResult LaunchNamedProgram(HMODULE strings, const char* iniFile) {
  std::string name = LoadText(strings, kIdsLaunchProgram);
  if (name.empty()) return kLaunchNoName;
  // The name is a plain file name: no folder of its own.
  if (name.find_first_of("\\/:") != std::string::npos || name == "." || name == "..") return kLaunchNoProgram;
  std::string ini = iniFile ? std::string(iniFile) : LoadText(strings, kStringProgramIni);
  std::string section = LoadText(strings, kIdsLaunchSection), key = LoadText(strings, kIdsLaunchKey);
  char folder[MAX_PATH] = "";
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", folder, sizeof folder, ini.c_str());
  std::string path = folder;
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  if (path.empty() || !IsAbsoluteFolder(path)) return kLaunchNoFolder;
  if (path.back() != '\\') path += '\\';
  path += name;
  DWORD a = ::GetFileAttributesA(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return kLaunchNoProgram;
  // The quotes keep a path with spaces together as one argument.
  std::string line = "\"" + path + "\"";
  // Under the test hook AfxStartProgram gets the same command line in place of CreateProcess,
  // after all the checks above.
  if (AfxTestHook::IsActive()) return AfxStartProgram(line.c_str()) ? kLaunchStarted : kLaunchFailed;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return kLaunchFailed;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return kLaunchStarted;
}

// Only unowned windows whose class name matches exactly, case included, are asked. WM_CLOSE is
// posted, not sent, so the count tells how many requests were queued, not how many windows have
// closed.
int CloseOtherFrames(const char* className, HWND main) {
  if (className == nullptr || *className == 0) return 0;
  int closed = 0;
  for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == main || ::GetWindow(w, GW_OWNER)) continue;
    char name[65] = "";
    ::GetClassNameA(w, name, sizeof name);
    if (strcmp(name, className) != 0) continue;
    if (::PostMessageA(w, WM_CLOSE, 0, 0)) ++closed;
  }
  return closed;
}
