#pragma once
// Win32 only. What the drawing services and the interface texts ask of the
// application: its palette, its colour lookup table, its main window and its
// wait cursor. The application shell installs its own host at start-up;
// until then (and in tests that install none) a built-in host answers: it
// owns the palette and the table it is given, the main window is the
// framework's (AfxGetMainWnd) and the wait cursor the application's.
#include <windows.h>

#include <cstdint>

class CWnd;
class ColourPalette;

// 4096 palette indices addressed by 4-bit red, green and blue:
// (red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4) (ColourLookupCell).
class ColourLookupTable {
public:
  uint8_t data[4096] = {};
};

// For each of the 4096 cells, the index of palette's colour nearest to the
// cell's centre (component x 16 + 8). Null without a palette or memory.
ColourLookupTable* MakeColourLookupTable(const ColourPalette* palette);

class RenderHost {
public:
  virtual ~RenderHost() = default;
  // The application's palette, or null.
  virtual ColourPalette* GetPalette() = 0;
  // Takes ownership of palette (or null), deleting the one held before.
  virtual void SetPalette(ColourPalette* palette) = 0;
  // The application's lookup table, or null: blends then draw nothing.
  virtual const ColourLookupTable* GetColourLookupTable() = 0;
  // Takes ownership of table (or null), deleting the one held before.
  virtual void SetColourLookupTable(ColourLookupTable* table) = 0;
  // The application's main window; may be null early in start-up.
  virtual CWnd* GetMainWindow();
  // 1 shows the wait cursor, -1 takes it back.
  virtual void DoWaitCursor(int code);
};

// Installs host (not owned; null restores the built-in one).
void SetRenderHost(RenderHost* host);
RenderHost& GetRenderHost();

// Shorthands over the installed host.
inline ColourPalette* GetApplicationPalette() { return GetRenderHost().GetPalette(); }
inline const ColourLookupTable* GetColourLookupTable() {
  return GetRenderHost().GetColourLookupTable();
}
