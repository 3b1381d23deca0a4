/*
 * Moves the user between the returns of one document file and keeps the menu commands for this in
 * step with the active return. Parent links are not stored: FindParentEntry works them out from
 * the library flags and, where several fit, from the saved lists. The commands end in SwitchTo,
 * which lets FindTarget open the returns on the way and then changes the active return once.
 * Enabling handlers share four cached answers tied to the active library; they call Revalidate
 * first, and the commands call ClearCache. Commands that switch show the reached return afterwards
 * and report a failure through ReportSwitchFailure.
 */
#include "commands/LibrarySwitchModule.h"

#include <cstring>
#include <functional>
#include <vector>

#include "app/AppBase.h"
#include "app/AppShell.h"
#include "app/ReturnFileDocument.h"
#include "app/SessionEnvironment.h"
#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormShape.h"
#include "document/NavigationState.h"
#include "engine/ReturnTransfer.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/PendingWorkRunner.h"
#include "framework/Afx.h"
#include "render/ResourceString.h"
#include "ui/ChoiceDialog.h"
#include "ui/MessageBox.h"
#include "ui/SavedListFile.h"

namespace {

// A chain is at most main, 0x20000, attached; this bounds a walk over
// libraries whose flags would make a loop.
constexpr int kChainLimit = 16;

enum : uint32_t { kFlagMain = 0x10000, kFlagSecondary = 0x20000, kFlagTestOne = 0x1 };
enum : uint16_t { kBusyStyle = 9, kPendingThreshold = 25, kIdsPendingBusy = 10546 };
enum : uint32_t { kPendingMinimumMs = 500 };

// Library names compare without regard to case; a null on either side is no match, not even with
// another null.
bool SameLibrary(const char* a, const char* b) { return a && b && _stricmp(a, b) == 0; }

// Callers get an empty string for a null library, so they can test the first character or pass the
// result on without a null check.
const char* NameOf(const FormCatalog* library) { return library ? library->LibraryName().Text() : ""; }

// The libraries of the file's returns, once each: those read, then those its
// input lists.
std::vector<FormCatalog*> FileLibraries(DocumentFile* file) {
  std::vector<FormCatalog*> found;
  ResourceCatalog* root = file ? file->GetResourceRoot() : nullptr;
  if (!root) return found;
  // Compares catalog pointers, so a return that is both read and listed by the input counts once,
  // and names the resources do not hold are dropped.
  auto consider = [&](FormCatalog* l) {
    if (!l) return;
    for (FormCatalog* f : found)
      if (f == l) return;
    found.push_back(l);
  };
  for (FormDocument* d : file->GetReturnList()) consider(d->GetFormLibrary());
  ReturnIndex index;
  // When the listing cannot be read, the result is still usable but holds just the libraries of
  // the returns already read.
  if (file->OpenFile(index) == kStatusOk) {
    for (const ReturnIndexEntry& e : index) consider(root->FindLibrary(e.name.Text()));
  }
  return found;
}

void Enable(CCmdUI* ui, bool on) { ui->Enable(on ? TRUE : FALSE); }

void SetMenuText(CCmdUI* ui, uint16_t text) {
  // A command UI object without a menu, such as one for a toolbar button, keeps its text.
  if (ui->m_pMenu == nullptr) return;
  ResourceString shown(text);
  if (shown.Text() && *shown.Text()) ui->SetText(shown.Text());
}

// The busy message and the wait cursor of a switch, undone when it goes.
class SwitchBusy {
public:
  // Pending painting of the main window is done before the busy window goes up, so that no
  // half-drawn frame stands behind it during the switch.
  SwitchBusy() {
    AfxGetApp()->DoWaitCursor(1);
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
    if (AppBase* app = AppBase::Instance()) app->ShowBusyWindow(kIdsSwitchBusy, kBusyStyle);
  }
  ~SwitchBusy() {
    AfxGetApp()->DoWaitCursor(-1);
    if (AppBase* app = AppBase::Instance()) app->CloseBusyWindow();
  }
};

// The library choice of the library dialog: its title and label.
class LibraryDialogHandler : public NamedChoiceHandler {
public:
  LibraryDialogHandler(TextString* out, const TextString& current, const std::vector<FormCatalog*>* sets)
      : NamedChoiceHandler(out, current, sets) {}
  int Init(ChoiceDialog* dialog) override {
    // The base class sets the dialog up first, so the texts below replace its own. A missing or
    // empty string leaves what the base put there.
    const int answer = NamedChoiceHandler::Init(dialog);
    ResourceString title(kIdsLibraryDialogTitle), label(kIdsLibraryDialogLabel);
    if (title.Text() && *title.Text()) dialog->SetWindowText(title.Text());
    if (label.Text() && *label.Text()) dialog->SetDlgItemText(1002, label.Text());
    return answer;
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(LibrarySwitchModule, CCmdTarget)
  ON_COMMAND(ID_CMD_SWITCH_LIBRARY, OnSwitchLibrary)
  ON_UPDATE_COMMAND_UI(ID_CMD_SWITCH_LIBRARY, OnUpdateSwitchLibrary)
  ON_COMMAND(ID_CMD_RETURN_TO_MAIN, OnReturnToMain)
  ON_UPDATE_COMMAND_UI(ID_CMD_RETURN_TO_MAIN, OnUpdateReturnToMain)
  ON_COMMAND(ID_CMD_DELETE_RETURN, OnDeleteReturn)
  ON_UPDATE_COMMAND_UI(ID_CMD_DELETE_RETURN, OnUpdateDeleteReturn)
  ON_COMMAND(ID_CMD_LIBRARY_DIALOG, OnLibraryDialog)
  ON_UPDATE_COMMAND_UI(ID_CMD_LIBRARY_DIALOG, OnUpdateLibraryDialog)
END_MESSAGE_MAP()

LibrarySwitchModule::LibrarySwitchModule(NavigationContext* document)
    : NamedCommandTarget(DocumentModuleName(DocumentModule::kLibrarySwitch)),
      document_(document),
      returns_(dynamic_cast<ReturnFileDocument*>(document)) {
  // With a context that is no ReturnFileDocument, returns_ is null here and the methods that open
  // or delete returns give up early.
  ClearCache();
}

void LibrarySwitchModule::ClearCache() {
  mainReturn_ = savedTargets_ = attachedReturns_ = activeAttached_ = Answer();
  if (CWnd* main = AfxGetMainWnd()) {
    // Posted and not sent, so the main window handles it after the running command has come back
    // to the message loop.
    if (main->GetSafeHwnd()) main->PostMessage(WM_COMMAND, ID_CMD_SWITCH_CLEARED, 0);
  }
}

void LibrarySwitchModule::Revalidate() {
  const FormCatalog* active = ActiveLibrary();
  // An answer holds for the library it was worked out for. Dropping the others lets the enabling
  // handlers run often without reading the saved list or the file's listing again each time.
  for (Answer* a : {&mainReturn_, &savedTargets_, &attachedReturns_, &activeAttached_}) {
    if (!active || a->library != active) *a = Answer();
  }
}

uint16_t LibrarySwitchModule::IsAttachedLibrary(const FormCatalog* library) {
  // Null gives 0, the same as a main library. Callers that must tell "main" from "no return at
  // all" need their own null check, as IsMainActive has.
  return library && !(library->LibraryFlags() & kFlagMain) ? 1 : 0;
}

uint16_t LibrarySwitchModule::IsAttachedReturn(FormDocument* document) {
  return document ? IsAttachedLibrary(document->GetFormLibrary()) : 0;
}

FormCatalog* LibrarySwitchModule::ActiveLibrary() const {
  DocumentFile* file = document_ ? document_->GetFile() : nullptr;
  // The return document's own notion of the active return comes first; the file's active document
  // serves for other contexts.
  FormDocument* active = returns_ ? returns_->GetActiveReturn() : (file ? file->GetActiveDocument() : nullptr);
  return active ? active->GetFormLibrary() : nullptr;
}

NavigationState* LibrarySwitchModule::Navigation() const {
  DocumentFile* file = document_ ? document_->GetFile() : nullptr;
  return file ? static_cast<NavigationState*>(file->FindComponent(NavigationState::kKey)) : nullptr;
}

bool LibrarySwitchModule::FirstSwitchOn() const {
  NavigationState* state = Navigation();
  return state && state->GetFirstSwitch() != 0;
}

bool LibrarySwitchModule::SecondSwitchOn() const {
  NavigationState* state = Navigation();
  return state && state->GetSecondSwitch() != 0;
}

bool LibrarySwitchModule::IsMainActive() const {
  const FormCatalog* library = ActiveLibrary();
  return library && !IsAttachedLibrary(library);
}

bool LibrarySwitchModule::WorkspaceModeOn() const {
  NavigationState* state = Navigation();
  // GetSwitch is asked with whether a main library is active, so the answer follows the kind of
  // the return the user stands on.
  return state && state->GetSwitch(IsMainActive()) != 0;
}

std::vector<std::string> LibrarySwitchModule::SavedNames(const char* library) {
  std::vector<std::string> names;
  StatusCode status = kStatusOk;
  SavedListFile file(&status);
  // A list that cannot be opened gives an empty result, which callers cannot tell from a library
  // with nothing saved.
  if (status == kStatusOk) file.CollectLinkNames(&status, library, names);
  return names;
}

// Works from the libraries of the file's returns, so the answer can change when a return is added
// or deleted. The name itself needs no return in the file; it must be known to the resources.
// LibraryDialogChoices relies on this to ask for the parent of libraries not yet held.
FormCatalog* LibrarySwitchModule::FindParentEntry(StatusCode* status, const char* name) const {
  if ((status && *status) || !document_ || !name || !*name) return nullptr;
  DocumentFile* file = document_->GetFile();
  ResourceCatalog* root = file ? file->GetResourceRoot() : nullptr;
  FormCatalog* library = root ? root->FindLibrary(name) : nullptr;
  if (!library || !IsAttachedLibrary(library)) return nullptr;
  // A library with 0x20000 looks for a parent with 0x10000; an attached one without it looks for a
  // parent with 0x20000. That makes a chain of at most three links: attached, 0x20000, main.
  const uint32_t kind = library->LibraryFlags() & kFlagSecondary ? kFlagMain : kFlagSecondary;
  std::vector<FormCatalog*> found;
  for (FormCatalog* l : FileLibraries(file))
    if (l != library && (l->LibraryFlags() & kind)) found.push_back(l);
  // A single candidate is taken without looking at its saved list; the list decides just between
  // several.
  if (found.size() == 1) return found[0];
  // Of several, the first whose saved list holds the library.
  for (FormCatalog* candidate : found) {
    for (const std::string& saved : SavedNames(NameOf(candidate)))
      if (SameLibrary(saved.c_str(), name)) return candidate;
  }
  // Several candidates and no list naming the library: no parent is picked, and FindTarget then
  // treats the library like one at the top of a chain.
  return nullptr;
}

FormCatalog* LibrarySwitchModule::FindParentEntryOfSet(const FormCatalog* set) const {
  return set ? FindParentEntry(nullptr, NameOf(set)) : nullptr;
}

StatusCode LibrarySwitchModule::GetParentName(const char* name, TextString& out) const {
  FormCatalog* parent = FindParentEntry(nullptr, name);
  return out.AssignText(NameOf(parent));
}

void LibrarySwitchModule::ResolveLibraryName(StatusCode*, TextString& out) const {
  out.AssignText("");
  if (!document_) return;
  TextString name;
  if (document_->ActiveLibraryName(name) != kStatusOk) return;
  // Stores the name before asking for its parent, so out keeps the last name that existed. For
  // attached C below B below main A, out becomes C, B, then A; A has no parent, name turns empty
  // and the loop ends.
  for (int step = 0; step < kChainLimit && name.Text()[0]; ++step) {
    if (out.AssignObject(name)) return;
    TextString parent;
    if (GetParentName(name.Text(), parent)) return;
    name.AssignObject(parent);
  }
}

FormDocument* LibrarySwitchModule::SwitchTo(StatusCode* status, const char* target, int refresh, FormDocument* from) {
  // A status already holding an error stops the call before anything is opened, so calls can be
  // chained on one status.
  if (!status || *status) return nullptr;
  FormDocument* start = from ? from : (returns_ ? returns_->GetActiveReturn() : nullptr);
  if (!returns_ || !start || !target || !*target) {
    *status = kStatusGeneralFailure;
    return nullptr;
  }
  // The walk opens returns but leaves the active one alone. A failure on the way therefore leaves
  // the user where they were, though returns opened so far stay open.
  FormDocument* reached = FindTarget(status, start, target, 0);
  if (*status) return nullptr;
  // The active return reached again stays as it is.
  if (reached && refresh && reached != returns_->GetActiveReturn()) {
    // The cached answers belong to the return being left, so they go before the active return
    // changes.
    ClearCache();
    returns_->SwitchActiveReturn(reached);
    AppShell* shell = AppShell::Instance();
    // Idle work is held off while the new active return pulls its values from its parent, and let
    // go again afterwards.
    if (shell) shell->SuspendIdleWork();
    if (IsAttachedReturn(reached)) RunTransfer(0, "", nullptr);
    if (shell) shell->ResumeIdleWork();
  }
  return reached;
}

FormDocument* LibrarySwitchModule::SwitchToLibraryOf(StatusCode* status, const FormCatalog* set, int refresh,
                                                     FormDocument* from) {
  return SwitchTo(status, NameOf(set), refresh, from);
}

// Takes one step per call and recurses from the return it reached. For target C below B below A, a
// walk from A finds link B, opens B and carries A's rows into it; the next call stands on B, finds
// link C, opens it, carries B's rows and ends. From another return below B, the walk first climbs
// to B.
FormDocument* LibrarySwitchModule::FindTarget(StatusCode* status, FormDocument* from, const std::string& target,
                                              int depth) {
  if (*status) return nullptr;
  // Each step up or down adds one to depth, so a parent chain that runs in a circle ends with an
  // error instead of endless recursion.
  if (depth > kChainLimit) {
    *status = kStatusGeneralFailure;
    return nullptr;
  }
  const char* current = from->GetName().Text();
  // The return the walk stands on is the target's: nothing to carry.
  if (SameLibrary(current, target.c_str())) return from;
  TextString parent;
  GetParentName(target.c_str(), parent);
  // A target without a parent, such as a main library, is opened directly from wherever the walk
  // stands, with no climb and no transfer.
  if (!parent.Text()[0]) return returns_->OpenReturn(status, target.c_str());
  // The link of the target's chain that hangs below the current return.
  std::string link = target;
  bool found = false;
  for (int step = 0; step < kChainLimit; ++step) {
    TextString up;
    GetParentName(link.c_str(), up);
    if (!up.Text()[0]) break;
    // On a match, link is still the library just below the current return, which is the one to
    // open next.
    if (std::strcmp(up.Text(), current) == 0) {
      found = true;
      break;
    }
    link = up.Text();
  }
  if (found) {
    // True when the target hangs directly below the current return, so this step is the last one.
    const bool direct = link == target;
    // Comes before the opening and the transfer, so that the values carried down are those left
    // after the pending form work. An error here stops the step before the return is opened.
    RunPendingWork(status);
    if (*status) return nullptr;
    // The window may have been destroyed since it was recorded, hence the IsWindow test. It is
    // raised and repainted without being moved or resized.
    if (recordedWindow_ && ::IsWindow(recordedWindow_)) {
      ::SetWindowPos(recordedWindow_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      ::UpdateWindow(recordedWindow_);
    }
    FormDocument* into = returns_->OpenReturn(status, link.c_str());
    if (*status || !into) return nullptr;
    TransferInto(status, from, into);
    if (*status) return nullptr;
    return direct ? into : FindTarget(status, into, target, depth + 1);
  }
  // Climb: the current return's parent, when it has one.
  TextString up;
  GetParentName(current, up);
  if (!up.Text()[0]) {
    *status = kStatusGeneralFailure;
    return nullptr;
  }
  // A climb carries no values; rows are transferred on steps down.
  FormDocument* above = returns_->OpenReturn(status, up.Text());
  if (*status || !above) return nullptr;
  return FindTarget(status, above, target, depth + 1);
}

void LibrarySwitchModule::TransferInto(StatusCode* status, FormDocument* from, FormDocument* into) {
  if (*status) return;
  // A return made on the way holds no form yet: the rows go to its main
  // form's first copy, so that is made first (a library without a main form
  // takes nothing).
  FormInstance* main = nullptr;
  into->OpenMainForm(&main, nullptr, nullptr);
  // A refusal ends the walk with an error, so SwitchTo does not make the half-filled return the
  // active one.
  if (!RunTransfer(1, from->GetName().Text(), into)) *status = kStatusTransferRefused;
}

int LibrarySwitchModule::RunTransfer(int mode, const char* source, FormDocument* into) {
  SessionEnvironment* environment = SessionEnvironment::Instance();
  // Without an engine there is nothing to carry. That counts as success, since 0 would be read as
  // a refusal and would stop the switch; the same holds for a missing host below.
  if (!environment || !returns_) return 1;
  DocumentEngineHost* host = environment->GetSessionEngine().GetHost();
  FormEngine* engine = environment->GetEngine();
  if (!host || !engine) return 1;
  if (mode == 0) {
    ReturnTransfer(engine, host, 0, "", 1).Run();
    return 1;
  }
  // The engine carries by the target library's rows: that library's
  // calculations come on with the return.
  DocumentFile* file = returns_->GetDocumentFile();
  // The transfer finds returns by their engine id, so the file's returns that have none yet are
  // added first.
  for (FormDocument* r : file ? file->GetReturnList() : std::vector<FormDocument*>())
    if (host->ReturnIdOf(r) == kNoInstance) host->AddReturn(r);
  environment->ActivateReturn(into);
  const ReturnId target = host->ReturnIdOf(into);
  // A target still without an id after that cannot receive rows and gives 0, the refusal.
  const int answer = target != kNoInstance ? ReturnTransfer(engine, host, 1, source ? source : "", 0).Apply(target) : 0;
  // The active return stays the engine's until the walk ends.
  if (FormDocument* active = returns_->GetActiveReturn()) environment->ActivateReturn(active);
  return answer;
}

bool LibrarySwitchModule::InWorkspaceMode(const FormCatalog* library) const {
  const uint32_t flags = library ? library->LibraryFlags() : 0;
  // The 0x10000 flag is tested first. A library with neither flag has no workspace, so ShowReached
  // goes on to show its main form.
  if (flags & kFlagMain) return FirstSwitchOn();
  if (flags & kFlagSecondary) return SecondSwitchOn();
  return false;
}

void LibrarySwitchModule::ShowReached(FormDocument* reached) {
  // A failed switch hands in null. A return that was reached but not made active is left alone
  // too, because MainFormInstance works on the active return.
  if (!reached || !returns_ || reached != returns_->GetActiveReturn()) return;
  if (InWorkspaceMode(reached->GetFormLibrary())) return;
  StatusCode status = kStatusOk;
  if (FormInstance* main = returns_->MainFormInstance(&status)) returns_->ShowFormInstance(main, 0, 0);
}

void LibrarySwitchModule::RunPendingWork(StatusCode* status) {
  AppShell* shell = AppShell::Instance();
  PendingWorkSource* source = shell ? shell->WorkSource() : nullptr;
  // With nothing pending, the status stays untouched and no runner is started.
  if (!source || source->PendingCount() == 0) return;
  PendingWorkRunner(*source, *shell).RunAll(status, kPendingThreshold, kIdsPendingBusy, kPendingMinimumMs);
}

void LibrarySwitchModule::ReturnToMain() {
  const FormCatalog* library = ActiveLibrary();
  uint32_t answer = mainReturn_.value;
  // Worked out on the spot when no enabling handler has filled the cache, as after OnReturnToMain,
  // which clears it first. The result is not stored here.
  if (answer == 0) answer = IsAttachedLibrary(library) ? 1 : 2;
  if (answer != 1) return;
  // Carries the workspace mode upward and must run while the old library is still active. Leaving
  // a 0x20000 library with the second switch on sets the first switch to 1, so ShowReached does
  // not open the main form; otherwise it becomes 0 and the form is shown.
  if (NavigationState* state = Navigation())
    state->SetFirstSwitch(library && (library->LibraryFlags() & kFlagSecondary) && SecondSwitchOn() ? 1 : 0);
  StatusCode status = kStatusOk;
  FormDocument* reached = nullptr;
  {
    // The inner block ends the busy message and wait cursor before ShowReached opens a window or a
    // failure box appears.
    SwitchBusy busy;
    TextString top;
    ResolveLibraryName(nullptr, top);
    reached = SwitchTo(&status, top.Text(), 1, nullptr);
  }
  ClearCache();
  ShowReached(reached);
  ReportSwitchFailure(status);
}

void LibrarySwitchModule::SwitchToSaved() {
  // HasSavedTargets also fills savedList_, which ChooseSavedTarget reads, so it has to be asked
  // first.
  if (HasSavedTargets() == 1 && !WorkspaceModeOn()) {
    NavigationState* state = Navigation();
    // Must come before the switch, while the main return is still active. InWorkspaceMode reads
    // this switch for a target with 0x20000.
    if (state && IsMainActive()) state->SetSecondSwitch(FirstSwitchOn() ? 1 : 0);
    TextString name;
    StatusCode status = ChooseSavedTarget(name);
    FormDocument* reached = nullptr;
    if (status == kStatusOk) {
      SwitchBusy busy;
      // Taken once the busy message is up; FindTarget raises this window again before each step
      // down.
      recordedWindow_ = ::GetActiveWindow();
      reached = SwitchTo(&status, name.Text(), 1, nullptr);
    }
    ShowReached(reached);
    // A cancelled choice arrives here as a status as well, and ReportSwitchFailure says nothing
    // about it.
    ReportSwitchFailure(status);
  }
  ClearCache();
}

void LibrarySwitchModule::OnSwitchLibrary() {
  ClearCache();
  if (IsMainActive()) {
    SwitchToSaved();
  } else {
    ReturnToMain();
  }
}

void LibrarySwitchModule::OnReturnToMain() {
  ClearCache();
  ReturnToMain();
}

int LibrarySwitchModule::HasSavedTargets() {
  if (savedTargets_.value == 0) {
    // Starts as "no", so an untitled document or an empty list needs no branch of its own. The
    // path is asked before the list, which saves reading the list for an untitled document.
    savedTargets_.value = 2;
    savedTargets_.library = ActiveLibrary();
    CString path;
    const bool untitled = !returns_ || returns_->GetPathName(path).IsEmpty();
    if (!untitled && BuildSavedList() > 0) savedTargets_.value = 1;
  }
  return savedTargets_.value == 1 ? 1 : 0;
}

uint16_t LibrarySwitchModule::BuildSavedList() {
  savedList_.clear();
  const FormCatalog* library = ActiveLibrary();
  DocumentFile* file = document_ ? document_->GetFile() : nullptr;
  ResourceCatalog* root = file ? file->GetResourceRoot() : nullptr;
  if (!library || !root) return 0;
  for (const std::string& name : SavedNames(NameOf(library))) {
    // Saved names the resources no longer hold are left out, so the list can be shorter than the
    // one on disk, or empty.
    if (FormCatalog* saved = root->FindLibrary(name.c_str())) savedList_.push_back(saved);
  }
  return uint16_t(savedList_.size());
}

// Expects savedList_ to be filled already. ClearCache resets the cached answers but not this list,
// so the entries survive the call below.
StatusCode LibrarySwitchModule::ChooseSavedTarget(TextString& out) {
  const size_t n = savedList_.size();
  ClearCache();
  TextString resolved;
  ResolveLibraryName(nullptr, resolved);
  // One saved target is taken without a dialog; the choice is offered from two on.
  if (n == 1) {
    if (NameOf(savedList_[0])[0]) out.AssignText(NameOf(savedList_[0]));
    return kStatusOk;
  }
  // On Cancel, out still holds a name, so callers must go by the status and not by the text.
  out.AssignObject(resolved);
  TextString current;
  if (document_) document_->ActiveLibraryName(current);
  NamedChoiceHandler handler(&out, current, &savedList_);
  ChoiceDialog dialog(&handler, kTemplateChoice);
  return dialog.DoModal() == IDOK ? StatusCode(kStatusOk) : StatusCode(kStatusCancelled);
}

int LibrarySwitchModule::Ask(uint16_t text, unsigned style) {
  ResourceString question(text);
  MessageBoxDialog box(question.Text() ? question.Text() : "", style);
  return box.Run(AfxGetMainWnd());
}

void LibrarySwitchModule::OnDeleteReturn() {
  ClearCache();
  if (IsMainActive()) {
    DeleteChosenReturn();
  } else {
    DeleteActiveReturn();
  }
}

void LibrarySwitchModule::DeleteChosenReturn() {
  TextString name;
  ClearCache();
  if (!returns_) return;
  ReturnFileDocument* returns = returns_;
  DocumentChoiceHandler handler(
      [returns](std::vector<FormCatalog*>& out) {
        // Lists returns the input merely names as well as those already read, so a return need not
        // be open to be chosen.
        for (FormCatalog* l : FileLibraries(returns->GetDocumentFile())) out.push_back(l);
        return StatusCode(kStatusOk);
      },
      &name);
  ChoiceDialog dialog(&handler, kTemplateChoice);
  if (dialog.DoModal() != IDOK || !name.Text()[0]) return;
  // Cancel is the default button here, so pressing Enter does not delete; the question for the
  // active return keeps OK as its default.
  if (Ask(kIdsDeleteReturnQuestion, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) return;
  DeleteReturnByName(name.Text());
}

void LibrarySwitchModule::DeleteActiveReturn() {
  const int answer = Ask(kIdsDeleteReturnQuestion, MB_OKCANCEL | MB_ICONQUESTION);
  ClearCache();
  if (answer != IDOK) return;
  TextString deleted;
  // The name is taken before the switch, because afterwards the active library is another one.
  if (!document_ || document_->ActiveLibraryName(deleted) != kStatusOk) return;
  TextString top;
  ResolveLibraryName(nullptr, top);
  StatusCode status = kStatusOk;
  // The user is moved off the return before it is deleted. Where the chain ends at the return
  // itself, SwitchTo succeeds without moving, which is why the names are compared below.
  FormDocument* reached = SwitchTo(&status, top.Text(), 1, nullptr);
  // Still standing on the return (no main return above it): nothing goes.
  TextString now;
  if (status == kStatusOk &&
      (document_->ActiveLibraryName(now) != kStatusOk || SameLibrary(now.Text(), deleted.Text())))
    status = kStatusGeneralFailure;
  if (status == kStatusOk) {
    DeleteReturnByName(deleted.Text());
    ShowReached(reached);
  }
  ReportSwitchFailure(status);
}

StatusCode LibrarySwitchModule::DeleteReturnByName(const char* name) {
  return returns_ ? returns_->DeleteReturn(name) : StatusCode(kStatusGeneralFailure);
}

std::vector<FormCatalog*> LibrarySwitchModule::LibraryDialogChoices() {
  std::vector<FormCatalog*> choices;
  FormCatalog* active = ActiveLibrary();
  DocumentFile* file = document_ ? document_->GetFile() : nullptr;
  ResourceCatalog* root = file ? file->GetResourceRoot() : nullptr;
  if (!active || !root || !returns_) return choices;
  const std::vector<FormCatalog*> held = FileLibraries(file);
  for (uint16_t i = 0; i < root->LibraryCount(); ++i) {
    FormCatalog* l = root->LibraryAt(i);
    if (!IsAttachedLibrary(l)) continue;
    bool inFile = false;
    for (FormCatalog* h : held) inFile = inFile || h == l;
    // Offers a library when its worked-out parent is the active library. With a main library
    // lacking 0x20000 active, an attached library also lacking it is not offered, since its parent
    // must carry that flag.
    if (!inFile && FindParentEntry(nullptr, NameOf(l)) == active) choices.push_back(l);
  }
  return choices;
}

uint16_t LibrarySwitchModule::RunLibraryDialog(int, int, const char* d) {
  if (!returns_) return 0;
  const std::vector<FormCatalog*> choices = LibraryDialogChoices();
  TextString chosen;
  if (d && *d) {
    // A given name must be among the choices. For a return the file already holds, or a library
    // that belongs below another return, chosen stays empty and the answer is 0.
    for (FormCatalog* l : choices)
      if (SameLibrary(NameOf(l), d)) chosen.AssignText(NameOf(l));
  } else if (!choices.empty()) {
    TextString current;
    document_->ActiveLibraryName(current);
    LibraryDialogHandler handler(&chosen, current, &choices);
    ChoiceDialog dialog(&handler, kTemplateChoice);
    if (dialog.DoModal() != IDOK) return 0;
  }
  if (!chosen.Text()[0]) return 0;
  StatusCode status = kStatusOk;
  FormDocument* reached = nullptr;
  {
    SwitchBusy busy;
    reached = SwitchTo(&status, chosen.Text(), 1, nullptr);
  }
  ClearCache();
  ShowReached(reached);
  ReportSwitchFailure(status);
  // A failed walk leaves reached null, so the answer is 0 even though the user did choose a
  // library.
  return reached ? 1 : 0;
}

void LibrarySwitchModule::OnLibraryDialog() {
  ClearCache();
  if (IsMainActive()) RunLibraryDialog(0, 1, nullptr);
}

int LibrarySwitchModule::GetAttachedLibraryName(TextString& out) {
  const FormCatalog* library = ActiveLibrary();
  if (!IsAttachedLibrary(library)) return 0;
  out.AssignText(NameOf(library));
  return 1;
}

int LibrarySwitchModule::ChooseKind2Return(TextString& out) {
  if (!returns_) return 0;
  std::vector<FormCatalog*> secondary;
  returns_->CollectLibraries(secondary, 2);
  if (secondary.empty()) return 0;
  // With one such return, no dialog appears and the answer is 1 at once.
  if (secondary.size() == 1) {
    out.AssignText(NameOf(secondary[0]));
    return 1;
  }
  TextString current;
  document_->ActiveLibraryName(current);
  NamedChoiceHandler handler(&out, current, &secondary);
  ChoiceDialog dialog(&handler, kTemplateNamedChoice);
  return dialog.DoModal() == IDOK ? 1 : 0;
}

int LibrarySwitchModule::ChooseWithHandler(uint32_t a, uint32_t b, uint32_t c, uint32_t d, ItemArray* chosen) {
  if (!returns_) return 0;
  ReturnFileDocument* returns = returns_;
  TextString text;
  ValueChoiceHandler handler(
      [returns](std::vector<FormCatalog*>& out, uint32_t mask) { return returns->CollectLibraries(out, mask); },
      &text, uint16_t(a), b, c, d, chosen);
  ChoiceDialog dialog(&handler, kTemplateChoice);
  return dialog.DoModal() == IDOK ? 1 : 0;
}

void LibrarySwitchModule::ReportSwitchFailure(StatusCode status) {
  if (status == kStatusOk || status == kStatusCancelled) return;
  Ask(status == kStatusSwitchInUse ? kIdsSwitchFailedInUse : kIdsSwitchFailed, MB_OK | MB_ICONHAND);
}

int LibrarySwitchModule::IsSwitchEnabled() {
  // Stale answers go first, so that the reply fits the return active now and not one left since
  // the last menu update.
  Revalidate();
  AppBase* app = AppBase::Instance();
  return app ? app->IsCommandEnabled(ID_CMD_SWITCH_LIBRARY) : 0;
}

// Hands the status back to the calling screen without showing the reached return or reporting a
// failure. With show 0 the returns on the way are opened but the active one stays.
StatusCode LibrarySwitchModule::SwitchTo(const char* library, int show, int) {
  StatusCode status = kStatusOk;
  SwitchTo(&status, library, show, nullptr);
  return status;
}

uint16_t LibrarySwitchModule::CountAttachedReturns() {
  DocumentFile* file = document_ ? document_->GetFile() : nullptr;
  uint16_t count = 0;
  // Counts libraries, not open returns: a file with a main return and two attached ones gives 2,
  // even when those two are just listed.
  for (FormCatalog* l : FileLibraries(file)) count = uint16_t(count + IsAttachedLibrary(l));
  return count;
}

// Enabling handlers.

void LibrarySwitchModule::OnUpdateSwitchLibrary(CCmdUI* ui) {
  Revalidate();
  if (IsMainActive()) {
    SetMenuText(ui, kIdsSwitchToSaved);
    if (FirstSwitchOn()) {
      Enable(ui, false);
    } else {
      UpdateSwitchToSaved(ui);
    }
    return;
  }
  SetMenuText(ui, kIdsReturnToMain);
  const FormCatalog* library = ActiveLibrary();
  if (library && (library->LibraryFlags() & kFlagTestOne) && SecondSwitchOn()) {
    Enable(ui, false);
  } else {
    UpdateReturnToMain(ui);
  }
}

void LibrarySwitchModule::UpdateSwitchToSaved(CCmdUI* ui) {
  int enabled = HasSavedTargets();
  const FormCatalog* library = ActiveLibrary();
  if (IsMainActive() && FirstSwitchOn()) enabled = 0;
  if (IsAttachedLibrary(library) && library && (library->LibraryFlags() & kFlagSecondary) && SecondSwitchOn())
    enabled = 0;
  SetMenuText(ui, kIdsSwitchToSaved);
  Enable(ui, enabled != 0);
}

void LibrarySwitchModule::OnUpdateReturnToMain(CCmdUI* ui) {
  Revalidate();
  UpdateReturnToMain(ui);
}

void LibrarySwitchModule::UpdateReturnToMain(CCmdUI* ui) {
  const FormCatalog* library = ActiveLibrary();
  if (mainReturn_.value == 0) {
    // IsMainActive is also false without an active return, so the null test is needed to make that
    // case a "no" as well.
    mainReturn_.value = IsMainActive() || !library ? 2 : 1;
    mainReturn_.library = library;
  }
  const bool secondaryBlocked = library && (library->LibraryFlags() & kFlagSecondary) && SecondSwitchOn();
  // The block by the second switch is tested fresh on each call and kept out of the cache, because
  // a switch can change while the library stays the same.
  Enable(ui, mainReturn_.value == 1 && !(IsMainActive() && FirstSwitchOn()) && !secondaryBlocked);
}

void LibrarySwitchModule::OnUpdateDeleteReturn(CCmdUI* ui) {
  Revalidate();
  const FormCatalog* library = ActiveLibrary();
  if (IsMainActive()) {
    SetMenuText(ui, kIdsDeleteChosenReturn);
    if (FirstSwitchOn()) {
      Enable(ui, false);
    } else {
      UpdateDeleteChosenReturn(ui);
    }
    return;
  }
  SetMenuText(ui, kIdsDeleteActiveReturn);
  if (library && (library->LibraryFlags() & kFlagSecondary) && SecondSwitchOn()) {
    Enable(ui, false);
  } else {
    UpdateDeleteActiveReturn(ui);
  }
}

void LibrarySwitchModule::UpdateDeleteChosenReturn(CCmdUI* ui) {
  if (attachedReturns_.value == 0) {
    attachedReturns_.value = 2;
    attachedReturns_.library = ActiveLibrary();
    // Counting may read the file's listing, so it is left until a main return is known to be
    // active, and its result is cached.
    if (IsMainActive() && CountAttachedReturns() > 0) attachedReturns_.value = 1;
  }
  SetMenuText(ui, kIdsDeleteChosenReturn);
  Enable(ui, attachedReturns_.value == 1);
}

void LibrarySwitchModule::UpdateDeleteActiveReturn(CCmdUI* ui) {
  const FormCatalog* library = ActiveLibrary();
  if (activeAttached_.value == 0) {
    activeAttached_.value = IsMainActive() || !library ? 2 : 1;
    activeAttached_.library = library;
  }
  SetMenuText(ui, kIdsDeleteActiveReturn);
  Enable(ui, activeAttached_.value == 1);
}

void LibrarySwitchModule::OnUpdateLibraryDialog(CCmdUI* ui) {
  Revalidate();
  SetMenuText(ui, kIdsLibraryDialogMenu);
  // This answer is not cached. The cheap tests stand first, so the choices are gathered just for a
  // main return whose first switch is off.
  Enable(ui, IsMainActive() && !FirstSwitchOn() && !LibraryDialogChoices().empty());
}
