// The outline rows of the item table follow the interview: done flags set
// and cleared, the row of the position selected, a missing row stopping the
// update where it is.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "document/ItemTable.h"
#include "pages/interview/InterviewOutline.h"

namespace {

// The key, item and sub go in low byte first: item 1 gives r[10] = 1 and r[11] = 0. Bytes not set
// here stay zero.
std::array<uint8_t, kItemRecordSize> Row(uint8_t kind, uint16_t item, uint16_t sub, uint8_t flags) {
  std::array<uint8_t, kItemRecordSize> r{};
  r[0] = kind;
  r[1] = flags;
  r[2] = uint8_t(kOutlineKey & 0xFF);
  r[3] = uint8_t(kOutlineKey >> 8);
  r[10] = uint8_t(item & 0xFF);
  r[11] = uint8_t(item >> 8);
  r[12] = uint8_t(sub & 0xFF);
  r[13] = uint8_t(sub >> 8);
  return r;
}

// Two items: the first with two sub-items, the second with one.
class FakeOutline : public InterviewOutline {
 public:
  // One entry per item, holding its number of sub-items. GetItemCount reads the size, so clearing
  // the vector makes an interview without items.
  std::vector<uint16_t> subs = {2, 1};
  std::set<uint16_t> doneItems;
  std::set<std::pair<uint16_t, uint16_t>> doneSubs;
  uint16_t GetItemCount() const override { return uint16_t(subs.size()); }
  uint16_t GetSubItemCount(uint16_t i) const override { return subs[i]; }
  int IsItemComplete(uint16_t i) const override { return doneItems.count(i) ? 1 : 0; }
  int IsSubItemComplete(uint16_t i, uint16_t j) const override { return doneSubs.count({i, j}) ? 1 : 0; }
};

// Refreshes are kept in call order with repeats, so comparing with {1, 2, 3} also checks that no
// row refreshes twice.
struct Listener : ItemTableListener {
  std::vector<uint16_t> refreshed;
  uint16_t selected = kItemNone;
  void OnRefresh(uint16_t p) override { refreshed.push_back(p); }
  void OnSelect(uint16_t p, uint16_t) override { selected = p; }
};

// A missing record yields 0xFF rather than 0, so an absent row cannot pass for one whose flags are
// clear.
uint8_t FlagsAt(const DocumentItemTable& t, uint16_t position) {
  StatusCode st = 0;
  const uint8_t* r = t.GetRecord(st, position);
  return r != nullptr ? r[1] : 0xFF;
}

// Positions: 0 another row, 1 item 0, 2 sub 0.0, 3 sub 0.1, 4 item 1, 5 sub 1.0.
void FillOutline(DocumentItemTable& t, bool withLastRow) {
  StatusCode st = 0;
  // This row shifts the outline by one, so a row's position differs from its item number: item 0
  // stands at position 1.
  std::array<uint8_t, kItemRecordSize> other{};
  other[0] = 1;
  t.Insert(st, other.data());
  // Item 0 starts not done but with another bit set, and sub 0.0 starts done, so one sync has to
  // set a flag, clear a flag and keep a foreign bit.
  t.Insert(st, Row(kOutlineItemKind, 0, 0, 0x02).data());
  t.Insert(st, Row(kOutlineSubItemKind, 0, 0, kOutlineDone).data());
  t.Insert(st, Row(kOutlineSubItemKind, 0, 1, 0).data());
  t.Insert(st, Row(kOutlineItemKind, 1, 0, 0).data());
  if (withLastRow) t.Insert(st, Row(kOutlineSubItemKind, 1, 0, 0).data());
}

TEST(InterviewOutline, FlagsFollowCompletionAndOnlyChangedRowsRefresh) {
  DocumentItemTable t;
  FillOutline(t, true);
  Listener l;
  t.AddListener(&l);
  FakeOutline o;
  o.doneItems = {0};
  o.doneSubs = {{0, 1}};
  ASSERT_EQ(SyncOutlineRows(t, o, nullptr, nullptr), kStatusOk);
  EXPECT_EQ(FlagsAt(t, 1), 0x02 | kOutlineDone);  // other flag bits kept
  EXPECT_EQ(FlagsAt(t, 2), 0);                     // no longer complete
  EXPECT_EQ(FlagsAt(t, 3), kOutlineDone);
  EXPECT_EQ(FlagsAt(t, 4), 0);
  EXPECT_EQ(FlagsAt(t, 5), 0);
  // Rows 4 and 5 were clear and stay clear, so they must not appear here.
  EXPECT_EQ(l.refreshed, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(l.selected, kItemNone);
  // The listener is declared after the table and is destroyed before it, so it has to be taken off
  // while it still exists.
  t.RemoveListener(&l);
}

TEST(InterviewOutline, SelectsThePositionRow) {
  struct Case {
    uint16_t item, sub;
    StatusCode status;
    uint16_t selected;
  };
  // Sub 0.1 is row 3 and sub 1.0 is row 5. Item 1 has a single sub-item, so 1.4 matches no row and
  // nothing may be selected.
  const Case cases[] = {{0, 1, kStatusOk, 3}, {1, 0, kStatusOk, 5}, {1, 4, kStatusOutlineRowMissing, kItemNone}};
  for (const Case& c : cases) {
    DocumentItemTable t;
    FillOutline(t, true);
    Listener l;
    t.AddListener(&l);
    FakeOutline o;
    EXPECT_EQ(SyncOutlineRows(t, o, &c.item, &c.sub), c.status) << c.item << "." << c.sub;
    EXPECT_EQ(l.selected, c.selected) << c.item << "." << c.sub;
    t.RemoveListener(&l);
  }
}

TEST(InterviewOutline, AMissingRowStopsTheUpdateThere) {
  DocumentItemTable t;
  FillOutline(t, false);
  FakeOutline o;
  o.doneItems = {0, 1};
  o.doneSubs = {{0, 0}, {0, 1}, {1, 0}};
  // Sub 0.0 does have a row, so the missing selection below comes from the absent row 1.0 and not
  // from a bad position.
  const uint16_t item = 0, sub = 0;
  EXPECT_EQ(SyncOutlineRows(t, o, &item, &sub), kStatusOutlineRowMissing);
  // The rows before the missing one were brought up to date.
  EXPECT_EQ(FlagsAt(t, 1), 0x02 | kOutlineDone);
  EXPECT_EQ(FlagsAt(t, 3), kOutlineDone);
  EXPECT_EQ(FlagsAt(t, 4), kOutlineDone);
  EXPECT_EQ(t.GetSelectedPosition(), kItemNone);
}

TEST(InterviewOutline, AnEmptyTableStopsAtTheFirstItem) {
  DocumentItemTable t;
  FakeOutline o;
  EXPECT_EQ(SyncOutlineRows(t, o, nullptr, nullptr), kStatusOutlineRowMissing);
  // Without items there is no row to look for, so the same empty table now succeeds.
  o.subs.clear();
  EXPECT_EQ(SyncOutlineRows(t, o, nullptr, nullptr), kStatusOk);
}

}  // namespace
