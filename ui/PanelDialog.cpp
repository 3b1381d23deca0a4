#include "ui/PanelDialog.h"

IMPLEMENT_DYNAMIC(PanelDialog, BaseDialog)

BEGIN_MESSAGE_MAP(PanelDialog, BaseDialog)
  ON_MESSAGE(kMsgPanelText, OnPanelText)
  ON_WM_SIZE()
END_MESSAGE_MAP()

PanelDialog::PanelDialog(UINT templateId, uint16_t value, int flag, CWnd* parent)
    : BaseDialog(templateId, parent), value_(value), actions_{flag, 0} {}

PanelDialog::~PanelDialog() {
  if (panel_ != nullptr && panel_->m_hWnd != nullptr) panel_->DestroyWindow();
}

DialogPanel* PanelDialog::CreatePanel() { return new DialogPanel(this, 0xFFFF, value_); }

void PanelDialog::SetAction(int index, int on) {
  if (index < 0 || index > 1) return;
  actions_[index] = on;
  RefreshActions();
}

void PanelDialog::RefreshActions() {}

BOOL PanelDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  panel_.reset(CreatePanel());
  if (panel_ != nullptr) {
    CRect client;
    GetClientRect(&client);
    if (panel_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, client, this, 0xE900)) {
      panel_->SetOwningDialog(this);
      panel_->ModifyStyleEx(0, WS_EX_CONTROLPARENT);
      if (panel_->PlaceFocus(nullptr, 0, 1, 0)) {
        RefreshActions();
        return FALSE;  // the focus is placed
      }
    } else {
      panel_.reset();
    }
  }
  RefreshActions();
  return TRUE;
}

LRESULT PanelDialog::OnPanelText(WPARAM wParam, LPARAM lParam) {
  if (panel_ != nullptr && panel_->m_hWnd != nullptr) panel_->SendMessage(kMsgPanelText, wParam, lParam);
  return 0;
}

void PanelDialog::OnSize(UINT, int cx, int cy) {
  Default();
  if (panel_ != nullptr && panel_->m_hWnd != nullptr) panel_->MoveWindow(0, 0, cx, cy, TRUE);
}
