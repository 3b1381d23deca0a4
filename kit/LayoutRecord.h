#pragma once
// Win32 only (pure arithmetic over the framework's geometry). A panel keeps,
// for each control made from its template, the control's distances to the
// template's edges; AnchorRect turns a record into the control's rectangle
// for a new client size, so a panel's resize rule is a few calls.
#include <windows.h>

#include <cstdint>

#include "framework/Geometry.h"

struct LayoutRecord {
  LayoutRecord() = default;
  // item: the control's rectangle, tpl: the template's, both in the same
  // coordinates (the panel's client area at creation).
  LayoutRecord(HWND control, uint16_t controlId, const CRect& item, const CRect& tpl)
      : hwnd(control), id(controlId), left(item.left - tpl.left), top(item.top - tpl.top),
        right(tpl.right - item.right), bottom(tpl.bottom - item.bottom),
        width(item.Width()), height(item.Height()) {}

  HWND hwnd = nullptr;
  uint16_t id = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // distances to the template's edges
  int width = 0, height = 0;                     // the control's size in the template
};

// How an edge follows the client area: Near keeps the distance to the left
// or top edge and the size; Far keeps the distance to the right or bottom
// edge and the size (the control moves); Stretch keeps both distances (the
// size follows, never below 0).
enum class Anchor { Near, Far, Stretch };

// The control's rectangle for a client area of that size; own is the size
// kept by Near and Far (the record's own size when cx or cy is negative).
CRect AnchorRect(const LayoutRecord& record, CSize client, CSize own, Anchor h, Anchor v);
