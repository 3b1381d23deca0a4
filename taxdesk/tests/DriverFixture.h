#pragma once
// The shared fixture of the program's driver tests: an empty INI file for
// each test, the program started on a copy of the sample return, and, at
// the end, the program ended and its INI file removed.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif
#ifndef TD_SAMPLE_RETURN
#define TD_SAMPLE_RETURN ""
#endif
#ifndef TD_DRIVER_OUT
#define TD_DRIVER_OUT ""
#endif

namespace driver {

constexpr char kProgramFrameClass[] = "TaxdeskFrame";
constexpr UINT kFileSaveCommand = 0xE103;  // File > Save

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    ini_ = ProgramIniPath(TD_PROGRAM_EXE);
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    EndProgram(pi_);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  // Starts the program (another build of it when given) on a copy of the
  // sample (the 1120 unless another return file is given) named `name` in
  // the output folder; its frame once it shows and the program is idle
  // (null when it cannot start).
  HWND StartOnCopy(const char* name, const char* sample = TD_SAMPLE_RETURN, const char* program = TD_PROGRAM_EXE) {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    if (!CopyFileA(sample, path.c_str(), FALSE)) return nullptr;
    if (!StartProgram(program, path, pi_)) return nullptr;
    HWND frame = WaitForWindow(pi_, kProgramFrameClass);
    if (frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    return frame;
  }
  // As StartOnCopy, once the form view is up.
  HWND OpenInFormView(const char* name, const char* sample = TD_SAMPLE_RETURN,
                      const char* program = TD_PROGRAM_EXE) {
    HWND frame = StartOnCopy(name, sample, program);
    return frame != nullptr && ShowFormView(frame) != nullptr ? frame : nullptr;
  }

  // Drops the frame's menu of the access key; its popup window, or null.
  HWND OpenMenu(HWND frame, char key) {
    SetForegroundWindow(frame);
    PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, key);
    return WaitForWindow(pi_, "#32768");
  }
  // File > Save, then the program closed; false when it does not end.
  bool SaveAndEnd(HWND frame) {
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    WaitForInputIdle(pi_.hProcess, 60000);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    return WaitForSingleObject(pi_.hProcess, 60000) == WAIT_OBJECT_0;
  }

  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
};

}  // namespace driver
