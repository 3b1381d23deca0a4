#pragma once
// Shared pieces of the panel kit's Win32 tests: framework start-up, a
// registered test class and a recording shell host.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "kit/ShellHost.h"

class KitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestNamedClass";
    ::RegisterClassA(&wc);
  }
};

class RecordingKitHost : public ShellHost {
 public:
  RecordingKitHost() { SetShellHost(this); }
  ~RecordingKitHost() override { SetShellHost(nullptr); }
  std::vector<std::string> calls;
  std::vector<CWnd*> registered;
  void RegisterWindow(CWnd* w) override {
    calls.push_back("RegisterWindow");
    registered.push_back(w);
  }
  void UnregisterWindow(CWnd*) override { calls.push_back("UnregisterWindow"); }
};

// A DIB section DC an element draws into.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = ::CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = ::SelectObject(dc_, bitmap_);
    RECT all = {0, 0, w, h};
    ::FillRect(dc_, &all, HBRUSH(::GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  int Width() const { return w_; }
  int Height() const { return h_; }
  COLORREF At(int x, int y) const {
    ::GdiFlush();
    uint32_t p = bits_[y * w_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The box of the pixels that are not white; empty when none.
  RECT Ink() const {
    RECT r = {w_, h_, 0, 0};
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        if (At(x, y) == RGB(255, 255, 255)) continue;
        r.left = std::min<LONG>(r.left, x);
        r.top = std::min<LONG>(r.top, y);
        r.right = std::max<LONG>(r.right, x + 1);
        r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
    }
    return r;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

