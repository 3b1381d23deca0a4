#pragma once
// What a driver test's failure message says of the program's windows: a
// window with its parents, and the process's visible top-level windows.
#include <windows.h>

#include <sstream>
#include <string>
#include <utility>

#include "taxdesk/tests/DriverWindows.h"

namespace driver {

// A window as a failure message names it: class, text, screen rectangle,
// visibility and the chain of its parents.
inline std::string Describe(HWND w) {
  if (w == nullptr) return "(none)";
  std::ostringstream out;
  for (HWND at = w; at != nullptr; at = GetParent(at)) {
    RECT r = {};
    GetWindowRect(at, &r);
    if (at != w) out << " in ";
    out << ClassOf(at) << " '" << WindowText(at) << "' id " << GetDlgCtrlID(at) << " at (" << r.left << ","
        << r.top << ")-(" << r.right << "," << r.bottom << ")" << (IsWindowVisible(at) ? "" : " hidden")
        << (IsWindowEnabled(at) ? "" : " disabled");
  }
  return out.str();
}

inline BOOL CALLBACK ListChildText(HWND w, LPARAM l) {
  const std::string text = ControlText(w);
  if (IsWindowVisible(w) && !text.empty())
    *reinterpret_cast<std::string*>(l) += " [" + std::to_string(GetDlgCtrlID(w)) + ": " + text + "]";
  return TRUE;
}

// A dialog's visible texts by control id.
inline std::string ChildTexts(HWND dialog) {
  std::string out;
  EnumChildWindows(dialog, ListChildText, LPARAM(&out));
  return out;
}

inline BOOL CALLBACK ListTopWindow(HWND w, LPARAM l) {
  auto* s = reinterpret_cast<std::pair<DWORD, std::string>*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->first || !IsWindowVisible(w)) return TRUE;
  s->second += "\n  " + Describe(w);
  if (ClassOf(w) == "#32770") s->second += "\n   " + ChildTexts(w);
  return TRUE;
}

// The process's visible top-level windows, one a line (a dialog's texts
// below it).
inline std::string TopWindows(DWORD pid) {
  std::pair<DWORD, std::string> s = {pid, ""};
  EnumWindows(ListTopWindow, LPARAM(&s));
  return s.second.empty() ? " none" : s.second;
}

}  // namespace driver
