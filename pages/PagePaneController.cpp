/*
 * Hosts the interview of a return in a workspace pane. Showing a screen makes the page controller
 * on first need and moves the engine to a page; SyncItemTable carries the engine's position over
 * to the outline table. The page controller calls back through the site methods for windows,
 * history, messages and the areas to draw in. Layout runs from the pane's rectangle to the page
 * and from there to the tabs, so the page has to be placed first. The bottom of the entries,
 * reported through FitEntries, can change the page's height and start another layout.
 */
#include "pages/PagePaneController.h"

#include <algorithm>
#include <cstdlib>

#include "app/AppBase.h"
#include "app/AppShell.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "document/NavigationState.h"
#include "document/ScreenHistory.h"
#include "engine/document/PendingWorkRunner.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "pages/interview/InterviewEngine.h"
#include "pages/interview/InterviewOutline.h"
#include "render/FormattedText.h"
#include "render/ResourceString.h"
#include "resources/FormLibrary.h"
#include "resources/KeyedTables.h"
#include "ui/MessageBox.h"
#include "pages/PageTextControl.h"
#include "workspace/ItemTablePanel.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

enum : uint16_t {
  kStringEndMessage = 21539,
  kStringEndCaption = 21540,
  kStringEntryPanelSection = 21536,
  kStringEntryPanelKey = 21537,
  kStringEntryPanelDefault = 21538,
};

// A missing string gives an empty text, because a std::string must not be built from a null
// pointer.
std::string Text(uint16_t id) {
  ResourceString s(id);
  return s.Text() != nullptr ? s.Text() : "";
}

// One notice for the whole program, held without ownership: whoever sets it has to set null before
// the object goes. Readers must expect null.
ItemPanelNotice* g_itemPanelNotice = nullptr;

}  // namespace

ItemPanelNotice* ItemPanelNotice::Get() { return g_itemPanelNotice; }
void ItemPanelNotice::Set(ItemPanelNotice* notice) { g_itemPanelNotice = notice; }

// The content height comes first because the page's bottom is worked out from it. The page
// controller is not made here but on the first show.
PagePaneController::PagePaneController(WorkspaceWindow* window) : PaneController(window) {
  SetContentHeight(200);
  UpdateRects();
}

// The page controller goes while its engine adapter and its site, this object, still exist, since
// it holds plain pointers to both. A field stored by RequestField is applied last: its instance
// becomes the document's current one and takes the stored position.
PagePaneController::~PagePaneController() {
  text_.reset();
  pages_.reset();
  if (requestFlag_) {
    FormDocument* document = GetFormDocument();
    if (document != nullptr && requestInstance_ != nullptr) {
      document->SetCurrentInstance(requestInstance_);
      requestInstance_->SetPosition(requestField_, requestSub_);
    }
    requestFlag_ = 0;
  }
}

void PagePaneController::UpdateRects() {
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr) return;
  const CRect content = window->GetContentRect();
  // The tabs start at the page's bottom, so the page has to be placed before them.
  SetPageRect(content);
  SetTabRect(content);
}

void PagePaneController::SetPaneRect(const RECT* rect) {
  if (rect == nullptr) return;
  SetPageRect(*rect);
  SetTabRect(*rect);
}

// Works out the page's bottom in steps, and a later step overrides an earlier one: content height,
// shrinking for the tabs, growing for Continue, then the cut at the pane's bottom. With the pane's
// top at 100, a header 40 high and a content height of 200, the page first runs from 140 to 340.
void PagePaneController::SetPageRect(const RECT& rect) {
  // The page starts below the header: the band and the family strip.
  RECT header;
  GetPaneArea(&header);
  paneRect_ = rect;
  pageRect_ = rect;
  pageRect_.top = rect.top + std::max<LONG>(0, header.bottom - header.top);
  pageRect_.bottom = pageRect_.top + GetContentHeight();
  // In a short window the page gives up height, down to its least, so the
  // tabs below it keep their least height above the bottom control.
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window != nullptr) {
    RECT below = {rect.left, pageRect_.top, rect.right, rect.bottom};
    window->KeepAboveBottomControl(&below);
    // When nothing is left above the bottom control, the page keeps its full height here and only
    // the last step limits it.
    if (!::IsRectEmpty(&below)) {
      const LONG last = below.bottom - kTabGap - kLeastTabHeight;
      // The smaller of the two heights is the floor, so content shorter than kLeastPageHeight is
      // not stretched. The floor never lies below the bottom set above, which means this step can
      // only shrink the page.
      const LONG least = pageRect_.top + std::min(GetContentHeight(), int(kLeastPageHeight));
      pageRect_.bottom = std::min(pageRect_.bottom, std::max(last, least));
    }
  }
  // Continue sits at the page's bottom: below the last entry, with a gap.
  if (entriesBottom_ > 0 && window != nullptr && window->m_hWnd != nullptr) {
    HWND next = ::GetDlgItem(window->m_hWnd, kControlContinue);
    if (next != nullptr) {
      RECT button;
      ::GetWindowRect(next, &button);
      POINT offset = {0, 0};
      window->GetPaneOffset(&offset);
      // The pane offset is added because entriesBottom_ is counted in the entry parent's
      // coordinates. Entries ending at 300, a button 24 high and an offset of 10 ask for a bottom
      // of 334 plus kFootGap.
      const LONG footed = entriesBottom_ + kFootGap + (button.bottom - button.top) + offset.y;
      pageRect_.bottom = std::max(pageRect_.bottom, footed);
    }
  }
  // The pane's bottom is the hard limit. When the header already reaches past it, the page ends at
  // its own top, with height 0 instead of a negative one.
  if (pageRect_.bottom > rect.bottom) pageRect_.bottom = std::max(rect.bottom, pageRect_.top);
}

void PagePaneController::FitEntries(LONG entriesBottom) {
  // Stored even when there is no window yet, so that the next SetPageRect takes it into account. 0
  // switches the Continue step off there.
  entriesBottom_ = entriesBottom;
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr || window->m_hWnd == nullptr || ::IsRectEmpty(&paneRect_)) return;
  const LONG before = pageRect_.bottom;
  // The member is passed to a method that assigns it again; it is copied onto itself, so the
  // reference stays good throughout.
  SetPageRect(paneRect_);
  // Only a changed bottom starts a new layout, so a report that leaves the page as it was ends
  // here.
  if (pageRect_.bottom == before) return;
  // Continue, Back and the tabs follow the page's new bottom.
  window->RelayoutPane();
}

void PagePaneController::SetTabRect(const RECT& rect) {
  tabRect_ = rect;
  tabRect_.top = pageRect_.bottom + kTabGap;
  // With no height left the rectangle becomes empty, the site's sign for no page tab.
  if (tabRect_.top >= tabRect_.bottom) ::SetRectEmpty(&tabRect_);
}

RECT* PagePaneController::GetContentRect(RECT* out) {
  *out = pageRect_;
  return out;
}

// Without a window the header is empty, and the page then starts at the pane's top.
RECT* PagePaneController::GetPaneArea(RECT* out) {
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr) {
    ::SetRectEmpty(out);
    return out;
  }
  *out = window->GetHeaderArea();
  return out;
}

// Null without a window or a navigation state, and also when the state's helper is of another
// type. Callers that need to know whether the engine is usable ask HasInterview, which checks the
// helper's status and the engine's problem as well.
InterviewEngine* PagePaneController::GetInterviewEngine() {
  WorkspaceWindow* window = GetWorkspaceWindow();
  NavigationState* state = window != nullptr ? window->GetNavigationState() : nullptr;
  if (state == nullptr) return nullptr;
  StatusCode status = 0;
  return dynamic_cast<InterviewEngine*>(state->GetHelper(&status));
}

bool PagePaneController::HasInterview(WorkspaceWindow* window) {
  NavigationState* state = window != nullptr ? window->GetNavigationState() : nullptr;
  StatusCode status = 0;
  auto* engine = state != nullptr ? dynamic_cast<InterviewEngine*>(state->GetHelper(&status)) : nullptr;
  return engine != nullptr && status == 0 && engine->GetProblem() == 0;
}

// The adapter is made before the controller, which keeps its pointer. The controller is stored
// only once its status is good, so a failed attempt leaves pages_ null and the next show tries
// again.
StatusCode PagePaneController::EnsurePageController() {
  if (pages_) return kStatusOk;
  InterviewEngine* engine = GetInterviewEngine();
  if (engine == nullptr) return 4;
  engine_ = std::make_unique<InterviewPageEngine>(engine);
  StatusCode status = kStatusOk;
  auto pages = std::make_unique<PageController>(&status, this, engine_.get(), PageKind(), TabValue());
  if (status != kStatusOk) return status;
  pages_ = std::move(pages);
  return kStatusOk;
}

// The caller owns the result. Null comes with a status that says why: 530 without a document, else
// the position's own.
InterviewPosition* PagePaneController::MakePosition(StatusCode* status) {
  FormDocument* document = GetFormDocument();
  if (document == nullptr) {
    *status = 530;
    return nullptr;
  }
  auto position = std::make_unique<InterviewPosition>(status, document);
  if (*status != kStatusOk) return nullptr;
  return position.release();
}

// Both numbers are 1-based: page 3, entry 2 reads cursor item 2 and sub-item 1. A page outside the
// cursor's items is no error; the position then stays without names. Needs pages_, so
// EnsurePageController has to succeed first. The position is deleted here on failure and otherwise
// handed to GoTo.
StatusCode PagePaneController::GoToPage(uint16_t page, uint16_t entry) {
  StatusCode status = kStatusOk;
  InterviewPosition* position = MakePosition(&status);
  if (position == nullptr) return status;
  InterviewEngine* engine = engine_ ? engine_->GetEngine() : nullptr;
  InterviewCursor* cursor = engine != nullptr ? engine->GetCursor() : nullptr;
  TextString topic, name;
  // The interview's start: a position without names is its first page.
  if (page == 1 && entry == 1) cursor = nullptr;
  if (cursor != nullptr && page >= 1 && cursor->GetItemCount() >= page) {
    status = cursor->GetItemName(uint16_t(page - 1), &topic);
    const CursorPages* copies = cursor->GetSubItems(uint16_t(page - 1));
    // An entry out of range, 0 included, leaves the copy name empty and the page is found by its
    // topic alone.
    if (status == kStatusOk && copies != nullptr && entry >= 1 && copies->GetCount() >= entry) {
      status = copies->GetName(uint16_t(entry - 1), &name);
    }
    if (status == kStatusOk) status = position->SetNames(topic, name);
    if (status != kStatusOk) {
      delete position;
      return status;
    }
  }
  return pages_->GoTo(position, 0, 0);
}

// Ignores both numbers: the start is the field named by the form library, so each call leads to
// the same place as long as the return keeps its forms.
StatusCode Pane95Controller::GoToPage(uint16_t, uint16_t) {
  StatusCode status = kStatusOk;
  InterviewPosition* position = MakePosition(&status);
  if (position == nullptr) return status;
  status = FindStartPosition(GetFormDocument(), position);
  if (status != kStatusOk) {
    delete position;
    return status;
  }
  return GetPageController()->GoTo(position, 0, 0);
}

// Reads a form and field name from the library, takes the first instance of that form and points
// the position at the field. 530 means an input is missing, 25305 that the return has no usable
// copy of the form or that the position refuses the field.
StatusCode Pane95Controller::FindStartPosition(FormDocument* document, InterviewPosition* position) {
  if (document == nullptr || position == nullptr) return 530;
  auto* forms = dynamic_cast<LibraryForms*>(document->GetFormLibrary());
  if (forms == nullptr || forms->Library() == nullptr) return 530;
  NameKey form, field;
  StatusCode status = StringPairResource4190::ReadStartPair(forms->Library(), form, field);
  if (status != kStatusOk) return status;
  // The form's first copy in the return.
  FormInstance* instance = nullptr;
  for (FormInstance* i : document->GetInstanceList()) {
    if (i != nullptr && i->GetNameKey()->Compare(form) == 0) {
      instance = i;
      break;
    }
  }
  if (instance == nullptr || instance->GetDefinition() == nullptr) return 25305;
  const FormShape* shape = instance->GetDefinition();
  // Both lookups stay inside the lock, and no return may be added before the unlock. Number 0
  // means the field was not found, and its repeat count is then not asked for.
  shape->LockTables();
  const uint16_t number = shape->FindField(field);
  const uint16_t repeated = number != 0 && shape->RepeatCount(number) > 1 ? 1 : 0;
  shape->UnlockTables();
  // Here non-zero means success. A field with a repeat count of 5 is tried at sub 1; one with a
  // count of 1 is tried at sub 0 first, then at sub 1.
  if (position->PointAt(instance, number, repeated) != 0) return kStatusOk;
  if (position->PointAt(instance, number, 1) != 0) return kStatusOk;
  return 25305;
}

// Each step runs only while the status is good, so a failure handed in passes through untouched.
// The code comes back unchanged either way; only the status tells of a failure.
ScreenCode PagePaneController::ShowScreen(StatusCode* status, ScreenCode code) {
  if (*status == kStatusOk) *status = EnsurePageController();
  if (*status == kStatusOk) *status = PrepareShow();
  if (*status == kStatusOk) *status = GoToPage(1, 1);
  if (*status == kStatusOk) SyncItemTable();
  return code;
}

ScreenCode PagePaneController::ResumeScreen(StatusCode* status, ScreenCode code) {
  if (*status == kStatusOk) *status = EnsurePageController();
  if (*status == kStatusOk) *status = PrepareShow();
  if (*status != kStatusOk) return code;
  // Two results come back: the status argument ends the resume at once, while a returned 4 starts
  // again at page 1, entry 1. Another non-zero return is reported as 4.
  const StatusCode r = pages_->ShowCurrent(status);
  if (*status != kStatusOk) return code;
  if (r == 4) {
    *status = GoToPage(1, 1);
  } else if (r != 0) {
    *status = 4;
  }
  if (*status == kStatusOk) SyncItemTable();
  return code;
}

// Entry and sub are 0-based here, and both ways below take 1-based numbers, hence the added 1.
ScreenCode PagePaneController::ShowScreenAtEntry(StatusCode* status, ScreenCode code, uint16_t entry, uint32_t sub) {
  if (*status == kStatusOk) *status = EnsurePageController();
  if (*status == kStatusOk) *status = PrepareShow();
  if (*status != kStatusOk) return code;
  InterviewEngine* engine = engine_->GetEngine();
  *status = engine->GetProblem();
  const uint16_t mode = engine->GetMode();
  if (mode == 4 || mode == 5) {
    *status = GoToPage(uint16_t(entry + 1), uint16_t(sub + 1));
  } else {
    // The sum is cut to 16 bits on purpose of the range: sub 0xFFFF becomes 0 here, and
    // GoToNamedEntry takes 1 off again, which gives back 0xFFFF, the mark for the item itself.
    GoToNamedEntry(uint16_t(entry + 1), uint16_t(sub + 1));
  }
  return code;
}

// Turns 1-based numbers into the engine's 0-based ones. The table is synced only after a
// successful move, so it keeps showing the old row when the engine stays put.
StatusCode PagePaneController::GoToNamedEntry(uint16_t page, uint16_t entry) {
  if (!pages_) return 4;
  StatusCode status = pages_->GoToNamedEntry(uint16_t(page - 1), uint16_t(entry - 1));
  if (status == kStatusOk) SyncItemTable();
  return status;
}

// Without a page controller there is nothing to commit, and leaving succeeds.
StatusCode PagePaneController::LeaveScreen() { return pages_ ? pages_->Commit() : StatusCode(kStatusOk); }

int PagePaneController::PreTranslateMessage(MSG* msg) { return pages_ && pages_->PreTranslateMessage(msg) ? 1 : 0; }

int PagePaneController::OnCommand(int* handled, WPARAM wParam, LPARAM) {
  if (handled != nullptr) *handled = 0;
  if (!pages_) return 0;
  StatusCode status = kStatusOk;
  uint16_t finished = 0, moved = 0;
  // An id that is not the controller's returns 0 with handled still 0, which leaves the command to
  // others.
  if (!pages_->OnControlNotify(&status, LOWORD(wParam), HIWORD(wParam), &finished, &moved)) return 0;
  if (handled != nullptr) *handled = 1;
  // Commands that neither move nor finish the interview leave the table alone.
  if (status == kStatusOk && (finished || moved)) SyncItemTable();
  if (finished) {
    finished_ = 1;
    if (ItemPanelNotice* notice = ItemPanelNotice::Get()) notice->Notify(GetWorkspaceWindow(), kNoticeInterviewFinished, 1);
  }
  return 1;
}

// The table is optional: without an engine, tabs or a panel that has one, this succeeds and does
// nothing. The first tab that yields a table ends the search; the cast passes over tabs with other
// windows.
StatusCode PagePaneController::SyncItemTable() {
  InterviewEngine* engine = engine_ ? engine_->GetEngine() : nullptr;
  WorkspaceWindow* window = GetWorkspaceWindow();
  WorkspaceTabs* tabs = window != nullptr ? window->GetTabs() : nullptr;
  if (engine == nullptr || tabs == nullptr) return kStatusOk;
  DocumentItemTable* table = nullptr;
  for (uint16_t id = kFirstTabId; id <= kLastTabId && table == nullptr; ++id) {
    auto* list = dynamic_cast<ItemTablePanel*>(tabs->GetPageWindow(id));
    if (list != nullptr) table = list->GetItemTable();
  }
  if (table == nullptr) return kStatusOk;
  uint16_t item = 0, sub = 0;
  const int placed = engine->GetPosition(&item, &sub);
  CursorOutline outline(engine->GetCursor());
  // Without a position, null goes in place of the indexes, because item 0 and sub 0 would name a
  // real row.
  return SyncOutlineRows(*table, outline, placed ? &item : nullptr, placed ? &sub : nullptr);
}

BOOL PagePaneController::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (pages_ && pages_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return PaneController::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Only stores the request; the destructor applies it. All members are set before the command goes
// out, so the request is complete should handling it destroy this controller. A second request
// replaces the first.
StatusCode PagePaneController::RequestField(FormInstance* instance, uint16_t field, uint16_t sub) {
  requestInstance_ = instance;
  requestField_ = field;
  requestSub_ = sub;
  requestFlag_ = 1;
  if (IsCommandEnabled(21001)) SendCommand(21001);
  return kStatusOk;
}

// ---------------------------------------------------------------- PageSite

CWnd* PagePaneController::GetWorkspace() { return GetWorkspaceWindow(); }

StatusCode PagePaneController::GetRedirectPage(InterviewPosition** page, short* mode) {
  *page = engine_ && engine_->GetEngine() != nullptr ? engine_->GetEngine()->GetRedirectPage() : nullptr;
  *mode = 0;
  return kStatusOk;
}

// Only Yes counts as 1; whatever else ends the box is taken as No.
int PagePaneController::AskFollowUp() {
  const std::string text = Text(kStringFollowUp);
  MessageBoxDialog box(text.c_str(), MB_YESNO | MB_ICONQUESTION, kStringFollowUpCaption);
  return box.Run(GetWorkspaceWindow()) == IDYES ? 1 : 0;
}

int PagePaneController::IsCommandEnabled(UINT id) {
  AppBase* app = AppBase::Instance();
  return app != nullptr && app->IsCommandEnabled(id) ? 1 : 0;
}

void PagePaneController::SendCommand(UINT id) { GetShellHost().SendCommand(id, 0, 0); }

StatusCode PagePaneController::RunPendingWork() {
  auto* app = dynamic_cast<AppShell*>(AfxGetApp());
  PendingWorkSource* source = app != nullptr ? app->WorkSource() : nullptr;
  // No work source means no work to run, which is a success and not an error.
  if (source == nullptr) return kStatusOk;
  StatusCode status = kStatusOk;
  PendingWorkRunner(*source, *app).RunAll(&status, kWorkBusyThreshold, kTextWorkingOffForms, kWorkBusyMinimumMs);
  return status;
}

int PagePaneController::GetHistoryValue(uint16_t* value) {
  WorkspaceWindow* window = GetWorkspaceWindow();
  ScreenHistory* history = window != nullptr ? window->GetScreenHistory() : nullptr;
  const ScreenHistoryEntry* entry = history != nullptr ? history->GetCurrent() : nullptr;
  // An entry for another screen is refused and the value left untouched, so one screen's depth is
  // not taken for another's. The window needs no test here, since an entry is only found through
  // it.
  if (entry == nullptr || entry->screen != window->GetCurrentCode()) return 0;
  *value = entry->value;
  return 1;
}

void PagePaneController::SetHistoryValue(uint16_t value) {
  WorkspaceWindow* window = GetWorkspaceWindow();
  ScreenHistory* history = window != nullptr ? window->GetScreenHistory() : nullptr;
  if (history != nullptr) history->SetCurrentValue(value);
}

// The mark and the run of Back steps belong to the ScreenHistory class, not to one window's
// history, so different panes share them.
int PagePaneController::HistoryMarkSet() { return ScreenHistory::GetMark() != 0 ? 1 : 0; }
void PagePaneController::ResetBackRun() { ScreenHistory::ResetBackRun(); }
void PagePaneController::CountBackStep() { ScreenHistory::CountBackStep(); }
int PagePaneController::IsLongBackRun() { return ScreenHistory::IsLongBackRun() ? 1 : 0; }

void PagePaneController::ShowBackTip() {}

void PagePaneController::ShowEndMessage() {
  const std::string text = Text(kStringEndMessage);
  MessageBoxDialog box(text.c_str(), MB_OK, kStringEndCaption);
  box.Run(GetWorkspaceWindow());
}

// Sets entryTop_, which GetEntryArea reads, so it has to run first for each page. A failure with
// the text control returns before entryTop_ is renewed.
StatusCode PagePaneController::ShowPageContent(const PageDescription& page) {
  WorkspaceWindow* window = GetWorkspaceWindow();
  if (window == nullptr || window->m_hWnd == nullptr) return kStatusOk;
  window->SetScrollText(page.band.Text() != nullptr ? page.band.Text() : "");
  // What the previous screen drew goes.
  ::InvalidateRect(window->m_hWnd, nullptr, TRUE);
  CRect client;
  window->GetClientRect(&client);
  // Keeps 7 pixels free at the right: in a client area 600 wide the page ends at 593 at most. This
  // narrows the member itself, and GetEntryArea sees it until the next SetPageRect.
  if (pageRect_.right > client.right - 7) pageRect_.right = client.right - 7;
  // A frame the pane lays out takes the page's top.
  RECT pageArea = pageRect_;
  pageArea.top += LayOutFrame(pageRect_);
  // A frame taller than the page leaves an empty area instead of one turned upside down.
  if (pageArea.top > pageArea.bottom) pageArea.top = pageArea.bottom;
  // A page without a text shows its entries at the top.
  if (page.text == nullptr || page.text->Empty()) {
    text_.reset();
    entryTop_ = pageArea.top;
    return kStatusOk;
  }
  text_.reset();
  StatusCode status = kStatusOk;
  auto text = std::make_unique<PageTextControl>(&status, GetDocument());
  if (status != kStatusOk) return status;
  RECT top = pageArea;
  // The control is made with no height, because the height it needs is known only once it holds
  // the text; FitInto settles it below.
  top.bottom = top.top;
  if (!text->Create(window, top)) return 25004;
  text_ = std::move(text);
  status = text_->SetFormattedText(page.text);
  if (status != kStatusOk) return status;
  // The text takes the lines it needs; the entries go below it.
  RECT room = pageArea;
  text_->FitInto(&room);
  // FitInto moves the top of the room past the text, so what remains of it starts where the
  // entries may go.
  entryTop_ = room.top;
  return kStatusOk;
}

void PagePaneController::GetEntryArea(RECT* out) {
  *out = pageRect_;
  // Insets both sides by 7: a page from 0 to 593 gives entries from 7 to 586.
  out->left += 7;
  out->right -= 7;
  out->top = entryTop_;
  WorkspaceWindow* window = GetWorkspaceWindow();
  // Down to the pane's bottom, above Continue and Back.
  HWND next = window != nullptr ? ::GetDlgItem(window->m_hWnd, kControlContinue) : nullptr;
  if (next != nullptr) {
    RECT button;
    ::GetWindowRect(next, &button);
    ::MapWindowPoints(nullptr, window->m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    // The button's screen rectangle has been mapped to the workspace's client coordinates, so it
    // compares directly with the area. If the button sits too high to leave room below the text,
    // the page's own bottom stays.
    if (button.top - kFootGap > out->top) out->bottom = button.top - kFootGap;
  }
}

void PagePaneController::ClearPageContent() {}

// The section, key and default are read from the program's string resources, and an empty section
// or key means off. A value of 1 turns the panel on; 0, 2 or a word leaves it off, since atoi
// gives 0 for text without leading digits.
int PagePaneController::ReadEntryPanelSwitch() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return 0;
  // The program's own texts name the setting.
  HMODULE program = ::GetModuleHandleA(nullptr);
  char section[64] = "", key[64] = "", fallback[16] = "";
  ::LoadStringA(program, kStringEntryPanelSection, section, sizeof section);
  ::LoadStringA(program, kStringEntryPanelKey, key, sizeof key);
  ::LoadStringA(program, kStringEntryPanelDefault, fallback, sizeof fallback);
  if (section[0] == '\0' || key[0] == '\0') return 0;
  const CString value = app->GetProfileString(section, key, fallback);
  return std::atoi(static_cast<const char*>(value)) == 1 ? 1 : 0;
}
