// The library's variants table: compiled rows read back by the library's
// reader, and the authoring faults the compiler refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/TextString.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceItem.h"
#include "resources/ResourceRoot.h"
#include "resources/VariantTable.h"
#include "tools/formlib/FormLibSource.h"

namespace {

// Tests the `variants` table of a library from its source rows to the reader. Each case writes a
// folder with these forms and its own library.lib tail, then parses it. The good case goes on to
// build, reads rows with FindVariants, and repeats the lookup after writing and loading a resource
// file. The forms are chosen for the flag rules: SHORT and LONG carry 0x40 and need a row each,
// while OTHER lacks it and may be named as a variant but own no row.
const char kForms[] =
    "form SHORT number 1 kind 0 copies 1 flags 0x40 title \"Short\"\n"
    "  field NAME code 7 text \"Name\"\n"
    "end\n"
    "form LONG number 2 kind 0 copies 1 flags 0x44 title \"Long\"\n"
    "  field NAME code 7 text \"Name\"\n"
    "end\n"
    "form OTHER number 3 kind 0 copies 1 title \"Other\"\n"
    "  field NAME code 7 text \"Name\"\n"
    "end\n";

// A library folder of the forms above and the given library.lib tail.
std::string WriteLibrary(const std::string& name, const std::string& tail, const char* forms = kForms) {
  // Returns the folder's path, or an empty string if a file could not be opened for writing.
  const std::string path = std::string(TD_TEST_OUT) + "/" + name;
  mkdir(path.c_str(), 0755);
  const std::string lib = "library VAR number 7 title \"Variants\"\n" + tail;
  for (const auto& [file, text] : {std::pair<std::string, std::string>{"library.lib", lib}, {"forms.form", forms}}) {
    FILE* f = std::fopen((path + "/" + file).c_str(), "wb");
    if (!f) return "";
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  return path;
}

// Joins the names with single spaces so that a whole row compares as one string, order included.
// The buffer holds 8 characters and the terminator.
std::string Names(const std::vector<NameKey>& keys) {
  std::string out;
  for (const NameKey& k : keys) {
    char text[9];
    k.ToText(text);
    out += (out.empty() ? "" : " ") + std::string(text);
  }
  return out;
}

TEST(FormLibVariants, RowsCompileIntoTheLibrarysTable) {
  LibrarySource lib;
  std::string error;
  // The first row is written in lower case and must still be found under SHORT.
  ASSERT_TRUE(ParseLibraryFolder(WriteLibrary("var_good", "variants 1420\n  short LONG OTHER\n  LONG SHORT\nend\n"),
                                 &lib, &error))
      << error;
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
  const SourceItem* table = nullptr;
  for (const SourceItem& item : out.items)
    if (item.type == kVariantTableType && item.subId == 1) table = &item;
  ASSERT_NE(nullptr, table);
  // Reused for every lookup: after LONG has left SHORT in it, OTHER must come back empty, so
  // FindVariants has to drop earlier contents.
  std::vector<NameKey> variants;
  const struct {
    const char* form;
    // A form without a row (OTHER) and a name unknown to the library (NONE) both give status 0 and
    // an empty list, not an error.
    const char* variants;
  } cases[] = {{"SHORT", "LONG OTHER"}, {"LONG", "SHORT"}, {"OTHER", ""}, {"NONE", ""}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, FindVariants(table->data.data(), table->data.size(), NameKey(c.form), variants)) << c.form;
    EXPECT_EQ(c.variants, Names(variants)) << c.form;
  }

  // Written and opened as a library: the table is the library's own item.
  const std::string folder = std::string(TD_TEST_OUT) + "/var_good";
  std::remove((folder + "/VAR.RES").c_str());  // the writer makes a new file only
  ASSERT_EQ(0, WriteResourceFile(out, folder + "/VAR.RES"));
  StatusCode s = 0;
  TextString source(&s, "VAR.RES");
  ItemArray sources{false, 4, 4};
  // The array is given the address of a local, and RemoveAll at the end of the test empties it
  // again.
  ASSERT_EQ(0, sources.Add(&source));
  FilePath path(&s, folder.c_str());
  TextString name(&s, "forms");
  ResourceRoot root(&s, name, sources, path, 0);
  ASSERT_EQ(0, s);
  ASSERT_EQ(0, root.Load());
  FormLibrary* library = root.FindLibrary("VAR");
  ASSERT_NE(nullptr, library);
  // The acquired item is read before ReleaseItem hands it back; afterwards the test uses just the
  // keys collected in `variants`.
  ResourceItem* item = library->AcquireItem(kVariantTableType);
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(0, FindVariants(static_cast<const uint8_t*>(item->Data()), item->DataSize(), NameKey("SHORT"), variants));
  library->ReleaseItem(item);
  EXPECT_EQ("LONG OTHER", Names(variants));
  sources.RemoveAll();
}

// These faults are found by ParseLibraryFolder, with no build. Some tails break more than one
// rule, which pins the order of the checks: in the first, LONG has no row either, yet the missing
// variant is what gets reported. The last tail has no table at all, which is itself a fault once a
// form carries 0x40.
TEST(FormLibVariants, FaultsAreRefusedWithTheirReason) {
  const struct {
    const char* tail;
    const char* reason;
  } cases[] = {
      {"variants 1420\n  SHORT MISSING\nend\n", "variant MISSING of SHORT is no form"},
      {"variants 1420\n  SHORT SHORT\nend\n", "form SHORT names itself"},
      {"variants 1420\n  OTHER SHORT\n  SHORT LONG\n  LONG SHORT\nend\n", "form OTHER lacks flags 0x40"},
      {"variants 1420\n  SHORT LONG\nend\n", "form LONG has flags 0x40 but no row"},
      {"variants 1420\n  SHORT LONG\n  SHORT OTHER\n  LONG SHORT\nend\n", "form SHORT has two rows"},
      {"variants 1420\n  GHOST SHORT\nend\n", "form GHOST is no form of the library"},
      {"variants 1420\n  SHORT\nend\n", "variants row: FORM VARIANT..."},
      {"variants 1420\n  SHORT \"LONG\"\nend\n", "variants row: FORM VARIANT..."},
      {"variants 1421\n  SHORT LONG\nend\n", "the table's type is 1420"},
      {"", "form SHORT has flags 0x40 but no row"},
  };
  int n = 0;
  for (const auto& c : cases) {
    LibrarySource lib;
    std::string error;
    // The counter gives every case a new folder name.
    EXPECT_FALSE(ParseLibraryFolder(WriteLibrary("var_bad" + std::to_string(n++), c.tail), &lib, &error)) << c.tail;
    EXPECT_NE(std::string::npos, error.find(c.reason)) << c.tail << " gave: " << error;
  }
}

}  // namespace
