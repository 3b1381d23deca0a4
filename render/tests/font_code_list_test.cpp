// Font codes: the text form compiled, decoded and looked up; its errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/FontCodeList.h"

namespace {

const char* kText =
    "family 0 \"Liberation Sans\" \"Liberation Sans\" \"Liberation Sans Bold\" \"LS Italic\" \"LS Bold Italic\"\n"
    "family 1 \"Liberation Sans Narrow\" \"N\" \"N Bold\" \"N Italic\" \"N Bold Italic\"\n"
    "code 3 family 0 size 8 bold   # line numbers\n"
    "code 51 family 1 size 10 italic colour 0x102030 break 45 spacing 300 tenths 5\n";

TEST(FontCodeList, CompilesAndDecodes) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(FontCodeList::Compile(kText, &bytes, &error)) << error;
  FontCodeList list;
  ASSERT_EQ(list.Decode(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CodeAt(0), 3);
  EXPECT_EQ(list.CodeAt(1), 51);
  EXPECT_EQ(list.GetPointSize(3), 8);
  EXPECT_EQ(list.GetPointSize(99), 10) << "an unknown code";
  const uint8_t* r = list.Record(51);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(r, r + 12),
            (std::vector<uint8_t>{1, FontCodeList::kItalic, 10, 5, 0, 45, 0x2C, 0x01, 0x10, 0x20, 0x30, 0}));
  std::string face, full;
  ASSERT_TRUE(list.FaceOf(3, &face, &full));
  EXPECT_EQ(face, "Liberation Sans");
  EXPECT_EQ(full, "Liberation Sans Bold");
  ASSERT_TRUE(list.FaceOf(51, &face, &full));
  EXPECT_EQ(full, "N Italic");
  EXPECT_FALSE(list.FaceOf(4, &face, &full));
}

TEST(FontCodeList, RefusesBadTextAndBytes) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"code 2 size 8", "0: families are numbered 0, 1, ... without gaps"},
      {"family 0 \"a\" \"b\" \"c\" \"d\" \"e\"\ncode 2 size 99", "2: unknown or bad word 'size'"},
      {"family 0 \"a\" \"b\" \"c\" \"d\" \"e\"\ncode 2\ncode 2", "3: code 2 given twice"},
      {"family 0 \"a\" \"b\" \"c\" \"d\" \"e\"\ncode 2 family 4", "2: unknown or bad word 'family'"},
      {"typeface 0", "1: unknown statement 'typeface'"},
      {"family 0 \"a", "1: unterminated text"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(FontCodeList::Compile(c.text, &bytes, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(FontCodeList::Compile(kText, &bytes, &error));
  FontCodeList list;
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_NE(list.Decode(bytes.data(), static_cast<uint32_t>(n)), 0) << "cut at " << n;
  bytes[6] = 7;  // a family past the list
  EXPECT_NE(list.Decode(bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

}  // namespace
