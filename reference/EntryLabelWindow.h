#pragma once
// Win32 only. The label of an entry-page input entry whose text can hold a
// link: over the link the pointer becomes the program's busy cursor, and a
// click on it follows the link. The entry lays out and hit-tests its own
// label through LabelLinkSource (the entry page's input entry answers it).
#include <windows.h>

#include "foundation/Status.h"
#include "framework/Wnd.h"

class LabelLinkSource {
 public:
  virtual ~LabelLinkSource() = default;
  // With a point (the label window's client coordinates): non-zero when it
  // lies on the label's link. With null: lays the label out (and draws it)
  // in the window.
  virtual int LayoutLabel(const POINT* point, CWnd* window) = 0;
  // Follows the label's link: its status.
  virtual StatusCode FollowLink() = 0;
};

// The program's busy cursor (its icon 8000) when busy is set, else the arrow.
void SetBusyCursor(int busy);

class EntryLabelWindow : public CWnd {
 public:
  explicit EntryLabelWindow(LabelLinkSource* entry) : entry_(entry) {}
  LabelLinkSource* GetEntry() const { return entry_; }
  // 1 when the point (client coordinates) lies on the label's link.
  int IsOnLink(POINT point);
  // A click at the point: the link's status when the point is on it, else 0.
  StatusCode Click(POINT point);

 protected:
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnPaint();
  afx_msg LRESULT OnSetFont(WPARAM font, LPARAM redraw);
  afx_msg LRESULT OnGetFont(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  LabelLinkSource* entry_;
  HFONT font_ = nullptr;  // not owned
};
