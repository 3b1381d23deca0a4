#include "framework/Dialog.h"

#include <cstdio>

#include "framework/App.h"
#include "framework/TestHook.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
  if (h == nullptr) Fail();
  m_hWndLastControl = h;
  return h;
}

void CDataExchange::Fail() {
  m_bFailed = TRUE;
  if (m_bSaveAndValidate && m_hWndLastControl != nullptr) ::SetFocus(m_hWndLastControl);
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
  return pDlg != nullptr ? pDlg->OnInitDialog() : TRUE;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

namespace {

int g_nModalDepth = 0;

LPCDLGTEMPLATE LoadTemplate(HINSTANCE hInst, LPCSTR name) {
  if (name == nullptr) return nullptr;
  HRSRC hRes = ::FindResourceA(hInst, name, MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (hRes == nullptr) return nullptr;
  HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
  return hGlobal != nullptr ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

CString TemplateLabel(LPCSTR name) {
  CString label;
  if (name != nullptr && IS_INTRESOURCE(name)) {
    label.Format("dialog %u", unsigned(LOWORD(reinterpret_cast<uintptr_t>(name))));
  } else {
    label = name;
  }
  return label;
}

}  // namespace

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (lpDialogTemplate == nullptr || m_hWnd != nullptr) return FALSE;
  AfxRegisterFrameworkClasses();
  if (hInst == nullptr) hInst = AfxGetResourceHandle();
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(),
                                           &AfxDlgProc, 0);
  if (!AfxUnhookWindowCreate()) PostNcDestroy();
  return hWnd != nullptr;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0) {
    m_nIDHelp = LOWORD(reinterpret_cast<uintptr_t>(lpszTemplateName));
  }
  m_pParentWnd = pParentWnd;
  HINSTANCE hInst = AfxGetResourceHandle();
  return CreateDlgIndirect(LoadTemplate(hInst, lpszTemplateName), pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  m_pParentWnd = pParentWnd;
  return CreateDlgIndirect(lpDialogTemplate, pParentWnd, hInst);
}

HWND CDialog::PreModal() {
  HWND hWnd = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (hWnd == nullptr) {
    CWnd* pMain = AfxGetMainWnd();
    hWnd = pMain != nullptr ? pMain->m_hWnd : nullptr;
  }
  while (hWnd != nullptr && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  return hWnd;
}

int CDialog::DoModal() {
  HINSTANCE hInst = AfxGetResourceHandle();
  LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate;
  if (m_lpszTemplateName != nullptr) lpTemplate = LoadTemplate(hInst, m_lpszTemplateName);
  if (lpTemplate == nullptr) return -1;

  HWND hWndParent = PreModal();
  BOOL bEnableParent = FALSE;
  if (hWndParent != nullptr && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  ++g_nModalDepth;
  BOOL created = CreateDlgIndirect(lpTemplate, CWnd::FromHandle(hWndParent), hInst);
  if (created && ContinueModal()) {
    if (AfxTestHook::IsActive()) {
      RunModalWithTestHook();
    } else {
      DWORD flags = MLF_SHOWONIDLE;
      if (GetStyle() & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
      RunModalLoop(flags);
    }
  }
  --g_nModalDepth;
  m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
  if (m_hWnd != nullptr) {
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent != nullptr && m_hWnd != nullptr && ::GetActiveWindow() == m_hWnd) {
    ::SetActiveWindow(hWndParent);
  }
  DestroyWindow();
  return m_nModalResult;
}

void CDialog::RunModalWithTestHook() {
  UINT id = (m_lpszTemplateName != nullptr && IS_INTRESOURCE(m_lpszTemplateName))
                ? LOWORD(reinterpret_cast<uintptr_t>(m_lpszTemplateName))
                : 0;
  CString caption;
  GetWindowText(caption);
  CString label = TemplateLabel(m_lpszTemplateName);
  AfxTestHook::Answer answer;
  if (!AfxTestHook::Take(AfxTestHook::kDialog, label, &answer, id)) {
    EndDialog(IDCANCEL);
  } else {
    if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
    if (answer.action) answer.action(this);
    AfxPumpWaitingMessages();
    if (ContinueModal()) {
      if (answer.result == IDOK || answer.result == IDCANCEL) {
        SendMessage(WM_COMMAND, MAKEWPARAM(answer.result, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, answer.result)));
      } else {
        EndDialog(answer.result);
      }
      AfxPumpWaitingMessages();
    }
    if (ContinueModal()) {
      char text[160];
      snprintf(text, sizeof text, "%s stayed open after the answer %d", static_cast<LPCSTR>(label),
               answer.result);
      AfxTestHook::Fail(text);
      EndDialog(IDCANCEL);
    }
  }
  AfxTestHook::Record({AfxTestHook::kDialog, label, caption, 0, id, m_nModalResult});
}

void CDialog::EndDialog(int nResult) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
    EndModalLoop(nResult);
  } else {
    m_nModalResult = nResult;
  }
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->GetSafeHwnd()), 1);
}
void CDialog::SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || nID == 0 || nID >= 0xF000) return FALSE;
  CWinApp* pApp = AfxGetApp();
  return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

int AfxModalDialogDepth() { return g_nModalDepth; }

BOOL AfxIsDialogFilterMessage(const MSG* pMsg) {
  if (g_nModalDepth > 0) return TRUE;
  if (pMsg->hwnd == nullptr) return FALSE;
  for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(h);
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CDialog))) return TRUE;
    if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return FALSE;
}
