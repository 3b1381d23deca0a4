// Field rules (2110) and choice lists (2120) in the form-library source.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"

namespace {

// A library folder in the scratch area with the given library.lib and A.form.
std::string WriteFolder(const std::string& name, const std::string& lib, const std::string& form) {
  std::string folder = std::string(TD_TEST_OUT) + "/" + name;
  mkdir(folder.c_str(), 0755);
  for (const auto& file : {std::make_pair(std::string("library.lib"), lib), std::make_pair(std::string("A.form"), form)}) {
    FILE* f = std::fopen((folder + "/" + file.first).c_str(), "wb");
    if (!f) return "";
    std::fwrite(file.second.data(), 1, file.second.size(), f);
    std::fclose(f);
  }
  return folder;
}

const SourceItem* Find(const ResourceSource& s, uint16_t type, uint16_t sub) {
  for (const SourceItem& item : s.items)
    if (item.type == type && item.subId == sub) return &item;
  return nullptr;
}

const char* kLibrary =
    "library L number 9\n"
    "choices ACCTMETH\n"
    "  \"C\" \"Cash\"\n"
    "  \"A\" \"Accrual\"\n"
    "end\n";

TEST(FormLibRules, RulesAndChoicesEncode) {
  std::string folder = WriteFolder("rules_good", kLibrary,
                                   "form A number 1\n"
                                   "  field NAME code 7.1 rules maxlen=35 text \"Name\"\n"
                                   "  field L1C code 10 rules overridable statement text \"1c\"\n"
                                   "  field PCT code 16 rules min=0 max=50.5\n"
                                   "  field METH code 7.1 choices ACCTMETH\n"
                                   "  field KIND code 7 choices KINDS\n"
                                   "  field PLAIN code 10\n"
                                   "  choices KINDS\n"
                                   "    \"1\" \"One\"\n"
                                   "  end\n"
                                   "end\n");
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(folder, &lib, &error)) << error;
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;

  const SourceItem* rules = Find(out, 2110, 2);
  ASSERT_NE(rules, nullptr);
  const std::vector<uint8_t>& d = rules->data;
  ASSERT_GE(d.size(), 2u);
  ASSERT_EQ(d[0] | (d[1] << 8), 5) << "the field without rules has no row";
  auto row = [&](int i) {
    size_t at = static_cast<size_t>(d[2 + 2 * i] | (d[3 + 2 * i] << 8));
    size_t end = i + 1 < 5 ? static_cast<size_t>(d[4 + 2 * i] | (d[5 + 2 * i] << 8)) : d.size();
    return std::vector<uint8_t>(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(end));
  };
  EXPECT_EQ(row(0), (std::vector<uint8_t>{1, 0, 0, 0, 0, 35, 0, 0, 0})) << "NAME: maximum length 35";
  EXPECT_EQ(row(1), (std::vector<uint8_t>{2, 0, 3, 0, 0, 0, 0, 0, 0})) << "L1C: flags 1|2";
  EXPECT_EQ(row(2), (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 1, '0', 4, '5', '0', '.', '5'}));
  EXPECT_EQ(row(3), (std::vector<uint8_t>{4, 0, 0, 1, 0, 0, 0, 0, 0})) << "library list id 1";
  EXPECT_EQ(row(4), (std::vector<uint8_t>{5, 0, 0, 2, 0, 0, 0, 0, 0})) << "form list id 2";

  const SourceItem* shared = Find(out, 2120, 1);
  ASSERT_NE(shared, nullptr);
  std::vector<uint8_t> expect{1, 0, 4, 0, 1, 0, 2, 0, 6, 'C', '\t', 'C', 'a', 's', 'h',
                              9, 'A', '\t', 'A', 'c', 'c', 'r', 'u', 'a', 'l'};
  EXPECT_EQ(shared->data, expect);
  const SourceItem* own = Find(out, 2120, 2);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->data, (std::vector<uint8_t>{1, 0, 4, 0, 2, 0, 1, 0, 5, '1', '\t', 'O', 'n', 'e'}));
}

TEST(FormLibRules, BadSourcesNameTheLine) {
  struct Case {
    const char* name;
    const char* form;
    const char* message;
    bool atBuild;
  } cases[] = {
      {"unknown_list", "form A number 1\n  field X code 7 choices NOSUCH\nend\n", "A.form:2: field X: no choices NOSUCH", true},
      {"bad_min", "form A number 1\n  field X code 10 rules min=1e5\nend\n", "A.form:2: field X: bad rule 'min=1e5'", false},
      {"bad_maxlen", "form A number 1\n  field X code 7 rules maxlen=0\nend\n", "A.form:2: field X: bad rule", false},
      {"twice", "form A number 1\n  choices K\n    \"1\" \"a\"\n  end\n  choices K\n  end\nend\n",
       "A.form:5: choices K defined twice", false},
      {"same_value", "form A number 1\n  choices K\n    \"1\" \"a\"\n    \"1\" \"b\"\nend\nend\n",
       "A.form:4: choices K: value \"1\" twice", false},
      {"one_text", "form A number 1\n  choices K\n    \"1\"\n  end\nend\n", "A.form:3: choices K: rows", false},
      {"no_end", "form A number 1\n  choices K\n", "choices K: no end", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = WriteFolder(std::string("rules_") + c.name, "library L number 9\n", c.form);
    LibrarySource lib;
    std::string error;
    bool parsed = ParseLibraryFolder(folder, &lib, &error);
    if (c.atBuild) {
      ASSERT_TRUE(parsed) << error;
      ResourceSource out;
      EXPECT_FALSE(BuildLibrary(lib, {lib}, &out, &error));
    } else {
      EXPECT_FALSE(parsed);
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
