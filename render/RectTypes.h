#pragma once
// The Win32 rectangle, point, size and colour types, for the portable drawing
// code too: natively the same layouts are declared here.
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
typedef int32_t LONG;
typedef uint32_t COLORREF;
struct RECT { LONG left, top, right, bottom; };
struct POINT { LONG x, y; };
struct SIZE { LONG cx, cy; };
#endif

// Pure rectangle helpers with the Win32 meaning (right and bottom exclusive;
// a rectangle with right <= left or bottom <= top is empty).
inline RECT MakeRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  RECT rc; rc.left = l; rc.top = t; rc.right = r; rc.bottom = b; return rc;
}
inline bool RectIsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool RectEquals(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline int32_t RectWidth(const RECT& r) { return r.right - r.left; }
inline int32_t RectHeight(const RECT& r) { return r.bottom - r.top; }
inline void RectOffset(RECT& r, int32_t dx, int32_t dy) { r.left += dx; r.right += dx; r.top += dy; r.bottom += dy; }
// IntersectRect: the common part, or the empty (0,0,0,0) and false.
bool RectIntersect(RECT* out, const RECT& a, const RECT& b);
// Whether two rectangles meet (rectangles that only touch do not).
inline bool RectsMeet(const RECT& a, const RECT& b) { RECT t; return RectIntersect(&t, a, b); }

// Colour forms: PALETTERGB and PALETTEINDEX.
inline COLORREF PaletteRgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0x02000000u | ((b & 0xFF) << 16) | ((g & 0xFF) << 8) | (r & 0xFF);
}
inline bool IsPaletteIndexColour(COLORREF c) { return c >= 0x01000000u && c <= 0x01FFFFFFu; }
inline COLORREF PaletteIndexColour(uint8_t index) { return 0x01000000u | index; }
// The cell of a colour in a 4096-entry lookup table: 4 bits each of red, green, blue.
inline uint16_t ColourLookupCell(uint32_t r, uint32_t g, uint32_t b) {
  return static_cast<uint16_t>(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}
