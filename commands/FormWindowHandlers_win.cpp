/*
 * Carries out the commands of a form window: linked forms, zoom, field search, field links and
 * form copies. The handlers keep the pointers they were bound to and look up the view, instance
 * and document again for each command or menu update, so a window of the wrong kind disables the
 * command or ends it with a status. The command entries in the message maps are thin and drop the
 * status of the method that does the work. Deletes go through the document's handler list, while
 * new copies and resolved links use an instance maker, and the document is marked modified before
 * the result is shown.
 */
#include "commands/FormWindowHandlers.h"

#include <new>

#include "app/AppBase.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "commands/DocumentModules.h"
#include "commands/FormCommandIds.h"
#include "commands/FormCommandRules.h"
#include "commands/LinkFieldCells.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/ReturnEngine.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "fields/value/FieldNavigator.h"
#include "framework/Afx.h"
#include "framework/Menu.h"
#include "render/ResourceString.h"
#include "ui/BaseDialog.h"
#include "ui/FieldEditWindow.h"
#include "ui/FieldListDialog.h"
#include "ui/FormBoundWindow.h"
#include "ui/MessageBox.h"

namespace {
// Just a null name falls back to the table's name; an empty string is kept as given.
const char* Or(const char* name, FormWindowHandler h) { return name ? name : FormWindowHandlerName(h); }
}  // namespace

WindowDataHandlerBase::WindowDataHandlerBase(void* object, void* data, uint32_t value, const char* name)
    : NamedCommandTarget(name), object_(object), data_(data), value_(value) {}

// The object must be passed as a FormInstance* and the data as a ReturnFileDocument*: GetInstance
// and GetDocument cast them back from void* without a check.
WindowDataHandler::WindowDataHandler(void* object, void* data, uint32_t value, const char* name)
    : WindowDataHandlerBase(object, data, value, Or(name, FormWindowHandler::kConfirmingData)) {}

ConfirmingDataHandler::ConfirmingDataHandler(FormInstance* instance, ReturnFileDocument* document, uint32_t textId)
    : WindowDataHandler(instance, document, textId, FormWindowHandlerName(FormWindowHandler::kConfirmingData)) {}

namespace {

enum : uint16_t { kIdsReleaseLinked = 20502 };
enum : int { kAnswerShow = 1000, kAnswerDelete = 1001 };

// The linked-form dialog: its two buttons end it with their ids.
class LinkedFormDialog : public BaseDialog {
 public:
  LinkedFormDialog(UINT templateId, CWnd* parent) : BaseDialog(templateId, parent) {}
  // A click on either button ends the dialog with the button's id, which DoModal then returns to
  // RunLinkedForm. Other notifications and other ids, Cancel among them, keep the base dialog's
  // handling.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == kAnswerShow || id == kAnswerDelete)) {
      EndDialog(static_cast<int>(id));
      return TRUE;
    }
    return BaseDialog::OnCommand(wParam, lParam);
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(WindowDataHandler, CCmdTarget)
  ON_COMMAND(ID_CMD_LINKED_FORM, OnLinkedForm)
  ON_UPDATE_COMMAND_UI(ID_CMD_LINKED_FORM, OnUpdateLinkedForm)
END_MESSAGE_MAP()

FormInstance* WindowDataHandler::LinkedInstance() const {
  FormInstance* instance = GetInstance();
  if (instance == nullptr) return nullptr;
  uint16_t field = 0, sub = 0;
  // Field 0 stands for no current line, so nothing can be filed there and the search is skipped.
  if (instance->GetPosition(field, sub) != kStatusOk || field == 0) return nullptr;
  StatusCode status = kStatusOk;
  FormInstance* linked = instance->FindChildAtField(status, field, sub);
  return status == kStatusOk ? linked : nullptr;
}

// Answers 0 when there is no linked form or document, and otherwise the dialog's own result. An
// answer of 1001 says which button was pressed, not that the delete ran: RunDelete's result is not
// passed on.
int WindowDataHandler::RunLinkedForm() {
  FormInstance* linked = LinkedInstance();
  if (linked == nullptr || GetDocument() == nullptr) return 0;
  LinkedFormDialog dialog(GetValue(), AfxGetMainWnd());
  const int answer = static_cast<int>(dialog.DoModal());
  if (answer == kAnswerShow) {
    GetDocument()->ShowFormInstance(linked, 0, 0);
  } else if (answer == kAnswerDelete) {
    // The call is virtual, so a ConfirmingDataHandler puts its release question here in place of
    // the plain delete.
    RunDelete(linked);
  }
  return answer;
}

int WindowDataHandler::RunDocumentDelete(FormInstance* instance, int ask) {
  ReturnFileDocument* document = GetDocument();
  if (document == nullptr) return 0;
  // The command is found by name and then checked by type; a missing handler or one of another
  // class gives 0 and deletes nothing.
  auto* command = dynamic_cast<FormInstanceCommand*>(
      document->Handlers().Find(DocumentModuleName(DocumentModule::kGuardedFormInstance)));
  if (command == nullptr) return 0;
  return command->ConfirmAndRun(instance, ask, "");
}

int WindowDataHandler::RunDelete(FormInstance* instance) { return RunDocumentDelete(instance, 1); }

void WindowDataHandler::OnLinkedForm() { RunLinkedForm(); }

void WindowDataHandler::OnUpdateLinkedForm(CCmdUI* ui) { ui->Enable(LinkedInstance() != nullptr); }

LinkedFormRelease* ConfirmingDataHandler::FindRelease() const {
  ReturnFileDocument* document = GetDocument();
  if (document == nullptr) return nullptr;
  return dynamic_cast<LinkedFormRelease*>(
      document->Handlers().Find(DocumentModuleName(DocumentModule::kLinkController)));
}

// An instance that is not linked takes the base path with the document's usual question. A linked
// one is asked about here and released first; the delete then runs with ask 0, so the user answers
// one question, not two. A No, or a release that answers 0, stops before the delete.
int ConfirmingDataHandler::RunDelete(FormInstance* instance) {
  LinkedFormRelease* release = FindRelease();
  if (release == nullptr || release->IsLinkedForm(instance) == 0) return WindowDataHandler::RunDelete(instance);
  if (ConfirmDelete(instance, kIdsReleaseLinked, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == 0) return 0;
  return RunDocumentDelete(instance, 0);
}

int ConfirmingDataHandler::ConfirmDelete(FormInstance* instance, uint16_t textId, uint32_t style) {
  ResourceString text(textId);
  MessageBoxDialog box(text.Text(), style);
  if (box.Run(AfxGetMainWnd()) != IDYES) return 0;
  // Only the release text has an action behind it; with another text even Yes answers 0.
  if (textId != kIdsReleaseLinked) return 0;
  LinkedFormRelease* release = FindRelease();
  // Without a release handler there is no link to let go, and 1 lets the caller go on.
  return release != nullptr ? release->ReleaseLinkedForm(instance, GetDocument()) : 1;
}

WindowCommandHandler::WindowCommandHandler(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kWindowCommand)), window_(window) {}

WindowValueHandler::WindowValueHandler(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kWindowValue)), window_(window) {}

// GoToPickedField deletes the dialog itself; this covers one made by a direct call to
// MakeFieldDialog.
WindowValueHandler::~WindowValueHandler() { delete dialog_; }

BEGIN_MESSAGE_MAP(WindowValueHandler, CCmdTarget)
  ON_COMMAND(ID_CMD_GO_TO_FIELD, OnGoToField)
  ON_UPDATE_COMMAND_UI(ID_CMD_GO_TO_FIELD, OnUpdateGoToField)
END_MESSAGE_MAP()

StatusCode WindowValueHandler::MakeFieldDialog() {
  // A dialog that already exists is kept, so a second call neither leaks it nor builds another.
  if (dialog_ != nullptr) return kStatusOk;
  auto* view = DYNAMIC_DOWNCAST(FormBoundWindow, window_);
  if (view == nullptr) return 6;
  CWinApp* app = AfxGetApp();
  if (app != nullptr) app->DoWaitCursor(1);
  // The nothrow form turns a failed allocation into null, so the wait cursor's count is still
  // taken back down and status 3 is returned.
  dialog_ = new (std::nothrow) FieldListDialog(view);
  if (app != nullptr) app->DoWaitCursor(-1);
  return dialog_ != nullptr ? StatusCode(kStatusOk) : StatusCode(3);
}

int WindowValueHandler::IsAvailable() const {
  ReturnFileDocument* document = FormWindowDocument(window_);
  FormDocument* active = document != nullptr ? document->GetActiveReturn() : nullptr;
  if (active == nullptr || FormWindowInstance(window_) == nullptr) return 0;
  FormCatalog* library = active->GetFormLibrary();
  return library != nullptr && (library->LibraryFlags() & 0x1000) == 0 ? 1 : 0;
}

// Availability is tested again here because the method can be called without the menu update
// having run. Cancelling the dialog is no error: the status stays kStatusOk and the window does
// not move.
StatusCode WindowValueHandler::GoToPickedField() {
  if (IsAvailable() == 0) return 6;
  StatusCode status = MakeFieldDialog();
  if (status != kStatusOk) return status;
  if (dialog_->DoModal() == IDOK) {
    if (auto* grid = DYNAMIC_DOWNCAST(FieldGridWindow, window_))
      status = grid->GoToField(static_cast<uint16_t>(dialog_->GetField()), static_cast<uint16_t>(dialog_->GetSub()), 1, 0);
  }
  // The picked field has been read by now. Dropping the dialog makes the next call build a new one
  // from the window as it is then.
  delete dialog_;
  dialog_ = nullptr;
  return status;
}

void WindowValueHandler::OnGoToField() { GoToPickedField(); }

void WindowValueHandler::OnUpdateGoToField(CCmdUI* ui) { ui->Enable(IsAvailable()); }

NamedDataHandler::NamedDataHandler(void* data, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kNamedData)), data_(data) {}

BEGIN_MESSAGE_MAP(NamedDataHandler, CCmdTarget)
  ON_COMMAND(ID_CMD_FIND_NEXT_MARKED, OnFindNext)
  ON_UPDATE_COMMAND_UI(ID_CMD_FIND_NEXT_MARKED, OnUpdateFindNext)
END_MESSAGE_MAP()

StatusCode NamedDataHandler::StepMarkedField(int backwards) {
  // The pointer is cast back from void* to CWnd*, so the constructor must be given a CWnd*; a
  // pointer to another base of the window would break the cast. The runtime check that follows
  // only sorts out windows of another class.
  auto* view = DYNAMIC_DOWNCAST(FieldGridWindow, static_cast<CWnd*>(data_));
  FieldGrid* grid = view != nullptr ? view->GetFieldGrid() : nullptr;
  if (grid == nullptr) return 6;
  uint16_t field = 0, sub = 0, toField = 0, toSub = 0;
  view->GetPosition(field, sub);
  bool found = false, wrapped = false;
  const StatusCode status =
      grid->FindNextField(field, sub, toField, toSub, found, wrapped, backwards != 0, kFilterMarked);
  // An error of the search itself wins over the not-found status, so 11050 is returned only after
  // a search that succeeded and found nothing.
  if (status != kStatusOk || !found) return status != kStatusOk ? status : StatusCode(kStatusNoMarkedField);
  return view->GoToField(toField, toSub, 1, 0);
}

// Only the not-found status is told to the user; other errors go back to the caller without a
// message.
StatusCode NamedDataHandler::FindNext() {
  const StatusCode status = StepMarkedField(0);
  if (status == kStatusNoMarkedField) ReportNone();
  return status;
}

void NamedDataHandler::ReportNone() {
  ResourceString text(kIdsNoMarkedField);
  MessageBoxDialog box(text.Text(), MB_OK | MB_ICONINFORMATION);
  box.Run(AfxGetMainWnd());
}

void NamedDataHandler::OnFindNext() { FindNext(); }

void NamedDataHandler::OnUpdateFindNext(CCmdUI* ui) {
  auto* view = DYNAMIC_DOWNCAST(FieldGridWindow, static_cast<CWnd*>(data_));
  ui->Enable(view != nullptr && view->GetFieldGrid() != nullptr ? TRUE : FALSE);
}

FieldWindowModule::FieldWindowModule(CWnd* window)
    : NamedCommandTarget(FormWindowHandlerName(FormWindowHandler::kFieldWindow)), window_(window) {}

// The text id chooses the action as well as the question: Yes refreshes the cell only when the id
// is kIdsRefreshImported, and any other id answers 0.
int FieldWindowModule::ConfirmRefresh(LinkType3Cell* cell, uint16_t textId, uint32_t style) {
  ResourceString text(textId);
  MessageBoxDialog box(text.Text(), style);
  if (box.Run(AfxGetMainWnd()) != IDYES || textId != kIdsRefreshImported) return 0;
  return RefreshCellTransactions(cell);
}

int FieldWindowModule::AskRefresh(LinkType3Cell* cell) {
  return ConfirmRefresh(cell, kIdsRefreshImported, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

BoundFormModeOneCommand::BoundFormModeOneCommand(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kBoundFormModeOne)), window_(window) {}

BoundFormModeTwoCommand::BoundFormModeTwoCommand(CWnd* window, const char* name)
    : NamedCommandTarget(Or(name, FormWindowHandler::kBoundFormModeTwo)), window_(window) {}

EngineWindowHandler::EngineWindowHandler(CWnd* window, FormEngine* engine)
    : NamedCommandTarget(FormWindowHandlerName(FormWindowHandler::kEngineWindow)), window_(window), engine_(engine) {}

FormInstance* FormWindowInstance(CWnd* window) {
  auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, window);
  return bound != nullptr ? bound->GetFormInstance() : nullptr;
}

// Two checks are needed: the window must be bound to a form, and its document must be a return
// document. Failing either gives null, which the commands take as not available.
ReturnFileDocument* FormWindowDocument(CWnd* window) {
  auto* bound = DYNAMIC_DOWNCAST(FormBoundWindow, window);
  return bound != nullptr ? dynamic_cast<ReturnFileDocument*>(bound->GetDocument()) : nullptr;
}

BEGIN_MESSAGE_MAP(EngineWindowHandler, CCmdTarget)
  ON_COMMAND(ID_CMD_NEXT_COPY, OnNextCopy)
  ON_UPDATE_COMMAND_UI(ID_CMD_NEXT_COPY, OnUpdateCopyStep)
  ON_COMMAND(ID_CMD_PREVIOUS_COPY, OnPreviousCopy)
  ON_UPDATE_COMMAND_UI(ID_CMD_PREVIOUS_COPY, OnUpdateCopyStep)
  ON_COMMAND(ID_CMD_NEW_COPY, OnNewCopy)
  ON_UPDATE_COMMAND_UI(ID_CMD_NEW_COPY, OnUpdateNewCopy)
END_MESSAGE_MAP()

FormInstance* EngineWindowHandler::WindowInstance() const { return FormWindowInstance(window_); }
ReturnFileDocument* EngineWindowHandler::WindowDocument() const { return FormWindowDocument(window_); }

// With copies 1, 2 and 3, stepping forward from 3 shows 1 and stepping back from 1 shows 3. A form
// with a single copy has no target and gives 6.
StatusCode EngineWindowHandler::ShowNextCopy(bool forward) {
  ReturnFileDocument* document = WindowDocument();
  FormInstance* target = StepCopy(WindowInstance(), forward);
  if (document == nullptr || target == nullptr) return 6;
  return document->ShowFormInstance(target, 0, 0);
}

FormInstance* EngineWindowHandler::MakeNewCopy(StatusCode* status) {
  FormInstance* current = WindowInstance();
  ReturnFileDocument* document = WindowDocument();
  // The copy limit is tested here as well as in the menu update, so a direct call cannot go past
  // it. CanAddCopy comes last because it needs the current instance's definition.
  if (current == nullptr || document == nullptr || !CanAddCopy(current->GetDefinition())) {
    *status = 6;
    return nullptr;
  }
  // Same form, same parent and parent line: the engine's set-up when the
  // session has one, else the maker's own.
  DocumentInstanceMaker maker;
  SessionEnvironment* environment = SessionEnvironment::Instance();
  DocumentEngineHost* host = environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
  if (host != nullptr) {
    ReturnEngine engine(host, current->GetDocument());
    *status = engine.PrepareMaker(&maker, current);
  } else {
    maker.SetForm(current->GetDocument(), current->GetDefinition(), current->GetParent(), current->GetParentField(),
                  current->GetParentSub());
    *status = kStatusOk;
  }
  if (*status != kStatusOk) return nullptr;
  FormInstance* made = maker.MakeInstance(status);
  if (made == nullptr || *status != kStatusOk) return nullptr;
  // The copy is already in the return, so the document is marked before the showing, which may
  // still fail. In that case the new instance is returned together with the failed status.
  document->SetModified(1);
  *status = document->ShowFormInstance(made, 0, 0);
  return made;
}

void EngineWindowHandler::OnNextCopy() { ShowNextCopy(true); }
void EngineWindowHandler::OnPreviousCopy() { ShowNextCopy(false); }
void EngineWindowHandler::OnNewCopy() {
  StatusCode status = kStatusOk;
  MakeNewCopy(&status);
}
void EngineWindowHandler::OnUpdateCopyStep(CCmdUI* ui) { ui->Enable(HasOtherCopies(WindowInstance())); }
void EngineWindowHandler::OnUpdateNewCopy(CCmdUI* ui) {
  FormInstance* current = WindowInstance();
  // The null test must come first, since the definition is read from the instance.
  ui->Enable(current != nullptr && CanAddCopy(current->GetDefinition()) ? TRUE : FALSE);
}

namespace {

// Null when the program has no session environment; the link commands are then unavailable.
DocumentEngineHost* SessionHost() {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  return environment != nullptr ? environment->GetSessionEngine().GetHost() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(BoundFormModeOneCommand, CCmdTarget)
  ON_COMMAND(ID_CMD_GO_TO_LINKED, OnGoToLinked)
  ON_UPDATE_COMMAND_UI(ID_CMD_GO_TO_LINKED, OnUpdateGoToLinked)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(BoundFormModeTwoCommand, CCmdTarget)
  ON_COMMAND(ID_CMD_RESTORE_LINKED, OnRestoreLinked)
  ON_UPDATE_COMMAND_UI(ID_CMD_RESTORE_LINKED, OnUpdateRestoreLinked)
END_MESSAGE_MAP()

int BoundFormModeOneCommand::IsAvailable(int mode, std::string* title) const {
  FormInstance* instance = FormWindowInstance(window_);
  DocumentEngineHost* host = SessionHost();
  if (FormWindowDocument(window_) == nullptr || instance == nullptr || host == nullptr) return 0;
  uint16_t field = 0, sub = 0;
  if (instance->GetPosition(field, sub) != kStatusOk || field == 0) return 0;
  ReturnEngine engine(host, instance->GetDocument());
  FormShape* linked = nullptr;
  if (engine.LinkAt(instance, field, sub, mode, mode == kLinkSource ? &linked : nullptr) == 0) return 0;
  if (mode == kLinkSource) {
    // A source link whose form is not known counts as unavailable: there would be no title to put
    // in the menu.
    if (linked == nullptr) return 0;
    if (title != nullptr) *title = linked->Title() != nullptr ? linked->Title() : "";
  }
  return 1;
}

// The checks run in a fixed order: a missing document gives 25600 before a missing instance gives
// 501. A missing host or link gives 0, so the command quietly does nothing.
StatusCode BoundFormModeOneCommand::RunLink(int mode) {
  ReturnFileDocument* document = FormWindowDocument(window_);
  FormInstance* instance = FormWindowInstance(window_);
  if (document == nullptr) return 25600;
  if (instance == nullptr) return 501;
  DocumentEngineHost* host = SessionHost();
  if (host == nullptr || IsAvailable(mode, nullptr) == 0) return 0;
  uint16_t field = 0, sub = 0;
  // The result needs no test: IsAvailable has just read the same instance's position successfully
  // and found a field other than 0.
  instance->GetPosition(field, sub);
  DocumentInstanceMaker maker;
  ReturnEngine engine(host, instance->GetDocument());
  FormInstance* target = nullptr;
  uint16_t targetField = 0, targetSub = 0;
  int changed = 0;
  StatusCode status = engine.Resolve(mode, &maker, instance, field, sub, &target, &targetField, &targetSub, &changed);
  if (status != kStatusOk) return status;
  // Resolving can succeed without altering the return, so the document is marked only when the
  // engine reports a change.
  if (changed != 0) document->SetModified(1);
  if (mode == kLinkSource) return target != nullptr ? document->ShowFormInstance(target, targetField, targetSub) : 0;
  // Restoring has no target form to show. The program's windows are told which instance changed,
  // with its pointer as the message's last parameter.
  if (auto* app = dynamic_cast<AppBase*>(AfxGetApp()))
    app->PostBroadcast(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance));
  return kStatusOk;
}

void BoundFormModeOneCommand::OnGoToLinked() { RunLink(kLinkSource); }

void BoundFormModeOneCommand::OnUpdateGoToLinked(CCmdUI* ui) {
  std::string title;
  if (IsAvailable(kLinkSource, &title) == 0) {
    ui->Enable(FALSE);
    return;
  }
  ui->Enable(TRUE);
  // A popup without a menu, such as a toolbar's update, has no text to extend, so enabling the
  // item is all that is done.
  if (title.empty() || ui->m_pMenu == nullptr || ui->m_pMenu->GetSafeHmenu() == nullptr) return;
  char text[kMenuTextLimit + 1] = "";
  ::GetMenuStringA(ui->m_pMenu->GetSafeHmenu(), ui->m_nIndex, text, sizeof text, MF_BYPOSITION);
  std::string changed;
  // With the title "Wages", "Go to\tCtrl+G" becomes "Go to Wages\tCtrl+G". On the next update the
  // letter before the tab is s, so the title is not added a second time.
  if (InsertTitleAfterO(text, title.c_str(), changed)) ui->SetText(changed.c_str());
}

void BoundFormModeTwoCommand::OnRestoreLinked() {
  // A local mode-one command on the same window lends its link code; the mode passed in makes it
  // restore the value instead of going to a form.
  BoundFormModeOneCommand link(window_);
  link.RunLink(kLinkRestore);
}

void BoundFormModeTwoCommand::OnUpdateRestoreLinked(CCmdUI* ui) {
  BoundFormModeOneCommand link(window_);
  ui->Enable(link.IsAvailable(kLinkRestore, nullptr));
}

BEGIN_MESSAGE_MAP(WindowCommandHandler, CCmdTarget)
  ON_COMMAND_RANGE(ID_CMD_ZOOM_FIRST, ID_CMD_ZOOM_LAST, OnZoom)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CMD_ZOOM_FIRST, ID_CMD_ZOOM_LAST, OnUpdateZoom)
  ON_COMMAND(ID_CMD_ZOOM_FIT, OnZoomFit)
  ON_UPDATE_COMMAND_UI(ID_CMD_ZOOM_FIT, OnUpdateZoomFit)
END_MESSAGE_MAP()

uint16_t WindowCommandHandler::ZoomOfCommand(UINT id) {
  // The first id gives 60, the second 80 and the eighth 200. Ids outside the range give 0; the
  // lower test also keeps the unsigned subtraction from wrapping round.
  if (id < ID_CMD_ZOOM_FIRST || id > ID_CMD_ZOOM_LAST) return 0;
  return static_cast<uint16_t>(60 + 20 * (id - ID_CMD_ZOOM_FIRST));
}

StatusCode WindowCommandHandler::SetZoom(uint16_t percent) {
  auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, window_);
  return view != nullptr ? view->FitWidth(percent, 1) : StatusCode{6};
}

int WindowCommandHandler::IsZoom(uint16_t percent) const {
  auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, window_);
  // A fit height of 0 marks a zoom by width alone. The whole page is held as width 100 and height
  // 100, so 100 percent of the width and the fitted page are told apart and their menu items are
  // not checked together.
  return view != nullptr && view->GetFitWidth() == percent && view->GetFitHeight() == 0 ? 1 : 0;
}

StatusCode WindowCommandHandler::FitPage() {
  auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, window_);
  return view != nullptr ? view->FitPage(1) : StatusCode{6};
}

int WindowCommandHandler::IsFitPage() const {
  auto* view = DYNAMIC_DOWNCAST(FieldEditWindow, window_);
  return view != nullptr && view->GetFitWidth() == 100 && view->GetFitHeight() == 100 ? 1 : 0;
}

void WindowCommandHandler::OnZoom(UINT id) { SetZoom(ZoomOfCommand(id)); }

// The range entry in the message map brings all the zoom items here, one call per item, and m_nID
// tells which percentage to compare.
void WindowCommandHandler::OnUpdateZoom(CCmdUI* ui) {
  ui->Enable(DYNAMIC_DOWNCAST(FieldEditWindow, window_) != nullptr);
  ui->SetCheck(IsZoom(ZoomOfCommand(ui->m_nID)));
}

void WindowCommandHandler::OnZoomFit() { FitPage(); }

void WindowCommandHandler::OnUpdateZoomFit(CCmdUI* ui) {
  ui->Enable(DYNAMIC_DOWNCAST(FieldEditWindow, window_) != nullptr);
  // The check is set even when the item is disabled: IsFitPage answers 0 for another kind of
  // window, which clears it.
  ui->SetCheck(IsFitPage());
}
