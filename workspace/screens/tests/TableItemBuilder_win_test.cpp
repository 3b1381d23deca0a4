// The navigation list's builder over the test resources: the rows of the
// streams, the forms and copies under the forms row, the saved libraries,
// the rows a library's flags leave out and the four stale tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/NameIndexComponent.h"
#include "document/tests/ComponentFixture.h"
#include "workspace/screens/TableItemBuilder.h"

namespace {

// Answers the builder's questions from plain fields, so a test sets up a case by assigning them
// before it builds. With flags at its default of 2 the row 10504 appears; with 0 it does not.
class Conditions : public ItemRowConditions {
 public:
  int LibraryHasFlag(uint32_t flag) override { return (flags & flag) != 0; }
  std::vector<Saved> SavedLibraries() override { return saved; }
  // The first pair with the code wins. A code that isn't listed gives 0, which stands for no
  // family, since families count from 1.
  int FamilyOf(uint16_t code) override {
    for (const auto& f : families)
      if (f.first == code) return f.second;
    return 0;
  }
  // The family must be 1 to 32, because the shift is by family - 1. With visited 0x10, family 5
  // shifts by 4 and gives 1, while family 4 shifts by 3 and gives 0.
  int FamilyVisited(int family) override { return (visited >> (family - 1)) & 1; }
  uint32_t flags = 2;
  std::vector<Saved> saved;
  std::vector<std::pair<uint16_t, int>> families;
  uint32_t visited = 0;  // bit n - 1: family n visited
};

// Reads a little-endian word byte by byte, so the offset needs no alignment: bytes 0x78 0x27 give
// 0x2778, which is 10104.
uint16_t Word(const uint8_t* r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }

struct Builder : ::testing::Test {
  Builder() : fx(ScratchPath()) {
    ret = fx.NewReturn("F1120");
    StatusCode st = 0;
    names = &NameIndexComponent::GetOrCreate(st, fx.file)->Table();
    EXPECT_EQ(st, 0);
    Make(ret, "MAIN", 0, &st);
    Make(ret, "SCHED", 1, &st);
    EXPECT_EQ(st, 0);
  }
  // Each call makes a new builder over the same table, so whatever one call leaves for the next is
  // held in the table, not in the builder.
  std::unique_ptr<TableItemBuilder> New(uint32_t stamp = 7) {
    StatusCode st = 0;
    auto* b = new TableItemBuilder(&st, &table, names, ret, ::GetModuleHandleA(nullptr), stamp, &conditions);
    EXPECT_EQ(st, 0);
    return std::unique_ptr<TableItemBuilder>(b);
  }
  // Each row: kind, code and text.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (uint16_t i = 0; i < table.GetCount(); ++i) {
      StatusCode st = 0;
      const uint8_t* r = table.GetRecord(st, i);
      const char* text = names->NameAt(Word(r, 4));
      // The number after ^ is the index of the row's group row. The cast to signed turns a stored
      // 0xFFFF into -1, for a row under no group.
      rows.push_back(std::to_string(r[0]) + " " + std::to_string(Word(r, 2)) + " " + (text ? text : "?") + " ^" +
                     std::to_string(int16_t(Word(r, 6))));
    }
    return rows;
  }
  // Declared first and so destroyed last, after the table. The pointers ret and names come from
  // it, and the fixture deletes neither.
  DocFixture fx;
  FormDocument* ret;
  NameTable* names;
  DocumentItemTable table;
  Conditions conditions;
};

// Encodes entries as a code, an alternate code, a zero-terminated text and the row's kind, all
// words low byte first. An entry may stop early to form a broken stream: {10201, 0xFFFF} with no
// text gives just D9 27 FF FF. The code itself must be present.
std::vector<uint8_t> Stream(std::initializer_list<std::pair<std::vector<uint16_t>, const char*>> entries,
                            bool end = true) {
  std::vector<uint8_t> s;
  auto word = [&s](uint16_t w) {
    s.push_back(uint8_t(w));
    s.push_back(uint8_t(w >> 8));
  };
  for (const auto& e : entries) {
    word(e.first[0]);
    if (e.first.size() > 1) word(e.first[1]);
    if (e.second) s.insert(s.end(), e.second, e.second + strlen(e.second) + 1);
    if (e.first.size() > 2) word(e.first[2]);
  }
  if (end) word(0xFFFF);
  return s;
}

TEST_F(Builder, TheResourceRowsTheFormsAndTheSavedLibraries) {
  // The flag picks the row: false gives 10609 with "Open", true gives 10610 with "Continue". Both
  // hang under row 5, "Other returns".
  conditions.saved = {{"F1120S", "S corporation", false}, {"F990", "Exempt organization", true}};
  ASSERT_EQ(New()->Build(), 0);
  std::vector<std::string> want = {
      "1 10104 Start ^-1",
      "0 10201 Income ^-1",
      "5 98 MAIN ^0",
      "5 98 SCHED ^0",
      "0 10504 Send the return ^-1",
      "1 10601 Other returns ^0",
      "1 10609 Open S corporation ^5",
      "1 10610 Continue Exempt organization ^5",
  };
  EXPECT_EQ(Rows(), want);
}

// Rows read before the malformed entry stay in the table, so a failing status can come with a
// partly filled list.
TEST_F(Builder, StreamsEndEarlyOrStopOnAMalformedEntry) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    StatusCode status;
    std::vector<std::string> rows;
  } cases[] = {
      {"ends at once", Stream({}), 0, {}},
      {"an alternate code 0xFFFF", Stream({{{10104, 10104, 1}, "Start"}, {{10201, 0xFFFF}, nullptr}}, false), 10250,
       {"1 10104 Start ^-1"}},
      {"a text without its end", {0x68, 0x27, 0x68, 0x27, 'S', 't'}, 10250, {}},
      {"no end word", Stream({{{10104, 10104, 0}, "Start"}}, false), 10250, {"0 10104 Start ^-1"}},
      {"forms before any group", Stream({{{98, 98, 0}, "Forms"}}), 0, {"5 98 MAIN ^-1", "5 98 SCHED ^-1"}},
  };
  for (const Case& c : cases) {
    table.Clear();
    EXPECT_EQ(New()->BuildRows(c.stream.data(), c.stream.size()), c.status) << c.what;
    EXPECT_EQ(Rows(), c.rows) << c.what;
  }
}

TEST_F(Builder, RowsTheLibraryDoesNotHaveAreLeftOut) {
  conditions.flags = 0;
  ASSERT_EQ(New()->Build(), 0);
  for (const std::string& row : Rows()) EXPECT_EQ(row.find("10504"), std::string::npos) << row;
}

TEST_F(Builder, AVisitedFamilysRowIsMarkedBeItAPlainOrAGroupRow) {
  conditions.saved = {{"F1120S", "S corporation", false}};
  // Codes 98 and 10609 are given families too, so that 0x10 and 0x7F show form rows and
  // saved-library rows staying unmarked even when their family is visited.
  conditions.families = {{10104, 1}, {10201, 2}, {98, 3}, {10504, 6}, {10601, 5}, {10609, 5}};
  struct Case {
    uint32_t visited;
    std::vector<uint16_t> marked;  // the codes of the rows marked, in order
  } cases[] = {
      {0, {}},
      {0x1, {10104}},
      {0x10, {10601}},
      {0x2 | 0x20, {10201, 10504}},
      {0x7F, {10104, 10201, 10504, 10601}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visited);
    // The marks are written during the build, so each value of visited needs an empty table and a
    // new build.
    table.Clear();
    conditions.visited = c.visited;
    ASSERT_EQ(New()->Build(), 0);
    std::vector<uint16_t> marked;
    for (uint16_t i = 0; i < table.GetCount(); ++i) {
      StatusCode st = 0;
      const uint8_t* r = table.GetRecord(st, i);
      if (r[1] & 0x10) marked.push_back(Word(r, 2));
    }
    // Form rows and saved-library rows are never marked by a family.
    EXPECT_EQ(marked, c.marked);
  }
}

TEST_F(Builder, AFreshTableIsNotStaleAndEachTestSeesItsChange) {
  ASSERT_EQ(New()->Build(), 0);
  EXPECT_EQ(New()->NeedsRebuild(), 0);
  // Another stamp.
  EXPECT_EQ(New(8)->IsStampStale(), 1);
  EXPECT_EQ(New(8)->NeedsRebuild(), 1);
  // An older version.
  uint16_t key = names->Find("navigation");
  ASSERT_NE(key, NameTable::kNone);
  ASSERT_EQ(table.SetEntryValue(key, 2), 0);
  EXPECT_EQ(New()->IsVersionStale(), 1);
  // Puts the stored version back, so that the checks below see only their own change.
  ASSERT_EQ(table.SetEntryValue(key, 3), 0);
  // A library changed since (its number is higher than the stored one).
  uint16_t library = names->Find("F1120");
  uint16_t number = 0;
  ASSERT_EQ(table.GetEntryValue(library, number), 0);
  EXPECT_EQ(New()->IsLibraryStale(), 0);
  EXPECT_EQ(New()->NeedsRebuild(), 0);
  // A copy added elsewhere changes the outline.
  StatusCode st = 0;
  Make(ret, "SCHED", 2, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(New()->IsOutlineStale(), 1);
  ASSERT_EQ(New()->Rebuild(), 0);
  EXPECT_EQ(New()->NeedsRebuild(), 0);
  std::vector<std::string> rows = Rows();
  auto sched = std::find(rows.begin(), rows.end(), "5 98 SCHED ^0");
  ASSERT_NE(sched, rows.end());
  // Guards the two reads past the SCHED row below. A form with one copy gets no rows of kind 6;
  // with two copies, each gets one.
  ASSERT_GE(rows.end() - sched, 3);
  EXPECT_EQ((sched + 1)->substr(0, 5), "6 98 ");
  EXPECT_EQ((sched + 2)->substr(0, 5), "6 98 ");
}

TEST_F(Builder, NoReturnNoBuilder) {
  StatusCode st = 0;
  // Built directly because New expects status 0; here the constructor itself reports the failure.
  TableItemBuilder b(&st, &table, names, nullptr, ::GetModuleHandleA(nullptr), 7, &conditions);
  EXPECT_EQ(st, 10250);
}

}  // namespace
