// Starts the real taxdesk.exe on a copy of the sample 1120 and works its
// calculator from outside: keys clicked, the result transferred into the
// current field of the form window (whole dollars), the total that reads it
// recalculated, saved and reopened with the value kept.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using driver::ActiveChild;
using driver::ControlText;
using driver::VisibleEditor;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kFileSave = 0xE103, kFormView = 21001, kGoTo = 3031, kCalculator = 0x5401 };
// Form 1120's lines 21 (depletion, empty in the sample) and 27 (total
// deductions), by their order in the form sources.
constexpr WPARAM kFieldL21 = 32, kFieldL27 = 38;
// The calculator's keys.
enum : int { kTransfer = 1005, kEquals = 1009, kDigit0 = 1010, kSeparator = 1021, kAdd = 1004, kDisplay = 1000 };

class CalculatorDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    ini_ = driver::ProgramIniPath(TD_PROGRAM_EXE);
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    driver::EndProgram(pi_);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  // Starts the program on the file and answers its frame once the form view is up.
  HWND Open(const std::string& path) {
    if (!driver::StartProgram(TD_PROGRAM_EXE, path, pi_)) return nullptr;
    HWND frame = driver::WaitForWindow(pi_, kFrameClass);
    if (frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    return driver::ShowFormView(frame) != nullptr ? frame : nullptr;
  }
  // The form view of the frame's active window.
  HWND ActiveView(HWND frame) {
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    return editor != nullptr ? GetParent(editor) : nullptr;
  }
  std::string FieldText(HWND view, WPARAM field, LPARAM sub = 0) {
    SendMessageA(view, kGoTo, field, sub);
    HWND editor = VisibleEditor(view);
    return editor != nullptr ? ControlText(editor) : "(no editor)";
  }
  void Type(HWND view, WPARAM field, LPARAM sub, const std::string& text) {
    SendMessageA(view, kGoTo, field, sub);
    HWND editor = VisibleEditor(view);
    ASSERT_NE(nullptr, editor);
    SendMessageA(editor, EM_SETSEL, 0, -1);
    for (char c : text) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
    SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  }
  // Polls the field until it shows the text (idle work runs in between).
  std::string WaitForText(HWND view, WPARAM field, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 100 && seen != text; ++i) {
      WaitForInputIdle(pi_.hProcess, 1000);
      seen = FieldText(view, field);
      if (seen != text) Sleep(100);
    }
    return seen;
  }
  void Close(bool save) {
    HWND frame = driver::FindWindowOf(pi_.dwProcessId, kFrameClass);
    ASSERT_NE(nullptr, frame);
    if (save) {
      PostMessageA(frame, WM_COMMAND, kFileSave, 0);
      WaitForInputIdle(pi_.hProcess, 60000);
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // A question about saving is answered No.
    for (int i = 0; i < 200 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
      HWND question = FindWindowA("#32770", nullptr);
      DWORD pid = 0;
      if (question != nullptr) GetWindowThreadProcessId(question, &pid);
      if (question != nullptr && pid == pi_.dwProcessId && GetDlgItem(question, 1003) != nullptr) {
        PostMessageA(question, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(question, 1003)));
      }
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000));
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }

  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
};

void Press(HWND calculator, int id) {
  ASSERT_NE(nullptr, GetDlgItem(calculator, id)) << id;
  SendMessageA(GetDlgItem(calculator, id), BM_CLICK, 0, 0);
}

void PressKeys(HWND calculator, const std::string& keys) {
  for (char c : keys) {
    if (c >= '0' && c <= '9') Press(calculator, kDigit0 + (c - '0'));
    else if (c == '.') Press(calculator, kSeparator);
    else if (c == '+') Press(calculator, kAdd);
    else if (c == '=') Press(calculator, kEquals);
  }
}

TEST_F(CalculatorDriverTest, AResultTransferredIntoAFieldIsKeptAndCounted) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\CALCULATOR.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = Open(path);
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("", FieldText(main, kFieldL21));
  const std::string total = FieldText(main, kFieldL27);
  ASSERT_FALSE(total.empty());

  // The calculator opened on the form window's current field.
  SendMessageA(main, kGoTo, kFieldL21, 0);
  PostMessageA(frame, WM_COMMAND, kCalculator, 0);
  HWND calculator = driver::WaitForWindow(pi_, "#32770", "Calculator");
  ASSERT_NE(nullptr, calculator) << "no calculator";
  ASSERT_NO_FATAL_FAILURE(PressKeys(calculator, "1000.25+234.25="));
  EXPECT_EQ("1234.50", driver::ControlText(GetDlgItem(calculator, kDisplay)));
  // The transfer goes to the form window's current field.
  for (int i = 0; i < 50 && !IsWindowEnabled(GetDlgItem(calculator, kTransfer)); ++i) Sleep(100);
  ASSERT_TRUE(IsWindowEnabled(GetDlgItem(calculator, kTransfer))) << "transfer stays disabled";
  ASSERT_NO_FATAL_FAILURE(Press(calculator, kTransfer));
  EXPECT_EQ("1,235", WaitForText(main, kFieldL21, "1,235")) << "whole dollars";
  // Line 27 adds line 21.
  auto amount = [](std::string text) {
    std::string digits;
    for (char c : text) if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? 0L : std::stol(digits);
  };
  const long expected = amount(total) + 1235;
  std::string now;
  for (int i = 0; i < 100 && amount(now) != expected; ++i) {
    WaitForInputIdle(pi_.hProcess, 1000);
    now = FieldText(main, kFieldL27);
    if (amount(now) != expected) Sleep(100);
  }
  EXPECT_EQ(expected, amount(now)) << now;
  Close(true);

  frame = Open(path);
  ASSERT_NE(nullptr, frame);
  main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("1,235", FieldText(main, kFieldL21)) << "saved";
  Close(false);
}

}  // namespace
