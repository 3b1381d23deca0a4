#pragma once
// Shared pieces of the panel kit's Win32 tests: framework start-up, a
// registered test class and a recording shell host.
#include <gtest/gtest.h>
#include <windows.h>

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
