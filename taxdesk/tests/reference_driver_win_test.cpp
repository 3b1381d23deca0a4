// Starts the real taxdesk.exe on a copy of the sample 1120 and opens the
// reference tool window from outside: the reference-list module's command
// opens it in its frame at the current field (line 1a); the help mode shows
// that field's page under its catalog entry's name, and the 1120
// instructions open at the line's topic, whose location becomes the caption.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using driver::ClassOf;
using driver::WindowText;
using driver::ActiveChild;
using driver::VisibleEditor;

const char kFrameClass[] = "TaxdeskFrame";
const char kTipClass[] = "TdTipWindow";
enum : UINT {
  kFileSave = 0xE103,
  kToolSave = 25951,
  kLibraryPrint = 25823,
  kLibrarySearch = 25842,
  kNextTopic = 25830,
  kPreviousTopic = 25831,
  kNextMatch = 25832,
  kPreviousMatch = 25833,
  kContents = 25835,
  kSearchQuery = 25612,
  kSearchButton = 25615,
  kSearchCount = 25614,
  kSearchGoTo = 25617,
  kFirstSaved = 25860,
  kFormView = 21001,
  kGoTo = 3031,
  kOpenReferenceList = 25818,
  kToolShow = 3040,
  kToolPane = 0xE900,
};
// Form 1120's line 1a, by its order in the form sources.
constexpr WPARAM kFieldL1A = 10;
constexpr WPARAM kModeHelp = 1, kType1120 = 25750;

// The instructions' topic of line 1a, by its location in the collection.
const char kLine1aLocation[] =
    "Instructions for Form 1120, page 1 (2024) > Income > Line 1a. Gross receipts or sales";

std::string ProgramString(UINT id) {
  HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  char text[256] = "";
  if (program != nullptr) {
    LoadStringA(program, id, text, sizeof text);
    FreeLibrary(program);
  }
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '&') out += *p;
  return out;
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
  const char* className;  // null: any class but the program's frame
  const char* title;      // null: any
  HWND found;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != s->pid || !IsWindowVisible(w)) return TRUE;
  const std::string cls = ClassOf(w);
  if (s->className ? cls != s->className : cls == kFrameClass) return TRUE;
  if (s->title && WindowText(w) != s->title) return TRUE;
  s->found = w;
  return FALSE;
}

class ReferenceDriverTest : public ::testing::Test {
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
  HWND Find(const char* className, const char* title) {
    Search s = {pi_.dwProcessId, className, title, nullptr};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&s));
    return s.found;
  }
  HWND WaitFor(const char* className, const char* title) {
    for (int i = 0; i < 300; ++i) {
      if (HWND w = Find(className, title)) return w;
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }
  // Starts the program on a copy of the sample and answers its frame once
  // the form view is up.
  HWND Open(const char* name, const char* sample = TD_SAMPLE_RETURN) {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    if (!CopyFileA(sample, path.c_str(), FALSE)) return nullptr;
    return OpenExisting(name);
  }
  HWND OpenExisting(const char* name) {
    const std::string path = std::string(TD_DRIVER_OUT) + "\\" + name;
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_))
      return nullptr;
    HWND frame = WaitFor(kFrameClass, nullptr);
    if (frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    return driver::ShowFormView(frame) != nullptr ? frame : nullptr;
  }
  HWND ActiveView(HWND frame) {
    HWND child = ActiveChild(frame);
    HWND editor = child != nullptr ? VisibleEditor(child) : nullptr;
    return editor != nullptr ? GetParent(editor) : nullptr;
  }
  // Polls the window's caption until it reads the text; the last seen.
  std::string WaitForCaption(HWND w, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 200; ++i) {
      seen = WindowText(w);
      if (seen == text) break;
      WaitForInputIdle(pi_.hProcess, 1000);
      Sleep(100);
    }
    return seen;
  }
  // Ends the program, answering No to a question about saving.
  void Quit(HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    for (int i = 0; i < 200 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
      HWND question = Find("#32770", nullptr);
      if (question != nullptr && GetDlgItem(question, 1003) != nullptr)
        PostMessageA(question, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(question, 1003)));
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 60000));
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
  // Opens the tool window at line 1a; its frame and its panel.
  void OpenToolAtLine1a(HWND* frame, HWND* tool, HWND* panel, const char* file = "REFTOOL.DAT", bool copy = true) {
    OpenToolAt(kFieldL1A, frame, tool, panel, file, copy);
  }
  // The same at a field of the main form of a copy of the sample given.
  void OpenToolAt(WPARAM field, HWND* frame, HWND* tool, HWND* panel, const char* file, bool copy,
                  const char* sample = TD_SAMPLE_RETURN) {
    *frame = copy ? Open(file, sample) : OpenExisting(file);
    ASSERT_NE(nullptr, *frame) << "no form view";
    HWND view = ActiveView(*frame);
    ASSERT_NE(nullptr, view);
    SendMessageA(view, kGoTo, field, 0);
    PostMessageA(*frame, WM_COMMAND, kOpenReferenceList, 0);
    *tool = WaitFor(nullptr, "Reference");
    ASSERT_NE(nullptr, *tool) << "the reference window did not open";
    *panel = GetDlgItem(*tool, kToolPane);
    ASSERT_NE(nullptr, *panel);
  }

  // The library's search window: the query searched, the first result gone
  // to; the count line's text.
  std::string SearchAndGoTo(HWND tool, const char* query) {
    PostMessageA(tool, WM_COMMAND, kLibrarySearch, 0);
    HWND search = WaitFor(nullptr, "Search the Library");
    if (search == nullptr) return "(no search window)";
    HWND edit = driver::FindControl(search, kSearchQuery);
    HWND button = driver::FindControl(search, kSearchButton);
    if (edit == nullptr || button == nullptr) return "(no query or Search)";
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query));
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(kSearchButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    std::string count;
    for (int i = 0; i < 200 && count.empty(); ++i) {
      HWND line = driver::FindControl(search, kSearchCount);
      count = line ? WindowText(line) : "";
      if (count.empty()) Sleep(100);
    }
    HWND goTo = driver::FindControl(search, kSearchGoTo);
    if (goTo != nullptr)
      PostMessageA(GetParent(goTo), WM_COMMAND, MAKEWPARAM(kSearchGoTo, BN_CLICKED), reinterpret_cast<LPARAM>(goTo));
    WaitForInputIdle(pi_.hProcess, 10000);
    return count;
  }

  // The pointer rests over the middle of the button: the program's tip
  // window once it shows (null when none shows within six seconds).
  HWND HoverOver(HWND button) {
    RECT r = {};
    GetWindowRect(button, &r);
    POINT screen = {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, client = screen;
    SetCursorPos(screen.x, screen.y);
    ScreenToClient(button, &client);
    // One move, then the rest: every move starts the wait again.
    for (int tries = 0; tries < 3; ++tries) {
      PostMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
      for (int i = 0; i < 20; ++i) {
        Sleep(100);
        if (HWND tip = driver::FindWindowOf(pi_.dwProcessId, kTipClass)) return tip;
      }
    }
    return nullptr;
  }
  // The right button on the window: the popup menu once it shows.
  HWND RightClick(HWND window) {
    PostMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 20));
    PostMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(40, 20));
    for (int i = 0; i < 100; ++i) {
      if (HWND menu = driver::FindWindowOf(pi_.dwProcessId, "#32768")) return menu;
      Sleep(100);
    }
    return nullptr;
  }
  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(ReferenceDriverTest, TheToolWindowShowsTheFieldsHelpAndItsLineInTheInstructions) {
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel));
  EXPECT_EQ(GetWindow(tool, GW_OWNER), frame) << "the frame belongs to the program's window";
  // The close button lies inside the window, at its right edge.
  HWND close = GetDlgItem(panel, 25911);
  ASSERT_NE(nullptr, close);
  RECT button = {}, client = {};
  GetWindowRect(close, &button);
  MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&button), 2);
  GetClientRect(panel, &client);
  EXPECT_EQ(client.right - 60, button.left);
  EXPECT_TRUE(IsWindowVisible(close));

  // The help mode's page comes from the catalog entry its names string
  // lists; the entry's name is the caption.
  const std::string helpName = ProgramString(11262);
  ASSERT_NE("", helpName);
  SendMessageA(panel, kToolShow, kModeHelp, 0);
  EXPECT_EQ(helpName, WaitForCaption(tool, helpName));

  // The library opens at the item the return's field map names for line 1a.
  SendMessageA(panel, kToolShow, kType1120, 0);
  EXPECT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));

  // The command again brings the same window up.
  PostMessageA(frame, WM_COMMAND, kOpenReferenceList, 0);
  WaitForInputIdle(pi_.hProcess, 10000);
  Sleep(300);
  EXPECT_EQ(tool, Find(nullptr, kLine1aLocation));
  PostMessageA(tool, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && IsWindow(tool); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(tool));
}

// The partnership and exempt organization returns open their own libraries
// at the current field's topic, laid out as the 1120's: the header pane over
// the main pane.
struct LibraryCase {
  const char* name;
  const char* sample;
  const char* file;
  WPARAM field;  // of the main form, by its order in the form sources
  WPARAM type;
  const char* location;
  const char* next;  // the location of the topic after it
};

#ifndef TD_SAMPLE_1065
#define TD_SAMPLE_1065 ""
#endif
#ifndef TD_SAMPLE_990
#define TD_SAMPLE_990 ""
#endif

const LibraryCase kLibraryCases[] = {
    {"Partnership", TD_SAMPLE_1065, "REF1065.DAT", 28, 25752,
     "Form 1065, U.S. Return of Partnership Income (2025) > Income > Line 1a. Gross receipts or sales",
     "Form 1065, U.S. Return of Partnership Income (2025) > Income > Line 2. Cost of goods sold"},
    {"ExemptOrganization", TD_SAMPLE_990, "REF990.DAT", 50, 25757,
     "Instructions for Form 990 (2025) > Heading and Part I, Summary > "
     "Lines 3 to 6. Governing body, employees and volunteers",
     "Instructions for Form 990 (2025) > Heading and Part I, Summary > Lines 8 to 19. Revenue and expenses"},
};

RECT ScreenRect(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return r;
}

class LibraryDriverTest : public ReferenceDriverTest, public ::testing::WithParamInterface<LibraryCase> {
 protected:
  void SetUp() override {
    ReferenceDriverTest::SetUp();
    if (IsSkipped()) return;
    if (GetFileAttributesA(GetParam().sample) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  }
  // The tool window on the case's library at its field.
  void OpenLibrary(HWND* frame, HWND* tool, HWND* panel) {
    const LibraryCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenToolAt(c.field, frame, tool, panel, c.file, true, c.sample));
    SendMessageA(*panel, kToolShow, c.type, 0);
    ASSERT_EQ(c.location, WaitForCaption(*tool, c.location));
  }
};

TEST_P(LibraryDriverTest, TheReturnsLibraryOpensAtTheFieldsTopic) {
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenLibrary(&frame, &tool, &panel));
  // The header pane shows the topic's heading above the main pane's text,
  // both inside the window.
  HWND paneA = driver::FindControl(panel, 1003), paneB = driver::FindControl(panel, 1002);
  ASSERT_NE(nullptr, paneA);
  ASSERT_NE(nullptr, paneB) << "the header pane is hidden";
  const RECT a = ScreenRect(paneA), b = ScreenRect(paneB), window = ScreenRect(GetParent(paneA));
  EXPECT_GT(b.bottom - b.top, 0);
  EXPECT_LE(b.bottom, a.top) << "the header pane runs into the main pane";
  EXPECT_GT(a.bottom - a.top, 100);
  EXPECT_LE(a.bottom, window.bottom);
  EXPECT_LE(a.right, window.right);
  // The header band between them.
  EXPECT_GE(a.top - b.bottom, 28) << "no room for the header band";

  // The row of buttons below the main pane, inside the window, side by side.
  const UINT row[] = {kPreviousTopic, kNextTopic, kPreviousMatch, kNextMatch, kContents, kLibrarySearch};
  RECT last = {};
  for (UINT id : row) {
    SCOPED_TRACE(id);
    HWND button = driver::FindControl(GetParent(paneA), int(id));
    ASSERT_NE(nullptr, button);
    const RECT r = ScreenRect(button);
    EXPECT_GE(r.top, a.bottom);
    EXPECT_LE(r.bottom, window.bottom);
    EXPECT_LE(r.right, window.right);
    if (last.right != 0) {
      EXPECT_LE(last.right, r.left) << "the buttons overlap";
      EXPECT_EQ(last.top, r.top);
    }
    last = r;
  }
  // No search yet: no match to go to.
  EXPECT_FALSE(IsWindowEnabled(driver::FindControl(GetParent(paneA), kNextMatch)));
  // The next topic's button goes there, the previous one back.
  PostMessageA(driver::FindControl(GetParent(paneA), kNextTopic), BM_CLICK, 0, 0);
  EXPECT_EQ(GetParam().next, WaitForCaption(tool, GetParam().next));
  PostMessageA(driver::FindControl(GetParent(paneA), kPreviousTopic), BM_CLICK, 0, 0);
  EXPECT_EQ(GetParam().location, WaitForCaption(tool, GetParam().location));
  Quit(frame);
}

INSTANTIATE_TEST_SUITE_P(Returns, LibraryDriverTest, ::testing::ValuesIn(kLibraryCases),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

TEST_F(ReferenceDriverTest, ASavedPlaceSurvivesSavingAndReopeningTheReturn) {
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel, "REFSAVED.DAT"));
  SendMessageA(panel, kToolShow, kType1120, 0);
  ASSERT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  SendMessageA(tool, WM_COMMAND, kToolSave, 0);
  PostMessageA(frame, WM_COMMAND, kFileSave, 0);
  WaitForInputIdle(pi_.hProcess, 60000);
  ASSERT_NO_FATAL_FAILURE(Quit(frame));

  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel, "REFSAVED.DAT", false));
  const std::string helpName = ProgramString(11262);
  SendMessageA(panel, kToolShow, kModeHelp, 0);
  ASSERT_EQ(helpName, WaitForCaption(tool, helpName));
  // The first saved place is the instructions at line 1a.
  SendMessageA(tool, WM_COMMAND, kFirstSaved, 0);
  EXPECT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  Quit(frame);
}

TEST_F(ReferenceDriverTest, TheLibrarysSearchFindsTopicsAndGoesToTheFirst) {
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel, "REFSEARCH.DAT"));
  SendMessageA(panel, kToolShow, kType1120, 0);
  ASSERT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  const std::string count = SearchAndGoTo(tool, "depreciation");
  EXPECT_NE(std::string::npos, count.find("topics found")) << count;
  // The first result's place becomes the caption.
  std::string caption;
  for (int i = 0; i < 100 && (caption = WindowText(tool)) == kLine1aLocation; ++i) Sleep(100);
  EXPECT_NE(kLine1aLocation, caption);
  EXPECT_NE(std::string::npos, caption.find("Instructions")) << caption;
  Quit(frame);
}

// The library's print command prints the page shown on the test printer;
// Ghostscript then reads it (reference_print.ps).
TEST_F(ReferenceDriverTest, TheLibrarysPrintCommandPrintsItsPage) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr) GTEST_SKIP() << "the test printer is not installed";
  DeleteFileA(out);
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel, "REFPRINT.DAT"));
  SendMessageA(panel, kToolShow, kType1120, 0);
  ASSERT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  PostMessageA(tool, WM_COMMAND, kLibraryPrint, 0);
  EXPECT_GT(driver::WaitForPrint(out), 0) << "nothing was printed";
  for (int i = 0; i < 300 && !IsWindowEnabled(frame); ++i) Sleep(100);
  EXPECT_TRUE(CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\reference_print.ps").c_str(), FALSE));
  Quit(frame);
}

// Over the library's buttons the pointer brings up each one's tip; the
// right button shows the library's menu, and an item chosen runs its
// command.
TEST_F(ReferenceDriverTest, TheLibrarysButtonsTellWhatTheyDoAndTheRightButtonShowsItsMenu) {
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel, "REFTIPS.DAT"));
  SendMessageA(panel, kToolShow, kType1120, 0);
  ASSERT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  HWND paneA = driver::FindControl(panel, 1003);
  ASSERT_NE(nullptr, paneA);
  HWND library = GetParent(paneA);
  struct Tip {
    UINT button;
    const char* text;
  } tips[] = {{kNextTopic, "On to the next topic"}, {kLibrarySearch, "Search this library for words"}};
  for (const Tip& t : tips) {
    SCOPED_TRACE(t.button);
    HWND button = driver::FindControl(library, int(t.button));
    ASSERT_NE(nullptr, button);
    HWND tip = HoverOver(button);
    ASSERT_NE(nullptr, tip) << "no tip over the button";
    EXPECT_EQ(t.text, WindowText(tip));
    // Away from the buttons the tip goes.
    SetCursorPos(0, 0);
    PostMessageA(paneA, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    PostMessageA(paneA, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(paneA, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    for (int i = 0; i < 50 && driver::FindWindowOf(pi_.dwProcessId, kTipClass); ++i) Sleep(100);
  }

  HWND menu = RightClick(paneA);
  ASSERT_NE(nullptr, menu) << "no menu on the right button";
  // The menu's items are the program's (their states are read in the
  // library window's own tests): "&Next Topic" by its letter.
  PostMessageA(menu, WM_KEYDOWN, 'N', 0);
  PostMessageA(menu, WM_CHAR, 'n', 0);
  for (int i = 0; i < 50 && IsWindowVisible(menu); ++i) Sleep(100);
  std::string caption;
  for (int i = 0; i < 100 && (caption = WindowText(tool)) == kLine1aLocation; ++i) Sleep(100);
  EXPECT_NE(kLine1aLocation, caption) << "the menu's Next Topic did not run";
  Quit(frame);
}

// Held for the camera (framework/tests/screenshot.sh): the tool window over
// the sample's form, showing the instructions at line 1a (or another
// return's library, TD_LIBRARY_SHOT).
class Screenshot : public ReferenceDriverTest {};

TEST_F(Screenshot, TheToolWindowShowingALibrary) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  HWND frame = nullptr, tool = nullptr, panel = nullptr;
  // TD_LIBRARY_SHOT names another return's case (kLibraryCases).
  const char* shot = getenv("TD_LIBRARY_SHOT");
  const LibraryCase* library = nullptr;
  for (const LibraryCase& c : kLibraryCases)
    if (shot != nullptr && std::string(shot) == c.name) library = &c;
  if (library != nullptr) {
    ASSERT_NO_FATAL_FAILURE(OpenToolAt(library->field, &frame, &tool, &panel, library->file, true, library->sample));
    SendMessageA(panel, kToolShow, library->type, 0);
    ASSERT_EQ(library->location, WaitForCaption(tool, library->location));
  } else {
    ASSERT_NO_FATAL_FAILURE(OpenToolAtLine1a(&frame, &tool, &panel));
    SendMessageA(panel, kToolShow, kType1120, 0);
    ASSERT_EQ(kLine1aLocation, WaitForCaption(tool, kLine1aLocation));
  }
  // TD_LIBRARY_SHOT=Tip: the next topic's tip shown; Menu: the right
  // button's menu open over the text.
  HWND paneA = driver::FindControl(panel, 1003);
  if (shot != nullptr && std::string(shot) == "Tip") {
    ASSERT_NE(nullptr, HoverOver(driver::FindControl(GetParent(paneA), kNextTopic)));
  } else if (shot != nullptr && std::string(shot) == "Menu") {
    ASSERT_NE(nullptr, RightClick(paneA));
  }
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
