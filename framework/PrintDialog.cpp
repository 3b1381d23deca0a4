/*
 * Runs the system print dialogs over one PRINTDLG block, reads names and copies from the memory
 * handles in it, and opens a printer's properties. Those two handles are the shared state:
 * GetDefaults and DoModal fill them, the getters and CreatePrinterDC lock them for reading, and
 * ReleaseSetup frees them. GetDefaults and DoModal each clear m_dwError before they start. While
 * the test hook is active, queued answers replace the dialogs.
 */
#include "framework/PrintDialog.h"

#include <winspool.h>

#include <cstring>

#include "framework/App.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"

namespace {

bool g_noPrinterForTest = false;

// The flag counts only while the hook is active, so leaving it set does not affect a normal run.
bool NoPrinterForTest() { return g_noPrinterForTest && AfxTestHook::IsActive(); }

// Takes the handle by reference and nulls it, so a repeated release does nothing.
void FreeHandle(HGLOBAL& handle) {
  if (handle != nullptr) ::GlobalFree(handle);
  handle = nullptr;
}

}  // namespace

void AfxSetNoPrinterForTest(BOOL bNoPrinter) { g_noPrinterForTest = bNoPrinter != FALSE; }

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd() {
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
  m_pd.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
  m_pd.nCopies = 1;
  // The selected range starts equal to the allowed one, pages 1 to 65535.
  m_pd.nFromPage = m_pd.nMinPage = 1;
  m_pd.nToPage = m_pd.nMaxPage = 0xFFFF;
}

BOOL CPrintDialog::GetDefaults() {
  // PrintDlg refuses PD_RETURNDEFAULT when either handle is already set, so both must be gone
  // first.
  ReleaseSetup();
  m_dwError = 0;
  if (NoPrinterForTest()) {
    m_dwError = PDERR_NODEFAULTPRN;
    return FALSE;
  }
  const DWORD flags = m_pd.Flags;
  // The DC bits are masked out for this call, so no device context is made that someone would have
  // to delete. The caller's flags come back afterwards.
  m_pd.Flags = (flags | PD_RETURNDEFAULT) & ~DWORD(PD_RETURNDC | PD_RETURNIC);
  const BOOL ok = ::PrintDlgA(&m_pd);
  m_pd.Flags = flags;
  if (!ok) m_dwError = ::CommDlgExtendedError();
  return ok;
}

INT_PTR CPrintDialog::DoModal() {
  // The main window is looked up only now, and stays in the block as owner for later runs.
  if (m_pd.hwndOwner == nullptr) {
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr) m_pd.hwndOwner = main->GetSafeHwnd();
  }
  m_dwError = 0;
  const char* what = (m_pd.Flags & PD_PRINTSETUP) != 0 ? "print setup" : "print";
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Answer answer;
    // With no queued answer the run counts as cancelled, and is still recorded.
    if (!AfxTestHook::Take(AfxTestHook::kCommonDialog, what, &answer)) {
      AfxTestHook::Record({AfxTestHook::kCommonDialog, what, "", UINT(m_pd.Flags), 0, IDCANCEL});
      return IDCANCEL;
    }
    INT_PTR result = IDCANCEL;
    if (answer.text == "no printer") {
      m_dwError = PDERR_NODEFAULTPRN;
    } else if (answer.result == IDOK) {
      // The user accepts the default printer.
      CPrintDialog defaults(FALSE, m_pd.Flags & ~DWORD(PD_PRINTSETUP));
      // The lookup works on a separate object, so if it fails this block keeps the handles it had.
      if (!NoPrinterForTest() && defaults.GetDefaults()) {
        ReleaseSetup();
        m_pd.hDevMode = defaults.m_pd.hDevMode;
        m_pd.hDevNames = defaults.m_pd.hDevNames;
        // The handles now belong to this block alone.
        defaults.m_pd.hDevMode = defaults.m_pd.hDevNames = nullptr;
        result = IDOK;
      } else {
        m_dwError = PDERR_NODEFAULTPRN;
      }
    }
    AfxTestHook::Record({AfxTestHook::kCommonDialog, what, GetDeviceName(), UINT(m_pd.Flags), 0, int(result)});
    return result;
  }
  const BOOL ok = ::PrintDlgA(&m_pd);
  // A plain cancel gives error 0, so m_dwError tells it apart from a dialog that failed, although
  // both return IDCANCEL.
  if (!ok) m_dwError = ::CommDlgExtendedError();
  return ok ? IDOK : IDCANCEL;
}

CString CPrintDialog::DevNamesPart(int which) const {
  CString out;
  if (m_pd.hDevNames == nullptr) return out;
  const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(m_pd.hDevNames));
  if (names == nullptr) return out;
  // The offsets count characters from the start of the DEVNAMES block, which in this ANSI form are
  // bytes.
  const WORD offset = which == 0 ? names->wDeviceOffset : which == 1 ? names->wDriverOffset : names->wOutputOffset;
  out = reinterpret_cast<const char*>(names) + offset;
  ::GlobalUnlock(m_pd.hDevNames);
  return out;
}

CString CPrintDialog::GetDeviceName() const { return DevNamesPart(0); }
CString CPrintDialog::GetDriverName() const { return DevNamesPart(1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(2); }

int CPrintDialog::GetCopies() const {
  if (m_pd.hDevMode == nullptr) return m_pd.nCopies > 0 ? m_pd.nCopies : 1;
  const auto* mode = static_cast<const DEVMODEA*>(::GlobalLock(m_pd.hDevMode));
  int copies = 1;
  if (mode != nullptr) {
    // dmCopies means something only when DM_COPIES is set in dmFields; otherwise the answer stays
    // 1.
    if ((mode->dmFields & DM_COPIES) != 0 && mode->dmCopies > 0) copies = mode->dmCopies;
    ::GlobalUnlock(m_pd.hDevMode);
  }
  return copies;
}

HDC CPrintDialog::CreatePrinterDC() const {
  if (m_pd.hDevNames == nullptr) return nullptr;
  const CString driver = GetDriverName(), device = GetDeviceName(), port = GetPortName();
  // The lock is held until CreateDC has read the DEVMODE. With none, the driver's default settings
  // apply.
  const DEVMODEA* mode = m_pd.hDevMode != nullptr ? static_cast<const DEVMODEA*>(::GlobalLock(m_pd.hDevMode)) : nullptr;
  HDC dc = ::CreateDCA(driver, device, port, mode);
  if (mode != nullptr) ::GlobalUnlock(m_pd.hDevMode);
  return dc;
}

void CPrintDialog::ReleaseSetup() {
  FreeHandle(m_pd.hDevMode);
  FreeHandle(m_pd.hDevNames);
}

BOOL AfxPrinterProperties(HWND hWndOwner, LPCSTR lpszDeviceName) {
  if (lpszDeviceName == nullptr || *lpszDeviceName == '\0') return FALSE;
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Answer answer;
    int result = IDCANCEL;
    if (AfxTestHook::Take(AfxTestHook::kCommonDialog, "printer properties", &answer)) result = answer.result;
    // The no-printer cases win over a queued IDOK.
    if (NoPrinterForTest() || answer.text == "no printer") result = IDCANCEL;
    AfxTestHook::Record({AfxTestHook::kCommonDialog, "printer properties", lpszDeviceName, 0, 0, result});
    return result == IDOK;
  }
  HANDLE printer = nullptr;
  if (!::OpenPrinterA(const_cast<LPSTR>(lpszDeviceName), &printer, nullptr)) return FALSE;
  const BOOL ok = ::PrinterProperties(hWndOwner, printer);
  ::ClosePrinter(printer);
  return ok;
}
