// A library's `fieldmap` list made from a reference collection's field map:
// the lines of the library's own forms and fields, in the collection's
// order, one per field; a line no library of the collection has refused;
// and the faults of the statement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"
#include "tools/formlib/tests/ScratchFolders.h"

namespace {

using formlibtest::WriteFolders;

const char kForms[] =
    "form A number 1\n  field X code 11\n  field Y code 11\n  field Q code 11\nend\n"
    "form B number 2\n  field Z code 11\nend\n";
const char kSharedForm[] = "form S number 3\n  field P code 11\nend\n";
// In the collection's order: a line of another library's form, a field the
// form lacks here, and two fields named twice.
const char kMap[] =
    "A X m.ax\n"
    "C W m.cw\n"
    "B Z m.bz\n"
    "A X m.ax2\n"
    "\n"
    "B Z own.bz\n"
    "S P m.sp\n"
    "A Q m.aq\n";

class FieldMapTest : public ::testing::Test {
 protected:
  void TearDown() override { SetFieldMapFolder(""); }
  // Library folders L (fieldmap 3 "M") and K (fieldmap 2 "M" own, form C
  // with field W) beside the shared folder, the maps in maps/.
  std::string Write(const std::string& name, const char* map, const char* lHead = "fieldmap 3 \"M\"\n") {
    root_ = WriteFolders(name, {{"L", {{"library.lib", std::string("library L number 9\ninclude shared S\n") + lHead},
                                       {"a.form", kForms}}},
                                {"K", {{"library.lib", "library K number 8\nfieldmap 2 \"M\" own\n"},
                                       {"c.form", "form C number 1\n  field W code 11\nend\n"},
                                       {"b.form", "form B number 2\n  field Z code 11\nend\n"}}},
                                {"shared", {{"S.form", kSharedForm}}},
                                {"maps", {{"M.fields", map}}}});
    SetFieldMapFolder(root_ + "/maps");
    return root_;
  }
  std::string root_;
};

TEST_F(FieldMapTest, TheListHoldsTheLibrarysOwnLinesInTheCollectionsOrder) {
  ASSERT_FALSE(Write("fieldmap_rows", kMap).empty());
  LibrarySource l, k;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(root_ + "/L", &l, &error)) << error;
  ASSERT_TRUE(ParseLibraryFolder(root_ + "/K", &k, &error)) << error;
  ASSERT_EQ(1u, l.fieldMaps.size());
  EXPECT_EQ(3, l.fieldMaps[0].number);
  EXPECT_EQ(7u, l.fieldMaps[0].lines.size()) << "the blank line is skipped";
  // Another library's form is left out; of a field named twice the first
  // line stays without a prefix, the prefixed one with it.
  EXPECT_EQ((std::vector<std::string>{"A X m.ax", "B Z m.bz", "S P m.sp", "A Q m.aq"}),
            FieldMapRows(l, l.fieldMaps[0]));
  EXPECT_EQ((std::vector<std::string>{"C W m.cw", "B Z own.bz"}), FieldMapRows(k, k.fieldMaps[0]));
  // The list is one of the library's keyed text lists.
  bool texts = false, numbers = false;
  for (const TableSource& t : l.tables) {
    texts = texts || t.type == 5603;
    numbers = numbers || t.type == 5800;
  }
  EXPECT_TRUE(texts);
  EXPECT_TRUE(numbers);
  // Each line is a field of one of the two libraries.
  EXPECT_TRUE(CheckFieldMaps({l, k}, &error)) << error;
}

TEST_F(FieldMapTest, ALineNoLibraryOfTheCollectionHasIsRefused) {
  ASSERT_FALSE(Write("fieldmap_refused", "A X m.ax\nA NOSUCH m.typo\n").empty());
  LibrarySource l, k;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(root_ + "/L", &l, &error)) << error;
  ASSERT_TRUE(ParseLibraryFolder(root_ + "/K", &k, &error)) << error;
  EXPECT_FALSE(CheckFieldMaps({l, k}, &error));
  EXPECT_NE(std::string::npos, error.find("L/library.lib:3: fieldmap \"M\": A NOSUCH (m.typo)")) << error;
  // A library that maps another collection does not vouch for the line.
  ASSERT_FALSE(Write("fieldmap_refused_other", "C W m.cw\n").empty());
  l = LibrarySource();
  ASSERT_TRUE(ParseLibraryFolder(root_ + "/L", &l, &error)) << error;
  EXPECT_FALSE(CheckFieldMaps({l}, &error));
  EXPECT_NE(std::string::npos, error.find("C W (m.cw)")) << error;
}

TEST_F(FieldMapTest, FaultsNameTheLine) {
  struct Case {
    const char* name;
    const char* head;
    const char* map;
    const char* want;
  };
  const Case cases[] = {
      {"no title", "fieldmap 3\n", kMap, "library.lib:3: fieldmap N \"title\" [PREFIX]"},
      {"a list number past 99", "fieldmap 100 \"M\"\n", kMap, "library.lib:3: fieldmap N"},
      {"a number a list holds", "list 3 \"Other\"\n  1 \"x\"\nend\nfieldmap 3 \"M\"\n", kMap,
       "library.lib:6: fieldmap: list 3 is already given"},
      {"no such collection", "fieldmap 3 \"NONE\"\n", kMap, "library.lib:3: fieldmap: cannot read"},
      {"a line of two words", "fieldmap 3 \"M\"\n", "A X m.ax\nA Y\n", "M.fields:2: FORM FIELD item"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Write("fieldmap_fault_" + std::to_string(++n), c.map, c.head).empty());
    LibrarySource l;
    std::string error;
    EXPECT_FALSE(ParseLibraryFolder(root_ + "/L", &l, &error));
    EXPECT_NE(std::string::npos, error.find(c.want)) << error;
  }
  // Without the field-map folder a fieldmap cannot be made.
  ASSERT_FALSE(Write("fieldmap_no_folder", kMap).empty());
  SetFieldMapFolder("");
  LibrarySource l;
  std::string error;
  EXPECT_FALSE(ParseLibraryFolder(root_ + "/L", &l, &error));
  EXPECT_NE(std::string::npos, error.find("library.lib:3: fieldmap: no field-map folder")) << error;
}

}  // namespace
