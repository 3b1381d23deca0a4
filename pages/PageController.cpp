/*
 * Drives the pages of an interview: it asks the engine for the next step, builds the windows of
 * the page it lands on and takes them down before the next one. Continue stores the entries, lets
 * RunPageChecks step the engine until it settles, clears the old page with CommitPage and draws
 * the new one with ShowPage. Back either steps within the engine's sequence or leaves it to the
 * site, as ComputeBackState decided when the page was shown. The step depth is shared by these
 * paths and mirrored in the site's history value, so each path that moves or resets the engine has
 * to keep it in step.
 */
#include "pages/PageController.h"

#include <algorithm>

#include "document/FieldBinding.h"
#include "document/FormInstance.h"
#include "framework/Afx.h"
#include "pages/EntryPanel.h"
#include "pages/EntryWindows.h"
#include "pages/InputEntryList.h"
#include "pages/PagePicture.h"
#include "pages/PageWindow.h"
#include "pages/ReferenceWindow.h"
#include "render/ResourceString.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// The framework counts these calls: each 1 needs a matching -1, or the hourglass stays on.
void WaitCursor(int code) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
}

enum : uint16_t { kTabFirstWord = 280, kTabCaption = 281 };

// Null when the workspace is of another class or has no window yet; callers take that as a
// workspace without tabs.
WorkspaceTabs* TabsOf(CWnd* workspace) {
  auto* window = dynamic_cast<WorkspaceWindow*>(workspace);
  return window != nullptr && window->m_hWnd != nullptr ? window->GetTabs() : nullptr;
}

// The high bit of the key state is the pressed bit; the low bit is the toggle state and is masked
// out.
bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

bool IsClass(HWND window, const char* name) {
  char cls[32] = "";
  ::GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}

}  // namespace

PageController::PageController(StatusCode* status, PageSite* site, PageEngine* engine, uint16_t pageKind,
                               int32_t tabChoice)
    : site_(site), engine_(engine), pageKind_(pageKind), tabChoice_(tabChoice) {
  // A status that has already failed leaves the controller without engine setup, buttons or depth.
  if (*status != kStatusOk) return;
  // Page kinds 2 and 4 have a fixed mode, which ShowPage sets again for each page; for other kinds
  // the engine chooses it.
  if (pageKind == 2) mode_ = 1;
  if (pageKind == 4) mode_ = 2;
  if (engine_ == nullptr) {
    *status = 4;
    return;
  }
  if (engine_->GetMode() != pageKind) {
    *status = engine_->SetMode(pageKind);
    if (*status != kStatusOk) return;
  }
  CWnd* workspace = site_->GetWorkspace();
  if (workspace != nullptr && workspace->m_hWnd != nullptr) {
    continue_ = ::GetDlgItem(workspace->m_hWnd, kControlContinue);
    back_ = ::GetDlgItem(workspace->m_hWnd, kControlBack);
  }
  // Both buttons must exist already, since ShowPage enables and captions them without testing the
  // handles.
  if (continue_ == nullptr || back_ == nullptr) {
    *status = 4;
    return;
  }
  uint16_t value = 0;
  // A stored history value carries the step count over, so Back can go on from the depth reached
  // earlier.
  if (site_->GetHistoryValue(&value)) depth_ = value;
  entryPanelSwitch_ = site_->ReadEntryPanelSwitch();
}

// Entries become children of the panel as soon as it has a window. Anything that looks for an
// entry's parent must ask here and not remember the answer, because it changes when the panel is
// made.
CWnd* PageController::GetEntryParent() const {
  return panel_ && panel_->m_hWnd != nullptr ? panel_.get() : site_->GetEntryParent();
}

// The order matters: the page content and the entries go before the panel, which may be the parent
// of their windows.
PageController::~PageController() {
  if (engine_ != nullptr) engine_->Close();
  CommitPage();
  entries_.reset();
  panel_.reset();
  // The page tab goes with the controller.
  if (pageWindow_ != nullptr) {
    pageWindow_->SetController(nullptr);
    WorkspaceTabs* tabs = TabsOf(site_->GetWorkspace());
    // The tab is removed only if it still holds this window; otherwise the window is destroyed
    // directly, so that another page's tab is not taken away.
    if (tabs != nullptr && pageTab_ != 0xFFFF && tabs->FindPage(pageWindow_) == pageTab_) {
      tabs->RemovePage(pageTab_);
    } else if (pageWindow_ != nullptr && pageWindow_->m_hWnd != nullptr) {
      pageWindow_->DestroyWindow();
    }
    if (pageWindow_ != nullptr) delete pageWindow_;
  }
}

// Makes the page tab once. A workspace without tabs is no error: pageWindow_ stays null and the
// callers skip the tab.
StatusCode PageController::EnsurePageWindow() {
  if (pageWindow_ != nullptr) return kStatusOk;
  auto* workspace = dynamic_cast<WorkspaceWindow*>(site_->GetWorkspace());
  WorkspaceTabs* tabs = TabsOf(workspace);
  if (tabs == nullptr) return kStatusOk;
  RECT rect;
  site_->GetTabRect(&rect);
  StatusCode status = kStatusOk;
  PageWindow* window = new PageWindow(&status, workspace, rect, &pageWindow_);
  if (window == nullptr) return 3;
  if (status != kStatusOk) {
    if (window->m_hWnd != nullptr) {
      window->DestroyWindow();
    } else {
      delete window;
    }
    pageWindow_ = nullptr;
    return status;
  }
  auto* info = new (std::nothrow) TabPageInfo;
  if (info == nullptr) return 3;
  info->window = window;
  info->flag = 1;
  info->firstId = kTabFirstWord;
  info->captionId = kTabCaption;
  pageTab_ = tabs->AddPage(&status, info);
  // When the tabs give no id, the page info has not been taken over and is deleted here.
  if (pageTab_ == 0xFFFF) delete info;
  if (pageWindow_ != nullptr) pageWindow_->SetController(this);
  return status;
}

// The page window gets the command first. After it comes the edit window with the focus, provided
// it is a direct child of the entry parent, so an edit elsewhere in the program does not receive
// it.
BOOL PageController::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (pageWindow_ != nullptr && pageWindow_->m_hWnd != nullptr &&
      pageWindow_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    return TRUE;
  }
  HWND focus = ::GetFocus();
  CWnd* parent = GetEntryParent();
  if (focus == nullptr || parent == nullptr || parent->m_hWnd == nullptr || ::GetParent(focus) != parent->m_hWnd) {
    return FALSE;
  }
  auto* edit = dynamic_cast<EntryEditWindow*>(CWnd::FromHandlePermanent(focus));
  return edit != nullptr && edit->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// A null instance refreshes the entries whatever form changed. A given instance must belong to the
// engine's document and be the one bound now, which spares the edits a refresh for unrelated
// forms.
void PageController::OnInstanceChanged(uint32_t, FormInstance* instance) {
  if (pageWindow_ == nullptr || !binding_ || !entries_) return;
  if (instance != nullptr) {
    if (instance->GetDocument() != engine_->GetDocument()) return;
    StatusCode status = kStatusOk;
    if (binding_->GetFormInstance(&status) != instance) return;
  }
  entries_->SyncEditWindows();
}

StatusCode PageController::EnsureEntryPanel(const RECT& area) {
  CWnd* workspace = site_->GetWorkspace();
  if (workspace == nullptr || workspace->m_hWnd == nullptr) return 4;
  if (panel_ && panel_->m_hWnd != nullptr) {
    panel_->MoveWindow(&area, TRUE);
    return kStatusOk;
  }
  // The panel is kept in a local until its window exists, so a failed creation leaves panel_ null
  // and entries still go to the site's parent.
  auto panel = std::make_unique<EntryPanel>(dynamic_cast<PaneController*>(site_), this);
  if (!panel->CreatePanel(workspace, area, 0xFFFF)) return 4;
  panel_ = std::move(panel);
  return kStatusOk;
}

// Choice 0 keeps the current tab, except on the first show, when the tab chosen at construction
// stands in. Choice 1 selects the page tab if there is one; other values select the first tab.
StatusCode PageController::SelectTab(int32_t choice) {
  if (firstShow_ && choice == 0) choice = tabChoice_;
  if (choice == 0) return kStatusOk;
  WorkspaceTabs* tabs = TabsOf(site_->GetWorkspace());
  if (tabs == nullptr) return kStatusOk;
  if (choice == 1) return pageTab_ != 0xFFFF ? tabs->SelectPage(pageTab_, 1) : StatusCode(kStatusOk);
  return tabs->SelectPage(kFirstTabId, 1);
}

// Shows the engine's current page, or returns the state when it is not one that can be shown. An
// engine problem gives 4, with the problem itself in status.
StatusCode PageController::ShowCurrent(StatusCode* status) {
  const StatusCode problem = engine_->GetProblem();
  if (problem != kStatusOk) {
    *status = problem;
    return 4;
  }
  uint16_t state = engine_->GetState();
  // State 5 is stepped back once and the state read again; if that brings 0, the page is shown as
  // usual.
  if (state == 5) {
    if (engine_->CanStepBack()) {
      *status = engine_->StepBack();
      state = engine_->GetState();
    } else {
      *status = 4;
    }
  }
  if (state != 0) return state;
  if (*status != kStatusOk) return 0;
  // The first page counts as a step, so depth goes from 0 to 1; coming back to a page with a depth
  // counts nothing.
  if (depth_ == 0) RecordStep(0);
  *status = ShowPage();
  return 0;
}

StatusCode PageController::GoTo(InterviewPosition* page, uint16_t field, uint16_t sub) {
  StatusCode status = engine_->GoToPage(page, pageKind_ == 1 || pageKind_ == 3 ? 1 : 2);
  if (status != kStatusOk) return status;
  // 0xFFFF as the field means the page alone, without moving to a position on it.
  if (field != 0xFFFF) {
    status = engine_->SetPosition(field, sub);
    if (status != kStatusOk) return status;
  }
  return SettleAndShow();
}

StatusCode PageController::GoToNamedEntry(uint16_t index, uint16_t subIndex) {
  StatusCode status = CommitPage();
  if (status != kStatusOk) return status;
  status = engine_->GoToNamedEntry(index, subIndex);
  if (status != kStatusOk) return status;
  if (index != 0xFFFF) {
    // A missing sub-index becomes 0, the first position of the named entry.
    status = engine_->SetPosition(index, subIndex != 0xFFFF ? subIndex : 0);
    if (status != kStatusOk) return status;
  }
  return SettleAndShow();
}

// Lets the engine move on from where it was put, so the page shown may be a later one than was
// asked for. If the interview ends on the way, the end message and a posted notice take the place
// of a page.
StatusCode PageController::SettleAndShow() {
  StatusCode status = kStatusOk;
  uint16_t finished = 0, moved = 0;
  status = RunPageChecks(&finished, &moved);
  if (status != kStatusOk) return status;
  if (finished) {
    site_->ShowEndMessage();
    PostPagesDone();
    return kStatusOk;
  }
  return ShowPage();
}

// The old page is taken down before the engine is reset, and the depth is cleared together with
// its stored copy. Otherwise Back would count steps from the run before.
StatusCode PageController::Restart(InterviewPosition* page) {
  if (page == nullptr) return 4;
  StatusCode status = CommitPage();
  if (status != kStatusOk) return status;
  engine_->Reset();
  depth_ = 0;
  uint16_t value = 0;
  if (site_->GetHistoryValue(&value)) site_->SetHistoryValue(0);
  return GoTo(page, 0xFFFF, 0xFFFF);
}

StatusCode PageController::Commit() {
  StatusCode status = CommitPage();
  // The next ShowPage then counts as a first show, which brings back the default tab choice and
  // OnFirstShow.
  if (status == kStatusOk) firstShow_ = 1;
  return status;
}

// Posted and not sent, so the current call finishes before the workspace gets the notice;
// OnControlNotify answers this id by setting finished.
void PageController::PostPagesDone() {
  CWnd* workspace = site_->GetWorkspace();
  if (workspace != nullptr && workspace->m_hWnd != nullptr) {
    ::PostMessageA(workspace->m_hWnd, WM_COMMAND, kControlPagesDone, 0);
  }
}

int PageController::OnControlNotify(StatusCode* result, int id, int code, uint16_t* finished, uint16_t* moved) {
  switch (id) {
    case kControlContinue:
    case kControlBack: {
      if (!site_->IsActive()) return 1;
      OnBeforeStep();
      CWnd* workspace = site_->GetWorkspace();
      // Repaints now, because the step that follows may take a while and would leave the button
      // half drawn.
      if (workspace != nullptr && workspace->m_hWnd != nullptr) ::UpdateWindow(workspace->m_hWnd);
      *result = id == kControlContinue ? OnContinue(finished, moved) : OnBack(moved);
      return 1;
    }
    case kControlEnter: {
      // Enter in an entry arrives here after being turned into a Tab. If the Tab has put the focus
      // on the Continue button, the page is continued as though it had been clicked.
      if (site_->IsActive() && continue_ != nullptr && ::GetFocus() == continue_) {
        CWnd* parent = GetEntryParent();
        if (parent != nullptr && parent->m_hWnd != nullptr) {
          ::PostMessageA(parent->m_hWnd, WM_COMMAND, kControlContinue, 0);
        }
        site_->OnContinueKey();
      }
      return 1;
    }
    case kControlPagesDone:
      if (finished != nullptr) *finished = 1;
      return 1;
    default:
      // Rebuilds the WM_COMMAND word with the id low and the code high: id 5001 (0x1389) with code
      // 0x0300 gives 0x03001389. Without entries the answer is 0, not handled.
      return entries_ ? entries_->OnControlNotify(result, WPARAM(id) | (WPARAM(code) << 16), 0, finished, moved) : 0;
  }
}

void PageController::AskFollowUp() {
  if (site_->AskFollowUp() && site_->IsCommandEnabled(kCommandFollowUp)) site_->SendCommand(kCommandFollowUp);
}

// Steps the engine until it gives code 0, doing the side work it asks for between steps. Finished
// must point to a value, as it is read after each step; it stays set when the interview ended and
// the site named no page to go on with.
StatusCode PageController::RunPageChecks(uint16_t* finished, uint16_t* moved) {
  WaitCursor(1);
  bool waiting = true;
  bool pending = false;
  uint16_t code = 3;
  StatusCode status = kStatusOk;
  auto endWait = [&]() {
    if (waiting) WaitCursor(-1);
  };
  do {
    status = engine_->Step(&chosen_, &code, finished, moved);
    if (status != kStatusOk) {
      endWait();
      return status;
    }
    // The follow-up asked for by code 1 waits for a step that gives 0 or 5. With codes 1, 3, 0 it
    // is asked in the third pass, before the loop ends. The hourglass is off meanwhile, since the
    // user has to answer.
    if (pending && (code == 0 || code == 5)) {
      endWait();
      AskFollowUp();
      pending = false;
      if (waiting) WaitCursor(1);
    }
    if (code == 1) pending = true;
    if (code == 2) {
      status = site_->RunPendingWork();
      if (status != kStatusOk) {
        endWait();
        return status;
      }
    }
    if (*finished) {
      endWait();
      // The hourglass has been taken down, and clearing the flag stops later endWait calls from
      // taking it down twice.
      waiting = false;
      InterviewPosition* page = nullptr;
      short mode = 0;
      status = site_->GetRedirectPage(&page, &mode);
      if (status != kStatusOk) return status;
      if (page == nullptr) return kStatusOk;
      // A redirect starts a new sequence: engine, depth and history value begin again, finished is
      // withdrawn and the loop goes on stepping from the new page.
      engine_->Reset();
      status = engine_->GoToPage(page, mode != 0 ? 1 : 2);
      depth_ = 0;
      uint16_t value = 0;
      if (site_->GetHistoryValue(&value)) site_->SetHistoryValue(0);
      if (status != kStatusOk) return status;
      *finished = 0;
      code = 3;
    }
  } while (code != 0);
  // However many engine steps the loop took, the user moved one page, so one step is counted.
  RecordStep(0);
  endWait();
  return status;
}

int PageController::CommitEntries(StatusCode* status) {
  *status = kStatusOk;
  // While CommitPage takes the windows down, a notification from one of them could ask for a
  // commit again; it gets 1 and stores nothing.
  if (!entries_ || committing_) return 1;
  return entries_->CommitAll(status);
}

StatusCode PageController::OnContinue(uint16_t* finished, uint16_t* moved) {
  StatusCode stored = kStatusOk;
  // A refused value keeps the page as it is. The status is OK because the entry reports the
  // refusal itself.
  if (!CommitEntries(&stored)) return kStatusOk;
  if (stored != kStatusOk) return stored;
  if (site_->HistoryMarkSet()) site_->ResetBackRun();
  uint16_t a = 0, b = 0;
  const bool tracked = pageKind_ == 1 && engine_->GetPosition(&a, &b) != 0;
  StatusCode status = RunPageChecks(finished, moved);
  if (status != kStatusOk) return status;
  // For page kind 1 the position before and after is compared, so a move the engine did not report
  // is still passed on.
  if (tracked && *moved == 0) {
    uint16_t a2 = 0, b2 = 0;
    engine_->GetPosition(&a2, &b2);
    *moved = a2 != a || b2 != b ? 1 : 0;
  }
  // The old page stays up until the checks have succeeded; a failed check returns above with its
  // windows still there.
  status = CommitPage();
  if (status != kStatusOk) return status;
  if (*finished) return kStatusOk;
  return ShowPage();
}

StatusCode PageController::OnBack(uint16_t* moved) {
  StatusCode stored = kStatusOk;
  if (!CommitEntries(&stored)) return kStatusOk;
  if (stored != kStatusOk) return stored;
  // Back out of the sequence belongs to the site. If the engine could step back but the depth was
  // used up, the engine is moved first.
  if (!backInSequence_) {
    if (engineBack_) engine_->StepBack();
    return site_->GoBack();
  }
  if (site_->HistoryMarkSet()) site_->CountBackStep();
  uint16_t a = 0, b = 0;
  const bool tracked = pageKind_ == 1 && engine_->GetPosition(&a, &b) != 0;
  StatusCode status = CommitPage();
  if (status != kStatusOk) return status;
  WaitCursor(1);
  status = engine_->StepBack();
  if (tracked) {
    uint16_t a2 = 0, b2 = 0;
    engine_->GetPosition(&a2, &b2);
    if (a2 != a || b2 != b) *moved = 1;
  }
  if (status != kStatusOk) {
    WaitCursor(-1);
    return status;
  }
  // Counted before the page is shown, because ShowPage works out the Back button from the new
  // depth.
  RecordStep(1);
  status = ShowPage();
  WaitCursor(-1);
  if (site_->HistoryMarkSet() && site_->IsLongBackRun()) site_->ShowBackTip();
  return status;
}

// Steps the engine marks as uncounted leave the depth alone. Going back lowers it and stops at 0,
// so 3 becomes 2 and both 1 and 0 become 0. The stored copy is updated only when the site has a
// history value.
void PageController::RecordStep(int back) {
  if (engine_->IsStepUncounted()) return;
  if (back) {
    depth_ = depth_ > 1 ? uint16_t(depth_ - 1) : 0;
  } else {
    ++depth_;
  }
  uint16_t value = 0;
  if (site_->GetHistoryValue(&value)) site_->SetHistoryValue(depth_);
}

// Returns whether Back is enabled and notes for OnBack which way it goes. With engineBack set and
// depth 3 the engine steps back; at depth 1 the site decides. Without engineBack, a depth above 1
// or an uncounted step disables Back, whatever the site says.
int PageController::ComputeBackState(uint16_t engineBack) {
  engineBack_ = engineBack;
  backInSequence_ = engineBack;
  if (engineBack) {
    backInSequence_ = depth_ > 1 ? 1 : 0;
    if (backInSequence_) return 1;
  }
  int result = site_->CanGoBack();
  if (!engineBack && (engine_->IsStepUncounted() || depth_ > 1)) result = 0;
  backInSequence_ = 0;
  return result;
}

// A missing or empty text leaves the present caption standing.
void PageController::SetCaption(HWND control, uint16_t id) {
  ResourceString text(id);
  if (control != nullptr && text.Text() != nullptr && text.Text()[0] != '\0') ::SetWindowTextA(control, text.Text());
}

// Builds the page from top to bottom. Each stage runs only if the one before succeeded, so a
// failure can leave a partly built page for the caller to report. The old page must have gone
// through CommitPage first.
StatusCode PageController::ShowPage() {
  PageDescription page;
  int32_t mode = mode_;
  // The binding is made at the first page that has a document and reused afterwards; if that
  // fails, the page is described without one and the next page tries again.
  if (!binding_ && engine_->GetDocument() != nullptr) {
    StatusCode made = kStatusOk;
    binding_ = std::make_unique<FieldBinding>(&made, engine_->GetDocument());
    if (made != kStatusOk) binding_.reset();
  }
  StatusCode status = engine_->DescribePage(&page, binding_.get(), &chosen_, &mode);
  if (status != kStatusOk) return status;
  mode_ = pageKind_ == 2 ? 1 : pageKind_ == 4 ? 2 : mode;
  band_ = page.band;
  const int canBack = ComputeBackState(page.canBack);
  ::EnableWindow(continue_, page.canContinue ? TRUE : FALSE);
  SetCaption(continue_, page.canContinue ? kStringContinueOn : kStringContinueOff);
  ::EnableWindow(back_, canBack ? TRUE : FALSE);
  SetCaption(back_, canBack ? kStringBackOn : kStringBackOff);
  status = site_->ShowPageContent(page);
  if (status == kStatusOk) status = EnsurePageWindow();
  RECT area = {0, 0, 0, 0};
  if (status == kStatusOk) {
    if (!entries_) entries_ = std::make_unique<InputEntryList>(this);
    site_->GetEntryArea(&area);
    // The reference card and then the picture each cut their space from the area, so the picture
    // stands below the card and the entries get what is left.
    CreateReferenceWindow(page.reference, &area);
    status = UpdatePicture(page, &area);
  }
  if (status == kStatusOk) {
    // The panel must exist before Build, because the entries take their parent from GetEntryParent
    // when their windows are made.
    if (entryPanelSwitch_) status = EnsureEntryPanel(area);
    if (status == kStatusOk) status = entries_->Build(page.entryCount);
    if (status == kStatusOk) status = entries_->Layout(area);
    if (status == kStatusOk) status = entries_->LayoutAligned(area);
    if (status == kStatusOk && !panel_) status = entries_->FitTrailingButtons(area, area.bottom);
    if (status == kStatusOk && panel_) {
      // The height needed is measured from the area's top: a bottom of 500 with the top at 120
      // needs 380. A page without entries could give a negative number, which becomes 0.
      panel_->FitHeight(area.bottom - area.top, std::max<int>(0, entries_->GetBottom() - area.top));
    }
    if (status == kStatusOk) site_->FitEntries(panel_ ? 0 : entries_->GetBottom());
    // Values are filled in while the entries are still to be shown, so they appear with their
    // contents.
    if (status == kStatusOk) status = entries_->RefreshAll();
    if (status == kStatusOk) {
      entries_->ShowAll();
      HWND focus = entries_->FindFocusWindow();
      // A page with nothing to fill in puts the focus on Continue, so the keyboard can go on,
      // unless that button is disabled.
      if (focus == nullptr && ::IsWindowEnabled(continue_)) focus = continue_;
      if (focus != nullptr) ::SetFocus(focus);
    }
  }
  if (status == kStatusOk && pageWindow_ != nullptr) {
    // A page that writes no form leaves the tab on the form shown last.
    if (binding_ && binding_->IsBound()) status = pageWindow_->BindFields(binding_.get());
    if (status == kStatusOk) {
      pageWindow_->ShowContent(SW_SHOWNOACTIVATE);
      if (firstShow_) pageWindow_->OnFirstShow();
    }
  }
  if (status == kStatusOk) status = SelectTab(page.tabChoice);
  // The choice is dropped even after a failure, so it cannot steer the steps from another page.
  // The first-show mark below is cleared only on success, so a failed first page is tried as a
  // first one again.
  chosen_.AssignText("");
  if (status == kStatusOk) firstShow_ = 0;
  return status;
}

// Only asks whether the reference list has a page for the field and opens nothing; 0 also when
// there is no source or document.
int PageController::ShowCatalogItem(FormInstance* instance, const NameKey& field) {
  ReferenceItemSource* source = ReferenceItemSource::Get();
  auto* window = dynamic_cast<WorkspaceWindow*>(site_->GetWorkspace());
  DocumentObject* document = window != nullptr ? window->GetDocumentObject() : nullptr;
  return source != nullptr && document != nullptr ? source->HasFieldPage(document, instance, field) : 0;
}

// Opens the field's page. With no source or document nothing opens and the status is still OK.
StatusCode PageController::QueryCatalogItem(FormInstance* instance, const NameKey& field) {
  ReferenceItemSource* source = ReferenceItemSource::Get();
  auto* window = dynamic_cast<WorkspaceWindow*>(site_->GetWorkspace());
  DocumentObject* document = window != nullptr ? window->GetDocumentObject() : nullptr;
  return source != nullptr && document != nullptr ? source->ShowFieldPage(document, instance, field) : StatusCode(kStatusOk);
}

void PageController::CreateReferenceWindow(const PageReference* reference, RECT* area) {
  if (reference == nullptr || reference->itemType.Length() == 0) return;
  CWnd* workspace = site_->GetWorkspace();
  auto* window = dynamic_cast<WorkspaceWindow*>(workspace);
  DocumentObject* document = window != nullptr ? window->GetDocumentObject() : nullptr;
  auto card = std::make_unique<ReferenceWindow>(reference->itemType.Text(), reference->key.Text(),
                                                reference->title.Text(), window, document);
  // Only an item type the return's reference list offers makes a card.
  if (card->GetTypeId() == 0) return;
  // From here on the card is still held locally, so a failed creation lets it go and leaves the
  // area unchanged.
  CWnd* parent = site_->GetEntryParent();
  POINT offset = {0, 0};
  if (window != nullptr) window->GetPaneOffset(&offset);
  if (!card->CreateCard(parent, {area->left, area->top + offset.y})) return;
  RECT r;
  ::GetWindowRect(card->m_hWnd, &r);
  ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  // The card's rectangle is now in the parent's coordinates; a bottom of 160 starts the rest of
  // the page at 164.
  area->top = r.bottom + 4;
  reference_ = std::move(card);
}

// Gives 0 for no picture. A clip or a no-picture mark wins over everything, then the page's own
// code; the picture by mode is left for page kinds 1 and 3.
uint16_t PageController::WantedPicture(const PageDescription& page) const {
  if (page.clip.Length() != 0 || page.noPicture.Length() != 0) return 0;
  if (page.pictureCode != 0) return PagePicture::BitmapForCode(page.pictureCode);
  if (pageKind_ != 1 && pageKind_ != 3) return 0;
  return mode_ == 1 ? kPagePictureQuestions : mode_ == 2 ? kPagePictureForms : 0;
}

void PageController::RemovePicture() {
  picture_.reset();
  pictureId_ = 0;
}

StatusCode PageController::UpdatePicture(const PageDescription& page, RECT* area) {
  const uint16_t wanted = WantedPicture(page);
  auto* workspace = dynamic_cast<WorkspaceWindow*>(site_->GetWorkspace());
  HMODULE library = workspace != nullptr && workspace->m_hWnd != nullptr ? workspace->GetResourceDll() : nullptr;
  // The old picture goes even when the new page wants none or there is no resource library, which
  // is not an error.
  RemovePicture();
  if (wanted == 0 || library == nullptr) return kStatusOk;
  auto picture = std::unique_ptr<PagePicture>(
      new (std::nothrow) PagePicture(BitmapKey(wanted, library, kPagePictureStyles, library)));
  if (picture == nullptr) return 3;
  SIZE size;
  if (!picture->ReadSize(&size)) return 3;
  if (!picture->CreatePicture(workspace, {area->left, area->top})) return 4;
  // Moves the left edge past the picture and a gap of 13: left 10 with a width of 120 becomes 143.
  // This happens only once the picture window exists.
  area->left += size.cx + 13;
  picture_ = std::move(picture);
  pictureId_ = wanted;
  return kStatusOk;
}

StatusCode PageController::CommitPage() {
  // Set while the windows are destroyed, since that can send focus notifications back here;
  // CommitEntries then returns at once instead of reading entries that are going away.
  committing_ = 1;
  reference_.reset();
  RemovePicture();
  site_->ClearPageContent();
  if (entries_) entries_->Clear();
  committing_ = 0;
  return kStatusOk;
}

// Makes Enter act like Tab in the entry controls. Enter with Shift, Ctrl or Alt is left as it is.
BOOL PageController::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return FALSE;
  if (KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL) || KeyDown(VK_MENU)) return FALSE;
  HWND focus = ::GetFocus();
  if (focus == nullptr) return FALSE;
  const LONG style = ::GetWindowLongA(focus, GWL_STYLE);
  const bool button = IsClass(focus, "Button");
  // Of the buttons, a plain push button (type 0) keeps its Enter, while an automatic check box (3)
  // or radio button (9) has bits in the mask and moves on.
  const bool qualifies = IsClass(focus, "Edit") || IsClass(focus, "ComboBox") || IsClass(focus, "ListBox") ||
                         (button && (style & 0xB) != 0);
  if (!qualifies) return FALSE;
  msg->wParam = VK_TAB;
  CWnd* parent = GetEntryParent();
  if (parent != nullptr && parent->m_hWnd != nullptr) {
    ::PostMessageA(parent->m_hWnd, WM_COMMAND, kControlEnter, LPARAM(focus));
  }
  // FALSE lets the message go on through normal handling, now as a Tab.
  return FALSE;
}
