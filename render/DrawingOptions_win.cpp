#include "render/DrawingOptions.h"

#include "render/BitmapCache.h"
#include "render/DibBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/RenderHost.h"

int DrawingOptions::UseDib() {
  if (dibState_ == -1) dibState_ = DisplayMetrics::HasAtLeast256Colours() ? 1 : 0;
  return dibState_ == 1;
}

PaletteSource::~PaletteSource() { delete key_; }

void PaletteSource::SetKey(const BitmapKey& key) {
  if (key_ != nullptr && key_->Equals(key)) return;
  delete key_;
  key_ = new (std::nothrow) BitmapKey(key);
  if (key_ != nullptr) rebuild_ = 1;
}

ColourPalette* PaletteSource::GetPalette() {
  RenderHost& host = GetRenderHost();
  ColourPalette* app = host.GetPalette();
  if (app != nullptr && key_ == nullptr) return app;
  if (app == nullptr && key_ == nullptr) SetKey(BitmapKey(5600));
  if (app != built_ || app == nullptr) rebuild_ = 1;
  if (rebuild_) {
    built_ = BuildPalette();
    rebuild_ = 0;
    if (built_ != nullptr) host.SetPalette(built_);
  }
  return built_;
}

ColourPalette* PaletteSource::BuildPalette() {
  if (key_ == nullptr) return nullptr;
  StatusCode st = kStatusOk;
  DibBitmap dib(&st, key_->GetBitmapId(), 1, nullptr, key_->GetBitmapModule());
  if (st != kStatusOk) return nullptr;
  ColourPalette* palette = new (std::nothrow) ColourPalette(&st, &dib);
  if (palette == nullptr) return nullptr;
  if (st != kStatusOk) {
    delete palette;
    return nullptr;
  }
  ++builds_;
  return palette;
}

ColourPalette* GetProgramPalette() { return GetPaletteSource().GetPalette(); }
