// Shared forms included by a library: their place among the library's own
// forms, their rules compiled with the library's, and the faults of an include.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "engine/calc/CalcCompiler.h"
#include "tools/formlib/FormLibSource.h"
#include "tools/formlib/tests/ScratchFolders.h"

namespace {

std::string Data(const char* name) { return std::string(TD_TEST_DATA) + "/" + name; }

const SourceItem* Find(const ResourceSource& s, uint16_t type, uint16_t sub) {
  for (const SourceItem& item : s.items)
    if (item.type == type && item.subId == sub) return &item;
  return nullptr;
}

using formlibtest::WriteFolders;

TEST(FormLibInclude, SharedFormsTakeTheirPlaceAndTheirRules) {
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(Data("incl"), &lib, &error)) << error;
  ASSERT_EQ(3u, lib.forms.size());
  EXPECT_EQ("A", lib.forms[0].name);
  EXPECT_EQ("S", lib.forms[1].name) << "in file-name order among the library's own forms";
  EXPECT_EQ("T", lib.forms[2].name);
  EXPECT_NE(std::string::npos, lib.forms[1].file.find("common/S.form")) << lib.forms[1].file;
  EXPECT_EQ(3, lib.forms[1].subId);
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
  const SourceItem* image = Find(out, kTypeCalcPrograms, 1);
  ASSERT_NE(nullptr, image);
  CalcLibrary calc;
  std::string why;
  ASSERT_EQ(0, ReadCalcLibrary(image->data.data(), image->data.size(), calc, &why)) << why;
  ASSERT_EQ(3u, calc.forms.size());
  ASSERT_EQ(1u, calc.forms[1].rules.size()) << "the shared form's own rule";
  EXPECT_EQ("LOAD self 1; LOAD self 2; ADD; END", DisassembleCalcRule(calc.forms[1], calc.forms[1].rules[0]));
  EXPECT_EQ(1u, calc.forms[0].rules.size());
  // The shared total is an engine field of the including library's directory.
  const SourceItem* dir = Find(out, 1900, 3);
  ASSERT_NE(nullptr, dir);
  EXPECT_EQ(0x80, dir->data[2 + 2 * 14 + 10] & 0x80);
}

TEST(FormLibInclude, FaultsNameTheFileAndLine) {
  const std::string goodForm = "form S number 2\n  field P code 11\n  field TOTAL code 11\nend\n";
  struct Case {
    const char* name;
    std::map<std::string, std::map<std::string, std::string>> folders;
    bool parses;
    const char* want;
  };
  const Case cases[] = {
      {"a form the shared folder lacks",
       {{"lib", {{"library.lib", "library L number 9\n\ninclude common S R\n"}}}, {"common", {{"S.form", goodForm}}}},
       false, "library.lib:3: include: cannot read"},
      {"a path in place of a folder name",
       {{"lib", {{"library.lib", "library L number 9\ninclude ../common S\n"}}}, {"common", {{"S.form", goodForm}}}},
       false, "library.lib:2: include FOLDER FORM..."},
      {"a form both in the library's folder and included",
       {{"lib", {{"library.lib", "library L number 9\ninclude common S\n"}, {"S.form", goodForm}}},
        {"common", {{"S.form", goodForm}}}},
       false, "library.lib:2: include: S.form is also in the library's own folder"},
      {"a shared file holding another form",
       {{"lib", {{"library.lib", "library L number 9\ninclude common S\n"}}},
        {"common", {{"S.form", "form R number 2\n  field P code 11\nend\n"}}}},
       false, "S.form:1: a shared form's file holds that form only (S)"},
      {"a fault in the shared rules names the shared file",
       {{"lib", {{"library.lib", "library L number 9\ninclude common S\n"}}},
        {"common", {{"S.form", goodForm}, {"s.calc", "# rules\nform S\n  calc TOTAL = P + NOSUCH\n"}}}},
       true, "common/s.calc:3: unknown field NOSUCH on form S"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = WriteFolders("include_" + std::to_string(++n), c.folders);
    ASSERT_FALSE(root.empty());
    LibrarySource lib;
    std::string error;
    const bool parsed = ParseLibraryFolder(root + "/lib", &lib, &error);
    ASSERT_EQ(c.parses, parsed) << error;
    if (parsed) {
      ResourceSource out;
      EXPECT_FALSE(BuildLibrary(lib, {lib}, &out, &error));
    }
    EXPECT_NE(std::string::npos, error.find(c.want)) << error;
  }
}

}  // namespace
