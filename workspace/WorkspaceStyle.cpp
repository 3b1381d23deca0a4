/*
 * Fills the workspace's colours, palette indices, text ramps and band colours from colour strings
 * and fixed values. Load takes the palette from the application and LoadWith does the work. The
 * order of the assignments matters, because the indices and ramps are computed from colours set
 * earlier in the same call.
 */
#include <windows.h>

#include "app/AppBase.h"
#include "foundation/ResourceScope.h"
#include "render/ColourValue.h"
#include "render/DeviceBitmap.h"
#include "render/DibBitmap.h"
#include "render/DisplayMetrics.h"
#include "workspace/WorkspaceWindow.h"

namespace {

// The colour of a string's text; a text that does not parse leaves it 0.
COLORREF TextColour(uint16_t id) {
  ColourValue value;
  value.FromStringId(id);
  return value.GetColour();
}

// Clears the top byte, where PALETTERGB puts its marker: 0x025F6475 becomes the plain RGB value
// 0x005F6475.
COLORREF Plain(COLORREF colour) { return colour & 0x00FFFFFF; }

}  // namespace

void WorkspaceStyle::Load(HMODULE resources) {
  AppBase* app = AppBase::Instance();
  LoadWith(resources, app != nullptr ? app->GetPalette() : nullptr);
}

void WorkspaceStyle::LoadWith(HMODULE resources, const CPalette* palette) {
  // Without a palette no index can be found, so every member keeps its earlier value.
  if (palette == nullptr) return;
  ResourceScope scope(resources);
  const bool many = DisplayMetrics::HasAtLeast256Colours() != 0;
  COLORREF* c = colours - 1;  // c[n] is colour n
  c[9] = TextColour(175);
  c[10] = TextColour(173);
  c[11] = TextColour(203);
  // Displays with fewer than 256 colours get the system button colours here and for colours 12 and
  // 6, and another string for colour 8.
  c[3] = many ? TextColour(165) : DisplayMetrics::ButtonTextColour();
  c[1] = TextColour(176);
  c[2] = TextColour(177);
  c[4] = TextColour(178);
  c[5] = TextColour(179);
  c[7] = TextColour(162);
  c[8] = TextColour(many ? 160 : 159);
  c[12] = many ? PALETTERGB(117, 100, 95) : DisplayMetrics::ButtonTextColour();
  uint8_t* x = indices - 1;  // x[n] is index n
  x[4] = PaletteIndexOf(palette, c[12]);
  // Must be set before index 1 and before the ramp table, which both read it.
  c[6] = many ? TextColour(167) : DisplayMetrics::ButtonFaceColour();
  x[1] = PaletteIndexOf(palette, c[6]);
  const COLORREF panelHighlight = TextColour(171);
  x[2] = PaletteIndexOf(palette, panelHighlight);
  x[3] = PaletteIndexOf(palette, PALETTERGB(255, 247, 222));
  x[5] = PaletteIndexOf(palette, PALETTERGB(0, 0, 0));
  x[6] = PaletteIndexOf(palette, PALETTERGB(110, 109, 97));
  x[7] = PaletteIndexOf(palette, PALETTERGB(153, 153, 135));
  x[8] = PaletteIndexOf(palette, PALETTERGB(201, 200, 174));
  const COLORREF white = PALETTERGB(255, 255, 255), teal = PALETTERGB(57, 148, 156);
  // Row i gives the text and background of ramps[i]. The initialiser copies colours 6, 9, 10 and
  // 11, so they must be final by now. Rows 9 and 10 are equal, but dropping one would shift the
  // ramps after it.
  const struct {
    COLORREF text, background;
  } ramp[kRampCount] = {
      {c[10], c[6]},
      {c[9], c[6]},
      {c[11], c[6]},
      {PALETTERGB(16, 57, 148), PALETTERGB(238, 229, 203)},
      {PALETTERGB(16, 57, 148), PALETTERGB(191, 189, 175)},
      {PALETTERGB(44, 44, 32), white},
      {PALETTERGB(87, 87, 85), white},
      {c[10], white},
      {c[9], white},
      {white, teal},
      {white, teal},
      {c[10], teal},
      {c[9], teal},
  };
  for (int i = 0; i < kRampCount; ++i) MakeColourRamp(ramps[i], ramp[i].text, ramp[i].background);
  x[9] = PaletteIndexOf(palette, teal);
  x[10] = PaletteIndexOf(palette, PALETTERGB(115, 123, 140));
  x[11] = PaletteIndexOf(palette, PALETTERGB(165, 181, 222));
  x[12] = PaletteIndexOf(palette, white);
  // The windows draw the band in colour 10 on colour 7, framed by the panel highlight.
  if (c[10] != 0 || c[7] != 0) {
    // When both colours are 0, as unparsed strings leave them, the band keeps its earlier pair; a
    // single 0 is taken as black.
    bandText = Plain(c[10]);
    bandBackground = Plain(c[7]);
  }
  if (panelHighlight != 0) highlight = Plain(panelHighlight);
}
