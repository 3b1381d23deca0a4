/*
 * Turns raw item records into objects that give a row its text, icon and level and can go to the
 * place the record names. CreateItemActionFor picks the class by the record's first byte, and
 * navigation runs through the one navigator set with SetItemNavigator. Field rows get their text
 * from the entries of the controller shown at that moment, so their answers change with it.
 */
#include "workspace/ItemActions.h"

#include "document/NameIndexComponent.h"
#include "workspace/PaneController.h"

namespace {

ItemNavigator* g_navigator = nullptr;

}  // namespace

ItemNavigator* GetItemNavigator() { return g_navigator; }
// The navigator is not owned here; clear it with null before it is destroyed. While it is null,
// the GoTo methods return kStatusItemTable.
void SetItemNavigator(ItemNavigator* navigator) { g_navigator = navigator; }

const char* ItemAction::RowText() {
  const char* text = GetText();
  return text != nullptr ? text : NameOfItem();
}

// Null has two meanings, told apart by missing: a record with index kItemNone simply has no name,
// while an index that finds no name sets the flag and makes GoTo fail.
const char* ItemAction::ReturnName(bool* missing) const {
  *missing = false;
  uint16_t index = Word(8);
  if (index == kItemNone) return nullptr;
  const char* name = names_ != nullptr ? names_->NameAt(index) : nullptr;
  if (name == nullptr) *missing = true;
  return name;
}

// Kind 0 gives icon 1 and other kinds 3; a record that was left gets the next number, so kind 1
// once left gives 4.
uint16_t FormItemAction::GetIcon() {
  if (Kind() == 0) return WasLeft() ? 2 : 1;
  return WasLeft() ? 4 : 3;
}

uint16_t FormItemAction::GetKindNumber() {
  uint8_t state = data_[10];
  if (state == 0) return 1;
  if (state == 1) return 2;
  return Kind() == 1 ? 1 : 0;
}

StatusCode FormItemAction::GoTo() {
  ItemNavigator* navigator = GetItemNavigator();
  if (navigator == nullptr) return kStatusItemTable;
  bool missing = false;
  const char* name = ReturnName(&missing);
  if (missing) return kStatusItemTable;
  navigator->GoToScreen(Word(2), name, 1, 0xFFFF, 0);
  return 0;
}

StatusCode PageItemAction::GoTo() {
  ItemNavigator* navigator = GetItemNavigator();
  if (navigator == nullptr) return kStatusItemTable;
  uint16_t number = Word(10), value = Word(12);
  // Tries the shown entries first, which count from 1: number 0 and value 2 are asked for as 1 and
  // 3. GoToScreen below gets the unchanged numbers.
  if (navigator->GoToShownEntry(static_cast<uint16_t>(number + 1), static_cast<uint16_t>(value + 1))) {
    return 0;
  }
  bool missing = false;
  const char* name = ReturnName(&missing);
  if (missing) return kStatusItemTable;
  navigator->GoToScreen(Word(2), name, 0, number, value);
  return 0;
}

PaneController* FieldItemAction::GetController() {
  ItemNavigator* navigator = GetItemNavigator();
  PaneController* controller = navigator != nullptr ? navigator->GetShownController() : nullptr;
  if (controller == nullptr) return nullptr;
  const int kind = controller->GetKind();
  return kind == 3 || kind == 5 ? controller : nullptr;
}

// Null both when no suitable controller is shown and when it does not implement FramedEntries.
FramedEntries* FieldItemAction::GetEntries() { return dynamic_cast<FramedEntries*>(GetController()); }

int FieldItemAction::EntryIndex() {
  FramedEntries* entries = GetEntries();
  // Read as signed, so 0xFFFF becomes -1 and is refused by the range check.
  const int number = int16_t(Word(8));
  if (entries == nullptr || number < 0 || number >= entries->GetEntryCount()) return -1;
  return number;
}

// The buffer is shared by all field rows, so a caller must copy the text before asking another
// row, as DrawRow does.
const char* FieldItemAction::GetText() {
  // One text for every entry row, kept until the next call.
  static std::string text;
  text.clear();
  const int index = EntryIndex();
  if (index < 0) return nullptr;
  switch (GetEntries()->GetEntryText(index, &text)) {
    case kEntryNumber: case kEntryAmount: case kEntryDate: case kEntryPlainText: case kEntryFormatted:
      return text.c_str();
    default:
      text.clear();
      return nullptr;
  }
}

uint16_t FieldItemAction::GetIcon() {
  const int index = EntryIndex();
  if (index < 0) return kItemNone;
  // A local string keeps the pointer last returned by GetText intact. Date entries have text but
  // get no icon.
  std::string text;
  switch (GetEntries()->GetEntryText(index, &text)) {
    case kEntryNumber: case kEntryAmount: case kEntryPlainText: case kEntryFormatted:
      return WasLeft() ? 4 : 3;
    default: return kItemNone;
  }
}

// Adds the entry's level to that of the parent record: parent level 1 and entry level 2 give 3. A
// parent that is itself a field row repeats the lookup, so the chain of parents must not loop.
uint16_t FieldItemAction::GetLevel() {
  FramedEntries* entries = GetEntries();
  ItemNavigator* navigator = GetItemNavigator();
  if (entries == nullptr || navigator == nullptr || names_ == nullptr) return 0;
  const uint8_t* parent = navigator->GetRecordAt(Word(6));
  if (parent == nullptr) return 0;
  uint16_t level = 0;
  if (ItemAction* action = CreateItemActionFor(parent, names_)) {
    level = action->GetLevel();
    delete action;
  }
  const int index = EntryIndex();
  return uint16_t(level + (index >= 0 ? entries->GetEntryLevel(index) : 0));
}

StatusCode FieldItemAction::GoTo() {
  FramedEntries* entries = GetEntries();
  if (entries == nullptr) return kStatusItemTable;
  return entries->GoToEntry(int16_t(Word(8)), 1);
}

// The caller owns the result. Null means no record, an unknown type or no memory, so each caller
// has to check it.
ItemAction* CreateItemActionFor(const uint8_t* record, const NameTable* names) {
  if (record == nullptr) return nullptr;
  switch (record[0]) {
    case 0: case 1: return new (std::nothrow) FormItemAction(record, names);
    case 5: case 6: return new (std::nothrow) PageItemAction(record, names);
    case 15: return new (std::nothrow) FieldItemAction(record, names);
    default: return nullptr;
  }
}
