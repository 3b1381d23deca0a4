#pragma once
// Fonts and width tables of one device context; the same tables measure and
// draw (ExtTextOutA with per-character advances), so layout, hit-testing and
// painting agree to the pixel.
#include <windows.h>

#include <map>
#include <vector>

#include "standins/retrieval/core/View.h"

namespace reteng {

class GdiMeasurer : public ret::Measurer {
 public:
  explicit GdiMeasurer(HDC dc) : dc_(dc) {}
  ~GdiMeasurer() override;
  GdiMeasurer(const GdiMeasurer&) = delete;
  GdiMeasurer& operator=(const GdiMeasurer&) = delete;

  int Font(const ret::FontKey& key) override;
  void Metrics(int font, int* ascent, int* descent) override;
  int Width(int font, uint8_t ch) override;
  HFONT Handle(int font) const { return fonts_[font].font; }
  int Dpi() const;

 private:
  struct Entry {
    HFONT font;
    int ascent, descent;
    int widths[256];
  };
  HDC dc_;
  std::map<ret::FontKey, int> ids_;
  std::vector<Entry> fonts_;
};

// Paints a view's lines that meet clip (client coordinates) into dc.
void PaintView(ret::View& view, const ret::Layout& layout, GdiMeasurer& m, HDC dc, const RECT& clip,
               int dx, int dy, bool selection, HBRUSH markBrush, HPALETTE palette);

}  // namespace reteng
