#pragma once
// Win32 only. The owner-drawn list of the return's item table: one row per
// table position (the position as the row's data), indented by level, a
// bullet on the table's selected position. It follows the table through
// the four notices its page passes on.
#include <windows.h>

#include <cstdint>
#include <memory>

#include "document/ItemTable.h"
#include "foundation/Status.h"
#include "kit/ListControl.h"

class DocumentItemListWindow : public OwnerDrawList {
  DECLARE_DYNAMIC(DocumentItemListWindow)
 public:
  explicit DocumentItemListWindow(DocumentItemTable* table, const NameTable* names = nullptr);
  ~DocumentItemListWindow() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  DocumentItemTable* GetItemTable() const { return table_; }

  int FindRow(uint16_t position);
  // The selected row's position, 0xFFFF when none is selected.
  uint16_t GetSelectedData();
  // 1 when the row's data has a non-zero high word.
  int IsSpecialRow(int row);
  StatusCode InsertRow(int row, uint16_t position, uint16_t high);
  StatusCode DeleteRow(int row);
  // 1 when the top row changed.
  int ScrollIntoView(int row);
  // One row per table position; the first refusal's status.
  StatusCode Rebuild(int redraw);

  StatusCode OnRowChanged(uint16_t position);
  StatusCode OnSelectionChanged(uint16_t now, uint16_t old);
  StatusCode OnRowsInserted(uint16_t position, uint16_t count);
  StatusCode OnRowsRemoved(uint16_t position, uint16_t count);

  // The row source of a record (the factory's; the base a plain one).
  virtual std::unique_ptr<ItemRecordSource> MakeRowSource(const uint8_t* record);
  void DrawRow(HDC dc, const RECT& rect, int index, bool selected, bool focused) override;

  // The indent of one level (the bitmaps' width).
  void SetIndentUnit(int unit) { indent_ = unit; }

 private:
  StatusCode Follow(uint16_t selected);
  DocumentItemTable* table_;
  const NameTable* names_;
  int indent_ = 16;
};
