#pragma once
// A pick of one field of the form a view shows, in the view's own field
// order (template 12208): list 1003 has one line per field, its text, a tab
// and "field:sub-position", the part after the tab kept out of sight by a
// far tab stop. The view's current field is preselected. OK (or a double
// click) leaves the chosen position in the dialog.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "kit/ListControl.h"
#include "ui/BaseDialog.h"

class FormBoundWindow;

enum : UINT { kTemplateFieldList = 12208 };

class FieldListDialog : public BaseDialog {
  DECLARE_DYNAMIC(FieldListDialog)
 public:
  FieldListDialog(FormBoundWindow* view, UINT templateId = kTemplateFieldList);
  ~FieldListDialog() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void Accept();

  // 501 without an instance; a position step's failure; 3 when a line is refused.
  StatusCode FillList(CListBox& list);
  void SelectCurrent(CListBox& list);
  // 1 and the position of the line; 0 when the line cannot be read.
  static int ParseLine(int16_t& field, int16_t& sub, int index, CListBox& list);
  // The same of a line's text: the position follows the line's last tab.
  static int ParseLineText(int16_t& field, int16_t& sub, const char* line);

  int16_t GetField() const { return field_; }
  int16_t GetSub() const { return sub_; }
  DECLARE_MESSAGE_MAP()

 private:
  int16_t field_ = 0;
  int16_t sub_ = 0;
  FormBoundWindow* view_;
  ListControl* list_;
};
