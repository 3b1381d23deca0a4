// The transaction list over a return of the compiled Form 1120 library:
// totals written into the lines the library's table names, statement rows
// for other deductions, a re-import replacing, typed-over values kept,
// removal, the review of what could not be placed; the amount texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/ImportedRows.h"
#include "link/CategoryTotals.h"
#include "link/TaxLineTable.h"
#include "link/TransactionList.h"
#include "link/tests/ReturnFixture.h"

namespace {

// Each text must survive the trip both ways. The value -5 matters because its whole part is zero:
// dividing by 100 gives 0 and loses the minus, so the sign has to be written separately to get
// "-0.05".
TEST(TransactionListText, AmountTexts) {
  struct Case {
    int64_t cents;
    const char* text;
  } cases[] = {{-5, "-0.05"}, {-1234, "-12.34"}, {7, "0.07"}, {1200, "12.00"}, {0, "0.00"},
               {-100, "-1.00"}, {123456789, "1234567.89"}};
  for (const Case& c : cases) {
    StatusCode st = 1;
    EXPECT_EQ(TransactionList::FormatAmount(&st, c.cents), c.text);
    EXPECT_EQ(st, kStatusOk);
    EXPECT_EQ(TransactionList::ParseAmount(c.text), c.cents) << c.text;
  }
  // Forms that FormatAmount does not write but ParseAmount accepts: no decimals, a bare point, one
  // decimal meaning tenths (12.5 is 1250 cents), and thousands commas.
  EXPECT_EQ(TransactionList::ParseAmount("12"), 1200);
  EXPECT_EQ(TransactionList::ParseAmount("12."), 1200);
  EXPECT_EQ(TransactionList::ParseAmount("12.5"), 1250);
  EXPECT_EQ(TransactionList::ParseAmount("1,234.56"), 123456);
}

// The code '+' forces a positive amount, '-' forces a negative one, 'R' reverses the sign, and an
// unknown code such as 'x' changes nothing. ApplySign edits the text in place; SignedTotal applies
// the same codes to cents.
TEST(TransactionListText, SignCodes) {
  struct Case {
    char code;
    const char* in;
    const char* out;
  } cases[] = {{'+', "-12.00", "12.00"}, {'+', "12.00", "12.00"}, {'-', "12.00", "-12.00"},
               {'-', "-12.00", "-12.00"}, {'R', "12.00", "-12.00"}, {'R', "-12.00", "12.00"},
               {'x', "-12.00", "-12.00"}};
  for (const Case& c : cases) {
    std::string t = c.in;
    TransactionList::ApplySign(c.code, t);
    EXPECT_EQ(t, c.out) << c.code << " " << c.in;
  }
  EXPECT_EQ(TransactionListBase::SignedTotal('-', 500), -500);
  EXPECT_EQ(TransactionListBase::SignedTotal('R', -500), 500);
}

// The scale is the number of decimals the result keeps. With 0, 150 cents become 2 dollars and
// -150 become -2, so halves move away from zero. With 1, 15 cents are 1.5 tenths and become 2;
// with 4, the cents are multiplied by 100.
TEST(TransactionListText, IrsRounding) {
  struct Case {
    int64_t cents;
    int scale;
    int64_t units;
  } cases[] = {{149, 0, 1}, {150, 0, 2}, {-150, 0, -2}, {-149, 0, -1}, {12345, 2, 12345},
               {12345, 4, 1234500}, {15, 1, 2}};
  for (const Case& c : cases) EXPECT_EQ(TransactionListBase::RoundCents(c.cents, c.scale), c.units);
}

// Builds an accounting record whose category equals its tax line. Passing 0 for both line and
// mapped makes a record that belongs to no line.
ImportedRecord Record(uint16_t line, const char* name, int64_t cents, const char* copy = "1",
                      uint16_t mapped = 1) {
  ImportedRecord r;
  r.kind = ImportedRecord::kKindAccounting;
  r.taxLine = line;
  r.category = line;
  r.name = name;
  r.accountText = name;
  r.amount = cents;
  r.classText = copy;
  r.mapped = mapped;
  r.include = 1;
  // The counter is static so that records built in the same run get different indexes, across
  // tests too.
  static uint16_t index = 0;
  r.recordIndex = ++index;
  return r;
}

class TransactionListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The skip returns from SetUp and Google Test then leaves out the test body, so the null doc_
    // and main_ are never used.
    if (!ReturnFixture::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    // The running test's name goes into the name of the return, so tests do not share one.
    ret_.Make(std::string("translist_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    doc_ = ret_.Doc();
    main_ = ret_.Main();
    // The third letter after the number is the basis: C in 1040 means cash only, A in 1060 accrual
    // only. ModesSumRunsAndBasisLeavesLinesOut depends on these two lines, and on 1299 being a
    // known line.
    catalogue_ = std::make_unique<TaxLineTable>(TaxLineTable::FromTexts(
        ".FORM 1120\n1001 LNNNN Gross receipts\n1040 LNCNN Interest\n1060 LNANN Rents\n1130 LNNNN Salaries\n"
        "1260 LNNNN Other deductions\n1299 LNNNN Unassigned\n",
        "", "1120"));
  }
  uint16_t Field(const char* form, const char* field) { return ret_.Field(form, field); }
  EngineValue Value(FormInstance* i, const char* form, const char* field, uint16_t sub = 0) {
    return ret_.Value(i, form, field, sub);
  }
  FormInstance* Statement(uint16_t index = 0) { return ret_.Statement(index); }
  // Each call works through a new TransactionList, so whatever a later import knows about an
  // earlier one must have been kept with the document. The review is saved in review_ before the
  // list goes away, and each call replaces it. The default basis of 1 is accrual.
  StatusCode Fill(CategoryTotals& totals, long basis = 1) {
    TransactionList list(doc_, 4);
    StatusCode st = list.FillFromTotals(totals, basis, catalogue_.get());
    review_ = list.Review();
    return st;
  }

  // Declared ahead of the pointers below, which are obtained from it and are of no use once it is
  // gone.
  ReturnFixture ret_;
  FormDocument* doc_ = nullptr;
  FormInstance* main_ = nullptr;
  std::unique_ptr<TaxLineTable> catalogue_;
  std::vector<ReviewEntry> review_;
};

TEST_F(TransactionListTest, TotalsGoIntoTheLinesAndStatementRows) {
  CategoryTotals totals(ImportedRecord::kKindAccounting);
  totals.Add(Record(1001, "Sales", 1000049));
  totals.Add(Record(1001, "Service income", 250000));
  totals.Add(Record(1130, "Wages", 4000050));
  totals.Add(Record(1260, "Bank charges", 12345));
  totals.Add(Record(1260, "Postage", 6789));
  // This record has no tax line, so it shows up in the review instead of a field. It does not fail
  // the import, because other records can be placed.
  totals.Add(Record(0, "Suspense", 777, "1", 0));
  ASSERT_EQ(Fill(totals), kStatusOk);
  EngineValue v = Value(main_, "F1120", "L1A");
  EXPECT_FALSE(v.blank);
  EXPECT_EQ(v.units, 12500) << "10,000.49 + 2,500.00 rounded once to whole dollars";
  EXPECT_EQ(Value(main_, "F1120", "L13").units, 40001) << "40,000.50 rounds up";
  EXPECT_TRUE(TransactionList::HasFieldFlag(main_, Field("F1120", "L1A"), 0));
  FormInstance* s = Statement();
  ASSERT_NE(s, nullptr) << "the statement is made on line 26";
  EXPECT_EQ(s->GetParentField(), Field("F1120", "L26"));
  // Statement rows are addressed by sub-index from 1, while a plain line uses 0. Rows follow the
  // order of names, so Bank charges (123.45, rounded to 123) comes before Postage (67.89, rounded
  // to 68).
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 1).units, 123);
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 2).units, 68);
  // The unmapped group is listed with its amount.
  bool unmapped = false;
  for (const ReviewEntry& e : review_) unmapped = unmapped || (e.kind == ReviewEntry::kUnmapped && e.amount == 777);
  EXPECT_TRUE(unmapped);
  // The rows are kept with the return for the field's viewer.
  std::vector<uint16_t> lines;
  EXPECT_EQ(TransactionList::CollectTaxLinesForField(main_, Field("F1120", "L1A"), lines), 1);
  ASSERT_EQ(lines, std::vector<uint16_t>{1001});
  // A list that imported nothing itself reads the rows back from the document. They keep their
  // cents: 1000049 + 250000 = 1250049, although the field holds 12500.
  TransactionList viewer(doc_, 4);
  viewer.LoadImportedRows(lines);
  ASSERT_EQ(viewer.ShownRows().size(), 1u) << "line 1001 sums its records into one row";
  EXPECT_EQ(viewer.ShownRows()[0].amount, 1250049);
  EXPECT_EQ(TransactionList::CollectTaxLinesForField(s, Field("OTHDED", "OTHAMT"), lines), 1)
      << "a statement's field finds its owning line";
  // The vector now holds 1260 alone, so the call replaced the 1001 from the earlier call instead
  // of adding to it.
  EXPECT_EQ(lines, std::vector<uint16_t>{1260});
  EXPECT_EQ(TransactionList::CollectTaxLinesForField(main_, Field("F1120", "NAME"), lines), 0);
}

// Tells values the import wrote from those the preparer typed, across two imports and a removal.
// The first import fills statement row 1, and the typed 55 goes into row 2, right behind it.
TEST_F(TransactionListTest, ReImportReplacesAndKeepsTypedValues) {
  CategoryTotals first(ImportedRecord::kKindAccounting);
  first.Add(Record(1001, "Sales", 100000));
  first.Add(Record(1130, "Wages", 50000));
  first.Add(Record(1170, "Taxes", 20000));
  first.Add(Record(1260, "Postage", 1000));
  ASSERT_EQ(Fill(first), kStatusOk);
  // The preparer types over line 13 and adds a statement row of their own.
  ASSERT_EQ(main_->StoreValue(Field("F1120", "L13"), 0, 999, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(Statement()->StoreValue(Field("OTHDED", "OTHAMT"), 2, 55, false, StoreOrigin::User), kStatusOk);

  CategoryTotals second(ImportedRecord::kKindAccounting);
  second.Add(Record(1001, "Sales", 300000));
  second.Add(Record(1130, "Wages", 70000));
  second.Add(Record(1260, "Postage", 2000));
  second.Add(Record(1260, "Freight", 3000));
  // The second import first gives up its old places, then fills again in name order. Freight (3000
  // cents) takes the freed row 1, row 2 is occupied by the typed 55, and Postage (2000 cents)
  // moves on to row 3.
  ASSERT_EQ(Fill(second), kStatusOk);
  EXPECT_EQ(Value(main_, "F1120", "L1A").units, 3000) << "replaced, not added";
  EXPECT_EQ(Value(main_, "F1120", "L13").units, 999) << "the typed value stays";
  EXPECT_TRUE(Value(main_, "F1120", "L17").blank) << "a line no longer imported is cleared";
  // A typed value that blocks an import is not passed over silently: the review carries a kKept
  // entry for it.
  bool kept = false;
  for (const ReviewEntry& e : review_) kept = kept || e.kind == ReviewEntry::kKept;
  EXPECT_TRUE(kept);
  FormInstance* s = Statement();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 1).units, 30) << "Freight sorts first";
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 2).units, 55) << "the preparer's row is kept";
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 3).units, 20) << "the next free row";

  // The remover is a new list, so it has to find the imported places from what the document keeps.
  // The statement itself must remain, since s is read again below.
  TransactionList remover(doc_, 4);
  ASSERT_EQ(remover.RemoveImportedValues(), kStatusOk);
  EXPECT_TRUE(Value(main_, "F1120", "L1A").blank);
  EXPECT_EQ(Value(main_, "F1120", "L13").units, 999);
  EXPECT_TRUE(Value(s, "OTHDED", "OTHAMT", 1).blank);
  EXPECT_EQ(Value(s, "OTHDED", "OTHAMT", 2).units, 55);
  StatusCode st = kStatusOk;
  // Removal also empties the stored rows, not just the fields they were written to.
  EXPECT_TRUE(ImportedRows::GetOrCreate(st, doc_)->Lines().empty());
}

TEST_F(TransactionListTest, FullStatementContinuesOnAnotherCopy) {
  CategoryTotals totals(ImportedRecord::kKindAccounting);
  // Names run from "Expense 10" to "Expense 21" so that sorting by text matches the order of
  // adding; with one-digit numbers, "Expense 10" would sort ahead of "Expense 2". The amounts are
  // 1 to 12 dollars. Ten rows fit on the first statement, so the twelfth expense lands in row 2 of
  // the second.
  for (int i = 0; i < 12; ++i) totals.Add(Record(1260, ("Expense " + std::to_string(10 + i)).c_str(), 100 * (i + 1)));
  ASSERT_EQ(Fill(totals), kStatusOk);
  ASSERT_NE(Statement(0), nullptr);
  ASSERT_NE(Statement(1), nullptr) << "rows past the tenth go on a further statement";
  EXPECT_EQ(Value(Statement(1), "OTHDED", "OTHAMT", 2).units, 12);
}

TEST_F(TransactionListTest, ModesSumRunsAndBasisLeavesLinesOut) {
  // Line 1260 has mode 2: consecutive records of one name and copy sum.
  CategoryTotals totals(ImportedRecord::kKindAccounting);
  totals.Add(Record(1260, "Postage", -1234));
  totals.Add(Record(1260, "Postage", -100));
  totals.Add(Record(1040, "Interest", 5000));  // cash only
  totals.Add(Record(1060, "Rent", 7000));      // accrual only
  totals.Add(Record(1299, "Unassigned", 300));
  ASSERT_EQ(Fill(totals, 1), kStatusOk);
  // The two Postage records share one row: -1234 - 100 = -1334 cents, rounded to 13 dollars and
  // stored as a positive deduction.
  EXPECT_EQ(Value(Statement(), "OTHDED", "OTHAMT", 1).units, 13) << "-12.34 and -1.00 sum to -13.34";
  EXPECT_TRUE(Value(main_, "F1120", "L5").blank) << "a cash-only line on the accrual basis";
  EXPECT_EQ(Value(main_, "F1120", "L6").units, 70);
  int basis = 0, nowhere = 0;
  for (const ReviewEntry& e : review_) {
    basis += e.kind == ReviewEntry::kBasis && e.taxLine == 1040 && e.amount == 5000;
    nowhere += e.kind == ReviewEntry::kPlacedNowhere && e.taxLine == 1299;
  }
  EXPECT_EQ(basis, 1);
  EXPECT_EQ(nowhere, 1);

  // With nothing but an unmapped record there is nothing to place, and the import says so through
  // its status, unlike the mixed import in TotalsGoIntoTheLinesAndStatementRows.
  CategoryTotals none(ImportedRecord::kKindAccounting);
  none.Add(Record(0, "Suspense", 100, "1", 0));
  EXPECT_EQ(Fill(none), TransactionList::kStatusNoRows);
}

// A refused field does not fail the import: the status is still kStatusOk, the field stays blank,
// and the review entry is the one sign of it.
TEST_F(TransactionListTest, CalculatedFieldsAreRefused) {
  CategoryTotals totals(ImportedRecord::kKindAccounting);
  totals.Add(Record(1010, "Purchases", 5000));
  ASSERT_EQ(Fill(totals), kStatusOk);
  EXPECT_TRUE(Value(main_, "F1120", "L2").blank);
  ASSERT_EQ(review_.size(), 1u);
  EXPECT_EQ(review_[0].kind, ReviewEntry::kCalculated);
}

}  // namespace

// The record of imported places answers the form windows: a value is an
// imported one while it still holds what the import wrote; a value carried
// in with the import bit, or typed over, is not. A form let go of drops its
// places (and its children's), the return's others stay.
TEST_F(TransactionListTest, RecordedPlacesTellImportedValuesAndForms) {
  CategoryTotals totals(ImportedRecord::kKindAccounting);
  totals.Add(Record(1001, "Sales", 100000));
  totals.Add(Record(1130, "Wages", 50000));
  totals.Add(Record(1260, "Postage", 1000));
  ASSERT_EQ(Fill(totals), kStatusOk);
  const uint16_t carried = Field("F1120", "L4");
  ASSERT_NE(carried, 0);
  // A value stored as a transfer also carries the import bit, so the bit cannot prove that this
  // list wrote the value. IsImportedPlace has to consult the recorded places, and the two answers
  // are compared for this field below.
  ASSERT_EQ(main_->StoreValue(carried, 0, 321, false, StoreOrigin::Transfer), kStatusOk);
  ASSERT_EQ(main_->StoreValue(Field("F1120", "L13"), 0, 999, false, StoreOrigin::User), kStatusOk);
  FormInstance* s = Statement();
  ASSERT_NE(s, nullptr);
  struct {
    FormInstance* instance;
    const char* form;
    const char* field;
    uint16_t sub;
    int imported;
  } cases[] = {
      {main_, "F1120", "L1A", 0, 1},    // as written
      {main_, "F1120", "L13", 0, 0},    // typed over
      {main_, "F1120", "L4", 0, 0},     // carried: import bit, never written here
      {main_, "F1120", "NAME", 0, 0},   // never imported
      {s, "OTHDED", "OTHAMT", 1, 1},    // a statement row
      {s, "OTHDED", "OTHAMT", 2, 0},    // past the rows written
      {nullptr, "F1120", "L1A", 0, 0},  // no instance
  };
  for (const auto& c : cases)
    EXPECT_EQ(TransactionList::IsImportedPlace(c.instance, Field(c.form, c.field), c.sub), c.imported)
        << c.form << " " << c.field << " " << c.sub;
  EXPECT_EQ(TransactionList::HasFieldFlag(main_, carried, 0), 1) << "the bit alone cannot tell";

  EXPECT_EQ(TransactionList::IsImportedForm(s), 1);
  EXPECT_EQ(TransactionList::IsImportedForm(main_), 1) << "its lines and the statement below it";
  EXPECT_EQ(TransactionList::ReleaseForm(s), 2) << "the statement row's title and amount";
  EXPECT_EQ(TransactionList::IsImportedForm(s), 0);
  EXPECT_EQ(TransactionList::IsImportedPlace(s, Field("OTHDED", "OTHAMT"), 1), 0);
  EXPECT_EQ(TransactionList::IsImportedPlace(main_, Field("F1120", "L1A"), 0), 1) << "the main form's stay";
  StatusCode st = kStatusOk;
  const ImportedRows::Line* line = ImportedRows::GetOrCreate(st, doc_)->FindLine(1260);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->rows.size(), 1u) << "the rows behind the line stay for the viewer";
  EXPECT_EQ(TransactionList::ReleaseForm(nullptr), 0);
}

// The special lines' rows: the dated pairs (321, 323, 810) read two dates
// from the start of the record's name, the dated lines (521, 522) show the
// record's date for personal finance only.
TEST(TransactionListRows, SpecialLinesShowTheirDates) {
  // Dates are packed as year, month and day in the high word and the two low bytes, so March 15,
  // 2025 is 0x07E9030F and is shown as 3/15/2025.
  const int32_t march15 = (2025 << 16) | (3 << 8) | 15;
  // For the dated pairs the columns are both dates, the second value with its sign reversed, and
  // the amount: 150000 becomes "-1500.00" and -2000 becomes "20.00". Both dates must be present to
  // be taken off the name. "3/1/2025 Lathe" has one, so the title stays whole and both date
  // columns are empty.
  struct {
    int kind;
    uint16_t line;
    const char* name;
    int32_t second;
    int64_t amount;
    int32_t date;
    const char* title;
    std::vector<std::string> columns;
  } cases[] = {
      {4, 321, "1/5/2025 6/30/2025 Delivery truck", 150000, 250000, 0, "Delivery truck",
       {"1/5/2025", "6/30/2025", "-1500.00", "2500.00"}},
      {4, 323, "12/31/2024 1/2/2025 Bonds", -2000, 1999, 0, "Bonds", {"12/31/2024", "1/2/2025", "20.00", "19.99"}},
      {2, 810, "Lathe", 0, -1000, 0, "Lathe", {"", "", "0.00", "-10.00"}},
      {4, 810, "3/1/2025 Lathe", 0, 500, 0, "3/1/2025 Lathe", {"", "", "0.00", "5.00"}},
      {2, 521, "Charity", 0, 5000, march15, "Charity", {"3/15/2025", "50.00"}},
      {4, 522, "Charity", 0, 5000, march15, "Charity", {"50.00"}},
      {4, 1001, "Sales", 0, 12345, march15, "Sales", {"123.45"}},
  };
  for (const auto& c : cases) {
    ImportedRecord r = Record(c.line, c.name, c.amount);
    r.kind = c.kind == 4 ? ImportedRecord::kKindAccounting : ImportedRecord::kKindPersonal;
    r.secondValue = c.second;
    r.date = c.date;
    // MakeRow works from the record and the list's kind, so no document is needed and this test
    // runs without the form library.
    TransactionList list(nullptr, c.kind);
    const TransactionRow row = list.MakeRow(r);
    EXPECT_EQ(c.title, row.title) << c.line << " " << c.name;
    EXPECT_EQ(c.columns, row.columns) << c.line << " " << c.name;
  }
}
