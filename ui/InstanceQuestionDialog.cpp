/*
 * Asks a Yes/No question about the instance that the command site supplies and returns the pressed
 * button's ID as the dialog result. The constructor chosen decides the template, with or without
 * an extra text; OnInitDialog fills the controls and FormatInstanceQuestion builds the sentence.
 */
#include "ui/InstanceQuestionDialog.h"

#include <cstdio>

#include "document/FormInstance.h"

IMPLEMENT_DYNAMIC(InstanceQuestionDialog, BaseDialog)

BEGIN_MESSAGE_MAP(InstanceQuestionDialog, BaseDialog)
  ON_BN_CLICKED(IDYES, OnYes)
  ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

CString FormatInstanceQuestion(const char* format, const char* name) {
  if (format == nullptr || *format == '\0') return CString(name);
  // The format is the program's own string, with one %s; the name is bounded.
  char text[512];
  std::snprintf(text, sizeof text, format, name);
  return CString(text);
}

InstanceQuestionDialog::InstanceQuestionDialog(InstanceQuestionSite* command)
    : BaseDialog(kTemplateInstanceQuestion, nullptr), command_(command) {}

InstanceQuestionDialog::InstanceQuestionDialog(InstanceQuestionSite* command, const TextString& text)
    : BaseDialog(kTemplateInstanceQuestionText, nullptr), command_(command), text_(text) {}

BOOL InstanceQuestionDialog::OnInitDialog() {
  FormInstance* instance = command_ != nullptr ? command_->GetQuestionInstance() : nullptr;
  ResourceString name;
  // Without an instance, or when its name cannot be had, control 1002 keeps the text the template
  // gave it.
  if (instance != nullptr && instance->GetDisplayName(name, 0) == kStatusOk && name.ReplaceFixedA() == kStatusOk) {
    ResourceString format(kStringInstanceQuestion);
    SetDlgItemText(1002, FormatInstanceQuestion(format.Text(), name.Text()));
  }
  if (text_.Length() != 0) SetDlgItemText(1001, text_.Text());
  if (CWnd* no = GetDlgItem(IDNO)) {
    SetDefID(IDNO);
    GotoDlgCtrl(no);
  }
  // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the first
  // control.
  return FALSE;
}

void InstanceQuestionDialog::OnYes() { EndDialog(IDYES); }

void InstanceQuestionDialog::OnNo() { EndDialog(IDNO); }
