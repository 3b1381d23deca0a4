#pragma once
// Win32 only. The owner-drawn element windows of screens and panels: a child
// window tied to a node of its host's view tree. Each element owns a
// WindowNode under its parent node that holds the window's place in node
// coordinates, so resize rules and scrolling move the window with the tree.
// It draws into an off-screen buffer of its size: first the tree's picture
// behind it (the parent node's root drawn through a painter on the buffer;
// the button face colour without a parent node), then its own face, then one
// blit.
//
// Bitmap faces follow the style-table cell convention: cell 5611 is a push
// face in four occurrences (1 normal, 2 pressed, 3 focused or default,
// 4 disabled), cell 5609 the middle slice of a face that is tiled when the
// button is wider than its face, cell 5617 a check or radio glyph
// (1 off, 2 on, 3 disabled off, 4 disabled on). Pixels of the key colour
// (magenta) let the picture behind show through.
#include <windows.h>

#include <cstdint>

#include "framework/Wnd.h"
#include "kit/OffscreenBuffer.h"
#include "render/BitmapCache.h"
#include "render/TextStyle.h"
#include "render/nodes/WindowNode.h"

enum : uint32_t {
  kCellSlice = 5609,
  kCellFace = 5611,
  kCellGlyph = 5617,
};
const COLORREF kElementKeyColour = RGB(255, 0, 255);

class ElementWindow : public CWnd {
  DECLARE_DYNAMIC(ElementWindow)
 public:
  ElementWindow();
  ~ElementWindow() override;

  TextStyle& GetTextStyle() { return style_; }
  // The node the element lies on (null: none); its window node moves there.
  void SetParentNode(ViewNode* node);
  ViewNode* GetParentNode() const { return parentNode_; }
  WindowNode& GetWindowNode() { return node_; }
  // Outside the pane: not a tab stop.
  void SetOutsidePane(int outside);
  int IsOutsidePane() const { return outside_; }

  // The picture behind the window into dc (the window's client coordinates).
  void DrawBackground(HDC dc, const RECT& client);

 protected:
  // Places the window node at the window's current place.
  void PlaceNode();
  OffscreenBuffer buffer_;
  TextStyle style_;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 private:
  ViewNode* parentNode_ = nullptr;
  WindowNode node_;
  int outside_ = 0;
};
