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

#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "framework/Gdi.h"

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
  explicit FontCacheEntry(const FontSpec& spec) : spec_(spec) {}
  ~FontCacheEntry() override { delete font_; }
  // Made on the first call; a failure is tried again next time.
  CFont* GetFont();
  const FontSpec& Spec() const { return spec_; }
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

  FontCacheEntry* Acquire(const FontSpec& spec);
  // The entry in either list, or null; takes nothing.
  FontCacheEntry* Find(const FontSpec& spec) const;
  CFont* GetFont(const FontSpec& spec);
  void ReleaseFont(const FontSpec& spec);
  int MeasureText(const FontSpec& spec, const char* text, SIZE* size);

  uint16_t InUseCount() const { return inUse_ ? inUse_->Count() : 0; }
  uint16_t UnusedCount() const { return unused_ ? unused_->Count() : 0; }
  // The font selected in the measuring DC (tests).
  HFONT MeasuringFont() const;
  // How often a measurement selected a font into the measuring DC (tests).
  int Selections() const { return selections_; }

private:
  ItemArray* List(ItemArray*& list);

  uint16_t limit_;
  ItemArray* inUse_ = nullptr;
  ItemArray* unused_ = nullptr;
  CDC dc_;
  int dcState_ = -1;
  FontSpec selectedSpec_;
  CFont* selected_ = nullptr;
  HGDIOBJ ownFont_ = nullptr;
  int selections_ = 0;
};

FontCache& GetFontCache();
