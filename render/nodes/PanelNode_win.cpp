#include "render/nodes/PanelNode.h"

#include "render/NodePainter.h"

namespace {

void Band(NodePainter* painter, const RECT& r, int width, COLORREF colour) {
  if (width <= 0) return;
  painter->FillRect(MakeRect(r.left, r.top, r.right, r.top + width), colour, nullptr);
  painter->FillRect(MakeRect(r.left, r.bottom - width, r.right, r.bottom), colour, nullptr);
  painter->FillRect(MakeRect(r.left, r.top + width, r.left + width, r.bottom - width), colour, nullptr);
  painter->FillRect(MakeRect(r.right - width, r.top + width, r.right, r.bottom - width), colour, nullptr);
}

}  // namespace

int GetFramePieces(const BitmapKey& key, RECT piece[9]) {
  if (key.IsClear()) return 0;
  for (int i = 0; i < 9; ++i)
    if (!key.GetCellRect(kCellFrame + uint32_t(i), &piece[i], 1)) return 0;
  return 1;
}

void PaintFramePieces(NodePainter* painter, const RECT& d, const BitmapKey& key, const RECT piece[9],
                      bool middle) {
  int l = RectWidth(piece[0]), t = RectHeight(piece[0]), r = RectWidth(piece[2]), b = RectHeight(piece[6]);
  if (t + b > RectHeight(d)) {
    t = RectHeight(d) / 2;
    b = RectHeight(d) - t;
  }
  int xs[4] = {d.left, d.left + l, d.right - r, d.right};
  int ys[4] = {d.top, d.top + t, d.bottom - b, d.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !middle) continue;
      RECT dest = MakeRect(xs[col], ys[row], xs[col + 1], ys[row + 1]);
      if (RectIsEmpty(dest)) continue;
      painter->TileBitmap(dest, piece[row * 3 + col], key, nullptr, POINT{dest.left, dest.top});
    }
  }
}

PanelNode::PanelNode() { AddChild(&content_); }
PanelNode::~PanelNode() { RemoveChild(content_.GetNumber()); }

void PanelNode::SetBackground(COLORREF colour) {
  background_ = colour;
  transparent_ = colour == kNoColour || !fill_;
  SetDirty(1);
}

void PanelNode::SetFrameWidth(int width) {
  frameWidth_ = width < 0 ? 0 : width;
  PlaceContent();
}

void PanelNode::SetFlags(int background, int clip) {
  fill_ = background;
  clip_ = clip;
  transparent_ = background_ == kNoColour || !fill_;
  SetDirty(1);
}

void PanelNode::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  PlaceContent();
}

void PanelNode::PlaceContent() {
  int w = frameWidth_;
  RECT r = MakeRect(w, w, Width() - w, Height() - w);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  content_.SetRect(r);
  SetDirty(1);
}

void PanelNode::PaintSelf(NodePainter* painter) {
  RECT dest;
  ToPainterCoordinates(&dest, painter, rect_);
  if (fill_ && background_ != kNoColour) painter->FillRect(dest, background_, nullptr);
  Band(painter, dest, frameWidth_, frameColour_);
  if (clip_) {
    RECT inner;
    content_.ToPainterCoordinates(&inner, painter, content_.Rect());
    RECT c;
    if (RectIntersect(&c, painter->GetClip(), inner)) painter->SetClipRect(c);
  }
}

void BorderElement::PaintSelf(NodePainter* painter) {
  RECT dest;
  ToPainterCoordinates(&dest, painter, rect_);
  Band(painter, dest, width_, colour_);
}

void BarElement::FitTo(ViewNode* node, const BitmapKey& key) {
  if (node == nullptr) return;
  int h = 0;
  RECT cell;
  SIZE size = {0, 0};
  if (!key.IsClear() && key.GetCellRect(5611, &cell, 1)) {
    h = RectHeight(cell);
  } else if (!key.IsClear() && key.GetBitmapSize(&size)) {
    h = size.cy;
  }
  const RECT& n = node->Rect();
  SetRect(MakeRect(n.left, n.top, n.right, n.top + h));
}

void BarElement::PaintSelf(NodePainter* painter) {
  RECT dest;
  ToPainterCoordinates(&dest, painter, rect_);
  painter->FillRect(dest, colour_, nullptr);
}

FrameNode::FrameNode() { transparent_ = 0; }

FrameNode::~FrameNode() {
  if (inner_ != nullptr && inner_->GetParent() == this) RemoveChild(inner_->GetNumber());
}

void FrameNode::Attach(ViewNode* inner, const BitmapKey& key) {
  if (inner_ != nullptr && inner_->GetParent() == this) RemoveChild(inner_->GetNumber());
  inner_ = inner;
  key_ = key;
  if (inner != nullptr) AddChild(inner);
  SetRect(rect_);
}

void FrameNode::SetColours(COLORREF outer, COLORREF inner) {
  outer_ = outer;
  innerColour_ = inner;
  SetDirty(1);
}

SIZE FrameNode::Edge() const {
  RECT corner;
  if (!key_.IsClear() && key_.GetCellRect(kCellFrame, &corner, 1)) return {RectWidth(corner), RectHeight(corner)};
  return {2, 2};
}

void FrameNode::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  if (inner_ == nullptr) return;
  SIZE e = Edge();
  RECT r = MakeRect(e.cx, e.cy, Width() - e.cx, Height() - e.cy);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  inner_->SetRect(r);
}

void FrameNode::PaintSelf(NodePainter* painter) {
  RECT d;
  ToPainterCoordinates(&d, painter, rect_);
  RECT piece[9];
  if (!GetFramePieces(key_, piece)) {
    Band(painter, d, 1, outer_);
    Band(painter, MakeRect(d.left + 1, d.top + 1, d.right - 1, d.bottom - 1), 1, innerColour_);
    return;
  }
  // The middle where the inner node does not cover it.
  PaintFramePieces(painter, d, key_, piece, inner_ == nullptr || inner_->IsTransparent());
}
