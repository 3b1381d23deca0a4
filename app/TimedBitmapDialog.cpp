#include "app/TimedBitmapDialog.h"

#include "framework/App.h"
#include "render/DeviceBitmap.h"
#include "render/DibBitmap.h"

namespace {
BaseDialog* g_open = nullptr;
}

TimedBitmapDialog* TimedBitmapDialog::Open() { return static_cast<TimedBitmapDialog*>(g_open); }

BaseDialog** TimedBitmapDialog::Holder() { return &g_open; }

IMPLEMENT_DYNAMIC(TimedBitmapDialog, BaseDialog)

BEGIN_MESSAGE_MAP(TimedBitmapDialog, BaseDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

TimedBitmapDialog::TimedBitmapDialog(uint16_t bitmapId, uint32_t displayTime, int useDib, uint16_t templateId)
    : BaseDialog(templateId, nullptr), bitmapId_(bitmapId), useDib_(useDib), displayTime_(displayTime) {}

TimedBitmapDialog::~TimedBitmapDialog() { delete bitmap_; }

DeviceBitmap* TimedBitmapDialog::LoadBitmap(StatusCode* status, uint16_t bitmapId, int useDib) {
  *status = 0;
  DeviceBitmap* bitmap = nullptr;
  if (useDib != 0) bitmap = new (std::nothrow) DibBitmap(status, bitmapId, 1, nullptr, AfxGetResourceHandle());
  else bitmap = new (std::nothrow) DeviceBitmap(status, bitmapId, AfxGetResourceHandle());
  if (bitmap == nullptr) {
    *status = 3;
    return nullptr;
  }
  if (*status != 0) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

BOOL TimedBitmapDialog::OnInitDialog() {
  SendMessage(WM_SETREDRAW, FALSE, 0);
  StatusCode status = 0;
  bitmap_ = LoadBitmap(&status, bitmapId_, useDib_);
  if (bitmap_ == nullptr) return TRUE;
  SetWindowPos(nullptr, 0, 0, bitmap_->GetWidth(), bitmap_->GetHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const BOOL result = BaseDialog::OnInitDialog();
  SendMessage(WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
  displayTime_ += Now();
  timerId_ = SetTimer(1, 250, nullptr);
  if (timerId_ == 0) DestroyWindow();
  return result;
}

void TimedBitmapDialog::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
  StatusCode status = 0;
  if (bitmap_ == nullptr) bitmap_ = LoadBitmap(&status, bitmapId_, useDib_);
  if (bitmap_ != nullptr) {
    ColourPalette* palette = nullptr;
    PaletteSelector* selector = nullptr;
    if (useDib_ != 0) {
      StatusCode paletteStatus = 0;
      palette = new (std::nothrow) ColourPalette(&paletteStatus, static_cast<DibBitmap*>(bitmap_));
      if (palette != nullptr && paletteStatus == 0) selector = new (std::nothrow) PaletteSelector(dc, palette);
    }
    RECT client;
    ::GetClientRect(GetSafeHwnd(), &client);
    RECT source = {0, 0, bitmap_->GetWidth(), bitmap_->GetHeight()};
    bitmap_->Draw(dc, client, source, ps.rcPaint, POINT{0, 0}, 0, 0xFFFFFF);
    delete selector;
    delete palette;
    // Every paint loads the picture again.
    delete bitmap_;
    bitmap_ = nullptr;
  }
  ::EndPaint(GetSafeHwnd(), &ps);
}

BOOL TimedBitmapDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void TimedBitmapDialog::OnTimer(UINT_PTR) {
  if (timerId_ != 0 && int32_t(Now() - displayTime_) >= 0) DestroyWindow();
}

void TimedBitmapDialog::OnDestroy() {
  if (timerId_ != 0) KillTimer(1);
  BaseDialog::OnDestroy();
}

TimedBitmapRequest::~TimedBitmapRequest() {
  if (TimedBitmapDialog* open = TimedBitmapDialog::Open()) open->SetTimerId(1);
}

TimedBitmapDialog* TimedBitmapRequest::MakeDialog(StatusCode* status) {
  auto* dialog = new TimedBitmapDialog(bitmapId_, displayTime_, useDib_, templateId_);
  if (dialog == nullptr) *status = 3;
  return dialog;
}

StatusCode TimedBitmapRequest::Show() {
  if (TimedBitmapDialog::Open() == nullptr) {
    StatusCode status = 0;
    TimedBitmapDialog* dialog = MakeDialog(&status);
    if (dialog == nullptr) return status != 0 ? status : 3;
    if (!dialog->CreateModeless(TimedBitmapDialog::Holder(), nullptr)) {
      delete dialog;
      return 25012;
    }
  }
  if (TimedBitmapDialog* open = TimedBitmapDialog::Open()) {
    open->ShowWindow(SW_SHOW);
    open->UpdateWindow();
  }
  return 0;
}

void TimedBitmapRequest::Hide() {
  if (TimedBitmapDialog* open = TimedBitmapDialog::Open()) open->ShowWindow(SW_HIDE);
}
