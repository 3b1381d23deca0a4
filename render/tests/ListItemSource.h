#pragma once
// A print job's item source over a fixed list, for the print tests.
#include <utility>
#include <vector>

#include "render/PrintJob.h"

class ListSource : public PrintItemSource {
 public:
  explicit ListSource(std::vector<PrintItem> items) : items_(std::move(items)) {}
  StatusCode Start() override {
    next_ = 0;
    return kStatusOk;
  }
  bool Next(PrintItem* item) override {
    if (next_ >= items_.size()) return false;
    *item = items_[next_++];
    return true;
  }

 private:
  std::vector<PrintItem> items_;
  size_t next_ = 0;
};
