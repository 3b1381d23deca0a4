#pragma once
// Rectangle lists and the rectangle operations the bitmap copies, the view
// tree and its painters share. Portable; no GDI.
#include <cstdint>

#include "foundation/ItemArray.h"
#include "foundation/RootObject.h"
#include "render/RectTypes.h"

// An owned list of rectangle copies, in the order they were added.
class RectList : public RootObject {
public:
  RectList();
  ~RectList() override;
  RectList(const RectList&) = delete;
  RectList& operator=(const RectList&) = delete;

  // Appends a copy: 3 without memory, else the array's status.
  StatusCode Add(const RECT& rect);
  // The rectangle, or null when index >= Count().
  const RECT* At(uint16_t index) const;
  uint16_t Count() const { return items_.Count(); }
  void Clear();

private:
  ItemArray items_;
};

// The part of r that no rectangle of list meets, as runs merged horizontally
// within each band between edges (one rectangle per band for an area spanning
// several). A new list the caller deletes; null when it cannot be made, and
// empty when the edge arrays cannot be had.
RectList* SubtractRects(const RECT& r, const RectList* list);
// Whether r meets one of the first count rectangles of list.
bool IntersectsAnyRect(const RECT& r, const RectList& list, uint16_t count);
// Cuts rect to the reference's width and height; never grows it.
void ClampRectSize(RECT& rect, const RECT& reference);
// Cuts dest to clip, moving source with it and giving it dest's new size.
// false (nothing changed) when nothing is visible.
bool ClipRectPair(RECT& dest, RECT& source, const RECT& clip);
// ClampRectSize (dest, source), then ClipRectPair.
bool FitRectPair(RECT& dest, RECT& source, const RECT& clip);

// Walks a destination-source pair trimmed to a clip, cut by each rectangle
// of a mask list in turn: one piece per mask rectangle that meets it, or the
// whole trimmed pair once without a mask.
class MaskedRectPairs {
public:
  MaskedRectPairs(const RectList* mask, const RECT& dest, const RECT& source, const RECT& clip);
  // false when no piece is left.
  bool Next(RECT* dest, RECT* source);

private:
  const RectList* mask_;
  RECT dest_;
  RECT source_;
  RECT clip_;
  uint16_t count_;
  uint16_t index_ = 0;
  bool valid_;
};

// The visible parts of a bitmap copy: dest cut at 0 and to the source's size,
// then to clip; the source moved by as much. false and two empty rectangles
// when nothing is visible.
bool ClipCopyRects(RECT* outDest, RECT* outSource, const RECT& dest, const RECT& source,
                   const RECT& clip);
// The tiles of a grid (tile (0,0) at origin, tile size of tile) that meet the
// visible part of dest (dest within clip). false when nothing is visible.
// Divisions truncate toward zero.
bool TileRange(int32_t* firstColumn, int32_t* firstRow, int32_t* lastColumn, int32_t* lastRow,
               RECT* visible, const RECT& dest, const RECT& tile, const RECT& clip, POINT origin);
// The place of tile (column, row), cut to visible.
RECT TileRect(int32_t column, int32_t row, const RECT& tile, POINT origin, const RECT& visible);
