#pragma once
// Win32 only. Plain composed parts:
// - PanelNode: a panel's area with a background colour, a frame of a width
//   in the frame colour, and a content node inset by the frame (children of
//   the content are clipped to it when the clip flag is set);
// - BorderElement: a border of a colour and width along its rectangle;
// - BarElement: a band filled with a colour, fitted to another node's width
//   and a bitmap's height;
// - FrameNode: an inner node framed by the nine frame pieces of a bitmap
//   (the middle piece under a transparent inner node), or by two colours
//   (outer, inner) without them.
#include "render/BitmapCache.h"
#include "render/ViewNode.h"

enum : uint32_t { kCellFrame = 5640 };

// A bitmap's nine frame pieces are cells 5640-5648 of its style table, one
// each: corners, edges and middle in reading order. 1 when all nine exist.
int GetFramePieces(const BitmapKey& key, RECT piece[9]);
// Paints the pieces over dest: corners at their size (the top and bottom
// shared out when dest is lower than both), edges and middle tiled; the
// middle only when asked.
void PaintFramePieces(NodePainter* painter, const RECT& dest, const BitmapKey& key, const RECT piece[9],
                      bool middle);

class PanelNode : public ViewNode {
public:
  PanelNode();
  ~PanelNode() override;
  void SetBackground(COLORREF colour);  // kNoColour: none
  void SetColour(COLORREF frame) { frameColour_ = frame; SetDirty(1); }
  void SetFrameWidth(int width);
  void SetFlags(int background, int clip);
  ViewNode* GetContentNode() { return &content_; }
  void SetRect(const RECT& rect) override;
  void PaintSelf(NodePainter* painter) override;
  static constexpr COLORREF kNoColour = 0x0100FFFF;

private:
  void PlaceContent();
  ViewNode content_;
  COLORREF background_ = kNoColour;
  COLORREF frameColour_ = RGB(0, 0, 0);
  int frameWidth_ = 0;
  int fill_ = 1;
  int clip_ = 0;
};

class BorderElement : public ViewNode {
public:
  BorderElement(COLORREF colour, int width) : colour_(colour), width_(width) {}
  void Set(COLORREF colour, int width) { colour_ = colour; width_ = width; SetDirty(1); }
  void PaintSelf(NodePainter* painter) override;

private:
  COLORREF colour_;
  int width_;
};

class BarElement : public ViewNode {
public:
  void SetColour(COLORREF colour) { colour_ = colour; transparent_ = 0; SetDirty(1); }
  // Width of node, height of the key's bitmap (of its cell 5611 when it has
  // one), at the node's top-left in this node's parent's coordinates.
  void FitTo(ViewNode* node, const BitmapKey& key);
  void PaintSelf(NodePainter* painter) override;

private:
  COLORREF colour_ = RGB(0, 0, 0);
};

class FrameNode : public ViewNode {
public:
  FrameNode();
  ~FrameNode() override;
  // The inner node (not owned) framed with the key's pieces.
  void Attach(ViewNode* inner, const BitmapKey& key);
  void SetColours(COLORREF outer, COLORREF inner);
  void SetRect(const RECT& rect) override;
  void PaintSelf(NodePainter* painter) override;
  // The frame's width on each side: the corner piece's size, else 2.
  SIZE Edge() const;

private:
  ViewNode* inner_ = nullptr;
  BitmapKey key_;
  COLORREF outer_ = RGB(0, 0, 0), innerColour_ = RGB(255, 255, 255);
};
