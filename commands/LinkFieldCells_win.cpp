/*
 * Guards typed changes to values an accounting link imported, and lets the user see or reimport
 * the rows behind them. The factory puts a LinkType3Cell in the edit slot; that cell makes a
 * LinkType3Edit, which filters keys by asking the cell back. Storing runs from Commit through
 * CommitCheck to WarningChoice, and a refusal at either check stops before the base class stores.
 * Double-clicks and reimports first resolve the cell's instance, field and sub, then call the link
 * module found through the view's document. No link pointer is kept here, so each request looks it
 * up again.
 */
#include "commands/LinkFieldCells.h"

#include <new>
#include <string>

#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormWindowHandlers.h"
#include "commands/LinkedValues.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/SettingsComponent.h"
#include "document/ValueStore.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"

const char kFixedImportForm[] = "OTHDED";

namespace {

enum : uint16_t { kStatementKind = 8 };

bool IsFixedForm(const FormInstance* instance) {
  if (instance == nullptr || instance->GetDefinition() == nullptr) return false;
  char name[16] = {0};
  instance->GetDefinition()->FormName().ToText(name);
  return std::string(name) == kFixedImportForm;
}

}  // namespace

ImportedValueLink* FindImportedValueLink(ReturnFileDocument* document) {
  if (document == nullptr) return nullptr;
  // The cast gives null both when no handler has that name and when the handler found does not
  // implement ImportedValueLink, so callers need one null test.
  return dynamic_cast<ImportedValueLink*>(
      document->Handlers().Find(DocumentModuleName(DocumentModule::kLinkController)));
}

int RefreshFieldTransactions(ReturnFileDocument* document, FormInstance* instance, uint16_t field, uint16_t sub) {
  ImportedValueLink* link = FindImportedValueLink(document);
  if (link == nullptr || instance == nullptr || field == 0) return 0;
  return link->RefreshFieldTransactions(instance, field, sub) != 0 ? 1 : 0;
}

int GetCellPosition(const LinkType3Cell* cell, FormInstance** instance, uint16_t* field, uint16_t* sub) {
  *instance = nullptr;
  *field = *sub = 0;
  if (cell == nullptr || cell->View() == nullptr) return 0;
  *instance = cell->View()->GetFormInstance();
  *field = cell->GetField();
  *sub = cell->GetSub();
  // Sub may be 0 in a valid position. On a 0 result the outputs can be partly filled, for example
  // a field number beside a null instance, so callers must test the result before using them.
  return *instance != nullptr && *field != 0 ? 1 : 0;
}

uint16_t GetCellValueFlags(const LinkType3Cell* cell) {
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (GetCellPosition(cell, &instance, &field, &sub) == 0) return 0;
  instance->Lock();
  const FieldObject* value = instance->Values().Find(field, sub);
  // The link word is copied while the instance is locked; the value pointer is not used after
  // Unlock. A place with no stored value reads as 0.
  const uint16_t flags = value != nullptr ? value->link : 0;
  instance->Unlock();
  return flags;
}

// A link word of 0x81 gives 1 and 0x01 gives 0. The commit check does not use this test, because
// carried values have the bit too.
int IsCellValueImported(const LinkType3Cell* cell) { return (GetCellValueFlags(cell) & kLinkImported) != 0 ? 1 : 0; }

int RefreshCellTransactions(LinkType3Cell* cell) {
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (GetCellPosition(cell, &instance, &field, &sub) == 0) return 0;
  // Goes through the cell's virtual Link, so a derived cell can supply another link than the
  // document's.
  ImportedValueLink* link = cell->Link();
  return link != nullptr && link->RefreshFieldTransactions(instance, field, sub) != 0 ? 1 : 0;
}

IMPLEMENT_DYNAMIC(LinkType3Edit, FieldValueEdit)

BEGIN_MESSAGE_MAP(LinkType3Edit, FieldValueEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_UPDATE_COMMAND_UI_RANGE(ID_EDIT_COPY, ID_EDIT_CUT, OnUpdateCutCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
END_MESSAGE_MAP()

void LinkType3Edit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Backspace always reaches the control; the commit check guards the value.
  if (nChar == VK_BACK) {
    // Default passes the current message straight to the control, bypassing the AllowsEditing test
    // below.
    Default();
    return;
  }
  // Control characters are dropped as well, such as 0x03, which Ctrl+C produces as a character
  // message.
  if (nChar < 0x20 || nChar == 0x7F || cell_ == nullptr || cell_->AllowsEditing() == 0) return;
  FieldValueEdit::OnChar(nChar, nRepCnt, nFlags);
}

void LinkType3Edit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Delete arrives as a key press and not as a character, so OnChar cannot stop it. Other keys,
  // such as the arrows, still pass on a read-only value.
  if (nChar == VK_DELETE && (cell_ == nullptr || cell_->AllowsEditing() == 0)) return;
  FieldValueEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void LinkType3Edit::OnLButtonDblClk(UINT, CPoint) {
  if (cell_ != nullptr && cell_->ShowTransactions() != 0) return;
  Default();
}

bool LinkType3Edit::CanCutCopy() const {
  if (cell_ == nullptr || cell_->IsValueReadOnly() != 0 || GetSafeHwnd() == nullptr) return false;
  DWORD start = 0, end = 0;
  ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Equal ends mean a bare caret: 4 and 4 gives false, 4 and 7 gives true.
  return start != end;
}

bool LinkType3Edit::CanPaste() const {
  if (cell_ == nullptr || cell_->IsValueReadOnly() != 0 || GetSafeHwnd() == nullptr) return false;
  // Windows converts Unicode clipboard text to CF_TEXT on request, so such text counts here too.
  return ::IsClipboardFormatAvailable(CF_TEXT) != FALSE;
}

void LinkType3Edit::OnUpdateCutCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(CanCutCopy() ? TRUE : FALSE); }

void LinkType3Edit::OnUpdatePaste(CCmdUI* pCmdUI) { pCmdUI->Enable(CanPaste() ? TRUE : FALSE); }

LinkType3Cell::LinkType3Cell(FieldGrid* grid, FieldGridWindow* view) : FieldType3Cell(grid, view) {}

// The editor keeps a plain pointer to the cell and calls its non-const methods, hence the cast.
// The cell must outlive the editor.
FieldValueEdit* LinkType3Cell::MakeEditor() const { return new LinkType3Edit(const_cast<LinkType3Cell*>(this)); }

int LinkType3Cell::ShowTransactions() {
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (GetCellPosition(this, &instance, &field, &sub) == 0) return 0;
  ImportedValueLink* link = Link();
  // Just the answer 1 counts as imported; any other value leaves the double-click to the normal
  // handling.
  if (link == nullptr || link->IsImportedValue(instance, field, sub) != 1) return 0;
  return link->ShowFieldTransactions(instance, field, sub) != 0 ? 1 : 0;
}

StatusCode LinkType3Cell::OnDoubleClick() {
  if (ShowTransactions() != 0) return 0;
  return FieldType3Cell::OnDoubleClick();
}

int LinkType3Cell::AllowsEditing() const { return IsValueReadOnly() != 0 ? 0 : 1; }

ImportedValueLink* LinkType3Cell::Link() const { return FindImportedValueLink(FormWindowDocument(view_)); }

int LinkType3Cell::Commit(StatusCode* status) {
  // HasChanges is tested first, so leaving an untouched cell raises neither the question nor the
  // read-only tip.
  if (HasChanges() != 0 && CommitCheck() == 0) {
    // Nothing stored: the value stays and the editor shows it again.
    if (Editor().GetSafeHwnd() != nullptr) Editor().SetText(shownText_.c_str());
    return value_.IsReadOnly() ? 0 : 1;
  }
  return FieldType3Cell::Commit(status);
}

int LinkType3Cell::CommitCheck() {
  if (value_.IsReadOnly()) {
    RefuseReadOnly();
    return 0;
  }
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  // Without an instance or a field number there is nothing to ask the link about, so the change
  // goes through unasked.
  if (GetCellPosition(this, &instance, &field, &sub) == 0) return 1;
  ImportedValueLink* link = Link();
  const int imported = link != nullptr ? link->IsImportedValue(instance, field, sub) : 0;
  // Both conditions must hold before the user is asked: an imported value in a return not yet
  // handed on is stored silently, and so is a typed value in one that was.
  if (imported != 1 || SettingsComponent10005::GetFirstValue(instance->GetFile()) != SettingsComponent10005::kHandedOn) return 1;
  return WarningChoice() == 1 ? 1 : 0;
}

int LinkType3Cell::WarningChoice() {
  // A missing view or instance counts as not the fixed form, so the Yes/No question is asked.
  if (IsFixedForm(view_ != nullptr ? view_->GetFormInstance() : nullptr)) {
    Ask(kIdsImportedFixed, MB_OK);
    return 0;
  }
  return Ask(kIdsChangeImported, MB_YESNO | MB_DEFBUTTON2) == IDYES ? 1 : 0;
}

int LinkType3Cell::Ask(uint16_t textId, UINT style) {
  ResourceString text(textId);
  MessageBoxDialog box(text.Text(), style);
  return box.Run(AfxGetMainWnd());
}

void LinkType3Cell::RefuseReadOnly() {
  // Without an editor window there is nothing to attach the tip to, so the refusal is silent; the
  // value is still not stored.
  if (!reportErrors_ || Editor().GetSafeHwnd() == nullptr) return;
  Editor().ShowTip(FieldStatusText(value_.GetTypeCode(), value_.GetKind(), value_.StatusFlags(),
                                   value_.StatusFlags2(), 0, 0),
                   nullptr);
  AfxMessageBeep(static_cast<UINT>(-1));
}

StatusCode LinkType3Cell::RefreshButton() {
  FormInstance* instance = nullptr;
  uint16_t field = 0, sub = 0;
  if (GetCellPosition(this, &instance, &field, &sub) == 0) return 4;
  // Stops before any window is raised or the cell is bound again, so a failed import leaves the
  // display as it was.
  if (RefreshCellTransactions(this) == 0) return 25412;
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    ::BringWindowToTop(main->GetSafeHwnd());
  // GetCellPosition has already failed for a null view, so view_ can be used here without another
  // test.
  if (view_->GetSafeHwnd() != nullptr) {
    HWND frame = ::GetParent(view_->GetSafeHwnd());
    if (frame != nullptr && ::IsIconic(frame)) ::ShowWindow(frame, SW_SHOWNORMAL);
  }
  // The field shows what the import wrote.
  const StatusCode status = Bind(field, sub);
  if (view_->GetSafeHwnd() != nullptr) ::InvalidateRect(view_->GetSafeHwnd(), nullptr, TRUE);
  return status;
}

StatusCode LinkFieldCellFactory::CreateByType(int type, FieldGrid* grid) {
  if (type != kCellEdit) return FieldCellFactory::CreateByType(type, grid);
  // An existing cell is kept and reported as success, so repeated calls do not replace it.
  if (cells_[type] != nullptr) return 0;
  cells_[type] = new (std::nothrow) LinkType3Cell(grid, view_);
  return cells_[type] != nullptr ? StatusCode{0} : StatusCode{3};
}

StatusCode LinkFieldCellFactory::CreateTableField(FieldGrid* grid) {
  if (table_ != nullptr) return 0;
  LinkGridTableField* table = new (std::nothrow) LinkGridTableField(grid);
  if (table == nullptr) return 3;
  table_ = table;
  return table->Initialize(view_);
}

UINT LinkFieldCellFactory::DialogIdFor(const FieldGrid* grid) {
  // The tests run from grid to cell to field number to window, so each pointer is checked before
  // use. A form of kind 8 then gives 10003; kind 7, or a window without an instance, gives 21001.
  if (grid == nullptr || grid->GetActiveCell() == nullptr || grid->GetActiveCell()->GetField() == 0 ||
      grid->GetWindow() == nullptr)
    return kDialogFormView;
  FormInstance* instance = grid->GetWindow()->GetFormInstance();
  const FormShape* form = instance != nullptr ? instance->GetDefinition() : nullptr;
  return form != nullptr && form->FormKind() == kStatementKind ? kDialogFixedForm : kDialogFormView;
}
