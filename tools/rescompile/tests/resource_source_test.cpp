#include "tools/rescompile/ResourceSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> V(std::initializer_list<int> bytes) {
  std::vector<uint8_t> v;
  for (int b : bytes) v.push_back(static_cast<uint8_t>(b));
  return v;
}

TEST(ResourceSource, StatementsBuildTheItemData) {
  struct Case { const char* name; const char* source; std::vector<uint8_t> data; };
  const Case cases[] = {
      {"text", "item 1 1\n text \"AB\"\nend\n", V({'A', 'B'})},
      {"textz", "item 1 1\n textz \"AB\"\nend\n", V({'A', 'B', 0})},
      {"escapes", "item 1 1\n text \"\\n\\t\\\\\\\"\\x7f\\0\"\nend\n", V({10, 9, '\\', '"', 0x7F, 0})},
      {"bytes", "item 1 1\n byte 1 0xff -1 255\nend\n", V({1, 0xFF, 0xFF, 0xFF})},
      {"words little", "item 1 1\n word 0x1234 -2\nend\n", V({0x34, 0x12, 0xFE, 0xFF})},
      {"words big", "order big\nitem 1 1\n word 0x1234\nend\n", V({0x12, 0x34})},
      {"long little", "item 1 1\n long 0x01020304\nend\n", V({4, 3, 2, 1})},
      {"long big", "order big\nitem 1 1\n long 0x01020304 -1\nend\n",
       V({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"hex", "item 1 1\n hex 01 02aB ff\nend\n", V({1, 2, 0xAB, 0xFF})},
      {"concatenated", "item 1 1\n byte 7\n text \"x\" # comment\n word 1\nend\n",
       V({7, 'x', 1, 0})},
      {"empty item", "item 1 1\nend\n", V({})},
      {"hash inside text", "item 1 1\n text \"a#b\"\nend\n", V({'a', '#', 'b'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceSource src;
    std::string error;
    ASSERT_TRUE(ParseResourceSource(c.source, "", &src, &error)) << error;
    ASSERT_EQ(src.items.size(), 1u);
    EXPECT_EQ(src.items[0].data, c.data);
  }
}

TEST(ResourceSource, KeysLinesAndOrder) {
  ResourceSource src;
  std::string error;
  const char* text =
      "# library\n"
      "order big\n"
      "\n"
      "item 0x708 12\n"
      "end\n"
      "item 65535 0\n"
      "  text \"z\"\n"
      "end\n";
  ASSERT_TRUE(ParseResourceSource(text, "", &src, &error)) << error;
  EXPECT_EQ(src.orderByte, 1);
  ASSERT_EQ(src.items.size(), 2u);
  EXPECT_EQ(src.items[0].type, 0x708);
  EXPECT_EQ(src.items[0].subId, 12);
  EXPECT_EQ(src.items[0].line, 4u);
  EXPECT_EQ(src.items[1].type, 65535);
  EXPECT_EQ(src.items[1].subId, 0);
  EXPECT_EQ(src.items[1].line, 6u);
}

TEST(ResourceSource, ErrorsNameTheLine) {
  struct Case { const char* name; const char* source; const char* error; };
  const Case cases[] = {
      {"zero key", "item 0 0\nend\n", "1: the key 0 0 cannot be stored"},
      {"duplicate key", "item 5 1\nend\n\nitem 5 1\nend\n", "4: item 5 1 already defined on line 1"},
      {"type too large", "item 65536 1\nend\n", "1: type out of range: 65536"},
      {"bad sub-id", "item 1 x\nend\n", "1: sub-id expected, found 'x'"},
      {"missing end", "item 1 1\n byte 1\n", "1: item not closed by 'end'"},
      {"nested item", "item 1 1\nitem 1 2\n", "2: 'item' inside the item opened on line 1 (missing 'end')"},
      {"end alone", "\nend\n", "2: 'end' without an open item"},
      {"data outside", "byte 1\n", "1: unknown statement 'byte' outside an item"},
      {"unknown", "item 1 1\n blob 1\nend\n", "2: unknown statement 'blob'"},
      {"byte range", "item 1 1\n byte 256\nend\n", "2: byte value out of range: 256"},
      {"word range", "item 1 1\n word -32769\nend\n", "2: word value out of range: -32769"},
      {"long range", "item 1 1\n long 0x100000000\nend\n", "2: long value out of range: 0x100000000"},
      {"odd hex", "item 1 1\n hex 123\nend\n", "2: hex needs pairs of hex digits, found '123'"},
      {"bad hex", "item 1 1\n hex zz\nend\n", "2: hex needs pairs of hex digits, found 'zz'"},
      {"open text", "item 1 1\n text \"abc\nend\n", "2: text not closed by a quote"},
      {"bad escape", "item 1 1\n text \"\\q\"\nend\n", "2: unknown escape \\q"},
      {"short \\x", "item 1 1\n text \"\\x4\"\nend\n", "2: \\x needs two hex digits"},
      {"unquoted text", "item 1 1\n text abc\nend\n", "2: text needs a quoted text"},
      {"order late", "item 1 1\nend\norder big\n", "3: 'order' must come before the first item"},
      {"order value", "order middle\n", "1: order is 'little' or 'big'"},
      {"missing file", "item 1 1\n file \"no/such/file.bin\"\nend\n",
       "2: cannot read file 'no/such/file.bin'"},
      {"end with argument", "item 1 1\nend now\n", "2: end takes nothing after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceSource src;
    std::string error;
    EXPECT_FALSE(ParseResourceSource(c.source, "", &src, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ResourceSource, FileStatementReadsRelativeToTheSourceFolder) {
  std::string folder = std::string(TD_TEST_OUT);
  std::string path = folder + "/blob.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("blob", f);
  std::fclose(f);
  ResourceSource src;
  std::string error;
  ASSERT_TRUE(ParseResourceSource("item 2 3\n byte 1\n file \"blob.bin\"\nend\n", folder, &src, &error))
      << error;
  ASSERT_EQ(src.items.size(), 1u);
  EXPECT_EQ(src.items[0].data, V({1, 'b', 'l', 'o', 'b'}));
}

}  // namespace
