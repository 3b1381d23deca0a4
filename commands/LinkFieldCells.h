#pragma once
// Win32 only. The cells of a return's form view that know about values the
// accounting link brought in. The document's form windows make their cells
// through LinkFieldCellFactory: its typed-value cell asks before an
// imported value is typed over (once the return was handed on, settings
// word 1) and can import the field's tax lines again. What counts as
// imported is the link's answer (ImportedValueLink); the import bit alone
// decides nothing, as values carried from another return carry it too.
#include <cstdint>

#include "fields/FieldCell.h"
#include "fields/FieldEdit.h"
#include "fields/FieldTable.h"

class FieldGrid;
class FieldGridWindow;
class FormInstance;
class ImportedValueLink;
class ReturnFileDocument;

enum : uint16_t {
  kIdsChangeImported = 20500,   // typing over an imported value: Yes stores
  kIdsImportedFixed = 20501,    // an imported value of the fixed form: OK only
  kIdsRefreshImported = 20502,  // importing a field's lines again
};
enum : UINT {
  kDialogFixedForm = 10003,  // a statement form (kind 8) in its fixed dialog
  kDialogFormView = 21001,  // any other form in the form view
};

// The form whose imported rows are never typed over: its rows are the
// accounting data's own entries, changed there and imported again.
extern const char kFixedImportForm[];

// The link module of the document (its handler list, by name); null without one.
ImportedValueLink* FindImportedValueLink(ReturnFileDocument* document);
// The field's tax lines imported again: 1 when the link brought them up to
// date; 0 without a link, a document or an instance.
int RefreshFieldTransactions(ReturnFileDocument* document, FormInstance* instance, uint16_t field, uint16_t sub);

class LinkType3Cell;

// The editor of a LinkType3Cell: typing, Backspace and Delete only while the
// cell allows editing; cut, copy and paste are off on a read-only value.
class LinkType3Edit : public FieldValueEdit {
  DECLARE_DYNAMIC(LinkType3Edit)
 public:
  explicit LinkType3Edit(LinkType3Cell* cell) : cell_(cell) {}
  // Off when the cell's value is read-only; else the edit's own answer
  // (a selection to cut or copy, text on the clipboard to paste).
  bool CanCutCopy() const;
  bool CanPaste() const;

  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // On an imported value: the rows behind it; else the control's own.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnUpdateCutCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

 private:
  LinkType3Cell* cell_;
};

class LinkType3Cell : public FieldType3Cell {
 public:
  LinkType3Cell(FieldGrid* grid, FieldGridWindow* view);

  // 1 while the value may be typed into: not when it is read-only.
  virtual int AllowsEditing() const;
  // 1 when the value is edited by a command only.
  virtual int IsValueReadOnly() const { return value_.IsReadOnly() ? 1 : 0; }

  FieldGridWindow* View() const { return view_; }
  // The link of the view's document; null without one.
  virtual ImportedValueLink* Link() const;
  // Typed input goes through CommitCheck first; a refused change shows
  // the stored value again and stores nothing.
  int Commit(StatusCode* status) override;
  // 1 when the typed value may be stored: not when the value is read-only;
  // always when the link does not count it as imported or the return was
  // not handed on; else the answer of the warning.
  int CommitCheck();
  // The question before an imported value changes: 20501 (OK, answers 0)
  // on the fixed form, else 20500 (Yes and No, No the default; 1 on Yes).
  int WarningChoice();
  // Imports the field's lines again and shows the field anew: 0, 4 without
  // an instance or a position, 25412 when there is no link or the import
  // failed (nothing changed).
  StatusCode RefreshButton();
  // The rows the import brought into the field, shown by the link: 1 when
  // shown; 0 when the link does not count the value as imported.
  int ShowTransactions();
  // On an imported value the rows behind it; else the base's detail.
  StatusCode OnDoubleClick() override;

 protected:
  FieldValueEdit* MakeEditor() const override;
  // The program's message box; the answer.
  virtual int Ask(uint16_t textId, UINT style);
  // A read-only value: says why and beeps.
  void RefuseReadOnly();
};

// The cell's window, instance and position: 1 when there is an instance and
// the field number is not 0.
int GetCellPosition(const LinkType3Cell* cell, FormInstance** instance, uint16_t* field, uint16_t* sub);
// The 16-bit link word of the cell's value; 0 when anything is missing.
uint16_t GetCellValueFlags(const LinkType3Cell* cell);
// 1 when the link word carries the import bit (0x80).
int IsCellValueImported(const LinkType3Cell* cell);
// The field's lines imported again through the cell's link: 1 when they
// were brought up to date; 0 without a position or a link.
int RefreshCellTransactions(LinkType3Cell* cell);

// The table field of a link view.
class LinkGridTableField : public GridTableField {
 public:
  explicit LinkGridTableField(FieldGrid* grid) : GridTableField(grid) {}
  // 1: its rows' cells are the link view's cells.
  int IsLinkTable() const { return 1; }
};

class LinkFieldCellFactory : public FieldCellFactory {
 public:
  explicit LinkFieldCellFactory(FieldGridWindow* view) : FieldCellFactory(view) {}
  // The typed-value cell is a LinkType3Cell; the others are the base's.
  StatusCode CreateByType(int type, FieldGrid* grid) override;
  // The table field is a LinkGridTableField: 3 when it cannot be made,
  // else its initialisation's status.
  StatusCode CreateTableField(FieldGrid* grid) override;
  // 10003 when the grid has a current field and its form is a statement
  // (kind 8); else 21001.
  static UINT DialogIdFor(const FieldGrid* grid);
};
