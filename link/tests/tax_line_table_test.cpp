// The catalogue reader: entries, flags read by position, sections, renumber
// directives, descriptions, lookups, and the shipped catalogues of data/link.
#include <gtest/gtest.h>

#include <string>

#include "link/TaxLineTable.h"

namespace {

// After the kind letter L, the four flags are read by column: flagY, basis, flagP, flagC. "8
// LNCPC" gives N = 0, C = 1, P = 1, C = 1. A short flag group does not stop the reading: in "7 LY
// Payroll" the space falls on basis and the P of the name on flagP, yet the name stays whole.
TEST(TaxLineTable, EntryLines) {
  struct Case {
    const char* line;
    int count;
    int number, flagY, basis, flagP, flagC;
    const char* name;
  } cases[] = {
      {"0 L Zero", 0, 0, 0, 0, 0, 0, ""},
      {"7 X Other kind", 0, 0, 0, 0, 0, 0, ""},
      {"7 LY Rent", 1, 7, 1, 0, 0, 0, "Rent"},
      {"7 LY Payroll", 1, 7, 1, 0, 1, 0, "Payroll"},  // the name's first letter is the fourth flag
      {"8 LNCPC Cash only", 1, 8, 0, 1, 1, 1, "Cash only"},
      {"9 LNA Accrual", 1, 9, 0, 3, 0, 0, "Accrual"},
      {"10\tl\tlower", 1, 10, 0, 0, 0, 0, "lower"},
      {"11 LNNNN (NONE)", 0, 0, 0, 0, 0, 0, ""},
      {"70000 L Too big", 0, 0, 0, 0, 0, 0, ""},
      {"4096 L Beyond sixteen bits", 0, 0, 0, 0, 0, 0, ""},
      {"12", 0, 0, 0, 0, 0, 0, ""},
      {"; 13 L comment", 0, 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TaxLineTable t = TaxLineTable::FromTexts(c.line, "");
    ASSERT_EQ(t.Count(), static_cast<size_t>(c.count));
    // Refused lines leave an empty table, so there is no entry to look at and the remaining
    // columns of the case are unused.
    if (!c.count) continue;
    const TaxLineEntry* e = t.EntryAt(0);
    EXPECT_EQ(e->number, c.number);
    EXPECT_EQ(e->flagY, c.flagY);
    EXPECT_EQ(e->basisCode, c.basis);
    EXPECT_EQ(e->flagP, c.flagP);
    EXPECT_EQ(e->flagC, c.flagC);
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->description, TaxLineTable::kDefaultDescription);
    EXPECT_EQ(e->enabled, 1);
  }
}

TEST(TaxLineTable, SectionsOfTheAccountingKind) {
  const char* text =
      "1 LNNNN Before any section\n"
      ".FORM 1065\n2 LNNNN Partnership\n"
      ".form  1120 \n3 LNNNN Corporation\n"
      ".FORM 1120S\n4 LNNNN S corporation\n"
      ".Form 1120\n5 LNNNN Again\n";
  TaxLineTable t = TaxLineTable::FromTexts(text, "", "1120");
  ASSERT_EQ(t.Count(), 2u);
  EXPECT_EQ(t.NumberAt(0), 3);
  EXPECT_EQ(t.NumberAt(1), 5);
  // The personal-finance kind ignores section directives.
  TaxLineTable pf = TaxLineTable::FromTexts(text, "");
  EXPECT_EQ(pf.Count(), 5u);
}

// Kind S starts a section, and later lines belong to it until the next header. The loaded
// positions run from 0: Loose 0, Income 1, Sales 2, Fees 3, Costs 4, Rent 5. Fees therefore has
// sectionPosition 2, and Rent has 5, which is its own position. An entry ahead of any header keeps
// 0 for both section fields.
TEST(TaxLineTable, HeadersAndPositions) {
  TaxLineTable t = TaxLineTable::FromTexts(
      "1 LNNNN Loose\n10 SNNNN Income\n11 LNNNN Sales\n12 LNNNN Fees\n20 SNNNN Costs\n"
      "21 LNNNN Rent\n",
      "");
  ASSERT_EQ(t.Count(), 6u);
  const TaxLineEntry* loose = t.Find(1);
  EXPECT_EQ(loose->sectionNumber, 0);
  EXPECT_EQ(loose->sectionPosition, 0);
  const TaxLineEntry* income = t.Find(10);
  EXPECT_EQ(income->sectionNumber, 10);
  EXPECT_EQ(income->sectionPosition, 0);
  EXPECT_EQ(income->hidden, 0);
  EXPECT_EQ(income->closed, 1);
  const TaxLineEntry* fees = t.Find(12);
  EXPECT_EQ(fees->sectionNumber, 10);
  EXPECT_EQ(fees->sectionPosition, 2);  // the first entry after its header
  EXPECT_EQ(fees->hidden, 1);
  EXPECT_EQ(t.Find(21)->sectionPosition, 5);

  // The lookups write into the caller's string. Number 0 leaves it untouched, whereas an unknown
  // number such as 99 replaces it with a fallback label.
  std::string text = "unchanged";
  t.SectionName(12, text);
  EXPECT_EQ(text, "Income");
  t.SectionName(20, text);
  EXPECT_EQ(text, "Costs");
  text = "keep";
  t.SectionName(0, text);
  EXPECT_EQ(text, "keep");
  t.SectionName(99, text);
  EXPECT_EQ(text, TaxLineTable::kPersonalLabel);
  t.LineTitle(99, text);
  EXPECT_EQ(text, "CATEGORY");
  t.LineTitle(21, text);
  EXPECT_EQ(text, "Rent");

  // A line's number is enough to select its section: 11 shows the lines under Income and hides
  // those under Costs.
  t.SelectSection(11);
  EXPECT_EQ(t.Find(12)->hidden, 0);
  EXPECT_EQ(t.Find(21)->hidden, 1);
  EXPECT_EQ(t.Find(21)->closed, 1);

  // A fresh table is needed because SelectSection has changed the hidden flags of the first one.
  TaxLineTable u = TaxLineTable::FromTexts(
      "10 SNNNN Income\n11 LNNNN Sales\n12 LNNNN Fees\n20 SNNNN Costs\n21 LNNNN Rent\n", "");
  // ToggleSection takes a position, not a line number. Position 2 is Fees, and flipping starts at
  // position 1, so Sales and Fees appear while the Income header stays as it was. Position 3 is
  // the Costs header itself, so the header flips to hidden and Rent to shown. A position past the
  // five entries returns 0.
  EXPECT_EQ(u.ToggleSection(2), 1);  // a line: from the first entry after its header
  EXPECT_EQ(u.Find(10)->hidden, 0);
  EXPECT_EQ(u.Find(11)->hidden, 0);
  EXPECT_EQ(u.Find(12)->hidden, 0);
  EXPECT_EQ(u.Find(21)->hidden, 1);
  EXPECT_EQ(u.ToggleSection(3), 1);  // a header: itself and its lines
  EXPECT_EQ(u.Find(20)->hidden, 1);
  EXPECT_EQ(u.Find(21)->hidden, 0);
  EXPECT_EQ(u.ToggleSection(9), 0);
}

// A renumber directive reads new=old and works on lines already loaded: 50=30 comes too early and
// has no effect, 60=40 makes 40 report 60, and "70 40" without the equals sign is ignored. A
// description needs a dot directly followed by the number of a loaded line.
TEST(TaxLineTable, LookupsRenumberingAndDescriptions) {
  TaxLineTable t = TaxLineTable::FromTexts(
      ".REN 50=30\n"  // line 30 is not loaded yet
      "30 LNNNN First\n30 LNNNN Second\n40 LNNNN Unassigned\n"
      ".REN 60=40\n.REN 70 40\n4094 LNNNN Top\n",
      ".30 Described once\n.31 No such line\n. No digits\n30 not a description\n"
      ".40   Trimmed   \n");
  // Of two lines with the same number, the first one is found.
  EXPECT_EQ(t.Find(30)->name, "First");
  EXPECT_EQ(t.RenumberedLine(30), 30);
  EXPECT_EQ(t.RenumberedLine(40), 60);
  EXPECT_EQ(t.RenumberedLine(99), 99);
  // The special line is reported by its own number, 40, not by the 60 it was renumbered to.
  EXPECT_EQ(t.SpecialLine(), 40);
  EXPECT_EQ(t.Find(30)->description, "Described once");
  EXPECT_EQ(t.Find(40)->description, "Trimmed");
  EXPECT_EQ(t.NextNumberAbove(0), 30);
  EXPECT_EQ(t.NextNumberAbove(30), 40);
  EXPECT_EQ(t.NextNumberAbove(40), 4094);
  // 4095 is the answer when no higher line exists, which is why the shipped catalogues are checked
  // to stay below it.
  EXPECT_EQ(t.NextNumberAbove(4094), 4095);
  // Number 0 and an unknown number leave the string alone, so a caller can preset a default.
  std::string name = "kept";
  t.LineName(0, name);
  t.LineName(31, name);
  EXPECT_EQ(name, "kept");
  t.LineName(40, name);
  EXPECT_EQ(name, "Unassigned");
  EXPECT_EQ(t.HasPosition(5), 0);
  EXPECT_EQ(t.HasPosition(4), 1);
}

TEST(TaxLineTable, LineSplitting) {
  std::string longLine(300, 'x');
  // The length is passed explicitly: 300 letters plus 8 characters for the line ends and "end". A
  // line is cut at 256 characters, giving 256 + 44, and empty lines are dropped. The source string
  // is a temporary that is gone after this statement, so the pieces must not point into it.
  auto lines = TaxLineTable::SplitLines((longLine + "\r\n\r\n\nend").data(), 300 + 8);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 256u);
  EXPECT_EQ(lines[1].size(), 44u);
  EXPECT_EQ(lines[2], "end");
}

// A failed load still yields a table that can be asked for its count; the failure is reported
// through the status.
TEST(TaxLineTable, MissingFiles) {
  StatusCode status = 0;
  TaxLineTable t(&status, std::string(TD_TEST_OUT) + "/no-such-lines",
                 std::string(TD_TEST_OUT) + "/no-such-descriptions");
  EXPECT_NE(status, 0);
  EXPECT_EQ(t.Count(), 0u);
}

// The shipped catalogues: each return type's section loads, every line is
// below 4095, and the 1120 section holds the F1120 library's table 4410 keys.
TEST(TaxLineTable, ShippedCatalogues) {
  std::string dir = std::string(TD_LINK_DATA) + "/";
  const char* codes[] = {"1040", "1065", "1120", "1120S", "990", "990PF", "990T"};
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    StatusCode status = 0;
    TaxLineTable t(&status, dir + "ACLINES.TXT", dir + "ACDESC.TXT", code);
    ASSERT_EQ(status, 0);
    EXPECT_GT(t.Count(), 5u);
    EXPECT_NE(t.SpecialLine(), 0);
    for (size_t i = 0; i < t.Count(); ++i) {
      EXPECT_LT(t.NumberAt(i), 4095);
      // Section headers are exempt from having a description of their own.
      if (!t.IsHeaderAt(i)) { EXPECT_NE(t.EntryAt(i)->description, TaxLineTable::kDefaultDescription); }
      EXPECT_EQ(t.EntryAt(i)->basisCode, 0);
      EXPECT_EQ(t.EntryAt(i)->flagY, 0);
    }
  }
  StatusCode status = 0;
  TaxLineTable f1120(&status, dir + "ACLINES.TXT", dir + "ACDESC.TXT", "1120");
  for (int key : {1001, 1002, 1010, 1040, 1060, 1100, 1120, 1130, 1160, 1170, 1180, 1220, 1260}) {
    EXPECT_NE(f1120.Find(static_cast<uint16_t>(key)), nullptr) << key;
  }
  TaxLineTable pf(&status, dir + "PFLINES.TXT", dir + "PFDESC.TXT");
  ASSERT_EQ(status, 0);
  EXPECT_NE(pf.Find(1001), nullptr);
  EXPECT_NE(pf.Find(2030), nullptr);
  // The lines whose rows carry dates, and the flags by position.
  for (int key : {321, 323, 521, 522, 810}) EXPECT_NE(pf.Find(static_cast<uint16_t>(key)), nullptr) << key;
  ASSERT_NE(pf.Find(2300), nullptr);
  // The same column rules as in EntryLines, here on real data: basis 3 comes from the letter A, 1
  // from C, and 0 from neither.
  EXPECT_EQ(pf.Find(2300)->flagY, 1) << "the rental section needs a class";
  EXPECT_EQ(pf.Find(2302)->basisCode, 3) << "accrual only";
  EXPECT_EQ(pf.Find(2303)->basisCode, 1) << "cash only";
  EXPECT_EQ(pf.Find(2301)->basisCode, 0);
}

}  // namespace
