#include "render/nodes/ScrollNode.h"

#include "render/NodePainter.h"
#include "render/nodes/WindowNode.h"

ScrollBody::ScrollBody() {
  AddChild(&bar_);
  bar_.AddChild(&text_);
  text_.Style().SetAlignment(0, 2);
}

ScrollBody::~ScrollBody() {
  bar_.RemoveChild(text_.GetNumber());
  RemoveChild(bar_.GetNumber());
}

void ScrollBody::SetBand(int height, int top) {
  bandHeight_ = height;
  bandTop_ = top;
  PlaceBand();
}

void ScrollBody::SetScrollText(const char* text, COLORREF first, COLORREF back) {
  text_.Style().SetText(text);
  text_.Style().SetColourPair(first, back != CLR_INVALID ? back : 0xFFFFFF);
  text_.Style().SetMode(back == CLR_INVALID ? 1 : 0);
  back_ = back;
  SetDirty(1);
}

void ScrollBody::PlaceBand() {
  // The band stays where the frame shows it: it moves against the scroll.
  RECT band = {position_.x, bandTop_ + position_.y, position_.x + Width(), bandTop_ + position_.y + bandHeight_};
  bar_.SetRect(band);
  RECT inner = {4, 0, RectWidth(band) - 4, bandHeight_};
  text_.SetRect(inner);
}

void ScrollBody::SetPosition(int x, int y) {
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  position_ = POINT{x, y};
  RECT r = {-x, -y, -x + Width(), -y + Height()};
  ViewNode::SetRect(r);
  PlaceBand();
  WindowNode::SyncSubtree(this);
  Invalidate();
}

void ScrollBody::PaintSelf(NodePainter* painter) {
  if (back_ == CLR_INVALID || bandHeight_ <= 0) return;
  RECT dest;
  bar_.ToPainterCoordinates(&dest, painter, bar_.Rect());
  painter->FillRect(dest, back_, nullptr);
}

ScrollNode::ScrollNode() { AddChild(&body_); }

ScrollNode::~ScrollNode() { RemoveChild(body_.GetNumber()); }

void ScrollNode::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  Layout();
}

void ScrollNode::Layout() {
  POINT p = body_.GetPosition();
  int h = body_.Height() > Height() ? body_.Height() : Height();
  RECT r = {-p.x, -p.y, -p.x + Width(), -p.y + h};
  body_.ViewNode::SetRect(r);
  body_.SetBand(15, 0);
  WindowNode::SyncSubtree(&body_);
}
