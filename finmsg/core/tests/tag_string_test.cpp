/*
 * Checks TagString and the small TextItem that holds one, through their public calls only. The
 * cases separate two states that both have length 0: allocated but empty, and unallocated, where
 * Text() is null. They then follow the storage through buffer access, set, append and concat,
 * comparing text, length and capacity as they go. Set, Append and Concat answer 1 when done and 0
 * when refused, and a refused call must leave the old text in place.
 */
#include "finmsg/core/TagString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TagString, DefaultIsAllocatedEmptyAndNullIsUnallocated) {
  TagString empty;
  TagString none(nullptr);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(none.Length(), 0u);
  ASSERT_NE(empty.Text(), nullptr);
  EXPECT_STREQ(empty.Text(), "");
  EXPECT_EQ(none.Text(), nullptr);
  EXPECT_EQ(empty.Equals(nullptr), 0);
  EXPECT_EQ(none.Equals(nullptr), 1);
  EXPECT_EQ(none.Equals(""), 0);
  EXPECT_EQ(empty.Equals(""), 1);
  TagString copy(none);
  EXPECT_FALSE(copy.IsAllocated());
}

TEST(TagString, EmptyStringsShareNothingOnceWritten) {
  // Empty strings start without storage of their own; writing into one
  // (buffer, append, set, copy) must never show in another.
  TagString a, b, c, d;
  char* p = a.GetBuffer(4);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  a.ReleaseBuffer();
  ASSERT_EQ(b.Append("x"), 1);
  ASSERT_EQ(c.Set(d.Text()), 1);
  TagString e(d);
  // No GetBuffer came before these two calls: a release must keep the text of b and leave d empty,
  // not unallocated.
  b.ReleaseBuffer();
  d.ReleaseBuffer();
  EXPECT_STREQ(a.Text(), "abc");
  EXPECT_STREQ(b.Text(), "x");
  EXPECT_STREQ(c.Text(), "");
  EXPECT_STREQ(d.Text(), "");
  EXPECT_STREQ(e.Text(), "");
  EXPECT_TRUE(d.IsAllocated());
  EXPECT_TRUE(e.IsAllocated());
  EXPECT_STREQ(TagString().Text(), "");
  // Setting an empty text keeps storage a string already owns.
  ASSERT_EQ(a.Set(""), 1);
  // The 4 is the size asked of GetBuffer above.
  EXPECT_EQ(a.Capacity(), 4u);
  EXPECT_STREQ(a.Text(), "");
}

TEST(TagString, SetReservesLengthPlusOneAndKeepsLargerStorage) {
  TagString s;
  ASSERT_EQ(s.Set("abcde"), 1);
  // Five characters and the terminator make 6; "ab" would need only 3, but the larger storage
  // stays.
  EXPECT_EQ(s.Capacity(), 6u);
  EXPECT_EQ(s.Length(), 5u);
  ASSERT_EQ(s.Set("ab"), 1);
  EXPECT_EQ(s.Capacity(), 6u);
  EXPECT_STREQ(s.Text(), "ab");
  // Null is no failure: it answers 1 but gives up the storage, where "" would keep it.
  EXPECT_EQ(s.Set(nullptr), 1);
  EXPECT_FALSE(s.IsAllocated());
  EXPECT_EQ(s.Capacity(), 0u);
}

TEST(TagString, ReleaseBufferKeepsEveryWrittenCharacter) {
  // The last character written into a buffer of n was overwritten by the terminator.
  TagString s;
  char* p = s.GetBuffer(10);
  ASSERT_NE(p, nullptr);
  // Fills all ten places and writes no terminator, so the release must supply one beyond them.
  for (int i = 0; i < 10; ++i) p[i] = char('a' + i);
  s.ReleaseBuffer();
  EXPECT_EQ(s.Length(), 10u);
  EXPECT_STREQ(s.Text(), "abcdefghij");

  p = s.GetBuffer(10);
  // The fourth byte is the terminator, so the length becomes 3, not the 10 requested.
  std::memcpy(p, "xyz", 4);
  s.ReleaseBuffer();
  EXPECT_EQ(s.Length(), 3u);
}

TEST(TagString, AppendAndConcat) {
  TagString s("ab");
  EXPECT_EQ(s.Append("cd"), 1);
  EXPECT_EQ(s.Append(nullptr), 1);
  EXPECT_STREQ(s.Text(), "abcd");
  TagString none(nullptr);
  EXPECT_EQ(none.Append("x"), 1);
  EXPECT_STREQ(none.Text(), "x");

  TagString result("old"), left("left-"), right("right");
  EXPECT_EQ(TagString::Concat(result, left, right), 1);
  EXPECT_STREQ(result.Text(), "left-right");
  EXPECT_EQ(TagString::Concat(result, TagString(nullptr), right), 1);
  EXPECT_STREQ(result.Text(), "right");
}

TEST(TagString, TextFromItselfIsCopiedSafely) {
  TagString s("abcdef");
  // The source points into the string's own storage, which must not be freed or overwritten before
  // it has been read.
  EXPECT_EQ(s.Set(s.Text() + 2), 1);
  EXPECT_STREQ(s.Text(), "cdef");
  EXPECT_EQ(s.Append(s.Text()), 1);
  EXPECT_STREQ(s.Text(), "cdefcdef");
  s = s;
  EXPECT_STREQ(s.Text(), "cdefcdef");
}

TEST(TagString, FailuresLeaveTheStringUnchanged) {
  TagString s("keep");
  {
    FmAllocFailScope fail(0);
    EXPECT_EQ(s.Set("a much longer text than before"), 0);
    EXPECT_EQ(s.Append(" and more text to force growth"), 0);
  }
  EXPECT_STREQ(s.Text(), "keep");
  EXPECT_EQ(s.Length(), 4u);

  std::string huge(TagString::kMaxLength + 1, 'x');
  EXPECT_EQ(s.Set(huge.c_str()), 0);
  EXPECT_STREQ(s.Text(), "keep");
  // Two characters below the limit: "abc" would pass it by one, while "ab" lands exactly on
  // kMaxLength, which is still allowed.
  std::string most(TagString::kMaxLength - 2, 'y');
  ASSERT_EQ(s.Set(most.c_str()), 1);
  EXPECT_EQ(s.Append("abc"), 0);
  EXPECT_EQ(s.Length(), TagString::kMaxLength - 2);
  EXPECT_EQ(s.Append("ab"), 1);
  EXPECT_EQ(s.Length(), TagString::kMaxLength);
}

TEST(TextItem, StartsEmptyAndTakesText) {
  TextItem item;
  ASSERT_NE(item.Text(), nullptr);
  EXPECT_STREQ(item.Text(), "");
  EXPECT_EQ(item.Assign("ENG"), 1);
  EXPECT_STREQ(item.Text(), "ENG");
  EXPECT_EQ(item.String().Length(), 3u);
}

}  // namespace
