/*
 * Moves a return between its form view and a workspace window, and brings requests for a screen to
 * one place. Commands take a screen code from the recorded navigation state or from the family
 * tables and pass it to GoToScreen, which makes the window when there is none, switches the mode
 * on and lets the window show the screen. CloseWorkspace goes the other way. The mode is kept in
 * the document's navigation state, apart from the window pointer, so a return can be in workspace
 * mode without a window.
 */
#include "commands/NavigationModule.h"

#include <cstring>
#include <vector>

#include "app/AppBase.h"
#include "app/AppShell.h"
#include "app/DocumentObject.h"
#include "app/ReturnFileDocument.h"
#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/NavigationState.h"
#include "foundation/ResourceScope.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"
#include "ui/BaseDialog.h"
#include "ui/MessageBox.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceWindow.h"

// The posted leave command runs LeaveWorkspace itself, not PostLeaveRequest, which would post it
// again without end.
BEGIN_MESSAGE_MAP(WorkspaceModule, CCmdTarget)
  ON_COMMAND(kCmdOpenWorkspace, OpenWorkspace)
  ON_UPDATE_COMMAND_UI(kCmdOpenWorkspace, OnUpdateOpenWorkspace)
  ON_COMMAND(kCmdLeaveWorkspace, LeaveWorkspace)
  ON_UPDATE_COMMAND_UI(kCmdLeaveWorkspace, OnUpdateWorkspaceMode)
  ON_COMMAND(kCmdPostLeave, LeaveWorkspace)
  ON_UPDATE_COMMAND_UI(kCmdPostLeave, OnUpdateWorkspaceMode)
  ON_COMMAND(kCmdGoToRecorded, GoToRecordedScreen)
  ON_UPDATE_COMMAND_UI(kCmdGoToRecorded, OnUpdateWorkspaceMode)
  ON_COMMAND(kCmdToggleWorkspaceOption, ToggleOption)
  ON_UPDATE_COMMAND_UI(kCmdToggleWorkspaceOption, OnUpdateToggleOption)
  ON_COMMAND(kCmdWorkspaceFailed, OnScreenFailed)
END_MESSAGE_MAP()

namespace {

enum : uint16_t { kOptionSection = 25803, kOptionKey = 21508, kOptionDefault = 1293, kScreenFailedText = 21545 };

// The application counts these calls: 1 begins and -1 ends. Pairs nest, as when GoToScreen runs
// under the busy panel, so each begin needs its own end.
void WaitCursor(int code) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
}

}  // namespace

WorkspaceModule::WorkspaceModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory,
                                 const char* name)
    : NamedCommandTarget(name), document_(document), factory_(factory) {
  // A caller's error leaves the option at 0 and the navigation state untouched.
  if (*status) return;
  NavigationState::GetOrCreate(*status, document);
  if (*status) return;
  ResourceString section(kOptionSection);
  ResourceString key(kOptionKey);
  ProfileString value(TextString(), section, key, kOptionDefault);
  // The text must be exactly "1" to switch the option on; "10", an empty text and null all mean
  // off.
  option_ = value.Text() && value.Text()[0] == '1' && value.Text()[1] == 0 ? 1 : 0;
}

WorkspaceModule::~WorkspaceModule() {
  // The window is forgotten here, not destroyed. The busy panel does end with the module, and so
  // does its wait cursor.
  workspaceWindow_ = nullptr;
  HideBusyPanel();
}

void WorkspaceModule::ShowBusyPanel() {
  if (busyPanel_ != nullptr) return;
  // The cursor has its own flag because the panel can be closed by hand while the cursor still
  // runs. A second call then makes a new panel without raising the count again.
  if (!busyCursor_) {
    WaitCursor(1);
    busyCursor_ = true;
  }
  AppBase* app = AppBase::Instance();
  // The dialog template is looked up in the application's own resources, or in the framework's
  // current ones when there is no application object.
  ResourceScope scope(app != nullptr ? app->GetResourceHandle() : AfxGetResourceHandle());
  auto* panel = new BaseDialog(kBusyPanelTemplate);  // null without memory
  if (panel == nullptr) return;
  if (!panel->CreateModeless(&busyPanel_, AfxGetMainWnd())) {
    delete panel;
    busyPanel_ = nullptr;
    return;
  }
  panel->ShowWindow(SW_SHOW);
  // Paints the panel at once, since the work that follows keeps the message loop from delivering
  // its paint message.
  panel->UpdateWindow();
  panel->SetFocus();
}

void WorkspaceModule::HideBusyPanel() {
  if (busyPanel_ != nullptr) {
    // Gives up a mouse capture held by this thread, so that it does not outlast the panel.
    if (::GetCapture() != nullptr) ::ReleaseCapture();
    // Destroying it clears the holder and deletes the panel.
    BaseDialog* panel = busyPanel_;
    panel->DestroyWindow();
    busyPanel_ = nullptr;
  }
  // Also when the panel was closed by hand or could not be made.
  if (busyCursor_) {
    WaitCursor(-1);
    busyCursor_ = false;
  }
}

DocumentObject* WorkspaceModule::GetDocumentObject() const { return dynamic_cast<DocumentObject*>(document_); }

NavigationState* WorkspaceModule::GetState() const {
  // The status is dropped because null tells the caller enough. Asking can also create the state,
  // even from a plain query such as a menu update.
  StatusCode status = 0;
  return document_ ? NavigationState::GetOrCreate(status, document_) : nullptr;
}

int WorkspaceModule::IsInWorkspaceMode() {
  NavigationState* state = GetState();
  // The switch is looked up by the library's flag, so the answer can change when the active
  // library does.
  return state && state->GetSwitch(document_->LibraryHasFlag10000()) ? 1 : 0;
}

int WorkspaceModule::CanOpenWorkspace() {
  return !IsInWorkspaceMode() && GetShellHost().GetActiveReturn(GetDocumentObject()) ? 1 : 0;
}

StatusCode WorkspaceModule::CreateWorkspaceWindow() {
  DocumentObject* document = GetDocumentObject();
  CWnd* main = AfxGetMainWnd();
  if (document) {
    // The list is a copy, so removing windows from the document inside the loop does not disturb
    // the walk. It runs from the last window to the first, and a window that answers other than 0
    // stays open.
    std::vector<CWnd*> windows = document->GetWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      CWnd* w = *it;
      if (w && w->GetSafeHwnd() && w->SendMessage(kMsgCloseForWorkspace, 0, 0) == 0) {
        document->RemoveWindow(w);
        w->DestroyWindow();
      }
    }
  }
  if (main && main->GetSafeHwnd()) main->SendMessage(kMsgBeforeWorkspace, 0, 0);
  // The factory writes straight into the member, so it is set back to null on failure. A missing
  // factory gives the same status 3 as a lack of memory.
  if (factory_ == nullptr || factory_->CreateWorkspaceWindow(&workspaceWindow_, document) == nullptr) {
    workspaceWindow_ = nullptr;
    return 3;
  }
  StatusCode status = document ? document->OpenWindow(workspaceWindow_, 0, "", main) : StatusCode{10250};
  // Without a document the window has already been made, so it takes this same path and is deleted
  // here.
  if (status) {
    delete workspaceWindow_;
    workspaceWindow_ = nullptr;
    return status;
  }
  workspaceWindow_->SetBackTipOption(option_);
  // The workspace fills the main window's client area.
  if (CWnd* frame = workspaceWindow_->GetParentFrame()) frame->ShowWindow(SW_SHOWMAXIMIZED);
  return 0;
}

StatusCode WorkspaceModule::GoToScreen(uint16_t code, const char* name, int show, FormInstance* instance,
                                       uint16_t field, uint32_t sub, uint16_t g, uint32_t h) {
  (void)name;
  bool flag10000 = document_ && document_->LibraryHasFlag10000();
  WaitCursor(1);
  // 10100 is a home code without a screen of its own. It becomes 10101, in family 1, for a library
  // with the flag, and 10625, in family 5, for one without.
  if (code == 10100) code = flag10000 ? 10101 : 10625;
  StatusCode status = 0;
  CWnd* main = AfxGetMainWnd();
  bool redraw = false, made = false;
  if (workspaceWindow_ == nullptr) {
    // Redraw is held back just for a visible main window: WM_SETREDRAW works through the visible
    // style, and turning it on again would show a hidden window.
    if (main && main->GetSafeHwnd() && main->IsWindowVisible()) {
      main->SendMessage(WM_SETREDRAW, FALSE, 0);
      redraw = true;
    }
    status = CreateWorkspaceWindow();
    made = status == 0;
  }
  if (status == 0) {
    DocumentFile* file = document_ ? document_->GetFile() : nullptr;
    // Read before the switch is set and put back after it, so that going to a screen does not make
    // an unchanged file count as modified.
    const bool unchanged = file && !file->ComponentsModified();
    if (NavigationState* state = GetState()) state->SetSwitch(flag10000, 1);
    if (unchanged) file->MarkComponentsModified(false);
    (void)instance;
    status = workspaceWindow_->GoToScreen(code, show, 0, field, sub, g, h);
    // The recorded tab is restored for a window made in this call; one that was already open keeps
    // the tab it shows.
    if (status == 0 && made) {
      NavigationState* state = GetState();
      if (state && state->GetTabId() != NavigationState::kNoTab) workspaceWindow_->SelectTab(state->GetTabId());
    }
  }
  if (redraw) {
    main->SendMessage(WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The window is still null here when making it failed.
    if (workspaceWindow_) workspaceWindow_->FlushInput();
  }
  WaitCursor(-1);
  // Leaving is posted rather than done here, so the window is not destroyed inside a call that may
  // have come from it. A lack of memory, 3, does not ask for it, and neither does a failure before
  // the mode was switched on.
  if (status != 0 && status != 3 && IsInWorkspaceMode()) GetShellHost().PostCommand(kCmdPostLeave, 0, 0);
  return status;
}

StatusCode WorkspaceModule::CloseWorkspace(int flag) {
  if (!IsInWorkspaceMode()) return 10250;
  WaitCursor(1);
  CWnd* main = AfxGetMainWnd();
  bool live = main && main->GetSafeHwnd();
  if (live) main->SendMessage(WM_SETREDRAW, FALSE, 0);
  if (flag && live) main->SendMessage(kMsgLeftWorkspace, 0, 0);
  if (workspaceWindow_) {
    WorkspaceWindow* window = workspaceWindow_;
    // Cleared before the window is destroyed, so code that runs meanwhile finds no workspace
    // window instead of a dying one.
    workspaceWindow_ = nullptr;
    if (window->GetSafeHwnd()) {
      // Destroying the parent frame takes the workspace window with it as its child.
      if (CWnd* frame = window->GetParentFrame()) {
        frame->DestroyWindow();
      } else {
        window->DestroyWindow();
      }
    }
  }
  // Without the flag the switch stays on and no form is shown: the return remains in workspace
  // mode, and the next GoToScreen makes a new window.
  if (flag) {
    NavigationState* state = GetState();
    bool flag10000 = document_->LibraryHasFlag10000();
    if (state) {
      // The mode goes off before the form is shown, so code that asks meanwhile gets the right
      // answer.
      state->SetSwitch(flag10000, 0);
      TextString name;
      // OpenWorkspace compares this name with the active library to decide whether to resume. If
      // the active name can't be had, the earlier one stays.
      if (document_->ActiveLibraryName(name) == 0) state->SetLibraryName(name.Text());
    }
    if (auto* returns = dynamic_cast<ReturnFileDocument*>(document_)) {
      FormDocument* active = returns->GetActiveReturn();
      FormInstance* instance = active ? active->GetCurrentInstance() : nullptr;
      StatusCode status = 0;
      // With no current form to return to, the main form takes its place.
      if (instance == nullptr) instance = returns->MainFormInstance(&status);
      if (instance) returns->ShowFormInstance(instance, 0, 0);
    }
  }
  // Unlike GoToScreen this does not ask for an immediate update, so painting waits for the message
  // loop.
  if (live) {
    main->SendMessage(WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(main->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  WaitCursor(-1);
  return 0;
}

void WorkspaceModule::OpenWorkspace() {
  if (!CanOpenWorkspace()) return;
  NavigationState* state = GetState();
  if (state == nullptr) return;
  bool flag10000 = document_->LibraryHasFlag10000();
  TextString library, recordedName;
  document_->ActiveLibraryName(library);
  // The home code is the starting value that GetScreen may replace with the recorded screen.
  uint16_t code = 10100;
  TextString name;
  state->GetScreen(flag10000, code, name);
  const char* recorded = state->GetLibraryName().Text();
  // Resuming needs three equal names: the active library, the recorded library and the name stored
  // with the screen. If "A" was recorded and "B" is active now, the workspace starts afresh below.
  if (recorded && library.Text() && std::strcmp(library.Text(), recorded) == 0 && name.Text() &&
      std::strcmp(name.Text(), recorded) == 0) {
    ShowBusyPanel();
    // Kept so that a failed resume puts the switch back as it was.
    int16_t before = state->GetSwitch(flag10000);
    state->SetSwitch(flag10000, 1);
    if (GoToScreen(code, name.Text(), 1, nullptr, 0, 0, 0xFFFF, 0) != 0) state->SetSwitch(flag10000, before);
    HideBusyPanel();
    return;
  }
  ShowBusyPanel();
  if (flag10000) {
    // Code 98 belongs to family 3; it is recorded as the first screen and then shown.
    code = 98;
    state->SetFirstScreen(code, library.Text());
  } else {
    state->SetSecondScreen(10628, library.Text());
  }
  GoToScreen(code, library.Text(), 1, nullptr, 0, 0, 0xFFFF, 0);
  HideBusyPanel();
}

void WorkspaceModule::GoToRecordedScreen() {
  NavigationState* state = GetState();
  if (state == nullptr) return;
  uint16_t code = 10100;
  TextString name;
  state->GetScreen(document_->LibraryHasFlag10000(), code, name);
  GoToScreen(code, name.Text(), 1, nullptr, 0, 0, 0xFFFF, 0);
}

void WorkspaceModule::PostLeaveRequest() { GetShellHost().PostCommand(kCmdPostLeave, 0, 0); }

void WorkspaceModule::LeaveWorkspace() { CloseWorkspace(1); }

StatusCode WorkspaceModule::ShowFieldPosition(FormInstance* instance, uint16_t field, uint16_t sub) {
  auto* document = dynamic_cast<ReturnFileDocument*>(GetDocumentObject());
  // Checked before leaving, so a request without a form does not cost the user the open workspace.
  if (document == nullptr || instance == nullptr) return 6;
  // Leaving shows the current form first, and the call after it moves on to the place asked for.
  if (IsInWorkspaceMode()) CloseWorkspace(1);
  return document->ShowFormInstance(instance, field, sub);
}

void WorkspaceModule::OnScreenFailed() {
  ResourceString text(kScreenFailedText);
  MessageBoxDialog box(text.Text(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  box.Run(AfxGetMainWnd());
  // Runs after the message is dismissed, so the workspace stands behind the box until then. Out of
  // workspace mode it does nothing.
  CloseWorkspace(1);
}

void WorkspaceModule::ToggleOption() {
  option_ = option_ ? 0 : 1;
  // An open window takes the new value at once, and a later one gets it in CreateWorkspaceWindow.
  // The text written below is the form the constructor reads back.
  if (workspaceWindow_ != nullptr) workspaceWindow_->SetBackTipOption(option_);
  ResourceString section(kOptionSection);
  ResourceString key(kOptionKey);
  ProfileString value(TextString(), section, key, kOptionDefault);
  value.AssignText(option_ ? "1" : "0");
  value.Write(0xFFFF, 0xFFFF);
}

void WorkspaceModule::OnUpdateOpenWorkspace(CCmdUI* ui) { ui->Enable(CanOpenWorkspace()); }
void WorkspaceModule::OnUpdateWorkspaceMode(CCmdUI* ui) { ui->Enable(IsInWorkspaceMode()); }
void WorkspaceModule::OnUpdateToggleOption(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(option_);
}

WorkspaceModule* FindWorkspaceModule(DocumentObject* document) {
  if (document == nullptr) return nullptr;
  // The cast also gives null when a handler of another type stands under this name.
  return dynamic_cast<WorkspaceModule*>(document->Handlers().Find(DocumentModuleName(DocumentModule::kNavigation)));
}

WorkspaceModule* FindWorkspaceModule() {
  AppShell* app = AppShell::Instance();
  return FindWorkspaceModule(app ? app->GetCurrentDocument() : nullptr);
}

// The range is inclusive and covers seven ids, 21030 to 21036.
BEGIN_MESSAGE_MAP(NavigationModule, WorkspaceModule)
  ON_COMMAND_RANGE(kCmdFamilyFirst, kCmdFamilyFirst + 6, OnFamilyCommand)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdFamilyFirst, kCmdFamilyFirst + 6, OnUpdateFamilyCommand)
END_MESSAGE_MAP()

NavigationModule::NavigationModule(StatusCode* status, NavigationContext* document, WorkspaceFactory* factory)
    : WorkspaceModule(status, document, factory, DocumentModuleName(DocumentModule::kNavigation)),
      family7LabelId_(ChooseStartScreen(GetDocumentObject()) ? kStringFamily7Start : kStringFamily7) {
  // Runs even when the base constructor reported an error through status, as a constructor body
  // can't be skipped by its caller.
  family7Label_.Load(family7LabelId_);
}

int NavigationModule::ClassifyScreenCode(uint16_t code) {
  struct Range {
    uint16_t first, last;
    int family;
  };
  // Both ends of a range belong to it, and no two ranges overlap, so their order does not matter.
  // Families do not follow the numbers: 10501 to 10550 is family 6, but 10601 to 10650 is family
  // 5. A code in a gap, such as 10118, gives 0.
  static const Range kRanges[] = {
      {10101, 10117, 1}, {10201, 10211, 2}, {10300, 10301, 3}, {98, 98, 3},   {10401, 10405, 4},
      {99, 99, 4},       {10501, 10550, 6}, {10601, 10650, 5}, {94, 94, 5},   {93, 93, 5},
      {10701, 10704, 7}, {95, 95, 7},
  };
  for (const Range& r : kRanges) {
    if (code >= r.first && code <= r.last) return r.family;
  }
  return 0;
}

uint16_t NavigationModule::FirstCodeOfKind(int family) {
  // Indexed by family, so 10601 stands fifth and 10501 sixth, matching the ranges above. A family
  // outside 1 to 7 falls back to 10101.
  static const uint16_t kFirst[] = {10101, 10201, 10300, 10401, 10601, 10501, 10701};
  return family >= 1 && family <= 7 ? kFirst[family - 1] : 10101;
}

int NavigationModule::MapCodeToBit(uint16_t code, int* bit, uint16_t* value) {
  // The rows of the navigation list (resource 21000) that stand for the
  // seven families.
  static const uint16_t kFamilyRows[] = {10104, 10201, 98, 10401, 10601, 10506, 10703};
  // Code 10550, for example, is family 6: the bit is 6 and the row is 10506. Either out pointer
  // may be null when the caller doesn't need it.
  const int family = ClassifyScreenCode(code);
  if (family < 1 || family > 7) return 0;
  if (bit != nullptr) *bit = family;
  if (value != nullptr) *value = kFamilyRows[family - 1];
  return 1;
}

uint16_t NavigationModule::FamilyCommandCode(int command, int startScreen) {
  // Indexed by command, which is not the family order: command 5 gives 10501, in family 6, and
  // command 6 gives 10601, in family 5. The seventh is handled apart because its screen depends on
  // the start screen.
  static const uint16_t kCodes[] = {10100, 10201, 98, 10401, 10501, 10601};
  if (command == 7) return startScreen ? 10703 : 10701;
  return command >= 1 && command <= 6 ? kCodes[command - 1] : 10100;
}

void NavigationModule::GoToFamily(uint16_t code) {
  if (GetShellHost().GetActiveReturn(GetDocumentObject()) == nullptr) return;
  // The family chosen counts as visited: leaving any of its screens marks
  // its row of the navigation list. The home code stands for the first.
  const int family = code == 10100 ? 1 : ClassifyScreenCode(code);
  NavigationState* state = GetState();
  if (family != 0 && state != nullptr && !state->TestBit(uint16_t(family))) state->SetBit(uint16_t(family), true);
  GoToScreen(code, nullptr, 1, nullptr, 0, 0, 0xFFFF, 0);
}

void NavigationModule::OnFamilyCommand(UINT id) {
  // Id 21030 becomes command 1 and 21036 command 7. The start screen is worked out just for the
  // seventh, the one command that uses it.
  const int command = int(id - kCmdFamilyFirst) + 1;
  GoToFamily(FamilyCommandCode(command, command == 7 ? ChooseStartScreen(GetDocumentObject()) : 0));
}

void NavigationModule::OnUpdateFamilyCommand(CCmdUI* ui) {
  // When the label could not be loaded, the menu keeps the text it has.
  if (ui->m_nID == kCmdFamilyFirst + 6 && family7Label_.Text() != nullptr && *family7Label_.Text() != 0)
    ui->SetText(family7Label_.Text());
  ui->Enable(TRUE);
}
