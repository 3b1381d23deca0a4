#include "fields/value/FieldNavigator.h"

#include <algorithm>
#include <cstdlib>

#include "document/FormInstance.h"
#include "render/PageLayout.h"

StatusCode FieldNavigator::Init(FormInstance* instance, const PageLayout* layout) {
  instance_ = instance;
  places_.clear();
  if (instance == nullptr || layout == nullptr || instance->GetDefinition() == nullptr) return 6;
  const FormShape* shape = instance->GetDefinition();
  for (uint16_t f = 1; f <= shape->FieldCount() && f <= layout->CellCount(); ++f) {
    const FieldEntry* e = shape->Entry(f);
    const CellLayout* c = layout->Cell(f);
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
    uint16_t rows = std::max<uint16_t>(static_cast<uint16_t>(instance->UsedRows(e->group) + 1), t->rows);
    const uint16_t limit = g == nullptr ? t->rows : g->rows == kVariableRows ? uint16_t(999) : g->rows;
    rows = std::min(rows, limit);
    for (uint16_t row = 1; row <= rows; ++row) {
      place.sub = row;
      place.y = static_cast<int16_t>(c->y + (row - 1) * t->Pitch());
      places_.push_back(place);
    }
  }
  // Table cells go row by row: a row's columns before the next row.
  std::vector<FieldLocation> ordered;
  ordered.reserve(places_.size());
  std::vector<bool> taken(places_.size(), false);
  for (size_t i = 0; i < places_.size(); ++i) {
    if (taken[i]) continue;
    if (places_[i].tableKey == 0xFFFF) {
      ordered.push_back(places_[i]);
      taken[i] = true;
      continue;
    }
    const uint16_t key = places_[i].tableKey;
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
  return 0;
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
  return slot != nullptr && (slot->attributes & (kAttrEstimate | kAttrNoted)) != 0;
}

StatusCode FieldNavigator::FindTab(uint16_t field, uint16_t sub, bool back, uint8_t filter, FieldLocation& out,
                                   bool& found) const {
  found = false;
  const int n = static_cast<int>(places_.size());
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
    if (main < 0) continue;  // not wholly in that direction
    long a0 = vertical ? from.x : from.y, a1 = a0 + (vertical ? from.w : from.h);
    long b0 = vertical ? p.x : p.y, b1 = b0 + (vertical ? p.w : p.h);
    const bool overlaps = b0 < a1 && a0 < b1;
    const long cross = overlaps ? 0 : (b1 <= a0 ? a0 - b1 : b0 - a1);
    const long score = main + 2 * cross;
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
