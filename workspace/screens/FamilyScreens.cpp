// The hand-off, entry choice, list print and library change screens.
#include "workspace/screens/FamilyScreens.h"

#include <algorithm>
#include <cstring>

#include "app/PrintCommand.h"
#include "commands/CommandNames.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ItemTable.h"
#include "document/NavigationState.h"
#include "kit/DialogTemplate.h"
#include "kit/ShellHost.h"
#include "ui/ItemChoiceDialog.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"
#include "workspace/screens/ScreenCommandIds.h"
#include "workspace/screens/ScreenPorts.h"

namespace {

// The cast gives null both for a missing module and for one of another type, so callers need a
// single test.
PrintCommand* FindPrint(PaneController* controller) {
  return dynamic_cast<PrintCommand*>(FindDocumentModule(controller, DocumentModuleName(DocumentModule::kPrint)));
}

// Without a service port nothing happens, not even a cursor change. Otherwise the wait cursor
// stays up for the length of the call and the former one is put back afterwards.
void RunService(PaneController* controller, uint16_t text) {
  auto* service = FindPort<ServicePort>(controller, screen_modules::kService);
  if (service == nullptr) return;
  HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  service->RunService(text, 0xFFFF);
  ::SetCursor(old);
}

}  // namespace

// --- Hand-off --------------------------------------------------------------

RECT* CodeScreen10501::GetRect(RECT* out) {
  // Code 10502 shares this class but fills the whole workspace area; other codes keep the base
  // rectangle.
  if (GetCode() == 10502) {
    GetController()->GetWorkspaceRect(out);
    return out;
  }
  return HandlerScreen::GetRect(out);
}

void CodeScreen10501::Activate() {
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  // The two buttons are judged separately: review errors switch off the file test, a missing print
  // module switches off the hand-on. Nothing here switches a button on again, and a control absent
  // from the template is passed over.
  if (!ReturnHasNoReviewErrors(GetController()->GetFormDocument())) {
    if (HWND b = ::GetDlgItem(window->m_hWnd, kIdFileTest)) ::EnableWindow(b, FALSE);
  }
  // No exporter is loaded for the hand-on to an outside program.
  PrintCommand* print = FindPrint(GetController());
  if (print == nullptr) {
    if (HWND b = ::GetDlgItem(window->m_hWnd, kIdHandOn)) ::EnableWindow(b, FALSE);
  }
}

int CodeScreen10501::HandleCommand(UINT id) {
  // The review state is tested again at the press, so the command does not depend on the button
  // having been disabled in Activate.
  if (id != kIdFileTest) return HandlerScreen::HandleCommand(id);
  // The hand-on needs a return without review errors.
  if (ReturnHasNoReviewErrors(GetController()->GetFormDocument())) {
    Finish(id);
  } else {
    ShowScreenMessage(GetController(), kIdsReviewErrors, MB_OK);
    // The message's text id is passed to Finish in place of a control id. GetNextScreenCode maps
    // it to 10501, so after the message the user lands on this step again instead of going on to
    // 10538.
    Finish(kIdsReviewErrors);
  }
  return 1;
}

ScreenCode CodeScreen10501::GetNextScreenCode() {
  // The pressed control counts only once the screen is leaving. Until then, and for controls
  // without a case, the base class decides.
  if (IsLeaving()) {
    switch (GetPressedControl()) {
      case kIdHandOn: return 10504;
      case kIdFileTest: return 10538;
      case kIdsReviewErrors: return 10501;
      case kIdSecondWay: return 10507;
      case kIdChooseOther: return 10515;
      case kIdListPrint: return 10525;
      default: break;
    }
  }
  return HandlerScreen::GetNextScreenCode();
}

ScreenCode CodeScreen10504::GetNextScreenCode() {
  return FinishedWith(*this, kIdStepDone) ? ScreenCode{10505} : HandlerScreen::GetNextScreenCode();
}

ScreenCode CodeScreen10507::GetNextScreenCode() {
  if (IsLeaving()) {
    int id = GetPressedControl();
    if (id == kIdContinue || id == kIdSecond || id == 21350) {
      int ok = 0;
      std::string name = ResolvedLibraryName(GetController(), &ok);
      // These three controls lead to 10505 only if a library name can be resolved; with a failed
      // lookup or an empty name the base class picks the next screen.
      if (ok && !name.empty()) return 10505;
    }
  }
  return HandlerScreen::GetNextScreenCode();
}

ScreenCode CodeScreen10509::GetNextScreenCode() {
  return FinishedWith(*this, 21357) ? ScreenCode{10501} : HandlerScreen::GetNextScreenCode();
}

ScreenCode CodeScreen10510::GetNextScreenCode() {
  return FinishedWith(*this, kIdRelease) ? ScreenCode{10501} : HandlerScreen::GetNextScreenCode();
}

int CodeScreen10510::HandleCommand(UINT id) {
  if (id != kCmdFinish10510) return HandlerScreen::HandleCommand(id);
  // Finishing as kIdRelease is what makes GetNextScreenCode answer 10501, so the two must keep
  // using the same id.
  Finish(kIdRelease);
  return 1;
}

// Printing comes before the switch is requested. If no library name can be resolved the switch is
// left out, but a print asked for has already run.
void CodeScreen10514::SwitchToLinked(int print) {
  if (print) PrintFilterB();
  int ok = 0;
  std::string name = ResolvedLibraryName(GetController(), &ok);
  if (ok && !name.empty()) SwitchLibrary(GetController(), 10509, name.c_str());
}

int CodeScreen10514::HandleCommand(UINT id) {
  // The print and the switch run once, as the screen is finished.
  if (id == kIdPrintSecond || id == kIdContinue || id == kIdSecond) {
    // Only kIdPrintSecond passes 1 and so prints; the other two controls just switch. Finish
    // follows even when SwitchToLinked found no library to switch to.
    SwitchToLinked(id == kIdPrintSecond);
    Finish(id);
    return 1;
  }
  return HandlerScreen::HandleCommand(id);
}

ScreenCode CodeScreen10514::GetNextScreenCode() { return IsLeaving() ? ScreenCode{10509} : ScreenCode{kScreenHome}; }

// Sorting is by byte value and therefore case-sensitive: "Beta" comes before "alpha", since
// capitals have lower codes. Comparisons with the active name elsewhere in this class ignore case.
int CodeScreen10515::CompareLibraries(const std::string& a, const std::string& b) {
  return strcmp(a.c_str(), b.c_str());
}

// Fills the list with the active library first and the file's other returns after it in sorted
// order, then preselects the first one not yet visited. With the active one and "A" visited and
// "B" not, libraries_ is active, A, B and selected becomes 2.
StatusCode CodeScreen10515::Create() {
  StatusCode status = HandlerScreen::Create();
  if (status) return status;
  list_ = FindPart(kIdListChoice);
  // A template without the list is no error: the screen still opens, and chosen_ stays null in
  // UpdateChoice, so OpenChosen does nothing.
  if (list_ == nullptr) return 0;
  libraries_.clear();
  std::string active = ActiveLibraryName(GetController());
  NavigationState* state = GetController()->GetWorkspaceWindow()->GetNavigationState();
  auto visited = [state](const std::string& name) { return state && state->IsVisited(name.c_str()); };
  int selected = -1;
  libraries_.push_back(active);
  if (!visited(active)) selected = 0;
  NavigationContext* context = GetController()->GetWorkspaceWindow()->GetNavigationContext();
  DocumentFile* file = context ? context->GetFile() : nullptr;
  std::vector<std::string> others;
  if (file) {
    for (FormDocument* r : file->GetReturnList()) {
      // The active library already has its place at index 0, so it is skipped here, whatever the
      // case of its letters.
      if (r && _stricmp(r->GetName().Text(), active.c_str()) != 0) others.push_back(r->GetName().Text());
    }
  }
  if (others.size() > 1) {
    std::sort(others.begin(), others.end(),
              [](const std::string& a, const std::string& b) { return CompareLibraries(a, b) < 0; });
  }
  for (const std::string& o : others) {
    // The index is taken before the push, when the size still equals the position the name is
    // about to get.
    if (selected < 0 && !visited(o)) selected = int(libraries_.size());
    libraries_.push_back(o);
  }
  // Drawing is off while rows are added, to avoid flicker. Turning it back on does not repaint by
  // itself, hence the InvalidateRect that follows.
  list_->SendMessage(WM_SETREDRAW, FALSE, 0);
  for (size_t i = 0; i < libraries_.size(); ++i) {
    LRESULT at = list_->SendMessage(LB_ADDSTRING, 0, LPARAM(libraries_[i].c_str()));
    // Each row carries its index into libraries_, which UpdateChoice reads back to get from the
    // row to the name.
    if (at >= 0) list_->SendMessage(LB_SETITEMDATA, WPARAM(at), LPARAM(i));
  }
  // When every library has been visited, selected is still -1 and the first row is taken.
  list_->SendMessage(LB_SETCURSEL, WPARAM(selected < 0 ? 0 : selected), 0);
  list_->SendMessage(WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_->m_hWnd, nullptr, TRUE);
  UpdateChoice();
  return 0;
}

void CodeScreen10515::UpdateChoice() {
  // chosen_ points into libraries_, so it is valid only while that vector is unchanged; Create
  // calls this again after refilling it. It stays null when no row is selected, as LB_GETCURSEL
  // then returns a negative value.
  chosen_ = nullptr;
  if (list_ == nullptr) return;
  LRESULT at = list_->SendMessage(LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  LRESULT i = list_->SendMessage(LB_GETITEMDATA, WPARAM(at), 0);
  if (i >= 0 && size_t(i) < libraries_.size()) chosen_ = &libraries_[size_t(i)];
}

void CodeScreen10515::OpenChosen() {
  // The selection is read afresh, so the command works even if no list notification came first.
  UpdateChoice();
  int ok = 0;
  std::string name = ResolvedLibraryName(GetController(), &ok);
  if (chosen_ == nullptr || !ok) return;
  // If the chosen library is the resolved one, ignoring case, no switch is needed and 10506 is
  // requested directly. Another library goes through SwitchLibrary with 10513.
  if (_stricmp(chosen_->c_str(), name.c_str()) == 0) {
    RequestScreen(GetController(), 10506);
  } else {
    SwitchLibrary(GetController(), 10513, chosen_->c_str());
  }
}

int CodeScreen10515::HandleCommand(UINT id) {
  if (id == kCmdOpenChosen) {
    OpenChosen();
    return 1;
  }
  if (id == kIdListChoice) {
    UpdateChoice();
    return 1;
  }
  return HandlerScreen::HandleCommand(id);
}

// --- Entry choice and list print -------------------------------------------

CodeScreen10402::CodeScreen10402(StatusCode* status, PaneController* controller, ScreenCode code,
                                 ItemChoiceList* list)
    : ScreenBase(controller, code), list_(list) {
  // status may be null, in which case the failure goes unreported here; Create tests list_ again
  // and returns the same 10250.
  if (list_ == nullptr && status) *status = 10250;
}

CodeScreen10402::~CodeScreen10402() {
  // The boxes are children of the workspace window, not of this object, so the screen takes them
  // down itself.
  for (auto& box : boxes_) {
    if (box->m_hWnd) box->DestroyWindow();
  }
}

RECT* CodeScreen10402::GetRect(RECT* out) {
  if (GetCode() == 10403) {
    GetController()->GetWorkspaceRect(out);
    return out;
  }
  return ScreenBase::GetRect(out);
}

int CodeScreen10402::AddButtonItem(const TemplateItem& item) {
  // The first item with this id is kept as a pattern instead of becoming a control, and returning
  // 1 reports it as handled. If the copy cannot be allocated, prototype_ stays null and Create
  // fails with 10250.
  if (prototype_ == nullptr && item.id == kIdFirstChoice) {
    prototype_.reset(new (std::nothrow) TemplateItem(item));
    if (prototype_) prototype_->style |= 3;
    return 1;
  }
  return ScreenBase::AddButtonItem(item);
}

StatusCode CodeScreen10402::Create() {
  // The base call has to come first: prototype_ is filled through AddButtonItem and is tested
  // right after it.
  StatusCode status = ScreenBase::Create();
  if (status) return status;
  if (prototype_ == nullptr || list_ == nullptr) return 10250;
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  // Works on a copy, so the pattern keeps its first position and style. Each pass moves the copy
  // down by its own height: with y 20 and cy 10 the boxes stand at 20, 30 and 40. Only the first
  // box has WS_GROUP, which makes all of them one group for the arrow keys.
  TemplateItem box = *prototype_;
  box.style |= WS_GROUP;
  uint16_t count = std::min<uint16_t>(list_->GetEntryCount(), kMaxEntries);
  for (uint16_t i = 0; i < count; ++i) {
    const char* text = list_->GetEntryText(i);
    RECT r = box.Rect();
    ToPaneRect(&r);
    std::unique_ptr<CWnd> w(new (std::nothrow) CWnd);
    if (!w) break;
    // A real check box: the workspace reads its state back.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | (box.style & WS_GROUP);
    // The control id comes from the entry's index, not from the number of boxes made. If one
    // window cannot be created, the later boxes still match their entries, and the gap stays
    // empty.
    if (w->CreateEx(0, "BUTTON", text ? text : "", style, r, window, kIdFirstChoice + i)) {
      HFONT font = window->GetScreenFont(WorkspaceWindow::kTextFont);
      if (font) w->SendMessage(WM_SETFONT, WPARAM(font), FALSE);
      if (list_->IsEntryChosen(i)) w->SendMessage(BM_SETCHECK, BST_CHECKED, 0);
      boxes_.push_back(std::move(w));
    }
    box.id = uint16_t(box.id + 1);
    box.y = uint16_t(box.y + box.cy);
    box.style &= ~DWORD(WS_GROUP);
  }
  // With no entry chosen beforehand Continue starts disabled; UpdateContinue enables it at the
  // first tick.
  if (!list_->HasChosenEntry()) EnableContinue(0);
  return 0;
}

// Builds the choice from the live boxes, one bit per entry: with the first and third ticked the
// mask is 1 | 4 = 5. A missing box counts as unticked, and without a list the mask is 0.
uint32_t CodeScreen10402::CheckedMask() const {
  uint32_t mask = 0;
  HWND window = GetController()->GetWorkspaceWindow()->m_hWnd;
  uint16_t count = list_ ? std::min<uint16_t>(list_->GetEntryCount(), kMaxEntries) : 0;
  for (uint16_t i = 0; i < count; ++i) {
    HWND box = ::GetDlgItem(window, kIdFirstChoice + i);
    // The entry index is the shift count, so kMaxEntries must not exceed 32, the width of the
    // mask.
    if (box && ::SendMessageA(box, BM_GETCHECK, 0, 0) > 0) mask |= 1u << i;
  }
  return mask;
}

void CodeScreen10402::StoreChoices() {
  if (list_) list_->SetChosenEntries(CheckedMask());
}

void CodeScreen10402::EnableContinue(int flag) {
  HWND next = ::GetDlgItem(GetController()->GetWorkspaceWindow()->m_hWnd, kIdContinue);
  if (next) ::EnableWindow(next, flag ? TRUE : FALSE);
}

void CodeScreen10402::UpdateContinue() { EnableContinue(CheckedMask() != 0); }

void CodeScreen10402::Accept() {
  // The ticks have to be stored first, because HasChosenEntry asks the list and not the boxes.
  // With nothing chosen the screen stays open.
  StoreChoices();
  if (list_ && list_->HasChosenEntry()) Finish(kIdFinishPages);
}

int CodeScreen10402::HandleCommand(UINT id) {
  if (id >= kIdFirstChoice && id <= kIdLastChoice) {
    UpdateContinue();
    return 1;
  }
  if (id == kCmdAccept || id == kIdContinue) {
    // Continue stores the choice too, and stays while nothing is chosen.
    Accept();
    // IsLeaving tells whether Accept went through. If so, the screen is finished a second time
    // under Continue's own id, after Accept used kIdFinishPages.
    if (id == kIdContinue && IsLeaving()) Finish(kIdContinue);
    return 1;
  }
  return 0;
}

int CodeScreen10401::HandleCommand(UINT id) {
  if (id != kCmdRunService) return 0;
  RunService(GetController(), 11458);
  return 1;
}

int CodeScreen10405::HandleCommand(UINT id) {
  if (id == kCmdContinueAndNotify) {
    // The screen's own continue step runs before the item panel is told.
    OnContinue();
    NotifyItemPanel(GetController(), 10804);
    return 1;
  }
  if (id == kCmdPost24607) {
    GetShellHost().PostCommand(24607, 0, 0);
    return 1;
  }
  return 0;
}

ScreenCode CodeScreen10703::GetNextScreenCode() {
  return FinishedWith(*this, kIdContinue) ? ScreenCode{kScreenPane95} : ScreenBase::GetNextScreenCode();
}

int CodeScreen10703::HandleCommand(UINT id) {
  if (id != kCmdGoToPages) return 0;
  // Goes to the pages by a direct request that names the active library, whereas Continue gets to
  // the same pane through GetNextScreenCode.
  RequestScreen(GetController(), kScreenPane95, ActiveLibraryName(GetController()).c_str());
  return 1;
}

// --- Library change ----------------------------------------------------------

void LibraryChangeScreen::MarkDone(ScreenCode code) {
  // Marks a step in the document's item table, looked up by its code and the active library's
  // name. If the context, file, table or row is missing, the call quietly does nothing, so callers
  // need no check.
  NavigationContext* context = GetController()->GetWorkspaceWindow()->GetNavigationContext();
  DocumentFile* file = context ? context->GetFile() : nullptr;
  auto* component = file ? static_cast<ItemTableComponent*>(file->FindComponent(ItemTableComponent::kKey)) : nullptr;
  if (component == nullptr) return;
  DocumentItemTable& table = component->Table();
  StatusCode status = 0;
  uint16_t at = table.Find(status, 1, code, 0xFFFF, 0xFFFF, ActiveLibraryName(GetController()).c_str());
  if (status || at == kItemNone) return;
  uint8_t* record = table.GetRecord(status, at);
  if (record == nullptr) return;
  // Only bit 0x10 is added and the other bits of the byte are kept: 0x03 becomes 0x13. Marking a
  // step twice changes nothing more.
  record[1] = uint8_t(record[1] | 0x10);
  // The list shows the step as visited at once.
  table.Refresh(at);
}

void CodeScreen10625::Proceed() {
  std::string name = ActiveLibraryName(GetController());
  // Flag 1 decides between two ways out. With it set, the user goes on to kScreenPane93 inside the
  // workspace and no step is marked.
  if (ActiveLibraryHasFlag(GetController(), 1)) {
    RequestScreen(GetController(), kScreenPane93, name.c_str());
    return;
  }
  // With flag 1 clear this screen runs as 10632, the code CreateScreen gives it in that case, so
  // that is the row to mark.
  MarkDone(10632);
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  NavigationContext* context = window->GetNavigationContext();
  if (NavigationState* state = window->GetNavigationState()) {
    // 10628 is recorded as the screen in the navigation state before the workspace is left.
    if (context) state->SetScreen(*context, 10628, nullptr);
  }
  LeaveWorkspace(GetController());
}

int CodeScreen10625::HandleCommand(UINT id) {
  if (id != kCmdProceed) return 0;
  Proceed();
  return 1;
}

void CodeScreen10626::Proceed() {
  std::string name = ActiveLibraryName(GetController());
  // The same fork on flag 1 as in CodeScreen10625, but the way out marks no step and records 10628
  // as the second screen, under the library's name.
  if (ActiveLibraryHasFlag(GetController(), 1)) {
    RequestScreen(GetController(), kScreenPane93, name.c_str());
    return;
  }
  WorkspaceWindow* window = GetController()->GetWorkspaceWindow();
  if (NavigationState* state = window->GetNavigationState()) {
    state->SetSecondScreen(10628, name.c_str(), window->GetNavigationContext());
  }
  LeaveWorkspace(GetController());
}

ScreenCode CodeScreen10626::GetNextScreenCode() {
  // kIdSecond leads to 10628 only while flag 1 is clear; with the flag set it falls through to the
  // base class.
  if (FinishedWith(*this, kIdSecond) && !ActiveLibraryHasFlag(GetController(), 1)) return 10628;
  if (FinishedWith(*this, kIdRelease)) return kScreenPane93;
  return LibraryChangeScreen::GetNextScreenCode();
}

// Moves the picture 3 pixels left and 4 down at each tick until it would reach the control below.
// The timer's id is the screen's own code, so ticks of other timers are ignored.
void CodeScreen10626::OnTimer(UINT id) {
  CWnd* picture = GetAnimatedPicture();
  if (picture == nullptr || picture->m_hWnd == nullptr || id != GetCode()) return;
  HWND workspace = GetController()->GetWorkspaceWindow()->m_hWnd;
  HWND below = ::GetDlgItem(workspace, 21345);
  if (below == nullptr) return;
  RECT r, limit;
  ::GetWindowRect(picture->m_hWnd, &r);
  ::MapWindowPoints(nullptr, workspace, reinterpret_cast<POINT*>(&r), 2);
  ::OffsetRect(&r, -3, 4);
  ::GetWindowRect(below, &limit);
  ::MapWindowPoints(nullptr, workspace, reinterpret_cast<POINT*>(&limit), 2);
  // The test uses the position after the step. With the limit at 105 and the bottom edge at 100,
  // one tick moves it to 104; the next would give 108, so the timer is stopped and the picture
  // stays at 104.
  if (r.bottom < limit.top) {
    ::MoveWindow(picture->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  } else {
    ::KillTimer(workspace, id);
  }
}

int CodeScreen10626::HandleCommand(UINT id) {
  if (id != kCmdProceed) return 0;
  Proceed();
  return 1;
}

ScreenCode CodeScreen10627::GetNextScreenCode() {
  if (FinishedWith(*this, kIdContinue)) {
    // A missing return counts as having flag 32.
    bool flag = GetController()->GetFormDocument() == nullptr || ActiveLibraryHasFlag(GetController(), 32);
    return flag ? ScreenCode{kScreenPane94} : ScreenCode{10628};
  }
  // Unlike Continue, this control goes to 10628 whatever flag 32 says.
  if (FinishedWith(*this, kIdSecond)) return 10628;
  return LibraryChangeScreen::GetNextScreenCode();
}

void CodeScreen10628::Proceed() {
  // The step is marked before the switch is requested, since MarkDone finds its row by the name of
  // the active library.
  MarkDone(10628);
  int ok = 0;
  std::string name = ResolvedLibraryName(GetController(), &ok);
  std::vector<std::string> entries;
  if (auto* saved = FindSavedLists(GetController())) {
    saved->ReadEntries(name.c_str(), entries);
  }
  // Fewer than two saved entries lead to 10609, two or more to 10608. Without saved lists the
  // vector stays empty, which also gives 10609.
  SwitchLibrary(GetController(), entries.size() < 2 ? 10609 : 10608, name.c_str());
}

int CodeScreen10628::HandleCommand(UINT id) {
  if (id != kCmdProceed) return 0;
  Proceed();
  return 1;
}

void CodeScreen10629::Proceed(ScreenCode code) {
  MarkDone(10629);
  int ok = 0;
  std::string name = ResolvedLibraryName(GetController(), &ok);
  // The step is marked in any case, but with an empty name no switch is requested.
  if (!name.empty()) SwitchLibrary(GetController(), code, name.c_str());
}

int CodeScreen10629::HandleCommand(UINT id) {
  // Both commands do the same work and differ only in the target: 10609 for the first, 10608 for
  // the second.
  if (id == kCmdProceed) {
    Proceed(10609);
    return 1;
  }
  if (id == kCmdProceedB) {
    Proceed(10608);
    return 1;
  }
  return 0;
}
