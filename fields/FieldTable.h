#pragma once
// The table field of a form view: it follows the table of the open cell,
// draws the table's frame lines over the page, keeps a scroll bar beside a
// table that holds more rows than it shows, scrolls the rows (the open cell
// moves with its row, or commits and moves to a row still shown) and runs
// the two table commands: insert a row (1000) and delete a row (1002).
#include <windows.h>

#include <cstdint>

#include "fields/value/TableSource.h"
#include "framework/Controls.h"

class FieldGrid;
class FieldGridWindow;

enum : UINT {
  kCmdInsertRow = 1000,
  kCmdDeleteRow = 1002,
  kTextInsertRow = 10599,
  kTextDeleteRow = 10600,
  kTextDeleteLinkedRow = 10601,  // the row opens a form of its own
  kTextTableFull = 10605,
  kTextNoRowHere = 10606,
  kMsgInstanceClosing = 3030,
};

// The scroll bar beside a table; its scrolling goes to the table field.
class FieldScrollBar : public CScrollBar {
  DECLARE_DYNAMIC(FieldScrollBar)
};

class TableFieldCell : public CCmdTarget {
 public:
  explicit TableFieldCell(FieldGrid* grid) : grid_(grid) {}
  ~TableFieldCell() override = default;

  virtual StatusCode Initialize(FieldGridWindow* view) = 0;
  virtual StatusCode Paint(CDC* dc) = 0;
  virtual StatusCode Relayout() = 0;
  virtual CScrollBar* GetScrollBar() = 0;
  virtual void SetInactive(uint16_t flag) = 0;
  virtual StatusCode Activate(int show, int newTable) = 0;
  virtual void OnVScroll(UINT code, UINT position, CScrollBar* bar) = 0;
  virtual StatusCode UpdateScrollRange() = 0;
  virtual StatusCode Repaint() = 0;
  // 1 lets a row command go on.
  virtual uint16_t ConfirmRowCommand(uint16_t) { return 1; }

  // Called before a cell is bound: tableKey 0xFFFF for a position outside
  // tables. Leaving a table hides its scroll bar and frame; entering one
  // shows them and scrolls the row into the window.
  StatusCode PrepareForField(uint16_t tableKey, uint16_t field, uint16_t sub);
  TableSource* GetSource() { return hasSource_ ? &source_ : nullptr; }
  bool NeedsScrollBar() const { return hasSource_ && source_.NeedsScrollBar(); }
  uint16_t IsLinkedTable() const { return linked_; }
  void GetPosition(uint16_t& field, uint16_t& row) const {
    field = field_;
    row = row_;
  }

  afx_msg void TableCommand();
  afx_msg void UpdateTableCommand(CCmdUI* pCmdUI);
  afx_msg void RowCommand();
  afx_msg void UpdateRowCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 protected:
  // The table's rows change: the page and the cell at the stored position are rebuilt.
  void AfterRowsChanged();
  // A row's linked instance goes with the row when the user agrees.
  bool ConfirmLinkedRow(uint16_t row);

  FieldGrid* grid_;
  TableSource source_;
  uint16_t field_ = 0, row_ = 0;
  uint16_t hasSource_ = 0;
  uint16_t linked_ = 0;
};

class GridTableField : public TableFieldCell {
 public:
  explicit GridTableField(FieldGrid* grid) : TableFieldCell(grid) {}
  ~GridTableField() override;

  StatusCode Initialize(FieldGridWindow* view) override;
  StatusCode Paint(CDC* dc) override;
  StatusCode Relayout() override;
  CScrollBar* GetScrollBar() override { return bar_; }
  void SetInactive(uint16_t flag) override;
  StatusCode Activate(int show, int newTable) override;
  void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
  StatusCode UpdateScrollRange() override;
  StatusCode Repaint() override;
  StatusCode DrawGridLines(CDC* dc);
  StatusCode EraseGridLines();
  // The frame (widened by the line widths) and the rows' rectangle, in the view's client coordinates.
  StatusCode GetTableRect(RECT& frame, RECT& inner);
  uint16_t IsInactive() const { return inactive_; }

 private:
  void PlaceScrollBar(const RECT& inner);
  bool BarShown() const;

  FieldGridWindow* view_ = nullptr;
  int lineW_ = 2, lineH_ = 2;
  FieldScrollBar* bar_ = nullptr;
  uint16_t inactive_ = 0;
};
