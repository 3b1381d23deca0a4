#include "foundation/TextBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A fixed buffer of `Capacity` bytes holding an initial text.
template <uint16_t Capacity> struct Fixed {
  char storage[Capacity];
  TextBuffer text{storage, Capacity};
  explicit Fixed(const char* initial = "") { text.AssignText(initial); }
};

TEST(TextBuffer, AppendCutsToCapacityAndKeepsWhatFits) {
  Fixed<8> f("abc");
  EXPECT_EQ(f.text.AppendText("defgh"), kStatusTextCut);
  EXPECT_STREQ(f.text.Text(), "abcdefg");
  EXPECT_EQ(f.text.Length(), 7);
  EXPECT_EQ(f.text.AppendChar('x'), kStatusTextCut);
  EXPECT_STREQ(f.text.Text(), "abcdefg");
}

TEST(TextBuffer, BufferlessTextReadsAsEmptyAndNeverReturnsNull) {
  TextBuffer none;
  ASSERT_NE(none.Text(), nullptr);
  EXPECT_STREQ(none.Text(), "");
  EXPECT_EQ(none.CharAt(0), 0);
  EXPECT_EQ(none.ToLong(), 0);
  EXPECT_EQ(none.KeepDigits(), kStatusOk);
  EXPECT_EQ(none.AppendText("x"), kStatusTextCut);
  EXPECT_TRUE(none.EqualsNoCase(nullptr));
  EXPECT_TRUE(none.EqualsNoCase(""));
  EXPECT_FALSE(none.EqualsNoCase("a"));
}

TEST(TextBuffer, PadRightAndPadLeft) {
  struct Case { const char* name; bool left; uint16_t target; StatusCode status; const char* result; };
  const Case cases[] = {
      {"right to 7", false, 7, kStatusOk, "abc****"},
      {"right to own length", false, 3, kStatusOk, "abc"},
      {"right to capacity", false, 16, kStatusTextCut, "abc"},
      {"right past capacity", false, 40, kStatusTextCut, "abc"},
      {"left to 6", true, 6, kStatusOk, "***abc"},
      {"left shorter", true, 2, kStatusOk, "abc"},
      {"left to capacity", true, 16, kStatusTextCut, "abc"},
      {"left to capacity - 1", true, 15, kStatusOk, "************abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixed<16> f("abc");
    StatusCode st = c.left ? f.text.PadLeft(c.target, '*') : f.text.PadRight(c.target, '*');
    EXPECT_EQ(st, c.status);
    EXPECT_STREQ(f.text.Text(), c.result);
    EXPECT_EQ(f.text.Length(), std::strlen(c.result));
  }
}

TEST(TextBuffer, RemoveRange) {
  struct Case { uint16_t first, last; StatusCode status; const char* result; };
  const Case cases[] = {
      {1, 1, kStatusOk, "acd"},   {2, 100, kStatusOk, "ab"}, {3, 1, kStatusBadIndex, "abcd"},
      {9, 12, kStatusOk, "abcd"}, {0, 3, kStatusOk, ""},     {0, 0, kStatusOk, "bcd"},
      {3, 3, kStatusOk, "abc"},   {1, 2, kStatusOk, "ad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.first << ", " << c.last << ")");
    Fixed<16> f("abcd");
    EXPECT_EQ(f.text.RemoveRange(c.first, c.last), c.status);
    EXPECT_STREQ(f.text.Text(), c.result);
    EXPECT_EQ(f.text.Length(), std::strlen(c.result));
  }
}

TEST(TextBuffer, FiltersAndTrims) {
  struct Case { const char* name; const char* input; StatusCode (*op)(TextBuffer&); const char* result; };
  const Case cases[] = {
      {"digits", "a1 b2-c3", [](TextBuffer& t) { return t.KeepDigits(); }, "123"},
      {"letters", "a1 b2-c3", [](TextBuffer& t) { return t.KeepLetters(false); }, "abc"},
      {"letters and spaces", "a1 b2\tc3", [](TextBuffer& t) { return t.KeepLetters(true); }, "a b\tc"},
      {"letters and digits", "a1 b2-c3", [](TextBuffer& t) { return t.KeepLettersDigits(false); }, "a1b2c3"},
      {"letters, digits, spaces", "a1 b2-c3", [](TextBuffer& t) { return t.KeepLettersDigits(true); }, "a1 b2c3"},
      {"trim left", " \t x y ", [](TextBuffer& t) { return t.TrimLeft(); }, "x y "},
      {"trim left nothing", "x ", [](TextBuffer& t) { return t.TrimLeft(); }, "x "},
      {"trim left all", "   ", [](TextBuffer& t) { return t.TrimLeft(); }, ""},
      {"trim right", " x y \n", [](TextBuffer& t) { return t.TrimRight(); }, " x y"},
      {"upper", "aBc1", [](TextBuffer& t) { return t.ToUpper(); }, "ABC1"},
      {"lower", "aBc1", [](TextBuffer& t) { return t.ToLower(); }, "abc1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixed<32> f(c.input);
    EXPECT_EQ(c.op(f.text), kStatusOk);
    EXPECT_STREQ(f.text.Text(), c.result);
    EXPECT_EQ(f.text.Length(), std::strlen(c.result));
  }
}

TEST(TextBuffer, ReplaceDoesNotOverlapAndLeavesSourceUnchanged) {
  struct Case { const char* input; const char* pattern; const char* with; const char* result; };
  const Case cases[] = {
      {"aaaa", "aa", "b", "bb"},        {"xyz", "aa", "b", "xyz"},
      {"aaa", "aa", "b", "ba"},         {"a-b-c", "-", "--", "a--b--c"},
      {"abc", "", "x", "abc"},          {"abab", "ab", "", ""},
      {"xabyab", "ab", "Q", "xQyQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Fixed<32> f(c.input);
    Fixed<32> out("old");
    EXPECT_EQ(f.text.Replace(c.pattern, c.with, out.text), kStatusOk);
    EXPECT_STREQ(out.text.Text(), c.result);
    EXPECT_STREQ(f.text.Text(), c.input);
  }
}

TEST(TextBuffer, ReplaceReportsACutOutput) {
  Fixed<32> f("aaaa");
  Fixed<4> out;
  EXPECT_EQ(f.text.Replace("a", "xy", out.text), kStatusTextCut);
  EXPECT_STREQ(out.text.Text(), "xyx");
}

TEST(TextBuffer, EqualityIsByteWiseAndNoCaseVariantsFoldCase) {
  Fixed<16> f("Abc");
  EXPECT_TRUE(f.text.Equals("Abc"));
  EXPECT_FALSE(f.text.Equals("abc"));
  EXPECT_TRUE(f.text.Differs("abc"));
  EXPECT_TRUE(f.text.EqualsNoCase("aBC"));
  EXPECT_FALSE(f.text.EqualsNoCase("aB"));
  EXPECT_FALSE(f.text.EqualsNoCase("aBCd"));
  EXPECT_FALSE(f.text.EqualsNoCase(nullptr));
  Fixed<16> empty;
  EXPECT_TRUE(empty.text.EqualsNoCase(nullptr));
}

TEST(TextBuffer, OrderingByCollationAndCaseBlind) {
  struct Case { const char* a; const char* b; int sign; int noCaseSign; };
  const Case cases[] = {
      {"Abc", "aBC", -1, 0}, {"ab", "abc", -1, -1}, {"abc", "ab", 1, 1},
      {"b", "a", 1, 1},      {"", "", 0, 0},        {"Z", "a", -1, 1},
      {"a", "", 1, 1},
  };
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    Fixed<16> f(c.a);
    Fixed<16> g(c.b);
    EXPECT_EQ(sign(f.text.CompareText(c.b)), c.sign);
    EXPECT_EQ(sign(f.text.Compare(&g.text)), c.sign);
    EXPECT_EQ(sign(f.text.CompareNoCase(c.b)), c.noCaseSign);
    EXPECT_EQ(f.text.Less(c.b), c.sign < 0);
    EXPECT_EQ(f.text.GreaterEqualObject(g.text), c.sign >= 0);
  }
  TextBuffer none;
  EXPECT_EQ(none.CompareNoCase(""), 0);
  EXPECT_EQ(none.CompareNoCase("a"), -1);
}

TEST(TextBuffer, NumbersRoundTripThroughText) {
  const int32_t values[] = {0, 1, -1, 42, -1234567, 2147483647, -2147483647 - 1};
  for (int32_t v : values) {
    SCOPED_TRACE(v);
    Fixed<32> f;
    EXPECT_EQ(f.text.AssignLong(v), kStatusOk);
    EXPECT_EQ(f.text.ToLong(), v);
    EXPECT_EQ(f.text.AppendInt(7), kStatusOk);
    EXPECT_EQ(f.text.Text(), std::to_string(v) + "7");
  }
  Fixed<32> f("  -12abc");
  EXPECT_EQ(f.text.ToLong(), -12);
  EXPECT_EQ(f.text.ToShort(), -12);
  EXPECT_EQ(f.text.ToUShort(), 65524);
}

TEST(TextBuffer, CountedTextsAndReading) {
  char big[301];
  std::memset(big, 'q', 300);
  big[300] = 0;
  Fixed<400> f(big);
  unsigned char counted[256];
  f.text.ToCounted(counted);
  EXPECT_EQ(counted[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), 255), std::string(255, 'q'));
  f.text.ToCountedMax(counted, 4);
  EXPECT_EQ(counted[0], 4);
  f.text.ToCounted(nullptr);

  const unsigned char source[] = {3, 'x', 'y', 'z', 'w'};
  Fixed<16> g;
  EXPECT_EQ(g.text.AssignCounted(source), kStatusOk);
  EXPECT_STREQ(g.text.Text(), "xyz");
  EXPECT_EQ(g.text.CharAt(2), 'z');
  EXPECT_EQ(g.text.CharAt(3), 0);
  EXPECT_EQ(g.text.CountChar('y'), 1);
  EXPECT_STREQ(g.text.FindText("yz"), "yz");
  EXPECT_EQ(g.text.FindText("q"), nullptr);
}

TEST(TextBuffer, ClassIdOfTextIsTwo) {
  TextBuffer t;
  EXPECT_EQ(t.ClassId(), 2);
  RootObject r;
  EXPECT_EQ(r.ClassId(), 1);
}

}  // namespace
