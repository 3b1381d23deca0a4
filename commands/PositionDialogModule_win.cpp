/*
 * Lets the user choose one of the return's named entries and goes to the form and field it stands
 * for. The dialog fills its list from ListNamedEntries; on OK, ResolveNamedEntry turns the chosen
 * index into an instance and a field, making the form's first copy if there is none. The result
 * travels back to the module in a PositionRecord, and the library's flags decide whether the form
 * view or the workspace module shows it. Listing and resolving each build the entry list anew, so
 * an index holds just while the return yields the same entries.
 */
#include <memory>

#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/GoToListDialog.h"
#include "commands/NavigationModule.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/EntryList.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/ReturnEngine.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"
#include "ui/MessageBox.h"

namespace {

enum : uint32_t { kLibraryFlagWorkspace = 0x1 };
enum : uint16_t { kScheduleKind = 4 };

DocumentEngineHost* SessionHost() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  return environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
}

FormDocument* ActiveReturn(ReturnFileDocument* document) {
  return document != nullptr ? document->GetActiveReturn() : nullptr;
}

}  // namespace

// Each failure gives an empty list, not an error; the dialog answers that by disabling OK.
std::vector<NamedEntryLine> ListNamedEntries(ReturnFileDocument* document) {
  std::vector<NamedEntryLine> lines;
  DocumentEngineHost* host = SessionHost();
  FormDocument* active = ActiveReturn(document);
  if (host == nullptr || active == nullptr || host->Engine() == nullptr) return lines;
  ReturnEngine engine(host, active);
  if (engine.Id() == kNoInstance) return lines;
  StatusCode status = kStatusOk;
  std::unique_ptr<EntryList> entries(engine.MakeEntryList(&status));
  if (status != kStatusOk || entries == nullptr) return lines;
  for (uint32_t i = 0; i < entries->Count(); ++i) {
    const NamedEntry* entry = entries->At(i);
    // The index stored is the entry's place in the engine's list, which is what ResolveNamedEntry
    // expects back.
    lines.push_back({entry->text, entry->level, i});
  }
  return lines;
}

// May change the return: when no copy of the entry's form exists, one is made. Both results are
// cleared first, so an early failure leaves a null instance and field 0.
StatusCode ResolveNamedEntry(ReturnFileDocument* document, uint32_t index, FormInstance** instance, uint16_t* field) {
  *instance = nullptr;
  *field = 0;
  DocumentEngineHost* host = SessionHost();
  FormDocument* active = ActiveReturn(document);
  if (host == nullptr || active == nullptr || host->Engine() == nullptr) return kStatusNoDefinition;
  ReturnEngine engine(host, active);
  StatusCode status = kStatusOk;
  std::unique_ptr<EntryList> entries(engine.MakeEntryList(&status));
  // A missing list with a good status still has to be reported as a failure.
  if (status != kStatusOk || entries == nullptr) return status != kStatusOk ? status : StatusCode(kStatusNoDefinition);
  const NamedEntry* entry = entries->At(index);
  if (entry == nullptr) return kStatusNoDefinition;
  // Resolve is handed the field as well, so a copy found here needs no further lookup, and the
  // return is not marked as modified.
  const InstanceId id = entries->Resolve(*host, engine.Id(), index, field);
  if (id != kNoInstance) {
    *instance = host->InstanceOf(id);
    return *instance != nullptr ? StatusCode(kStatusOk) : StatusCode(kStatusNoDefinition);
  }
  // The return holds no copy of the entry's form yet: its first copy.
  const CalcLibrary& calc = host->Engine()->Library();
  FormCatalog* library = active->GetFormLibrary();
  // The entry names its form by position in the engine's library: with 40 forms, 39 is the last
  // valid one. The name found there then leads to the document's own definition.
  if (entry->form >= calc.forms.size() || library == nullptr) return kStatusNoDefinition;
  FormShape* definition = library->FindForm(NameKey(calc.forms[entry->form].name.c_str()));
  if (definition == nullptr) return kStatusNoDefinition;
  FormInstance* parent = nullptr;
  // A form that names a parent form needs a copy of it in the return already; none is made here. A
  // form of kind 4 without one goes under the return's main instance, and other kinds get a null
  // parent.
  if (definition->ParentForm() != NameKey()) {
    parent = active->FindFirstOfForm(definition->ParentForm());
    if (parent == nullptr) return kStatusNoDefinition;
  } else if (definition->FormKind() == kScheduleKind) {
    parent = host->InstanceOf(host->MainOf(engine.Id()));
    if (parent == nullptr) return kStatusNoDefinition;
  }
  // The document's own maker is preferred, with the plain one on the stack as fallback. The
  // pointer below just borrows whichever is used, and both end with this function.
  std::unique_ptr<InstanceMaker> resolver(document->CreateLinkResolver());
  DocumentInstanceMaker plain;
  InstanceMaker* maker = resolver != nullptr ? resolver.get() : &plain;
  maker->SetForm(active, definition, parent);
  status = kStatusOk;
  *instance = maker->MakeInstance(&status);
  // A null instance and a bad status each count as failure, and the result is cleared so that the
  // caller gets no instance along with an error.
  if (*instance == nullptr || status != kStatusOk) {
    *instance = nullptr;
    return status != kStatusOk ? status : StatusCode(kStatusNoDefinition);
  }
  // Reached just when a copy was added, which is a change to the return.
  document->SetModified(1);
  return kStatusOk;
}

// --- the list ------------------------------------------------------------

IMPLEMENT_DYNAMIC(GoToListDialog, BaseDialog)

BEGIN_MESSAGE_MAP(GoToListDialog, BaseDialog)
  ON_CONTROL(LBN_DBLCLK, kGoToList, OnListDoubleClick)
END_MESSAGE_MAP()

GoToListDialog::GoToListDialog(ReturnFileDocument* document, PositionRecord* record, CWnd* parent)
    : BaseDialog(IDD_GO_TO_LINE, parent), document_(document), record_(record) {}

BOOL GoToListDialog::OnInitDialog() {
  BaseDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, kGoToList);
  lines_ = ListNamedEntries(document_);
  for (size_t i = 0; list != nullptr && i < lines_.size(); ++i) {
    // Four spaces for each level show the nesting: level 2 is indented by eight.
    const std::string text = std::string(4u * lines_[i].level, ' ') + lines_[i].text;
    const LRESULT row = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The row carries its index into lines_, because a list box that sorts may place it at a
    // different position.
    if (row >= 0) ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
  }
  if (list != nullptr && !lines_.empty()) ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), lines_.empty() ? FALSE : TRUE);
  return TRUE;
}

void GoToListDialog::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, kGoToList);
  const LRESULT row = list != nullptr ? ::SendMessageA(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  // LB_ERR is negative, so this covers both no selection and a missing list. The double click
  // comes through here too and gets the same checks.
  if (row < 0) return;
  const auto line = static_cast<size_t>(::SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  // An error from the list box turns into a huge unsigned value, which this test also stops.
  if (line >= lines_.size()) return;
  FormInstance* instance = nullptr;
  uint16_t field = 0;
  // On failure the dialog stays open after the message, so another line can be chosen.
  if (ResolveNamedEntry(document_, lines_[line].index, &instance, &field) != kStatusOk || instance == nullptr) {
    ResourceString text(kStringNoOperation);
    MessageBoxDialog box(text.Text(), MB_OK | MB_ICONEXCLAMATION, kStringNoOperationCaption);
    box.Run(this);
    return;
  }
  // The record is filled after everything has succeeded, so a cancelled dialog leaves it as the
  // caller made it.
  record_->chosen = 1;
  record_->instance = instance;
  record_->field = field;
  record_->sub = 0;
  EndDialog(IDOK);
}

void GoToListDialog::OnListDoubleClick() { OnOK(); }

// --- the module ------------------------------------------------------------

BEGIN_MESSAGE_MAP(PositionDialogModule, CCmdTarget)
  ON_COMMAND(ID_CMD_GO_TO_LINE, OnGoTo)
  ON_UPDATE_COMMAND_UI(ID_CMD_GO_TO_LINE, OnUpdateGoTo)
END_MESSAGE_MAP()

PositionDialogModule::PositionDialogModule(ReturnFileDocument* document, uint32_t value)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kPositionDialog)), document_(document), value_(value) {}

int PositionDialogModule::RunPositionList(PositionRecord* record) {
  GoToListDialog dialog(document_, record, AfxGetMainWnd());
  // The callers judge the outcome by the record's chosen member, not by this result.
  return dialog.DoModal();
}

StatusCode PositionDialogModule::GoToInFormView() {
  PositionRecord record;
  RunPositionList(&record);
  // Closing the list without a choice is a normal end, hence the good status.
  if (record.chosen == 0 || record.instance == nullptr || document_ == nullptr) return kStatusOk;
  return document_->ShowFormInstance(record.instance, record.field, record.sub);
}

StatusCode PositionDialogModule::OnGoToPosition() {
  FormDocument* active = ActiveReturn(document_);
  FormCatalog* library = active != nullptr ? active->GetFormLibrary() : nullptr;
  if (library == nullptr || (library->LibraryFlags() & kLibraryFlagWorkspace) == 0) return GoToInFormView();
  // Cleared before the dialog runs, so a value found afterwards was set while it was open. It
  // counts just when no line was chosen.
  followUp_ = 0;
  PositionRecord record;
  RunPositionList(&record);
  if (record.chosen != 0) {
    CWnd* main = AfxGetMainWnd();
    if (main != nullptr) main->BeginWaitCursor();
    // Repaints what the closed dialog uncovered before the slower change of view begins.
    if (main != nullptr && main->GetSafeHwnd() != nullptr) ::UpdateWindow(main->GetSafeHwnd());
    if (WorkspaceModule* workspace = FindWorkspaceModule(document_))
      workspace->ShowFieldPosition(record.instance, record.field, record.sub);
    if (main != nullptr) main->EndWaitCursor();
  } else if (followUp_ != 0) {
    RunFollowUp();
  }
  return kStatusOk;
}

void PositionDialogModule::OnUpdateGoTo(CCmdUI* ui) {
  // Asks for a session host and an active return but does not build the list, so the command can
  // be enabled and still open an empty dialog.
  ui->Enable(SessionHost() != nullptr && ActiveReturn(document_) != nullptr ? TRUE : FALSE);
}
