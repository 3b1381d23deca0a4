// A library's descriptor texts: the eight rows every library has, lengthened
// by a text given past them (descriptor 9, the form code of a return type).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"

namespace {

// The rows of a kind-0 table of counted texts (all shorter than 255).
std::vector<std::string> Rows(const std::vector<uint8_t>& d) {
  std::vector<std::string> rows;
  if (d.size() < 2) return rows;
  const size_t n = d[0] | d[1] << 8;
  size_t at = 2;
  for (size_t i = 0; i < n && at < d.size(); ++i) {
    const size_t len = d[at++];
    rows.emplace_back(reinterpret_cast<const char*>(d.data() + at), len);
    at += len;
  }
  return rows;
}

std::vector<std::string> LibraryDescriptor(const char* folder, const std::string& lib) {
  const std::string path = std::string(TD_TEST_OUT) + "/" + folder;
  mkdir(path.c_str(), 0755);
  for (const auto& file : {std::pair<std::string, std::string>{"library.lib", lib},
                           {"A.form", "form A number 1 kind 0 copies 1 title \"A\"\n  field X code 10 text \"X\"\nend\n"}}) {
    FILE* f = std::fopen((path + "/" + file.first).c_str(), "wb");
    if (!f) return {};
    std::fwrite(file.second.data(), 1, file.second.size(), f);
    std::fclose(f);
  }
  LibrarySource source;
  ResourceSource out;
  std::string error;
  EXPECT_TRUE(ParseLibraryFolder(path, &source, &error)) << error;
  EXPECT_TRUE(BuildLibrary(source, {source}, &out, &error)) << error;
  for (const SourceItem& item : out.items)
    if (item.type == 1100) return Rows(item.data);
  return {};
}

TEST(FormLibDescriptor, TextsPastTheEighthRowAreKept) {
  const std::vector<std::string> plain =
      LibraryDescriptor("desc_plain", "library P number 1065 flags 0x10208 title \"Partnership\"\ndescriptor 5 \"Five\"\n");
  ASSERT_EQ(8u, plain.size());
  EXPECT_EQ("1065", plain[3]);
  EXPECT_EQ("Five", plain[5]);
  EXPECT_EQ("Partnership", plain[6]);

  const std::vector<std::string> coded =
      LibraryDescriptor("desc_coded", "library P number 1065 title \"Partnership\"\ndescriptor 9 \"1065\"\n");
  ASSERT_EQ(10u, coded.size());
  EXPECT_EQ("1065", coded[9]) << "the form code of the return type";
  EXPECT_EQ("", coded[8]);
  EXPECT_EQ("FORMLIB", coded[7]);
}

}  // namespace
