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
#include "render/BitmapCache.h"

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

  // The marks of bitmap 602 (style table 1515) of the library: cell 5 the
  // current row's bullet, cells 1-4 the icons of kinds 1-4 (2 and 4 the
  // visited ones). Cell 5's size sets the indent unit and, when taller, the
  // row height. 1 on success, 0 when the table has no cell 5.
  int SetupStyles(HMODULE library);
  // The indent of one level (the bitmaps' width).
  void SetIndentUnit(int unit) { indent_ = unit; }
  int GetIndentUnit() const { return indent_; }
  // The cell an icon kind shows: 5 for kind 0, 1-4 for kinds 1-4, else 3.
  static uint32_t IconCell(uint16_t kind);

  // The selection change's highlight steps 1 to 4 on a 50 ms timer: the old
  // row fades out (steps 1-3, when it was visible and the list did not
  // scroll), the new one fades in (steps 2-4). 0: no animation runs.
  enum : UINT { kAnimationTimer = 50, kAnimationMs = 50 };
  int GetAnimationStep() const { return animStep_; }
  int GetAnimationOldRow() const { return animOld_; }
  int GetAnimationNewRow() const { return animNew_; }
  // Ends a running animation at once (rows drawn in their final styles).
  void EndAnimation();
  // The row's background at the animation's step (the row's own when the
  // step does not touch it).
  COLORREF RowBack(int row, bool lit) const;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  void InvalidateRow(int row);
  void DrawMark(HDC dc, uint32_t cell, int x, int y, const RECT& clip);
  int animStep_ = 0, animOld_ = -1, animNew_ = -1;
  StatusCode Follow(uint16_t selected);
  DocumentItemTable* table_;
  const NameTable* names_;
  int indent_ = 16;
  BitmapKey marks_;
  SIZE markSize_ = {0, 0};
};
