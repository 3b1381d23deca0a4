#pragma once
// The entry layer of a form view: the field navigator over the page, the
// one active cell, and the moves between positions (commit the old cell,
// find the new one's type, bind, show, store the position, post 10028).
// The override switch (command 10013) is the grid's: it turns the active
// calculated line into the user's and back, and rebuilds the cell.
#include <windows.h>

#include <cstdint>

#include "fields/value/FieldNavigator.h"
#include "framework/Wnd.h"

class FieldCell;
class FieldCellFactory;
class FieldGridWindow;
class PageRenderer;

enum : UINT {
  kCmdToggleSwitch = 10013,
  kTextSwitchOn = 10513,   // "override" while the switch is off
  kTextSwitchOff = 10514,  // while it is on
};

class FieldGrid : public CCmdTarget {
 public:
  FieldGrid(FieldCellFactory* factory, PageRenderer* pageView);
  ~FieldGrid() override;

  // Keeps the view, makes the cells of every type and indexes the page.
  StatusCode Attach(FieldGridWindow* view);
  FieldGridWindow* GetWindow() const { return window_; }
  FieldNavigator& GetNavigator() { return navigator_; }
  PageRenderer* GetPageView() const { return pageView_; }
  FieldCellFactory* GetFactory() const { return factory_; }
  FieldCell* GetActiveCell() const { return active_; }
  int GetActiveType() const { return activeType_; }

  // 1 when the position is reached; 0 with a status, or without one when a
  // commit refused (the old cell then stays open). A lookup or bind that
  // fails after the old cell closed reopens the old cell.
  int MoveTo(StatusCode* status, uint16_t field, uint16_t sub, int rebuild, int select);
  // 1 when the active cell may be left (its input committed).
  int CommitActive(int report);
  void SetActive(int active);
  void ShowActive(int show);
  int HasChanges() const;
  void GetActivePosition(uint16_t& field, uint16_t& sub) const;
  int GetEditorRect(RECT* rect) const;
  // The active cell's editor with its visible side button (screen
  // coordinates); 0 without a shown cell.
  int GetActiveScreenRect(RECT* rect) const;
  void ToggleActive();
  // The active cell's double-click action; 0 without a cell.
  StatusCode DoubleClickActive();
  // The active cell's context menu at the screen point; 0 without a cell.
  StatusCode ShowContextMenu(int x, int y);
  int IsHiding() const { return hiding_; }
  void SetHideInactive(uint16_t flag) { hideInactive_ = flag; }
  StatusCode Relayout();
  // After form work: the active cell reloads its value.
  StatusCode Refresh();
  // Indexes the page again (a table's rows changed).
  StatusCode Reindex();
  class TableFieldCell* GetTableField() const;

  // The type of cell a position opens as: 4 with choices, 3 when typing is
  // allowed, else 5; a check cell 8; 0 with status 4 off the page.
  int LookupCell(StatusCode* status, uint16_t field, uint16_t sub);
  // Whether Tab and Enter stop at the position: not at display placements
  // or calculated lines without their override.
  bool IsTabStop(const FieldLocation& place);

  StatusCode FirstOrLastField(uint16_t& field, uint16_t& sub, bool last);
  StatusCode FindNextField(uint16_t field, uint16_t sub, uint16_t& outField, uint16_t& outSub, bool& found,
                           bool& wrapped, bool back, uint8_t filter);
  StatusCode FindFieldInDirection(int direction, uint16_t field, uint16_t sub, uint16_t& outField,
                                  uint16_t& outSub, bool& found);
  bool IsKind3or4(uint16_t field, uint16_t sub) const { return navigator_.IsKind3or4(field, sub); }
  StatusCode SetPosition(uint16_t field, uint16_t sub);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  afx_msg void ToggleSwitch();
  afx_msg void UpdateSwitchCommand(CCmdUI* pCmdUI);
  // Command 10013's state: an active cell whose switch is on or offered.
  bool IsSwitchCommandEnabled() const;
  DECLARE_MESSAGE_MAP()

 private:
  FieldCellFactory* factory_;
  PageRenderer* pageView_;
  FieldGridWindow* window_ = nullptr;
  FieldNavigator navigator_;
  FieldCell* active_ = nullptr;
  int activeType_ = 0;
  uint16_t hideInactive_ = 1;
  uint16_t hiding_ = 0;
};
