#pragma once
// Shared by the drawing services' Win32 tests: a 32-bit DIB section selected
// into a memory DC whose pixels are read back, and the start-up the program
// makes before drawing (application, fonts, display metrics).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/App.h"
#include "render/DeviceBitmap.h"
#include "render/DisplayMetrics.h"
#include "render/DrawingOptions.h"
#include "render/ProgramFonts.h"
#include "render/RenderHost.h"

namespace render_test {

// A w x h surface of 32-bit pixels, top-down, selected into its own memory DC.
class Surface {
public:
  Surface(int w, int h, uint32_t fill = 0x00FFFFFF) : w_(w), h_(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
    old_ = ::SelectObject(dc_, bitmap_);
    Fill(fill);
  }
  ~Surface() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  // As RGB(r, g, b).
  COLORREF At(int x, int y) const {
    ::GdiFlush();
    uint32_t p = bits_[y * w_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  void Fill(uint32_t rgb) {
    ::GdiFlush();
    uint32_t p = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    for (int i = 0; i < w_ * h_; ++i) bits_[i] = p;
  }
  bool SameAs(const Surface& o, std::string* where) const {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (At(x, y) != o.At(x, y)) {
          *where = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
          return false;
        }
    return true;
  }
  int width() const { return w_; }
  int height() const { return h_; }

private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

inline COLORREF PaletteColourRgb(int index) {
  return GetPaletteColour(GetProgramPalette(), index) & 0xFFFFFF;
}

// The program's start-up before drawing: the application, its fonts, the
// display metrics; DIBs are used as on a display of 256 colours or more.
class Environment : public ::testing::Environment {
public:
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
    fonts_ = LoadProgramFonts();
    metrics_ = new DisplayMetrics;
    metrics_->Refresh();
    GetDrawingOptions().ForceDibState(1);
  }
  void TearDown() override {
    delete metrics_;
    metrics_ = nullptr;
  }
  static int fonts_;

private:
  DisplayMetrics* metrics_ = nullptr;
};

}  // namespace render_test

// One per test program.
#define RENDER_TEST_ENVIRONMENT()                                                   \
  int render_test::Environment::fonts_ = 0;                                         \
  static ::testing::Environment* const g_render_env =                               \
      ::testing::AddGlobalTestEnvironment(new render_test::Environment)
