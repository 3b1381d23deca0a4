#include "render/nodes/HeaderElement.h"

#include "render/NodePainter.h"

HeaderElement::HeaderElement() {
  backdrop_.Clear();
  band_.Clear();
}

void HeaderElement::SetKeys(const BitmapKey& backdrop, const BitmapKey& band) {
  backdrop_ = backdrop;
  band_ = band;
  transparent_ = backdrop_.IsClear();
  SetDirty(1);
}

void HeaderElement::PaintSelf(NodePainter* painter) {
  RECT dest, tile;
  ToPainterCoordinates(&dest, painter, rect_);
  if (!backdrop_.IsClear() && backdrop_.GetCellRect(5626, &tile, 1)) {
    painter->TileBitmap(dest, tile, backdrop_, nullptr, POINT{dest.left, dest.top});
  }
  if (!band_.IsClear() && band_.GetCellRect(5626, &tile, 1)) {
    RECT band = MakeRect(dest.left, dest.top, dest.right, dest.top + RectHeight(tile));
    painter->TileBitmap(band, tile, band_, nullptr, POINT{dest.left, dest.top});
  }
}

TabElement::TabElement() {
  key_.Clear();
  AddChild(&line_);
  AddChild(&ground_);
  AddChild(&page_);
  line_.SetBackground(RGB(0, 0, 0));
  ground_.SetBackground(RGB(192, 192, 192));
}

TabElement::~TabElement() {
  RemoveChild(page_.GetNumber());
  RemoveChild(ground_.GetNumber());
  RemoveChild(line_.GetNumber());
}

void TabElement::SetPage(HWND page, const BitmapKey& key) {
  page_.SetWindowHandle(page);
  key_ = key;
  Place();
}

PanelNode* TabElement::SubNode(int index) {
  if (index == 0) return &line_;
  if (index == 1) return &ground_;
  return nullptr;
}

void TabElement::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  Place();
}

void TabElement::Place() {
  int w = Width(), h = Height();
  line_.SetRect(MakeRect(0, 0, w, kLineHeight));
  ground_.SetRect(MakeRect(0, h - kGroundHeight > kLineHeight ? h - kGroundHeight : kLineHeight, w, h));
  page_.SetRect(MakeRect(0, kLineHeight, w, h - kGroundHeight > kLineHeight ? h - kGroundHeight : kLineHeight));
}

void TabElement::PaintSelf(NodePainter* painter) {
  RECT d, corner;
  if (key_.IsClear() || !key_.GetCellRect(kCellFrame, &corner, 1)) return;
  ToPainterCoordinates(&d, painter, rect_);
  painter->TileBitmap(MakeRect(d.left, d.top, d.left + RectWidth(corner), d.bottom), corner, key_, nullptr,
                      POINT{d.left, d.top});
}
