#pragma once
// The program's resource holder: beside the resource library and palette it
// names the pictures the bars and panels draw: the background (tile 111),
// a second background, and two sets of frame pieces.
//
// Win32 only.
#include "app/ShellParts.h"
#include "render/BitmapCache.h"

class ProgramResourceHolder : public ResourceHolder {
 public:
  // The base's initialisation; the keys are filled only when it succeeds.
  StatusCode Initialize() override;
  virtual const BitmapKey& BackgroundKey() const { return keys_[0]; }
  virtual const BitmapKey& SecondBackgroundKey() const { return keys_[1]; }
  virtual const BitmapKey& FramePiecesKey() const { return keys_[2]; }
  virtual const BitmapKey& PanelPiecesKey() const { return keys_[3]; }

 private:
  BitmapKey keys_[4];
};
