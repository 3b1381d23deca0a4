#include "document/FieldSearch.h"

#include "document/DocumentStatus.h"
#include "document/FormInstance.h"

StatusCode FieldCriteria::Match(uint16_t, uint16_t, uint16_t& found) {
  found = 1;
  return kStatusOk;
}

StatusCode FieldFlagCriteria::Match(uint16_t field, uint16_t sub, uint16_t& found) {
  found = 0;
  if (!instance_) {
    found = (attributeMask_ == 0 && stateMask_ == 0) ? 1 : 0;
    return kStatusOk;
  }
  StatusCode st = instance_->Lock();
  if (st) return st;
  FieldObject* o = instance_->GetFieldObject(st, field, sub, true);
  if (o && !st) {
    if (stateMask_ && !(o->state & stateMask_)) {
      found = 0;
    } else if (attributeMask_ && !(o->attributes & attributeMask_)) {
      found = 0;
    } else {
      found = 1;
    }
  } else {
    found = (attributeMask_ == 0 && stateMask_ == 0) ? 1 : 0;
  }
  instance_->Unlock();
  return st;
}

void FieldWalker::Attach(const FormShape* directory) {
  directory_ = directory;
  entries_.clear();
  if (!directory) return;
  uint16_t n = directory->FieldCount();
  std::vector<bool> groupSeen(directory->GroupCount(), false);
  for (uint16_t f = 1; f <= n; ++f) {
    const FieldEntry* e = directory->Entry(f);
    if (!e || e->part2) continue;
    if (e->group == kNoGroup || e->group >= groupSeen.size() || !directory->Group(e->group)) {
      entries_.push_back(Item{f, kNoGroup});
      continue;
    }
    if (groupSeen[e->group]) continue;
    groupSeen[e->group] = true;
    entries_.push_back(Item{f, e->group});
  }
}

uint16_t FieldWalker::ColumnCount(uint16_t entry) const {
  const RepeatGroup* g = directory_->Group(entries_[entry].group);
  return g ? static_cast<uint16_t>(g->columns.size()) : 0;
}

uint16_t FieldWalker::ColumnField(uint16_t entry, uint16_t column) const {
  const RepeatGroup* g = directory_->Group(entries_[entry].group);
  return g && column < g->columns.size() ? g->columns[column] : 0;
}

bool FieldWalker::Locate(uint16_t field, uint16_t& entry, uint16_t& column) const {
  const FieldEntry* e = directory_ ? directory_->Entry(field) : nullptr;
  if (!e) return false;
  for (uint16_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].group == kNoGroup) {
      if (entries_[i].field == field) {
        entry = i;
        column = 0;
        return true;
      }
    } else if (entries_[i].group == e->group) {
      const RepeatGroup* g = directory_->Group(e->group);
      for (uint16_t c = 0; c < g->columns.size(); ++c) {
        if (g->columns[c] == field) {
          entry = i;
          column = c;
          return true;
        }
      }
      return false;
    }
  }
  return false;
}

StatusCode FieldWalker::Begin() const { return directory_ ? directory_->LockTables() : StatusCode{kStatusNoDefinition}; }

StatusCode FieldWalker::End() const {
  if (directory_) directory_->UnlockTables();
  return kStatusOk;
}

void FieldSearch::Init(FormInstance* instance, FieldCriteria* criteria) {
  instance_ = instance;
  walker_.Attach(instance ? instance->GetDefinition() : nullptr);
  criteria_ = criteria ? criteria : &builtIn_;
  cursorEntry_ = 0;
  cursorColumn_ = 0;
  cursorRow_ = 0;
}

StatusCode FieldSearch::GetRowCount(uint16_t group, uint16_t& rows) {
  rows = 1;
  const FormShape* d = instance_ ? instance_->GetDefinition() : nullptr;
  if (!d) return kStatusNoDefinition;
  StatusCode st = d->LockTables();
  if (st) return st;
  const RepeatGroup* g = d->Group(group);
  if (g) {
    if (g->rows == kVariableRows) {
      rows = instance_->UsedRows(group);
      if (rows < 1) rows = 1;
    } else {
      rows = g->rows ? g->rows : 1;
    }
  }
  d->UnlockTables();
  return kStatusOk;
}

StatusCode FieldSearch::SetCursor(int32_t entry, int32_t column, uint16_t row, uint16_t& valid) {
  valid = 0;
  if (entry < 0 || entry >= walker_.EntryCount()) return kStatusOk;
  cursorEntry_ = entry;
  uint16_t e = static_cast<uint16_t>(entry);
  if (walker_.IsSingle(e)) {
    valid = 1;
    cursorColumn_ = 0;
    cursorRow_ = 0;
    return kStatusOk;
  }
  if (column < 0 || column >= walker_.ColumnCount(e)) return kStatusOk;
  valid = 1;
  cursorColumn_ = column;
  cursorRow_ = row;
  return kStatusOk;
}

StatusCode FieldSearch::SeekEntry(int32_t entry, bool fromEnd, uint16_t& valid) {
  cursorEntry_ = entry;
  valid = 0;
  if (entry < 0 || entry >= walker_.EntryCount()) return kStatusOk;
  valid = 1;
  uint16_t e = static_cast<uint16_t>(entry);
  if (walker_.IsSingle(e)) return kStatusOk;
  if (!fromEnd) {
    cursorColumn_ = 0;
    cursorRow_ = 1;
    return kStatusOk;
  }
  cursorColumn_ = walker_.ColumnCount(e) - 1;
  return GetRowCount(walker_.GroupOf(e), cursorRow_);
}

StatusCode FieldSearch::Step(int direction, uint16_t& valid) {
  valid = 1;
  if (cursorEntry_ < 0 || cursorEntry_ >= walker_.EntryCount()) {
    valid = 0;
    return kStatusOk;
  }
  uint16_t e = static_cast<uint16_t>(cursorEntry_);
  if (walker_.IsSingle(e)) return direction == 0 ? SeekEntry(cursorEntry_ + 1, false, valid)
                                                  : SeekEntry(cursorEntry_ - 1, true, valid);
  int32_t last = walker_.ColumnCount(e) - 1;
  if (direction == 0) {
    if (cursorColumn_ >= last) {
      uint16_t rows = 1;
      StatusCode st = GetRowCount(walker_.GroupOf(e), rows);
      if (st) return st;
      if (cursorRow_ < rows) {
        cursorColumn_ = 0;
        ++cursorRow_;
        return kStatusOk;
      }
      return SeekEntry(cursorEntry_ + 1, false, valid);
    }
    ++cursorColumn_;
    return kStatusOk;
  }
  if (cursorColumn_ <= 0) {
    if (cursorRow_ <= 1) return SeekEntry(cursorEntry_ - 1, true, valid);
    cursorColumn_ = last;
    --cursorRow_;
    return kStatusOk;
  }
  --cursorColumn_;
  return kStatusOk;
}

StatusCode FieldSearch::DescribeField(uint16_t field, uint16_t, uint16_t& head, uint16_t& group) {
  head = 0;
  group = kNoGroup;
  const FormShape* d = instance_ ? instance_->GetDefinition() : nullptr;
  if (!d) return kStatusNoDefinition;
  StatusCode st = d->LockTables();
  if (st) return st;
  const FieldEntry* e = d->Entry(field);
  if (e) {
    group = e->group;
    if (e->code == 1 || e->code == 2) {
      head = field;
    } else if (e->code == 3) {
      for (uint16_t g = static_cast<uint16_t>(field - 1); g >= 1 && g < field; --g) {
        const FieldEntry* p = d->Entry(g);
        if (p && p->code != 3) {
          head = g;
          break;
        }
      }
    }
  }
  d->UnlockTables();
  return kStatusOk;
}

StatusCode FieldSearch::ScanFromCursor(int direction, uint16_t& found, uint16_t& field, uint16_t& sub,
                                       uint16_t& head, uint16_t& group) {
  for (;;) {
    uint16_t e = static_cast<uint16_t>(cursorEntry_);
    uint16_t f, s;
    if (walker_.IsSingle(e)) {
      f = walker_.FieldOf(e);
      s = 0;
    } else {
      f = walker_.ColumnField(e, static_cast<uint16_t>(cursorColumn_));
      s = cursorRow_;
    }
    StatusCode st = criteria_->Match(f, s, found);
    if (st) return st;
    if (found) {
      field = f;
      sub = s;
      return DescribeField(f, s, head, group);
    }
    uint16_t valid = 0;
    st = Step(direction, valid);
    if (st) return st;
    if (!valid) {
      found = 0;
      return kStatusOk;
    }
  }
}

StatusCode FieldSearch::Search(int place, uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub,
                               uint16_t& head, uint16_t& group) {
  found = 0;
  field = sub = head = 0;
  group = kNoGroup;
  if (!instance_) return kStatusNoDefinition;
  StatusCode st = walker_.Begin();
  if (st) return st;
  uint16_t valid = 0;
  int direction = 0;
  switch (place) {
    case 0: st = SeekEntry(0, false, valid); break;
    case 1: st = SeekEntry(walker_.EntryCount() - 1, true, valid); direction = 1; break;
    case 2: st = Step(0, valid); break;
    case 3: st = Step(1, valid); direction = 1; break;
    default: {
      direction = place == 4 ? 0 : 1;
      uint16_t entry = 0, column = 0;
      if (walker_.Locate(f, entry, column)) {
        st = SetCursor(entry, column, s, valid);
        if (!st && valid) st = Step(direction, valid);
      }
      break;
    }
  }
  if (st) return st;
  if (valid) st = ScanFromCursor(direction, found, field, sub, head, group);
  StatusCode end = walker_.End();
  return st ? st : end;
}

StatusCode FieldSearch::FindFirst(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group) {
  return Search(0, 0, 0, found, field, sub, head, group);
}

StatusCode FieldSearch::FindLast(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group) {
  return Search(1, 0, 0, found, field, sub, head, group);
}

StatusCode FieldSearch::FindNext(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head, uint16_t& group) {
  return Search(2, 0, 0, found, field, sub, head, group);
}

StatusCode FieldSearch::FindPrevious(uint16_t& found, uint16_t& field, uint16_t& sub, uint16_t& head,
                                     uint16_t& group) {
  return Search(3, 0, 0, found, field, sub, head, group);
}

StatusCode FieldSearch::FindNextFrom(uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub,
                                     uint16_t& head, uint16_t& group) {
  return Search(4, f, s, found, field, sub, head, group);
}

StatusCode FieldSearch::FindPreviousFrom(uint16_t f, uint16_t s, uint16_t& found, uint16_t& field, uint16_t& sub,
                                         uint16_t& head, uint16_t& group) {
  return Search(5, f, s, found, field, sub, head, group);
}

StatusCode FieldSearch::ComparePositions(uint16_t fa, uint16_t sa, uint16_t fb, uint16_t sb, int16_t& result) {
  result = 0;
  StatusCode st = walker_.Begin();
  if (st) return st;
  uint16_t ea = 0, ca = 0, eb = 0, cb = 0;
  walker_.Locate(fa, ea, ca);
  walker_.Locate(fb, eb, cb);
  if (eb > ea) {
    result = -1;
  } else if (eb < ea) {
    result = 1;
  } else {
    uint16_t valid = 0;
    SetCursor(ea, ca, sa, valid);
    uint16_t rowA = cursorRow_;
    int32_t colA = cursorColumn_;
    SetCursor(eb, cb, sb, valid);
    if (cursorRow_ > rowA) {
      result = -1;
    } else if (cursorRow_ < rowA) {
      result = 1;
    } else if (cursorColumn_ > colA) {
      result = -1;
    } else if (cursorColumn_ < colA) {
      result = 1;
    }
  }
  return walker_.End();
}
