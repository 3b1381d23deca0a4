#pragma once
// Win32 only. A scrolled area of a composed window: ScrollNode is the
// visible frame, ScrollBody the content inside it. The body's position is
// how far it is scrolled; moving it moves its content and every attached
// element window (its WindowNodes) along, while its bar node (a band at the
// body's top holding the scroll-text node, the screen's caption) stays in
// place.
#include "render/ViewNode.h"
#include "render/nodes/TextElement.h"

class ScrollBody : public ViewNode {
public:
  ScrollBody();
  ~ScrollBody() override;
  // The band node (a child of the body, drawn first) and its text.
  ViewNode* GetBarNode() { return &bar_; }
  TextElement* GetScrollText() { return &text_; }
  // The band's height and top (body coordinates, before scrolling).
  void SetBand(int height, int top);
  // The text of the band in its colours; a back colour of CLR_INVALID leaves
  // the band transparent.
  void SetScrollText(const char* text, COLORREF first, COLORREF back);
  // Scrolls to (x, y) (not below 0): the body moves to (-x, -y) within its
  // frame, the band stays, attached windows follow. The host is invalidated.
  void SetPosition(int x, int y);
  POINT GetPosition() const { return position_; }
  void PaintSelf(NodePainter* painter) override;

private:
  void PlaceBand();
  ViewNode bar_;
  TextElement text_;
  COLORREF back_ = CLR_INVALID;
  int bandHeight_ = 0, bandTop_ = 0;
  POINT position_ = {0, 0};
};

class ScrollNode : public ViewNode {
public:
  ScrollNode();
  ~ScrollNode() override;
  ScrollBody* GetBody() { return &body_; }
  // The body keeps the frame's width and at least its height; the band
  // spans the width.
  void Layout();
  void SetRect(const RECT& rect) override;

private:
  ScrollBody body_;
};
