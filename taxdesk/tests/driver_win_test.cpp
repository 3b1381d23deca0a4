// Starts the real taxdesk.exe from its program folder and looks at it from
// outside: the idle frame's menu, toolbar and status line, the INI keys
// after closing, the failure box of a start without an INI file, and the
// set-up run that makes no window.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";

class Program {
 public:
  Program() { module_ = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE); }
  ~Program() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  HMODULE Module() const { return module_; }
  std::string Text(UINT id) const {
    char text[512] = "";
    LoadStringA(module_, id, text, sizeof text);
    return text;
  }
  std::vector<UINT> ToolbarIds() const {
    std::vector<UINT> ids;
    HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(IDR_TOOLBAR_BUTTONS), MAKEINTRESOURCEA(10));
    if (r == nullptr) return ids;
    const auto* tokens = static_cast<const WORD*>(LockResource(LoadResource(module_, r)));
    for (DWORD i = 0; i < SizeofResource(module_, r) / 2 && tokens[i] != 0xFFFF; ++i) ids.push_back(tokens[i]);
    return ids;
  }

 private:
  HMODULE module_ = nullptr;
};

std::string IniPath(const Program& program) {
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + program.Text(IDS_INI_NAME);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Presses Cancel in a dialog until it is gone (a press that comes before the
// dialog runs is lost), at most ten seconds.
void CancelUntilGone(const PROCESS_INFORMATION& pi, HWND dialog);

void CancelUntilGone(const PROCESS_INFORMATION& pi, HWND dialog) {
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) {
    if (i % 10 == 0) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return;
  }
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    ASSERT_NE(nullptr, program_.Module()) << TD_PROGRAM_EXE;
    ini_ = IniPath(program_);
    DeleteFileA(ini_.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  void WriteIni(const std::string& text) {
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << text;
  }
  // Starts the program on a fresh copy of the sample (name in the driver's
  // folder) and waits for its workspace overview.
  void OpenCopyOnOverview(const char* name, std::string* path, HWND* frame);
  // Starts the program (exe: another copy of it) with the arguments.
  bool Start(const std::string& args, const std::string& exe = TD_PROGRAM_EXE) {
    std::string folder = exe;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_) != 0;
  }
  // Waits for the program's end and lets its handles go.
  void EndProcess() {
    EXPECT_EQ(0u, WaitForExit());
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
  DWORD WaitForExit() {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 120000));
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
  }
  std::string Ini(UINT section, UINT key) {
    char value[512] = "";
    GetPrivateProfileStringA(program_.Text(section).c_str(), program_.Text(key).c_str(), "(missing)", value,
                             sizeof value, ini_.c_str());
    return value;
  }

  Program program_;
  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(DriverTest, StartsToAnIdleFrameAndRecordsTheStartWhenClosed) {
  const std::string other = "[Other]\r\nkept=1\r\n";
  WriteIni(other + "[" + program_.Text(IDS_SECTION_STARTUP) + "]\r\n" + program_.Text(IDS_KEY_VERSION) + "=0.1\r\n");
  ASSERT_TRUE(Start(""));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame) << "no main frame";
  EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));

  // A menu bar (its items are the program's own, outside the reach of
  // another process; the frame test compares them with menu 30000).
  EXPECT_NE(nullptr, GetMenu(frame));

  // The toolbar holds RCDATA 30000's buttons in order.
  HWND toolbar = GetDlgItem(frame, IDW_MAIN_TOOLBAR);
  ASSERT_NE(nullptr, toolbar);
  EXPECT_TRUE(IsWindowVisible(toolbar));
  const std::vector<UINT> ids = program_.ToolbarIds();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.size(), size_t(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0)));
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == 0) continue;
    EXPECT_EQ(LRESULT(i), SendMessageA(toolbar, TB_COMMANDTOINDEX, ids[i], 0)) << ids[i];
  }

  // The status line with its button.
  HWND status = GetDlgItem(frame, IDW_STATUS_LINE);
  ASSERT_NE(nullptr, status);
  EXPECT_TRUE(IsWindowVisible(status));
  EXPECT_NE(nullptr, GetDlgItem(status, IDC_STATUS_BUTTON));
  // Without a last document the start falls back to New, which asks for
  // the kind of return among the main libraries; Cancel leaves the frame
  // idle, with no document and no message.
  HWND chooser = WaitForWindow(pi_, "#32770");
  ASSERT_NE(nullptr, chooser) << "no return-type question";
  CancelUntilGone(pi_, chooser);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770"));
  EXPECT_EQ(program_.Text(IDS_FRAME_TITLE), WindowText(frame));

  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, WaitForExit());
  EXPECT_EQ(program_.Text(IDS_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));
  EXPECT_EQ(program_.Text(IDS_OUTCOME_OK), Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
  EXPECT_EQ(0u, ReadFile(ini_).find(other));

  // The INI file as the program left it, and what it must hold, for the
  // reader outside Wine (check_ini.py, Python's configparser).
  const std::string out = TD_DRIVER_OUT;
  std::ofstream(out + "\\closed.ini", std::ios::binary | std::ios::trunc) << ReadFile(ini_);
  std::ofstream expect(out + "\\closed.expect", std::ios::binary | std::ios::trunc);
  expect << program_.Text(IDS_SECTION_STARTUP) << "\n" << program_.Text(IDS_KEY_VERSION) << "\n"
         << program_.Text(IDS_VERSION) << "\n" << program_.Text(IDS_KEY_OUTCOME) << "\n"
         << program_.Text(IDS_OUTCOME_OK) << "\n";
}

TEST_F(DriverTest, WithoutAnIniFileShowsWhyAndWritesNothing) {
  ASSERT_TRUE(Start(""));
  HWND box = WaitForWindow(pi_, "#32770");
  ASSERT_NE(nullptr, box) << "no failure box";
  char text[512] = "";
  GetDlgItemTextA(box, 1000, text, sizeof text);
  EXPECT_EQ(program_.Text(IDS_OUTCOME_DEFAULT), text);
  PostMessageA(GetDlgItem(box, 1002), BM_CLICK, 0, 0);
  WaitForExit();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ini_.c_str()));
}

TEST_F(DriverTest, TheSetupRunPreparesTheLibrariesWithoutAFrame) {
  WriteIni("[" + program_.Text(IDS_SECTION_STARTUP) + "]\r\n" + program_.Text(IDS_KEY_VERSION) + "=0.1\r\n");
  ASSERT_TRUE(Start(program_.Text(IDS_SETUP_COMMAND)));
  bool sawFrame = false;
  while (WaitForSingleObject(pi_.hProcess, 50) == WAIT_TIMEOUT)
    if (FindWindowOf(pi_.dwProcessId, kFrameClass) != nullptr) sawFrame = true;
  EXPECT_FALSE(sawFrame);
  EXPECT_EQ(program_.Text(IDS_VERSION), Ini(IDS_SECTION_STARTUP, IDS_KEY_VERSION));
  EXPECT_EQ(program_.Text(IDS_OUTCOME_OK), Ini(IDS_SECTION_STARTUP, IDS_KEY_OUTCOME));
}

}  // namespace

namespace {

#ifndef TD_SAMPLE_RETURN
#define TD_SAMPLE_RETURN ""
#endif

// Polls the frame's title until it names the file; the last title seen.
std::string WaitForTitleWith(HWND frame, const std::string& name) {
  std::string title;
  for (int i = 0; i < 300; ++i) {
    title = WindowText(frame);
    if (title.find(name) != std::string::npos) break;
    Sleep(100);
  }
  return title;
}

}  // namespace

// The sample 1120 return opened from the command line, also from a folder
// and under a name with blanks: the title is text 10512 with the file's
// name, no message comes up, the file becomes the last document and the
// next start reopens it.
TEST_F(DriverTest, OpensTheSampleReturnNamedOnTheCommandLine) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  const std::string folder = std::string(TD_DRIVER_OUT) + "\\a folder with blanks";
  CreateDirectoryA(folder.c_str(), nullptr);
  struct Case {
    std::string path;
    std::string name;
  };
  const Case cases[] = {
      {std::string(TD_DRIVER_OUT) + "\\F1120.DAT", "F1120.DAT"},
      {folder + "\\Client Return 2025.DAT", "Client Return 2025.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, c.path.c_str(), FALSE)) << GetLastError();
    WriteIni("");
    ASSERT_TRUE(Start("\"" + c.path + "\""));
    HWND frame = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame) << "no main frame";
    EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));
    std::string expected;
    {
      std::string format = program_.Text(IDS_TITLE_WITH_FILE);
      const std::string base = program_.Text(IDS_FRAME_TITLE);
      for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '1' || format[i + 1] == '2')) {
          expected += format[i + 1] == '1' ? c.name : base;
          ++i;
        } else {
          expected += format[i];
        }
      }
    }
    EXPECT_EQ(expected, WaitForTitleWith(frame, c.name));
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitForExit());
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
    EXPECT_EQ(c.path, Ini(IDS_SECTION_DOCUMENTS, IDS_KEY_LAST_DOCUMENT));

    // The next start without a file reopens the last document.
    ASSERT_TRUE(Start(""));
    frame = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(expected, WaitForTitleWith(frame, c.name));
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770"));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitForExit());
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
}

// The sample opens with its calculations worked out: saved at once, the file
// holds the calculated lines (check_calculated.py compares it with the
// sample). Opening and recalculating alone leave nothing to save: the close
// asks nothing.
TEST_F(DriverTest, TheSampleOpensWithItsCalculatedLines) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  const std::string path = std::string(TD_DRIVER_OUT) + "\\CALCULATED.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "closed");
    WriteIni("");
    ASSERT_TRUE(Start("\"" + path + "\""));
    HWND frame = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));
    EXPECT_NE(std::string::npos, WaitForTitleWith(frame, "CALCULATED.DAT").find("CALCULATED.DAT"));
    if (save) {
      SendMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, WaitForExit()) << "the close asked something";
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770"));
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
}

// A last document that is gone falls back to New, which asks for the kind
// of return (no error message first).
TEST_F(DriverTest, AMissingLastDocumentFallsBackToNew) {
  WriteIni("[" + program_.Text(IDS_SECTION_DOCUMENTS) + "]\r\n" + program_.Text(IDS_KEY_LAST_DOCUMENT) +
           "=" + std::string(TD_DRIVER_OUT) + "\\GONE.DAT\r\n");
  ASSERT_TRUE(Start(""));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));
  HWND chooser = WaitForWindow(pi_, "#32770");
  ASSERT_NE(nullptr, chooser);
  EXPECT_NE(nullptr, GetDlgItem(chooser, 1000)) << "the return-type list, not a message";
  CancelUntilGone(pi_, chooser);
  HWND left = FindWindowOf(pi_.dwProcessId, "#32770");
  EXPECT_EQ(nullptr, left) << WindowText(left) << (left == chooser ? " (the same)" : " (another)");
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, WaitForExit());
}

#ifndef TD_PROGRAM_SETS
#define TD_PROGRAM_SETS ""
#endif

namespace {

// The frame shows a document: its workspace or a form window.
bool WaitForDocument(HWND frame) {
  for (int i = 0; i < 300; ++i) {
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    if (client != nullptr && GetWindow(client, GW_CHILD) != nullptr) return true;
    Sleep(100);
  }
  return false;
}

struct ChooserSearch {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK FindChooser(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<ChooserSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char name[64] = "";
  GetClassNameA(w, name, sizeof name);
  HWND list = pid == s->pid && IsWindowVisible(w) && lstrcmpiA(name, "#32770") == 0 ? GetDlgItem(w, 1000) : nullptr;
  char listClass[64] = "";
  if (list != nullptr) GetClassNameA(list, listClass, sizeof listClass);
  if (lstrcmpiA(listClass, "ListBox") != 0) return TRUE;
  s->found = w;
  return FALSE;
}

// The return-type question of the process (not another dialog, such as the
// start-up picture): the dialog with the type list; null when none shows.
HWND FindChooserOf(DWORD pid) {
  ChooserSearch s = {pid, nullptr};
  EnumWindows(FindChooser, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND WaitForChooser(const PROCESS_INFORMATION& pi) {
  for (int i = 0; i < 600; ++i) {
    if (HWND w = FindChooserOf(pi.dwProcessId)) return w;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

bool ShowsDocument(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  return client != nullptr && GetWindow(client, GW_CHILD) != nullptr;
}

// Answers the file dialog with the path: its name box, then OK.
bool AnswerFileDialog(const PROCESS_INFORMATION& pi, const std::string& path) {
  HWND dialog = WaitForWindow(pi, "#32770");
  if (dialog == nullptr) return false;
  HWND name = nullptr;
  for (int id : {0x47C, 0x480}) {
    if ((name = GetDlgItem(dialog, id)) != nullptr) break;
  }
  if (name == nullptr) return false;
  // The dialog puts the default name in first; the path goes in after it.
  for (int i = 0; i < 30 && WindowText(name).empty(); ++i) Sleep(100);
  SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(100);
  return !IsWindow(dialog);
}

}  // namespace

// File New with a single main library makes its return at once: saved, the
// file holds a 1120 return. With two, the type question lists them in
// their order, and Cancel makes no document.
TEST_F(DriverTest, NewAsksForTheKindOnlyAmongSeveralMainLibraries) {
  const std::string one = std::string(TD_PROGRAM_SETS) + "1\\taxdesk.exe";
  const std::string two = std::string(TD_PROGRAM_SETS) + "2\\taxdesk.exe";
  if (GetFileAttributesA(one.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the smaller programs are not built";
  const std::string path = std::string(TD_DRIVER_OUT) + "\\NEW1120.tdr";
  DeleteFileA(path.c_str());
  WriteIni("");
  ASSERT_TRUE(Start("", one));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));
  ASSERT_TRUE(WaitForDocument(frame)) << "no new document";
  EXPECT_EQ(nullptr, FindChooserOf(pi_.dwProcessId)) << "a question came up";
  PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
  ASSERT_TRUE(AnswerFileDialog(pi_, path));
  EXPECT_NE(std::string::npos, WaitForTitleWith(frame, "NEW1120.tdr").find("NEW1120.tdr"));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EndProcess();
  const std::string bytes = ReadFile(path);
  EXPECT_NE(std::string::npos, bytes.find("F1120")) << "a 1120 return";
  EXPECT_EQ(std::string::npos, bytes.find("F1065"));

  WriteIni("");
  ASSERT_TRUE(Start("", two));
  frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  HWND chooser = WaitForChooser(pi_);
  ASSERT_NE(nullptr, chooser) << "no return-type question";
  HWND list = GetDlgItem(chooser, 1000);
  ASSERT_NE(nullptr, list);
  // The list is filled once the dialog has set itself up.
  for (int i = 0; i < 100 && SendMessageA(list, LB_GETCOUNT, 0, 0) <= 0; ++i) Sleep(100);
  std::vector<std::string> items;
  for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
    // Wide: the narrow form does not cross the process boundary whole.
    wchar_t text[256] = L"";
    SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    std::string narrow;
    for (const wchar_t* c = text; *c != 0; ++c) narrow += char(*c);
    items.push_back(narrow);
  }
  // Main libraries in the order of their texts.
  EXPECT_EQ((std::vector<std::string>{"1065", "1120"}), items);
  CancelUntilGone(pi_, chooser);
  EXPECT_EQ(program_.Text(IDS_FRAME_TITLE), WindowText(frame));
  EXPECT_FALSE(ShowsDocument(frame)) << "Cancel makes no document";
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EndProcess();
}

// Opened files enter the recent-file list in the INI file, most recent
// first; its entries reopen, and the reopened file moves to the top.
TEST_F(DriverTest, OpenedFilesEnterTheRecentFilesAndReopenFromThem) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  const std::string first = std::string(TD_DRIVER_OUT) + "\\Recent One.DAT";
  const std::string second = std::string(TD_DRIVER_OUT) + "\\Recent Two.DAT";
  WriteIni("");
  for (const std::string& path : {first, second}) {
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
    ASSERT_TRUE(Start("\"" + path + "\""));
    HWND frame = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame);
    const std::string name = path.substr(path.rfind('\\') + 1);
    EXPECT_NE(std::string::npos, WaitForTitleWith(frame, name).find(name));
    PostMessageA(frame, WM_CLOSE, 0, 0);
    EndProcess();
  }
  auto recent = [this](int n) {
    char value[512] = "";
    GetPrivateProfileStringA("Recent File List", ("File" + std::to_string(n)).c_str(), "(missing)", value,
                             sizeof value, ini_.c_str());
    return std::string(value);
  };
  EXPECT_EQ(second, recent(1));
  EXPECT_EQ(first, recent(2));

  // The second entry reopens the first file in place of the last document.
  ASSERT_TRUE(Start(""));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_NE(std::string::npos, WaitForTitleWith(frame, "Recent Two.DAT").find("Recent Two.DAT"));
  PostMessageA(frame, WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
  EXPECT_NE(std::string::npos, WaitForTitleWith(frame, "Recent One.DAT").find("Recent One.DAT"));
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EndProcess();
  EXPECT_EQ(first, recent(1));
  EXPECT_EQ(second, recent(2));
  EXPECT_EQ(first, Ini(IDS_SECTION_DOCUMENTS, IDS_KEY_LAST_DOCUMENT));
}

namespace {

enum : UINT { kFileSave = 0xE103, kFamilyFirst = 21030, kFamilyInterview = 21032, kBack = 21006, kFormView = 21001 };

}  // namespace

void DriverTest::OpenCopyOnOverview(const char* name, std::string* path, HWND* frame) {
  *path = std::string(TD_DRIVER_OUT) + "\\" + name;
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path->c_str(), FALSE)) << GetLastError();
  WriteIni("");
  ASSERT_TRUE(Start("\"" + *path + "\""));
  *frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, *frame);
  ASSERT_EQ("The return at a glance", WaitForScreen(*frame, "The return at a glance"));
}

// The sample 1120 was left in its workspace on the overview: it opens there;
// family commands move between screens and Back walks the history; a saved
// return reopens on the screen it was left on; the interview shows its
// first page; Form view goes back to the form view.
TEST_F(DriverTest, TheSampleOpensInItsWorkspace) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  std::string path;
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCopyOnOverview("Workspace.DAT", &path, &frame));
  struct Step {
    UINT command;
    const char* title;
  } steps[] = {
      {kFamilyFirst, "Corporation information"},
      {kFamilyFirst + 1, "Income"},
      {kFamilyFirst + 3, "Deductions"},
      {kFamilyFirst + 4, "Tax and payments"},
      {kFamilyFirst + 5, "Schedules"},
      {kBack, "Tax and payments"},
      {kBack, "Deductions"},
      {kBack, "Income"},
      {kBack, "Corporation information"},
      {kBack, "The return at a glance"},
  };
  for (const Step& s : steps) {
    PostMessageA(frame, WM_COMMAND, s.command, 0);
    EXPECT_EQ(s.title, WaitForScreen(frame, s.title)) << s.command;
  }
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  PostMessageA(frame, WM_COMMAND, kFileSave, 0);
  // The interview shows its first page in the workspace: the page's
  // entries from control 5001 and Continue enabled, no message; Form view
  // leaves it.
  PostMessageA(frame, WM_COMMAND, kFamilyInterview, 0);
  HWND entry = nullptr;
  for (int i = 0; i < 200 && entry == nullptr; ++i) {
    entry = FindControl(frame, 5001);
    if (entry == nullptr) Sleep(100);
  }
  ASSERT_NE(nullptr, entry) << "no interview page";
  HWND next = FindControl(frame, 21050);
  ASSERT_NE(nullptr, next);
  EXPECT_TRUE(IsWindowEnabled(next));
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  PostMessageA(frame, WM_COMMAND, kFormView, 0);
  EXPECT_TRUE(WaitForFormView(frame));
  TerminateProcess(pi_.hProcess, 0);
  WaitForSingleObject(pi_.hProcess, 10000);
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
  pi_ = {};

  // Saved on the overview, the return reopens there; Form view leaves it.
  ASSERT_TRUE(Start("\"" + path + "\""));
  frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  PostMessageA(frame, WM_COMMAND, kFormView, 0);
  EXPECT_TRUE(WaitForFormView(frame));
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770"));
}


namespace {

// Waits until the frame shows a field editor of the form view; null after a minute.
HWND WaitForEditor(const PROCESS_INFORMATION& pi, HWND frame) {
  for (int i = 0; i < 600; ++i) {
    if (HWND editor = VisibleEditor(frame)) return editor;
    if (WaitForSingleObject(pi.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Form View, then the form window's view once its field editor shows; null,
// with the failure said, when either does not come.
HWND OpenFormView(const PROCESS_INFORMATION& pi, HWND frame) {
  PostMessageA(frame, WM_COMMAND, kFormView, 0);
  if (!WaitForFormView(frame)) {
    ADD_FAILURE() << "the form view did not come";
    return nullptr;
  }
  HWND editor = WaitForEditor(pi, frame);
  if (editor == nullptr) {
    ADD_FAILURE() << "no field editor is shown";
    return nullptr;
  }
  return GetParent(editor);
}

// Waits until the program's keyboard focus is on `w`, as it is when a
// preparer starts typing there; false after ten seconds.
bool WaitForFocus(const PROCESS_INFORMATION& pi, HWND w) {
  for (int i = 0; i < 100; ++i) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(pi.dwThreadId, &info) && info.hwndFocus == w) return true;
    Sleep(100);
  }
  return false;
}

// Opens the field in the view (message 3031) and answers its editor's text.
std::string FieldText(HWND view, WPARAM field) {
  SendMessageA(view, 3031, field, 0);
  HWND editor = VisibleEditor(view);
  return editor != nullptr ? ControlText(editor) : std::string("(no editor)");
}

// Form 1120 page 1's field numbers, by their order in its form source.
constexpr WPARAM kFieldL1A = 10, kFieldL1C = 12;

}  // namespace

// The sample 1120 opens in the form view: 1234.50 typed on line 1a and Tab
// store 1,235; at idle line 1c is recalculated; saved and reopened, 1a keeps it.
TEST_F(DriverTest, TypesAnAmountThatIsRecalculatedSavedAndReopened) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  const std::string path = std::string(TD_DRIVER_OUT) + "\\AMOUNT.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  WriteIni("");
  ASSERT_TRUE(Start("\"" + path + "\""));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(0u, WaitForInputIdle(pi_.hProcess, 60000));
  // The sample was left in its workspace: the form view is a command away.
  ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  HWND view = OpenFormView(pi_, frame);
  ASSERT_NE(nullptr, view);
  HWND editor = nullptr;

  SendMessageA(view, 3031, kFieldL1A, 0);
  editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  EXPECT_TRUE(WaitForFocus(pi_, editor)) << "the field editor never took the focus";
  // What opening the field posted is done before the typing starts.
  WaitForInputIdle(pi_.hProcess, 10000);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (char c : std::string("1234.50")) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  EXPECT_EQ("1234.50", ControlText(editor));
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  EXPECT_EQ("1,235", FieldText(view, kFieldL1A));

  // Line 1c = 1a less 1b (35,000 in the sample) once the idle work ran.
  std::string total;
  for (int i = 0; i < 100 && total != "(33,765)"; ++i) {
    WaitForInputIdle(pi_.hProcess, 1000);
    total = FieldText(view, kFieldL1C);
    if (total != "(33,765)") Sleep(100);
  }
  EXPECT_EQ("(33,765)", total);

  PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
  WaitForInputIdle(pi_.hProcess, 60000);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  PostMessageA(frame, WM_CLOSE, 0, 0);
  EndProcess();

  ASSERT_TRUE(Start("\"" + path + "\""));
  frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  view = OpenFormView(pi_, frame);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ("1,235", FieldText(view, kFieldL1A));
  EXPECT_EQ("(33,765)", FieldText(view, kFieldL1C));
  // Leaving the workspace changed where the return opens next: closing asks
  // to save, and No keeps the file as it was saved.
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
    if (HWND question = FindWindowOf(pi_.dwProcessId, "#32770")) {
      // Yes, No, Cancel are the message box's buttons 1002, 1003, 1004.
      HWND no = GetDlgItem(question, 1003);
      ASSERT_NE(nullptr, no);
      PostMessageA(question, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(no));
      break;
    }
  }
  EXPECT_EQ(0u, WaitForExit());
}

namespace {

int ChildCount(HWND frame) {
  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  int n = 0;
  for (HWND w = client ? GetWindow(client, GW_CHILD) : nullptr; w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if (IsWindowVisible(w)) ++n;
  return n;
}

// Polls until a form window other than those given is the active one.
HWND WaitForOtherActive(const PROCESS_INFORMATION& pi, HWND frame, std::vector<HWND> known) {
  for (int i = 0; i < 100; ++i) {
    WaitForInputIdle(pi.hProcess, 1000);
    HWND child = ActiveChild(frame);
    if (child != nullptr && std::find(known.begin(), known.end(), child) == known.end()) return child;
    Sleep(100);
  }
  return nullptr;
}

// Polls until the window is the active one.
bool WaitForActive(const PROCESS_INFORMATION& pi, HWND frame, HWND window) {
  for (int i = 0; i < 100; ++i) {
    WaitForInputIdle(pi.hProcess, 1000);
    if (ActiveChild(frame) == window) return true;
    Sleep(100);
  }
  return false;
}

// Form 1120 page 1's lines whose values other forms carry in.
constexpr WPARAM kFieldL2 = 13, kFieldL20 = 31;
enum : UINT {
  kDeleteForm = 24100, kNextCopy = 24101, kPreviousCopy = 24102, kNewCopy = 24103, kGoToLinked = 24104,
  kGoToField = 24109,
};

}  // namespace

// The form commands a preparer uses most: a field picked from the list; a
// one-copy form takes no copy;
// from line 20 to the Form 4562 it is carried from, a second copy added,
// the copies stepped through, the second deleted after its question; saved
// and reopened, one copy is left.
TEST_F(DriverTest, GoesToALinkedFormAddsACopyAndDeletesIt) {
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  std::string path;
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCopyOnOverview("COPIES.DAT", &path, &frame));
  HWND view = OpenFormView(pi_, frame);
  ASSERT_NE(nullptr, view);

  // Go to the name field, picked by its line in the field list.
  SendMessageA(view, 3031, kFieldL2, 0);
  const std::string name = FieldText(view, 1);
  SendMessageA(view, 3031, kFieldL2, 0);
  PostMessageA(frame, WM_COMMAND, kGoToField, 0);
  bool picked = false;
  std::string seen;
  for (int i = 0; i < 100 && !picked; ++i) {
    Sleep(100);
    HWND dialog = FindWindowOf(pi_.dwProcessId, "#32770");
    HWND list = dialog ? GetDlgItem(dialog, 1003) : nullptr;
    if (list == nullptr) continue;
    const LRESULT lines = SendMessageA(list, LB_GETCOUNT, 0, 0);
    seen = std::to_string(lines) + " lines";
    for (LRESULT line = 0; line < lines; ++line) {
      // The list holds wide texts.
      wchar_t wide[512] = L"";
      if (SendMessageW(list, LB_GETTEXTLEN, line, 0) >= LRESULT(sizeof wide / sizeof wide[0])) continue;
      SendMessageW(list, LB_GETTEXT, line, reinterpret_cast<LPARAM>(wide));
      char text[512] = "";
      WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
      if (line == 0) seen += std::string(", first [") + text + "]";
      if (std::string(text).find("Name\t") == std::string::npos) continue;
      SendMessageA(list, LB_SETCURSEL, line, 0);
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
      picked = true;
      break;
    }
  }
  ASSERT_TRUE(picked) << "no field list with the name line: " << seen;
  std::string atName;
  for (int i = 0; i < 50 && atName != name; ++i) {
    WaitForInputIdle(pi_.hProcess, 1000);
    HWND shown = VisibleEditor(view);
    atName = shown ? ControlText(shown) : "";
    if (atName != name) Sleep(100);
  }
  EXPECT_EQ(name, atName) << "the view went to the name field";

  // Line 2 goes to Form 1125-A, line 20 to the Form 4562 it is carried from.
  HWND main = ActiveChild(frame);
  ASSERT_NE(nullptr, main);
  const int mainWindows = ChildCount(frame);
  PostMessageA(frame, WM_COMMAND, kNewCopy, 0);
  PostMessageA(frame, WM_COMMAND, kNextCopy, 0);
  WaitForInputIdle(pi_.hProcess, 10000);
  EXPECT_EQ(main, ActiveChild(frame)) << "the main form has one copy only";
  EXPECT_EQ(mainWindows, ChildCount(frame));
  SendMessageA(view, 3031, kFieldL2, 0);
  PostMessageA(frame, WM_COMMAND, kGoToLinked, 0);
  HWND costs = WaitForOtherActive(pi_, frame, {main});
  ASSERT_NE(nullptr, costs) << "line 2 led nowhere";
  EXPECT_EQ(mainWindows + 1, ChildCount(frame));
  PostMessageA(frame, WM_COMMAND, kNewCopy, 0);
  WaitForInputIdle(pi_.hProcess, 10000);
  Sleep(300);
  EXPECT_EQ(mainWindows + 1, ChildCount(frame)) << "Form 1125-A has one copy only";

  HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
  SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(main), 0);
  ASSERT_TRUE(WaitForActive(pi_, frame, main));
  SendMessageA(view, 3031, kFieldL20, 0);
  PostMessageA(frame, WM_COMMAND, kGoToLinked, 0);
  HWND first = WaitForOtherActive(pi_, frame, {main, costs});
  ASSERT_NE(nullptr, first) << "line 20 led nowhere";
  const int windows = ChildCount(frame);

  PostMessageA(frame, WM_COMMAND, kNewCopy, 0);
  HWND second = WaitForOtherActive(pi_, frame, {main, costs, first});
  ASSERT_NE(nullptr, second) << "no new copy";
  EXPECT_EQ(windows + 1, ChildCount(frame));
  PostMessageA(frame, WM_COMMAND, kNextCopy, 0);
  EXPECT_TRUE(WaitForActive(pi_, frame, first)) << "after the last copy comes the first";
  PostMessageA(frame, WM_COMMAND, kPreviousCopy, 0);
  ASSERT_TRUE(WaitForActive(pi_, frame, second)) << "before the first comes the last";

  // Delete the second copy: Yes to the question that names it.
  PostMessageA(frame, WM_COMMAND, kDeleteForm, 0);
  bool answered = false;
  for (int i = 0; i < 100 && !answered; ++i) {
    if (HWND question = FindWindowOf(pi_.dwProcessId, "#32770")) {
      HWND yes = GetDlgItem(question, IDYES);
      ASSERT_NE(nullptr, yes);
      PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(yes));
      answered = true;
    }
    Sleep(100);
  }
  ASSERT_TRUE(answered) << "no question came up";
  for (int i = 0; i < 100 && IsWindow(second); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(second)) << "the deleted copy's window closed";
  EXPECT_EQ(windows, ChildCount(frame));

  PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
  WaitForInputIdle(pi_.hProcess, 60000);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
    if (HWND question = FindWindowOf(pi_.dwProcessId, "#32770")) {
      PostMessageA(question, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, 1003)));
      break;
    }
  }
  EndProcess();

  // Reopened: line 20's form is there, in one copy.
  ASSERT_TRUE(Start("\"" + path + "\""));
  frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  view = OpenFormView(pi_, frame);
  ASSERT_NE(nullptr, view);
  HWND mainAgain = ActiveChild(frame);
  SendMessageA(view, 3031, kFieldL20, 0);
  PostMessageA(frame, WM_COMMAND, kGoToLinked, 0);
  HWND kept = WaitForOtherActive(pi_, frame, {mainAgain});
  ASSERT_NE(nullptr, kept);
  const int reopened = ChildCount(frame);
  PostMessageA(frame, WM_COMMAND, kNextCopy, 0);
  WaitForInputIdle(pi_.hProcess, 10000);
  Sleep(300);
  EXPECT_EQ(kept, ActiveChild(frame)) << "the deleted copy stayed deleted: no other copy to go to";
  EXPECT_EQ(reopened, ChildCount(frame));
  PostMessageA(frame, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
    if (HWND question = FindWindowOf(pi_.dwProcessId, "#32770")) {
      PostMessageA(question, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(question, 1003)));
      break;
    }
  }
  EXPECT_EQ(0u, WaitForExit());
}

// Held for the camera (framework/tests/screenshot.sh): the sample 1120's
// interview at its first page.
class Screenshot : public DriverTest {};

TEST_F(Screenshot, TheInterviewPage) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
  std::string path;
  HWND frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenCopyOnOverview("Interview.DAT", &path, &frame));
  PostMessageA(frame, WM_COMMAND, kFamilyInterview, 0);
  HWND entry = nullptr;
  for (int i = 0; i < 200 && entry == nullptr; ++i) {
    entry = FindControl(frame, 5001);
    if (entry == nullptr) Sleep(100);
  }
  ASSERT_NE(nullptr, entry) << "no interview page";
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}
