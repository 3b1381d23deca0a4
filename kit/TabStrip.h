#pragma once
// Win32 only. The tab strip control base: a row of tabs under a page area,
// each tab an item of (id, caption string id, module), drawn on bitmap faces
// (cell 5611 with its 5609 slice, as push faces; the normal bitmap for the
// others and the selected bitmap for the current tab), as wide as its
// caption plus the face's caps. A click or an arrow key selects a tab and
// tells the notification target: the tab's id as a command (CN_COMMAND,
// without handler information), which a target answers by showing that page.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "foundation/Status.h"
#include "framework/CmdTarget.h"
#include "framework/Wnd.h"
#include "kit/OffscreenBuffer.h"
#include "render/BitmapCache.h"
#include "render/ViewNode.h"

class TabStrip : public CWnd {
  DECLARE_DYNAMIC(TabStrip)
 public:
  TabStrip() = default;
  ~TabStrip() override;

  void SetBitmaps(const BitmapKey& normal, const BitmapKey& selected);
  void SetTarget(CCmdTarget* target) { target_ = target; }
  // A child window (style | WS_CHILD) with the rectangle and id; nonzero on success.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Appends a tab; 10250 when the id is taken.
  StatusCode Insert(uint16_t id, uint16_t captionId, HMODULE module);
  // 10250 when no tab has the id.
  StatusCode Select(uint16_t id);
  StatusCode Remove(uint16_t id);
  // Lays the tabs out again (after a change of tabs, captions or font) and
  // sizes the window to them: their widths together, the face's height.
  void Recompute();
  // The height the strip needs: the face's height, else the font's plus 8.
  int ClientHeight() const;
  // Left and right select the neighbour tab: 0 when taken, 1 otherwise.
  int HandleKey(UINT vk);
  uint16_t GetCurrentId() const { return current_; }
  int GetCount() const { return int(tabs_.size()); }
  // The tab's rectangle in the strip's client area (empty when unknown).
  RECT TabRect(uint16_t id) const;
  ViewNode& Node() { return node_; }

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()

 private:
  struct Tab {
    uint16_t id;
    uint16_t captionId;
    HMODULE module;
    char caption[128];
    RECT rect;
  };
  int IndexOf(uint16_t id) const;
  void Notify(uint16_t id);
  void DrawTab(HDC dc, const Tab& tab, bool selected);

  std::vector<Tab> tabs_;
  BitmapKey normal_, selected_;
  CCmdTarget* target_ = nullptr;
  uint16_t current_ = 0xFFFF;
  OffscreenBuffer buffer_;
  ViewNode node_;
};
