// The real taxdesk.exe on a copy of the sample 1120: the workspace's
// family strip and value panel. The value panel names the return's
// taxable income; a strip button goes to its family's screen. After an
// income line is changed in the form view, the workspace opened again
// shows the new taxable income.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverFixture.h"

namespace {

using namespace driver;

enum : int { kItemPanel = 21064, kMonitorPanel = 21065 };
enum : UINT { kFormView = 21001, kOpenWorkspace = 21003, kGoTo = 3031, kMsgGoToScreen = 4024, kContinue = 21050 };
// Form 1120's lines 5 (interest) and 30 (taxable income), by their order in the form sources.
constexpr WPARAM kFieldL5 = 16, kFieldL30 = 43;

BOOL CALLBACK FindEdit(HWND w, LPARAM lParam) {
  if (IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), "Edit") == 0) {
    *reinterpret_cast<HWND*>(lParam) = w;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleEditor(HWND under) {
  HWND found = nullptr;
  EnumChildWindows(under, FindEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The form view of the frame's active MDI child.
HWND ActiveView(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  HWND child = client ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
  return editor != nullptr ? GetParent(editor) : nullptr;
}

// "291,500" -> 291500; -1 without digits.
long Amount(const std::string& text) {
  long value = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
    }
  }
  return digits ? value : -1;
}

std::string Grouped(long value) {
  std::string digits = std::to_string(value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

class PanelsDriver : public ProgramTest {
 protected:
  void Open(const char* name) {
    frame_ = StartOnCopy(name);
    ASSERT_NE(nullptr, frame_);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame_, "The return at a glance"));
  }
  std::string FieldText(HWND view, WPARAM field) {
    SendMessageA(view, kGoTo, field, 0);
    HWND editor = VisibleEditor(view);
    char text[256] = "";
    if (editor != nullptr) SendMessageA(editor, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return editor != nullptr ? text : "(no editor)";
  }
  // The monitor's text once it reads the text (the last text seen).
  std::string WaitForMonitor(const std::string& text) {
    std::string seen;
    for (int i = 0; i < 100 && seen != text; ++i) {
      HWND monitor = FindControl(frame_, kMonitorPanel);
      seen = monitor != nullptr ? WindowText(monitor) : "(no panel)";
      if (seen != text) Sleep(100);
    }
    return seen;
  }
  HWND frame_ = nullptr;
};

TEST_F(PanelsDriver, TheValuePanelNamesTaxableIncomeAndTheStripMovesBetweenFamilies) {
  ASSERT_NO_FATAL_FAILURE(Open("Panels.DAT"));
  HWND monitor = FindControl(frame_, kMonitorPanel);
  ASSERT_NE(nullptr, monitor);
  const std::string shown = WindowText(monitor);
  EXPECT_EQ(0u, shown.find("Taxable income:")) << shown;
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  struct Step {
    int button;  // the family command the button carries
    const char* title;
  } steps[] = {{21031, "Income"}, {21033, "Deductions"}, {21030, "Corporation information"}};
  for (const Step& s : steps) {
    HWND button = GetDlgItem(strip, s.button);
    ASSERT_NE(nullptr, button) << s.button;
    PostMessageA(button, BM_CLICK, 0, 0);
    EXPECT_EQ(s.title, WaitForScreen(frame_, s.title)) << s.button;
  }
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
}

TEST_F(PanelsDriver, TheValuePanelShowsTheTaxableIncomeAfterAnIncomeLineChanges) {
  ASSERT_NO_FATAL_FAILURE(Open("PanelsEdit.DAT"));
  HWND monitor = FindControl(frame_, kMonitorPanel);
  ASSERT_NE(nullptr, monitor);
  const long before = Amount(WindowText(monitor));
  ASSERT_GT(before, 0) << WindowText(monitor);
  PostMessageA(frame_, WM_COMMAND, kFormView, 0);
  HWND view = nullptr;
  for (int i = 0; i < 300 && view == nullptr; ++i) {
    view = ActiveView(frame_);
    if (view == nullptr) Sleep(100);
  }
  ASSERT_NE(nullptr, view) << "no form view";
  EXPECT_EQ(Grouped(before), FieldText(view, kFieldL30));
  const long interest = std::max(0L, Amount(FieldText(view, kFieldL5)));
  SendMessageA(view, kGoTo, kFieldL5, 0);
  HWND editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (char c : std::to_string(interest + 1000)) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  const std::string after = Grouped(before + 1000);
  std::string line30;
  for (int i = 0; i < 100 && line30 != after; ++i) {
    WaitForInputIdle(pi_.hProcess, 1000);
    line30 = FieldText(view, kFieldL30);
    if (line30 != after) Sleep(100);
  }
  ASSERT_EQ(after, line30) << "line 30 follows line 5";
  PostMessageA(frame_, WM_COMMAND, kOpenWorkspace, 0);
  EXPECT_EQ("Taxable income: $" + after, WaitForMonitor("Taxable income: $" + after));
  // The busy panel of the opening may still be going away.
  HWND box = FindWindowOf(pi_.dwProcessId, "#32770");
  for (int i = 0; i < 50 && box != nullptr && WindowText(box) == "Workspace"; ++i) {
    Sleep(100);
    box = FindWindowOf(pi_.dwProcessId, "#32770");
  }
  std::string texts;
  for (HWND w = box ? GetWindow(box, GW_CHILD) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) texts += WindowText(w) + "|";
  EXPECT_EQ(nullptr, box) << "a message came up: " << WindowText(box) << ": " << texts;
}

// The visible children of the workspace that overlap the Form view
// button, named by id and class.
std::string OverlapsOfFormView(HWND frame) {
  HWND button = FindControl(frame, kFormView);
  if (button == nullptr) return "(no Form view button)";
  RECT b;
  GetWindowRect(button, &b);
  std::string found;
  for (HWND w = GetWindow(GetParent(button), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    RECT r, both;
    if (w == button || !IsWindowVisible(w)) continue;
    GetWindowRect(w, &r);
    if (IntersectRect(&both, &r, &b)) found += std::to_string(GetDlgCtrlID(w)) + " " + ClassOf(w) + "; ";
  }
  return found;
}

TEST_F(PanelsDriver, NothingCoversTheFormViewButton) {
  ASSERT_NO_FATAL_FAILURE(Open("PanelsFoot.DAT"));
  // Screens with the page tabs below them, and one without.
  struct Step {
    int button;
    const char* title;
  } steps[] = {{21031, "Income"}, {21033, "Deductions"}, {21035, "Schedules"}, {21030, "Corporation information"}};
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  int checked = 0;
  for (const Step& s : steps) {
    PostMessageA(GetDlgItem(strip, s.button), BM_CLICK, 0, 0);
    ASSERT_EQ(s.title, WaitForScreen(frame_, s.title)) << s.button;
    Sleep(300);
    if (FindControl(frame_, kFormView) == nullptr) continue;
    ++checked;
    EXPECT_EQ("", OverlapsOfFormView(frame_)) << s.title;
    // Continue shows inside the workspace, however short the window.
    HWND next = FindControl(frame_, kContinue);
    ASSERT_NE(nullptr, next) << s.title;
    RECT r, client;
    GetWindowRect(next, &r);
    MapWindowPoints(nullptr, GetParent(next), reinterpret_cast<POINT*>(&r), 2);
    GetClientRect(GetParent(next), &client);
    EXPECT_LE(r.bottom, client.bottom) << s.title << ": Continue below the window";
  }
  EXPECT_GT(checked, 0) << "no screen showed the Form view button";
  // The review of what came in from last year, with its list and the
  // preview below it.
  HWND title = FindControl(frame_, 21120);
  ASSERT_NE(nullptr, title);
  PostMessageA(GetParent(title), kMsgGoToScreen, 10114, LPARAM(0xFFFF0000));
  ASSERT_EQ("What came in from last year", WaitForScreen(frame_, "What came in from last year"));
  Sleep(300);
  ASSERT_NE(nullptr, FindControl(frame_, kFormView));
  EXPECT_EQ("", OverlapsOfFormView(frame_)) << "the review screen";
}

// Held for the camera, reached from the family screen with the longer
// title: the income screen, the review of what came in from last year
// (TD_PANELS_SHOT=review) or the interview's page (interview).
class Screenshot : public PanelsDriver {};

TEST_F(Screenshot, AScreenAfterAnother) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  ASSERT_NO_FATAL_FAILURE(Open("PanelsShot.DAT"));
  HWND strip = FindControl(frame_, kItemPanel);
  ASSERT_NE(nullptr, strip);
  PostMessageA(GetDlgItem(strip, 21030), BM_CLICK, 0, 0);
  ASSERT_EQ("Corporation information", WaitForScreen(frame_, "Corporation information"));
  Sleep(500);
  const char* shot = getenv("TD_PANELS_SHOT");
  if (shot != nullptr && std::string(shot) == "review") {
    HWND title = FindControl(frame_, 21120);
    ASSERT_NE(nullptr, title);
    PostMessageA(GetParent(title), kMsgGoToScreen, 10114, LPARAM(0xFFFF0000));
    ASSERT_EQ("What came in from last year", WaitForScreen(frame_, "What came in from last year"));
  } else if (shot != nullptr && std::string(shot) == "interview") {
    PostMessageA(GetDlgItem(strip, 21032), BM_CLICK, 0, 0);
    Sleep(3000);
  } else {
    PostMessageA(GetDlgItem(strip, 21031), BM_CLICK, 0, 0);
    ASSERT_EQ("Income", WaitForScreen(frame_, "Income"));
  }
  Sleep(500);
  camera.Shoot();
}

}  // namespace
