// The form-library compiler's parsing and encoding, and its error messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/calc/CalcCompiler.h"
#include "tools/formlib/FormLibSource.h"

namespace {

// Checks the path from a library folder on disk to compiled resource items. ParseLibraryFolder
// fills a LibrarySource, BuildLibrary turns that into a ResourceSource, and the tests look up
// items by type and sub-id and compare their bytes. Failures may come from either step, so the
// error tests assert which of the two returns false and what its message names. Two of the
// calculation tests change the parsed library in memory between the steps, which reaches build
// errors without a folder of their own.
std::string Data(const char* name) { return std::string(TD_FORMLIB_DATA) + "/" + name; }

// Returns the first match, or null when the item was not written, so callers assert on it before
// reading. The pointer leads into s.items and is good only while that vector lives unchanged.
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
  // A 2-byte head, then 14 bytes a field: record n (from 0) starts at 2 + n * 14, so the second
  // field's byte 8 is at 2 + 14 + 8 = 24.
  ASSERT_EQ(dir->data.size(), 2u + 2 * 14);
  EXPECT_EQ(dir->data[2 + 8], 10) << "value-type code in byte 8";
  EXPECT_EQ(dir->data[2 + 14 + 8], 7);
  EXPECT_EQ(dir->data[2 + 14 + 9], 1) << "sub-kind in byte 9";
  EXPECT_EQ(dir->data[2 + 14 + 10], 0x40) << "group fields carry flag 0x40";
  // Group records name fields counting from 1. First and last are both 2 here, so the group spans
  // just the second directory field, the one that carries 0x40 above.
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
  // As little-endian words the bytes are 2, 1, 0, 2, 1: a count of two rows, then the rows (1, 0)
  // and (2, 1).
  EXPECT_EQ(keys->data, (std::vector<uint8_t>{2, 0, 1, 0, 0, 0, 2, 0, 1, 0})) << "rows sorted by key";
  ASSERT_NE(Find(out, 5800, 1), nullptr);
  ASSERT_NE(Find(out, 1000, 0), nullptr);
}

TEST(FormLibSource, AMarkerFieldCarriesItsFlagBesideTheOthers) {
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(Data("marker"), &lib, &error)) << error;
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
  const SourceItem* dir = Find(out, 1900, lib.forms[0].subId);
  ASSERT_NE(dir, nullptr);
  ASSERT_EQ(dir->data.size(), 2u + 4 * 14);
  // Reads the four flag bytes that end a 14-byte record, lowest first; for n = 1 they are bytes 26
  // to 29 of the item. Each byte is widened to uint32_t before its shift, so a high bit in p[3]
  // never lands in the sign of an int.
  auto flags = [&](size_t n) {
    const uint8_t* p = dir->data.data() + 2 + n * 14 + 10;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  };
  EXPECT_EQ(flags(0), 0u) << "X";
  EXPECT_EQ(flags(1), kFieldMarkerFlag) << "M";
  EXPECT_EQ(flags(2), kFieldMarkerFlag | 0x10) << "N: flags after marker keep it";
  EXPECT_EQ(flags(3), kFieldMarkerFlag | 0x10) << "O: marker after flags";
}

TEST(FormLibSource, ErrorsNameTheFileAndLine) {
  LibrarySource lib;
  std::string error;
  // A malformed field is caught while parsing, so no build is needed to see the message.
  EXPECT_FALSE(ParseLibraryFolder(Data("bad_field"), &lib, &error));
  EXPECT_NE(error.find("A.form:3:"), std::string::npos) << error;

  LibrarySource good, links;
  ASSERT_TRUE(ParseLibraryFolder(Data("good"), &good, &error)) << error;
  // The folder with the bad link must parse: a link's target is looked up at build time, when the
  // other libraries are at hand.
  ASSERT_TRUE(ParseLibraryFolder(Data("bad_link"), &links, &error)) << error;
  ResourceSource out;
  // Both libraries are passed, so the failure is about the missing field and not about a missing
  // library.
  EXPECT_FALSE(BuildLibrary(links, {good, links}, &out, &error));
  EXPECT_NE(error.find("A.NOSUCH"), std::string::npos) << error;
  EXPECT_NE(error.find(":2:"), std::string::npos) << error;
}

}  // namespace

namespace {

TEST(FormLibSource, CompilesTheLibrarysCalculationsAgainstItsOwnForms) {
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(Data("calc"), &lib, &error)) << error;
  ResourceSource out;
  ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
  const SourceItem* image = Find(out, kTypeCalcPrograms, 1);
  ASSERT_NE(image, nullptr);
  CalcLibrary calc;
  std::string why;
  ASSERT_EQ(0, ReadCalcLibrary(image->data.data(), image->data.size(), calc, &why)) << why;
  ASSERT_EQ(1u, calc.forms.size());
  ASSERT_EQ(1u, calc.forms[0].rules.size());
  EXPECT_EQ(4, calc.forms[0].rules[0].target);
  // The operands are field numbers counted from 1 in directory order: NAME 1, X 2, Y 3, T 4. The
  // rule for target 4 therefore loads X and Y and adds them.
  EXPECT_EQ("LOAD self 2; LOAD self 3; ADD; END", DisassembleCalcRule(calc.forms[0], calc.forms[0].rules[0]));
  // Written out by hand from the fixture's names and codes, so the stored hash is compared with an
  // independent directory. Changing a field of the fixture means changing this list too.
  const CalcFormEntry dir{"A", {{"NAME", 7}, {"X", 10}, {"Y", 11}, {"T", 10}}};
  EXPECT_EQ(CalcDirectoryHash(dir), calc.forms[0].directoryHash);
  // The calculated line is an engine field of the directory; its inputs are not.
  const SourceItem* fields = Find(out, 1900, 2);
  ASSERT_NE(fields, nullptr);
  for (size_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_EQ(n == 3 ? 0x80 : 0, fields->data[2 + n * 14 + 10] & 0x80);
  }
}

TEST(FormLibSource, RefusesAnEngineFieldWithoutACalcRule) {
  LibrarySource lib;
  std::string error;
  ASSERT_TRUE(ParseLibraryFolder(Data("calc"), &lib, &error)) << error;
  // The message still points at A.form:3 although the flag is set here, because the parsed field
  // keeps the line it was read from.
  lib.forms[0].part1[1].flags |= 0x80;  // X: typed by the user, never calculated
  ResourceSource out;
  EXPECT_FALSE(BuildLibrary(lib, {lib}, &out, &error));
  EXPECT_NE(error.find("A.form:3: field X has flag 0x80 (engine field) but no calc rule"), std::string::npos) << error;
}

TEST(FormLibSource, RefusesALibraryWhoseCalculationsDoNotCompile) {
  struct Case { const char* name; const char* source; const char* want; };
  const Case cases[] = {
      {"unknown field", "form A\n  calc T = X + Z\n", "A.calc:2: unknown field Z on form A"},
      {"unknown form", "form A\n  calc T = B.X\n", "A.calc:2: unknown form B"},
      {"text field as input", "form A\n  calc T = NAME\n", "A.calc:2: A.NAME is not a number field"},
      {"two rules on one target", "form A\n  calc T = X\n  calc T = Y\n", "A.calc:3: two rules on A.T"},
      {"cycle", "form A\n  calc T = Y\n  calc Y = T\n", "cycle: A."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibrarySource lib;
    std::string error;
    // Parsed afresh for each case, so one case's replaced text cannot reach the next.
    ASSERT_TRUE(ParseLibraryFolder(Data("calc"), &lib, &error)) << error;
    lib.calcText = c.source;
    ResourceSource out;
    EXPECT_FALSE(BuildLibrary(lib, {lib}, &out, &error));
    EXPECT_NE(error.find(c.want), std::string::npos) << error;
  }
}

}  // namespace
