#pragma once
// The process-wide test hook for modal UI. While it is active, message boxes
// (AfxMessageBox, CWnd::MessageBox, AfxShowMessageBox), modal dialogs
// (CDialog::DoModal), property sheets (CPropertySheet::DoModal), popup menus (CMenu::TrackPopupMenu), help calls and
// the common-dialog wrappers take their answer from a queue the test filled
// instead of waiting for a user. Each shown item is also recorded.
//
// Answers are taken in order. A modal item whose kind (and, for dialogs, a
// template id other than 0) does not match the next answer, or that finds the
// queue empty, calls the failure callback with a description and returns the
// cancel answer (IDCANCEL, or 0 for a menu) at once, so a test fails instead
// of hanging.
//
// A dialog answer's action runs after OnInitDialog with the live dialog (set
// control texts, click buttons); then the waiting messages are handled. If
// the dialog has not ended by then, the answer's result is applied: IDOK and
// IDCANCEL as the buttons would (WM_COMMAND, so OnOK/OnCancel run), any other
// value through EndDialog. A dialog still open after that (OnOK refused) is
// reported as a failure and ended with IDCANCEL.
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/AfxString.h"

class CWnd;

class AfxTestHook {
 public:
  enum Kind { kMessageBox, kDialog, kPopupMenu, kCommonDialog, kHelp, kPropertySheet, kBeep, kTip, kProgramStart };

  struct Answer {
    Kind kind = kMessageBox;
    int result = IDCANCEL;
    UINT id = 0;      // dialog template id (0: any dialog)
    CString text;     // a common dialog's chosen path
    std::function<void(CWnd* pDialog)> action;
  };

  struct Shown {
    Kind kind;
    CString text;     // message-box text, dialog template name, help topic, tip text
    CString caption;
    UINT type;        // MB_ flags, or the help command
    UINT id;          // dialog template id, help topic, tip string id
    int result;       // the answer given
  };

  static void Begin(std::function<void(const char* problem)> onFailure);
  // Ends the hook; answers left unused are reported as a failure first.
  static void End();
  static bool IsActive();

  // The action runs with the live box when the box is the program's own
  // (a dialog); the system's message box ignores it.
  static void QueueMessageBox(int result, std::function<void(CWnd* pBox)> action = {});
  static void QueueDialog(UINT templateId, int result,
                          std::function<void(CWnd* pDialog)> action = {});
  static void QueuePopupMenu(UINT command);
  // A property sheet's answer: the action runs with the live sheet (a
  // CPropertySheet), then the result (IDOK, IDCANCEL) is pressed if the
  // sheet is still open.
  static void QueuePropertySheet(int result, std::function<void(CWnd* pSheet)> action = {});
  // A common dialog's answer: the result with the path as the choice; with
  // an action the real dialog runs instead and the action drives it once it
  // is initialised (the result is then pressed if it is still open).
  static void QueueCommonDialog(int result, LPCSTR path = nullptr,
                                std::function<void(CWnd* pDialog)> action = {});

  // A program start's answer: TRUE as if the program started, FALSE as if
  // it could not be (nothing is started either way).
  static void QueueProgramStart(BOOL started);

  // The next answer for a modal item of this kind; false (after reporting
  // the failure) when there is none that fits.
  static bool Take(Kind kind, const char* what, Answer* out, UINT id = 0);
  static void Record(const Shown& shown);
  static void Fail(const char* problem);
  static const std::vector<Shown>& Transcript();
  static int PendingAnswers();
};

// Begin in the constructor, End in the destructor.
class AfxTestHookScope {
 public:
  explicit AfxTestHookScope(std::function<void(const char* problem)> onFailure) {
    AfxTestHook::Begin(std::move(onFailure));
  }
  ~AfxTestHookScope() { AfxTestHook::End(); }
  AfxTestHookScope(const AfxTestHookScope&) = delete;
  AfxTestHookScope& operator=(const AfxTestHookScope&) = delete;
};

// MessageBeep, recorded (kBeep, type the beep's) while the hook is active.
BOOL AfxMessageBeep(UINT type);
// Records a shown tip (kTip: its string id and the text shown, when it is not
// the string's own) while the hook is active.
void AfxRecordTip(UINT stringId, LPCSTR text);

// Starts the program of the command line (CreateProcess, no window of its
// own inherited); TRUE when it started. Under the hook the start is
// recorded (kProgramStart, text the command line) and answered from the
// queue instead.
BOOL AfxStartProgram(LPCSTR commandLine);

// A message box through the hook (or ::MessageBox when it is off).
int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
// The class library's message box: owner the active main window, caption the
// application's name. The id form shows string nIDPrompt of the resource module.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));
