#include "render/DeviceBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/DibBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/RenderHost.h"

// --- DeviceBitmap ---

DeviceBitmap::DeviceBitmap(StatusCode* status, uint16_t resourceId, HMODULE module) {
  if (*status != kStatusOk) return;
  HBITMAP h = ::LoadBitmapA(module, MAKEINTRESOURCEA(resourceId));
  if (h == nullptr) {
    *status = kStatusBitmapNotLoaded;
    return;
  }
  Attach(h);
}

DeviceBitmap::DeviceBitmap(StatusCode* status, const char* resourceName) {
  if (*status != kStatusOk) return;
  if (!LoadBitmap(resourceName)) *status = kStatusBitmapNotLoaded;
}

DeviceBitmap::DeviceBitmap(HBITMAP bitmap) {
  if (bitmap != nullptr) Attach(bitmap);
}

DeviceBitmap::~DeviceBitmap() { delete mask_; }

namespace {

bool ReadBitmap(HGDIOBJ h, BITMAP* bm) {
  return h != nullptr && ::GetObjectA(h, sizeof *bm, bm) == sizeof *bm;
}

}  // namespace

int DeviceBitmap::GetBitCount() {
  BITMAP bm;
  return ReadBitmap(m_hObject, &bm) ? bm.bmBitsPixel * bm.bmPlanes : 0;
}

int DeviceBitmap::GetBytesPerRow() {
  BITMAP bm;
  return ReadBitmap(m_hObject, &bm) ? bm.bmWidthBytes : 0;
}

int DeviceBitmap::GetColourCount() {
  switch (GetBitCount()) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

void DeviceBitmap::GetRect(RECT* rect) {
  if (width_ == 0 || height_ == 0) {
    BITMAP bm;
    if (ReadBitmap(m_hObject, &bm)) {
      width_ = bm.bmWidth;
      height_ = bm.bmHeight;
    }
  }
  ::SetRect(rect, 0, 0, width_, height_);
}

int DeviceBitmap::GetWidth() {
  if (width_ == 0) {
    RECT r;
    GetRect(&r);
  }
  return width_;
}

int DeviceBitmap::GetHeight() {
  if (height_ == 0) {
    RECT r;
    GetRect(&r);
  }
  return height_;
}

ColourPalette* DeviceBitmap::GetPalette() { return GetApplicationPalette(); }

DeviceBitmap* DeviceBitmap::MakeDeviceBitmap(HDC) { return nullptr; }

int DeviceBitmap::IsOpaqueAt(POINT point, COLORREF) {
  if (mask_ == nullptr) return 1;
  BITMAP bm;
  if (!ReadBitmap(mask_->m_hObject, &bm)) return 0;
  if (point.x < 0 || point.y < 0 || point.x >= bm.bmWidth || point.y >= bm.bmHeight) return 0;
  std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
  if (::GetBitmapBits(static_cast<HBITMAP>(mask_->m_hObject), static_cast<LONG>(bits.size()),
                      bits.data()) == 0)
    return 0;
  uint8_t byte = bits[static_cast<size_t>(point.y) * bm.bmWidthBytes + point.x / 8];
  return (byte & (0x80 >> (point.x % 8))) ? 0 : 1;
}

StatusCode DeviceBitmap::MakeMask(HDC dc, COLORREF colour) {
  if (mask_ != nullptr) return kStatusGeneralFailure;
  HDC maskDc = ::CreateCompatibleDC(dc);
  HDC imageDc = ::CreateCompatibleDC(dc);
  StatusCode st = kStatusOk;
  if (maskDc == nullptr || imageDc == nullptr) {
    st = kStatusNoDevice;
  } else {
    CBitmap* mask = new (std::nothrow) CBitmap;
    if (mask == nullptr || !mask->CreateBitmap(GetWidth(), GetHeight(), 1, 1, nullptr)) {
      delete mask;
      st = kStatusNoMemory;
    } else {
      HGDIOBJ oldImage = ::SelectObject(imageDc, m_hObject);
      HGDIOBJ oldMask = ::SelectObject(maskDc, mask->m_hObject);
      {
        PaletteSelector palette(imageDc, GetPalette());
        ::SetBkColor(imageDc, colour);
        ::BitBlt(maskDc, 0, 0, GetWidth(), GetHeight(), imageDc, 0, 0, SRCCOPY);
      }
      ::SelectObject(maskDc, oldMask);
      ::SelectObject(imageDc, oldImage);
      mask_ = mask;
    }
  }
  if (maskDc != nullptr) ::DeleteDC(maskDc);
  if (imageDc != nullptr) ::DeleteDC(imageDc);
  return st;
}

StatusCode DeviceBitmap::Draw(HDC dc, const RECT& dest, const RECT& source, const RECT& clip,
                              POINT origin, int transparent, COLORREF colour) {
  RECT d, s;
  if (!ClipCopyRects(&d, &s, dest, source, clip)) return kStatusOk;
  if (transparent && mask_ == nullptr) {
    StatusCode st = MakeMask(dc, colour);
    if (st != kStatusOk) return st;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  if (memory == nullptr) return kStatusNoDevice;
  StatusCode st = kStatusOk;
  HGDIOBJ oldBitmap = ::SelectObject(memory, m_hObject);
  {
    PaletteSelector palette(memory, GetPalette());
    POINT oldOrigin;
    ::SetViewportOrgEx(dc, origin.x, origin.y, &oldOrigin);
    int w = d.right - d.left, h = d.bottom - d.top;
    if (!transparent) {
      ::BitBlt(dc, d.left, d.top, w, h, memory, s.left, s.top, SRCCOPY);
    } else {
      HDC maskDc = ::CreateCompatibleDC(dc);
      if (maskDc == nullptr) {
        st = kStatusNoDevice;
      } else {
        HGDIOBJ oldMask = ::SelectObject(maskDc, mask_->m_hObject);
        COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
        COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
        ::BitBlt(dc, d.left, d.top, w, h, memory, s.left, s.top, SRCINVERT);
        ::BitBlt(dc, d.left, d.top, w, h, maskDc, s.left, s.top, SRCAND);
        ::BitBlt(dc, d.left, d.top, w, h, memory, s.left, s.top, SRCINVERT);
        ::SetBkColor(dc, oldBk);
        ::SetTextColor(dc, oldText);
        ::SelectObject(maskDc, oldMask);
        ::DeleteDC(maskDc);
      }
    }
    ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  }
  ::SelectObject(memory, oldBitmap);
  ::DeleteDC(memory);
  return st;
}

StatusCode DeviceBitmap::DrawAt(HDC dc, int x, int y, int transparent, COLORREF colour) {
  RECT whole;
  GetRect(&whole);
  if (::IsRectEmpty(&whole)) return kStatusGeneralFailure;
  RECT dest = MakeRect(x, y, x + whole.right, y + whole.bottom);
  return Draw(dc, dest, whole, dest, POINT{0, 0}, transparent, colour);
}

StatusCode DeviceBitmap::Tile(HDC dc, const RECT& dest, const RECT& tile, const RECT& clip,
                              POINT tileOrigin, POINT drawOrigin, const RectList* exclude,
                              int transparent, COLORREF colour) {
  int32_t c0, r0, c1, r1;
  RECT visible;
  if (!TileRange(&c0, &r0, &c1, &r1, &visible, dest, tile, clip, tileOrigin)) return kStatusOk;
  if (exclude != nullptr) {
    for (uint16_t i = 0; i < exclude->Count(); ++i) {
      const RECT& r = *exclude->At(i);
      if (::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom) == ERROR) return kStatusNoMemory;
    }
  }
  StatusCode st = kStatusOk;
  for (int32_t row = r0; row <= r1 && st == kStatusOk; ++row) {
    for (int32_t column = c0; column <= c1 && st == kStatusOk; ++column) {
      RECT place = TileRect(column, row, tile, tileOrigin, visible);
      if (RectIsEmpty(place)) continue;
      // The part of the tile that shows at place.
      int32_t fullLeft = tileOrigin.x + column * RectWidth(tile);
      int32_t fullTop = tileOrigin.y + row * RectHeight(tile);
      RECT source = MakeRect(tile.left + place.left - fullLeft, tile.top + place.top - fullTop,
                             tile.left + place.right - fullLeft, tile.top + place.bottom - fullTop);
      st = Draw(dc, place, source, clip, drawOrigin, transparent, colour);
    }
  }
  if (exclude != nullptr) {
    HRGN region = ::CreateRectRgnIndirect(&clip);
    if (region == nullptr) return st != kStatusOk ? st : StatusCode(kStatusNoMemory);
    int selected = ::SelectClipRgn(dc, region);
    ::DeleteObject(region);
    if (selected == ERROR && st == kStatusOk) st = kStatusGeneralFailure;
  }
  return st;
}

// --- ColourPalette ---

ColourPalette::ColourPalette(StatusCode* status, DibBitmap* source) {
  if (*status != kStatusOk) return;
  int count = source != nullptr ? source->GetColourCount() : 0;
  const RGBQUAD* table = source != nullptr ? source->GetColourTable() : nullptr;
  if (count <= 0 || table == nullptr || source->GetColourTableMode() == 0) {
    *status = kStatusGeneralFailure;
    return;
  }
  LOGPALETTE* lp = NewLogPalette(count);
  if (lp == nullptr) {
    *status = kStatusNoMemory;
    return;
  }
  for (int i = 0; i < count; ++i) {
    lp->palPalEntry[i].peRed = table[i].rgbRed;
    lp->palPalEntry[i].peGreen = table[i].rgbGreen;
    lp->palPalEntry[i].peBlue = table[i].rgbBlue;
    lp->palPalEntry[i].peFlags = 0;
  }
  if (!CreatePalette(lp)) *status = kStatusGeneralFailure;
  std::free(lp);
}

ColourPalette::ColourPalette(HPALETTE palette) {
  if (palette != nullptr) Attach(palette);
}

// --- PaletteSelector ---

PaletteSelector::PaletteSelector(HDC dc, CPalette* palette) : PaletteSelector(nullptr, dc, palette) {}

PaletteSelector::PaletteSelector(UINT* realised, HDC dc, CPalette* palette) : dc_(dc) {
  if (realised != nullptr) *realised = 0;
  if (palette == nullptr) palette = GetApplicationPalette();
  if (palette == nullptr || palette->m_hObject == nullptr || dc == nullptr) return;
  previous_ = ::SelectPalette(dc, static_cast<HPALETTE>(palette->m_hObject), FALSE);
  UINT n = ::RealizePalette(dc);
  if (realised != nullptr) *realised = n == GDI_ERROR ? 0 : n;
}

PaletteSelector::~PaletteSelector() {
  if (previous_ != nullptr) {
    ::SelectPalette(dc_, previous_, FALSE);
    ::RealizePalette(dc_);
  }
}

// --- palette functions ---

int GetPaletteEntryCount(const CPalette* palette) {
  WORD n = 0;
  if (palette == nullptr || palette->m_hObject == nullptr) return 0;
  return ::GetObjectA(palette->m_hObject, sizeof n, &n) ? n : 0;
}

COLORREF GetPaletteColour(const CPalette* palette, int index) {
  PALETTEENTRY e = {};
  if (palette != nullptr && palette->m_hObject != nullptr)
    ::GetPaletteEntries(static_cast<HPALETTE>(palette->m_hObject), static_cast<UINT>(index), 1, &e);
  return PaletteRgb(e.peRed, e.peGreen, e.peBlue);
}

uint8_t PaletteIndexOf(const CPalette* palette, COLORREF colour) {
  if (IsPaletteIndexColour(colour)) return static_cast<uint8_t>(colour & 0xFF);
  if (palette == nullptr || palette->m_hObject == nullptr) return 0;
  UINT i = ::GetNearestPaletteIndex(static_cast<HPALETTE>(palette->m_hObject), colour & 0xFFFFFF);
  return i == CLR_INVALID ? 0 : static_cast<uint8_t>(i);
}

COLORREF ResolvePaletteColour(const CPalette* palette, COLORREF colour) {
  if (!IsPaletteIndexColour(colour)) return colour;
  return GetPaletteColour(palette, static_cast<int>(colour & 0xFF));
}

StatusCode GetSystemPalette(HDC dc, PALETTEENTRY* entries, int count) {
  return ::GetSystemPaletteEntries(dc, 0, static_cast<UINT>(count), entries) == 0
             ? kStatusGeneralFailure
             : kStatusOk;
}

LOGPALETTE* NewLogPalette(int count) {
  if (count <= 0 || count > 256) return nullptr;
  size_t size = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(count);
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::calloc(1, size));
  if (lp == nullptr) return nullptr;
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  return lp;
}

int PaletteMatchesSystem(const CPalette* palette, HDC dc) {
  if (DisplayMetrics::GetColourClass() == 4) return 1;
  HDC screen = dc != nullptr ? dc : ::GetDC(nullptr);
  if (screen == nullptr) return 0;
  PALETTEENTRY system[256] = {}, own[256] = {};
  UINT got = ::GetSystemPaletteEntries(screen, 0, 256, system);
  if (dc == nullptr) ::ReleaseDC(nullptr, screen);
  int count = GetPaletteEntryCount(palette);
  if (got == 0 || count == 0) return 0;
  if (count > 256) count = 256;
  if (::GetPaletteEntries(static_cast<HPALETTE>(palette->m_hObject), 0, count, own) == 0) return 0;
  for (int i = 0; i < count; ++i) {
    if (own[i].peRed != system[i].peRed || own[i].peGreen != system[i].peGreen ||
        own[i].peBlue != system[i].peBlue)
      return 0;
  }
  return 1;
}

StatusCode ClearSystemPalette(HDC dc) {
  LOGPALETTE* lp = NewLogPalette(256);
  if (lp == nullptr) return kStatusNoMemory;
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
  HPALETTE black = ::CreatePalette(lp);
  std::free(lp);
  if (black == nullptr) return kStatusNoMemory;
  HPALETTE old = ::SelectPalette(dc, black, FALSE);
  ::RealizePalette(dc);
  if (old != nullptr) ::SelectPalette(dc, old, FALSE);
  ::DeleteObject(black);
  return kStatusOk;
}

StatusCode MakeIdentityPalette(CPalette* palette, HDC dc) {
  if ((::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) == 0) return kStatusOk;
  HPALETTE h = static_cast<HPALETTE>(palette->m_hObject);
  if (!::ResizePalette(h, 256)) return kStatusGeneralFailure;
  PALETTEENTRY system[256] = {};
  ::GetSystemPaletteEntries(dc, 0, 256, system);
  // The static colours stay in their places: 0-9 and 246-255.
  for (int i = 0; i < 10; ++i) system[i].peFlags = system[246 + i].peFlags = 0;
  ::SetPaletteEntries(h, 0, 10, system);
  ::SetPaletteEntries(h, 246, 10, system + 246);
  for (int pass = 0; pass < 2; ++pass) {
    ::SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    ::SetSystemPaletteUse(dc, SYSPAL_STATIC);
    HPALETTE old = ::SelectPalette(dc, h, FALSE);
    ::RealizePalette(dc);
    if (pass == 0) {
      PALETTEENTRY middle[236];
      ::GetPaletteEntries(h, 10, 236, middle);
      for (PALETTEENTRY& e : middle) e.peFlags = PC_NOCOLLAPSE;
      ::SetPaletteEntries(h, 10, 236, middle);
    }
    if (old != nullptr) ::SelectPalette(dc, old, FALSE);
  }
  return kStatusOk;
}
