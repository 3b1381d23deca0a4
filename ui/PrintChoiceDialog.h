#pragma once
// Win32 only. The smaller print dialog: two choices (radios 1011 and 1012,
// the choice 0 or 1), the printer line (control 1014, from the format that
// control 1015 holds: device name and port) and a set-up button that opens
// the system's printer set-up on the pair of handles the dialog edits.
#include <windows.h>

#include <cstdint>

#include "ui/BaseDialog.h"

class PrintChoiceDialog : public BaseDialog {
  DECLARE_DYNAMIC(PrintChoiceDialog)
 public:
  enum : UINT {
    kTemplate = 11102,
    kFirstChoice = 1011,
    kSecondChoice = 1012,
    kPrinterLine = 1014,
    kPrinterFormat = 1015,
    kSetupButton = 1016,
  };
  // setup: the DEVMODE and DEVNAMES handles, in this order (not owned).
  PrintChoiceDialog(uint16_t templateId, HGLOBAL* setup);

  BOOL OnInitDialog() override;
  int32_t GetChoice() const { return choice_; }

  // The printer line: the format of formatId applied to the DEVNAMES block's
  // device name and port (empty without a block that can be locked).
  static void ShowPrinter(CWnd* dialog, HGLOBAL devNames, int formatId, int targetId);

 protected:
  afx_msg void OnFirstChoice();
  afx_msg void OnSecondChoice();
  afx_msg void OnPrinterSetup();
  DECLARE_MESSAGE_MAP()

 private:
  HGLOBAL* setup_;
  int32_t choice_ = 0;
};
