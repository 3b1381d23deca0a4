#pragma once
// The form view: the page of one form instance (FieldEditWindow) with the
// entry layer on top. The keys move between fields (Tab and Shift+Tab in
// tab order, Enter, the arrows to the nearest field that way, Ctrl+Home and
// Ctrl+End to the first and last), committing the open cell first; a
// refused commit keeps the cell and the key does nothing. Editors hand
// their unused keys to the view as message 3027. The mouse opens the field
// it presses, follows a drag and settles on release. When the instance's
// form work has run (0xBD1) the open cell reloads and the page repaints.
#include <windows.h>

#include <cstdint>

#include "document/HandlerList.h"
#include "ui/FieldEditWindow.h"

class FieldCellFactory;
class FieldGrid;

enum : UINT {
  kMsgViewActivate = 3028,  // posted to itself when the focus arrives
  kMsgViewGoTo = 3031,      // wParam field, lParam sub-position
  kMsgHideCells = 3032,     // every other view hides its cell
  kMsgTabPastEnd = 3033,    // to the owner; wParam 1 going backwards; nonzero: the owner took the focus
  kMsgMarkedLeft = 3034,
  kMsgFocusEntering = 3035,
  kMsgViewEscape = 3036,
  kCmdMarkedLeft = 10500,
};

class FieldGridWindow : public FieldEditWindow {
  DECLARE_DYNAMIC(FieldGridWindow)
 public:
  enum : int32_t { kViewDocument = 10001, kViewDialog = 10004 };

  FieldGridWindow(StatusCode* status, DocumentObject* document, FormInstance* instance,
                  int32_t viewId = kViewDocument, const FieldEditOptions& options = FieldEditOptions());
  ~FieldGridWindow() override;

  StatusCode Initialize(UINT type, int cx, int cy) override;
  // Moves the open cell; keep leaves the view's current position as it was.
  virtual StatusCode GoToField(uint16_t field, uint16_t sub, int scroll, int keep);
  StatusCode SetEntryMode(int32_t mode);
  int32_t GetEntryMode() const { return entryMode_; }
  // Set by the entry pages' field windows: a press switches to entry mode 2.
  void SetPromoteOnAction(uint16_t flag) { promoteOnAction_ = flag; }
  uint16_t PromotesOnAction() const { return promoteOnAction_; }
  FieldGrid* GetFieldGrid() const { return grid_; }
  FieldCellFactory* GetFactory() const { return factory_; }
  int32_t GetViewId() const { return viewId_; }
  void GetPosition(uint16_t& field, uint16_t& sub) const {
    field = field_;
    sub = sub_;
  }

  // Navigation over the grid; 4 without one.
  virtual StatusCode FirstField(uint16_t& field, uint16_t& sub, int backwards);
  virtual StatusCode NextTabField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub, int backwards,
                                  int* found, int* wrapped);
  virtual StatusCode NextEnterField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub);
  virtual StatusCode NextHorizontalField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                         int leftwards);
  virtual StatusCode NextVerticalField(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                       int upwards);
  virtual FieldCellFactory* CreateFieldCellFactory();

  // A value from outside goes into the open typed-value cell as typed
  // input and is committed there; 4 when there is no such cell, 4 too when
  // the commit refuses it (the cell says why).
  uint16_t CanTakeValue() override;
  StatusCode TakeValue(const char* text) override;

  // The field order of the dialogs over the view: its tab order.
  void GetCurrentPosition(uint16_t& field, uint16_t& sub) const override { GetPosition(field, sub); }
  StatusCode GetFirstPosition(uint16_t& field, uint16_t& sub, int backwards) override {
    return FirstField(field, sub, backwards);
  }
  StatusCode GetAdjacentPosition(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                 int direction) override {
    return NextTabField(outField, outSub, field, sub, direction, nullptr, nullptr);
  }

  // The view's keys: 1 when the key was used.
  virtual int OnKeyDown(UINT key);
  virtual int HandleOtherKey(UINT key);
  // Commits the open cell before the window closes.
  StatusCode CommitEdit() override;
  void PressAt(int x, int y);
  // After a release: pumps the queue for up to the double-click time (on
  // the application's clock), dropping mouse messages; a button release
  // in that time ends the wait and posts WM_LBUTTONDBLCLK to the view at
  // its point. 1 when it did, 0 when the time ran out.
  int WaitForDoubleClick();
  CWnd* GetOwnerWindow();

  StatusCode DrawPage(const RECT& rect, CDC* dc, int whole) override;
  // Commands go to the view's handlers first, then its own (the line's
  // detail), the open cell's (the override switch) and, for Cut, Copy,
  // Paste and the estimate mark, the open cell's editor.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // The modules attached to this view (its zoom commands and the rest).
  HandlerList& Handlers() { return handlers_; }
  // Activated, the view shows its cell and becomes the active field
  // window; unless it shows a statement, every other view hides its cell
  // (3032). Deactivated, its cell is committed and hidden.
  CommandBarSet* OnActivateWindow(int16_t active) override;
  // The active field window of the program; null when none is.
  static FieldGridWindow* GetActiveFieldWindow();

  afx_msg LRESULT OnEditorKey(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKeyDownMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  // The right button opens the field under it and its cell's context menu;
  // beside the fields, the view's own menu (GetContextMenuId).
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  // The menu shown for a click beside the fields; 0: none.
  virtual UINT GetContextMenuId() { return 0; }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg LRESULT OnFormUpdated(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewActivate(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnViewGoTo(WPARAM wParam, LPARAM lParam);
  // 3032: another view became active; this one hides its cell unless it is
  // the active one (and wParam is 0).
  afx_msg LRESULT OnHideCells(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 protected:
  void CheckMarkedField();

 private:
  FieldCellFactory* factory_ = nullptr;
  FieldGrid* grid_ = nullptr;
  uint16_t field_ = 0, sub_ = 0;
  uint16_t markedField_ = 0xFFFF;
  uint16_t pressedField_ = 0, pressedSub_ = 0;
  int32_t returnToPosition_ = 1;
  int32_t hideInactive_ = 1;
  RECT fieldMargins_ = {0, 15, 0, 15};
  int32_t entryMode_ = 2;
  uint16_t promoteOnAction_ = 0;
  int32_t viewId_;
  HandlerList handlers_;
};
