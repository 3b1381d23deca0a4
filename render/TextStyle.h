#pragma once
// Win32 only. TextStyle: the text attributes a text node carries (font,
// colours, mode). The changed flag tells a node to lay its text out again;
// the font-changed flag to make its font again.
#include <windows.h>

#include <cstdint>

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

protected:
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
