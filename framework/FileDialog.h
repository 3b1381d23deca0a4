#pragma once
// CFileDialog: the system's open and save dialog over an OPENFILENAME block
// (m_ofn) that the caller may change before DoModal.
//
// DoModal always enables a hook: the framework's own (AfxFileDialogHook),
// which records the dialog's window while it runs. A caller that puts its
// own hook in m_ofn.lpfnHook keeps the framework's (read it before) and
// passes every message on to it.
//
// Results: GetPathName and the part getters describe the single choice;
// GetStartPosition/GetNextPathName walk a multi-selection, in the Explorer
// form (folder, NUL, names, NUL NUL) or the older dialog's (folder, then
// the names separated by blanks), or a single path in either.
//
// Under the test hook (TestHook.h) a queued common-dialog answer stands in
// for the user: its path is the choice (copied into the file buffer; a path
// that does not fit ends as cancelled with FNERR_BUFFERTOOSMALL). An answer
// with an action runs the real dialog instead; the action gets the live
// dialog once it is initialised, then the answer's result is pressed if the
// dialog is still open.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include "framework/AfxString.h"
#include "framework/Collections.h"
#include "framework/Object.h"

class CWnd;

class CFileDialog : public CObject {
 public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  ~CFileDialog() override = default;
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  OPENFILENAMEA m_ofn;
  BOOL m_bOpenFileDialog;

  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal();

  // The full path, the name with extension, the name without it, the extension.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileTitle() const;
  CString GetFileExt() const;
  POSITION GetStartPosition() const;
  // The next chosen path; pos becomes null after the last.
  CString GetNextPathName(POSITION& pos) const;

  // The dialog's window while it runs (null otherwise).
  HWND GetDialogWindow() const { return m_hWndDialog; }
  // CommDlgExtendedError of the last run (the test hook's when it answered).
  DWORD GetCommonDialogError() const { return m_dwError; }

  // The framework's hook: WM_INITDIALOG names the dialog's window.
  static UINT_PTR CALLBACK AfxFileDialogHook(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  INT_PTR RunWithTestHook(const CString& path, int result);
  bool IsOldStyle() const { return (m_ofn.Flags & OFN_EXPLORER) == 0 && (m_ofn.Flags & OFN_ENABLEHOOK) != 0; }

  char m_szFileName[MAX_PATH] = {};
  char m_szFileTitle[MAX_PATH] = {};
  CString m_strFilter;
  HWND m_hWndDialog = nullptr;
  DWORD m_dwError = 0;
};
