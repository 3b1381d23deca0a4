#pragma once
// The choice of form libraries (templates 23600 and 23601): list 1000 with
// one row per library (its descriptor text 6; the row's data the library),
// label 1002, OK, Cancel and Help (IDHELP). What it lists and what it
// answers come from a handler the caller keeps for the run; IDOK means the
// handler stored a choice. A double click on a row is OK.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "ui/BaseDialog.h"

class ChoiceDialog;
class FormCatalog;

enum : UINT {
  kTemplateChoice = 23600,
  kTemplateNamedChoice = 23601,
  kStringAllKinds12 = 23665,  // first rows by the kind mask
  kStringAllKinds124 = 23666,
  kStringAllKinds14 = 23667,
  kStringAllKinds2 = 23668,
  kStringAllKinds24 = 23669,
  kStringAllKinds4 = 23670,
  kStringDocumentChoiceTitle = 23659,
  kStringDocumentChoiceOk = 23660,
  kStringDocumentChoiceLabel = 23661,
};

class ChoiceDialogHandler : public RootObject {
 public:
  explicit ChoiceDialogHandler(TextString* outputName = nullptr) : outputName_(outputName) {}
  // Fills the dialog; the answer is OnInitDialog's.
  virtual int Init(ChoiceDialog* dialog) = 0;
  // Stores the choice: non-zero when there is one.
  virtual int Accept(ChoiceDialog* dialog) = 0;
  virtual void ShowHelp() {}
  virtual int OnSelect(ChoiceDialog* dialog);

 protected:
  // The list's row data (a library), or null; -1 row: none selected.
  static FormCatalog* RowLibrary(ChoiceDialog* dialog, int row);
  static int AddLibraryRow(ChoiceDialog* dialog, FormCatalog* library);
  TextString* outputName_;
};

class ChoiceDialog : public BaseDialog {
  DECLARE_DYNAMIC(ChoiceDialog)
 public:
  ChoiceDialog(ChoiceDialogHandler* handler, UINT templateId = kTemplateChoice);

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnHelp();
  afx_msg void OnListActivate();
  afx_msg void OnListSelect();
  DECLARE_MESSAGE_MAP()

 private:
  ChoiceDialogHandler* handler_;
};

// Another library for the active return: every library of the array but
// the current one (and those without a name); the choice's name goes to the
// output name.
class NamedChoiceHandler : public ChoiceDialogHandler {
 public:
  NamedChoiceHandler(TextString* outputName, const TextString& currentName, const std::vector<FormCatalog*>* sets);
  int Init(ChoiceDialog* dialog) override;
  int Accept(ChoiceDialog* dialog) override;
  void ShowHelp() override;

 private:
  TextString currentName_;
  const std::vector<FormCatalog*>* sets_;
};

// A return stored in the document file, by its library: one row per
// return whose library is loaded and lacks flag 0x10000, none selected; OK
// (titled by string 23660) is enabled once a row is selected. The choice's
// name goes to the output name.
class DocumentChoiceHandler : public ChoiceDialogHandler {
 public:
  enum : uint32_t { kHiddenLibraryFlag = 0x10000 };
  // The libraries of the file's returns in file order, null for one that is
  // not loaded; a status lists nothing.
  using ReadReturns = std::function<StatusCode(std::vector<FormCatalog*>& out)>;
  DocumentChoiceHandler(ReadReturns read, TextString* outputName);
  int Init(ChoiceDialog* dialog) override;
  int Accept(ChoiceDialog* dialog) override;
  void ShowHelp() override;
  int OnSelect(ChoiceDialog* dialog) override;

 private:
  ReadReturns read_;
};

// One or all of the libraries of the file's returns of the kinds in the
// mask (bits 1, 2, 4). With two or more kinds a first row (data null)
// stands for all listed libraries. The chosen sets are read as the
// preselection (one item) and written as the result; the chosen text is the
// row's text.
class ReturnChoiceHandler : public ChoiceDialogHandler {
 public:
  // Adds the libraries of the document file's returns of the mask's kinds.
  using Collect = std::function<StatusCode(std::vector<FormCatalog*>& out, uint32_t mask)>;
  ReturnChoiceHandler(Collect collect, uint32_t unused, ItemArray* chosenSets, TextString* chosenText,
                      uint16_t kindMask, uint32_t titleId, uint32_t labelId);
  int Init(ChoiceDialog* dialog) override;
  int Accept(ChoiceDialog* dialog) override;
  void ShowHelp() override;
  // The first row's string for the mask; 0 for none.
  static UINT FirstRowString(uint16_t kindMask);

 private:
  Collect collect_;
  ItemArray* chosenSets_;
  TextString* chosenText_;
  uint16_t kindMask_;
  uint32_t titleId_;
  uint32_t labelId_;
};

// A return choice that carries one more value for its caller (made with the
// chosen text, the kind mask, the title and label ids, the value and the
// chosen sets). Rows are listed as ReturnChoiceHandler lists them; OK is
// enabled again whenever a row is selected.
class ValueChoiceHandler : public ReturnChoiceHandler {
 public:
  ValueChoiceHandler(Collect collect, TextString* chosenText, uint16_t kindMask, uint32_t titleId, uint32_t labelId,
                     uint32_t value, ItemArray* chosenSets);
  uint32_t GetValue() const { return value_; }
  int OnSelect(ChoiceDialog* dialog) override;

 private:
  uint32_t value_;
};
