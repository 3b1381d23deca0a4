#pragma once
// Win32 only. List boxes of the panels and dialogs:
// - ListControl: a list box made by the panel (Create) or a dialog's list
//   box taken over (Attach); AddLine adds a line with its data. With the
//   notify option a double click or Enter sends the command window the
//   command WM_COMMAND(context id, LBN_DBLCLK, lParam 0) and a selection
//   change WM_COMMAND(context id, LBN_SELCHANGE, 0); the list box's own
//   notification still reaches its parent.
// - OwnerDrawList: fixed-height owner-drawn rows (LBS_OWNERDRAWFIXED |
//   LBS_HASSTRINGS), each drawn by DrawRow into an off-screen buffer.
#include <windows.h>

#include <cstdint>

#include "framework/Controls.h"
#include "kit/OffscreenBuffer.h"

class ListControl : public CListBox {
  DECLARE_DYNAMIC(ListControl)
 public:
  enum : uint32_t { kNotify = 1 };
  ListControl(uint16_t contextId = 0, uint32_t options = 0, CWnd* commandWindow = nullptr, int notify = 0);

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // Takes over the dialog's control of that id; FALSE when there is none.
  BOOL Attach(UINT id, CWnd* dialog);
  // The line's index, or below 0 on failure (LB_ERR, LB_ERRSPACE).
  int AddLine(const char* text, DWORD_PTR data, int index = -1);
  uint16_t GetContextId() const { return contextId_; }

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int VKeyToItem(UINT nKey, UINT nIndex) override;

 private:
  void Tell(UINT code);
  uint16_t contextId_;
  uint32_t options_;
  CWnd* commandWindow_;
  int notify_;
};

class OwnerDrawList : public ListControl {
  DECLARE_DYNAMIC(OwnerDrawList)
 public:
  OwnerDrawList(uint16_t contextId = 0, uint32_t options = 0, CWnd* commandWindow = nullptr, int notify = 0,
                int rowHeight = 18)
      : ListControl(contextId, options, commandWindow, notify), rowHeight_(rowHeight) {}
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int RowHeight() const { return rowHeight_; }
  // The rows' height from now on (the window's too when it exists).
  void SetRowHeight(int height);
  // Draws one row; the base: the line's text, highlighted when selected, an
  // ellipsis where it does not fit.
  virtual void DrawRow(HDC dc, const RECT& rect, int index, bool selected, bool focused);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 private:
  int rowHeight_;
  OffscreenBuffer buffer_;
};
