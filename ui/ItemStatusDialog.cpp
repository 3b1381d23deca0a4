#include "ui/ItemStatusDialog.h"

#include <cstdio>

#include "document/FormInstance.h"
#include "framework/Afx.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNAMIC(ItemStatusDialog, PanelDialog)

BEGIN_MESSAGE_MAP(ItemStatusDialog, PanelDialog)
  ON_BN_CLICKED(1001, OnExistingChoice)
  ON_BN_CLICKED(1003, OnNewChoice)
  ON_LBN_SELCHANGE(1005, OnChoiceSelected)
  ON_EN_CHANGE(1006, OnNewNameChanged)
  ON_BN_CLICKED(1010, OnOptionToggled)
  ON_BN_CLICKED(1008, OnLink)
  ON_BN_CLICKED(1009, OnUnlink)
END_MESSAGE_MAP()

namespace {

CString Format1(UINT id, const TextString& a) {
  CString out;
  AfxFormatString1(out, id, a.Text());
  return out;
}

CString Format2(UINT id, const TextString& a, const TextString& b) {
  CString out;
  AfxFormatString2(out, id, a.Text(), b.Text());
  return out;
}

TextString Number(long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", value);
  TextString out;
  out.AssignText(text);
  return out;
}

// An instance's name in the list: qualified for a one-copy form, else the entry name.
TextString InstanceName(const FormInstance* instance) {
  TextString name;
  const FormShape* definition = instance->GetDefinition();
  if (definition != nullptr && definition->MaxCopies() == 1) {
    instance->GetQualifiedName(name, 0, 0);
  } else {
    instance->GetEntryName(name);
  }
  return name;
}

}  // namespace

ItemStatusDialog::ItemStatusDialog(StatusOwner* owner, StatusItem* item, UINT templateId, uint16_t panel)
    : PanelDialog(templateId, panel, 0), owner_(owner), item_(item) {}

uint16_t ItemStatusDialog::PanelWord() const { return GetPanel() != nullptr ? GetPanel()->GetPanelWord() : 0; }

void ItemStatusDialog::SetFocusWindow(HWND window) {
  if (GetPanel() != nullptr) GetPanel()->SetFocusWindow(window);
}

void ItemStatusDialog::BuildTitleTexts(CString& title, CString& heading) {
  if (StatusCounterpart* other = item_->GetCounterpart()) {
    TextString counted = item_->GetCountedName(PanelWord()), name = other->GetName();
    title = Format2(kStringStatusTitleLinked, counted, name);
    heading = Format2(kStringStatusHeadingLinked, counted, name);
  } else {
    title = Format1(kStringStatusTitle, item_->GetName());
    heading = Format1(kStringStatusHeading, item_->GetName());
  }
}

CString ItemStatusDialog::BuildExistingText() {
  if (StatusCounterpart* other = item_->GetCounterpart()) {
    return Format2(kStringExistingLinked, item_->GetCountedName(PanelWord()),
                   other->GetKind() == 3 ? other->GetName() : other->GetLabel());
  }
  return Format1(owner_->FirstTest() ? kStringExistingFirst : kStringExisting, item_->GetName());
}

CString ItemStatusDialog::BuildNewText() {
  StatusCounterpart* other = item_->GetCounterpart();
  if (other != nullptr && other->GetKind() != 3) {
    return Format2(kStringNewLinked, item_->GetNewEntryName(), other->GetLabel());
  }
  if (other != nullptr) return Format1(kStringNew, item_->GetNewEntryName());
  return Format1(owner_->FirstTest() ? kStringNewFirst : kStringNew, item_->GetNewEntryName());
}

CString ItemStatusDialog::BuildCountText() {
  uint16_t first = 0;
  int32_t second = 0;
  if (!item_->GetCounts(first, second)) return CString();
  if (second < 0) return Format1(kStringCountsNone, Number(first));
  if (first == 1) return Format1(kStringCountsOne, Number(second));
  return Format2(kStringCounts, Number(first), Number(second));
}

CString ItemStatusDialog::BuildOptionText() { return Format1(kStringOption, item_->GetName()); }

CString ItemStatusDialog::BuildChoiceLine(FormInstance* instance) {
  FormInstance* enclosing = instance->GetParent();
  while (enclosing != nullptr && enclosing->GetFormKind() == 4 && enclosing->GetDefinition() != nullptr &&
         enclosing->GetDefinition()->MaxCopies() == 1) {
    enclosing = enclosing->GetParent();
  }
  if (enclosing != nullptr) return Format2(kStringChoiceLineIn, InstanceName(instance), InstanceName(enclosing));
  return Format1(kStringChoiceLine, InstanceName(instance));
}

void ItemStatusDialog::FillChoices() {
  HWND list = ::GetDlgItem(m_hWnd, 1005);
  if (list == nullptr) return;
  PtrArray choices;
  item_->CollectChoices(choices);
  filling_ = true;
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  int chosenLine = -1;
  for (uint16_t i = 0; i < choices.Count(); ++i) {
    FormInstance* instance = static_cast<FormInstance*>(choices.At(i));
    if (instance == nullptr) continue;
    CString line = BuildChoiceLine(instance);
    LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(line)));
    if (at < 0) continue;
    ::SendMessageA(list, LB_SETITEMDATA, WPARAM(at), reinterpret_cast<LPARAM>(instance));
    if (instance == item_->GetChosen()) chosenLine = int(at);
  }
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(chosenLine), 0);
  chosenIndex_ = chosenLine;
  filling_ = false;
  EnableControl(1001, ::SendMessageA(list, LB_GETCOUNT, 0, 0) > 0 ? 1 : 0);
}

void ItemStatusDialog::SelectChosen() {
  HWND list = ::GetDlgItem(m_hWnd, 1005);
  if (list == nullptr) return;
  int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (reinterpret_cast<FormInstance*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0)) == item_->GetChosen()) {
      ::SendMessageA(list, LB_SETCURSEL, WPARAM(i), 0);
      chosenIndex_ = i;
      return;
    }
  }
}

BOOL ItemStatusDialog::OnInitDialog() {
  CString title, heading;
  BuildTitleTexts(title, heading);
  SetTitle(title);
  PanelDialog::OnInitDialog();
  SetDlgItemText(1000, heading);
  EnableControl(1001, 1);
  EnableControl(1003, 1);
  EnableControl(1006, 1);
  FillChoices();
  HWND list = ::GetDlgItem(m_hWnd, 1005);
  HWND edit = ::GetDlgItem(m_hWnd, 1006);
  const bool listed = list != nullptr && ::SendMessageA(list, LB_GETCOUNT, 0, 0) > 0;
  filling_ = true;  // the label put into 1006 is not the user's typing
  if (!item_->HasChoices()) {
    CheckDlgButton(1001, BST_CHECKED);
    CheckDlgButton(1003, BST_UNCHECKED);
    EnableControl(1003, 0);
    EnableControl(1006, 0);
    SetFocusWindow(list);
  } else if (listed && (!item_->TestFlag(8) || owner_->FirstTest())) {
    if (edit != nullptr) {
      ::SetWindowTextA(edit, item_->GetLabel().Text());
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
    }
    CheckDlgButton(1001, BST_CHECKED);
    CheckDlgButton(1003, BST_UNCHECKED);
    SetFocusWindow(list);
  } else {
    CheckDlgButton(1001, BST_UNCHECKED);
    CheckDlgButton(1003, BST_CHECKED);
    if (edit != nullptr) {
      ::SetWindowTextA(edit, item_->GetLabel().Text());
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
    }
    SetFocusWindow(edit != nullptr ? edit : ::GetDlgItem(m_hWnd, 1003));
  }
  filling_ = false;
  if (IsDlgButtonChecked(1001) == BST_CHECKED) {
    item_->SetChoice(0);
    OnExistingChoice();
  } else if (IsDlgButtonChecked(1003) == BST_CHECKED) {
    item_->SetChoice(1);
  }
  CString existing = BuildExistingText(), fresh = BuildNewText();
  SetDlgItemText(1001, existing);
  SetDlgItemText(1002, existing);
  SetDlgItemText(1003, fresh);
  SetDlgItemText(1004, fresh);
  if (GetDlgItem(1007) != nullptr) SetDlgItemText(1007, BuildCountText());
  if (GetDlgItem(1010) != nullptr) {
    CheckDlgButton(1010, item_->GetOption() == 0 ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(1010, BuildOptionText());
  }
  UpdateButtons();
  return FALSE;
}

void ItemStatusDialog::OnExistingChoice() {
  if (IsDlgButtonChecked(1001) == BST_CHECKED) item_->SetChoice(0);
  HWND list = ::GetDlgItem(m_hWnd, 1005);
  if (list != nullptr && item_->GetChosen() == nullptr) {
    int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      FormInstance* instance = reinterpret_cast<FormInstance*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(i), 0));
      if (instance != nullptr && item_->Accepts(instance)) {
        item_->Choose(instance);
        break;
      }
    }
  }
  SelectChosen();
  if (list != nullptr) {
    SetFocusWindow(list);
    if (GetPanel() != nullptr && GetPanel()->m_hWnd != nullptr) GetPanel()->PostMessage(WM_COMMAND, 1005, 0);
    ::SetFocus(list);
  }
  UpdateButtons();
}

void ItemStatusDialog::OnNewChoice() {
  if (IsDlgButtonChecked(1003) != BST_CHECKED) return;
  if (HWND edit = ::GetDlgItem(m_hWnd, 1006)) {
    filling_ = true;
    ::SetWindowTextA(edit, item_->GetLabel().Text());
    filling_ = false;
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocusWindow(edit);
    if (GetPanel() != nullptr && GetPanel()->m_hWnd != nullptr) GetPanel()->PostMessage(WM_COMMAND, 1006, 0);
    ::SetFocus(edit);
  }
  item_->SetChoice(1);
  if (HWND list = ::GetDlgItem(m_hWnd, 1005)) ::SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
  chosenIndex_ = -1;
  UpdateButtons();
}

void ItemStatusDialog::OnChoiceSelected() {
  if (filling_) return;
  item_->Choose(nullptr);
  HWND list = ::GetDlgItem(m_hWnd, 1005);
  int line = list != nullptr ? int(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
  FormInstance* instance =
      line >= 0 ? reinterpret_cast<FormInstance*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0)) : nullptr;
  if (instance != nullptr && item_->Accepts(instance)) {
    item_->Choose(instance);
    chosenIndex_ = line;
    CheckDlgButton(1001, BST_CHECKED);
    CheckDlgButton(1003, BST_UNCHECKED);
    item_->SetChoice(0);
  } else if (instance != nullptr) {
    StatusCounterpart* other = item_->GetCounterpart();
    TextString otherName;
    if (other != nullptr) otherName = other->GetName();
    CString text = Format2(kStringRefused, otherName, item_->GetCountedName(PanelWord()));
    MessageBoxDialog box(text, MB_OK);
    box.Run(this);
  }
  UpdateButtons();
}

void ItemStatusDialog::OnNewNameChanged() {
  if (filling_) return;
  char name[81] = "";
  ::GetDlgItemTextA(m_hWnd, 1006, name, sizeof name);
  item_->SetNewEntryName(name);
  CheckDlgButton(1003, BST_CHECKED);
  CheckDlgButton(1001, BST_UNCHECKED);
  item_->SetChoice(1);
  UpdateButtons();
}

void ItemStatusDialog::OnOptionToggled() {
  item_->SetOption(item_->GetOption() == 0 ? 1 : 0);
  FillChoices();
  if (GetDlgItem(1007) != nullptr) SetDlgItemText(1007, BuildCountText());
  UpdateButtons();
}

void ItemStatusDialog::RefreshActions() {}

void ItemStatusDialog::UpdateButtons() {
  const int state = item_->GetState();
  SetAction(0, state == 0 || state == 1 ? 1 : 0);
  SetAction(1, state == 1 ? 1 : 0);
  RefreshActions();
  if (GetPanel() != nullptr && GetPanel()->m_hWnd != nullptr) {
    UINT id = owner_->FirstTest() ? kStringPanelTextFirst : item_->GetMode() == 1 ? kStringPanelTextMode : kStringPanelText;
    CString text;
    text.LoadString(id);
    SendPanelText(text);
  }
  if (GetDlgItem(1008) != nullptr || GetDlgItem(1009) != nullptr) {
    if (owner_->SecondTest()) {
      EnableControl(1008, 0);
      EnableControl(1009, 1);
    } else {
      EnableControl(1008, item_->GetChosen() != nullptr ? 1 : 0);
      EnableControl(1009, 0);
    }
  }
}

void ItemStatusDialog::SendPanelText(const char* text) {
  if (GetPanel() != nullptr && GetPanel()->m_hWnd != nullptr) {
    GetPanel()->SendMessage(kMsgPanelText, 0, reinterpret_cast<LPARAM>(text));
  }
}

void ItemStatusDialog::OnOK() {
  switch (item_->GetState()) {
    case 0: EndDialog(1); break;
    case 1: EndDialog(2); break;
    default: break;
  }
}

void ItemStatusDialog::OnLink() {
  owner_->Link(item_->GetChosen());
  UpdateButtons();
}

void ItemStatusDialog::OnUnlink() {
  owner_->Link(nullptr);
  UpdateButtons();
  EndDialog(5);
}
