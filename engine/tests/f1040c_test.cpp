// The sole proprietor's 1040 library, as the compiled form library carries
// it: a Schedule C profit of 80,000 worked by hand through Schedule SE,
// Schedule 1, Form 8995 and the tax for single and joint filers; the 2025
// rate schedules and the Tax Table's midpoints; the standard deduction; the
// home office by Form 8829 and by the simplified method; and the checks.
#include <gtest/gtest.h>

#include "engine/tests/LibraryReturn.h"

namespace {

enum Status : int64_t { kSingle = 1, kJoint = 2, kSeparate = 3, kHead = 4, kSurviving = 5 };

struct Line { const char* form; const char* field; int64_t value; };

// A sole proprietor's return with its schedules made (as the return's forms
// list makes them): Schedules 1, 2 and SE and Form 8995.
class Return1040 : public LibraryReturn {
public:
  Return1040() : LibraryReturn("F1040C.RES", "F1040C") {
    for (const char* form : {"SCH1", "SCH2", "SCHSE", "F8995"}) Copy(form);
  }
};

TEST(Library1040C, ScheduleCProfitOfEightyThousandWorkedByHand) {
  // Schedule C: 1 120,000 - 28 (8 advertising 10,000 + 18 office 30,000)
  //   = 29 and 31 80,000.
  // Schedule SE: 4a 80,000 x 92.35% = 73,880 = 6; 10 73,880 x 12.4% =
  //   9,161.12 -> 9,161; 11 x 2.9% = 2,142.52 -> 2,143; 12 11,304;
  //   13 half: 5,652 (Schedule 1 line 15).
  // AGI 80,000 - 5,652 = 74,348. QBI 74,348, its 20%: 14,869.60 -> 14,870.
  // Single: 74,348 - 15,750 = 58,598 before the QBI deduction; the limit
  //   20% is 11,719.60 -> 11,720, the deduction; taxable 46,878. Tax Table
  //   row 46,850-46,900, its middle 46,875: 1,192.50 + 12% x 34,950
  //   (4,194) = 5,386.50 -> 5,387. Total tax 5,387 + 11,304 = 16,691.
  // Joint: 74,348 - 31,500 = 42,848; limit 8,569.60 -> 8,570; taxable
  //   34,278, row 34,250-34,300, middle 34,275: 2,385 + 12% x 10,425
  //   (1,251) = 3,636. Total tax 3,636 + 11,304 = 14,940.
  const std::vector<Line> common = {
      {"SCHC", "L28", 40000},  {"SCHC", "L29", 80000},  {"SCHC", "L31", 80000},  {"SCHSE", "L2", 80000},
      {"SCHSE", "L4A", 73880}, {"SCHSE", "L4C", 73880}, {"SCHSE", "L6", 73880},  {"SCHSE", "L7", 176100},
      {"SCHSE", "L9", 176100}, {"SCHSE", "L10", 9161},  {"SCHSE", "L11", 2143},  {"SCHSE", "L12", 11304},
      {"SCHSE", "L13", 5652},  {"SCH1", "L3", 80000},   {"SCH1", "L10", 80000},  {"SCH1", "L15", 5652},
      {"SCH1", "L26", 5652},   {"SCH2", "L4", 11304},   {"SCH2", "L21", 11304},  {"F1040", "L8", 80000},
      {"F1040", "L9", 80000},  {"F1040", "L10", 5652},  {"F1040", "L11", 74348}, {"F8995", "L1AC", 74348},
      {"F8995", "L2", 74348},  {"F8995", "L4", 74348},  {"F8995", "L5", 14870},  {"F8995", "L10", 14870},
      {"F1040", "L23", 11304},
  };
  struct Case { const char* name; int64_t status; std::vector<Line> want; };
  const Case cases[] = {
      {"single", kSingle,
       {{"F1040", "L12", 15750}, {"F8995", "L11", 58598}, {"F8995", "L13", 58598}, {"F8995", "L14", 11720},
        {"F8995", "L15", 11720}, {"F1040", "L13", 11720}, {"F1040", "L14", 27470}, {"F1040", "L15", 46878},
        {"F1040", "TAXBASE", 4687500}, {"F1040", "L16", 5387}, {"F1040", "L22", 5387}, {"F1040", "L24", 16691},
        {"F1040", "L33", 15000}, {"F1040", "L37", 1691}, {"F1040", "L34", 0}}},
      {"married filing jointly", kJoint,
       {{"F1040", "L12", 31500}, {"F8995", "L11", 42848}, {"F8995", "L14", 8570}, {"F8995", "L15", 8570},
        {"F1040", "L13", 8570}, {"F1040", "L15", 34278}, {"F1040", "TAXBASE", 3427500}, {"F1040", "L16", 3636},
        {"F1040", "L24", 14940}, {"F1040", "L34", 60}, {"F1040", "L35A", 60}, {"F1040", "L37", 0}}},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Return1040 r;
    r.Type("F1040", "FSTATUS", c.status);
    r.Type("SCHC", "BUSCODE", 541600);
    r.Type("SCHC", "L1", 120000);
    r.Type("SCHC", "L8", 10000);
    r.Type("SCHC", "L18", 30000);
    r.Type("F1040", "L26", 15000);
    ASSERT_EQ(0, r.Run());
    for (const Line& w : common) r.Expect(w.form, w.field, w.value);
    for (const Line& w : c.want) r.Expect(w.form, w.field, w.value);
    EXPECT_EQ("", r.Findings());
  }
}

TEST(Library1040C, TaxFromTheRateSchedulesAndTheTaxTable) {
  // Taxable income is the wages less the standard deduction; each tax
  // worked from the 2025 brackets, below 100,000 at the row's middle.
  struct Case { const char* name; int64_t status, taxable, tax; };
  const Case cases[] = {
      {"single, 0-5 row: middle 2.50 -> 0.25", kSingle, 4, 0},
      {"single, 5-15 row: middle 10", kSingle, 10, 1},
      {"single, 2,975-3,000 row: middle 2,987.50 -> 298.75", kSingle, 2990, 299},
      {"single, 3,000-3,050 row: middle 3,025 -> 302.50", kSingle, 3000, 303},
      {"single, 99,950-100,000 row: middle 99,975", kSingle, 99999, 16909},
      {"single at 100,000: the schedule itself", kSingle, 100000, 16914},
      {"single, top bracket: 700,000", kSingle, 700000, 216020},
      {"joint, 250,000", kJoint, 250000, 45694},
      {"surviving spouse uses the joint schedule: row 50,000-50,050", kSurviving, 50000, 5526},
      {"head of household, row 80,000-80,050", kHead, 80000, 10781},
      {"separate, 35% stops at 375,800: 400,000", kSeparate, 400000, 110031},
      {"separate equals single below 250,525: row 46,850-46,900", kSeparate, 46878, 5387},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Return1040 r;
    r.Type("F1040", "FSTATUS", c.status);
    const int64_t deduction = c.status == kJoint || c.status == kSurviving ? 31500 : c.status == kHead ? 23625 : 15750;
    r.Type("F1040", "L1A", c.taxable + deduction);
    ASSERT_EQ(0, r.Run());
    r.Expect("F1040", "L12", deduction);
    r.Expect("F1040", "L15", c.taxable);
    r.Expect("F1040", "L16", c.tax);
  }
}

TEST(Library1040C, StandardDeductionByStatusAgeAndBlindness) {
  struct Case { int64_t status, boxes, deduction; };
  const Case cases[] = {
      {kSingle, 0, 15750},   {kSingle, 2, 19750},   {kHead, 1, 25625},      {kJoint, 0, 31500},
      {kJoint, 2, 34700},    {kSeparate, 1, 17350}, {kSurviving, 1, 33100}, {kHead, 0, 23625},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status) + ", " + std::to_string(c.boxes) + " boxes");
    Return1040 r;
    r.Type("F1040", "FSTATUS", c.status);
    if (c.boxes) r.Type("F1040", "AGEBLIND", c.boxes);  // the counting head holds the boxes checked
    r.Type("F1040", "L1A", 10000);
    ASSERT_EQ(0, r.Run());
    r.Expect("F1040", "L12", c.deduction);
    r.Expect("F1040", "L15", 0);
    r.Expect("F1040", "L16", 0);
  }
}

TEST(Library1040C, TwoBusinessesOneWithFormEightyEightTwentyNineOneSimplified) {
  // Business 1 (Form 8829): 1 20,000 - 28 17,000 = 29 3,000 = 8829 line 8.
  //   Area 200 of 1,000: 20%. Mortgage interest 10,000 (indirect) x 20% =
  //   13 2,000 = 14; 15 1,000 left. Operating: insurance 1,500 + utilities
  //   3,500 = 23b 5,000 x 20% = 24 1,000 + carryover 25 200 = 26 1,200;
  //   27 the smaller of 15 and 26: 1,000; 28 0. Depreciation: (250,000 -
  //   50,000) x 20% = 40 40,000 x 2.564% = 42 1,025.60 -> 1,026 = 30 = 32;
  //   33 the smaller of 28 and 32: 0. 34 = 36 = 2,000 + 1,000 = 3,000 =
  //   Schedule C line 30, so 31 = 0. Carried to next year: 43 200, 44 1,026.
  // Business 2 (simplified): 29 50,000; 350 square feet of 2,000, at most
  //   300 at 5 dollars: 30 1,500; 31 48,500.
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Return1040 r;
  r.Type("F1040", "FSTATUS", kSingle);
  const InstanceId c1 = r.Copy("SCHC", 0), c2 = r.Copy("SCHC", 1);
  r.Type(c1, "SCHC", "BUSCODE", 541400);
  r.Type(c1, "SCHC", "L1", 20000);
  r.Type(c1, "SCHC", "L22", 17000);
  const InstanceId home = r.AddUnder("F8829", c1);
  const struct { const char* field; int64_t value; } entries[] = {
      {"L1", 200},     {"L2", 1000},     {"L10B", 10000}, {"L18B", 1500}, {"L21B", 3500},
      {"L25", 200},    {"L37", 250000},  {"L38", 50000},  {"L41", 25640},
  };
  for (const auto& e : entries) r.Type(home, "F8829", e.field, e.value);
  r.Type(c2, "SCHC", "BUSCODE", 812990);
  r.Type(c2, "SCHC", "L1", 50000);
  r.Type(c2, "SCHC", "L30A", 2000);
  r.Type(c2, "SCHC", "L30B", 350);
  ASSERT_EQ(0, r.Run());
  const struct { const char* field; int64_t value; } want[] = {
      {"L3", 200000},  {"L7", 200000}, {"L8", 3000},   {"L12B", 10000}, {"L13", 2000},  {"L14", 2000},
      {"L15", 1000},   {"L23B", 5000}, {"L24", 1000},  {"L26", 1200},   {"L27", 1000},  {"L28", 0},
      {"L40", 40000},  {"L42", 1026},  {"L30", 1026},  {"L32", 1026},   {"L33", 0},     {"L34", 3000},
      {"L36", 3000},   {"L43", 200},   {"L44", 1026},
  };
  for (const auto& w : want) r.Expect(home, "F8829", w.field, w.value);
  r.Expect(c1, "SCHC", "L30", 3000);
  r.Expect(c1, "SCHC", "L31", 0);
  r.Expect(c2, "SCHC", "SIMPLE", 1500);
  r.Expect(c2, "SCHC", "L30", 1500);
  r.Expect(c2, "SCHC", "L31", 48500);
  r.Expect("SCH1", "L3", 48500);
  r.Expect("SCHSE", "L2", 48500);
  EXPECT_TRUE(r.HasFinding("W8829_01")) << "the excess carries over, and the preparer is told";
  EXPECT_TRUE(r.HasFinding("I1040C_05")) << "more than 300 square feet";

  // The simplified method is limited by the tentative profit, with nothing
  // carried over; a larger profit lifts the home office of business 1.
  r.Type(c2, "SCHC", "L22", 49000);
  r.Type(c1, "SCHC", "L1", 30000);
  ASSERT_EQ(0, r.Run());
  r.Expect(c2, "SCHC", "L30", 1000);
  r.Expect(c2, "SCHC", "L31", 0);
  // 8 13,000: 15 11,000; 27 1,200; 28 9,800; 33 1,026; 36 4,226.
  r.Expect(home, "F8829", "L27", 1200);
  r.Expect(home, "F8829", "L33", 1026);
  r.Expect(home, "F8829", "L36", 4226);
  r.Expect(home, "F8829", "L43", 0);
  r.Expect(home, "F8829", "L44", 0);
  EXPECT_FALSE(r.HasFinding("W8829_01"));
}

TEST(Library1040C, ChecksAReviewerWouldFlag) {
  struct Case { const char* name; std::vector<Line> typed; const char* finding; bool present; };
  const Case cases[] = {
      {"gross receipts without a business code", {{"SCHC", "L1", 5000}}, "W1040C_01", true},
      {"gross receipts with a business code", {{"SCHC", "L1", 5000}, {"SCHC", "BUSCODE", 541600}}, "W1040C_01", false},
      {"no filing status", {{"F1040", "L1A", 5000}}, "E1040_01", true},
      {"returns above receipts", {{"SCHC", "L1", 100}, {"SCHC", "L2", 200}}, "E1040C_02", true},
      {"business part larger than the home", {{"SCHC", "L30A", 100}, {"SCHC", "L30B", 200}}, "W1040C_04", true},
      {"depreciation without Form 4562", {{"SCHC", "L13", 900}}, "W1040C_06", true},
      {"car expenses without the vehicle's miles", {{"SCHC", "L9", 900}}, "W1040C_08", true},
      {"a loss without the at-risk box", {{"SCHC", "L1", 100}, {"SCHC", "L22", 900}}, "W1040C_09", true},
      {"taxable income above the Form 8995 limit",
       {{"F1040", "FSTATUS", kSingle}, {"F1040", "L1A", 250000}, {"SCHC", "L1", 10000}}, "E8995_01", true},
      {"joint income under the joint limit",
       {{"F1040", "FSTATUS", kJoint}, {"F1040", "L1A", 250000}, {"SCHC", "L1", 10000}}, "E8995_01", false},
      {"refund and applied amount above the overpayment",
       {{"F1040", "FSTATUS", kSingle}, {"F1040", "L25A", 1000}, {"F1040", "L36", 1200}}, "E1040_02", true},
      {"claimed as a dependent", {{"F1040", "FSTATUS", kSingle}, {"F1040", "DEPCLAIM", 1}}, "W1040_03", true},
      {"a capital gain taxed from the schedules", {{"F1040", "FSTATUS", kSingle}, {"F1040", "L7", 5000}}, "W1040_04", true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Return1040 r;
    for (const Line& e : c.typed) r.Type(e.form, e.field, e.value);
    ASSERT_EQ(0, r.Run());
    EXPECT_EQ(c.present, r.HasFinding(c.finding)) << r.Findings();
  }
  // Form 8829 and the simplified method on one Schedule C.
  Return1040 r;
  const InstanceId c = r.Copy("SCHC");
  r.Type(c, "SCHC", "L30B", 100);
  r.AddUnder("F8829", c);
  ASSERT_EQ(0, r.Run());
  EXPECT_TRUE(r.HasFinding("E1040C_03"));
}

}  // namespace
