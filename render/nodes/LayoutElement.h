#pragma once
// Win32 only. LayoutElement: a node of three sub-elements (0 and 1 plain
// nodes, 2 a picture holding a key) laid out by BaseLayout over a parent
// area: sub-element 0 the band at the top as high as key1's cell 5611, 2 the
// rest under it with key2, 1 the whole area behind both. A 32-bit style
// entry is kept for subclasses (the pane layout's style index).
#include "render/BitmapCache.h"
#include "render/ViewNode.h"
#include "render/nodes/PictureElement.h"

class LayoutElement : public ViewNode {
public:
  LayoutElement();
  ~LayoutElement() override;
  ViewNode* Sub(int index);
  // Lays the sub-elements out over area (this node's parent's coordinates).
  void BaseLayout(const RECT& area, const BitmapKey& key1, const BitmapKey& key2);
  void SetStyleEntry(uint32_t entry) { entry_ = entry; }
  uint32_t GetStyleEntry() const { return entry_; }
  // The key sub-element 2 holds.
  const BitmapKey& StoredKey() const { return third_.GetKey(); }

private:
  ViewNode first_, second_;
  PictureElement third_;
  uint32_t entry_ = 0;
};
