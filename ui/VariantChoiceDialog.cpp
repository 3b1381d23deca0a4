/*
 * Fills the list from the topic when the dialog opens and turns the selected line back into a
 * variant when OK is pressed. Each line carries its variant's index as item data, which links the
 * two steps. The text is fetched from the topic again at OK and kept in chosen_, so the topic must
 * live as long as the dialog runs.
 */
#include "ui/VariantChoiceDialog.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(VariantChoiceDialog, BaseDialog)

BEGIN_MESSAGE_MAP(VariantChoiceDialog, BaseDialog)
  ON_LBN_DBLCLK(kVariantList, Accept)
END_MESSAGE_MAP()

VariantChoiceDialog::VariantChoiceDialog(VariantTopic* topic, CWnd* parent, UINT templateId)
    : BaseDialog(templateId, parent), topic_(topic) {}

StatusCode VariantChoiceDialog::FillList() {
  HWND list = ::GetDlgItem(m_hWnd, kVariantList);
  if (list == nullptr) return 10250;
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  StatusCode status = kStatusOk;
  const uint16_t count = topic_ != nullptr ? topic_->GetVariantCount() : 0;
  for (uint16_t i = 0; i < count && status == kStatusOk; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    if (!topic_->GetVariant(i, &name, &value)) continue;
    LRESULT line = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name != nullptr ? name : ""));
    if (line < 0) {
      status = 3;
    } else {
      ::SendMessageA(list, LB_SETITEMDATA, WPARAM(line), LPARAM(i));
    }
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  if (status != kStatusOk) return status;
  if (::SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  return kStatusOk;
}

CString VariantChoiceDialog::FormatCaption(const char* format, const char* name) {
  char text[251];
  std::snprintf(text, sizeof text, format != nullptr ? format : "%s", name != nullptr ? name : "");
  return CString(text);
}

BOOL VariantChoiceDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  FillList();
  char format[256] = "";
  ::GetWindowTextA(m_hWnd, format, sizeof format);
  // The window's own caption is the format, so it has to be read before this call overwrites it.
  SetWindowText(FormatCaption(format, topic_ != nullptr ? topic_->GetTopicName() : ""));
  return TRUE;
}

void VariantChoiceDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, kVariantList);
  if (list == nullptr || topic_ == nullptr) return;
  LRESULT line = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (line < 0) return;
  LRESULT index = ::SendMessageA(list, LB_GETITEMDATA, WPARAM(line), 0);
  // Rejects LB_ERR (-1) and values that would change when narrowed to uint16_t.
  if (index < 0 || index > 0xFFFF) return;
  const char* name = nullptr;
  const char* value = nullptr;
  if (!topic_->GetVariant(uint16_t(index), &name, &value)) return;
  chosen_.AssignText(value != nullptr ? value : "");
  EndDialog(IDOK);
}

void VariantChoiceDialog::Accept() { OnOK(); }
