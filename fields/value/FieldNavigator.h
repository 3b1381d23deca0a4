#pragma once
// The placements of one form page in tab order, and the searches the form
// view's keys make over them: by position, the next or previous in tab order
// (optionally only marked fields), the first or last, and the nearest in a
// direction. Rectangles are the layout's own units (fine units across, form
// lines down), the same at every zoom.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Status.h"

class FormInstance;
class FormShape;
class PageLayout;

enum class Placement : uint8_t { Value, Display, Button, CheckCell };

struct FieldLocation {
  Placement kind = Placement::Value;
  uint16_t field = 0, sub = 0;
  uint16_t tableKey = 0xFFFF;  // the repeat group of a table cell, 0xFFFF outside tables
  int16_t x = 0, y = 0, w = 0, h = 0;
  uint16_t tab = 0;  // the layout's Tab rank (0: after the ranked, in layout order)
};

// A display placement's source: the form and field whose value it shows.
struct DisplaySource {
  uint16_t field = 0;
  std::string form, source;
};

// One record of the layout's placement item (PlacementRecords.h).
struct PlacementRecord {
  uint16_t field = 0, tab = 0;
  uint8_t kind = 0;
  std::string form, source;  // blank-trimmed; empty: the field's own value
  uint16_t caption = 0xFFFF;  // a button's caption: the index of its text op
};
// False (and out empty) for an item that does not decode.
bool DecodePlacements(const uint8_t* data, uint32_t size, std::vector<PlacementRecord>& out);
// The placement records of a form of the resource database; none for
// another form, a layout without the item or one that does not decode.
void LoadPlacements(const FormShape* shape, std::vector<PlacementRecord>& out);
// The instance a display source names, searched from `at` up its chain;
// "MAIN" is the return's main form (the top of the chain). Null when the
// return has no such form.
FormInstance* FindSourceInstance(FormInstance* at, const std::string& form);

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
  // The source of a display placement; false for a field showing its own value.
  bool SourceOf(uint16_t field, DisplaySource& out) const;
  // A button placement's line (the field whose detail it opens): the
  // button's own field when the layout names none, 0 for no button.
  uint16_t ButtonLine(uint16_t field) const;
  // A button's caption text op (an index into the layout's texts); 0xFFFF: none.
  uint16_t CaptionOf(uint16_t field) const;
  // Reads the layout's placement item (kinds, Tab ranks, display sources);
  // an absent item is none, a malformed one is ignored whole. Init calls it
  // for a form of the resource database; tests give the bytes directly.
  void UsePlacements(const uint8_t* data, uint32_t size);

  // A button or check cell: after its action the view moves on.
  bool IsKind3or4(uint16_t field, uint16_t sub) const;

 private:
  bool Passes(const FieldLocation& place, uint8_t filter) const;

  void ApplyPlacements();

  FormInstance* instance_ = nullptr;
  std::vector<FieldLocation> places_;
  std::vector<PlacementRecord> records_;
};
