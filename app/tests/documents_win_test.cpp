// The document base and the document manager over a test document: the
// application's document list, windows joining and leaving, the close
// question, the safe write, opening new, from a template, from a file and
// several at once in the live older file dialog, dropped files, and the
// navigation module's pending request.
#include <direct.h>

#include "app/AppNavigationModule.h"
#include "framework/ResourceIds.h"
#include "app/tests/DocumentTest.h"
#include "framework/ControlBar.h"

namespace {

// Drives document objects and their manager against a test application, frame and documents that
// record what reaches them. A test usually builds a document, calls one operation, then compares
// the evidence: the frame's events, the manager's made and ready lists, the recent files, the
// message boxes shown or the bytes on disk. Answers to boxes and file dialogs are queued through
// AfxTestHook and have to be queued before the call that asks. The application object outlives the
// single test, so tests compare against a count taken first or clear the recent list before
// acting.
DocumentTestApp gApp;
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// A plain child window of the main frame that answers the close query.
class QueryWindow : public CWnd {
 public:
  // The answer decides the window's fate in QueryCloseWindows: nonzero refuses and the window
  // stays, zero lets it be destroyed and taken off the list.
  explicit QueryWindow(LRESULT answer) : answer_(answer) {}
  BOOL Make(CWnd* parent) {
    return CreateEx(0, "Static", "", WS_CHILD, CRect(0, 0, 10, 10), parent, 0);
  }
  afx_msg LRESULT OnQuery(WPARAM, LPARAM) {
    ++asked;
    return answer_;
  }
  int asked = 0;
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT answer_;
};

// The number here has to match the one the tests hand to QueryCloseWindows and SendToAll; with
// another number OnQuery would not run and asked would stay 0.
BEGIN_MESSAGE_MAP(QueryWindow, CWnd)
  ON_MESSAGE(4028, OnQuery)
END_MESSAGE_MAP()

class DocumentObjectTest : public DocumentTestBase {};

TEST_F(DocumentObjectTest, JoinsTheApplicationListAndTellsTheFrameWhenItGoes) {
  const size_t before = gApp.Documents().size();
  // Made on the heap so that the test can delete it midway and look at what its destructor leaves
  // behind.
  auto* document = new TestDocument(nullptr, "C:\\RETURNS\\ACME.DAT", nullptr);
  ASSERT_EQ(before + 1, gApp.Documents().size());
  document->Activate(1);
  EXPECT_EQ(document, gApp.GetActiveDocument());
  delete document;
  EXPECT_EQ(before, gApp.Documents().size());
  EXPECT_EQ(nullptr, gApp.GetActiveDocument());
  ASSERT_FALSE(frame_->events.empty());
  const auto& last = frame_->events.back();
  EXPECT_EQ(0u, last.code);
  // The document is already deleted here, so the recorded pointer is only compared, never
  // followed.
  EXPECT_EQ(document, last.event.document);
  EXPECT_EQ(1u, last.event.refresh);
}

TEST_F(DocumentObjectTest, AFailedStatusLeavesTheDocumentOutOfTheList) {
  const size_t before = gApp.Documents().size();
  // The constructor reads the status it is given: one that is already nonzero on entry makes it
  // skip both joining the list and taking the path.
  StatusCode status = 3;
  TestDocument document(&status, "C:\\X.DAT", nullptr);
  EXPECT_EQ(before, gApp.Documents().size());
  CString path;
  EXPECT_TRUE(document.GetPathName(path).IsEmpty());
}

TEST_F(DocumentObjectTest, FileNameIsTheTextAfterTheLastBackslash) {
  // With no backslash the whole path is the name; with one at the very end the name is empty, not
  // the folder's name.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"C:\\RETURNS\\ACME.DAT", "ACME.DAT"}, {"ACME.DAT", "ACME.DAT"}, {"C:\\RETURNS\\", ""}, {"", ""}};
  for (const auto& c : cases) {
    TestDocument document(nullptr, c.path, nullptr);
    CString name;
    EXPECT_STREQ(c.name, document.GetFileName(name)) << c.path;
  }
}

TEST_F(DocumentObjectTest, SetPathNamePostsThePathChange) {
  TestDocument document(nullptr, "", nullptr);
  MSG msg;
  while (PeekMessageA(&msg, frame_->GetSafeHwnd(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // The count is taken after the queue has been emptied, so a path change posted earlier is not
  // credited to SetPathName. The notice is posted, not sent, so it arrives only when the second
  // loop pumps the queue.
  const int before = frame_->pathChanges;
  document.SetPathName("C:\\A.DAT");
  while (PeekMessageA(&msg, frame_->GetSafeHwnd(), 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(before + 1, frame_->pathChanges);
}

TEST_F(DocumentObjectTest, ActiveAndLastActiveWindows) {
  TestDocument document(nullptr, "", nullptr);
  CWnd a, b;
  ASSERT_EQ(0, document.AddWindow(&a));
  ASSERT_EQ(0, document.AddWindow(&b));
  document.SetActiveWindow(&a);
  // Clearing the active window leaves the last active one in place, so a is still remembered after
  // focus has gone.
  document.SetActiveWindow(nullptr);
  EXPECT_EQ(nullptr, document.GetActiveWindow());
  EXPECT_EQ(&a, document.GetLastActiveWindow());
  document.SetActiveWindow(&b);
  // b is both the active and the last active window here. Removing it clears both, and the
  // document does not fall back to a although a is still in its list.
  document.RemoveWindow(&b);
  EXPECT_EQ(nullptr, document.GetActiveWindow());
  EXPECT_EQ(nullptr, document.GetLastActiveWindow());
  // a is declared after the document and so is destroyed before it; taking it off the list keeps
  // the document from holding a pointer to a dead window.
  document.RemoveWindow(&a);
}

TEST_F(DocumentObjectTest, OpenWindowJoinsOnlyWhenTheFrameTakesIt) {
  TestDocument document(nullptr, "", nullptr);
  CWnd window;
  // The frame's answer decides: 0 turns the window away with kStatusWindowRefused and the list
  // stays empty, 1 lets it join.
  frame_->openAnswer = 0;
  EXPECT_EQ(kStatusWindowRefused, document.OpenWindow(&window, 0, "class"));
  EXPECT_TRUE(document.GetWindowList().empty());
  frame_->openAnswer = 1;
  EXPECT_EQ(0, document.OpenWindow(&window, 0, "class"));
  EXPECT_EQ(1u, document.GetWindowList().size());
  // The refused attempt was recorded too, so the accepted one is the second entry, index 1.
  ASSERT_EQ(2u, frame_->opens.size());
  EXPECT_EQ(&window, frame_->opens[1].window);
  EXPECT_STREQ("class", frame_->opens[1].text);
  document.RemoveWindow(&window);
}

TEST_F(DocumentObjectTest, QueryCloseWindowsAsksEachRefusingWindowOnce) {
  QueryWindow a(1), b(1), c(1);  // made first: the document goes first
  TestDocument document(nullptr, "", nullptr);
  for (QueryWindow* w : {&a, &b, &c}) {
    ASSERT_TRUE(w->Make(frame_));
    document.AddWindow(w);
  }
  // Each window answers 1 and stays. As none is removed, the walk has no reason to start over, and
  // each count ends at 1.
  document.QueryCloseWindows(4028, 0, 0);
  EXPECT_EQ(3u, document.GetWindowList().size());
  EXPECT_EQ(1, a.asked);
  EXPECT_EQ(1, b.asked);
  EXPECT_EQ(1, c.asked);
}

TEST_F(DocumentObjectTest, QueryCloseWindowsAsksAgainAfterARemoval) {
  QueryWindow keep(1), leave(0);
  TestDocument document(nullptr, "", nullptr);
  ASSERT_TRUE(keep.Make(frame_));
  ASSERT_TRUE(leave.Make(frame_));
  document.AddWindow(&leave);
  document.AddWindow(&keep);  // asked first, from the end
  // The list is leave, keep, and the walk goes from the end. keep is asked and refuses, leave is
  // asked and goes, then the restarted walk asks keep a second time: keep 2, leave 1.
  document.QueryCloseWindows(4028, 0, 0);
  ASSERT_EQ(1u, document.GetWindowList().size());
  EXPECT_EQ(&keep, document.GetWindowList()[0]);
  EXPECT_EQ(nullptr, leave.GetSafeHwnd());
  EXPECT_EQ(1, leave.asked);
  EXPECT_EQ(2, keep.asked);  // asked again once the walk restarts from the end
}

TEST_F(DocumentObjectTest, CloseWindowsDeletesThoseWithoutASystemWindowAndDestroysTheRest) {
  TestDocument document(nullptr, "", nullptr);
  auto* loose = new CWnd;  // no system window: deleted
  // On the stack, unlike loose: CloseWindows may destroy its system window but must not delete the
  // object.
  QueryWindow child(1);
  ASSERT_TRUE(child.Make(frame_));
  document.AddWindow(loose);
  document.AddWindow(&child);
  document.CloseWindows();
  EXPECT_TRUE(document.GetWindowList().empty());
  EXPECT_EQ(nullptr, child.GetSafeHwnd());
}

TEST_F(DocumentObjectTest, InitializeWithoutABackslashChangesNothing) {
  TestDocument document(nullptr, "ACME.DAT", nullptr);
  char before[MAX_PATH];
  _getcwd(before, sizeof before);
  gApp.recent.clear();
  // The qualified call runs the base class version directly, bypassing any override in
  // TestDocument. A path without a backslash names no folder, so the result is still 0 while the
  // current directory and the recent list stay as they were.
  EXPECT_EQ(0, document.DocumentObject::Initialize(1, 1));
  char after[MAX_PATH];
  _getcwd(after, sizeof after);
  EXPECT_STREQ(before, after);
  EXPECT_TRUE(gApp.recent.empty());
}

TEST_F(DocumentObjectTest, InitializeMovesToTheFolderAndRecordsTheFile) {
  const std::string folder = FreshFolder("init");
  const std::string path = folder + "\\ACME.DAT";
  TestDocument document(nullptr, path.c_str(), nullptr);
  // The current directory belongs to the whole process, so it is saved here and put back at the
  // end; otherwise later tests would run inside this test's folder.
  char before[MAX_PATH];
  _getcwd(before, sizeof before);
  gApp.recent.clear();
  EXPECT_EQ(0, document.DocumentObject::Initialize(1, 1));
  char after[MAX_PATH];
  _getcwd(after, sizeof after);
  // Compared without regard to case, since Windows may report the same folder in a different case
  // than the test wrote it.
  EXPECT_EQ(0, lstrcmpiA(folder.c_str(), after)) << after;
  EXPECT_EQ(std::vector<std::string>{path}, gApp.recent);
  _chdir(before);
}

TEST_F(DocumentObjectTest, WithoutAMainWindowNothingIsSent) {
  AfxGetApp()->m_pMainWnd = nullptr;
  {
    // The inner block makes the document go while there is still no main window, so its destructor
    // is covered as well: the event it would otherwise send to the frame must not appear in the
    // list checked below.
    TestDocument document(nullptr, "", nullptr);
    document.NotifyFrame(1);
    EXPECT_EQ(0, document.InstallCommandBars(nullptr));
    EXPECT_EQ(0, document.Close(0, 1));
  }
  AfxGetApp()->m_pMainWnd = frame_;
  EXPECT_TRUE(frame_->events.empty());
}

TEST_F(DocumentObjectTest, InstallCommandBarsSendsTheSetAndAnswersTheFrame) {
  TestDocument document(nullptr, "", nullptr);
  CommandBarSet set(30001);
  // The set travels by pointer inside the event with code 1. The call gives 7 here, where it gives
  // 0 when there is no main window to send to.
  EXPECT_EQ(7, document.InstallCommandBars(&set));
  ASSERT_EQ(1u, frame_->events.size());
  EXPECT_EQ(1u, frame_->events[0].code);
  EXPECT_EQ(&set, frame_->events[0].event.commandBars);
}

TEST_F(DocumentObjectTest, CommandBarSetMakesAHiddenToolBarUntilInstalled) {
  CommandBarSet set(30001);
  EXPECT_NE(nullptr, set.GetSafeHmenu());
  // A set made from one id alone already has its menu, but 0xFFFF as accelerator id and no tool
  // bar until CreateToolBar succeeds.
  EXPECT_EQ(0xFFFFu, set.GetAcceleratorId());
  const uint32_t ids[] = {10000, 0xE101, 0, 0xE103};
  ASSERT_EQ(0, set.CreateToolBar(30001, ids, 4));
  ASSERT_NE(nullptr, set.GetToolBar());
  HWND bar = set.GetToolBar()->GetSafeHwnd();
  EXPECT_FALSE(::IsWindowVisible(bar));
  // The bar has a system window at once, but it is hidden and is not yet a child of the main
  // frame.
  EXPECT_NE(frame_->GetSafeHwnd(), ::GetParent(bar));
  EXPECT_EQ(0xE800, ::GetDlgCtrlID(bar));
  // A second set, so that a null GetToolBar proves the failed creation stored nothing.
  CommandBarSet missing(30001);
  EXPECT_EQ(kStatusToolBarFailed, missing.CreateToolBar(29999, ids, 4));
  EXPECT_EQ(nullptr, missing.GetToolBar());
}

TEST_F(DocumentObjectTest, WalkersSendToEveryWindowAndDestroyThem) {
  QueryWindow a(1), b(1);
  ASSERT_TRUE(a.Make(frame_));
  ASSERT_TRUE(b.Make(frame_));
  std::vector<CWnd*> windows{&a, &b};
  StatusCode status = 0;
  WindowWalker copy(&status, windows);
  EXPECT_EQ(0, status);
  // If the walker only referred to the caller's vector, it would now have no windows and both
  // counts below would stay 0.
  windows.clear();  // the walker has its own copy
  EXPECT_EQ(1, copy.SendToAll(4028, 0, 0));
  EXPECT_EQ(1, a.asked);
  EXPECT_EQ(1, b.asked);
  // Destroys the system windows only; a and b are stack objects and remain valid, which is why
  // their handles can still be read.
  EXPECT_EQ(1, copy.DestroyAll());
  EXPECT_EQ(nullptr, a.GetSafeHwnd());
  EXPECT_EQ(nullptr, b.GetSafeHwnd());
}

// ---- the close question

class ManagerTest : public DocumentTestBase {
 protected:
  // Only the name of the file is prepared. Tests that need it on disk write it themselves, and the
  // others rely on it being absent from the fresh folder.
  void SetUp() override {
    DocumentTestBase::SetUp();
    folder_ = FreshFolder("manager");
    path_ = folder_ + "\\RETURN.DAT";
  }
  std::string folder_, path_;
};

TEST_F(ManagerTest, CloseWithoutChangesAsksNothing) {
  TestManager manager;
  TestDocument document(nullptr, path_.c_str(), &manager);
  // An unmodified document closes without a box and without a write, so nothing is queued for this
  // call.
  EXPECT_EQ(0, document.Close(0, 1));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(0, document.writes);
}

TEST_F(ManagerTest, CancelledCloseQuestionKeepsTheDocumentAndItsWindows) {
  TestManager manager;
  // Declared before the document so that it outlives it: the cancelled close leaves the window on
  // the document's list until the document is destroyed.
  QueryWindow window(1);
  TestDocument document(nullptr, path_.c_str(), &manager);
  ASSERT_TRUE(window.Make(frame_));
  document.AddWindow(&window);
  document.SetModified(1);
  AfxTestHook::QueueMessageBox(IDCANCEL);
  // The question comes before any window is closed, so Cancel can stop the close with
  // kStatusCancelled and leave the window and the list untouched.
  EXPECT_EQ(kStatusCancelled, document.Close(0, 1));
  EXPECT_NE(nullptr, window.GetSafeHwnd());
  EXPECT_EQ(1u, document.GetWindowList().size());
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(LoadText(10505), std::string(Boxes()[0].text));
  EXPECT_EQ("RETURN.DAT", std::string(Boxes()[0].caption));  // the file name
  // 0x33 is MB_YESNOCANCEL, 3, together with MB_ICONEXCLAMATION, 0x30.
  EXPECT_EQ(0x33u, Boxes()[0].type);
}

TEST_F(ManagerTest, SaveIfModifiedAnswers) {
  // A result of 1 means the caller may go on, 0 that it must stop. Yes and No both give 1 and
  // differ only in the write; Cancel gives 0 while the status stays 0, so stopping is not reported
  // as an error.
  const struct {
    int answer;      // 0: no question expected
    uint16_t modified;
    int result;
    int writes;
  } cases[] = {
      {0, 0, 1, 0},           // unchanged: go on, no question
      {IDYES, 1, 1, 1},       // saved
      {IDNO, 1, 1, 0},        // go on without saving
      {IDCANCEL, 1, 0, 0},    // stop quietly
  };
  for (const auto& c : cases) {
    // A new manager and document for each row, so that the write count starts from zero each time.
    TestManager manager;
    WriteFileBytes(path_, "old");
    TestDocument document(nullptr, path_.c_str(), &manager);
    document.content = "new";
    document.SetModified(c.modified);
    if (c.answer != 0) AfxTestHook::QueueMessageBox(c.answer);
    StatusCode status = 0;
    EXPECT_EQ(c.result, manager.SaveIfModified(&status, &document)) << c.answer;
    EXPECT_EQ(0, status) << c.answer;
    EXPECT_EQ(c.writes, document.writes) << c.answer;
  }
}

TEST_F(ManagerTest, WithoutAQuestionChangesAreSaved) {
  // Zero in place of the question's text id turns the question off: Close then saves a modified
  // document straight away.
  TestManager manager(0);
  TestDocument document(nullptr, path_.c_str(), &manager);
  document.content = "saved without asking";
  document.SetModified(1);
  EXPECT_EQ(0, document.Close(0, 1));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ("saved without asking", ReadFileBytes(path_));
}

TEST_F(ManagerTest, SaveAsCancelledLeavesTheDocumentUntitled) {
  TestManager manager;
  TestDocument document(nullptr, "", &manager);
  document.SetModified(1);
  AfxTestHook::QueueCommonDialog(IDCANCEL);
  StatusCode status = 0;
  // An empty path makes the document untitled, so Save has to ask for a name. Cancelling gives 0
  // with status 0, and the document stays untitled and unwritten.
  EXPECT_EQ(0, manager.Save(&status, &document));
  EXPECT_EQ(0, status);
  EXPECT_EQ(1, manager.IsUntitled(&document));
  EXPECT_EQ(0, document.writes);
}

TEST_F(ManagerTest, SaveAsWritesUnderTheChosenName) {
  TestManager manager;
  TestDocument document(nullptr, "", &manager);
  document.content = "chosen";
  AfxTestHook::QueueCommonDialog(IDOK, path_.c_str());
  StatusCode status = 0;
  // The document was never marked modified: SaveAs writes regardless, and the document takes the
  // chosen path as its own.
  EXPECT_EQ(1, manager.SaveAs(&status, &document));
  EXPECT_EQ(0, status);
  CString path;
  EXPECT_STREQ(path_.c_str(), document.GetPathName(path));
  EXPECT_EQ("chosen", ReadFileBytes(path_));
}

TEST_F(ManagerTest, WriteFileReplacesTheFileAndLeavesNoTemporaryFile) {
  TestManager manager;
  WriteFileBytes(path_, "old contents");
  TestDocument document(nullptr, path_.c_str(), &manager);
  document.content = "new contents";
  document.SetModified(1);
  gApp.recent.clear();
  StatusCode status = 0;
  EXPECT_EQ(1, manager.WriteFile(&status, &document));
  EXPECT_EQ(0, status);
  EXPECT_EQ("new contents", ReadFileBytes(path_));
  EXPECT_EQ(0, document.IsModified());
  EXPECT_EQ(1, document.afterSaves);
  EXPECT_EQ(std::vector<std::string>{path_}, gApp.recent);
  // Exactly one name in the folder shows that no helper file of the save stays beside the result.
  EXPECT_EQ(std::vector<std::string>{"RETURN.DAT"}, FilesLike(folder_, "*.*"));
}

TEST_F(ManagerTest, WriteFileMakesAFileThatDidNotExist) {
  TestManager manager;
  TestDocument document(nullptr, path_.c_str(), &manager);
  document.content = "first save";
  StatusCode status = 0;
  // There is no old file to replace here, so the save must also succeed when the target is
  // missing.
  EXPECT_EQ(1, manager.WriteFile(&status, &document));
  EXPECT_EQ("first save", ReadFileBytes(path_));
}

TEST_F(ManagerTest, AFailingWriteLeavesTheOldFileByteForByte) {
  TestManager manager;
  std::string old("old\0bytes\r\n\x7F\xFF", 15);
  WriteFileBytes(path_, old);
  TestDocument document(nullptr, path_.c_str(), &manager);
  document.content = "never written";
  document.SetModified(1);
  // Makes the document's own write fail. WriteFile then returns 0 and passes 107 on unchanged, the
  // change mark stays set, and the after-save step still runs once, as it does on success.
  document.writeStatus = 107;
  StatusCode status = 0;
  EXPECT_EQ(0, manager.WriteFile(&status, &document));
  EXPECT_EQ(107, status);
  EXPECT_EQ(old, ReadFileBytes(path_));
  EXPECT_EQ(1, document.IsModified());
  EXPECT_EQ(1, document.afterSaves);
  EXPECT_EQ(std::vector<std::string>{"RETURN.DAT"}, FilesLike(folder_, "*.*"));
}

TEST_F(ManagerTest, AWriteThatCannotReplaceKeepsTheOldFileAndTheChanges) {
  TestManager manager;
  WriteFileBytes(path_, "kept");
  // Opened without sharing deletion, the old file cannot be replaced.
  HANDLE held = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  TestDocument document(nullptr, path_.c_str(), &manager);
  document.content = "replacement";
  document.SetModified(1);
  StatusCode status = 0;
  EXPECT_EQ(0, manager.WriteFile(&status, &document));
  // Released only after WriteFile has tried, so that the replacing step meets the open handle.
  CloseHandle(held);
  // Only a nonzero status is required here, without fixing which one, unlike the failing write
  // above, where the document supplies the number.
  EXPECT_NE(0, status);
  EXPECT_EQ("kept", ReadFileBytes(path_));
  EXPECT_EQ(1, document.IsModified());  // Write cleared it; the failure puts it back
  EXPECT_EQ(1, document.afterSaves);
  EXPECT_EQ(std::vector<std::string>{"RETURN.DAT"}, FilesLike(folder_, "*.*"));
}

TEST_F(ManagerTest, FileErrorsMapToTheirTexts) {
  // Most rows have a text of their own, but 10250 and 3 share 9028. For example, status 117 shows
  // text 9019 under the caption 9004.
  const struct {
    StatusCode status;
    UINT text;
  } cases[] = {{107, 9027}, {117, 9019}, {124, 9020}, {125, 9021}, {127, 9022}, {128, 9023},
               {129, 9024}, {131, 9025}, {542, 9026}, {10250, 9028}, {3, 9028}};
  TestManager manager;
  for (const auto& c : cases) {
    AfxTestHook::QueueMessageBox(IDOK);
    StatusCode status = c.status;
    manager.ReportFileError(&status, 9004);
    // The status goes in by pointer but is only read: reporting an error does not clear it for the
    // caller.
    EXPECT_EQ(c.status, status);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(LoadText(c.text), std::string(Boxes().back().text)) << c.status;
    EXPECT_EQ(LoadText(9004), std::string(Boxes().back().caption));
    EXPECT_EQ(UINT(MB_OK | MB_ICONEXCLAMATION), Boxes().back().type);
  }
  // Boxes from the loop are still on record, so silence for status 0 is shown by an unchanged
  // count, not by an empty list.
  const size_t shown = Boxes().size();
  StatusCode none = 0;
  manager.ReportFileError(&none, 9004);
  EXPECT_EQ(shown, Boxes().size());
}

// ---- opening

TEST_F(ManagerTest, CancelInTheSaveQuestionOfNewMakesNoDocument) {
  TestManager manager;
  TestDocument current(nullptr, path_.c_str(), &manager);
  current.SetModified(1);
  manager.current = &current;
  AfxTestHook::QueueMessageBox(IDCANCEL);
  StatusCode status = 0;
  // A deliberately non-null starting value, never followed, so that the null found afterwards must
  // have been written by Open. Cancel gives 0 with status 0.
  DocumentObject* made = reinterpret_cast<DocumentObject*>(1);
  EXPECT_EQ(0, manager.Open(&status, &made, nullptr));
  EXPECT_EQ(0, status);
  EXPECT_EQ(nullptr, made);
  EXPECT_TRUE(manager.made.empty());
}

TEST_F(ManagerTest, NewDocumentReplacesTheCurrentOne) {
  TestManager manager;
  // On the heap because opening a new document closes and destroys the current one; a stack object
  // would be destroyed twice.
  auto* current = new TestDocument(nullptr, path_.c_str(), &manager);
  manager.current = current;
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  EXPECT_EQ(1, manager.Open(&status, &made, nullptr));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(1, TestDocument::destroyed);  // the current one closed
  ASSERT_EQ(1u, manager.ready.size());
  // The second value tells how the document came about: 0 for a new one, 1 for one opened from a
  // file.
  EXPECT_EQ(0, manager.ready[0].second);
  EXPECT_TRUE(static_cast<TestDocument*>(made)->initialized.empty());  // no file yet
  delete made;
}

TEST_F(ManagerTest, ATemplateOpensAsANewUntitledDocument) {
  TestManager manager;
  const std::string templatePath = folder_ + "\\TEMPLATE.DAT";
  WriteFileBytes(templatePath, "template text");
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  EXPECT_EQ(1, manager.Open(&status, &made, templatePath.c_str()));
  ASSERT_EQ(0, status);
  ASSERT_NE(nullptr, made);
  auto* document = static_cast<TestDocument*>(made);
  EXPECT_EQ(std::vector<std::string>{""}, manager.made);  // made without a path
  EXPECT_EQ("template text", document->content);
  // A template is initialised with 0, 0, a stored file with 1, 1. Together with the empty path
  // this keeps the new document from being tied to the template, so it still counts as untitled.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}}), document->initialized);
  EXPECT_EQ(1, manager.IsUntitled(document));
  ASSERT_EQ(1u, manager.ready.size());
  EXPECT_EQ(0, manager.ready[0].second);
  // The template mode lasts only for the call; left on, it would affect the next document opened.
  EXPECT_EQ(0, manager.IsTemplateMode());
  delete made;
}

TEST_F(ManagerTest, OpenFileReadsTheFileAndInitialisesTheDocument) {
  TestManager manager;
  WriteFileBytes(path_, "stored return");
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  manager.OpenFileAt(&status, &made, path_.c_str());
  ASSERT_EQ(0, status);
  ASSERT_NE(nullptr, made);
  auto* document = static_cast<TestDocument*>(made);
  EXPECT_EQ("stored return", document->content);
  // Both arguments are 1 for a real file, and the ready notice carries 1 as well, in contrast to
  // new and template documents.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 1}}), document->initialized);
  ASSERT_EQ(1u, manager.ready.size());
  EXPECT_EQ(1, manager.ready[0].second);
  delete made;
}

TEST_F(ManagerTest, FailedOpensKeepNoDocument) {
  const struct {
    const char* name;
    StatusCode createStatus;
    StatusCode initStatus;
    StatusCode expected;
    bool exists;
  } cases[] = {
      {"missing file", 0, 0, 117, false},
      {"maker fails", 10250, 0, 10250, true},
      {"initialisation fails", 0, 542, 542, true},
  };
  for (const auto& c : cases) {
    TestManager manager;
    // The folder is shared by the rows, so a file left by an earlier row is removed before
    // deciding whether this one should have it.
    DeleteFileA(path_.c_str());
    if (c.exists) WriteFileBytes(path_, "x");
    manager.createStatus = c.createStatus;
    manager.nextInitStatus = c.initStatus;
    // Taken as a base because the counter is static and runs on across the rows.
    const int destroyed = TestDocument::destroyed;
    StatusCode status = 0;
    DocumentObject* made = reinterpret_cast<DocumentObject*>(1);
    manager.OpenFileAt(&status, &made, path_.c_str());
    EXPECT_EQ(c.expected, status) << c.name;
    EXPECT_EQ(nullptr, made) << c.name;
    EXPECT_TRUE(manager.ready.empty()) << c.name;
    // Only in this row does a document exist when the failure comes, so the manager has to destroy
    // it. In the other two the open stops before there is one.
    if (c.initStatus != 0) {
      EXPECT_EQ(destroyed + 1, TestDocument::destroyed) << c.name;
    }
  }
}

TEST_F(ManagerTest, OpenAsksForTheFileWhenNoPathIsGiven) {
  TestManager manager;
  WriteFileBytes(path_, "asked");
  AfxTestHook::QueueCommonDialog(IDOK, path_.c_str());
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  // With a null path the name comes from the file dialog, here the queued answer, and the rest
  // runs as for a given path.
  manager.OpenFileAt(&status, &made, nullptr);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ("asked", static_cast<TestDocument*>(made)->content);
  delete made;
}

// The older dialog lists the folder's files in list box 1120; selecting
// them shows their names in field 1152, and OK opens each as a document.
TEST_F(ManagerTest, OpenSeveralInTheLiveOlderDialog) {
  TestManager manager(10505, kDialogMultiSelect);
  const char* names[] = {"A.DAT", "B.DAT", "C.DAT"};
  for (const char* n : names) WriteFileBytes(folder_ + "\\" + n, std::string("return ") + n);
  auto* current = new TestDocument(nullptr, "", &manager);
  manager.current = current;
  char before[MAX_PATH];
  _getcwd(before, sizeof before);
  // The dialog is given no folder by this test, so the current directory is what makes it list the
  // three files.
  _chdir(folder_.c_str());
  std::string shownNames;
  // A value no list box count gives: if the callback never ran, -1 remains and the check below can
  // tell that from an empty list.
  int listed = -1;
  AfxTestHook::QueueCommonDialog(IDOK, nullptr, [&](CWnd* dialog) {
    HWND list = ::GetDlgItem(dialog->GetSafeHwnd(), 1120);
    ASSERT_NE(nullptr, list);
    listed = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    ::SendMessageA(list, LB_SETSEL, TRUE, -1);
    ::SendMessageA(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1120, LBN_SELCHANGE), LPARAM(list));
    // Selecting by message does not raise LBN_SELCHANGE, so the notification was sent by hand just
    // above; without it the dialog would not have refreshed this field. It is read before OK is
    // posted, while the dialog is still open.
    char text[256] = "";
    ::GetDlgItemTextA(dialog->GetSafeHwnd(), 1152, text, sizeof text);
    shownNames = text;
    ::PostMessageA(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  manager.OpenFileAt(&status, &made, nullptr);
  _chdir(before);
  EXPECT_EQ(3, listed);
  // The files were created in capitals, but the dialog shows them in lower case with a space
  // between.
  EXPECT_EQ("a.dat b.dat c.dat", shownNames);
  EXPECT_EQ(0, status);
  ASSERT_EQ(3u, manager.ready.size());
  EXPECT_EQ(1, TestDocument::destroyed);  // the current document, once
  // Documents become ready in the order of the names, each with its own file's content and marked
  // as opened from a file.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::string("return ") + names[i], manager.ready[i].first->content);
    EXPECT_EQ(1, manager.ready[i].second);
  }
  // The manager hands the documents over and the test owns them from then on.
  for (auto& r : manager.ready) delete r.first;
}

TEST_F(ManagerTest, ASelectionTooLongForTheBufferShowsItsMessage) {
  TestManager manager(10505, kDialogMultiSelect);
  // Two answers are queued because two things are shown: first the dialog, with a selection of
  // 60000 characters, then the message saying it does not fit.
  AfxTestHook::QueueCommonDialog(IDOK, std::string(60000, 'A').c_str());
  AfxTestHook::QueueMessageBox(IDOK);
  StatusCode status = 0;
  EXPECT_EQ(0, manager.OpenSeveral(&status, nullptr));
  // The user has already been told by the message, so the status stays 0 and the caller has
  // nothing more to report.
  EXPECT_EQ(0, status);
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_EQ(LoadText(9030), std::string(Boxes()[0].text));
  EXPECT_TRUE(manager.made.empty());
}

// ---- dropped files

TEST_F(ManagerTest, OneDroppedFileOpensWithoutAQuestion) {
  TestManager manager;
  WriteFileBytes(path_, "dropped");
  // The second argument is the number of files dropped; with 1 there is no choice to explain, so
  // the file opens at once.
  EXPECT_EQ(1, manager.OpenDroppedFiles(path_.c_str(), 1));
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(1u, manager.ready.size());
  delete manager.ready[0].first;
}

TEST_F(ManagerTest, ThreeDroppedFilesAskOnceAndOpenTheFirst) {
  for (int answer : {IDOK, IDCANCEL}) {
    TestManager manager;
    WriteFileBytes(path_, "first");
    AfxTestHook::QueueMessageBox(answer);
    // Both rounds add to the same record of boxes, so each counts from what was there before.
    const size_t shown = Boxes().size();
    // Only the first path is passed, along with the count 3. OK opens that one file and gives 1;
    // Cancel opens nothing and gives 0.
    EXPECT_EQ(answer == IDOK ? 1 : 0, manager.OpenDroppedFiles(path_.c_str(), 3));
    ASSERT_EQ(shown + 1, Boxes().size());
    EXPECT_NE(std::string::npos, std::string(Boxes().back().text).find(path_)) << "names the first file";
    EXPECT_EQ(UINT(MB_OKCANCEL | MB_ICONINFORMATION), Boxes().back().type);
    EXPECT_EQ(answer == IDOK ? 1u : 0u, manager.ready.size());
    for (auto& r : manager.ready) delete r.first;
  }
}

TEST_F(ManagerTest, ADroppedFileThatFailsIsReportedWithTheOpenCaption) {
  TestManager manager;
  DeleteFileA(path_.c_str());
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_EQ(0, manager.OpenDroppedFiles(path_.c_str(), 1));
  ASSERT_EQ(1u, Boxes().size());
  // A missing file gives status 117, whose text is 9019. The drop has no caller's status to fill,
  // so the manager shows the error itself.
  EXPECT_EQ(LoadText(9019), std::string(Boxes()[0].text));
  EXPECT_EQ(LoadText(9004), std::string(Boxes()[0].caption));
}

// ---- the application's navigation module

class RecordingNavigation : public AppNavigationModule {
 public:
  RecordingNavigation() : AppNavigationModule(10500, 10501, 10502, 10503, 0, 10504, 1) {}
  std::vector<std::string> served;

 protected:
  // Notes the requested screen before calling the base version, which still does its own work, so
  // the recording changes nothing in the outcome.
  void ServeScreenRequest(DocumentObject* document, int opened) override {
    served.push_back("screen " + std::to_string(RequestedScreen()));
    AppNavigationModule::ServeScreenRequest(document, opened);
  }
};

TEST_F(DocumentObjectTest, NavigationServesThePendingRequestOfItsDocumentOnly) {
  RecordingNavigation navigation;
  TestDocument a(nullptr, "", nullptr), b(nullptr, "", nullptr);
  navigation.RequestScreen(&a, 10625, 1, 0xFFFF, 0);
  navigation.RequestScreen(&a, 10509, 1, 0xFFFF, 0);  // replaces the first
  EXPECT_EQ(uint32_t(AppNavigationModule::kRequestScreen), navigation.RequestKindNow());
  // A request is good for one ready document. When b arrives instead of a, nothing is served, yet
  // the request is dropped, so it must be made again below.
  navigation.OnDocumentReady(&b, 1);
  EXPECT_TRUE(navigation.served.empty());
  EXPECT_EQ(uint32_t(AppNavigationModule::kRequestNone), navigation.RequestKindNow());  // cleared all the same

  // The same request with a final argument of 1 is kept as the switched kind, and it is served in
  // the same way.
  navigation.RequestScreen(&a, 10509, 1, 0xFFFF, 0, 1);
  EXPECT_EQ(uint32_t(AppNavigationModule::kRequestScreenSwitched), navigation.RequestKindNow());
  navigation.OnDocumentReady(&a, 1);
  EXPECT_EQ(std::vector<std::string>{"screen 10509"}, navigation.served);
  ASSERT_FALSE(frame_->events.empty());
  EXPECT_EQ(1u, frame_->events.back().code);  // the frame heard of the document
  // Serving uses the request up: the module no longer holds a pointer to the document.
  EXPECT_EQ(nullptr, navigation.RequestedDocument());

  navigation.RequestValue(&a);
  EXPECT_EQ(uint32_t(AppNavigationModule::kRequestValue), navigation.RequestKindNow());
  navigation.ClearRequest();
  EXPECT_EQ(uint32_t(AppNavigationModule::kRequestNone), navigation.RequestKindNow());
}

TEST_F(DocumentObjectTest, TheNavigationModuleIsFoundByNameInTheApplication) {
  // Needs a clean start: a module left registered by an earlier test would be found here.
  EXPECT_EQ(nullptr, AppNavigationModule::Find());
  auto* navigation = new AppNavigationModule(10500, 10501, 10502, 10503, 0, 10504, 1);
  ASSERT_EQ(0, gApp.Handlers().Add(navigation));
  EXPECT_EQ(navigation, AppNavigationModule::Find());
  // Without the program's application object no document can be made.
  StatusCode status = 0;
  EXPECT_EQ(nullptr, navigation->CreateDocument(&status, "C:\\X.DAT", nullptr));
  EXPECT_EQ(10250, status);
  gApp.Handlers().Remove(AppNavigationModule::HandlerName());
  EXPECT_EQ(nullptr, AppNavigationModule::Find());
}

// The File commands act on the current document: Close, Save and Save As
// are greyed without one; New and Open stay available.
TEST_F(DocumentObjectTest, CloseAndSaveAreGreyedWithoutACurrentDocument) {
  auto* navigation = new AppNavigationModule(10500, 10501, 10502, 10503, 0, 10504, 1);
  ASSERT_EQ(0, gApp.Handlers().Add(navigation));
  // Cleared by hand so that the first half does not depend on which document was active before.
  gApp.SetActiveDocument(nullptr);
  for (UINT id : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_SAVE), UINT(ID_FILE_SAVE_AS)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(0, gApp.IsCommandEnabled(id));
  }
  EXPECT_EQ(1, gApp.IsCommandEnabled(ID_FILE_OPEN));
  EXPECT_EQ(1, gApp.IsCommandEnabled(10000));  // New
  StatusCode status = 0;
  TestDocument document(&status, "C:\\A.DAT", nullptr);
  gApp.SetActiveDocument(&document);
  for (UINT id : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_SAVE), UINT(ID_FILE_SAVE_AS)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(1, gApp.IsCommandEnabled(id));
  }
  // The document is about to go out of scope, so the application must let go of it first. Removing
  // the module then keeps the search by name empty for other tests.
  gApp.SetActiveDocument(nullptr);
  gApp.Handlers().Remove(AppNavigationModule::HandlerName());
}

}  // namespace
