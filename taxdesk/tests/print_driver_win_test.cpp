// Prints the sample 1120 from the running taxdesk.exe: File > Print opens
// the print dialog, which is answered from outside by messages (which forms,
// the copy kind, the number of copies), and the test printer's file is kept
// for Ghostscript (the ctest steps after this one count its pages and read
// its texts). Cancelling the dialog prints nothing; Cancel in the printing
// window stops a long run with no message.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/ShellIds.h"
#include "framework/PrintDialog.h"
#include "framework/ResourceIds.h"
#include "ui/PrintDialog.h"
#include "taxdesk/tests/DriverPrint.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";

class PrintDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    const char* out = std::getenv("TD_PRINTER_OUT");
    if (out == nullptr || !HaveTestPrinter()) {
      if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
      std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
      GTEST_SKIP();
    }
    printerOut_ = out;
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof folder);
    HMODULE module = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    char name[64] = "";
    LoadStringA(module, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(module);
    ini_ = std::string(folder) + "\\" + name;
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
    sample_ = std::string(TD_DRIVER_OUT) + "\\PRINT1120.DAT";
    ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, sample_.c_str(), FALSE)) << GetLastError();
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    if (!ini_.empty()) {
      WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
      DeleteFileA(ini_.c_str());
    }
  }
  HWND StartOnSample() {
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + sample_ + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_))
      return nullptr;
    HWND frame = WaitForWindow(pi_, kFrameClass);
    if (frame == nullptr) return nullptr;
    WaitForInputIdle(pi_.hProcess, 60000);
    // The document is open once the title names its file.
    for (int i = 0; i < 300; ++i) {
      char title[256] = "";
      GetWindowTextA(frame, title, sizeof title);
      if (std::string(title).find("PRINT1120") != std::string::npos) break;
      Sleep(100);
    }
    return frame;
  }
  // File > Print; the print dialog of the print command.
  HWND OpenPrintDialog(HWND frame) {
    PostMessageA(frame, WM_COMMAND, ID_FILE_PRINT, 0);
    return WaitForWindow(pi_, "#32770", "Print Return");
  }
  void Close(HWND frame) {
    PostMessageA(frame, WM_CLOSE, 0, 0);
    for (int i = 0; i < 300; ++i) {
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) break;
      // A question on the way out is answered No: nothing is saved. The
      // save question's Yes, No, Cancel are buttons 1002, 1003, 1004.
      if (HWND box = FindWindowOf(pi_.dwProcessId, "#32770")) {
        const int no = GetDlgItem(box, 1003) != nullptr ? 1003 : IDNO;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(no, BN_CLICKED), LPARAM(GetDlgItem(box, no)));
      }
    }
    char title[128] = "";
    if (HWND left = FindWindowOf(pi_.dwProcessId, "#32770")) GetWindowTextA(left, title, sizeof title);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi_.hProcess, 0)) << "still open: \"" << title << "\"";
  }
  // Answers the dialog: all forms, the copy kind (0 filing, 1 client) and copies.
  static void Answer(HWND dialog, int copyKind, const char* copies) {
    SendMessageA(GetDlgItem(dialog, PrintDialog::kAllForms), BM_CLICK, 0, 0);
    SendDlgItemMessageA(dialog, PrintDialog::kCopyKind, CB_SETCURSEL, copyKind, 0);
    SetDlgItemTextA(dialog, PrintDialog::kCopies, copies);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  // Prints with the dialog answered by `answer`; keeps the file as `name`.
  void PrintKept(HWND frame, const char* name, const std::function<void(HWND)>& answer) {
    SCOPED_TRACE(name);
    DeleteFileA(printerOut_.c_str());
    HWND dialog = OpenPrintDialog(frame);
    ASSERT_NE(nullptr, dialog);
    answer(dialog);
    EXPECT_GT(WaitForPrint(printerOut_), 0) << "nothing was printed";
    WaitUntilEnabled(frame);
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
    Keep(name);
  }
  // The run is over once the main window takes input again.
  static void WaitUntilEnabled(HWND frame) {
    for (int i = 0; i < 300 && !IsWindowEnabled(frame); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(frame));
  }
  void Keep(const char* name) {
    CopyFileA(printerOut_.c_str(), (std::string(TD_DRIVER_OUT) + "\\" + name).c_str(), FALSE);
  }

  std::string printerOut_, ini_, sample_;
  PROCESS_INFORMATION pi_ = {};
};

TEST_F(PrintDriverTest, FilePrintPrintsTheReturnOnThePrinter) {
  HWND frame = StartOnSample();
  ASSERT_NE(nullptr, frame) << "no main frame";

  // Cancel prints nothing.
  DeleteFileA(printerOut_.c_str());
  HWND dialog = OpenPrintDialog(frame);
  ASSERT_NE(nullptr, dialog) << "File > Print opened no print dialog";
  char printer[256] = "";
  GetDlgItemTextA(dialog, PrintDialog::kPrinterLine, printer, sizeof printer);
  EXPECT_EQ(0u, std::string(printer).find("Printer: taxdesk Test PS on ")) << printer;
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  for (int i = 0; i < 100 && IsWindow(dialog); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(dialog));
  Sleep(500);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(printerOut_.c_str())) << "Cancel printed";

  struct Case {
    const char* file;
    int copyKind;
    const char* copies;
  } const cases[] = {{"print_filing.ps", 0, "1"}, {"print_client.ps", 1, "2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DeleteFileA(printerOut_.c_str());
    dialog = OpenPrintDialog(frame);
    ASSERT_NE(nullptr, dialog);
    Answer(dialog, c.copyKind, c.copies);
    EXPECT_GT(WaitForPrint(printerOut_), 0) << "nothing was printed";
    // The run is over once the main window takes input again.
    for (int i = 0; i < 300 && !IsWindowEnabled(frame); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
    Keep(c.file);
  }
  Close(frame);
}

// The filing set, the marked forms (the first two lines of the marking
// list) and the current form (the form view's page 1); each file is read by
// its own ctest step.
TEST_F(PrintDriverTest, TheFilingSetTheMarkedFormsAndTheCurrentFormPrint) {
  HWND frame = StartOnSample();
  ASSERT_NE(nullptr, frame) << "no main frame";
  PrintKept(frame, "print_mode0.ps", [](HWND dialog) {
    SendMessageA(GetDlgItem(dialog, PrintDialog::kFilingSet), BM_CLICK, 0, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  PrintKept(frame, "print_mode5.ps", [this](HWND dialog) {
    SendMessageA(GetDlgItem(dialog, PrintDialog::kMarked), BM_CLICK, 0, 0);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(PrintDialog::kMarkButton, BN_CLICKED),
                 LPARAM(GetDlgItem(dialog, PrintDialog::kMarkButton)));
    HWND marks = WaitForWindow(pi_, "#32770", "Mark Forms to Print");
    ASSERT_NE(nullptr, marks) << "the marking dialog did not open";
    HWND list = GetDlgItem(marks, 12000);
    EXPECT_GE(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    SendMessageA(list, LB_SETSEL, TRUE, 0);
    SendMessageA(list, LB_SETSEL, TRUE, 1);
    PostMessageA(marks, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 100 && IsWindow(marks); ++i) Sleep(100);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  // The form view: the main form comes through its own command, and its
  // page 1 is then the current form.
  PostMessageA(frame, WM_COMMAND, 21001, 0);
  ASSERT_TRUE(WaitForFormView(frame)) << "the form view did not come";
  PrintKept(frame, "print_mode6.ps", [](HWND dialog) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, PrintDialog::kCurrent)));
    SendMessageA(GetDlgItem(dialog, PrintDialog::kCurrent), BM_CLICK, 0, 0);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  Close(frame);
}

// Print through the exporter: the 1120's form set names its export, so the
// dialog offers it; the return goes to the export DLL's stand-in, which
// writes its values as XML (read by the ctest step after this one); the
// printer gets nothing and no temporary copy is left.
TEST_F(PrintDriverTest, TheExporterChoiceSendsTheReturnToTheExportDll) {
  std::string program = TD_PROGRAM_EXE;
  program = program.substr(0, program.rfind('\\'));
  const std::string settings = program + "\\TDEXPORT.INI";
  const std::string xml = std::string(TD_DRIVER_OUT) + "\\export_mode2.xml";
  DeleteFileA(xml.c_str());
  DeleteFileA(settings.c_str());
  WritePrivateProfileStringA("export", "output", xml.c_str(), settings.c_str());
  auto copies = [](const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "\\TDX*.TMP").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n; while (FindNextFileA(h, &data));
    FindClose(h);
    return n;
  };
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  const int before = copies(program) + copies(temp);

  HWND frame = StartOnSample();
  ASSERT_NE(nullptr, frame) << "no main frame";
  DeleteFileA(printerOut_.c_str());
  HWND dialog = OpenPrintDialog(frame);
  ASSERT_NE(nullptr, dialog);
  HWND exporter = GetDlgItem(dialog, PrintDialog::kExporter);
  ASSERT_NE(nullptr, exporter) << "the dialog offers no exporter";
  EXPECT_TRUE(IsWindowEnabled(exporter));
  SendMessageA(exporter, BM_CLICK, 0, 0);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 300 && GetFileAttributesA(xml.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
  WaitUntilEnabled(frame);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(xml.c_str())) << "the export DLL wrote nothing";
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(printerOut_.c_str())) << "the printer printed";
  EXPECT_EQ(before, copies(program) + copies(temp)) << "a temporary copy was left";
  Close(frame);
  DeleteFileA(settings.c_str());
}

// Ninety-nine copies of every form take long enough to be stopped: Cancel
// in the printing window ends the run with no message and gives the main
// window back.
TEST_F(PrintDriverTest, CancelInThePrintingWindowStopsTheRun) {
  HWND frame = StartOnSample();
  ASSERT_NE(nullptr, frame) << "no main frame";
  DeleteFileA(printerOut_.c_str());
  HWND dialog = OpenPrintDialog(frame);
  ASSERT_NE(nullptr, dialog);
  Answer(dialog, 0, "99");
  HWND printing = WaitForWindow(pi_, "#32770", "Printing");
  ASSERT_NE(nullptr, printing) << "no printing window";
  PostMessageA(printing, WM_COMMAND, IDCANCEL, 0);
  WaitUntilEnabled(frame);
  Sleep(1000);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  // The stopped document was aborted: the printer kept no file.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(printerOut_.c_str()));
  Close(frame);
}

}  // namespace
