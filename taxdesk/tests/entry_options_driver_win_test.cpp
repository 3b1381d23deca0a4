// Starts the real taxdesk.exe on a copy of the sample 1120 with the entry
// switches set in its INI file: line 26's statement button beside the open
// amount and the state list dropped as its field opens, then both switched
// off (a bad value keeps the default); the transactions button beside a
// check box a bookkeeping import ticked; an amount copied and pasted through
// the Edit commands sent to the main window; Schedule J's name, shown from
// page 1, takes no typing.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverFixture.h"

#ifndef TD_IMPORTED_RETURN
#define TD_IMPORTED_RETURN ""
#endif

namespace {

using driver::ActiveChild;
using driver::ClassOf;
using driver::ControlText;
using driver::VisibleEditor;

enum : UINT {
  kGoTo = 3031,
  kStatementButton = 10011,
  kTransactionsButton = 10009,
  kChooseForm = 24131,
  kChooserAccept = 24000,
  kChooserList = 24004,
  kCheckCell = 0x7F03,
};
const char kChooserTitle[] = "Choose a Form";
// Form 1120's fields by their order in the form sources.
constexpr WPARAM kFieldL1A = 10, kFieldL1B = 11, kFieldL26 = 37, kFieldCity = 53, kFieldState = 54;
// Boxes A 1a and A 4.
constexpr WPARAM kFieldA1A = 57, kFieldA4 = 61;
// Schedule J's name and EIN, shown from page 1.
constexpr WPARAM kFieldScheduleJName = 39, kFieldScheduleJEin = 40;

BOOL CALLBACK FindVisibleCombo(HWND w, LPARAM lParam) {
  if (IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), "ComboBox") == 0) {
    *reinterpret_cast<HWND*>(lParam) = w;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleList(HWND under) {
  HWND found = nullptr;
  EnumChildWindows(under, FindVisibleCombo, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string ClipboardText() {
  std::string text;
  for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) Sleep(50);
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::string& text) {
  for (int i = 0; i < 20 && !OpenClipboard(nullptr); ++i) Sleep(50);
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// The row of the other process's list box that contains the text; -1 when none does.
int RowContaining(HWND list, const std::string& part) {
  const LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // Read wide: Wine answers a narrow request across processes with one character.
    wchar_t wide[512] = L"";
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 511) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
    char text[1024] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    if (std::string(text).find(part) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

class EntryOptionsDriverTest : public driver::ProgramTest {
 protected:
  void SetOptions(const char* sideButtons, const char* openLists) {
    WritePrivateProfileStringA("Field Entry", "SideButtons", sideButtons, ini_.c_str());
    WritePrivateProfileStringA("Field Entry", "OpenLists", openLists, ini_.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
  }
  // The form view of the frame's active window.
  HWND ActiveView(HWND frame) {
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    return editor != nullptr ? GetParent(editor) : nullptr;
  }
  // A side button stands at the open editor's right, as tall as it.
  static void ExpectBeside(HWND editor, HWND button) {
    RECT e, b;
    GetWindowRect(editor, &e);
    GetWindowRect(button, &b);
    EXPECT_EQ(e.right + 1, b.left);
    EXPECT_EQ(e.top, b.top);
    EXPECT_EQ(e.bottom - e.top, b.bottom - b.top);
  }
  HWND Go(HWND view, WPARAM field) {
    SendMessageA(view, kGoTo, field, 0);
    WaitForInputIdle(pi_.hProcess, 5000);
    return VisibleEditor(view);
  }
  void Close() {
    driver::EndProgram(pi_);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
  }
};

TEST_F(EntryOptionsDriverTest, TheIniSwitchesShowTheLinesButtonAndDropTheList) {
  SetOptions("1", "1");
  HWND frame = OpenInFormView("OPTIONS.DAT");
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  HWND editor = Go(view, kFieldL26);
  ASSERT_NE(nullptr, editor);
  HWND button = driver::FindControl(view, kStatementButton);
  ASSERT_NE(nullptr, button) << "line 26's statement button";
  ExpectBeside(editor, button);
  EXPECT_EQ(nullptr, driver::FindControl(view, kTransactionsButton));
  Go(view, kFieldL1A);
  EXPECT_EQ(nullptr, driver::FindControl(view, kStatementButton)) << "line 1a has none";
  Go(view, kFieldCity);
  Go(view, kFieldState);
  HWND list = VisibleList(view);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0)) << "dropped as the field opened";
  SendMessageA(list, CB_SHOWDROPDOWN, FALSE, 0);
  Close();

  // Off, and a value the program does not know: no button, the list closed.
  SetOptions("0", "sometimes");
  frame = OpenInFormView("OPTIONS.DAT");
  ASSERT_NE(nullptr, frame);
  view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  ASSERT_NE(nullptr, Go(view, kFieldL26));
  EXPECT_EQ(nullptr, driver::FindControl(view, kStatementButton));
  Go(view, kFieldCity);
  Go(view, kFieldState);
  list = VisibleList(view);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
  Close();
}

TEST_F(EntryOptionsDriverTest, AnImportedBoxShowsTheTransactionsButton) {
  if (GetFileAttributesA(TD_IMPORTED_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the imported sample is not built";
  for (const char* sideButtons : {"1", "0"}) {
    SCOPED_TRACE(sideButtons);
    SetOptions(sideButtons, "0");
    HWND frame = OpenInFormView("IMPBOX.DAT", TD_IMPORTED_RETURN);
    ASSERT_NE(nullptr, frame) << "no form view";
    HWND view = ActiveView(frame);
    ASSERT_NE(nullptr, view);
    // Box A 1a came in with the import: the button stands right of it, as tall.
    Go(view, kFieldA1A);
    HWND box = driver::FindControl(view, kCheckCell);
    ASSERT_NE(nullptr, box) << "the box's cell";
    HWND button = driver::FindControl(view, kTransactionsButton);
    if (sideButtons[0] == '0') {
      EXPECT_EQ(nullptr, button) << "switched off";
      Close();
      continue;
    }
    ASSERT_NE(nullptr, button) << "box A 1a's transactions button";
    ExpectBeside(box, button);
    EXPECT_EQ(nullptr, driver::FindControl(view, kStatementButton));
    // Box A 4, ticked by the preparer, has none; nor has an amount typed.
    Go(view, kFieldA4);
    ASSERT_NE(nullptr, driver::FindControl(view, kCheckCell));
    EXPECT_EQ(nullptr, driver::FindControl(view, kTransactionsButton)) << "box A 4 was typed";
    Go(view, kFieldA1A);
    EXPECT_NE(nullptr, driver::FindControl(view, kTransactionsButton)) << "back on A 1a";
    Close();
  }
}

TEST_F(EntryOptionsDriverTest, TheEditCommandsCopyAndPasteTheOpenAmount) {
  HWND frame = OpenInFormView("EDITCMD.DAT");
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  SetClipboardText("");
  HWND editor = Go(view, kFieldL1A);
  ASSERT_NE(nullptr, editor);
  const std::string amount = ControlText(editor);
  ASSERT_FALSE(amount.empty());
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SendMessageA(frame, WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_EQ(amount, ClipboardText()) << "Edit > Copy took the open amount";
  // Pasted over line 1b and committed.
  editor = Go(view, kFieldL1B);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SetClipboardText("4321");
  SendMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
  EXPECT_EQ("4321", ControlText(editor));
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  editor = Go(view, kFieldL1B);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("4,321", ControlText(editor)) << "the pasted amount was stored";
  Close();
}

TEST_F(EntryOptionsDriverTest, ScheduleJShowsTheNameFromPageOneAndTakesNoTyping) {
  HWND frame = OpenInFormView("SHOWN.DAT");
  ASSERT_NE(nullptr, frame) << "no form view";
  HWND page1 = ActiveView(frame);
  ASSERT_NE(nullptr, page1);
  const HWND pageChild = ActiveChild(frame);
  // Schedule J opened from the form chooser.
  PostMessageA(frame, WM_COMMAND, kChooseForm, 0);
  HWND chooser = driver::WaitForWindow(pi_, "#32770", kChooserTitle);
  ASSERT_NE(nullptr, chooser) << "no chooser";
  HWND list = GetDlgItem(chooser, kChooserList);
  for (int i = 0; i < 100 && SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
  const int row = RowContaining(list, "Schedule J");
  ASSERT_GE(row, 0) << "the sample's Schedule J is listed";
  SendMessageA(list, LB_SETCURSEL, row, 0);
  PostMessageA(chooser, WM_COMMAND, MAKEWPARAM(kChooserAccept, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(chooser, kChooserAccept)));
  // Its view opens on the controlled-group box, a check cell.
  HWND view = nullptr;
  for (int i = 0; i < 200 && view == nullptr; ++i) {
    Sleep(100);
    HWND child = ActiveChild(frame);
    HWND box = child != nullptr ? driver::FindControl(child, kCheckCell) : nullptr;
    if (child != nullptr && box != nullptr && GetParent(box) != page1 && child != pageChild) view = GetParent(box);
  }
  ASSERT_NE(nullptr, view);
  ASSERT_NE(page1, view) << "Schedule J did not open";
  HWND editor = Go(view, kFieldScheduleJName);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("NORTHWIND TRADING CORPORATION", ControlText(editor));
  EXPECT_NE(0, GetWindowLongA(editor, GWL_STYLE) & ES_READONLY);
  SendMessageA(editor, WM_CHAR, 'X', 1);
  EXPECT_EQ("NORTHWIND TRADING CORPORATION", ControlText(editor)) << "typing changes nothing";
  editor = Go(view, kFieldScheduleJEin);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("91-4837265", ControlText(editor));
  Close();
}

// Held for the camera (framework/tests/screenshot.sh): line 26 open with its
// statement button, the state list dropped as it opens, or the imported
// box A 1a with its transactions button.
class Screenshot : public EntryOptionsDriverTest {};

TEST_F(Screenshot, TheSwitchesOn) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  SetOptions("1", "1");
  const std::string shot = getenv("TD_OPTIONS_SHOT") != nullptr ? getenv("TD_OPTIONS_SHOT") : "";
  HWND frame = OpenInFormView("OPTSHOT.DAT", shot == "check" ? TD_IMPORTED_RETURN : TD_SAMPLE_RETURN);
  ASSERT_NE(nullptr, frame) << "no form view";
  SendMessageA(frame, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SetForegroundWindow(frame);
  HWND view = ActiveView(frame);
  ASSERT_NE(nullptr, view);
  if (shot == "list") {
    Go(view, kFieldCity);
    Go(view, kFieldState);
  } else if (shot == "check") {
    Go(view, kFieldA1A);
  } else {
    Go(view, kFieldL26);
  }
  Sleep(800);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
