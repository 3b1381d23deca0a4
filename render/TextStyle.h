#pragma once
// Win32 only. TextStyle: the text attributes a text node carries (font,
// colours, mode). The changed flag tells a node to lay its text out again;
// the font-changed flag to make its font again.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "foundation/TextString.h"

class ViewNode;

class TextStyle {
public:
  TextStyle();
  virtual ~TextStyle() = default;

  // Copies the 60 bytes and marks the font changed.
  void SetFont(const LOGFONTA& font);
  // MarkChanged (1); the font-changed flag 1 and the made font dropped.
  void MarkFontChanged();
  // changed := value; the layout made from the style is dropped.
  void MarkChanged(int value);
  // Marks changed; mode 1 for a non-zero flag, else 2.
  void SetMode(int flag);
  void SetThirdColour(COLORREF colour) { third_ = colour; }
  // The first colour becomes colour, the second stays.
  void SetForeColour(COLORREF colour) { SetColourPair(colour, second_); }
  // The two colours set together; marks changed.
  void SetColourPair(COLORREF first, COLORREF second);

  int IsChanged() const { return changed_; }
  int IsFontChanged() const { return fontChanged_; }
  void ClearFontChanged() { fontChanged_ = 0; }
  const LOGFONTA& GetFont() const { return font_; }
  COLORREF GetFirstColour() const { return first_; }
  COLORREF GetSecondColour() const { return second_; }
  COLORREF GetThirdColour() const { return third_; }
  int GetMode() const { return mode_; }
  // The word cleared with the changed flag (a node's laid-out state) and the
  // one cleared with the font-changed flag (the font made from the LOGFONT).
  uintptr_t GetLayoutWord() const { return layoutWord_; }
  void SetLayoutWord(uintptr_t word) { layoutWord_ = word; }
  uintptr_t GetFontWord() const { return fontWord_; }
  void SetFontWord(uintptr_t word) { fontWord_ = word; }

  // The kit's element texts: the text drawn, DrawText flags, alignment
  // (h 0 left, 1 right, 2 centre; v 0 top, 1 bottom, 2 centre), the most
  // lines (0: word-wrapped without limit) and the node the text lies on.
  // Each marks the style changed. Draw and Measure use the style's font (the
  // system's GUI font while none is set) and the same flags, so Measure
  // answers the extent Draw covers.
  StatusCode SetText(const char* text);
  const char* GetText() const { return text_.Text(); }
  void SetDrawFlags(UINT flags);
  UINT GetDrawFlags() const { return drawFlags_; }
  void SetAlignment(int horizontal, int vertical);
  void SetWrapValue(int maxLines);
  int GetWrapValue() const { return wrap_; }
  void SetParentNode(ViewNode* node) { parentNode_ = node; }
  // The text and background colours (SetColourPair).
  void SetColours(COLORREF text, COLORREF back) { SetColourPair(text, back); }
  // A halo of the colour, width pixels wide, around the glyphs (0: none).
  void SetHighlight(COLORREF halo, int width);
  int GetHighlightWidth() const { return haloWidth_; }
  // The shading: an entry of the workspace style's colour ramps (kept for
  // the text nodes that draw through ramps) and a value: 0 smoothed, -1 with
  // a one-pixel shadow (drawn here in the second colour, down and right).
  void SetShading(uint32_t rampEntry, int value);
  uint32_t GetShadingEntry() const { return shadingEntry_; }
  int GetShadingValue() const { return shadingValue_; }
  ViewNode* GetParentNode() const { return parentNode_; }
  // The text's extent within width (0: no limit): 0, or 10250 without a DC.
  StatusCode Measure(SIZE* size, int width = 0) const;
  // Draws the text into rect in the first colour (mode 2 fills the second
  // colour behind it); colour overrides the first colour when not CLR_INVALID.
  void Draw(HDC dc, const RECT& rect, COLORREF colour = CLR_INVALID) const;
  // A font made from the style's LOGFONT (the GUI font when none is set);
  // the caller deletes it unless it is the stock font.
  HFONT CreateStyleFont(bool* owned) const;
  // The DrawText flags of Draw: the draw flags with the alignment and wrap.
  UINT FormatFlags() const;

protected:
  TextString text_;
  UINT drawFlags_ = 0;
  int alignH_ = 0, alignV_ = 0, wrap_ = 1;
  ViewNode* parentNode_ = nullptr;
  COLORREF halo_ = 0;
  int haloWidth_ = 0;
  uint32_t shadingEntry_ = 0;
  int shadingValue_ = 0;
  int changed_ = 1;
  uintptr_t layoutWord_ = 0;
  LOGFONTA font_;
  int fontChanged_ = 1;
  uintptr_t fontWord_ = 0;
  COLORREF first_ = 0;
  COLORREF second_ = 0xFFFFFF;
  COLORREF third_ = 0;
  int mode_ = 1;
};
