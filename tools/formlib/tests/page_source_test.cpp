// The .page compiler: golden bytes, the dump round trip, worksheets and errors.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "render/PageLayout.h"
#include "fields/value/PlacementRecords.h"
#include "render/PageRecords.h"
#include "tools/formlib/PageSource.h"

namespace {

using Items = std::map<uint16_t, std::vector<uint8_t>>;

std::string Data(const std::string& name) { return std::string(TD_FORMLIB_DATA) + "/" + name; }

// Parses the `page` fixture anew for each test and gives access to its two forms: P1, the subject
// of most tests, and P2, which has no page source. Tests get compiled items either from Built,
// which runs the whole library build, or directly from CompilePageSource with inline text. Decode
// then turns the items into a PageLayout whose coordinates are tenths of the source's units, so
// `at 30,9` reads back as 300, 90.
class PageSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so P1 and P2 can index the forms
    // without a check.
    ASSERT_TRUE(ParseLibraryFolder(Data("page"), &lib_, &error)) << error;
    ASSERT_EQ(lib_.forms.size(), 2u);
  }
  const FormSource& P1() const { return lib_.forms[0]; }
  const FormSource& P2() const { return lib_.forms[1]; }
  // The items BuildLibrary wrote for a form.
  Items Built(const FormSource& form) {
    ResourceSource out;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // build the map may be empty.
    EXPECT_TRUE(BuildLibrary(lib_, {lib_}, &out, &error)) << error;
    Items items;
    // The type range keeps this form's page items and leaves out 9130, so that the map can be
    // compared whole with what CompilePageSource yields for the same form.
    for (const SourceItem& item : out.items)
      if (item.subId == form.subId && item.type >= 9106 && item.type != 9130 && item.type <= 9141)
        items[item.type] = item.data;
    return items;
  }
  // Hands the compiled items to the decoder without copying: `in` points into the vectors of
  // `items`, which must stay alive and unchanged during the call. A type missing from the map
  // leaves its pointer and size as PageLayoutItems sets them up.
  static StatusCode Decode(const Items& items, const FormSource& form, PageLayout* layout) {
    PageLayoutItems in;
    auto at = [&](uint16_t type, const uint8_t** p, uint32_t* n) {
      auto f = items.find(type);
      if (f != items.end()) {
        *p = f->second.data();
        *n = static_cast<uint32_t>(f->second.size());
      }
    };
    at(pagerec::kTypeCells, &in.cells, &in.cellsSize);
    at(pagerec::kTypeTables, &in.tables, &in.tablesSize);
    at(pagerec::kTypeOps, &in.ops, &in.opsSize);
    at(pagerec::kTypeTexts, &in.texts, &in.textsSize);
    // The decoder also needs the number of fields and repeat groups, which the page items are not
    // asked for here.
    return layout->Decode(in, static_cast<uint16_t>(form.Fields().size()),
                          static_cast<uint16_t>(form.groups.size()));
  }
  LibrarySource lib_;
};

TEST_F(PageSourceTest, GrossReceiptsCellGoldenBytes) {
  Items items = Built(P1());
  const std::vector<uint8_t>& cells = items[pagerec::kTypeCells];
  // A 2-byte count, then 12 bytes for each of the 12 placed cells.
  ASSERT_EQ(cells.size(), 2u + 12 * 12);
  EXPECT_EQ(pagerec::Get16(cells.data()), 12);
  std::vector<uint8_t> gross(cells.begin() + 2, cells.begin() + 14);
  // The first eight bytes are little-endian words: 0x023F = 575, 0x00BE = 190, 0x007D = 125 and
  // 0x000A = 10. That is x 57.5, y 19, w 12.5 and h 1 in source units.
  EXPECT_EQ(gross, (std::vector<uint8_t>{0x3F, 0x02, 0xBE, 0x00, 0x7D, 0x00, 0x0A, 0x00, 0, 0, 0, 4}));
  PageLayout layout;
  ASSERT_EQ(Decode(items, P1(), &layout), 0);
  // Letter is 85 by 66 units, stored in tenths.
  EXPECT_EQ(layout.SheetWidth(), 850);
  EXPECT_EQ(layout.SheetHeight(), 660);
  EXPECT_EQ(layout.DefaultFont(), 20);
  // The balance on line 1c is in the amount column, one line lower.
  const CellLayout* bal = layout.Cell(3);
  ASSERT_NE(bal, nullptr);
  EXPECT_EQ(bal->x, 730);
  EXPECT_EQ(bal->y, 210);
  EXPECT_EQ(layout.Cell(6), nullptr) << "the option group's head has no cell";
  const CellLayout* ein = layout.Cell(8);
  ASSERT_NE(ein, nullptr);
  EXPECT_EQ(ein->h, 12);
  // The table: header row of 1 line, 4 visible rows of pitch 10; row 1 in the cells.
  const TableLayout* t = layout.Table(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows, 4);
  EXPECT_EQ(t->Pitch(), 10);
  EXPECT_EQ(t->y, 510);
  EXPECT_EQ(t->overflow, pagerec::kOverflowStatement);
  EXPECT_EQ(layout.Cell(10)->x, 580);
  EXPECT_EQ(layout.Cell(10)->mode, pagerec::kAlignRight);
  // Texts keep their op order; a long text runs over two records.
  bool found = false;
  // The text is looked up through its op because the leaders flag sits on the op, not on the text.
  for (const PageOp& op : layout.Ops())
    if (op.op == pagerec::kOpText && layout.TextOf(op)->text == "Gross receipts or sales") {
      found = true;
      EXPECT_TRUE(op.flags & pagerec::kTextLeaders);
    }
  EXPECT_TRUE(found);
  // Decoding joins the records of a long text again, so the length past 128 shows that nothing was
  // cut off at the record's end.
  EXPECT_GT(layout.Texts().back().text.size(), 128u);
  EXPECT_EQ(layout.Texts().back().text.substr(0, 6), "A text");
}

TEST_F(PageSourceTest, DumpCompilesBackToTheSameBytes) {
  // P2 is included so that a generated worksheet goes through the same round trip as a written
  // layout.
  for (const FormSource* form : {&P1(), &P2()}) {
    Items items = Built(*form);
    std::string dumped, error;
    ASSERT_TRUE(DumpPageLayout(*form, items, &dumped, &error)) << error;
    Items again;
    ASSERT_TRUE(CompilePageSource(*form, "dump.page", dumped, &again, &error)) << error << "\n" << dumped;
    // The compiled items are the yardstick, not the source text: a dump may word a layout
    // differently, for instance `sheet 85,66` for `sheet letter`, as long as it compiles to the
    // same bytes.
    EXPECT_EQ(again, items) << form->name;
    std::string twice;
    ASSERT_TRUE(DumpPageLayout(*form, again, &twice, &error));
    // Dumping the recompiled items must give the same text again, so the dump's wording is stable.
    EXPECT_EQ(twice, dumped);
  }
}

TEST_F(PageSourceTest, FormWithoutPageGetsAWorksheet) {
  Items items = Built(P2());
  PageLayout layout;
  ASSERT_EQ(Decode(items, P2(), &layout), 0);
  ASSERT_GE(layout.Texts().size(), 2u);
  EXPECT_EQ(layout.Texts()[0].text, "Worksheet fixture");
  // The dash is the single byte 0x97, not a UTF-8 sequence. The space after it ends the hex
  // escape; a following hex digit would be taken into it.
  EXPECT_EQ(layout.Texts()[1].text, "Worksheet \x97 not an IRS form image");
  EXPECT_EQ(layout.Texts()[1].font, 51);
  EXPECT_NE(layout.Cell(1), nullptr);
  EXPECT_EQ(layout.Cell(2), nullptr) << "option group head";
  ASSERT_NE(layout.Cell(3), nullptr);
  EXPECT_EQ(layout.Cell(3)->w, 10) << "an option is a check box";
  const TableLayout* t = layout.Table(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rows, 10);
  EXPECT_EQ(t->overflow, pagerec::kOverflowStatement) << "12 rows, 10 shown";
  // The cell of a table field lies in the first visible row, that is from the table's y up to, but
  // not including, one pitch further down.
  EXPECT_TRUE(layout.Cell(5)->y >= t->y && layout.Cell(5)->y < t->y + t->Pitch());
}

TEST_F(PageSourceTest, ErrorsNameTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"page P1 sheet letter\ncell NOPE at 1,1 w 2", "x.page:2: form P1 has no field NOPE"},
      {"page P1 sheet letter\ncell EIN at 1,1 w 2\n\ncell EIN at 5,5 w 2",
       "x.page:4: field EIN has a cell already (line 2)"},
      {"page P1 sheet letter\ncell EIN at 80,1 w 10", "x.page:2: the cell of EIN lies outside the sheet"},
      {"page P1 sheet letter\ncell OTHAMT at 10,10 w 5", "x.page:2: field OTHAMT of repeat group OTHDED lies outside its table"},
      {"page P1 sheet letter\ntable OTHDED rows 11 at 8,50 pitch 1\n  column OTHDESC w 50\nend",
       "x.page:2: table OTHDED: 11 rows, but the group repeats 10 times"},
      {"page P1 sheet letter\ntable OTHDED rows 4 at 8,50 pitch 1 overflow none\nend",
       "x.page:2: table OTHDED: without a statement every one of its 10 rows must show"},
      {"cell EIN at 1,1 w 2", "x.page:1: a layout starts with its page statement"},
      {"page P1 sheet letter\nframe 1,1 2,2 kind\n", "x.page:2: unknown word 'kind'"},
      {"page P1 sheet letter\ntext 1,1 2,2 \"open", "x.page:2: unterminated text"},
      {"page P1 sheet letter\nline 1,1 5,5", "x.page:2: a line runs right or down from its start"},
      {"page P1 sheet letter\nwobble 1", "x.page:2: unknown statement 'wobble'"},
      {"page P1 sheet letter\ntext 1.25,1 2,2 \"x\"", "x.page:2: expected text X,Y W,H \"text\""},
      {"page P2 sheet letter", "x.page:1: expected page P1 sheet letter|legal|W,H [font F]"},
  };
  for (const Case& c : cases) {
    Items items;
    std::string error;
    EXPECT_FALSE(CompilePageSource(P1(), "x.page", c.text, &items, &error)) << c.text;
    // The whole message is compared, file name and line included, so any change of wording in the
    // compiler has to be made here too.
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// A table printed whole but shown a few rows at a time: the screen rows sit
// in the high bits of the table's flags and survive the dump.
TEST_F(PageSourceTest, ScreenRowsRideInTheTableFlags) {
  // Two ways to write one table: `table` lays out its own columns, while `tablebox` gives the
  // rectangle and leaves the cells to separate statements. Both have ten rows over a height of 15
  // (10 * 1.5), and both must give the same record values below. The header flag comes from the
  // column titles in the first and from the word `header` in the second.
  const char* sources[] = {
      "page P1 sheet letter\ntable OTHDED rows 10 at 8,20 pitch 1.5 frame overflow none screen 4\n"
      "  column OTHDESC w 50 \"Description\" ; column OTHAMT w 15 \"Amount\"\nend",
      "page P1 sheet letter\ntablebox OTHDED at 8,21 w 65 h 15 rows 10 frame header 10 overflow none screen 4\n"
      "cell OTHDESC at 8,21 w 50 h 1.5 ; cell OTHAMT at 58,21 w 15 h 1.5",
  };
  for (const char* text : sources) {
    SCOPED_TRACE(text);
    Items items;
    std::string error;
    ASSERT_TRUE(CompilePageSource(P1(), "x.page", text, &items, &error)) << error;
    const std::vector<uint8_t>& t = items[pagerec::kTypeTables];
    ASSERT_EQ(t.size(), 2u + 12);
    EXPECT_EQ(t[2 + 8], 10) << "every row prints";
    // One byte carries both: the flags in the low bits and the 4 screen rows shifted above them.
    // The decoder has to split them again, which is why `flags` below comes back without the 4.
    EXPECT_EQ(t[2 + 9], pagerec::kTableFrame | pagerec::kTableHeader | (4 << pagerec::kTableScreenShift));
    EXPECT_EQ(pagerec::Get16(&t[2 + 6]), 150) << "the rectangle holds all ten rows";
    PageLayout layout;
    ASSERT_EQ(Decode(items, P1(), &layout), 0);
    const TableLayout* table = layout.Table(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, 10);
    EXPECT_EQ(table->flags, pagerec::kTableFrame | pagerec::kTableHeader) << "the flags without the screen rows";
    // The argument picks the view: true gives the rows shown on screen, false the rows printed.
    EXPECT_EQ(table->ShownRows(true), 4);
    EXPECT_EQ(table->ShownRows(false), 10);
    // 150 tenths over 10 printed rows. The 4 screen rows do not change the pitch.
    EXPECT_EQ(table->Pitch(), 15);
    std::string dumped;
    ASSERT_TRUE(DumpPageLayout(P1(), items, &dumped, &error)) << error;
    // The newline in the searched text shows that `screen` closes the table statement in the dump.
    EXPECT_NE(dumped.find(" overflow none screen 4\n"), std::string::npos) << dumped;
    Items again;
    ASSERT_TRUE(CompilePageSource(P1(), "dump.page", dumped, &again, &error)) << error;
    EXPECT_EQ(again, items);
  }
  // Without `screen` the byte keeps only its flags, and the view shows every row.
  Items items;
  std::string error;
  ASSERT_TRUE(CompilePageSource(P1(), "x.page",
                                "page P1 sheet letter\ntable OTHDED rows 10 at 8,20 pitch 1 frame\n"
                                "  column OTHDESC w 50\nend",
                                &items, &error))
      << error;
  // A column without a title sets no header flag, so the frame flag stands alone.
  EXPECT_EQ(items[pagerec::kTypeTables][2 + 9], pagerec::kTableFrame);
  PageLayout layout;
  ASSERT_EQ(Decode(items, P1(), &layout), 0);
  EXPECT_EQ(layout.Table(0)->ShownRows(true), 10);
}

TEST_F(PageSourceTest, ScreenRowsErrors) {
  // Two kinds of refusal. A count of 5 is well formed and fails against the table's 4 rows. A
  // count of 0, a missing count and 64 are not accepted as a screen count at all, so the word
  // `screen` itself is reported as unknown.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"page P1 sheet letter\ntable OTHDED rows 4 at 8,50 pitch 1 screen 5\n  column OTHDESC w 50\nend",
       "x.page:2: table OTHDED: 5 rows on screen, but it has 4"},
      {"page P1 sheet letter\ntable OTHDED rows 4 at 8,50 pitch 1 screen 0\n  column OTHDESC w 50\nend",
       "x.page:2: unknown word 'screen'"},
      {"page P1 sheet letter\ntable OTHDED rows 4 at 8,50 pitch 1 screen\n  column OTHDESC w 50\nend",
       "x.page:2: unknown word 'screen'"},
      {"page P1 sheet letter\ntablebox OTHDED at 8,51 w 65 h 4 rows 4 screen 64", "x.page:2: unknown word 'screen'"},
  };
  for (const Case& c : cases) {
    Items items;
    std::string error;
    EXPECT_FALSE(CompilePageSource(P1(), "x.page", c.text, &items, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
  // A compiled table whose screen rows exceed its rows does not decode.
  Items items;
  std::string error;
  ASSERT_TRUE(CompilePageSource(P1(), "x.page",
                                "page P1 sheet letter\ntable OTHDED rows 4 at 8,50 pitch 1 screen 4\n"
                                "  column OTHDESC w 50\nend",
                                &items, &error))
      << error;
  PageLayout layout;
  // Decodes once before the byte is changed, so the failure afterwards can come from that byte
  // alone. Here 4 screen rows of 4 are still allowed.
  ASSERT_EQ(Decode(items, P1(), &layout), 0);
  // The compiler refuses 5 rows on screen out of 4, so the byte is set by hand to show that the
  // decoder makes the same check on its own.
  items[pagerec::kTypeTables][2 + 9] = static_cast<uint8_t>(5 << pagerec::kTableScreenShift);
  EXPECT_EQ(Decode(items, P1(), &layout), kStatusBadLayout);
}

// Display and button placements and the tab order: one 9107 record per
// placed or ranked field, the button's frame and caption drawn as page art,
// and the dump writing them back as `place` statements.
TEST_F(PageSourceTest, PlacementsAndTabOrder) {
  // BAL1C has a cell but no placement and no tab rank, so it gets no record: two placed fields and
  // two ranked ones make four.
  const char* text =
      "page P1 sheet letter\n"
      "cell GROSSREC at 60,5 w 12\ncell BAL1C at 60,6 w 12\ncell EIN at 60,7 w 12\n"
      "show NAMESHOW from main1.Name at 5,2 w 40\n"
      "text 5,9 20,1 \"Line 26\"\n"
      "button DETAIL \"Statement\" for BAL1C at 30,9 w 8 h 1\n"
      "tab EIN GROSSREC\n";
  Items items;
  std::string error;
  ASSERT_TRUE(CompilePageSource(P1(), "p.page", text, &items, &error)) << error;
  ASSERT_EQ(items.count(placerec::kTypePlacements), 1u);
  const std::vector<uint8_t>& d = items[placerec::kTypePlacements];
  ASSERT_EQ(d.size(), 2u + 4 * placerec::kPlacementSize);
  struct Want {
    uint16_t field;
    uint8_t kind;
    uint16_t tab;
    const char* form;
    const char* source;
    uint16_t caption;
  } want[] = {
      {11, placerec::kKindDisplay, 0, "MAIN1   ", "NAME    ", placerec::kNoCaption},
      {12, placerec::kKindButton, 0, "        ", "BAL1C   ", 1},  // the second text op
      {8, placerec::kKindByCode, 1, "        ", "        ", placerec::kNoCaption},
      {1, placerec::kKindByCode, 2, "        ", "        ", placerec::kNoCaption},
  };
  EXPECT_EQ(d[0] | (d[1] << 8), 4);
  for (size_t i = 0; i < 4; ++i) {
    // The offsets read here are 0 for the field, 2 for the kind, 4 for the tab rank, 6 and 14 for
    // the two names and 22 for the caption; the words have the low byte first.
    const uint8_t* r = d.data() + 2 + i * placerec::kPlacementSize;
    EXPECT_EQ(r[0] | (r[1] << 8), want[i].field) << i;
    EXPECT_EQ(r[2], want[i].kind) << i;
    EXPECT_EQ(r[4] | (r[5] << 8), want[i].tab) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 6), 8), want[i].form) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 14), 8), want[i].source) << i;
    EXPECT_EQ(r[22] | (r[23] << 8), want[i].caption) << i;
  }
  PageLayout layout;
  ASSERT_EQ(Decode(items, P1(), &layout), 0);
  // A button also gets an ordinary cell, 8 units wide and centred, beside its placement record.
  ASSERT_NE(layout.Cell(12), nullptr);
  EXPECT_EQ(layout.Cell(12)->w, 80);
  EXPECT_EQ(layout.Cell(12)->mode, pagerec::kAlignCentre);
  ASSERT_EQ(layout.Texts().size(), 2u);
  EXPECT_EQ(layout.Texts()[1].text, "Statement");
  bool framed = false;
  // The comparisons bind tighter than |=, so `framed` turns true once one op is a frame at the
  // button's position and stays true.
  for (const PageOp& op : layout.Ops()) framed |= op.op == pagerec::kOpFrame && op.x == 300 && op.y == 90 && op.w == 80;
  EXPECT_TRUE(framed) << "the button's frame is page art";

  std::string dumped;
  ASSERT_TRUE(DumpPageLayout(P1(), items, &dumped, &error)) << error;
  Items again;
  ASSERT_TRUE(CompilePageSource(P1(), "dump.page", dumped, &again, &error)) << error << "\n" << dumped;
  // The maps are compared whole, so the placement item has to survive the dump as well as the
  // drawing.
  EXPECT_EQ(again, items) << dumped;

  Items plain;
  ASSERT_TRUE(CompilePageSource(P1(), "q.page", "page P1 sheet letter\ncell EIN at 60,7 w 12", &plain, &error));
  EXPECT_EQ(plain.count(placerec::kTypePlacements), 0u) << "no placement item without the statements";
}

TEST_F(PageSourceTest, PlacementErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"show NAMESHOW at 5,2 w 40", "x.page:2: expected show FIELD from FORM.FIELD at X,Y w W h H"},
      {"show NAMESHOW from MAIN at 5,2 w 40",
       "x.page:2: a display source is FORM.FIELD, names of at most 8 letters, digits or _"},
      {"show NAMESHOW from F1120.TOOLONGNAME at 5,2 w 40",
       "x.page:2: a display source is FORM.FIELD, names of at most 8 letters, digits or _"},
      {"show OTHDESC from F1120.NAME at 5,2 w 40",
       "x.page:2: field OTHDESC of a repeat group cannot be shown from another form"},
      {"show NOPE from F1120.NAME at 5,2 w 40", "x.page:2: form P1 has no field NOPE"},
      {"button EIN \"Go\" at 30,9 w 8 h 1", "x.page:2: a button's field has code 23, and EIN has 9"},
      {"button DETAIL Go at 30,9 w 8 h 1", "x.page:2: expected button FIELD \"caption\" [for LINE] at X,Y w W h H"},
      {"button DETAIL \"Go\" for NOPE at 30,9 w 8 h 1", "x.page:2: form P1 has no field NOPE"},
      {"button DETAIL \"Go\" for EIN at 30,9 w 8", "x.page:2: expected button FIELD \"caption\" [for LINE] at X,Y w W h H"},
      {"button DETAIL \"\" at 30,9 w 8 h 1", "x.page:2: a button's caption has 1 to 128 characters"},
      {"button DETAIL \"Go\" at 84,9 w 8 h 1", "x.page:2: the cell of DETAIL lies outside the sheet"},
      {"cell EIN at 1,1 w 5\ntab EIN NOPE", "x.page:3: form P1 has no field NOPE"},
      {"cell EIN at 1,1 w 5\ntab EIN\ntab EIN", "x.page:4: field EIN is in the tab order already"},
      {"tab EIN", "x.page:2: field EIN has no cell on the page"},
      {"tab", "x.page:2: expected tab FIELD..."},
      {"cell EIN at 1,1 w 5\nplace EIN kind display\nplace EIN kind button",
       "x.page:4: field EIN is placed already (line 3)"},
      {"cell EIN at 1,1 w 5\nplace EIN kind bold", "x.page:3: a placement's kind is code, display or button"},
      {"cell EIN at 1,1 w 5\nplace EIN kind code wobble 1", "x.page:3: unknown word 'wobble'"},
  };
  for (const Case& c : cases) {
    Items items;
    std::string error;
    const std::string text = std::string("page P1 sheet letter\n") + c.text;
    EXPECT_FALSE(CompilePageSource(P1(), "x.page", text, &items, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// A form over two printed pages: one sheet two pages tall, Y after a
// pagebreak counted from the second page's top, the dump keeping the count.
TEST_F(PageSourceTest, TwoPageSheetStacksItsPages) {
  // `pages 2` doubles the sheet to 2 * 66 units, and `pagebreak` moves the origin of Y down by one
  // page, so both cells are written at 60,5 yet end up 660 tenths apart.
  const char* text =
      "page P1 sheet letter font 20 pages 2\n"
      "cell EIN at 60,5 w 20 h 1\n"
      "pagebreak\n"
      "text 5,0 40,1 \"Page 2\" font 4\n"
      "cell GROSSREC at 60,5 w 20 h 1\n"
      "table OTHDED rows 10 at 8,20 pitch 1 frame\n"
      "  column OTHDESC w 50 ; column OTHAMT w 15\n"
      "end\n";
  Items items;
  std::string error;
  ASSERT_TRUE(CompilePageSource(P1(), "two.page", text, &items, &error)) << error;
  PageLayout layout;
  ASSERT_EQ(Decode(items, P1(), &layout), 0);
  EXPECT_EQ(layout.SheetHeight(), 1320);
  EXPECT_EQ(layout.PageCount(), 2);
  EXPECT_EQ(layout.PageHeight(), 660);
  EXPECT_EQ(layout.PageTop(1), 660);
  EXPECT_EQ(layout.Cell(8)->y, 50) << "EIN on page 1";
  EXPECT_EQ(layout.Cell(1)->y, 660 + 50) << "gross receipts on page 2";
  ASSERT_NE(layout.Table(0), nullptr);
  EXPECT_EQ(layout.Table(0)->y, 660 + 200);
  // The columns have no titles and so no header row, which puts the first row at the table's own
  // y.
  EXPECT_EQ(layout.Cell(9)->y, 660 + 200) << "the table's first row";
  std::string dumped, twice;
  ASSERT_TRUE(DumpPageLayout(P1(), items, &dumped, &error)) << error;
  // The dump gives the height of one page and the count, not the 132 units of the whole sheet.
  // Writing the total would make each page twice as tall when compiled again.
  EXPECT_EQ(dumped.substr(0, dumped.find('\n')), "page P1 sheet 85,66 font 20 pages 2");
  Items again;
  ASSERT_TRUE(CompilePageSource(P1(), "dump.page", dumped, &again, &error)) << error << "\n" << dumped;
  EXPECT_EQ(again, items);

  // A one-page sheet keeps its old bytes: no count in the sheet op.
  Items one;
  ASSERT_TRUE(CompilePageSource(P1(), "one.page", "page P1 sheet letter pages 1", &one, &error)) << error;
  // Byte 11 of the first op record holds the page count, and a single page is stored as 0. The
  // decoder still reports one page for it.
  EXPECT_EQ(one[pagerec::kTypeOps][2 + 11], 0);
  ASSERT_EQ(Decode(one, P1(), &layout), 0);
  EXPECT_EQ(layout.PageCount(), 1);

  // On pages of 66 units, a frame from 60 with height 10 would reach 70, a cell from 65.5 with
  // height 1 would reach 66.5, and ten rows from 60 would reach 70, so each would be split between
  // two sheets of paper. The cell at 66 after the pagebreak starts at 132, where the sheet ends,
  // and so is reported as outside it. The first case has one page and no second to break to.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"page P1 sheet letter\npagebreak", "x.page:2: pagebreak past the last of the sheet's 1 pages"},
      {"page P1 sheet letter pages 2\nframe 1,60 10,10 kind 1",
       "x.page:2: a drawing crosses the foot of page 1"},
      {"page P1 sheet letter pages 2\ncell EIN at 1,65.5 w 10 h 1",
       "x.page:2: the cell of EIN crosses the foot of page 1"},
      {"page P1 sheet letter pages 2\ntable OTHDED rows 10 at 8,60 pitch 1\n  column OTHDESC w 50\nend",
       "x.page:2: table OTHDED crosses the foot of page 1"},
      {"page P1 sheet letter pages 2\npagebreak\ncell EIN at 1,66 w 10 h 1",
       "x.page:3: the cell of EIN lies outside the sheet"},
      {"page P1 sheet letter pages 0", "x.page:1: expected page P1 sheet letter|legal|W,H [font F] [pages N]"},
      {"page P1 sheet letter pages 49", "x.page:1: a sheet of 49 pages is too tall"},
  };
  for (const Case& c : cases) {
    Items bad;
    EXPECT_FALSE(CompilePageSource(P1(), "x.page", c.text, &bad, &error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }

  // A page count that does not divide the sheet's height is refused whole.
  items[pagerec::kTypeOps][2 + 11] = 7;
  EXPECT_EQ(Decode(items, P1(), &layout), kStatusBadLayout);
}

// Every return library's facsimiles, over as many printed pages as the form
// has: every field that holds a value has its cell, no two cells cover one
// spot, and each layout dumps back to its bytes.
TEST_F(PageSourceTest, LibraryLayoutsCompileAndDecode) {
  // A library folder and the forms in it that must have a drawn layout. Forms of the library not
  // listed here are passed over by the loop, so a new facsimile is tested once its name is added.
  struct Library {
    const char* folder;
    std::set<std::string> facsimiles;
  };
  const Library libraries[] = {
      {"F1120", {"F1120", "SCHC", "SCHJ", "SCHK", "SCHL", "SCHM1", "SCHM2", "F1125A", "F1125E", "F4562", "SCHG", "OTHDED"}},
      {"F1120S", {"F1120S", "SCHB", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHK1", "SCHB1", "F1125A", "F1125E", "F4562", "OTHDED"}},
      {"F1065", {"F1065", "SCHB", "SCHK", "SCHL", "SCHM1", "SCHM2", "K1", "SCHB1", "F1125A", "F4562", "OTHDED"}},
      {"F1040C", {"F1040", "SCH1", "SCH2", "SCHC", "SCHSE", "F8829", "F8995", "F4562"}},
      {"F990", {"F990", "F990P3", "F990P4", "F990P5", "F990P6", "F990P7", "F990P8", "F990P9", "F990P10", "F990P11",
                "SCHA", "SCHA2", "SCHA3", "SCHA4", "SCHA5", "SCHA6", "SCHB", "SCHO"}},
      {"F990PF", {"F990PF", "PF2", "PF3", "PF4", "PF5", "PF6", "PF7", "PF8", "PF9", "PF10", "PF11"}},
      {"F990T", {"F990T", "SCHA"}},
  };
  // The libraries' field maps come from the compiled collections.
  SetFieldMapFolder(TD_FIELD_MAPS);
  for (const Library& l : libraries) {
    SCOPED_TRACE(l.folder);
    LibrarySource lib;
    std::string error;
    ASSERT_TRUE(ParseLibraryFolder(Data(std::string("../../../../data/forms/") + l.folder), &lib, &error)) << error;
    ResourceSource out;
    // Each library is built with itself as the only one to link to, so a link into another library
    // would fail here.
    ASSERT_TRUE(BuildLibrary(lib, {lib}, &out, &error)) << error;
    std::set<std::string> seen;
    for (const FormSource& form : lib.forms) {
      if (!l.facsimiles.count(form.name)) continue;
      seen.insert(form.name);
      Items items;
      // Gathers four item types, fewer than Built does, and the round trip below compares just
      // these.
      for (const SourceItem& item : out.items)
        if (item.subId == form.subId &&
            (item.type == 9106 || item.type == 9131 || item.type == 9140 || item.type == 9141))
          items[item.type] = item.data;
      PageLayout layout;
      ASSERT_EQ(Decode(items, form, &layout), 0) << form.name;
      // A form without a page source would decode well enough as a generated worksheet, so its
      // heading line is what gives it away.
      for (const PageText& t : layout.Texts())
        EXPECT_NE(t.text, "Worksheet \x97 not an IRS form image") << form.name << " has no .page source";
      size_t missing = 0;
      std::string names, overlaps;
      for (size_t i = 0; i < form.Fields().size(); ++i) {
        const uint8_t code = form.Fields()[i]->code;
        const CellLayout* c = layout.Cell(static_cast<uint16_t>(i + 1));
        if (c) {
          // Compares the cell with those of lower-numbered fields, so each pair is tested once.
          // Fields without a cell are skipped.
          for (size_t j = 0; j < i; ++j) {
            const CellLayout* d = layout.Cell(static_cast<uint16_t>(j + 1));
            // The comparisons are strict, so cells that merely touch do not overlap: one at x 0
            // with w 10 and one at x 10 give 10 < 10, which is false.
            if (d && c->x < d->x + d->w && d->x < c->x + c->w && c->y < d->y + d->h && d->y < c->y + c->h)
              overlaps += " " + form.Fields()[j]->name + "/" + form.Fields()[i]->name;
          }
        }
        // An option group's head and a marker have no cell.
        if (c || code == 1 || code == 2 || (form.Fields()[i]->flags & kFieldMarkerFlag)) continue;
        ++missing;
        // Names are collected and checked after the loop, so one run lists every field of the form
        // that lacks a cell.
        names += " " + form.Fields()[i]->name;
      }
      EXPECT_EQ(missing, 0u) << form.name << ":" << names;
      EXPECT_EQ(overlaps, "") << form.name;
      std::string dumped;
      ASSERT_TRUE(DumpPageLayout(form, items, &dumped, &error)) << error;
      Items again;
      ASSERT_TRUE(CompilePageSource(form, "dump.page", dumped, &again, &error)) << error;
      EXPECT_EQ(again, items) << form.name;
    }
    // Needed because unlisted forms are skipped: a listed name that matches no form would
    // otherwise pass without being tested.
    EXPECT_EQ(seen, l.facsimiles) << "every facsimile is in the library";
  }
}

}  // namespace
