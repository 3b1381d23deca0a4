#pragma once
// Win32 only. The form marking of a print: the return's forms in a
// multiple-selection list (12000), each line the form's name (with " (no
// entries)" for a form without values), the forms marked for printing
// selected. OK marks the selected forms and clears the others' marks;
// Cancel changes nothing.
#include <windows.h>

#include "ui/BaseDialog.h"

class FormDocument;

class MarkFormsDialog : public BaseDialog {
  DECLARE_DYNAMIC(MarkFormsDialog)
 public:
  enum : UINT { kTemplate = 12001, kList = 12000 };
  enum : uint16_t { kStringNoEntries = 12141 };

  MarkFormsDialog(FormDocument* ret, UINT templateId = kTemplate);
  static MarkFormsDialog* Create(FormDocument* ret, UINT templateId = kTemplate);

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;

 private:
  FormDocument* ret_;
};
