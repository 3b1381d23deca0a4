#include "kit/OffscreenBuffer.h"

StatusCode OffscreenBuffer::Prepare(HDC dc, int w, int h) {
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  if (dc_ != nullptr && w <= w_ && h <= h_) {
    ::SetViewportOrgEx(dc_, 0, 0, nullptr);
    ::SelectClipRgn(dc_, nullptr);
    return 0;
  }
  Reset();
  dc_ = ::CreateCompatibleDC(dc);
  bitmap_ = ::CreateCompatibleBitmap(dc, w, h);
  if (dc_ == nullptr || bitmap_ == nullptr) {
    Reset();
    return 10250;
  }
  oldBitmap_ = ::SelectObject(dc_, bitmap_);
  w_ = w;
  h_ = h;
  return 0;
}

BOOL OffscreenBuffer::CopyOut(HDC target, int x, int y, const RECT& source) const {
  if (dc_ == nullptr) return FALSE;
  return ::BitBlt(target, x, y, source.right - source.left, source.bottom - source.top, dc_, source.left,
                  source.top, SRCCOPY);
}

BOOL OffscreenBuffer::CopyIn(HDC source, const RECT& from, int x, int y) const {
  if (dc_ == nullptr) return FALSE;
  return ::BitBlt(dc_, x, y, from.right - from.left, from.bottom - from.top, source, from.left, from.top, SRCCOPY);
}

void OffscreenBuffer::Reset() {
  if (dc_ != nullptr && oldBitmap_ != nullptr) ::SelectObject(dc_, oldBitmap_);
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  if (dc_ != nullptr) ::DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  w_ = h_ = 0;
}
