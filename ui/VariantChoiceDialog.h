#pragma once
// The pick of one variant of a catalog topic (template 11204): list 11222
// with the variants' names; the dialog's caption is a format (one %s) for
// the topic's name. OK (or a double click) takes the chosen variant's text;
// without a selection, or when the variant is gone, the dialog stays.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "ui/BaseDialog.h"

// A topic with variants: its name, their count, each one's name and text.
class VariantTopic {
 public:
  virtual ~VariantTopic() = default;
  virtual const char* GetTopicName() const = 0;
  virtual uint16_t GetVariantCount() const = 0;
  // False when the topic has no variant of the index.
  virtual bool GetVariant(uint16_t index, const char** name, const char** value) const = 0;
};

enum : UINT { kTemplateVariantChoice = 11204, kVariantList = 11222 };

class VariantChoiceDialog : public BaseDialog {
  DECLARE_DYNAMIC(VariantChoiceDialog)
 public:
  VariantChoiceDialog(VariantTopic* topic, CWnd* parent, UINT templateId = kTemplateVariantChoice);

  // 10250 without the list; 3 when a line was refused.
  virtual StatusCode FillList();
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void Accept();
  const TextString& GetChosenText() const { return chosen_; }
  // The caption: the format with the topic's name, at most 250 characters.
  static CString FormatCaption(const char* format, const char* name);
  DECLARE_MESSAGE_MAP()

 private:
  VariantTopic* topic_;
  TextString chosen_;
};
