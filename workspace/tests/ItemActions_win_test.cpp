// Item actions by record kind: icons, kind numbers, row texts and where
// GoTo goes (the return named in the record, the shown page controller).
#include "workspace/ItemActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/NameIndexComponent.h"

namespace {

struct Record {
  uint8_t bytes[kItemRecordSize] = {};
  Record(uint8_t kind, uint8_t flags, uint16_t code, uint16_t nameIndex = 0xFFFF) {
    bytes[0] = kind;
    bytes[1] = flags;
    Put(2, code);
    Put(4, 0xFFFF);
    Put(8, nameIndex);
  }
  void Put(int at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
};

class Navigator : public ItemNavigator {
 public:
  Navigator() { SetItemNavigator(this); }
  ~Navigator() override { SetItemNavigator(nullptr); }
  StatusCode GoToScreen(uint16_t code, const char* name, int show, uint16_t g, uint32_t h) override {
    calls.push_back("screen " + std::to_string(code) + " " + (name ? name : "-") + " " + std::to_string(show) + " " +
                    std::to_string(g) + " " + std::to_string(h));
    return 0;
  }
  bool GoToShownEntry(uint16_t number, uint16_t value) override {
    calls.push_back("entry " + std::to_string(number) + " " + std::to_string(value));
    return pageShown;
  }
  bool pageShown = false;
  std::vector<std::string> calls;
};

TEST(ItemActionsTest, KindsMakeTheirActions) {
  for (uint8_t kind : {0, 1, 5, 6, 2, 8, 15, 20}) {
    Record r(kind, 0, 10104);
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, nullptr));
    bool expected = kind == 0 || kind == 1 || kind == 5 || kind == 6;
    EXPECT_EQ(action != nullptr, expected) << int(kind);
    if (action) {
      EXPECT_EQ(action->GetTargetFlag(), 1);
    }
  }
  EXPECT_EQ(CreateItemActionFor(nullptr, nullptr), nullptr);
}

TEST(ItemActionsTest, IconsAndKindNumbers) {
  struct Case {
    uint8_t kind, flags, state;
    uint16_t icon, number;
  } cases[] = {
      {0, 0, 0, 1, 1},    {0, 0x10, 1, 2, 2}, {0, 0, 7, 1, 0},    {1, 0, 0, 3, 1},
      {1, 0x10, 1, 4, 2}, {1, 0, 9, 3, 1},    {5, 0, 0, 3, 1},    {5, 0x10, 0, 4, 1},
      {6, 0, 0, 3, 2},
  };
  for (const Case& c : cases) {
    Record r(c.kind, c.flags, 10104);
    if (c.kind <= 1) r.bytes[10] = c.state;
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, nullptr));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetIcon(), c.icon) << int(c.kind) << "/" << int(c.flags);
    EXPECT_EQ(action->IconKind(), c.icon);
    EXPECT_EQ(action->GetKindNumber(), c.number) << int(c.kind) << "/" << int(c.state);
  }
}

TEST(ItemActionsTest, RowTextIsTheRecordsName) {
  NameTable names;
  names.Init();
  StatusCode st = 0;
  uint16_t text = names.FindOrAdd(st, "Schedule L");
  Record r(0, 0, 10803);
  r.Put(4, text);
  std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
  EXPECT_STREQ(action->RowText(), "Schedule L");
}

TEST(ItemActionsTest, GoToReachesTheRecordsPlace) {
  NameTable names;
  names.Init();
  StatusCode st = 0;
  uint16_t acme = names.FindOrAdd(st, "ACME");
  struct Case {
    const char* what;
    uint8_t kind;
    uint16_t nameIndex;
    bool pageShown;
    StatusCode status;
    std::vector<std::string> calls;
  } cases[] = {
      {"form, current return", 0, 0xFFFF, false, 0, {"screen 10803 - 1 65535 0"}},
      {"form, named return", 1, acme, false, 0, {"screen 10803 ACME 1 65535 0"}},
      {"form, missing name", 1, 77, false, kStatusItemTable, {}},
      {"page, shown controller", 5, acme, true, 0, {"entry 3 1"}},
      {"page, through its screen", 6, acme, false, 0, {"entry 3 1", "screen 10803 ACME 0 2 0"}},
      {"page, missing name", 5, 77, false, kStatusItemTable, {"entry 3 1"}},
  };
  for (const Case& c : cases) {
    Navigator nav;
    nav.pageShown = c.pageShown;
    Record r(c.kind, 0, 10803, c.nameIndex);
    if (c.kind >= 5) {
      r.Put(10, 2);  // the form
      r.Put(12, 0);  // copy 0
    }
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
    EXPECT_EQ(action->GoTo(), c.status) << c.what;
    EXPECT_EQ(nav.calls, c.calls) << c.what;
  }
  Record r(0, 0, 10803);
  std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
  EXPECT_EQ(action->GoTo(), kStatusItemTable);  // no workspace to go to
  EXPECT_EQ(action->Open(1), 0);
}

}  // namespace
