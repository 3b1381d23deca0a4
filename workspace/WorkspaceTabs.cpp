/*
 * Keeps the page windows in one shared rectangle with a tab strip at its bottom, and switches
 * between them. AddPage files a record, makes the strip if there is none and selects the page when
 * no other is current; RemovePage falls back to the first remaining page or drops the strip with
 * the last one. Commands carrying a tab id reach SelectPage through OnCmdMsg. current_ points into
 * a record owned by pages_, so it must be cleared whenever that record goes.
 */
#include "workspace/WorkspaceTabs.h"

#include <algorithm>

#include "document/NavigationState.h"
#include "workspace/WorkspaceWindow.h"

BOOL WorkspaceTabControl::Create(CWnd* parent, HMODULE library, const RECT& rect, UINT id) {
  SetBitmaps(BitmapKey(600, library, 1513, library), BitmapKey(601, library, 1514, library));
  SetTarget(tabs_);
  if (!TabStrip::Create(WS_GROUP, rect, parent, id)) return FALSE;
  Recompute();
  ShowWindow(SW_SHOW);
  return TRUE;
}

WorkspaceTabs::WorkspaceTabs(WorkspaceWindow* window) : NamedCommandTarget("WorkspaceTabs"), window_(window) {}

// Frees the records only; the page windows are not destroyed here, unlike in RemovePage.
WorkspaceTabs::~WorkspaceTabs() {
  pages_.clear();
  current_ = nullptr;
  if (strip_ && strip_->m_hWnd) strip_->DestroyWindow();
}

TabPageInfo* WorkspaceTabs::Find(uint16_t id) const {
  for (const auto& p : pages_) {
    if (p->tabId == id) return p.get();
  }
  return nullptr;
}

int WorkspaceTabs::PageBottom() const {
  int strip = strip_ && strip_->m_hWnd ? strip_->ClientHeight() : 0;
  return rect_.bottom - strip;
}

uint16_t WorkspaceTabs::AddPage(StatusCode* status, TabPageInfo* page) {
  // Holds the record during the call. The failure paths release it undeleted, so after 0xFFFF it
  // still belongs to the caller.
  std::unique_ptr<TabPageInfo> record(page);
  *status = 0;
  uint16_t id = kFirstTabId;
  while (id <= kLastTabId && Find(id)) ++id;
  // The search passes the last id only when all are taken; with 21025 and 21027 in use it stops at
  // 21026.
  if (id > kLastTabId) {
    *status = 10250;
    record.release();
    return 0xFFFF;
  }
  record->tabId = id;
  HWND parent = window_ ? window_->m_hWnd : nullptr;
  if (!strip_) {
    strip_.reset(new (std::nothrow) WorkspaceTabControl(this));
    if (!strip_) {
      *status = 3;
      record.release();
      return 0xFFFF;
    }
    // Without a workspace window the strip remains an object with no window, which is why the
    // later steps test m_hWnd as well.
    if (parent) {
      if (!strip_->Create(window_, window_->GetResourceDll(), rect_, kTabStripId)) {
        strip_.reset();
        *status = 3;
        record.release();
        return 0xFFFF;
      }
    }
  }
  if (strip_->m_hWnd) {
    strip_->Insert(id, record->captionId, window_->GetResourceDll());
    strip_->Recompute();
  }
  // The page is placed while still hidden; SelectPage is what shows it.
  if (record->window && record->window->m_hWnd) {
    ::SetWindowPos(record->window->m_hWnd, nullptr, rect_.left, rect_.top, rect_.right - rect_.left,
                   std::max<LONG>(0, PageBottom() - rect_.top), SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  pages_.push_back(std::move(record));
  // Needs the record in pages_ already, since SelectPage looks it up by id. Remember is 0, so this
  // automatic choice does not overwrite the tab id in the navigation state.
  if (current_ == nullptr) *status = SelectPage(id, 0);
  if (strip_->m_hWnd) {
    // Tabs hidden by the pane stay hidden with a new page.
    strip_->ShowWindow(visible_ ? SW_SHOW : SW_HIDE);
    strip_->UpdateWindow();
  }
  return id;
}

StatusCode WorkspaceTabs::SelectPage(uint16_t id, int remember) {
  if (id == 0xFFFF) id = kFirstTabId;
  TabPageInfo* page = Find(id);
  if (page == nullptr) return 10250;
  if (page == current_ || !strip_) return 0;
  // The old page is hidden and its pending painting dropped before the new one appears.
  if (current_ && current_->window && current_->window->m_hWnd) {
    current_->window->ShowWindow(SW_HIDE);
    ::ValidateRect(current_->window->m_hWnd, nullptr);
  }
  if (remember && window_) {
    if (NavigationState* state = window_->GetNavigationState()) state->SetTabId(id);
  }
  if (strip_->m_hWnd) strip_->Select(id);
  current_ = page;
  // The extra 8 makes the page end where SetRect puts the strip's top: with rect_.top 0,
  // rect_.bottom 400 and a strip 24 high, PageBottom is 376 and both meet at 384.
  if (page->window && page->window->m_hWnd) {
    ::SetWindowPos(page->window->m_hWnd, HWND_TOP, rect_.left, rect_.top, rect_.right - rect_.left,
                   std::max<LONG>(0, PageBottom() - rect_.top + 8), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::RedrawWindow(page->window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  return 0;
}

StatusCode WorkspaceTabs::RemovePage(uint16_t id) {
  auto it = std::find_if(pages_.begin(), pages_.end(), [id](const auto& p) { return p->tabId == id; });
  if (it == pages_.end()) return 10250;
  // Moved out before the erase, so that the record lives to the end of the call and its window can
  // still be reached.
  std::unique_ptr<TabPageInfo> record = std::move(*it);
  pages_.erase(it);
  // Cleared before the fallback selection, so SelectPage does not try to hide the page being
  // removed.
  if (current_ == record.get()) current_ = nullptr;
  if (window_ && window_->m_hWnd && record->window && record->window->m_hWnd) {
    record->window->DestroyWindow();
    record->window = nullptr;
  }
  if (strip_) {
    if (!pages_.empty()) {
      if (strip_->m_hWnd) {
        strip_->Remove(id);
        strip_->Recompute();
      }
      // The front page is the one added earliest, not the one with the lowest id: if 21025 was
      // freed and given out again after 21027 was added, 21027 comes first. Here the choice is
      // remembered.
      if (current_ == nullptr) SelectPage(pages_.front()->tabId, 1);
    } else {
      if (strip_->m_hWnd) strip_->DestroyWindow();
      strip_.reset();
    }
  }
  return 0;
}

uint16_t WorkspaceTabs::FindPage(CWnd* window) const {
  for (const auto& p : pages_) {
    if (p->window == window) return p->tabId;
  }
  return 0xFFFF;
}

CWnd* WorkspaceTabs::GetPageWindow(uint16_t id) const {
  TabPageInfo* p = Find(id);
  return p ? p->window : nullptr;
}

// An unknown id also gives 0, so the result alone does not tell it from a page whose flag is 0.
int32_t WorkspaceTabs::GetPageFlag(uint16_t id) const {
  TabPageInfo* p = Find(id);
  return p ? p->flag : 0;
}

StatusCode WorkspaceTabs::SetPageFlag(uint16_t id, int32_t value) {
  TabPageInfo* p = Find(id);
  if (p == nullptr) return 10250;
  p->flag = value;
  return 0;
}

void WorkspaceTabs::SetVisible(int flag) {
  if (flag == visible_) return;
  if (current_ && current_->window && current_->window->m_hWnd) {
    current_->window->ShowWindow(flag ? SW_SHOW : SW_HIDE);
  } else if (!current_) {
    // With no current page a request to show is turned into hide, and visible_ records that.
    flag = 0;
  }
  if (strip_ && strip_->m_hWnd) strip_->ShowWindow(flag ? SW_SHOW : SW_HIDE);
  visible_ = flag;
}

HRGN WorkspaceTabs::OccupiedRegion() const {
  HRGN all = ::CreateRectRgn(0, 0, 0, 0);
  HWND parent = window_ ? window_->m_hWnd : nullptr;
  if (parent == nullptr) return all;
  // Hidden windows add nothing, so the region covers only what is on screen.
  auto add = [&](HWND child) {
    if (child == nullptr || !::IsWindowVisible(child)) return;
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    HRGN one = ::CreateRectRgnIndirect(&r);
    ::CombineRgn(all, all, one, RGN_OR);
    ::DeleteObject(one);
  };
  if (strip_) add(strip_->m_hWnd);
  for (const auto& p : pages_) add(p->window ? p->window->m_hWnd : nullptr);
  return all;
}

void WorkspaceTabs::SetRect(const RECT& rect) {
  // What the strip and pages leave uncovered is the workspace's to paint again.
  HRGN before = OccupiedRegion();
  // The old region has to be taken before this point, while the windows still stand at their
  // former places.
  rect_ = rect;
  int bottom = rect_.bottom;
  if (strip_ && strip_->m_hWnd) {
    bottom = rect_.bottom - strip_->ClientHeight() + 8;
    ::SetWindowPos(strip_->m_hWnd, nullptr, rect_.left + 5, bottom, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    ::RedrawWindow(strip_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  // Hidden pages are resized too. The moves suppress redrawing, so the current page is repainted
  // explicitly afterwards.
  for (const auto& p : pages_) {
    if (p->window && p->window->m_hWnd) {
      ::SetWindowPos(p->window->m_hWnd, nullptr, rect_.left, rect_.top, rect_.right - rect_.left,
                     std::max<LONG>(0, bottom - rect_.top), SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
  }
  if (current_ && current_->window && current_->window->m_hWnd) {
    ::RedrawWindow(current_->window->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  HRGN after = OccupiedRegion();
  // Keeps the part covered before but not now: if the bottom edge rises from 400 to 300, the strip
  // of workspace between them is invalidated. Without a workspace window both regions are empty,
  // so window_ is not dereferenced.
  if (::CombineRgn(before, before, after, RGN_DIFF) > NULLREGION) ::InvalidateRgn(window_->m_hWnd, before, TRUE);
  ::DeleteObject(after);
  ::DeleteObject(before);
}

void WorkspaceTabs::GetPageRect(RECT* out) const {
  ::SetRectEmpty(out);
  if (!current_ || !current_->window || !current_->window->m_hWnd || !window_ || !window_->m_hWnd) return;
  ::GetWindowRect(current_->window->m_hWnd, out);
  ::MapWindowPoints(nullptr, window_->m_hWnd, reinterpret_cast<POINT*>(out), 2);
}

// Zero locks and nonzero unlocks. Locks nest: only the first lock and the matching last unlock
// send WM_SETREDRAW, so two locks need two unlocks. An unlock at count 0 does nothing.
void WorkspaceTabs::LockPageRedraw(int unlock) {
  HWND page = current_ && current_->window ? current_->window->m_hWnd : nullptr;
  if (page == nullptr) return;
  if (!unlock) {
    if (lockCount_++ == 0) ::SendMessageA(page, WM_SETREDRAW, FALSE, 0);
    return;
  }
  if (lockCount_ > 0 && --lockCount_ == 0) ::SendMessageA(page, WM_SETREDRAW, TRUE, 0);
}

BOOL WorkspaceTabs::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A non-null pHandlerInfo only asks who would handle the command, so it must not switch pages.
  // The range test comes before the cast, which would otherwise cut 86561 down to 21025 and select
  // that page.
  if (nCode == CN_COMMAND && pHandlerInfo == nullptr && nID <= 0xFFFF && Find(uint16_t(nID))) {
    SelectPage(uint16_t(nID), 1);
    return TRUE;
  }
  return NamedCommandTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
