#pragma once
// The choice of the kind of return (form library) for a new document: the
// libraries of the document set's catalogue that are main libraries (flag
// 0x10000) and not hidden (flag 0x800), in list box 1000 of dialog 10001,
// main libraries first and each group by its descriptor text. With one
// choice only the dialog takes it at once.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/BaseDialog.h"

class FormCatalog;
class ResourceCatalog;

enum : uint32_t {
  kLibraryMain = 0x10000,
  kLibrarySecondary = 0x20000,
  kLibraryTertiary = 0x40000,
  kLibraryHidden = 0x800,
};

struct ReturnTypeChoice {
  FormCatalog* current = nullptr;   // selected first
  FormCatalog* chosen = nullptr;    // set by OK
};

class ReturnTypeDialog : public BaseDialog {
 public:
  // catalog null: the application's document set's.
  ReturnTypeDialog(ReturnTypeChoice* choice, ResourceCatalog* catalog = nullptr, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnListDoubleClick();
  DECLARE_MESSAGE_MAP()

  // The listed libraries in list order (after OnInitDialog).
  const std::vector<FormCatalog*>& Listed() const { return listed_; }

 private:
  ReturnTypeChoice* choice_;
  ResourceCatalog* catalog_;
  std::vector<FormCatalog*> listed_;
};

// -1, 0 or 1: the list's order.
int CompareReturnTypes(FormCatalog* a, FormCatalog* b);
// The chosen library, or null (cancelled, or nothing chosen). titleId 0
// keeps the template's title.
FormCatalog* RunReturnTypeDialog(ReturnTypeChoice* choice, FormCatalog* current, uint16_t titleId,
                                 ResourceCatalog* catalog = nullptr);
