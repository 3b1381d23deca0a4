/*
 * Turns font keys into GDI fonts with cached width tables, and paints a laid-out view with those
 * same fonts. The integer that Font returns indexes fonts_, and the other measurer methods and the
 * drawing code take it without a range check, so Font must run first. PaintView works in layers:
 * selection background, text, hit marks, then the focus frame. The device context is borrowed:
 * painting changes its state and puts it back at the end.
 */
#include "standins/retrieval/GdiMeasurer.h"

#include <algorithm>

namespace reteng {

// Deletes the cached fonts but leaves dc_ to its owner. An entry may hold the stock fallback font,
// for which DeleteObject is harmless.
GdiMeasurer::~GdiMeasurer() {
  for (Entry& e : fonts_) DeleteObject(e.font);
}

int GdiMeasurer::Dpi() const {
  int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
  return dpi > 0 ? dpi : 96;
}

int GdiMeasurer::Font(const ret::FontKey& key) {
  auto it = ids_.find(key);
  if (it != ids_.end()) return it->second;
  Entry e;
  // A negative height asks GDI for character height without internal leading; a positive one would
  // mean cell height.
  e.font = CreateFontA(-key.height, 0, 0, 0, key.bold ? FW_BOLD : FW_NORMAL, key.italic, key.underline, 0,
                       ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, key.face.c_str());
  if (!e.font) e.font = static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
  HGDIOBJ old = SelectObject(dc_, e.font);
  TEXTMETRICA tm;
  if (GetTextMetricsA(dc_, &tm)) {
    e.ascent = tm.tmAscent;
    e.descent = tm.tmDescent;
  } else {
    // Without metrics, three quarters of the height goes above the baseline: height 16 gives
    // ascent 12 and descent 4.
    e.ascent = key.height * 3 / 4;
    e.descent = key.height - e.ascent;
  }
  INT w[256];
  if (!GetCharWidth32A(dc_, 0, 255, w))
    for (int& x : w) x = std::max(1, key.height / 2);
  for (int i = 0; i < 256; ++i) e.widths[i] = w[i];
  // A newline takes no room and a tab is as wide as a space, whatever the font reports.
  e.widths[int('\n')] = 0;
  e.widths[int('\t')] = e.widths[int(' ')];
  // The new font must leave the DC here, since a font still selected into a DC can't be deleted
  // later.
  SelectObject(dc_, old);
  fonts_.push_back(e);
  int id = int(fonts_.size()) - 1;
  ids_[key] = id;
  return id;
}

void GdiMeasurer::Metrics(int font, int* ascent, int* descent) {
  *ascent = fonts_[font].ascent;
  *descent = fonts_[font].descent;
}

int GdiMeasurer::Width(int font, uint8_t ch) { return fonts_[font].widths[ch]; }

namespace {

// Draws characters [from, to) of a piece.
void DrawRange(HDC dc, GdiMeasurer& m, const ret::Collection& c, const ret::Line& line, const ret::Piece& p,
               uint32_t partOffset, uint32_t from, uint32_t to, int x0, int baseline, COLORREF colour) {
  if (from >= to) return;
  int x = x0 + p.x;
  // Advances are indexed from the piece start, so the skipped ones are summed to find where this
  // range begins.
  for (uint32_t k = p.start; k < from; ++k) x += p.adv[k - p.start];
  std::vector<char> text;
  std::vector<INT> dx;
  for (uint32_t k = from; k < to; ++k) {
    char ch = c.data().text[partOffset + k];
    // Control characters would draw as boxes or odd glyphs; a space keeps one glyph per advance.
    text.push_back(ch == '\t' || ch == '\n' ? ' ' : ch);
    dx.push_back(p.adv[k - p.start]);
  }
  (void)line;
  SelectObject(dc, m.Handle(p.font));
  SetTextColor(dc, colour);
  ExtTextOutA(dc, x, baseline, 0, nullptr, text.data(), UINT(text.size()), dx.data());
}

}  // namespace

void PaintView(ret::View& view, const ret::Layout& layout, GdiMeasurer& m, HDC dc, const RECT& clip, int dx,
               int dy, bool selection, HBRUSH markBrush, HPALETTE palette) {
  const ret::Collection& c = view.collection();
  const ret::Item& item = c.item(uint32_t(view.item()));
  HPALETTE oldPal = nullptr;
  if (palette) {
    oldPal = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  int savedMode = SetBkMode(dc, TRANSPARENT);
  UINT savedAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  // The stock font is selected only to learn the caller's font; DrawRange selects its own each
  // time.
  HGDIOBJ savedFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  COLORREF savedColour = GetTextColor(dc);

  ret::TextPos selFrom = 0, selTo = 0;
  if (selection && view.HasSelection()) view.SelectionRange(&selFrom, &selTo);
  HBRUSH hilite = GetSysColorBrush(COLOR_HIGHLIGHT);
  const COLORREF hiliteText = GetSysColor(COLOR_HIGHLIGHTTEXT);

  for (size_t li = 0; li < layout.lines.size(); ++li) {
    const ret::Line& line = layout.lines[li];
    const int top = line.y + dy, bottom = top + line.height;
    // Both ranges are half-open, so a line that merely touches the clip edge is skipped.
    if (bottom <= clip.top || top >= clip.bottom) continue;
    const uint32_t partOffset = item.part[line.part].textOffset;
    if (line.rule) {
      RECT r = {clip.left, top + line.height / 2, clip.right, top + line.height / 2 + 1};
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      continue;
    }
    const int baseline = top + line.ascent;
    for (const ret::Piece& p : line.pieces) {
      uint32_t a = p.start, b = p.end;
      // Starting both at the piece end means no selection: the first draw covers the whole piece
      // and the other two are empty.
      uint32_t s0 = p.end, s1 = p.end;
      if (selTo > selFrom) {
        // A TextPos holds the part in its high 32 bits and the offset in the low ones, so plain
        // comparison orders positions across parts.
        ret::TextPos ps = ret::MakeTextPos(line.part, p.start), pe = ret::MakeTextPos(line.part, p.end);
        if (selFrom < pe && selTo > ps) {
          s0 = selFrom > ps ? uint32_t(selFrom) : p.start;
          s1 = selTo < pe ? uint32_t(selTo) : p.end;
          if ((selFrom >> 32) != line.part) s0 = p.start;
          if ((selTo >> 32) != line.part) s1 = p.end;
          RECT r = {dx + view.XOf(line, s0), top, dx + view.XOf(line, s1), bottom};
          FillRect(dc, &r, hilite);
        }
      }
      COLORREF colour = RGB(p.rgb & 0xFF, (p.rgb >> 8) & 0xFF, (p.rgb >> 16) & 0xFF);
      // Three draws split the piece around the selection. For piece 10 to 20 with 14 to 17
      // selected, they cover 10 to 14, 14 to 17 and 17 to 20.
      DrawRange(dc, m, c, line, p, partOffset, a, std::min(b, s0), dx, baseline, colour);
      DrawRange(dc, m, c, line, p, partOffset, s0, s1, dx, baseline, hiliteText);
      DrawRange(dc, m, c, line, p, partOffset, std::max(a, s1), b, dx, baseline, colour);
    }
  }
  // Hit marks: white becomes the brush colour, black text stays (DPa).
  if (view.HitsShown() && markBrush) {
    HGDIOBJ oldBrush = SelectObject(dc, markBrush);
    const auto& hits = view.hits();
    for (size_t i = 0; i < hits.size() && int(i) < view.maxHits; ++i) {
      const ret::HitRange& h = hits[i];
      for (const ret::Line& line : layout.lines) {
        // A hit that runs over several lines gets one rectangle on each line it overlaps.
        if (line.part != h.part || line.end <= h.start || line.start >= h.start + h.length) continue;
        uint32_t from = std::max(line.start, h.start), to = std::min(line.end, h.start + h.length);
        int l = dx + view.XOf(line, from), r = dx + view.XOf(line, to);
        // This combines the brush with pixels already there, so it has to follow the text and
        // selection drawing.
        PatBlt(dc, l, line.y + dy, r - l, line.height, 0x00A000C9);
      }
    }
    SelectObject(dc, oldBrush);
  }
  // A negative focus line means nothing has the focus.
  if (view.focusLine() >= 0 && view.focusLine() < int(layout.lines.size())) {
    const ret::Line& line = layout.lines[view.focusLine()];
    if (view.focusPiece() < int(line.pieces.size())) {
      const ret::Piece& p = line.pieces[view.focusPiece()];
      RECT r = {dx + p.x - 1, line.y + dy, dx + p.Right() + 1, line.y + dy + line.height};
      // DrawFocusRect works by XOR, so drawing the same frame twice without repainting beneath it
      // erases it.
      DrawFocusRect(dc, &r);
    }
  }
  // Puts back the caller's font, which also frees the measurer's font from the DC so that it can
  // be deleted.
  SelectObject(dc, savedFont);
  SetTextColor(dc, savedColour);
  SetTextAlign(dc, savedAlign);
  SetBkMode(dc, savedMode);
  if (oldPal) SelectPalette(dc, oldPal, FALSE);
}

}  // namespace reteng
