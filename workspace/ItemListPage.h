#pragma once
// Win32 only. The workspace's first tab page: the list of the places the
// preparer visited (the item table's rows), each opened or shown through
// its item action. While the workspace is frozen (its redraw lock, or the
// tabs' page lock) the table's notices are queued and replayed at the first
// free moment: the next notice, a paint, or timer 666.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "render/nodes/PanelNode.h"
#include "workspace/DocumentItemListWindow.h"
#include "workspace/ItemActions.h"
#include "workspace/ItemTablePanel.h"

class WorkspaceWindow;

enum : UINT { kItemListTimer = 666, kItemListTimerMs = 500 };
enum : uint16_t { kItemListTemplate = 75, kItemListControlId = 21045 };

class ItemListPage : public ItemTablePanel {
  DECLARE_DYNAMIC(ItemListPage)
 public:
  enum State : uint32_t { kWaiting = 0, kFlushing = 1, kIdle = 2 };
  struct Change {
    uint32_t kind;  // 0 refreshed, 1 selected, 2 inserted, 3 removed
    uint16_t position, previous, count;
  };

  // names: the document file's name table (null: none).
  ItemListPage(WorkspaceWindow* workspace, DocumentItemTable* table, uint32_t value, HFONT font,
               const NameTable* names = nullptr);
  ~ItemListPage() override;

  DocumentItemListWindow* GetListWindow() const { return list_; }
  // A new action for the selected row (the caller deletes it), or null.
  virtual ItemAction* GetSelectedAction();
  void OpenSelected();
  StatusCode ShowSelected();

  StatusCode OnRowChanged(uint16_t position) override;
  StatusCode OnSelectionChanged(uint16_t now, uint16_t old) override;
  StatusCode OnRowsInserted(uint16_t position, uint16_t count) override;
  StatusCode OnRowsRemoved(uint16_t position, uint16_t count) override;

  uint32_t GetDeferredState() const { return state_; }
  const std::vector<Change>& GetQueue() const { return queue_; }
  // Frozen: the workspace's redraw lock or the tabs' page lock is held.
  virtual bool IsFrozen() const;

  int CreateItem(const TemplateItem& item) override;
  BOOL EraseBackground(CDC*) override { return TRUE; }
  // A double click or Enter on a row shows its place.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  StatusCode Notice(uint32_t kind, uint16_t position, uint16_t previous, uint16_t count);
  StatusCode Pass(const Change& change);
  void Flush();
  void Clear();

  WorkspaceWindow* workspace_;
  const NameTable* names_;
  DocumentItemListWindow* list_ = nullptr;
  // The page's ground around the list: without it the margins keep what
  // was drawn there before (the list where it was made, the frame behind).
  PanelNode ground_;
  std::vector<std::unique_ptr<CWnd>> buttons_;
  uint32_t state_ = kIdle;
  std::vector<Change> queue_;
};
