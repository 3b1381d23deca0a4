#pragma once
// A pick of one item from a list (template 12205): every item of the source
// is a line of list 1000 with its name; the selected item's description is
// shown in static 1002. A template may hold further lists with the
// following ids (1001, ...); a selection in one clears the others. OK, or a
// double click on a line, ends the dialog with IDOK and the chosen item in
// the caller's pointer; OK without a selected item ends it as cancelled.
// A title set (BaseDialog::SetTitle) replaces the template's caption. A
// list scrolls sideways when a line is wider than it.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "ui/BaseDialog.h"

class IteratorBase;

// An item the dialog lists.
class PickItem {
 public:
  virtual ~PickItem() = default;
  virtual const char* GetPickName() const = 0;
  virtual const char* GetPickDescription() const = 0;
};

enum : UINT { kTemplateItemPick = 12205 };

class ItemPickDialog : public BaseDialog {
  DECLARE_DYNAMIC(ItemPickDialog)
 public:
  // The source walks PickItem pointers (First, Next); neither it nor the
  // items are owned. The value is kept for the caller.
  ItemPickDialog(IteratorBase* items, PickItem** chosen, UINT templateId = kTemplateItemPick, uint32_t value = 0);

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSelectionChange(int listId);
  uint32_t GetValue() const { return value_; }

 private:
  IteratorBase* items_;
  PickItem** chosen_;
  uint32_t value_;
};
