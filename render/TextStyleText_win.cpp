#include <cstring>

#include "render/TextStyle.h"

StatusCode TextStyle::SetText(const char* text) {
  MarkChanged(1);
  return text_.AssignText(text != nullptr ? text : "");
}

void TextStyle::SetDrawFlags(UINT flags) {
  drawFlags_ = flags;
  MarkChanged(1);
}

void TextStyle::SetAlignment(int horizontal, int vertical) {
  alignH_ = horizontal;
  alignV_ = vertical;
  MarkChanged(1);
}

void TextStyle::SetWrapValue(int maxLines) {
  wrap_ = maxLines;
  MarkChanged(1);
}

void TextStyle::SetHighlight(COLORREF halo, int width) {
  halo_ = halo;
  haloWidth_ = width < 0 ? 0 : width;
  MarkChanged(1);
}

void TextStyle::SetShading(uint32_t rampEntry, int value) {
  shadingEntry_ = rampEntry;
  shadingValue_ = value;
  MarkChanged(1);
}

UINT TextStyle::FormatFlags() const {
  UINT flags = drawFlags_;
  if (alignH_ == 1) flags |= DT_RIGHT;
  if (alignH_ == 2) flags |= DT_CENTER;
  if (wrap_ == 1) {
    flags |= DT_SINGLELINE;
    if (alignV_ == 1) flags |= DT_BOTTOM;
    if (alignV_ == 2) flags |= DT_VCENTER;
  } else {
    flags |= DT_WORDBREAK;
  }
  return flags;
}

HFONT TextStyle::CreateStyleFont(bool* owned) const {
  *owned = false;
  if (font_.lfFaceName[0] == 0 && font_.lfHeight == 0) return HFONT(::GetStockObject(DEFAULT_GUI_FONT));
  HFONT font = ::CreateFontIndirectA(&font_);
  if (font == nullptr) return HFONT(::GetStockObject(DEFAULT_GUI_FONT));
  *owned = true;
  return font;
}

StatusCode TextStyle::Measure(SIZE* size, int width) const {
  size->cx = size->cy = 0;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return 10250;
  bool owned;
  HFONT font = CreateStyleFont(&owned);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT r = {0, 0, width > 0 ? width : 0x7FFF, 0};
  UINT flags = FormatFlags() & ~UINT(DT_BOTTOM | DT_VCENTER | DT_RIGHT | DT_CENTER);
  ::DrawTextA(dc, text_.Text(), -1, &r, flags | DT_CALCRECT);
  ::SelectObject(dc, old);
  if (owned) ::DeleteObject(font);
  ::DeleteDC(dc);
  size->cx = r.right - r.left;
  size->cy = r.bottom - r.top;
  return 0;
}

void TextStyle::Draw(HDC dc, const RECT& rect, COLORREF colour) const {
  bool owned;
  HFONT font = CreateStyleFont(&owned);
  HGDIOBJ old = ::SelectObject(dc, font);
  int oldMode = ::SetBkMode(dc, mode_ == 2 ? OPAQUE : TRANSPARENT);
  COLORREF oldBack = ::SetBkColor(dc, second_);
  RECT r = rect;
  COLORREF oldText = ::GetTextColor(dc);
  if (haloWidth_ > 0) {
    // The halo: the text drawn around its place, then the text on top.
    if (mode_ == 2) {
      HBRUSH back = ::CreateSolidBrush(second_);
      ::FillRect(dc, &r, back);
      ::DeleteObject(back);
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, halo_);
    for (int dy = -haloWidth_; dy <= haloWidth_; ++dy) {
      for (int dx = -haloWidth_; dx <= haloWidth_; ++dx) {
        if (dx == 0 && dy == 0) continue;
        RECT moved = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        ::DrawTextA(dc, text_.Text(), -1, &moved, FormatFlags());
      }
    }
  }
  if (shadingValue_ == -1) {
    int mode = ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, second_);
    RECT shadow = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    ::DrawTextA(dc, text_.Text(), -1, &shadow, FormatFlags());
    ::SetBkMode(dc, mode);
  }
  ::SetTextColor(dc, colour != CLR_INVALID ? colour : first_);
  ::DrawTextA(dc, text_.Text(), -1, &r, FormatFlags());
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBack);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, old);
  if (owned) ::DeleteObject(font);
}
