// The template lint finds each broken rule of a fixture, and nothing else.
#include "kit/TemplateLint.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(TemplateLint, FindsEachBrokenRule) {
  FILE* f = std::fopen(TD_LINT_FIXTURE, "rb");
  ASSERT_NE(f, nullptr) << TD_LINT_FIXTURE;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  LintFindings out;
  LintResourceFile(bytes.data(), bytes.size(), out);
  LintFindings want = {
      "PANEL200: item 2 (id 3): AUTORADIOBUTTON: use RADIOBUTTON",
      "PANEL200: item 4 (id 5): unknown class \"NOSUCHCLASS\"",
      "PANEL200: item 5 (id 6): outside the template's rectangle",
  };
  EXPECT_EQ(out, want);
}

TEST(TemplateLint, MalformedInputIsAFinding) {
  const uint8_t cut[] = {0x20, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 5, 0};
  LintFindings out;
  LintResourceFile(cut, sizeof cut, out);
  ASSERT_EQ(out.size(), 1u);
  out.clear();
  LintTemplate("x", cut, 3, out);
  EXPECT_EQ(out, LintFindings{"x: item -1 (id 0): not a whole dialog template"});
}

}  // namespace
