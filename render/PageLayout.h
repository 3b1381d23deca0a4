#pragma once
// A form's page layout decoded from its compiled items (PageRecords.h): the
// sheet (one printed page, or several stacked down), one cell per field, one
// table per repeat group, the static art in drawing order and the texts of
// its text ops. Every count and size is checked against its item; a layout
// that does not decode is refused whole.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RootObject.h"
#include "foundation/Status.h"
#include "render/PageRecords.h"

class FormDefinition;

enum : StatusCode {
  kStatusNoLayout = 10260,   // no layout, no cell for the field, or a point on no cell
  kStatusBadLayout = 10262,  // a compiled layout that does not decode
};

struct CellLayout {
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint8_t font = 0, flags = 0, extra = 0, mode = 0;
  bool Present() const { return w > 0 && h > 0; }
};

// A table's rectangle holds all its rows, as printed; on screen a view may
// show fewer (screenRows), from its top row down, and scroll over the rest.
struct TableLayout {
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint8_t rows = 0, flags = 0, headerH = 0, overflow = 0;
  uint8_t screenRows = 0;  // rows shown on screen; equals rows unless fewer are asked
  int16_t Pitch() const { return rows ? static_cast<int16_t>(h / rows) : int16_t(0); }
  uint8_t ShownRows(bool screen) const { return screen && screenRows && screenRows < rows ? screenRows : rows; }
};

struct PageOp {
  uint8_t op = 0, flags = 0;
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint8_t a = 0, b = 0;
  uint16_t text = 0xFFFF;  // index into texts for a text op
};

struct PageText {
  uint8_t font = 0;
  bool white = false;
  std::string text;
};

// The raw items of one layout, each a pointer and its size (null: absent).
struct PageLayoutItems {
  const uint8_t* cells = nullptr;
  uint32_t cellsSize = 0;
  const uint8_t* tables = nullptr;
  uint32_t tablesSize = 0;
  const uint8_t* ops = nullptr;
  uint32_t opsSize = 0;
  const uint8_t* texts = nullptr;
  uint32_t textsSize = 0;
};

class PageLayout : public RootObject {
public:
  PageLayout() = default;
  // Decodes the four items; fieldCount and groupCount are the form's, and
  // the counts of cells and tables must equal them. 10262 on any fault.
  StatusCode Decode(const PageLayoutItems& items, uint16_t fieldCount, uint16_t groupCount);
  // Reads the form's items; a new layout the caller owns, or 10260 without
  // a layout and 10262 for one that does not decode.
  static StatusCode Load(FormDefinition* form, PageLayout** out);

  int16_t SheetWidth() const { return sheetW_; }
  int16_t SheetHeight() const { return sheetH_; }
  uint8_t DefaultFont() const { return defaultFont_; }
  // The printed pages of the sheet, stacked down at PageHeight() each: a
  // view scrolls over them all, a print run prints page i (0-based) with
  // the origin moved down by PageTop(i).
  uint8_t PageCount() const { return pages_; }
  int16_t PageHeight() const { return static_cast<int16_t>(sheetH_ / pages_); }
  int16_t PageTop(uint8_t page) const { return static_cast<int16_t>(page * (sheetH_ / pages_)); }
  uint16_t CellCount() const { return static_cast<uint16_t>(cells_.size()); }
  // The field's cell, null without one.
  const CellLayout* Cell(uint16_t field) const;
  uint16_t TableCount() const { return static_cast<uint16_t>(tables_.size()); }
  // The table of repeat group `group` (0-based), null when it has none.
  const TableLayout* Table(uint16_t group) const;
  const std::vector<PageOp>& Ops() const { return ops_; }
  const std::vector<PageText>& Texts() const { return texts_; }
  const PageText* TextOf(const PageOp& op) const {
    return op.text < texts_.size() ? &texts_[op.text] : nullptr;
  }

private:
  int16_t sheetW_ = 0, sheetH_ = 0;
  uint8_t defaultFont_ = 0;
  uint8_t pages_ = 1;
  std::vector<CellLayout> cells_;
  std::vector<TableLayout> tables_;
  std::vector<PageOp> ops_;
  std::vector<PageText> texts_;
};
