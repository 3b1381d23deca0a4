// Returns worked by hand on the compiled Form 1120 and Form 1120-S libraries:
// the arithmetic of each case is written out beside it, so the library's
// calculations are checked against the forms, not against themselves.
#include <gtest/gtest.h>

#include <memory>

#include "engine/tests/LibraryReturn.h"

namespace {

struct Want { const char* form; const char* field; int64_t value; size_t copy; };

void ExpectValues(LibraryReturn& r, const std::vector<Want>& want) {
  for (const Want& w : want) {
    const HostValue v = r.Value(w.form, w.field, w.copy);
    EXPECT_TRUE(v.IsSet()) << w.form << "#" << w.copy << "." << w.field;
    EXPECT_EQ(w.value, v.units) << w.form << "#" << w.copy << "." << w.field;
  }
}

// A trading company with cost of goods sold, depreciation from Form 4562,
// dividends with a special deduction, payments and an overpayment.
TEST(Corporate1120, TaxableIncomeTaxAndRefundOfAWholeReturn) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  LibraryReturn r("F1120.RES", "F1120", {"SCHJ"});
  for (const Typed& t : std::vector<Typed>{
           {"F1120", "L1A", 1500000}, {"F1120", "L1B", 20000},
           {"F1125A", "L1", 100000}, {"F1125A", "L2", 700000}, {"F1125A", "L3", 150000}, {"F1125A", "L7", 120000},
           {"SCHC", "L1A", 40000}, {"SCHC", "L2A", 10000},
           {"F1120", "L5", 5000},
           {"F1120", "L12", 200000}, {"F1120", "L13", 150000}, {"F1120", "L17", 30000},
           {"F4562", "L2", 60000}, {"F4562", "L6ELEC", 60000}, {"F4562", "L17", 15000},
           {"F4562", "W14A", 20000}, {"F4562", "W14B", 10000},
           {"SCHJ", "L13", 5000}, {"SCHJ", "L14", 40000}, {"F1120", "L37A", 1000}})
    r.Type(t);
  ASSERT_EQ(0, r.Engine().RunAll());
  ExpectValues(r, {
      {"F1120", "L1C", 1480000, 0},   // 1,500,000 - 20,000
      {"F1125A", "L6", 950000, 0},    // 100,000 + 700,000 + 150,000
      {"F1125A", "L8", 830000, 0},    // 950,000 - 120,000 ending inventory
      {"F1120", "L2", 830000, 0},
      {"F1120", "L3", 650000, 0},     // 1,480,000 - 830,000
      {"SCHC", "L1C", 20000, 0},      // 50% of 40,000
      {"SCHC", "L2C", 6500, 0},       // 65% of 10,000
      {"SCHC", "L23A", 50000, 0},     // 40,000 + 10,000
      {"F1120", "L4", 50000, 0},
      {"F1120", "L11", 705000, 0},    // 650,000 + 50,000 + 5,000 interest
      {"F4562", "L1", 2500000, 0},    // the 2025 limit
      {"F4562", "L4", 0, 0},          // 60,000 of property, under the 4,000,000 threshold
      {"F4562", "L5", 2500000, 0},
      {"F4562", "L9", 60000, 0},      // smaller of 2,500,000 and 60,000
      {"F4562", "L12", 60000, 0},
      {"F4562", "L14", 24000, 0},     // 100% of 20,000 + 40% of 10,000
      {"F4562", "L22", 99000, 0},     // 60,000 + 24,000 + 15,000
      {"F1120", "L20", 99000, 0},
      {"F1120", "L27", 479000, 0},    // 200,000 + 150,000 + 30,000 + 99,000
      {"F1120", "L28", 226000, 0},    // 705,000 - 479,000
      // Limits: 65% of 226,000 = 146,900 and 50% of (226,000 - 6,500) = 109,750;
      // neither binds, so the full 26,500.
      {"SCHC", "L9C", 26500, 0},
      {"SCHC", "L24C", 26500, 0},
      {"F1120", "L29B", 26500, 0},
      {"F1120", "L30", 199500, 0},    // 226,000 - 26,500
      {"SCHJ", "L2", 41895, 0},       // 21% of 199,500
      {"F1120", "L31", 41895, 0},
      {"SCHJ", "L23", 45000, 0},      // 5,000 credited from last year + 40,000 estimated
      {"F1120", "L33", 45000, 0},
      {"F1120", "L35", 0, 0},
      {"F1120", "L36", 3105, 0},      // 45,000 - 41,895
      {"F1120", "L37B", 2105, 0},     // 3,105 - 1,000 credited to 2026
  });
  EXPECT_FALSE(r.HasFinding("E1120_37"));
}

TEST(Corporate1120, SpecialDeductionsAreLimitedByTaxableIncomeUnlessTheyMakeALoss) {
  struct Case { const char* name; std::vector<Typed> typed; std::vector<Want> want; };
  const Case cases[] = {
      // Line 28: 30,000 + 100,000 - 50,000 = 80,000. 50% of 100,000 = 50,000 leaves
      // 30,000, no loss: limited to 50% of 80,000 = 40,000. Tax 21% of 40,000.
      {"limited to 50% of taxable income",
       {{"F1120", "L1A", 30000}, {"SCHC", "L1A", 100000}, {"F1120", "L12", 50000}},
       {{"F1120", "L28", 80000, 0}, {"SCHC", "L1C", 50000, 0}, {"SCHC", "L9C", 40000, 0},
        {"F1120", "L29B", 40000, 0}, {"F1120", "L30", 40000, 0}, {"SCHJ", "L2", 8400, 0}}},
      // Line 28: 100,000 - 60,000 = 40,000; the full 50,000 makes a loss of 10,000,
      // so no limit: taxable income -10,000 and no tax.
      {"no limit when the deduction makes a loss",
       {{"SCHC", "L1A", 100000}, {"F1120", "L12", 60000}},
       {{"F1120", "L28", 40000, 0}, {"SCHC", "L9C", 50000, 0}, {"F1120", "L30", -10000, 0}, {"SCHJ", "L2", 0, 0}}},
      // 65% of 20,000 = 13,000 from a 20%-owned company, 50% of 10,000 = 5,000;
      // line 28 = 20,000: 65% limit 13,000 (binds at 13,000), 50% of (20,000 - 13,000)
      // = 3,500 < 5,000: line 9 = 16,500.
      {"both limits in order",
       {{"SCHC", "L2A", 20000}, {"SCHC", "L1A", 10000}, {"F1120", "L12", 10000}},
       {{"F1120", "L28", 20000, 0}, {"SCHC", "L9C", 16500, 0}, {"F1120", "L30", 3500, 0}}},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryReturn r("F1120.RES", "F1120", {"SCHJ"});
    for (const Typed& t : c.typed) r.Type(t);
    ASSERT_EQ(0, r.Engine().RunAll());
    ExpectValues(r, c.want);
  }
}

TEST(Corporate1120, SectionOneSeventyNineIsReducedAboveTheThreshold) {
  struct Case { const char* name; std::vector<Typed> typed; std::vector<Want> want; bool carryover; };
  const Case cases[] = {
      // 5,800,000 of property: 1,800,000 over 4,000,000, so the limit is
      // 2,500,000 - 1,800,000 = 700,000; of 900,000 elected, 700,000 is the
      // tentative deduction, and what the dollar limit cuts is not carried over.
      {"the dollar limit reduced dollar for dollar",
       {{"F4562", "L2", 5800000}, {"F4562", "L6ELEC", 900000}},
       {{"F4562", "L4", 1800000, 0}, {"F4562", "L5", 700000, 0}, {"F4562", "L9", 700000, 0},
        {"F4562", "L12", 700000, 0}, {"F4562", "L13", 0, 0}}, false},
      // 6,500,000 of property: nothing left of the limit.
      {"no deduction past 6,500,000",
       {{"F4562", "L2", 6500000}, {"F4562", "L6ELEC", 100000}},
       {{"F4562", "L5", 0, 0}, {"F4562", "L12", 0, 0}}, false},
      // No section 179 property: no deduction, only the other depreciation.
      {"depreciation without section 179 property",
       {{"F4562", "L17", 8000}},
       {{"F4562", "L5", 2500000, 0}, {"F4562", "L9", 0, 0}, {"F4562", "L12", 0, 0}, {"F4562", "L22", 8000, 0},
        {"F1120", "L20", 8000, 0}}, false},
      // Business income of 500,000 limits a 700,000 tentative deduction; the
      // 200,000 left is carried to 2026.
      {"the business income limit carries the rest over",
       {{"F4562", "L2", 700000}, {"F4562", "L6ELEC", 700000}, {"F4562", "L11", 500000}},
       {{"F4562", "L9", 700000, 0}, {"F4562", "L12", 500000, 0}, {"F4562", "L13", 200000, 0}}, true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryReturn r("F1120.RES", "F1120", {"SCHJ"});
    for (const Typed& t : c.typed) r.Type(t);
    ASSERT_EQ(0, r.Engine().RunAll());
    ExpectValues(r, c.want);
    EXPECT_EQ(c.carryover, r.HasFinding("W4562_03"));
  }
}

// Checks a reviewer would flag, each raised by its mistake and quiet without it.
TEST(Corporate1120, ChecksOfTheScheduleLAndMOne) {
  struct Case { const char* name; std::vector<Typed> typed; const char* finding; bool present; };
  const Case cases[] = {
      {"end-of-year balance sheet out of balance", {{"SCHL", "E1", 50000}, {"SCHL", "E16", 20000}, {"SCHL", "E25", 29000}},
       "E1120L_02", true},
      {"end-of-year balance sheet in balance", {{"SCHL", "E1", 50000}, {"SCHL", "E16", 20000}, {"SCHL", "E25", 30000}},
       "E1120L_02", false},
      {"beginning-of-year out of balance", {{"SCHL", "B3", 10000}, {"SCHL", "B22B", 9000}}, "E1120L_01", true},
      {"treasury stock is subtracted", {{"SCHL", "E1", 7000}, {"SCHL", "E22B", 10000}, {"SCHL", "E27", 3000}},
       "E1120L_02", false},
      {"M-1 that does not reconcile", {{"F1120", "L1A", 100000}, {"SCHM1", "L1", 79000}, {"SCHM1", "L2", 20000}},
       "E1120M1_01", true},
      {"M-1 that reconciles", {{"F1120", "L1A", 100000}, {"SCHM1", "L1", 79000}, {"SCHM1", "L2", 21000}},
       "E1120M1_01", false},
      {"total assets of item D differ from Schedule L", {{"F1120", "TOTASSET", 1000}, {"SCHL", "E1", 900}},
       "E1120_07", true},
      {"M-2 end of year differs from Schedule L line 25",
       {{"SCHM2", "L1", 100}, {"SCHM2", "L2", 50}, {"SCHL", "E25", 200}}, "W1120L_06", true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryReturn r("F1120.RES", "F1120", {"SCHJ"});
    for (const Typed& t : c.typed) r.Type(t);
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(c.present, r.HasFinding(c.finding));
  }
}

// An S corporation with three shareholders holding 50%, 30% and 20%.
class Return1120S : public ::testing::Test {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    r_.reset(new LibraryReturn("F1120S.RES", "F1120S", {"SCHK"}));
    const int64_t pct[] = {500000, 300000, 200000};  // percentages at four places
    for (size_t k = 0; k < 3; ++k) r_->Type({"SCHK1", "PCT", pct[k]}, k);
  }
  std::unique_ptr<LibraryReturn> r_;
};

TEST_F(Return1120S, KOnesAddUpToScheduleKToTheDollar) {
  LibraryReturn& r = *r_;
  // Page 1: 100,001 of receipts, no deductions: ordinary income 100,001.
  r.Type({"F1120S", "L1A", 100001});
  r.Type({"SCHK", "L4", 999});       // interest
  r.Type({"SCHK", "L2", -1001});     // a rental real estate loss
  r.Type({"SCHK", "L12A", 3});       // charitable contributions
  ASSERT_EQ(0, r.Engine().RunAll());
  ExpectValues(r, {
      {"F1120S", "L22", 100001, 0}, {"SCHK", "L1", 100001, 0},
      // 100,001: 50,000.5 / 30,000.3 / 20,000.2; the dollar left over goes to the
      // largest fraction (.5): 50,001 + 30,000 + 20,000.
      {"SCHK1", "B1", 50001, 0}, {"SCHK1", "B1", 30000, 1}, {"SCHK1", "B1", 20000, 2},
      // 999: 499.5 / 299.7 / 199.8: 499 + 299 + 199 = 997, the two dollars left to
      // .8 and .7: 499 + 300 + 200.
      {"SCHK1", "B4", 499, 0}, {"SCHK1", "B4", 300, 1}, {"SCHK1", "B4", 200, 2},
      // -1,001 as 1,001 shared and the sign kept: -501, -300, -200.
      {"SCHK1", "B2", -501, 0}, {"SCHK1", "B2", -300, 1}, {"SCHK1", "B2", -200, 2},
      // 3: 1.5 / 0.9 / 0.6: 1 + 0 + 0, then .9 and .6 take one each: 1 + 1 + 1.
      {"SCHK1", "B12A", 1, 0}, {"SCHK1", "B12A", 1, 1}, {"SCHK1", "B12A", 1, 2},
      // Line 18: 100,001 - 1,001 + 999 - 3.
      {"SCHK", "L18", 99996, 0},
  });
  EXPECT_FALSE(r.HasFinding("E1120SK1_01")) << "50 + 30 + 20 = 100";
}

TEST_F(Return1120S, ChecksOfThePercentagesScheduleLAndMOne) {
  LibraryReturn& r = *r_;
  r.Type({"F1120S", "L1A", 50000});
  r.Type({"SCHK1", "PCT", 250000}, 2);  // 50 + 30 + 25 = 105
  r.Type({"SCHL", "E1", 1000});         // assets with no liabilities or equity
  r.Type({"SCHM1", "L1", 40000});       // books 40,000 against Schedule K line 18 of 50,000
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_TRUE(r.HasFinding("E1120SK1_01"));
  EXPECT_TRUE(r.HasFinding("E1120SL_02"));
  EXPECT_TRUE(r.HasFinding("E1120SM1_01"));
  r.Type({"SCHK1", "PCT", 200000}, 2);
  r.Type({"SCHL", "E24", 1000});
  r.Type({"SCHM1", "L1", 50000});
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_FALSE(r.HasFinding("E1120SK1_01"));
  EXPECT_FALSE(r.HasFinding("E1120SL_02"));
  EXPECT_FALSE(r.HasFinding("E1120SM1_01"));
}

TEST_F(Return1120S, PageOneTaxesPaymentsAndTheAccumulatedAdjustmentsAccount) {
  LibraryReturn& r = *r_;
  for (const Typed& t : std::vector<Typed>{
           {"F1120S", "L1A", 800000}, {"F1125A", "L2", 300000}, {"F1120S", "L8", 120000},
           {"F1125E", "COMP", 90000}, {"F4562", "L2", 30000}, {"F4562", "L6ELEC", 30000}, {"F4562", "L17", 12000},
           {"F1120S", "L23A", 2000}, {"F1120S", "L24A", 2500}, {"SCHM2", "A1", 40000}, {"SCHM2", "A7", 150000}})
    r.Type(t);
  ASSERT_EQ(0, r.Engine().RunAll());
  ExpectValues(r, {
      {"F1120S", "L3", 500000, 0},   // 800,000 - 300,000
      {"F1125E", "L4", 90000, 0},
      {"F1120S", "L7", 90000, 0},
      // Form 4562 line 22 = 30,000 + 12,000; the 30,000 of section 179 goes to
      // Schedule K line 11, so page 1 line 14 takes 12,000.
      {"F1120S", "L14", 12000, 0}, {"SCHK", "L11", 30000, 0},
      {"F1120S", "L21", 222000, 0},  // 90,000 + 120,000 + 12,000
      {"F1120S", "L22", 278000, 0},  // 500,000 - 222,000
      {"F1120S", "L27", 500, 0},     // 2,500 paid - 2,000 tax
      {"F1120S", "L28B", 500, 0},
      {"SCHK", "L18", 248000, 0},    // 278,000 - 30,000
      {"SCHK1", "B11", 15000, 0}, {"SCHK1", "B11", 9000, 1}, {"SCHK1", "B11", 6000, 2},
      {"SCHM2", "A2", 278000, 0},
      {"SCHM2", "A6", 318000, 0},    // 40,000 + 278,000
      {"SCHM2", "A8", 168000, 0},    // 318,000 - 150,000 distributed
  });
}

}  // namespace
