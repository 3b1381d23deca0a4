#include "render/nodes/PictureElement.h"

#include "render/NodePainter.h"

PictureElement::PictureElement(const BitmapKey& key) : key_(key) { ShowWhole(); }

void PictureElement::SetKey(const BitmapKey& key) {
  key_ = key;
  ShowWhole();
}

int PictureElement::ShowCell(uint32_t cellId, int n) {
  RECT cell;
  if (key_.IsClear() || !key_.GetCellRect(cellId, &cell, n)) return 0;
  source_ = cell;
  whole_ = false;
  SetDirty(1);
  return 1;
}

void PictureElement::ShowWhole() {
  whole_ = true;
  SIZE size = {0, 0};
  if (!key_.IsClear()) key_.GetBitmapSize(&size);
  source_ = MakeRect(0, 0, size.cx, size.cy);
  SetDirty(1);
}

SIZE PictureElement::PictureSize() const { return {RectWidth(source_), RectHeight(source_)}; }

void PictureElement::SizeToPicture() {
  SIZE size = PictureSize();
  SetRect(MakeRect(rect_.left, rect_.top, rect_.left + size.cx, rect_.top + size.cy));
}

void PictureElement::PaintSelf(NodePainter* painter) {
  if (key_.IsClear() || RectIsEmpty(source_)) return;
  RECT dest;
  ToPainterCoordinates(&dest, painter, rect_);
  int w = RectWidth(source_) < RectWidth(dest) ? RectWidth(source_) : RectWidth(dest);
  int h = RectHeight(source_) < RectHeight(dest) ? RectHeight(source_) : RectHeight(dest);
  RECT d = MakeRect(dest.left, dest.top, dest.left + w, dest.top + h);
  RECT s = MakeRect(source_.left, source_.top, source_.left + w, source_.top + h);
  painter->DrawBitmapTransparent(d, s, key_, RGB(255, 0, 255));
}
