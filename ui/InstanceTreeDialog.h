#pragma once
// The question that shows the instance with its related instances (those
// below it, in depth-first order) in a tree (control 1004) whose items the
// user marks: button 1006 gives the selected item mark 1, 1005 mark 2, and
// the button of the selected item's present mark is the disabled one. A
// double click on an item shows its instance. Template 12214, or 12215 with
// an extra text in control 1001; control 1007 is hidden. With the flag
// kNoYes the Yes button (6) is disabled: the caller's operation cannot be
// carried out as asked, and the user can only answer No.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "kit/TreeControl.h"
#include "ui/InstanceQuestionDialog.h"

class InstanceTreeDialog : public BaseDialog {
  DECLARE_DYNAMIC(InstanceTreeDialog)
 public:
  enum : uint32_t { kNoYes = 1 };
  enum : uint16_t { kTreeConstant = 0x0101 };

  explicit InstanceTreeDialog(InstanceQuestionSite* command, uint32_t flags = 0);
  InstanceTreeDialog(InstanceQuestionSite* command, const TextString& text, uint32_t flags = 0);

  // 0; without the tree nothing else is set up.
  BOOL OnInitDialog() override;
  void FillTree();
  // The number of ancestors of the instance.
  static uint16_t GetDepth(const FormInstance* instance);
  TreeControl& GetTree() { return tree_; }

  afx_msg void OnYes();
  afx_msg void OnNo();
  afx_msg void OnMarkFirst();
  afx_msg void OnMarkSecond();
  afx_msg void OnOpenSelected(NMHDR* record, LRESULT* result);
  afx_msg void OnSelectionChanged(NMHDR* record, LRESULT* result);
  afx_msg void OnItemMarkChanged(NMHDR* record, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Mark(int mark);
  void AddChildren(const FormInstance* instance, HTREEITEM item);

  InstanceQuestionSite* command_;
  ResourceString text_;
  uint32_t flags_;
  TreeControl tree_;
};
