#pragma once
// The cells of the first two entry modes, which take no input: type 1 marks
// the position with a window that never gets a size; type 2 shows the open
// field as the page draws it, on a teal ground, in a window over the field.
// A press on the type-2 picture switches a view that promotes on action to
// entry mode 2.
#include <windows.h>

#include "fields/FieldCell.h"

class FieldType1Window : public CWnd {
  DECLARE_DYNAMIC(FieldType1Window)
 public:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};

class FieldType2Window : public CWnd {
  DECLARE_DYNAMIC(FieldType2Window)
 public:
  enum : COLORREF { kGround = 0x808000 };
  void SetOwnerCell(class FieldType2Cell* cell) { cell_ = cell; }
  // Draws the cell's field into the device context at the window's origin.
  void DrawField(CDC* dc);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  FieldType2Cell* cell_ = nullptr;
};

class FieldType1Cell : public FieldCell {
 public:
  FieldType1Cell(FieldGrid* grid, FieldGridWindow* view) : FieldCell(grid, view, 1) {}
  ~FieldType1Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  StatusCode Refresh(int*) override { return 0; }
  CWnd* GetFocusWindow() override { return &window_; }

 private:
  FieldType1Window window_;
};

class FieldType2Cell : public FieldCell {
 public:
  FieldType2Cell(FieldGrid* grid, FieldGridWindow* view) : FieldCell(grid, view, 2) {}
  ~FieldType2Cell() override;
  StatusCode Bind(uint16_t field, uint16_t sub) override;
  void Show(int show) override;
  StatusCode Refresh(int* rebuild) override;
  StatusCode Relayout() override;
  CWnd* GetFocusWindow() override { return &window_; }
  FieldGridWindow* GetView() const { return view_; }
  // The field's rectangle in the view's client coordinates; empty off the page.
  RECT FieldRect() const;

 private:
  FieldType2Window window_;
};
