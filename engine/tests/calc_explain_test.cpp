// How a calculated amount is worked out: the formula rebuilt from the rule's
// program, with the lines' amounts, or the rule's label where the program
// holds conditions.
#include <gtest/gtest.h>

#include "engine/CalcExplain.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/TestLibrary.h"

namespace {

const char* const kDir = "form F\n  A 10\n  B 10\n  C 10\n  R 10\n  S 10\nform G\n  X 10\n";
enum : uint16_t { kA = 1, kB = 2, kC = 3, kR = 4, kS = 5 };

TEST(CalcExplain, TheFormulaWithItsLinesAmountsAndResult) {
  struct Case {
    const char* rule;
    const char* want;
  };
  const Case cases[] = {
      {"A - B", "Line 3 = line 1c - line 2 = 120,000 - 45,000 = 75,000"},
      {"A - (B + C)", "Line 3 = line 1c - (line 2 + line 2b) = 120,000 - (45,000 + 5,000) = 70,000"},
      {"(A - B) * 2", "Line 3 = (line 1c - line 2) x 2 = (120,000 - 45,000) x 2 = 150,000"},
      {"-A + C", "Line 3 = -line 1c + line 2b = -120,000 + 5,000 = (115,000)"},
      {"max(A - B, 0)", "Line 3 = max(line 1c - line 2, 0) = max(120,000 - 45,000, 0) = 75,000"},
      {"G.X + A", "Line 3 = Form G line 9 + line 1c = 2,500 + 120,000 = 122,500"},
      // Conditions: the rule's label.
      {"if(A > B, A, B) \"Line 3: the larger\"", "Line 3 = Line 3: the larger = 120,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string rule = std::string(c.rule).find('"') == std::string::npos ? std::string(c.rule) + " \"Line 3\""
                                                                             : std::string(c.rule);
    const CalcLibrary lib = CompileTestLibrary(kDir, "form F\n calc R = " + rule + "\n");
    FixtureHost host(lib);
    FormEngine engine(&host);
    ASSERT_EQ(0, engine.UseLibrary(lib));
    host.SetEngine(&engine);
    const ReturnId ret = host.AddReturn();
    const InstanceId f = host.Add(ret, 0);
    const InstanceId g = host.Add(ret, 1);
    host.SetFieldLabel(0, kA, "Line 1c");
    host.SetFieldLabel(0, kB, "Line 2");
    host.SetFieldLabel(0, kC, "Line 2b");
    host.SetFieldLabel(0, kR, "Line 3");
    host.SetFieldLabel(1, 1, "Line 9");
    host.SetFormTitle(1, "Form G");
    host.UserStore(f, kA, true, 120000);
    host.UserStore(f, kB, true, 45000);
    host.UserStore(f, kC, true, 5000);
    host.UserStore(g, 1, true, 2500);
    engine.ActivateReturn(ret);
    ASSERT_EQ(0, engine.RunAll());
    EXPECT_EQ(c.want, ExplainCalculation(engine, host, f, kR, 0));
  }
}

TEST(CalcExplain, NothingForAFieldWithoutACalculation) {
  const CalcLibrary lib = CompileTestLibrary(kDir, "form F\n calc R = A \"Line 3\"\n");
  FixtureHost host(lib);
  FormEngine engine(&host);
  ASSERT_EQ(0, engine.UseLibrary(lib));
  host.SetEngine(&engine);
  const ReturnId ret = host.AddReturn();
  const InstanceId f = host.Add(ret, 0);
  engine.ActivateReturn(ret);
  ASSERT_EQ(0, engine.RunAll());
  EXPECT_EQ("", ExplainCalculation(engine, host, f, kS, 0));
  EXPECT_EQ("", ExplainCalculation(engine, host, f, kA, 0));
}

}  // namespace
