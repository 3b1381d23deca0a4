#include "render/nodes/TextElement.h"

#include "render/NodePainter.h"

void TextElement::PaintSelf(NodePainter* painter) {
  RECT dest;
  ToPainterCoordinates(&dest, painter, rect_);
  bool owned;
  HFONT font = style_.CreateStyleFont(&owned);
  painter->DrawText(dest, style_.GetText(), font, style_.FormatFlags(), style_.GetFirstColour(),
                    style_.GetSecondColour(), style_.GetMode() == 2 ? OPAQUE : TRANSPARENT);
  if (owned) ::DeleteObject(font);
}
