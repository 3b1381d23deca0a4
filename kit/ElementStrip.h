#pragma once
// Win32 only. A panel holding a row of button elements with a value each
// and a current one: SelectItem makes an element current (its value
// replaced unless the given one is -1) and draws the highlight around it (a
// frame of a kind and size, offset by dx, dy, in a colour); Animate shows
// another face cell on one element.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "kit/ButtonElement.h"
#include "kit/PanelWindow.h"
#include "render/nodes/PanelNode.h"

class ElementStrip : public PanelWindow {
  DECLARE_DYNAMIC(ElementStrip)
 public:
  ElementStrip();
  ~ElementStrip() override;

  // The element is not owned; it joins the strip's root node. Its index.
  int AddItem(ButtonElement* element, int32_t value);
  ButtonElement* ItemAt(int index) const;
  int32_t ValueAt(int index) const;
  int Current() const { return current_; }
  // -1 as index: none. 0, or 10250 for an index out of range.
  StatusCode SelectItem(int index, int32_t value);
  // kind 0 none, 1 a frame of width size around the element.
  void SetHighlight(int kind, int size, int dx, int dy, COLORREF colour);
  RECT HighlightRect() const { return highlight_.Rect(); }
  // Shows occurrence 1 of the cell on element index (its face cell).
  StatusCode Animate(int index, uint16_t cell);

 private:
  void PlaceHighlight();
  struct Item {
    ButtonElement* element;
    int32_t value;
  };
  std::vector<Item> items_;
  int current_ = -1;
  int kind_ = 0, size_ = 2, dx_ = 0, dy_ = 0;
  COLORREF colour_ = RGB(255, 255, 0);
  BorderElement highlight_;
};
