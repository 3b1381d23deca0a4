// The item-table panel hears each table notice once, and the family strip
// highlights by screen family and marks each code's bit once.
#include "workspace/ItemTablePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/NavigationState.h"
#include "document/tests/ComponentFixture.h"
#include "framework/Afx.h"

namespace {

// Drives a panel that listens to an item table, and a strip of family buttons, through subclasses
// that log their callbacks as strings. Comparing the whole log checks the order and number of the
// calls as well as their arguments. The strip tests share a fixture with real windows and a
// scratch document, whose navigation state holds the bits that marking a code sets.
class Environment : public ::testing::Environment {
 public:
  // The framework has to be started before a CWnd is created; googletest runs this ahead of the
  // tests and owns the object.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Registering with the table is left to the base class, so the log also shows whether construction
// alone is enough to hear notices.
class LoggingPanel : public ItemTablePanel {
 public:
  explicit LoggingPanel(DocumentItemTable* t) : ItemTablePanel(nullptr, 75, kNoTemplate, nullptr, t) {}
  StatusCode OnRowChanged(uint16_t p) override { return Log("changed", p, 0); }
  StatusCode OnSelectionChanged(uint16_t n, uint16_t o) override { return Log("selected", n, o); }
  StatusCode OnRowsInserted(uint16_t p, uint16_t c) override { return Log("inserted", p, c); }
  StatusCode OnRowsRemoved(uint16_t p, uint16_t c) override { return Log("removed", p, c); }
  StatusCode Log(const char* what, uint16_t a, uint16_t b) {
    log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    return 0;
  }
  std::vector<std::string> log;
};

TEST(ItemTablePanelTest, EachNoticeArrivesOnceAndStopsWithThePanel) {
  DocumentItemTable table;
  uint8_t record[kItemRecordSize] = {5};
  StatusCode st = 0;
  auto panel = std::make_unique<LoggingPanel>(&table);
  table.AddListener(panel.get());  // a second registration changes nothing
  table.Insert(st, record);
  table.Insert(st, record);
  // The notice gives the new position, then the old one; 65535 is the old value while nothing was
  // selected.
  table.Select(1);
  table.Refresh(0);
  table.DeleteRange(0, 1);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(panel->log, (std::vector<std::string>{"inserted 0 1", "inserted 1 1", "selected 1 65535", "changed 0 0",
                                                  "removed 0 1"}));
  // Destroying the panel must take it off the table's listeners, or the next Insert would call a
  // dead object.
  panel.reset();
  table.Insert(st, record);  // no listener left to call
  EXPECT_EQ(st, 0);
}

// Integer division makes the family the thousands digit: 2100 gives 2 and 3999 gives 3.
class Families : public ScreenFamilySource {
 public:
  int ClassifyScreenCode(uint16_t code) override { return code / 1000; }
};

class Context : public NavigationContext {
 public:
  explicit Context(DocumentFile* f) : file(f) {}
  DocumentFile* GetFile() override { return file; }
  bool LibraryHasFlag10000() override { return true; }
  StatusCode ResolveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText("F1120"); }
  DocumentFile* file;
};

// The overrides record instead of drawing, so an empty log means the strip asked for no repaint.
class Strip : public MarkedItemWindow {
 public:
  void RefreshItems() override { calls.push_back("refresh"); }
  void MarkItem(int i) override { calls.push_back("mark " + std::to_string(i)); }
  void UpdateItem(int i) override { calls.push_back("update " + std::to_string(i)); }
  std::vector<std::string> calls;
};

struct StripTest : ::testing::Test {
  // context is built from fx.file, so fx must stay declared before it; members are constructed in
  // declaration order.
  StripTest() : fx(ScratchPath()), context(fx.file) {
    EXPECT_TRUE(parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 400, 100), nullptr, 0));
    EXPECT_TRUE(strip.Create(nullptr, "", WS_CHILD, CRect(0, 0, 300, 40), &parent, 1));
    for (int i = 0; i < 3; ++i) {
      buttons.push_back(std::make_unique<ButtonElement>(BitmapKey()));
      strip.AddItem(buttons.back().get(), 4 + i);
    }
    strip.SetNavigationContext(&context);
  }
  // The windows go while their CWnd members still exist, the child before its parent.
  ~StripTest() override {
    strip.DestroyWindow();
    parent.DestroyWindow();
  }
  DocFixture fx;
  Context context;
  CWnd parent;
  Strip strip;
  Families families;
  std::vector<std::unique_ptr<ButtonElement>> buttons;
};

TEST_F(StripTest, SelectByModuleTakesTheFamilysItem) {
  EXPECT_EQ(strip.SelectByModule(2100), 0);
  EXPECT_EQ(strip.Current(), -1);  // no family source: nothing happens
  strip.SetFamilySource(&families);
  // Families 1 to 3 map to items 0 to 2. Codes 4000 and 500 give families 4 and 0, which have no
  // item: the call reports an error and item 2 stays current.
  struct Case {
    uint16_t code;
    StatusCode status;
    int current;
  } cases[] = {{2100, 0, 1}, {1000, 0, 0}, {3999, 0, 2}, {4000, kStatusItemTable, 2}, {500, kStatusItemTable, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(strip.SelectByModule(c.code), c.status) << c.code;
    EXPECT_EQ(strip.Current(), c.current) << c.code;
  }
}

// The answer is the code when the call did something and 0 when it did not, as for code 0 or a bit
// already set. Item 1 is current with code 5, so code 3 sets its bit without a repaint.
TEST_F(StripTest, MarkCodeSetsEachBitOnce) {
  strip.SelectItem(1, 5);
  EXPECT_EQ(strip.MarkCode(0, 1), 0);
  EXPECT_EQ(strip.MarkCode(3, 1), 3);
  EXPECT_TRUE(strip.calls.empty());  // not the current item's code
  EXPECT_EQ(strip.MarkCode(5, 1), 5);
  EXPECT_EQ(strip.calls, (std::vector<std::string>{"refresh", "mark 1", "update 1"}));
  strip.calls.clear();
  EXPECT_EQ(strip.MarkCode(5, 1), 0);  // set already: nothing
  EXPECT_TRUE(strip.calls.empty());
  StatusCode st = 0;
  // Fetched through the same context, this is the state the strip wrote to, so its bits show what
  // MarkCode stored.
  NavigationState* state = NavigationState::GetOrCreate(st, &context);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->TestBit(3));
  EXPECT_TRUE(state->TestBit(5));
  EXPECT_FALSE(state->TestBit(4));
  state->SetBit(4, false);
  EXPECT_EQ(strip.MarkCode(4, 0), 4);
  EXPECT_TRUE(strip.calls.empty());
}

// The value 7 and the point (12, 34) must come back unswapped.
TEST_F(StripTest, SetMarkKeepsThePointAndValue) {
  EXPECT_EQ(strip.SetMark(0, 7, 12, 34, 0), 0);
  EXPECT_EQ(strip.GetMark(), 7);
  EXPECT_EQ(strip.GetMarkPoint().x, 12);
  EXPECT_EQ(strip.GetMarkPoint().y, 34);
}

}  // namespace
