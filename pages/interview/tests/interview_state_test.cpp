// Component 10090: its stored form round trips, a damaged body is dropped
// whole, the history keeps its newest entries and names the script no
// longer has are dropped.
#include <gtest/gtest.h>

#include <string>

#include "document/DocumentBytes.h"
#include "pages/interview/InterviewStateComponent.h"

namespace {

// ADATA is confirmed under two numbers, 42 and 43, so a lookup has to match the number as well as
// the page.
void Fill(InterviewStateComponent& c) {
  c.SetCurrent({"ADATA", 42}, 2);
  c.PushHistory({"ID", 0});
  c.PushHistory({"ALIST", 0});
  c.SetSelection(0xFF02, 42);
  c.SetConfirmed("ID", 0, true);
  c.SetConfirmed("ADATA", 42, true);
  c.SetConfirmed("ADATA", 43, true);
}

bool SameState(const InterviewStateComponent& a, const InterviewStateComponent& b) {
  return a.GetCurrent() == b.GetCurrent() && a.GetMode() == b.GetMode() && a.History() == b.History() &&
         a.GetSelection(0xFF02) == b.GetSelection(0xFF02) && a.IsConfirmed("ADATA", 43) == b.IsConfirmed("ADATA", 43) &&
         a.IsConfirmed("ID", 0) == b.IsConfirmed("ID", 0);
}

TEST(InterviewState, RoundTripsAndDropsADamagedBody) {
  InterviewStateComponent c;
  Fill(c);
  ByteWriter out;
  ASSERT_EQ(c.Write(out), kStatusOk);
  std::vector<uint8_t> bytes(out.Data(), out.Data() + out.Size());
  {
    // A good read must leave keep at 1. The damaged cases below look at keep and not at the
    // returned status.
    ByteReader in(bytes.data(), bytes.size());
    InterviewStateComponent back;
    int keep = 1;
    ASSERT_EQ(back.Read(in, keep), kStatusOk);
    EXPECT_EQ(keep, 1);
    EXPECT_TRUE(SameState(c, back));
  }
  // Cut anywhere inside its own part, or of another version: dropped.
  ByteWriter base;
  // The qualified call writes the base class part alone, which shows where the component's own
  // bytes begin. The cuts start with one own byte present and sample every third length.
  InterviewStateComponent().DocumentComponent::Write(base);
  for (size_t cut = base.Size() + 1; cut < bytes.size(); cut += 3) {
    ByteReader in(bytes.data(), cut);
    InterviewStateComponent back;
    int keep = 1;
    back.Read(in, keep);
    EXPECT_NE(keep, 1) << "cut at " << cut;
  }
  // The change is made in a copy, with its full length kept, so the version alone can be the cause
  // of the drop.
  std::vector<uint8_t> other = bytes;
  other[base.Size() + 1] = 9;  // version 9
  ByteReader in(other.data(), other.size());
  InterviewStateComponent back;
  int keep = 1;
  back.Read(in, keep);
  EXPECT_NE(keep, 1);
}

TEST(InterviewState, HistoryKeepsTheNewestAndUnknownPagesGo) {
  InterviewStateComponent c;
  Fill(c);
  // Fill pushed two steps, so 202 go in. P72 to P199 are the 128 that remain, and the 74 oldest,
  // ID and ALIST among them, are gone.
  for (int i = 0; i < 200; ++i) c.PushHistory({"P" + std::to_string(i), 0});
  ASSERT_EQ(c.History().size(), static_cast<size_t>(InterviewStateComponent::kHistoryLimit));
  EXPECT_EQ(c.History().back().page, "P199");
  EXPECT_EQ(c.History().front().page, "P72");
  // The callback answers true for pages that still exist. ID had already left the history, so P150
  // alone survives there, while the confirmation of ID is kept and those of ADATA go.
  c.DropUnknown([](void*, const std::string& page) { return page == "ID" || page == "P150"; }, nullptr);
  EXPECT_EQ(c.History().size(), 1u);
  EXPECT_TRUE(c.GetCurrent().page.empty()) << "the current page ADATA is no longer in the script";
  EXPECT_TRUE(c.IsConfirmed("ID", 0));
  EXPECT_FALSE(c.IsConfirmed("ADATA", 42));
  InterviewStateComponent::Step last;
  ASSERT_TRUE(c.PopHistory(&last));
  EXPECT_EQ(last.page, "P150");
  EXPECT_FALSE(c.PopHistory(&last));
}

}  // namespace
