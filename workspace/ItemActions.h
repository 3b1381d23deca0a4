#pragma once
// Win32 only. What a row of the item table does: its icon, kind number and
// level, and how it goes back to its place. The action of a record is made
// by its kind: 0 and 1 form rows, 5 and 6 page rows (the form and copy rows
// of the navigation list: key 1 the form, key 2 the copy); other kinds have
// no action. An action is the row's source for the item list.
#include <cstdint>
#include <string>

#include "document/ItemTable.h"
#include "foundation/Status.h"

class NameTable;
class PaneController;

// How actions reach the workspace of the current document.
class ItemNavigator {
 public:
  virtual ~ItemNavigator() = default;
  // WorkspaceModule::GoToScreen (code, name, show, no instance, 0, 0, g, h).
  virtual StatusCode GoToScreen(uint16_t code, const char* name, int show, uint16_t g, uint32_t h) = 0;
  // The shown page controller (kind 2) goes to the named entry; false when
  // no such controller is shown.
  virtual bool GoToShownEntry(uint16_t number, uint16_t value) = 0;
  // The workspace's current pane controller (null: none).
  virtual PaneController* GetShownController() { return nullptr; }
  // The record at a position of the item table (null: none).
  virtual const uint8_t* GetRecordAt(uint16_t) { return nullptr; }
};

// The entries a framed page pane (kinds 3 and 5) walks, as its kind-15 rows
// see them. Indexes count from 0.
enum : int {
  kEntryNumber = 1, kEntryAmount = 2, kEntryDate = 3,  // value types shown through their text form
  kEntryPlainText = 9, kEntryFormatted = 10,
};
class FramedEntries {
 public:
  virtual ~FramedEntries() = default;
  virtual int GetEntryCount() = 0;
  // The entry's value as text; its value type (0: none).
  virtual int GetEntryText(int index, std::string* out) = 0;
  // The entry's own nesting level.
  virtual uint16_t GetEntryLevel(int index) = 0;
  // Shows the entry; record: the change is kept for Back.
  virtual StatusCode GoToEntry(int index, int record) = 0;
};

// The navigator of the current document (null: none).
ItemNavigator* GetItemNavigator();
void SetItemNavigator(ItemNavigator* navigator);

enum : uint8_t { kItemLeftFlag = 0x10 };

class ItemAction : public ItemRecordSource {
 public:
  ItemAction(const uint8_t* record, const NameTable* names) : ItemRecordSource(record, names) {}
  virtual uint16_t GetLevel() { return 0; }
  virtual StatusCode GoTo() { return 0; }
  virtual StatusCode Open(int) { return 0; }
  virtual PaneController* GetController() { return nullptr; }
  virtual void* GetEntry() { return nullptr; }
  virtual uint16_t GetIcon() { return kItemNone; }
  virtual uint16_t GetKindNumber() { return 0; }
  virtual const char* GetText() { return nullptr; }
  virtual int GetTargetFlag() { return 0; }

  // The item list's row: the action's text, else the record's name.
  const char* RowText() override;
  uint16_t IconKind() override { return GetIcon(); }
  uint16_t Level() override { return GetLevel(); }

 protected:
  uint8_t Kind() const { return data_[0]; }
  bool WasLeft() const { return (data_[1] & kItemLeftFlag) != 0; }
  uint16_t Word(int offset) const { return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8); }
  // The return's name (offset 8); null for 0xFFFF or a missing name.
  const char* ReturnName(bool* missing) const;
};

class FormItemAction : public ItemAction {
 public:
  using ItemAction::ItemAction;
  uint16_t GetIcon() override;
  uint16_t GetKindNumber() override;
  StatusCode GoTo() override;
  int GetTargetFlag() override { return 1; }
};

class PageItemAction : public ItemAction {
 public:
  using ItemAction::ItemAction;
  uint16_t GetIcon() override { return WasLeft() ? 4 : 3; }
  uint16_t GetKindNumber() override { return Kind() == 5 ? 1 : 2; }
  StatusCode GoTo() override;
  int GetTargetFlag() override { return 1; }
};

// An entry of a framed page pane (kind 15): its text and icon come from the
// shown pane's entries.
class FieldItemAction : public ItemAction {
 public:
  using ItemAction::ItemAction;
  // The shown controller when it is of kind 3 or 5.
  PaneController* GetController() override;
  // The entry's value as text; valid until the next call (null: none).
  const char* GetText() override;
  uint16_t GetIcon() override;
  uint16_t GetLevel() override;
  StatusCode GoTo() override;
  int GetTargetFlag() override { return 0; }
  // The shown pane's entries (null without a framed pane).
  FramedEntries* GetEntries();
  // The record's entry number when the entries hold it, else -1.
  int EntryIndex();
};

// The action of a record (null for a kind without one); the caller deletes it.
ItemAction* CreateItemActionFor(const uint8_t* record, const NameTable* names);
