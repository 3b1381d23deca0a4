/*
 * Shows the item table's rows in a list window and keeps that list in step while redrawing may be
 * locked. The four table notices meet in Notice, which hands them to the list at once or, while
 * the page is frozen, queues them in order. Flush later replays the queue, and Clear must follow
 * it to return to idle. Control also runs the other way: a double click selects the row's position
 * in the table and runs the action the factory makes for its record.
 */
#include "workspace/ItemListPage.h"

#include <algorithm>

#include "document/DocumentFile.h"
#include "document/NameIndexComponent.h"
#include "document/NavigationState.h"
#include "framework/App.h"
#include "workspace/ItemListPageMaker.h"

#include "workspace/WorkspaceFactory.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

IMPLEMENT_DYNAMIC(ItemListPage, ItemTablePanel)

BEGIN_MESSAGE_MAP(ItemListPage, ItemTablePanel)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

ItemListPage::ItemListPage(WorkspaceWindow* workspace, DocumentItemTable* table, uint32_t value, HFONT font,
                           const NameTable* names)
    : ItemTablePanel(workspace != nullptr ? workspace->GetDocumentObject() : nullptr, value, kItemListTemplate,
                     font, table),
      workspace_(workspace),
      names_(names) {
  ground_.SetBackground(RGB(255, 255, 255));
  Root().AddChild(&ground_);
}

ItemListPage::~ItemListPage() {
  // Clear needs the window to stop the timer, so it comes before DestroyWindow. The root still
  // refers to ground_, a member, so that is taken out before it is destroyed.
  Clear();
  if (m_hWnd != nullptr) DestroyWindow();
  Root().RemoveChild(ground_.GetNumber());
  list_ = nullptr;
  buttons_.clear();
}

bool ItemListPage::IsFrozen() const {
  if (workspace_ == nullptr) return false;
  if (workspace_->GetRedrawLockCount() > 0) return true;
  WorkspaceTabs* tabs = workspace_->GetTabs();
  return tabs != nullptr && tabs->GetPageRedrawLockCount() > 0;
}

int ItemListPage::CreateItem(const TemplateItem& item) {
  if (item.id != kItemListControlId) return ItemTablePanel::CreateItem(item);
  auto list = std::make_unique<DocumentItemListWindow>(GetItemTable(), names_);
  if (workspace_ != nullptr) list->SetupStyles(workspace_->GetResourceDll());
  CRect r;
  GetClientRect(&r);
  r.OffsetRect(1, 1);
  if (!list->Create(item.style | WS_CHILD | WS_VISIBLE, r, this, item.id)) return 0;
  list->SendMessage(WM_SETFONT, WPARAM(GetPanelFont()), FALSE);
  Root().AddChildWindowId(item.id);
  // buttons_ owns the window and list_ only points to it. When Create fails list_ stays null, and
  // Notice drops what arrives.
  list_ = list.get();
  buttons_.push_back(std::move(list));
  return 1;
}

int ItemListPage::OnCreate(LPCREATESTRUCT cs) {
  if (ItemTablePanel::OnCreate(cs) == -1) return -1;
  ground_.SetRect(CRect(0, 0, cs->cx, cs->cy));
  if (list_ != nullptr && GetItemTable() != nullptr) {
    list_->Rebuild(0);
    // Notices that came before the list existed were dropped, so the current selection is sent by
    // hand. Through Notice it waits like the others when the page is frozen.
    Notice(1, GetItemTable()->GetSelectedPosition(), kItemNone, 0);
  }
  return 0;
}

BOOL ItemListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kItemListControlId && HIWORD(wParam) == LBN_DBLCLK) {
    ShowSelected();
    return TRUE;
  }
  return ItemTablePanel::OnCommand(wParam, lParam);
}

StatusCode ItemListPage::Pass(const Change& c) {
  switch (c.kind) {
    case 0: return list_->OnRowChanged(c.position);
    case 1: return list_->OnSelectionChanged(c.position, c.previous);
    case 2: return list_->OnRowsInserted(c.position, c.count);
    default: return list_->OnRowsRemoved(c.position, c.count);
  }
}

StatusCode ItemListPage::Notice(uint32_t kind, uint16_t position, uint16_t previous, uint16_t count) {
  if (list_ == nullptr) return 0;
  Change change{kind, position, previous, count};
  // A notice raised by the replay itself goes straight to the list; if queued, it would be lost in
  // the Clear that follows.
  if (state_ == kFlushing) return Pass(change);
  if (!IsFrozen()) {
    // Older changes go first, because a notice's positions count on those before it: after two
    // rows are inserted at 3, a refresh of row 6 means a row that stood at 4.
    if (state_ == kWaiting) {
      Flush();
      Clear();
    }
    return Pass(change);
  }
  if (state_ != kWaiting) {
    SetTimer(kItemListTimer, kItemListTimerMs, nullptr);
    state_ = kWaiting;
  }
  // A selection after an insertion or removal is kept: the rebuilt list has
  // lost the table's selection, and the replay must give it back.
  queue_.push_back(change);
  return 0;
}

StatusCode ItemListPage::OnRowChanged(uint16_t position) { return Notice(0, position, kItemNone, 0); }
StatusCode ItemListPage::OnSelectionChanged(uint16_t now, uint16_t old) { return Notice(1, now, old, 0); }
StatusCode ItemListPage::OnRowsInserted(uint16_t position, uint16_t count) { return Notice(2, position, kItemNone, count); }
StatusCode ItemListPage::OnRowsRemoved(uint16_t position, uint16_t count) { return Notice(3, position, kItemNone, count); }

void ItemListPage::Flush() {
  state_ = kFlushing;
  std::vector<Change> changes;
  // The swap leaves queue_ empty during the replay, so nothing can change the vector being walked.
  changes.swap(queue_);
  for (const Change& c : changes) Pass(c);
}

void ItemListPage::Clear() {
  if (state_ != kIdle) {
    state_ = kIdle;
    if (m_hWnd != nullptr) KillTimer(kItemListTimer);
  }
  queue_.clear();
}

void ItemListPage::OnTimer(UINT_PTR id) {
  if (id != kItemListTimer) {
    Default();
    return;
  }
  // Only the workspace's lock is tested, not the tabs' page lock that IsFrozen also counts. While
  // it is held the timer keeps running and tries again at the next tick.
  if (state_ != kIdle && (workspace_ == nullptr || workspace_->GetRedrawLockCount() <= 0)) {
    Flush();
    Clear();
  }
}

void ItemListPage::OnPaint() {
  ItemTablePanel::OnPaint();
  if (state_ != kIdle && !IsFrozen()) {
    Flush();
    Clear();
  }
}

void ItemListPage::OnSize(UINT nType, int cx, int cy) {
  ItemTablePanel::OnSize(nType, cx, cy);
  ground_.SetRect(CRect(0, 0, std::max(cx, 0), std::max(cy, 0)));
  if (list_ == nullptr || cx <= 0 || cy <= 0) return;
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->m_hWnd != nullptr && ::IsIconic(main->m_hWnd)) return;
  POINT offset = {0, 0};
  if (workspace_ != nullptr) workspace_->GetPaneOffset(&offset);
  // With an offset of 8 in a client area of 300 by 200, the list spans x 8 to 292 and y 10 to 190.
  CRect area(offset.x, 10, cx - offset.x, cy - 10);
  if (HWND search = ::GetDlgItem(m_hWnd, 25400)) {
    HWND cont = workspace_ != nullptr ? ::GetDlgItem(workspace_->m_hWnd, 21050) : nullptr;
    if (cont != nullptr) {
      CRect c;
      ::GetWindowRect(cont, &c);
      // Children are placed in client coordinates, so c is converted. s is not, as only its width
      // counts: 60 wide against a right edge of 290 gives a left of 231.
      ScreenToClient(&c);
      CRect s;
      ::GetWindowRect(search, &s);
      ::SetWindowPos(search, nullptr, c.right + 1 - s.Width(), area.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      area.right = std::min<LONG>(area.right, c.left);
    }
  }
  list_->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // The margins the list left are the page's to paint.
  Invalidate(FALSE);
}

ItemAction* ItemListPage::GetSelectedAction() {
  if (list_ == nullptr || GetItemTable() == nullptr || workspace_ == nullptr) return nullptr;
  uint16_t position = list_->GetSelectedData();
  if (position == kItemNone) return nullptr;
  StatusCode st = 0;
  uint8_t* record = GetItemTable()->GetRecord(st, position);
  if (record == nullptr || workspace_->GetFactory() == nullptr) return nullptr;
  return static_cast<ItemAction*>(workspace_->GetFactory()->CreateItemAction(record, const_cast<NameTable*>(names_)));
}

void ItemListPage::OpenSelected() {
  std::unique_ptr<ItemAction> action(GetSelectedAction());
  if (action != nullptr) action->Open(1);
}

StatusCode ItemListPage::ShowSelected() {
  if (list_ == nullptr || GetItemTable() == nullptr) return 0;
  uint16_t position = list_->GetSelectedData();
  if (position == kItemNone) return 0;
  // The table's listeners follow the selection before the place is shown. GetSelectedAction reads
  // the list's selection again, so the action is that of the row selected after their notices.
  GetItemTable()->Select(position);
  std::unique_ptr<ItemAction> action(GetSelectedAction());
  return action != nullptr ? action->GoTo() : 0;
}

CWnd* MakeItemListPage(WorkspaceWindow* window) {
  if (window == nullptr) return nullptr;
  NavigationContext* context = window->GetNavigationContext();
  DocumentFile* file = context != nullptr ? context->GetFile() : nullptr;
  auto* component =
      file != nullptr ? static_cast<ItemTableComponent*>(file->FindComponent(ItemTableComponent::kKey)) : nullptr;
  auto* names = file != nullptr ? static_cast<NameIndexComponent*>(file->FindComponent(NameIndexComponent::kKey))
                                : nullptr;
  // Either table may be null: without an item table the page registers no listener and OnCreate
  // does not fill the list.
  return new (std::nothrow) ItemListPage(window, component != nullptr ? &component->Table() : nullptr, 75,
                                         window->GetScreenFont(WorkspaceWindow::kTextFont),
                                         names != nullptr ? &names->Table() : nullptr);
}
