#include "ui/ItemPickDialog.h"

#include "foundation/IteratorBase.h"

IMPLEMENT_DYNAMIC(ItemPickDialog, BaseDialog)

ItemPickDialog::ItemPickDialog(IteratorBase* items, PickItem** chosen, UINT templateId, uint32_t value)
    : BaseDialog(templateId, nullptr), items_(items), chosen_(chosen), value_(value) {}

BOOL ItemPickDialog::OnInitDialog() {
  HWND list = ::GetDlgItem(m_hWnd, 1000);
  if (list != nullptr && items_ != nullptr) {
    for (void* p = items_->First(); p != nullptr; p = items_->Next()) {
      PickItem* item = static_cast<PickItem*>(p);
      LRESULT line = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->GetPickName()));
      if (line >= 0) ::SendMessageA(list, LB_SETITEMDATA, WPARAM(line), reinterpret_cast<LPARAM>(item));
    }
  }
  return TRUE;
}

void ItemPickDialog::OnSelectionChange(int listId) {
  for (int id = 1000;; ++id) {
    if (id == 1002) continue;  // the description, not a list
    HWND list = ::GetDlgItem(m_hWnd, id);
    if (list == nullptr) break;
    if (id != listId) ::SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
  }
  HWND description = ::GetDlgItem(m_hWnd, 1002);
  HWND list = ::GetDlgItem(m_hWnd, listId);
  if (description == nullptr || list == nullptr) return;
  LRESULT line = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  PickItem* item = line >= 0 ? reinterpret_cast<PickItem*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0)) : nullptr;
  ::SetWindowTextA(description, item != nullptr ? item->GetPickDescription() : "");
}

BOOL ItemPickDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  int id = LOWORD(wParam);
  if (lParam != 0 && id >= 1000 && id != 1002) {
    switch (HIWORD(wParam)) {
      case LBN_SELCHANGE: OnSelectionChange(id); return TRUE;
      case LBN_DBLCLK: OnOK(); return TRUE;
      default: break;
    }
  }
  return BaseDialog::OnCommand(wParam, lParam);
}

void ItemPickDialog::OnOK() {
  PickItem* found = nullptr;
  for (int id = 1000;; ++id) {
    if (id == 1002) continue;
    HWND list = ::GetDlgItem(m_hWnd, id);
    if (list == nullptr) break;
    LRESULT line = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (line >= 0) found = reinterpret_cast<PickItem*>(::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0));
  }
  if (chosen_ != nullptr && found != nullptr) *chosen_ = found;
  if (found != nullptr) {
    EndDialog(IDOK);
  } else {
    Close();
  }
}
