#include "app/ReturnTypeDialog.h"

#include <algorithm>
#include <cstring>

#include "app/MainApp.h"
#include "app/ShellIds.h"
#include "document/DocumentSet.h"
#include "document/FormShape.h"
#include "framework/Controls.h"

namespace {

TextString Descriptor(FormCatalog* library) {
  TextString text;
  library->DescriptorText(3, text);
  return text;
}

int CompareTexts(FormCatalog* a, FormCatalog* b) {
  const int c = strcmp(Descriptor(a).Text(), Descriptor(b).Text());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool Has(FormCatalog* library, uint32_t flag) { return (library->LibraryFlags() & flag) != 0; }

ResourceCatalog* ApplicationCatalog() {
  MainApp* app = MainApp::Instance();
  DocumentSet* set = app != nullptr ? app->Environment().GetDocumentSet() : nullptr;
  return set != nullptr ? set->GetResourceRoot() : nullptr;
}

}  // namespace

int CompareReturnTypes(FormCatalog* a, FormCatalog* b) {
  if (Has(a, kLibraryMain)) return Has(b, kLibraryMain) ? CompareTexts(a, b) : -1;
  if (Has(a, kLibrarySecondary)) {
    if (Has(b, kLibraryMain)) return 1;
    if (Has(b, kLibraryTertiary)) return -1;
    return CompareTexts(a, b);
  }
  return Has(b, kLibraryTertiary) ? CompareTexts(a, b) : 1;
}

BEGIN_MESSAGE_MAP(ReturnTypeDialog, BaseDialog)
  ON_LBN_DBLCLK(IDC_RETURN_TYPE_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

ReturnTypeDialog::ReturnTypeDialog(ReturnTypeChoice* choice, ResourceCatalog* catalog, CWnd* parent)
    : BaseDialog(IDD_RETURN_TYPE, parent), choice_(choice), catalog_(catalog) {}

BOOL ReturnTypeDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_RETURN_TYPE_LIST);
  if (list == nullptr) return TRUE;
  ResourceCatalog* catalog = catalog_ != nullptr ? catalog_ : ApplicationCatalog();
  // Only main libraries are listed, among which the order is by text.
  std::vector<FormCatalog*> sorted;
  if (catalog != nullptr) {
    for (uint16_t i = 0; i < catalog->LibraryCount(); ++i) {
      FormCatalog* library = catalog->LibraryAt(i);
      if (library != nullptr && Has(library, kLibraryMain) && !Has(library, kLibraryHidden)) sorted.push_back(library);
    }
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](FormCatalog* a, FormCatalog* b) { return CompareReturnTypes(a, b) < 0; });
  int selected = -1;
  for (FormCatalog* library : sorted) {
    const int index = int(::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Descriptor(library).Text())));
    if (index < 0) continue;
    ::SendMessageA(list, LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(library));
    listed_.insert(listed_.begin() + std::min<size_t>(size_t(index), listed_.size()), library);
    if (choice_ != nullptr && library == choice_->current) selected = index;
  }
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(selected >= 0 ? selected : 0), 0);
  if (::SendMessageA(list, LB_GETCOUNT, 0, 0) == 1) {
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    OnOK();
  }
  return TRUE;
}

void ReturnTypeDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, IDC_RETURN_TYPE_LIST);
  if (list != nullptr && choice_ != nullptr) {
    const LRESULT index = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR) {
      auto* library = reinterpret_cast<FormCatalog*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(index), 0));
      if (library != nullptr && reinterpret_cast<LRESULT>(library) != LB_ERR) choice_->chosen = library;
    }
  }
  CDialog::OnOK();
}

void ReturnTypeDialog::OnListDoubleClick() { OnOK(); }

FormCatalog* RunReturnTypeDialog(ReturnTypeChoice* choice, FormCatalog* current, uint16_t titleId,
                                 ResourceCatalog* catalog) {
  if (choice == nullptr) return nullptr;
  choice->current = current;
  ReturnTypeDialog dialog(choice, catalog);
  if (titleId != 0) {
    CString title;
    title.LoadString(titleId);
    dialog.SetTitle(title);
  }
  return dialog.DoModal() == IDOK ? choice->chosen : nullptr;
}
