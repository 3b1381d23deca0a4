#include "render/FontCache.h"

#include <cstring>

#include "render/ResourceString.h"

FontSpec::FontSpec() { SetDefaults(); }

FontSpec::FontSpec(const char* face, int height, int bold) {
  SetDefaults();
  if (face != nullptr) {
    std::strncpy(lfFaceName, face, LF_FACESIZE - 1);
    lfFaceName[LF_FACESIZE - 1] = '\0';
  }
  lfHeight = height;
  if (bold) lfWeight = 699;
}

FontSpec::FontSpec(uint16_t faceId, int height, int bold)
    : FontSpec(ResourceString(faceId).Text(), height, bold) {}

void FontSpec::SetDefaults() {
  std::memset(static_cast<LOGFONTA*>(this), 0, sizeof(LOGFONTA));
  lfHeight = 10;
  lfWeight = 399;
}

bool FontSpec::Equals(const FontSpec& o) const {
  return std::memcmp(static_cast<const LOGFONTA*>(this), static_cast<const LOGFONTA*>(&o),
                     offsetof(LOGFONTA, lfFaceName)) == 0 &&
         std::strncmp(lfFaceName, o.lfFaceName, LF_FACESIZE) == 0;
}

CFont* FontSpec::GetFont() const { return GetFontCache().GetFont(*this); }
void FontSpec::ReleaseFont() const { GetFontCache().ReleaseFont(*this); }
int FontSpec::MeasureText(const char* text, SIZE* size) const {
  return GetFontCache().MeasureText(*this, text, size);
}

int FontSpec::GetTextMetrics(TEXTMETRICA* metrics) const {
  CFont* font = GetFont();
  int answer = 0;
  if (font != nullptr) {
    if (HDC dc = ::GetDC(nullptr)) {
      HGDIOBJ old = ::SelectObject(dc, font->m_hObject);
      answer = ::GetTextMetricsA(dc, metrics);
      ::SelectObject(dc, old);
      ::ReleaseDC(nullptr, dc);
    }
  }
  ReleaseFont();
  return answer;
}

CFont* FontSpec::CreateFont() const {
  CFont* font = new (std::nothrow) CFont;
  if (font == nullptr) return nullptr;
  if (!font->CreateFont(lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight, lfItalic,
                        lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision,
                        lfQuality, lfPitchAndFamily, lfFaceName)) {
    delete font;
    return nullptr;
  }
  return font;
}

CFont* FontCacheEntry::GetFont() {
  if (font_ == nullptr) {
    font_ = spec_.CreateFont();
    if (font_ != nullptr) ++creations_;
  }
  return font_;
}

FontCache::FontCache(uint16_t limit) : entries_(limit) { selectedSpec_.SetDefaults(); }

FontCache::~FontCache() {
  if (dc_.m_hDC != nullptr && ownFont_ != nullptr) ::SelectObject(dc_.m_hDC, ownFont_);
  if (selected_ != nullptr) {
    selected_ = nullptr;
    ReleaseFont(selectedSpec_);
  }
}

CFont* FontCache::GetFont(const FontSpec& desc) {
  FontCacheEntry* e = Acquire(desc);
  if (e == nullptr) return nullptr;
  e->AddRef();
  return e->GetFont();
}

HFONT FontCache::MeasuringFont() const {
  return selected_ != nullptr ? static_cast<HFONT>(selected_->m_hObject) : nullptr;
}

int FontCache::MeasureText(const FontSpec& desc, const char* text, SIZE* size) {
  if (text == nullptr) return 0;
  if (dcState_ == -1) dcState_ = dc_.CreateCompatibleDC(nullptr) ? 1 : 0;
  if (dc_.m_hDC == nullptr) return 0;
  if (selected_ == nullptr || !selectedSpec_.Equals(desc)) {
    CFont* font = GetFont(desc);
    if (font == nullptr) {
      ReleaseFont(desc);
      return 0;
    }
    HGDIOBJ previous = ::SelectObject(dc_.m_hDC, font->m_hObject);
    ++selections_;
    if (selected_ != nullptr) {
      FontSpec old = selectedSpec_;
      selected_ = nullptr;
      ReleaseFont(old);
    } else {
      ownFont_ = previous;
    }
    selectedSpec_ = desc;
    selected_ = font;
  }
  SIZE s = {};
  ::GetTextExtentPoint32A(dc_.m_hDC, text, static_cast<int>(std::strlen(text)), &s);
  *size = s;
  return 1;
}
