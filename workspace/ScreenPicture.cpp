/*
 * Shows one bitmap in a child window through a picture element that joins the Root's children once
 * the window exists.
 */
#include "workspace/ScreenPicture.h"

IMPLEMENT_DYNAMIC(ScreenPicture, PanelWindow)

ScreenPicture::ScreenPicture(const BitmapKey& key) : picture_(key) { picture_.ShowWhole(); }

ScreenPicture::~ScreenPicture() {
  if (m_hWnd != nullptr) DestroyWindow();
  // The element is a member, so it must leave the Root before it is destroyed; the test skips one
  // that never joined.
  if (picture_.GetParent() == &Root()) Root().RemoveChild(picture_.GetNumber());
}

BOOL ScreenPicture::ReadSize(SIZE* size) const {
  size->cx = size->cy = 0;
  if (picture_.GetKey().IsClear() || !picture_.GetKey().GetBitmapSize(size)) return FALSE;
  return size->cx > 0 && size->cy > 0;
}

BOOL ScreenPicture::CreatePicture(CWnd* parent, const RECT& r, UINT id) {
  if (parent == nullptr || parent->m_hWnd == nullptr) return FALSE;
  if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, parent, id)) return FALSE;
  Root().AddChild(&picture_);
  picture_.SetRect(CRect(0, 0, r.right - r.left, r.bottom - r.top));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}
