#pragma once
// Win32 only. The workspace's top-level parts:
// - HeaderElement: the node under the root that holds the pane's layout node
//   and the tab element; it tiles the first key's cell 5626 over its area
//   and the second key's over a band at its top as high as that cell;
// - TabElement: the area of the tab pages under the pane: its page window is
//   kept at the element's place (less the band of its two sub-nodes: the
//   line above the pages and the strip's ground), framed by its key's cell 5640.
#include "render/BitmapCache.h"
#include "render/ViewNode.h"
#include "render/nodes/PanelNode.h"
#include "render/nodes/WindowNode.h"

class HeaderElement : public ViewNode {
public:
  HeaderElement();
  void SetKeys(const BitmapKey& backdrop, const BitmapKey& band);
  void PaintSelf(NodePainter* painter) override;

private:
  BitmapKey backdrop_, band_;
};

class TabElement : public ViewNode {
public:
  TabElement();
  ~TabElement() override;
  // The page window shown in the element (null: none) and the frame's key.
  void SetPage(HWND page, const BitmapKey& key);
  HWND GetPage() const { return page_.GetWindowHandle(); }
  // 0: the line above the pages, 1: the ground of the tab strip.
  PanelNode* SubNode(int index);
  void SetRect(const RECT& rect) override;
  void PaintSelf(NodePainter* painter) override;
  static constexpr int kLineHeight = 2;
  static constexpr int kGroundHeight = 4;

private:
  void Place();
  PanelNode line_, ground_;
  WindowNode page_;
  BitmapKey key_;
};
