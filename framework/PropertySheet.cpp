/*
 * Shows a property sheet modally by creating a modeless system sheet and running the framework's
 * own loop around it. AddPage prepares the page blocks; DoModal turns them into handles, creates
 * the sheet, disables the owner, loops while ContinueModal agrees, then restores the owner and
 * destroys the window. The sheet's notifications arrive in CPropertyPage::WindowProc, which calls
 * the page's virtual methods; the default OnOK and OnCancel store the run result that DoModal
 * returns. Pages are held by plain pointer, so they must outlive the sheet's use of them.
 */
#include "framework/PropertySheet.h"

#include <cstdio>

#include "framework/App.h"
#include "framework/TestHook.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet whose window PropertySheet is making on this thread.
thread_local CPropertySheet* t_pSheetInit = nullptr;

// The returned pointer is into the module's resource data, so it is not freed and holds only while
// the module stays loaded.
LPCDLGTEMPLATE FindTemplate(HINSTANCE hInst, UINT id) {
  HRSRC hRes = ::FindResourceA(hInst, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));  // RT_DIALOG
  if (hRes == nullptr) return nullptr;
  HGLOBAL hGlobal = ::LoadResource(hInst, hRes);
  return hGlobal != nullptr ? static_cast<LPCDLGTEMPLATE>(::LockResource(hGlobal)) : nullptr;
}

}  // namespace

// Ties a page's new window to its object. WM_INITDIALOG brings the page block, whose lParam the
// constructor set to the CPropertyPage. After that the subclassed window procedure sees messages
// first, so the rest needs no handling here.
INT_PTR CALLBACK AfxPageDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* psp = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
  auto* pPage = psp != nullptr ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
  if (pPage == nullptr) return TRUE;
  // The window must be attached before OnInitDialog runs, and a window that already has an object
  // is not subclassed twice.
  if (CWnd::FromHandlePermanent(hWnd) == nullptr) pPage->SubclassWindow(hWnd);
  return pPage->OnInitDialog();
}

// ---- CPropertyPage ----------------------------------------------------------

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CDialog(nIDTemplate, nullptr), m_nIDTemplate(nIDTemplate) {
  ZeroMemory(&m_psp, sizeof m_psp);
  m_psp.dwSize = sizeof m_psp;
  m_psp.dwFlags = PSP_DEFAULT;
  m_psp.pfnDlgProc = &AfxPageDlgProc;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
  // If the caption is missing the flag stays off, and the tab takes its title from the dialog
  // template.
  if (nIDCaption != 0 && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::OnSetActive() { return TRUE; }

// Failed data exchange returns FALSE, which keeps the user on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Only records the result; the loop ends once the sheet no longer has a current page.
void CPropertyPage::OnOK() {
  if (m_pSheet) m_pSheet->SetRunResult(IDOK);
}

void CPropertyPage::OnCancel() {
  if (m_pSheet) m_pSheet->SetRunResult(IDCANCEL);
}

LRESULT CPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam != 0) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications from controls on the page have another sender and go on to CDialog.
    if (m_pSheet != nullptr && hdr->hwndFrom == m_pSheet->m_hWnd) {
      LRESULT result = 0;
      bool handled = true;
      switch (hdr->code) {
        case PSN_SETACTIVE: result = OnSetActive() ? 0 : -1; break;
        // The sense is inverted: an OnKillActive of FALSE becomes TRUE, which tells the sheet not
        // to leave the page.
        case PSN_KILLACTIVE: result = OnKillActive() ? FALSE : TRUE; break;
        case PSN_APPLY: OnOK(); result = PSNRET_NOERROR; break;
        case PSN_RESET: OnCancel(); break;
        case PSN_QUERYCANCEL: result = FALSE; break;
        default: handled = false; break;
      }
      // The result is left both where a dialog procedure puts it and as this window procedure's
      // own return value.
      if (handled) {
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
        return result;
      }
    }
  }
  // IDOK and IDCANCEL belong to the sheet, not to the page's CDialog handlers.
  if (message == WM_COMMAND && lParam == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (m_pSheet && m_pSheet->m_hWnd) return m_pSheet->SendMessage(WM_COMMAND, wParam, lParam);
    // Without a sheet window the command is dropped, so CDialog never tries to close the page.
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CPropertySheet ---------------------------------------------------------

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd) {
  m_strCaption.LoadString(nIDCaption);
  ZeroMemory(&m_psh, sizeof m_psh);
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_DEFAULT;
  m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (pPage == nullptr) return FALSE;
  HINSTANCE hInst = AfxGetResourceHandle();
  // Looked up before anything is changed, so a missing template leaves page and sheet untouched.
  LPCDLGTEMPLATE lpTemplate = FindTemplate(hInst, pPage->m_nIDTemplate);
  if (lpTemplate == nullptr) return FALSE;
  pPage->m_psp.dwFlags |= PSP_DLGINDIRECT;
  pPage->m_psp.hInstance = hInst;
  pPage->m_psp.pResource = lpTemplate;
  // The block points into the page's own string, so the caption must stay unchanged until the page
  // handle is made.
  if (pPage->m_psp.dwFlags & PSP_USETITLE) pPage->m_psp.pszTitle = pPage->m_strCaption;
  pPage->m_pSheet = this;
  m_pages.push_back(pPage);
  // A sheet already on screen gets the page at once; on failure the list entry is taken back, as
  // the window has no such tab.
  if (m_hWnd != nullptr) {
    HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&pPage->m_psp);
    if (h == nullptr || !::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(h))) {
      m_pages.pop_back();
      return FALSE;
    }
  }
  return TRUE;
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < int(m_pages.size()) ? m_pages[size_t(nPage)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
  if (m_hWnd == nullptr) return int(m_psh.nStartPage);
  HWND hPage = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
  for (size_t i = 0; i < m_pages.size(); ++i) {
    // A page not yet visited has no window, so without the null test a missing current page would
    // match it.
    if (m_pages[i]->m_hWnd == hPage && hPage != nullptr) return int(i);
  }
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= int(m_pages.size())) return FALSE;
  // Before the window exists the choice is only stored, for DoModal to start on.
  if (m_hWnd == nullptr) {
    m_psh.nStartPage = UINT(nPage);
    return TRUE;
  }
  return ::SendMessageA(m_hWnd, PSM_SETCURSEL, WPARAM(nPage), 0) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i] == pPage) return SetActivePage(int(i));
  }
  return FALSE;
}

void CPropertySheet::EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }

void CPropertySheet::PressButton(int nButton) {
  // Posted, so the press takes effect only when messages are next pumped.
  if (m_hWnd != nullptr) ::PostMessageA(m_hWnd, PSM_PRESSBUTTON, WPARAM(nButton), 0);
}

void CPropertySheet::EndDialog(int nEndID) {
  m_nRunResult = nEndID;
  // The sheet still has a current page here, so ContinueModal needs this flag to see the end.
  m_bEnded = TRUE;
  EndModalLoop(nEndID);
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

int CALLBACK CPropertySheet::SheetCallback(HWND hWnd, UINT message, LPARAM) {
  // The callback receives no object pointer, hence the thread-local. Subclassing here lets the
  // object see messages sent before PropertySheet returns.
  if (message == PSCB_INITIALIZED && t_pSheetInit != nullptr && CWnd::FromHandlePermanent(hWnd) == nullptr) {
    t_pSheetInit->SubclassWindow(hWnd);
  }
  return 0;
}

BOOL CPropertySheet::ContinueModal() {
  if (!CWnd::ContinueModal() || m_bEnded) return FALSE;
  // OK and Cancel leave a modeless sheet without a current page.
  return m_hWnd != nullptr && reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) != nullptr;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr) return FALSE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  // Keys meant for windows outside the sheet are left to their own handling.
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  return ::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)) ? TRUE : FALSE;
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CWnd::WindowProc(message, wParam, lParam);
}

int CPropertySheet::DoModal() {
  // An empty sheet or one already open gives -1, the same value as a failed creation.
  if (m_pages.empty() || m_hWnd != nullptr) return -1;
  std::vector<HPROPSHEETPAGE> handles;
  for (CPropertyPage* p : m_pages) {
    HPROPSHEETPAGE h = ::CreatePropertySheetPageA(&p->m_psp);
    if (h == nullptr) {
      // No sheet has taken over these handles yet, so they must be destroyed here.
      for (HPROPSHEETPAGE made : handles) ::DestroyPropertySheetPage(made);
      return -1;
    }
    handles.push_back(h);
  }
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&icc);

  HWND hWndOwner = m_pParentWnd != nullptr ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (hWndOwner == nullptr) {
    CWnd* pMain = AfxGetMainWnd();
    hWndOwner = pMain != nullptr ? pMain->m_hWnd : nullptr;
  }
  // A child window cannot stand as owner, so the search climbs to its top-level window: a view
  // inside a frame gives the frame.
  while (hWndOwner != nullptr && (::GetWindowLongA(hWndOwner, GWL_STYLE) & WS_CHILD)) {
    hWndOwner = ::GetParent(hWndOwner);
  }

  // PSH_MODELESS makes PropertySheet return the window at once, leaving the loop and the disabling
  // of the owner to this method.
  m_psh.dwFlags |= PSH_MODELESS | PSH_USECALLBACK | PSH_NOAPPLYNOW;
  m_psh.hwndParent = hWndOwner;
  m_psh.hInstance = AfxGetResourceHandle();
  m_psh.pszCaption = m_strCaption;
  m_psh.nPages = UINT(handles.size());
  m_psh.phpage = handles.data();
  m_psh.pfnCallback = &CPropertySheet::SheetCallback;
  // A start index past the end falls back to the first page: with 3 pages, 3 becomes 0.
  if (m_psh.nStartPage >= m_psh.nPages) m_psh.nStartPage = 0;

  // Closing by a way that sets no result therefore counts as a cancel.
  m_nRunResult = IDCANCEL;
  m_bEnded = FALSE;
  t_pSheetInit = this;
  HWND hWnd = reinterpret_cast<HWND>(::PropertySheetA(&m_psh));
  t_pSheetInit = nullptr;
  if (hWnd == nullptr || hWnd == reinterpret_cast<HWND>(-1)) return -1;
  // Covers the case where the callback did not attach the window.
  if (m_hWnd == nullptr) SubclassWindow(hWnd);
  if (HWND hTab = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0))) {
    LONG style = ::GetWindowLongA(hTab, GWL_STYLE);
    style = m_bStacked ? (style | TCS_MULTILINE) : (style & ~LONG(TCS_MULTILINE));
    ::SetWindowLongA(hTab, GWL_STYLE, style);
  }

  BOOL bEnableOwner = FALSE;
  // Only an owner that was enabled is disabled and later enabled again, so one already blocked by
  // another dialog stays blocked.
  if (hWndOwner != nullptr && ::IsWindowEnabled(hWndOwner)) {
    ::EnableWindow(hWndOwner, FALSE);
    bEnableOwner = TRUE;
  }
  OnInitDialog();
  m_nModalResult = IDCANCEL;
  m_nFlags |= WF_CONTINUEMODAL;
  // If OnInitDialog called EndDialog, m_bEnded is set, the loop is skipped and that result is
  // returned.
  if (ContinueModal()) {
    if (AfxTestHook::IsActive()) {
      RunWithTestHook();
    } else {
      ShowWindow(SW_SHOWNORMAL);
      RunModalLoop(MLF_SHOWONIDLE);
    }
  }
  m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
  // The owner must be enabled before the sheet is destroyed, or the system could not activate it
  // and might bring another application forward.
  if (bEnableOwner) ::EnableWindow(hWndOwner, TRUE);
  if (hWndOwner != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndOwner);
  DestroyWindow();
  return m_nRunResult;
}

void CPropertySheet::RunWithTestHook() {
  CString label;
  label.Format("property sheet \"%s\"", static_cast<LPCSTR>(m_strCaption));
  AfxTestHook::Answer answer;
  if (!AfxTestHook::Take(AfxTestHook::kPropertySheet, label, &answer)) {
    PressButton(PSBTN_CANCEL);
    // Set directly, because the posted Cancel is not pumped here before DoModal destroys the
    // window.
    m_nRunResult = IDCANCEL;
  } else {
    if (!(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
    // Lets the sheet finish its pending messages before the test's action touches it.
    AfxPumpWaitingMessages();
    if (answer.action && ContinueModal()) answer.action(this);
    AfxPumpWaitingMessages();
    // The action may have ended the sheet itself; its result then stands and the queued one is
    // ignored.
    if (ContinueModal()) {
      if (answer.result == IDOK) {
        PressButton(PSBTN_OK);
      } else if (answer.result == IDCANCEL) {
        PressButton(PSBTN_CANCEL);
      } else {
        // A result with no button ends the run directly, so an answer of 7 makes DoModal return 7.
        EndDialog(answer.result);
      }
      AfxPumpWaitingMessages();
    }
    // A page can refuse OK, for instance when OnKillActive returns FALSE. That is reported as a
    // test failure and the run is ended as cancelled.
    if (ContinueModal()) {
      char text[160];
      snprintf(text, sizeof text, "%s stayed open after the answer %d", static_cast<LPCSTR>(label),
               answer.result);
      AfxTestHook::Fail(text);
      EndDialog(IDCANCEL);
    }
  }
  AfxTestHook::Record({AfxTestHook::kPropertySheet, label, m_strCaption, 0, 0, m_nRunResult});
}
