#pragma once
// A colour or a rectangle written as text ("r,g,b", "l,t,r,b"; tokens end at
// a comma, space or tab), in a style table or a string-table entry.
// Parse is portable; FromStringId (Win32) reads the text from the string table.
#include <cstdint>

#include "foundation/Status.h"
#include "render/RectTypes.h"

class ColourValue {
public:
  ColourValue() = default;
  // Each does nothing when *status already holds a failure; otherwise *status
  // becomes the result of FromStringId or Parse.
  ColourValue(StatusCode* status, uint16_t stringId);
  ColourValue(StatusCode* status, const char* text);

  // PALETTERGB of three numbers; 10250 (colour unchanged) when the text is
  // shorter than 5 characters or lacks a number.
  StatusCode Parse(const char* text);
  // A missing entry parses the empty text: 10250.
  StatusCode FromStringId(uint16_t stringId);
  COLORREF GetColour() const { return colour_; }

private:
  COLORREF colour_ = 0;
};

class RectValue {
public:
  RectValue() { rect_ = MakeRect(0, 0, 0, 0); }
  RectValue(StatusCode* status, uint16_t stringId);
  RectValue(StatusCode* status, const char* text);

  // Four numbers, at least 7 characters; values read before a missing token
  // stay set (10250).
  StatusCode Parse(const char* text);
  StatusCode FromStringId(uint16_t stringId);
  const RECT& GetRect() const { return rect_; }

private:
  RECT rect_;
};
