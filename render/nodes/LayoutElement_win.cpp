#include "render/nodes/LayoutElement.h"

LayoutElement::LayoutElement() {
  AddChild(&second_);
  AddChild(&first_);
  AddChild(&third_);
}

LayoutElement::~LayoutElement() {
  RemoveChild(third_.GetNumber());
  RemoveChild(first_.GetNumber());
  RemoveChild(second_.GetNumber());
}

ViewNode* LayoutElement::Sub(int index) {
  switch (index) {
    case 0: return &first_;
    case 1: return &second_;
    case 2: return &third_;
    default: return nullptr;
  }
}

void LayoutElement::BaseLayout(const RECT& area, const BitmapKey& key1, const BitmapKey& key2) {
  SetRect(area);
  int w = RectWidth(area), h = RectHeight(area);
  RECT cell;
  int band = (!key1.IsClear() && key1.GetCellRect(5611, &cell, 1)) ? RectHeight(cell) : 0;
  if (band > h) band = h;
  second_.SetRect(MakeRect(0, 0, w, h));
  first_.SetRect(MakeRect(0, 0, w, band));
  third_.SetKey(key2);
  third_.SetRect(MakeRect(0, band, w, h));
}
