#pragma once
// Win32 only. BitmapKey: a bitmap resource with its RCDATA style table of
// named cells and colours. GdiObjectCache: the process-wide cache that shares
// one loaded copy of each keyed bitmap and its table, counting references
// and keeping the 10 most recently released entries loaded.
//
// A user holds only keys. GetDib and GetDeviceBitmap take one reference
// that the caller gives back with exactly one Release per call (also when
// the answer was null); the bitmap stays valid only while it is held. The
// other queries take and give back their own reference.
#include <windows.h>

#include <cstdint>

#include "foundation/RootObject.h"
#include "render/SharedEntries.h"
#include "render/StyleTable.h"

class DeviceBitmap;
class DibBitmap;

class BitmapKey {
public:
  BitmapKey() = default;
  // Module 0 becomes the current resource handle now; style id 0 the bitmap
  // id; style module 0 the bitmap module.
  explicit BitmapKey(uint16_t bitmapId);
  BitmapKey(uint16_t bitmapId, HMODULE bitmapModule, uint16_t styleId, HMODULE styleModule);
  void Set(uint16_t bitmapId);
  void Set(uint16_t bitmapId, HMODULE bitmapModule, uint16_t styleId, HMODULE styleModule);
  // All four words 0, without defaults.
  void Clear();
  void Assign(const BitmapKey& other) { *this = other; }
  bool Equals(const BitmapKey& other) const;
  bool operator==(const BitmapKey& other) const { return Equals(other); }

  uint16_t GetBitmapId() const { return static_cast<uint16_t>(bitmapId_); }
  HMODULE GetBitmapModule() const { return reinterpret_cast<HMODULE>(bitmapModule_); }
  uint16_t GetStyleId() const { return static_cast<uint16_t>(styleId_); }
  HMODULE GetStyleModule() const { return reinterpret_cast<HMODULE>(styleModule_); }
  bool IsClear() const { return bitmapId_ == 0 && bitmapModule_ == 0 && styleId_ == 0 && styleModule_ == 0; }

  DibBitmap* GetDib() const;
  DeviceBitmap* GetDeviceBitmap() const;
  void Release() const;
  int GetBitmapSize(SIZE* size) const;
  int GetCellRect(uint32_t cellId, RECT* rect, int occurrence = 1) const;
  int CountCells(uint32_t cellId) const;
  int GetColour(uint32_t colourId, COLORREF* colour, int occurrence = 1) const;
  int CountColours(uint32_t colourId) const;
  int HitTest(POINT point, COLORREF transparent) const;

private:
  void ApplyDefaults();

  uint32_t bitmapId_ = 0;
  uintptr_t bitmapModule_ = 0;
  uint32_t styleId_ = 0;
  uintptr_t styleModule_ = 0;
};

class BitmapCacheEntry : public RootObject {
public:
  explicit BitmapCacheEntry(const BitmapKey& key);
  ~BitmapCacheEntry() override;

  virtual DibBitmap* GetDib();
  virtual DeviceBitmap* GetDeviceBitmap();
  virtual DibBitmap* MakeDib();
  virtual DeviceBitmap* MakeDeviceBitmap();
  virtual DeviceBitmap* LoadDeviceBitmap();
  // The resource through CreateDIBitmap with the program palette realised;
  // the pixels follow biSize plus 4 bytes per colour (biClrUsed, or 2^bits).
  virtual DeviceBitmap* LoadPaletteDeviceBitmap();

  // The DIB form, else the device form, else the form DrawingOptions prefers.
  DeviceBitmap* GetAnyBitmap();
  int GetSize(SIZE* size);
  int FindCell(uint32_t id, RECT* rect, int n);
  int CountCells(uint32_t id);
  int FindColour(uint32_t id, COLORREF* colour, int n);
  int CountColours(uint32_t id);
  int HitTest(POINT point, COLORREF transparent);
  // 1 when the table is there or parsed now; a failed parse leaves no table.
  int LoadStyleTable();
  void AddRef() { ++references_; }
  void ReleaseRef() {
    if (references_ > 0) --references_;
  }
  bool IsReferenced() const { return references_ > 0; }

  const BitmapKey& Key() const { return key_; }
  bool Matches(const BitmapKey& key) const { return key_.Equals(key); }
  int References() const { return references_; }
  // -1 not looked for, 0 no such resource, 1 there.
  int StyleState() const { return styleState_; }
  // How often each form and the table were made (re-acquiring must not reload).
  int DibLoads() const { return dibLoads_; }
  int DeviceLoads() const { return deviceLoads_; }
  int TableLoads() const { return tableLoads_; }

private:
  BitmapKey key_;
  StyleTable* table_ = nullptr;
  int styleState_ = -1;
  DibBitmap* dib_ = nullptr;
  DeviceBitmap* device_ = nullptr;
  int references_ = 0;
  int dibLoads_ = 0;
  int deviceLoads_ = 0;
  int tableLoads_ = 0;
};

class GdiObjectCache : public RootObject {
public:
  explicit GdiObjectCache(uint16_t limit);

  // The entry for the key (moved back from the unused list, or new); no
  // reference is added. Null without memory.
  BitmapCacheEntry* Acquire(const BitmapKey& key) { return entries_.Acquire(key); }
  void Release(const BitmapKey& key) { entries_.Release(key); }
  DibBitmap* GetDib(const BitmapKey& key);
  DeviceBitmap* GetDeviceBitmap(const BitmapKey& key);
  int GetBitmapSize(const BitmapKey& key, SIZE* size);
  int GetCellRect(const BitmapKey& key, uint32_t cellId, RECT* rect, int occurrence);
  int CountCells(const BitmapKey& key, uint32_t cellId);
  int GetColour(const BitmapKey& key, uint32_t colourId, COLORREF* colour, int occurrence);
  int CountColours(const BitmapKey& key, uint32_t colourId);
  int HitTest(const BitmapKey& key, POINT point, COLORREF transparent);

  // The entry in either list, or null; takes nothing (tests).
  BitmapCacheEntry* Find(const BitmapKey& key) const { return entries_.Find(key); }
  uint16_t InUseCount() const { return entries_.InUseCount(); }
  uint16_t UnusedCount() const { return entries_.UnusedCount(); }

private:
  BitmapCacheEntry* Take(const BitmapKey& key);

  SharedEntries<BitmapCacheEntry, BitmapKey> entries_;
};

GdiObjectCache& GetGdiObjectCache();
