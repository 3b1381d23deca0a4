#pragma once
// Win32 only. An off-screen bitmap with its memory DC, kept between
// drawings and grown when a bigger one is asked for: a window draws into it
// and copies the result out with one blit.
#include <windows.h>

#include "foundation/Status.h"

class OffscreenBuffer {
 public:
  OffscreenBuffer() = default;
  ~OffscreenBuffer() { Reset(); }
  OffscreenBuffer(const OffscreenBuffer&) = delete;
  OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

  // A buffer of at least w x h compatible with dc: 0, or 10250 when it
  // cannot be made (then DC() is null).
  StatusCode Prepare(HDC dc, int w, int h);
  HDC DC() const { return dc_; }
  // Copies the buffer's rectangle source to (x, y) of target, or the target's
  // rectangle into the buffer at (x, y).
  BOOL CopyOut(HDC target, int x, int y, const RECT& source) const;
  BOOL CopyIn(HDC source, const RECT& from, int x, int y) const;
  SIZE Size() const { return {w_, h_}; }
  void Reset();

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int w_ = 0, h_ = 0;
};
