#include "workspace/ItemActions.h"

#include "document/NameIndexComponent.h"

namespace {

ItemNavigator* g_navigator = nullptr;

}  // namespace

ItemNavigator* GetItemNavigator() { return g_navigator; }
void SetItemNavigator(ItemNavigator* navigator) { g_navigator = navigator; }

const char* ItemAction::RowText() {
  const char* text = GetText();
  return text != nullptr ? text : NameOfItem();
}

const char* ItemAction::ReturnName(bool* missing) const {
  *missing = false;
  uint16_t index = Word(8);
  if (index == kItemNone) return nullptr;
  const char* name = names_ != nullptr ? names_->NameAt(index) : nullptr;
  if (name == nullptr) *missing = true;
  return name;
}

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
  if (navigator->GoToShownEntry(static_cast<uint16_t>(number + 1), static_cast<uint16_t>(value + 1))) {
    return 0;
  }
  bool missing = false;
  const char* name = ReturnName(&missing);
  if (missing) return kStatusItemTable;
  navigator->GoToScreen(Word(2), name, 0, number, value);
  return 0;
}

ItemAction* CreateItemActionFor(const uint8_t* record, const NameTable* names) {
  if (record == nullptr) return nullptr;
  switch (record[0]) {
    case 0: case 1: return new (std::nothrow) FormItemAction(record, names);
    case 5: case 6: return new (std::nothrow) PageItemAction(record, names);
    default: return nullptr;
  }
}
