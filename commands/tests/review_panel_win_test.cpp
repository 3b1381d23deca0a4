// The review panel's list: filled from the review list as it stands, its
// lines current while the review list still holds them, and an item opened
// after a later review changed the list under it refreshing the list instead
// of opening a place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/DocumentModules.h"
#include "document/FormInstance.h"

namespace {

struct Entry {
  std::string text;
  FormInstance* instance;
  uint16_t field, sub;
};

class FakeReview : public ReviewSource {
public:
  uint32_t Count() const override { return static_cast<uint32_t>(entries.size()); }
  StatusCode Text(uint32_t index, std::string& out) const override {
    if (index >= entries.size()) return 5;
    out = entries[index].text;
    return 0;
  }
  StatusCode Reference(uint32_t index, FormInstance** instance, uint16_t* field, uint16_t* sub) const override {
    if (index >= entries.size()) return 5;
    *instance = entries[index].instance;
    *field = entries[index].field;
    *sub = entries[index].sub;
    return 0;
  }
  StatusCode RunReview(FormDocument*) override { return 0; }
  std::vector<Entry> entries;
};

class RecordingModule : public ListCommandModule {
public:
  explicit RecordingModule(ReviewSource* source) : ListCommandModule(nullptr, "ReviewTest", source) {}
  struct Shown {
    FormInstance* instance;
    uint16_t field, sub;
  };
  std::vector<Shown> shown;

protected:
  StatusCode ShowItem(FormInstance* instance, uint16_t field, uint16_t sub) override {
    shown.push_back({instance, field, sub});
    return 0;
  }
};

// Two distinct instance addresses; never dereferenced.
FormInstance* const kFirst = reinterpret_cast<FormInstance*>(0x1000);
FormInstance* const kSecond = reinterpret_cast<FormInstance*>(0x2000);

TEST(ReviewPanel, LinesStayCurrentWhileTheReviewListHoldsThem) {
  FakeReview review;
  review.entries = {{"F1120: Line 1a is negative", kFirst, 3, 0}, {"SCHL: Line 2 is missing", kSecond, 7, 1}};
  RecordingModule module(&review);
  EXPECT_EQ(0, module.IsEntryCurrent(0)) << "nothing kept before the first fill";
  ASSERT_EQ(0, module.Rebuild());
  ASSERT_EQ(2, module.GetEntryCount());
  TextString text;
  module.GetEntryText(1, text);
  EXPECT_STREQ("SCHL: Line 2 is missing", text.Text());

  struct Case {
    const char* change;
    std::vector<Entry> now;
    int index, current;
  };
  const Case cases[] = {
      {"unchanged", review.entries, 1, 1},
      {"past the list's end now", {review.entries[0]}, 1, 0},
      {"another text at the index", {review.entries[1], review.entries[0]}, 0, 0},
      {"negative index", review.entries, -1, 0},
  };
  const std::vector<Entry> kept = review.entries;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    review.entries = c.now;
    EXPECT_EQ(c.current, module.IsEntryCurrent(c.index));
  }
  review.entries = kept;
}

TEST(ReviewPanel, AnItemStillListedOpensItsPlaceAGoneOneRefreshesTheList) {
  FakeReview review;
  review.entries = {{"F1120: Line 1a is negative", kFirst, 3, 0}, {"SCHL: Line 2 is missing", kSecond, 7, 1}};
  RecordingModule module(&review);
  ASSERT_EQ(0, module.Rebuild());

  // A later review moved the item: it is found by its place, not its index.
  review.entries = {review.entries[1], review.entries[0]};
  ASSERT_EQ(0, module.OpenEntry(1));
  ASSERT_EQ(1u, module.shown.size());
  EXPECT_EQ(kSecond, module.shown[0].instance);
  EXPECT_EQ(7, module.shown[0].field);
  EXPECT_EQ(1, module.shown[0].sub);

  // Corrected since: the place is gone, nothing opens and the list is filled again.
  review.entries = {{"SCHL: Line 2 is missing", kSecond, 7, 1}};
  ASSERT_EQ(0, module.OpenEntry(0));
  EXPECT_EQ(1u, module.shown.size()) << "a gone item opens nothing";
  ASSERT_EQ(1, module.GetEntryCount()) << "the list shows the review as it stands";
  TextString text;
  module.GetEntryText(0, text);
  EXPECT_STREQ("SCHL: Line 2 is missing", text.Text());
  // Past the kept list: nothing.
  EXPECT_EQ(0, module.OpenEntry(5));
  EXPECT_EQ(1u, module.shown.size());
}

}  // namespace
