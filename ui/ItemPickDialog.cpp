#include "ui/ItemPickDialog.h"

#include "foundation/IteratorBase.h"

IMPLEMENT_DYNAMIC(ItemPickDialog, BaseDialog)

ItemPickDialog::ItemPickDialog(IteratorBase* items, PickItem** chosen, UINT templateId, uint32_t value)
    : BaseDialog(templateId, nullptr), items_(items), chosen_(chosen), value_(value) {}

namespace {

// The list's horizontal extent: its widest line in the list's font, with
// room for the selection frame.
void FitHorizontalExtent(HWND list) {
  HDC dc = ::GetDC(list);
  if (dc == nullptr) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  int widest = 0;
  const LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[512] = "";
    if (::SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof text)) continue;
    ::SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    SIZE size = {0, 0};
    if (::GetTextExtentPoint32A(dc, text, lstrlenA(text), &size) && size.cx > widest) widest = size.cx;
  }
  if (old != nullptr) ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  ::SendMessageA(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 2 * ::GetSystemMetrics(SM_CXEDGE) + 4), 0);
}

}  // namespace

BOOL ItemPickDialog::OnInitDialog() {
  if (GetTitleText().Length() != 0) SetWindowText(GetTitleText().Text());
  HWND list = ::GetDlgItem(m_hWnd, 1000);
  if (list != nullptr && items_ != nullptr) {
    for (void* p = items_->First(); p != nullptr; p = items_->Next()) {
      PickItem* item = static_cast<PickItem*>(p);
      LRESULT line = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->GetPickName()));
      if (line >= 0) ::SendMessageA(list, LB_SETITEMDATA, WPARAM(line), reinterpret_cast<LPARAM>(item));
    }
    FitHorizontalExtent(list);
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
