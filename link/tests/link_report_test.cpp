// The link report's pages: how many, and which row each begins with.
#include <gtest/gtest.h>

#include "link/LinkReport.h"

namespace {

TEST(LinkReportPages, PagesAndFirstRows) {
  struct Case {
    int rows, height, lineHeight;
    StatusCode status;
    int lines, pages;
    int firstOfPage2;
  } cases[] = {
      {40, 610, 10, 0, 60, 1, 50},   // (40 + 7) / 57 rounded up
      {100, 610, 10, 0, 60, 2, 50},  // the second page starts with row 50
      {50, 610, 10, 0, 60, 1, 50},   // exactly the first page
      {51, 610, 10, 0, 60, 2, 50},
      {0, 610, 10, 0, 60, 1, 50},    // the header alone
      {10, 50, 10, 0, 4, 17, 0},     // four lines: one row a page
      {10, 40, 10, 10250, 0, 0, 0},  // three lines: refused
      {10, 20, 10, 10250, 0, 0, 0},  // one line
      {10, 600, 0, 10250, 0, 0, 0},  // a font without height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rows << " rows, height " << c.height << "/" << c.lineHeight);
    int lines = -1, pages = -1;
    EXPECT_EQ(LinkReportPages::Plan(c.rows, c.height, c.lineHeight, &lines, &pages), c.status);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(pages, c.pages);
    if (c.status) continue;
    EXPECT_EQ(LinkReportPages::FirstRow(1, lines), 0);
    if (lines == 60) {
      EXPECT_EQ(LinkReportPages::FirstRow(2, lines), c.firstOfPage2);
    }
    // Every row is printed once, page after page.
    int next = 0;
    for (int p = 1; p <= pages; ++p) {
      const int n = LinkReportPages::RowsOnPage(p, lines, c.rows);
      if (n > 0) {
        EXPECT_EQ(LinkReportPages::FirstRow(p, lines), next) << "page " << p;
      }
      next += n;
    }
    EXPECT_EQ(next, c.rows);
  }
}

}  // namespace
