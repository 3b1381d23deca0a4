// Home, choice and closing screens.
#include <windows.h>

#include <string>

#include "app/AppBase.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/NavigationState.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "ui/MessageBox.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/FamilyScreens.h"
#include "workspace/screens/LaunchProgram.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

RECT* PaneScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

RECT* PaneHandlerScreen::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

// The destructor undoes this hiding. The window is used unchecked, so the controller must already
// have one.
CodeScreen10104::CodeScreen10104(PaneController* controller, ScreenCode code) : PaneScreen(controller, code) {
  controller->GetWorkspaceWindow()->ShowBottomControl(0);
}

CodeScreen10104::~CodeScreen10104() {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  // The window may already be gone when the screen is destroyed. Two timer ids belong to the
  // screen, its code and the next number: 10104 and 10105 for Home, 10117 and 10118 for the
  // special return.
  if (window && window->m_hWnd && ::IsWindow(window->m_hWnd)) {
    ::KillTimer(window->m_hWnd, GetCode());
    ::KillTimer(window->m_hWnd, GetCode() + 1);
    window->ShowBottomControl(1);
  }
}

CodeScreen10105::CodeScreen10105(PaneController* controller) : PaneScreen(controller, 10105) {
  controller->GetWorkspaceWindow()->ShowBottomControl(1);
}

CodeScreen10105::~CodeScreen10105() {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  if (shown_ == 0 && window && window->m_hWnd && ::IsWindow(window->m_hWnd)) window->ShowBottomControl(1);
}

void CodeScreen10105::OnTimer(UINT id) {
  if (id != 10105) return;
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  ::KillTimer(window->m_hWnd, id);
  // The timer is already stopped here, so a missing control gets no second try.
  if (::GetDlgItem(window->m_hWnd, kBottomControl)) {
    window->ShowBottomControl(1);
    shown_ = 1;
  }
}

void CodeScreen10601::SwitchTo(const char* library) { SwitchLibrary(GetController(), 10625, library); }

// The number of saved libraries decides the way on: none requests 10605, a single one is switched
// to without asking, two or more request the list of 10607. Without the saved-list module nothing
// happens.
void CodeScreen10601::ChooseLibrary() {
  auto* saved = FindSavedLists(GetController());
  if (saved == nullptr) return;
  std::vector<std::string> entries;
  saved->ReadEntries(ActiveLibraryName(GetController()).c_str(), entries);
  if (entries.empty()) {
    RequestScreen(GetController(), 10605);
  } else if (entries.size() == 1) {
    SwitchTo(entries[0].c_str());
  } else {
    RequestScreen(GetController(), 10607);
  }
}

int CodeScreen10601::HandleCommand(UINT id) {
  if (id != kIdChooseLibrary) return 0;
  ChooseLibrary();
  return 1;
}

RECT* CodeScreen10602::GetRect(RECT* out) {
  GetController()->GetWorkspaceRect(out);
  return out;
}

ScreenCode CodeScreen10602::GetNextScreenCode() {
  if (!FinishedWith(*this, kIdOtherLibrary)) return ScreenBase::GetNextScreenCode();
  // The saved-list module decides whether another library can be chosen.
  SavedListPort* saved = FindSavedLists(GetController());
  auto* app = dynamic_cast<AppBase*>(AfxGetApp());
  // 10602 needs the saved-list module, an application object that is an AppBase and command 23601
  // enabled; otherwise the answer is 10605.
  return saved && app && app->IsCommandEnabled(23601) ? ScreenCode{10602} : ScreenCode{10605};
}

int CodeScreen10605::HandleCommand(UINT id) {
  if (id != kCmdRunService) return 0;
  auto* service = FindPort<ServicePort>(GetController(), screen_modules::kService);
  // Without the service module the command still counts as handled.
  if (service == nullptr) return 1;
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  service->RunService(11465, 0xFFFF);
  ::SetCursor(old);
  return 1;
}

// The names of the file's returns' libraries.
static std::vector<std::string> ReturnLibraries(PaneController* controller) {
  std::vector<std::string> names;
  NavigationContext* context = controller->GetWorkspaceWindow()->GetNavigationContext();
  DocumentFile* file = context ? context->GetFile() : nullptr;
  if (file == nullptr) return names;
  for (FormDocument* r : file->GetReturnList()) {
    if (r) names.push_back(r->GetName().Text());
  }
  return names;
}

static bool Contains(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names) {
    // Names that differ only in case count as the same library.
    if (_stricmp(n.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

StatusCode CodeScreen10607::Create() {
  StatusCode status = ScreenBase::Create();
  if (status) return status;
  list_ = FindPart(kIdFileTest);
  if (list_ == nullptr) return 0;
  // chosen_ points into entries_, so refilling the vector leaves it stale until UpdateChoice sets
  // it again below.
  entries_.clear();
  if (auto* saved = FindSavedLists(GetController())) {
    saved->ReadEntries(ActiveLibraryName(GetController()).c_str(), entries_);
  }
  // Drawing is off while the rows are added and the selection is set; turning it on again does not
  // repaint by itself, hence the InvalidateRect afterwards.
  list_->SendMessage(WM_SETREDRAW, FALSE, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    LRESULT at = list_->SendMessage(LB_ADDSTRING, 0, LPARAM(entries_[i].c_str()));
    // Each row carries its index in entries_, which UpdateChoice reads back to find the entry.
    if (at >= 0) list_->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  int selected = 0;
  std::vector<std::string> returns = ReturnLibraries(GetController());
  if (!returns.empty()) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      // The first entry that no return uses wins: with entries A, B, C and one return named a,
      // index 0 is passed over and selected becomes 1. If each entry is in use, it stays 0.
      if (!Contains(returns, entries_[i])) {
        selected = int(i);
        break;
      }
    }
  }
  list_->SendMessage(LB_SETCURSEL, WPARAM(selected), 0);
  list_->SendMessage(WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_->m_hWnd, nullptr, TRUE);
  UpdateChoice();
  return 0;
}

// Clearing chosen_ first makes null the result of each early way out: no list box, no selection
// (LB_GETCURSEL gives -1) or item data outside entries_.
void CodeScreen10607::UpdateChoice() {
  chosen_ = nullptr;
  if (list_ == nullptr) return;
  LRESULT at = list_->SendMessage(LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  LRESULT i = list_->SendMessage(LB_GETITEMDATA, WPARAM(at), 0);
  if (i >= 0 && size_t(i) < entries_.size()) chosen_ = &entries_[size_t(i)];
}

// The selection is read again, so the command does not rely on an earlier selection notification.
void CodeScreen10607::OpenChosen() {
  UpdateChoice();
  if (chosen_) {
    SwitchTo(chosen_->c_str());
  } else {
    RequestScreen(GetController(), 10605);
  }
}

int CodeScreen10607::HandleCommand(UINT id) {
  switch (id) {
    case kCmdGoTo10609: RequestScreen(GetController(), 10609); return 1;
    case kCmdOpenChosen: OpenChosen(); return 1;
    case kIdFileTest: UpdateChoice(); return 1;
    default: return CodeScreen10601::HandleCommand(id);
  }
}

void CodeScreen10702::CloseAndLaunch() {
  CWnd* main = AfxGetMainWnd();
  // A result of 0 refuses the end of the session. Asking first means that a refusal leaves the
  // other frames open and starts nothing.
  if (main && main->m_hWnd && main->SendMessage(WM_QUERYENDSESSION, 0, 0) <= 0) return;
  HMODULE module = GetController()->GetResourceDll();
  char frameClass[65] = "";
  ::LoadStringA(module, kIdsFrameClass, frameClass, sizeof frameClass);
  CloseOtherFrames(frameClass, main ? main->m_hWnd : nullptr);
  LaunchResult result = LaunchNamedProgram(module);
  // With no program named the screen stays without a message, though the other frames have already
  // been asked to close.
  if (result == kLaunchNoName) return;
  if (result != kLaunchStarted) {
    ShowScreenMessage(GetController(), kIdsLaunchFailed, MB_ICONEXCLAMATION);
    return;
  }
  NavigationContext* context = GetController()->GetWorkspaceWindow()->GetNavigationContext();
  // Reached only once the program has started, so a failed launch does not release the file's
  // input.
  if (DocumentFile* file = context ? context->GetFile() : nullptr) file->ReleaseInput();
  FinishAndExit();
}

void CodeScreen10702::FinishAndExit() {
  Finish(kIdContinue);
  GetShellHost().PostCommand(0xE141, 0, 0);
}

int CodeScreen10702::HandleCommand(UINT id) {
  if (id != kCmdCloseAndLaunch) return 0;
  CloseAndLaunch();
  return 1;
}
