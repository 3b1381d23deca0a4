#pragma once
// CDialog: a dialog window from a dialog template.
//
// The template is found in the current resource module (AfxGetResourceHandle)
// when DoModal or Create runs, so a ResourceScope around the call picks the
// module. Custom window classes named in the template must be registered
// before. DoModal disables the owner (the parent given, else the main
// window), runs its own modal loop until EndDialog, then destroys the window
// and re-enables the owner; under the test hook the queued answer stands in
// for the user (TestHook.h). Create makes a modeless dialog; the caller
// destroys it (DestroyWindow), or a subclass deletes itself in PostNcDestroy.
//
// IDOK and IDCANCEL (also the Escape key and the close box) call OnOK and
// OnCancel; both end the dialog, OnOK after UpdateData(TRUE) succeeds.
// Keyboard navigation (Tab, arrows, mnemonics, Enter, Escape) is the
// system's dialog manager, reached through PreTranslateMessage.
//
// Every message a modal dialog's loop gets, and every message of a modeless
// dialog's window or its children in the application's loop, first goes to
// CallMsgFilter with MSGF_DIALOGBOX, so CWinApp::ProcessMessageFilter sees
// it (and takes it by answering TRUE) as it would in the system's own
// dialog loop.
#include <windows.h>

#include "framework/Wnd.h"

class CDialog;

// One data exchange pass between a dialog's controls and its members.
// Fail() marks the pass failed (UpdateData then answers FALSE); there are no
// exceptions.
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;
  HWND m_hWndLastControl = nullptr;
  // The control's window (null, and the pass failed, when missing).
  HWND PrepareCtrl(int nIDC);
  void Fail();
};

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  LPCSTR m_lpszTemplateName = nullptr;  // a name, or MAKEINTRESOURCE(id)
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;
  LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;  // set by InitModalIndirect

  // The EndDialog result; -1 when the template is missing or the window
  // could not be made.
  virtual int DoModal();
  BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr,
                      HINSTANCE hInst = nullptr);
  void EndDialog(int nResult);

  // TRUE: the system sets the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* pDX);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;
  void MapDialogRect(LPRECT lpRect) const;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The dialog's own map, then the application's for commands (ids below 0xF000).
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
  HWND PreModal();
  // The modal run under the test hook (TestHook.h); a dialog that stands for
  // another kind of modal item (the program's message box) answers its own.
  virtual void RunModalWithTestHook();
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// True when the message goes to the message filter before it is dispatched:
// a modal dialog is running, or its window belongs to a dialog.
BOOL AfxIsDialogFilterMessage(const MSG* pMsg);
// Number of CDialog::DoModal runs in progress on this thread.
int AfxModalDialogDepth();
