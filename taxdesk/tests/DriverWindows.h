#pragma once
// Finding and reading the running program's windows from a driver test:
// top-level windows of its process by class (and caption), controls of its
// frame by id, and their texts; starting and ending the program and the
// path of its INI file.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"

namespace driver {

// One of the program's strings, read from its file ("" when missing).
inline std::string ProgramString(const char* exe, UINT id) {
  HMODULE program = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char text[512] = "";
  if (program != nullptr) {
    LoadStringA(program, id, text, sizeof text);
    FreeLibrary(program);
  }
  return text;
}

// The program's INI file in the Windows folder, named by the program's
// string IDS_INI_NAME.
inline std::string ProgramIniPath(const char* exe) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + ProgramString(exe, IDS_INI_NAME);
}

// A whole file's bytes ("" when it cannot be read).
inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces a file's bytes.
inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Starts the program in its own folder on the quoted argument (none when
// empty); false when it cannot start.
inline bool StartProgram(const char* exe, const std::string& argument, PROCESS_INFORMATION& pi) {
  std::string folder = exe;
  folder = folder.substr(0, folder.rfind('\\'));
  std::string line = "\"" + std::string(exe) + "\"" + (argument.empty() ? "" : " \"" + argument + "\"");
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  return CreateProcessA(exe, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != 0;
}

// Ends a program still running (exit code 99) and lets its handles go.
inline void EndProgram(PROCESS_INFORMATION& pi) {
  if (pi.hProcess == nullptr) return;
  if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  pi = {};
}

// The window's text as GetWindowText reads it: for another process's
// window, its caption only.
inline std::string WindowText(HWND w) {
  char text[512] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// A control's own text in another process (an edit's contents), asked with
// WM_GETTEXT.
inline std::string ControlText(HWND w) {
  char text[512] = "";
  SendMessageA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

inline std::string ClassOf(HWND w) {
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

struct WindowSearch {
  DWORD pid;
  const char* className;
  const char* title;
  HWND found;
};

inline BOOL CALLBACK FindOfProcess(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<WindowSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), s->className) == 0 &&
      (s->title == nullptr || WindowText(w) == s->title)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of the process with the class (and the
// caption, when given); null when there is none.
inline HWND FindWindowOf(DWORD pid, const char* className, const char* title = nullptr) {
  WindowSearch s = {pid, className, title, nullptr};
  EnumWindows(FindOfProcess, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Polls for such a window; null when the process ends first or a minute passes.
inline HWND WaitForWindow(const PROCESS_INFORMATION& pi, const char* className, const char* title = nullptr) {
  for (int i = 0; i < 600; ++i) {
    if (HWND w = FindWindowOf(pi.dwProcessId, className, title)) return w;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

struct ControlSearch {
  int id;
  HWND found;
};

inline BOOL CALLBACK FindVisibleControl(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<ControlSearch*>(lParam);
  if (GetDlgCtrlID(w) == s->id && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The first visible descendant of the frame with the control id; null when none.
inline HWND FindControl(HWND frame, int id) {
  ControlSearch s = {id, nullptr};
  EnumChildWindows(frame, FindVisibleControl, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Polls the workspace screen's title (control 21120) until it reads text;
// the last title seen ("" without a workspace).
inline std::string WaitForScreen(HWND frame, const std::string& text) {
  std::string title;
  for (int i = 0; i < 200; ++i) {
    HWND t = FindControl(frame, 21120);
    title = t ? WindowText(t) : "";
    if (title == text) break;
    Sleep(100);
  }
  return title;
}

inline BOOL CALLBACK FindAnyControl(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<ControlSearch*>(lParam);
  if (GetDlgCtrlID(w) != s->id) return TRUE;
  s->found = w;
  return FALSE;
}

// Polls until the workspace (its screen title, control 21120) is gone, not
// only hidden while the frame redraws nothing, and a form window is in the
// frame's MDI client (the main form comes through a command of its own,
// after the workspace closed); false after twenty seconds.
inline bool WaitForFormView(HWND frame) {
  for (int i = 0; i < 200; ++i) {
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    ControlSearch workspace = {21120, nullptr};
    EnumChildWindows(frame, FindAnyControl, reinterpret_cast<LPARAM>(&workspace));
    if (IsWindowVisible(frame) && workspace.found == nullptr && client && GetWindow(client, GW_CHILD)) return true;
    Sleep(100);
  }
  return false;
}

// The frame's active MDI child, or null.
inline HWND ActiveChild(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  return client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
}

// The shown windows of the frame's MDI client (the form windows).
inline int FormWindowCount(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  int n = 0;
  for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if (GetWindow(w, GW_OWNER) == nullptr && IsWindowVisible(w)) ++n;
  return n;
}

inline BOOL CALLBACK FindVisibleEdit(HWND w, LPARAM lParam) {
  if (IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), "Edit") == 0) {
    *reinterpret_cast<HWND*>(lParam) = w;
    return FALSE;
  }
  return TRUE;
}

// The first visible edit control under the window (an open field editor),
// or null.
inline HWND VisibleEditor(HWND under) {
  HWND found = nullptr;
  EnumChildWindows(under, FindVisibleEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The active form window's editor once the active child is not `before`
// (a new form window has opened), or null after twenty seconds.
inline HWND NewEditor(HWND frame, HWND before) {
  for (int i = 0; i < 200; ++i) {
    HWND child = ActiveChild(frame);
    if (child != nullptr && child != before)
      if (HWND editor = VisibleEditor(child)) return editor;
    Sleep(100);
  }
  return nullptr;
}

// The digits of a text (an amount as shown), separators and signs dropped.
inline std::string Digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Asks the frame for the form view (command 21001) until a field editor
// shows in it: the workspace may still be opening when the first request
// arrives, and then covers the form view again. The editor, or null after
// sixty seconds.
inline HWND ShowFormView(HWND frame) {
  for (int i = 0; i < 600; ++i) {
    if (HWND editor = VisibleEditor(frame)) return editor;
    if (i % 30 == 0) PostMessageA(frame, WM_COMMAND, 21001, 0);
    Sleep(100);
  }
  return nullptr;
}

// The caption of the popup of a menu bar (a menu loaded from the program's
// resources) that holds the command; "" when none does.
inline std::string PopupHolding(HMENU bar, UINT command) {
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    HMENU popup = GetSubMenu(bar, i);
    for (int j = 0; popup != nullptr && j < GetMenuItemCount(popup); ++j)
      if (GetMenuItemID(popup, j) == command) {
        char caption[64] = "";
        GetMenuStringA(bar, UINT(i), caption, sizeof caption, MF_BYPOSITION);
        return caption;
      }
  }
  return "";
}

// The rows of another process's list box, read wide: Wine answers the narrow
// request across processes with its first character only.
inline std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> rows;
  const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t wide[512] = L"";
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 511) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    rows.push_back(text);
  }
  return rows;
}

// The camera of framework/tests/screenshot.sh: it names a file to write when
// the windows are ready and a file it makes once the shot is taken. Absent
// outside it, where a screenshot test skips.
class Camera {
 public:
  static constexpr const char* kSkip = "only for tools: framework/tests/screenshot.sh";
  Camera() : ready_(getenv("TD_SCREENSHOT_READY")), done_(getenv("TD_SCREENSHOT_DONE")) {}
  bool Present() const { return ready_ != nullptr && done_ != nullptr; }
  // Says the windows are ready and waits (up to a minute) for the shot.
  void Shoot() const {
    std::ofstream(ready_) << "ready";
    for (int i = 0; i < 600 && GetFileAttributesA(done_) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  }

 private:
  const char* ready_;
  const char* done_;
};

}  // namespace driver
