// The reference item types a library offers (normalising variants, the
// descending order, the limit of 19, a name that ends the table) and the
// form library's keyed text lists the reference window reads: the types'
// names and the field map keyed by form and field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/ReferenceListModuleTypes.h"
#include "document/FormShape.h"

namespace {

// The type texts: 25750-25764 as "T0".."T14"; 25751 has none.
std::string TypeText(uint16_t id) {
  // An id outside the range still gets a text: 25765 would be "T15". The "T15" case below can
  // therefore expect 0 only because the search ends at 25764.
  if (id == 25751) return std::string();
  return "T" + std::to_string(id - 25750);
}

std::vector<std::string> Names(std::initializer_list<int> offsets) {
  std::vector<std::string> out;
  // A negative offset stands for a name that matches no type, since TypeText returns either "T"
  // and a number or an empty string.
  for (int o : offsets) out.push_back(o < 0 ? "unknown" : "T" + std::to_string(o));
  return out;
}

std::vector<uint16_t> Offered(const ItemTypeTable& t) {
  std::vector<uint16_t> out;
  // The slot bound is tested before the entry is read, so a full table ends the loop as surely as
  // a 0 entry does.
  for (int i = 0; i < kItemTypeSlots && t.GetEntry(i) != 0; ++i) out.push_back(t.GetEntry(i));
  return out;
}

TEST(ItemTypeTableTest, NormalizeMapsVariantsToTheirBase) {
  // Base ids map to themselves, and so do 25749 and 25765 just outside the range, and 0.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {25758, 25756}, {25760, 25756}, {25759, 25757}, {25761, 25757}, {25762, 25755}, {25763, 25755},
      {25764, 25755}, {25750, 25750}, {25757, 25757}, {25749, 25749}, {25765, 25765}, {0, 0}};
  for (auto [id, base] : cases) EXPECT_EQ(base, ItemTypeTable::Normalize(id)) << id;
}

TEST(ItemTypeTableTest, FindByTextIgnoresCaseAndSkipsEmptyTexts) {
  // "T" and "T00" show that the whole text must match, not a prefix or the number's value. "" must
  // not find 25751, whose text is empty.
  const std::pair<const char*, uint16_t> cases[] = {
      {"T0", 25750}, {"t0", 25750}, {"T14", 25764}, {"", 0}, {"T15", 0}, {"T", 0}, {"T00", 0}};
  for (auto [text, id] : cases) EXPECT_EQ(id, ItemTypeTable::FindByText(text, TypeText)) << text;
  EXPECT_EQ(0, ItemTypeTable::FindByText(nullptr, TypeText));
}

struct LoadCase {
  const char* what;
  std::vector<std::string> names;
  std::vector<uint16_t> offered;
  std::vector<std::pair<uint16_t, uint16_t>> lookups;  // id -> Lookup
  int noTypes;
};

TEST(ItemTypeTableTest, LoadKeepsDescendingOrderAndTheBaseSlots) {
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(i % 2 ? "T0" : "T2");
  // Loading T8 (25758) offers nothing, yet Lookup(25756) gives 25758 because the variant fills its
  // base's slot. T12 (25762) fills the slot of 25755 and is offered as well. With nothing loaded,
  // 25750 gives 0 while the variant 25760 gives itself. "T1" matches no text, so the "T3" after it
  // is not reached.
  const LoadCase cases[] = {
      {"ordered", Names({0, 2, 4}), {25754, 25752, 25750}, {{25750, 25750}, {25752, 25752}, {25753, 0}}, 0},
      {"variant of 25756 offers nothing but fills its slot", Names({8}), {}, {{25756, 25758}, {25758, 25758}}, 1},
      {"variant of 25755", Names({12, 0}), {25762, 25750}, {{25755, 25762}, {25750, 25750}}, 0},
      {"base 25756 itself is not offered", Names({6, 7}), {25757}, {{25756, 25756}, {25757, 25757}}, 0},
      {"an unknown name ends the table", Names({3, -1, 5}), {25753}, {{25753, 25753}, {25755, 0}}, 0},
      {"nothing", {}, {}, {{25750, 0}, {25760, 25760}}, 1},
      {"the type without a text ends it", {"T1", "T3"}, {}, {{25753, 0}}, 1},
  };
  for (const LoadCase& c : cases) {
    // A fresh table for each case keeps slots filled by one case out of the next.
    ItemTypeTable t;
    t.Load(c.names, TypeText);
    EXPECT_EQ(c.offered, Offered(t)) << c.what;
    for (auto [id, found] : c.lookups) EXPECT_EQ(found, t.Lookup(id)) << c.what << " " << id;
    EXPECT_EQ(c.noTypes, t.HasNoTypes()) << c.what;
  }
}

TEST(ItemTypeTableTest, LoadStopsAtNineteenTypes) {
  std::vector<std::string> names;
  // Even i gives T2 and odd i gives T0. The first 19 names hold ten T2 and nine T0, hence entries
  // 0-9 and 10-18 below. Sorting all 25 before cutting would give thirteen T2 instead, so the
  // limit applies in reading order, and duplicates are kept.
  for (int i = 0; i < 25; ++i) names.push_back("T" + std::to_string(i % 2 ? 0 : 2));
  ItemTypeTable t;
  t.Load(names, TypeText);
  EXPECT_EQ(19, t.Count());
  EXPECT_EQ(0, t.GetEntry(19));
  EXPECT_EQ(0, t.GetEntry(20));
  EXPECT_EQ(0, t.GetEntry(-1));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(25752, t.GetEntry(i)) << i;
  for (int i = 10; i < 19; ++i) EXPECT_EQ(25750, t.GetEntry(i)) << i;
}

TEST(ItemTypeTableTest, IndexOfAndOfferedText) {
  ItemTypeTable t;
  t.Load(Names({0, 4, 8}), TypeText);
  const std::pair<const char*, int> cases[] = {{"T0", 1}, {"t4", 1}, {"T8", 0}, {"T2", 0}, {"x", 0}};
  for (auto [text, offered] : cases) EXPECT_EQ(offered, t.IsOfferedText(text, TypeText)) << text;
  // 0 is also what an entry past the end reads as, so it must not be found as a type.
  EXPECT_EQ(0, t.IndexOf(0));
  t.Clear();
  EXPECT_EQ(0, t.IndexOf(25750));
}

// Lengths up to 254 take one byte. From 255 on, a 255 marker precedes a 16-bit length, low byte
// first: 310 characters give 255, 54, 1.
void PutCounted(std::vector<uint8_t>& d, const std::string& s) {
  if (s.size() < 255) {
    d.push_back(static_cast<uint8_t>(s.size()));
  } else {
    d.push_back(255);
    d.push_back(static_cast<uint8_t>(s.size()));
    d.push_back(static_cast<uint8_t>(s.size() >> 8));
  }
  d.insert(d.end(), s.begin(), s.end());
}
// A 16-bit row count, low byte first, then each row as a counted string.
std::vector<uint8_t> Strings(const std::vector<std::string>& rows) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(rows.size()), static_cast<uint8_t>(rows.size() >> 8)};
  for (const std::string& r : rows) PutCounted(d, r);
  return d;
}
std::vector<uint8_t> Head(const std::string& title) {
  std::vector<uint8_t> d = {2, 0};
  PutCounted(d, title);
  return d;
}

// A library with lists 1 "Accounting methods" and 4 "1120" as the form
// library's compiler writes them.
struct ListLibrary {
  // 5800 holds the list numbers as decimal text. List n has its title at 5500 + n and its rows at
  // 5600 + n, so list 4 uses 5504 and 5604.
  ListLibrary() : library("L", "M") {
    library.SetTypedResource(5800, Strings({"1", "4"}));
    library.SetTypedResource(5501, Head("Accounting methods"));
    library.SetTypedResource(5601, Strings({"Cash", "Accrual"}));
    library.SetTypedResource(5504, Head("1120"));
    library.SetTypedResource(5604, Strings({"F1120 L1A i1120.l1a", "SCHK L1A i1120.k1a", "F1120 L2 i1120.l2"}));
  }
  MemoryLibrary library;
};

TEST(KeyedTextListTest, ReadsTheListWithTheTitle) {
  ListLibrary l;
  std::vector<std::string> rows;
  EXPECT_EQ(kStatusOk, ReadKeyedTextList(&l.library, "Accounting methods", rows));
  EXPECT_EQ((std::vector<std::string>{"Cash", "Accrual"}), rows);
  // The vector still holds the two rows of the first list, so a count of 3 proves that reading
  // replaces rows instead of appending.
  EXPECT_EQ(kStatusOk, ReadKeyedTextList(&l.library, "1120", rows));
  EXPECT_EQ(3u, rows.size());
  EXPECT_EQ(kStatusNoSuchList, ReadKeyedTextList(&l.library, "1065", rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(kStatusNoSuchList, ReadKeyedTextList(nullptr, "1120", rows));
  MemoryLibrary none("N", "M");
  EXPECT_EQ(kStatusNoSuchList, ReadKeyedTextList(&none, "1120", rows));
}

TEST(KeyedTextListTest, DamagedTablesGive204) {
  // Each case swaps one table of an intact library for a damaged one. "rows cut" promises two
  // rows, but the second claims 200 bytes and has one. List number 100 would put its title at
  // 5600, inside the numbering of the rows.
  struct Damage {
    const char* what;
    uint16_t type;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"list numbers cut", 5800, {2, 0, 1, '1'}},
      {"list number not a number", 5800, {1, 0, 1, 'x'}},
      {"list number out of range", 5800, {1, 0, 3, '1', '0', '0'}},
      {"head cut", 5504, {2, 0, 9, '1'}},
      {"rows cut", 5604, {2, 0, 3, 'a', 'b', 'c', 200, 'x'}},
      {"long row length cut", 5604, {1, 0, 255, 1}},
  };
  for (const Damage& d : cases) {
    ListLibrary l;
    l.library.SetTypedResource(d.type, d.bytes);
    std::vector<std::string> rows;
    EXPECT_EQ(204, ReadKeyedTextList(&l.library, "1120", rows)) << d.what;
    // Even "rows cut", whose first row "abc" is whole, must leave no partial result.
    EXPECT_TRUE(rows.empty()) << d.what;
  }
}

TEST(KeyedTextListTest, LongRowsRead) {
  ListLibrary l;
  // 310 characters in all, which forces the long length form through the reader.
  const std::string longRow = "F1120 L1A " + std::string(300, 'a');
  l.library.SetTypedResource(5604, Strings({longRow}));
  std::vector<std::string> rows;
  ASSERT_EQ(kStatusOk, ReadKeyedTextList(&l.library, "1120", rows));
  EXPECT_EQ(std::string(300, 'a'), FindFieldItem(rows, "F1120", "L1A"));
}

TEST(FieldMapTest, TheItemIsKeyedByFormAndField) {
  // The last three rows cannot yield an item: one lacks it, one has a space within it, and one is
  // empty.
  const std::vector<std::string> rows = {"F1120 L1A i1120.l1a", "SCHK L1A i1120.k1a", "F1120 L2 i1120.l2",
                                         "F1120 L3", "F1120 L4 a b", ""};
  struct {
    const char* form;
    const char* field;
    const char* item;
  } cases[] = {
      {"F1120", "L1A", "i1120.l1a"}, {"SCHK", "L1A", "i1120.k1a"}, {"f1120", "l2", "i1120.l2"},
      {"SCHL", "L1A", ""},           {"F1120", "L3", ""},          {"F1120", "L4", ""},
      {"F1120", "L1", ""},           {"", "", ""},
  };
  // "f1120" with "l2" shows that case is ignored, and "L1" finding nothing shows that a field must
  // match whole, not as the start of "L1A".
  for (const auto& c : cases) EXPECT_EQ(c.item, FindFieldItem(rows, c.form, c.field)) << c.form << " " << c.field;
  EXPECT_EQ("", FindFieldItem(rows, nullptr, "L1A"));
}

}  // namespace
