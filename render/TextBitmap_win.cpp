#include "render/TextBitmap.h"

#include <algorithm>
#include <cstdlib>

#include "render/DibBitmap.h"
#include "render/TextRules.h"

TextBitmap::TextBitmap(uint16_t flags) : flags_(flags) {}

TextBitmap::~TextBitmap() { SelectFont(nullptr, 1); }

StatusCode TextBitmap::SelectFont(HFONT font, int release) {
  if (font != nullptr) {
    if (dc_ == nullptr) {
      dc_ = ::CreateCompatibleDC(nullptr);
      if (dc_ == nullptr) return kStatusNoDevice;
    }
    HFONT use = font;
    if (IsEnlarged()) {
      LOGFONTA lf;
      if (::GetObjectA(font, sizeof lf, &lf) == 0) return kStatusNoDevice;
      lf.lfHeight = std::abs(lf.lfHeight * 15 / 8);
      lf.lfWidth = lf.lfWidth * 15 / 8;
      HFONT made = ::CreateFontIndirectA(&lf);
      if (made == nullptr) return kStatusNoDevice;
      HGDIOBJ previous = ::SelectObject(dc_, made);
      if (ownFont_ == nullptr) ownFont_ = previous;
      if (enlarged_ != nullptr) ::DeleteObject(enlarged_);
      enlarged_ = made;
      use = made;
    } else {
      HGDIOBJ previous = ::SelectObject(dc_, use);
      if (ownFont_ == nullptr) ownFont_ = previous;
      if (enlarged_ != nullptr) {
        ::DeleteObject(enlarged_);
        enlarged_ = nullptr;
      }
    }
    font_ = use;
    return kStatusOk;
  }
  if (enlarged_ != nullptr) {
    if (dc_ != nullptr && ownFont_ != nullptr) ::SelectObject(dc_, ownFont_);
    ::DeleteObject(enlarged_);
    enlarged_ = nullptr;
  }
  font_ = nullptr;
  if (release && dc_ != nullptr) {
    if (ownBitmap_ != nullptr) ::SelectObject(dc_, ownBitmap_);
    if (ownFont_ != nullptr) ::SelectObject(dc_, ownFont_);
    ::DeleteDC(dc_);
    dc_ = nullptr;
    ownBitmap_ = ownFont_ = nullptr;
  }
  return kStatusOk;
}

bool TextBitmap::StripMnemonics(RECT* underline, const char* text, uint16_t length,
                                std::string& out) {
  int marked = -1;
  if (!StripMnemonicMarks(text, length, out, &marked)) return false;
  if (marked >= 0 && underline != nullptr && dc_ != nullptr) {
    SIZE before = {}, ch = {};
    ::GetTextExtentPoint32A(dc_, out.data(), marked, &before);
    ::GetTextExtentPoint32A(dc_, out.data() + marked, 1, &ch);
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc_, &tm);
    int top = tm.tmAscent + 1, bottom = top + 1;
    if (IsSmoothed()) {
      top = tm.tmAscent + 1 + ((tm.tmAscent + 1) & 1);  // the smallest even number above the ascent
      bottom = top + 2;
    }
    ::SetRect(underline, before.cx, top, before.cx + ch.cx, bottom);
  }
  return true;
}

void TextBitmap::MeasureText(SIZE* size, const char* text, uint16_t length) {
  size->cx = size->cy = 0;
  if (length == 0 || dc_ == nullptr) return;
  std::string stripped;
  if (HasMnemonics() && StripMnemonics(nullptr, text, length, stripped)) {
    text = stripped.data();
    length = static_cast<uint16_t>(stripped.size());
  }
  ::GetTextExtentPoint32A(dc_, text, length, size);
}

UINT TextBitmap::TabFormat(const char* text, uint16_t length, UINT format, int tabSize) const {
  if (tabSize > 0 && std::find(text, text + length, '\t') != text + length)
    format |= DT_EXPANDTABS | DT_TABSTOP | ((tabSize & 0xFF) << 8);
  return format;
}

void TextBitmap::MeasureTextInRect(SIZE* size, const char* text, uint16_t length,
                                   const RECT& rect, UINT format, int tabSize) {
  size->cx = size->cy = 0;
  if (length == 0 || dc_ == nullptr) return;
  std::string stripped;
  if (IsSmoothed() && (HasMnemonics() || (format & DT_NOPREFIX))) {
    if (StripMnemonics(nullptr, text, length, stripped)) {
      text = stripped.data();
      length = static_cast<uint16_t>(stripped.size());
    }
    format |= DT_NOPREFIX;
  }
  format = TabFormat(text, length, format, tabSize) | DT_CALCRECT;
  RECT r = MakeRect(0, 0, RectWidth(rect), RectHeight(rect));
  ::DrawTextA(dc_, text, length, &r, format);
  size->cx = RectWidth(r);
  size->cy = RectHeight(r);
}

StatusCode TextBitmap::EnsureSize(int width, int height) {
  if (IsFramed()) {
    width += IsSmoothed() ? 20 : 5;
    height += IsSmoothed() ? 12 : 3;
  }
  if (m_hObject != nullptr && width < GetWidth() && height < GetHeight()) return kStatusOk;
  if (m_hObject != nullptr) {
    if (dc_ != nullptr && ownBitmap_ != nullptr) {
      ::SelectObject(dc_, ownBitmap_);
      ownBitmap_ = nullptr;
    }
    DeleteObject();
  }
  width_ = height_ = 0;
  if (!CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr)) return kStatusNoMemory;
  return kStatusOk;
}

void TextBitmap::SelectBitmap() {
  HGDIOBJ previous = ::SelectObject(dc_, m_hObject);
  if (ownBitmap_ == nullptr) ownBitmap_ = previous;
}

StatusCode TextBitmap::DrawTextInRect(const char* text, uint16_t length, const RECT& rect,
                                      UINT format, int tabSize, int clear, int fit) {
  if (dc_ == nullptr) return kStatusNoDevice;
  if (m_hObject == nullptr) {
    SIZE size;
    MeasureTextInRect(&size, text, length, rect, format, tabSize);
    // Text that DrawText centres or aligns to the far edge lands away from
    // the corner: the bitmap spans the rectangle in that direction, so the
    // text is not cut.
    if (format & (DT_CENTER | DT_RIGHT)) size.cx = std::max<LONG>(size.cx, RectWidth(rect));
    if (format & (DT_VCENTER | DT_BOTTOM)) size.cy = std::max<LONG>(size.cy, RectHeight(rect));
    if (fit) {
      size.cx = std::min<LONG>(size.cx, RectWidth(rect));
      size.cy = std::min<LONG>(size.cy, RectHeight(rect));
    }
    StatusCode st = EnsureSize(size.cx, size.cy);
    if (st != kStatusOk) return st;
  }
  std::string stripped;
  RECT underline = MakeRect(0, 0, 0, 0);
  bool lined = false;
  if (IsSmoothed() && (HasMnemonics() || (format & DT_NOPREFIX))) {
    if (StripMnemonics(&underline, text, length, stripped)) {
      text = stripped.data();
      length = static_cast<uint16_t>(stripped.size());
      lined = !RectIsEmpty(underline);
    }
    format |= DT_NOPREFIX;
  }
  RECT r = rect;
  ::InflateRect(&r, -MarginX(), -MarginY());
  SelectBitmap();
  if (clear) ::PatBlt(dc_, 0, 0, GetWidth(), GetHeight(), WHITENESS);
  ::SetBkColor(dc_, RGB(255, 255, 255));
  ::SetTextColor(dc_, RGB(0, 0, 0));
  ::SetBkMode(dc_, OPAQUE);
  format = TabFormat(text, length, format, tabSize);
  ::DrawTextA(dc_, text, length, &r, format);
  if (lined) {
    RectOffset(underline, r.left, r.top);
    ::PatBlt(dc_, underline.left, underline.top, RectWidth(underline), RectHeight(underline),
             BLACKNESS);
  }
  return kStatusOk;
}

StatusCode TextBitmap::DrawTextAt(const char* text, uint16_t length, POINT point, int clear) {
  if (dc_ == nullptr) return kStatusNoDevice;
  if (m_hObject == nullptr) {
    SIZE size;
    MeasureText(&size, text, length);
    StatusCode st = EnsureSize(size.cx, size.cy);
    if (st != kStatusOk) return st;
  }
  std::string stripped;
  RECT underline = MakeRect(0, 0, 0, 0);
  bool lined = false;
  if (HasMnemonics() && StripMnemonics(&underline, text, length, stripped)) {
    text = stripped.data();
    length = static_cast<uint16_t>(stripped.size());
    lined = !RectIsEmpty(underline);
  }
  POINT start = {point.x + MarginX(), point.y + MarginY()};
  SelectBitmap();
  if (clear) ::PatBlt(dc_, 0, 0, GetWidth(), GetHeight(), WHITENESS);
  ::SetBkColor(dc_, RGB(255, 255, 255));
  ::SetTextColor(dc_, RGB(0, 0, 0));
  ::SetBkMode(dc_, OPAQUE);
  ::TextOutA(dc_, start.x, start.y, text, length);
  if (lined) {
    RectOffset(underline, start.x, start.y);
    ::PatBlt(dc_, underline.left, underline.top, RectWidth(underline), RectHeight(underline),
             BLACKNESS);
  }
  return kStatusOk;
}

void TextBitmap::DrawToDC(HDC dc, COLORREF colour, const RECT& dest, const RECT& source,
                          const RECT& clip) {
  RECT d, s;
  if (m_hObject == nullptr || !ClipCopyRects(&d, &s, dest, source, clip)) return;
  HDC memory = dc_;
  bool temporary = false;
  if (memory == nullptr) {
    memory = ::CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    temporary = true;
  }
  HGDIOBJ oldBitmap = ::SelectObject(memory, m_hObject);
  HBRUSH brush = ::CreateSolidBrush(colour);
  HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  COLORREF oldBk = ::SetBkColor(dc, 0x02FFFFFF);
  COLORREF oldText = ::SetTextColor(dc, 0x02000000);
  int w = RectWidth(d), h = RectHeight(d);
  ::PatBlt(dc, d.left, d.top, w, h, PATINVERT);
  ::BitBlt(dc, d.left, d.top, w, h, memory, s.left, s.top, SRCAND);
  ::PatBlt(dc, d.left, d.top, w, h, PATINVERT);
  ::SetBkColor(dc, oldBk);
  ::SetTextColor(dc, oldText);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(brush);
  if (temporary) {
    ::SelectObject(memory, oldBitmap);
    ::DeleteDC(memory);
  } else if (ownBitmap_ == nullptr) {
    ownBitmap_ = oldBitmap;
  }
}

void TextBitmap::FillMask(DibBitmap* dib, COLORREF colour, const RECT& dest, const RECT& source,
                          const RECT& clip) {
  dib->FillThroughMask(this, source, dest, clip, colour);
}

void TextBitmap::FillSmoothed(DibBitmap* dib, const uint8_t ramp[4], const RECT& dest,
                              const RECT& source, const RECT& clip) {
  dib->FillThroughSmoothedMask(this, source, dest, clip, ramp);
}

void TextBitmap::DrawFramedMask(DibBitmap* dib, COLORREF colour, const RECT& dest,
                                const RECT& source, const RECT& clip) {
  dib->DrawDottedFrame(dest, colour, IsSmoothed());
  FillMask(dib, colour, dest, source, clip);
}

void TextBitmap::DrawFramedSmoothed(DibBitmap* dib, const uint8_t ramp[4], const RECT& dest,
                                    const RECT& source, const RECT& clip) {
  dib->DrawDottedFrame(dest, PaletteIndexColour(ramp[0]), 1);
  FillSmoothed(dib, ramp, dest, source, clip);
}
