// The side panels' rules: strip buttons by screen code and by command, the
// monitor's shown text and its animation frames.
#include "workspace/WorkspacePanelRules.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkspacePanelRulesTest, StripButtonForScreenCode) {
  struct Case {
    uint16_t code, index;
  } cases[] = {{10802, 2}, {10206, 2}, {10508, 6}, {10509, 6}, {10805, 6}, {10609, 5}, {10628, 5},
               {10702, 7}, {10807, 7}, {10801, 1}, {10803, 3}, {10804, 4}, {10610, 0}, {10104, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ItemPanelIndexForCode(c.code), c.index) << c.code;
}

TEST(WorkspacePanelRulesTest, StripButtonForCommand) {
  struct Case {
    uint16_t command, index;
  } cases[] = {{21010, 3}, {21011, 4}, {21012, 0}, {21015, 0}, {21019, 0}, {21020, 1},
               {21021, 2}, {21022, 6}, {21023, 5}, {21024, 7}, {21025, 0}, {21009, 0}};
  for (const Case& c : cases) EXPECT_EQ(ItemPanelIndexForCommand(c.command), c.index) << c.command;
}

TEST(WorkspacePanelRulesTest, MonitorShownText) {
  struct Case {
    const char* value;
    char symbol, mark;
    const char* shown;
  } cases[] = {
      {"", '$', '\0', " "},                   // empty: a blank, no symbol
      {"12,345", '$', '\0', "$12,345"},
      {"12,345.67", '$', '\0', "$12,345.67"},  // no end mark: the cents stay
      {"12,345.67", '$', '.', "$12,345"},      // cut at the first mark
      {"-1,200", '\0', '\0', "-1,200"},
      {"7", '.', '.', ".7"},                    // the symbol itself is not a cut
  };
  for (const Case& c : cases) EXPECT_EQ(MonitorShownText(c.value, c.symbol, c.mark), c.shown) << c.value;
}

TEST(WorkspacePanelRulesTest, AnimationFramesWrapToOne) {
  EXPECT_EQ(MonitorNextFrame(0, 4), 1);
  EXPECT_EQ(MonitorNextFrame(1, 4), 2);
  EXPECT_EQ(MonitorNextFrame(3, 4), 4);
  EXPECT_EQ(MonitorNextFrame(4, 4), 1);
  EXPECT_EQ(MonitorNextFrame(2, 0), 0);
}

}  // namespace
