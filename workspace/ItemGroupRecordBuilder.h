#pragma once
// Mirrors the entries of a pane's selection source as a group of rows in
// the return's item table: the pane's group row (found at construction)
// followed by one kind-15 child row per collected entry, and steps through
// the selectable entries (kinds 1, 2, 3), selecting the matching row so the
// item list follows. Entries of kind 8 are never collected.
#include <cstdint>
#include <vector>

#include "document/ItemTable.h"
#include "foundation/Status.h"

class ItemGroupEntry {
 public:
  virtual ~ItemGroupEntry() = default;
  virtual int Kind() = 0;
};

class ItemGroupSource {
 public:
  virtual ~ItemGroupSource() = default;
  virtual int EntryCount() = 0;
  virtual ItemGroupEntry* EntryAt(int index) = 0;
};

enum : uint16_t {
  kGroupRowCode = 10401,      // the group row of a pane
  kFramedGroupRowCode = 10627,  // the group row of a framed pane (controller kind 5)
  kChildRowValue = 25015,
};
enum : uint8_t { kChildRowKind = 15, kChildRowFlags = 64 };

class ItemGroupRecordBuilder {
 public:
  // ownerKind: the pane controller's kind; returnName: the return whose
  // group row is looked for (null: any). The group row found is selected.
  ItemGroupRecordBuilder(StatusCode* status, DocumentItemTable* table, ItemGroupSource* source, int ownerKind,
                         const char* returnName);
  virtual ~ItemGroupRecordBuilder() = default;

  uint16_t GetGroupPosition() const { return group_; }
  int GetCurrent() const { return current_; }
  int IsDone() const { return done_; }
  const std::vector<ItemGroupEntry*>& Entries() const { return entries_; }

  StatusCode CollectEntries();
  // One child row per collected entry, right after the group row.
  StatusCode WriteRecords();
  StatusCode RemoveRecords();
  ItemGroupEntry* Next(StatusCode* status);
  ItemGroupEntry* Previous(StatusCode* status);
  // Selects child row a; the row selected before, when above it, is marked
  // as left (flag 0x10).
  StatusCode SelectRow(int entryIndex);
  void Reset();

  static bool IsSelectable(ItemGroupEntry* entry);

 protected:
  // Shows the entry made current (its status is kept).
  virtual StatusCode ShowEntry(int) { return 0; }
  // Index of the first selectable entry from start (+1 or -1 steps); -1 for
  // a negative start, 0xFFFF when none.
  int FindSelectable(int start, bool forward) const;

 private:
  ItemGroupEntry* Take(int index, StatusCode* status);
  DocumentItemTable* table_;
  ItemGroupSource* source_;
  int ownerKind_;
  bool refresh_ = true;
  std::vector<ItemGroupEntry*> entries_;
  int current_ = -1;
  int done_ = 0;
  int failed_ = 0;
  uint16_t group_ = kItemNone;
  StatusCode shown_ = 0;
};
