#include "ui/PrintChoiceDialog.h"

#include <cstdio>

#include "framework/PrintDialog.h"

IMPLEMENT_DYNAMIC(PrintChoiceDialog, BaseDialog)

BEGIN_MESSAGE_MAP(PrintChoiceDialog, BaseDialog)
  ON_COMMAND(PrintChoiceDialog::kFirstChoice, OnFirstChoice)
  ON_COMMAND(PrintChoiceDialog::kSecondChoice, OnSecondChoice)
  ON_COMMAND(PrintChoiceDialog::kSetupButton, OnPrinterSetup)
END_MESSAGE_MAP()

PrintChoiceDialog::PrintChoiceDialog(uint16_t templateId, HGLOBAL* setup) : BaseDialog(templateId), setup_(setup) {}

void PrintChoiceDialog::ShowPrinter(CWnd* dialog, HGLOBAL devNames, int formatId, int targetId) {
  char line[256] = "";
  if (devNames != nullptr) {
    if (const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(devNames))) {
      const char* base = reinterpret_cast<const char*>(names);
      char format[256] = "";
      ::GetDlgItemTextA(dialog->m_hWnd, formatId, format, sizeof format);
      // The format is the program's own template text; the line is cut at
      // its 256 characters.
      std::snprintf(line, sizeof line, format, base + names->wDeviceOffset, base + names->wOutputOffset);
      ::GlobalUnlock(devNames);
    }
  }
  ::SetDlgItemTextA(dialog->m_hWnd, targetId, line);
}

BOOL PrintChoiceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Place(0, 0);
  ShowPrinter(this, setup_ != nullptr ? setup_[1] : nullptr, kPrinterFormat, kPrinterLine);
  EnableControl(kFirstChoice, 1);
  EnableControl(kSecondChoice, 1);
  SetCheck(kFirstChoice, BST_CHECKED);
  SetCheck(kSecondChoice, BST_UNCHECKED);
  choice_ = 0;
  return FALSE;
}

void PrintChoiceDialog::OnFirstChoice() {
  SetCheck(kFirstChoice, BST_CHECKED);
  SetCheck(kSecondChoice, BST_UNCHECKED);
  choice_ = 0;
}

void PrintChoiceDialog::OnSecondChoice() {
  SetCheck(kSecondChoice, BST_CHECKED);
  SetCheck(kFirstChoice, BST_UNCHECKED);
  choice_ = 1;
}

void PrintChoiceDialog::OnPrinterSetup() {
  if (setup_ == nullptr) return;
  CPrintDialog dialog(TRUE, PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION, this);
  dialog.m_pd.hDevMode = setup_[0];
  dialog.m_pd.hDevNames = setup_[1];
  if (dialog.DoModal() != IDOK) return;
  setup_[0] = dialog.m_pd.hDevMode;
  setup_[1] = dialog.m_pd.hDevNames;
  ShowPrinter(this, setup_[1], kPrinterFormat, kPrinterLine);
}
