/*
 * Hosts one screen of a document at a time inside a templated panel and keeps its controls, tabs
 * and painting in step with it. A request enters through GoToScreen or the posted kMsgGoToScreen;
 * Show resolves the code, has EnsurePaneController supply a controller of the right kind, lets
 * that controller show the screen, and records the outcome in the history and navigation state.
 * Layout then places the buttons and tabs and repaints as little as it can, using state Show saved
 * before the change. Redraw locks nest, so each LockRedraw(0) needs a matching LockRedraw(1).
 * Commands and timers are offered to the controller first.
 */
#include "workspace/WorkspaceWindow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "app/AppBase.h"
#include "document/DocumentFile.h"
#include "document/FormDocument.h"
#include "document/ItemTable.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "foundation/ResourceScope.h"
#include "framework/Afx.h"
#include "framework/App.h"
#include "framework/Gdi.h"
#include "framework/ResourceIds.h"
#include "kit/PanelFrame.h"
#include "ui/TipWindow.h"
#include "workspace/WorkspacePanels.h"
#include "kit/ShellHost.h"
#include "kit/classnames.h"
#include "workspace/ItemActions.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceFonts.h"
#include "workspace/WorkspaceTabs.h"

IMPLEMENT_DYNAMIC(WorkspaceWindow, TemplatePanel)

BEGIN_MESSAGE_MAP(WorkspaceWindow, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DRAWITEM()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(kMsgGoToScreen, OnGoToScreen)
  ON_WM_TIMER()
  ON_COMMAND(kCmdHistoryBack, OnBack)
  ON_UPDATE_COMMAND_UI(kCmdHistoryBack, OnUpdateBack)
  ON_COMMAND(kBackControl, OnBack)
  ON_UPDATE_COMMAND_UI(kBackControl, OnUpdateBack)
  ON_UPDATE_COMMAND_UI(kContinueControl, OnUpdateContinue)
END_MESSAGE_MAP()

namespace {

// The framework counts these calls: 1 begins the wait cursor and -1 ends it. Each path through
// Show that passes 1 must also pass -1, or the hourglass stays on.
void WaitCursor(int code) {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(code);
}

}  // namespace

WorkspaceWindow::WorkspaceWindow(DocumentObject* document, NavigationContext* context, WorkspaceFactory* factory,
                                 WorkspaceWindow** out)
    : TemplatePanel(document, kTitle, kTemplate, nullptr, 1, 0),
      factory_(factory),
      document_(document),
      context_(context),
      out_(out) {
  StatusCode status = 0;
  // Without a context or a file history_ stays null, so each later use of it has to be tested.
  if (context_ && context_->GetFile()) history_ = ScreenHistory::GetOrCreate(status, context_->GetFile());
  if (out_) *out_ = this;
}

WorkspaceWindow::~WorkspaceWindow() {
  // OnDestroy has already cleared out_ when the window was really destroyed; this covers an object
  // deleted without that message.
  if (out_) *out_ = nullptr;
  current_ = kScreenHome;
  delete controller_;
  controller_ = nullptr;
  DestroyPicturePanel();
  delete tabs_;
  tabs_ = nullptr;
  delete style_;
  // Deletes just the handles made by CreateFontIndirect. The body font in screenFonts_ belongs to
  // fonts_ and goes with it below, so looping over screenFonts_ here would delete a borrowed
  // handle.
  for (HFONT& font : ownFonts_) {
    if (font) ::DeleteObject(font);
    font = nullptr;
  }
  delete fonts_;
  fonts_ = nullptr;
}

NavigationState* WorkspaceWindow::GetNavigationState() {
  StatusCode status = 0;
  return context_ ? NavigationState::GetOrCreate(status, context_) : nullptr;
}

HMODULE WorkspaceWindow::GetResourceDll() const {
  AppBase* app = AppBase::Instance();
  // Falls back to the framework's current resource module while no application object exists.
  return app ? app->GetResourceHandle() : AfxGetResourceHandle();
}

FormDocument* WorkspaceWindow::GetFormDocument() { return GetShellHost().GetActiveReturn(document_); }

uint16_t WorkspaceWindow::FindOrAddName(StatusCode& status, const char* name) {
  DocumentFile* file = context_ ? context_->GetFile() : nullptr;
  NameIndexComponent* names = NameIndexComponent::GetOrCreate(status, file);
  // 0xFFFF is the value GoToScreenByMessage takes as "no name", so a file without a name index
  // leads to the active return.
  if (names == nullptr) return 0xFFFF;
  return names->IndexOfNameAdding(status, name);
}

// Answers 0, or 3 when the factory, the style, the fonts or the tabs are lacking. OnCreate turns
// any non-zero answer into a refused window, so code that runs after creation can count on these
// parts.
StatusCode WorkspaceWindow::CreateParts() {
  style_ = factory_ ? factory_->CreateStyle() : nullptr;
  if (style_ == nullptr) return 3;
  style_->Load(GetResourceDll());
  if (fonts_ == nullptr) {
    fonts_ = factory_->CreateFonts();
    if (fonts_ == nullptr) return 3;
    fonts_->Load(GetResourceDll());
  }
  // The body font is the fonts' first; the text and title fonts are made
  // from descriptions 4 and 5.
  CFont* first = fonts_->GetFirstFont();
  // Borrowed from fonts_, hence not entered in ownFonts_; the destructor tells the two kinds of
  // handle apart that way.
  screenFonts_[kBodyFont] = first != nullptr ? HFONT(*first) : nullptr;
  const int made[][2] = {{kTextFont, 4}, {kTitleFont, 5}};
  for (const auto& m : made) {
    if (ownFonts_[m[0]] == nullptr) ownFonts_[m[0]] = ::CreateFontIndirectA(&fonts_->GetDescription(m[1]));
    screenFonts_[m[0]] = ownFonts_[m[0]];
  }
  SetPanelFont(screenFonts_[kBodyFont]);
  if (tabs_ == nullptr) tabs_ = factory_->CreateTabs(this);
  return tabs_ ? 0 : 3;
}

void WorkspaceWindow::SelectTab(uint16_t id) {
  if (tabs_) tabs_->SelectPage(id, 1);
}

uint16_t WorkspaceWindow::GetCurrentTabId() const { return tabs_ ? tabs_->GetCurrentId() : 0xFFFF; }

void WorkspaceWindow::LayoutTabs() {
  if (tabs_ == nullptr || controller_ == nullptr) return;
  RECT r;
  controller_->GetTabRect(&r);
  // The cut comes before the size test so that the test sees the height really left. A tab area
  // from 400 to 470 with the bottom control at 450 ends at 444, is 44 high and is therefore
  // hidden; 50 is still too low, 51 is enough.
  KeepAboveBottomControl(&r);
  const bool show = controller_->ShowsTabs() && r.right - r.left >= 1 && r.bottom - r.top > 50;
  if (!show) ::SetRectEmpty(&r);
  tabs_->SetRect(r);
  tabs_->SetVisible(show ? 1 : 0);
}

COLORREF WorkspaceWindow::TextColour(int id) {
  switch (id) {
    case 21120: return RGB(16, 57, 148);
    case 21122: return RGB(57, 148, 156);
    case 21123: return RGB(110, 109, 97);
    default: return RGB(44, 44, 32);
  }
}

HBRUSH WorkspaceWindow::OnCtlColor(CDC* dc, CWnd* control, UINT) {
  // Id 0 stands for a missing control and gets the default colour of TextColour.
  int id = control && control->m_hWnd ? ::GetDlgCtrlID(control->m_hWnd) : 0;
  ::SetTextColor(dc->m_hDC, TextColour(id));
  ::SetBkMode(dc->m_hDC, TRANSPARENT);
  // A stock brush is owned by the system, so nobody has to delete it after the control has been
  // painted.
  return HBRUSH(::GetStockObject(WHITE_BRUSH));
}

int WorkspaceWindow::OnCreate(LPCREATESTRUCT cs) {
  // The parts come first: the panel font is then set when the base class builds the window, and
  // AddItemListPage finds the tabs. Returning -1 from WM_CREATE makes Windows destroy the window.
  if (CreateParts() != 0) return -1;
  int result;
  {
    // The scope covers just the base class's creation, so that it loads from the resource library,
    // and the former setting returns at the closing brace.
    ResourceScope scope(GetResourceDll());
    result = TemplatePanel::OnCreate(cs);
  }
  if (result == -1) return -1;
  // Done after creation has succeeded; OnDestroy holds the matching UnregisterWindow.
  GetShellHost().RegisterWindow(this);
  ComputeContentRect();
  AddItemListPage();
  return result;
}

// The page is optional. A failure at any step leaves itemListTab_ at 0xFFFF and the workspace
// opens without it.
void WorkspaceWindow::AddItemListPage() {
  if (factory_ == nullptr || tabs_ == nullptr) return;
  ResourceScope scope(GetResourceDll());
  itemListPage_.reset(factory_->CreateItemListPage(this));
  if (itemListPage_ == nullptr) return;
  if (!itemListPage_->Create(nullptr, "", WS_CHILD | WS_GROUP, CRect(0, 0, 0, 0), this, 0xFFFF)) {
    itemListPage_.reset();
    return;
  }
  auto* info = new (std::nothrow) TabPageInfo;
  if (info == nullptr) return;
  // The tab information carries a plain pointer; the page window itself stays owned by
  // itemListPage_, which is why OnDestroy removes the tab before it resets the page.
  info->window = itemListPage_.get();
  info->firstId = 278;
  info->captionId = 279;
  StatusCode status = 0;
  itemListTab_ = tabs_->AddPage(&status, info);
  // A refused page leaves the information with this method, so it is freed here; after a
  // successful AddPage it must not be deleted here.
  if (itemListTab_ == 0xFFFF) delete info;
}

void WorkspaceWindow::OnDestroy() {
  // The page listens to the document's item table: it goes while both exist.
  if (itemListPage_ != nullptr) {
    if (tabs_ != nullptr && itemListTab_ != 0xFFFF) tabs_->RemovePage(itemListTab_);
    itemListTab_ = 0xFFFF;
    itemListPage_.reset();
  }
  itemPanel_.reset();
  monitorPanel_.reset();
  if (out_) *out_ = nullptr;
  // Clearing the member as well stops the destructor from writing a second time through a pointer
  // whose owner may be gone by then.
  out_ = nullptr;
  GetShellHost().UnregisterWindow(this);
  TemplatePanel::OnDestroy();
}

PanelFrame* WorkspaceWindow::CreateFrame(int kind) {
  if (kind == 0) return new (std::nothrow) PanelChildFrame(this);
  if (kind == 1) return new (std::nothrow) PanelToolFrame(this);
  return nullptr;
}

// Area and offset items create no window: their rectangle or their cx and cy pair is stored for
// later layout and 1 reports them as done. Panel items answer 0 when no window came about, and the
// rest goes to the base class.
int WorkspaceWindow::CreateItem(const TemplateItem& item) {
  if (item.IsClass(TDK_FIRST_AREA)) {
    firstArea_ = item.Rect();
  } else if (item.IsClass(TDK_PANE_AREA)) {
    paneArea_ = item.Rect();
  } else if (item.IsClass(TDK_THIRD_AREA)) {
    thirdArea_ = item.Rect();
  } else if (item.IsClass(TDK_FIRST_OFFSET)) {
    firstOffset_ = {item.cx, item.cy};
  } else if (item.IsClass(TDK_PANE_OFFSET)) {
    paneOffset_ = {item.cx, item.cy};
  } else if (item.IsClass(TDK_THIRD_OFFSET)) {
    thirdOffset_ = {item.cx, item.cy};
  } else if (item.IsClass(TDK_ITEM_PANEL)) {
    return CreatePanelItem(item, factory_ ? factory_->CreateItemPanel(this) : nullptr, itemPanel_);
  } else if (item.IsClass(TDK_MONITOR_PANEL)) {
    return CreatePanelItem(item, factory_ ? factory_->CreateMonitorPanel(this) : nullptr, monitorPanel_);
  } else {
    return TemplatePanel::CreateItem(item);
  }
  return 1;
}

uint16_t WorkspaceWindow::ButtonStyleTable(UINT id, uint16_t bitmap) {
  enum : uint16_t { kPaneButtons = 1506, kOtherButtons = 1507, kSharedFaces = 156 };
  // The bitmap is tested before the control, so Continue with bitmap 211 gets table 156 and not
  // 1506.
  if (bitmap == 156 || bitmap == 211 || bitmap == 218) return kSharedFaces;
  return id == kContinueControl || id == kBackControl ? kPaneButtons : kOtherButtons;
}

BitmapKey WorkspaceWindow::ButtonKey(const TemplateItem& item) {
  HMODULE library = GetResourceDll();
  return BitmapKey(item.cx, library, ButtonStyleTable(item.id, item.cx), library);
}

int WorkspaceWindow::CreatePanelItem(const TemplateItem& item, CWnd* panel, std::unique_ptr<CWnd>& slot) {
  if (panel == nullptr) return 0;
  // The slot takes ownership before the window is created, so the reset after a failed Create also
  // frees the panel object.
  slot.reset(panel);
  if (!panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, item.Rect(), this, item.id)) {
    slot.reset();
    return 0;
  }
  return 1;
}

// Keeps the strip's place and height and changes its width alone: with cx 800 and the strip's left
// edge at 12 it becomes 788 wide. A left edge beyond cx gives width 0 and not a negative one.
void WorkspaceWindow::LayoutPanels(int cx) {
  if (itemPanel_ != nullptr && itemPanel_->m_hWnd != nullptr && cx > 0) {
    // The strip reaches to the window's right edge.
    CRect r;
    ::GetWindowRect(itemPanel_->m_hWnd, &r);
    ScreenToClient(&r);
    ::SetWindowPos(itemPanel_->m_hWnd, nullptr, 0, 0, std::max(0, cx - int(r.left)), r.Height(),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (auto* monitor = dynamic_cast<WorkspaceMonitorPanel*>(monitorPanel_.get())) monitor->Layout();
}

namespace {
ScreenBitMap* theScreenBitMap = nullptr;

// Marks the first record of the kind keyed by the code and the name as
// left and tells the table's listeners; false when there is none.
bool MarkLeft(DocumentItemTable& table, uint8_t kind, uint16_t code, const char* name) {
  StatusCode status = 0;
  const uint16_t position = table.Find(status, kind, code, 0xFFFF, 0xFFFF, name);
  uint8_t* record = position != 0xFFFF ? table.GetRecord(status, position) : nullptr;
  if (record == nullptr) return false;
  // The bit is set directly in the table's own record, leaving the other bits of that byte as they
  // were. The table does not notice such a write, hence the Refresh that follows.
  record[1] |= kItemLeftFlag;
  table.Refresh(position);
  return true;
}
}  // namespace

ScreenBitMap* GetScreenBitMap() { return theScreenBitMap; }
void SetScreenBitMap(ScreenBitMap* map) { theScreenBitMap = map; }

// Marks up to two rows for the screen being left: its own row, then the row belonging to its
// navigation bit. A missing file, table, map or row is no error and answers 0.
StatusCode WorkspaceWindow::RefreshLeftScreen(ScreenCode old) {
  FormDocument* active = GetFormDocument();
  if (active == nullptr) return 10250;
  if (old == kScreenHome) return 0;
  // Only a table the file has: leaving a screen never makes one.
  DocumentFile* file = context_ != nullptr ? context_->GetFile() : nullptr;
  auto* component =
      file != nullptr ? static_cast<ItemTableComponent*>(file->FindComponent(ItemTableComponent::kKey)) : nullptr;
  if (component == nullptr) return 0;
  DocumentItemTable& table = component->Table();
  const char* name = active->GetName().Text();
  // Remembered for the last step: when the bit maps back to this same code and there is no kind 0
  // row, the kind 1 row has already been marked and is not refreshed again.
  const bool own = MarkLeft(table, 1, old, name);
  int bit = 0;
  uint16_t value = 0;
  NavigationState* state = theScreenBitMap != nullptr ? GetNavigationState() : nullptr;
  // The range test stands before TestBit, so a bit number outside 1 to 32 is not looked up at all.
  if (state == nullptr || !theScreenBitMap->MapCodeToBit(old, &bit, &value) || bit < 1 || bit > 32 ||
      !state->TestBit(uint16_t(bit)))
    return 0;
  // The bit's list row: a plain row, or the group row a family stands
  // under (marked once when it is the screen's own row).
  if (!MarkLeft(table, 0, value, name) && !(own && value == old)) MarkLeft(table, 1, value, name);
  return 0;
}

void WorkspaceWindow::HighlightFamily() {
  // The panel is held as a plain CWnd, so the cast yields null both without a panel and for one of
  // another class; either way nothing is highlighted.
  if (auto* strip = dynamic_cast<WorkspaceItemPanel*>(itemPanel_.get())) strip->Highlight(current_);
}

ScreenCode WorkspaceWindow::ResolveScreenCode(ScreenCode code) {
  if (factory_ == nullptr) return code;
  // Runs to a fixed point: if the rules turn A into B and B into C, the third call answers C for C
  // and ends the loop. The factory's rules must therefore not lead from a code back to itself
  // through another one.
  for (;;) {
    ScreenCode next = factory_->ResolveScreenCode(code, this);
    if (next == code) return code;
    code = next;
  }
}

StatusCode WorkspaceWindow::EnsurePaneController(ScreenCode code) {
  // Kind 0 stands for no controller yet.
  int kind = controller_ ? controller_->GetKind() : 0;
  int wanted = ControllerKindOf(code);
  if (kind == wanted) return 0;
  // The old controller goes before the new one is made, and controller_ is null in between and
  // after a failure. Show has already called LeaveScreen on it, and the other methods test for
  // null.
  delete controller_;
  controller_ = nullptr;
  // Makes the next Layout repaint the whole window, even if the new controller's pane has the same
  // rectangle.
  controllerChanged_ = true;
  if (factory_) {
    switch (wanted) {
      case 4: controller_ = factory_->CreatePane93Controller(this); break;
      case 3:
      case 5: controller_ = factory_->CreateFramedPageController(this, code); break;
      case 6: controller_ = factory_->CreatePane95Controller(this); break;
      case 2: controller_ = factory_->CreatePagePaneController(this); break;
      default: controller_ = factory_->CreateScreenController(this, code); break;
    }
  }
  return controller_ ? 0 : 3;
}

StatusCode WorkspaceWindow::GoToScreen(ScreenCode code, int resume, uint32_t a, uint32_t b, uint32_t c,
                                       uint16_t entry, uint32_t entryValue) {
  // Where the preparer is gets saved with the return, but moving about alone
  // does not ask for a save.
  DocumentFile* file = context_ ? context_->GetFile() : nullptr;
  // Read before Show, because the history and navigation state are written there. The mark is
  // cleared afterwards just for a file that had no modified components, so earlier unsaved changes
  // stay marked.
  const bool unchanged = file && !file->ComponentsModified();
  StatusCode status = Show(code, resume, a, b, c, entry, entryValue);
  if (unchanged) file->MarkComponentsModified(false);
  return status;
}

// Moves from one screen to the next in a fixed order: save the old state, lock redrawing, leave,
// get a controller, show, record, unlock, lay out. All paths after the lock release it and end the
// wait cursor once.
StatusCode WorkspaceWindow::Show(ScreenCode code, int resume, uint32_t a, uint32_t b, uint32_t c, uint16_t entry,
                                 uint32_t entryValue) {
  StatusCode status = 0;
  code = ResolveScreenCode(code);
  if (code == kScreenExit) {
    GetShellHost().PostCommand(ID_APP_EXIT, 0, 0);
    return 0;
  }
  WaitCursor(1);
  // From here to the bottom control's test the old state is saved for Layout. It has to precede
  // the lock, since switching redraw off makes Windows treat this window as hidden, and
  // IsWindowVisible would then be false for its children too.
  previous_ = current_;
  pendingUpdate_.SetRectEmpty();
  if (m_hWnd) ::GetUpdateRect(m_hWnd, &pendingUpdate_, FALSE);
  previousPane_.SetRectEmpty();
  if (controller_) controller_->GetContentRect(&previousPane_);
  HWND bottom = m_hWnd ? ::GetDlgItem(m_hWnd, kBottomControl) : nullptr;
  previousBottomShown_ = bottom && ::IsWindowVisible(bottom) ? 1 : 0;
  LockRedraw(0);
  HidePicturePanel();
  if (controller_) controller_->LeaveScreen();
  status = EnsurePaneController(code);
  if (status == 0) {
    // Set before the controller runs, so GetCurrentCode already answers the new code while the
    // screen is being built; it is corrected below when another one was shown.
    current_ = code;
    if (history_) history_->Push(this, code, nullptr, 0);
    ScreenCode shown;
    // The first match decides: a non-zero a goes to a position, an entry other than 0xFFFF to that
    // entry, resume picks up where the user was for three codes, and anything else starts the
    // screen plainly. The last three first clear the form's current instance.
    if (a != 0) {
      shown = controller_->ShowScreenAtPosition(&status, code, a, b, c);
    } else {
      if (FormDocument* form = GetFormDocument()) form->SetCurrentInstance(nullptr);
      if (entry != 0xFFFF) {
        shown = controller_->ShowScreenAtEntry(&status, code, entry, entryValue);
      } else if (resume && (code == kScreenPages || code == kScreenPane93 || code == kScreenPane95)) {
        shown = controller_->ResumeScreen(&status, code);
      } else {
        shown = controller_->ShowScreen(&status, code);
      }
    }
    current_ = shown;
    if (history_) {
      const ScreenHistoryEntry* last = history_->GetCurrent();
      // The controller may show another screen than the one asked for. If A was pushed and B
      // appeared, the step back and the new push put B in A's place.
      if (last == nullptr || last->screen != shown) {
        history_->GoBack();
        history_->Push(this, shown, nullptr, 0);
      }
    }
    // Reached with a controller in place, so its default code can be asked for. When no controller
    // could be made, the fallback is skipped and status 3 goes to the end of the method.
    if (status != 0) {
      // One level of fallback: a default code that fails too is answered
      // as it is.
      if (fallbackDepth_ == 0) {
        ++fallbackDepth_;
        ScreenCode next = controller_->GetDefaultScreenCode();
        // Ends this call's own lock, as the nested Show takes one for itself. The early return
        // below keeps the unlock further down from running for it a second time.
        LockRedraw(1);
        status = Show(next, 1, 0, 0, 0, 0xFFFF, 0);
        --fallbackDepth_;
        WaitCursor(-1);
        return status;
      }
    } else {
      if (NavigationState* state = GetNavigationState()) state->SetScreen(*context_, code, nullptr);
      if (previous_ != current_) RefreshLeftScreen(previous_);
      // Runs the update handlers, so Back and Continue are enabled or disabled to suit the new
      // screen.
      if (m_hWnd) UpdateDialogControls(this, FALSE);
    }
  }
  // Must come before Layout: under the lock Invalidate would merely collect rectangles and
  // UpdateWindow would paint nothing.
  LockRedraw(1);
  if (status != 0) {
    if (status == 3) GetShellHost().PostCommand(kCmdScreenFailed, 0, 0);
    WaitCursor(-1);
    return status;
  }
  Layout();
  // Keys and mouse input that queued up during the change were meant for the old screen and are
  // dropped before they can act on the new one.
  FlushInput();
  WaitCursor(-1);
  return 0;
}

void WorkspaceWindow::Invalidate(const CRect& r) {
  if (r.IsRectEmpty() || m_hWnd == nullptr) return;
  if (lockCount_ > 0) {
    // A window that does not redraw drops invalidations: kept for the unlock.
    lockedUpdate_.UnionRect(&lockedUpdate_, &r);
    return;
  }
  // Counts redraws really requested; rectangles collected under the lock count when the unlock
  // passes them on.
  ++invalidations_;
  // The background is painted by the erase step: what the old screen drew
  // goes only when the area is erased too.
  ::RedrawWindow(m_hWnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void WorkspaceWindow::KeepAboveBottomControl(RECT* r) const {
  HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, kBottomControl) : nullptr;
  // The control's own style: its parent may be hidden by the redraw lock.
  if (control == nullptr || (::GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) == 0 || ::IsRectEmpty(r)) return;
  CRect c;
  ::GetWindowRect(control, &c);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&c), 2);
  if (c.left >= r->right || c.right <= r->left || c.top >= r->bottom || c.bottom <= r->top) return;
  // With a rectangle from 100 to 500 and the control at 480 the bottom becomes 474. With the
  // control at 104 it would be 98, above the top, so the rectangle is emptied. A control that
  // merely lies near, without overlapping, changes nothing.
  r->bottom = std::min<LONG>(r->bottom, c.top - kBottomControlGap);
  if (r->bottom <= r->top) ::SetRectEmpty(r);
}

bool WorkspaceWindow::LayoutPane() {
  if (controller_ == nullptr || m_hWnd == nullptr) return false;
  bool moved = false;
  CRect pane;
  controller_->GetContentRect(&pane);
  HWND next = ::GetDlgItem(m_hWnd, kContinueControl);
  HWND back = ::GetDlgItem(m_hWnd, kBackControl);
  if (next && back) {
    // Continue sits at the pane's bottom; Back keeps its distance to it.
    CRect a, b;
    ::GetWindowRect(next, &a);
    ScreenToClient(&a);
    ::GetWindowRect(back, &b);
    ScreenToClient(&b);
    // A pane ending at 600, a button 24 high and an offset of 8 give 568. In a client area 500
    // high the limit below brings that to 476.
    int top = pane.bottom - a.Height() - paneOffset_.y;
    CRect client;
    GetClientRect(&client);
    // In a window shorter than the pane they sit on the foot row, in view.
    top = std::max(0, std::min(top, int(client.bottom - a.Height())));
    // In a window narrower than the template both move left so Continue stays in view.
    const int shift = std::max(0, int(a.right - (client.right - 10)));
    const int left = std::max(0, int(a.left) - shift);
    // Moving without redraw leaves the old button images on screen, so the caller has to repaint;
    // LayOutClient does so when this method answers true.
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    moved = a.left != left || a.top != top;
    ::SetWindowPos(next, nullptr, left, top, 0, 0, flags);
    ::SetWindowPos(back, nullptr, std::max(0, int(b.left) - (int(a.left) - left)), top + (b.top - a.top), 0, 0, flags);
  }
  LayoutTabs();
  if (backTip_ && ScreenHistory::IsLongBackRun()) ShowBackTip();
  return moved;
}

void WorkspaceWindow::ShowBackTip() {
  HWND back = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, kBackControl) : nullptr;
  // Leaves before the Back run is reset, so the tip remains due and a later layout can still show
  // it.
  if (tabs_ == nullptr || !tabs_->HasCurrentPage() || back == nullptr) return;
  ResourceScope scope(GetResourceDll());
  if (::GetCapture() != nullptr) ::ReleaseCapture();
  char text[256] = "";
  ::LoadStringA(GetResourceDll(), kBackTipText, text, sizeof text);
  auto* custom = new TextString;  // null without memory
  if (custom != nullptr) custom->AssignText(text);
  TipWindow::AddTip(back, -1, nullptr, kBackTipId, kTipOneShot, custom, 1000);
  TipWindow::ShowTipNow(back, kBackTipId);
  ScreenHistory::ResetBackRun();
}

// Chooses the smallest repaint that is enough: everything for a new controller, the client area
// for a changed pane, and otherwise pane and header for a different screen. Showing the same
// screen again in the same pane invalidates nothing here.
void WorkspaceWindow::Layout() {
  if (controller_ == nullptr || m_hWnd == nullptr) return;
  LayoutPane();
  CRect pane;
  controller_->GetContentRect(&pane);
  CRect client;
  GetClientRect(&client);
  if (controllerChanged_) {
    controllerChanged_ = false;
    // Counted by hand because this call bypasses Invalidate.
    ++invalidations_;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (pane != previousPane_) {
    Invalidate(client);
  } else if (previous_ != current_) {
    CRect header;
    controller_->GetPaneArea(&header);
    CRect area;
    area.UnionRect(&pane, &header);
    // Adds what was already waiting to be painted when Show began, so that it is not lost through
    // the redraw lock.
    if (!pendingUpdate_.IsRectEmpty()) area.UnionRect(&area, &pendingUpdate_);
    Invalidate(area);
  }
  HWND bottom = ::GetDlgItem(m_hWnd, kBottomControl);
  // Compares with the visibility Show saved; the control's area is repainted when it appeared or
  // vanished during the change.
  if (bottom && (::IsWindowVisible(bottom) ? 1 : 0) != previousBottomShown_) {
    CRect r;
    ::GetWindowRect(bottom, &r);
    ScreenToClient(&r);
    Invalidate(r);
  }
  HighlightFamily();
  ::UpdateWindow(m_hWnd);
  // Comes last, when the window has been painted and the controller can rely on the final
  // positions.
  controller_->OnScreenShown(current_);
}

CRect WorkspaceWindow::GetHeaderArea() const {
  CRect header = firstArea_;
  HWND strip = itemPanel_ != nullptr ? itemPanel_->m_hWnd : nullptr;
  // Reads the strip's own style bit, since IsWindowVisible would also be false while a redraw lock
  // hides the parent.
  if (strip != nullptr && m_hWnd != nullptr && (::GetWindowLongA(strip, GWL_STYLE) & WS_VISIBLE) != 0) {
    CRect r;
    ::GetWindowRect(strip, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    header.UnionRect(&header, &r);
  }
  return header;
}

void WorkspaceWindow::ComputeContentRect() {
  CRect client;
  if (m_hWnd) GetClientRect(&client);
  CRect start = firstArea_;
  if (controller_) {
    CRect header;
    controller_->GetPaneArea(&header);
    start.UnionRect(&start, &header);
  }
  content_.left = std::min(paneArea_.left, start.left);
  content_.right = std::max(start.right, paneArea_.right);
  content_.top = start.top;
  // The lower of two edges wins: a client area 700 high and a pane area ending at 650 give 690,
  // while a client area 500 high still gives 650. The content may thus reach below the window,
  // which LayoutPane allows for when placing the buttons.
  content_.bottom = std::max(client.bottom - 10, paneArea_.bottom);
}

void WorkspaceWindow::RelayoutPane() {
  if (m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  LayOutClient(client.Width(), client.Height());
}

void WorkspaceWindow::OnSize(UINT type, int cx, int cy) {
  TemplatePanel::OnSize(type, cx, cy);
  LayOutClient(cx, cy);
}

void WorkspaceWindow::LayOutClient(int cx, int cy) {
  LayoutPanels(cx);
  CWnd* main = AfxGetMainWnd();
  // A minimized or empty window keeps its last content rectangle, so restoring it at the same size
  // finds no difference and needs no full repaint.
  if ((main && main->m_hWnd && ::IsIconic(main->m_hWnd)) || cx < 1 || cy < 1) return;
  CRect before = content_;
  ComputeContentRect();
  if (controller_) {
    // The controller needs the new rectangle before LayoutPane, which asks it for the pane and tab
    // rectangles.
    controller_->SetPaneRect(&content_);
    const bool moved = LayoutPane();
    if (before != content_ || moved) Invalidate(CRect(0, 0, cx, cy));
  }
  AfterSize();
}

BOOL WorkspaceWindow::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The visible children keep what they drew: an erase of the window
  // alone (an invalidation without its children) repaints none of them.
  const int saved = ::SaveDC(dc->m_hDC);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // Hidden children are not cut out, so the background is painted where they would stand.
    if ((::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ExcludeClipRect(dc->m_hDC, r.left, r.top, r.right, r.bottom);
  }
  ::FillRect(dc->m_hDC, &client, HBRUSH(::GetStockObject(WHITE_BRUSH)));
  // The band is part of the background, which is why changes to its text or colours have to
  // invalidate firstArea_ with erasing to become visible.
  CRect band = firstArea_;
  if (!band.IsRectEmpty()) {
    HBRUSH brush = ::CreateSolidBrush(scrollBack_);
    ::FillRect(dc->m_hDC, &band, brush);
    ::DeleteObject(brush);
    ::SetBkMode(dc->m_hDC, TRANSPARENT);
    ::SetTextColor(dc->m_hDC, scrollFore_);
    HGDIOBJ old = ::SelectObject(dc->m_hDC, GetPanelFont() ? GetPanelFont() : ::GetStockObject(DEFAULT_GUI_FONT));
    band.DeflateRect(8, 0);
    ::DrawTextA(dc->m_hDC, scrollText_.Text(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    ::SelectObject(dc->m_hDC, old);
  }
  ::RestoreDC(dc->m_hDC, saved);
  // TRUE tells Windows that the background is done and needs no further erasing.
  return TRUE;
}

void WorkspaceWindow::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  // A child that draws itself (a bitmap button element) is asked first; the
  // plain owner-drawn buttons of the template and the screens are drawn here.
  if (item->CtlType != ODT_MENU) {
    // Finds just windows that already have a lasting framework object; for a plain template button
    // it is null and creates no temporary one.
    CWnd* child = CWnd::FromHandlePermanent(item->hwndItem);
    LRESULT result = 0;
    if (child != nullptr && child->OnChildNotify(WM_DRAWITEM, WPARAM(id), LPARAM(item), &result)) return;
  }
  if (item->CtlType != ODT_BUTTON) return;
  RECT r = item->rcItem;
  bool pressed = (item->itemState & ODS_SELECTED) != 0;
  HBRUSH face = ::CreateSolidBrush(pressed ? RGB(220, 226, 240) : RGB(240, 242, 248));
  ::FillRect(item->hDC, &r, face);
  ::DeleteObject(face);
  // Edge and enabled caption share the band's background colour, so a change through
  // SetScrollColours reaches the buttons at their next paint.
  HBRUSH edge = ::CreateSolidBrush(scrollBack_);
  ::FrameRect(item->hDC, &r, edge);
  ::DeleteObject(edge);
  char text[128] = "";
  ::GetWindowTextA(item->hwndItem, text, sizeof text);
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, (item->itemState & ODS_DISABLED) ? RGB(128, 128, 128) : scrollBack_);
  HGDIOBJ old = ::SelectObject(item->hDC, GetPanelFont() ? GetPanelFont() : ::GetStockObject(DEFAULT_GUI_FONT));
  ::DrawTextA(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  ::SelectObject(item->hDC, old);
  if (item->itemState & ODS_FOCUS) {
    ::InflateRect(&r, -3, -3);
    ::DrawFocusRect(item->hDC, &r);
  }
}

// Zero locks and non-zero unlocks. Just the outermost pair reaches Windows: after two locks the
// first unlock merely lowers the count, and the second turns drawing on and repaints what was
// collected.
void WorkspaceWindow::LockRedraw(int unlock) {
  if (!unlock) {
    if (lockCount_ == 0 && m_hWnd) ::SendMessageA(m_hWnd, WM_SETREDRAW, FALSE, 0);
    ++lockCount_;
    return;
  }
  // An unlock without a lock is ignored, so the count cannot fall below zero.
  if (lockCount_ == 0) return;
  if (--lockCount_ == 0 && m_hWnd) {
    ::SendMessageA(m_hWnd, WM_SETREDRAW, TRUE, 0);
    // Copied and emptied first, so the next lock starts with a clean rectangle. The count is
    // already 0 here, and Invalidate therefore redraws at once.
    CRect pending = lockedUpdate_;
    lockedUpdate_.SetRectEmpty();
    Invalidate(pending);
  }
}

void WorkspaceWindow::SetScrollText(const char* text) {
  scrollText_.AssignText(text ? text : "");
  if (m_hWnd && !firstArea_.IsRectEmpty()) Invalidate(firstArea_);
}

int WorkspaceWindow::SetScrollColours(COLORREF text, COLORREF background) {
  // Answers 0 without repainting when both colours are already set, and 1 after a change.
  if (text == scrollFore_ && background == scrollBack_) return 0;
  scrollFore_ = text;
  scrollBack_ = background;
  if (m_hWnd && !firstArea_.IsRectEmpty()) Invalidate(firstArea_);
  return 1;
}

void WorkspaceWindow::ShowBottomControl(int flag) {
  HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, kBottomControl) : nullptr;
  if (control == nullptr) return;
  // Kept apart from the window's visibility, because IsBottomControlShown must give the same
  // answer while the workspace itself is hidden or locked.
  bottomFlag_ = flag;
  ::ShowWindow(control, flag ? SW_SHOW : SW_HIDE);
}

int WorkspaceWindow::IsBottomControlShown() {
  return m_hWnd && ::GetDlgItem(m_hWnd, kBottomControl) ? bottomFlag_ : 0;
}

// Sets the control on the client area's lower edge and keeps its left edge and size: a height of
// 30 in a client area 600 high puts its top at 570.
void WorkspaceWindow::PlaceBottomControl() {
  HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, kBottomControl) : nullptr;
  if (control == nullptr) return;
  CRect r, client;
  ::GetWindowRect(control, &r);
  ScreenToClient(&r);
  GetClientRect(&client);
  ::SetWindowPos(control, nullptr, r.left, client.bottom - r.Height(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WorkspaceWindow::FlushInput() {
  MSG msg;
  // A null window takes messages for any window of this thread. They are removed and not
  // dispatched, so nothing receives them.
  while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD)) {
  }
  while (::PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE | PM_NOYIELD)) {
  }
}

namespace {

// Adds the access-key letter of each child's caption (upper case); a
// doubled ampersand or one before a blank is no key.
void CollectKeys(HWND parent, int recurse, std::string& used) {
  // Each caption adds at most one letter, and a child's own children come before it. Letters may
  // occur twice, which does no harm as the result is just searched.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (recurse) CollectKeys(child, recurse, used);
    char text[256] = "";
    ::GetWindowTextA(child, text, sizeof text);
    for (const char* p = text; (p = std::strchr(p, '&')) != nullptr;) {
      char next = p[1];
      if (next == 0) break;
      // Skipping both characters keeps the second ampersand from being read as a new mark: "Save
      // && &Exit" gives E.
      if (next == '&' || next == ' ') {
        p += 2;
        continue;
      }
      used.push_back(char(std::toupper(static_cast<unsigned char>(next))));
      break;
    }
  }
}

}  // namespace

// Appends to the letters already given, so one list can gather several windows. A null window
// means the workspace, and without a window handle the list stays as it was.
void WorkspaceWindow::CollectMnemonics(TextString& letters, int recurse, CWnd* window) {
  HWND parent = window ? window->m_hWnd : m_hWnd;
  if (parent == nullptr) return;
  std::string used = letters.Text();
  CollectKeys(parent, recurse, used);
  letters.AssignText(used.c_str());
}

int WorkspaceWindow::AssignMnemonic(TextString& caption) {
  TextString letters;
  // Seeding the list with an ampersand marks that character as taken, so it cannot be chosen as a
  // key itself.
  letters.AssignText("&");
  CollectMnemonics(letters, 1, this);
  std::string used = letters.Text();
  std::string text = caption.Text();
  auto free = [&](char ch) {
    return used.find(char(std::toupper(static_cast<unsigned char>(ch)))) == std::string::npos;
  };
  // The first letters of words are tried before all others: with S in use, "Save file" becomes
  // "Save &file".
  for (size_t i = 0; i < text.size(); ++i) {
    bool wordStart = (i == 0 || text[i - 1] == ' ') && text[i] != ' ';
    if (wordStart && free(text[i])) {
      text.insert(i, "&");
      caption.AssignText(text.c_str());
      return 1;
    }
  }
  // Second choice is any free character: with S and F in use, "Save file" becomes "S&ave file".
  // When nothing is free the caption stays unchanged and the answer is 0.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ' && free(text[i])) {
      text.insert(i, "&");
      caption.AssignText(text.c_str());
      return 1;
    }
  }
  return 0;
}

namespace {
ReturnScreenSwitch* theReturnSwitch = nullptr;
}  // namespace

// The pointer is kept without ownership, so the target must outlive its registration or be
// replaced by null first.
void SetReturnScreenSwitch(ReturnScreenSwitch* target) { theReturnSwitch = target; }

void WorkspaceWindow::GoToScreenByMessage(ScreenCode code, uint16_t nameIndex) {
  // The home code is a request for the controller's default screen and is not shown itself; a
  // default that is home again ends the matter.
  if (code == kScreenHome) {
    if (controller_ == nullptr) return;
    code = controller_->GetDefaultScreenCode();
    if (code == kScreenHome) return;
  }
  if (nameIndex != 0xFFFF && theReturnSwitch != nullptr) {
    StatusCode status = 0;
    const char* name = NameIndexComponent::NameAt(status, nameIndex, context_ ? context_->GetFile() : nullptr);
    FormDocument* active = GetFormDocument();
    const char* activeName = active != nullptr ? active->GetName().Text() : nullptr;
    // Leaves this return just for a known, non-empty name that differs from the active one. The
    // comparison ignores case, so "MAIN" and "Main" count as the same return and go to GoToScreen
    // below.
    if (status == 0 && name != nullptr && *name && activeName != nullptr && _stricmp(name, activeName) != 0) {
      // The name may go with the table's change: the switch gets a copy.
      std::string other = name;
      theReturnSwitch->GoToScreenInReturn(document_, code, other.c_str());
      return;
    }
  }
  GoToScreen(code, 1, 0, 0, 0, 0xFFFF, 0);
}

LRESULT WorkspaceWindow::OnGoToScreen(WPARAM wParam, LPARAM lParam) {
  // The name index sits in the high half of lParam: 0xFFFF0000 yields 0xFFFF, which means no name.
  // The unsigned 32-bit cast keeps the sign and any upper bits out of the shift.
  GoToScreenByMessage(ScreenCode(wParam), uint16_t(uint32_t(lParam) >> 16));
  return 0;
}

void WorkspaceWindow::OnBack() {
  if (controller_) controller_->GoBack();
}

// Without a controller there is nothing to go back in, so the button is disabled.
void WorkspaceWindow::OnUpdateBack(CCmdUI* ui) { ui->Enable(controller_ ? controller_->CanGoBack() : 0); }
void WorkspaceWindow::OnUpdateContinue(CCmdUI* ui) { ui->Enable(controller_ ? controller_->CanContinue() : 0); }

BOOL WorkspaceWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (controller_) {
    // The controller comes before the window's own message map, so a Back command it handles does
    // not reach OnBack.
    if (controller_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // A non-null pHandlerInfo means the framework is merely asking who would handle the command;
    // nothing may be executed then.
    if (nCode == CN_COMMAND && pHandlerInfo == nullptr && controller_->ExecuteCommand(nID)) return TRUE;
  }
  if (IsPicturePanelShown() && GetPicturePanel()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return TemplatePanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL WorkspaceWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  int handled = 0;
  // A non-zero high word is a control's notification or an accelerator, and the controller's
  // answer ends it here. For clicks and menu commands the work goes on, because the test for
  // leaving the screen below must still run.
  if (controller_ && controller_->OnCommand(&handled, wParam, lParam) && HIWORD(wParam) != 0) return TRUE;
  // handled keeps the base class from carrying out a command a second time.
  BOOL result = handled ? TRUE : TemplatePanel::OnCommand(wParam, lParam);
  if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED) {
    NavigationState* state = GetNavigationState();
    bool flag10000 = context_ && context_->LibraryHasFlag10000();
    // The change is posted and not called directly, since it may delete the controller while its
    // command is still on the stack. The message carries the home code and no name, so it leads to
    // the default screen.
    if (state && state->GetSwitch(flag10000) && controller_ && controller_->WantsToLeave()) {
      ::PostMessageA(m_hWnd, kMsgGoToScreen, kScreenHome, LPARAM(0xFFFF0000));
      return TRUE;
    }
  }
  return result;
}

BOOL WorkspaceWindow::PreTranslateMessage(MSG* pMsg) {
  if (controller_ && controller_->PreTranslateMessage(pMsg)) return TRUE;
  // Alt with a letter arrives as WM_SYSCHAR. The picture panel sees it after the controller and
  // before the base class.
  if (pMsg->message == WM_SYSCHAR && PicturePanelKey(pMsg)) return TRUE;
  return TemplatePanel::PreTranslateMessage(pMsg);
}

void WorkspaceWindow::OnTimer(UINT_PTR id) {
  if (controller_) {
    // The timer's id is passed on as the event value. While a controller exists it receives all
    // timers, and the base class sees none.
    controller_->OnWorkspaceEvent(WPARAM(id));
    return;
  }
  TemplatePanel::OnTimer(id);
}
