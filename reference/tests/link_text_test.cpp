/*
 * Checks IsPlainDataName against a table of accepted and refused names, then against a null
 * pointer and the length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "reference/LinkText.h"

namespace {

TEST(LinkText, OnlyPlainNamesInsideTheDataFolderAreTaken) {
  struct Case {
    const char* name;
    int want;
  } cases[] = {
      {"f1120p1.bmp", 1},
      {"pictures\\f1120p1.bmp", 1},
      {"sched.wks", 1},
      {"", 0},
      {"C:\\windows\\system.ini", 0},
      {"c:system.ini", 0},
      {"\\windows\\win.ini", 0},
      {"/etc/passwd", 0},
      {"\\\\server\\share\\x.bmp", 0},
      {"..\\TAXDESK.INI", 0},
      {"pictures\\..\\..\\x.bmp", 0},
      {"pictures\\.\\x.bmp", 0},
      {"pictures\\", 0},
      {"a?b.bmp", 0},
      {"a\tb.bmp", 0},
  };
  for (const Case& c : cases) {
    // Every row shares one EXPECT_EQ, so the trace is what tells a failing name apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPlainDataName(c.name), c.want);
  }
  EXPECT_EQ(IsPlainDataName(nullptr), 0);
  // The limit is inclusive: 255 characters pass and 256 fail, not counting the terminator.
  EXPECT_EQ(IsPlainDataName(std::string(255, 'a').c_str()), 1);
  EXPECT_EQ(IsPlainDataName(std::string(256, 'a').c_str()), 0);
}

}  // namespace
