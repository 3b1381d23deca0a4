#pragma once
// Win32 only. PictureElement: a bitmap on the tree, either one occurrence of
// a style-table cell or the whole bitmap, drawn at the node's top-left with
// magenta as the key colour. Its natural size is the picture's.
#include "render/BitmapCache.h"
#include "render/ViewNode.h"

class PictureElement : public ViewNode {
public:
  explicit PictureElement(const BitmapKey& key = BitmapKey());
  void SetKey(const BitmapKey& key);
  const BitmapKey& GetKey() const { return key_; }
  // Shows occurrence n of the cell; 0 when the table has none (nothing changes).
  int ShowCell(uint32_t cellId, int n = 1);
  void ShowWhole();
  // The shown picture's size ((0, 0) without one).
  SIZE PictureSize() const;
  // Sizes the node to the picture, keeping its top-left.
  void SizeToPicture();
  void PaintSelf(NodePainter* painter) override;

private:
  BitmapKey key_;
  RECT source_ = {0, 0, 0, 0};
  bool whole_ = true;
};
