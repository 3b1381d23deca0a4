#pragma once
// Win32 only. TextBitmap: a text drawn black on white into a monochrome
// bitmap, used as a mask to paint the text in a colour into a DC or to set
// the indices of a DibBitmap; optionally at double size for 2 x 2 smoothing,
// with an enlarged font, underlined mnemonics, a dotted-frame margin and a
// shadow layer. Texts are 8-bit with 16-bit lengths.
#include <windows.h>

#include <cstdint>
#include <string>

#include "render/DeviceBitmap.h"

class DibBitmap;

enum : uint16_t {
  kTextSmoothed = 0x01,  // drawn at double size, reduced 2 x 2
  kTextEnlarged = 0x02,  // the font at 15/8 of its height and width
  kTextMnemonics = 0x04, // '&' marks removed, the marked character underlined
  kTextFramed = 0x08,    // margins of 5 x 3 (10 x 6 smoothed) for a dotted frame
  kTextShadow = 0x10,    // a second copy behind the text
};

class TextBitmap : public DeviceBitmap {
public:
  explicit TextBitmap(uint16_t flags);
  ~TextBitmap() override;

  // With a font: makes the memory DC on first use (149 when it cannot), an
  // enlarged font in enlarged mode (149), and selects it. Without one:
  // deselects and deletes an enlarged font; with release also deselects the
  // bitmap and the font and deletes the DC.
  StatusCode SelectFont(HFONT font, int release);
  void MeasureText(SIZE* size, const char* text, uint16_t length);
  void MeasureTextInRect(SIZE* size, const char* text, uint16_t length, const RECT& rect,
                         UINT format, int tabSize);
  // Keeps a bitmap larger in both directions; else a new one of at least 1 x 1
  // (3 when it cannot be made). Framed mode adds its margins.
  StatusCode EnsureSize(int width, int height);
  StatusCode DrawTextAt(const char* text, uint16_t length, POINT point, int clear);
  StatusCode DrawTextInRect(const char* text, uint16_t length, const RECT& rect, UINT format,
                            int tabSize, int clear, int fit);
  // The text without marks (empty result: no mark before the last
  // character), with the underline of the first marked character.
  bool StripMnemonics(RECT* underline, const char* text, uint16_t length, std::string& out);
  // Paints the text's black pixels in colour, leaving the others.
  void DrawToDC(HDC dc, COLORREF colour, const RECT& dest, const RECT& source, const RECT& clip);
  void FillMask(DibBitmap* dib, COLORREF colour, const RECT& dest, const RECT& source,
                const RECT& clip);
  void FillSmoothed(DibBitmap* dib, const uint8_t ramp[4], const RECT& dest, const RECT& source,
                    const RECT& clip);
  void DrawFramedMask(DibBitmap* dib, COLORREF colour, const RECT& dest, const RECT& source,
                      const RECT& clip);
  void DrawFramedSmoothed(DibBitmap* dib, const uint8_t ramp[4], const RECT& dest,
                          const RECT& source, const RECT& clip);

  bool IsSmoothed() const { return (flags_ & kTextSmoothed) != 0; }
  bool IsEnlarged() const { return (flags_ & kTextEnlarged) != 0; }
  bool HasMnemonics() const { return (flags_ & kTextMnemonics) != 0; }
  bool IsFramed() const { return (flags_ & kTextFramed) != 0; }
  bool HasShadow() const { return (flags_ & kTextShadow) != 0; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  uint16_t GetFlags() const { return flags_; }
  HFONT GetFont() const { return font_; }
  HDC GetDC() const { return dc_; }

private:
  void SelectBitmap();
  int MarginX() const { return IsFramed() ? (IsSmoothed() ? 10 : 5) : 0; }
  int MarginY() const { return IsFramed() ? (IsSmoothed() ? 6 : 3) : 0; }
  UINT TabFormat(const char* text, uint16_t length, UINT format, int tabSize) const;

  uint16_t flags_;
  HFONT font_ = nullptr;
  HFONT enlarged_ = nullptr;
  HGDIOBJ ownFont_ = nullptr;
  HGDIOBJ ownBitmap_ = nullptr;
  HDC dc_ = nullptr;
};
