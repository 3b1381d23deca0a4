/*
 * Checks how a message buffer sizes itself, grows, refuses and cuts its content. Append calls
 * return 0 on success and an error code otherwise, while SetPosition and SetLength return 1 on
 * success and 0 on refusal. Forced allocation failures show that a refused append leaves the
 * content as it was.
 */
#include "finmsg/core/MessageBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the length from the buffer, so a zero byte would not end the copy.
std::string Content(const MessageBuffer& b) { return std::string(b.Data(), b.Length()); }

TEST(MessageBuffer, ConstructionSizesAndGrowSteps) {
  MessageBuffer plain(0, 0);
  EXPECT_EQ(plain.Allocated(), 512u);
  EXPECT_EQ(plain.GrowStep(), 512u);
  MessageBuffer exact(100, 0);
  EXPECT_EQ(exact.Allocated(), 100u);
  EXPECT_EQ(exact.GrowStep(), 0u);
  std::string text(150, 'a');
  // Without a grow step the buffer grows to just what is needed: 150 characters give 150 bytes,
  // not a rounded size.
  EXPECT_EQ(exact.AppendText(text.c_str()), 0);
  EXPECT_EQ(exact.Allocated(), 150u);
  MessageBuffer huge(5000000, 10);
  EXPECT_EQ(huge.Allocated(), huge.MaxSize());
}

TEST(MessageBuffer, FailedGrowthWithoutStepReportsTooLarge) {
  MessageBuffer exact(100, 0);
  // Fails from the first allocation on; 101 characters do not fit in 100, so growth is attempted.
  FmAllocFailScope fail(0);
  EXPECT_EQ(exact.AppendText(std::string(101, 'x').c_str()), kBufferTooLarge);
  EXPECT_EQ(exact.Length(), 0u);
}

TEST(MessageBuffer, FailedGrowthKeepsContent) {
  MessageBuffer b(0, 16);
  ASSERT_EQ(b.AppendText("0123456789"), 0);
  {
    FmAllocFailScope fail(0);
    // With a grow step of 16 the same failure has a different code than with a step of 0.
    EXPECT_EQ(b.AppendText(std::string(600, 'x').c_str()), kBufferGrowFailed);
  }
  EXPECT_EQ(Content(b), "0123456789");
  EXPECT_EQ(b.Position(), 10u);
}

TEST(MessageBuffer, LongTextIsAppendedWhole) {
  // A 70,000-character text was appended as its low 16 bits: 4,464 bytes.
  MessageBuffer b;
  std::string text(70000, 'q');
  ASSERT_EQ(b.AppendText(text.c_str()), 0);
  EXPECT_EQ(b.Length(), 70000u);
  EXPECT_EQ(Content(b), text);
}

TEST(MessageBuffer, MaximumSize) {
  MessageBuffer b(0, 0);
  std::string most(b.MaxSize() - 1, 'm');
  ASSERT_EQ(b.AppendText(most.c_str()), 0);
  EXPECT_EQ(b.AppendChar('x'), kBufferTooLarge) << "an append may not end at the maximum";
  EXPECT_EQ(b.Length(), b.MaxSize() - 1);

  MessageBuffer target(0, 0), tail(0, 0);
  ASSERT_EQ(target.AppendText(most.c_str()), 0);
  ASSERT_EQ(tail.AppendChar('z'), 0);
  // Unlike AppendChar, AppendBuffer may fill the last byte; one more byte is then refused.
  EXPECT_EQ(target.AppendBuffer(tail), 0);
  EXPECT_EQ(target.Length(), target.MaxSize());
  EXPECT_EQ(target.AppendBuffer(tail), kBufferGrowFailed);
  EXPECT_EQ(target.Length(), target.MaxSize());
}

TEST(MessageBuffer, PositionCutsContentAndBoundsAreChecked) {
  MessageBuffer b;
  ASSERT_EQ(b.AppendText("abcdefghijklmnopqrst"), 0);
  // The text has 20 characters, so 21 lies past its end.
  EXPECT_EQ(b.SetPosition(21), 0);
  EXPECT_EQ(b.SetPosition(5), 1);
  // Writing starts at position 5 and drops the old tail, leaving 5 + 3 = 8 characters, with 7 as
  // the last valid index.
  ASSERT_EQ(b.AppendText("XYZ"), 0);
  EXPECT_EQ(Content(b), "abcdeXYZ");
  EXPECT_EQ(b.CharAt(-1), 0);
  EXPECT_EQ(b.CharAt(8), 0);
  EXPECT_EQ(b.CharAt(7), 'Z');
  EXPECT_EQ(b.SetLength(3), 1);
  EXPECT_EQ(Content(b), "abc");
  EXPECT_EQ(b.Position(), 3u);
  EXPECT_EQ(b.SetLength(b.Allocated() + 1), 0);
}

TEST(MessageBuffer, AppendBufferAddsAtLengthAndEmptyChangesNothing) {
  MessageBuffer a, other, empty;
  ASSERT_EQ(a.AppendText("head"), 0);
  ASSERT_EQ(other.AppendText("-tail"), 0);
  EXPECT_EQ(a.AppendBuffer(empty), 0);
  EXPECT_EQ(a.AppendBuffer(other), 0);
  EXPECT_EQ(Content(a), "head-tail");
  EXPECT_EQ(a.Position(), 9u);
  // Source and target are the same object, so growth must not lose the bytes being copied: 9
  // become 18.
  EXPECT_EQ(a.AppendBuffer(a), 0);
  EXPECT_EQ(Content(a), "head-tailhead-tail");
}

}  // namespace
