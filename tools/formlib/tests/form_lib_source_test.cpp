// The form-library compiler's parsing and encoding, and its error messages.
#include <gtest/gtest.h>

#include <string>

#include "tools/formlib/FormLibSource.h"

namespace {

std::string Data(const char* name) { return std::string(TD_FORMLIB_DATA) + "/" + name; }

const SourceItem* Find(const ResourceSource& s, uint16_t type, uint16_t sub) {
  for (const SourceItem& item : s.items)
    if (item.type == type && item.subId == sub) return &item;
  return nullptr;
}

TEST(FormLibSource, CompilesDirectoryGroupsTextsAndLists) {
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(Data("good"), &lib, &error)) << error;
  ASSERT_EQ(lib.forms.size(), 1u);
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
  const SourceItem* dir = Find(out, 1900, 2);
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(dir->data.size(), 2u + 2 * 14);
  EXPECT_EQ(dir->data[2 + 8], 10) << "value-type code in byte 8";
  EXPECT_EQ(dir->data[2 + 14 + 8], 7);
  EXPECT_EQ(dir->data[2 + 14 + 9], 1) << "sub-kind in byte 9";
  EXPECT_EQ(dir->data[2 + 14 + 10], 0x40) << "group fields carry flag 0x40";
  const SourceItem* groups = Find(out, 2000, 2);
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->data[2 + 8], 2) << "first field";
  EXPECT_EQ(groups->data[2 + 10], 2) << "last field";
  EXPECT_EQ(groups->data[2 + 14], '1');
  // Part-2 entries were written with byte 9 cleared, so a PTIN field read as kind 0.
  const SourceItem* part2 = Find(out, 1901, 2);
  ASSERT_NE(part2, nullptr);
  ASSERT_EQ(part2->data.size(), 2u + 14);
  EXPECT_EQ(part2->data[2 + 8], 21);
  EXPECT_EQ(part2->data[2 + 9], 3) << "a part-2 field keeps its sub-kind";
  ASSERT_NE(Find(out, 2102, 2), nullptr);
  const SourceItem* keys = Find(out, 5753, 1);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->data, (std::vector<uint8_t>{2, 0, 1, 0, 0, 0, 2, 0, 1, 0})) << "rows sorted by key";
  ASSERT_NE(Find(out, 5800, 1), nullptr);
  ASSERT_NE(Find(out, 1000, 0), nullptr);
}

TEST(FormLibSource, ErrorsNameTheFileAndLine) {
  LibrarySource lib;
  std::string error;
  EXPECT_FALSE(ParseLibraryFolder(Data("bad_field"), &lib, &error));
  EXPECT_NE(error.find("A.form:3:"), std::string::npos) << error;

  LibrarySource good, links;
  ASSERT_TRUE(ParseLibraryFolder(Data("good"), &good, &error)) << error;
  ASSERT_TRUE(ParseLibraryFolder(Data("bad_link"), &links, &error)) << error;
  ResourceSource out;
  EXPECT_FALSE(BuildLibrary(links, {good, links}, &out, &error));
  EXPECT_NE(error.find("A.NOSUCH"), std::string::npos) << error;
  EXPECT_NE(error.find(":2:"), std::string::npos) << error;
}

}  // namespace
