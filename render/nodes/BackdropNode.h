#pragma once
// Win32 only. BackdropNode: paints a window's background by tiling a cell of
// a bitmap (cell 5626 by default) on a grid that starts at the main window's
// top-left corner, so the pattern runs on seamlessly from window to window;
// or fills it with a colour. Windows call SetOrigin with MainWindowOffsetIn
// after each move or resize and before painting.
#include "render/BitmapCache.h"
#include "render/ViewNode.h"

enum : uint32_t {
  kBackdropCell = 5626,
  kNoBackground = 0x0100FFFF,  // no fill colour
};

class BackdropNode : public ViewNode {
public:
  BackdropNode();
  // The bitmap and the cell whose first occurrence is tiled.
  void SetKey(const BitmapKey& key, uint32_t cellId = kBackdropCell);
  // A colour filled where there is no tile (kNoBackground: none).
  void SetBackground(COLORREF colour);
  // Where, in the node's window, the main window's top-left corner lies.
  void SetOrigin(int x, int y);
  POINT GetOrigin() const { return origin_; }
  const BitmapKey& GetKey() const { return key_; }
  void PaintSelf(NodePainter* painter) override;

private:
  BitmapKey key_;
  uint32_t cell_ = kBackdropCell;
  COLORREF background_ = kNoBackground;
  POINT origin_ = {0, 0};
};
