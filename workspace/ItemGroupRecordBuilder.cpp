/*
 * Keeps a list of a source's entries, writes one table row for each of them below a group row, and
 * walks through those that can be selected. The constructor fixes the group row's position, and
 * the row methods work from it. Next and Previous collect the entries on first use and after
 * Reset, while WriteRecords writes just what has been collected before. An entry's index in that
 * list ties the parts together: it is the cursor's value, the number in the row's record and the
 * row's offset below the group. Stepping does not move the table's selection; SelectRow does.
 */
#include "workspace/ItemGroupRecordBuilder.h"

#include <new>

ItemGroupRecordBuilder::ItemGroupRecordBuilder(StatusCode* status, DocumentItemTable* table, ItemGroupSource* source,
                                               int ownerKind, const char* returnName)
    : table_(table), source_(source), ownerKind_(ownerKind) {
  if (table_ == nullptr) {
    if (status != nullptr) *status = kStatusItemTable;
    return;
  }
  StatusCode st = 0;
  bool framed = ownerKind_ == 5;
  group_ = table_->Find(st, framed ? 1 : 0, framed ? kFramedGroupRowCode : kGroupRowCode, 0xFFFF, 0xFFFF,
                        returnName);
  if (group_ != kItemNone) table_->Select(group_);
}

bool ItemGroupRecordBuilder::IsSelectable(ItemGroupEntry* entry) {
  if (entry == nullptr) return false;
  int kind = entry->Kind();
  return kind >= 1 && kind <= 3;
}

StatusCode ItemGroupRecordBuilder::CollectEntries() {
  if (source_ == nullptr) return 4;
  entries_.clear();
  int n = source_->EntryCount();
  for (int i = 0; i < n; ++i) {
    ItemGroupEntry* entry = source_->EntryAt(i);
    // Entries left out here leave no gap: kinds 1, 8, 2 give a list of two, and the kind 2 entry
    // has index 1.
    if (entry != nullptr && entry->Kind() != 8) entries_.push_back(entry);
  }
  return 0;
}

StatusCode ItemGroupRecordBuilder::WriteRecords() {
  if (table_ == nullptr || group_ == kItemNone) return kStatusItemNotFound;
  size_t c = entries_.size();
  if (c == 0) return 0;
  if (c > 0xFFFF) return kStatusNoMemory;
  std::vector<uint8_t> block;
  try {
    block.assign(c * kItemRecordSize, 0);
  } catch (const std::bad_alloc&) {
    return kStatusNoMemory;
  }
  uint16_t code = ownerKind_ == 5 ? kFramedGroupRowCode : kGroupRowCode;
  // A child names its parent by record index, while group_ is a position in the table.
  uint16_t parent = table_->GetRecordIndex(group_);
  auto put = [](uint8_t* r, int at, uint16_t v) {
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
  };
  for (size_t i = 0; i < c; ++i) {
    uint8_t* r = &block[i * kItemRecordSize];
    r[0] = kChildRowKind;
    r[1] = kChildRowFlags;
    put(r, 2, code);
    put(r, 4, kChildRowValue);
    put(r, 6, parent);
    put(r, 8, uint16_t(i));
  }
  return table_->InsertManyAfter(group_, block.data(), uint16_t(c));
}

StatusCode ItemGroupRecordBuilder::RemoveRecords() {
  if (table_ == nullptr || group_ == kItemNone) return kStatusItemNotFound;
  return table_->DeleteChildren(group_, kChildRowKind);
}

int ItemGroupRecordBuilder::FindSelectable(int start, bool forward) const {
  if (start < 0) return -1;
  for (int i = start; i >= 0 && i < int(entries_.size()); i += forward ? 1 : -1) {
    if (IsSelectable(entries_[size_t(i)])) return i;
  }
  return 0xFFFF;
}

ItemGroupEntry* ItemGroupRecordBuilder::Take(int index, StatusCode*) {
  if (index < 0 || index >= int(entries_.size())) return nullptr;
  ItemGroupEntry* entry = entries_[size_t(index)];
  if (!IsSelectable(entry)) return nullptr;
  shown_ = ShowEntry(index);
  return entry;
}

ItemGroupEntry* ItemGroupRecordBuilder::Next(StatusCode* status) {
  if (refresh_) {
    StatusCode st = CollectEntries();
    if (st != 0) {
      if (status != nullptr) *status = st;
      return nullptr;
    }
    refresh_ = false;
    current_ = -1;
  }
  if (done_) return nullptr;
  int n = int(entries_.size());
  if (current_ < n) {
    int next = FindSelectable(current_ + 1, true);
    // Running out parks the cursor at n, one past the end, so that Previous can start from the
    // last entry. With kinds 4, 1, 7 Next stops at 1, then at 3 with done_ set.
    current_ = next == 0xFFFF || next < 0 ? n : next;
  }
  if (n == 0 || current_ >= n) {
    done_ = 1;
    return nullptr;
  }
  return Take(current_, status);
}

ItemGroupEntry* ItemGroupRecordBuilder::Previous(StatusCode* status) {
  if (refresh_) {
    StatusCode st = CollectEntries();
    if (st != 0) {
      if (status != nullptr) *status = st;
      return nullptr;
    }
    refresh_ = false;
    // The search then starts at -1, so a first Previous after Reset returns null and leaves the
    // cursor before the first entry.
    current_ = 0;
  }
  if (current_ < 0) return nullptr;
  int n = int(entries_.size());
  if (n == 0) {
    current_ = -1;
    done_ = 1;
    return nullptr;
  }
  int previous = FindSelectable(current_ - 1, false);
  current_ = previous == 0xFFFF ? -1 : previous;
  if (done_ && current_ < n) done_ = 0;
  return Take(current_, status);
}

StatusCode ItemGroupRecordBuilder::SelectRow(int entryIndex) {
  if (table_ == nullptr || group_ == kItemNone) return 0;
  // Relies on the order WriteRecords used: group row 12 and entry 3 give row 16. A row selected
  // below the new one is not marked, so going back up sets no flag.
  uint16_t row = uint16_t(group_ + entryIndex + 1);
  uint16_t selected = table_->GetSelectedPosition();
  StatusCode status = 0;
  if (selected != kItemNone && selected < row) {
    uint8_t* record = table_->GetRecord(status, selected);
    if (record != nullptr) record[1] |= 0x10;
  }
  table_->Select(row);
  return status;
}

void ItemGroupRecordBuilder::Reset() {
  done_ = 0;
  failed_ = 0;
  refresh_ = true;
  current_ = -1;
}
