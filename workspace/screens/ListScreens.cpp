// The hand-off chain's screens (the list codes 10518-10542).
#include <cstdio>
#include <cstring>
#include <new>

#include "app/DocumentManager.h"
#include "app/ItemSelection.h"
#include "app/ReturnFileDocument.h"
#include "app/PrintCommand.h"
#include "engine/CheckEngine.h"
#include "engine/calc/CalcProgram.h"
#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "document/SettingsComponent.h"
#include "document/ValueStore.h"
#include "foundation/ItemArray.h"
#include "pages/EntryWindows.h"
#include "foundation/NameKey.h"
#include "foundation/ResourceScope.h"
#include "kit/DialogTemplate.h"
#include "render/ResourceString.h"
#include "resources/TypedResource.h"
#include "service/ServiceIds.h"
#include "service/ServiceWrappers.h"
#include "service/TransferLibraryStates.h"
#include "service/TransferState.h"
#include "ui/ChoiceDialog.h"
#include "ui/MessageBox.h"
#include "workspace/ListPrintJob.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/LibrarySupport.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

namespace {

// Null when the module is not there or is not a PrintCommand, so callers must check the result.
PrintCommand* FindPrint(PaneController* controller) {
  return dynamic_cast<PrintCommand*>(FindDocumentModule(controller, DocumentModuleName(DocumentModule::kPrint)));
}

// Shows the wait cursor for the life of the object. The destructor puts the old one back, so early
// returns inside the block need no clean-up.
class WaitCursor {
 public:
  WaitCursor() : old_(::SetCursor(::LoadCursor(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { ::SetCursor(old_); }

 private:
  HCURSOR old_;
};

// The return's first copy of the form, made when it has none.
FormInstance* InstanceOf(FormDocument* form, const std::string& name) {
  if (form == nullptr || name.empty()) return nullptr;
  const NameKey key(name.c_str());
  // An existing copy is looked for first, so repeated calls do not add further copies to the
  // return.
  if (FormInstance* instance = form->FindFirstOfForm(key)) return instance;
  StatusCode status = 0;
  FormInstance* made = form->CreateInstance(&status, key, 0);
  return status == 0 ? made : nullptr;
}

// 1 only when the return exists and its library's support loaded completely; out is then ready to
// use.
int SupportOf(FormDocument* form, LibrarySupport* out) {
  return form && out->Load(form->GetFormLibrary()) == 0 ? 1 : 0;
}

}  // namespace

// --- Shared state ----------------------------------------------------------

DocumentFile* ListCodeScreen::SettingsFile() const {
  FormDocument* form = GetController()->GetFormDocument();
  return form ? form->GetFile() : nullptr;
}

uint32_t ListCodeScreen::SettingsMode() const { return SettingsComponent10005::GetMode(SettingsFile()); }

// Without a settings component the name is empty, which callers treat the same as no name stored.
std::string ListCodeScreen::SettingsName() const {
  TextString name;
  if (SettingsComponent10005::Find(SettingsFile()) == nullptr) return std::string();
  SettingsComponent10005::GetName(name, SettingsFile());
  return name.Text();
}

// The mode is written each time, but a null name leaves the stored name as it was. The component
// is created when the file has none.
void ListCodeScreen::SetSettings(uint32_t mode, const char* name) {
  StatusCode status = 0;
  SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(status, SettingsFile());
  if (settings == nullptr) return;
  settings->SetMode(mode);
  if (name) settings->SetName(name);
}

// Asks for a transfer state of any library, where FileHoldsLibraryState asks for one particular
// name.
int ListFileHoldsAnswers(PaneController* controller) {
  FormDocument* form = controller ? controller->GetFormDocument() : nullptr;
  return form && TransferLibraryStates::Find(form->GetFile()) ? 1 : 0;
}

namespace {

// The transfers' texts are the program's own: its module is the resource
// module while they run.
HMODULE ProgramModule() { return ::GetModuleHandleA(nullptr); }

// A question or a report in the program's own texts (the test hook answers it).
int AskProgram(PaneController* controller, uint16_t text, UINT style, const std::string& extra = std::string()) {
  // The scope must outlast Run, because the dialog may load its texts from the current resource
  // module while it is up.
  ResourceScope scope(ProgramModule());
  MessageBoxDialog box((ServiceString(text) + extra).c_str(), style);
  return box.Run(controller ? controller->GetWorkspaceWindow() : nullptr);
}

void ReportTransferFailure(PaneController* controller, StatusCode status) {
  // A cancelled status stays silent: either the user stopped the save or SaveDocument has already
  // had the error reported.
  if (status == 0 || status == kStatusTransferCancelled) return;
  ResourceScope scope(ProgramModule());
  // The service's failure text holds one %u: the status.
  char text[512] = "";
  std::snprintf(text, sizeof text, "%s", ServiceString(kIdsTransferFailed).c_str());
  char shown[600] = "";
  // The text serves as a format only when it has a %u with no percent sign after it. Otherwise it
  // is shown unchanged, without the status number.
  if (std::strstr(text, "%u") != nullptr && std::strchr(std::strstr(text, "%u") + 2, '%') == nullptr)
    std::snprintf(shown, sizeof shown, text, unsigned(status));
  else
    std::snprintf(shown, sizeof shown, "%s", text);
  MessageBoxDialog box(shown, MB_OK | MB_ICONEXCLAMATION);
  box.Run(controller ? controller->GetWorkspaceWindow() : nullptr);
}

// Saves the document through its manager's save: 0 when saved; a failure
// is reported by the manager.
StatusCode SaveDocument(ReturnFileDocument* document) {
  // Callers get three kinds of answer: 0 for a completed save, 3 when there is no manager, and the
  // cancelled status for everything else.
  DocumentManager* manager = document->GetDocumentManager();
  if (manager == nullptr) return 3;
  StatusCode saved = 0;
  const int done = manager->Save(&saved, document);
  if (saved != 0 && saved != kStatusCancelled) {
    // The manager shows the error here, so the status becomes cancelled and ReportTransferFailure
    // does not show a second message.
    manager->ReportFileError(&saved, 9003);
    return kStatusTransferCancelled;
  }
  return done && saved == 0 ? StatusCode(0) : StatusCode(kStatusTransferCancelled);
}

}  // namespace

// Returns 1 only for a non-empty name. Without a settings component name is left untouched, so
// callers should start with an empty string. A 1 can still come with a failed status, which must
// be checked separately.
int LookupListName(PaneController* controller, std::string* name, StatusCode* status) {
  FormDocument* form = controller ? controller->GetFormDocument() : nullptr;
  DocumentFile* file = form ? form->GetFile() : nullptr;
  *status = 0;
  if (SettingsComponent10005::Find(file) == nullptr) return 0;
  TextString text;
  *status = SettingsComponent10005::GetName(text, file);
  *name = text.Text();
  return name->empty() ? 0 : 1;
}

// --- The chain -------------------------------------------------------------

namespace {

// The current return's report entries, chosen through its selection record.
class ReportEntryChoices : public EntryChoices {
 public:
  // Takes over the selection record, which lives as long as these choices.
  explicit ReportEntryChoices(std::unique_ptr<ItemSelection> list) : list_(std::move(list)) {}
  int EntryCount() override { return list_->GetEntryCount(); }
  // Flag 0 tests the lowest bit of the entry's flag; any other value asks whether its filter is
  // errors or all. A missing entry passes neither test.
  int PassesTest(int index, int flag) override {
    const ReportEntry* entry = list_->GetEntry(uint16_t(index));
    if (entry == nullptr) return 0;
    if (flag == 0) return (entry->flag & 1) ? 1 : 0;
    return entry->filter == kReportErrors || entry->filter == kReportAll ? 1 : 0;
  }
  void ClearAll() override { Apply(0); }
  // Choices add up in a 32-bit mask: choosing 0 and then 3 sends the masks 1 and 9. An index
  // outside 0 to 31 is ignored, since a shift by 32 or more is undefined.
  void Choose(int index) override {
    if (index >= 0 && index < 32) Apply(mask_ | 1u << index);
  }
  int HasChosenEntry() override { return list_->HasChosenEntry(); }

 private:
  // The whole mask is sent each time, so mask_ and the record's selection change together.
  void Apply(uint32_t mask) {
    mask_ = mask;
    list_->SetChosenEntries(mask);
  }
  std::unique_ptr<ItemSelection> list_;
  uint32_t mask_ = 0;
};

}  // namespace

// Null when the record cannot be allocated, set up or attached. RunAction then answers 0 without
// choosing anything.
std::unique_ptr<EntryChoices> MakeReportEntryChoices() {
  StatusCode status = 0;
  std::unique_ptr<ItemSelection> list(new (std::nothrow) ItemSelection(&status, nullptr));
  if (!list || status != 0 || list->GetRecord() == nullptr) return nullptr;
  if (list->Attach(nullptr) != 0) return nullptr;
  return std::unique_ptr<EntryChoices>(new (std::nothrow) ReportEntryChoices(std::move(list)));
}

HandlerActionScreen::~HandlerActionScreen() = default;

// Uses the screen's own entry choices when it has them; otherwise builds a set from the current
// report for this one run and drops it afterwards.
int HandlerActionScreen::RunAction(int flag, int goFlag) {
  WaitCursor wait;
  if (entries_ != nullptr) return ChooseEntries(*entries_, flag, goFlag);
  std::unique_ptr<EntryChoices> entries = MakeReportEntryChoices();
  return entries ? ChooseEntries(*entries, flag, goFlag) : 0;
}

int HandlerActionScreen::HandleCommand(UINT id) {
  if (id == kCmdReviewEntries) {
    RunAction(1, 0);
    return 1;
  }
  if (id == kCmdReviewInPages) {
    RunAction(1, 1);
    return 1;
  }
  return ListCodeScreen::HandleCommand(id);
}

int ModeChoiceScreen::HandleCommand(UINT id) {
  // 0 stands for a button that is not a mode, which the base class then handles.
  uint32_t mode = id == kIdModeOne ? 1 : id == kIdModeTwo ? 2 : id == kIdModeThree ? 3 : 0;
  if (mode == 0) return ListCodeScreen::HandleCommand(id);
  // The mode is stored before Finish because later screens read it back through SettingsMode, as
  // TransferScreen does to choose its next screen.
  SetSettings(mode, nullptr);
  Finish(id);
  return 1;
}

// Only the 10524 form of this screen fills the workspace; 10523 keeps the base rectangle.
RECT* TransferScreen::GetRect(RECT* out) {
  if (GetCode() != 10524) return ListCodeScreen::GetRect(out);
  GetController()->GetWorkspaceRect(out);
  return out;
}

int TransferScreen::HandleCommand(UINT id) {
  if (id != kCmdTransfer) return ListCodeScreen::HandleCommand(id);
  Transfer();
  return 1;
}

// Runs the whole transfer in a fixed order: save, transfer passes, mark, second save, export file,
// lists. Each step starts only when the one before succeeded, and Finish is reached only at the
// end, so after a failure the user stays on this screen.
void TransferScreen::Transfer() {
  PaneController* controller = GetController();
  auto* document = dynamic_cast<ReturnFileDocument*>(controller->GetDocument());
  FormDocument* form = controller->GetFormDocument();
  DocumentFile* file = SettingsFile();
  if (document == nullptr || form == nullptr || file == nullptr) return;
  if (AskProgram(controller, kIdsTransferAsk, MB_OKCANCEL) != IDOK) return;
  // ok tells whether a library name could be resolved. If not, the return's own name is used for
  // both the mark and the lists.
  int ok = 0;
  const std::string resolved = ResolvedLibraryName(controller, &ok);
  // The passes are given the file's path, so the current document has to be on disk before they
  // run.
  StatusCode status = SaveDocument(document);
  if (status) return ReportTransferFailure(controller, status);
  CString path;
  document->GetPathName(path);
  // A document still without a path ends the transfer quietly, as there is no file to pass on.
  if (path.IsEmpty()) return;
  // From here to the end of the method the program's own module supplies the resources.
  ResourceScope scope(ProgramModule());
  TransferState state(file, form);
  {
    WaitCursor wait;
    status = state.TransferPasses(LPCSTR(path));
  }
  if (status) return ReportTransferFailure(controller, status);
  // Marked only after the passes succeeded, so a failed pass adds no mark.
  state.MarkTransferred(ok ? resolved : std::string(form->GetName().Text()));
  // The second save keeps the states with the file; a failure is reported.
  file->MarkChanged();
  form->MarkModified();
  if ((status = SaveDocument(document)) != 0) return ReportTransferFailure(controller, status);
  // A folder set on the screen goes before the default data folder. When both are empty, the
  // export is skipped and the transfer goes on.
  const std::string folder = exportFolder_.empty() ? TransferState::DataFolder() : exportFolder_;
  if (!folder.empty()) {
    const std::string full = LPCSTR(path);
    const size_t slash = full.find_last_of("\\/");
    // The export gets only the file name: C:\Data\a.dat becomes a.dat, and a path without a slash
    // is used whole.
    status = state.WriteExportFile(folder, slash == std::string::npos ? full : full.substr(slash + 1), nullptr);
    if (status) return ReportTransferFailure(controller, status);
  }
  {
    WaitCursor wait;
    status = state.ListTransfer(ok ? resolved : std::string(form->GetName().Text()));
  }
  // By now the mark has been saved and any export written; a failure here only keeps the screen
  // from finishing.
  if (status) return ReportTransferFailure(controller, status);
  Finish(kIdTransferred);
}

// The mode stored by the choice screen selects the result: 1 gives 10539, 2 gives 10541 and 3
// gives 10540. With no mode stored, the base class decides.
ScreenCode TransferScreen::GetNextScreenCode() {
  switch (SettingsMode()) {
    case 2: return 10541;
    case 3: return 10540;
    case 1: return 10539;
    default: return ListCodeScreen::GetNextScreenCode();
  }
}

ScreenCode TransferResultScreen::GetNextScreenCode() {
  // The list opens only when the show-list button is the control that ends the screen; every other
  // case goes to 10501.
  return IsLeaving() && GetPressedControl() == int(kIdShowList) ? ScreenCode{10525} : ScreenCode{10501};
}

RECT* TransferListScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

StatusCode TransferListScreen::Create() {
  StatusCode status = ListCodeScreen::Create();
  if (status) return status;
  status = ShowLines();
  // Having no lines yet is a normal state: the screen opens with an empty list and the user can
  // fetch one.
  return status == kStatusNoListLines ? 0 : status;
}

// Fills the list box from the transfer state. It runs both when the screen is created and after a
// fetch, so it clears the old lines before adding new ones.
StatusCode TransferListScreen::ShowLines() {
  DocumentFile* file = SettingsFile();
  if (file == nullptr) return 3;
  ResourceScope scope(ProgramModule());
  TransferState state(file, GetController()->GetFormDocument());
  std::vector<std::string> lines;
  StatusCode status = state.GatherListLines(lines);
  if (status) return status;
  // With no lines the list box is left as it is, and this counts as success.
  if (lines.empty()) return 0;
  HWND list = ::GetDlgItem(GetController()->GetWorkspaceWindow()->m_hWnd, kIdTransferLines);
  if (list == nullptr) return 3;
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    const LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
    // A full list box ends the loop but not the method, because drawing was switched off above and
    // must be switched on again below. The lines already added stay.
    if (at == LB_ERR || at == LB_ERRSPACE) break;
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ::SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
  return 0;
}

void TransferListScreen::FetchLists() {
  PaneController* controller = GetController();
  DocumentFile* file = SettingsFile();
  FormDocument* form = controller->GetFormDocument();
  if (file == nullptr || form == nullptr) return;
  // The question comes only when the file holds no lists yet; refreshing existing ones goes ahead
  // without asking.
  if (!TransferLibraryStates::HoldsLists(file) && AskProgram(controller, kIdsTransferListAsk, MB_YESNO) != IDYES)
    return;
  int ok = 0;
  const std::string resolved = ResolvedLibraryName(controller, &ok);
  StatusCode status = 0;
  {
    // The inner block ends before any failure is reported, so the message box does not appear
    // under the wait cursor.
    WaitCursor wait;
    ResourceScope scope(ProgramModule());
    TransferState state(file, form);
    status = state.ListTransfer(ok ? resolved : std::string(form->GetName().Text()));
  }
  if (status) return ReportTransferFailure(controller, status);
  ShowLines();
}

// Prints from the list box itself, so the paper shows the lines currently on the screen.
void TransferListScreen::PrintLines() {
  HWND list = ::GetDlgItem(GetController()->GetWorkspaceWindow()->m_hWnd, kIdTransferLines);
  if (list == nullptr) return;
  ResourceScope scope(ProgramModule());
  ListPrintJob job(list, kIdsTransferListPrintTitle, 8003, 9039, 6);
  job.Print(ServiceString(kIdsTransferListPrintTitle).c_str(), GetController()->GetWorkspaceWindow());
}

int TransferListScreen::HandleCommand(UINT id) {
  if (id == kCmdFetchLists) {
    FetchLists();
    return 1;
  }
  if (id == kCmdPrintLines) {
    PrintLines();
    return 1;
  }
  return ListCodeScreen::HandleCommand(id);
}

// The resolved library name is tried before the name in the settings: a state for the first leads
// to 10527, for the second to 10528, and without either the base class decides.
ScreenCode TransferListScreen::GetNextScreenCode() {
  DocumentFile* file = SettingsFile();
  int ok = 0;
  std::string resolved = ResolvedLibraryName(GetController(), &ok);
  if (ok && FileHoldsLibraryState(file, resolved.c_str())) return 10527;
  if (FileHoldsLibraryState(file, SettingsName().c_str())) return 10528;
  return ListCodeScreen::GetNextScreenCode();
}

FieldEntryScreen::~FieldEntryScreen() {
  // The windows are destroyed while their objects still exist. The handle test passes over a
  // window that is already gone.
  for (auto& edit : edits_)
    if (edit->m_hWnd) edit->DestroyWindow();
}

// Creates an entry window for the support's field at the template item's place. Returns 1 only
// when the window exists; a missing support, form or field gives 0 and leaves nothing behind.
int FieldEntryScreen::AddEditItem(const TemplateItem& item) {
  std::unique_ptr<EntryEditWindow> edit(new (std::nothrow) EntryEditWindow);
  if (!edit) return 0;
  PaneController* controller = GetController();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext());
  // The return active in the navigation state is preferred; the pane's own return is the fallback.
  FormDocument* form = state ? state->GetActiveDocument() : nullptr;
  if (form == nullptr) form = controller->GetFormDocument();
  LibrarySupport support;
  if (!SupportOf(form, &support)) return 0;
  FormInstance* instance = InstanceOf(form, support.FormName());
  if (instance == nullptr) return 0;
  const uint16_t field = instance->GetFieldNumber(NameKey(support.FieldName().c_str()), status);
  // Field number 0 means the form has no field of that name.
  if (field == 0 || status != 0) return 0;
  // The template's rectangle has to be moved into pane coordinates before the window is created
  // there.
  RECT r = item.Rect();
  ToPaneRect(&r);
  if (edit->Create(nullptr, controller->GetWorkspaceWindow(), r, instance, field, 0, item.id) != 0) return 0;
  edit->ShowWindow(SW_SHOW);
  // Kept only after successful creation, so the destructor deals with windows that were really
  // made.
  edits_.push_back(std::move(edit));
  return 1;
}

// Builds the print list from resource 4159. An absent or too short resource gives an empty list,
// and Print then stops.
std::vector<FormInstance*> FormPrintScreen::ListedForms() {
  std::vector<FormInstance*> forms;
  FormDocument* form = GetController()->GetFormDocument();
  FormCatalog* library = form ? form->GetFormLibrary() : nullptr;
  std::vector<uint8_t> rows;
  if (library == nullptr || library->ReadTypedResource(4159, rows) != kStatusOk || rows.size() < 2) return forms;
  // u16 count, then rows of an 8-character name and a u16 count of copies.
  const size_t count = size_t(rows[0] | rows[1] << 8);
  // A row is read only when all its 10 bytes are there, so a table cut short gives its complete
  // rows. As at moves only past checked rows, rows.size() - at cannot wrap.
  for (size_t i = 0, at = 2; i < count && rows.size() - at >= 10; ++i, at += 10) {
    std::string name(reinterpret_cast<const char*>(&rows[at]), 8);
    // Drops the padding: "ABC" followed by five spaces becomes "ABC". A name of spaces only
    // becomes empty and its row is skipped.
    name.resize(name.find_last_not_of(' ') == std::string::npos ? 0 : name.find_last_not_of(' ') + 1);
    const unsigned copies = rows[at + 8] | rows[at + 9] << 8;
    // Only looks the form up and does not create it, unlike InstanceOf, so a form the return lacks
    // is not printed.
    FormInstance* instance = name.empty() ? nullptr : form->FindFirstOfForm(NameKey(name.c_str()));
    if (instance == nullptr) continue;
    StatusCode status = 0;
    if (!instance->QueryListed(status) || status != 0) continue;
    // The same instance is entered once per copy: 3 puts it in the list three times in a row, 0
    // not at all.
    forms.insert(forms.end(), copies, instance);
  }
  return forms;
}

void FormPrintScreen::Print() {
  PaneController* controller = GetController();
  FormDocument* form = controller->GetFormDocument();
  // The field the hand-off needs: asked about when the return lacks it.
  LibrarySupport support;
  int found = 0;
  if (SupportOf(form, &support)) {
    if (FormInstance* instance = InstanceOf(form, support.FormName())) {
      StatusCode status = 0;
      // The left side runs first and sets status, so the check on the right sees the result of
      // this lookup.
      found = instance->GetFieldNumber(NameKey(support.FieldName().c_str()), status) != 0 && status == 0;
    }
  }
  // Also reached when the library has no support at all. Only a Yes goes on to print; any other
  // answer leaves the screen as it was.
  if (!found) {
    ResourceString second{uint16_t(kIdsFieldMissingAsk)};
    if (ShowScreenMessage(controller, kIdsFieldMissing, MB_YESNO, second.Text()) != IDYES) return;
  }
  PrintCommand* print = FindPrint(controller);
  if (print == nullptr || form == nullptr) return;
  std::vector<FormInstance*> forms;
  int16_t printed = 0;
  {
    WaitCursor wait;
    forms = ListedForms();
    // Nothing to print ends here without finishing the screen.
    if (forms.empty()) return;
    StatusCode status = 0;
    print->PrintItems(&status, &printed, forms, 1);
  }
  // With nothing printed the screen stays open, and the return is not added to the visited names.
  if (!printed) return;
  Finish(kIdPrinted);
  StatusCode status = 0;
  if (NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext()))
    state->AppendVisited(form->GetName().Text());
}

int FormPrintScreen::HandleCommand(UINT id) {
  if (id == kCmdPrintForms) {
    Print();
    return 1;
  }
  if (id == kIdPrintLeave) {
    Finish(id);
    return 1;
  }
  return ListCodeScreen::HandleCommand(id);
}

// --- The summary -------------------------------------------------------------

namespace {
// The sample whose width gives the average character (its 52 letters).
const char kSampleText[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The summary's title: the space kept above it, and the band's text
// without a template.
const char kSummaryTop[] = "Summary of the return";
}  // namespace

SummaryListScreen::~SummaryListScreen() {
  // Each window goes before its bitmap is deleted, because a static control does not own the
  // bitmap it was given and may still draw it.
  for (Line& line : lines_)
    if (line.window && line.window->m_hWnd) line.window->DestroyWindow();
  for (Bullet& bullet : bullets_) {
    if (bullet.window && bullet.window->m_hWnd) bullet.window->DestroyWindow();
    ::DeleteObject(bullet.bitmap);
  }
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  // dc_ is null when Create never obtained one; otherwise it is held for the whole life of the
  // screen, for measuring text.
  if (dc_) ::ReleaseDC(window && window->m_hWnd ? window->m_hWnd : nullptr, dc_);
}

RECT* SummaryListScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

// Lays the summary out from top to bottom: title space, first heading, the two field lists and the
// review's errors. The device context, indent and layout must be set before the first AddHeading,
// which relies on all three.
StatusCode SummaryListScreen::Create() {
  PaneController* controller = GetController();
  WorkspaceWindow* window = controller->GetWorkspaceWindow();
  dc_ = ::GetDC(window->m_hWnd);
  if (dc_ == nullptr) return 3;
  // The band names this screen, not the one shown before: its template's
  // caption, else the summary's own title.
  DialogTemplate dialog;
  controller->SetScrollText(dialog.Load(AfxGetResourceHandle(), GetCode()) == 0 ? dialog.Caption().Text()
                                                                               : kSummaryTop);
  // Counts from 1 and names the next heading; AddHeading works out the bullet's bitmap from it.
  headings_ = 1;
  HGDIOBJ old = ::SelectObject(dc_, window->GetScreenFont(WorkspaceWindow::kTextFont));
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32A(dc_, kSampleText, int(sizeof kSampleText - 1), &extent);
  ::SelectObject(dc_, old);
  // Three average character widths in whole numbers: a sample 364 wide gives 7 a letter, and 7 *
  // 12 / 4 = 21.
  indent_ = (extent.cx / 52) * 12 / 4;
  // The layout: the pane less its offset and the right margin.
  POINT offset = {0, 0};
  controller->GetPaneOffset(&offset);
  RECT pane;
  GetRect(&pane);
  // layout_ is the space still free. Each added line moves its top down, and its bottom is the
  // limit AddLine checks against.
  layout_ = pane;
  layout_.left += offset.x + 6;
  layout_.right -= 73;
  layout_.bottom = pane.bottom - offset.y;
  // Receives the height the title needs. DT_CALCRECT only measures, so nothing is drawn here and
  // the layout simply starts lower.
  RECT top = layout_;
  ::DrawTextA(dc_, kSummaryTop, -1, &top, DT_CALCRECT | DT_WORDBREAK | DT_EXTERNALLEADING);
  layout_.top += top.bottom - top.top;

  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, window->GetNavigationContext());
  if (state == nullptr) return status ? status : 3;
  FormDocument* form = state->GetActiveDocument();
  if (form == nullptr || form->GetFormLibrary() == nullptr) return 3;
  LibrarySupport support;
  if ((status = support.Load(form->GetFormLibrary())) != 0) return status;
  if ((status = AddHeading(support, 0)) != 0) return status;
  // Each list is walked twice: first only to learn whether the return holds any of its fields,
  // then to add the lines. This keeps a heading from standing over an empty list.
  for (int n = 1; n <= 2; ++n) {
    int found = 0;
    if ((status = AddEntries(form, support.GetList(n), true, &found)) != 0) return status;
    if (!found) continue;
    if ((status = AddHeading(support, n)) != 0) return status;
    if ((status = AddEntries(form, support.GetList(n), false, &found)) != 0) return status;
  }
  const std::string errors = ReturnHandOffText(form, 0);
  if (!errors.empty()) {
    if ((status = AddHeading(support, 3)) != 0) return status;
    // All errors go in as one text with line breaks, so they must fit the remaining space
    // together.
    if ((status = AddLine(errors, false)) != 0) return status;
  }
  return 0;
}

StatusCode SummaryListScreen::AddHeading(const LibrarySupport& support, int n) {
  const std::string& text = support.GetText(n);
  // A heading without text is left out whole and does not use up a bullet number.
  if (text.empty()) return 0;
  // Only the first four headings get a bullet. The bitmap ids go up in twos: kFirstBullet for the
  // first heading, kFirstBullet + 6 for the fourth.
  if (headings_ <= 4) {
    const StatusCode status = AddBullet(uint16_t(kFirstBullet + 2 * (headings_ - 1)));
    if (status) return status;
  }
  ++headings_;
  return AddLine(text, true);
}

StatusCode SummaryListScreen::AddBullet(uint16_t bitmapId) {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  HBITMAP bitmap = HBITMAP(::LoadImageA(window->GetResourceDll(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, 0));
  if (bitmap == nullptr) return 0;  // a library without its bullets shows none
  BITMAP info = {};
  ::GetObjectA(bitmap, sizeof info, &info);
  // The bullet takes the bitmap's own size and starts 5 pixels above the line. layout_ is not
  // moved, so the heading's text lands beside it.
  const RECT r = {layout_.left, layout_.top - 5, layout_.left + info.bmWidth, layout_.top - 5 + info.bmHeight};
  std::unique_ptr<CWnd> bullet(new (std::nothrow) CWnd);
  // The bitmap is not yet in bullets_ at this point, so the destructor would not find it and it
  // has to be deleted on this path.
  if (!bullet || !bullet->CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_BITMAP, r, window, 0xFFFF)) {
    ::DeleteObject(bitmap);
    return 3;
  }
  ::SendMessageA(bullet->m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
  // From here bullets_ keeps both window and bitmap until the destructor frees them.
  bullets_.push_back({std::move(bullet), bitmap});
  return 0;
}

// With test set it only reports through found whether a field is held; without it, each held
// field's text is added as a line. found is never reset here, so the caller must start it at 0.
StatusCode SummaryListScreen::AddEntries(FormDocument* form, const std::vector<SupportEntry>& list, bool test,
                                         int* found) {
  for (const SupportEntry& entry : list) {
    // A form the return lacks is created by this call, so even the test pass can add forms to the
    // return.
    FormInstance* instance = InstanceOf(form, entry.form);
    if (instance == nullptr) return 3;
    StatusCode status = 0;
    const uint16_t field = instance->GetFieldNumber(NameKey(entry.field.c_str()), status);
    if (status) return status;
    instance->Lock();
    const FieldObject* slot = field != 0 ? instance->GetFieldObject(status, field, 0, false) : nullptr;
    // The answer is copied out while the instance is locked, so slot is not used after Unlock.
    const bool held = slot != nullptr && slot->IsSet();
    instance->Unlock();
    if (!held) continue;
    *found = 1;
    if (!test && (status = AddLine(entry.text, false)) != 0) return status;
  }
  // A small gap after the list, left out in the test pass because that adds no lines.
  if (!test) layout_.top += 3;
  return 0;
}

// Adds one static text at the top of the free space and moves that top down. The order matters: r
// is taken from layout_ before the move, so the line keeps its full height.
StatusCode SummaryListScreen::AddLine(const std::string& text, bool heading) {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  HFONT font = window->GetScreenFont(heading ? WorkspaceWindow::kTextFont : WorkspaceWindow::kBodyFont);
  RECT r = layout_;
  // Headings are set in by one indent and entries by three: with an indent of 21 that is 21 and 63
  // pixels.
  r.left += indent_ * (heading ? 1 : 3);
  // Measured in the font it is drawn in, so that nothing is cut.
  RECT measured = r;
  HGDIOBJ old = ::SelectObject(dc_, font);
  ::DrawTextA(dc_, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_EXTERNALLEADING);
  ::SelectObject(dc_, old);
  const int height = measured.bottom - measured.top;
  // Text that would pass the bottom is refused before a window is made or layout_ changes. Create
  // passes the status on and stops there.
  if (layout_.top + height > layout_.bottom) return kStatusSummaryFull;
  r.bottom = r.top + height;
  // Headings leave 3 pixels below them, while entries close up by 3: a measured height of 16 moves
  // the top by 19 or by 13.
  layout_.top += height + (heading ? 3 : -3);
  std::unique_ptr<CWnd> line(new (std::nothrow) CWnd);
  if (!line) return 3;
  if (!line->CreateEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, r, window, 0xFFFF)) return 3;
  // The control has to use the font measured above, or the text might wrap differently and not fit
  // its rectangle.
  line->SendMessage(WM_SETFONT, WPARAM(font), 0);
  lines_.push_back({std::move(line), heading});
  return 0;
}

// A stored name leads to the text screens 10533 or 10534, none to the checks 10537 or 10536; in
// both pairs the first belongs to 10531. If reading the name failed, the base class decides.
ScreenCode SummaryListScreen::GetNextScreenCode() {
  std::string name;
  StatusCode status = 0;
  if (LookupListName(GetController(), &name, &status)) {
    if (status) return ListCodeScreen::GetNextScreenCode();
    return GetCode() == 10531 ? ScreenCode{10533} : ScreenCode{10534};
  }
  return GetCode() == 10531 ? ScreenCode{10537} : ScreenCode{10536};
}

// Fills in the item's text at run time and leaves the drawing to the base class. Items with other
// ids go through unchanged.
int DynamicTextScreen::AddText(HFONT font, int ramp, const TemplateItem& item) {
  PaneController* controller = GetController();
  StatusCode status = 0;
  NavigationState* state = NavigationState::GetOrCreate(status, controller->GetWorkspaceWindow()->GetNavigationContext());
  FormDocument* form = state ? state->GetActiveDocument() : nullptr;
  // Without an active return or its library the item is skipped but still answered with 1, as for
  // a handled item.
  if (form == nullptr || form->GetFormLibrary() == nullptr) return 1;
  TemplateItem filled = item;
  if (item.id == kIdNameText) {
    std::string name;
    if (!LookupListName(controller, &name, &status) || status != 0) return 1;
    // The item's text is a format with one %s (bounded).
    char text[256];
    // With the text "Sent to %s" and the name ABC the screen shows "Sent to ABC"; anything past
    // 255 characters is cut.
    std::snprintf(text, sizeof text, item.text.Text(), name.c_str());
    filled.text.AssignText(text);
  } else if (item.id == kIdNoteText) {
    LibrarySupport support;
    if (!SupportOf(form, &support)) return 1;
    filled.text.AssignText(support.GetText(5).c_str());
  } else if (item.id == kIdReturnText) {
    filled.text.AssignText(ReturnHandOffText(form, 1).c_str());
  }
  return ListCodeScreen::AddText(font, ramp, filled);
}

ScreenCode LibraryCheckScreen::GetNextScreenCode() {
  // Only 10537 looks for a transfer state under the stored name. Without one, and for 10536 in
  // every case, the next screen is 10535.
  if (GetCode() == 10537 && FileHoldsLibraryState(SettingsFile(), SettingsName().c_str())) return 10528;
  return 10535;
}

namespace {

// The choice's template is the program's; its texts (title, prompt and the
// Cancel button's 434) are the resource library's.
class HandOffChoiceHandler : public ReturnChoiceHandler {
 public:
  HandOffChoiceHandler(HMODULE texts, Collect collect, ItemArray* chosen)
      : ReturnChoiceHandler(std::move(collect), 0, chosen, nullptr, 0, kIdsChoiceTitle, kIdsChoicePrompt),
        texts_(texts) {}
  int Init(ChoiceDialog* dialog) override {
    // The dialog runs with the program's module current, so the switch to the library's texts
    // lasts only for this method.
    ResourceScope scope(texts_);
    const int result = ReturnChoiceHandler::Init(dialog);
    ResourceString cancel{uint16_t(kIdsChoiceCancel)};
    // When the library has no such string, the button keeps the text from the template.
    if (cancel.Length() != 0 && dialog->GetDlgItem(IDCANCEL) != nullptr) dialog->SetDlgItemText(IDCANCEL, cancel.Text());
    return result;
  }

 private:
  HMODULE texts_;
};

}  // namespace

std::vector<FormDocument*> ReturnChoiceScreen::QualifyingReturns() const {
  std::vector<FormDocument*> out;
  DocumentFile* file = SettingsFile();
  if (file == nullptr) return out;
  for (FormDocument* each : file->GetReturnList()) {
    LibrarySupport support;
    // Support is loaded afresh for each return; a library without it, or one that fails test 1,
    // drops out.
    if (each && SupportOf(each, &support) && support.PassesTest(1)) out.push_back(each);
  }
  return out;
}

// Settles which return is handed off and stores it in the settings. No qualifying return, or a
// choice not made, sets mode 1 and goes to 10542; a single one is taken without asking.
ScreenCode ReturnChoiceScreen::GetNextScreenCode() {
  std::vector<FormDocument*> returns = QualifyingReturns();
  // Each qualifying return is stored in turn; the last one stays.
  for (FormDocument* each : returns) SetSettings(0, each->GetName().Text());
  if (returns.empty()) {
    SetSettings(1, nullptr);
    return 10542;
  }
  if (returns.size() > 1) {
    FormDocument* active = GetController()->GetFormDocument();
    ItemArray chosen;
    // The active return's library is put in beforehand, so the dialog starts with it as the chosen
    // entry.
    if (active && active->GetFormLibrary()) chosen.AddSorted(active->GetFormLibrary());
    HandOffChoiceHandler handler(
        GetController()->GetResourceDll(),
        [&returns](std::vector<FormCatalog*>& out, uint32_t) {
          for (FormDocument* each : returns) out.push_back(each->GetFormLibrary());
          return StatusCode(0);
        },
        &chosen);
    ResourceScope scope(ProgramModule());
    ChoiceDialog dialog(&handler);
    // Anything but OK with exactly one library chosen counts as no choice. The null name below
    // leaves the name stored by the loop above in place.
    if (dialog.DoModal() != IDOK || chosen.Count() != 1) {
      SetSettings(1, nullptr);
      return 10542;
    }
    // Mode 0 clears an earlier choice of mode, which the next screens ask for again.
    SetSettings(0, static_cast<FormCatalog*>(chosen.At(0))->LibraryName().Text());
  }
  // The stored return's library decides how the choice goes on.
  const std::string name = SettingsName();
  for (FormDocument* each : returns) {
    if (std::strcmp(each->GetName().Text(), name.c_str()) != 0) continue;
    LibrarySupport support;
    return SupportOf(each, &support) && support.PassesTest(2) ? ScreenCode{10518} : ScreenCode{10519};
  }
  // No qualifying return carries the stored name, so the chain goes on as for a library that does
  // not pass test 2.
  return 10519;
}

int PrintChoiceScreen::HandleCommand(UINT id) {
  if (id != kCmdPrintChoice) return ListCodeScreen::HandleCommand(id);
  const uint32_t mode = SettingsMode();
  PrintCommand* print = FindPrint(GetController());
  // Only modes 1 and 3 print. Mode 2, no mode or a missing print module goes straight to Finish,
  // and the result of the printing does not hold the screen back.
  if ((mode == 1 || mode == 3) && print) {
    WaitCursor wait;
    StatusCode status = 0;
    int16_t done = 0;
    print->PrintWithFilterB(&status, &done);
  }
  Finish(kIdPrintChoiceDone);
  return 1;
}

// Chooses the screen class for a code. Codes without a case of their own get the plain
// ListCodeScreen, so a new code works without an entry here.
ScreenBase* MakeListScreen(ScreenCode code, PaneController* controller) {
  switch (code) {
    case 10518: case 10519: return new ModeChoiceScreen(controller, code);
    case 10520: case 10521: case 10522: return new HandlerActionScreen(controller, code);
    // A file that already holds transfer states opens the screen as 10524, the form that fills the
    // workspace. The code is settled here once, and the screen keeps it.
    case 10523: return new TransferScreen(controller, ListFileHoldsAnswers(controller) ? ScreenCode{10524} : code);
    // 10539 is the return's overview in the walk: it keeps its record.
    case 10540: case 10541: return new TransferResultScreen(controller, code);
    case 10525: return new TransferListScreen(controller, code);
    case 10527: case 10528: return new FieldEntryScreen(controller, code);
    case 10529: case 10530: return new FormPrintScreen(controller, code);
    case 10531: case 10532: return new SummaryListScreen(controller, code);
    case 10533: case 10534: return new DynamicTextScreen(controller, code);
    case 10536: case 10537: return new LibraryCheckScreen(controller, code);
    case 10538: return new ReturnChoiceScreen(controller, code);
    case 10542: return new PrintChoiceScreen(controller, code);
    default: return new ListCodeScreen(controller, code);
  }
}
