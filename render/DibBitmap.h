#pragma once
// Win32 only. DibBitmap: an 8-bit device-independent bitmap whose pixels are
// palette indices of one palette, with the pixel operations that compose
// the program's screens in memory.
//
// Colour-table mode 0: the table is 256 16-bit palette indices 0..255 (drawn
// with DIB_PAL_COLORS); any other mode: RGBQUAD colours (DIB_RGB_COLORS).
// Rows are bottom-up for a positive biHeight (row direction 1), top-down for
// a negative one (-1). Colour arguments: PALETTEINDEX gives its index, any
// other form the nearest index of the bitmap's palette.
//
// Statuses: 3 out of memory; 149 bitmap resource missing or not lockable;
// 10250 core header, not 8 bits per pixel, a bad or short .BMP file or
// resource, palette entries not readable, no device bitmap. Pixel operations
// never fail: nothing visible or no lookup table ends them quietly.
#include <windows.h>

#include <cstdint>

#include "render/DeviceBitmap.h"

class DibBitmap : public DeviceBitmap {
public:
  // Blank, zeroed, mode 0, width x height bottom-up.
  DibBitmap(StatusCode* status, int width, int height, ColourPalette* palette);
  DibBitmap(StatusCode* status, uint16_t resourceId, int colourTableMode, ColourPalette* palette,
            HMODULE module);
  DibBitmap(StatusCode* status, const char* fileName, int colourTableMode, ColourPalette* palette);
  // Owns header (malloc'd, with its table), not pixels.
  DibBitmap(BITMAPINFOHEADER* header, uint8_t* pixels, ColourPalette* palette);
  // Over a packed DIB in memory; owns nothing.
  DibBitmap(const BITMAPINFOHEADER* packed, ColourPalette* palette);
  ~DibBitmap() override;

  int GetColourCount() override;
  int GetBitCount() override;
  int GetWidth() override;
  int GetHeight() override;
  void GetRect(RECT* rect) override;
  int GetBytesPerRow() override;
  ColourPalette* GetPalette() override;
  int IsOpaqueAt(POINT point, COLORREF colour) override { return PixelDiffers(point, colour); }
  StatusCode Draw(HDC dc, const RECT& dest, const RECT& source, const RECT& clip, POINT origin,
                  int transparent, COLORREF colour) override;
  DeviceBitmap* MakeDeviceBitmap(HDC dc) override;

  int GetRowDirection() const;
  const BITMAPINFOHEADER* GetHeader() const { return header_; }
  uint8_t* GetPixels() const { return pixels_; }
  // header + 40: RGBQUADs, or WORD indices in mode 0.
  RGBQUAD* GetColourTable() const;
  int GetColourTableMode() const { return mode_; }
  // Null outside the bitmap.
  uint8_t* PixelAddress(int x, int y) const;
  // 1 when the pixel exists and its index differs from the colour's.
  int PixelDiffers(POINT point, COLORREF colour);
  uint8_t IndexOf(COLORREF colour);

  StatusCode DrawThroughDeviceBitmap(HDC dc, const RECT& dest, const RECT& source);
  HBITMAP CreateDeviceBitmapHandle(HDC dc);
  StatusCode ConvertToDeviceBitmap(HDC dc);

  void CopyFrom(DibBitmap* source, const RECT& sourceRect, const RECT& dest, const RECT& clip,
                int transparent, COLORREF colour);
  void BlendFrom(DibBitmap* source, const RECT& sourceRect, const RECT& dest, const RECT& clip,
                 int transparent, COLORREF colour, int weight);
  void FillThroughMask(DeviceBitmap* mask, const RECT& sourceRect, const RECT& dest,
                       const RECT& clip, COLORREF colour);
  void FillThroughSmoothedMask(DeviceBitmap* mask, const RECT& sourceRect, const RECT& dest,
                               const RECT& clip, const uint8_t ramp[4]);
  void TileFrom(DibBitmap* source, const RECT& tile, const RECT& dest, const RECT& clip,
                POINT origin, int transparent, COLORREF colour);
  void FillRect(const RECT& rect, COLORREF colour);
  void DrawDottedFrame(const RECT& rect, COLORREF colour, int thick);

  // ClipCopyRects, then cut to this bitmap's size and the source to the result.
  bool ClipCopyRects(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source,
                     const RECT& clip);

  // How many DIBs were loaded from resources or files (tests of the caches).
  static int LoadCount();

private:
  StatusCode CreateBlank(int width, int height);
  StatusCode LoadResource(uint16_t id, HMODULE module);
  StatusCode ReadFile(const char* fileName);
  UINT Usage() const { return mode_ == 0 ? DIB_PAL_COLORS : DIB_RGB_COLORS; }
  void SetPixel(int x, int y, uint8_t index);

  ColourPalette* palette_ = nullptr;
  BITMAPINFOHEADER* header_ = nullptr;
  int mode_ = 0;
  bool ownsHeader_ = true;
  bool ownsPixels_ = false;
  uint8_t* pixels_ = nullptr;
};

// ramp[0] A's index; ramp[1..3] the nearest palette colours to 5/8 A + 3/8 B,
// 3/8 A + 5/8 B and 1/8 A + 7/8 B (each component cut to its top five bits),
// in the application's palette.
void MakeColourRamp(uint8_t ramp[4], COLORREF a, COLORREF b);

// The resource as a DibBitmap (mode 0, application palette, current resource
// module), made a DeviceBitmap in a screen DC: null with *status 3 or 10250.
DeviceBitmap* LoadBitmapThroughDib(StatusCode* status, uint16_t resourceId);
