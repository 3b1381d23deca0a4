#pragma once
// Win32 only. DrawingOptions: whether view nodes may keep backing bitmaps and
// whether bitmaps are DIBs (decided once, from the display colour class).
// PaletteSource: the single source of the program palette, bitmap 5600's
// colour table, handed to the application, which owns it.
#include <windows.h>

#include <cstdint>

class BitmapKey;
class ColourPalette;

class DrawingOptions {
public:
  int BackingBitmapsEnabled() const { return enabled_; }
  void Enable() { enabled_ = 1; }
  // 1 when DIBs are used: decided on the first call (the display shows 256
  // colours or more) and kept.
  int UseDib();
  int UseDibBackingBitmaps() { return UseDib() && enabled_; }
  // -1 undecided, 0 device bitmaps, 1 DIBs.
  int GetDibState() const { return dibState_; }
  // For tests: decides the DIB state as if the display had said so.
  void ForceDibState(int state) { dibState_ = state; }

private:
  int enabled_ = 1;
  int dibState_ = -1;
};

class PaletteSource {
public:
  PaletteSource() = default;
  ~PaletteSource();
  PaletteSource(const PaletteSource&) = delete;
  PaletteSource& operator=(const PaletteSource&) = delete;

  // The application's palette while it has one and the source no key; else
  // the palette built from the key (bitmap 5600 of the current resource
  // module, set the first time the application has none), rebuilt and handed
  // to the application whenever the application's is not the one built last.
  ColourPalette* GetPalette();
  void SetKey(const BitmapKey& key);
  const BitmapKey* GetKey() const { return key_; }
  // How many palettes were built (tests).
  int BuildCount() const { return builds_; }

private:
  ColourPalette* BuildPalette();

  BitmapKey* key_ = nullptr;
  ColourPalette* built_ = nullptr;
  int rebuild_ = 0;
  int builds_ = 0;
};

DrawingOptions& GetDrawingOptions();
PaletteSource& GetPaletteSource();
// The program palette, or null.
ColourPalette* GetProgramPalette();
