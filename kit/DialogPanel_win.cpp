#include "kit/DialogPanel.h"

#include <cstdio>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/TestHook.h"

IMPLEMENT_DYNAMIC(DialogPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(DialogPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_MESSAGE(kMsgPanelText, OnPanelText)
END_MESSAGE_MAP()

int DialogPanel::AddItem(TemplateItem* item, int owned) {
  if (item == nullptr) return 0;
  if (owned) owned_.emplace_back(item);
  if (m_hWnd == nullptr) {
    pending_.push_back(item);
    return 1;
  }
  return CreateItem(*item) != 0 ? 1 : 0;
}

int DialogPanel::OnCreate(LPCREATESTRUCT cs) {
  if (TemplatePanel::OnCreate(cs) == -1) return -1;
  for (TemplateItem* item : pending_) {
    if (CreateItem(*item) == 0) return -1;
  }
  pending_.clear();
  return 0;
}

LRESULT DialogPanel::OnPanelText(WPARAM, LPARAM lParam) {
  text_.AssignText(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 0;
}

void DialogPanel::EndPanel(int code) {
  endCode_ = code;
  CDialog* dialog = DYNAMIC_DOWNCAST(CDialog, GetOwningDialog());
  if (dialog != nullptr && dialog->m_hWnd != nullptr) {
    dialog->EndDialog(code);
    return;
  }
  if (running_) EndModalLoop(code);
}

int DialogPanel::RunModal(CWnd* parent) {
  if (m_hWnd != nullptr || running_) return 0;
  HWND owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  if (owner == nullptr && AfxGetMainWnd() != nullptr) owner = AfxGetMainWnd()->GetSafeHwnd();
  DialogTemplate tpl;
  CRect rect(0, 0, 320, 200);
  if (GetTemplateId() != kNoTemplate && tpl.LoadPanel(AfxGetResourceHandle(), GetTemplateId()) == kStatusOk) {
    rect = CRect(0, 0, tpl.Width(), tpl.Height());
  }
  ::AdjustWindowRectEx(&rect, WS_POPUP | WS_CAPTION, FALSE, WS_EX_DLGMODALFRAME);
  rect.OffsetRect(-rect.left + 40, -rect.top + 40);
  if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, nullptr, tpl.Caption().Text(),
                WS_POPUP | WS_CAPTION | WS_SYSMENU, rect, CWnd::FromHandle(owner), 0)) {
    return 0;
  }
  bool enabled = owner != nullptr && ::IsWindowEnabled(owner);
  if (enabled) ::EnableWindow(owner, FALSE);
  running_ = true;
  endCode_ = 0;
  m_nFlags |= WF_CONTINUEMODAL;
  if (AfxTestHook::IsActive()) {
    char label[32];
    snprintf(label, sizeof label, "panel %u", unsigned(GetTemplateId()));
    AfxTestHook::Answer answer;
    if (AfxTestHook::Take(AfxTestHook::kDialog, label, &answer, GetTemplateId())) {
      ShowWindow(SW_SHOW);
      if (answer.action) answer.action(this);
      AfxPumpWaitingMessages();
      if (ContinueModal()) EndPanel(answer.result);
    } else {
      EndPanel(IDCANCEL);
    }
    AfxTestHook::Record({AfxTestHook::kDialog, label, "", 0, GetTemplateId(), endCode_});
  } else {
    ShowWindow(SW_SHOW);
    if (focus_ != nullptr) ::SetFocus(focus_);
    RunModalLoop(0);
  }
  running_ = false;
  if (enabled) ::EnableWindow(owner, TRUE);
  DestroyWindow();
  return endCode_ == IDOK ? 1 : 0;
}
