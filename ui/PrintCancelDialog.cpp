#include "ui/PrintCancelDialog.h"

#include <cstdio>
#include <new>

#include "framework/App.h"

IMPLEMENT_DYNAMIC(PrintCancelDialog, StatusDialog)

PrintCancelDialog::PrintCancelDialog(uint16_t iconId, uint16_t flags, uint32_t textId, int cancel, CWnd* parent)
    : StatusDialog(kPrintCancelTemplate, textId == 0 ? 0xFFFF : textId, cancel ? uint32_t(kStatusCancelable) : 0u, parent),
      iconId_(iconId), showFlags_(flags) {}

PrintCancelDialog::~PrintCancelDialog() {
  if (icon_ != nullptr) ::DestroyIcon(icon_);
}

BOOL PrintCancelDialog::OnInitDialog() {
  StatusDialog::OnInitDialog();
  // The lines' formats are the template's texts of their controls.
  if (HWND title = ::GetDlgItem(m_hWnd, kIdcPrintTitle)) {
    ::GetWindowTextA(title, titleFormat_, sizeof titleFormat_);
    ::SetWindowTextA(title, "");
    ::ShowWindow(title, (showFlags_ & kPrintShowsTitle) ? SW_SHOW : SW_HIDE);
  }
  if (HWND page = ::GetDlgItem(m_hWnd, kIdcPrintPage)) {
    ::GetWindowTextA(page, pageFormat_, sizeof pageFormat_);
    ::SetWindowTextA(page, "");
    ::ShowWindow(page, (showFlags_ & kPrintShowsPage) ? SW_SHOW : SW_HIDE);
  }
  HWND picture = ::GetDlgItem(m_hWnd, kIdcPrintIcon);
  if (picture != nullptr && iconId_ != 0xFFFF) {
    icon_ = HICON(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(iconId_), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (icon_ != nullptr) ::SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  }
  return TRUE;
}

void PrintCancelDialog::ShowDocument(const char* title) {
  if (!(showFlags_ & kPrintShowsTitle) || m_hWnd == nullptr) return;
  char text[320];
  std::snprintf(text, sizeof text, titleFormat_, title != nullptr ? title : "");
  SetItemText(text, kIdcPrintTitle);
}

void PrintCancelDialog::ShowPage(int page) {
  if (!(showFlags_ & kPrintShowsPage) || m_hWnd == nullptr) return;
  char text[96];
  std::snprintf(text, sizeof text, pageFormat_, page);
  SetItemText(text, kIdcPrintPage);
}

void PrintCancelDialog::Close() {
  if (!AllowClose()) return;
  PrintAbortGuard::SetStopRequested(1);
  StatusDialog::Close();
}

// ---- PrintCancelHolder --------------------------------------------------

PrintCancelHolder::~PrintCancelHolder() { Destroy(); }

int PrintCancelHolder::CreateModeless(HWND parent) {
  if (holder_ != nullptr) return 1;
  PrintCancelDialog* dialog = new (std::nothrow) PrintCancelDialog(kPrintCancelIcon, kPrintShowsPage | kPrintShowsTitle, 0, 1);
  if (dialog == nullptr) return 0;
  CWnd* owner = parent != nullptr ? CWnd::FromHandle(parent) : nullptr;
  if (!dialog->Open(&holder_, owner)) {
    // A dialog whose window was never made is not deleted by its window.
    if (holder_ == nullptr && dialog->m_hWnd == nullptr) delete dialog;
    return 0;
  }
  return holder_ != nullptr ? 1 : 0;
}

HWND PrintCancelHolder::Handle() const { return holder_ != nullptr ? holder_->m_hWnd : nullptr; }

void PrintCancelHolder::Destroy() {
  // The dialog deletes itself with its window and clears the holder.
  if (holder_ != nullptr) holder_->DestroyWindow();
}

void PrintCancelHolder::ShowDocument(const char* title) {
  if (PrintCancelDialog* d = Dialog()) d->ShowDocument(title);
}

void PrintCancelHolder::ShowPage(int page) {
  if (PrintCancelDialog* d = Dialog()) d->ShowPage(page);
}

PrintCancelDialog* PrintCancelHolder::Dialog() const { return DYNAMIC_DOWNCAST(PrintCancelDialog, holder_); }

PrintCancelWindow* DialogPrintTargetFactory::MakeCancelWindow(StatusCode* status) {
  PrintCancelWindow* window = new (std::nothrow) PrintCancelHolder;
  *status = window != nullptr ? StatusCode(kStatusOk) : StatusCode(kStatusNoMemory);
  return window;
}
