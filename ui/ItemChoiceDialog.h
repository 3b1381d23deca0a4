#pragma once
// Win32 only. The dialog in which the user ticks the report entries to walk
// and print: check boxes 1000-1009 (one per entry, so at most ten), OK while
// at least one box is ticked, and the placeholder 1010 replaced by a caption
// window that shows the placeholder's text. OK stores the ticked entries as
// the new choice.
#include <windows.h>

#include <cstdint>

#include "ui/BaseDialog.h"

class ControlWindow;

// The entries the dialog offers and the choice it changes.
class ItemChoiceList {
 public:
  virtual ~ItemChoiceList() = default;
  virtual uint16_t GetEntryCount() const = 0;
  // The entry's text; null when there is no entry n.
  virtual const char* GetEntryText(uint16_t n) const = 0;
  virtual int IsEntryChosen(uint16_t n) const = 0;
  virtual int HasChosenEntry() const = 0;
  // The choice becomes exactly the entries of the mask (bit n: entry n).
  virtual void SetChosenEntries(uint32_t mask) = 0;
};

class ItemChoiceDialog : public BaseDialog {
  DECLARE_DYNAMIC(ItemChoiceDialog)
 public:
  enum : UINT { kTemplate = 11100, kFirstBox = 1000, kLastBox = 1009, kPlaceholder = 1010 };

  ItemChoiceDialog(ItemChoiceList* list, UINT templateId = kTemplate, CWnd* parent = nullptr);
  ~ItemChoiceDialog() override;

  BOOL OnInitDialog() override;
  // The caption window over the placeholder's rectangle (null before
  // initialisation).
  ControlWindow* GetCaption() const { return caption_; }

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void FillBoxes();
  void UpdateOk();

  ItemChoiceList* list_;
  ControlWindow* caption_ = nullptr;
};
