/*
 * Builds the workspace's font descriptions and draws large captions with a smoothed shadow.
 * Loading makes the resource library current, fills the descriptions in order and creates two
 * fonts on the way. A caption painter expects its colours and its text to be set before it draws:
 * the colours become palette ramps, the text becomes a mask bitmap, and drawing pours the ramps
 * through that mask into an off-screen picture. A painter that is not large keeps its text and
 * colours but draws nothing.
 */
#include "workspace/WorkspaceFonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ResourceScope.h"
#include "framework/Gdi.h"
#include "render/DeviceBitmap.h"
#include "render/DibBitmap.h"
#include "render/RectTypes.h"
#include "render/RenderHost.h"
#include "render/ResourceString.h"
#include "render/TextBitmap.h"

const char WorkspaceFonts::kFixedFace[] = "Liberation Sans";

namespace {

// A description of the face at the character height, bold or not.
FontSpec Description(const char* face, int height, int bold) { return FontSpec(face, -height, bold); }

// A face named by a string of the current resource module; the fixed face
// when the library has no such string.
std::string FaceOf(uint16_t id) {
  // The string is looked up in the current resource module, so this works as meant while the
  // ResourceScope in Load is alive.
  ResourceString text(id);
  if (text.Text() == nullptr || text.Text()[0] == 0) return WorkspaceFonts::kFixedFace;
  return text.Text();
}

int NumberOf(uint16_t id) {
  ResourceString text(id);
  // A missing string or one without leading digits gives 0.
  return text.Text() != nullptr ? std::atoi(text.Text()) : 0;
}

// Makes the font of the description unless it is there; false when it cannot be made.
bool MakeFont(CFont*& slot, const FontSpec& shape) {
  // A font made by an earlier Load is kept. Overwriting the slot would leak it and leave callers
  // holding another font than the current one.
  if (slot != nullptr) return true;
  slot = shape.CreateFont();
  return slot != nullptr;
}

COLORREF PlainColour(const CPalette* palette, COLORREF colour) {
  // The low byte of a palette-index colour is the index; the result is the colour held at that
  // entry.
  if (IsPaletteIndexColour(colour)) return GetPaletteColour(palette, int(colour & 0xFF));
  return colour;
}

}  // namespace

WorkspaceFonts::~WorkspaceFonts() {
  delete first_;
  delete second_;
}

StatusCode WorkspaceFonts::Load(HMODULE resources) {
  // Must stand before the descriptions: strings 131, 132 and 135 are read through the current
  // module.
  ResourceScope scope(resources);
  FontSpec* d = descriptions_ - 1;  // d[n] is description n
  d[1] = Description(kFixedFace, 15, 1);
  if (!MakeFont(first_, d[1])) return 149;
  d[2] = Description(kFixedFace, 15, 1);
  d[2].lfUnderline = 1;
  d[3] = Description(FaceOf(131).c_str(), NumberOf(132), 1);
  if (!MakeFont(second_, d[3])) return 149;
  d[4] = Description(kFixedFace, 17, 0);
  d[5] = Description(FaceOf(135).c_str(), 29, 1);
  d[6] = Description(kFixedFace, 14, 1);
  d[7] = Description(kFixedFace, 15, 1);
  d[8] = Description(kFixedFace, 17, 1);
  d[9] = Description(kFixedFace, 14, 1);
  return 0;
}

// ---------------------------------------------------------------------------

CaptionPainter::CaptionPainter(int large) : large_(large) {
  font_ = ::CreateFontA(-(large ? 43 : 20), 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, WorkspaceFonts::kFixedFace);
}

CaptionPainter::~CaptionPainter() {
  // The bitmap was given the font by SelectFont, so it goes first; GDI does not properly delete a
  // font still selected into a device context.
  bitmap_.reset();
  if (font_ != nullptr) ::DeleteObject(font_);
}

int CaptionPainter::SetColours(COLORREF text, COLORREF background, COLORREF shadow) {
  const ColourPalette* palette = GetApplicationPalette();
  if (palette == nullptr) return 0;
  text = PlainColour(palette, text);
  shadow = PlainColour(palette, shadow);
  // The index is taken from the background as passed in, before the next line turns it into a
  // plain colour.
  const uint8_t index = PaletteIndexOf(palette, background);
  background = PlainColour(palette, background);
  // A new shadow alone does not count as a change, though the shadow ramp is still rebuilt below.
  const int changed = text != textColour_ || background != background_;
  textColour_ = text;
  background_ = background;
  backgroundIndex_ = index;
  if (large_) {
    MakeColourRamp(textRamp_, textColour_, background_);
    MakeColourRamp(shadowRamp_, shadow, background_);
  }
  return changed;
}

int CaptionPainter::SetText(const char* text) {
  if (text == nullptr) return 0;
  if (text_.AssignText(text) != 0) return 0;
  if (!large_) return 1;
  if (bitmap_ == nullptr) {
    bitmap_.reset(new (std::nothrow) TextBitmap(kTextSmoothed));
    if (bitmap_ == nullptr || font_ == nullptr || bitmap_->SelectFont(font_, 0) != 0) return 0;
  }
  // The bitmap calls take a 16-bit length, so a longer text is cut at 65535 characters rather than
  // wrapping round.
  const uint16_t length = uint16_t(std::min<size_t>(std::strlen(text), 0xFFFF));
  SIZE size;
  bitmap_->MeasureText(&size, text, length);
  extent_ = size;
  // The bitmap is reused while the new text fits and replaced by a larger size when it does not.
  // Sizes of at least 1 keep an empty text from asking for a zero-sized bitmap.
  const bool fits = bitmap_->m_hObject != nullptr && size.cx <= bitmap_->GetWidth() &&
                    size.cy <= bitmap_->GetHeight();
  if (!fits && bitmap_->EnsureSize(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)) != 0) return 0;
  return bitmap_->DrawTextAt(text, length, POINT{0, 0}, 1) == 0 ? 1 : 0;
}

void CaptionPainter::Draw(HDC dc, int x, int y, const RECT& clip) {
  ColourPalette* palette = GetApplicationPalette();
  if (!large_ || font_ == nullptr || bitmap_ == nullptr || dc == nullptr) return;
  if (extent_.cx <= 0 || extent_.cy <= 0) return;
  RECT area = MakeRect(x, y, x + extent_.cx, y + extent_.cy);
  if (!RectIsEmpty(clip) && !RectIntersect(&area, area, clip)) return;
  // Composed in an 8-bit picture of the area through the palette, then shown.
  StatusCode status = 0;
  DibBitmap picture(&status, RectWidth(area), RectHeight(area), palette);
  if (status != 0) return;
  const RECT whole = MakeRect(0, 0, RectWidth(area), RectHeight(area));
  picture.FillRect(whole, PaletteIndexColour(backgroundIndex_));
  // The mask is read two by two: its source rectangle is half its size.
  const RECT source = MakeRect(0, 0, (extent_.cx + 1) / 2, (extent_.cy + 1) / 2);
  // The caption's origin inside the picture. It is negative when the clip cuts the left or top:
  // with x 50 and area.left 60, left is -10 and the first ten columns fall outside.
  const int left = x - area.left, top = y - area.top;
  RECT shadow = MakeRect(left + 2, top + 2, left + 2 + RectWidth(source), top + 2 + RectHeight(source));
  RECT text = MakeRect(left, top, left + RectWidth(source), top + RectHeight(source));
  // The shadow goes first so that the text covers it where the two overlap.
  picture.FillThroughSmoothedMask(bitmap_.get(), source, shadow, whole, shadowRamp_);
  picture.FillThroughSmoothedMask(bitmap_.get(), source, text, whole, textRamp_);
  PaletteSelector selected(dc, palette);
  picture.Draw(dc, area, whole, area, POINT{0, 0}, 0, 0);
}
