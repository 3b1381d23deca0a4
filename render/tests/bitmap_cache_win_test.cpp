// Bitmap keys, the GDI object cache and the style tables of bitmap resources.
#include <gtest/gtest.h>

#include "foundation/ResourceScope.h"
#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

HMODULE Self() { return ::GetModuleHandleA(nullptr); }

std::string Cell(const BitmapKey& key, uint32_t id, int n) {
  RECT r;
  if (!key.GetCellRect(id, &r, n)) return "none";
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

TEST(BitmapKey, Defaults) {
  BitmapKey k(104);
  EXPECT_EQ(k.GetBitmapModule(), AfxGetResourceHandle());
  EXPECT_EQ(k.GetStyleId(), 104);
  EXPECT_EQ(k.GetStyleModule(), k.GetBitmapModule());
  HMODULE other = reinterpret_cast<HMODULE>(0x12340000);
  BitmapKey k2(104, other, 0, nullptr);
  EXPECT_EQ(k2.GetStyleModule(), other);
  EXPECT_FALSE(k.Equals(k2));
  k2.Clear();
  EXPECT_TRUE(k2.IsClear());
  EXPECT_EQ(k2.GetBitmapModule(), nullptr);
}

TEST(BitmapKey, ModuleZeroIsTheCurrentResourceModule) {
  HMODULE reslib = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(reslib, nullptr);
  {
    ResourceScope scope(reslib);
    BitmapKey k(111);
    EXPECT_EQ(k.GetBitmapModule(), reslib);
    EXPECT_EQ(Cell(k, 5626, 1), "0,0,64,64");
  }
  BitmapKey outside(111);
  EXPECT_EQ(outside.GetBitmapModule(), Self());
  EXPECT_EQ(Cell(outside, 5626, 1), "none");  // the test program has no bitmap 111
  ::FreeLibrary(reslib);
}

TEST(StyleTables, GridRectanglesAndColours) {
  BitmapKey k(200);
  SIZE size;
  ASSERT_EQ(k.GetBitmapSize(&size), 1);
  EXPECT_EQ(size.cx, 90);
  EXPECT_EQ(size.cy, 40);
  EXPECT_EQ(k.CountCells(1), 2);
  EXPECT_EQ(Cell(k, 5, 1), "30,20,60,40");
  EXPECT_EQ(Cell(k, 1, 2), "1,2,3,4");  // the second cell 1 comes from the rectangle section
  EXPECT_EQ(Cell(k, 1, 0), "none");
  COLORREF c = 0;
  EXPECT_EQ(k.GetColour(12, &c, 1), 1);
  EXPECT_EQ(c, 0x020080FFu);
  EXPECT_EQ(k.CountColours(12), 1);
  EXPECT_EQ(Cell(BitmapKey(201), 3, 1), "66,0,99,40");
  // A key with a style id of its own reads that table for the same bitmap.
  BitmapKey own(200, nullptr, 299, nullptr);
  EXPECT_EQ(Cell(own, 9, 1), "5,6,7,8");
  EXPECT_EQ(Cell(own, 5, 1), "none");
}

TEST(StyleTables, UnusableAndMissingTables) {
  GdiObjectCache& cache = GetGdiObjectCache();
  BitmapKey bad(202);
  EXPECT_EQ(bad.CountCells(1), 0);
  BitmapCacheEntry* e = cache.Find(bad);
  ASSERT_NE(e, nullptr);
  int loads = e->TableLoads();
  EXPECT_EQ(e->StyleState(), 1);
  EXPECT_EQ(bad.CountCells(2), 0);
  EXPECT_EQ(cache.Find(bad)->TableLoads(), loads + 1);  // parsed again on the next query

  BitmapKey none(203);
  EXPECT_EQ(Cell(none, 1, 1), "none");
  EXPECT_EQ(cache.Find(none)->StyleState(), 0);
  EXPECT_EQ(cache.Find(none)->TableLoads(), 0);

  // Running off the resource's end fails the table instead of reading past it.
  EXPECT_EQ(Cell(BitmapKey(204), 1, 1), "none");
}

TEST(GdiObjectCache, KeepsTheLastTenReleased) {
  GdiObjectCache cache(10);
  for (uint16_t id = 220; id <= 230; ++id) {
    BitmapKey k(id);
    ASSERT_NE(cache.GetDib(k), nullptr) << id;
    cache.Release(k);
  }
  EXPECT_EQ(cache.InUseCount(), 0);
  EXPECT_EQ(cache.UnusedCount(), 10);
  EXPECT_EQ(cache.Find(BitmapKey(220)), nullptr);  // released first, deleted
  for (uint16_t id = 221; id <= 230; ++id) EXPECT_NE(cache.Find(BitmapKey(id)), nullptr) << id;
}

TEST(GdiObjectCache, TakingAKeyBackDoesNotReload) {
  GdiObjectCache cache(10);
  BitmapKey k(200);
  DibBitmap* first = cache.GetDib(k);
  ASSERT_NE(first, nullptr);
  RECT r;
  EXPECT_EQ(cache.GetCellRect(k, 5, &r, 1), 1);
  BitmapCacheEntry* e = cache.Find(k);
  EXPECT_EQ(e->References(), 1);
  cache.Release(k);
  EXPECT_EQ(cache.UnusedCount(), 1);
  int dibLoads = DibBitmap::LoadCount();
  EXPECT_EQ(cache.GetDib(k), first);
  EXPECT_EQ(cache.Acquire(k), e);
  EXPECT_EQ(e->DibLoads(), 1);
  EXPECT_EQ(e->TableLoads(), 1);
  EXPECT_EQ(cache.GetCellRect(k, 5, &r, 1), 1);
  EXPECT_EQ(e->TableLoads(), 1);
  EXPECT_EQ(DibBitmap::LoadCount(), dibLoads);
  cache.Release(k);
  cache.Release(k);  // a count of 0 stays 0
  EXPECT_EQ(e->References(), 0);
}

TEST(GdiObjectCache, MissingBitmap) {
  GdiObjectCache cache(10);
  BitmapKey k(999);
  EXPECT_EQ(cache.GetDib(k), nullptr);
  cache.Release(k);
  SIZE s;
  EXPECT_EQ(cache.GetBitmapSize(k, &s), 0);
  EXPECT_EQ(cache.GetDeviceBitmap(k), nullptr);
  cache.Release(k);
  EXPECT_EQ(cache.InUseCount(), 0);
}

TEST(GdiObjectCache, DeviceFormOfASixteenColourBitmap) {
  // The device form of bitmap 50 (8 bits, 16 colours in its table) finds its
  // pixels after 16 table entries.
  HMODULE reslib = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(reslib, nullptr);
  GdiObjectCache cache(10);
  BitmapKey k(50, reslib, 0, nullptr);
  DeviceBitmap* b = cache.GetDeviceBitmap(k);
  ASSERT_NE(b, nullptr);
  render_test::Surface s(8, 8);
  ASSERT_EQ(b->DrawAt(s.dc(), 0, 0, 0, 0), 0);
  EXPECT_EQ(s.At(0, 0), RGB(0, 0, 0));      // index 0: black
  EXPECT_EQ(s.At(6, 0), RGB(128, 128, 0));  // index 3
  EXPECT_EQ(s.At(6, 6), RGB(255, 255, 255));  // index 15
  cache.Release(k);
  ::FreeLibrary(reslib);
}

}  // namespace
