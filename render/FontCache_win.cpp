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

FontCache::FontCache(uint16_t limit) : limit_(limit) { selectedSpec_.SetDefaults(); }

FontCache::~FontCache() {
  if (dc_.m_hDC != nullptr && ownFont_ != nullptr) ::SelectObject(dc_.m_hDC, ownFont_);
  if (selected_ != nullptr) {
    selected_ = nullptr;
    ReleaseFont(selectedSpec_);
  }
  for (ItemArray* list : {unused_, inUse_}) {
    if (list != nullptr) {
      list->DeleteAll();
      delete list;
    }
  }
}

ItemArray* FontCache::List(ItemArray*& list) {
  if (list == nullptr) list = new ItemArray(true, 10, 10);
  return list;
}

namespace {

int IndexOfSpec(const ItemArray* list, const FontSpec& spec) {
  for (uint16_t i = 0; list != nullptr && i < list->Count(); ++i)
    if (static_cast<FontCacheEntry*>(list->At(i))->Spec().Equals(spec)) return i;
  return -1;
}

}  // namespace

FontCacheEntry* FontCache::Acquire(const FontSpec& spec) {
  if (List(inUse_) == nullptr) return nullptr;
  int i = IndexOfSpec(inUse_, spec);
  if (i >= 0) return static_cast<FontCacheEntry*>(inUse_->At(static_cast<uint16_t>(i)));
  if (List(unused_) == nullptr) return nullptr;
  i = IndexOfSpec(unused_, spec);
  FontCacheEntry* e = i >= 0 ? static_cast<FontCacheEntry*>(unused_->RemoveAt(static_cast<uint16_t>(i)))
                             : new FontCacheEntry(spec);
  if (e == nullptr) return nullptr;
  if (inUse_->Append(e) != kStatusOk) {
    delete e;
    return nullptr;
  }
  return e;
}

FontCacheEntry* FontCache::Find(const FontSpec& spec) const {
  int i = IndexOfSpec(inUse_, spec);
  if (i >= 0) return static_cast<FontCacheEntry*>(inUse_->At(static_cast<uint16_t>(i)));
  i = IndexOfSpec(unused_, spec);
  return i >= 0 ? static_cast<FontCacheEntry*>(unused_->At(static_cast<uint16_t>(i))) : nullptr;
}

CFont* FontCache::GetFont(const FontSpec& spec) {
  FontCacheEntry* e = Acquire(spec);
  if (e == nullptr) return nullptr;
  e->AddRef();
  return e->GetFont();
}

void FontCache::ReleaseFont(const FontSpec& spec) {
  int i = IndexOfSpec(inUse_, spec);
  if (i < 0) return;
  FontCacheEntry* e = static_cast<FontCacheEntry*>(inUse_->At(static_cast<uint16_t>(i)));
  e->ReleaseRef();
  if (e->IsReferenced()) return;
  inUse_->RemoveAt(static_cast<uint16_t>(i));
  if (List(unused_) == nullptr) {
    delete e;
    return;
  }
  if (unused_->Count() >= limit_) delete static_cast<FontCacheEntry*>(unused_->RemoveAt(0));
  if (unused_->Append(e) != kStatusOk) delete e;
}

HFONT FontCache::MeasuringFont() const {
  return selected_ != nullptr ? static_cast<HFONT>(selected_->m_hObject) : nullptr;
}

int FontCache::MeasureText(const FontSpec& spec, const char* text, SIZE* size) {
  if (text == nullptr) return 0;
  if (dcState_ == -1) dcState_ = dc_.CreateCompatibleDC(nullptr) ? 1 : 0;
  if (dc_.m_hDC == nullptr) return 0;
  if (selected_ == nullptr || !selectedSpec_.Equals(spec)) {
    CFont* font = GetFont(spec);
    if (font == nullptr) {
      ReleaseFont(spec);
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
    selectedSpec_ = spec;
    selected_ = font;
  }
  SIZE s = {};
  ::GetTextExtentPoint32A(dc_.m_hDC, text, static_cast<int>(std::strlen(text)), &s);
  *size = s;
  return 1;
}
