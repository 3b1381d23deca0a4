// The group rows of a pane's entries: the child rows written after the
// group row, SelectRow's marking, and stepping with Next and Previous.
#include "workspace/ItemGroupRecordBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Entry : ItemGroupEntry {
  explicit Entry(int k) : kind(k) {}
  int Kind() override { return kind; }
  int kind;
};

// Owns its entries through unique_ptr, so pointers given out by EntryAt stay valid when a test
// appends to the vector and it reallocates.
class Source : public ItemGroupSource {
 public:
  explicit Source(std::vector<int> kinds) {
    for (int k : kinds) entries.push_back(std::make_unique<Entry>(k));
  }
  int EntryCount() override { return int(entries.size()); }
  ItemGroupEntry* EntryAt(int i) override { return entries.at(size_t(i)).get(); }
  std::vector<std::unique_ptr<Entry>> entries;
};

// Reads a word low byte first, the reverse of what Table::Add writes: 0xA1, 0x28 gives 0x28A1,
// which is 10401.
uint16_t Word(const uint8_t* r, int at) { return uint16_t(r[at] | r[at + 1] << 8); }

// The group row sits at position 1 with a row on either side, so the tests can see children land
// between existing rows and not merely at the end.
struct Table {
  // Rows: a form row, the group row (code 10401), a row after it.
  Table() {
    Add(1, 10104);
    Add(0, kGroupRowCode);
    Add(1, 10201);
  }
  void Add(uint8_t kind, uint16_t code) {
    uint8_t r[kItemRecordSize] = {kind};
    r[2] = uint8_t(code);
    r[3] = uint8_t(code >> 8);
    StatusCode st = 0;
    table.Insert(st, r);
  }
  const uint8_t* At(uint16_t p) {
    StatusCode st = 0;
    return table.GetRecord(st, p);
  }
  DocumentItemTable table;
};

// The owner kind picks which group row is looked for: kind 1 takes the kGroupRowCode row, kind 5
// the framed one. The children carry the code of the row they belong to.
TEST(ItemGroupRecordBuilderTest, ChildRowsFollowTheGroupRowInOrder) {
  struct Case {
    int ownerKind;
    uint16_t code;
  } cases[] = {{1, kGroupRowCode}, {5, kFramedGroupRowCode}};
  for (const Case& c : cases) {
    Table t;
    // Adds a second group row. The plain one is still there, so the builder has to choose by code.
    if (c.ownerKind == 5) t.Add(1, kFramedGroupRowCode);
    Source source({1, 8, 2, 3, 8, 7});
    StatusCode st = 0;
    ItemGroupRecordBuilder b(&st, &t.table, &source, c.ownerKind, nullptr);
    uint16_t group = b.GetGroupPosition();
    ASSERT_NE(group, kItemNone);
    // Finding the group row also selects it, so asking for the position is not free of side
    // effects.
    EXPECT_EQ(t.table.GetSelectedPosition(), group);
    EXPECT_EQ(b.CollectEntries(), 0);
    EXPECT_EQ(b.Entries().size(), 4u);  // no kind 8
    EXPECT_EQ(b.WriteRecords(), 0);
    // Children refer to their parent by record index, not by position. The two are different
    // numbers and must not be mixed.
    uint16_t parent = t.table.GetRecordIndex(group);
    for (uint16_t i = 0; i < 4; ++i) {
      const uint8_t* r = t.At(uint16_t(group + 1 + i));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r[0], kChildRowKind);
      EXPECT_EQ(r[1], kChildRowFlags);
      EXPECT_EQ(Word(r, 2), c.code);
      EXPECT_EQ(Word(r, 4), kChildRowValue);
      EXPECT_EQ(Word(r, 6), parent);
      // Word 8 numbers the entries that were kept, not those of the source: the kind 2 entry is
      // third in the source but is numbered 1, because the kind 8 before it was dropped.
      EXPECT_EQ(Word(r, 8), i);
    }
    EXPECT_EQ(b.RemoveRecords(), 0);
    // Removal takes out just the four children and leaves the group row, so the count returns to
    // where it started.
    EXPECT_EQ(t.table.GetCount(), c.ownerKind == 5 ? 4 : 3);
  }
}

TEST(ItemGroupRecordBuilderTest, WithoutAGroupRowNothingIsWritten) {
  DocumentItemTable empty;
  Source source({1});
  StatusCode st = 0;
  ItemGroupRecordBuilder b(&st, &empty, &source, 1, nullptr);
  EXPECT_EQ(b.GetGroupPosition(), kItemNone);
  b.CollectEntries();
  EXPECT_EQ(b.WriteRecords(), kStatusItemNotFound);
  // With no group row SelectRow does nothing and still reports 0, whereas WriteRecords reports an
  // error.
  EXPECT_EQ(b.SelectRow(0), 0);
  EXPECT_EQ(empty.GetCount(), 0);
  // The constructor itself reports a null table through the status pointer, so this case has its
  // own variable.
  StatusCode none = 0;
  ItemGroupRecordBuilder noTable(&none, nullptr, &source, 1, nullptr);
  EXPECT_EQ(none, kStatusItemTable);
}

TEST(ItemGroupRecordBuilderTest, SelectRowZeroIsTheRowAfterTheGroup) {
  Table t;
  Source source({1, 2});
  StatusCode st = 0;
  ItemGroupRecordBuilder b(&st, &t.table, &source, 1, nullptr);
  b.CollectEntries();
  b.WriteRecords();
  // Starts above the group, so the first SelectRow is a move down and row 0 is the one marked.
  t.table.Select(0);
  EXPECT_EQ(b.SelectRow(0), 0);
  EXPECT_EQ(t.table.GetSelectedPosition(), 2);
  EXPECT_EQ(t.At(0)[1] & 0x10, 0x10);  // the row left above is marked
  EXPECT_EQ(b.SelectRow(1), 0);
  EXPECT_EQ(t.table.GetSelectedPosition(), 3);
  EXPECT_EQ(t.At(2)[1] & 0x10, 0x10);
  b.SelectRow(0);  // going up marks nothing
  EXPECT_EQ(t.At(3)[1] & 0x10, 0);
}

// Next collects the entries itself, with no CollectEntries call before it. Kinds 7, 8 and 0 are
// stepped over. Kind 7 does get a child row in the first test, so having a row does not mean that
// an entry can be stepped to.
TEST(ItemGroupRecordBuilderTest, NextAndPreviousStepOverUnselectableEntries) {
  Table t;
  Source source({7, 1, 8, 2, 0, 3});
  StatusCode st = 0;
  ItemGroupRecordBuilder b(&st, &t.table, &source, 1, nullptr);
  std::vector<int> forward;
  while (ItemGroupEntry* e = b.Next(&st)) forward.push_back(e->Kind());
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(b.IsDone());
  EXPECT_EQ(b.Next(&st), nullptr);
  // Previous from the end clears done and walks back.
  ItemGroupEntry* e = b.Previous(&st);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Kind(), 3);
  EXPECT_FALSE(b.IsDone());
  EXPECT_EQ(b.Previous(&st)->Kind(), 2);
  EXPECT_EQ(b.Previous(&st)->Kind(), 1);
  EXPECT_EQ(b.Previous(&st), nullptr);
  // Stepping back past the first entry leaves the position at -1, before the start.
  EXPECT_EQ(b.GetCurrent(), -1);
  // A reset collects again: a changed source is seen.
  source.entries.push_back(std::make_unique<Entry>(2));
  // The collected list is kept between steps, so the entry just appended is not seen until Reset.
  b.Reset();
  forward.clear();
  while (ItemGroupEntry* x = b.Next(&st)) forward.push_back(x->Kind());
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(st, 0);
}

TEST(ItemGroupRecordBuilderTest, NoEntriesOrNoSource) {
  Table t;
  Source empty({});
  StatusCode st = 0;
  ItemGroupRecordBuilder b(&st, &t.table, &empty, 1, nullptr);
  EXPECT_EQ(b.Next(&st), nullptr);
  EXPECT_TRUE(b.IsDone());
  ItemGroupRecordBuilder none(&st, &t.table, nullptr, 1, nullptr);
  StatusCode status = 0;
  EXPECT_EQ(none.Next(&status), nullptr);
  // Next reports through the status passed to it, not the one given to the constructor.
  EXPECT_EQ(status, 4);
  EXPECT_EQ(none.CollectEntries(), 4);
}

}  // namespace
