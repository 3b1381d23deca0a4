/*
 * Runs a dialog with one list box, whose rows and result come from a ChoiceDialogHandler. The
 * dialog forwards its messages: OnInitDialog to Init, a selection change to OnSelect, OK or a
 * double click to Accept. A handler's Init fills the list through AddLibraryRow, which hangs the
 * library pointer on the row, and Accept gets that pointer back through RowLibrary. The list box
 * is thus the sole store of what was listed, and Accept has to run while the window still exists.
 * Results go to objects the caller passed to the handler's constructor.
 */
#include "ui/ChoiceDialog.h"

#include <cstring>
#include <utility>

#include "document/FormShape.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"

IMPLEMENT_DYNAMIC(ChoiceDialog, BaseDialog)

BEGIN_MESSAGE_MAP(ChoiceDialog, BaseDialog)
  ON_BN_CLICKED(IDHELP, OnHelp)
  ON_LBN_DBLCLK(1000, OnListActivate)
  ON_LBN_SELCHANGE(1000, OnListSelect)
END_MESSAGE_MAP()

namespace {

enum : uint32_t { kHelpNamed = 8607, kHelpReturns = 8637, kHelpDocument = 8657 };

HWND List(ChoiceDialog* dialog) { return ::GetDlgItem(dialog->m_hWnd, 1000); }

}  // namespace

// The default takes no notice of a selection change; ChoiceDialog drops the returned value.
int ChoiceDialogHandler::OnSelect(ChoiceDialog*) { return 1; }

// A null result has several causes: no list, no selection, a bad row, or a row whose data is null,
// like the first row ReturnChoiceHandler adds. A caller that must tell these apart has to check
// the row number first.
FormCatalog* ChoiceDialogHandler::RowLibrary(ChoiceDialog* dialog, int row) {
  HWND list = List(dialog);
  // LB_GETCURSEL answers -1 when nothing is selected, and callers pass that on unchecked, so
  // negative rows end here.
  if (list == nullptr || row < 0) return nullptr;
  LRESULT data = ::SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<FormCatalog*>(data);
}

// Gives the index of the new row, or a negative number when there is no list, no library or no
// space. The row holds the bare pointer, so the library has to stay alive as long as the dialog
// can be accepted.
int ChoiceDialogHandler::AddLibraryRow(ChoiceDialog* dialog, FormCatalog* library) {
  HWND list = List(dialog);
  if (list == nullptr || library == nullptr) return -1;
  TextString text;
  // A row must have something to show, so the library name stands in when the descriptor text
  // can't be had or is empty.
  if (library->DescriptorText(6, text) != kStatusOk || text.Length() == 0) text.AssignText(library->LibraryName().Text());
  LRESULT row = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.Text()));
  // The index LB_ADDSTRING returned is used, not the last row, because a sorted list box may put
  // the string anywhere.
  if (row >= 0) ::SendMessageA(list, LB_SETITEMDATA, WPARAM(row), reinterpret_cast<LPARAM>(library));
  return int(row);
}

// The handler is kept by pointer and not deleted by this class, so it has to outlive the dialog's
// run.
ChoiceDialog::ChoiceDialog(ChoiceDialogHandler* handler, UINT templateId)
    : BaseDialog(templateId, nullptr), handler_(handler) {}

BOOL ChoiceDialog::OnInitDialog() { return handler_ != nullptr ? handler_->Init(this) : TRUE; }

// IDOK is the caller's sign that a choice was stored, so it is given only after Accept answers
// non-zero. Without a handler, or with nothing chosen, the dialog goes through Close instead.
void ChoiceDialog::OnOK() {
  if (handler_ != nullptr && handler_->Accept(this) != 0) {
    EndDialog(IDOK);
  } else {
    Close();
  }
}

void ChoiceDialog::OnHelp() {
  if (handler_ != nullptr) handler_->ShowHelp();
}

void ChoiceDialog::OnListActivate() { OnOK(); }

void ChoiceDialog::OnListSelect() {
  if (handler_ != nullptr) handler_->OnSelect(this);
}

// The vector is kept by pointer and read in Init, so it has to live until the dialog has opened. A
// null vector gives an empty list.
NamedChoiceHandler::NamedChoiceHandler(TextString* outputName, const TextString& currentName,
                                       const std::vector<FormCatalog*>* sets)
    : ChoiceDialogHandler(outputName), sets_(sets) {
  currentName_.AssignText(currentName.Text());
}

int NamedChoiceHandler::Init(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  if (list == nullptr) return 1;
  dialog->Place(0, 0);
  if (sets_ != nullptr) {
    for (FormCatalog* set : *sets_) {
      if (set == nullptr) continue;
      const TextString& name = set->LibraryName();
      // The name is all that Accept hands back, so a set without one could not be reported. The
      // comparison with the current name is case-sensitive.
      if (name.Length() == 0 || std::strcmp(name.Text(), currentName_.Text()) == 0) continue;
      AddLibraryRow(dialog, set);
    }
  }
  // The test also covers LB_ERR, which is -1. With an empty list OK is disabled; otherwise the
  // first row is selected, so that OK has a choice from the start.
  if (::SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0) {
    dialog->EnableControl(IDOK, 0);
  } else {
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  }
  return 1;
}

// With no row selected RowLibrary gets -1 and gives null; the answer is then 0 and the output name
// is left as it was.
int NamedChoiceHandler::Accept(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  if (list == nullptr) return 0;
  FormCatalog* chosen = RowLibrary(dialog, int(::SendMessageA(list, LB_GETCURSEL, 0, 0)));
  if (chosen == nullptr) return 0;
  if (outputName_ != nullptr) outputName_->AssignText(chosen->LibraryName().Text());
  return 1;
}

void NamedChoiceHandler::ShowHelp() { GetShellHost().ShowHelpTopic(kHelpNamed); }

DocumentChoiceHandler::DocumentChoiceHandler(ReadReturns read, TextString* outputName)
    : ChoiceDialogHandler(outputName), read_(std::move(read)) {}

// The answer becomes WM_INITDIALOG's: 0 keeps the focus this method has set, non-zero lets Windows
// give it to the default control.
int DocumentChoiceHandler::Init(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  if (list == nullptr) return 1;
  std::vector<FormCatalog*> libraries;
  // The libraries are read before any control is touched, so a failed read leaves the title, the
  // texts and the OK button as the template has them.
  if (!read_ || read_(libraries) != kStatusOk) return 1;
  int answer = 1;
  dialog->SetWindowText(ResourceString(uint16_t(kStringDocumentChoiceTitle)).Text());
  dialog->Place(0, 0);
  dialog->SetDlgItemText(IDOK, ResourceString(uint16_t(kStringDocumentChoiceOk)).Text());
  // No row is selected at the start, so OK waits for OnSelect to enable it.
  dialog->EnableControl(IDOK, 0);
  if (HWND cancel = ::GetDlgItem(dialog->m_hWnd, IDCANCEL)) {
    ::SetFocus(cancel);
    // The answer is 0 only if Cancel really took the focus; otherwise Windows is left to place it.
    if (::GetFocus() == cancel) answer = 0;
  }
  if (dialog->GetDlgItem(1002) != nullptr)
    dialog->SetDlgItemText(1002, ResourceString(uint16_t(kStringDocumentChoiceLabel)).Text());
  for (FormCatalog* library : libraries)
    if (library != nullptr && (library->LibraryFlags() & kHiddenLibraryFlag) == 0) AddLibraryRow(dialog, library);
  return answer;
}

int DocumentChoiceHandler::Accept(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  if (list == nullptr) return 0;
  FormCatalog* chosen = RowLibrary(dialog, int(::SendMessageA(list, LB_GETCURSEL, 0, 0)));
  if (chosen == nullptr) return 0;
  if (outputName_ != nullptr) outputName_->AssignText(chosen->LibraryName().Text());
  return 1;
}

void DocumentChoiceHandler::ShowHelp() { GetShellHost().ShowHelpTopic(kHelpDocument); }

int DocumentChoiceHandler::OnSelect(ChoiceDialog* dialog) {
  dialog->EnableControl(IDOK, 1);
  return 1;
}

// The second argument is ignored. The base gets no output name, so outputName_ stays null here and
// results leave through chosenSets_ and chosenText_, either of which may be null.
ReturnChoiceHandler::ReturnChoiceHandler(Collect collect, uint32_t, ItemArray* chosenSets, TextString* chosenText,
                                         uint16_t kindMask, uint32_t titleId, uint32_t labelId)
    : collect_(std::move(collect)),
      chosenSets_(chosenSets),
      chosenText_(chosenText),
      kindMask_(kindMask),
      titleId_(titleId),
      labelId_(labelId) {}

// Only the low three bits count: a mask of 6 (2 and 4) gives kStringAllKinds24. The single kinds 2
// and 4 have a string as well, while 0 and 1 give 0, and Init then adds no first row.
UINT ReturnChoiceHandler::FirstRowString(uint16_t kindMask) {
  switch (kindMask & 7) {
    case 3: return kStringAllKinds12;
    case 7: return kStringAllKinds124;
    case 5: return kStringAllKinds14;
    case 2: return kStringAllKinds2;
    case 6: return kStringAllKinds24;
    case 4: return kStringAllKinds4;
    default: return 0;
  }
}

int ReturnChoiceHandler::Init(ChoiceDialog* dialog) {
  // An id of 0, or a string that comes out empty, leaves the template's own text in place.
  if (titleId_ != 0) {
    ResourceString title{uint16_t(titleId_)};
    if (title.Length() != 0) dialog->SetWindowText(title.Text());
  }
  if (labelId_ != 0) {
    ResourceString label{uint16_t(labelId_)};
    if (label.Length() != 0 && dialog->GetDlgItem(1002) != nullptr) dialog->SetDlgItemText(1002, label.Text());
  }
  HWND list = List(dialog);
  if (list == nullptr) return 1;
  dialog->Place(0, 0);
  if (UINT first = FirstRowString(kindMask_)) {
    ResourceString text{uint16_t(first)};
    LRESULT row = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.Text()));
    // Null data marks this row as the one for all libraries; Accept relies on it.
    if (row >= 0) ::SendMessageA(list, LB_SETITEMDATA, WPARAM(row), 0);
  }
  std::vector<FormCatalog*> libraries;
  if (collect_) collect_(libraries, kindMask_);
  // A single item on entry is the preselection; none or several preselect nothing. It has to be
  // read here, since Accept empties the array.
  FormCatalog* preselected =
      chosenSets_ != nullptr && chosenSets_->Count() == 1 ? static_cast<FormCatalog*>(chosenSets_->At(0)) : nullptr;
  for (FormCatalog* library : libraries) {
    int row = AddLibraryRow(dialog, library);
    // The row test also keeps a null library, which gets no row, from matching a null
    // preselection.
    if (row >= 0 && library == preselected) ::SendMessageA(list, LB_SETCURSEL, WPARAM(row), 0);
  }
  LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  // If the preselected library was not among the rows, the first row is selected instead.
  if (count > 0 && ::SendMessageA(list, LB_GETCURSEL, 0, 0) < 0) ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  if (count <= 0) dialog->EnableControl(IDOK, 0);
  return 1;
}

// The selection is checked before anything is written, so without one the caller's array and text
// keep their contents.
int ReturnChoiceHandler::Accept(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  if (list == nullptr) return 0;
  int row = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (row < 0) return 0;
  if (chosenSets_ != nullptr) chosenSets_->Empty();
  if (chosenText_ != nullptr) {
    LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0);
    // LB_GETTEXTLEN leaves out the closing zero, hence the extra byte: a text of 5 characters
    // takes 6. An error or an empty row gives a single zero byte, which is an empty string.
    std::vector<char> text(length > 0 ? size_t(length) + 1 : 1, '\0');
    if (length > 0) ::SendMessageA(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
    chosenText_->AssignText(text.data());
  }
  if (chosenSets_ == nullptr) return 1;
  if (FormCatalog* library = RowLibrary(dialog, row)) {
    chosenSets_->AddSorted(library);
  } else {
    // The selected row carries no library, so it stands for all of them. With three rows, rows 2
    // and 1 are added, and row 0, the null one, is passed over.
    for (int i = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)) - 1; i >= 0; --i) {
      if (FormCatalog* each = RowLibrary(dialog, i)) chosenSets_->AddSorted(each);
    }
  }
  return 1;
}

void ReturnChoiceHandler::ShowHelp() { GetShellHost().ShowHelpTopic(kHelpReturns); }

// The order of the arguments differs from the base constructor's. The title id, label id and value
// share one type, so the compiler won't notice if two are swapped.
ValueChoiceHandler::ValueChoiceHandler(Collect collect, TextString* chosenText, uint16_t kindMask, uint32_t titleId,
                                       uint32_t labelId, uint32_t value, ItemArray* chosenSets)
    : ReturnChoiceHandler(std::move(collect), 0, chosenSets, chosenText, kindMask, titleId, labelId), value_(value) {}

int ValueChoiceHandler::OnSelect(ChoiceDialog* dialog) {
  HWND list = List(dialog);
  // A selection change can also leave no row selected, so the selection is asked for before OK is
  // enabled.
  if (list != nullptr && ::SendMessageA(list, LB_GETCURSEL, 0, 0) >= 0) dialog->EnableControl(IDOK, 1);
  return 1;
}
