#pragma once
// Win32 only. ListPrintJob: prints a list box's lines as a report: the
// report's heading (a string of the current resource module) and one
// heading line per list line, in order.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/PrintJob.h"

// The items of a list's report, taken from the list when made.
class ListLineItems : public PrintItemSource {
 public:
  ListLineItems(HWND list, const std::string& heading);
  StatusCode Start() override;
  bool Next(PrintItem* item) override;
  const std::vector<PrintItem>& Items() const { return items_; }

 private:
  std::vector<PrintItem> items_;
  size_t next_ = 0;
};

class ListPrintJob : public PrintJob {
 public:
  // headingId: the report's heading (string table); the cancel window's
  // values as for every print job.
  ListPrintJob(HWND list, uint16_t headingId, uint16_t textId, uint16_t iconId, uint16_t flags);
  const ListLineItems& Lines() const { return lines_; }

 private:
  ListLineItems lines_;
};
