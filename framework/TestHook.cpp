/*
 * Replaces message boxes and program starts with answers a test queued, and keeps a transcript of
 * what was shown. The Queue methods append to one process-wide state; Take compares the front
 * answer with the item asking for one and hands it out, and the caller then uses the result and
 * records the item. Begin must come before the first Queue call because it clears the queue, and
 * End reports answers left over. With the hook off, the wrappers go straight to Windows.
 */
#include "framework/TestHook.h"

#include <cstdio>
#include <deque>

#include "framework/App.h"
#include "framework/Wnd.h"

namespace {

struct HookState {
  bool active = false;
  std::function<void(const char*)> onFailure;
  std::deque<AfxTestHook::Answer> answers;
  std::vector<AfxTestHook::Shown> transcript;
};

// A function-local static is built on first use, so static initialisers elsewhere can call in
// before this file's own have run.
HookState& State() {
  static HookState state;
  return state;
}

const char* KindName(AfxTestHook::Kind kind) {
  switch (kind) {
    case AfxTestHook::kMessageBox: return "message box";
    case AfxTestHook::kDialog: return "dialog";
    case AfxTestHook::kPopupMenu: return "popup menu";
    case AfxTestHook::kCommonDialog: return "common dialog";
    case AfxTestHook::kHelp: return "help";
    case AfxTestHook::kPropertySheet: return "property sheet";
    case AfxTestHook::kBeep: return "beep";
    case AfxTestHook::kTip: return "tip";
    case AfxTestHook::kProgramStart: return "program start";
  }
  // Reached only by a value outside the enum, since each Kind has its case above.
  return "?";
}

}  // namespace

void AfxTestHook::Begin(std::function<void(const char*)> onFailure) {
  HookState& s = State();
  s.active = true;
  s.onFailure = std::move(onFailure);
  s.answers.clear();
  s.transcript.clear();
}

void AfxTestHook::End() {
  HookState& s = State();
  // Reported while onFailure is still set; once it is cleared below, Fail has nothing to call.
  if (!s.answers.empty()) {
    char text[128];
    snprintf(text, sizeof text, "%d queued answer(s) were never used; the first is for a %s",
             int(s.answers.size()), KindName(s.answers.front().kind));
    Fail(text);
  }
  s.active = false;
  // The transcript stays, so a test can still read it after End; the next Begin clears it.
  s.answers.clear();
  s.onFailure = nullptr;
}

bool AfxTestHook::IsActive() { return State().active; }

void AfxTestHook::QueueMessageBox(int result, std::function<void(CWnd*)> action) {
  Answer a;
  a.kind = kMessageBox;
  a.result = result;
  a.action = std::move(action);
  State().answers.push_back(std::move(a));
}

void AfxTestHook::QueueDialog(UINT templateId, int result, std::function<void(CWnd*)> action) {
  Answer a;
  a.kind = kDialog;
  a.id = templateId;
  a.result = result;
  a.action = std::move(action);
  State().answers.push_back(std::move(a));
}

void AfxTestHook::QueuePopupMenu(UINT command) {
  Answer a;
  a.kind = kPopupMenu;
  a.result = int(command);
  State().answers.push_back(std::move(a));
}

void AfxTestHook::QueuePropertySheet(int result, std::function<void(CWnd*)> action) {
  Answer a;
  a.kind = kPropertySheet;
  a.result = result;
  a.action = std::move(action);
  State().answers.push_back(std::move(a));
}

void AfxTestHook::QueueCommonDialog(int result, LPCSTR path, std::function<void(CWnd*)> action) {
  Answer a;
  a.kind = kCommonDialog;
  a.result = result;
  a.text = path;
  a.action = std::move(action);
  State().answers.push_back(std::move(a));
}

// On failure the front answer stays queued for a later item and *out is untouched, so callers set
// their own cancel value beforehand.
bool AfxTestHook::Take(Kind kind, const char* what, Answer* out, UINT id) {
  HookState& s = State();
  char text[512];
  if (s.answers.empty()) {
    snprintf(text, sizeof text, "no answer queued for %s \"%s\"", KindName(kind), what);
    Fail(text);
    return false;
  }
  const Answer& next = s.answers.front();
  // Only dialogs compare ids, and a queued id of 0 fits any: an answer for 101 refuses dialog 102,
  // an answer for 0 takes either.
  if (next.kind != kind || (kind == kDialog && next.id != 0 && next.id != id)) {
    snprintf(text, sizeof text, "%s \"%s\" (id %u) met the answer for a %s (id %u)",
             KindName(kind), what, id, KindName(next.kind), next.id);
    Fail(text);
    return false;
  }
  *out = next;
  // next refers into the queue, so the copy to *out has to be made before this.
  s.answers.pop_front();
  return true;
}

void AfxTestHook::Record(const Shown& shown) { State().transcript.push_back(shown); }

void AfxTestHook::Fail(const char* problem) {
  HookState& s = State();
  if (s.onFailure) s.onFailure(problem);
}

const std::vector<AfxTestHook::Shown>& AfxTestHook::Transcript() { return State().transcript; }

BOOL AfxMessageBeep(UINT type) {
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Shown shown{AfxTestHook::kBeep, CString(), CString(), type, 0, 0};
    AfxTestHook::Record(shown);
  }
  // The beep sounds under the hook too; it waits for nobody and needs no queued answer.
  return ::MessageBeep(type);
}

void AfxTestHook::QueueProgramStart(BOOL started) {
  Answer a;
  a.kind = kProgramStart;
  a.result = started ? TRUE : FALSE;
  State().answers.push_back(std::move(a));
}

BOOL AfxStartProgram(LPCSTR commandLine) {
  if (commandLine == nullptr) return FALSE;
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Answer answer;
    BOOL started = AfxTestHook::Take(AfxTestHook::kProgramStart, commandLine, &answer) ? BOOL(answer.result) : FALSE;
    AfxTestHook::Record({AfxTestHook::kProgramStart, CString(commandLine), CString(), 0, 0, started});
    return started;
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcess is given a writable command line, hence a private copy instead of the caller's
  // string.
  CString line(commandLine);
  if (!::CreateProcessA(nullptr, line.GetBuffer(line.GetLength() + 1), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return FALSE;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // TRUE means the process was created, not that it has finished: both handles are closed and
  // nothing waits for it.
  return TRUE;
}

void AfxRecordTip(UINT stringId, LPCSTR text) {
  if (!AfxTestHook::IsActive()) return;
  AfxTestHook::Shown shown{AfxTestHook::kTip, CString(text != nullptr ? text : ""), CString(), 0, stringId, 0};
  AfxTestHook::Record(shown);
}

int AfxTestHook::PendingAnswers() { return int(State().answers.size()); }

int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (!AfxTestHook::IsActive()) return ::MessageBoxA(hWndOwner, lpszText, lpszCaption, nType);
  AfxTestHook::Answer answer;
  int result = IDCANCEL;
  // Take formats this text with %s in its failure messages, so null becomes an empty string first.
  if (AfxTestHook::Take(AfxTestHook::kMessageBox, lpszText != nullptr ? lpszText : "", &answer)) {
    result = answer.result;
  }
  AfxTestHook::Record({AfxTestHook::kMessageBox, lpszText, lpszCaption, nType, 0, result});
  return result;
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) {
  CWnd* pMain = AfxGetMainWnd();
  HWND hWndOwner = pMain != nullptr ? pMain->m_hWnd : nullptr;
  if (hWndOwner != nullptr) {
    // With a dialog open over the main window, the box should belong to that dialog, or the dialog
    // would stay usable behind it. A disabled popup is passed over and the main window remains the
    // owner.
    HWND popup = ::GetLastActivePopup(hWndOwner);
    if (popup != nullptr && ::IsWindowEnabled(popup)) hWndOwner = popup;
  }
  return AfxShowMessageBox(hWndOwner, lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
