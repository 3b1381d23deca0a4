#include "ui/StatusDialog.h"

#include <commctrl.h>

#include "framework/App.h"

IMPLEMENT_DYNAMIC(StatusDialog, BaseDialog)

BEGIN_MESSAGE_MAP(StatusDialog, BaseDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
int g_live = 0;
}  // namespace

StatusDialog::StatusDialog(UINT templateId, uint32_t textId, uint32_t flags, CWnd* parent, int endCode,
                           int cancelCode)
    : BaseDialog(templateId, parent), textId_(textId), flags_(flags), normalCode_(endCode),
      cancelCode_(cancelCode) {
  ++g_live;
}

StatusDialog::~StatusDialog() {
  if (picture_ != nullptr) ::DeleteObject(picture_);
  --g_live;
}

int StatusDialog::LiveCount() { return g_live; }

BOOL StatusDialog::Open(BaseDialog** holder, CWnd* parent) {
  if (!CreateModeless(holder, parent)) return FALSE;
  if (m_hWnd != nullptr && !(GetStyle() & WS_VISIBLE)) ShowWindow(SW_SHOWNORMAL);
  if (m_hWnd != nullptr) UpdateWindow();
  return TRUE;
}

BOOL StatusDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  if (textId_ != 0xFFFF) SetTextId(textId_);
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  if (cancel != nullptr) ::ShowWindow(cancel, IsCancelable() ? SW_SHOW : SW_HIDE);
  return TRUE;
}

void StatusDialog::SetText(const char* text) {
  HWND h = ::GetDlgItem(m_hWnd, kIdcStatusText);
  if (h == nullptr) return;
  ::SetWindowTextA(h, text);
  ::UpdateWindow(h);
}

void StatusDialog::SetTextId(uint32_t textId) {
  CString text;
  text.LoadString(textId);
  SetText(text);
}

void StatusDialog::SetRange(int range, COLORREF bar, COLORREF back) {
  HWND h = ::GetDlgItem(m_hWnd, kIdcStatusProgress);
  if (h == nullptr) return;
  ::SendMessageA(h, PBM_SETRANGE32, 0, range);
  ::SendMessageA(h, PBM_SETBARCOLOR, 0, bar);
  ::SendMessageA(h, PBM_SETBKCOLOR, 0, back);
}

void StatusDialog::SetPosition(int position) {
  HWND h = ::GetDlgItem(m_hWnd, kIdcStatusProgress);
  if (h != nullptr) ::SendMessageA(h, PBM_SETPOS, WPARAM(position), 0);
}

void StatusDialog::SetProgress(int n, int d) {
  HWND h = ::GetDlgItem(m_hWnd, kIdcStatusProgress);
  if (h == nullptr) return;
  ::SendMessageA(h, PBM_SETRANGE32, 0, d);
  ::SendMessageA(h, PBM_SETPOS, WPARAM(n), 0);
}

void StatusDialog::SetItemText(const char* text, int id) {
  HWND h = ::GetDlgItem(m_hWnd, id);
  if (h == nullptr) return;
  ::SetWindowTextA(h, text);
  ::UpdateWindow(h);
}

void StatusDialog::EnableCancel(int enable) {
  flags_ = enable ? (flags_ | kStatusCancelable) : (flags_ & ~uint32_t(kStatusCancelable));
  HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
  if (cancel != nullptr) ::ShowWindow(cancel, enable ? SW_SHOW : SW_HIDE);
}

void StatusDialog::ShowPicture(uint16_t bitmapId) {
  HWND h = ::GetDlgItem(m_hWnd, kIdcStatusPicture);
  if (h == nullptr) return;
  HBITMAP bitmap = HBITMAP(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP,
                                        0, 0, LR_DEFAULTCOLOR));
  if (bitmap == nullptr) return;
  ::SendMessageA(h, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  if (picture_ != nullptr) ::DeleteObject(picture_);
  picture_ = bitmap;
  ::UpdateWindow(h);
}

bool StatusDialog::Pump() {
  HWND self = m_hWnd;
  MSG msg;
  while (self != nullptr && ::IsWindow(self) && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return false;  // left for the outer loop
    if (!AfxPumpMessage()) return false;
  }
  // This object is gone when its window is.
  return self != nullptr && ::IsWindow(self);
}

void StatusDialog::Finish(int code) {
  if (m_hWnd == nullptr) return;
  endCode_ = code;
  if (callback_ != nullptr) callback_(callbackContext_, code);
  DestroyWindow();
}

void StatusDialog::End() { Finish(normalCode_); }
void StatusDialog::End(int code) { Finish(code); }

void StatusDialog::Close() {
  if (!AllowClose()) return;
  cancelled_ = true;
  Finish(cancelCode_);
}

void StatusDialog::OnDestroy() {
  if (endCode_ == 0) {
    endCode_ = normalCode_;
    if (callback_ != nullptr) callback_(callbackContext_, endCode_);
  }
  BaseDialog::OnDestroy();
}
