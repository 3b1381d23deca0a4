// The element strip: items with values, the current one with its highlight,
// the face cell animation.
#include "kit/ElementStrip.h"

#include <gtest/gtest.h>

#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

TEST(ElementStrip, ItemsSelectionHighlightAndAnimation) {
  ElementStrip strip;
  ASSERT_TRUE(strip.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 40), nullptr, 0));
  HMODULE self = ::GetModuleHandleA(nullptr);
  BitmapKey face(300, self, 300, self);
  ButtonElement a(face), b(face);
  ASSERT_TRUE(a.Create("", WS_VISIBLE, CRect(4, 8, 68, 32), &strip, 1));
  ASSERT_TRUE(b.Create("", WS_VISIBLE, CRect(72, 8, 136, 32), &strip, 2));
  EXPECT_EQ(strip.AddItem(&a, 10), 0);
  EXPECT_EQ(strip.AddItem(&b, 20), 1);
  EXPECT_EQ(strip.ItemAt(1), &b);
  EXPECT_EQ(strip.ItemAt(2), nullptr);
  EXPECT_EQ(strip.Current(), -1);
  strip.SetHighlight(1, 2, 1, 0, RGB(255, 255, 0));
  EXPECT_EQ(strip.SelectItem(1, 25), 0);
  EXPECT_EQ(strip.ValueAt(1), 25);
  EXPECT_EQ(strip.SelectItem(0, -1), 0);
  EXPECT_EQ(strip.ValueAt(0), 10);
  RECT h = strip.HighlightRect();
  EXPECT_EQ(h.left, 4 + 1 - 2);
  EXPECT_EQ(h.top, 8 - 2);
  EXPECT_EQ(h.right, 68 + 1 + 2);
  EXPECT_EQ(strip.SelectItem(5, 0), 10250);
  EXPECT_EQ(strip.Animate(1, 5609), 0);
  EXPECT_EQ(b.GetFaceCell(), 5609);
  EXPECT_EQ(strip.Animate(3, 5609), 10250);
  a.SetParentNode(nullptr);
  b.SetParentNode(nullptr);
  strip.DestroyWindow();
}

}  // namespace
