#include <gtest/gtest.h>

#include <array>

#include "document/ItemTable.h"
#include "document/tests/ComponentFixture.h"

namespace {

std::array<uint8_t, 30> Item(uint8_t kind, uint8_t flags, uint16_t keyA) {
  std::array<uint8_t, 30> r{};
  r[0] = kind;
  r[1] = flags;
  r[2] = static_cast<uint8_t>(keyA);
  r[3] = static_cast<uint8_t>(keyA >> 8);
  return r;
}

uint16_t KeyAt(const DocumentItemTable& t, uint16_t position) {
  StatusCode st = kStatusOk;
  const uint8_t* r = t.GetRecord(st, position);
  return r ? static_cast<uint16_t>(r[2] | (r[3] << 8)) : 0xFFFF;
}

TEST(DocumentItemTable, GrowsByFiftyAndTakesTheLastNewRecordFirst) {
  DocumentItemTable t;
  StatusCode st = kStatusOk;
  EXPECT_EQ(t.Insert(st, Item(1, 0, 0).data()), 49);
  EXPECT_EQ(t.Insert(st, Item(1, 0, 1).data()), 48);
  for (uint16_t k = 2; k < 51; ++k) t.Insert(st, Item(1, 0, k).data());
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(t.GetCount(), 51);
  EXPECT_EQ(t.GetCapacity(), 100);
  EXPECT_EQ(KeyAt(t, 50), 50);
}

TEST(DocumentItemTable, DeletingMovesTheSelection) {
  struct Case {
    const char* name;
    uint16_t selected, first, n;
    uint16_t expectSelected;
  } cases[] = {
      {"selection after the range moves down", 4, 2, 2, 2},
      {"selection inside the range is cleared", 3, 2, 2, 0xFFFF},
      {"selection before the range stays", 1, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentItemTable t;
    StatusCode st = kStatusOk;
    for (uint16_t k = 0; k < 6; ++k) t.Insert(st, Item(1, 0, k).data());
    EXPECT_EQ(t.Select(c.selected), 0);
    EXPECT_EQ(t.DeleteRange(c.first, c.n), kStatusOk);
    EXPECT_EQ(t.GetCount(), 4);
    EXPECT_EQ(t.GetSelectedPosition(), c.expectSelected);
    EXPECT_EQ(KeyAt(t, 2), 4);
  }
  DocumentItemTable t;
  StatusCode st = kStatusOk;
  t.Insert(st, Item(1, 0, 0).data());
  EXPECT_EQ(t.Select(5), 1);
  uint16_t v = 0;
  EXPECT_EQ(t.GetEntryValue(3, v), kStatusItemNotFound);
}

TEST(DocumentItemTable, RoundTripsWithEntriesThroughTheDocumentFile) {
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  auto* c = new ItemTableComponent(&st, fx.file);
  ASSERT_EQ(st, kStatusOk);
  DocumentItemTable& t = c->Table();
  for (uint16_t k = 0; k < 3; ++k) t.Insert(st, Item(5, 0, static_cast<uint16_t>(100 + k)).data());
  t.DeleteRange(1, 1);
  t.SetEntryValue(1, 11);
  t.SetEntryValue(9, 0xBEEF);
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  auto* read = static_cast<ItemTableComponent*>(back.to.file->FindComponent(ItemTableComponent::kKey));
  ASSERT_NE(read, nullptr);
  DocumentItemTable& r = read->Table();
  EXPECT_EQ(r.GetCount(), 2);
  EXPECT_EQ(r.GetCapacity(), 50);
  EXPECT_EQ(KeyAt(r, 0), 100);
  EXPECT_EQ(KeyAt(r, 1), 102);
  uint16_t v = 0;
  EXPECT_EQ(r.GetEntryValue(9, v), kStatusOk);
  EXPECT_EQ(v, 0xBEEF);
  // The freed record is reused first.
  EXPECT_EQ(r.Insert(st, Item(5, 0, 7).data()), t.GetRecordIndex(0) - 1);
}

// A stored table in little-endian blocks.
std::vector<uint8_t> StoredTable(uint16_t count, uint16_t entries, uint16_t freeHead, uint32_t blockSize,
                                 std::vector<uint16_t> entryWords, std::vector<uint16_t> slots,
                                 std::vector<std::array<uint8_t, 30>> records) {
  std::vector<uint8_t> b;
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  le(count, 2);
  le(entries, 2);
  le(freeHead, 2);
  le(blockSize, 4);
  for (uint16_t w : entryWords) le(w, 2);
  for (uint16_t s : slots) le(s, 2);
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  return b;
}

TEST(DocumentItemTable, OlderTablesDropFlaggedRecordsOnlyFromVersionTwelve) {
  struct Case {
    const char* name;
    uint16_t firstValue;
    uint16_t expectCount;
  } cases[] = {{"first entry value 12 converts", 12, 2}, {"first entry value 11 keeps all", 11, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::array<uint8_t, 30>> recs = {Item(1, 0, 10), Item(1, 0x40, 11), Item(1, 0x40, 12),
                                                 Item(1, 0, 13)};
    std::vector<uint8_t> body = StoredTable(4, 1, 0xFFFF, 120, {1, c.firstValue}, {0, 1, 2, 3}, recs);
    ByteReader in(body.data(), body.size());
    DocumentItemTable t;
    EXPECT_EQ(t.Read(in), kStatusOk);
    EXPECT_EQ(t.GetCount(), c.expectCount);
    EXPECT_EQ(KeyAt(t, 0), 10);
    EXPECT_EQ(KeyAt(t, c.expectCount - 1), 13);
  }
}

TEST(DocumentItemTable, StoredSizesThatDoNotAddUpAreRefused) {
  std::vector<std::array<uint8_t, 30>> one = {Item(1, 0, 10)};
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
  } cases[] = {
      {"block size not a multiple of 30", StoredTable(1, 0, 0xFFFF, 31, {}, {0}, one)},
      {"block size above 65520", StoredTable(0, 0, 0xFFFF, 65550, {}, {}, {})},
      {"position count above the capacity", StoredTable(2, 0, 0xFFFF, 30, {}, {0}, one)},
      {"sizes short of the record", StoredTable(1, 2, 0xFFFF, 30, {1, 1}, {0}, one)},
      {"sizes past the record", [&] {
         auto b = StoredTable(1, 0, 0xFFFF, 30, {}, {0}, one);
         b.push_back(0);
         return b;
       }()},
      {"slot beyond the capacity", StoredTable(1, 0, 0xFFFF, 30, {}, {7}, one)},
      {"free-list head beyond the capacity", StoredTable(1, 0, 3, 30, {}, {0}, one)},
      {"header cut short", {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader in(c.body.data(), c.body.size());
    DocumentItemTable t;
    EXPECT_EQ(t.Read(in), kStatusDocCorrupt);
    EXPECT_EQ(t.GetCount(), 0);
  }
  // Through the file: the component is dropped and the file opens read-only.
  DocFixture fx(ScratchPath());
  std::vector<uint8_t> image = ImageWithComponents(
      ComponentBlock({ComponentRecord("ItemTableComponent", cases[2].body)}));
  EXPECT_EQ(fx.file->ParseImage(image.data(), image.size(), true), kStatusOk);
  EXPECT_EQ(fx.file->FindComponent(ItemTableComponent::kKey), nullptr);
  EXPECT_TRUE(fx.file->IsReadOnly());
}

}  // namespace
