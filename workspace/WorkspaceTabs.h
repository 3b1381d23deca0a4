#pragma once
// Up to five page windows below the workspace's pane, one shown at a time
// under a tab strip. Each page gets the lowest free tab id of 21025-21029;
// the strip exists exactly while a page does.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "foundation/Status.h"
#include "kit/TabStrip.h"

class WorkspaceTabs;
class WorkspaceWindow;

enum : uint16_t { kFirstTabId = 21025, kLastTabId = 21029, kTabStripId = 3001 };

// One page: its window (not owned), tab id, flag, first id and caption.
struct TabPageInfo {
  CWnd* window = nullptr;
  uint16_t tabId = 0xFFFF;
  int32_t flag = 1;
  uint16_t firstId = 0xFFFF;
  uint16_t captionId = 0xFFFF;
};

class WorkspaceTabControl : public TabStrip {
 public:
  explicit WorkspaceTabControl(WorkspaceTabs* tabs) : tabs_(tabs) {}
  // A child of the workspace window, its faces bitmaps 600 (style table
  // 1513) and 601 (1514) of the library; nonzero on success.
  BOOL Create(CWnd* parent, HMODULE library, const RECT& rect, UINT id);

 private:
  WorkspaceTabs* tabs_;
};

class WorkspaceTabs : public NamedCommandTarget {
 public:
  explicit WorkspaceTabs(WorkspaceWindow* window);
  ~WorkspaceTabs() override;

  // The new page's tab id; 0xFFFF with 10250 when all five are in use, 3
  // when the strip cannot be made. The record becomes the tabs'.
  uint16_t AddPage(StatusCode* status, TabPageInfo* page);
  // 0xFFFF selects 21025; 10250 when no page has the id. The page shown
  // already changes nothing; with remember its id goes to the navigation
  // state.
  StatusCode SelectPage(uint16_t id, int remember);
  StatusCode RemovePage(uint16_t id);
  uint16_t FindPage(CWnd* window) const;
  CWnd* GetPageWindow(uint16_t id) const;
  int32_t GetPageFlag(uint16_t id) const;
  StatusCode SetPageFlag(uint16_t id, int32_t value);
  uint16_t GetCurrentId() const { return current_ ? current_->tabId : 0xFFFF; }
  int HasCurrentPage() const { return visible_ && current_ ? 1 : 0; }
  uint16_t GetPageCount() const { return uint16_t(pages_.size()); }
  void SetVisible(int flag);
  void SetRect(const RECT& rect);
  void GetPageRect(RECT* out) const;
  void LockPageRedraw(int unlock);
  int GetPageRedrawLockCount() const { return lockCount_; }
  WorkspaceTabControl* GetStrip() const { return strip_.get(); }

  // A page id arriving as a command selects that page.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

 private:
  TabPageInfo* Find(uint16_t id) const;
  // The visible strip's and pages' windows together, in the workspace's
  // client coordinates; the caller deletes it.
  HRGN OccupiedRegion() const;
  int PageBottom() const;

  WorkspaceWindow* window_;
  std::unique_ptr<WorkspaceTabControl> strip_;
  int lockCount_ = 0;
  RECT rect_ = {0, 0, 0, 0};
  std::vector<std::unique_ptr<TabPageInfo>> pages_;
  int visible_ = 1;
  TabPageInfo* current_ = nullptr;
};
