#pragma once
// Win32 only. DeviceBitmap: a device-dependent bitmap drawn with GDI, with
// transparent drawing through a monochrome mask and tiling. ColourPalette:
// the program's logical palette. PaletteSelector: selects and realises a
// palette into a DC for its lifetime. And the palette functions.
//
// Statuses: 149 a memory DC cannot be made; 3 memory or a GDI object cannot
// be had; 10250 an empty bitmap, a mask that exists already, a palette that
// cannot be made or read; 25002 a bitmap resource that cannot be loaded.
// Drawing with nothing visible is success.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "framework/Gdi.h"
#include "render/RectOps.h"

enum : StatusCode {
  kStatusNoDevice = 149,         // a resource, device context or font cannot be had
  kStatusBitmapNotLoaded = 25002,
};

class ColourPalette;
class DibBitmap;
class RectList;

class DeviceBitmap : public CBitmap {
public:
  // From bitmap resource id of module (made current for the call): 25002
  // when it cannot be loaded. Nothing is done when *status is non-zero.
  DeviceBitmap(StatusCode* status, uint16_t resourceId, HMODULE module);
  DeviceBitmap(StatusCode* status, const char* resourceName);
  // Takes ownership of bitmap.
  explicit DeviceBitmap(HBITMAP bitmap);
  DeviceBitmap() = default;
  ~DeviceBitmap() override;

  virtual int GetColourCount();
  virtual int GetBitCount();
  virtual int GetWidth();
  virtual int GetHeight();
  // (0, 0, width, height), the size read once; empty without a bitmap.
  virtual void GetRect(RECT* rect);
  virtual int GetBytesPerRow();
  // The application's palette.
  virtual ColourPalette* GetPalette();
  // 1 when the bitmap shows a non-transparent pixel at point: without a mask
  // always 1; with one, 0 outside it or on a mask bit of 1.
  virtual int IsOpaqueAt(POINT point, COLORREF colour);
  // The visible part of source (ClipCopyRects) at dest within clip, with the
  // DC's viewport origin at origin for the call; transparently through the
  // mask (made for colour on first need).
  virtual StatusCode Draw(HDC dc, const RECT& dest, const RECT& source, const RECT& clip,
                          POINT origin, int transparent, COLORREF colour);
  // The monochrome mask: 1 where the bitmap shows colour. 10250 when one exists.
  virtual StatusCode MakeMask(HDC dc, COLORREF colour);
  // A new device bitmap of this picture in dc; the base has none.
  virtual DeviceBitmap* MakeDeviceBitmap(HDC dc);

  // The whole bitmap at (x, y): 10250 when it is empty.
  StatusCode DrawAt(HDC dc, int x, int y, int transparent, COLORREF colour);
  // Copies of tile (a rectangle of this bitmap) on a grid whose tile (0, 0)
  // lies at tileOrigin, over dest within clip, leaving out the rectangles of
  // exclude; the first failing tile stops it.
  StatusCode Tile(HDC dc, const RECT& dest, const RECT& tile, const RECT& clip, POINT tileOrigin,
                  POINT drawOrigin, const RectList* exclude, int transparent, COLORREF colour);
  bool HasMask() const { return mask_ != nullptr; }
  CBitmap* GetMask() const { return mask_; }

protected:
  CBitmap* mask_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

class ColourPalette : public CPalette {
public:
  // From the colour table of source: 10250 when it has no colours or the
  // palette cannot be made, 3 without memory.
  ColourPalette(StatusCode* status, DibBitmap* source);
  // Takes ownership of palette.
  explicit ColourPalette(HPALETTE palette);
  ColourPalette() = default;

private:
  void* reserved_ = nullptr;
};

class PaletteSelector {
public:
  // Selects palette (the application's when null) as a foreground palette
  // and realises it; without either nothing happens.
  PaletteSelector(HDC dc, CPalette* palette);
  // The same, with RealizePalette's answer in *realised.
  PaletteSelector(UINT* realised, HDC dc, CPalette* palette);
  virtual ~PaletteSelector();
  PaletteSelector(const PaletteSelector&) = delete;
  PaletteSelector& operator=(const PaletteSelector&) = delete;

private:
  HDC dc_;
  HPALETTE previous_ = nullptr;
};

int GetPaletteEntryCount(const CPalette* palette);
// The entry as PALETTERGB.
COLORREF GetPaletteColour(const CPalette* palette, int index);
// The colour's index in palette: PALETTEINDEX gives its low byte; any other
// form the nearest entry (0 without a palette).
uint8_t PaletteIndexOf(const CPalette* palette, COLORREF colour);
// The colour itself for RGB and PALETTERGB, the entry's for PALETTEINDEX.
COLORREF ResolvePaletteColour(const CPalette* palette, COLORREF colour);
StatusCode GetSystemPalette(HDC dc, PALETTEENTRY* entries, int count);
// A zeroed LOGPALETTE (version 0x300) of count entries; free with free().
LOGPALETTE* NewLogPalette(int count);
int PaletteMatchesSystem(const CPalette* palette, HDC dc);
// Keeps the system entries 0-9 and 246-255 where they are and marks 10-245
// PC_NOCOLLAPSE; nothing on a device without a palette.
StatusCode MakeIdentityPalette(CPalette* palette, HDC dc);
StatusCode ClearSystemPalette(HDC dc);
