#pragma once
// Win32 only. The child window in which one RetrievalView is drawn: every
// pane of a library window is one. It gives the view its rectangle, paints
// it, keeps its scroll bars in step with it, turns keys and the mouse into
// view operations, picks the cursor by what lies under the pointer and
// hands followed links to its notify window as message 2032.
#include <windows.h>

#include <cstdint>

#include "framework/Wnd.h"
#include "reference/RetrievalView.h"

class RetrievalSession;

enum : UINT { kMsgFollowLink = 2032 };  // lParam: a ResultEntry; answer 1 when taken
enum : uint16_t { kLinkCursorId = 25600, kNoContextMenu = 0xFFFF };

class LibraryTextWindow : public CWnd {
public:
  // menuOwner null: the main window.
  LibraryTextWindow(uint32_t contextMenuId, CWnd* menuOwner, uint16_t cursorId, int selection);
  ~LibraryTextWindow() override;

  // A child window of the class every pane shares.
  BOOL CreatePane(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // 10250 with a session but no window; the old view goes either way.
  StatusCode SetSession(RetrievalSession* session, int redraw);
  StatusCode SetZoom(LONG percent, int redraw);
  StatusCode GoToReference(const ReferenceItem& reference, int redraw);
  StatusCode NextHit(int backward, int redraw);
  StatusCode SetViewValue(LONG value, int redraw);
  StatusCode SetPalette(HGDIOBJ object, LONG value, int redraw);
  // Repaints the view into each child's area; the union of those areas.
  RECT PaintChildren(HDC dc);
  // Page, Home, End and arrow keys with Shift up scroll; 1 when taken.
  int ScrollKey(UINT key);

  void Layout();
  void UpdateScrollBars();
  void RedrawAll();

  RetrievalView* GetView() const { return view_; }
  void SetNotifyWindow(HWND window) { notify_ = window; }
  HWND GetNotifyWindow() const { return notify_; }
  void SetScrolling(int horizontal, int vertical) { hScroll_ = horizontal; vScroll_ = vertical; }
  int GetSelection() const { return selection_; }
  // The cursor last chosen for the pointer: the link, I-beam or arrow cursor.
  HCURSOR GetChosenCursor() const { return cursor_; }
  HCURSOR GetLinkCursor() const { return linkCursor_; }
  HCURSOR GetBeamCursor() const { return beamCursor_; }
  HCURSOR GetArrowCursor() const { return arrowCursor_; }

protected:
  // The view on the session for this window; tests give fakes.
  virtual RetrievalView* MakeView(StatusCode* status, RetrievalSession* session);
  // Called once a new view is set, before the layout.
  virtual void PrepareView() {}
  // The vertical and horizontal scroll steps of both scroll messages and keys.
  void ScrollVertical(int code, LONG thumb);
  void ScrollHorizontal(int code, LONG thumb);

  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg UINT OnGetDlgCode();
  DECLARE_MESSAGE_MAP()

  RetrievalView* view_ = nullptr;
  uint32_t contextMenu_;
  HWND notify_ = nullptr;
  CWnd* menuOwner_;
  int selection_;
  int hScroll_ = 0;
  int vScroll_ = 0;
  int inLayout_ = 0;
  HCURSOR linkCursor_ = nullptr;
  HCURSOR beamCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  HCURSOR cursor_ = nullptr;
  bool ownLinkCursor_ = false;
};
