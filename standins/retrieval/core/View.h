#pragma once
// Layout and view state of one document view: an item's head and body laid
// out into lines for a width, zoom and dpi (through a Measurer, so the same
// code serves the GDI and tests), scrolling, selection, link focus and hits.
// Coordinates are client pixels; character offsets are offsets in a part's
// text, which is also the indexed text, so hit ranges are highlight ranges.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Evaluator.h"

namespace ret {

struct FontKey {
  std::string face;
  int height = 0;  // pixels (character height)
  uint8_t bold = 0, italic = 0, underline = 0;
  bool operator<(const FontKey& o) const {
    if (face != o.face) return face < o.face;
    if (height != o.height) return height < o.height;
    if (bold != o.bold) return bold < o.bold;
    if (italic != o.italic) return italic < o.italic;
    return underline < o.underline;
  }
};

class Measurer {
 public:
  virtual ~Measurer() = default;
  virtual int Font(const FontKey& key) = 0;  // a small id, stable while the measurer lives
  virtual void Metrics(int font, int* ascent, int* descent) = 0;
  virtual int Width(int font, uint8_t ch) = 0;
};

struct Piece {  // characters [start, end) of a line in one font and colour
  uint32_t start = 0, end = 0;
  int x = 0;
  int font = 0;
  uint32_t rgb = 0;  // 0x00bbggrr
  int32_t link = -1;  // index into the collection's links
  int32_t style = -1;  // the run's style, else the block's (index)
  std::vector<int> adv;  // width of each character
  int Right() const {
    int r = x;
    for (int a : adv) r += a;
    return r;
  }
};

struct Line {
  uint8_t part = kPartHead;
  int y = 0, height = 0, ascent = 0;
  uint32_t start = 0, end = 0;  // first and one past the last character
  bool rule = false;
  std::vector<Piece> pieces;
};

struct Layout {
  std::vector<Line> lines;
  int width = 0, height = 0;  // extent
};

// The point of a text: part in the high word, character offset in the low.
using TextPos = uint64_t;
inline TextPos MakeTextPos(int part, uint32_t offset) { return TextPos(part) << 32 | offset; }

struct PointInfo {
  uint32_t flags = 0;   // 1 link, 2 hit, 4 selected
  uint32_t area = 2;    // 0 text, 1 blank, 2 outside
  uint32_t offset = 0;
  uint32_t part = 0;
  int32_t link = -1;
  int32_t style = -1;
  int pieceLeft = 0, pieceRight = 0, lineTop = 0, lineBottom = 0;
};

class View {
 public:
  explicit View(const Collection& c);

  // Options: A wraps at the width, B repeats the header at the top of the
  // body (without it a view lays out only the part it was shown at: a header
  // pane the head, a main pane the body), C opaque background and margin, D
  // the most hits marked. Changing A, B or C needs Invalidate().
  bool wrap = true;
  bool headerInBody = false;
  bool opaque = true;
  uint32_t background = 0xFFFFFF;
  int marginOption = 0;
  int maxHits = 999;

  std::vector<Style> styles;  // this view's own copy
  uint32_t stylesVersion = 0;

  // Shows item (an index) with the top line at the line holding (part, offset).
  bool Show(uint32_t item, int part, uint32_t offset, Measurer& m);
  bool hasItem() const { return item_ >= 0; }
  // The part laid out when the header is not repeated in the body.
  int shownPart() const { return part_; }
  int32_t item() const { return item_; }
  // The top line's part and first character.
  void Position(int* part, uint32_t* offset, Measurer& m);

  void SetRect(int left, int top, int right, int bottom) {
    left_ = left; top_ = top; right_ = right; bottom_ = bottom;
    dirty_ = true;
  }
  int left() const { return left_; }
  int top() const { return top_; }
  int clientWidth() const { return right_ - left_; }
  int clientHeight() const { return bottom_ - top_; }
  void SetZoom(int percent) { zoom_ = percent; dirty_ = true; }
  int zoom() const { return zoom_; }
  void SetDpi(int dpi) {
    if (dpi != dpi_) { dpi_ = dpi; dirty_ = true; }
  }
  void Invalidate() { dirty_ = true; }

  // Laid out for the current width, zoom and dpi (cached).
  const Layout& GetLayout(Measurer& m);
  // A layout for another width and dpi (printing), not cached.
  Layout LayoutFor(int width, int dpi, Measurer& m) const;

  // Scrolling: pixels. vertical or horizontal; SB codes 0-7. Returns the new
  // position, or -1 when it cannot move; delta > 0 moves the content down.
  int Scroll(bool vertical, int code, int thumb, int* delta, Measurer& m);
  int scrollX() const { return sx_; }
  int scrollY() const { return sy_; }
  void ScrollRange(int* h, int* v, Measurer& m);
  void Extent(int* cx, int* cy, Measurer& m);

  // Selection and caret.
  bool Locate(int x, int y, TextPos* pos, PointInfo* info, Measurer& m);
  void Mouse(int kind, int x, int y, int phase, Measurer& m);
  bool Navigate(int code, bool extend, Measurer& m);
  bool HasSelection() const { return anchor_ != caret_; }
  std::string SelectedText() const;  // CRLF between paragraphs, TAB between cells
  void SelectionRange(TextPos* from, TextPos* to) const {
    *from = anchor_ < caret_ ? anchor_ : caret_;
    *to = anchor_ < caret_ ? caret_ : anchor_;
  }

  // Link focus (Tab): next or previous link piece; -1 none.
  bool MoveFocus(bool forward, Measurer& m);
  int32_t focusLine() const { return focusLine_; }
  int32_t focusPiece() const { return focusPiece_; }

  // Hits of one item.
  void SetHits(uint32_t item, std::vector<HitRange> hits) {
    hitItem_ = int32_t(item);
    hits_ = std::move(hits);
  }
  void ClearHits() {
    hitItem_ = -1;
    hits_.clear();
  }
  bool HitsShown() const { return hitItem_ >= 0 && hitItem_ == item_; }
  const std::vector<HitRange>& hits() const { return hits_; }
  // Rectangle of hit i's first line piece in client coordinates.
  bool HitRect(uint32_t i, int* l, int* t, int* r, int* b, Measurer& m);
  // 0 moved, kErrHitNotMoved, kErrNoSuchHit.
  int GoToHit(uint32_t i, Measurer& m);

  // Line index at content y (binary search), -1 when there are no lines.
  int LineAt(const Layout& lay, int y) const;
  int XOf(const Line& line, uint32_t offset) const;

  const Collection& collection() const { return c_; }

 private:
  void Build(Layout* out, int width, int dpi, Measurer& m) const;
  void Clamp(Measurer& m);
  int MarginPx(int dpi) const;

  const Collection& c_;
  int32_t item_ = -1;
  int part_ = kPartHead;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int zoom_ = 100, dpi_ = 96;
  int sx_ = 0, sy_ = 0;
  TextPos anchor_ = 0, caret_ = 0;
  int32_t focusLine_ = -1, focusPiece_ = -1;
  int32_t hitItem_ = -1;
  std::vector<HitRange> hits_;
  Layout layout_;
  bool dirty_ = true;
  uint32_t builtVersion_ = ~0u;
};

// Folds a style onto a base (nonzero fields win).
FontKey FontOf(const Style& base, const Style* over, int zoom, int dpi);

}  // namespace ret
