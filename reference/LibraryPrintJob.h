#pragma once
// Win32 only. Prints what a library window shows on one page: the header
// pane's text above the main pane's, a quarter inch in from every edge.
// Each pane gets a print view of its own on the pane's collection, moved to
// the pane's place when printing begins.
#include <windows.h>

#include "reference/LibraryTextWindow.h"
#include "reference/RetrievalView.h"
#include "render/PrintJob.h"

enum : uint16_t { kStringLibraryPrinting = 25606, kIconLibraryPrinting = 8000 };

class LibraryPrintJob : public PrintJobBase {
 public:
  // Either pane may be null; neither is owned.
  LibraryPrintJob(LibraryTextWindow* header, LibraryTextWindow* main, uint16_t textId = kStringLibraryPrinting,
                  uint16_t iconId = kIconLibraryPrinting, uint16_t flags = 6);
  ~LibraryPrintJob() override;

  SIZE GetMargins() const { return margins_; }

 protected:
  StatusCode BeginPrinting(CDC* dc, PrintInfo* info) override;
  StatusCode PrintPage(CDC* dc, PrintInfo* info) override;

 private:
  StatusCode MakePrintView(LibraryTextWindow* pane, RetrievalView** view);

  LibraryTextWindow* header_;
  LibraryTextWindow* main_;
  RetrievalView* headerView_ = nullptr;
  RetrievalView* mainView_ = nullptr;
  SIZE margins_ = {0, 0};
};
