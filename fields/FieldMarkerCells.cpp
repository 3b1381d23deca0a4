/*
 * Supplies the two cells that show the open field without taking input, each owning a child window
 * of the view. Bind creates that window on first use and keeps it for later fields; type 2 then
 * moves it over the field and invalidates it. Painting goes back from the window through its owner
 * cell to the view's page renderer, so the window stores no picture of its own.
 */
#include "fields/FieldMarkerCells.h"

#include "fields/FieldGridWindow.h"
#include "render/PageRenderer.h"

IMPLEMENT_DYNAMIC(FieldType1Window, CWnd)
IMPLEMENT_DYNAMIC(FieldType2Window, CWnd)

namespace {
enum : UINT { kType1Id = 1102, kType2Id = 1103 };
}  // namespace

BEGIN_MESSAGE_MAP(FieldType1Window, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void FieldType1Window::OnPaint() { CPaintDC dc(this); }
BOOL FieldType1Window::OnEraseBkgnd(CDC*) { return TRUE; }

BEGIN_MESSAGE_MAP(FieldType2Window, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL FieldType2Window::OnEraseBkgnd(CDC*) { return TRUE; }

void FieldType2Window::OnPaint() {
  CPaintDC dc(this);
  DrawField(&dc);
}

void FieldType2Window::DrawField(CDC* dc) {
  // Field 0 draws nothing, and neither does a field off the page, whose rectangle comes back empty
  // and fails the size test below.
  if (cell_ == nullptr || cell_->GetField() == 0 || dc == nullptr) return;
  FieldGridWindow* view = cell_->GetView();
  PageRenderer* page = view != nullptr ? view->GetRenderer() : nullptr;
  const RECT r = cell_->FieldRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (page == nullptr || w <= 0 || h <= 0) return;
  // The field as the page draws it, in a bitmap of its own; a border of 11
  // pixels keeps what the page draws around the field out of the picture.
  CClientDC viewDc(view);
  HDC work = ::CreateCompatibleDC(viewDc.m_hDC);
  // Made from the view's DC because a new memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would lose the colours.
  HBITMAP bitmap = work != nullptr ? ::CreateCompatibleBitmap(viewDc.m_hDC, w + 22, h + 22) : nullptr;
  if (bitmap == nullptr) {
    if (work != nullptr) ::DeleteDC(work);
    return;
  }
  // The shifted origin lets the page draw in view coordinates: with r.left at 200 the origin is
  // -189, so the field's left edge lands at x = 11, where the copy below starts.
  HGDIOBJ old = ::SelectObject(work, bitmap);
  ::PatBlt(work, 0, 0, w + 22, h + 22, WHITENESS);
  ::SetViewportOrgEx(work, 11 - r.left, 11 - r.top, nullptr);
  CDC* workDc = CDC::FromHandle(work);
  page->DrawField(cell_->GetField(), cell_->GetSub(), workDc);
  ::SetViewportOrgEx(work, 0, 0, nullptr);
  // On the teal ground: the page's white goes, its ink stays.
  HBRUSH ground = ::CreateSolidBrush(kGround);
  // The AND copy needs the ground filled first: white leaves the teal as it is, black stays black,
  // and pure red also turns black because teal has no red.
  RECT all{0, 0, w, h};
  ::FillRect(dc->m_hDC, &all, ground);
  ::DeleteObject(ground);
  ::BitBlt(dc->m_hDC, 0, 0, w, h, work, 11, 11, SRCAND);
  ::SelectObject(work, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(work);
}

void FieldType2Window::OnLButtonDown(UINT, CPoint) {
  FieldGridWindow* view = cell_ != nullptr ? cell_->GetView() : nullptr;
  if (view != nullptr && view->GetEntryMode() == 1 && view->PromotesOnAction()) view->SetEntryMode(2);
}

FieldType1Cell::~FieldType1Cell() {
  if (window_.GetSafeHwnd() != nullptr) window_.DestroyWindow();
}

StatusCode FieldType1Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  if (window_.GetSafeHwnd() == nullptr && view_ != nullptr && view_->GetSafeHwnd() != nullptr)
    window_.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), view_, kType1Id);
  return 0;
}

void FieldType1Cell::Show(int show) {
  FieldCell::Show(show);
  if (window_.GetSafeHwnd() != nullptr) window_.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

FieldType2Cell::~FieldType2Cell() {
  if (window_.GetSafeHwnd() != nullptr) window_.DestroyWindow();
}

RECT FieldType2Cell::FieldRect() const {
  RECT r{0, 0, 0, 0};
  // Clears whatever a failed call may have left in r, so callers can rely on an empty size.
  if (!FieldClientRect(r)) r = RECT{0, 0, 0, 0};
  return r;
}

StatusCode FieldType2Cell::Bind(uint16_t field, uint16_t sub) {
  FieldCell::Bind(field, sub);
  if (window_.GetSafeHwnd() == nullptr) {
    if (view_ == nullptr || view_->GetSafeHwnd() == nullptr ||
        !window_.CreateEx(0, nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), view_, kType2Id))
      return 4;
  }
  window_.SetOwnerCell(this);
  Relayout();
  // Moving the window need not repaint it when the new field has the same size, so the picture is
  // invalidated explicitly.
  window_.Invalidate(FALSE);
  return 0;
}

StatusCode FieldType2Cell::Relayout() {
  if (window_.GetSafeHwnd() == nullptr) return 4;
  const RECT r = FieldRect();
  window_.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void FieldType2Cell::Show(int show) {
  FieldCell::Show(show);
  if (window_.GetSafeHwnd() != nullptr) window_.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Draws at once through a client DC instead of waiting for WM_PAINT.
StatusCode FieldType2Cell::Refresh(int*) {
  if (window_.GetSafeHwnd() == nullptr) return 4;
  CClientDC dc(&window_);
  window_.DrawField(&dc);
  return 0;
}
