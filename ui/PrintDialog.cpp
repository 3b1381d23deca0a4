#include "ui/PrintDialog.h"

#include <cstdio>
#include <cstdlib>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/PrintDialog.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"
#include "ui/PrintChoiceDialog.h"

IMPLEMENT_DYNAMIC(PrintDialog, BaseDialog)

BEGIN_MESSAGE_MAP(PrintDialog, BaseDialog)
  ON_COMMAND(PrintDialog::kReturn, OnReturn)
  ON_COMMAND(PrintDialog::kFilingSet, OnFilingSet)
  ON_COMMAND(PrintDialog::kExporter, OnExporter)
  ON_COMMAND(PrintDialog::kAllForms, OnAllForms)
  ON_COMMAND(PrintDialog::kMarked, OnMarked)
  ON_COMMAND(PrintDialog::kCurrent, OnCurrent)
  ON_COMMAND(PrintDialog::kSetupButton, OnPrinterSetup)
  ON_COMMAND(PrintDialog::kHelpButton, OnHelp)
  ON_COMMAND(PrintDialog::kMarkButton, OnMarkForms)
END_MESSAGE_MAP()

namespace {
// The library flag that lets its returns go to the exporter.
constexpr uint32_t kLibraryExporterAllowed = 2;
}  // namespace

UINT PrintDialog::ChooseTemplate(FormCatalog* library, bool isPrintCommand, int exporterAccepts) {
  if (library == nullptr) return kTemplateOther;
  if (exporterAccepts) return isPrintCommand ? kTemplatePrintCommandExporter : kTemplateOtherExporter;
  return isPrintCommand ? kTemplatePrintCommand : kTemplateOther;
}

PrintDialog::PrintDialog(UINT templateId, PrintSettings* settings) : BaseDialog(templateId), settings_(settings) {}

void PrintDialog::ShowPrinter() {
  PrintChoiceDialog::ShowPrinter(this, settings_->devNames, kPrinterFormat, kPrinterLine);
}

void PrintDialog::Enable(int id, int enable) { EnableControl(id, enable ? 1 : 0); }

void PrintDialog::PostClick(int id) { PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

BOOL PrintDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  Place(0, 0);
  ShowPrinter();

  int exporterAllowed = 1;
  if (settings_->ret != nullptr) {
    FormCatalog* library = settings_->ret->GetFormLibrary();
    exporterAllowed = library != nullptr && (library->LibraryFlags() & kLibraryExporterAllowed) != 0 ? 1 : 0;
  }
  if (!exporterAllowed && settings_->mode == kPrintModeFilterA) settings_->mode = kPrintModeFilterB;

  // The current form's radio: its template text is the format for the form's
  // title, applied once.
  if (HWND current = ::GetDlgItem(m_hWnd, kCurrent)) {
    char format[256] = "", text[256] = "";
    ::GetWindowTextA(current, format, sizeof format);
    FormShape* shape = settings_->currentForm != nullptr ? settings_->currentForm->GetDefinition() : nullptr;
    if (settings_->currentForm != nullptr) {
      ResourceString title;
      title.AssignText(shape != nullptr && shape->Title() != nullptr ? shape->Title() : "");
      title.ReplaceFixedA();
      std::snprintf(text, sizeof text, format, title.Text() != nullptr ? title.Text() : "");
      ::SetWindowTextA(current, text);
    } else if (settings_->currentRow < 0) {
      ResourceString none;
      none.Load(kStringNoCurrentForm);
      std::snprintf(text, sizeof text, format, none.Text() != nullptr ? none.Text() : "");
      ::SetWindowTextA(current, text);
      ::EnableWindow(current, FALSE);
    }
  }

  if (HWND combo = ::GetDlgItem(m_hWnd, kCopyKind)) {
    char entry[128];
    for (int id : {kCopyKindFirst, kCopyKindSecond}) {
      entry[0] = '\0';
      ::GetDlgItemTextA(m_hWnd, id, entry, sizeof entry);
      ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    ::SendMessageA(combo, CB_SETCURSEL, settings_->filingCopy != 0 ? 0 : 1, 0);
  }
  ::SetDlgItemInt(m_hWnd, kCopies, uint16_t(settings_->copies), FALSE);
  if (settings_->optionA) {
    SetCheck(kFilingSetOptionA, BST_CHECKED);
    SetCheck(kAllFormsOptionA, BST_CHECKED);
  }
  if (settings_->optionB) SetCheck(kAllFormsOptionB, BST_CHECKED);
  Enable(kFilingSet, 1);
  Enable(kExporter, 1);

  if (settings_->mode == kPrintModeCurrent && settings_->currentForm == nullptr && settings_->currentRow < 0)
    settings_->mode = kPrintModeFilterB;
  int focus = 0;
  switch (settings_->mode) {
    case kPrintModeFilterA:
      SetCheck(kReturn, BST_CHECKED);
      SetCheck(kFilingSet, BST_CHECKED);
      PostClick(kReturn);
      PostClick(kFilingSet);
      focus = kReturn;
      break;
    case kPrintModeExporter:
      SetCheck(kReturn, BST_CHECKED);
      SetCheck(kExporter, BST_CHECKED);
      PostClick(kReturn);
      PostClick(kExporter);
      focus = kExporter;
      break;
    case kPrintModeFilterB:
    case kPrintModeMarked:
    case kPrintModeCurrent: {
      const int radio = settings_->mode == kPrintModeFilterB ? kAllForms
                        : settings_->mode == kPrintModeMarked ? kMarked
                                                              : kCurrent;
      SetCheck(radio, BST_CHECKED);
      PostClick(radio);
      focus = radio;
      break;
    }
    default:
      break;
  }
  if (focus != 0)
    if (HWND w = ::GetDlgItem(m_hWnd, focus)) ::SetFocus(w);
  if (!exporterAllowed) {
    Enable(kReturn, 0);
    Enable(kFilingSet, 0);
    Enable(kExporter, 0);
  }
  return FALSE;
}

void PrintDialog::DisableOptions() {
  for (int id : {kFilingSetOptionA, kAllFormsOptionA, kAllFormsOptionB, kMarkButton, kMarkedOptionA, kMarkedOptionB,
                 kMarkLabel})
    Enable(id, 0);
}

void PrintDialog::CheckTopRadio(int id) {
  for (int radio : {kReturn, kAllForms, kMarked, kCurrent}) SetCheck(radio, radio == id ? BST_CHECKED : BST_UNCHECKED);
}

void PrintDialog::OnReturn() {
  DisableOptions();
  CheckTopRadio(kReturn);
  if (Exists(kFilingSet)) {
    if (!Checked(kFilingSet) && !Checked(kExporter)) {
      SetCheck(kFilingSet, BST_CHECKED);
      Enable(kFilingSetOptionA, 1);
    }
  } else {
    Enable(kFilingSetOptionA, 1);
  }
}

void PrintDialog::OnFilingSet() {
  DisableOptions();
  Enable(kFilingSetOptionA, 1);
  SetCheck(kFilingSet, BST_CHECKED);
  SetCheck(kExporter, BST_UNCHECKED);
  SetCheck(kReturn, BST_CHECKED);
  for (int id : {kAllForms, kMarked, kCurrent}) SetCheck(id, BST_UNCHECKED);
}

void PrintDialog::OnExporter() {
  DisableOptions();
  SetCheck(kExporter, BST_CHECKED);
  SetCheck(kFilingSet, BST_UNCHECKED);
  SetCheck(kReturn, BST_CHECKED);
  for (int id : {kAllForms, kMarked, kCurrent}) SetCheck(id, BST_UNCHECKED);
}

void PrintDialog::OnAllForms() {
  DisableOptions();
  CheckTopRadio(kAllForms);
  Enable(kAllFormsOptionB, 1);
  Enable(kAllFormsOptionA, 1);
  SetCheck(kFilingSet, BST_UNCHECKED);
  SetCheck(kExporter, BST_UNCHECKED);
}

void PrintDialog::OnMarked() {
  DisableOptions();
  CheckTopRadio(kMarked);
  for (int id : {kMarkButton, kMarkedOptionA, kMarkedOptionB, kMarkLabel}) Enable(id, 1);
  SetCheck(kFilingSet, BST_UNCHECKED);
  SetCheck(kExporter, BST_UNCHECKED);
}

void PrintDialog::OnCurrent() {
  DisableOptions();
  CheckTopRadio(kCurrent);
  SetCheck(kFilingSet, BST_UNCHECKED);
  SetCheck(kExporter, BST_UNCHECKED);
}

int32_t PrintDialog::ReadMode() {
  int32_t mode = settings_->mode;
  if (Checked(kReturn) || Checked(kFilingSet)) mode = kPrintModeFilterA;
  if (Checked(kExporter)) mode = kPrintModeExporter;
  if (Checked(kAllForms)) mode = kPrintModeFilterB;
  if (Checked(kMarked)) mode = kPrintModeMarked;
  if (Checked(kCurrent))
    mode = settings_->currentForm != nullptr || settings_->currentRow >= 0 ? kPrintModeCurrent : kPrintModeFilterB;
  return mode;
}

void PrintDialog::OnOK() {
  settings_->mode = ReadMode();
  settings_->optionA = 0;
  settings_->optionB = 0;
  switch (settings_->mode) {
    case kPrintModeFilterA:
      settings_->optionA = Checked(kFilingSetOptionA) ? 1 : 0;
      break;
    case kPrintModeFilterB:
      settings_->optionA = Checked(kAllFormsOptionA) ? 1 : 0;
      settings_->optionB = Checked(kAllFormsOptionB) ? 1 : 0;
      break;
    case kPrintModeMarked:
      settings_->optionA = Checked(kMarkedOptionA) ? 1 : 0;
      settings_->optionB = Checked(kMarkedOptionB) ? 1 : 0;
      break;
    default:
      break;
  }
  settings_->filingCopy = GetComboSelection(kCopyKind) == 0 ? 1 : 0;
  char number[32] = "";
  ::GetDlgItemTextA(m_hWnd, kCopies, number, sizeof number);
  settings_->copies = int16_t(std::atoi(number));
  EndDialog(IDOK);
}

void PrintDialog::OnPrinterSetup() {
  CPrintDialog dialog(TRUE, PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION, this);
  dialog.m_pd.hDevMode = settings_->devMode;
  dialog.m_pd.hDevNames = settings_->devNames;
  dialog.DoModal();
  // The set-up dialog may have replaced the handles even when cancelled.
  settings_->devMode = dialog.m_pd.hDevMode;
  settings_->devNames = dialog.m_pd.hDevNames;
  ShowPrinter();
}

void PrintDialog::OnHelp() { GetShellHost().ShowHelpTopic(kHelpTopic); }

void PrintDialog::OnMarkForms() {
  if (markForms_) markForms_();
  SetFocus();
}
