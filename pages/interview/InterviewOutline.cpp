/*
 * Copies the interview's completion state into the done flags of the document's outline rows.
 * CursorOutline answers counts and completion from a cursor, and SyncOutlineRows walks those
 * answers in order, using SyncRow to find and flag the table row of each item and sub-item. When a
 * current position is given, the walk ends by selecting its row.
 */
#include "pages/interview/InterviewOutline.h"

#include "document/ItemTable.h"
#include "pages/interview/InterviewEngine.h"

// Without a cursor the outline counts as empty, so a sync finds no rows to update.
uint16_t CursorOutline::GetItemCount() const { return cursor_ != nullptr ? cursor_->GetItemCount() : 0; }

uint16_t CursorOutline::GetSubItemCount(uint16_t item) const {
  const CursorPages* pages = cursor_ != nullptr ? cursor_->GetSubItems(item) : nullptr;
  return pages != nullptr ? pages->GetCount() : 0;
}

int CursorOutline::IsItemComplete(uint16_t item) const {
  return cursor_ != nullptr ? cursor_->IsItemComplete(item) : 0;
}

int CursorOutline::IsSubItemComplete(uint16_t item, uint16_t sub) const {
  return cursor_ != nullptr ? cursor_->IsSubItemComplete(item, sub) : 0;
}

namespace {

// Sets or clears the done flag of the row; false when there is no row.
bool SyncRow(DocumentItemTable& table, uint8_t kind, uint16_t item, uint16_t sub, int done) {
  StatusCode status = kStatusOk;
  const uint16_t position = table.Find(status, kind, kOutlineKey, item, sub, nullptr);
  if (position == kItemNone) return false;
  uint8_t* record = table.GetRecord(status, position);
  if (record == nullptr) return false;
  const bool flagged = (record[1] & kOutlineDone) != 0;
  // done is any nonzero int, so it is reduced to a bool before comparing. Refresh runs only when
  // the flag changes, and the other bits of record[1] are kept.
  if (flagged != (done != 0)) {
    record[1] = uint8_t(done ? record[1] | kOutlineDone : record[1] & ~kOutlineDone);
    table.Refresh(position);
  }
  return true;
}

}  // namespace

StatusCode SyncOutlineRows(DocumentItemTable& table, const InterviewOutline& outline, const uint16_t* item,
                           const uint16_t* sub) {
  const uint16_t items = outline.GetItemCount();
  for (uint16_t i = 0; i < items; ++i) {
    // An item's own row is keyed with 0xFFFF where a sub-item row has its index.
    if (!SyncRow(table, kOutlineItemKind, i, 0xFFFF, outline.IsItemComplete(i))) return kStatusOutlineRowMissing;
    const uint16_t subs = outline.GetSubItemCount(i);
    for (uint16_t j = 0; j < subs; ++j) {
      if (!SyncRow(table, kOutlineSubItemKind, i, j, outline.IsSubItemComplete(i, j))) {
        return kStatusOutlineRowMissing;
      }
    }
  }
  // A position needs both indexes; with either one null the flags are updated and the selection is
  // left alone.
  if (item == nullptr || sub == nullptr) return kStatusOk;
  StatusCode status = kStatusOk;
  const uint16_t position = table.Find(status, kOutlineSubItemKind, kOutlineKey, *item, *sub, nullptr);
  if (position == kItemNone) return kStatusOutlineRowMissing;
  table.Select(position);
  return kStatusOk;
}
