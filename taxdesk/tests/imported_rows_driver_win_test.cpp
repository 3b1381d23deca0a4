// The rows behind an imported field, from its editor, in the running
// taxdesk.exe: the sample 1120 imports the sample company from the
// accounting program's stand-in (installed in the prefix's WIN.INI), then a
// double click on line 1a's editor lists the sales account's row in the
// field's rows dialog. Under framework/tests/screenshot.sh the dialog is
// held for the camera. Once the return was handed on to the service's
// stand-in, typing over an imported amount asks first.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ShellIds.h"
#include "framework/ResourceIds.h"
#include "link/LinkIds.h"
#include "link/tests/Installations.h"
#include "taxdesk/tests/DriverFixture.h"
#include "taxdesk/tests/HandOn.h"

namespace {

using namespace driver;

enum : UINT { kOpenField = 3031 };
enum : WPARAM { kFieldL1A = 10 };  // Form 1120's line 1a, by its order in the form source
enum : int { kBoxText = 1000, kBoxFirstButton = 1002 };

BOOL CALLBACK CollectDialogs(HWND w, LPARAM lParam) {
  auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == found->first && ClassOf(w) == "#32770" && IsWindowVisible(w)) found->second.push_back(w);
  return TRUE;
}

std::vector<HWND> DialogsOf(DWORD pid) {
  std::pair<DWORD, std::vector<HWND>> found = {pid, {}};
  EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&found));
  return found.second;
}

void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class ImportedRowsDriverTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    Installations::Uninstall();
    programs_.folder = std::string(TD_DRIVER_OUT) + "\\rowsbooks\\";
    CreateDirectoryA(programs_.folder.c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(programs_.InstallAccounting("4.0"));
  }
  void TearDown() override {
    ProgramTest::TearDown();
    Installations::Uninstall();
  }

  // Answers each dialog the trigger brings up once, by its caption; a
  // message box is recorded and its first button pressed. Done once a
  // dialog came and none has been up for five seconds, the frame taking
  // input again (two minutes at most). The captions answered, in order.
  std::vector<std::string> RunAfter(const std::function<void()>& trigger, HWND frame,
                                    const std::vector<std::pair<std::string, std::function<void(HWND)>>>& answers,
                                    std::vector<std::string>* boxes) {
    std::vector<std::string> seenCaptions;
    std::set<HWND> answered;
    trigger();
    int quiet = 0;
    bool seen = false;
    for (int i = 0; i < 1200 && quiet < 50; ++i) {
      bool up = false;
      for (HWND w : DialogsOf(pi_.dwProcessId)) {
        up = seen = true;
        if (answered.count(w) != 0) continue;
        const std::string caption = WindowText(w);
        for (const auto& a : answers) {
          if (a.first != caption) continue;
          answered.insert(w);
          seenCaptions.push_back(caption);
          WaitForInputIdle(pi_.hProcess, 5000);
          Sleep(200);
          a.second(w);
          break;
        }
        if (answered.count(w) == 0 && GetDlgItem(w, kBoxText) != nullptr && GetDlgItem(w, kBoxFirstButton) != nullptr) {
          answered.insert(w);
          Sleep(200);
          boxes->push_back(ControlText(GetDlgItem(w, kBoxText)));
          Press(w, kBoxFirstButton);
        }
      }
      quiet = seen && !up && IsWindowEnabled(frame) ? quiet + 1 : 0;
      if (WaitForSingleObject(pi_.hProcess, 100) == WAIT_OBJECT_0) break;
    }
    return seenCaptions;
  }

  // Line 1a emptied (the import keeps a value the preparer typed), then the
  // sample company imported: line 1a holds its sales.
  void Import(HWND frame, HWND view);
  void ImportAndShowRows(const driver::Camera* camera);

  Installations programs_;
};

void ImportedRowsDriverTest::Import(HWND frame, HWND view) {
  SendMessageA(view, kOpenField, kFieldL1A, 0);
  HWND editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  SendMessageA(editor, WM_CHAR, VK_BACK, 1);
  SendMessageA(editor, WM_KEYDOWN, VK_TAB, 1);

  auto ok = [](HWND w) { Press(w, IDOK); };
  std::vector<std::string> boxes;
  std::vector<std::string> import = RunAfter([&] { PostMessageA(frame, WM_COMMAND, ID_LINK_IMPORT, 0); }, frame,
                                             {{"Before You Import", ok},
                                              {"Import Period", ok},
                                              {"Import Bookkeeping Data", ok},
                                              {"Import Review", ok}},
                                             &boxes);
  ASSERT_NE(import.end(), std::find(import.begin(), import.end(), "Import Bookkeeping Data"));
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  SendMessageA(view, kOpenField, kFieldL1A, 0);
  editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("120,000", ControlText(editor)) << "the imported sales";
}

// Imports into the sample and double-clicks line 1a's editor; with ready
// and done given, the rows dialog is held for the camera until done exists.
void ImportedRowsDriverTest::ImportAndShowRows(const driver::Camera* camera) {
  const bool shot = camera != nullptr;
  HWND frame = StartOnCopy("ROWSSHOT.DAT");
  ASSERT_NE(nullptr, frame);
  HWND editor = ShowFormView(frame);
  ASSERT_NE(nullptr, editor) << "no form view";
  HWND view = GetParent(editor);
  ASSERT_NO_FATAL_FAILURE(Import(frame, view));
  SendMessageA(view, kOpenField, kFieldL1A, 0);
  editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  std::vector<std::string> boxes;

  // The double click on the editor: the rows behind the line.
  int rows = -1;
  std::string title;
  std::vector<std::string> shown = RunAfter(
      [&] { PostMessageA(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4)); }, frame,
      {{"Imported Amounts",
        [&](HWND w) {
          HWND list = GetDlgItem(w, IDC_LINK_ROWS_LIST);
          rows = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
          title = ControlText(GetDlgItem(w, IDC_LINK_ROWS_TITLE));
          if (shot) {
            Sleep(800);
            camera->Shoot();
          }
          Press(w, IDOK);
        }}},
      &boxes);
  ASSERT_EQ(1u, shown.size()) << "the rows dialog came once";
  EXPECT_EQ(1, rows) << "line 1a sums its sales account into one row";
  EXPECT_NE(std::string::npos, title.find("Gross receipts")) << "the rows of line 1a: " << title;
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ImportedRowsDriverTest, TheImportedFieldsEditorShowsItsRows) { ImportAndShowRows(nullptr); }

TEST_F(ImportedRowsDriverTest, OnceHandedOnAnImportedAmountIsTypedOverOnlyAfterAsking) {
  std::string folder = TD_PROGRAM_EXE;
  folder = folder.substr(0, folder.rfind('\\') + 1);
  HandOnService service(folder);
  HWND frame = StartOnCopy("HANDONIMP.DAT");
  ASSERT_NE(nullptr, frame);
  ASSERT_NO_FATAL_FAILURE(HandOnFromOverview(pi_, frame));
  for (const char* made : {"EXPORT\\HANDONIMP.TXT", "EXPORT\\HANDONIMP.DAT.TXT"}) DeleteFileA((folder + made).c_str());

  HWND editor = ShowFormView(frame);
  ASSERT_NE(nullptr, editor) << "no form view";
  HWND view = GetParent(editor);
  ASSERT_NO_FATAL_FAILURE(Import(frame, view));
  editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  SendMessageA(editor, EM_SETSEL, 0, -1);
  for (char c : std::string("125000")) SendMessageA(editor, WM_CHAR, WPARAM(c), 1);
  ASSERT_EQ("125000", ControlText(editor));
  // Leaving the line asks; the first button, Yes, keeps the typed amount.
  std::vector<std::string> boxes;
  RunAfter([&] { PostMessageA(editor, WM_KEYDOWN, VK_TAB, 1); }, frame, {}, &boxes);
  ASSERT_EQ(1u, boxes.size()) << "one question";
  EXPECT_EQ(ProgramString(TD_PROGRAM_EXE, 20500), boxes[0]);
  SendMessageA(view, kOpenField, kFieldL1A, 0);
  editor = VisibleEditor(view);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ("125,000", ControlText(editor)) << "stored after Yes";
}

// Held for the camera (framework/tests/screenshot.sh): the rows dialog of
// line 1a over the form view.
class Screenshot : public ImportedRowsDriverTest {};

TEST_F(Screenshot, TheRowsOfAnImportedField) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  ImportAndShowRows(&camera);
}

}  // namespace
