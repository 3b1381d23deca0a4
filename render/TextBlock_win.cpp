#include "render/TextBlock.h"

#include <algorithm>

#include "render/ResourceString.h"

// ---------------------------------------------------------------- TextLayoutBase

void TextLayoutBase::SetContent(StatusCode* status, FormattedText* content) {
  if (status != nullptr && *status != kStatusOk) {
    delete content;
    return;
  }
  content_.reset(content);
  runs_.clear();
  height_ = 0;
  laidOut_ = false;
}

StatusCode TextLayoutBase::LayOutWidth(StatusCode* status, int32_t width) {
  if (status != nullptr && *status != kStatusOk) return *status;
  runs_.clear();
  height_ = 0;
  laidOut_ = false;
  if (!content_ || width <= 0) return kStatusOk;

  // The runs of the line being filled; placed when the line ends.
  std::vector<LayoutRun> line;
  std::vector<int32_t> ascents;
  int32_t x = 0, y = 0, emptyLineHeight = 0;
  auto endLine = [&]() {
    int32_t lineHeight = 0, lineAscent = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      lineHeight = std::max(lineHeight, line[i].height);
      lineAscent = std::max(lineAscent, ascents[i]);
    }
    if (line.empty()) lineHeight = emptyLineHeight;
    for (size_t i = 0; i < line.size(); ++i) {
      line[i].y = y + (lineAscent - ascents[i]);
      runs_.push_back(line[i]);
    }
    y += lineHeight;
    line.clear();
    ascents.clear();
    x = 0;
  };
  size_t pieceIndex = 0;
  auto place = [&](const std::string& text, uint8_t flags) {
    LayoutRun run;
    run.text = text;
    run.flags = flags;
    run.piece = pieceIndex;
    int32_t ascent = 0;
    MeasureRun(run, &run.width, &run.height, &ascent);
    run.x = x;
    x += run.width;
    emptyLineHeight = std::max(emptyLineHeight, run.height);
    line.push_back(run);
    ascents.push_back(ascent);
  };

  for (const FormattedText::Piece& piece : content_->Pieces()) {
    pieceIndex = size_t(&piece - content_->Pieces().data());
    if (piece.paragraphBreak) {
      endLine();
      continue;
    }
    std::string rest = piece.text;
    while (!rest.empty()) {
      LayoutRun probe;
      probe.text = rest;
      probe.flags = piece.flags;
      int32_t position = 0;
      FindBreak(probe, width - x, &position);
      if (position >= static_cast<int32_t>(rest.size())) {
        place(rest, piece.flags);
        break;
      }
      if (position <= 0) {
        if (x > 0) {
          // Nothing fits after what the line holds: a new line.
          endLine();
          size_t skip = 0;
          while (skip < rest.size() && rest[skip] == ' ') ++skip;
          rest.erase(0, skip);
          continue;
        }
        // One word wider than the line: as many characters as fit, at least one.
        size_t count = 1;
        for (size_t n = 2; n <= rest.size(); ++n) {
          LayoutRun part;
          part.text = rest.substr(0, n);
          part.flags = piece.flags;
          int32_t w = 0, h = 0, a = 0;
          MeasureRun(part, &w, &h, &a);
          if (w > width) break;
          count = n;
        }
        position = static_cast<int32_t>(count);
      }
      place(rest.substr(0, size_t(position)), piece.flags);
      endLine();
      size_t skip = size_t(position);
      while (skip < rest.size() && rest[skip] == ' ') ++skip;
      rest.erase(0, skip);
    }
  }
  if (!line.empty()) endLine();
  height_ = y;
  laidOut_ = true;
  return kStatusOk;
}

const LayoutRun* TextLayoutBase::NextRun(TextRunCursor& cursor, int32_t top, int32_t bottom, int32_t left,
                                         int32_t right) const {
  while (cursor.next < runs_.size()) {
    const LayoutRun& run = runs_[cursor.next++];
    if (run.y > bottom || run.y + run.height <= top) continue;
    if (run.x > right || run.x + run.width < left) continue;
    return &run;
  }
  return nullptr;
}

// ---------------------------------------------------------------- TextBlock

TextBlock::~TextBlock() { DeleteFonts(); }

StatusCode TextBlock::CreateFonts(StatusCode* status, HDC dc) {
  if (dc == nullptr || (status != nullptr && *status != kStatusOk)) return status != nullptr ? *status : StatusCode(kStatusOk);
  DeleteFonts();
  LOGFONTA lf = {};
  lf.lfHeight = FontHeight();
  lf.lfQuality = PROOF_QUALITY;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  lstrcpynA(lf.lfFaceName, FaceName(dc).c_str(), LF_FACESIZE);
  StatusCode result = kStatusOk;
  auto make = [&](int weight, BYTE underline, BYTE italic) {
    lf.lfWeight = weight;
    lf.lfUnderline = underline;
    lf.lfItalic = italic;
    HFONT font = ::CreateFontIndirectA(&lf);
    if (font == nullptr) result = kStatusTextFont;
    return font;
  };
  bold_ = make(700, 0, 0);
  normal_ = make(200, 0, 0);
  link_ = make(200, 1, 0);
  italic_ = make(200, 0, 1);
  boldItalic_ = make(700, 0, 1);
  if (status != nullptr && result != kStatusOk) *status = result;
  return result;
}

void TextBlock::DeleteFonts() {
  if (bold_ == nullptr) return;
  for (HFONT* f : {&normal_, &boldItalic_, &bold_, &link_, &italic_}) {
    if (*f != nullptr) ::DeleteObject(*f);
    *f = nullptr;
  }
  selected_ = nullptr;
}

StatusCode TextBlock::RefreshFonts() {
  StatusCode status = kStatusOk;
  HDC dc = AcquireDC();
  CreateFonts(&status, dc);
  ReleaseDC(dc);
  return status;
}

int TextBlock::AverageCharWidth() {
  HDC dc = AcquireDC();
  if (dc == nullptr) return 0;
  HGDIOBJ old = ::SelectObject(dc, normal_);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ReleaseDC(dc);
  return tm.tmAveCharWidth;
}

StatusCode TextBlock::LayOut(int32_t width) {
  HDC dc = AcquireDC();
  if (dc == nullptr) return kStatusTextFont;
  drawing_ = dc;
  selected_ = nullptr;
  HGDIOBJ old = ::GetCurrentObject(dc, OBJ_FONT);
  StatusCode status = kStatusOk;
  LayOutWidth(&status, width);
  ::SelectObject(dc, old);
  drawing_ = nullptr;
  selected_ = nullptr;
  ReleaseDC(dc);
  return status;
}

void TextBlock::RunPosition(POINT* out, size_t index) const {
  out->x = out->y = 0;
  const LayoutRun* run = index == 0 ? nullptr : Run(index);
  if (run != nullptr) {
    out->x = run->x;
    out->y = run->y;
  }
}

HFONT TextBlock::FontFor(const LayoutRun& run) const {
  if (run.Bold() && run.Italic()) return boldItalic_;
  if (run.Bold()) return bold_;
  if (run.Italic()) return italic_;
  if (run.Link()) return link_;
  return normal_;
}

void TextBlock::SelectRunFont(const LayoutRun& run) {
  HFONT font = FontFor(run);
  if (font == nullptr || font == selected_ || drawing_ == nullptr) return;
  ::SelectObject(drawing_, font);
  selected_ = font;
}

void TextBlock::MeasureRun(const LayoutRun& run, int32_t* width, int32_t* height, int32_t* ascent) {
  SelectRunFont(run);
  SIZE size = {};
  ::GetTextExtentPoint32A(drawing_, run.text.data(), int(run.text.size()), &size);
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(drawing_, &tm);
  *width = size.cx;
  *height = size.cy > 0 ? size.cy : tm.tmHeight;
  *ascent = tm.tmAscent + tm.tmExternalLeading;
}

void TextBlock::FindBreak(const LayoutRun& run, int32_t width, int32_t* position) {
  *position = 0;
  if (run.text.empty()) return;
  SelectRunFont(run);
  auto narrower = [&](size_t count) {
    SIZE size = {};
    ::GetTextExtentPoint32A(drawing_, run.text.data(), int(count), &size);
    return size.cx < width;
  };
  if (narrower(run.text.size())) {
    *position = static_cast<int32_t>(run.text.size());
    return;
  }
  // The last blank whose preceding text fits.
  for (size_t i = 1; i < run.text.size(); ++i) {
    if (run.text[i] != ' ') continue;
    if (!narrower(i)) break;
    *position = static_cast<int32_t>(i);
  }
}

void TextBlock::DrawLines(HDC dc, int32_t top, int32_t bottom, int32_t left, int32_t right, COLORREF linkColour) {
  if (!HasLayout() || dc == nullptr) return;
  const int32_t h = Height();
  if (bottom - top >= h) {
    bottom = top + h - 1;
  } else if (bottom >= h) {
    bottom = h - 1;
  }
  drawing_ = dc;
  selected_ = nullptr;
  TextRunCursor cursor;
  while (const LayoutRun* run = NextRun(cursor, top, bottom, left, right)) {
    SelectRunFont(*run);
    const COLORREF old = run->Link() ? ::SetTextColor(dc, linkColour) : ::GetTextColor(dc);
    DrawRun(dc, *run);
    ::SetTextColor(dc, old);
  }
  drawing_ = nullptr;
  selected_ = nullptr;
}

void TextBlock::DrawRun(HDC dc, const LayoutRun& run) {
  ::TextOutA(dc, run.x, run.y, run.text.data(), int(run.text.size()));
}

// ---------------------------------------------------------------- ResourceTextBlock

ResourceTextBlock::ResourceTextBlock(StatusCode* status, uint16_t faceStringId) {
  ResourceString face;
  face.Load(faceStringId);
  face_ = face.Text() != nullptr ? face.Text() : "";
  HDC dc = AcquireDC();
  CreateFonts(status, dc);
  ReleaseDC(dc);
}

ResourceTextBlock::~ResourceTextBlock() = default;

std::string ResourceTextBlock::FaceName(HDC) { return face_; }

// ---------------------------------------------------------------- PrintTextBlock

PrintTextBlock::PrintTextBlock(StatusCode* status, HDC printerDc)
    : dpiY_(static_cast<int16_t>(printerDc != nullptr ? ::GetDeviceCaps(printerDc, LOGPIXELSY) : 0)), dc_(printerDc) {
  CreateFonts(status, dc_);
}

PrintTextBlock::~PrintTextBlock() = default;

std::string PrintTextBlock::FaceName(HDC dc) {
  char face[21] = {};
  ::GetTextFaceA(dc, sizeof face, face);
  return face;
}

void PrintTextBlock::DrawRun(HDC dc, const LayoutRun& run) {
  if (run.y < top_) return;
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(dc, &tm);
  const int y = static_cast<uint16_t>(run.y - top_) + tm.tmExternalLeading;
  ::TextOutA(dc, run.x, y, run.text.data(), int(run.text.size()));
}
