#include <gtest/gtest.h>

#include <array>

#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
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

void Put16(std::array<uint8_t, 30>& r, size_t at, uint16_t v) {
  r[at] = static_cast<uint8_t>(v);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A record with the keys the searches read: key A (2), parent (6), name
// index (8), key 1 (10), key 2 (12); second key A (11) for kinds 0 and 1.
std::array<uint8_t, 30> Keyed(uint8_t kind, uint16_t keyA, uint16_t key1, uint16_t key2, uint16_t name = 0xFFFF) {
  std::array<uint8_t, 30> r = Item(kind, 0, keyA);
  Put16(r, 8, name);
  Put16(r, 10, key1);
  Put16(r, 12, key2);
  return r;
}

// Records every notice as "code:a,b".
struct Log : ItemTableListener {
  void OnRefresh(uint16_t p) override { seen.push_back("0:" + std::to_string(p)); }
  void OnSelect(uint16_t n, uint16_t o) override { seen.push_back("1:" + std::to_string(n) + "," + std::to_string(o)); }
  void OnInsert(uint16_t p, uint16_t n) override { seen.push_back("2:" + std::to_string(p) + "," + std::to_string(n)); }
  void OnDelete(uint16_t p, uint16_t n) override { seen.push_back("3:" + std::to_string(p) + "," + std::to_string(n)); }
  std::vector<std::string> seen;
};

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

std::vector<uint16_t> Keys(const DocumentItemTable& t) {
  std::vector<uint16_t> keys;
  for (uint16_t p = 0; p < t.GetCount(); ++p) keys.push_back(KeyAt(t, p));
  return keys;
}

void Fill(DocumentItemTable& t, uint16_t n) {
  StatusCode st = kStatusOk;
  for (uint16_t k = 0; k < n; ++k) t.Insert(st, Item(1, 0, k).data());
  ASSERT_EQ(st, kStatusOk);
}

TEST(DocumentItemTable, InsertAtSelectionGoesAfterTheSelectedPosition) {
  DocumentItemTable t;
  Fill(t, 3);
  StatusCode st = kStatusOk;
  t.InsertAtSelection(st, Item(1, 0, 90).data());
  EXPECT_EQ(Keys(t), (std::vector<uint16_t>{0, 1, 2, 90})) << "no selection: at the end";
  t.Select(1);
  Log log;
  t.AddListener(&log);
  t.InsertAtSelection(st, Item(1, 0, 91).data());
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(Keys(t), (std::vector<uint16_t>{0, 1, 91, 2, 90}));
  EXPECT_EQ(t.GetSelectedPosition(), 1);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"2:2,1"}));
  t.RemoveListener(&log);
}

TEST(DocumentItemTable, InsertManyAfterKeepsTheOrderAroundTheInsertionPoint) {
  DocumentItemTable t;
  Fill(t, 4);
  t.Select(3);
  Log log;
  t.AddListener(&log);
  std::array<uint8_t, 90> block{};
  for (uint16_t k = 0; k < 3; ++k) {
    auto r = Item(1, 0, static_cast<uint16_t>(50 + k));
    std::copy(r.begin(), r.end(), block.begin() + 30 * k);
  }
  EXPECT_EQ(t.InsertManyAfter(1, block.data(), 3), kStatusOk);
  EXPECT_EQ(Keys(t), (std::vector<uint16_t>{0, 1, 50, 51, 52, 2, 3}));
  EXPECT_EQ(t.GetSelectedPosition(), 6);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"2:2,3"}));
  // After the last position; then past the count, which is refused.
  EXPECT_EQ(t.InsertManyAfter(6, block.data(), 1), kStatusOk);
  EXPECT_EQ(KeyAt(t, 7), 50);
  EXPECT_EQ(t.InsertManyAfter(8, block.data(), 1), kStatusItemTable);
  EXPECT_EQ(t.GetCount(), 8);
  t.RemoveListener(&log);
}

TEST(DocumentItemTable, GrowthStopsAtTheBlockLimitAndAFullTableRefusesMore) {
  DocumentItemTable t;
  StatusCode st = kStatusOk;
  for (uint16_t k = 0; k < 2180; ++k) t.Insert(st, Item(1, 0, k).data());
  ASSERT_EQ(st, kStatusOk);
  EXPECT_EQ(t.GetCapacity(), 2184) << "the last growth is cut to the limit";
  std::vector<uint8_t> block(30 * 10, 1);
  EXPECT_EQ(t.InsertManyAfter(0, block.data(), 10), kStatusNoMemory);
  EXPECT_EQ(t.GetCount(), 2180);
  EXPECT_EQ(KeyAt(t, 1), 1);
  EXPECT_EQ(KeyAt(t, 2179), 2179);
  for (uint16_t k = 0; k < 4; ++k) t.Insert(st, Item(1, 0, k).data());
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(t.Insert(st, Item(1, 0, 9).data()), 0xFFFF);
  EXPECT_EQ(st, kStatusNoMemory);
  EXPECT_EQ(t.GetCount(), 2184);
  EXPECT_EQ(t.GetCapacity(), 2184);
}

TEST(DocumentItemTable, DeleteChildrenRemovesTheFirstRunOfChildrenOfTheKind) {
  DocumentItemTable t;
  StatusCode st = kStatusOk;
  t.Insert(st, Item(1, 0, 0).data());
  uint16_t parent = t.GetRecordIndex(0);
  auto child = [&](uint8_t kind, uint16_t key, uint16_t of) {
    auto r = Item(kind, 0, key);
    Put16(r, 6, of);
    t.Insert(st, r.data());
  };
  child(3, 1, 0xFFFF);   // not a child: passed over before the run
  child(15, 2, parent);  // the run
  child(15, 3, parent);
  child(6, 4, parent);   // another kind ends the run
  child(15, 5, parent);  // a later child stays
  Log log;
  t.AddListener(&log);
  EXPECT_EQ(t.DeleteChildren(0, 15), kStatusOk);
  EXPECT_EQ(Keys(t), (std::vector<uint16_t>{0, 1, 4, 5}));
  EXPECT_EQ(log.seen, (std::vector<std::string>{"3:2,2"}));
  EXPECT_EQ(t.DeleteChildren(1, 15), kStatusOk) << "no children: nothing";
  EXPECT_EQ(t.GetCount(), 4);
  EXPECT_EQ(t.DeleteChildren(9, 15), kStatusItemTable);
  t.RemoveListener(&log);
}

TEST(DocumentItemTable, FindMatchesKindKeysAndName) {
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  NameIndexComponent* names = NameIndexComponent::GetOrCreate(st, fx.file);
  names->IndexOfNameAdding(st, "F1120");
  names->IndexOfNameAdding(st, "F1065");
  auto* c = new ItemTableComponent(&st, fx.file);
  ASSERT_EQ(st, kStatusOk);
  DocumentItemTable& t = c->Table();
  auto second = Keyed(1, 70, 0, 0, 1);
  Put16(second, 11, 71);  // second key A of a kind-1 record
  const std::array<uint8_t, 30> rows[] = {
      Keyed(5, 98, 0, 7, 0),   // 0
      Keyed(5, 98, 1, 7, 1),   // 1
      Keyed(6, 98, 1, 2, 0),   // 2
      Keyed(3, 98, 1, 2, 0),   // 3: kind outside 5 to 8
      second,                  // 4
      Keyed(1, 70, 0, 0, 0),   // 5
  };
  for (const auto& r : rows) t.Insert(st, r.data());
  t.DeleteRange(0, 0);
  struct Case {
    const char* name;
    uint8_t kind;
    uint16_t keyA, key1, key2;
    const char* library;
    uint16_t position;
    StatusCode status;
  } cases[] = {
      {"any keys: the first of the kind", 5, 98, 0xFFFF, 0xFFFF, nullptr, 0, kStatusOk},
      {"key 1 picks the record", 5, 98, 1, 0xFFFF, nullptr, 1, kStatusOk},
      {"key 1 and key 2", 6, 98, 1, 2, nullptr, 2, kStatusOk},
      {"key 2 differs", 6, 98, 1, 3, nullptr, 0xFFFF, kStatusItemNotFound},
      {"key 1 on another kind never matches", 3, 98, 1, 0xFFFF, nullptr, 0xFFFF, kStatusItemNotFound},
      {"another kind without keys matches", 3, 98, 0xFFFF, 0xFFFF, nullptr, 3, kStatusOk},
      {"second key A of kind 1", 1, 71, 0xFFFF, 0xFFFF, nullptr, 4, kStatusOk},
      {"the name picks the record", 1, 70, 0xFFFF, 0xFFFF, "F1120", 5, kStatusOk},
      {"the name of the first match", 5, 98, 0xFFFF, 0xFFFF, "F1065", 1, kStatusOk},
      {"a name not in the table", 1, 70, 0xFFFF, 0xFFFF, "F990", 0xFFFF, kStatusItemNotFound},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StatusCode s = kStatusOk;
    EXPECT_EQ(t.Find(s, k.kind, k.keyA, k.key1, k.key2, k.library), k.position);
    EXPECT_EQ(s, k.status);
  }
  StatusCode s = kStatusOk;
  const uint8_t* r = t.FindRecord(s, 6, 98, 1, 0xFFFF);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[12], 2);
  EXPECT_EQ(t.FindRecord(s, 7, 98, 0xFFFF, 0xFFFF), nullptr);
  EXPECT_EQ(s, kStatusItemNotFound);
  // A table of no file cannot look a name up.
  DocumentItemTable loose;
  loose.Insert(st, rows[5].data());
  s = kStatusOk;
  EXPECT_EQ(loose.Find(s, 1, 70, 0xFFFF, 0xFFFF, "F1120"), 0xFFFF);
  EXPECT_EQ(s, kStatusItemTable);
}

TEST(ItemTableCursor, WalksThePositionsBothWays) {
  DocumentItemTable t;
  Fill(t, 3);
  ItemTableCursor cur(&t);
  auto key = [](const uint8_t* r) { return r ? static_cast<int>(r[2]) : -1; };
  EXPECT_EQ(key(cur.First()), 0);
  EXPECT_EQ(key(cur.Next()), 1);
  EXPECT_EQ(key(cur.Next()), 2);
  EXPECT_EQ(key(cur.Next()), -1);
  EXPECT_EQ(cur.GetPosition(), 0xFFFF);
  EXPECT_EQ(key(cur.Next()), -1) << "no position: no step";
  EXPECT_EQ(key(cur.Last()), 2);
  EXPECT_EQ(key(cur.Previous()), 1);
  EXPECT_EQ(key(cur.Previous()), 0);
  EXPECT_EQ(key(cur.Previous()), -1);
  EXPECT_EQ(cur.GetPosition(), 0xFFFF);
  EXPECT_EQ(cur.SetPosition(0xFFFF), 0xFFFF);
  EXPECT_EQ(cur.SetPosition(3), 3);
  EXPECT_EQ(cur.GetPosition(), 0xFFFF);
  EXPECT_EQ(cur.SetPosition(1), 0);
  EXPECT_EQ(key(cur.Next()), 2);
  DocumentItemTable empty;
  ItemTableCursor none(&empty);
  EXPECT_EQ(none.First(), nullptr);
  EXPECT_EQ(none.Last(), nullptr);
}

TEST(ItemRecordSource, NameOfItemReadsTheIndexInBytesFourAndFive) {
  NameTable names;
  StatusCode st = kStatusOk;
  names.FindOrAdd(st, "F1120");
  names.FindOrAdd(st, "F1065");
  auto r = Item(1, 0, 0);
  Put16(r, 4, 1);
  ItemRecordSource source(r.data(), &names);
  EXPECT_STREQ(source.NameOfItem(), "F1065");
  Put16(r, 4, 7);
  EXPECT_EQ(source.NameOfItem(), nullptr);
  ItemRecordSource bare;
  EXPECT_EQ(bare.NameOfItem(), nullptr);
  EXPECT_EQ(bare.IconKind(), 0xFFFF);
  EXPECT_EQ(bare.Level(), 0);
  EXPECT_EQ(bare.RowText(), nullptr);
}

// A source that counts what the table asks of it.
struct CountingSource : ItemSource {
  static int fills, staleAsks, refreshes;
  static bool stale;
  StatusCode Fill(DocumentItemTable& t) override {
    ++fills;
    StatusCode st = kStatusOk;
    t.Insert(st, Item(1, 0, 1).data());
    return st;
  }
  bool IsStale(DocumentItemTable&) override {
    ++staleAsks;
    return stale;
  }
  StatusCode Refresh(DocumentItemTable&) override {
    ++refreshes;
    return kStatusOk;
  }
};
int CountingSource::fills, CountingSource::staleAsks, CountingSource::refreshes;
bool CountingSource::stale;
ItemSource* MakeCounting() { return new CountingSource(); }

// A stale table was refreshed again on every later GetOrCreate: its stale
// answer was kept after the refresh.
TEST(ItemTableComponent, AStaleTableIsRefreshedOnce) {
  CountingSource::fills = CountingSource::staleAsks = CountingSource::refreshes = 0;
  CountingSource::stale = true;
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  ItemTableComponent* c = ItemTableComponent::GetOrCreate(st, fx.file, &MakeCounting);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(CountingSource::fills, 1);
  EXPECT_EQ(c->Table().GetCount(), 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ItemTableComponent::GetOrCreate(st, fx.file, &MakeCounting), c);
  EXPECT_EQ(CountingSource::staleAsks, 1);
  EXPECT_EQ(CountingSource::refreshes, 1);
  EXPECT_EQ(ItemTableComponent::GetTable(fx.file, &MakeCounting), &c->Table());
  EXPECT_EQ(ItemTableComponent::GetOrCreate(st, nullptr, &MakeCounting), nullptr);
  EXPECT_EQ(st, kStatusItemTable);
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
      {"two positions on one record", StoredTable(2, 0, 0xFFFF, 60, {}, {0, 0}, {Item(1, 0, 1), Item(20, 0, 0)})},
      {"free list through a record in use", StoredTable(1, 0, 0, 30, {}, {0}, one)},
      {"free list in a loop", [&] {
         auto loop = Item(20, 0, 0);
         loop[8] = 1;  // record 1 links back to itself
         auto self = Item(20, 0, 0);
         self[8] = 1;
         return StoredTable(1, 0, 1, 60, {}, {0, 0xFFFF}, {Item(1, 0, 1), self});
       }()},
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
