// Return-file documents through the document manager, over a small
// library: a saved return reopens equal in a new document set, Save
// replaces the file, Close asks Yes/No/Cancel, a damaged file opens
// read-only after its message and no save writes it, and a file that is
// not a return file does not open.
#include <algorithm>
#include <iterator>
#include <memory>

#include "app/AppNavigationModule.h"
#include "app/ProgramDocument.h"
#include "app/ShellIds.h"
#include "document/FormShape.h"
#include "app/tests/DocumentTest.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/SampleForms.h"

namespace {

// The tests read its recent-files list and ask it for the active return of a document, so all of
// them share this one object's state.
DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// A catalogue and set of their own: a new one reads only what the file holds.
struct Session {
  // The catalogue is made first because the set is built on its raw pointer. EXPECT is used
  // because googletest's ASSERT macros cannot return from a constructor, so a failed status marks
  // the test as failed but construction goes on.
  Session() {
    catalog.reset(MakeSampleCatalog(0));
    StatusCode status = 0;
    set.reset(new DocumentSet(&status, catalog.get(), nullptr));
    EXPECT_EQ(0, status);
  }
  // Declared before the set, so it is destroyed after it: the set holds a pointer to this
  // catalogue to the end of its own life.
  std::unique_ptr<MemoryCatalog> catalog;
  std::unique_ptr<DocumentSet> set;
};

// Makes program documents on one session's set: new ones with a return of
// the first library.
class ReturnManager : public DocumentManager {
 public:
  // Of these ids, 10505 is the question that SaveAndClose shows; CloseAsksYesNoCancel compares its
  // text.
  explicit ReturnManager(Session& session)
      : DocumentManager("Returns|*.dat|", "dat", 10502, 10503, 0, 10504, 1, 10505, StreamBase::kBinary,
                        "ReturnManager"),
        session_(session) {}
  // A null or empty path makes a blank document, any other path makes one read from that file. The
  // stream argument is ignored, since the document is given the path itself.
  DocumentObject* CreateDocument(StatusCode* status, const char* path, FileInputStream*) override {
    ProgramDocument* document = path == nullptr || *path == '\0'
                                    ? new ProgramDocument(status, session_.set.get())
                                    : new ProgramDocument(status, session_.set.get(), path);
    // Only a document without an active return gets a new one, from library 0 of the session's
    // catalogue. A file that brought its own active return keeps it, so opening does not add a
    // second.
    if (*status == 0 && document->GetActiveReturn() == nullptr)
      document->NewReturnOf(status, session_.catalog->LibraryAt(0));
    // A failure at either step deletes the document here and answers null, and the reason stays in
    // the status for the caller.
    if (*status != 0) {
      delete document;
      return nullptr;
    }
    document->SetDocumentManager(this);
    return document;
  }
  DocumentObject* GetCurrentDocument(StatusCode*) override { return current; }
  // Remembers the document without taking ownership by any smart pointer. Whoever deletes it must
  // set current back to null, or TearDown deletes it a second time.
  void OnDocumentReady(DocumentObject* document, int) override { current = document; }
  DocumentObject* current = nullptr;

 private:
  Session& session_;
};

// Finds the first MAIN form of the active return and creates it when there is none, so even a
// caller that only wants to read may add a form. The answer is null when no return is active.
FormInstance* MainOf(ReturnFileDocument* document) {
  FormDocument* r = document->GetActiveReturn();
  if (r == nullptr) return nullptr;
  if (FormInstance* main = r->FindFirstOfForm(NameKey("MAIN"))) return main;
  StatusCode status = 0;
  return r->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
}

// Reads the amount as whole units. A missing form and a failed read both answer -1, so a test must
// store some other amount to tell the two outcomes apart.
int64_t AmountOf(ReturnFileDocument* document) {
  FormInstance* main = MainOf(document);
  EngineValue v;
  if (main == nullptr || main->ReadValue(kL1A, 0, v) != 0) return -1;
  return v.units;
}

// Stores as the user would, through StoreOrigin::User. A failed ASSERT leaves only this helper:
// the test is marked as failed but its next lines still run.
void Store(ReturnFileDocument* document, int64_t amount) {
  FormInstance* main = MainOf(document);
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(0, main->StoreValue(kL1A, 0, amount, false, StoreOrigin::User));
}

class ReturnDocumentTest : public DocumentTestBase {
 protected:
  // Only the path is prepared here; no file exists until a test saves or writes one.
  void SetUp() override {
    DocumentTestBase::SetUp();
    folder_ = FreshFolder("returns");
    path_ = folder_ + "\\CLIENT.DAT";
  }
  // The document still current goes before the base class tears down and before session_, whose
  // set it was built on, is destroyed.
  void TearDown() override {
    if (manager_.current != nullptr) delete manager_.current;
    manager_.current = nullptr;
    DocumentTestBase::TearDown();
  }
  // A new document with the amount, saved as path_ through Save As.
  ProgramDocument* SavedNew(int64_t amount) {
    StatusCode status = 0;
    DocumentObject* made = nullptr;
    // A null path leads to the blank document of CreateDocument, with its return of the first
    // library.
    EXPECT_EQ(1, manager_.Open(&status, &made, nullptr));
    auto* document = static_cast<ProgramDocument*>(made);
    if (document == nullptr) return nullptr;
    Store(document, amount);
    EXPECT_NE(0, document->IsModified());
    // The dialog's answer is queued before SaveAs because the dialog runs inside that call, and
    // the test has no other chance to answer it.
    AfxTestHook::QueueCommonDialog(IDOK, path_.c_str());
    EXPECT_EQ(1, manager_.SaveAs(&status, document));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, document->IsModified());
    return document;
  }
  // The file's amount as a new session reads it.
  int64_t Reopened() { return ReopenedFrom(path_); }
  // Reads through a separate session, so the amount can come only from the file and not from what
  // session_ holds in memory. The document is declared after the session and so is destroyed
  // before its set. A failed read answers -1.
  int64_t ReopenedFrom(const std::string& path) {
    Session other;
    StatusCode status = 0;
    ProgramDocument document(&status, other.set.get(), path.c_str());
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, document.IsModified()) << "a document just read holds no changes";
    return status == 0 ? AmountOf(&document) : -1;
  }

  // Must stay above manager_, which keeps a reference to it and is initialised from it in the next
  // line.
  Session session_;
  ReturnManager manager_{session_};
  std::string folder_;
  std::string path_;
};

TEST_F(ReturnDocumentTest, SaveAsWritesAFileANewSetReopensEqual) {
  ProgramDocument* document = SavedNew(125000);
  ASSERT_NE(nullptr, document);
  CString name;
  // The file name comes without its folder, in the capitals that path_ was given.
  EXPECT_EQ("CLIENT.DAT", std::string(document->GetFileName(name)));
  EXPECT_EQ(125000, Reopened());
  // The finished save leaves no working file beside the return.
  EXPECT_TRUE(FilesLike(folder_, "*.tmp").empty());
  EXPECT_EQ(session_.set.get(), document->GetFile()->GetDocumentSet());
}

TEST_F(ReturnDocumentTest, SaveReplacesTheFileAndKeepsItOpenable) {
  ProgramDocument* document = SavedNew(100);
  ASSERT_NE(nullptr, document);
  Store(document, 200);
  EXPECT_NE(0, document->IsModified());
  StatusCode status = 0;
  // Plain Save needs no queued dialog answer, because SaveAs has already given the document its
  // path.
  EXPECT_EQ(1, manager_.Save(&status, document));
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, document->IsModified());
  EXPECT_EQ(200, Reopened());
  // A second save of the same document (its input released by the first).
  Store(document, 300);
  EXPECT_EQ(1, manager_.Save(&status, document));
  EXPECT_EQ(300, Reopened());
  EXPECT_TRUE(FilesLike(folder_, "*.tmp").empty());
}

// The temporary copy holds the changes while the document keeps its path,
// its changes and the recent files; the second copy goes to the same file,
// which goes when the document is saved to its path or is closed.
TEST_F(ReturnDocumentTest, ATemporaryCopyKeepsThePathAndTheChanges) {
  ProgramDocument* document = SavedNew(100);
  ASSERT_NE(nullptr, document);
  Store(document, 200);
  // Emptied after the first save, so that the check below speaks only of the temporary copy.
  g_app.recent.clear();
  EXPECT_EQ(0, document->SaveToTemporaryFile());
  const std::string temporary = document->GetTemporaryPath();
  ASSERT_FALSE(temporary.empty());
  // The flag stands only while the copy is being written and is off again when the call returns.
  EXPECT_FALSE(document->IsSavingTemporary());
  CString path;
  EXPECT_EQ(path_, std::string(document->GetPathName(path)));
  EXPECT_NE(0, document->IsModified()) << "the real file still needs the changes";
  EXPECT_TRUE(g_app.recent.empty());
  // The two files now differ: the copy has the new 200, while the real file still has the 100 of
  // the first save.
  EXPECT_EQ(200, ReopenedFrom(temporary));
  EXPECT_EQ(100, Reopened());

  Store(document, 300);
  EXPECT_EQ(0, document->SaveToTemporaryFile());
  // The same name is used again, so repeated copies do not pile up.
  EXPECT_EQ(temporary, document->GetTemporaryPath());
  EXPECT_EQ(300, ReopenedFrom(temporary));

  StatusCode status = 0;
  EXPECT_EQ(1, manager_.Save(&status, document));
  EXPECT_EQ(300, Reopened());
  // A real save makes the copy needless: the path is forgotten and the file itself is deleted.
  EXPECT_TRUE(document->GetTemporaryPath().empty());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(temporary.c_str()));

  // Closed with a temporary copy: the copy goes with it. Unchanged, the
  // document stays unchanged.
  EXPECT_EQ(0, document->SaveToTemporaryFile());
  const std::string second = document->GetTemporaryPath();
  EXPECT_EQ(0, document->IsModified());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(second.c_str()));
  // Deleted directly, without the manager, to show that the document's own destruction removes the
  // copy. The manager's pointer is then cleared for TearDown.
  delete document;
  manager_.current = nullptr;
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(second.c_str()));

  // Without a manager nothing is written.
  ProgramDocument alone(&status, session_.set.get());
  ASSERT_EQ(0, status);
  // This document was built without CreateDocument, so no manager was ever set on it; the call
  // answers its own status and the path stays empty.
  EXPECT_EQ(kStatusTemporaryNotSaved, alone.SaveToTemporaryFile());
  CString none;
  EXPECT_TRUE(alone.GetPathName(none).IsEmpty());
}

// Save and exit saves the return and closes the main window.
TEST_F(ReturnDocumentTest, SaveAndExitSavesAndClosesTheMainWindow) {
  ProgramDocument* document = SavedNew(100);
  ASSERT_NE(nullptr, document);
  Store(document, 700);
  // The handle is taken beforehand because frame_ points at a deleted object once the window has
  // closed. After that only the handle can be asked about, through IsWindow.
  HWND frame = frame_->GetSafeHwnd();
  document->SaveAndExit();
  // The closed frame deleted itself: the rest of the test gets a new one.
  const bool closed = !IsWindow(frame);
  // The replacement is made before the result is checked, so the main window pointer and frame_
  // are valid again for TearDown whatever the checks say.
  frame_ = new RecordingFrame;
  ASSERT_TRUE(frame_->Create(nullptr, "documents", WS_OVERLAPPEDWINDOW));
  AfxGetApp()->m_pMainWnd = frame_;
  EXPECT_TRUE(closed) << "the main window is closed";
  EXPECT_EQ(0, document->IsModified());
  EXPECT_EQ(700, Reopened());
}

// A save whose file cannot be opened again says so and closes the main window; one that reopens says nothing.
TEST_F(ReturnDocumentTest, ASavedFileThatCannotBeOpenedAgainClosesTheProgram) {
  ProgramDocument* document = SavedNew(100);
  ASSERT_NE(nullptr, document);
  HWND frame = frame_->GetSafeHwnd();
  MSG msg;
  // Takes out any WM_CLOSE already waiting, so that one found later can come only from AfterSave.
  while (PeekMessageA(&msg, frame, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
  }
  const size_t before = Boxes().size();
  // AfterSave is called by itself, with no save before it, so the test can remove the file between
  // two calls and see both outcomes.
  document->AfterSave(1, 1);
  EXPECT_EQ(before, Boxes().size()) << "the file reopens";
  EXPECT_FALSE(PeekMessageA(&msg, frame, WM_CLOSE, WM_CLOSE, PM_REMOVE));

  // Windows refuses this while a handle that does not share deletion is open, so the document must
  // not be holding its file that way here.
  ASSERT_TRUE(DeleteFileA(path_.c_str()));
  AfxTestHook::QueueMessageBox(IDOK);
  document->AfterSave(1, 1);
  ASSERT_EQ(before + 1, Boxes().size());
  EXPECT_EQ(LoadText(10509), std::string(Boxes().back().text));
  // The close request is posted, so PeekMessage can find it. Removing it keeps the frame from
  // closing, and TearDown still has a window to work with.
  EXPECT_TRUE(PeekMessageA(&msg, frame, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "the main window is asked to close";
}

// Each round saves 10, stores 20 and then closes. Cancel and No leave 10 on disk, Yes writes 20;
// Cancel is also the one answer that keeps the document open.
TEST_F(ReturnDocumentTest, CloseAsksYesNoCancel) {
  struct Case {
    int answer;
    int closed;
    int64_t onDisk;
  };
  for (const Case& c : {Case{IDCANCEL, 0, 10}, Case{IDNO, 1, 10}, Case{IDYES, 1, 20}}) {
    SCOPED_TRACE(c.answer);
    ProgramDocument* document = SavedNew(10);
    ASSERT_NE(nullptr, document);
    Store(document, 20);
    AfxTestHook::QueueMessageBox(c.answer);
    StatusCode status = 0;
    EXPECT_EQ(c.closed, manager_.SaveAndClose(&status, document, 0));
    // Cancel answers 0 but leaves the status at 0, so a caller must not take the refusal to close
    // for an error.
    EXPECT_EQ(0, status);
    // A closed document is no longer the test's to delete, so the pointer is only cleared. After
    // Cancel the document still lives and is deleted below.
    if (c.closed != 0) manager_.current = nullptr;
    if (c.closed == 0) {
      EXPECT_NE(0, document->IsModified()) << "Cancel keeps the changes";
      EXPECT_EQ(20, AmountOf(document));
      delete document;
      manager_.current = nullptr;
    }
    EXPECT_EQ(c.onDisk, Reopened());
  }
  const auto boxes = Boxes();
  // The boxes add up over the three rounds: one question each, and no further message after any
  // answer.
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ(LoadText(10505), std::string(boxes[0].text));
}

TEST_F(ReturnDocumentTest, ADamagedFileOpensReadOnlyAndSaveRefusesIt) {
  {
    ProgramDocument* document = SavedNew(4321);
    ASSERT_NE(nullptr, document);
    // The document goes first, so that nothing of it is open or in memory when the file is changed
    // and read again.
    delete document;
    manager_.current = nullptr;
  }
  std::string bytes = ReadFileBytes(path_);
  // A byte inside the return's section: after its name tag.
  const std::string tag = std::string("\xD0\x05", 2) + "F1120";
  const size_t at = bytes.find(tag);
  ASSERT_NE(std::string::npos, at);
  // Keeps the change inside the file: with a tag of 7 bytes the changed byte lies at + 51, and a
  // shorter file stops the test here.
  ASSERT_LT(at + tag.size() + 4 + 40, bytes.size());
  // XOR with 0x20 flips exactly one bit, so the byte is sure to differ while the file keeps its
  // length.
  bytes[at + tag.size() + 4 + 40] ^= 0x20;
  WriteFileBytes(path_, bytes);

  AfxTestHook::QueueMessageBox(IDOK);
  StatusCode status = 0;
  DocumentObject* opened = nullptr;
  // The damage is told by the message, not by the result: the open answers 1 with status 0, and
  // the read-only state carries the rest.
  EXPECT_EQ(1, manager_.OpenFile(&status, &opened, path_.c_str()));
  EXPECT_EQ(0, status);
  auto* document = static_cast<ProgramDocument*>(opened);
  ASSERT_NE(nullptr, document);
  EXPECT_TRUE(document->IsReadOnly());
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_NE(std::string::npos, std::string(Boxes()[0].text).find("CLIENT.DAT")) << "the message names the file";

  // Marked as changed by hand, so that Save has a reason to write and is refused for the
  // incomplete return, not for want of changes.
  document->SetModified(1);
  EXPECT_EQ(0, manager_.Save(&status, document));
  EXPECT_EQ(kStatusIncompleteReturn, status);
  AfxTestHook::QueueMessageBox(IDOK);
  // Save itself showed nothing. This call turns the status it left into the second message, so
  // status must still hold that value here.
  manager_.ReportFileError(&status, 9003);
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ(LoadText(IDS_RETURN_NOT_SAVED), std::string(Boxes()[1].text));
  // Compared with the bytes after the change, so even a save that repaired the file would fail the
  // test.
  EXPECT_EQ(bytes, ReadFileBytes(path_)) << "the damaged file is never saved over";
  EXPECT_TRUE(FilesLike(folder_, "*.tmp").empty());
}

TEST_F(ReturnDocumentTest, AFileThatIsNotAReturnFileDoesNotOpen) {
  WriteFileBytes(path_, "not a return file at all, just some text\r\n");
  StatusCode status = 0;
  DocumentObject* opened = nullptr;
  EXPECT_EQ(0, manager_.OpenFile(&status, &opened, path_.c_str()));
  EXPECT_NE(0, status);
  EXPECT_EQ(nullptr, opened);
  // Reset so that the missing file has to set an error of its own and cannot pass on the one left
  // by the first open.
  status = 0;
  EXPECT_EQ(0, manager_.OpenFile(&status, &opened, (folder_ + "\\MISSING.DAT").c_str()));
  EXPECT_NE(0, status);
}

TEST_F(ReturnDocumentTest, ActivationInstallsTheSameCommandBarsAndTheActiveReturn) {
  StatusCode status = 0;
  DocumentObject* made = nullptr;
  ASSERT_EQ(1, manager_.Open(&status, &made, nullptr));
  auto* document = static_cast<ProgramDocument*>(made);
  CommandBarSet* first = document->Activate(1);
  EXPECT_EQ(&document->CommandBars(), first);
  // A second activation gives back the same set of bars, not a new one.
  EXPECT_EQ(first, document->Activate(1));
  EXPECT_EQ(session_.set.get()->GetActiveFile(), document->GetDocumentFile());
  EXPECT_EQ(document->GetActiveReturn(), document->GetDocumentFile()->GetActiveDocument());
  EXPECT_EQ(document->GetActiveReturn(), g_app.GetActiveReturn(document));
  // Deactivation takes the file out of the set's active place, though the document itself lives on
  // until TearDown.
  document->Activate(0);
  EXPECT_EQ(nullptr, session_.set.get()->GetActiveFile());
  EXPECT_EQ(nullptr, g_app.GetActiveReturn(nullptr));
}


// The returns of a file by name: the loaded one, a new one of a known
// library, none for a name no library has; a deleted return is gone from the
// file once it is saved.
TEST_F(ReturnDocumentTest, ReturnsAreOpenedAndDeletedByName) {
  {
    ProgramDocument* document = SavedNew(2500);
    ASSERT_NE(nullptr, document);
    StatusCode status = 0;
    FormDocument* first = document->GetActiveReturn();
    EXPECT_EQ(first, document->OpenReturn(&status, "F1120")) << "the loaded return";
    // No F1065 return exists yet, so one is made from the library of that name. That counts as a
    // change to the document.
    FormDocument* second = document->OpenReturn(&status, "F1065");
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, document->GetActiveReturn()) << "opening a return does not activate it";
    EXPECT_NE(0, document->IsModified());
    EXPECT_EQ(nullptr, document->OpenReturn(&status, "NOSUCH"));
    EXPECT_EQ(kStatusUnknownLibrary, status);
    // The error of the unknown name is cleared before the save, so the status checked afterwards
    // is the save's own.
    status = 0;
    EXPECT_EQ(1, manager_.Save(&status, document));
    ASSERT_EQ(0, status);
    delete document;
    manager_.current = nullptr;
  }
  Session other;
  StatusCode status = 0;
  ProgramDocument reopened(&status, other.set.get(), path_.c_str());
  ASSERT_EQ(0, status);
  ASSERT_EQ(2u, reopened.GetDocumentFile()->GetReturnList().size());
  // A file just read already has an active return, without a call to SetActiveReturn.
  FormDocument* active = reopened.GetActiveReturn();
  ASSERT_NE(nullptr, active);
  ASSERT_EQ(0, reopened.SetActiveReturn(active, 1));
  EXPECT_EQ(0, reopened.DeleteReturn(active->GetName().Text()));
  EXPECT_EQ(nullptr, reopened.GetActiveReturn()) << "the active return went";
  EXPECT_NE(0, reopened.IsModified());
  // This document has no manager to save it, so the test sets the path and writes the stream
  // itself. The stream is closed before the third session reads the file.
  reopened.SetPathName(path_.c_str());
  FileOutputStream out(&status, path_.c_str(), StreamBase::kBinary);
  ASSERT_EQ(0, status);
  ASSERT_EQ(0, reopened.Write(out));
  ASSERT_EQ(0, out.Close());

  Session third;
  ProgramDocument last(&status, third.set.get(), path_.c_str());
  ASSERT_EQ(0, status);
  ASSERT_EQ(1u, last.GetDocumentFile()->GetReturnList().size());
  EXPECT_STREQ("F1065", last.GetDocumentFile()->GetReturnList()[0]->GetName().Text());
}

// The mask matches the flags shifted down by 16 bits: 0x10000 answers to 1, 0x20000 to 2 and
// 0x40000 to 4. Mask 7 takes all three, and PLAIN, with no flag, is never taken.
TEST_F(ReturnDocumentTest, LibrariesAreCollectedByKindOnceEachInFileOrder) {
  MemoryCatalog catalog;
  for (auto [name, flags] : {std::pair<const char*, uint32_t>{"MAINA", 0x10000}, {"STATE", 0x20000},
                             {"ATTACH", 0x40000}, {"PLAIN", 0}}) {
    MemoryLibrary* l = catalog.Add(new MemoryLibrary(name, "M", flags));
    l->Add(new MemoryForm("M", 0, 1, 0));
  }
  StatusCode status = 0;
  DocumentSet set(&status, &catalog, nullptr);
  ProgramDocument document(&status, &set);
  ASSERT_EQ(0, status);
  // Opened in another order than the catalogue's, so the joined names show which of the two orders
  // is followed.
  for (const char* name : {"ATTACH", "PLAIN", "MAINA", "STATE"})
    ASSERT_NE(nullptr, document.OpenReturn(&status, name)) << name;
  auto names = [&](uint32_t mask) {
    std::vector<FormCatalog*> out;
    EXPECT_EQ(0, document.CollectLibraries(out, mask));
    // The same vector is passed again, so libraries already in it have to be recognised.
    EXPECT_EQ(0, document.CollectLibraries(out, mask)) << "a second call adds nothing";
    std::string joined;
    for (FormCatalog* l : out) joined += std::string(l->LibraryName().Text()) + " ";
    return joined;
  };
  EXPECT_EQ("MAINA ", names(1));
  EXPECT_EQ("STATE ", names(2));
  EXPECT_EQ("ATTACH ", names(4));
  EXPECT_EQ("ATTACH MAINA STATE ", names(7));
  EXPECT_EQ("", names(0));
}

// Statuses of a return read with parts left out are shown and taken as
// success; others pass unchanged and show nothing.
TEST_F(ReturnDocumentTest, AReturnReadWithPartsLeftOutIsReportedOnce) {
  struct Case {
    StatusCode status;
    StatusCode answer;
    UINT text;  // 0: no message
  };
  const Case cases[] = {
      {523, 0, IDS_RETURN_PART_UNREAD},          {542, 0, IDS_RETURN_FORMS_MISSING},
      {kStatusNoDefinition, 0, IDS_RETURN_FORMS_MISSING}, {kStatusNoFieldEntry, 0, IDS_RETURN_LINES_MISSING},
      {kStatusRecordSkipped, kStatusRecordSkipped, 0},    {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Counted anew in each round, because the boxes of earlier rounds stay in the list.
    const size_t before = Boxes().size();
    EXPECT_EQ(c.answer, ReturnFileDocument::ReportReturnError(c.status, "F1120", 0));
    EXPECT_EQ(before, Boxes().size()) << "nothing shown without the show flag";
    if (c.text != 0) AfxTestHook::QueueMessageBox(IDOK);
    // The name has 13 characters, so the message shows whether it was cut: F1120SCHEDULE becomes
    // F1120SCH.
    EXPECT_EQ(c.answer, ReturnFileDocument::ReportReturnError(c.status, "F1120SCHEDULE", 1));
    ASSERT_EQ(before + (c.text != 0 ? 1 : 0), Boxes().size());
    if (c.text == 0) continue;
    const std::string shown = std::string(Boxes().back().text);
    std::string expected = LoadText(c.text);
    const size_t at = expected.find("%1");
    // Not every text need have a place for the name; one without %1 is compared as it stands.
    if (at != std::string::npos) expected.replace(at, 2, "F1120SCH");
    EXPECT_EQ(expected, shown) << "the name as its key holds it, 8 characters";
  }
}

// New skips the question only when exactly one library is a main one (flag
// 0x10000 without 0x800).
TEST(SingleMainLibrary, OnlyExactlyOneMainLibraryIsTakenAtOnce) {
  struct Case {
    const char* what;
    std::vector<uint32_t> flags;
    int found;  // the index of the library found, -1 none
  };
  const Case cases[] = {
      {"one main among others", {0, 0x1020A, 0x20000}, 1},
      {"two mains", {0x10000, 0x10000}, -1},
      {"a main one marked 0x800 does not count", {0x10800, 0x10000}, 1},
      {"only a 0x800 one", {0x10800}, -1},
      {"none", {0, 0x20000}, -1},
      {"an empty catalogue", {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryCatalog catalog;
    std::vector<FormCatalog*> libraries;
    for (size_t i = 0; i < c.flags.size(); ++i)
      libraries.push_back(catalog.Add(new MemoryLibrary(("L" + std::to_string(i)).c_str(), "M", c.flags[i])));
    // Starts as a pointer that is not null and is never followed, so a null afterwards proves that
    // the function cleared it when it found nothing.
    FormCatalog* found = reinterpret_cast<FormCatalog*>(&catalog);
    EXPECT_EQ(c.found >= 0 ? 1 : 0, ProgramDocumentManager::FindSingleMainLibrary(&catalog, &found));
    EXPECT_EQ(c.found >= 0 ? libraries[size_t(c.found)] : nullptr, found);
  }
  FormCatalog* found = nullptr;
  // A null catalogue is treated as one with no libraries.
  EXPECT_EQ(0, ProgramDocumentManager::FindSingleMainLibrary(nullptr, &found));
}

}  // namespace

