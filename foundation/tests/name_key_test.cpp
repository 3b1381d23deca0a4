/*
 * Checks an 8-byte key made from text: letters are raised to upper case, short input is padded
 * with blanks and long input is cut. Keys order as unsigned bytes, which the sort test relies on.
 * Reading a key back as text stops at the first blank, so "sch se" returns as "SCH" although the
 * key still holds all its bytes.
 */
#include "foundation/NameKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextString.h"

namespace {

std::string Bytes(const NameKey& k) {
  return std::string(reinterpret_cast<const char*>(k.Bytes()), NameKey::kSize);
}

TEST(NameKey, UpperCasesPadsAndCuts) {
  struct Case { const char* input; const char* bytes; const char* text; int textLength; };
  const Case cases[] = {
      {"sch c", "SCH C   ", "SCH", 3},
      {"ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGH", 8},
      {"", "        ", "", 0},
      {nullptr, "        ", "", 0},
      {"f1120", "F1120   ", "F1120", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input ? c.input : "(null)");
    NameKey k(c.input);
    EXPECT_EQ(Bytes(k), c.bytes);
    // One byte more than the key, for a full eight characters and the closing zero.
    char out[NameKey::kSize + 1];
    EXPECT_EQ(k.ToText(out), c.textLength);
    EXPECT_STREQ(out, c.text);
  }
  EXPECT_EQ(NameKey(""), NameKey());
  EXPECT_EQ(NameKey().Set("x"), 8);
}

TEST(NameKey, OrdersAsUnsignedBytes) {
  struct Case { const char* a; const char* b; int sign; };
  // Padding explains the prefix cases: "AB" meets "ABC" as a blank (0x20) against 'C', so it comes
  // first, and "A " equals "A". As a signed byte 0xE9 would be negative and sort before 'Z'.
  const Case cases[] = {
      {"A1", "AA", -1}, {"AB", "ABA", -1}, {"AB", "ABC", -1}, {"abc", "ABC", 0},
      {"B", "A", 1},    {"\xE9", "Z", 1},  {"A ", "A", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    NameKey a(c.a), b(c.b);
    int order = a.Compare(b);
    EXPECT_EQ(order < 0 ? -1 : (order > 0 ? 1 : 0), c.sign);
    EXPECT_EQ(a == b, c.sign == 0) << "word equality agrees with the byte order";
  }
}

TEST(NameKey, SortsBeforeEveryLongerKeyItBegins) {
  std::vector<NameKey> keys = {NameKey("ABC"), NameKey("AB"), NameKey("A9"), NameKey("B"), NameKey("A")};
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> texts;
  for (const NameKey& k : keys) {
    char t[9];
    k.ToText(t);
    texts.push_back(t);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "A9", "AB", "ABC", "B"}));
}

TEST(NameKey, FromAndToTextString) {
  StatusCode status = kStatusOk;
  TextString s(&status, "sch se");
  NameKey k(s);
  EXPECT_EQ(Bytes(k), "SCH SE  ");
  TextString back;
  ASSERT_EQ(back.AssignNameKey(k), kStatusOk);
  EXPECT_STREQ(back.Text(), "SCH");
  NameKey copy;
  copy = k;
  EXPECT_EQ(copy, k);
  EXPECT_NE(copy, NameKey("SCH"));
}

}  // namespace
