// The page-rendering engine's renderer on a DC, and the printer's DC.
#include "render/PageEngine.h"

#include <commdlg.h>
#include <winspool.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/App.h"
#include "render/FontCache.h"
#include "render/PageRecords.h"

namespace {

// Overrides the built-in list while it is not null. The pointer is borrowed, not copied, so the
// list given to SetProgramFontCodes must outlive its use; passing null goes back to the program's
// own list.
const FontCodeList* g_codes = nullptr;

// The font codes of RCDATA 6149 of the program (its resource module).
const FontCodeList& LoadedCodes() {
  static FontCodeList list;
  static bool loaded = false;
  if (!loaded) {
    // Set before the lookup, so a missing resource is searched for once only and the list then
    // stays as constructed. Records are found through ProgramFontCodes either way.
    loaded = true;
    HMODULE module = AfxGetResourceHandle();
    if (!module) module = ::GetModuleHandleA(nullptr);
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(FontCodeList::kResourceId), MAKEINTRESOURCEA(10));
    HGLOBAL data = found ? ::LoadResource(module, found) : nullptr;
    // Resource memory belongs to the module and needs no unlock or free.
    const void* bytes = data ? ::LockResource(data) : nullptr;
    if (bytes) list.Decode(static_cast<const uint8_t*>(bytes), ::SizeofResource(module, found));
  }
  return list;
}

const uint8_t kShadeGrey[4] = {255, 230, 191, 0};  // white, 10 %, 25 %, black

}  // namespace

const FontCodeList& ProgramFontCodes() { return g_codes ? *g_codes : LoadedCodes(); }
void SetProgramFontCodes(const FontCodeList* list) { g_codes = list; }

EnginePageRenderer::EnginePageRenderer(int use) : use_(use) {}

// Unwinds passes still open so that the DC gets its saved state back. The DC must therefore still
// exist if a pass is open here; the renderer does not delete it.
EnginePageRenderer::~EnginePageRenderer() {
  while (passes_ > 0) ClosePass();
}

// Borrows the DC. Change it only between passes, because saved_ is a SaveDC level of the DC that
// OpenPass saw.
void EnginePageRenderer::AttachDC(CDC* dc) { dc_ = dc; }

void EnginePageRenderer::GetDrawOrigin(int16_t& x, int16_t& y) const {
  x = drawX_;
  y = drawY_;
}

StatusCode EnginePageRenderer::QueryDeviceResolution(int16_t& x, int16_t& y) {
  HDC dc = Hdc();
  HDC screen = nullptr;
  // With no DC attached the screen's resolution is the answer, so a mapping can be set up before
  // AttachDC; the area queries below fail instead.
  if (!dc) dc = screen = ::GetDC(nullptr);
  x = static_cast<int16_t>(::GetDeviceCaps(dc, LOGPIXELSX));
  y = static_cast<int16_t>(::GetDeviceCaps(dc, LOGPIXELSY));
  if (screen) ::ReleaseDC(nullptr, screen);
  return kStatusOk;
}

StatusCode EnginePageRenderer::QueryDeviceArea(int16_t& w, int16_t& h) {
  HDC dc = Hdc();
  if (!dc) return kStatusNoDC;
  int pw = ::GetDeviceCaps(dc, PHYSICALWIDTH), ph = ::GetDeviceCaps(dc, PHYSICALHEIGHT);
  // A display reports 0 for the physical size and gets its pixel area; a printer reports the whole
  // sheet, margins included. Letter paper at 600 dpi gives 5100 by 6600.
  w = static_cast<int16_t>(pw > 0 ? pw : ::GetDeviceCaps(dc, HORZRES));
  h = static_cast<int16_t>(ph > 0 ? ph : ::GetDeviceCaps(dc, VERTRES));
  return kStatusOk;
}

StatusCode EnginePageRenderer::QueryPrintableArea(int16_t& w, int16_t& h) {
  HDC dc = Hdc();
  if (!dc) return kStatusNoDC;
  w = static_cast<int16_t>(::GetDeviceCaps(dc, HORZRES));
  h = static_cast<int16_t>(::GetDeviceCaps(dc, VERTRES));
  return kStatusOk;
}

StatusCode EnginePageRenderer::QueryPrintableOffset(int16_t& x, int16_t& y) {
  HDC dc = Hdc();
  if (!dc) return kStatusNoDC;
  x = static_cast<int16_t>(::GetDeviceCaps(dc, PHYSICALOFFSETX));
  y = static_cast<int16_t>(::GetDeviceCaps(dc, PHYSICALOFFSETY));
  return kStatusOk;
}

StatusCode EnginePageRenderer::OpenPass() {
  // Passes nest and only the outermost saves the DC. Two OpenPass calls need two ClosePass calls
  // before the state is restored. The depth is counted even without a DC.
  if (passes_++ == 0 && Hdc()) {
    saved_ = ::SaveDC(Hdc());
    ::SetBkMode(Hdc(), TRANSPARENT);
    ::SetTextAlign(Hdc(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
  }
  return kStatusOk;
}

StatusCode EnginePageRenderer::ClosePass() {
  if (passes_ == 0) return kStatusOk;
  // saved_ is 0 when the pass began without a DC or SaveDC failed; then there is nothing to
  // restore. Extra calls at depth 0 are harmless because of the test above.
  if (--passes_ == 0 && Hdc() && saved_) {
    ::RestoreDC(Hdc(), saved_);
    saved_ = 0;
  }
  return kStatusOk;
}

// Only stores the rectangle for GetUpdateRect; the drawing methods here do not clip to it.
void EnginePageRenderer::SetUpdateRect(int16_t x, int16_t y, int16_t w, int16_t h) {
  updX_ = x;
  updY_ = y;
  updW_ = w;
  updH_ = h;
}

void EnginePageRenderer::GetUpdateRect(int16_t& x, int16_t& y, int16_t& w, int16_t& h) const {
  x = updX_;
  y = updY_;
  w = updW_;
  h = updH_;
}

// Starts the job but no page. The first drawing call, or OutputPage, opens the page through
// EnsurePage. The second argument is not used here.
StatusCode EnginePageRenderer::BeginDocument(const char* name, int32_t) {
  if (!Hdc()) return kStatusNoDC;
  DOCINFOA info = {};
  info.cbSize = sizeof info;
  info.lpszDocName = name && *name ? name : "taxdesk";
  if (::StartDocA(Hdc(), &info) <= 0) return kStatusDocFailed;
  inDocument_ = 1;
  pages_ = 0;
  pageRefused_ = 0;
  return kStatusOk;
}

// Opens the page on demand. Outside a document, as on the screen, it does nothing and succeeds.
// The drawing methods ignore its result, and OutputPage is where a refusal is reported.
StatusCode EnginePageRenderer::EnsurePage() {
  if (!inDocument_ || pageOpen_) return kStatusOk;
  // Once the device has refused a page it is not asked again in this document; BeginDocument
  // clears the mark.
  if (pageRefused_) return kStatusDocFailed;
  if (StartDevicePage(Hdc()) <= 0) {
    pageRefused_ = 1;
    return kStatusDocFailed;
  }
  pageOpen_ = 1;
  ::SetBkMode(Hdc(), TRANSPARENT);
  return kStatusOk;
}

StatusCode EnginePageRenderer::ClosePage() {
  if (!pageOpen_) return kStatusOk;
  // Cleared before EndPage, so a failing page is not ended twice.
  pageOpen_ = 0;
  return ::EndPage(Hdc()) > 0 ? StatusCode(kStatusOk) : StatusCode(kStatusDocFailed);
}

StatusCode EnginePageRenderer::OutputPage() {
  if (!inDocument_) return kStatusOk;
  // Opens a page even when nothing was drawn, so an empty page still comes out of the printer. It
  // also returns the failure of a StartPage refused earlier.
  StatusCode s = EnsurePage();
  if (s != kStatusOk) return s;
  s = ClosePage();
  // Counts only the pages that EndPage accepted.
  if (s == kStatusOk) ++pages_;
  return s;
}

StatusCode EnginePageRenderer::CloseDocument(int abort) {
  if (!inDocument_) return kStatusOk;
  // The state is cleared first, so the renderer is outside the document even if the call below
  // fails. An open page is not ended here; the callers run ClosePage before.
  inDocument_ = 0;
  pageOpen_ = 0;
  if (abort) return ::AbortDoc(Hdc()) > 0 ? StatusCode(kStatusOk) : StatusCode(kStatusDocFailed);
  return ::EndDoc(Hdc()) > 0 ? StatusCode(kStatusOk) : StatusCode(kStatusDocFailed);
}

StatusCode EnginePageRenderer::EndDocument() {
  StatusCode s = ClosePage();
  StatusCode e = CloseDocument(0);
  // The document is closed even when its last page failed, and the page's error wins over the
  // document's.
  return s != kStatusOk ? s : e;
}

StatusCode EnginePageRenderer::AbortDocument() {
  StatusCode s = ClosePage();
  if (s != kStatusOk) return s;
  return CloseDocument(1);
}

int EnginePageRenderer::IsStopped() { return 0; }

StatusCode EnginePageRenderer::PaintBackground(int16_t, int16_t, int16_t, int16_t) { return kStatusOk; }

// Fills exactly w by h pixels with no outline. Empty or negative sizes, which callers may get from
// subtracting pen widths or insets, draw nothing.
void EnginePageRenderer::Rect(int x, int y, int w, int h, HBRUSH brush) {
  if (w <= 0 || h <= 0) return;
  HGDIOBJ old = ::SelectObject(Hdc(), brush);
  ::PatBlt(Hdc(), x, y, w, h, PATCOPY);
  ::SelectObject(Hdc(), old);
}

StatusCode EnginePageRenderer::DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  // A height of 0 means a horizontal line of length w; otherwise the line is vertical, h long, and
  // w is ignored. The thickness grows down or to the right from the point.
  if (h == 0) Rect(x, y, w, PenWidth(kind, 1), black);
  else Rect(x, y, PenWidth(kind, 0), h, black);
  return kStatusOk;
}

StatusCode EnginePageRenderer::DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  // The bars lie wholly inside the box. With y 100, h 50 and a pen of 2, the bottom bar starts at
  // 148 and covers rows 148 and 149, so neighbouring frames that share no pixels stay apart.
  const int ph = PenWidth(kind, 1), pv = PenWidth(kind, 0);
  Rect(x, y, w, ph, black);
  Rect(x, y + h - ph, w, ph, black);
  Rect(x, y, pv, h, black);
  Rect(x + w - pv, y, pv, h, black);
  return kStatusOk;
}

StatusCode EnginePageRenderer::FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  // The mask keeps the index within the four greys: shade 2 gives 191, and 5 reads as shade 1.
  uint8_t g = kShadeGrey[shade & 3];
  HBRUSH brush = ::CreateSolidBrush(RGB(g, g, g));
  Rect(x, y, w, h, brush);
  ::DeleteObject(brush);
  return kStatusOk;
}

StatusCode EnginePageRenderer::DrawComb(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t cells,
                                        uint8_t kind) {
  if (!Hdc()) return kStatusNoDC;
  // One cell or none has no divider to draw.
  if (cells < 2) return kStatusOk;
  EnsurePage();
  HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  const int pv = PenWidth(kind, 0);
  // Dividers a third of the height up from the base, as on printed forms.
  for (int i = 1; i < cells; ++i) Rect(x + w * i / cells, y + h * 2 / 3, pv, h - h * 2 / 3, black);
  return kStatusOk;
}

StatusCode EnginePageRenderer::DrawCheckBox(int16_t x, int16_t y, int16_t size, uint8_t checked) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  DrawFrame(x, y, size, size, 1);
  if (checked) {
    HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    // The mark is a solid square about half the box's size: size 20 gives an inset of 5 and a mark
    // of 10 by 10.
    const int inset = size / 4;
    Rect(x + inset, y + inset, size - 2 * inset, size - 2 * inset, black);
  }
  return kStatusOk;
}

// The value 16 in state draws the button pressed in; the other bits are ignored.
StatusCode EnginePageRenderer::DrawPushButton(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t state) {
  if (!Hdc()) return kStatusNoDC;
  RECT r = {x, y, x + w, y + h};
  ::DrawFrameControl(Hdc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((state & 16) ? DFCS_PUSHED : 0));
  return kStatusOk;
}

StatusCode EnginePageRenderer::DrawBitmap(int16_t x, int16_t y, uint16_t id) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  HMODULE module = AfxGetResourceHandle();
  // Zero sizes without a default-size flag load the bitmap at its own size. It is then copied
  // pixel for pixel, not scaled to the device's resolution.
  HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
  // A bitmap that cannot be loaded leaves a gap and does not fail the page.
  if (!bitmap) return kStatusOk;
  BITMAP info;
  ::GetObject(bitmap, sizeof info, &info);
  HDC memory = ::CreateCompatibleDC(Hdc());
  // The old object goes back before the cleanup, because a bitmap must not be deleted while a DC
  // still has it selected.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(Hdc(), x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(bitmap);
  return kStatusOk;
}

// Fills a usable LOGFONT even for an unknown code: 10 points, regular, with kStatusNoFontCode as
// the result. SelectFont and MeasureLine ignore that status and go on with the defaults.
StatusCode EnginePageRenderer::FillLogFont(const CodeField& font, int16_t shrink, LOGFONTA& out) {
  // The zeros matter: width 0 lets GDI pick the matching width, the angles stay level, and the
  // face name copied below keeps its final terminator.
  std::memset(&out, 0, sizeof out);
  const FontCodeList& codes = ProgramFontCodes();
  const uint8_t* r = codes.Record(font.GetCode());
  std::string face = "Liberation Sans", full;
  codes.FaceOf(font.GetCode(), &face, &full);
  const int points = r ? r[2] : 10;
  // The record holds whole points in byte 2 and tenths of a point in byte 3, so 10 and 5 mean 10.5
  // points.
  const double tenths = r ? r[3] / 10.0 : 0.0;
  double factor = PointFactorY() > 0 ? PointFactorY() : 1.0;
  // A negative height asks GDI for the character height rather than the cell height, so adding
  // shrink makes the font smaller. At 10.5 points and a factor of 2 the height is -21, and a
  // shrink of 3 makes it -18.
  out.lfHeight = -static_cast<LONG>(std::lround((points + tenths) * factor)) + shrink;
  // A height of 0 would select a default size and a positive one would mean cell height, so a
  // large shrink stops at one pixel.
  if (out.lfHeight > -1) out.lfHeight = -1;
  out.lfWeight = r && (r[1] & FontCodeList::kBold) ? FW_BOLD : FW_NORMAL;
  out.lfItalic = r && (r[1] & FontCodeList::kItalic) ? TRUE : FALSE;
  out.lfCharSet = ANSI_CHARSET;
  out.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  out.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  out.lfQuality = use_ == kPrint ? PROOF_QUALITY : DEFAULT_QUALITY;
  out.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strncpy(out.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return r ? StatusCode(kStatusOk) : StatusCode(kStatusNoFontCode);
}

StatusCode EnginePageRenderer::GetFullFontName(const CodeField& font, TextString& out) {
  std::string face, full;
  // An unknown code returns before out is touched.
  if (!ProgramFontCodes().FaceOf(font.GetCode(), &face, &full)) return kStatusNoFontCode;
  return out.AssignText(full.c_str());
}

// Returns the object that was selected before, or null if the cache gave no font. Each call must
// be paired with ReleaseFont using the same desc, which is the key the cache was asked with.
HGDIOBJ EnginePageRenderer::SelectFont(const CodeField& font, int16_t shrink, int rotate, FontSpec* desc) {
  LOGFONTA lf;
  FillLogFont(font, shrink, lf);
  // The angles are in tenths of a degree: 900 turns the text a quarter counterclockwise, so it
  // reads upwards.
  if (rotate) lf.lfEscapement = lf.lfOrientation = 900;
  *desc = FontSpec(lf);
  CFont* f = GetFontCache().GetFont(*desc);
  return f ? ::SelectObject(Hdc(), static_cast<HFONT>(*f)) : nullptr;
}

void EnginePageRenderer::ReleaseFont(HGDIOBJ old, const FontSpec& desc) {
  // The old font goes back first, so the cached font is no longer selected when it is released.
  // The release happens even when nothing was selected.
  if (old) ::SelectObject(Hdc(), old);
  GetFontCache().ReleaseFont(desc);
}

StatusCode EnginePageRenderer::MeasureLine(const CodeField& font, int16_t shrink, int16_t& height) {
  LOGFONTA lf;
  FillLogFont(font, shrink, lf);
  // Undoes the sign FillLogFont gave the height, so the result is at least 1. It needs no DC, and
  // it is the character height, not the taller tmHeight that DrawTextRun uses to space lines.
  height = static_cast<int16_t>(-lf.lfHeight);
  return kStatusOk;
}

StatusCode EnginePageRenderer::MeasureText(const CodeField& font, int16_t shrink, const char* text,
                                           uint16_t length, int16_t& width) {
  width = 0;
  // Null text measures as width 0 and succeeds if there is a DC.
  if (!Hdc() || !text) return Hdc() ? StatusCode(kStatusOk) : StatusCode(kStatusNoDC);
  FontSpec desc;
  HGDIOBJ old = SelectFont(font, shrink, 0, &desc);
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(Hdc(), text, length, &size);
  ReleaseFont(old, desc);
  width = static_cast<int16_t>(size.cx);
  return kStatusOk;
}

int32_t EnginePageRenderer::QueryValue(int16_t what, int16_t) {
  // The no-fill answer is 65535, not -1, because the return type is 32 bits wide.
  if (what == 1) return use_ == kScreen ? 0 : 0xFFFF;
  return 0;
}

// Only measures into textWidth; it does not compare that with width or change length or shrink. An
// override may change them, and DrawFieldText draws with what comes back.
StatusCode EnginePageRenderer::FitText(TextFit& fit) {
  return MeasureText(fit.font, fit.shrink, fit.text, fit.length, fit.textWidth);
}

StatusCode EnginePageRenderer::DrawTextRun(int16_t x, int16_t y, const TextRun& run) {
  if (!Hdc()) return kStatusNoDC;
  if (!run.text || !run.length) return kStatusOk;
  EnsurePage();
  const CodeField code = Code(run.font);
  const int rotate = (run.flags & pagerec::kTextRotate) != 0;
  FontSpec desc;
  HGDIOBJ old = SelectFont(code, run.shrink, rotate, &desc);
  ::SetTextColor(Hdc(), run.colour);
  TEXTMETRICA tm;
  ::GetTextMetricsA(Hdc(), &tm);
  const int lineH = tm.tmHeight;
  RECT clip = {x, y, x + run.w, y + run.h};
  // Lines: the whole text, or words wrapped to the width.
  std::vector<std::string> lines;
  // Copied by length, so the caller's text needs no terminator.
  const std::string text(run.text, run.length);
  // The room along the writing direction: a rotated run is written up the box's height, and its
  // lines stack across the width.
  const int room = rotate ? run.h : run.w;
  // Measures with the font selected in the DC, so it is valid only until ReleaseFont. GDI ignores
  // the rotation here, and cx is the length along the line in both directions.
  auto extent = [&](const std::string& s) {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(Hdc(), s.c_str(), static_cast<int>(s.size()), &size);
    return static_cast<int>(size.cx);
  };
  if ((run.flags & pagerec::kTextWrap) && extent(text) > room) {
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find(' ', i);
      if (j == std::string::npos) j = text.size();
      std::string word = text.substr(i, j - i);
      std::string tryLine = line.empty() ? word : line + " " + word;
      // A word moves to the next line only if something is already on this one. A single word
      // wider than the room therefore gets its own line and is clipped, not broken.
      if (!line.empty() && extent(tryLine) > room) {
        lines.push_back(line);
        line = word;
      } else {
        line = tryLine;
      }
      // Skips the space just found. A second space in a row gives an empty word, which adds a
      // space to the line, so double spaces inside a line survive.
      i = j + 1;
    }
    if (!line.empty()) lines.push_back(line);
  } else {
    lines.push_back(text);
  }
  const int total = lineH * static_cast<int>(lines.size());
  const int across = rotate ? run.w : run.h;
  // With 100 pixels across and three lines of 20, the block starts at 0, 20 or 40 for top, middle
  // or bottom. A block too tall for a bottom-aligned box gets a negative offset, and its first
  // lines are clipped.
  int offset = run.valign == pagerec::kVAlignTop ? 0
               : run.valign == pagerec::kVAlignMiddle ? (across - total) / 2
                                                      : across - total;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int w = extent(line);
    // With a room of 200 and a line of 150, right alignment starts at 50 and centring at 25. A
    // line wider than the room goes negative: right-aligned text loses its start, centred text
    // both ends.
    int along = run.align == 1 ? room - w : run.align == 2 ? (room - w) / 2 : 0;
    if (along < 0 && run.align != 0) along = run.align == 2 ? (room - w) / 2 : room - w;
    const int lineOff = offset + lineH * static_cast<int>(i);
    if (rotate) {
      // Bottom to top: the baseline runs up the left of the box.
      ::ExtTextOutA(Hdc(), x + lineOff, y + run.h - along, ETO_CLIPPED, &clip, line.c_str(),
                    static_cast<UINT>(line.size()), nullptr);
    } else {
      ::ExtTextOutA(Hdc(), x + along, y + lineOff, ETO_CLIPPED, &clip, line.c_str(),
                    static_cast<UINT>(line.size()), nullptr);
      // Leaders follow the last line only, and never a rotated run.
      if ((run.flags & pagerec::kTextLeaders) && i + 1 == lines.size()) {
        // Dot leaders from after the text to the end of the box, on a fixed pitch.
        const int dot = extent(". ");
        // Guards the division and the loop below, neither of which could work with a pitch of 0.
        if (dot > 0) {
          int start = x + along + w + dot / 2;
          // Rounds up to a multiple of the pitch counted from x, so the dots of runs with the same
          // left edge and font line up. With x 100, a text 43 wide and a pitch of 10, 148 becomes
          // 150; a box 100 wide then takes five pairs, up to 200.
          start = x + ((start - x + dot - 1) / dot) * dot;
          std::string dots;
          for (int p = start; p + dot <= x + run.w; p += dot) dots += ". ";
          if (!dots.empty())
            ::ExtTextOutA(Hdc(), start, y + lineOff, ETO_CLIPPED, &clip, dots.c_str(),
                          static_cast<UINT>(dots.size()), nullptr);
        }
      }
    }
  }
  ReleaseFont(old, desc);
  return kStatusOk;
}

StatusCode EnginePageRenderer::DrawFieldText(int16_t x, int16_t y, const FieldText& f) {
  if (!Hdc()) return kStatusNoDC;
  EnsurePage();
  // Done before the test for empty text, so clearing a field's value also wipes the old one. Only
  // fill 0 paints.
  if (f.fill == 0) {
    // Inside the cell's frame, which lies on its edges.
    const int pv = PenWidth(0, 0), ph = PenWidth(0, 1);
    Rect(x + pv, y + ph, f.w - 2 * pv, f.h - 2 * ph, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  if (!f.text || !f.length) return kStatusOk;
  TextFit fit;
  // The width excludes the inset on both sides, the same margins the text is placed with below.
  fit.width = static_cast<int16_t>(f.w - 2 * Inset());
  fit.font = Code(f.font);
  fit.text = f.text;
  fit.length = f.length;
  fit.breaks = f.breaks;
  fit.kind = f.kind;
  fit.shrink = f.shrink;
  StatusCode s = FitText(fit);
  if (s != kStatusOk) return s;
  FontSpec desc;
  // Font and shrink come from fit, since FitText may have changed them; the length below does too,
  // but the characters are read from f.text.
  HGDIOBJ old = SelectFont(fit.font, fit.shrink, 0, &desc);
  // Entered values dark blue, calculated and printed values black.
  ::SetTextColor(Hdc(), use_ == kScreen && (f.attrWord & 2) && !(f.attrWord & 0x10) ? RGB(0, 0, 128) : 0);
  TEXTMETRICA tm;
  ::GetTextMetricsA(Hdc(), &tm);
  RECT clip = {x, y, x + f.w, y + f.h};
  // Adding 1 rounds an odd gap down the cell: a height of 20 with a font of 15 leaves 5 and starts
  // at 3.
  const int ty = y + (f.h - tm.tmHeight + 1) / 2;  // centred in the cell
  if (f.comb > 1) {
    // One character centred in each comb cell.
    for (uint16_t i = 0; i < fit.length && i < f.comb; ++i) {
      SIZE size;
      ::GetTextExtentPoint32A(Hdc(), f.text + i, 1, &size);
      // The cell's left edge uses the same division as DrawComb, so characters stay between the
      // dividers. With width 100, 3 cells and a character 7 wide, the second one starts at 33 + 13
      // = 46.
      const int cx = x + f.w * i / f.comb + (f.w / f.comb - size.cx) / 2;
      ::ExtTextOutA(Hdc(), cx, ty, ETO_CLIPPED, &clip, f.text + i, 1, nullptr);
    }
  } else {
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(Hdc(), f.text, fit.length, &size);
    int tx = x + Inset();
    // Split alignment is drawn as right alignment here.
    if (f.align == 1 || f.align == 3) tx = x + f.w - Inset() - size.cx;
    else if (f.align == 2) tx = x + (f.w - size.cx) / 2;
    ::ExtTextOutA(Hdc(), tx, ty, ETO_CLIPPED, &clip, f.text, fit.length, nullptr);
  }
  ReleaseFont(old, desc);
  return kStatusOk;
}

// The handles stay the caller's: they are locked only while being read and are not freed. When
// names is given, the default printer is not consulted.
BOOL PrinterDC::Create(int kind, HGLOBAL names, HGLOBAL mode) {
  if (kind != 1) return FALSE;
  std::string driver, device, port;
  if (names) {
    const DEVNAMES* n = static_cast<const DEVNAMES*>(::GlobalLock(names));
    if (!n) return FALSE;
    const char* base = reinterpret_cast<const char*>(n);
    // The DEVNAMES offsets count characters from the start of the block, which are bytes in this
    // ANSI form. The strings are copied because the pointers end with the unlock.
    driver = base + n->wDriverOffset;
    device = base + n->wDeviceOffset;
    port = base + n->wOutputOffset;
    ::GlobalUnlock(names);
  } else {
    char name[256];
    DWORD size = sizeof name;
    // Fails when no default printer is set or its name does not fit the buffer.
    if (!::GetDefaultPrinterA(name, &size)) return FALSE;
    device = name;
  }
  // The block stays locked until CreateDCA has read it; with no mode the driver's own defaults
  // apply.
  const DEVMODEA* dm = mode ? static_cast<const DEVMODEA*>(::GlobalLock(mode)) : nullptr;
  HDC dc = ::CreateDCA(driver.empty() ? nullptr : driver.c_str(), device.c_str(), nullptr, dm);
  if (mode) ::GlobalUnlock(mode);
  if (!dc) return FALSE;
  m_bPrinting = TRUE;
  return Attach(dc);
}

// Call it between pages: GDI does not allow ResetDC between StartPage and EndPage, and the first
// drawing call opens the page. Values other than 2 mean portrait.
void PrinterDC::SetOption(int what, int value) {
  if (what != 3 || !m_hDC) return;
  DEVMODEA dm = {};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = static_cast<short>(value == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
  ::ResetDCA(m_hDC, &dm);
}

// The renderer only borrows this DC, so it must outlive the renderer's use of it.
StatusCode PrinterDC::AttachTo(EnginePageRenderer& renderer) {
  if (!m_hDC) return kStatusNoDC;
  renderer.AttachDC(this);
  return kStatusOk;
}
