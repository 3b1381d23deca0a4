#pragma once
// CPrintDialog: the system's print and print set-up dialog over a PRINTDLG
// block (m_pd) that the caller may change before DoModal, and the printer's
// own properties dialog (AfxPrinterProperties).
//
// The printer set-up travels in m_pd.hDevMode and m_pd.hDevNames: a caller
// may put its handles there before DoModal (the dialog starts on that
// printer) and takes the ones the dialog leaves after it. The dialog never
// frees them on its own; ReleaseSetup frees both and zeroes them.
//
// Under the test hook (TestHook.h) a queued common-dialog answer stands in
// for the user, in DoModal and AfxPrinterProperties alike: IDOK gives the
// default printer's handles (in place of any the caller put in), IDCANCEL
// leaves the block as it was, and an answer whose text is "no printer" ends
// as the system does when no printer is installed (cancelled with
// PDERR_NODEFAULTPRN). AfxSetNoPrinterForTest makes GetDefaults and the
// properties call find no printer too, so the no-printer paths can be run
// on a machine that has one.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>

#include "framework/AfxString.h"
#include "framework/Object.h"

class CWnd;

class CPrintDialog : public CObject {
 public:
  // The print command's flags: all pages, copies kept in the DEVMODE, no page
  // numbers, no print-to-file box, no selection.
  enum : DWORD {
    kDefaultFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION
  };

  // bPrintSetupOnly adds PD_PRINTSETUP (the set-up dialog).
  explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = kDefaultFlags, CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override = default;
  CPrintDialog(const CPrintDialog&) = delete;
  CPrintDialog& operator=(const CPrintDialog&) = delete;

  PRINTDLGA m_pd;

  // IDOK or IDCANCEL.
  virtual INT_PTR DoModal();
  // The default printer's handles into m_pd without showing anything
  // (PD_RETURNDEFAULT); handles the block held are freed first. FALSE when
  // there is no default printer (CommDlgExtendedError in GetCommonDialogError).
  BOOL GetDefaults();

  // From the DEVNAMES handle; empty without one.
  CString GetDeviceName() const;
  CString GetDriverName() const;
  CString GetPortName() const;
  // The copies the DEVMODE asks for (1 without one).
  int GetCopies() const;
  // A DC of the chosen printer (DEVNAMES and DEVMODE); null without them.
  HDC CreatePrinterDC() const;
  // Frees the DEVMODE and DEVNAMES handles and zeroes them.
  void ReleaseSetup();
  DWORD GetCommonDialogError() const { return m_dwError; }

 private:
  CString DevNamesPart(int which) const;

  DWORD m_dwError = 0;
};

// Shows the printer's properties dialog (OpenPrinter, PrinterProperties,
// ClosePrinter) owned by hWndOwner. FALSE when the printer cannot be opened
// or the dialog fails.
BOOL AfxPrinterProperties(HWND hWndOwner, LPCSTR lpszDeviceName);

// Tests: while the hook is active and this is set, GetDefaults and
// AfxPrinterProperties find no printer.
void AfxSetNoPrinterForTest(BOOL bNoPrinter);
