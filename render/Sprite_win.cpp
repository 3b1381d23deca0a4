#include "render/Sprite.h"

#include <cstring>

#include "render/DibBitmap.h"
#include "render/RenderHost.h"
#include "render/TextBitmap.h"

namespace {
uint16_t g_serial = 0;
}  // namespace

Sprite::Sprite() : serial_(++g_serial) {}

Sprite::Sprite(StatusCode* status, uint16_t resourceId, int dib, uint8_t rows, uint8_t columns,
               COLORREF transparent, HMODULE module)
    : rows_(rows ? rows : 1), columns_(columns ? columns : 1), transparent_(transparent),
      serial_(++g_serial) {
  if (*status == kStatusOk) *status = LoadBitmap(resourceId, dib, module);
}

Sprite::~Sprite() {
  RECT r;
  GetRect(&r);
  Tell(kSpriteDestroyed, r, nullptr);
  delete picture_;
}

StatusCode Sprite::LoadBitmap(uint16_t resourceId, int dib, HMODULE module) {
  StatusCode st = kStatusOk;
  DeviceBitmap* picture = nullptr;
  if (dib) {
    ColourPalette* palette = GetApplicationPalette();
    if (palette == nullptr) return kStatusGeneralFailure;
    picture = new (std::nothrow) DibBitmap(&st, resourceId, 0, palette, module);
    flags_ |= 1;
    if (!IsPaletteIndexColour(transparent_))
      transparent_ = PaletteIndexColour(PaletteIndexOf(palette, transparent_));
  } else {
    picture = new (std::nothrow) DeviceBitmap(&st, resourceId, module);
    flags_ &= ~1;
  }
  if (picture == nullptr || st != kStatusOk) {
    delete picture;
    return kStatusNoMemory;
  }
  delete picture_;
  picture_ = picture;
  frameWidth_ = static_cast<uint16_t>(picture_->GetWidth() / columns_);
  frameHeight_ = static_cast<uint16_t>(picture_->GetHeight() / rows_);
  return kStatusOk;
}

void Sprite::Tell(uint16_t event, const RECT& rect, const RECT* second) {
  if (observer_ != nullptr) observer_->OnSpriteEvent(this, event, serial_, rect, second);
}

DibBitmap* Sprite::PictureAsDib() const { return dynamic_cast<DibBitmap*>(picture_); }

void Sprite::GetRect(RECT* rect) const {
  ::SetRect(rect, x_, y_, x_ + frameWidth_, y_ + frameHeight_);
}

void Sprite::GetFrameRect(RECT* rect) const {
  int l = column_ * frameWidth_, t = row_ * frameHeight_;
  ::SetRect(rect, l, t, l + frameWidth_, t + frameHeight_);
}

int Sprite::MoveTo(int x, int y, int flag) {
  if (x == x_ && y == y_) return 0;
  RECT old;
  GetRect(&old);
  x_ = x;
  y_ = y;
  RECT now;
  GetRect(&now);
  Tell(flag ? kSpriteMovedFlagged : kSpriteMoved, old, &now);
  return 1;
}

int Sprite::SetLayer(uint16_t layer, int flag) {
  if (layer == layer_) return 0;
  layer_ = layer;
  RECT r;
  GetRect(&r);
  Tell(flag ? kSpriteLayerFlagged : kSpriteLayer, r, nullptr);
  return 1;
}

int Sprite::SetFrame(uint8_t row, uint8_t column, int flag) {
  if (column >= columns_ || row >= rows_ || (row == row_ && column == column_)) return 0;
  row_ = row;
  column_ = column;
  Invalidate(flag);
  return 1;
}

int Sprite::SetVisible(int visible, int flag) {
  if ((visible != 0) == IsVisible()) return 0;
  if (visible)
    flags_ |= 2;
  else
    flags_ &= ~2;
  Invalidate(flag);
  return 1;
}

void Sprite::Invalidate(int flag) {
  RECT r;
  GetRect(&r);
  Tell(flag ? kSpriteChangedFlagged : kSpriteChanged, r, nullptr);
}

int Sprite::HitTest(POINT point, uint8_t row, uint8_t column) {
  RECT r;
  GetRect(&r);
  if (picture_ == nullptr || !::PtInRect(&r, point)) return 0;
  if (row == 255) row = row_;
  if (column == 255) column = column_;
  POINT p = {point.x - x_ + column * frameWidth_, point.y - y_ + row * frameHeight_};
  return picture_->IsOpaqueAt(p, transparent_);
}

COLORREF Sprite::GetCentreColour(StatusCode* status) {
  DibBitmap* dib = PictureAsDib();
  if (dib == nullptr || dynamic_cast<TextBitmap*>(picture_) != nullptr) {
    *status = kStatusGeneralFailure;
    return 0xFFFFFF;
  }
  RECT f;
  GetFrameRect(&f);
  const uint8_t* p = dib->PixelAddress(f.left + frameWidth_ / 2, f.top + frameHeight_ / 2);
  if (p == nullptr) {
    *status = kStatusGeneralFailure;
    return 0xFFFFFF;
  }
  *status = kStatusOk;
  return GetPaletteColour(dib->GetPalette(), *p);
}

void Sprite::Draw(HDC dc, const RECT& clip, int transparent, int originX, int originY) {
  if (!IsVisible() || picture_ == nullptr) return;
  RECT r, f;
  GetRect(&r);
  GetFrameRect(&f);
  picture_->Draw(dc, r, f, clip, POINT{originX, originY}, transparent, transparent_);
}

void Sprite::DrawIntoDib(DibBitmap* target, const RECT& clip, int transparent, int offsetX,
                         int offsetY) {
  DibBitmap* dib = PictureAsDib();
  if (!IsVisible() || dib == nullptr || target == nullptr) return;
  RECT r, f, c = clip;
  GetRect(&r);
  GetFrameRect(&f);
  if (offsetX != 0 || offsetY != 0) {
    RectOffset(r, offsetX, offsetY);
    RectOffset(c, offsetX, offsetY);
  }
  target->CopyFrom(dib, f, r, c, transparent, transparent_);
}

StatusCode Sprite::ConvertToDeviceBitmap(HDC dc) {
  DibBitmap* dib = PictureAsDib();
  if (dib == nullptr) return kStatusOk;
  DeviceBitmap* device = dib->MakeDeviceBitmap(dc);
  if (device == nullptr) return kStatusNoMemory;
  delete picture_;
  picture_ = device;
  flags_ &= ~1;
  return kStatusOk;
}

// --- TextSprite ---

TextSprite::TextSprite() = default;

TextSprite::TextSprite(StatusCode* status, const char* text, const RECT& rect, HFONT font,
                       UINT format, uint16_t textFlags, COLORREF background, int tabSize)
    : background_(background) {
  if (*status == kStatusOk) *status = SetText(text, font, rect, format, textFlags, tabSize, 0);
}

TextSprite::~TextSprite() {
  if (TextBitmap* tb = GetTextBitmap()) tb->SelectFont(nullptr, 1);
}

TextBitmap* TextSprite::GetTextBitmap() const { return static_cast<TextBitmap*>(picture_); }

ColourPalette* TextSprite::GetBitmapPalette() {
  return picture_ != nullptr ? picture_->GetPalette() : nullptr;
}

StatusCode TextSprite::SetText(const char* text, HFONT font, const RECT& rect, UINT format,
                               uint16_t textFlags, int tabSize, int fit) {
  if (TextBitmap* old = GetTextBitmap()) {
    if (keepFont_) old->SelectFont(nullptr, 0);
    delete old;
    picture_ = nullptr;
  }
  TextBitmap* tb = new (std::nothrow) TextBitmap(textFlags);
  if (tb == nullptr) return kStatusNoMemory;
  picture_ = tb;
  StatusCode st = tb->SelectFont(font, 0);
  if (st != kStatusOk) return st;
  int scale = tb->IsSmoothed() ? 2 : 1;
  RECT layout = MakeRect(0, 0, RectWidth(rect) * scale, RectHeight(rect) * scale);
  const char* t = text != nullptr ? text : "";
  st = tb->DrawTextInRect(t, static_cast<uint16_t>(std::strlen(t)), layout, format, tabSize, 1, fit);
  if (!keepFont_) tb->SelectFont(nullptr, 1);
  x_ = rect.left;
  y_ = rect.top;
  frameWidth_ = static_cast<uint16_t>(tb->GetWidth() / scale);
  frameHeight_ = static_cast<uint16_t>(tb->GetHeight() / scale);
  rows_ = tb->IsFramed() ? 2 : 1;
  columns_ = 1;
  row_ = column_ = 0;
  transparent_ = 0xFFFFFF;
  flags_ |= 1;
  return st;
}

StatusCode TextSprite::ReplaceText(const char* text, HFONT font, const RECT& rect, UINT format,
                                   uint16_t textFlags, int tabSize, int fit) {
  uint8_t row = row_, column = column_;
  StatusCode st = SetText(text, font, rect, format, textFlags, tabSize, fit);
  if (row < rows_) row_ = row;
  if (column < columns_) column_ = column;
  return st;
}

StatusCode TextSprite::UpdateText(const char* text, POINT position) {
  TextBitmap* tb = GetTextBitmap();
  if (!keepFont_ || tb == nullptr || tb->GetFont() == nullptr) return kStatusGeneralFailure;
  const char* t = text != nullptr ? text : "";
  uint16_t n = static_cast<uint16_t>(std::strlen(t));
  SIZE size;
  tb->MeasureText(&size, t, n);
  StatusCode st = tb->EnsureSize(size.cx, size.cy);
  if (st != kStatusOk) return st;
  st = tb->DrawTextAt(t, n, POINT{0, 0}, 1);
  x_ = position.x;
  y_ = position.y;
  int scale = tb->IsSmoothed() ? 2 : 1;
  frameWidth_ = static_cast<uint16_t>(tb->GetWidth() / scale);
  frameHeight_ = static_cast<uint16_t>(tb->GetHeight() / scale);
  rows_ = tb->IsFramed() ? 2 : 1;
  columns_ = 1;
  return st;
}

int TextSprite::SetColours(COLORREF text, COLORREF background, int flag) {
  ColourPalette* palette = GetApplicationPalette();
  text = ResolvePaletteColour(palette, text);
  background = ResolvePaletteColour(palette, background);
  if (text == textColour_ && background == background_) return 0;
  textColour_ = text;
  background_ = background;
  rampOutdated_ = 1;
  textRamp_[0] = PaletteIndexOf(palette, text);
  textRamp_[1] = textRamp_[2] = textRamp_[3] = 0;
  Invalidate(flag);
  return 1;
}

int TextSprite::SetRamp(const uint8_t ramp[4], int flag) {
  if (std::memcmp(ramp, textRamp_, 4) == 0) return 0;
  std::memcpy(textRamp_, ramp, 4);
  rampOutdated_ = 0;
  Invalidate(flag);
  return 1;
}

int TextSprite::SetShadow(COLORREF colour, const uint8_t* ramp, int offset, int flag) {
  bool changed = false;
  if (offset != shadowOffset_) {
    shadowOffset_ = offset;
    changed = true;
  }
  ColourPalette* palette = GetApplicationPalette();
  colour = ResolvePaletteColour(palette, colour);
  if (colour != shadowColour_) {
    shadowColour_ = colour;
    rampOutdated_ = 1;
    changed = true;
  }
  if (ramp != nullptr) {
    if (std::memcmp(ramp, shadowRamp_, 4) != 0) changed = true;
    std::memcpy(shadowRamp_, ramp, 4);
    rampOutdated_ = 0;
  } else {
    uint8_t first = PaletteIndexOf(palette, shadowColour_);
    if (first != shadowRamp_[0]) changed = true;
    shadowRamp_[0] = first;
    shadowRamp_[1] = shadowRamp_[2] = shadowRamp_[3] = 0;
  }
  if (changed) Invalidate(flag);
  return changed ? 1 : 0;
}

void TextSprite::DrawIntoDib(DibBitmap* target, const RECT& clip, int, int offsetX, int offsetY) {
  TextBitmap* tb = GetTextBitmap();
  if (tb == nullptr || !IsVisible() || target == nullptr) return;
  RECT r, c = clip;
  GetRect(&r);
  if (offsetX != 0 || offsetY != 0) {
    RectOffset(r, offsetX, offsetY);
    RectOffset(c, offsetX, offsetY);
  }
  RECT shadow = r;
  RectOffset(shadow, shadowOffset_, shadowOffset_);
  if (tb->HasShadow()) {
    c.right += shadowOffset_;
    c.bottom += shadowOffset_;
  }
  RECT source = MakeRect(0, 0, frameWidth_, frameHeight_);
  bool framed = tb->IsFramed() && row_ == 1;
  if (tb->IsSmoothed()) {
    if (rampOutdated_) {
      MakeColourRamp(textRamp_, textColour_, background_);
      rampOutdated_ = 0;
    }
    if (framed) {
      if (tb->HasShadow()) tb->DrawFramedSmoothed(target, shadowRamp_, shadow, source, c);
      tb->DrawFramedSmoothed(target, textRamp_, r, source, c);
    } else {
      if (tb->HasShadow()) tb->FillSmoothed(target, shadowRamp_, shadow, source, c);
      tb->FillSmoothed(target, textRamp_, r, source, c);
    }
    return;
  }
  COLORREF shadowIndex = PaletteIndexColour(shadowRamp_[0]);
  COLORREF textIndex = PaletteIndexColour(textRamp_[0]);
  if (framed) {
    if (tb->HasShadow()) tb->DrawFramedMask(target, shadowIndex, shadow, source, c);
    tb->DrawFramedMask(target, textIndex, r, source, c);
  } else {
    if (tb->HasShadow()) tb->FillMask(target, shadowIndex, shadow, source, c);
    tb->FillMask(target, textIndex, r, source, c);
  }
}

void TextSprite::Draw(HDC dc, const RECT& clip, int, int originX, int originY) {
  TextBitmap* tb = GetTextBitmap();
  if (tb == nullptr || !IsVisible()) return;
  POINT old;
  ::SetViewportOrgEx(dc, originX, originY, &old);
  RECT r;
  GetRect(&r);
  RECT source = MakeRect(0, 0, frameWidth_, frameHeight_);
  if (tb->HasShadow()) {
    RECT shadow = r;
    RectOffset(shadow, shadowOffset_, shadowOffset_);
    tb->DrawToDC(dc, shadowColour_, shadow, source, clip);
  }
  tb->DrawToDC(dc, textColour_, r, source, clip);
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}
