// The program's file-name dialog: its filter, the folder of the initial
// path, the multi-selection walk over both result forms, the save-name test
// and the live save dialog refusing a name in a missing folder.
#include <direct.h>

#include "app/FileNameDialog.h"
#include "app/tests/DocumentTest.h"

namespace {

// Google Test takes ownership of the environment registered next to it, runs its SetUp before the
// first test and its TearDown after the last, so nothing here deletes it. Both objects are built
// during static initialisation, before main.
DocumentTestApp gApp;
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

class FileNameDialogTest : public DocumentTestBase {
 protected:
  // The working directory belongs to the whole process, and the dialog under test can change it.
  // It is saved before each test and put back in TearDown; without that, a test ending inside
  // folder_ would hand that folder on to the next one.
  void SetUp() override {
    DocumentTestBase::SetUp();
    _getcwd(cwd_, sizeof cwd_);
    folder_ = FreshFolder("names");
  }
  void TearDown() override {
    _chdir(cwd_);
    DocumentTestBase::TearDown();
  }
  // Asks the system at the moment of the call, so a hook can call it while a dialog is running and
  // see a directory that is restored before Run returns.
  std::string Cwd() const {
    char now[MAX_PATH];
    _getcwd(now, sizeof now);
    return now;
  }
  char cwd_[MAX_PATH] = {};
  std::string folder_;
};

TEST_F(FileNameDialogTest, FilterPartsBecomeADoubleNulList) {
  // Each bar turns into a nul and the blank after the semicolon is dropped. The expected bytes add
  // up to 16 + 12 + 10 + 4 = 42, the last being the nul from the closing bar. The explicit lengths
  // matter, since a plain C string would end at the first nul.
  const CString filter = FileNameDialog::MakeFilter("Returns (*.DAT)|*.DAT; *.BAK|All files|*.*|");
  const std::string bytes(static_cast<LPCSTR>(filter), size_t(filter.GetLength()));
  EXPECT_EQ(std::string("Returns (*.DAT)\0*.DAT;*.BAK\0All files\0*.*\0", 42), bytes);
}

TEST_F(FileNameDialogTest, TheDialogTakesTheManagersTextsAndFlags) {
  FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 10503, OFN_FILEMUSTEXIST);
  AfxTestHook::QueueCommonDialog(IDOK, "C:\\RETURNS\\ACME.DAT");
  EXPECT_EQ(IDOK, dialog.Run(1, nullptr));
  EXPECT_EQ(std::string("Returns\0*.DAT\0", 15), std::string(dialog.m_ofn.lpstrFilter, 15));
  EXPECT_STREQ("DAT", dialog.m_ofn.lpstrDefExt);
  EXPECT_EQ(LoadText(10503), std::string(dialog.m_ofn.lpstrTitle));
  // The constructor was given OFN_FILEMUSTEXIST alone; the other three flags are ones the dialog
  // adds itself.
  const DWORD flags = dialog.m_ofn.Flags;
  EXPECT_TRUE(flags & OFN_FILEMUSTEXIST);
  EXPECT_TRUE(flags & OFN_ENABLEHOOK);
  EXPECT_TRUE(flags & OFN_HIDEREADONLY);
  EXPECT_TRUE(flags & OFN_NOCHANGEDIR);
  // The result buffer of a single-selection dialog; after AllowMultiSelect the limit is 59999, as
  // NextFileGivesEachChosenFileThenStops checks.
  EXPECT_EQ(511u, dialog.m_ofn.nMaxFile);
  CString part;
  EXPECT_STREQ("C:\\RETURNS\\ACME.DAT", dialog.GetPathName(part));
  EXPECT_STREQ("ACME.DAT", dialog.GetFileName(part));
  EXPECT_STREQ("ACME", dialog.GetFileTitle(part));
  EXPECT_STREQ("DAT", dialog.GetFileExt(part));
  EXPECT_EQ(0, dialog.IsMultiSelection());
}

TEST_F(FileNameDialogTest, TheInitialPathsFolderBecomesCurrentUnlessKept) {
  const std::string initial = folder_ + "\\return.dat";
  std::string during;
  std::string name;
  {
    FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
    // The lambda runs while the dialog is up. The directory has to be sampled here, because Run(1,
    // ...) puts the old one back before it returns and a later look would show no change.
    AfxTestHook::QueueCommonDialog(IDCANCEL, nullptr, [&](CWnd*) {
      during = Cwd();
      name = dialog.m_ofn.lpstrFile;
    });
    EXPECT_EQ(IDCANCEL, dialog.Run(1, initial.c_str()));
  }
  EXPECT_EQ(0, lstrcmpiA(folder_.c_str(), during.c_str())) << during;
  EXPECT_EQ("RETURN.DAT", name);
  EXPECT_EQ(std::string(cwd_), Cwd());  // kept
  {
    // The same dialog run with 0 as the first argument: the initial path's folder is then still
    // current after Run returns, where 1 brought the earlier directory back.
    FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
    AfxTestHook::QueueCommonDialog(IDCANCEL);
    dialog.Run(0, initial.c_str());
  }
  EXPECT_EQ(0, lstrcmpiA(folder_.c_str(), Cwd().c_str()));
}

TEST_F(FileNameDialogTest, AnInitialPathTooLongGivesNoInitialName) {
  // The path has 3 + 420 + 6 = 429 characters, which exceeds MAX_PATH (260) but would still fit
  // the dialog's 511-character buffer. The dialog then starts with an empty name and the directory
  // stays as it was.
  const std::string initial = "C:\\" + std::string(420, 'A') + "\\X.DAT";
  FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
  // A starting value the dialog would not produce, so that the empty name expected below also
  // proves the hook ran.
  std::string name = "(not run)";
  AfxTestHook::QueueCommonDialog(IDCANCEL, nullptr, [&](CWnd*) { name = dialog.m_ofn.lpstrFile; });
  dialog.Run(1, initial.c_str());
  EXPECT_EQ("", name);
  EXPECT_EQ(std::string(cwd_), Cwd());
}

TEST_F(FileNameDialogTest, MultiSelectionWalksBothResultForms) {
  const struct {
    const char* name;
    DWORD explorer;
    std::string result;
  } cases[] = {
      {"older dialog", 0, "C:\\RETURNS A.DAT B.TXT"},
      {"Explorer form", OFN_EXPLORER, std::string("C:\\RETURNS\\\0A.DAT\0B.TXT\0", 24)},
  };
  for (const auto& c : cases) {
    FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
    dialog.AllowMultiSelect();
    // The cancelled run is there to get m_ofn and its buffer set up; the result is then written
    // into the buffer by hand, so one dialog class can be tried with both layouts.
    AfxTestHook::QueueCommonDialog(IDCANCEL);
    dialog.Run(1, nullptr);
    ASSERT_EQ(1, dialog.IsMultiSelection());
    // The result as the dialog leaves it.
    memcpy(dialog.m_ofn.lpstrFile, c.result.data(), c.result.size());
    // Two nuls close the list, as the Explorer form requires: one ends the last name, the second
    // ends the list. memcpy is used above because that form has nuls inside it.
    dialog.m_ofn.lpstrFile[c.result.size()] = '\0';
    dialog.m_ofn.lpstrFile[c.result.size() + 1] = '\0';
    // OFN_EXPLORER tells the walk how to split the buffer: at nuls when set, at blanks when clear.
    // The folder ends in a backslash in one case and not in the other, yet both must give
    // C:\RETURNS\A.DAT.
    dialog.m_ofn.Flags = (dialog.m_ofn.Flags & ~DWORD(OFN_EXPLORER)) | c.explorer;
    POSITION start = dialog.GetStartPosition();
    ASSERT_NE(nullptr, start) << c.name;
    CString part;
    std::vector<std::string> paths;
    POSITION pos = start;
    while (pos != nullptr) paths.push_back(static_cast<LPCSTR>(dialog.CFileDialog::GetNextPathName(pos)));
    EXPECT_EQ((std::vector<std::string>{"C:\\RETURNS\\A.DAT", "C:\\RETURNS\\B.TXT"}), paths) << c.name;
  }
}

TEST_F(FileNameDialogTest, NextFileGivesEachChosenFileThenStops) {
  FileNameDialog dialog(1, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
  dialog.AllowMultiSelect();
  AfxTestHook::QueueCommonDialog(IDOK, "C:\\RETURNS a.dat b.tx");
  ASSERT_EQ(IDOK, dialog.Run(1, nullptr));
  EXPECT_EQ(59999u, dialog.m_ofn.nMaxFile);
  EXPECT_EQ(0u, dialog.m_ofn.Flags & OFN_EXPLORER);  // the older dialog
  CString part;
  // NextFile must be called before the first name can be read. Each call moves the getters to the
  // next chosen file, and after the last one it returns 0 and the path reads as empty.
  ASSERT_EQ(1, dialog.NextFile());
  EXPECT_STREQ("C:\\RETURNS\\a.dat", dialog.GetPathName(part));
  EXPECT_STREQ("a.dat", dialog.GetFileName(part));
  EXPECT_STREQ("a", dialog.GetFileTitle(part));
  EXPECT_STREQ("dat", dialog.GetFileExt(part));
  ASSERT_EQ(1, dialog.NextFile());
  EXPECT_STREQ("b.tx", dialog.GetFileName(part));
  EXPECT_EQ(0, dialog.NextFile());
  EXPECT_STREQ("", dialog.GetPathName(part));
}

TEST_F(FileNameDialogTest, TheOlderDialogsResultIsTheFolderThenTheNames) {
  // Runs of blanks shrink to one and blanks at either end vanish. With no names the folder stands
  // alone, without a trailing blank.
  const struct {
    const char* names;
    const char* expected;
  } cases[] = {
      {"a.dat b.dat c.dat", "C:\\TAX a.dat b.dat c.dat"},
      {"  a.dat   b.dat ", "C:\\TAX a.dat b.dat"},
      {"", "C:\\TAX"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.expected, FileNameDialog::SelectionResult("C:\\TAX", c.names)) << c.names;
  }
}

// A name passes with one to eight characters before the dot and at most three after it, and
// folders are held to the same limit: ABCDEFGH.XYZ just fits, while LONGFOLDER1 (11) fails the
// whole path. An empty base name, a path ending in a backslash and null are refused too.
TEST_F(FileNameDialogTest, ShortFileNames) {
  const struct {
    const char* path;
    int expected;
  } cases[] = {
      {"NOTES", 1},          {"NOTES.TXT", 1},         {"C:\\DATA\\RETURN.DAT", 1}, {"\\DATA\\A.B", 1},
      {"LONGNAME12.TXT", 0}, {"NOTES.TEXT", 0},        {"C:\\LONGFOLDER1\\A.DAT", 0}, {".TXT", 0},
      {"C:\\DATA\\", 0},     {"ABCDEFGH.XYZ", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, FileNameDialog::IsShortFileName(c.path)) << c.path;
  EXPECT_EQ(0, FileNameDialog::IsShortFileName(nullptr));
}

TEST_F(FileNameDialogTest, TheSaveNameTestLeavesNoFileBehind) {
  const std::string fresh = folder_ + "\\NOTES";
  // The answer 1 alone would not show whether trying the name left a file on the disk, so the
  // attributes are read afterwards.
  EXPECT_EQ(1, FileNameDialog::CheckSaveName(fresh.c_str(), 4));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fresh.c_str()));
  // A file that is there already is the user's: it stays.
  const std::string existing = folder_ + "\\KEEP.DAT";
  WriteFileBytes(existing, "mine");
  EXPECT_EQ(1, FileNameDialog::CheckSaveName(existing.c_str(), 4));
  EXPECT_EQ("mine", ReadFileBytes(existing));
  EXPECT_EQ(0, FileNameDialog::CheckSaveName((folder_ + "\\MISSING\\X.DAT").c_str(), 4));
}

TEST_F(FileNameDialogTest, TheOlderPlatformsRefuseLongNames) {
  // The names below carry no folder, so they are tried in the current directory. An empty test
  // folder lets the last check notice any file left over; TearDown moves back out.
  _chdir(folder_.c_str());
  const struct {
    const char* name;
    int platform;
    int expected;
  } cases[] = {{"LONGNAME12.TXT", 2, 0}, {"NOTES", 2, 1}, {"LONGNAME12.TXT", 3, 1}, {"LONGNAME12.TXT", 4, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, FileNameDialog::CheckSaveName(c.name, c.platform)) << c.name << " " << c.platform;
  }
  EXPECT_TRUE(FilesLike(folder_, "*.*").empty());
}

// The live save dialog: a name in a missing folder is refused with 9029 and
// the dialog stays open; the queued answer then cancels it.
TEST_F(FileNameDialogTest, TheLiveSaveDialogRefusesANameInAMissingFolder) {
  const std::string missing = folder_ + "\\MISSING\\X.DAT";
  FileNameDialog dialog(0, "Returns|*.DAT|", "DAT", 0xFFFF, 0);
  bool stayedOpen = false;
  // An ASSERT inside the lambda leaves just the lambda, not the test. stayedOpen then keeps its
  // false value and fails the check after Run.
  AfxTestHook::QueueCommonDialog(IDCANCEL, nullptr, [&](CWnd* live) {
    HWND window = live->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(window));
    HWND field = nullptr;
    // The name box: an edit (1152) or the Explorer form's combo box (1148);
    // given a moment when the dialog is still being filled.
    for (int tries = 0; field == nullptr && tries < 200; ++tries) {
      field = ::GetDlgItem(window, 1152);
      if (field == nullptr) field = ::GetDlgItem(window, 1148);
      if (field == nullptr) {
        // The controls may appear only once pending messages are handled, so each failed try
        // empties the queue and sleeps 10 ms: with 200 tries, at least two seconds before giving
        // up.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
          ::TranslateMessage(&msg);
          ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
      }
    }
    char className[64] = "";
    ::GetClassNameA(window, className, sizeof className);
    ASSERT_NE(nullptr, field) << "no name box in the dialog window of class " << className;
    ::SetWindowTextA(field, missing.c_str());
    ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(::GetDlgItem(window, IDOK)));
    // SendMessage returns after the OK click has been handled, message box included, so the
    // window's state read here is the one after the refusal.
    stayedOpen = ::IsWindow(window) && ::IsWindowVisible(window);
  });
  // Queued before Run, since the refusal box opens while Run is still in progress.
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_EQ(IDCANCEL, dialog.Run(1, nullptr));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(missing + LoadText(9029), std::string(Boxes()[0].text));
  EXPECT_EQ(LoadText(9003), std::string(Boxes()[0].caption));
  EXPECT_EQ(UINT(MB_ICONHAND), Boxes()[0].type);
}

}  // namespace
