#pragma once
// Win32 only. A tree of items (the system's tree view) with data per item
// and a mark of 0, 1 or 2 per item (its state image). Selection changes and
// mark changes reach the parent as WM_NOTIFY: kSelChanged with the tree's
// own NMTREEVIEW, kMarkChanged with a TreeMarkNotify.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "framework/Wnd.h"

struct TreeMarkNotify {
  NMHDR hdr;
  HTREEITEM item;
  int mark;
};

class TreeControl : public CWnd {
  DECLARE_DYNAMIC(TreeControl)
 public:
  enum : UINT { kSelChanged = TVN_SELCHANGEDA, kMarkChanged = 0x0FFF0001 };
  enum : uint32_t { kNotifyMarks = 2 };
  // constant: the style bits added to the tree view's; flags: kNotifyMarks
  // sends kMarkChanged.
  TreeControl(uint32_t constant = 0, uint32_t flags = kNotifyMarks) : constant_(constant), flags_(flags) {}
  ~TreeControl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL Attach(UINT id, CWnd* dialog);
  HTREEITEM AddRoot(const char* text, LPARAM data) { return AddItem(TVI_ROOT, text, data); }
  HTREEITEM AddItem(HTREEITEM parent, const char* text, LPARAM data);
  BOOL Expand(HTREEITEM item, bool expand = true);
  HTREEITEM GetSelected() const;
  BOOL Select(HTREEITEM item);
  LPARAM GetData(HTREEITEM item) const;
  // 0 none, 1 and 2 the two marks; 0 for an unknown item.
  int GetMark(HTREEITEM item) const;
  void SetMark(HTREEITEM item, int mark);

 private:
  void PrepareMarks();
  uint32_t constant_;
  uint32_t flags_;
  HIMAGELIST marks_ = nullptr;
};
