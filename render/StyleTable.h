#pragma once
// Style tables: the named cells (rectangles) and colours of one bitmap, and
// the parser of their RCDATA token stream. Portable.
//
// The stream is 16-bit little-endian words. Top level: 5601 a cell grid (at
// most once), 5602 a rectangle section, 5603 a colour section, 0xFFFF the end.
// Grid: cell ids, 5607 before a cell that starts a new row, 5604 the end;
// every row but the last has the first row's length, at most 99 cells, cells
// W / columns by H / rows of the bitmap. Rectangle section: (id, text
// "l,t,r,b") pairs until 5605. Colour section: (id, text "r,g,b") pairs until
// 5606. A text is 16-bit characters (low byte used) up to one whose low byte
// is 0. Anything else, a bad text or running off the end fails the table.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "render/RectTypes.h"

enum : uint16_t {
  kStyleGrid = 5601,
  kStyleRects = 5602,
  kStyleColours = 5603,
  kStyleGridEnd = 5604,
  kStyleRectsEnd = 5605,
  kStyleColoursEnd = 5606,
  kStyleNewRow = 5607,
  kStyleEnd = 0xFFFF,
};

class StyleCell : public RootObject {
public:
  StyleCell(const RECT& rect, uint32_t id) : rect_(rect), id_(id) {}
  RECT rect_;
  uint32_t id_;
};

class StyleColour : public RootObject {
public:
  StyleColour(COLORREF colour, uint32_t id) : colour_(colour), id_(id) {}
  COLORREF colour_;
  uint32_t id_;
};

class StyleTable : public RootObject {
public:
  StyleTable() = default;
  ~StyleTable() override;
  StyleTable(const StyleTable&) = delete;
  StyleTable& operator=(const StyleTable&) = delete;

  // 1, or 0 when memory runs out.
  int AddCell(const RECT& rect, uint32_t id);
  int AddColour(COLORREF colour, uint32_t id);
  // The n-th (from 1, in the order added) cell or colour with the id: 1 and
  // the value, or 0.
  int FindCell(uint32_t id, RECT* rect, int n) const;
  int CountCells(uint32_t id) const;
  int FindColour(uint32_t id, COLORREF* colour, int n) const;
  int CountColours(uint32_t id) const;
  uint16_t CellCount() const { return cells_ ? cells_->Count() : 0; }
  const StyleCell* CellAt(uint16_t i) const;

private:
  ItemArray* cells_ = nullptr;
  ItemArray* colours_ = nullptr;
};

// Asked only when a grid is met: the bitmap's width and height, false when
// there is no bitmap.
typedef std::function<bool(int32_t* width, int32_t* height)> BitmapSizeQuery;

// Reads a whole table from data (size bytes) into table. true on success;
// on failure the table holds what was added before it (the caller drops it).
bool ParseStyleTable(const uint8_t* data, size_t size, StyleTable& table,
                     const BitmapSizeQuery& bitmapSize);
