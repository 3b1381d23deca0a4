#include "link/LinkReport.h"

StatusCode LinkReportPages::Plan(int rows, int printableHeight, int lineHeight, int* linesPerPage, int* pages) {
  *linesPerPage = 0;
  *pages = 0;
  if (lineHeight < 1) return kStatusNoLines;
  const int lines = printableHeight / lineHeight - 1;
  if (lines < kMinimumLines) return kStatusNoLines;
  const int slots = lines - kTitleLines;
  *linesPerPage = lines;
  *pages = (rows + kHeaderLines + slots - 1) / slots;
  return 0;
}

// The header's lines count as the first rows' slots: page n holds slots
// (n - 1) * s to n * s - 1 of the rows after the header.
int LinkReportPages::FirstRow(int page, int linesPerPage) {
  const int slots = linesPerPage - kTitleLines;
  const int first = slots * (page - 1) - kHeaderLines;
  return first > 0 ? first : 0;
}

int LinkReportPages::RowsOnPage(int page, int linesPerPage, int rows) {
  const int slots = linesPerPage - kTitleLines;
  int end = slots * page - kHeaderLines;
  if (end > rows) end = rows;
  const int first = FirstRow(page, linesPerPage);
  return end > first ? end - first : 0;
}
