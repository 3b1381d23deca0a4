// Imports bookkeeping data into the sample 1120 in the running taxdesk.exe:
// the accounting program's stand-in is installed in the prefix with the
// sample company, Tools > Import runs from the menu and its dialogs are
// answered from outside by their captions. The imported lines show in the
// form view and stay in the saved return; the field's rows command lists
// the rows behind line 1a. The mapping button opens the tax-line sheet,
// where the one unmapped account is given the rents line: the next import
// adds its amount there. Remove link takes the imported values out.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "link/LinkIds.h"
#include "link/tests/Installations.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kFormView = 21001, kOpenField = 3031 };
// The workspace's income family, its accounting-program button and Continue.
enum : UINT { kIncomeFamily = 21031, kAccountingButton = 21405, kContinue = 21050 };
// Form 1120 page 1's field numbers, by their order in its form source.
enum : WPARAM { kFieldL1A = 10, kFieldL5 = 16, kFieldL13 = 24, kFieldL16 = 27 };
// The message box's text and first button.
enum : int { kBoxText = 1000, kBoxFirstButton = 1002 };

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Search {
  DWORD pid;
  const char* className;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOfProcess(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->pid && lstrcmpiA(ClassOf(w).c_str(), s->className) == 0 && IsWindowVisible(w)) s->found.push_back(w);
  return TRUE;
}

std::vector<HWND> WindowsOf(DWORD pid, const char* className) {
  Search s = {pid, className, {}};
  EnumWindows(CollectOfProcess, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct EditorSearch {
  HWND found;
};

BOOL CALLBACK FindVisibleEdit(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<EditorSearch*>(lParam);
  if (IsWindowVisible(w) && lstrcmpiA(ClassOf(w).c_str(), "Edit") == 0) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleEditor(HWND under) {
  EditorSearch s = {nullptr};
  EnumChildWindows(under, FindVisibleEdit, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Opens the field in the view and answers its editor's text.
std::string FieldText(HWND view, WPARAM field) {
  SendMessageA(view, kOpenField, field, 0);
  HWND editor = VisibleEditor(view);
  return editor != nullptr ? ControlText(editor) : std::string("(no editor)");
}

// Types the text over the field's value as a preparer does (all selected,
// Backspace, the text, Tab); the field's text afterwards.
std::string TypeField(HWND view, WPARAM field, const std::string& text) {
  SendMessageA(view, kOpenField, field, 0);
  HWND editor = VisibleEditor(view);
  if (editor == nullptr) return "(no editor)";
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SendMessageA(editor, WM_CHAR, VK_BACK, 1);
  for (char c : text) SendMessageA(editor, WM_CHAR, static_cast<unsigned char>(c), 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);
  return FieldText(view, field);
}

// What a run of the import met: the captions of the dialogs it answered and
// the texts of its message boxes, in their order.
struct RunLog {
  std::vector<std::string> dialogs;
  std::vector<std::string> boxes;
  std::string All() const {
    std::string all;
    for (const auto& d : dialogs) all += "[" + d + "] ";
    for (const auto& b : boxes) all += "\"" + b + "\" ";
    return all;
  }
  int Count(const std::string& caption) const {
    int n = 0;
    for (const auto& d : dialogs) n += d == caption ? 1 : 0;
    return n;
  }
};

using Action = std::function<void(HWND)>;
struct Answer {
  std::string caption;
  Action act;
};

class LinkDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    HMODULE module = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    char name[64] = "";
    LoadStringA(module, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(module);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    ini_ = std::string(windows) + "\\" + name;
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
    ASSERT_NO_FATAL_FAILURE(InstallAccounting());
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    Installations::Uninstall();
    if (!ini_.empty()) {
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
      DeleteFileA(ini_.c_str());
    }
  }

  // The accounting program, version 4, with the 2025 sample company as its
  // open company file; the personal-finance program is not installed.
  void InstallAccounting() {
    Installations::Uninstall();
    programs_.folder = std::string(TD_DRIVER_OUT) + "\\linkbooks\\";
    CreateDirectoryA(programs_.folder.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(programs_.InstallAccounting("4.0"));
    company_ = programs_.company;
  }

  bool Start(const std::string& path) {
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_) != 0;
  }
  void Forget() {
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }

  // Starts the program on the return and opens its form view; the view
  // that shows the main form, or null.
  HWND OpenFormView(const std::string& path, HWND* frame) {
    if (!Start(path)) return nullptr;
    *frame = WaitForWindow(pi_, kFrameClass);
    if (*frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    // The sample opens in its workspace; the form view is a command away
    // (the command waits until the workspace has come up).
    for (int i = 0; i < 300; ++i) {
      HWND client = FindWindowExA(*frame, nullptr, "MDIClient", nullptr);
      if (client != nullptr && GetWindow(client, GW_CHILD) != nullptr) break;
      Sleep(100);
    }
    HWND editor = nullptr;
    for (int i = 0; i < 600 && editor == nullptr; ++i) {
      if (i % 50 == 0) PostMessageA(*frame, WM_COMMAND, kFormView, 0);
      editor = VisibleEditor(*frame);
      if (editor == nullptr && WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return editor != nullptr ? GetParent(editor) : nullptr;
  }

  // Answers the dialogs the command brings up, each once, by its caption;
  // a message box is recorded and its first button pressed; windows with
  // no answer (the progress windows) are left alone. Done once a dialog
  // has come, the frame takes input again and no dialog has been up for
  // five seconds (two minutes at most).
  RunLog Run(HWND frame, UINT command, const std::vector<Answer>& answers) {
    return RunAfter([&] { PostMessageA(frame, WM_COMMAND, command, 0); }, frame, answers);
  }
  // The same for what the trigger starts.
  RunLog RunAfter(const std::function<void()>& trigger, HWND frame, const std::vector<Answer>& answers) {
    RunLog log;
    std::set<HWND> answered;
    trigger();
    int quiet = 0;
    bool seen = false;
    for (int i = 0; i < 1200 && quiet < 50; ++i) {
      bool up = false;
      for (HWND w : WindowsOf(pi_.dwProcessId, "#32770")) {
        up = seen = true;
        if (answered.count(w) != 0) continue;
        const std::string caption = WindowText(w);
        HWND text = GetDlgItem(w, kBoxText);
        bool known = false;
        for (const Answer& a : answers) {
          if (a.caption != caption) continue;
          known = true;
          answered.insert(w);
          log.dialogs.push_back(caption);
          // What opening the dialog posted is done before it is answered.
          WaitForInputIdle(pi_.hProcess, 5000);
          Sleep(200);
          a.act(w);
          break;
        }
        if (!known && text != nullptr && GetDlgItem(w, kBoxFirstButton) != nullptr) {
          answered.insert(w);
          Sleep(200);
          log.boxes.push_back(ControlText(text));
          Press(w, kBoxFirstButton);
        }
      }
      quiet = seen && !up && IsWindowEnabled(frame) ? quiet + 1 : 0;
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    return log;
  }

  static Action Ok() {
    return [](HWND w) { Press(w, IDOK); };
  }
  // The answers of an import: every dialog of the run with OK; the link
  // main dialog by the action given.
  static std::vector<Answer> ImportAnswers(Action main = Ok()) {
    return {{"Before You Import", Ok()},
            {"Import Period", Ok()},
            {"Import Bookkeeping Data", main},
            {"Import Review", Ok()}};
  }

  void Save(HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    WaitForInputIdle(pi_.hProcess, 60000);
    Sleep(300);
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up on saving";
  }
  void Close(HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    for (int i = 0; i < 300 && WaitForSingleObject(pi_.hProcess, 100) == WAIT_TIMEOUT; ++i) {
      // A question on the way out is answered No (button 1003): nothing more is saved.
      if (HWND question = FindWindowOf(pi_.dwProcessId, "#32770")) Press(question, 1003);
    }
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 0));
    Forget();
  }

  std::string ini_, company_;
  Installations programs_;
  PROCESS_INFORMATION pi_ = {};
};

// The rows list of the dialog of a field's imported rows.
int RowsShown(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageA(dialog, IDC_LINK_ROWS_LIST, LB_GETCOUNT, 0, 0));
}

TEST_F(LinkDriverTest, ImportsFromTheMenuAndMapsAnAccountOnTheSheet) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\LINKED.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = nullptr;
  HWND view = OpenFormView(path, &frame);
  ASSERT_NE(nullptr, view) << "no form view";

  // The import keeps what the preparer typed (and lists it in its review):
  // the sample's lines that the company's accounts go to are emptied first.
  const WPARAM targets[] = {kFieldL1A, kFieldL5, kFieldL13, kFieldL16};
  for (WPARAM field : targets) ASSERT_EQ("", TypeField(view, field, "")) << "field " << field;

  // Tools > Import: the period, the link main dialog listing the tax lines
  // with amounts, then the review of what could not be placed.
  int treeRows = -1;
  std::string fileShown;
  RunLog first = Run(frame, ID_LINK_IMPORT, ImportAnswers([&](HWND w) {
    treeRows = static_cast<int>(SendDlgItemMessageA(w, IDC_LINK_TREE, LB_GETCOUNT, 0, 0));
    fileShown = ControlText(GetDlgItem(w, IDC_LINK_MAIN_FILE));
    Press(w, IDOK);
  }));
  EXPECT_EQ(1, first.Count("Import Period")) << first.All();
  EXPECT_EQ(1, first.Count("Import Bookkeeping Data")) << first.All();
  EXPECT_EQ(1, first.Count("Import Review")) << first.All() << ": the unmapped account is listed";
  EXPECT_TRUE(first.boxes.empty()) << first.All();
  EXPECT_GT(treeRows, 0);
  EXPECT_EQ("HARBOR.ZCF", fileShown);

  struct Line {
    WPARAM field;
    const char* text;
  };
  // 48,000.00 and 72,000.25 of sales (the 2026 sale is out of the period),
  // the interest, the wages and the rent.
  const Line imported[] = {{kFieldL1A, "120,000"}, {kFieldL5, "120"}, {kFieldL13, "41,000"}, {kFieldL16, "12,000"}};
  for (const Line& l : imported) EXPECT_EQ(l.text, FieldText(view, l.field)) << "field " << l.field;

  // The field's rows command on line 1a: the one row of its sales account.
  SendMessageA(view, kOpenField, kFieldL1A, 0);
  WaitForInputIdle(pi_.hProcess, 10000);
  int rows = -1;
  RunLog shown = Run(frame, ID_FIELD_IMPORTED_ROWS, {{"Imported Amounts", [&](HWND w) {
                                                        rows = RowsShown(w);
                                                        Press(w, IDOK);
                                                      }}});
  EXPECT_EQ(1, shown.Count("Imported Amounts")) << shown.All();
  EXPECT_EQ(1, rows);

  Save(frame);
  Close(frame);

  // Reopened, the saved return holds the imported lines.
  view = OpenFormView(path, &frame);
  ASSERT_NE(nullptr, view);
  for (const Line& l : imported) EXPECT_EQ(l.text, FieldText(view, l.field)) << "saved field " << l.field;

  // The preparer types over an imported line: the next import keeps it.
  ASSERT_EQ("500", TypeField(view, kFieldL13, "500"));

  // Import again, through the mapping sheet: on its unmapped accounts page
  // the last group's last account (Miscellaneous, 99.99) gets line 1160,
  // the rents line; the page's Done ends the sheet and the import goes on.
  std::string sheetProblem = "the sheet was not reached";
  auto onSheet = [&](HWND sheet) {
    sheetProblem.clear();
    SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
    WaitForInputIdle(pi_.hProcess, 10000);
    Sleep(300);
    HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND tree = page != nullptr ? GetDlgItem(page, IDC_LINK_PAGE_TREE_UNMAPPED) : nullptr;
    if (tree == nullptr) {
      sheetProblem = "no unmapped accounts page";
      return;
    }
    auto select = [&](int row) {
      SendMessageA(tree, LB_SETSEL, FALSE, -1);
      SendMessageA(tree, LB_SETSEL, TRUE, row);
      SendMessageA(tree, LB_SETCARETINDEX, row, FALSE);
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LINK_PAGE_TREE_UNMAPPED, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(tree));
    };
    const int groups = static_cast<int>(SendMessageA(tree, LB_GETCOUNT, 0, 0));
    if (groups <= 0) {
      sheetProblem = "the unmapped accounts page is empty";
      return;
    }
    select(groups - 1);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LINK_PAGE_OPEN, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_LINK_PAGE_OPEN)));
    const int all = static_cast<int>(SendMessageA(tree, LB_GETCOUNT, 0, 0));
    if (all <= groups) {
      sheetProblem = "the last group did not open";
      return;
    }
    select(all - 1);
    if (!IsWindowEnabled(GetDlgItem(page, IDC_LINK_PAGE_MAP))) {
      sheetProblem = "the account cannot be assigned";
      return;
    }
    // The assignment's notice (if any) and the chooser, answered while the
    // page's command runs.
    Press(page, IDC_LINK_PAGE_MAP);
    HWND chooser = nullptr;
    for (int i = 0; i < 300 && chooser == nullptr; ++i) {
      for (HWND w : WindowsOf(pi_.dwProcessId, "#32770")) {
        if (WindowText(w) == "Choose a Tax Line") chooser = w;
        else if (w != sheet && GetDlgItem(w, kBoxText) != nullptr && GetDlgItem(w, kBoxFirstButton) != nullptr)
          Press(w, kBoxFirstButton);
      }
      Sleep(100);
    }
    if (chooser == nullptr) {
      sheetProblem = "no tax-line chooser";
      return;
    }
    WaitForInputIdle(pi_.hProcess, 5000);
    HWND lines = GetDlgItem(chooser, IDC_LINK_CHOOSER_LIST);
    const int count = static_cast<int>(SendMessageA(lines, LB_GETCOUNT, 0, 0));
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
      SendMessageA(lines, LB_SETCURSEL, i, 0);
      SendMessageA(chooser, WM_COMMAND, MAKEWPARAM(IDC_LINK_CHOOSER_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(lines));
      if (ControlText(GetDlgItem(chooser, IDC_LINK_CHOOSER_TEXT)) == "Form 1120: Rents") at = i;
    }
    if (at < 0) {
      sheetProblem = "the rents line is not in the chooser";
      Press(chooser, IDCANCEL);
      return;
    }
    Press(chooser, IDC_LINK_CHOOSER_SELECT);
    for (int i = 0; i < 100 && IsWindow(chooser); ++i) Sleep(100);
    // The page reloads from the company file; Done ends the sheet as OK.
    for (int i = 0; i < 100; ++i) {
      bool busy = false;
      for (HWND w : WindowsOf(pi_.dwProcessId, "#32770")) busy = busy || (w != sheet && GetParent(w) != sheet);
      if (!busy) break;
      Sleep(100);
    }
    WaitForInputIdle(pi_.hProcess, 10000);
    Press(page, IDC_LINK_PAGE_DONE_UNMAPPED);
  };
  bool mappingPressed = false;
  std::vector<Answer> answers = ImportAnswers([&](HWND w) {
    // The first time the mapping button, then OK.
    Press(w, mappingPressed ? IDOK : IDC_LINK_MAPPING);
    mappingPressed = true;
  });
  answers.push_back({"Tax Line Mapping", onSheet});
  RunLog mapped = Run(frame, ID_LINK_IMPORT, answers);
  EXPECT_TRUE(sheetProblem.empty()) << sheetProblem << "; " << mapped.All();
  EXPECT_EQ(1, mapped.Count("Tax Line Mapping")) << mapped.All();
  EXPECT_NE(std::string::npos, ReadFileText(company_).find("ACCOUNT\t330\tEXP\t1160\tMiscellaneous"))
      << "the account's line was written back to the company file";
  EXPECT_EQ("12,100", FieldText(view, kFieldL16)) << "12,000.00 of rent and 99.99 newly mapped; " << mapped.All();
  EXPECT_EQ("120,000", FieldText(view, kFieldL1A)) << "a re-import replaces, never adds";
  EXPECT_EQ("500", FieldText(view, kFieldL13)) << "the preparer's value is kept";

  // Tools > Remove link, Yes: the imported values go, the typed one stays.
  RunLog removed = Run(frame, ID_LINK_REMOVE, {{"Remove Link", [](HWND w) { Press(w, IDYES); }}});
  EXPECT_EQ(1, removed.Count("Remove Link")) << removed.All();
  EXPECT_EQ("", FieldText(view, kFieldL1A)) << removed.All();
  EXPECT_EQ("", FieldText(view, kFieldL16));
  EXPECT_EQ("500", FieldText(view, kFieldL13));
  Close(frame);
}

// The import from the workspace's link screens: the income family's
// accounting button, then Continue on its import screen runs the same
// import as the menu. The sample's own typed lines are kept and listed in
// the review; the screen that follows says the import finished.
TEST_F(LinkDriverTest, ImportsFromTheWorkspacesImportScreen) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\SCREENLINK.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  ASSERT_TRUE(Start(path));
  HWND frame = WaitForWindow(pi_, kFrameClass);
  ASSERT_NE(nullptr, frame);
  ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
  PostMessageA(frame, WM_COMMAND, kIncomeFamily, 0);
  ASSERT_EQ("Income", WaitForScreen(frame, "Income"));
  HWND accounting = FindControl(frame, kAccountingButton);
  ASSERT_NE(nullptr, accounting);
  PostMessageA(accounting, BM_CLICK, 0, 0);
  ASSERT_EQ("Import from your accounting program", WaitForScreen(frame, "Import from your accounting program"));
  HWND next = FindControl(frame, kContinue);
  ASSERT_NE(nullptr, next);
  int reviewRows = -1;
  std::vector<Answer> answers = ImportAnswers();
  answers.back().act = [&](HWND w) {
    reviewRows = static_cast<int>(SendDlgItemMessageA(w, IDC_LINK_REVIEW_LIST, LB_GETCOUNT, 0, 0));
    Press(w, IDOK);
  };
  RunLog run = RunAfter([&] { PostMessageA(next, BM_CLICK, 0, 0); }, frame, answers);
  EXPECT_EQ(1, run.Count("Import Bookkeeping Data")) << run.All();
  EXPECT_EQ(1, run.Count("Import Review")) << run.All();
  EXPECT_GT(reviewRows, 0) << "the sample's typed lines are kept and listed";
  EXPECT_TRUE(run.boxes.empty()) << run.All();
  EXPECT_EQ("Import finished", WaitForScreen(frame, "Import finished"));
  Close(frame);
}

// Print on the sheet's all-accounts page, every group opened: the page's
// tree on the test printer (Ghostscript reads it in the ctest step after
// this one). Cancel then leaves the sheet and the import.
TEST_F(LinkDriverTest, PrintsTheSheetsPageOnThePrinter) {
  const char* out = std::getenv("TD_PRINTER_OUT");
  if (out == nullptr) {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    GTEST_SKIP() << "the test printer is not installed";
  }
  const std::string path = std::string(TD_DRIVER_OUT) + "\\LINKPRINT.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = nullptr;
  ASSERT_NE(nullptr, OpenFormView(path, &frame)) << "no form view";
  DeleteFileA(out);
  std::string problem = "the sheet was not reached";
  long printed = -1;
  int mainShown = 0;
  auto onSheet = [&](HWND sheet) {
    problem.clear();
    SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    WaitForInputIdle(pi_.hProcess, 10000);
    Sleep(300);
    HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND tree = page != nullptr ? GetDlgItem(page, IDC_LINK_PAGE_TREE_ALL) : nullptr;
    if (tree == nullptr) {
      problem = "no all-accounts page";
      return;
    }
    // Every group opened, from the last up, so the rows above keep their places.
    for (int row = static_cast<int>(SendMessageA(tree, LB_GETCOUNT, 0, 0)) - 1; row >= 0; --row) {
      SendMessageA(tree, LB_SETSEL, FALSE, -1);
      SendMessageA(tree, LB_SETSEL, TRUE, row);
      SendMessageA(tree, LB_SETCARETINDEX, row, FALSE);
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LINK_PAGE_TREE_ALL, LBN_SELCHANGE), reinterpret_cast<LPARAM>(tree));
      if (IsWindowEnabled(GetDlgItem(page, IDC_LINK_PAGE_OPEN)))
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_LINK_PAGE_OPEN, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_LINK_PAGE_OPEN)));
    }
    Press(page, IDC_LINK_PAGE_PRINT);
    // The printer's file once its size has stayed put for a second.
    long last = -1;
    int steady = 0;
    for (int i = 0; i < 600 && steady < 10; ++i) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      const long size = GetFileAttributesExA(out, GetFileExInfoStandard, &data) ? long(data.nFileSizeLow) : -1;
      steady = size > 0 && size == last ? steady + 1 : 0;
      last = size;
      Sleep(100);
    }
    printed = steady >= 10 ? last : -1;
    CopyFileA(out, (std::string(TD_DRIVER_OUT) + "\\link_page.ps").c_str(), FALSE);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  };
  std::vector<Answer> answers = {{"Before You Import", Ok()},
                                 {"Import Period", Ok()},
                                 {"Import Bookkeeping Data", [&](HWND w) {
                                    // The mapping button; when the dialog shows again, Cancel.
                                    Press(w, mainShown++ == 0 ? IDC_LINK_MAPPING : IDCANCEL);
                                  }},
                                 {"Tax Line Mapping", onSheet}};
  RunLog log = Run(frame, ID_LINK_IMPORT, answers);
  EXPECT_TRUE(problem.empty()) << problem << "; " << log.All();
  EXPECT_GT(printed, 0) << "nothing was printed; " << log.All();
  EXPECT_EQ(0, log.Count("Import Review")) << "nothing was imported";
  Close(frame);
}

// Held for the camera (framework/tests/screenshot.sh): the link main dialog
// (TD_LINK_SHOT=main) or the mapping sheet (sheet) over the sample 1120.
class Screenshot : public LinkDriverTest {};

TEST_F(Screenshot, TheImportInTheProgram) {
  const driver::Camera camera;
  const char* shot = getenv("TD_LINK_SHOT");
  if (!camera.Present() || shot == nullptr) GTEST_SKIP() << driver::Camera::kSkip;
  const std::string path = std::string(TD_DRIVER_OUT) + "\\LINKSHOT.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  HWND frame = nullptr;
  if (std::string(shot) == "screen") {
    // The workspace's screen after an import from its income screen.
    ASSERT_TRUE(Start(path));
    frame = WaitForWindow(pi_, kFrameClass);
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ("The return at a glance", WaitForScreen(frame, "The return at a glance"));
    PostMessageA(frame, WM_COMMAND, kIncomeFamily, 0);
    ASSERT_EQ("Income", WaitForScreen(frame, "Income"));
    PostMessageA(FindControl(frame, kAccountingButton), BM_CLICK, 0, 0);
    ASSERT_EQ("Import from your accounting program", WaitForScreen(frame, "Import from your accounting program"));
    HWND next = FindControl(frame, kContinue);
    RunLog log = RunAfter([&] { PostMessageA(next, BM_CLICK, 0, 0); }, frame, ImportAnswers());
    ASSERT_EQ("Import finished", WaitForScreen(frame, "Import finished")) << log.All();
    Sleep(800);
    camera.Shoot();
    TerminateProcess(pi_.hProcess, 0);
    return;
  }
  ASSERT_NE(nullptr, OpenFormView(path, &frame));
  const bool sheet = std::string(shot) == "sheet";
  bool held = false;
  auto hold = [&](HWND w) {
    held = true;
    Sleep(800);
    camera.Shoot();
    TerminateProcess(pi_.hProcess, 0);
    (void)w;
  };
  std::vector<Answer> answers = ImportAnswers(sheet ? Action([](HWND w) { Press(w, IDC_LINK_MAPPING); }) : Action(hold));
  // The sheet on its page of all accounts.
  if (sheet)
    answers.push_back({"Tax Line Mapping", [&](HWND w) {
                         SendMessageA(w, PSM_SETCURSEL, 1, 0);
                         hold(w);
                       }});
  RunLog log = Run(frame, ID_LINK_IMPORT, answers);
  EXPECT_TRUE(held) << log.All();
}

}  // namespace
