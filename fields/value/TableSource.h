#pragma once
// One table of a form instance's page: the rows of a repeat group, of which
// the page shows a window of rows from its top row. The source answers the
// table's geometry in rows, its fill and limits, and inserts and deletes
// rows (the values below move with them). Top rows are the page view's, so
// the page and the grid draw the same rows.
#include <cstdint>
#include <vector>

#include "foundation/Status.h"

class FormInstance;
class PageDrawing;

enum : StatusCode {
  kStatusNoTable = 4,
  kStatusTableFull = 10605,  // no more rows fit
  kStatusNoRow = 10606,      // no filled row there
};

class TableSource {
 public:
  // The table of repeat group key on the page; 4 when the page has none.
  StatusCode Load(FormInstance* instance, PageDrawing* page, uint16_t key);
  bool IsLoaded() const { return instance_ != nullptr; }
  uint16_t Key() const { return key_; }
  FormInstance* Instance() const { return instance_; }
  bool HasFrameLines() const { return frame_; }
  const std::vector<uint16_t>& Columns() const { return columns_; }

  uint16_t VisibleRows() const { return visible_; }
  // The first row shown (1 at least).
  uint16_t TopRow() const;
  StatusCode SetTopRow(uint16_t row);
  uint16_t LastFilledRow() const;
  // The group's row limit; 0 for a group that grows.
  uint16_t MaxRows() const { return max_; }
  // The last row offered: one past the last filled, a window at least,
  // never past the limit.
  uint16_t BottomRow() const;
  // The window needs scrolling: fewer rows shown than the table can hold
  // (a growing group counts as 1000 rows).
  bool NeedsScrollBar() const { return visible_ < (max_ != 0 ? max_ : 1000); }

  // Insert: an empty row at row, the rows from there down moving one down;
  // refused with 10605 when the last filled row is at the limit.
  bool TableTest() const;
  StatusCode TableAction(uint16_t row);
  // Delete: the row's values go and the rows below close up; 10606 for a
  // row past the last filled one.
  bool RowTest(uint16_t row, StatusCode* status) const;
  StatusCode RowAction(uint16_t row);
  // The child instance attached to a column of the row, or null.
  FormInstance* RowLinkedInstance(uint16_t row) const;

 private:
  StatusCode CopyRow(uint16_t from, uint16_t to);
  StatusCode ClearRow(uint16_t row);

  FormInstance* instance_ = nullptr;
  PageDrawing* page_ = nullptr;
  uint16_t key_ = 0xFFFF;
  uint16_t visible_ = 0, max_ = 0;
  bool frame_ = false;
  std::vector<uint16_t> columns_;
};
