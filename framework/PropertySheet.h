#pragma once
// CPropertySheet and CPropertyPage over comctl32's PropertySheet.
//
// A page is a dialog from a template of the current resource module (taken
// when the sheet is made), optionally with its own tab caption. Its window
// is tied to the page object when comctl32 creates it, so the page's
// message map gets its controls' commands and notifications; the sheet's
// PSN_SETACTIVE and PSN_KILLACTIVE come as OnSetActive and OnKillActive
// (FALSE refuses the change), PSN_APPLY and PSN_RESET as OnOK and OnCancel.
//
// DoModal makes the sheet modeless (PSH_MODELESS), ties its window to the
// sheet object as soon as it exists (PSCB_INITIALIZED), disables the owner
// and runs the framework's modal loop, so pre-translation and the sheet's
// message map (WM_ACTIVATE, WM_ACTIVATEAPP) work as for any window of the
// program. The run ends when OK or Cancel closed the sheet or EndDialog was
// called; the result is IDOK or IDCANCEL (or EndDialog's value).
//
// Under the test hook the sheet is a modal item of its own kind: the queued
// answer's action runs with the live sheet, then the answer's result is
// pressed if the sheet is still open; a sheet that stays open then fails the
// test and is cancelled.
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "framework/AfxString.h"
#include "framework/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  // nIDCaption 0: the template's own caption on the tab.
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  ~CPropertyPage() override;

  PROPSHEETPAGEA m_psp;

  // The sheet the page belongs to (set by AddPage).
  CPropertySheet* GetSheet() const { return m_pSheet; }
  UINT TemplateId() const { return m_nIDTemplate; }

  // PSN_SETACTIVE: FALSE keeps the sheet away from the page.
  virtual BOOL OnSetActive();
  // PSN_KILLACTIVE: FALSE keeps the page; the default takes the page's data.
  virtual BOOL OnKillActive();
  void OnOK() override;
  void OnCancel() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  friend class CPropertySheet;
  friend INT_PTR CALLBACK AfxPageDlgProc(HWND, UINT, WPARAM, LPARAM);
  CPropertySheet* m_pSheet = nullptr;
  UINT m_nIDTemplate;
  CString m_strCaption;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;

  PROPSHEETHEADERA m_psh;

  // FALSE when the page is null or its template is missing.
  BOOL AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return int(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  // Stacked tabs (several rows) or a scrolling row.
  void EnableStackedTabs(BOOL bStacked);
  // PSBTN_ code of comctl32.
  void PressButton(int nButton);
  void EndDialog(int nEndID);
  CString GetCaption() const { return m_strCaption; }

  virtual int DoModal();
  // The sheet's creation step: its window and pages exist.
  virtual BOOL OnInitDialog();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL ContinueModal() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The result a page's PSN_APPLY or PSN_RESET gave the run.
  void SetRunResult(int result) { m_nRunResult = result; }

 protected:
  friend class CPropertyPage;
  static int CALLBACK SheetCallback(HWND hWnd, UINT message, LPARAM lParam);
  void RunWithTestHook();

  CString m_strCaption;
  CWnd* m_pParentWnd;
  std::vector<CPropertyPage*> m_pages;
  BOOL m_bStacked = TRUE;
  int m_nRunResult = IDCANCEL;
  BOOL m_bEnded = FALSE;
};
