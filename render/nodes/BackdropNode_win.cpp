#include "render/nodes/BackdropNode.h"

#include <memory>

#include "render/NodePainter.h"

BackdropNode::BackdropNode() {
  key_.Clear();
  kind_ = 2;
}

void BackdropNode::SetKey(const BitmapKey& key, uint32_t cellId) {
  key_ = key;
  cell_ = cellId;
  transparent_ = key_.IsClear() && background_ == kNoBackground;
  SetDirty(1);
}

void BackdropNode::SetBackground(COLORREF colour) {
  background_ = colour;
  transparent_ = key_.IsClear() && background_ == kNoBackground;
  SetDirty(1);
}

void BackdropNode::SetOrigin(int x, int y) {
  if (origin_.x == x && origin_.y == y) return;
  origin_ = POINT{x, y};
  SetDirty(1);
}

void BackdropNode::PaintSelf(NodePainter* painter) {
  RECT dest, inRoot;
  ToPainterCoordinates(&dest, painter, rect_);
  ToRootCoordinates(&inRoot, rect_);
  std::unique_ptr<RectList> mask(UncoveredRects(painter));
  RECT tile;
  if (!key_.IsClear() && key_.GetCellRect(cell_, &tile, 1) && !RectIsEmpty(tile)) {
    // The origin is in window coordinates; the painter's may be the node's own.
    POINT origin = {origin_.x + dest.left - inRoot.left, origin_.y + dest.top - inRoot.top};
    if (painter->TileBitmap(dest, tile, key_, mask.get(), origin) == kStatusOk) return;
  }
  if (background_ != kNoBackground) painter->FillRect(dest, background_, mask.get());
}
