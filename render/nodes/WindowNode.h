#pragma once
// Win32 only. WindowNode: a node that stands for a child window in the tree
// (an element window of the panel kit). Its rectangle, in root coordinates,
// is where the window sits in the host's client area: Sync moves the window
// there, so resizing or scrolling the tree moves the window along. It draws
// nothing itself (the window draws over the tree's picture) and covers
// nothing (it is transparent).
#include "render/ViewNode.h"

class WindowNode : public ViewNode {
public:
  explicit WindowNode(HWND window = nullptr) : window_(window) {}
  void SetWindowHandle(HWND window) { window_ = window; }
  HWND GetWindowHandle() const { return window_; }
  // Sets the rectangle and moves the window.
  void SetRect(const RECT& rect) override;
  // Moves the window to the node's place (nothing without one).
  void Sync();
  // Syncs every WindowNode of the subtree.
  static void SyncSubtree(ViewNode* node);
  void PaintSelf(NodePainter*) override {}

private:
  HWND window_;
};
