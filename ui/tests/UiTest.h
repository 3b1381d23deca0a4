#pragma once
// Shared pieces of the interface kit's tests: start-up of the framework, a
// recording shell host, a hand-driven tip environment and the hook's
// failure sink.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "ui/TipWindow.h"

class UiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};

// Records what the kit asks of the shell.
class RecordingHost : public ShellHost {
 public:
  RecordingHost() { SetShellHost(this); }
  ~RecordingHost() override { SetShellHost(nullptr); }

  std::vector<std::string> calls;
  HWND tipOwner = nullptr;
  TipWindow* tip = nullptr;
  StatusCode addStatus = 0;
  int paletteAnswer = 0;

  void SetTipOwner(HWND owner, TipWindow* t) override {
    tipOwner = owner;
    tip = t;
    calls.push_back(owner != nullptr ? "SetTipOwner" : "SetTipOwner(null)");
  }
  int RealizePalette(CWnd*, int redraw) override {
    calls.push_back("RealizePalette " + std::to_string(redraw));
    return paletteAnswer;
  }
  void RegisterWindow(CWnd*) override { calls.push_back("RegisterWindow"); }
  void UnregisterWindow(CWnd*) override { calls.push_back("UnregisterWindow"); }
  StatusCode AddDocumentWindow(DocumentObject*, CWnd*) override {
    calls.push_back("AddDocumentWindow");
    return addStatus;
  }
  void RemoveDocumentWindow(DocumentObject*, CWnd*) override { calls.push_back("RemoveDocumentWindow"); }
};

// The tip windows' clock, timer, cursor and work area, driven by the test.
class FakeTipEnvironment : public TipEnvironment {
 public:
  FakeTipEnvironment() { TipWindow::SetEnvironment(this); }
  ~FakeTipEnvironment() override { TipWindow::SetEnvironment(nullptr); }
  uint32_t now = 10000;
  bool timer = false;
  POINT cursor = {0, 0};
  int cursorHeight = 20;
  RECT work = {0, 0, 1024, 768};
  uint32_t Now() override { return now; }
  void StartTimer(HWND) override { timer = true; }
  void StopTimer(HWND) override { timer = false; }
  POINT CursorPos() override { return cursor; }
  int CursorHeight() override { return cursorHeight; }
  RECT WorkArea() override { return work; }
};

// A heap text for a tip record.
inline TextString* NewText(const char* text) {
  TextString* t = new TextString;
  t->AssignText(text);
  return t;
}

struct HookFailures {
  std::vector<std::string> problems;
  std::function<void(const char*)> Sink() {
    return [this](const char* p) { problems.push_back(p); };
  }
  std::string Text() const {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
  }
};
