// Item actions by record kind: icons, kind numbers, row texts and where
// GoTo goes (the return named in the record, the shown page controller).
#include "workspace/ItemActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/NameIndexComponent.h"
#include "workspace/PaneController.h"

namespace {

// Builds the raw bytes of one item record. Words are stored low byte first: code at 2, a name
// index at 4, another at 8, and 0xFFFF stands for no name. Bytes not set here stay zero, so a test
// that needs a position, an entry number or a state must write it afterwards.
struct Record {
  uint8_t bytes[kItemRecordSize] = {};
  Record(uint8_t kind, uint8_t flags, uint16_t code, uint16_t nameIndex = 0xFFFF) {
    bytes[0] = kind;
    bytes[1] = flags;
    Put(2, code);
    Put(4, 0xFFFF);
    Put(8, nameIndex);
  }
  // Splits the word by hand, so the layout does not depend on the host: 10803 is 0x2A33 and
  // becomes 0x33, 0x2A. Nothing checks the range, so at + 1 must stay below kItemRecordSize.
  void Put(int at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }
};

// Registers itself as the navigator for as long as it lives and logs what the actions ask of it.
// The destructor sets null instead of restoring an earlier navigator, so two must not overlap, and
// an action has to run while its navigator is in scope.
class Navigator : public ItemNavigator {
 public:
  Navigator() { SetItemNavigator(this); }
  ~Navigator() override { SetItemNavigator(nullptr); }
  // A null name is logged as "-", which lets a case tell "no return named" from a real name.
  StatusCode GoToScreen(uint16_t code, const char* name, int show, uint16_t g, uint32_t h) override {
    calls.push_back("screen " + std::to_string(code) + " " + (name ? name : "-") + " " + std::to_string(show) + " " +
                    std::to_string(g) + " " + std::to_string(h));
    return 0;
  }
  // Logs before it answers, so a refused request still shows in calls. The answer decides whether
  // a page action stops here or goes on to GoToScreen.
  bool GoToShownEntry(uint16_t number, uint16_t value) override {
    calls.push_back("entry " + std::to_string(number) + " " + std::to_string(value));
    return pageShown;
  }
  PaneController* GetShownController() override { return shown; }
  const uint8_t* GetRecordAt(uint16_t position) override {
    return position < records.size() ? records[position] : nullptr;
  }
  bool pageShown = false;
  PaneController* shown = nullptr;
  std::vector<const uint8_t*> records;
  std::vector<std::string> calls;
};

// A shown pane of a kind, with entries of (type, text, level).
class EntriesPane : public PaneController, public FramedEntries {
 public:
  struct Entry {
    int type;
    const char* text;
    uint16_t level;
  };
  EntriesPane(int kind, std::vector<Entry> entries) : PaneController(nullptr), kind_(kind), entries_(entries) {}
  RECT* GetContentRect(RECT* out) override { return out; }
  void GetTabRect(RECT*) override {}
  int GetKind() override { return kind_; }
  ScreenCode GetDefaultScreenCode() override { return 0; }
  RECT* GetPaneArea(RECT* out) override { return out; }
  int GetEntryCount() override { return int(entries_.size()); }
  // The index is not checked here. The "past the end" and "negative" rows below therefore depend
  // on the action comparing its number with GetEntryCount before it asks.
  int GetEntryText(int index, std::string* out) override {
    *out = entries_[size_t(index)].text;
    return entries_[size_t(index)].type;
  }
  uint16_t GetEntryLevel(int index) override { return entries_[size_t(index)].level; }
  StatusCode GoToEntry(int index, int record) override {
    wentTo.push_back({index, record});
    return 0;
  }
  std::vector<std::pair<int, int>> wentTo;

 private:
  int kind_;
  std::vector<Entry> entries_;
};

TEST(ItemActionsTest, KindsMakeTheirActions) {
  for (uint8_t kind : {0, 1, 5, 6, 2, 8, 15, 20}) {
    Record r(kind, 0, 10104);
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, nullptr));
    // Kinds 2, 8 and 20 are in the list to show that a kind without an action yields null instead
    // of a default one.
    bool expected = kind == 0 || kind == 1 || kind == 5 || kind == 6 || kind == 15;
    EXPECT_EQ(action != nullptr, expected) << int(kind);
    if (action) {
      // Entry rows, kind 15, are the one kind here whose target flag is 0.
      EXPECT_EQ(action->GetTargetFlag(), kind == 15 ? 0 : 1);
    }
  }
  EXPECT_EQ(CreateItemActionFor(nullptr, nullptr), nullptr);
}

// Flag 0x10 moves the icon to the next number: 1 to 2 for kind 0, 3 to 4 for kinds 1 and 5. For
// kinds 0 and 1 the kind number follows the state byte, 0 giving 1 and 1 giving 2. An unknown
// state gives 0 for kind 0 (state 7) but 1 for kind 1 (state 9).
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
    // Byte 10 is a state for kinds 0 and 1 only. Page rows keep their form number there, so it is
    // left at zero for kinds 5 and 6.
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
  // The index has meaning only within this table, so the same table must be handed to the action.
  uint16_t text = names.FindOrAdd(st, "Schedule L");
  Record r(0, 0, 10803);
  // The row text is looked up through word 4. Word 8, which names the return, stays 0xFFFF to show
  // that it plays no part.
  r.Put(4, text);
  std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
  EXPECT_STREQ(action->RowText(), "Schedule L");
}

// Form rows go straight to their screen. Page rows first try the shown controller and fall back to
// the screen when it refuses. That is why "page, missing name" still logs "entry 3 1": the name is
// looked up only after the refusal, and index 77 is not in the table.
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
    // A new navigator for each case starts with an empty log.
    Navigator nav;
    nav.pageShown = c.pageShown;
    Record r(c.kind, 0, 10803, c.nameIndex);
    if (c.kind >= 5) {
      // Stored numbers count from zero and the shown entry from one, so form 2, copy 0 is asked
      // for as "entry 3 1". The screen fallback receives 2 and 0 unchanged.
      r.Put(10, 2);  // the form
      r.Put(12, 0);  // copy 0
    }
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
    EXPECT_EQ(action->GoTo(), c.status) << c.what;
    EXPECT_EQ(nav.calls, c.calls) << c.what;
  }
  // The loop's navigators are gone by now, so none is registered.
  Record r(0, 0, 10803);
  std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
  EXPECT_EQ(action->GoTo(), kStatusItemTable);  // no workspace to go to
  EXPECT_EQ(action->Open(1), 0);
}

TEST(ItemActionsTest, EntryRowsShowTheFramedPanesEntries) {
  NameTable names;
  names.Init();
  EntriesPane pane(3, {{kEntryAmount, "1,250", 1}, {kEntryDate, "03/15/2026", 0}, {kEntryPlainText, "Officers", 2},
                       {4, "a picture", 0}});
  // The page row the entries belong to sits at position 1 of the table.
  Record page(5, 0, 99);
  // Fills position 0, so the page row is found through the position in word 6 and not by being
  // first.
  Record form(0, 0, 10104);
  struct Case {
    const char* what;
    int16_t number;
    uint8_t flags;
    const char* text;
    uint16_t icon, level;
  } cases[] = {
      {"an amount", 0, 0, "1,250", 3, 1},
      {"a date: text, no icon", 1, 0, "03/15/2026", 0xFFFF, 0},
      {"a left text entry", 2, 0x10, "Officers", 4, 2},
      {"another type: no text", 3, 0, nullptr, 0xFFFF, 0},
      {"past the end", 4, 0, nullptr, 0xFFFF, 0},
      {"negative", -1, 0, nullptr, 0xFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Navigator nav;
    nav.shown = &pane;
    nav.records = {form.bytes, page.bytes};
    Record r(15, c.flags, 99);
    r.Put(6, 1);
    // The cast turns -1 into 0xFFFF. Such a number must give no text, icon 0xFFFF and level 0,
    // just like one past the end.
    r.Put(8, uint16_t(c.number));
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetController(), &pane);
    if (c.text == nullptr)
      EXPECT_EQ(action->GetText(), nullptr);
    else
      EXPECT_STREQ(action->GetText(), c.text);
    EXPECT_EQ(action->GetIcon(), c.icon);
    EXPECT_EQ(action->GetLevel(), c.level);
  }
}

TEST(ItemActionsTest, EntryRowsNeedAFramedPane) {
  NameTable names;
  names.Init();
  Record r(15, 0, 99);
  r.Put(8, 1);
  for (int kind : {1, 2, 3, 5}) {
    SCOPED_TRACE(kind);
    // Every kind gets the same two entries, so the pane's kind alone decides between success and
    // kStatusItemTable.
    EntriesPane pane(kind, {{kEntryPlainText, "Income", 0}, {kEntryPlainText, "Deductions", 0}});
    Navigator nav;
    nav.shown = &pane;
    std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
    const bool framed = kind == 3 || kind == 5;
    EXPECT_EQ(action->GoTo(), framed ? 0 : kStatusItemTable);
    using Visits = std::vector<std::pair<int, int>>;
    // Entry number 1 from word 8 must arrive exactly once, and a pane that is not framed must not
    // be called at all.
    const Visits expected = framed ? Visits{{1, 1}} : Visits();
    EXPECT_EQ(pane.wentTo, expected);
    EXPECT_EQ(action->GetText() != nullptr, framed);
    // No page row: level 0.
    EXPECT_EQ(action->GetLevel(), 0);
  }
  // A navigator is registered but shows no controller, which must end the same way as an unframed
  // pane.
  Navigator none;
  std::unique_ptr<ItemAction> action(CreateItemActionFor(r.bytes, &names));
  EXPECT_EQ(action->GoTo(), kStatusItemTable);
  EXPECT_EQ(action->GetText(), nullptr);
}

// Entry texts share one buffer, so a pointer from GetText holds its text only until the next entry
// text is fetched, even by another action. Callers that need two texts must copy the first.
TEST(ItemActionsTest, EntryTextsKeepOnlyTheLastAnswer) {
  EntriesPane pane(5, {{kEntryPlainText, "Income", 0}, {kEntryFormatted, "Deductions", 0}});
  Navigator nav;
  nav.shown = &pane;
  Record a(15, 0, 94), b(15, 0, 94);
  a.Put(8, 0);
  b.Put(8, 1);
  std::unique_ptr<ItemAction> first(CreateItemActionFor(a.bytes, nullptr));
  std::unique_ptr<ItemAction> second(CreateItemActionFor(b.bytes, nullptr));
  const char* one = first->GetText();
  const char* two = second->GetText();
  // Compares addresses, not characters: the first pointer now reads "Deductions" too.
  EXPECT_EQ(one, two);
  EXPECT_STREQ(two, "Deductions");
}

}  // namespace
