#pragma once
// The placements of one form page in tab order, and the searches the form
// view's keys make over them: by position, the next or previous in tab order
// (optionally only marked fields), the first or last, and the nearest in a
// direction. Rectangles are the layout's own units (fine units across, form
// lines down), the same at every zoom.
#include <cstdint>
#include <vector>

#include "foundation/Status.h"

class FormInstance;
class PageLayout;

enum class Placement : uint8_t { Value, Display, Button, CheckCell };

struct FieldLocation {
  Placement kind = Placement::Value;
  uint16_t field = 0, sub = 0;
  uint16_t tableKey = 0xFFFF;  // the repeat group of a table cell, 0xFFFF outside tables
  int16_t x = 0, y = 0, w = 0, h = 0;
};

enum : uint8_t { kFilterMarked = 0x80 };
enum : StatusCode { kStatusNotOnPage = 4, kStatusNoField = 11050 };
// Directions of FindInDirection.
enum : int { kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3 };

class FieldNavigator {
 public:
  // Indexes the layout's cells for the instance: one placement per field
  // with a cell, a table's columns row by row (sub-positions from 1, down
  // to one past the last filled row, a window of rows at least, within the
  // group's limit), in layout order. 6 without an instance or layout.
  StatusCode Init(FormInstance* instance, const PageLayout* layout);
  FormInstance* GetInstance() const { return instance_; }
  size_t Count() const { return places_.size(); }
  const FieldLocation& At(size_t i) const { return places_[i]; }

  // 4 when the position has no placement.
  StatusCode Find(uint16_t field, uint16_t sub, FieldLocation& out) const;
  // From the position (0, 0: before the first) the next placement in tab
  // order, or the previous one with back; filter kFilterMarked keeps fields
  // marked as estimates or noted. found 0 at the end (nothing is wrapped here).
  StatusCode FindTab(uint16_t field, uint16_t sub, bool back, uint8_t filter, FieldLocation& out,
                     bool& found) const;
  StatusCode FirstOrLast(bool last, uint8_t filter, FieldLocation& out, bool& found) const;
  // The placement wholly in that direction with the least main distance plus
  // twice the cross offset; on a tie the one overlapping on the cross axis.
  StatusCode FindInDirection(uint16_t field, uint16_t sub, int direction, FieldLocation& out,
                             bool& found) const;
  // A button or check cell: after its action the view moves on.
  bool IsKind3or4(uint16_t field, uint16_t sub) const;

 private:
  bool Passes(const FieldLocation& place, uint8_t filter) const;

  FormInstance* instance_ = nullptr;
  std::vector<FieldLocation> places_;
};
