// The command line's words and prefixes, and the outcome text of every
// start-up status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "app/StartupText.h"

namespace {

TEST(SplitCommandLine, SplitsAsTheRunTimeSplitsArgv) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a.rtn", {"a.rtn"}},
      {"  a.rtn   b.rtn ", {"a.rtn", "b.rtn"}},
      {"\"C:\\My Returns\\acme.rtn\"", {"C:\\My Returns\\acme.rtn"}},
      {"C:\\My\" \"Returns\\x.rtn two", {"C:\\My Returns\\x.rtn", "two"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"C:\\dir\\ next", {"C:\\dir\\", "next"}},
      {"\"\"", {""}},
      {"\"a\"\"b\"", {"a\"b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.words, SplitCommandLine(c.line)) << c.line;
}

TEST(ParseStartupCommandLine, MatchesPrefixesOnTheUpperCasedLine) {
  struct Case {
    const char* line;
    uint32_t command;
    const char* path;
    size_t more;
  };
  const Case cases[] = {
      {"/print:C:\\r\\Acme.rtn", ID_CMD_STARTUP_PRINT, "C:\\r\\Acme.rtn", 0},
      {"/PRINT:\"C:\\My Returns\\Acme.rtn\"", ID_CMD_STARTUP_PRINT, "C:\\My Returns\\Acme.rtn", 0},
      {"/View:acme.rtn", ID_CMD_STARTUP_VIEW, "acme.rtn", 0},
      {"acme.rtn", 0, "acme.rtn", 0},
      {"\"C:\\My Returns\\a.rtn\" b.rtn c.rtn", 0, "C:\\My Returns\\a.rtn", 2},
      {"/PRINT", 0, "/PRINT", 0},  // shorter than the prefix: a path
      {"/PRINT:", ID_CMD_STARTUP_PRINT, "", 0},
  };
  for (const Case& c : cases) {
    const StartupCommandLine parsed = ParseStartupCommandLine(c.line, "/PRINT:", "/VIEW:");
    EXPECT_EQ(c.command, parsed.command) << c.line;
    EXPECT_EQ(c.path, parsed.path) << c.line;
    EXPECT_EQ(c.more, parsed.moreWords) << c.line;
  }
}

TEST(StartupOutcomeText, GivesEachStatusItsText) {
  struct Case {
    StatusCode status;
    uint16_t text;
    bool number;
  };
  const Case cases[] = {
      {0, IDS_OUTCOME_OK, false},         {3, IDS_OUTCOME_MEMORY, false},
      {107, IDS_OUTCOME_FILE, true},      {142, IDS_OUTCOME_FILE, true},
      {120, IDS_OUTCOME_120, false},      {122, IDS_OUTCOME_122, false},
      {131, IDS_OUTCOME_131, false},      {139, IDS_OUTCOME_FILE_DAMAGED, false},
      {144, IDS_OUTCOME_FILE_DAMAGED, false}, {146, IDS_OUTCOME_146, false},
      {214, IDS_OUTCOME_214, false},      {1001, IDS_OUTCOME_NO_MESSAGES, false},
      {1004, 0, false},                   {9999, IDS_OUTCOME_STARTUP, true},
      {1010, IDS_OUTCOME_STARTUP, true},  {1008, IDS_OUTCOME_STARTUP, true},
  };
  for (const Case& c : cases) {
    bool number = !c.number;
    EXPECT_EQ(c.text, StartupOutcomeText(c.status, IDS_OUTCOME_STARTUP, &number)) << c.status;
    EXPECT_EQ(c.number, number) << c.status;
  }
  bool number = false;
  EXPECT_EQ(IDS_OUTCOME_DOCUMENT, StartupOutcomeText(25207, IDS_OUTCOME_DOCUMENT, &number));
}

}  // namespace
