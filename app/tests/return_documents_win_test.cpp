// Return-file documents through the document manager, over a small
// library: a saved return reopens equal in a new document set, Save
// replaces the file, Close asks Yes/No/Cancel, a damaged file opens
// read-only after its message and no save writes it, and a file that is
// not a return file does not open.
#include <algorithm>
#include <iterator>
#include <memory>

#include "app/ProgramDocument.h"
#include "app/ShellIds.h"
#include "app/tests/DocumentTest.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/SampleForms.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// A catalogue and set of their own: a new one reads only what the file holds.
struct Session {
  Session() {
    catalog.reset(MakeSampleCatalog(0));
    StatusCode status = 0;
    set.reset(new DocumentSet(&status, catalog.get(), nullptr));
    EXPECT_EQ(0, status);
  }
  std::unique_ptr<MemoryCatalog> catalog;
  std::unique_ptr<DocumentSet> set;
};

// Makes program documents on one session's set: new ones with a return of
// the first library.
class ReturnManager : public DocumentManager {
 public:
  explicit ReturnManager(Session& session)
      : DocumentManager("Returns|*.dat|", "dat", 10502, 10503, 0, 10504, 1, 10505, StreamBase::kBinary,
                        "ReturnManager"),
        session_(session) {}
  DocumentObject* CreateDocument(StatusCode* status, const char* path, FileInputStream*) override {
    ProgramDocument* document = path == nullptr || *path == '\0'
                                    ? new ProgramDocument(status, session_.set.get())
                                    : new ProgramDocument(status, session_.set.get(), path);
    if (*status == 0 && document->GetActiveReturn() == nullptr)
      document->NewReturnOf(status, session_.catalog->LibraryAt(0));
    if (*status != 0) {
      delete document;
      return nullptr;
    }
    document->SetDocumentManager(this);
    return document;
  }
  DocumentObject* GetCurrentDocument(StatusCode*) override { return current; }
  void OnDocumentReady(DocumentObject* document, int) override { current = document; }
  DocumentObject* current = nullptr;

 private:
  Session& session_;
};

FormInstance* MainOf(ReturnFileDocument* document) {
  FormDocument* r = document->GetActiveReturn();
  if (r == nullptr) return nullptr;
  if (FormInstance* main = r->FindFirstOfForm(NameKey("MAIN"))) return main;
  StatusCode status = 0;
  return r->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
}

int64_t AmountOf(ReturnFileDocument* document) {
  FormInstance* main = MainOf(document);
  EngineValue v;
  if (main == nullptr || main->ReadValue(kL1A, 0, v) != 0) return -1;
  return v.units;
}

void Store(ReturnFileDocument* document, int64_t amount) {
  FormInstance* main = MainOf(document);
  ASSERT_NE(nullptr, main);
  ASSERT_EQ(0, main->StoreValue(kL1A, 0, amount, false, StoreOrigin::User));
}

class ReturnDocumentTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    folder_ = FreshFolder("returns");
    path_ = folder_ + "\\CLIENT.DAT";
  }
  void TearDown() override {
    if (manager_.current != nullptr) delete manager_.current;
    manager_.current = nullptr;
    DocumentTestBase::TearDown();
  }
  // A new document with the amount, saved as path_ through Save As.
  ProgramDocument* SavedNew(int64_t amount) {
    StatusCode status = 0;
    DocumentObject* made = nullptr;
    EXPECT_EQ(1, manager_.Open(&status, &made, nullptr));
    auto* document = static_cast<ProgramDocument*>(made);
    if (document == nullptr) return nullptr;
    Store(document, amount);
    EXPECT_NE(0, document->IsModified());
    AfxTestHook::QueueCommonDialog(IDOK, path_.c_str());
    EXPECT_EQ(1, manager_.SaveAs(&status, document));
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, document->IsModified());
    return document;
  }
  // The file's amount as a new session reads it.
  int64_t Reopened() {
    Session other;
    StatusCode status = 0;
    ProgramDocument document(&status, other.set.get(), path_.c_str());
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, document.IsModified()) << "a document just read holds no changes";
    return status == 0 ? AmountOf(&document) : -1;
  }

  Session session_;
  ReturnManager manager_{session_};
  std::string folder_;
  std::string path_;
};

TEST_F(ReturnDocumentTest, SaveAsWritesAFileANewSetReopensEqual) {
  ProgramDocument* document = SavedNew(125000);
  ASSERT_NE(nullptr, document);
  CString name;
  EXPECT_EQ("CLIENT.DAT", std::string(document->GetFileName(name)));
  EXPECT_EQ(125000, Reopened());
  EXPECT_TRUE(FilesLike(folder_, "*.tmp").empty());
  EXPECT_EQ(session_.set.get(), document->GetFile()->GetDocumentSet());
}

TEST_F(ReturnDocumentTest, SaveReplacesTheFileAndKeepsItOpenable) {
  ProgramDocument* document = SavedNew(100);
  ASSERT_NE(nullptr, document);
  Store(document, 200);
  EXPECT_NE(0, document->IsModified());
  StatusCode status = 0;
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
    EXPECT_EQ(0, status);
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
  ASSERT_EQ(3u, boxes.size());
  EXPECT_EQ(LoadText(10505), std::string(boxes[0].text));
}

TEST_F(ReturnDocumentTest, ADamagedFileOpensReadOnlyAndSaveRefusesIt) {
  {
    ProgramDocument* document = SavedNew(4321);
    ASSERT_NE(nullptr, document);
    delete document;
    manager_.current = nullptr;
  }
  std::string bytes = ReadFileBytes(path_);
  // A byte inside the return's section: after its name tag.
  const std::string tag = std::string("\xD0\x05", 2) + "F1120";
  const size_t at = bytes.find(tag);
  ASSERT_NE(std::string::npos, at);
  ASSERT_LT(at + tag.size() + 4 + 40, bytes.size());
  bytes[at + tag.size() + 4 + 40] ^= 0x20;
  WriteFileBytes(path_, bytes);

  AfxTestHook::QueueMessageBox(IDOK);
  StatusCode status = 0;
  DocumentObject* opened = nullptr;
  EXPECT_EQ(1, manager_.OpenFile(&status, &opened, path_.c_str()));
  EXPECT_EQ(0, status);
  auto* document = static_cast<ProgramDocument*>(opened);
  ASSERT_NE(nullptr, document);
  EXPECT_TRUE(document->IsReadOnly());
  ASSERT_EQ(1u, Boxes().size());
  EXPECT_NE(std::string::npos, std::string(Boxes()[0].text).find("CLIENT.DAT")) << "the message names the file";

  document->SetModified(1);
  EXPECT_EQ(0, manager_.Save(&status, document));
  EXPECT_EQ(kStatusIncompleteReturn, status);
  AfxTestHook::QueueMessageBox(IDOK);
  manager_.ReportFileError(&status, 9003);
  ASSERT_EQ(2u, Boxes().size());
  EXPECT_EQ(LoadText(IDS_RETURN_NOT_SAVED), std::string(Boxes()[1].text));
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
  EXPECT_EQ(first, document->Activate(1));
  EXPECT_EQ(session_.set.get()->GetActiveFile(), document->GetDocumentFile());
  EXPECT_EQ(document->GetActiveReturn(), document->GetDocumentFile()->GetActiveDocument());
  EXPECT_EQ(document->GetActiveReturn(), g_app.GetActiveReturn(document));
  document->Activate(0);
  EXPECT_EQ(nullptr, session_.set.get()->GetActiveFile());
  EXPECT_EQ(nullptr, g_app.GetActiveReturn(nullptr));
}

}  // namespace

