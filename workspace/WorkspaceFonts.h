#pragma once
// The workspace's fonts: nine font descriptions read with the resource
// library current, and the two fonts made from the first and the third.
// Heights are character heights (a negative LOGFONT height), so a text of
// height 15 is 15 pixels from the top of its capitals to its descenders'
// end, as every screen has always drawn it.
//
// CaptionPainter: a large caption text drawn with a shadow, smoothed
// through two colour ramps of the application's palette.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/Status.h"
#include "foundation/TextString.h"
#include "render/FontCache.h"

class CFont;
class TextBitmap;

class WorkspaceFonts {
 public:
  enum { kDescriptionCount = 9 };
  // The face every fixed description names.
  static const char kFixedFace[];

  WorkspaceFonts() = default;
  virtual ~WorkspaceFonts();
  WorkspaceFonts(const WorkspaceFonts&) = delete;
  WorkspaceFonts& operator=(const WorkspaceFonts&) = delete;

  // With the library as the current resource module: description 1 and the
  // first font (unless made already), descriptions 2 and 3 and the second
  // font, then descriptions 4 to 9. 0, or 149 when a font cannot be made
  // (the later descriptions keep their defaults).
  virtual StatusCode Load(HMODULE resources);

  CFont* GetFirstFont() const { return first_; }
  CFont* GetSecondFont() const { return second_; }
  // Description n (1-9).
  const FontSpec& GetDescription(int n) const { return descriptions_[n - 1]; }

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

 private:
  CFont* first_ = nullptr;
  CFont* second_ = nullptr;
  FontSpec descriptions_[kDescriptionCount];
};

class CaptionPainter {
 public:
  // Large: a 43-pixel font, else 20.
  explicit CaptionPainter(int large);
  virtual ~CaptionPainter();
  CaptionPainter(const CaptionPainter&) = delete;
  CaptionPainter& operator=(const CaptionPainter&) = delete;

  // 1 when the text or background colour changed; 0 without an application
  // palette (the render host's). Palette-index colours (flag 0x01) are read from the palette.
  virtual int SetColours(COLORREF text, COLORREF background, COLORREF shadow);
  // 1 on success; 0 for a null text or when the bitmap cannot grow.
  virtual int SetText(const char* text);
  // The text's extent at (x, y), cut to the clip (none when empty), filled
  // with the background, then the shadow two pixels down and right and the
  // text on it.
  virtual void Draw(HDC dc, int x, int y, const RECT& clip);

  SIZE GetExtent() const { return extent_; }
  const char* GetText() const { return text_.Text(); }
  COLORREF GetTextColour() const { return textColour_; }
  uint8_t GetBackgroundIndex() const { return backgroundIndex_; }
  const uint8_t* GetTextRamp() const { return textRamp_; }
  const uint8_t* GetShadowRamp() const { return shadowRamp_; }

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

 private:
  int large_;
  TextString text_;
  std::unique_ptr<TextBitmap> bitmap_;
  SIZE extent_ = {0, 0};
  POINT offset_ = {0, 0};
  HFONT font_ = nullptr;
  COLORREF textColour_ = RGB(255, 255, 255);
  COLORREF background_ = 0;
  uint8_t backgroundIndex_ = 0;
  uint8_t textRamp_[4] = {};
  uint8_t shadowRamp_[4] = {};
};
