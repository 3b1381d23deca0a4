#pragma once
// The small push buttons beside an open field: a bevelled frame in the
// system button colours around a bitmap of the program's module, with a
// tip. The button tracks its own press and, released over itself, posts
// WM_COMMAND with its control id to its parent; it never takes the focus,
// so the field's editor keeps it.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "framework/Controls.h"

class DeviceBitmap;

enum : uint16_t {
  kBitmapStatementButton = 10606,     // the line's statement or schedule
  kBitmapTransactionsButton = 10607,  // an imported amount's transactions
  kTextStatementButtonTip = 10611,
  kTextTransactionsButtonTip = 10612,
  kCmdTransactions = 10009,
};

class FieldButton : public CButton {
  DECLARE_DYNAMIC(FieldButton)
 public:
  // 25002 in status when the bitmap cannot be loaded; tipId -1: no tip.
  FieldButton(StatusCode* status, uint16_t bitmapId, int32_t tipId);
  ~FieldButton() override;

  // A hidden owner-drawn child of parent.
  BOOL CreateButton(CWnd* parent, UINT id);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // The bevel around (x, y, width, height), pushed or raised, then the face
  // inside it; 149 when a brush cannot be made.
  virtual StatusCode DrawFrame(HDC dc, int x, int y, int width, int height, UINT state);
  // The bitmap centred in the rectangle, or stretched into it when larger.
  virtual StatusCode DrawFace(HDC dc, int left, int top, int right, int bottom);
  bool IsPushed() const;

  afx_msg int OnCreate(LPCREATESTRUCT create);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void SetPushed(bool pushed);

  DeviceBitmap* face_ = nullptr;
  int32_t tipId_;
};
