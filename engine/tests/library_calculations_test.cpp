// The calculations a compiled form library carries: read from the loaded
// library, checked against its forms' directories, handed to the engine.
#include <gtest/gtest.h>

#include "engine/FormEngine.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

namespace {

class LibraryCalculationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    loaded_.reset(new LoadedLibrary(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                    {"F1120.RES", "CARRY.RES"}));
    lib_ = loaded_->Library();
    ASSERT_NE(nullptr, lib_);
  }
  std::unique_ptr<LoadedLibrary> loaded_;
  FormLibrary* lib_ = nullptr;
};

TEST_F(LibraryCalculationsTest, TheLibraryCarriesAProgramPerFormMatchingItsDirectories) {
  CalcLibrary calc;
  std::string why;
  ASSERT_EQ(0, ReadLibraryCalculations(*lib_, calc, &why)) << why;
  EXPECT_EQ(0, CheckLibraryHashes(*lib_, calc, &why)) << why;
  for (const char* form : {"F1120", "F1125A", "OTHDED", "SCHJ"}) {
    SCOPED_TRACE(form);
    const uint16_t f = calc.FindForm(form);
    ASSERT_NE(kCalcNone, f);
    CalcFormEntry dir;
    ASSERT_EQ(0, ReadFormDirectory(*lib_->FindForm(form), dir));
    EXPECT_EQ(dir.fields.size(), calc.forms[f].fieldScale.size());
  }
  EXPECT_EQ(calc.FindForm("F1120"), calc.mainForm);
  EXPECT_EQ(calc.FindForm("OTHDED"), calc.statementForm);
  // Schedule J line 2 is a calculated field of the real library.
  CalcFormEntry schj;
  ASSERT_EQ(0, ReadFormDirectory(*lib_->FindForm("SCHJ"), schj));
  ASSERT_GE(schj.fields.size(), 2u);
  EXPECT_EQ("L2", schj.fields[1].name);
  bool found = false;
  for (const CalcRule& r : calc.forms[calc.FindForm("SCHJ")].rules)
    found = found || (r.kind == CalcRuleKind::Calc && r.target == 2);
  EXPECT_TRUE(found);
}

TEST_F(LibraryCalculationsTest, TheLibrarysDeclarationsComeWithItsPrograms) {
  CalcLibrary calc;
  std::string why;
  ASSERT_EQ(0, ReadLibraryCalculations(*lib_, calc, &why)) << why;
  const uint16_t f1125a = calc.FindForm("F1125A"), f1120 = calc.FindForm("F1120");
  bool cogs = false;
  for (const CalcEntry& e : calc.entries) cogs = cogs || (e.text == "Income/Cost of goods sold" && e.form == f1125a && e.field == 0);
  EXPECT_TRUE(cogs);
  const char* const titles[] = {"Errors", "Warnings", "Overridden amounts", "Missing information", "Return summary"};
  ASSERT_EQ(5u, calc.reports.size());
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(titles[i], calc.reports[i].title);
  EXPECT_EQ(1, calc.reports[4].flag) << "the return summary prints through the form report job";
  EXPECT_EQ(kReportErrors, calc.reports[0].severity);
  ASSERT_EQ(1u, calc.transfers.size());
  EXPECT_EQ("F1120", calc.transfers[0].sourceLibrary);
  EXPECT_FALSE(calc.transfers[0].rows.empty());
  bool l26 = false;
  for (const CalcDetail& d : calc.details) l26 = l26 || (d.form == f1120 && d.kind == 0 && d.targetForm == calc.statementForm);
  EXPECT_TRUE(l26) << "line 26 opens its statements";
}

TEST_F(LibraryCalculationsTest, AStaleOrForeignProgramIsRefusedWithTheDirectoryHashStatus) {
  CalcLibrary calc;
  ASSERT_EQ(0, ReadLibraryCalculations(*lib_, calc));
  struct Case { const char* name; void (*spoil)(CalcLibrary&); };
  const Case cases[] = {
      {"a form's directory changed", [](CalcLibrary& c) { c.forms[c.FindForm("F1125A")].directoryHash ^= 1; }},
      {"a form the library does not have", [](CalcLibrary& c) { c.forms[0].name = "F9999"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalcLibrary spoilt = calc;
    c.spoil(spoilt);
    std::string why;
    EXPECT_EQ(kStatusCalcDirectoryHash, CheckLibraryHashes(*lib_, spoilt, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST_F(LibraryCalculationsTest, ALibraryWithoutCalculationsAnswersNone) {
  FormLibrary* carry = loaded_->Library("CARRY");
  ASSERT_NE(nullptr, carry);
  CalcLibrary calc;
  EXPECT_EQ(kStatusNoCalculations, ReadLibraryCalculations(*carry, calc));
  CalcLibrary empty;
  FixtureHost host(empty);
  FormEngine engine(&host);
  EXPECT_EQ(kStatusNoCalculations, LoadLibraryCalculations(engine, *carry));
  EXPECT_FALSE(engine.CalculationsOn());
}

TEST_F(LibraryCalculationsTest, TheEngineTakesTheLibrarysCalculations) {
  CalcLibrary empty;
  FixtureHost host(empty);
  FormEngine engine(&host);
  std::string why;
  ASSERT_EQ(0, LoadLibraryCalculations(engine, *lib_, &why)) << why;
  EXPECT_TRUE(engine.CalculationsOn());
  const uint16_t f1120 = engine.Library().FindForm("F1120");
  CalcFormEntry dir;
  ASSERT_EQ(0, ReadFormDirectory(*lib_->FindForm("F1120"), dir));
  uint16_t l1c = 0, l1a = 0;
  for (size_t i = 0; i < dir.fields.size(); ++i) {
    if (dir.fields[i].name == "L1C") l1c = static_cast<uint16_t>(i + 1);
    if (dir.fields[i].name == "L1A") l1a = static_cast<uint16_t>(i + 1);
  }
  EXPECT_TRUE(engine.IsCalculated(f1120, l1c));
  EXPECT_FALSE(engine.IsCalculated(f1120, l1a));
}

TEST_F(LibraryCalculationsTest, StartUpPreparesTheLibraryWithCalculationsOn) {
  ResourceRoot* root = loaded_->Root();
  CalcLibrary empty;
  FixtureHost host(empty);
  FormEngine engine(&host);
  ASSERT_EQ(0, engine.CheckResources(root, root->GetStamp()));
  StatusCode s = 0;
  engine.PrepareLibraries(&s, root->GetStamp(), root);
  ASSERT_EQ(0, s);
  EXPECT_EQ(0, engine.LibraryStatus("F1120"));
  EXPECT_EQ(kStatusNoCalculations, engine.LibraryStatus("CARRY"));
  EXPECT_EQ(0, engine.ActivateLibrary("F1120"));
  EXPECT_NE(kCalcNone, engine.Library().FindForm("SCHJ"));
}

}  // namespace
