// The service module's commands against the stand-ins beside the test
// program: the installed test, the file list with its question, the update
// check with its package and installer, the transmission of a return.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "app/DocumentObject.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/tests/DocumentFixture.h"
#include "document/value/ValueRecord.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "service/ServiceIds.h"
#include "service/ServiceModule.h"
#include "service/ServiceWrappers.h"
#include "service/tests/ServiceTestSupport.h"

using namespace servicetest;

// Runs the module's commands from start to finish and judges them by the calls found in
// SERVICE.LOG, the files left behind and the texts shown. A test first calls Settings, which
// writes SERVICE.INI and deletes the old log, then prepares its files, runs a command and reads
// the log through Calls. Dialogs and message boxes block, so their answers are queued in
// AfxTestHook beforehand. TestModule supplies the folders and the return, and the fixture points
// the profile name of theApp at an ini file of the test's own.
CWinApp theApp("Tax Desk Test");

namespace {

const std::string kOut = TD_TEST_OUT;

// Handed to the hook scopes as their problem handler. It records a failure without ending the
// test, so the command under test still returns normally.
void Fail(const char* problem) { ADD_FAILURE() << problem; }

// The module with the test's folders and return.
class TestModule : public ProgramServiceModule {
 public:
  TestModule() : ProgramServiceModule(20673, 11457) {}
  std::vector<std::string> folders;
  // The trailing backslash matters: the tests append file names directly to this folder.
  std::string target = kOut + "\\received\\";
  // Null stands for no open return, which makes TransmitReturn answer 0. The module does not own
  // the object; a test sets it to a local one.
  DocumentObject* document = nullptr;

 protected:
  // The overrides read the public fields at the time of the call, so a test can change them
  // between two commands on the same module.
  std::vector<std::string> DataFolders() override { return folders; }
  std::string TargetFolder() override { return target; }
  DocumentObject* CurrentDocument() override { return document; }
};

class ServiceModuleTest : public ::testing::Test {
 protected:
  // Deleting the ini file keeps values such as UpdateFolder or RequestTimeout from reaching the
  // next test.
  void SetUp() override {
    ini_ = kOut + "\\TAXDESK.INI";
    DeleteFileA(ini_.c_str());
    // The application gets a bare pointer into ini_, so the string must not change while a test
    // runs.
    theApp.m_pszProfileName = ini_.c_str();
  }
  // Clears the pointer before the fixture, and ini_ with it, is destroyed.
  void TearDown() override { theApp.m_pszProfileName = nullptr; }
  std::string ini_;
};

// IsServiceAvailable looks at the file on each call, so its answer turns from 0 to 1 as soon as
// the file exists. The cached form keeps its first answer, here 0, until Connect renews it.
TEST_F(ServiceModuleTest, TheServiceFileEnablesTheCommandsAndTheCacheWaitsForConnect) {
  Settings("[Connection]\nConnected=1\nDialog=ok\n");
  const std::string file = ExeFolder() + ServiceString(kIdsServiceFile);
  DeleteFileA(file.c_str());
  TestModule module;
  EXPECT_EQ(module.IsServiceAvailable(), 0);
  EXPECT_EQ(module.IsServiceAvailableCached(), 0);
  // An empty file is enough: its presence counts, not its content.
  WriteAll(file, "");
  EXPECT_EQ(module.IsServiceAvailable(), 1);
  EXPECT_EQ(module.IsServiceAvailableCached(), 0);  // tested once
  module.Connect();
  EXPECT_EQ(module.IsServiceAvailableCached(), 1);
  DeleteFileA(file.c_str());
}

TEST_F(ServiceModuleTest, PagesConnectFirstWhenNeeded) {
  Settings("[Connection]\nConnected=0\nDialog=ok\n");
  TestModule module;
  module.OpenServicePage();
  EXPECT_EQ(Calls("ConnectDialog").size(), 1u);
  ASSERT_EQ(Calls("ShowText").size(), 1u);
  EXPECT_EQ(Calls("ShowText")[0], "ShowText " + ServiceString(kIdsServicePage));
  // Settings also empties the log, so the counts below cover this second attempt alone. A connect
  // dialog that answers 3002 ends the command with no page and no error report.
  Settings("[Connection]\nConnected=0\nDialog=3002\n");
  module.OpenServicePage();
  EXPECT_TRUE(Calls("ShowText").empty());
  EXPECT_TRUE(Calls("ReportError").empty());
  Settings("[Connection]\nConnected=1\n");
  module.ShowServiceText();
  EXPECT_EQ(Calls("ShowText")[0], "ShowText " + ServiceString(kIdsServiceText));
}

// Data folders of DATAINFO.TXT files: nested ones, an empty one, a file
// with a NUL, and enough long ones to pass the 4096 limit, then short ones.
std::vector<std::string> MakeFileListFixture() {
  const std::string root = kOut + "\\filelist";
  auto make = [](const std::string& folder, const std::string& text) {
    CreateDirectoryA(folder.c_str(), nullptr);
    // An empty text creates the folder without a DATAINFO.TXT, which is how the fixture makes a
    // folder that the list must pass over.
    if (!text.empty()) WriteAll(folder + "\\DATAINFO.TXT", text);
  };
  CreateDirectoryA(root.c_str(), nullptr);
  // CreateDirectoryA makes one level at a time, so a parent has to come before its subfolders.
  make(root + "\\a", "first folder\r\nline two\tend");
  make(root + "\\a\\sub", "nested");
  // The explicit length of 16 is ten characters, the NUL and five more. Without it the string
  // would end at the NUL and the file would not contain one.
  make(root + "\\a\\sub\\deeper", std::string("before nul\0after", 16));
  make(root + "\\a\\empty", "");
  make(root + "\\b", std::string(150, 'b'));
  // 45 files of 100 bytes come to 4500, past the limit of 4096 even before separators are counted.
  // The letters start again at A after 26 files.
  for (int i = 0; i < 45; ++i) {
    char name[16];
    snprintf(name, sizeof name, "\\b\\long%02d", i);
    make(root + name, std::string(100, char('A' + i % 26)));
  }
  // A four-byte piece that still finds room when another 100-byte one no longer does.
  make(root + "\\b\\zz", "tiny");
  WriteAll(ExeFolder() + ServiceString(kIdsFileListProgramFile), "program info");
  return {root + "\\a", root + "\\b"};
}

TEST_F(ServiceModuleTest, TheFileListIsAskedAboutThenSent) {
  Settings("[Connection]\nConnected=1\n");
  TestModule module;
  module.folders = MakeFileListFixture();
  {
    AfxTestHookScope hook(&Fail);
    // Answering No must return kStatusCancelled, and the empty ShowText and PrepareSend logs below
    // prove that nothing went out before the question was answered.
    AfxTestHook::QueueMessageBox(IDNO);
    EXPECT_EQ(module.SendFileList(kIdsServiceText, kIdsServiceText), kStatusCancelled);
    ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
    const std::string question = LPCSTR(AfxTestHook::Transcript()[0].text);
    // What goes out is counted in bytes: a file's first 100, up to a NUL.
    EXPECT_EQ(question.rfind("The first 100 bytes of these files", 0), 0u) << question;
    EXPECT_NE(question.find("filelist\\a\\sub\\deeper\\DATAINFO.TXT"), std::string::npos);
    EXPECT_NE(question.find(ServiceString(kIdsFileListProgramFile)), std::string::npos);
    // The folder without a DATAINFO.TXT contributes nothing, so the question must not name it.
    EXPECT_EQ(question.find("filelist\\a\\empty"), std::string::npos);
  }
  EXPECT_TRUE(Calls("ShowText").empty());
  EXPECT_TRUE(Calls("PrepareSend").empty());
  {
    AfxTestHookScope hook(&Fail);
    AfxTestHook::QueueMessageBox(IDYES);
    EXPECT_EQ(module.SendFileList(kIdsServiceText, kIdsServiceText), 0);
  }
  ASSERT_EQ(Calls("PrepareSend").size(), 1u);
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(Calls("PrepareSend")[0], "PrepareSend \"" + ServiceString(kIdsHelperText) + "\" \"" + windows + "\\" +
                                         ServiceString(kIdsHelperIniName) + "\"");
  ASSERT_EQ(Calls("ShowText").size(), 1u);
  // Skips "ShowText ", eight letters and a space, to leave the text that was passed on.
  const std::string sent = Calls("ShowText")[0].substr(9);
  const std::string base = ServiceString(kIdsServiceText);
  ASSERT_EQ(sent.compare(0, base.size(), base), 0);
  // The limit applies to the list alone, so the length of the base text in front of it is taken
  // off first.
  EXPECT_LT(sent.size() - base.size(), ServiceFileList::kLimit);
  EXPECT_NE(sent.find("|tiny"), std::string::npos);  // a short piece after the cut still fits
  // The text and the folders, for the Python reader that computes the list.
  WriteAll(kOut + "\\filelist_sent.txt", sent.substr(base.size()));
  WriteAll(kOut + "\\filelist_folders.txt", ExeFolder() + "\n" + module.folders[0] + "\n" + module.folders[1] + "\n");
}

TEST(ServiceFileListTest, TheProgramFileComesFirstAndSplitCutsAtTheSeparator) {
  // Builds the folders itself and so does not depend on the module test having run before.
  MakeFileListFixture();
  ServiceFileList alone({}, ExeFolder());
  ASSERT_EQ(alone.Build(), 0);
  EXPECT_EQ(alone.Text(), "program info");
  std::vector<std::string> pieces;
  ServiceFileList two({kOut + "\\filelist\\a\\sub"}, ExeFolder());
  ASSERT_EQ(two.Split(pieces), 0);
  // Starting at sub, the walk also takes in its subfolder deeper, and that file's piece ends at
  // the NUL.
  EXPECT_EQ(pieces, (std::vector<std::string>{"program info", "nested", "before nul"}));
}

// An update folder with a package of entries.
std::string WriteUpdateFolder(const std::string& packageText) {
  // The package always goes to this one folder and replaces the one before. The returned path has
  // no trailing backslash.
  const std::string folder = kOut + "\\update";
  CreateDirectoryA(folder.c_str(), nullptr);
  WriteAll(folder + "\\" + ServiceString(kIdsUpdatePackage), packageText);
  return folder;
}

// Makes the service answer the UPDATEINFO request with UPDATE.INI, the file that WriteUpdateAnswer
// puts into SERVICEDATA. A test needs both for an update to be offered.
const char kUpdateSettings[] =
    "[Connection]\nConnected=1\n[Request:UPDATEINFO]\nAnswer=UPDATE.INI\n";

// An empty version means that no update is offered.
void WriteUpdateAnswer(const char* version) {
  CreateDirectoryA((ExeFolder() + "SERVICEDATA").c_str(), nullptr);
  WriteAll(ExeFolder() + "SERVICEDATA\\UPDATE.INI",
           std::string("[Update]\r\nVersion=") + version + "\r\nDate=2026-12-01\r\nSize=10\r\n");
}

std::string DialogText(CWnd* dialog, int id) {
  // The buffer starts empty, so a control that cannot be read gives an empty string instead of
  // stray bytes.
  char text[512] = "";
  GetDlgItemTextA(dialog->GetSafeHwnd(), id, text, sizeof text);
  return text;
}

// Handles the messages already waiting and returns when the queue is empty. The update dialog
// posts its check to itself, so a test has to call this before it reads the result from the
// dialog.
void PumpWaiting() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

TEST_F(ServiceModuleTest, UpdateInstallShowsTheDownloadFailureAndStaysOpen) {
  Settings(kUpdateSettings);
  WriteUpdateAnswer("2.1");
  const std::string folder = WriteUpdateFolder(UpdatePackageText({{"taxdesk:3", "taxdesk.exe", "program"}}));
  // Without a trailing backslash; the module adds it.
  WritePrivateProfileStringA("Update", "UpdateFolder", folder.c_str(), ini_.c_str());
  // A log left by an earlier installer run would make the check for its absence fail.
  DeleteFileA((ExeFolder() + "INSTALLER.LOG").c_str());
  TestModule module;
  std::string afterCheck, afterInstall;
  bool installEnabled = false, detailsShown = false;
  {
    AfxTestHookScope hook(&Fail);
    // The callback runs while the dialog is open and copies what it sees into the locals above;
    // the checks follow after the dialog has closed with IDCANCEL.
    AfxTestHook::QueueDialog(kUpdateDialogTemplate, IDCANCEL, [&](CWnd* dialog) {
      PumpWaiting();  // the posted check
      afterCheck = DialogText(dialog, kIdcUpdateStatus);
      installEnabled = IsWindowEnabled(GetDlgItem(dialog->GetSafeHwnd(), kIdcUpdateInstall)) != FALSE;
      detailsShown = IsWindowVisible(GetDlgItem(dialog->GetSafeHwnd(), kIdcUpdateDetails)) != FALSE;
      // SendMessageA returns after the click has been handled, so the status can be read at once.
      // That the text can still be read also shows that the failure did not close the dialog.
      SendMessageA(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kIdcUpdateInstall, BN_CLICKED), 0);
      afterInstall = DialogText(dialog, kIdcUpdateStatus);
    });
    module.CheckForUpdates();
  }
  EXPECT_EQ(afterCheck, ServiceString(kIdsUpdateAvailable));
  EXPECT_TRUE(installEnabled);
  EXPECT_TRUE(detailsShown);
  EXPECT_EQ(afterInstall, ServiceString(kIdsUpdateNotDownloaded));
  EXPECT_FALSE(Exists(ExeFolder() + "INSTALLER.LOG"));
  // The check accounts for the single request; clicking Install adds none.
  EXPECT_EQ(Calls("SubmitSizedRequest").size(), 1u);
}

TEST_F(ServiceModuleTest, NoOfferedVersionSaysUpToDate) {
  Settings(kUpdateSettings);
  WriteUpdateAnswer("");
  const std::string folder = WriteUpdateFolder(UpdatePackageText({{"taxdesk:3", "taxdesk.exe", "program"}}));
  // Here the folder is stored with its trailing backslash, so that both spellings of the setting
  // are covered.
  WritePrivateProfileStringA("Update", "UpdateFolder", (folder + "\\").c_str(), ini_.c_str());
  TestModule module;
  std::string afterCheck;
  AfxTestHookScope hook(&Fail);
  AfxTestHook::QueueDialog(kUpdateDialogTemplate, IDCANCEL, [&](CWnd* dialog) {
    PumpWaiting();
    afterCheck = DialogText(dialog, kIdcUpdateStatus);
  });
  module.CheckForUpdates();
  EXPECT_EQ(afterCheck, ServiceString(kIdsUpdateNone));
}

TEST_F(ServiceModuleTest, AfterOkTheInstallerRunsWithTheQuotedPaths) {
  Settings(kUpdateSettings);
  WriteUpdateAnswer("2.1");
  const std::string folder = WriteUpdateFolder(UpdatePackageText({{"taxdesk:3", "taxdesk.exe", "program"}}));
  WritePrivateProfileStringA("Update", "UpdateFolder", folder.c_str(), ini_.c_str());
  const std::string log = ExeFolder() + "INSTALLER.LOG";
  DeleteFileA(log.c_str());
  TestModule module;
  {
    AfxTestHookScope hook(&Fail);
    // No callback is needed: the dialog simply ends with IDOK, and that result makes the module
    // start the installer.
    AfxTestHook::QueueDialog(kUpdateDialogTemplate, IDOK);
    module.CheckForUpdates();
  }
  // The installer's log holds its command line: its own path and the path of the package, each in
  // quotes so that spaces in a folder name do not split them.
  const std::string expected = "\"" + ExeFolder() + ServiceString(kIdsInstaller) + "\" \"" + folder + "\\" +
                               ServiceString(kIdsUpdatePackage) + "\"";
  // The installer is a separate process, so the test waits for its log up to 100 times 50 ms, or 5
  // seconds. The further 100 ms let it finish writing after the file has appeared.
  for (int i = 0; i < 100 && !Exists(log); ++i) Sleep(50);
  Sleep(100);
  EXPECT_EQ(ReadAll(log), expected + "\n");
}

TEST_F(ServiceModuleTest, AnInstallerThatDoesNotStartIsReported) {
  Settings(kUpdateSettings);
  WriteUpdateAnswer("2.1");
  const std::string folder = WriteUpdateFolder(UpdatePackageText({{"taxdesk:3", "taxdesk.exe", "program"}}));
  WritePrivateProfileStringA("Update", "UpdateFolder", folder.c_str(), ini_.c_str());
  const std::string installer = ExeFolder() + ServiceString(kIdsInstaller);
  // With the installer renamed, the start from the program's folder has to fail.
  ASSERT_TRUE(MoveFileA(installer.c_str(), (installer + ".OFF").c_str()));
  // An installer in the update folder is never run.
  CopyFileA((installer + ".OFF").c_str(), (folder + "\\" + ServiceString(kIdsInstaller)).c_str(), FALSE);
  TestModule module;
  {
    AfxTestHookScope hook(&Fail);
    AfxTestHook::QueueDialog(kUpdateDialogTemplate, IDOK);
    AfxTestHook::QueueMessageBox(IDOK);
    module.CheckForUpdates();
    // The transcript holds the update dialog first and the error box second, hence index 1 below.
    ASSERT_EQ(AfxTestHook::Transcript().size(), 2u);
    char text[256];
    snprintf(text, sizeof text, ServiceString(kIdsInstallerFailed).c_str(), ServiceString(kIdsInstaller).c_str());
    EXPECT_EQ(std::string(LPCSTR(AfxTestHook::Transcript()[1].text)), text);
    EXPECT_EQ(AfxTestHook::Transcript()[1].type & MB_ICONMASK, UINT(MB_ICONHAND));
  }
  // Puts the installer back under its name, which the test of a successful start depends on.
  ASSERT_TRUE(MoveFileA((installer + ".OFF").c_str(), installer.c_str()));
  // Gives a copy started from the update folder time to write its log, so that the absence of the
  // file means something.
  Sleep(200);
  EXPECT_FALSE(Exists(folder + "\\INSTALLER.LOG"));
}

TEST_F(ServiceModuleTest, ADamagedPackageIsRefusedBeforeAnythingRuns) {
  Settings(kUpdateSettings);
  std::string text = UpdatePackageText({{"taxdesk:3", "taxdesk.exe", "program"}});
  // The first case changes a byte of the body but keeps the old sha256 record, so the two no
  // longer agree. The replacement works on a copy, because the other cases still need the sound
  // text.
  const std::string packages[] = {
      std::string(text).replace(text.find("program"), 1, "P"),  // a changed byte
      text.substr(0, text.size() / 2),                           // cut
      text.substr(0, text.find("sha256")),                       // no record
  };
  for (const std::string& package : packages) {
    const std::string folder = WriteUpdateFolder(package);
    WritePrivateProfileStringA("Update", "UpdateFolder", folder.c_str(), ini_.c_str());
    TestModule module;
    AfxTestHookScope hook(&Fail);
    AfxTestHook::QueueMessageBox(IDOK);
    module.CheckForUpdates();
    // One entry means that the error box came alone and the update dialog was never opened.
    ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
    EXPECT_EQ(std::string(LPCSTR(AfxTestHook::Transcript()[0].text)), ServiceString(kIdsUpdateFailed));
  }
  // Settings ran once before the loop, so this covers all three packages: none of them led to a
  // request.
  EXPECT_TRUE(Calls("SubmitSizedRequest").empty());
}

TEST(UpdateReaderTest, ApplyRefusesAPackageChangedSinceItWasRead) {
  const std::string folder = WriteUpdateFolder(UpdatePackageText({{"a:1", "x", "y"}}));
  const std::string path = folder + "\\" + ServiceString(kIdsUpdatePackage);
  // Starts at 1 so that the constructor has to write the 0 itself.
  uint16_t status = 1;
  UpdateReader reader(&status, path);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(reader.Prepare("taxdesk"), 0);
  ASSERT_EQ(reader.SetProgramPath("C:\\taxdesk.exe"), 0);
  EXPECT_EQ(reader.Apply(), 0);
  // The new package is sound in itself, with a matching sha256 record. Apply must therefore
  // compare it with what was read earlier; checking the record alone would let it through.
  WriteAll(path, UpdatePackageText({{"a:1", "x", "z"}}));
  EXPECT_NE(reader.Apply(), 0);
}

// A return with nothing but a path and a name, enough for the transmission tests, which set it as
// the module's document.
class FakeReturn : public DocumentObject {
 public:
  FakeReturn() : DocumentObject("C:\\returns\\SAMPLE.DAT", "FakeReturn") {}
};

// Ends inside the RETURN section, so the keys that a test appends, such as Answer or Delay, belong
// to that request.
const char kTransmitSettings[] = "[Connection]\nConnected=1\n[Request:RETURN]\n";

TEST_F(ServiceModuleTest, ATransmissionRenamesAndShowsTheReceivedFile) {
  Settings(std::string(kTransmitSettings) + "Answer=RESULT.tmp\nDelay=30\n");
  CreateDirectoryA((ExeFolder() + "SERVICEDATA").c_str(), nullptr);
  WriteAll(ExeFolder() + "SERVICEDATA\\RESULT.tmp", "<html>received</html>");
  TestModule module;
  CreateDirectoryA(module.target.c_str(), nullptr);
  // Removes the result of an earlier run, so the file found below must come from this
  // transmission.
  DeleteFileA((module.target + "RESULT.htm").c_str());
  FakeReturn document;
  EXPECT_EQ(module.TransmitReturn("taxdesk"), 0);  // no return
  module.document = &document;
  // The answer arrives as RESULT.tmp in the target folder, is renamed to RESULT.htm and then
  // shown. The checks below follow these steps: the old name is gone, the content is unchanged and
  // the page opened is the renamed file.
  EXPECT_EQ(module.TransmitReturn("taxdesk"), 1);
  EXPECT_FALSE(Exists(module.target + "RESULT.tmp"));
  EXPECT_EQ(ReadAll(module.target + "RESULT.htm"), "<html>received</html>");
  ASSERT_EQ(Calls("ShowText").size(), 1u);
  EXPECT_EQ(Calls("ShowText")[0], "ShowText " + module.target + "RESULT.htm");
  EXPECT_NE(Calls("SubmitRequest")[0].find("\"RETURN\" \"" + module.target + "\""), std::string::npos);
}

// The request text's pieces of a form's values: each field with a value,
// as the form shows it, numbers without group commas, fields without one
// left out.
TEST(ServiceRequestText, EachValueOfTheFormIsAPieceOfTheText) {
  DocFixture fx{std::string(TD_TEST_OUT) + "\\request.doc"};
  FormDocument* ret = fx.NewReturn();
  FormInstance* main = nullptr;
  ASSERT_EQ(kStatusOk, ret->OpenMainForm(&main, nullptr, nullptr));
  ASSERT_NE(nullptr, main);
  struct Stored {
    const char* field;
    uint8_t code;
    const char* text;
  } const stored[] = {{"NAME", 7, "Harbor Freight & Co"}, {"L1A", 10, "1234567"}};
  for (const Stored& v : stored) {
    StatusCode st = kStatusOk;
    const uint16_t field = main->GetFieldNumber(NameKey(v.field), st);
    // The unique_ptr keeps the record for the length of the loop body; SetFieldValue is given a
    // plain pointer.
    std::unique_ptr<ValueRecord> value(ValueRecord::Make(&st, v.code, 0, v.text));
    ASSERT_EQ(kStatusOk, main->SetFieldValue(field, 0, value.get(), StoreOrigin::User)) << v.field;
  }
  TestModule module;
  std::string out = "T=taxdesk;";
  // The pieces are added behind the text already in out, each as name, equals sign, value and
  // semicolon. The result is 1 for a form and 0 for a null one.
  EXPECT_EQ(1, module.AppendFieldPieces(main, out));
  EXPECT_EQ("T=taxdesk;NAME=Harbor Freight & Co;L1A=1234567;", out);
  std::string none;
  EXPECT_EQ(0, module.AppendFieldPieces(nullptr, none));
}

// A timer callback takes no pointer of the caller's, so the module and the result pass through
// these globals.
TestModule* nestedModule = nullptr;
int nestedTransmit = -1;
void CALLBACK SecondTransmit(HWND, UINT, UINT_PTR timer, DWORD) {
  // The timer would fire again and again, so it is stopped before the nested call.
  KillTimer(nullptr, timer);
  nestedTransmit = nestedModule->TransmitReturn("taxdesk");
}

TEST_F(ServiceModuleTest, ASecondTransmissionDuringTheWaitAnswersZero) {
  Settings(std::string(kTransmitSettings) + "Answer=RESULT.tmp\nDelay=400\n");
  TestModule module;
  CreateDirectoryA(module.target.c_str(), nullptr);
  FakeReturn document;
  module.document = &document;
  nestedModule = &module;
  // -1 means that the callback has not run. The 0 expected later therefore proves both that the
  // second call happened and that it was turned away.
  nestedTransmit = -1;
  // The timer fires after about 50 ms, well inside the 400 ms delay of the answer. It can fire
  // there because the module handles messages while it waits.
  SetTimer(nullptr, 0, 50, &SecondTransmit);
  EXPECT_EQ(module.TransmitReturn("taxdesk"), 1);
  EXPECT_EQ(nestedTransmit, 0);
  EXPECT_EQ(Calls("SubmitRequest").size(), 1u);
}

TEST_F(ServiceModuleTest, AForeignAnswerPathIsNeitherRenamedNorOpened) {
  // The file lies one level above the target folder. The answer names it by its full path, and the
  // module must leave it alone and answer 0.
  const std::string foreign = kOut + "\\foreign.tmp";
  WriteAll(foreign, "not ours");
  Settings(std::string(kTransmitSettings) + "AnswerText=" + foreign + "\n");
  TestModule module;
  CreateDirectoryA(module.target.c_str(), nullptr);
  FakeReturn document;
  module.document = &document;
  EXPECT_EQ(module.TransmitReturn("taxdesk"), 0);
  EXPECT_TRUE(Exists(foreign));
  EXPECT_FALSE(Exists(kOut + "\\foreign.htm"));
  EXPECT_TRUE(Calls("ShowText").empty());
  // Nor a name that climbs out of the folder.
  EXPECT_EQ(ServiceModule::IsInFolder(module.target + "..\\foreign.tmp", module.target), 0);
}

TEST_F(ServiceModuleTest, ATransmissionThatNeverCompletesEndsByTheTimeout) {
  Settings(std::string(kTransmitSettings) + "Delay=never\n");
  // Settings has set the override to 2. Setting it back to 0 lets the RequestTimeout of 1 second
  // from the ini file take effect.
  GetServiceState().timeoutOverride = 0;
  WritePrivateProfileStringA("Service", "RequestTimeout", "1", ini_.c_str());
  TestModule module;
  FakeReturn document;
  module.document = &document;
  const DWORD start = GetTickCount();
  EXPECT_EQ(module.TransmitReturn("taxdesk"), 0);
  // Unsigned subtraction gives the right span even if the tick count wraps in between.
  const DWORD spent = GetTickCount() - start;
  // The lower bound stays a little under the full second because the tick count moves in coarse
  // steps; the upper one leaves room for a busy machine.
  EXPECT_GE(spent, 900u);
  EXPECT_LT(spent, 5000u);
  ASSERT_FALSE(Calls("ReportError").empty());
  EXPECT_EQ(Calls("ReportError").back(), "ReportError 2 0 0");
}

// The new extension follows the case of the old one, so .tmp becomes .htm and .TMP becomes .HTM.
// Other extensions stay, and a .tmp in a folder name is not touched.
TEST(ServiceModuleNames, TheReceivedFileGetsItsNewExtension) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"C:\\a\\R.tmp", "C:\\a\\R.htm"}, {"C:\\a\\R.TMP", "C:\\a\\R.HTM"}, {"C:\\a\\R.txt", "C:\\a\\R.txt"},
               {"C:\\a.tmp\\R", "C:\\a.tmp\\R"}};
  for (const auto& c : cases) EXPECT_EQ(ServiceModule::RenameReceived(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// Under tools only (update_dialog_screenshot.sh): the update dialog after its
// check, held on screen until the picture is taken.
const char* screenshotDone = nullptr;
// While the status still shows the checking text, the timer is set again for another 200 ms. After
// that the ready file tells the script to take its picture, and the loop holds the thread, and
// with it the dialog, until the done file appears.
void CALLBACK Hold(HWND dialog, UINT, UINT_PTR timer, DWORD) {
  KillTimer(dialog, timer);
  char text[256] = "";
  GetDlgItemTextA(dialog, kIdcUpdateStatus, text, sizeof text);
  if (std::string(text) == ServiceString(kIdsUpdateChecking)) {
    SetTimer(dialog, 1, 200, &Hold);  // the check has not run yet
    return;
  }
  WriteAll(getenv("TD_SCREENSHOT_READY"), "");
  while (GetFileAttributesA(screenshotDone) == INVALID_FILE_ATTRIBUTES) Sleep(100);
  // Posted rather than sent, so the dialog closes after this callback has returned.
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

class HeldUpdateDialog : public UpdateDialog {
 public:
  using UpdateDialog::UpdateDialog;
  // The base class sets the dialog up first; the timer then gives the posted check 300 ms before
  // Hold looks at the status.
  BOOL OnInitDialog() override {
    UpdateDialog::OnInitDialog();
    ::SetTimer(GetSafeHwnd(), 1, 300, &Hold);
    return TRUE;
  }
};

TEST(Screenshot, HoldsTheUpdateDialogForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  screenshotDone = getenv("TD_SCREENSHOT_DONE");
  // Without both variables the test is skipped, since Hold would otherwise wait for a file that
  // nobody creates.
  if (ready == nullptr || screenshotDone == nullptr) GTEST_SKIP() << "only for update_dialog_screenshot.sh";
  Settings(kUpdateSettings);
  WriteUpdateAnswer("2.1");
  UpdateReader reader;
  // Parses the package text directly, so no update folder or ini setting is needed here.
  ASSERT_EQ(reader.Parse(UpdatePackageText({{"taxdesk:4", "taxdesk.exe", "program"}})), 0);
  HeldUpdateDialog dialog(kUpdateDialogTemplate, reader);
  dialog.DoModal();
}

}  // namespace
