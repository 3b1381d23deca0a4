// The opening effect's frames: where the box starts, how it slides, how it
// grows, and the cases that give no effect.
#include "uicore/ZoomSteps.h"

#include <gtest/gtest.h>

namespace {

const ZoomMetrics kMetrics = {32, 32, 3, 18};  // slide (19, 16), growth 9

TEST(ZoomSteps, SlidesFromTheRightThenGrowsToTheRectangle) {
  std::vector<ZoomFrame> f = ZoomFrames(100, 50, 400, 250, kMetrics, true);
  ASSERT_GE(f.size(), 4u);
  // A fifth of the width at the top-right corner, a caption and half an icon high.
  EXPECT_EQ(f[0], (ZoomFrame{340, 50, 60, 34}));
  EXPECT_EQ(f[1], (ZoomFrame{321, 66, 60, 34}));
  EXPECT_EQ(f[2], (ZoomFrame{302, 82, 60, 50}));  // every second step grows by 16
  for (const ZoomFrame& z : f) {
    EXPECT_GT(z.x, 100);
    EXPECT_GE(z.y, 50);
  }
  // The last frame shown has grown and still lies inside the rectangle.
  const ZoomFrame& last = f.back();
  EXPECT_GT(last.w, 60);
  EXPECT_GT(last.y, 50);
}

TEST(ZoomSteps, FromTheLeftStartsAtTheLeftCorner) {
  std::vector<ZoomFrame> f = ZoomFrames(0, 0, 300, 200, kMetrics, false);
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0], (ZoomFrame{0, 0, 60, 34}));
  EXPECT_EQ(f[1], (ZoomFrame{19, 16, 60, 34}));
}

TEST(ZoomSteps, AWideWindowGrowsFasterSideways) {
  std::vector<ZoomFrame> f = ZoomFrames(0, 0, 1000, 120, kMetrics, true);
  ASSERT_GE(f.size(), 3u);
  // Find the first growth step: the width changes.
  for (size_t i = 1; i < f.size(); ++i) {
    if (f[i].w != f[i - 1].w) {
      int gx = (f[i].w - f[i - 1].w) / 2, gy = (f[i].h - f[i - 1].h) / 2;
      EXPECT_GT(gx, gy);
      EXPECT_EQ(gy, 9);
      return;
    }
  }
  ADD_FAILURE() << "no growth step";
}

TEST(ZoomSteps, NoFramesOrAnEarlyEnd) {
  EXPECT_TRUE(ZoomFrames(0, 0, 0, 100, kMetrics, true).empty());
  EXPECT_TRUE(ZoomFrames(0, 0, 100, 100, ZoomMetrics{0, 0, 0, 18}, true).empty());
  // A window no higher than the box: nothing left to grow, the effect ends at once.
  std::vector<ZoomFrame> flat = ZoomFrames(0, 0, 400, 30, kMetrics, true);
  EXPECT_LE(flat.size(), 2u);
  // Bounded even for a huge rectangle.
  EXPECT_LE(ZoomFrames(0, 0, 100000, 100000, kMetrics, true).size(), kMaxZoomFrames);
}

}  // namespace
