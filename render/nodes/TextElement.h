#pragma once
// Win32 only. TextElement: a text on the tree, drawn with its own TextStyle
// (text, font, colours, mode, alignment) within its rectangle.
#include "render/ViewNode.h"

class TextElement : public ViewNode {
public:
  TextElement() = default;
  TextStyle& GetTextStyle() override { return style_; }
  TextStyle& Style() { return style_; }
  void PaintSelf(NodePainter* painter) override;

private:
  TextStyle style_;
};
