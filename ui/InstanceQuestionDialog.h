#pragma once
// The questions asked before a command works on a form instance.
// InstanceQuestionDialog: a Yes/No question naming the instance (template
// 12212, or 12213 with an extra text in control 1001). The question is
// string 12309 with the instance's display name; No (7) holds the focus, so
// Enter answers No. Only IDYES (6) lets the command go on.
//
// Win32 only.
#include <windows.h>

#include "foundation/Status.h"
#include "render/ResourceString.h"
#include "ui/BaseDialog.h"

class FormInstance;

// What the question dialogs need of the command that asks: the instance
// asked about (null: none) and the document's showing of an instance.
class InstanceQuestionSite {
 public:
  virtual ~InstanceQuestionSite() = default;
  virtual FormInstance* GetQuestionInstance() const = 0;
  virtual StatusCode ShowQuestionInstance(FormInstance* instance) = 0;
};

enum : UINT {
  kTemplateInstanceQuestion = 12212,
  kTemplateInstanceQuestionText = 12213,
  kTemplateInstanceTree = 12214,
  kTemplateInstanceTreeText = 12215,
  kStringNoOperationCaption = 12307,  // caption of the refusal
  kStringNoOperation = 12308,         // the operation may not be carried out
  kStringInstanceQuestion = 12309,    // %s the instance's display name
};

class InstanceQuestionDialog : public BaseDialog {
  DECLARE_DYNAMIC(InstanceQuestionDialog)
 public:
  explicit InstanceQuestionDialog(InstanceQuestionSite* command);
  InstanceQuestionDialog(InstanceQuestionSite* command, const TextString& text);

  // The question's text, the extra text, the focus on No; 0.
  BOOL OnInitDialog() override;
  const ResourceString& GetExtraText() const { return text_; }

  afx_msg void OnYes();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()

 private:
  InstanceQuestionSite* command_;
  ResourceString text_;
};

// The question's text: string 12309 (a format with one %s) with the name,
// bounded to the buffer; the name itself when the string is missing.
CString FormatInstanceQuestion(const char* format, const char* name);
