#pragma once
// The cells of a form view: one object per field type, reused for every
// field of that type, bound to the active position by the grid. A cell
// places its editor over the field's rectangle on the page, commits what
// the user entered into the store and answers the view's questions about
// the position (pending input, the override switch).
//
// Types: 3 a typed value (an edit), 4 a choice list (a drop-down list),
// 5 a calculated or command-edited value (read-only; typing says why),
// 8 a check cell (click, Space, X).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fields/FieldButton.h"
#include "fields/FieldEdit.h"
#include "fields/value/FieldValue.h"
#include "framework/Controls.h"

class FieldGrid;
class FieldGridWindow;

enum : int { kCellEdit = 3, kCellList = 4, kCellReadOnly = 5, kCellDisplay = 6, kCellButton = 7, kCellCheck = 8 };
enum : UINT {
  kTextRecalculated = 10517,  // the caption of the keep-entry question
  kTextKeepEntry = 10518,     // 10518 typed 10519 calculated 10520
  kCmdFieldMoved = 10028,   // posted to the main window after every move
  kCmdDetail = 12213,       // the detail of a command-edited line
  kCmdLineDetail = 10011,   // the statement button of a line
  kMenuFieldCell = 10002,   // a cell's context menu
  kMenuTableRow = 10003,    // a statement row's context menu
};

class FieldCell : public CCmdTarget {
 public:
  FieldCell(FieldGrid* grid, FieldGridWindow* view, int type);
  ~FieldCell() override;

  int GetType() const { return type_; }
  uint16_t GetField() const { return field_; }
  uint16_t GetSub() const { return sub_; }

  // Binds the cell to the position and loads its value.
  virtual StatusCode Bind(uint16_t field, uint16_t sub);
  virtual void Show(int show);
  int IsShown() const { return shown_; }
  virtual void Select(int redraw);
  // 1 when the cell may be left; a refused commit (with a status or a
  // warning) keeps the cell and, with report errors on, says why.
  virtual int Commit(StatusCode* status);
  virtual int HasChanges() const { return 0; }
  virtual void SetActive(int active);
  // Reloads the value after form work; rebuild 1 asks the grid to rebuild
  // the cell. Typed input on a line that stays editable is kept; on a line
  // that went back to its calculation the user is asked whether to keep it.
  virtual StatusCode Refresh(int* rebuild);
  virtual void ToggleCheck() {}
  // A double click on the cell: the mouse capture given back, then the
  // line's detail (its statement or schedule).
  virtual StatusCode OnDoubleClick();
  // The cell's context menu (the factory names it) at the screen point,
  // its commands going to the main window; 4 without an editor or a menu.
  virtual StatusCode ShowContextMenu(int x, int y);
  virtual uint16_t SwitchAvailable() const { return 0; }
  virtual uint16_t IsSwitchOn() const { return 0; }
  virtual StatusCode SetSwitch(uint16_t) { return 4; }
  void SetReportErrors(int flag) { reportErrors_ = flag; }
  int ReportsErrors() const { return reportErrors_; }
  virtual CWnd* GetFocusWindow() { return nullptr; }
  // Moves the editor to the field's present rectangle.
  virtual StatusCode Relayout();
  // The editor's window rectangle in screen coordinates; 0 without an editor.
  int GetEditorRect(RECT* rect);
  // The editor's window rectangle united with its visible side button's
  // (screen coordinates); 0 without an editor or while the cell is hidden.
  virtual int GetScreenRect(RECT* rect);

 protected:
  // The field's rectangle in the view's client coordinates.
  bool FieldClientRect(RECT& out) const;
  HFONT FontFor(int height);
  void PlaceEditor(CWnd* editor);
  // The position is a row of a linked statement's table.
  bool InLinkedTable() const;
  // A side button: square, as tall as the editor, at its right; at its
  // left when the view has no room there.
  void PlaceButton(FieldButton* button, CWnd* editor, int redraw);
  // GetEditorRect united with the button's window when it is visible.
  int UniteWithButton(RECT* rect, const FieldButton* button);

  FieldGrid* grid_;
  FieldGridWindow* view_;
  int type_;
  uint16_t field_ = 0, sub_ = 0;
  int shown_ = 0;
  int reportErrors_ = 1;
  HFONT font_ = nullptr;
  int fontHeight_ = 0;
};

// Type 3: the typed value.
class FieldType3Cell : public FieldCell {
 public:
  FieldType3Cell(FieldGrid* grid, FieldGridWindow* view);
  ~FieldType3Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  void Select(int redraw) override;
  int Commit(StatusCode* status) override;
  int HasChanges() const override;
  void SetActive(int active) override;
  StatusCode Refresh(int* rebuild) override;
  uint16_t SwitchAvailable() const override { return value_.SwitchAvailable(); }
  uint16_t IsSwitchOn() const override { return value_.IsSwitchOn(); }
  StatusCode SetSwitch(uint16_t on) override { return value_.SetSwitch(on); }
  CWnd* GetFocusWindow() override { return &Editor(); }
  StatusCode Relayout() override;
  int GetScreenRect(RECT* rect) override { return UniteWithButton(rect, GetShownButton()); }
  // The cell's editor, made by MakeEditor on first use.
  FieldValueEdit& Editor() const;
  FieldValue& Value() { return value_; }
  // The button shown beside the editor; null when none is.
  FieldButton* GetShownButton() const;

 protected:
  // The button the open field shows beside its editor (while the
  // preparer's switch allows them): the transactions button for an
  // imported amount outside a linked statement, else the statement button
  // where the line has one, outside a statement of its own; null: none.
  virtual FieldButton* ChooseButton();
  bool OnStatementForm() const;
  FieldButton* FirstButton() const { return firstButton_.get(); }
  FieldButton* SecondButton() const { return secondButton_.get(); }

  // Makes the cell's editor (its window is created when the cell is first
  // bound); a subclass answers an editor of its own kind.
  virtual FieldValueEdit* MakeEditor() const;

  // The line is calculated again under typed input: Yes keeps the input
  // (the override goes on).
  bool AskKeepEntry(const char* typed, const char* calculated);
  // Undoes a sideways scroll the edit no longer needs after a resize.
  void ShowTextStart();

  StatusCode status_ = 0;
  FieldValue value_;
  std::string shownText_;

 private:
  StatusCode MakeButtons();

  mutable std::unique_ptr<FieldValueEdit> editor_;
  std::unique_ptr<FieldButton> firstButton_, secondButton_;
};

// Type 5: shows the value; typing explains why it cannot be typed here.
class FieldType5Cell : public FieldType3Cell {
 public:
  FieldType5Cell(FieldGrid* grid, FieldGridWindow* view);
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  int Commit(StatusCode*) override { return 1; }
  int HasChanges() const override { return 0; }
  // The refusal: the calculated-line hint, else the field-status text.
  uint16_t RefusalTextId() const;
  void Refuse();

 protected:
  // A line kept by a command shows its statement button first.
  FieldButton* ChooseButton() override;
};

// Type 6: a display placement; shows its source's value (another form's
// field, or its own) and can always be left. Typing only beeps.
class FieldType6Cell : public FieldType3Cell {
 public:
  FieldType6Cell(FieldGrid* grid, FieldGridWindow* view);
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  int Commit(StatusCode*) override { return 1; }
  int HasChanges() const override { return 0; }
  StatusCode Refresh(int* rebuild) override;
  // The text shown: the source's formatted value; empty without one.
  std::string SourceText() const;

 protected:
  // A value shown from elsewhere has no buttons.
  FieldButton* ChooseButton() override { return nullptr; }
};

// The list of a type-4 cell: type-ahead over the shown names.
class FieldChoiceBox : public CComboBox {
  DECLARE_DYNAMIC(FieldChoiceBox)
 public:
  void SetKeyTarget(CWnd* target) { keyTarget_ = target; }
  void SetOwnerCell(class FieldType4Cell* cell) { cell_ = cell; }
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* keyTarget_ = nullptr;
  FieldType4Cell* cell_ = nullptr;
  std::string typed_;
  DWORD lastTick_ = 0;
};

// Type 4: a choice from the field's list; the value stored is the row's value text.
class FieldType4Cell : public FieldCell {
 public:
  enum : DWORD { kTypeAheadMs = 1000 };
  FieldType4Cell(FieldGrid* grid, FieldGridWindow* view);
  ~FieldType4Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  void Select(int redraw) override;
  int Commit(StatusCode* status) override;
  int HasChanges() const override;
  void SetActive(int active) override;
  StatusCode Refresh(int* rebuild) override;
  CWnd* GetFocusWindow() override { return &list_; }
  StatusCode Relayout() override;
  FieldChoiceBox& List() { return list_; }
  // The row whose shown name starts with the text, from the current row on; -1 for none.
  int FindPrefix(const std::string& prefix) const;
  // Delete: no choice (the value is cleared at the commit).
  void ClearChoice();
  void MarkChanged() { changed_ = true; }

 private:
  StatusCode status_ = 0;
  FieldValue value_;
  FieldChoiceBox list_;
  std::vector<std::string> values_, names_;
  int loaded_ = -1;
  bool changed_ = false;
};

// Shows a field tip (a string of the resources) at the window at once; the
// test hook records it.
void ShowFieldTip(HWND window, uint16_t stringId);

// The focus frame and check of a type-8 cell.
class FieldCheckWindow : public CWnd {
  DECLARE_DYNAMIC(FieldCheckWindow)
 public:
  void SetOwnerCell(class FieldType8Cell* cell) { cell_ = cell; }
  void SetKeyTarget(CWnd* target) { keyTarget_ = target; }
  afx_msg void OnPaint();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

 private:
  FieldType8Cell* cell_ = nullptr;
  CWnd* keyTarget_ = nullptr;
};

// Type 8: a check box; the click, Space, X or x toggle it and store at once.
// An imported check shows the transactions button beside it (while the
// preparer's switch allows side buttons), outside a linked statement.
class FieldType8Cell : public FieldCell {
 public:
  FieldType8Cell(FieldGrid* grid, FieldGridWindow* view);
  ~FieldType8Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  void Select(int redraw) override;
  void SetActive(int active) override;
  StatusCode Refresh(int* rebuild) override;
  // A box the preparer may change toggles and stores at once; on a
  // calculated one tip 10608 says how to change it while the override
  // command is offered.
  void ToggleCheck() override;
  // Space, X and x toggle.
  void TypeKey(UINT ch);
  CWnd* GetFocusWindow() override { return &window_; }
  StatusCode Relayout() override;
  int GetScreenRect(RECT* rect) override { return UniteWithButton(rect, GetShownButton()); }
  uint16_t SwitchAvailable() const override { return value_.SwitchAvailable(); }
  uint16_t IsSwitchOn() const override { return value_.IsSwitchOn(); }
  // Off also shows the box unchecked until the calculation ticks it again.
  StatusCode SetSwitch(uint16_t on) override;
  uint16_t IsChecked() const { return checked_; }
  // The transactions button, when it is shown.
  FieldButton* GetShownButton() const;
  // The window's text for a checked and an unchecked box.
  static constexpr const char* kCheckedText = "X";
  static constexpr const char* kUncheckedText = "";

 private:
  void Store(uint16_t checked);
  // Keeps the state and shows it: the window's text and its drawing.
  void ShowCheck(uint16_t checked);

  CheckFieldValue value_;
  FieldCheckWindow window_;
  std::unique_ptr<FieldButton> button_;
  uint16_t checked_ = 0;
};

// The push button of a type-7 cell: pressed under the mouse or Space.
class FieldButtonWindow : public CWnd {
  DECLARE_DYNAMIC(FieldButtonWindow)
 public:
  enum : int { kPressed = 1, kReleased = 16 };
  void SetOwnerCell(class FieldType7Cell* cell) { cell_ = cell; }
  void SetKeyTarget(CWnd* target) { keyTarget_ = target; }
  void SetPressed(bool pressed, bool redraw);
  int GetState() const { return state_; }
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

 private:
  bool Inside(CPoint point) const;

  FieldType7Cell* cell_ = nullptr;
  CWnd* keyTarget_ = nullptr;
  int state_ = kReleased;
};

// Type 7: a push button; a click or Space runs the detail of its line.
class FieldType7Cell : public FieldCell {
 public:
  FieldType7Cell(FieldGrid* grid, FieldGridWindow* view);
  ~FieldType7Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  int Commit(StatusCode*) override { return 1; }
  CWnd* GetFocusWindow() override { return &window_; }
  StatusCode Relayout() override;
  const std::string& Caption() const { return caption_; }
  // The button's action: the grid's detail command.
  void Press();
  StatusCode OnDoubleClick() override;
  // How often the action ran since the cell was made.
  int PressCount() const { return presses_; }
  FieldButtonWindow& Button() { return window_; }

 private:
  FieldButtonWindow window_;
  std::string caption_;
  int presses_ = 0;
};

// Makes and owns the view's cells, one per type.
class FieldCellFactory {
 public:
  explicit FieldCellFactory(FieldGridWindow* view) : view_(view) {}
  virtual ~FieldCellFactory();
  // Makes the cell of the type (kept for the grid); 4 for a type without one.
  virtual StatusCode CreateByType(int type, FieldGrid* grid);
  FieldCell* GetCell(int type) const { return type >= 1 && type <= 8 ? cells_[type] : nullptr; }
  // Makes the table field of the grid and creates its scroll bar in the view.
  virtual StatusCode CreateTableField(FieldGrid* grid);
  // The context menu of the cell: the row menu in a statement's table,
  // else the field menu.
  virtual UINT GetContextMenuId(const FieldCell* cell) const;
  class TableFieldCell* GetTableField() const { return table_; }

 protected:
  FieldGridWindow* view_;
  FieldCell* cells_[9] = {};
  class TableFieldCell* table_ = nullptr;
};
