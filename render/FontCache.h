#pragma once
// Win32 only. FontSpec: a font described by value in the layout of LOGFONT
// (height 10, weight 399, 699 for bold, by default). FontCache: the
// process-wide cache of fonts by description, with reference counts, the 10
// most recently released kept, and a measuring DC of its own.
//
// Every GetFont must be balanced by one ReleaseFont on an equal description,
// also when it answered null.
#include <windows.h>

#include <cstdint>

#include "foundation/RootObject.h"
#include "framework/Gdi.h"
#include "render/SharedEntries.h"

class FontSpec : public LOGFONTA {
public:
  FontSpec();
  FontSpec(const char* face, int height, int bold);
  FontSpec(uint16_t faceId, int height, int bold);
  explicit FontSpec(const LOGFONTA& lf) : LOGFONTA(lf) {}

  void SetDefaults();
  // Face names compare case-sensitively; every field before it byte for byte.
  bool Equals(const FontSpec& other) const;
  bool operator==(const FontSpec& other) const { return Equals(other); }

  CFont* GetFont() const;
  void ReleaseFont() const;
  // 1 and the text's extent in this font; 0 for a null text or no font.
  int MeasureText(const char* text, SIZE* size) const;
  // GetTextMetrics in a screen DC: non-zero on success.
  int GetTextMetrics(TEXTMETRICA* metrics) const;
  // A new font from the fourteen fields; null when it cannot be made.
  CFont* CreateFont() const;
};

class FontCacheEntry : public RootObject {
public:
  explicit FontCacheEntry(const FontSpec& desc) : spec_(desc) {}
  ~FontCacheEntry() override { delete font_; }
  // Made on the first call; a failure is tried again next time.
  CFont* GetFont();
  const FontSpec& Description() const { return spec_; }
  bool Matches(const FontSpec& other) const { return spec_.Equals(other); }
  void AddRef() { ++references_; }
  void ReleaseRef() {
    if (references_ > 0) --references_;
  }
  bool IsReferenced() const { return references_ > 0; }
  int References() const { return references_; }
  int Creations() const { return creations_; }

private:
  FontSpec spec_;
  CFont* font_ = nullptr;
  int references_ = 0;
  int creations_ = 0;
};

class FontCache : public RootObject {
public:
  explicit FontCache(uint16_t limit);
  ~FontCache() override;

  FontCacheEntry* Acquire(const FontSpec& desc) { return entries_.Acquire(desc); }
  // The entry in either list, or null; takes nothing.
  FontCacheEntry* Find(const FontSpec& desc) const { return entries_.Find(desc); }
  CFont* GetFont(const FontSpec& desc);
  void ReleaseFont(const FontSpec& desc) { entries_.Release(desc); }
  int MeasureText(const FontSpec& desc, const char* text, SIZE* size);

  uint16_t InUseCount() const { return entries_.InUseCount(); }
  uint16_t UnusedCount() const { return entries_.UnusedCount(); }
  // The font selected in the measuring DC (tests).
  HFONT MeasuringFont() const;
  // How often a measurement selected a font into the measuring DC (tests).
  int Selections() const { return selections_; }

private:
  SharedEntries<FontCacheEntry, FontSpec> entries_;
  CDC dc_;
  int dcState_ = -1;
  FontSpec selectedSpec_;
  CFont* selected_ = nullptr;
  HGDIOBJ ownFont_ = nullptr;
  int selections_ = 0;
};

FontCache& GetFontCache();
