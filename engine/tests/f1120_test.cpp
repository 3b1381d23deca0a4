// The 1120 library's calculations, as the compiled form library carries them:
// page 1, Schedule J and Form 1125-A on a table of returns worked by hand, and
// the checks in the preparer's words.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/tests/LibraryReturn.h"

namespace {

// The 1120 return with Schedule J made beside page 1.
class Return1120 : public LibraryReturn {
public:
  Return1120() : LibraryReturn("F1120.RES", "F1120", {"SCHJ"}) {}
  // Other deductions on line `line` with its rows' amounts (row 0 first).
  InstanceId Statement(const char* line, std::vector<int64_t> rows) {
    return LibraryReturn::Statement("F1120", line, "OTHDED", "OTHAMT", std::move(rows));
  }
};

TEST(Library1120, ComputesPageOneScheduleJAndCostOfGoodsSold) {
  struct Case {
    const char* name;
    std::vector<Typed> typed;
    std::vector<std::pair<const char*, std::vector<int64_t>>> statements;
    std::vector<Typed> want;
  };
  const Case cases[] = {
      {"trading company with a refund",
       {{"F1120", "L1A", 1000000}, {"F1120", "L1B", 20000}, {"F1125A", "L1", 50000}, {"F1125A", "L2", 400000},
        {"F1125A", "L3", 100000}, {"F1125A", "L7", 60000}, {"F1120", "L5", 5000}, {"F1120", "L12", 100000},
        {"F1120", "L13", 150000}, {"F1120", "L17", 20000}, {"F1120", "L29A", 1000}, {"SCHJ", "L14", 50000}},
       {{"L26", {12500}}, {"L26", {7000, 0, 499}}},
       {{"F1125A", "L6", 550000}, {"F1125A", "L8", 490000}, {"F1120", "L1C", 980000}, {"F1120", "L2", 490000},
        {"F1120", "L3", 490000}, {"F1120", "L11", 495000}, {"F1120", "L26", 19999}, {"F1120", "L27", 289999},
        {"F1120", "L28", 205001}, {"F1120", "L29C", 1000}, {"F1120", "L30", 204001}, {"SCHJ", "L2", 42840},
        {"SCHJ", "L11", 42840}, {"F1120", "L31", 42840}, {"SCHJ", "L16", 50000}, {"SCHJ", "L23", 50000},
        {"F1120", "L33", 50000}, {"F1120", "L35", 0}, {"F1120", "L36", 7160}, {"F1120", "L37B", 7160}}},
      {"overpayment split between credit and refund",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L13", 30000}, {"F1120", "L37A", 2000}},
       {},
       {{"F1120", "L30", 100000}, {"SCHJ", "L2", 21000}, {"SCHJ", "L16", 30000}, {"F1120", "L36", 9000},
        {"F1120", "L37B", 7000}}},
      {"loss year: no tax, nothing owed",
       {{"F1120", "L1A", 100000}, {"F1120", "L12", 150000}},
       {},
       {{"F1120", "L28", -50000}, {"F1120", "L30", -50000}, {"SCHJ", "L2", 0}, {"F1120", "L31", 0},
        {"F1120", "L35", 0}, {"F1120", "L36", 0}}},
      {"tax rounded once, half a dollar up",
       {{"F1120", "L1A", 50}},
       {},
       {{"F1120", "L30", 50}, {"SCHJ", "L2", 11}, {"F1120", "L31", 11}, {"F1120", "L35", 11}}},
      {"credits, other taxes, penalty and an amount owed",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L5C", 1000}, {"SCHJ", "L9H", 250}, {"SCHJ", "L8", 50},
        {"SCHJ", "L14", 15000}, {"SCHJ", "L15", 500}, {"SCHJ", "L18", 100}, {"SCHJ", "L20B", 40},
        {"F1120", "L34", 100}, {"F1120", "L10", 300}},
       {},
       {{"F1120", "L10", 300}, {"F1120", "L11", 100300}, {"F1120", "L30", 100300}, {"SCHJ", "L2", 21063},
        {"SCHJ", "L4", 21063}, {"SCHJ", "L6", 1000}, {"SCHJ", "L7", 20063}, {"SCHJ", "L10", 250},
        {"SCHJ", "L11", 20363}, {"SCHJ", "L16", 14500}, {"SCHJ", "L19", 14600}, {"SCHJ", "L21", 40},
        {"SCHJ", "L23", 14640}, {"F1120", "L33", 14640}, {"F1120", "L35", 5823}, {"F1120", "L36", 0}}},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Return1120 r;
    for (const Typed& e : c.typed) r.Type(e);
    for (const auto& s : c.statements) r.Statement(s.first, s.second);
    ASSERT_EQ(0, r.Engine().RunAll());
    for (const Typed& w : c.want) {
      const HostValue v = r.Value(w.form, w.field);
      EXPECT_TRUE(v.IsSet()) << w.form << "." << w.field;
      EXPECT_EQ(w.value, v.units) << w.form << "." << w.field;
    }
  }
}

TEST(Library1120, ChecksSpeakThePreparersWords) {
  struct Case { const char* name; std::vector<Typed> typed; const char* finding; bool present; };
  const Case cases[] = {
      {"negative receipts", {{"F1120", "L1A", -5}}, "E1120_01", true},
      {"returns above receipts", {{"F1120", "L1A", 100}, {"F1120", "L1B", 200}}, "E1120_02", true},
      {"cost of goods sold without Form 1125-A", {{"F1120", "L1A", 100}, {"F1120", "L2", 40}}, "W1120_03", true},
      {"line 37 parts that do not add up",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L13", 30000}, {"F1120", "L37A", 2000}, {"F1120", "L37B", 6000}},
       "E1120_37", true},
      {"line 37 parts that add up",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L13", 30000}, {"F1120", "L37A", 2000}, {"F1120", "L37B", 7000}},
       "E1120_37", false},
      {"credit above the overpayment", {{"F1120", "L1A", 100000}, {"SCHJ", "L13", 30000}, {"F1120", "L37A", 9500}},
       "E1120_38", true},
      {"ending inventory above the total", {{"F1125A", "L1", 100}, {"F1125A", "L7", 300}}, "W1125A_01", true},
      {"credits above the tax", {{"F1120", "L1A", 1000}, {"SCHJ", "L5A", 500}}, "E1120J_01", true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Return1120 r;
    for (const Typed& e : c.typed) r.Type(e);
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(c.present, r.HasFinding(c.finding));
  }
}

TEST(Library1120, LineTwoFollowsFormTwelveTwentyFiveAAndItsRemoval) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Return1120 r;
  r.Type({"F1120", "L1A", 1000});
  r.Type({"F1125A", "L2", 400});
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_EQ(600, r.Value("F1120", "L3").units);
  r.Host().Remove(r.Instance("F1125A"));
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_FALSE(r.Host().Value(0, r.Field("F1120", "L2")).IsSet());
  EXPECT_EQ(1000, r.Host().Value(0, r.Field("F1120", "L3")).units);
  ReviewList review(&r.Engine(), &r.Host());
  ASSERT_EQ(0, review.RunReview(r.Ret()));
  EXPECT_EQ(0u, review.Count());
}
TEST(Library1120, OtherDeductionsAddEveryRowOfEveryStatement) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  Return1120 r;
  r.Type({"F1120", "L1A", 100000});
  const InstanceId first = r.Statement("L26", {1200, 300, 0, 45});
  const InstanceId second = r.Statement("L26", {5000});
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_EQ(6545, r.Value("F1120", "L26").units);
  EXPECT_EQ(6545, r.Value("F1120", "L27").units);
  EXPECT_EQ(93455, r.Value("F1120", "L28").units);
  EXPECT_EQ(1545, r.Host().Value(first, r.Field("OTHDED", "OTHTOTAL")).units) << "the statement's own total";
  // The statement's last row (J), then its removal.
  r.Host().UserStoreRow(second, r.Field("OTHDED", "OTHAMT"), 9, 55);
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_EQ(6600, r.Value("F1120", "L26").units);
  r.Host().Remove(first);
  ASSERT_EQ(0, r.Engine().RunAll());
  EXPECT_EQ(5055, r.Value("F1120", "L26").units);
}

}  // namespace
