#include "render/TextStyle.h"

#include <cstring>

TextStyle::TextStyle() { std::memset(&font_, 0, sizeof font_); }

void TextStyle::SetFont(const LOGFONTA& font) {
  std::memcpy(&font_, &font, sizeof font_);
  MarkFontChanged();
}

void TextStyle::MarkFontChanged() {
  MarkChanged(1);
  fontChanged_ = 1;
  fontWord_ = 0;
}

void TextStyle::MarkChanged(int value) {
  changed_ = value;
  layoutWord_ = 0;
}

void TextStyle::SetMode(int flag) {
  MarkChanged(1);
  mode_ = flag ? 1 : 2;
}

void TextStyle::SetColourPair(COLORREF first, COLORREF second) {
  first_ = first;
  second_ = second;
  MarkChanged(1);
}
