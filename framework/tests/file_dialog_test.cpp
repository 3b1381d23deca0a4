// The file dialog's block, its test-hook answers and the walk over a
// multi-selection in both of the system's result forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"

namespace {

// Checks the file dialog wrapper without showing a dialog: results come either from the test
// hook's queue or from bytes written straight into the OPENFILENAME block. The framework is
// started once, by a global environment that gtest runs before the first test. The multi-selection
// test writes a raw result into the block, sets the flags that tell which form it has, and then
// walks it with the dialog's own iteration.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

std::vector<std::string> Walk(const CFileDialog& dialog) {
  std::vector<std::string> paths;
  // GetNextPathName moves pos on and sets it to null after the last path, so the loop has no step
  // of its own.
  for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;) paths.push_back(static_cast<LPCSTR>(dialog.GetNextPathName(pos)));
  return paths;
}

void SetResult(CFileDialog& dialog, const std::string& bytes, DWORD flags) {
  memcpy(dialog.m_ofn.lpstrFile, bytes.data(), bytes.size());
  // The bytes are copied without a terminator. The first NUL ends the last name and the second
  // ends the list, as the Explorer form requires.
  dialog.m_ofn.lpstrFile[bytes.size()] = '\0';
  dialog.m_ofn.lpstrFile[bytes.size() + 1] = '\0';
  dialog.m_ofn.Flags = flags;
}

TEST(FileDialog, TheBlockHasTheFrameworksHookAndTheFilterWithNuls) {
  CFileDialog dialog(TRUE, "dat", "start.dat", OFN_HIDEREADONLY, "Data|*.dat|All|*.*|");
  EXPECT_EQ(&CFileDialog::AfxFileDialogHook, dialog.m_ofn.lpfnHook);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_ENABLEHOOK);
  EXPECT_TRUE(dialog.m_ofn.Flags & OFN_EXPLORER);
  // The length is given because the text holds NULs: 5 + 6 + 4 + 4 bytes for the four strings and
  // one for the closing NUL make 20.
  EXPECT_EQ(std::string("Data\0*.dat\0All\0*.*\0\0", 20), std::string(dialog.m_ofn.lpstrFilter, 20));
  EXPECT_STREQ("start.dat", dialog.m_ofn.lpstrFile);
}

TEST(FileDialog, TheHookAnswersWithTheQueuedPath) {
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  CFileDialog dialog(FALSE);
  AfxTestHook::QueueCommonDialog(IDOK, "C:\\TAX\\RETURN.DAT");
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_STREQ("C:\\TAX\\RETURN.DAT", dialog.GetPathName());
  EXPECT_STREQ("RETURN.DAT", dialog.GetFileName());
  EXPECT_STREQ("RETURN", dialog.GetFileTitle());
  EXPECT_STREQ("DAT", dialog.GetFileExt());
  AfxTestHook::QueueCommonDialog(IDCANCEL);
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(0u, dialog.GetCommonDialogError());
  EXPECT_EQ("", problems);
}

TEST(FileDialog, APathLongerThanTheBufferEndsAsTooSmall) {
  std::string problems;
  AfxTestHookScope hook([&](const char* p) { problems += p; });
  CFileDialog dialog(TRUE);
  char small[8];
  dialog.m_ofn.lpstrFile = small;
  dialog.m_ofn.nMaxFile = sizeof small;
  // The path needs 14 bytes with its NUL and the buffer has 8. The queued IDOK therefore turns
  // into IDCANCEL, and only the error code tells this from a user's cancel.
  AfxTestHook::QueueCommonDialog(IDOK, "C:\\LONGER.DAT");
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), dialog.GetCommonDialogError());
  EXPECT_EQ("", problems);
}

TEST(FileDialog, MultiSelectionInBothForms) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
  SetResult(dialog, std::string("C:\\TAX\0A.DAT\0B.DAT", 18), OFN_ALLOWMULTISELECT | OFN_EXPLORER);
  EXPECT_EQ((std::vector<std::string>{"C:\\TAX\\A.DAT", "C:\\TAX\\B.DAT"}), Walk(dialog));
  // Without OFN_EXPLORER the names are separated by spaces. The doubled space must not yield an
  // empty name.
  SetResult(dialog, "C:\\TAX A.DAT  B.DAT", OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK);
  EXPECT_EQ((std::vector<std::string>{"C:\\TAX\\A.DAT", "C:\\TAX\\B.DAT"}), Walk(dialog));
  // One file: the whole path in either form.
  SetResult(dialog, "C:\\TAX\\A.DAT", OFN_ALLOWMULTISELECT | OFN_EXPLORER);
  EXPECT_EQ(std::vector<std::string>{"C:\\TAX\\A.DAT"}, Walk(dialog));
  SetResult(dialog, "C:\\TAX\\A.DAT", OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK);
  EXPECT_EQ(std::vector<std::string>{"C:\\TAX\\A.DAT"}, Walk(dialog));
  SetResult(dialog, "", OFN_ALLOWMULTISELECT);
  EXPECT_TRUE(Walk(dialog).empty());
}

}  // namespace
