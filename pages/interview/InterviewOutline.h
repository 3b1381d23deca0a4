#pragma once
// The interview's outline rows in the document's item table: a kind-5 row
// per cursor item and a kind-6 row per sub-item, keyed 98 with the item
// (and sub-item) index, flag 0x10 set while the row is complete. The sync
// brings the flags up to date and selects the row of the engine's
// position.
#include <cstdint>

#include "foundation/Status.h"

class DocumentItemTable;
class InterviewCursor;

enum : uint16_t { kOutlineKey = 98 };
enum : uint8_t { kOutlineItemKind = 5, kOutlineSubItemKind = 6, kOutlineDone = 0x10 };
enum : StatusCode { kStatusOutlineRowMissing = 0xFFFF };

// What the sync reads of the interview: its outline and the completion of
// each row.
class InterviewOutline {
 public:
  virtual ~InterviewOutline() = default;
  virtual uint16_t GetItemCount() const = 0;
  virtual uint16_t GetSubItemCount(uint16_t item) const = 0;
  virtual int IsItemComplete(uint16_t item) const = 0;
  virtual int IsSubItemComplete(uint16_t item, uint16_t sub) const = 0;
};

// The outline of an engine's cursor.
class CursorOutline : public InterviewOutline {
 public:
  explicit CursorOutline(const InterviewCursor* cursor) : cursor_(cursor) {}
  uint16_t GetItemCount() const override;
  uint16_t GetSubItemCount(uint16_t item) const override;
  int IsItemComplete(uint16_t item) const override;
  int IsSubItemComplete(uint16_t item, uint16_t sub) const override;

 private:
  const InterviewCursor* cursor_;
};

// Updates the flags in outline order; a missing row stops the update there
// with 0xFFFF (the rows before it keep their new flags). With a position,
// its kind-6 row is selected (0xFFFF when missing).
StatusCode SyncOutlineRows(DocumentItemTable& table, const InterviewOutline& outline, const uint16_t* item,
                           const uint16_t* sub);
