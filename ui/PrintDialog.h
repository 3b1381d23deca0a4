#pragma once
// Win32 only. The print dialog of a return's print command: what to print
// (the print mode), the options of each mode, the printer, filing or client
// copy and the number of copies. It edits the command's PrintSettings: the
// mode may change on entry, the printer handles when the set-up dialog
// closes, everything else only on OK.
//
// Templates: 12003 the print command without the exporter, 12004 with it;
// 12005 and 12006 the same for other commands.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "render/PrintSettings.h"
#include "ui/BaseDialog.h"

class FormCatalog;

class PrintDialog : public BaseDialog {
  DECLARE_DYNAMIC(PrintDialog)
 public:
  enum : UINT {
    kTemplatePrintCommand = 12003,
    kTemplatePrintCommandExporter = 12004,
    kTemplateOther = 12005,
    kTemplateOtherExporter = 12006,
  };
  enum : int {
    kReturn = 12003,      // radio: the return (modes 0 and 2)
    kFilingSet = 12004,   // radio: mode 0
    kExporter = 12005,    // radio: mode 2
    kAllForms = 12006,    // radio: mode 4
    kMarked = 12007,      // radio: mode 5
    kCurrent = 12008,     // radio: mode 6; its text is a format for the form's title
    kPrinterFormat = 12009,
    kPrinterLine = 12010,
    kCopyKind = 12011,    // combo: filing copy, client copy
    kCopyKindFirst = 12012,
    kCopyKindSecond = 12013,
    kCopies = 12014,
    kFilingSetOptionA = 12015,
    kAllFormsOptionA = 12016,
    kAllFormsOptionB = 12017,
    kMarkedOptionA = 12018,
    kMarkedOptionB = 12019,
    kMarkButton = 12002,  // with 12020, enabled only for mode 5
    kMarkLabel = 12020,
    kSetupButton = 12021,
    kHelpButton = 12022,
  };
  enum : uint32_t { kHelpTopic = 8661 };
  enum : uint16_t { kStringNoCurrentForm = 12119 };

  // The template for a return's library (null: none), whether the command
  // is the return's print command, and whether the exporter accepts the
  // library's forms (none is loaded yet: 0).
  static UINT ChooseTemplate(FormCatalog* library, bool isPrintCommand, int exporterAccepts = 0);

  PrintDialog(UINT templateId, PrintSettings* settings);

  BOOL OnInitDialog() override;
  // The mode the radios give.
  int32_t ReadMode();
  // Runs when the marking button is pressed (the command's form marking).
  void SetMarkForms(std::function<void()> run) { markForms_ = std::move(run); }

 protected:
  void OnOK() override;
  void ShowPrinter();
  void DisableOptions();
  // The radios are plain ones: a click checks its radio and unchecks the
  // others of the top level (the return, all forms, marked, current).
  void CheckTopRadio(int id);
  void Enable(int id, int enable);
  bool Checked(int id) const { return GetCheck(id) == BST_CHECKED; }
  bool Exists(int id) const { return ::GetDlgItem(m_hWnd, id) != nullptr; }
  void PostClick(int id);

  afx_msg void OnReturn();
  afx_msg void OnFilingSet();
  afx_msg void OnExporter();
  afx_msg void OnAllForms();
  afx_msg void OnMarked();
  afx_msg void OnCurrent();
  afx_msg void OnPrinterSetup();
  afx_msg void OnHelp();
  afx_msg void OnMarkForms();
  DECLARE_MESSAGE_MAP()

  PrintSettings* settings_;
  std::function<void()> markForms_;
};
