// The item table as a search source: which rows become hits (kinds with an
// action, matching texts, in table order), where a record without an
// action stops the walk, and a hit going back to its row (the row selected,
// its action run) after the table changed.
#include "commands/ItemSearchSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "workspace/ItemActions.h"

namespace {

class Navigator : public ItemNavigator {
 public:
  Navigator() { SetItemNavigator(this); }
  ~Navigator() override { SetItemNavigator(nullptr); }
  StatusCode GoToScreen(uint16_t code, const char*, int show, uint16_t g, uint32_t) override {
    calls.push_back("screen " + std::to_string(code) + " " + std::to_string(show) + " " + std::to_string(g));
    return 0;
  }
  bool GoToShownEntry(uint16_t, uint16_t) override { return false; }
  std::vector<std::string> calls;
};

class ItemSearchSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { names_.Init(); }
  // A row of the kind with the text as its name; code: where its action goes.
  void Row(uint8_t kind, const char* text, uint16_t code) {
    uint8_t r[kItemRecordSize] = {};
    StatusCode st = 0;
    const uint16_t name = names_.FindOrAdd(st, text);
    r[0] = kind;
    r[2] = uint8_t(code);
    r[3] = uint8_t(code >> 8);
    r[4] = uint8_t(name);
    r[5] = uint8_t(name >> 8);
    r[6] = r[7] = r[8] = r[9] = 0xFF;
    table_.Insert(st, r);
    ASSERT_EQ(0, st);
  }
  std::vector<std::string> Find(const char* text, StatusCode* status = nullptr) {
    SearchQuery query;
    EXPECT_EQ(0, query.Parse(text));
    hits_.DeleteAll();
    const StatusCode st = source_.Search(0, query, hits_);
    if (status != nullptr) *status = st;
    std::vector<std::string> out;
    for (uint16_t i = 0; i < hits_.Count(); ++i) {
      StatusCode s = 0;
      SearchHit* hit = hits_.GetAt(&s, i);
      EXPECT_EQ(ItemHit::kTypeId, hit->TypeId());
      out.push_back(hit->text);
    }
    return out;
  }

  NameTable names_;
  DocumentItemTable table_;
  bool withTable_ = true;
  ItemSearchSource source_{[this] {
    ItemSearchPlace p;
    if (withTable_) {
      p.table = &table_;
      p.names = &names_;
    }
    return p;
  }};
  HitList hits_;
};

TEST_F(ItemSearchSourceTest, MatchingRowsWithAnActionAreHitsInTableOrder) {
  Row(0, "Form 1120 - Income", 10801);
  Row(1, "Schedule L - Balance sheets", 10803);
  Row(5, "Balance sheet page", 10803);
  Row(6, "Schedule M-1 - Reconciliation", 10804);
  struct Case {
    const char* query;
    std::vector<std::string> hits;
  } cases[] = {
      {"balance", {"Schedule L - Balance sheets", "Balance sheet page"}},
      {"SCHEDULE", {"Schedule L - Balance sheets", "Schedule M-1 - Reconciliation"}},
      {"\"balance sheets\"", {"Schedule L - Balance sheets"}},
      {"lance", {}},  // inside a word only
      {"schedule income", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hits, Find(c.query)) << c.query;
}

TEST_F(ItemSearchSourceTest, ARowWithoutAnActionEndsTheWalkAndNoTableFindsNothing) {
  Row(0, "Form 1120 - Income", 10801);
  Row(2, "Income group", 0);  // a kind without an action
  Row(1, "Form 1125-A - Income detail", 10802);
  StatusCode status = 99;
  EXPECT_EQ(std::vector<std::string>{"Form 1120 - Income"}, Find("income", &status));
  EXPECT_EQ(0, status);
  withTable_ = false;
  EXPECT_TRUE(Find("income", &status).empty());
  EXPECT_EQ(0, status);
}

TEST_F(ItemSearchSourceTest, AHitSelectsItsRowAndGoesThereAfterTheTableChanged) {
  Navigator nav;
  Row(0, "Form 1120 - Income", 10801);
  Row(1, "Schedule L - Balance sheets", 10803);
  ASSERT_EQ(1u, Find("balance").size());
  StatusCode s = 0;
  SearchHit* hit = hits_.GetAt(&s, 0);
  // A row inserted before it moves it down one position.
  uint8_t first[kItemRecordSize] = {0};
  first[4] = first[5] = first[8] = first[9] = 0xFF;
  table_.InsertAfter(s, 0, first);
  ASSERT_EQ(0, s);
  EXPECT_EQ(0, hit->GoTo());
  EXPECT_EQ(2, table_.GetSelectedPosition());
  EXPECT_EQ(std::vector<std::string>{"screen 10803 1 65535"}, nav.calls);
  // Its row gone, the hit answers the table's status and goes nowhere.
  table_.DeleteRange(2, 1);
  nav.calls.clear();
  EXPECT_NE(0, hit->GoTo());
  EXPECT_TRUE(nav.calls.empty());
  withTable_ = false;
  EXPECT_EQ(0, hit->GoTo());
}

}  // namespace
