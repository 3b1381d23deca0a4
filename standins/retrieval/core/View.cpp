/*
 * Turns one item of a collection into positioned lines of text and answers scrolling, hit testing,
 * selection, keyboard, link focus and search hit requests against them. Build makes lines of
 * pieces from the item's blocks and runs, and GetLayout caches them for the interactive methods.
 * Layout coordinates count pixels from the top left of the content; a client point is the layout
 * point minus sx_, sy_ plus left_, top_. Text positions pack the part in the high 32 bits and the
 * byte offset in the low 32, so comparing two orders them by part, then offset. Show must pick an
 * item before there are any lines.
 */
#include "standins/retrieval/core/View.h"

#include <algorithm>

#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

// Computes a * b / c in 64 bits so the product cannot overflow, rounding halves away from zero. c
// must be positive. For example 10000 * 96 / 72000 is 13.33 and gives 13.
int MulDivRound(int a, int b, int c) {
  long long v = (long long)a * b;
  return int(v >= 0 ? (v + c / 2) / c : -((-v + c / 2) / c));
}

// Packs red into the lowest byte, then green, then blue.
uint32_t Rgb(const Style& s) { return uint32_t(s.rgb[0]) | uint32_t(s.rgb[1]) << 8 | uint32_t(s.rgb[2]) << 16; }

// Uses the tokenizer's folding, so selecting a word by mouse breaks at the same bytes that
// separate search tokens.
bool IsWordByte(char c) { return FoldByte(static_cast<uint8_t>(c)) != 0; }

}  // namespace

// Merges a run's style over its block's style. Face and size fall back from run to block to a
// default, with an empty face or a zero size meaning "not set". Bold, italic and underline are
// OR-ed, so a run can add them but not switch off what the block sets.
FontKey FontOf(const Style& base, const Style* over, int zoom, int dpi) {
  FontKey k;
  k.face = over && !over->face.empty() ? over->face : base.face.empty() ? "Times New Roman" : base.face;
  int size10 = over && over->size10 ? over->size10 : base.size10 ? base.size10 : 100;
  // size10 is in tenths of a point and zoom in percent, hence the divisor 72 * 10 * 100. A size10
  // of 100 at zoom 100 and 96 dpi gives 13 pixels; the floor of 1 keeps tiny zooms from producing
  // a zero height.
  k.height = std::max(1, MulDivRound(size10 * zoom, dpi, 72 * 10 * 100));
  k.bold = base.bold | (over ? over->bold : 0);
  k.italic = base.italic | (over ? over->italic : 0);
  k.underline = base.underline | (over ? over->underline : 0);
  return k;
}

View::View(const Collection& c) : styles(c.data().styles), c_(c) {}

// The margin is held in pixels at 96 dpi and 100% zoom, then scaled. A marginOption of zero or
// less means the collection's own margin; 10 at zoom 150 and 96 dpi becomes 15.
int View::MarginPx(int dpi) const {
  int m = marginOption > 0 ? marginOption : int(c_.data().margin);
  return MulDivRound(m * zoom_, dpi, 96 * 100);
}

// Reads the view's item, part, zoom and styles but changes only *out, so it serves both the cached
// layout and LayoutFor. With no item chosen the layout stays empty with zero size.
void View::Build(Layout* out, int width, int dpi, Measurer& m) const {
  out->lines.clear();
  out->width = out->height = 0;
  if (item_ < 0) return;
  const Item& it = c_.item(uint32_t(item_));
  const int margin = MarginPx(dpi);
  // The floor of 8 pixels keeps a usable text width when the window is narrower than its two
  // margins.
  const int avail = std::max(8, width - 2 * margin);
  auto pt = [&](int points) { return MulDivRound(points * zoom_, dpi, 72 * 100); };
  Style plain;
  int y = margin;
  int maxRight = 0;
  // With headerInBody both parts are stacked in one layout, part 0 first; otherwise only the
  // current part is laid out. Lines therefore come out ordered by part, which the offset searches
  // in Show and Navigate rely on.
  for (int part = 0; part < 2; ++part) {
    if (!headerInBody && part != part_) continue;
    const PartRange& pr = it.part[part];
    const char* text = c_.data().text.data() + pr.textOffset;
    for (uint32_t bi = 0; bi < pr.blockCount; ++bi) {
      const Block& b = c_.data().blocks[pr.blockFirst + bi];
      const Style& bs = b.style != kNoStyle && b.style < styles.size() ? styles[b.style] : plain;
      y += pt(bs.before);
      // Per character: font, colour, link.
      const uint32_t n = b.length;
      // These arrays are indexed from the block's start, while runs and b.start count from the
      // start of the part's text, hence the k - b.start below. They begin with the block's own
      // style, and runs then overwrite their ranges, a later run winning where two overlap.
      std::vector<int> font(n), adv(n);
      std::vector<uint32_t> colour(n, bs.hasColour ? Rgb(bs) : 0);
      std::vector<int32_t> link(n, -1);
      std::vector<int32_t> styleOf(n, b.style != kNoStyle && b.style < styles.size() ? int32_t(b.style) : -1);
      const int baseFont = m.Font(FontOf(bs, nullptr, zoom_, dpi));
      std::fill(font.begin(), font.end(), baseFont);
      for (uint32_t r = 0; r < b.runCount; ++r) {
        const Run& run = c_.data().runs[b.runFirst + r];
        const Style* rs = run.style != kNoStyle && run.style < styles.size() ? &styles[run.style] : nullptr;
        int f = m.Font(FontOf(bs, rs, zoom_, dpi));
        // The subtraction is unsigned, so a k before the block wraps to a huge number and fails
        // the test just as one past the end does. This keeps the writes inside the arrays.
        for (uint32_t k = run.start; k < run.start + run.length && k - b.start < n; ++k) {
          font[k - b.start] = f;
          if (rs && rs->hasColour) colour[k - b.start] = Rgb(*rs);
          if (rs) styleOf[k - b.start] = int32_t(run.style);
          link[k - b.start] = run.link;
        }
      }
      // Each byte is measured alone, so a line's width is the plain sum of its advances. Wrapping,
      // XOf and Locate all depend on that sum.
      for (uint32_t k = 0; k < n; ++k) adv[k] = m.Width(font[k], uint8_t(text[b.start + k]));
      int baseAscent, baseDescent;
      m.Metrics(baseFont, &baseAscent, &baseDescent);

      // Column spans: one for a paragraph, one per cell for a table row.
      struct Span { uint32_t from, to; int x0, w; };
      std::vector<Span> spans;
      const int indent = pt(bs.indent);
      // A row's text is split into cells at tabs, with k == n closing the last cell; the tabs
      // belong to no span. Widths are percentages of the available width, and a zero width or a
      // column past the fourth takes 25. With 400 pixels available, a first cell of 30 percent is
      // 120 wide and the second starts at x 120, each cell giving up 4 points as a gap.
      if (b.kind == kBlockRow) {
        int x = 0, col = 0;
        uint32_t from = 0;
        for (uint32_t k = 0; k <= n; ++k) {
          if (k == n || text[b.start + k] == '\t') {
            int pct = col < 4 && b.widths[col] ? b.widths[col] : 100 / 4;
            int w = avail * pct / 100;
            spans.push_back({from, k, x, std::max(8, w - pt(4))});
            x += w;
            from = k + 1;
            ++col;
          }
        }
      } else {
        spans.push_back({0, n, indent, std::max(8, avail - indent)});
      }
      // Lines of each span, then merged row by row.
      std::vector<std::vector<Line>> cols;
      for (const Span& s : spans) {
        std::vector<Line> lines;
        uint32_t at = s.from;
        // A do loop, so that an empty paragraph or cell still yields one line and keeps its
        // height.
        do {
          uint32_t end = at, lastBreak = at;
          int x = 0;
          while (end < s.to) {
            int w = adv[end];
            // The end > at test lets at least one character onto each line even when it is wider
            // than the span; without it the outer loop would not advance.
            if (wrap && x + w > s.w && end > at) break;
            x += w;
            char ch = text[b.start + end];
            ++end;
            if (ch == ' ' || ch == '-') lastBreak = end;
          }
          // Back up to just after the last space or hyphen, or split inside the word if the line
          // has neither. If four characters of "ab cd" fit, end is 4 and lastBreak 3, so the line
          // is "ab " and the next starts at "cd".
          if (end < s.to && lastBreak > at) end = lastBreak;
          Line line;
          line.part = uint8_t(part);
          line.start = b.start + at;
          line.end = b.start + end;
          int px = margin + s.x0;
          // Centres the line without counting its trailing spaces, which would otherwise push the
          // visible text to the left. Row cells ignore the alignment.
          if (bs.align == 1 && b.kind != kBlockRow) {
            int w = 0;
            uint32_t e = end;
            while (e > at && text[b.start + e - 1] == ' ') --e;
            for (uint32_t k = at; k < e; ++k) w += adv[k];
            px += std::max(0, (s.w - w) / 2);
          }
          // Cuts the line into pieces wherever font, colour, link or style changes, so one piece
          // can be drawn and hit tested as a unit. The first character always matches the piece
          // made from it, so k advances on every pass.
          for (uint32_t k = at; k < end;) {
            Piece p;
            p.start = b.start + k;
            p.x = px;
            p.font = font[k];
            p.rgb = colour[k];
            p.link = link[k];
            p.style = styleOf[k];
            while (k < end && font[k] == p.font && colour[k] == p.rgb && link[k] == p.link &&
                   styleOf[k] == p.style) {
              p.adv.push_back(adv[k]);
              px += adv[k];
              ++k;
            }
            p.end = b.start + k;
            line.pieces.push_back(std::move(p));
          }
          lines.push_back(std::move(line));
          at = end;
        } while (at < s.to);
        cols.push_back(std::move(lines));
      }
      // Line r of every cell is joined into one layout line, and cells with fewer lines add
      // nothing. The joined range runs from the first cell's start to the last cell's end, so when
      // cells wrap, the ranges of successive lines can overlap and include text that is not in
      // their pieces.
      size_t rows = 0;
      for (auto& col : cols) rows = std::max(rows, col.size());
      for (size_t r = 0; r < rows; ++r) {
        Line merged;
        merged.part = uint8_t(part);
        merged.rule = b.kind == kBlockRule;
        bool first = true;
        // Starting from the base font gives an empty line a height; taking the largest ascent and
        // descent lets mixed fonts share one baseline.
        int ascent = baseAscent, descent = baseDescent;
        for (auto& col : cols) {
          if (r >= col.size()) continue;
          Line& l = col[r];
          if (first) { merged.start = l.start; first = false; }
          merged.end = l.end;
          for (auto& p : l.pieces) {
            int a, d;
            m.Metrics(p.font, &a, &d);
            ascent = std::max(ascent, a);
            descent = std::max(descent, d);
            maxRight = std::max(maxRight, p.Right());
            merged.pieces.push_back(std::move(p));
          }
        }
        // A rule covers no text, so its range is collapsed to the block's start.
        if (merged.rule) merged.start = merged.end = b.start;
        merged.y = y;
        merged.ascent = ascent;
        merged.height = merged.rule ? std::max(3, pt(6)) : ascent + descent;
        y += merged.height;
        out->lines.push_back(std::move(merged));
      }
      y += pt(bs.after);
    }
  }
  out->height = y + margin;
  // Without wrapping the width comes from the longest line, which gives the horizontal scroll its
  // range. With wrapping it is at least the requested width.
  out->width = std::max(maxRight + margin, wrap ? width : 0);
}

// Compares only dirty_ and the styles version, so a change to anything else Build reads, such as
// width, dpi or zoom, needs dirty_ set to take effect. The reference is to the cached member,
// which the next rebuild overwrites.
const Layout& View::GetLayout(Measurer& m) {
  if (dirty_ || builtVersion_ != stylesVersion) {
    Build(&layout_, clientWidth(), dpi_, m);
    dirty_ = false;
    builtVersion_ = stylesVersion;
  }
  return layout_;
}

// Builds a separate layout for another width or resolution, leaving the cache and scroll position
// alone.
Layout View::LayoutFor(int width, int dpi, Measurer& m) const {
  Layout l;
  Build(&l, width, dpi, m);
  return l;
}

// Binary search that relies on line tops rising down the layout. The result is the last line whose
// top is at or above y, so the space after a paragraph counts as its last line. With tops 10, 30
// and 50, y 45 gives 1; y 5 gives 0, and -1 means there are no lines.
int View::LineAt(const Layout& lay, int y) const {
  if (lay.lines.empty()) return -1;
  auto it = std::upper_bound(lay.lines.begin(), lay.lines.end(), y,
                             [](int v, const Line& l) { return v < l.y; });
  if (it == lay.lines.begin()) return 0;
  return int(it - lay.lines.begin()) - 1;
}

// Scrolls to the line holding an offset. An item out of range returns false and changes nothing.
// Selection and link focus are reset only when the text changes, because their offsets and indexes
// would not fit the new one. part_ has to be set before GetLayout, since Build reads it.
bool View::Show(uint32_t item, int part, uint32_t offset, Measurer& m) {
  if (item >= c_.itemCount()) return false;
  part = part == kPartBody ? kPartBody : kPartHead;
  // Another part is another text only when the header is not in the body.
  if (int32_t(item) != item_ || (part != part_ && !headerInBody)) {
    item_ = int32_t(item);
    anchor_ = caret_ = 0;
    focusLine_ = focusPiece_ = -1;
    dirty_ = true;
  }
  part_ = part;
  const Layout& lay = GetLayout(m);
  // The line holding (part, offset); an offset past a changed text clamps.
  int target = 0;
  for (size_t i = 0; i < lay.lines.size(); ++i) {
    const Line& l = lay.lines[i];
    if (l.part < part || (l.part == part && l.start <= offset)) target = int(i);
  }
  sx_ = 0;
  sy_ = lay.lines.empty() ? 0 : lay.lines[target].y;
  // For the first line go to the very top, so that the margin above it shows too.
  if (target == 0) sy_ = 0;
  Clamp(m);
  return true;
}

// The counterpart of Show: gives the first line that starts at or below the top of the view.
void View::Position(int* part, uint32_t* offset, Measurer& m) {
  const Layout& lay = GetLayout(m);
  *part = lay.lines.empty() ? part_ : lay.lines[0].part;
  *offset = 0;
  if (lay.lines.empty() || sy_ == 0) return;
  int i = LineAt(lay, sy_);
  // A line cut off by the top edge is passed over for the next one. With tops 10 and 30 and sy_ at
  // 15, the second line is reported.
  if (lay.lines[i].y < sy_ && i + 1 < int(lay.lines.size())) ++i;
  *part = lay.lines[i].part;
  *offset = lay.lines[i].start;
}

// The inner max makes the range zero when the content is smaller than the window, which pins the
// position at 0.
void View::Clamp(Measurer& m) {
  const Layout& lay = GetLayout(m);
  sy_ = std::max(0, std::min(sy_, std::max(0, lay.height - clientHeight())));
  sx_ = std::max(0, std::min(sx_, std::max(0, lay.width - clientWidth())));
}

void View::ScrollRange(int* h, int* v, Measurer& m) {
  const Layout& lay = GetLayout(m);
  *h = std::max(0, lay.width - clientWidth());
  *v = std::max(0, lay.height - clientHeight());
}

void View::Extent(int* cx, int* cy, Measurer& m) {
  const Layout& lay = GetLayout(m);
  *cx = lay.width;
  *cy = lay.height;
}

// Returns the new position, or -1 if nothing moved. *delta is old minus new, so it is negative
// when moving down or right, the way the content itself shifts.
int View::Scroll(bool vertical, int code, int thumb, int* delta, Measurer& m) {
  const Layout& lay = GetLayout(m);
  int h, v;
  ScrollRange(&h, &v, m);
  const int max = vertical ? v : h;
  const int cur = vertical ? sy_ : sx_;
  const int page = vertical ? clientHeight() : clientWidth();
  int lineStep = 16 * zoom_ / 100;
  int next = cur;
  auto lineIndex = [&](int y) { return LineAt(lay, y); };
  switch (code) {
    case 0:  // line up
      if (vertical && !lay.lines.empty()) {
        next = 0;  // the last line top above the current position
        for (const Line& l : lay.lines)
          if (l.y < cur) next = l.y;
      } else {
        next = cur - lineStep;
      }
      break;
    case 1:  // line down
      if (vertical && !lay.lines.empty()) {
        next = max;  // the first line top below the current position
        auto it = std::upper_bound(lay.lines.begin(), lay.lines.end(), cur,
                                   [](int y, const Line& l) { return y < l.y; });
        if (it != lay.lines.end()) next = it->y;
      } else {
        next = cur + lineStep;
      }
      break;
    case 2:
    case 3: {  // page: the height less one line
      int lineH = lay.lines.empty() ? lineStep : lay.lines[std::max(0, lineIndex(cur))].height;
      // Keeps one line of overlap between pages, and moves by at least 1 pixel even in a window
      // shorter than a line.
      int step = std::max(1, page - (vertical ? lineH : lineStep));
      next = code == 2 ? cur - step : cur + step;
      // Snaps to a line top so that no line is cut at the upper edge. From 0 with a page of 300
      // and a line of 20, next is 280; with line tops at 270 and 290 it becomes 270. Values beyond
      // either end are left to the clamp below.
      if (vertical && !lay.lines.empty() && next > 0 && next < max) next = lay.lines[lineIndex(next)].y;
      break;
    }
    case 4:
    case 5: next = thumb; break;
    case 6: next = 0; break;
    case 7: next = max; break;
    default: next = cur;
  }
  next = std::max(0, std::min(next, max));
  *delta = cur - next;
  if (next == cur) return -1;
  (vertical ? sy_ : sx_) = next;
  return next;
}

// Gives the layout x of an offset by adding up advances. An offset between two pieces, such as the
// tab between cells, gets the right edge of the earlier piece, and one past the end gets the right
// edge of the last. For a piece starting at offset 10 and x 20 with advances 7 and 8, offset 12
// gives 35.
int View::XOf(const Line& line, uint32_t offset) const {
  int x = line.pieces.empty() ? MarginPx(dpi_) : line.pieces.front().x;
  for (const Piece& p : line.pieces) {
    if (offset < p.start) return x;
    x = p.x;
    for (uint32_t k = p.start; k < p.end; ++k) {
      if (k == offset) return x;
      x += p.adv[k - p.start];
    }
  }
  return x;
}

// Gives two answers for one client point: *pos is the nearest caret position, while info describes
// the character under the point. Outside the client area, or with no lines, it returns false with
// *pos at 0. info may be null.
bool View::Locate(int x, int y, TextPos* pos, PointInfo* info, Measurer& m) {
  PointInfo pi;
  const Layout& lay = GetLayout(m);
  *pos = 0;
  if (x < left_ || x >= right_ || y < top_ || y >= bottom_ || lay.lines.empty()) {
    if (info) *info = pi;
    return false;
  }
  int cx = x - left_ + sx_, cy = y - top_ + sy_;
  int li = LineAt(lay, cy);
  const Line& line = lay.lines[li];
  pi.part = line.part;
  pi.area = 1;
  pi.lineTop = line.y - sy_ + top_;
  pi.lineBottom = line.y + line.height - sy_ + top_;
  uint32_t off = line.start;
  if (!line.pieces.empty()) {
    off = line.pieces.back().end;
    if (cx < line.pieces.front().x) off = line.start;
  }
  // LineAt also returns this line for points in the space below it; those get a caret position but
  // keep area 1, meaning no character was hit.
  bool inside = cy < line.y + line.height;
  for (const Piece& p : line.pieces) {
    if (cx < p.x) break;
    int px = p.x;
    for (uint32_t k = p.start; k < p.end; ++k) {
      int w = p.adv[k - p.start];
      if (cx < px + w) {
        // The left half of a character puts the caret before it and the right half after it. For
        // an 8 pixel character at x 100, 103 gives k and 105 gives k + 1, while pi.offset is k in
        // both cases.
        off = cx < px + w / 2 ? k : k + 1;
        if (inside) {
          pi.area = 0;
          pi.link = p.link;
          pi.style = p.style;
          pi.offset = k;
          pi.pieceLeft = p.x - sx_ + left_;
          pi.pieceRight = p.Right() - sx_ + left_;
          if (p.link >= 0) pi.flags |= 1;
        }
        goto found;
      }
      px += w;
    }
  }
found:
  if (pi.area != 0) pi.offset = off;
  {
    // Adds flags for a character that was hit: 4 inside the selection and 2 inside a shown search
    // hit, beside the 1 already set for a link. Both ranges exclude their end.
    TextPos tp = MakeTextPos(line.part, pi.offset);
    TextPos a, b;
    SelectionRange(&a, &b);
    if (pi.area == 0 && tp >= a && tp < b) pi.flags |= 4;
    if (HitsShown())
      for (const HitRange& h : hits_)
        if (h.part == line.part && pi.area == 0 && pi.offset >= h.start && pi.offset < h.start + h.length)
          pi.flags |= 2;
  }
  *pos = MakeTextPos(line.part, off);
  if (info) *info = pi;
  return true;
}

// Phase 0 sets both ends of the selection; later phases move only the caret, which is how a drag
// extends it. Kind 2 selects a word whatever the phase.
void View::Mouse(int kind, int x, int y, int phase, Measurer& m) {
  TextPos p;
  if (!Locate(x, y, &p, nullptr, m)) {
    if (kind == 1 && phase == 0) return;
    // A drag outside the view extends to the nearest end.
    const Layout& lay = GetLayout(m);
    if (lay.lines.empty()) return;
    const Line& l = y < top_ ? lay.lines.front() : lay.lines.back();
    p = MakeTextPos(l.part, y < top_ ? l.start : l.end);
  }
  if (kind == 2) {
    // The word under the point.
    int part = int(p >> 32);
    uint32_t off = uint32_t(p);
    std::string text = c_.PartText(uint32_t(item_), part);
    // Grows in both directions from the caret position. In "tax-free" offset 2 selects 0 to 3,
    // "tax"; between two separators the selection is empty.
    uint32_t a = std::min<uint32_t>(off, uint32_t(text.size())), b = a;
    while (a > 0 && IsWordByte(text[a - 1])) --a;
    while (b < text.size() && IsWordByte(text[b])) ++b;
    anchor_ = MakeTextPos(part, a);
    caret_ = MakeTextPos(part, b);
    return;
  }
  if (phase == 0) anchor_ = p;
  caret_ = p;
}

// Moves the caret, and without extend the anchor follows, which drops the selection. False means
// no lines, an unknown code, or up or down with no line to go to.
bool View::Navigate(int code, bool extend, Measurer& m) {
  const Layout& lay = GetLayout(m);
  if (lay.lines.empty()) return false;
  int part = int(caret_ >> 32);
  uint32_t off = uint32_t(caret_);
  int li = 0;
  for (size_t i = 0; i < lay.lines.size(); ++i) {
    const Line& l = lay.lines[i];
    if (l.part < part || (l.part == part && l.start <= off)) li = int(i);
  }
  const Line& line = lay.lines[li];
  TextPos next = caret_;
  auto lineEnd = [&](const Line& l) { return MakeTextPos(l.part, l.end); };
  switch (code) {
    case 2:
    case 3: {  // up, down: same x on the line above or below
      int to = code == 2 ? li - 1 : li + 1;
      if (to < 0 || to >= int(lay.lines.size())) return false;
      int x = XOf(line, off);
      const Line& t = lay.lines[to];
      TextPos p;
      // Reuses the hit test at the middle of the target line. If that point is outside the client
      // area, Locate leaves p at 0 and the caret goes to the start of the target line.
      Locate(left_ + x - sx_, top_ + t.y - sy_ + t.height / 2, &p, nullptr, m);
      next = p && t.y - sy_ >= 0 ? p : MakeTextPos(t.part, t.start);
      if (int(p >> 32) != t.part || uint32_t(p) < t.start) next = MakeTextPos(t.part, t.start);
      break;
    }
    case 4:
      if (off > line.start) next = MakeTextPos(part, off - 1);
      else if (li > 0) next = lineEnd(lay.lines[li - 1]);
      break;
    case 5:
      if (off < line.end) next = MakeTextPos(part, off + 1);
      else if (li + 1 < int(lay.lines.size())) next = MakeTextPos(lay.lines[li + 1].part, lay.lines[li + 1].start);
      break;
    case 6: next = MakeTextPos(line.part, line.start); break;
    case 7: next = lineEnd(line); break;
    default: return false;
  }
  caret_ = next;
  if (!extend) anchor_ = caret_;
  // Scroll the caret's line into view.
  for (const Line& l : lay.lines) {
    if (l.part == int(caret_ >> 32) && l.start <= uint32_t(caret_) && uint32_t(caret_) <= l.end) {
      // Scrolls only as far as needed: a line above the view is aligned with the top, one below it
      // with the bottom.
      if (l.y < sy_) sy_ = l.y;
      else if (l.y + l.height > sy_ + clientHeight()) sy_ = l.y + l.height - clientHeight();
      break;
    }
  }
  Clamp(m);
  return true;
}

// Copies the selection with line ends as CR LF. For a range from part 0 offset 5 to part 1 offset
// 3, it takes part 0 from 5 to its end, a line break, then the first 3 bytes of part 1.
std::string View::SelectedText() const {
  std::string out;
  if (item_ < 0 || !HasSelection()) return out;
  TextPos a, b;
  SelectionRange(&a, &b);
  for (int part = int(a >> 32); part <= int(b >> 32) && part < 2; ++part) {
    std::string text = c_.PartText(uint32_t(item_), part);
    uint32_t from = part == int(a >> 32) ? uint32_t(a) : 0;
    uint32_t to = part == int(b >> 32) ? uint32_t(b) : uint32_t(text.size());
    // Clamping keeps offsets beyond the part's text from reading past its end.
    from = std::min<uint32_t>(from, uint32_t(text.size()));
    to = std::min<uint32_t>(to, uint32_t(text.size()));
    if (!out.empty() || part > int(a >> 32)) out += "\r\n";
    for (uint32_t k = from; k < to; ++k) {
      if (text[k] == '\n') out += "\r\n";
      else out += text[k];
    }
  }
  return out;
}

// Every piece with a link is one stop, so a link that wraps or changes font is visited piece by
// piece. Focus is held as line and piece indexes, which have meaning only in the current layout;
// if they name no link, the search starts from the first or last one.
bool View::MoveFocus(bool forward, Measurer& m) {
  const Layout& lay = GetLayout(m);
  std::vector<std::pair<int, int>> links;
  for (size_t i = 0; i < lay.lines.size(); ++i)
    for (size_t k = 0; k < lay.lines[i].pieces.size(); ++k)
      if (lay.lines[i].pieces[k].link >= 0) links.push_back({int(i), int(k)});
  if (links.empty()) return false;
  int at = -1;
  for (size_t i = 0; i < links.size(); ++i)
    if (links[i].first == focusLine_ && links[i].second == focusPiece_) at = int(i);
  int n = int(links.size());
  // Adding n - 1 steps back without going negative: with three links, back from 0 is (0 + 2) % 3 =
  // 2.
  at = at < 0 ? (forward ? 0 : n - 1) : (at + (forward ? 1 : n - 1)) % n;
  focusLine_ = links[at].first;
  focusPiece_ = links[at].second;
  const Line& l = lay.lines[focusLine_];
  if (l.y < sy_) sy_ = l.y;
  else if (l.y + l.height > sy_ + clientHeight()) sy_ = l.y + l.height - clientHeight();
  Clamp(m);
  return true;
}

// Finds the line that holds the hit's first byte and gives the client rectangle of the hit on that
// line; text continuing on the next line is not covered. When the line is scrolled out of view
// vertically the outputs are filled in but the result is false.
bool View::HitRect(uint32_t i, int* l, int* t, int* r, int* b, Measurer& m) {
  if (!HitsShown() || i >= hits_.size() || int(i) >= maxHits) return false;
  const HitRange& h = hits_[i];
  const Layout& lay = GetLayout(m);
  for (const Line& line : lay.lines) {
    if (line.part != h.part || line.end <= h.start || line.start > h.start) continue;
    uint32_t end = std::min<uint32_t>(line.end, h.start + h.length);
    *l = XOf(line, h.start) - sx_ + left_;
    *r = XOf(line, end) - sx_ + left_;
    *t = line.y - sy_ + top_;
    *b = line.y + line.height - sy_ + top_;
    return *b > top_ && *t < bottom_;
  }
  return false;
}

// Returns 0 only if the scroll position really changed. A hit whose line is already in place, or
// one the clamp holds back near an end of the text, reports kErrHitNotMoved.
int View::GoToHit(uint32_t i, Measurer& m) {
  if (!HitsShown() || i >= hits_.size()) return kErrNoSuchHit;
  if (int(i) >= maxHits) return kErrHitNotMoved;
  const HitRange& h = hits_[i];
  const Layout& lay = GetLayout(m);
  for (size_t k = 0; k < lay.lines.size(); ++k) {
    const Line& line = lay.lines[k];
    if (line.part != h.part || line.end <= h.start || line.start > h.start) continue;
    // The hit's line second from the top, as far as the range allows.
    int want = k > 0 ? lay.lines[k - 1].y : 0;
    int old = sy_;
    sy_ = want;
    Clamp(m);
    return sy_ == old ? kErrHitNotMoved : 0;
  }
  return kErrHitNotMoved;
}

}  // namespace ret
