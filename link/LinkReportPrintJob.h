#pragma once
// Win32 only. LinkReportPrintJob: the rows of a link tree list printed as a
// report: a header block on the first page (title, time, the other program,
// its data file, the return, the document), then on every page the page
// line, the column titles and the rows drawn as on screen, framed by lines.
#include <windows.h>

#include <string>

#include "foundation/Status.h"

class OutlineList;

class LinkReportPrintJob {
public:
  // linkKind: 1 accounting, otherwise personal-finance.
  LinkReportPrintJob(OutlineList* list, const std::string& title, int linkKind);
  virtual ~LinkReportPrintJob() = default;

  // What the header names beside the title.
  std::string programVersion;
  std::string dataFile;
  std::string returnName;
  std::string documentPath;

  // Sets the line height and the pages; 10250 (before any page) when the
  // printer's font has no height or a page holds fewer than four lines.
  virtual StatusCode BeginPrinting(HDC dc);
  virtual StatusCode PrintPage(HDC dc, int page);
  // The whole job on a printer DC: document, pages, end; the first failure.
  StatusCode Print(HDC dc, const char* documentName);

  int Pages() const { return pages_; }
  int LinesPerPage() const { return linesPerPage_; }
  int LineHeight() const { return lineHeight_; }
  int Scale() const { return scale_; }

  int PrintHeader(HDC dc, int x);
  int PrintColumnTitles(HDC dc, int x, int y, int count, const int* tabs);
  void ComputeTabs(HDC dc, int* tabs);
  static void PrintText(HDC dc, int x, int y, const std::string& text);

private:
  HFONT MakeFont(HDC dc) const;

  OutlineList* list_;
  int linesPerPage_ = 0;
  int lineHeight_ = 0;
  int scale_ = 1;
  std::string title_;
  int linkKind_;
  int pages_ = 0;
};
