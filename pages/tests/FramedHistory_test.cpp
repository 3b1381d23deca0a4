// The framed pane's Back: entries reached by the preparer's choice are
// retraced newest first before Back steps to the list's previous entry.
#include <gtest/gtest.h>

#include <vector>

#include "pages/FramedPagePaneController.h"

namespace {

TEST(EntryHistoryTest, BackRetracesTheChosenEntriesThenTheList) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> changes;  // recorded (from, to)
    int current;
    // Back from current, each step with the list's previous entry current - 1.
    std::vector<int> backs;
  } cases[] = {
      {"no changes: the list's previous entries", {}, 2, {1, 0, -1}},
      {"a jump forward comes back to where it started", {{0, 4}}, 4, {0, -1}},
      {"two jumps, newest first", {{0, 4}, {4, 7}}, 7, {4, 0, -1}},
      {"moved on from a jump's end: the list first", {{0, 4}}, 5, {4, 0, -1}},
      {"a change to the same entry is none", {{3, 3}}, 3, {2, 1, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryHistory history;
    for (const auto& change : c.changes) history.Record(change.first, change.second);
    std::vector<int> backs;
    int current = c.current;
    while (current >= 0 && backs.size() < 10) {
      current = history.Back(current, current - 1);
      backs.push_back(current);
    }
    EXPECT_EQ(backs, c.backs);
    EXPECT_FALSE(history.HasChange());
  }
}

TEST(EntryHistoryTest, ClearForgetsTheChanges) {
  EntryHistory history;
  history.Record(1, 6);
  EXPECT_TRUE(history.HasChange());
  history.Clear();
  EXPECT_FALSE(history.HasChange());
  EXPECT_EQ(history.Back(6, 5), 5);
}

}  // namespace
