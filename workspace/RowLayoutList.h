#pragma once
// The standard button sizes: an RCDATA resource of rows, each with two
// words and a rectangle text ("left,top,right,bottom" in 16-bit characters,
// 0-terminated), after a 16-bit row count. Button builders take the first
// row at least as wide as they need, else the last (widest) one.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Status.h"

class RowLayoutRow {
 public:
  virtual ~RowLayoutRow() = default;
  // Reads one row of [p, end): the pointer after it, or null when the row
  // runs past end (status 10250). A rectangle text shorter than 7
  // characters or with fewer than four numbers gives 10250 and the
  // pointer after its terminator.
  const uint8_t* Read(StatusCode* status, const uint8_t* p, const uint8_t* end);
  int GetWidth() const { return rect_.right - rect_.left; }
  int GetHeight() const { return rect_.bottom - rect_.top; }
  const RECT& GetRect() const { return rect_; }
  uint32_t GetFirstWord() const { return first_; }
  uint32_t GetSecondWord() const { return second_; }

 private:
  uint32_t first_ = 0, second_ = 0;
  RECT rect_ = {0, 0, 0, 0};
};

class RowLayoutList {
 public:
  RowLayoutList() = default;
  RowLayoutList(StatusCode* status, uint16_t id, HMODULE module) { *status = Load(id, module); }
  virtual ~RowLayoutList() = default;

  // Appends the rows of RCDATA id in the module: 149 missing, 3 not
  // loadable, 10250 not lockable or malformed; rows read before a failure
  // stay.
  StatusCode Load(uint16_t id, HMODULE module);
  // The same over resource bytes; the reads stay inside them.
  StatusCode Parse(const uint8_t* data, size_t size);

  // The first row in list order at least n wide (or high), else null.
  const RowLayoutRow* FindRowByWidth(uint16_t n) const;
  const RowLayoutRow* FindRowByHeight(uint16_t n) const;
  const RowLayoutRow* GetFirstRow() const { return rows_.empty() ? nullptr : rows_.front().get(); }
  const RowLayoutRow* GetLastRow() const { return rows_.empty() ? nullptr : rows_.back().get(); }
  size_t GetCount() const { return rows_.size(); }

 private:
  std::vector<std::unique_ptr<RowLayoutRow>> rows_;
};
