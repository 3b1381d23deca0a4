/*
 * Shows one library bitmap at its own size in a child window, by hanging a picture element under
 * the window's root node. CreatePicture reads the size first, so a clear key or unreadable bitmap
 * leaves no window behind.
 */
#include "pages/PagePicture.h"

IMPLEMENT_DYNAMIC(PagePicture, PanelWindow)

PagePicture::PagePicture(const BitmapKey& key) : picture_(key) { picture_.ShowWhole(); }

PagePicture::~PagePicture() {
  if (m_hWnd != nullptr) DestroyWindow();
  // The element is a member of this object, so the root must let go of it first; the parent test
  // skips objects whose CreatePicture failed.
  if (picture_.GetParent() == &Root()) Root().RemoveChild(picture_.GetNumber());
}

BOOL PagePicture::ReadSize(SIZE* size) const {
  size->cx = size->cy = 0;
  if (picture_.GetKey().IsClear() || !picture_.GetKey().GetBitmapSize(size)) return FALSE;
  return size->cx > 0 && size->cy > 0;
}

BOOL PagePicture::CreatePicture(CWnd* parent, POINT at) {
  SIZE size;
  if (parent == nullptr || parent->m_hWnd == nullptr || !ReadSize(&size)) return FALSE;
  if (!Create(nullptr, "", kStyle, CRect(at.x, at.y, at.x + size.cx, at.y + size.cy), parent, kId)) return FALSE;
  Root().AddChild(&picture_);
  picture_.SetRect(CRect(0, 0, size.cx, size.cy));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return TRUE;
}

uint16_t PagePicture::BitmapForCode(uint32_t code) {
  static const struct {
    uint32_t code;
    uint16_t bitmap;
  } kPictures[] = {
      {1, 233},  {2, 234},  {3, 235},  {4, 236},  {5, 237},  {6, 238},  {7, 239},  {8, 240},
      {9, 241},  {10, 242}, {11, 243}, {12, 244}, {13, 245}, {15, 247}, {16, 248}, {20, 249},
      {21, 250}, {22, 251}, {23, 229}, {24, 228}, {25, 227}, {26, 252}, {27, 253}, {30, 226},
  };
  for (const auto& p : kPictures) {
    if (p.code == code) return p.bitmap;
  }
  // Codes in the table's gaps, such as 14 or 17, end here too.
  return 0;
}
