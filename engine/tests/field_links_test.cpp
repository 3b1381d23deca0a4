// Field links of a linked library as rules: the carryover worksheets (CARRY)
// take Form 1120's amounts from the return they link to, carried with origin
// Transfer and the link's flag word.
#include <gtest/gtest.h>

#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

namespace {

uint16_t FieldOf(const CalcDirectory& dir, uint16_t form, const char* name) {
  const auto& fields = dir.forms[form].fields;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return static_cast<uint16_t>(i + 1);
  ADD_FAILURE() << "no field " << name << " on " << dir.forms[form].name;
  return 1;
}

// The 1120 calculations with CARRY's links added, and the directory of every
// form they hold.
class LinkedCalculations : public ::testing::Test {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    library_.reset(new LoadedLibrary("field_links", {"F1120.RES", "CARRY.RES"}));
    ASSERT_TRUE(library_->Calculations(calc_, dir_));
    own_ = static_cast<uint16_t>(calc_.forms.size());
    FormLibrary* carry = library_->Library("CARRY");
    ASSERT_NE(nullptr, carry);
    std::string why;
    ASSERT_EQ(0, AddFieldLinks(*carry, calc_, &why)) << why;
    for (uint16_t f = own_; f < calc_.forms.size(); ++f) {
      dir_.forms.emplace_back();
      ASSERT_EQ(0, ReadFormDirectory(*carry->FindForm(calc_.forms[f].name.c_str()), dir_.forms.back()));
    }
  }
  uint16_t Form(const char* name) const { return calc_.FindForm(name); }
  uint16_t Field(const char* form, const char* name) const { return FieldOf(dir_, Form(form), name); }

  std::unique_ptr<LoadedLibrary> library_;
  CalcLibrary calc_;
  CalcDirectory dir_;
  uint16_t own_ = 0;
};

TEST_F(LinkedCalculations, LinksBecomeRulesOfTheLinkingForms) {
  EXPECT_EQ("CARRY", calc_.linkedLibrary);
  EXPECT_EQ(own_, calc_.linkedFirst);
  ASSERT_EQ(own_ + 2u, calc_.forms.size()) << "CARRYWK and COGSWK";
  uint16_t topRank = 0;
  for (uint16_t f = 0; f < own_; ++f)
    for (const CalcRule& r : calc_.forms[f].rules) topRank = std::max(topRank, r.rank);

  struct Case { const char* form; const char* field; CalcRuleKind kind; const char* sourceForm; const char* source; };
  const Case cases[] = {
      {"CARRYWK", "TAXINC", CalcRuleKind::Default, "F1120", "L30"},
      {"CARRYWK", "NOLDED", CalcRuleKind::Calc, "F1120", "L29A"},  // link flag bit 0
      {"CARRYWK", "RECEIPTS", CalcRuleKind::Default, "F1120", "L1A"},
      {"COGSWK", "ENDINV", CalcRuleKind::Default, "F1125A", "L7"},
      {"COGSWK", "GROSSREC", CalcRuleKind::Default, "F1120", "L1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + "." + c.field);
    const CalcFormProgram& p = calc_.forms[Form(c.form)];
    const CalcRule* rule = nullptr;
    for (const CalcRule& r : p.rules)
      if (r.target == Field(c.form, c.field)) rule = &r;
    ASSERT_NE(nullptr, rule);
    EXPECT_EQ(c.kind, rule->kind);
    EXPECT_GT(rule->rank, topRank);
    EXPECT_EQ("LOAD linked form " + std::to_string(Form(c.sourceForm)) + " " +
                  std::to_string(Field(c.sourceForm, c.source)) + "; END",
              DisassembleCalcRule(p, *rule));
  }
  for (const CalcRule& r : calc_.forms[Form("CARRYWK")].rules)
    EXPECT_NE(Field("CARRYWK", "NOLLEFT"), r.target) << "an unlinked field has no rule";
  EXPECT_EQ(0, VerifyCalcLibrary(calc_));
}

TEST_F(LinkedCalculations, LinkingReturnCarriesTheLinkedReturnsAmounts) {
  FixtureHost host(calc_);
  FormEngine engine(&host);
  ASSERT_EQ(0, engine.UseLibrary(calc_));
  host.SetEngine(&engine);
  const ReturnId r1120 = host.AddReturn(), carry = host.AddReturn();
  host.SetLinkedReturn(carry, r1120);
  const InstanceId main = host.Add(r1120, Form("F1120"));
  host.Add(r1120, Form("SCHJ"));
  const InstanceId cogs = host.Add(r1120, Form("F1125A"));
  const InstanceId wk = host.Add(carry, Form("CARRYWK"));
  const InstanceId inv = host.Add(carry, Form("COGSWK"));
  engine.ActivateReturn(r1120);
  engine.ActivateReturn(carry);
  ASSERT_EQ(0, host.UserStore(main, Field("F1120", "L1A"), true, 500000));
  ASSERT_EQ(0, host.UserStore(main, Field("F1120", "L29A"), true, 10000));
  ASSERT_EQ(0, host.UserStore(cogs, Field("F1125A", "L7"), true, 40000));
  ASSERT_EQ(0, engine.RunAll());

  const uint16_t receipts = Field("CARRYWK", "RECEIPTS"), taxinc = Field("CARRYWK", "TAXINC"),
                 nolded = Field("CARRYWK", "NOLDED");
  auto expectCarried = [&](InstanceId id, uint16_t field, int64_t units) {
    const HostValue& v = host.Value(id, field);
    EXPECT_EQ(kHostSet | kHostTransferred, v.state) << "field " << field;
    EXPECT_EQ(units, v.units) << "field " << field;
    EXPECT_EQ(kHostLinkFlagWord, host.FlagWord(id, field)) << "field " << field;
  };
  expectCarried(wk, receipts, 500000);
  expectCarried(wk, nolded, 10000);
  const uint16_t l30 = Field("F1120", "L30");
  const int64_t taxable = host.Value(main, l30).units;
  ASSERT_TRUE(host.Value(main, l30).IsSet());
  expectCarried(wk, taxinc, taxable);
  expectCarried(inv, Field("COGSWK", "ENDINV"), 40000);
  expectCarried(inv, Field("COGSWK", "GROSSREC"), 500000);

  // An edit of the source marks the linking return's fields.
  ASSERT_EQ(0, host.UserStore(main, Field("F1120", "L1A"), true, 600000));
  EXPECT_TRUE(engine.HasPendingWork(carry));
  ASSERT_EQ(0, engine.RunAll());
  expectCarried(wk, receipts, 600000);
  expectCarried(wk, taxinc, taxable + 100000);
  expectCarried(inv, Field("COGSWK", "GROSSREC"), 600000);

  // A default link gives way to the user's value; a calc link refuses typing
  // until its switch is on, then keeps the override with a warning.
  ASSERT_EQ(0, host.UserStore(wk, taxinc, true, 1234));
  EXPECT_EQ(kStatusFieldCalculated, host.UserStore(wk, nolded, true, 5000));
  host.SetSwitch(wk, nolded, true);
  ASSERT_EQ(0, host.UserStore(wk, nolded, true, 5000));
  ASSERT_EQ(0, host.UserStore(main, Field("F1120", "L1A"), true, 700000));
  ASSERT_EQ(0, engine.RunAll());
  EXPECT_EQ(1234, host.Value(wk, taxinc).units);
  EXPECT_EQ(kHostSet | kHostEntered, host.Value(wk, taxinc).state);
  EXPECT_EQ(0, host.FlagWord(wk, taxinc));
  EXPECT_EQ(5000, host.Value(wk, nolded).units);
  bool warned = false;
  for (const Finding& f : engine.FindingsOf(wk))
    warned |= f.text == "NOLDED was entered as 5,000; the calculation gives 10,000";
  EXPECT_TRUE(warned);
  expectCarried(wk, receipts, 700000);

  // A linking return that is not loaded is not marked.
  host.SetLoaded(carry, false);
  ASSERT_EQ(0, host.UserStore(main, Field("F1120", "L1A"), true, 800000));
  EXPECT_FALSE(engine.HasPendingWork(carry));
  ASSERT_EQ(0, engine.RunAll());
  expectCarried(wk, receipts, 700000);

  // Without a return to link to, the carried amounts are cleared.
  host.SetLoaded(carry, true);
  host.SetLinkedReturn(carry, kNoInstance);
  engine.Recalculate(carry);
  ASSERT_EQ(0, engine.RunAll());
  EXPECT_FALSE(host.Value(wk, receipts).IsSet());
  EXPECT_EQ(0, host.FlagWord(wk, receipts));
  EXPECT_EQ(1234, host.Value(wk, taxinc).units) << "the user's value stands";
}

TEST_F(LinkedCalculations, PreparedAtStartUpAndTheLinkedLibraryActivatesOnThem) {
  FormEngine engine(nullptr);
  StatusCode s = 0;
  ResourceRoot* root = library_->Root();
  engine.PrepareLibraries(&s, root->GetStamp(), root);
  engine.PrepareLinks(&s, root->GetStamp(), root);
  ASSERT_EQ(0, s);
  EXPECT_EQ(0, engine.LibraryStatus("F1120"));
  EXPECT_EQ(0, engine.ActivateLibrary("CARRY")) << "a CARRY return runs on the 1120 calculations";
  ASSERT_TRUE(engine.CalculationsOn());
  EXPECT_EQ("CARRY", engine.Library().linkedLibrary);
  EXPECT_NE(kCalcNone, engine.Library().FindForm("CARRYWK"));
  EXPECT_TRUE(engine.IsCalculated(engine.Library().FindForm("CARRYWK"), Field("CARRYWK", "NOLDED")));
  EXPECT_EQ(0, engine.ActivateLibrary("F1120"));
}

}  // namespace
