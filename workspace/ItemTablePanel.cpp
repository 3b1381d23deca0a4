/*
 * Ties a panel to an item table for the panel's lifetime, and lets a strip of items follow screen
 * codes. The panel registers on construction and leaves on destruction, so the table must outlive
 * it. The strip finds a code's item through its family source and records codes in the navigation
 * state.
 */
#include "workspace/ItemTablePanel.h"

#include "document/NavigationState.h"

IMPLEMENT_DYNAMIC(ItemTablePanel, TemplatePanel)
IMPLEMENT_DYNAMIC(MarkedItemWindow, ElementStrip)

ItemTablePanel::ItemTablePanel(DocumentObject* document, uint32_t value, uint16_t templateId, HFONT font,
                               DocumentItemTable* table)
    : TemplatePanel(document, value, templateId, font, 1, 0), table_(table) {
  if (table_ != nullptr) table_->AddListener(this);
}

ItemTablePanel::~ItemTablePanel() {
  if (table_ != nullptr) table_->RemoveListener(this);
}

StatusCode MarkedItemWindow::SelectByModule(uint16_t code) {
  if (families_ == nullptr) return 0;
  int family = families_->ClassifyScreenCode(code);
  // Families count from 1 and items from 0, so family 3 is item 2.
  if (family < 1 || ItemAt(family - 1) == nullptr) return kStatusItemTable;
  return SelectItem(family - 1, ValueAt(family - 1));
}

StatusCode MarkedItemWindow::SetMark(uint32_t, uint16_t mark, int32_t x, int32_t y, uint32_t) {
  x_ = x;
  y_ = y;
  mark_ = mark;
  return 0;
}

uint16_t MarkedItemWindow::MarkCode(uint32_t argument, int flag) {
  uint16_t code = CodeFor(argument);
  if (code == 0) return 0;
  StatusCode status = 0;
  NavigationState* state = context_ != nullptr ? NavigationState::GetOrCreate(status, context_) : nullptr;
  if (state == nullptr || state->TestBit(code)) return 0;
  state->SetBit(code, true);
  int current = Current();
  // The strip is refreshed only when the newly set code is the current item's own.
  if (current >= 0 && code == CodeFor(static_cast<uint32_t>(ValueAt(current)))) {
    RefreshItems();
    if (flag) MarkItem(current);
    UpdateItem(current);
    if (m_hWnd != nullptr) UpdateWindow();
  }
  return code;
}
