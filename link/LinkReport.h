#pragma once
// The pages of the link report: a header block of 7 lines on the first
// page, then on every page a page line and two lines of column titles, and
// the tree list's rows in the lines left.
#include <cstdint>

#include "foundation/Status.h"

class LinkReportPages {
public:
  // A printer with fewer lines than this cannot hold a row under the titles.
  enum : int { kMinimumLines = 4, kHeaderLines = 7, kTitleLines = 3 };
  enum : StatusCode { kStatusNoLines = 10250 };

  // Lines per page from the printable height and the line height (the
  // lines that fit, less one); 10250 for a page under kMinimumLines.
  static StatusCode Plan(int rows, int printableHeight, int lineHeight, int* linesPerPage, int* pages);
  // The first row of page n (1-based) and how many rows it prints.
  static int FirstRow(int page, int linesPerPage);
  static int RowsOnPage(int page, int linesPerPage, int rows);
};
