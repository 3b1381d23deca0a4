// The return commands and the variant replacement on the real taxdesk.exe:
// the document menu holds them (File and Form); on a copy of the sample
// 1120, whose file holds no return below the main one and whose library
// has no saved targets, the return commands run without opening anything
// and the program runs on; the screenshot shows the File menu dropped with
// the texts the module sets for a main return, disabled.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ShellIds.h"
#include "commands/FormCommandIds.h"
#include "commands/LibrarySwitchModule.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/DriverWindows.h"

namespace {

class LibrarySwitchDriverTest : public driver::ProgramTest {};

// The shown top-level windows of the process.
BOOL CALLBACK CountShown(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<std::pair<DWORD, int>*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->first && IsWindowVisible(w)) ++s->second;
  return TRUE;
}

TEST_F(LibrarySwitchDriverTest, TheDocumentMenuHoldsTheCommands) {
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, program);
  HMENU menu = LoadMenuA(program, MAKEINTRESOURCEA(IDR_DOCUMENT_MENU));
  ASSERT_NE(nullptr, menu);
  for (UINT id : {ID_CMD_SWITCH_LIBRARY, ID_CMD_DELETE_RETURN, ID_CMD_LIBRARY_DIALOG})
    EXPECT_EQ("&File", driver::PopupHolding(menu, id)) << id;
  EXPECT_EQ("For&m", driver::PopupHolding(menu, ID_CMD_REPLACE_FORM));
  DestroyMenu(menu);
  FreeLibrary(program);
}

TEST_F(LibrarySwitchDriverTest, OnTheSampleTheReturnCommandsOpenNothing) {
  HWND frame = OpenInFormView("SWITCH.DAT");
  ASSERT_NE(nullptr, frame) << "no form window";
  std::pair<DWORD, int> before = {pi_.dwProcessId, 0};
  EnumWindows(CountShown, reinterpret_cast<LPARAM>(&before));
  HWND popup = OpenMenu(frame, 'f');
  ASSERT_NE(nullptr, popup) << "the File menu did not drop";
  PostMessageA(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(frame, WM_CANCELMODE, 0, 0);
  for (int i = 0; i < 30 && IsWindowVisible(popup); ++i) Sleep(100);
  for (UINT id : {ID_CMD_SWITCH_LIBRARY, ID_CMD_RETURN_TO_MAIN, ID_CMD_LIBRARY_DIALOG}) {
    PostMessageA(frame, WM_COMMAND, id, 0);
    Sleep(500);
    std::pair<DWORD, int> after = {pi_.dwProcessId, 0};
    EnumWindows(CountShown, reinterpret_cast<LPARAM>(&after));
    EXPECT_EQ(before.second, after.second) << id << " opened a window";
  }
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(pi_.hProcess, 0)) << "the program runs on";
}

// Held for the camera (framework/tests/screenshot.sh): the File menu dropped
// over the form view.
class Screenshot : public LibrarySwitchDriverTest {};

TEST_F(Screenshot, TheFileMenuWithTheReturnCommands) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = OpenInFormView("SWITCHSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  ASSERT_NE(nullptr, OpenMenu(frame, 'f'));
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
