#include "render/NodePainter.h"

#include <algorithm>

#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/DrawingOptions.h"
#include "render/Sprite.h"
#include "render/ViewNode.h"

namespace {
const COLORREF kNoKey = 0xFFFFFF;
}  // namespace

NodePainter::NodePainter(ViewNode* node) : node_(node) { clip_ = MakeRect(0, 0, 0, 0); }

StatusCode NodePainter::CopyTo(NodePainter*) { return kStatusGeneralFailure; }

StatusCode NodePainter::TileBitmap(const RECT& dest, const RECT& tile, const BitmapKey& key,
                                   const RectList* mask, POINT origin) {
  int32_t c0, r0, c1, r1;
  RECT visible;
  if (!TileRange(&c0, &r0, &c1, &r1, &visible, dest, tile, clip_, origin)) return kStatusOk;
  DeviceBitmap* bitmap = GetDrawingOptions().UseDib() ? static_cast<DeviceBitmap*>(key.GetDib())
                                                      : key.GetDeviceBitmap();
  if (bitmap == nullptr) {
    key.Release();
    return kStatusGeneralFailure;
  }
  int w = RectWidth(tile), h = RectHeight(tile);
  for (int32_t row = r0; row <= r1; ++row) {
    for (int32_t column = c0; column <= c1; ++column) {
      RECT place = MakeRect(column * w + origin.x, row * h + origin.y, column * w + origin.x + w,
                            row * h + origin.y + h);
      place.right = std::min(place.right, visible.right);
      place.bottom = std::min(place.bottom, visible.bottom);
      MaskedRectPairs pieces(mask, place, tile, clip_);
      RECT d, s;
      while (pieces.Next(&d, &s))
        if (!DrawTile(d, s, clip_, bitmap)) break;
    }
  }
  key.Release();
  return kStatusOk;
}

// --- GdiPainter ---

int GdiPainter::DrawTile(const RECT& dest, const RECT& source, const RECT& clip,
                         DeviceBitmap* bitmap) {
  HDC dc = GetDC();
  if (dc == nullptr || bitmap == nullptr) return 0;
  return bitmap->Draw(dc, dest, source, clip, POINT{0, 0}, 0, kNoKey) == kStatusOk;
}

int GdiPainter::DrawDib(const RECT& dest, const RECT& source, DibBitmap* dib) {
  HDC dc = GetDC();
  if (dc == nullptr || dib == nullptr) return 0;
  return dib->Draw(dc, dest, source, clip_, POINT{0, 0}, 0, kNoKey) == kStatusOk;
}

int GdiPainter::DrawBitmap(const RECT& dest, const RECT& source, const BitmapKey& key) {
  HDC dc = GetDC();
  if (dc == nullptr) return 0;
  DeviceBitmap* bitmap = GetDrawingOptions().UseDib() ? static_cast<DeviceBitmap*>(key.GetDib())
                                                      : key.GetDeviceBitmap();
  int ok = bitmap != nullptr &&
           bitmap->Draw(dc, dest, source, clip_, POINT{0, 0}, 0, kNoKey) == kStatusOk;
  key.Release();
  return ok;
}

int GdiPainter::DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                                      COLORREF keyColour) {
  HDC dc = GetDC();
  if (dc == nullptr) return 0;
  RECT d = dest, s = source;
  if (!FitRectPair(d, s, clip_)) return 1;
  DeviceBitmap* bitmap = key.GetDeviceBitmap();
  if (bitmap == nullptr) {
    key.Release();
    return 0;
  }
  int ok = 0;
  MemoryDC memory(RectWidth(d), RectHeight(d));
  if (memory.IsReady()) {
    RECT local = MakeRect(0, 0, RectWidth(d), RectHeight(d));
    int copied = memory.CopyFromDC(dc, d, local);
    int drawn = bitmap->Draw(memory.m_hDC, local, s, local, POINT{0, 0}, 1, keyColour) == kStatusOk;
    if (copied && drawn) ok = memory.CopyToDC(dc, d, local);
  }
  key.Release();
  return ok;
}

int GdiPainter::BlitFrom(const RECT& dest, const RECT& source, MemoryDC* memory) {
  HDC dc = GetDC();
  if (dc == nullptr || memory == nullptr) return 0;
  RECT d = dest, s = source;
  if (!FitRectPair(d, s, clip_)) return 1;
  return memory->CopyToDC(dc, d, s);
}

void GdiPainter::FillRect(const RECT& rect, COLORREF colour, const RectList* mask) {
  HDC dc = GetDC();
  RECT visible;
  if (dc == nullptr || !RectIntersect(&visible, rect, clip_)) return;
  HBRUSH brush = ::CreateSolidBrush(colour);
  if (brush == nullptr) return;
  MaskedRectPairs pieces(mask, visible, visible, clip_);
  RECT d, s;
  while (pieces.Next(&d, &s)) ::FillRect(dc, &d, brush);
  ::DeleteObject(brush);
}

void GdiPainter::DrawText(const RECT& rect, const char* text, HFONT font, UINT format,
                          COLORREF textColour, COLORREF background, int backgroundMode) {
  HDC dc = GetDC();
  if (dc == nullptr || text == nullptr || !RectsMeet(rect, clip_)) return;
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  COLORREF oldText = ::SetTextColor(dc, textColour);
  COLORREF oldBk = ::SetBkColor(dc, background);
  int oldMode = ::SetBkMode(dc, backgroundMode);
  RECT r = rect;
  ::DrawTextA(dc, text, -1, &r, format);
  ::SetBkColor(dc, oldBk);
  ::SetTextColor(dc, oldText);
  ::SetBkMode(dc, oldMode);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
}

void GdiPainter::DrawSprite(const RECT& rect, Sprite* sprite) {
  HDC dc = GetDC();
  if (dc == nullptr || sprite == nullptr || !RectsMeet(rect, clip_)) return;
  sprite->Draw(dc, clip_, 1, 0, 0);
}

void GdiPainter::ExcludeRects(const RectList& rects) {
  HDC dc = GetDC();
  if (dc == nullptr) return;
  for (uint16_t i = 0; i < rects.Count(); ++i) {
    const RECT& r = *rects.At(i);
    ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
}

void GdiPainter::SetClipRect(const RECT& rect) {
  HDC dc = GetDC();
  if (dc == nullptr) return;
  HRGN region = ::CreateRectRgnIndirect(&rect);
  if (region == nullptr) return;
  ::SelectClipRgn(dc, region);
  ::DeleteObject(region);
}

void GdiPainter::GetSurfaceSize(SIZE* size) {
  size->cx = size->cy = 0;
  HDC dc = GetDC();
  if (dc == nullptr) return;
  if (HGDIOBJ bitmap = ::GetCurrentObject(dc, OBJ_BITMAP)) {
    BITMAP bm;
    if (::GetObjectA(bitmap, sizeof bm, &bm) == sizeof bm && bm.bmWidth > 1) {
      size->cx = bm.bmWidth;
      size->cy = bm.bmHeight;
      return;
    }
  }
  if (HWND window = ::WindowFromDC(dc)) {
    RECT r;
    ::GetClientRect(window, &r);
    size->cx = r.right;
    size->cy = r.bottom;
    return;
  }
  size->cx = ::GetDeviceCaps(dc, HORZRES);
  size->cy = ::GetDeviceCaps(dc, VERTRES);
}

// --- BitmapPainter ---

BitmapPainter::BitmapPainter(ViewNode* node, CBitmap* bitmap) : GdiPainter(node) {
  memory_ = new (std::nothrow) MemoryDC(bitmap);
  if (memory_ != nullptr && !memory_->IsReady()) {
    delete memory_;
    memory_ = nullptr;
  }
}

BitmapPainter::~BitmapPainter() { delete memory_; }

HDC BitmapPainter::GetDC() { return memory_ != nullptr ? memory_->m_hDC : nullptr; }

StatusCode BitmapPainter::CopyTo(NodePainter* target) {
  if (memory_ == nullptr) return kStatusOk;
  RECT d;
  node_->ToPainterCoordinates(&d, target, node_->Rect());
  RECT s = MakeRect(0, 0, node_->Width(), node_->Height());
  return target->BlitFrom(d, s, memory_) ? kStatusOk : kStatusGeneralFailure;
}

int BitmapPainter::DrawBitmapTransparent(const RECT& dest, const RECT& source,
                                         const BitmapKey& key, COLORREF keyColour) {
  HDC dc = GetDC();
  if (dc == nullptr) return 0;
  RECT d = dest, s = source;
  if (!FitRectPair(d, s, clip_)) return 1;
  DeviceBitmap* bitmap = key.GetDeviceBitmap();
  int ok = bitmap != nullptr &&
           bitmap->Draw(dc, d, s, clip_, POINT{0, 0}, 1, keyColour) == kStatusOk;
  key.Release();
  return ok;
}

// --- DibPainter ---

int DibPainter::DrawTile(const RECT& dest, const RECT& source, const RECT& clip,
                         DeviceBitmap* bitmap) {
  DibBitmap* from = dynamic_cast<DibBitmap*>(bitmap);
  if (from == nullptr) return 0;
  dib_->CopyFrom(from, source, dest, clip, 0, 0x01000000);
  return 1;
}

int DibPainter::DrawDib(const RECT& dest, const RECT& source, DibBitmap* dib) {
  if (dib == nullptr) return 0;
  dib_->CopyFrom(dib, source, dest, clip_, 0, 0x01000000);
  return 1;
}

int DibPainter::DrawBitmap(const RECT& dest, const RECT& source, const BitmapKey& key) {
  if (!GetDrawingOptions().UseDib()) return 0;
  DibBitmap* from = key.GetDib();
  if (from != nullptr) dib_->CopyFrom(from, source, dest, clip_, 0, 0x01000000);
  key.Release();
  return from != nullptr;
}

int DibPainter::DrawBitmapTransparent(const RECT& dest, const RECT& source, const BitmapKey& key,
                                      COLORREF keyColour) {
  if (!GetDrawingOptions().UseDib()) return 0;
  DibBitmap* from = key.GetDib();
  if (from != nullptr) dib_->CopyFrom(from, source, dest, clip_, 1, keyColour);
  key.Release();
  return from != nullptr;
}

void DibPainter::FillRect(const RECT& rect, COLORREF colour, const RectList* mask) {
  RECT visible;
  if (!RectIntersect(&visible, rect, clip_)) return;
  MaskedRectPairs pieces(mask, visible, visible, clip_);
  RECT d, s;
  while (pieces.Next(&d, &s)) dib_->FillRect(d, colour);
}

void DibPainter::DrawText(const RECT& rect, const char* text, HFONT font, UINT format,
                          COLORREF textColour, COLORREF background, int backgroundMode) {
  if (text == nullptr || !RectsMeet(rect, clip_)) return;
  StatusCode st = kStatusOk;
  TextSprite sprite(&st, text, rect, font, format, 0, 0x02FFFFFF, 3);
  if (st != kStatusOk) return;
  sprite.SetColours(textColour, background, 0);
  if (backgroundMode != TRANSPARENT) FillRect(rect, background, nullptr);
  DrawSprite(rect, &sprite);
}

void DibPainter::DrawSprite(const RECT& rect, Sprite* sprite) {
  if (sprite == nullptr || !RectsMeet(rect, clip_)) return;
  sprite->DrawIntoDib(dib_, clip_, 1, 0, 0);
}

StatusCode DibPainter::CopyTo(NodePainter* target) {
  RECT d;
  node_->ToPainterCoordinates(&d, target, node_->Rect());
  RECT s = MakeRect(0, 0, node_->Width(), node_->Height());
  return target->DrawDib(d, s, dib_) ? kStatusOk : kStatusGeneralFailure;
}

void DibPainter::GetSurfaceSize(SIZE* size) {
  size->cx = dib_->GetWidth();
  size->cy = dib_->GetHeight();
}

// --- MemoryDC ---

MemoryDC::MemoryDC(CBitmap* bitmap) : bitmap_(bitmap) { Prepare(); }

MemoryDC::MemoryDC(int width, int height) {
  bitmap_ = new (std::nothrow) CBitmap;
  ownsBitmap_ = true;
  if (bitmap_ == nullptr || width <= 0 || height <= 0) return;
  HDC screen = ::GetDC(nullptr);
  HBITMAP h = screen ? ::CreateCompatibleBitmap(screen, width, height) : nullptr;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  if (h != nullptr && bitmap_->Attach(h)) Prepare();
}

MemoryDC::~MemoryDC() {
  if (m_hDC != nullptr) {
    if (previousPalette_ != nullptr) ::SelectPalette(m_hDC, previousPalette_, FALSE);
    if (previousBitmap_ != nullptr) ::SelectObject(m_hDC, previousBitmap_);
  }
  if (ownsBitmap_) delete bitmap_;
  DeleteDC();
}

int MemoryDC::Prepare() {
  if (bitmap_ == nullptr || bitmap_->m_hObject == nullptr) return 0;
  if (!CreateCompatibleDC(nullptr)) return 0;
  previousBitmap_ = ::SelectObject(m_hDC, bitmap_->m_hObject);
  if (ColourPalette* palette = GetProgramPalette()) {
    previousPalette_ = ::SelectPalette(m_hDC, static_cast<HPALETTE>(palette->m_hObject), FALSE);
    ::RealizePalette(m_hDC);
  }
  return 1;
}

int MemoryDC::CopyFromDC(HDC source, const RECT& sourceRect, const RECT& destRect) {
  if (m_hDC == nullptr || bitmap_ == nullptr) return 0;
  RECT s = sourceRect;
  ClampRectSize(s, destRect);
  return ::BitBlt(m_hDC, destRect.left, destRect.top, RectWidth(s), RectHeight(s), source, s.left,
                  s.top, SRCCOPY) != 0;
}

int MemoryDC::CopyToDC(HDC dest, const RECT& destRect, const RECT& sourceRect) {
  if (m_hDC == nullptr || bitmap_ == nullptr) return 0;
  RECT d = destRect;
  ClampRectSize(d, sourceRect);
  return ::BitBlt(dest, d.left, d.top, RectWidth(d), RectHeight(d), m_hDC, sourceRect.left,
                  sourceRect.top, SRCCOPY) != 0;
}

void MemoryDC::GetSize(SIZE* size) const {
  size->cx = size->cy = 0;
  BITMAP bm;
  if (bitmap_ != nullptr && bitmap_->m_hObject != nullptr &&
      ::GetObjectA(bitmap_->m_hObject, sizeof bm, &bm) == sizeof bm) {
    size->cx = bm.bmWidth;
    size->cy = bm.bmHeight;
  }
}
