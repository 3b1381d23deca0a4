// Starts the real taxdesk.exe on a copy of the sample 1120 and types into
// its forms from outside: amounts, texts, a choice list and a check box on
// page 1, a calculated line refused, overridden and given back to its
// calculation, an EIN refused; line 26's statement opened by the Statement
// button beside the line, in its modal dialog, a row added in the
// statement's table, the line's total recalculated at idle after Done;
// saved and reopened with the entries kept (the saved values are checked
// by typing_check.py).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using driver::ActiveChild;
using driver::ClassOf;
using driver::ControlText;
using driver::VisibleEditor;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT {
  kFileSave = 0xE103,
  kFormView = 21001,
  kGoTo = 3031,
  kToggleSwitch = 10013,
  kButtonCell = 1109,
  kCheckCell = 0x7F03,
};
// Form 1120's fields and the statement's columns, by their order in the form
// sources.
constexpr WPARAM kFieldEin = 2, kFieldDateIncorporated = 3, kFieldInitialReturn = 6, kFieldL1A = 10,
                 kFieldL1B = 11, kFieldL1C = 12, kFieldL3 = 14, kFieldL26 = 37, kFieldCity = 53,
                 kFieldState = 54, kFieldL26Button = 74;
constexpr WPARAM kFieldDescription = 1, kFieldAmount = 2;
const char kTipClass[] = "TdTipWindow";

BOOL CALLBACK FindVisibleCombo(HWND w, LPARAM lParam) {
  if (IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), "ComboBox") == 0) {
    *reinterpret_cast<HWND*>(lParam) = w;
    return FALSE;
  }
  return TRUE;
}

// The open choice list under the window, or null.
HWND VisibleList(HWND under) {
  HWND found = nullptr;
  EnumChildWindows(under, FindVisibleCombo, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string IniPath() {
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char name[256] = "";
  if (program != nullptr) {
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
  }
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + name;
}

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindFrame(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && ClassOf(w) == kFrameClass && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

struct DialogSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<DialogSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && ClassOf(w) == "#32770" && IsWindowVisible(w) && VisibleEditor(w) != nullptr) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

class TypingDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    ini_ = IniPath();
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
      pi_ = {};
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  // Starts the program on the file and answers its frame once the form view is up.
  HWND Open(const std::string& path) {
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_))
      return nullptr;
    Search s = {pi_.dwProcessId, nullptr};
    for (int i = 0; i < 600 && s.found == nullptr; ++i) {
      EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&s));
      if (s.found == nullptr) Sleep(100);
    }
    if (s.found == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    return driver::ShowFormView(s.found) != nullptr ? s.found : nullptr;
  }
  // The form view of the frame's active window.
  HWND ActiveView(HWND frame) {
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    return editor != nullptr ? GetParent(editor) : nullptr;
  }
  // A tip of the program's is on screen.
  bool TipShown() { return driver::FindWindowOf(pi_.dwProcessId, kTipClass) != nullptr; }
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
    return WaitForText(view, field, 0, text);
  }
  std::string WaitForText(HWND view, WPARAM field, LPARAM sub, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 100 && seen != text; ++i) {
      WaitForInputIdle(pi_.hProcess, 1000);
      seen = FieldText(view, field, sub);
      if (seen != text) Sleep(100);
    }
    return seen;
  }
  void Close(bool save) {
    HWND frame = nullptr;
    Search s = {pi_.dwProcessId, nullptr};
    EnumWindows(FindFrame, reinterpret_cast<LPARAM>(&s));
    frame = s.found;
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

TEST_F(TypingDriverTest, EveryKindOfCellOnPageOneTakesWhatItShould) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\TYPING.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = Open(path);
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND main = ActiveView(frame);
  ASSERT_NE(nullptr, main);

  // Amounts: rounded to whole dollars when the cell is left; line 1c, the
  // balance, follows at idle.
  ASSERT_NO_FATAL_FAILURE(Type(main, kFieldL1A, 0, "1234.50"));
  EXPECT_EQ("1,235", FieldText(main, kFieldL1A));
  ASSERT_NO_FATAL_FAILURE(Type(main, kFieldL1B, 0, "235"));
  EXPECT_EQ("1,000", WaitForText(main, kFieldL1C, "1,000"));
  // A text.
  ASSERT_NO_FATAL_FAILURE(Type(main, kFieldCity, 0, "Lincoln"));
  EXPECT_EQ("Lincoln", FieldText(main, kFieldCity));

  // The calculated line refuses typing and says why.
  SendMessageA(main, kGoTo, kFieldL1C, 0);
  HWND editor = VisibleEditor(main);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, WM_CHAR, '5', 1);
  EXPECT_TRUE(TipShown()) << "typing on a calculated line shows why it cannot be typed";
  EXPECT_EQ("1,000", ControlText(editor));
  // With its override on it takes a typed amount, which a recalculation
  // keeps; turned off, the line is calculated again.
  SendMessageA(main, WM_COMMAND, kToggleSwitch, 0);
  ASSERT_NO_FATAL_FAILURE(Type(main, kFieldL1C, 0, "84000"));
  EXPECT_EQ("84,000", FieldText(main, kFieldL1C));
  ASSERT_NO_FATAL_FAILURE(Type(main, kFieldL1A, 0, "5000"));
  EXPECT_EQ("5,000", FieldText(main, kFieldL1A));
  const std::string l3 = FieldText(main, kFieldL3);
  EXPECT_EQ("84,000", FieldText(main, kFieldL1C)) << "the override survives the recalculation";
  SendMessageA(main, kGoTo, kFieldL1C, 0);
  SendMessageA(main, WM_COMMAND, kToggleSwitch, 0);
  EXPECT_EQ("4,765", WaitForText(main, kFieldL1C, "4,765")) << "the calculation is back";
  // Line 3 follows once the form's work has run at idle.
  std::string now = FieldText(main, kFieldL3);
  for (int i = 0; i < 100 && now == l3; ++i) {
    WaitForInputIdle(pi_.hProcess, 1000);
    Sleep(100);
    now = FieldText(main, kFieldL3);
  }
  EXPECT_NE(l3, now) << "line 3 follows line 1c";

  // An EIN that cannot be one keeps the cell and says why.
  SendMessageA(main, kGoTo, kFieldEin, 0);
  editor = VisibleEditor(main);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (char c : std::string("071234567")) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  EXPECT_TRUE(TipShown()) << "a refused EIN says why";
  HWND still = VisibleEditor(main);
  ASSERT_NE(nullptr, still);
  EXPECT_EQ("07-1234567", ControlText(still)) << "the EIN keeps its cell";
  // A valid one is taken, and Tab moves on.
  SendMessageA(still, EM_SETSEL, 0, -1);
  for (char c : std::string("914837265")) SendMessageA(still, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageA(still, WM_KEYDOWN, VK_TAB, 1);
  HWND next = VisibleEditor(main);
  ASSERT_NE(nullptr, next);
  EXPECT_EQ("03/15/2011", ControlText(next)) << "Tab went on to the date of incorporation";

  // The state's list: typing "NE" picks Nebraska.
  SendMessageA(main, kGoTo, kFieldState, 0);
  HWND list = VisibleList(main);
  ASSERT_NE(nullptr, list) << "no choice list";
  SendMessageA(list, WM_CHAR, 'N', 1);
  SendMessageA(list, WM_CHAR, 'E', 1);
  EXPECT_EQ("Nebraska", ControlText(list));
  SendMessageA(list, WM_KEYDOWN, VK_TAB, 1);
  SendMessageA(main, kGoTo, kFieldState, 0);
  list = VisibleList(main);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ("Nebraska", ControlText(list)) << "the choice is kept";

  // The initial-return box, ticked with a click.
  SendMessageA(main, kGoTo, kFieldInitialReturn, 0);
  HWND box = GetDlgItem(main, kCheckCell);
  ASSERT_NE(nullptr, box) << "no check cell";
  ASSERT_TRUE(IsWindowVisible(box));
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  SendMessageA(main, kGoTo, kFieldDateIncorporated, 0);
  Close(true);

  // Reopened, the entries are there.
  frame = Open(path);
  ASSERT_NE(nullptr, frame);
  main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("5,000", FieldText(main, kFieldL1A));
  EXPECT_EQ("4,765", FieldText(main, kFieldL1C));
  EXPECT_EQ("Lincoln", FieldText(main, kFieldCity));
  Close(false);
}

TEST_F(TypingDriverTest, TheLinesButtonOpensItsStatementWhoseRowsRecalculateTheLine) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\STATEMENT.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = Open(path);
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  // The sample's two rows: 12,400 and 18,600.
  EXPECT_EQ("31,000", FieldText(main, kFieldL26));
  // The Statement button beside line 26, pressed with Space, opens the
  // statement in its dialog.
  SendMessageA(main, kGoTo, kFieldL26Button, 0);
  HWND button = GetDlgItem(main, kButtonCell);
  ASSERT_NE(nullptr, button) << "no button cell";
  ASSERT_TRUE(IsWindowVisible(button));
  SendMessageA(button, WM_KEYDOWN, VK_SPACE, 1);
  SendMessageA(button, WM_KEYUP, VK_SPACE, 0xC0000001);
  DialogSearch found = {pi_.dwProcessId, nullptr};
  for (int i = 0; i < 100 && found.found == nullptr; ++i) {
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&found));
    if (found.found == nullptr) Sleep(100);
  }
  HWND dialog = found.found;
  ASSERT_NE(nullptr, dialog) << "the statement dialog did not open";
  HWND statement = GetParent(VisibleEditor(dialog));
  ASSERT_NE(nullptr, statement);
  EXPECT_EQ("Insurance", FieldText(statement, kFieldDescription, 2));
  ASSERT_NO_FATAL_FAILURE(Type(statement, kFieldDescription, 3, "Postage"));
  ASSERT_NO_FATAL_FAILURE(Type(statement, kFieldAmount, 3, "150"));
  EXPECT_EQ("Postage", FieldText(statement, kFieldDescription, 3));
  // Done keeps the rows and closes the dialog.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog)) << "Done closes the statement";
  EXPECT_EQ("31,150", WaitForText(main, kFieldL26, "31,150")) << "the line follows its statement";
  Close(true);

  frame = Open(path);
  ASSERT_NE(nullptr, frame);
  main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  EXPECT_EQ("31,150", FieldText(main, kFieldL26));
  Close(false);
}

// Held for the camera (framework/tests/screenshot.sh): page 1 with an amount
// typed and the state list dropped (TD_TYPING_SHOT=form), or line 26's
// statement in its dialog with a row being typed (statement).
class Screenshot : public TypingDriverTest {};

TEST_F(Screenshot, TypingIntoTheForm) {
  const driver::Camera camera;
  const char* shot = getenv("TD_TYPING_SHOT");
  if (!camera.Present() || shot == nullptr) GTEST_SKIP() << driver::Camera::kSkip;
  const std::string path = std::string(TD_DRIVER_OUT) + "\\TYPESHOT.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = Open(path);
  ASSERT_NE(nullptr, frame) << "no form view";
  SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SetForegroundWindow(frame);
  HWND main = ActiveView(frame);
  ASSERT_NE(nullptr, main);
  if (std::string(shot) == "statement") {
    SendMessageA(main, kGoTo, kFieldL26Button, 0);
    HWND button = GetDlgItem(main, kButtonCell);
    ASSERT_NE(nullptr, button);
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0xC0000001);
    DialogSearch found = {pi_.dwProcessId, nullptr};
    for (int i = 0; i < 100 && found.found == nullptr; ++i) {
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&found));
      if (found.found == nullptr) Sleep(100);
    }
    ASSERT_NE(nullptr, found.found) << "the statement dialog did not open";
    HWND statement = GetParent(VisibleEditor(found.found));
    ASSERT_NO_FATAL_FAILURE(Type(statement, kFieldDescription, 3, "Postage"));
    SendMessageA(statement, kGoTo, kFieldAmount, 3);
    HWND editor = VisibleEditor(statement);
    ASSERT_NE(nullptr, editor);
    for (char c : std::string("150")) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  } else {
    ASSERT_NO_FATAL_FAILURE(Type(main, kFieldL1A, 0, "1234.50"));
    SendMessageA(main, kGoTo, kFieldState, 0);
    HWND list = VisibleList(main);
    ASSERT_NE(nullptr, list) << "no choice list";
    // Dropped as a click on it drops it (the list takes the focus in its own process).
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    if (SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0) == 0) SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
