#pragma once
// Where an item of a return stands, and its attachment: to one of the form
// instances listed in 1005 (radio 1001) or to a new entry named in 1006
// (radio 1003); the owner's link to the chosen instance is made (1008) or
// removed (1009, the dialog ends with 5). OK ends with 1 in item state 0,
// 2 in state 1. Every text is a string format (11362-11392) filled with the
// names of the item, its linked counterpart and the instances. The choice,
// the chosen instance, the new-entry name and the option live in the item;
// the dialog mirrors them.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/PtrArray.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "ui/PanelDialog.h"

class FormInstance;

enum : UINT {
  kStringStatusTitle = 11362,        // %1 the item's name
  kStringStatusTitleLinked = 11363,  // %1 counted name, %2 counterpart
  kStringStatusHeading = 11364,
  kStringStatusHeadingLinked = 11365,
  kStringExisting = 11366,
  kStringExistingLinked = 11367,
  kStringExistingFirst = 11368,
  kStringNew = 11369,
  kStringNewLinked = 11370,
  kStringNewFirst = 11371,
  kStringCounts = 11372,
  kStringCountsOne = 11373,
  kStringCountsNone = 11374,
  kStringOption = 11375,
  kStringRefused = 11376,
  kStringChoiceLine = 11377,
  kStringChoiceLineIn = 11378,
  kStringPanelText = 11388,
  kStringPanelTextMode = 11390,
  kStringPanelTextFirst = 11392,
};

// The item's linked counterpart.
class StatusCounterpart {
 public:
  virtual ~StatusCounterpart() = default;
  virtual uint16_t GetKind() const = 0;
  virtual TextString GetName() const = 0;
  virtual TextString GetLabel() const = 0;
};

// The item whose status is shown.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  virtual StatusCounterpart* GetCounterpart() = 0;
  virtual TextString GetName() const = 0;
  virtual TextString GetCountedName(uint16_t panelWord) const = 0;
  virtual TextString GetLabel() const = 0;
  virtual TextString GetNewEntryName() const = 0;
  // False when the counts are not known.
  virtual bool GetCounts(uint16_t& first, int32_t& second) const = 0;
  virtual int GetState() const = 0;
  virtual int GetMode() const = 0;
  virtual bool HasChoices() const = 0;
  virtual bool TestFlag(uint32_t mask) const = 0;
  virtual void CollectChoices(PtrArray& out) = 0;
  virtual FormInstance* GetChosen() const = 0;
  virtual int Accepts(FormInstance* instance) = 0;
  virtual void Choose(FormInstance* instance) = 0;
  virtual void SetChoice(int choice) = 0;
  virtual void SetNewEntryName(const char* name) = 0;
  virtual int GetOption() const = 0;
  virtual void SetOption(int on) = 0;
};

// The object whose link the dialog changes.
class StatusOwner {
 public:
  virtual ~StatusOwner() = default;
  virtual bool FirstTest() const = 0;
  virtual bool SecondTest() const = 0;
  virtual void Link(FormInstance* instance) = 0;
};

class ItemStatusDialog : public PanelDialog {
  DECLARE_DYNAMIC(ItemStatusDialog)
 public:
  // templateId and panel: the dialog's and its panel's templates.
  ItemStatusDialog(StatusOwner* owner, StatusItem* item, UINT templateId, uint16_t panel);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void RefreshActions() override;

  void BuildTitleTexts(CString& title, CString& heading);
  CString BuildExistingText();
  CString BuildNewText();
  CString BuildCountText();
  CString BuildOptionText();
  static CString BuildChoiceLine(FormInstance* instance);
  void FillChoices();
  void UpdateButtons();
  void SendPanelText(const char* text);

  afx_msg void OnExistingChoice();
  afx_msg void OnNewChoice();
  afx_msg void OnChoiceSelected();
  afx_msg void OnNewNameChanged();
  afx_msg void OnOptionToggled();
  afx_msg void OnLink();
  afx_msg void OnUnlink();
  DECLARE_MESSAGE_MAP()

 private:
  uint16_t PanelWord() const;
  void SelectChosen();
  void SetFocusWindow(HWND window);

  StatusOwner* owner_;
  StatusItem* item_;
  int32_t chosenIndex_ = -1;
  bool filling_ = false;
};
