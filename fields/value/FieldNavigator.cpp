/*
 * Builds an ordered list of the field positions on a form page and answers the form view's
 * movement and button questions from it. Init fills the list from the layout's cells, regroups
 * table cells row by row, then loads the placement records and lets them change kinds and order.
 * The searches walk that one list, so its order is the tab order, while the button, caption and
 * display-source lookups read the records directly. Init has to run first, since UsePlacements
 * swaps in other records but works on positions already built.
 */
#include "fields/value/FieldNavigator.h"

#include <algorithm>
#include <cstdlib>

#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "fields/value/PlacementRecords.h"
#include "resources/TypedResource.h"
#include "render/PageLayout.h"

StatusCode FieldNavigator::Init(FormInstance* instance, const PageLayout* layout) {
  instance_ = instance;
  // Cleared before the argument check, so after a failed Init the searches find nothing instead of
  // positions from an earlier form.
  places_.clear();
  if (instance == nullptr || layout == nullptr || instance->GetDefinition() == nullptr) return 6;
  const FormShape* shape = instance->GetDefinition();
  for (uint16_t f = 1; f <= shape->FieldCount() && f <= layout->CellCount(); ++f) {
    const FieldEntry* e = shape->Entry(f);
    const CellLayout* c = layout->Cell(f);
    // Field numbers are matched to cell numbers one to one; a field without a present cell, or
    // with part2 set, gets no placement and so cannot be reached by any search.
    if (e == nullptr || c == nullptr || !c->Present() || e->part2) continue;
    FieldLocation place;
    place.kind = e->code == 3    ? Placement::CheckCell
                 : e->code == 23 ? Placement::Button
                 : e->code == 22 ? Placement::Display
                                 : Placement::Value;
    place.field = f;
    place.x = c->x;
    place.y = c->y;
    place.w = c->w;
    place.h = c->h;
    const TableLayout* t = e->group != kNoGroup ? layout->Table(e->group) : nullptr;
    if (t == nullptr) {
      places_.push_back(place);
      continue;
    }
    place.tableKey = e->group;
    // Rows down to one past the last filled, a window at least, within the group.
    const RepeatGroup* g = shape->Group(e->group);
    // The navigator serves the form view, which shows the table's screen rows.
    const uint16_t shown = t->ShownRows(true);
    // With 3 rows used and 5 shown this gives max(4, 5) = 5; with 7 used it gives 8, leaving one
    // blank row to type into. A group limited to 4 rows then cuts either result to 4.
    uint16_t rows = std::max<uint16_t>(static_cast<uint16_t>(instance->UsedRows(e->group) + 1), shown);
    // A table whose group is not found stays at the rows shown, and a group of variable size is
    // capped at 999.
    const uint16_t limit = g == nullptr ? shown : g->rows == kVariableRows ? uint16_t(999) : g->rows;
    rows = std::min(rows, limit);
    for (uint16_t row = 1; row <= rows; ++row) {
      place.sub = row;
      // The cell's own y is row 1, so with y 10 and a pitch of 2, row 3 lands at 14. The other
      // members of place carry over unchanged from row to row.
      place.y = static_cast<int16_t>(c->y + (row - 1) * t->Pitch());
      places_.push_back(place);
    }
  }
  // Table cells go row by row: a row's columns before the next row.
  std::vector<FieldLocation> ordered;
  ordered.reserve(places_.size());
  // Marks placements already moved to ordered, so a table's later cells are skipped when the outer
  // loop reaches them.
  std::vector<bool> taken(places_.size(), false);
  for (size_t i = 0; i < places_.size(); ++i) {
    if (taken[i]) continue;
    if (places_[i].tableKey == 0xFFFF) {
      ordered.push_back(places_[i]);
      taken[i] = true;
      continue;
    }
    const uint16_t key = places_[i].tableKey;
    // Columns A and B with two rows arrive as A1 A2 B1 B2 and leave as A1 B1 A2 B2. Stopping at
    // the first row without a cell is enough because rows are numbered from 1 without gaps, and
    // columns of one group get the same row count.
    for (uint16_t row = 1;; ++row) {
      bool any = false;
      for (size_t j = i; j < places_.size(); ++j) {
        if (!taken[j] && places_[j].tableKey == key && places_[j].sub == row) {
          ordered.push_back(places_[j]);
          taken[j] = true;
          any = true;
        }
      }
      if (!any) break;
    }
  }
  places_.swap(ordered);
  // The records go on last because their ranks must override the row-by-row order just built;
  // unranked placements keep it.
  LoadPlacements(shape, records_);
  ApplyPlacements();
  return 0;
}

bool DecodePlacements(const uint8_t* data, uint32_t size, std::vector<PlacementRecord>& out) {
  out.clear();
  if (data == nullptr || size < 2) return false;
  const uint16_t n = static_cast<uint16_t>(data[0] | (data[1] << 8));
  // The size must match the count exactly: two records need 2 + 2 * 24 = 50 bytes. This check also
  // keeps the reads below inside the buffer.
  if (size != 2u + uint32_t(n) * placerec::kPlacementSize) return false;
  // Names are fixed at 8 bytes without a terminator. Trailing blanks are cut, and a fully blank
  // name becomes an empty string, which the lookups treat as not given.
  auto name = [](const uint8_t* p) {
    std::string t(reinterpret_cast<const char*>(p), 8);
    const size_t end = t.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : t.substr(0, end + 1);
  };
  for (uint16_t i = 0; i < n; ++i) {
    const uint8_t* r = data + 2 + uint32_t(i) * placerec::kPlacementSize;
    PlacementRecord rec;
    rec.field = static_cast<uint16_t>(r[0] | (r[1] << 8));
    rec.kind = r[2];
    rec.tab = static_cast<uint16_t>(r[4] | (r[5] << 8));
    rec.form = name(r + 6);
    rec.source = name(r + 14);
    rec.caption = static_cast<uint16_t>(r[22] | (r[23] << 8));
    // One bad record discards those already decoded, so callers see a complete set or none.
    if (rec.kind > placerec::kKindButton || rec.field == 0) {
      out.clear();
      return false;
    }
    out.push_back(rec);
  }
  return true;
}

void LoadPlacements(const FormShape* shape, std::vector<PlacementRecord>& out) {
  out.clear();
  const DefinitionShape* d = dynamic_cast<const DefinitionShape*>(shape);
  if (d == nullptr || d->Definition() == nullptr) return;
  TypedResource item(d->Definition(), placerec::kTypePlacements);
  if (item.Open() != kStatusOk) return;
  // The result can be ignored because a failed decode leaves out empty. The records hold their own
  // copies of the names, so the item can be closed right after.
  DecodePlacements(item.GetData(), item.GetDataSize(), out);
  item.Close();
}

FormInstance* FindSourceInstance(FormInstance* at, const std::string& form) {
  if (at == nullptr || form.empty()) return nullptr;
  // The climb stops below a parent that has no definition, so the result is the topmost instance
  // that still has a form.
  if (form == "MAIN") {
    while (at->GetParent() != nullptr && at->GetParent()->GetDefinition() != nullptr) at = at->GetParent();
    return at;
  }
  return at->FindInChain(NameKey(form.c_str()));
}

void FieldNavigator::UsePlacements(const uint8_t* data, uint32_t size) {
  DecodePlacements(data, size, records_);
  ApplyPlacements();
}

// The records' kinds and ranks on the placements; ranked placements first,
// in rank order, the rest after them as they stand.
void FieldNavigator::ApplyPlacements() {
  for (FieldLocation& p : places_) {
    p.tab = 0;
    for (const PlacementRecord& r : records_) {
      // The loop does not stop at a match, so the last record for a field decides its rank. A
      // table column's rows share the field number and therefore the rank.
      if (r.field != p.field) continue;
      if (r.kind == placerec::kKindDisplay) p.kind = Placement::Display;
      else if (r.kind == placerec::kKindButton) p.kind = Placement::Button;
      p.tab = r.tab;
    }
  }
  // Rank 0 is compared as 0x10000, above the largest 16-bit rank, which puts unranked placements
  // last. The sort must be stable, or equal ranks and unranked placements would lose their layout
  // order.
  std::stable_sort(places_.begin(), places_.end(), [](const FieldLocation& a, const FieldLocation& b) {
    const uint32_t ra = a.tab ? a.tab : 0x10000u, rb = b.tab ? b.tab : 0x10000u;
    return ra < rb;
  });
}

uint16_t FieldNavigator::ButtonLine(uint16_t field) const {
  for (const PlacementRecord& r : records_) {
    if (r.field != field || r.kind != placerec::kKindButton) continue;
    // A button with no source, or with a source on a named form, stands for its own field; a
    // source name is looked up on this form only when no form is given.
    if (r.source.empty() || !r.form.empty()) return field;
    const FormShape* shape = instance_ != nullptr ? instance_->GetDefinition() : nullptr;
    const uint16_t line = shape != nullptr ? shape->FindField(NameKey(r.source.c_str())) : uint16_t(0);
    return line != 0 ? line : field;
  }
  // No button record exists, but the field's code may still have made it a button. Sub-position 0
  // limits this to placements outside tables.
  FieldLocation p;
  return Find(field, 0, p) == 0 && p.kind == Placement::Button ? field : uint16_t(0);
}

uint16_t FieldNavigator::CaptionOf(uint16_t field) const {
  for (const PlacementRecord& r : records_)
    if (r.field == field && r.kind == placerec::kKindButton) return r.caption;
  return placerec::kNoCaption;
}

bool FieldNavigator::SourceOf(uint16_t field, DisplaySource& out) const {
  for (const PlacementRecord& r : records_) {
    if (r.field == field && r.kind == placerec::kKindDisplay && !r.form.empty()) {
      out.field = field;
      out.form = r.form;
      out.source = r.source;
      return true;
    }
  }
  return false;
}

StatusCode FieldNavigator::Find(uint16_t field, uint16_t sub, FieldLocation& out) const {
  for (const FieldLocation& p : places_) {
    if (p.field == field && p.sub == sub) {
      out = p;
      return 0;
    }
  }
  return kStatusNotOnPage;
}

bool FieldNavigator::Passes(const FieldLocation& place, uint8_t filter) const {
  if ((filter & kFilterMarked) == 0) return true;
  if (instance_ == nullptr) return false;
  const FieldObject* slot = instance_->Values().Find(place.field, place.sub);
  // A position without a stored slot carries no attributes and so fails the marked filter.
  return slot != nullptr && (slot->attributes & (kAttrEstimate | kAttrNoted)) != 0;
}

StatusCode FieldNavigator::FindTab(uint16_t field, uint16_t sub, bool back, uint8_t filter, FieldLocation& out,
                                   bool& found) const {
  found = false;
  const int n = static_cast<int>(places_.size());
  // Starting one step outside the list makes the first move land on an end: index 0 going forward,
  // n - 1 going back. A position that is not in the list starts there too.
  int from = back ? n : -1;
  if (field != 0) {
    for (int i = 0; i < n; ++i) {
      if (places_[i].field == field && places_[i].sub == sub) {
        from = i;
        break;
      }
    }
  }
  for (int i = from + (back ? -1 : 1); i >= 0 && i < n; i += back ? -1 : 1) {
    if (Passes(places_[i], filter)) {
      out = places_[i];
      found = true;
      return 0;
    }
  }
  return 0;
}

StatusCode FieldNavigator::FirstOrLast(bool last, uint8_t filter, FieldLocation& out, bool& found) const {
  return FindTab(0, 0, last, filter, out, found);
}

StatusCode FieldNavigator::FindInDirection(uint16_t field, uint16_t sub, int direction, FieldLocation& out,
                                           bool& found) const {
  found = false;
  FieldLocation from;
  StatusCode st = Find(field, sub, from);
  if (st != 0) return st;
  const bool vertical = direction == kDirUp || direction == kDirDown;
  long best = 0;
  bool bestOverlaps = false;
  for (const FieldLocation& p : places_) {
    if (p.field == from.field && p.sub == from.sub) continue;
    long main = 0;
    switch (direction) {
      case kDirUp: main = from.y - (p.y + p.h); break;
      case kDirDown: main = p.y - (from.y + from.h); break;
      case kDirLeft: main = from.x - (p.x + p.w); break;
      default: main = p.x - (from.x + from.w); break;
    }
    // main is the gap between facing edges, so touching placements score 0 and remain candidates.
    if (main < 0) continue;  // not wholly in that direction
    long a0 = vertical ? from.x : from.y, a1 = a0 + (vertical ? from.w : from.h);
    long b0 = vertical ? p.x : p.y, b1 = b0 + (vertical ? p.w : p.h);
    const bool overlaps = b0 < a1 && a0 < b1;
    const long cross = overlaps ? 0 : (b1 <= a0 ? a0 - b1 : b0 - a1);
    // Going down from a field at x 0, y 0, width 10, height 1, a cell at x 14, y 3 has main 3 - 1
    // = 2 and cross 14 - 10 = 4, scoring 10. A cell directly below with a gap of 6 scores 6 and
    // wins.
    const long score = main + 2 * cross;
    // On a tie in both score and overlap the earlier placement in tab order stays.
    if (!found || score < best || (score == best && overlaps && !bestOverlaps)) {
      out = p;
      best = score;
      bestOverlaps = overlaps;
      found = true;
    }
  }
  return 0;
}

bool FieldNavigator::IsKind3or4(uint16_t field, uint16_t sub) const {
  FieldLocation p;
  return Find(field, sub, p) == 0 && (p.kind == Placement::Button || p.kind == Placement::CheckCell);
}
