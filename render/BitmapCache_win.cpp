#include "render/BitmapCache.h"

#include "framework/App.h"
#include "render/BmpFormat.h"
#include "render/DibBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/DrawingOptions.h"

// --- BitmapKey ---

BitmapKey::BitmapKey(uint16_t bitmapId) { Set(bitmapId); }

BitmapKey::BitmapKey(uint16_t bitmapId, HMODULE bitmapModule, uint16_t styleId,
                     HMODULE styleModule) {
  Set(bitmapId, bitmapModule, styleId, styleModule);
}

void BitmapKey::Set(uint16_t bitmapId) { Set(bitmapId, nullptr, 0, nullptr); }

void BitmapKey::Set(uint16_t bitmapId, HMODULE bitmapModule, uint16_t styleId, HMODULE styleModule) {
  bitmapId_ = bitmapId;
  bitmapModule_ = reinterpret_cast<uintptr_t>(bitmapModule);
  styleId_ = styleId;
  styleModule_ = reinterpret_cast<uintptr_t>(styleModule);
  ApplyDefaults();
}

void BitmapKey::Clear() { bitmapId_ = styleId_ = 0, bitmapModule_ = styleModule_ = 0; }

void BitmapKey::ApplyDefaults() {
  if (bitmapModule_ == 0) bitmapModule_ = reinterpret_cast<uintptr_t>(AfxGetResourceHandle());
  if (styleId_ == 0) styleId_ = bitmapId_;
  if (styleModule_ == 0) styleModule_ = bitmapModule_;
}

bool BitmapKey::Equals(const BitmapKey& o) const {
  return bitmapId_ == o.bitmapId_ && bitmapModule_ == o.bitmapModule_ && styleId_ == o.styleId_ &&
         styleModule_ == o.styleModule_;
}

DibBitmap* BitmapKey::GetDib() const { return GetGdiObjectCache().GetDib(*this); }
DeviceBitmap* BitmapKey::GetDeviceBitmap() const { return GetGdiObjectCache().GetDeviceBitmap(*this); }
void BitmapKey::Release() const { GetGdiObjectCache().Release(*this); }
int BitmapKey::GetBitmapSize(SIZE* size) const { return GetGdiObjectCache().GetBitmapSize(*this, size); }
int BitmapKey::GetCellRect(uint32_t cellId, RECT* rect, int occurrence) const {
  return GetGdiObjectCache().GetCellRect(*this, cellId, rect, occurrence);
}
int BitmapKey::CountCells(uint32_t cellId) const { return GetGdiObjectCache().CountCells(*this, cellId); }
int BitmapKey::GetColour(uint32_t colourId, COLORREF* colour, int occurrence) const {
  return GetGdiObjectCache().GetColour(*this, colourId, colour, occurrence);
}
int BitmapKey::CountColours(uint32_t colourId) const {
  return GetGdiObjectCache().CountColours(*this, colourId);
}
int BitmapKey::HitTest(POINT point, COLORREF transparent) const {
  return GetGdiObjectCache().HitTest(*this, point, transparent);
}

// --- BitmapCacheEntry ---

BitmapCacheEntry::BitmapCacheEntry(const BitmapKey& key) : key_(key) {}

BitmapCacheEntry::~BitmapCacheEntry() {
  delete table_;
  delete dib_;
  delete device_;
}

DibBitmap* BitmapCacheEntry::GetDib() {
  if (dib_ == nullptr) dib_ = MakeDib();
  return dib_;
}

DeviceBitmap* BitmapCacheEntry::GetDeviceBitmap() {
  if (device_ == nullptr) device_ = MakeDeviceBitmap();
  return device_;
}

DibBitmap* BitmapCacheEntry::MakeDib() {
  StatusCode st = kStatusOk;
  DibBitmap* dib = new (std::nothrow)
      DibBitmap(&st, key_.GetBitmapId(), 0, GetProgramPalette(), key_.GetBitmapModule());
  if (dib == nullptr || st != kStatusOk) {
    delete dib;
    return nullptr;
  }
  ++dibLoads_;
  return dib;
}

DeviceBitmap* BitmapCacheEntry::MakeDeviceBitmap() {
  DeviceBitmap* b = DisplayMetrics::HasAtLeast256Colours() ? LoadPaletteDeviceBitmap()
                                                          : LoadDeviceBitmap();
  if (b != nullptr) ++deviceLoads_;
  return b;
}

DeviceBitmap* BitmapCacheEntry::LoadDeviceBitmap() {
  StatusCode st = kStatusOk;
  DeviceBitmap* b = new (std::nothrow) DeviceBitmap(&st, key_.GetBitmapId(), key_.GetBitmapModule());
  if (b == nullptr || st != kStatusOk) {
    delete b;
    return nullptr;
  }
  return b;
}

DeviceBitmap* BitmapCacheEntry::LoadPaletteDeviceBitmap() {
  HMODULE module = key_.GetBitmapModule();
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(key_.GetBitmapId()), MAKEINTRESOURCEA(2));
  if (found == nullptr) return nullptr;
  DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
  DibLayout l;
  if (data == nullptr || CheckPackedDib(data, size, &l, false) != kStatusOk) return nullptr;
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HBITMAP h;
  {
    PaletteSelector palette(screen, GetProgramPalette());
    h = ::CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(data), CBM_INIT,
                         data + l.pixelOffset, reinterpret_cast<const BITMAPINFO*>(data),
                         DIB_RGB_COLORS);
  }
  ::ReleaseDC(nullptr, screen);
  if (h == nullptr) return nullptr;
  DeviceBitmap* b = new (std::nothrow) DeviceBitmap(h);
  if (b == nullptr) ::DeleteObject(h);
  return b;
}

DeviceBitmap* BitmapCacheEntry::GetAnyBitmap() {
  if (dib_ != nullptr) return dib_;
  if (device_ != nullptr) return device_;
  if (GetDrawingOptions().UseDib()) return GetDib();
  return GetDeviceBitmap();
}

int BitmapCacheEntry::GetSize(SIZE* size) {
  DeviceBitmap* b = GetAnyBitmap();
  if (b == nullptr) return 0;
  size->cx = b->GetWidth();
  size->cy = b->GetHeight();
  return 1;
}

int BitmapCacheEntry::HitTest(POINT point, COLORREF transparent) {
  DeviceBitmap* b = GetAnyBitmap();
  return b != nullptr ? b->IsOpaqueAt(point, transparent) : 0;
}

int BitmapCacheEntry::LoadStyleTable() {
  if (table_ != nullptr) return 1;
  if (styleState_ == 0) return 0;
  HMODULE module = key_.GetStyleModule();
  HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(key_.GetStyleId()), MAKEINTRESOURCEA(10));
  if (styleState_ == -1) styleState_ = found != nullptr ? 1 : 0;
  if (found == nullptr) return 0;
  DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const uint8_t* data = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
  if (data == nullptr) return 0;
  table_ = new StyleTable;
  if (table_ == nullptr) return 0;
  ++tableLoads_;
  bool ok = ParseStyleTable(data, size, *table_, [this](int32_t* w, int32_t* h) {
    DeviceBitmap* b = GetAnyBitmap();
    if (b == nullptr) return false;
    *w = b->GetWidth();
    *h = b->GetHeight();
    return true;
  });
  if (!ok) {
    delete table_;
    table_ = nullptr;
    return 0;
  }
  return 1;
}

int BitmapCacheEntry::FindCell(uint32_t id, RECT* rect, int n) {
  return LoadStyleTable() ? table_->FindCell(id, rect, n) : 0;
}
int BitmapCacheEntry::CountCells(uint32_t id) { return LoadStyleTable() ? table_->CountCells(id) : 0; }
int BitmapCacheEntry::FindColour(uint32_t id, COLORREF* colour, int n) {
  return LoadStyleTable() ? table_->FindColour(id, colour, n) : 0;
}
int BitmapCacheEntry::CountColours(uint32_t id) {
  return LoadStyleTable() ? table_->CountColours(id) : 0;
}

// --- GdiObjectCache ---

GdiObjectCache::GdiObjectCache(uint16_t limit) : entries_(limit) {}

BitmapCacheEntry* GdiObjectCache::Take(const BitmapKey& key) {
  BitmapCacheEntry* e = Acquire(key);
  if (e != nullptr) e->AddRef();
  return e;
}

DibBitmap* GdiObjectCache::GetDib(const BitmapKey& key) {
  BitmapCacheEntry* e = Take(key);
  return e ? e->GetDib() : nullptr;
}

DeviceBitmap* GdiObjectCache::GetDeviceBitmap(const BitmapKey& key) {
  BitmapCacheEntry* e = Take(key);
  return e ? e->GetDeviceBitmap() : nullptr;
}

#define TD_CACHE_QUERY(call)              \
  BitmapCacheEntry* e = Take(key);        \
  int answer = e != nullptr ? (call) : 0; \
  Release(key);                           \
  return answer;

int GdiObjectCache::GetBitmapSize(const BitmapKey& key, SIZE* size) { TD_CACHE_QUERY(e->GetSize(size)) }
int GdiObjectCache::GetCellRect(const BitmapKey& key, uint32_t id, RECT* rect, int n) {
  TD_CACHE_QUERY(e->FindCell(id, rect, n))
}
int GdiObjectCache::CountCells(const BitmapKey& key, uint32_t id) { TD_CACHE_QUERY(e->CountCells(id)) }
int GdiObjectCache::GetColour(const BitmapKey& key, uint32_t id, COLORREF* colour, int n) {
  TD_CACHE_QUERY(e->FindColour(id, colour, n))
}
int GdiObjectCache::CountColours(const BitmapKey& key, uint32_t id) {
  TD_CACHE_QUERY(e->CountColours(id))
}
int GdiObjectCache::HitTest(const BitmapKey& key, POINT point, COLORREF transparent) {
  TD_CACHE_QUERY(e->HitTest(point, transparent))
}

#undef TD_CACHE_QUERY
