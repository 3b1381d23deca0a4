#include "ui/ItemChoiceDialog.h"

#include <new>

#include "kit/ControlWindow.h"

IMPLEMENT_DYNAMIC(ItemChoiceDialog, BaseDialog)

ItemChoiceDialog::ItemChoiceDialog(ItemChoiceList* list, UINT templateId, CWnd* parent)
    : BaseDialog(templateId, parent), list_(list) {}

ItemChoiceDialog::~ItemChoiceDialog() { delete caption_; }

BOOL ItemChoiceDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  FillBoxes();
  EnableControl(IDOK, list_ != nullptr && list_->HasChosenEntry() ? 1 : 0);
  if (HWND placeholder = ::GetDlgItem(m_hWnd, kPlaceholder)) {
    char text[256] = "";
    ::GetWindowTextA(placeholder, text, sizeof text);
    RECT rect;
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::ShowWindow(placeholder, SW_HIDE);
    // The placeholder keeps its id only until the caption takes it over.
    ::SetWindowLongPtrA(placeholder, GWLP_ID, 0);
    caption_ = new (std::nothrow) ControlWindow(nullptr, ControlWindow::kOpaqueBand);
    if (caption_ != nullptr) {
      caption_->Setup(0, nullptr, ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_BTNFACE), DT_WORDBREAK);
      if (!caption_->Create(this, WS_CHILD | WS_VISIBLE, rect, kPlaceholder, text)) {
        delete caption_;
        caption_ = nullptr;
      }
    }
  }
  return TRUE;
}

void ItemChoiceDialog::FillBoxes() {
  UINT box = kFirstBox;
  const uint16_t count = list_ != nullptr ? list_->GetEntryCount() : 0;
  for (uint16_t n = 0; n < count && box <= kLastBox; ++n) {
    const char* text = list_->GetEntryText(n);
    if (text == nullptr) continue;
    ::SetDlgItemTextA(m_hWnd, box, text);
    SetCheck(box, list_->IsEntryChosen(n) ? BST_CHECKED : BST_UNCHECKED);
    ++box;
  }
  for (; box <= kLastBox; ++box)
    if (HWND w = ::GetDlgItem(m_hWnd, box)) ::ShowWindow(w, SW_HIDE);
}

void ItemChoiceDialog::UpdateOk() {
  const uint16_t count = list_ != nullptr ? list_->GetEntryCount() : 0;
  int any = 0;
  for (uint16_t n = 0; n < count && kFirstBox + n <= kLastBox; ++n)
    if (GetCheck(kFirstBox + n) == BST_CHECKED) any = 1;
  EnableControl(IDOK, any);
}

BOOL ItemChoiceDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id >= kFirstBox && id <= kLastBox && HIWORD(wParam) == BN_CLICKED) {
    UpdateOk();
    return TRUE;
  }
  return BaseDialog::OnCommand(wParam, lParam);
}

void ItemChoiceDialog::OnOK() {
  if (list_ != nullptr) {
    uint32_t mask = 0;
    const uint16_t count = list_->GetEntryCount();
    for (uint16_t n = 0; n < count && kFirstBox + n <= kLastBox; ++n)
      if (GetCheck(kFirstBox + n) == BST_CHECKED) mask |= 1u << n;
    list_->SetChosenEntries(mask);
  }
  EndDialog(IDOK);
}
