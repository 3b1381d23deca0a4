// Catalog files: what an entry holds after reading, the faults that refuse a
// whole file, the look-up of entries by (listed) name, and the authored
// catalog of the Form 1120 library.
#include "uicore/CatalogFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef TD_SOURCE_ROOT
// With this fallback the catalog paths are relative, so the tests that open them must run from the
// source root.
#define TD_SOURCE_ROOT "."
#endif

namespace {

// Passes the length of the string, so a NUL byte inside the text reaches the reader instead of
// cutting the text short.
StatusCode Read(const std::string& text, std::vector<CatalogEntry>* out, size_t* line = nullptr) {
  return ReadCatalogFile(text.data(), text.size(), out, line);
}

// One entry of each kind, with CR LF endings, a comment and a blank line outside blocks, an empty
// block, and a '#' line inside a block.
const char kSample[] =
    "TAXDESK CATALOG 1\r\n"
    "# comment\r\n"
    "entry 1283 &Help for this line\r\n"
    "line F1120 L1A\r\n"
    "<b>Gross receipts</b>\r\n"
    "second line\r\n"
    "end\r\n"
    "line F1120 L2\r\n"
    "end\r\n"
    "\r\n"
    "entry 1284 Line &instructions\r\n"
    "form F1120\r\n"
    "# not a comment inside a block\r\n"
    "end\r\n"
    "entry 1286 &Calculations\r\n"
    "text\r\n"
    "Index\r\n"
    "end\r\n";

TEST(CatalogFile, ReadsEntriesWithTheirBlocks) {
  std::vector<CatalogEntry> entries;
  ASSERT_EQ(Read(kSample, &entries), kStatusOk);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kind, kCatalogLineEntry);
  EXPECT_EQ(entries[0].name, "&Help for this line");
  ASSERT_NE(entries[0].FindLine("F1120", "L1A"), nullptr);
  // The carriage returns are gone and a single LF joins the two lines, with none after the last.
  EXPECT_EQ(*entries[0].FindLine("F1120", "L1A"), "<b>Gross receipts</b>\nsecond line");
  ASSERT_NE(entries[0].FindLine("F1120", "L2"), nullptr);
  // A field with an empty block is found and gives an empty text; a field that was not given, as
  // below, gives null.
  EXPECT_EQ(*entries[0].FindLine("F1120", "L2"), "");
  EXPECT_EQ(entries[0].FindLine("F1120", "L1B"), nullptr);
  // Would find the text of "F1120" and "L1A" if the two parts were joined without a blank between
  // them.
  EXPECT_EQ(entries[0].FindLine("F1120L", "1A"), nullptr);
  EXPECT_EQ(entries[1].kind, kCatalogFormEntry);
  ASSERT_NE(entries[1].FindForm("F1120"), nullptr);
  EXPECT_EQ(*entries[1].FindForm("F1120"), "# not a comment inside a block");
  EXPECT_EQ(entries[2].kind, kCatalogTopicEntry);
  EXPECT_EQ(entries[2].text, "Index");
}

TEST(CatalogFile, RefusesMalformedFilesWholeAndSaysWhere) {
  const std::string head = "TAXDESK CATALOG 1\n";
  struct Case {
    const char* what;
    std::string text;
    size_t line;
  } cases[] = {
      {"empty file", "", 0},
      {"wrong header", "TAXDESK CATALOG 2\nentry 1 A\n", 1},
      {"block before any entry", head + "text\nx\nend\n", 2},
      {"unknown keyword", head + "entry 1 A\nnote\n", 3},
      {"kind zero", head + "entry 0 A\n", 2},
      {"kind too large", head + "entry 65536 A\n", 2},
      {"kind not a number", head + "entry 12x A\n", 2},
      {"entry without a name", head + "entry 1283\n", 2},
      {"name too long", head + "entry 1 " + std::string(kCatalogNameLimit + 1, 'n') + "\n", 2},
      {"name with a control character", head + "entry 1 A\x01" "B\n", 2},
      {"unclosed block", head + "entry 1 A\ntext\nx\n", 4},
      {"second text", head + "entry 1 A\ntext\nend\ntext\nend\n", 5},
      {"line without a field", head + "entry 1 A\nline F1120\nend\n", 3},
      {"line with a third word", head + "entry 1 A\nline F1120 L1 X\nend\n", 3},
      {"line given twice", head + "entry 1 A\nline F L\nend\nline F L\nend\n", 5},
      {"form given twice", head + "entry 1 A\nform F\nend\nform F\nend\n", 5},
      {"text after the keyword", head + "entry 1 A\ntext more\nend\n", 3},
      {"overlong line", head + "entry 1 A\ntext\n" + std::string(kCatalogLineLimit + 1, 'x') + "\nend\n", 4},
      {"NUL byte", head + std::string("entry 1 A\0B\n", 12), 2},
      {"variant without a name", head + "entry 1286 A\nvariant\nend\n", 3},
      {"variant given twice", head + "entry 1286 A\nvariant V\nend\nvariant V\nend\n", 5},
      {"unclosed variant", head + "entry 1286 A\nvariant V\nx\n", 4},
  };
  for (const Case& c : cases) {
    // Starts with one entry, to show that a refused file neither clears the caller's vector nor
    // adds to it.
    std::vector<CatalogEntry> entries(1);  // kept as it was
    // No case expects 99, so a reader that left the line unset would fail, also for the empty file
    // that expects 0.
    size_t line = 99;
    EXPECT_EQ(Read(c.text, &entries, &line), kStatusCatalogInvalid) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(entries.size(), 1u) << c.what;
  }
}

TEST(CatalogFile, ATopicsVariantsKeepTheirOrderAndTexts) {
  std::vector<CatalogEntry> entries;
  ASSERT_EQ(Read("TAXDESK CATALOG 1\n"
                 "entry 1286 Depreciation methods\n"
                 "variant Straight line\n<b>Straight</b>\nend\n"
                 "variant Declining balance\nDeclining\nsecond\nend\n"
                 "variant Empty\nend\n",
                 &entries),
            kStatusOk);
  ASSERT_EQ(entries.size(), 1u);
  const auto& v = entries[0].variants;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].name, "Straight line");
  EXPECT_EQ(v[0].text, "<b>Straight</b>");
  EXPECT_EQ(v[1].name, "Declining balance");
  EXPECT_EQ(v[1].text, "Declining\nsecond");
  // A variant with an empty block is kept, as the third of the list.
  EXPECT_EQ(v[2].text, "");
  // Variant blocks go to the variants alone and leave the entry's own text empty.
  EXPECT_TRUE(entries[0].text.empty());

  std::string many = "TAXDESK CATALOG 1\nentry 1286 A\n";
  // `<=` makes 33 variants with different names, one more than the limit, so the refusal comes
  // from the count and not from a duplicate.
  for (size_t i = 0; i <= kCatalogVariantLimit; ++i) many += "variant V" + std::to_string(i) + "\nend\n";
  size_t line = 0;
  EXPECT_EQ(Read(many, &entries, &line), kStatusCatalogInvalid);
  EXPECT_EQ(line, 3 + 2 * kCatalogVariantLimit);
}

TEST(CatalogFile, RefusesOversizedFilesAndBlocks) {
  std::string big = "TAXDESK CATALOG 1\nentry 1 A\ntext\n";
  // Rows of 1000 bytes stay below the line limit of 1024, so it is the size of the block that
  // refuses the file. After 65 rows it holds 65064 bytes, and the next row would pass 65536.
  std::string row(1000, 'x');
  while (big.size() <= kCatalogTextLimit + 100) big += row + "\n";
  big += "end\n";
  std::vector<CatalogEntry> entries;
  EXPECT_EQ(Read(big, &entries), kStatusCatalogInvalid);

  std::string many = "TAXDESK CATALOG 1\n";
  // Makes 257 entries; the last one refuses the file, and the 256 good ones before it are not
  // handed over.
  for (size_t i = 0; i <= kCatalogEntryLimit; ++i) many += "entry 1 E" + std::to_string(i) + "\n";
  EXPECT_EQ(Read(many, &entries), kStatusCatalogInvalid);
  EXPECT_TRUE(entries.empty());

  std::string huge(kCatalogFileLimit + 1, '#');
  EXPECT_EQ(ReadCatalogFile(huge.data(), huge.size(), &entries), kStatusCatalogInvalid);
  // A null pointer is accepted only together with size 0; here it is refused before a byte is
  // read.
  EXPECT_EQ(ReadCatalogFile(nullptr, 5, &entries), kStatusCatalogInvalid);
}

TEST(CatalogFile, PlainNamesDropMnemonics) {
  // A single '&' is dropped wherever it stands, even at the end, while a double one leaves one
  // '&'.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"&Help", "Help"}, {"Line &instructions", "Line instructions"}, {"A && B", "A & B"},
               {"Trailing&", "Trailing"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(CatalogPlainName(c.in), c.out) << c.in;
}

TEST(CatalogSet, FindsEntriesByContainedNameWhereverTheAmpersandStands) {
  CatalogSet set;
  // The second and third entries both hold "Line instructions" once the ampersand is gone, so a
  // search for it shows that list order decides.
  const std::string text =
      "TAXDESK CATALOG 1\nentry 1283 &Help for this line\nentry 1284 Line &instructions\n"
      "entry 1283 Line instructions (old)\nentry 1286 &Calculations\n";
  ASSERT_EQ(set.AddFile(text.data(), text.size()), kStatusOk);
  // A part of a name is enough, as in "&Calc". In a list, names that find nothing are passed over
  // and blanks around a name are ignored; "|" is two empty names, and neither finds an entry.
  struct Case {
    const char* names;
    const char* found;  // null: none
  } cases[] = {
      {"&Help for this line", "&Help for this line"},
      {"Help", "&Help for this line"},
      {"Line &instructions", "Line &instructions"},  // the first in list order
      {"instructions (old)", "Line instructions (old)"},
      {"&Calc", "&Calculations"},
      {"Nothing|&Calculations", "&Calculations"},  // only the second exists
      {" Nothing ; Help ", "&Help for this line"},
      {"Nothing,None", nullptr},
      {"", nullptr},
      {"|", nullptr},
  };
  for (const Case& c : cases) {
    const CatalogEntry* e = set.FindListed(c.names);
    if (c.found == nullptr) {
      EXPECT_EQ(e, nullptr) << c.names;
    } else {
      // Stops the test here on null, since the next line reads through the pointer.
      ASSERT_NE(e, nullptr) << c.names;
      EXPECT_EQ(e->name, c.found) << c.names;
    }
  }
}

TEST(CatalogSet, LeavesOutAFileThatDoesNotReadAndKeepsTheOthers) {
  CatalogSet set;
  const std::string good = "TAXDESK CATALOG 1\nentry 1286 Index\n";
  // The entry itself is well formed, but its text block is never closed, so "Broken" must not
  // appear in the set.
  const std::string bad = "TAXDESK CATALOG 1\nentry 1286 Broken\ntext\n";
  EXPECT_EQ(set.AddFile(bad.data(), bad.size()), kStatusCatalogInvalid);
  EXPECT_EQ(set.AddFile(good.data(), good.size()), kStatusOk);
  ASSERT_EQ(set.Entries().size(), 1u);
  EXPECT_EQ(set.FindEntryByName("Broken"), nullptr);

  // AddFile only returns its status; LoadFiles also stores it for LastFault. The path that can't
  // be opened is not counted and leaves its fault, while the other file still loads.
  CatalogSet files;
  EXPECT_EQ(files.LoadFiles({TD_SOURCE_ROOT "/data/catalog/F1120.cat", TD_SOURCE_ROOT "/data/catalog/none.cat"}), 1);
  EXPECT_EQ(files.LastFault(), kStatusCatalogInvalid);
}

TEST(CatalogSet, TheMenuListsUpToSixTopicsWithoutTheIndex) {
  // Builds a catalog with one entry that is not a topic, then the index, whose kind the case
  // chooses, then the numbered topics.
  auto make = [](int topics, bool indexIsTopic) {
    std::string text = "TAXDESK CATALOG 1\nentry 1283 Lines\n";
    text += std::string("entry ") + (indexIsTopic ? "1286" : "1283") + " &Calculations\n";
    for (int i = 1; i <= topics; ++i) text += "entry 1286 Topic " + std::to_string(i) + "\n";
    return text;
  };
  // With the index as a topic, 5 topics make six entries of kind 1286 and the menu shows five,
  // while 8 are cut to six. An index of another kind is left out by its kind already, so 6 topics
  // fill the menu exactly.
  struct Case {
    int topics;
    bool indexIsTopic;
    size_t shown;
  } cases[] = {{8, true, 6}, {8, false, 6}, {5, true, 5}, {0, true, 0}, {6, false, 6}};
  for (const Case& c : cases) {
    CatalogSet set;
    const std::string text = make(c.topics, c.indexIsTopic);
    ASSERT_EQ(set.AddFile(text.data(), text.size()), kStatusOk);
    const std::vector<const CatalogEntry*> menu = set.MenuTopics("&Calculations");
    ASSERT_EQ(menu.size(), c.shown) << c.topics;
    // Numbering from 1 without gaps shows that file order is kept and the index took no place.
    for (size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(menu[i]->name, "Topic " + std::to_string(i + 1));
  }
}

// The authored catalog names the entries the element list's pages list and
// explains the lines its fields lead to.
TEST(CatalogSet, TheFormLibraryCatalogHoldsThePagesEntries) {
  CatalogSet set;
  // The rest reads entries of this file through pointers, so the test stops if it does not load.
  ASSERT_EQ(set.LoadFiles({TD_SOURCE_ROOT "/data/catalog/F1120.cat"}), 1);
  struct Case {
    const char* listed;
    uint16_t kind;
  } cases[] = {{"&Help for this line", kCatalogLineEntry},
               {"Line &instructions", kCatalogFormEntry},
               {"&Notes", kCatalogLineEntry},
               {"&Calculations", kCatalogTopicEntry}};
  for (const Case& c : cases) {
    const CatalogEntry* e = set.FindListed(c.listed);
    ASSERT_NE(e, nullptr) << c.listed;
    EXPECT_EQ(e->kind, c.kind) << c.listed;
  }
  // Not checked for null, because the loop above has already found this entry; the ampersand makes
  // no difference to the search.
  const CatalogEntry* help = set.FindListed("Help for this line");
  for (const char* field : {"L1A", "L1B", "L2", "L20", "L28"}) EXPECT_NE(help->FindLine("F1120", field), nullptr) << field;
  // Found by a part of its name, "Line &instructions".
  EXPECT_NE(set.FindListed("instructions")->FindForm("F1120"), nullptr);
  EXPECT_FALSE(set.FindListed("Calculations")->text.empty());

  // The topics, in file order, one of them with variants, each with a text.
  std::vector<std::string> names;
  for (const CatalogEntry* e : set.Topics()) {
    names.push_back(CatalogPlainName(e->name));
    // A topic may leave its own text empty if it has variants to choose from, and then each
    // variant needs a text.
    EXPECT_TRUE(!e->text.empty() || !e->variants.empty()) << e->name;
    for (const auto& v : e->variants) EXPECT_FALSE(v.text.empty()) << e->name << " " << v.name;
  }
  // Compares the whole list, so adding, renaming or moving a topic in the catalog file means
  // changing this list too. The index is part of it, as Topics leaves nothing of its kind out.
  EXPECT_EQ(names, (std::vector<std::string>{"Calculations", "Capital gains and losses", "Carryovers",
                                             "Charitable contributions", "Depreciation methods"}));
  EXPECT_EQ(set.FindListed("Depreciation methods")->variants.size(), 2u);
}

}  // namespace
