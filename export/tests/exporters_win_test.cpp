// The exporters: the temporary copy of the document file, the export
// markers, and the export DLL's calls through the stand-in beside the test
// program, with its settings file written per case.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"
#include "document/value/ValueRecord.h"
#include "engine/FormEngine.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/PendingWorkRunner.h"
#include "export/Exporters.h"
#include "foundation/StreamBase.h"

namespace {

// Cuts the path at its last backslash, so the folder comes back without a trailing one and callers
// add their own.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *std::strrchr(path, '\\') = '\0';
  return path;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that cannot be opened gives an empty vector, so a comparison with a real image fails
// instead of the helper.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  CloseHandle(h);
  return bytes;
}

// The copies the exporters left in folder.
int CopiesIn(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\" + kExportTempPrefix + "*.TMP").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  // FindFirstFile has already delivered the first match, so it is counted before the next one is
  // asked for.
  do ++n; while (FindNextFileA(h, &data));
  FindClose(h);
  return n;
}

// Each test gets a fresh document with one return whose NAME field holds a known text. The
// exporters write their copies to a folder of the tests' own, so CopiesIn counts nothing from the
// Windows temporary folder.
class ExportersTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::string(TD_TEST_OUT) + "\\copies";
    // Fails harmlessly when the folder is there from an earlier test, so the result is not looked
    // at.
    CreateDirectoryA(folder_.c_str(), nullptr);
    ret_ = fx_.NewReturn();
    StatusCode st = kStatusOk;
    ASSERT_EQ(kStatusOk, ret_->OpenMainForm(&main_, nullptr, nullptr));
    ASSERT_TRUE(main_);
    name_ = main_->GetFieldNumber(NameKey("NAME"), st);
    ASSERT_NE(0, name_);
    std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 7, 0, "Harbor Freight & Co"));
    // Storing through the instance leaves the value with the caller, hence the unique_ptr.
    // ExternalExporter::SetFieldValue takes ownership instead, and the tests hand it raw pointers.
    ASSERT_EQ(kStatusOk, main_->SetFieldValue(name_, 0, v.get(), StoreOrigin::User));
  }
  void Settings(const char* begin, const char* open, const char* transfer, const std::string& output) {
    const std::string ini = ProgramFolder() + "\\TDEXPORT.INI";
    DeleteFileA(ini.c_str());
    WritePrivateProfileStringA("export", "begin", begin, ini.c_str());
    WritePrivateProfileStringA("export", "open", open, ini.c_str());
    WritePrivateProfileStringA("export", "transfer", transfer, ini.c_str());
    WritePrivateProfileStringA("export", "output", output.c_str(), ini.c_str());
  }
  // A missing value object and an empty one both read as "", so a test using this cannot tell a
  // cleared field from one never stored.
  std::string Text(FormInstance* instance, uint16_t field) {
    StatusCode st = kStatusOk;
    std::unique_ptr<ValueRecord> v(instance->GetFieldValueObject(st, field, 0, false));
    return v && !v->IsEmpty() ? v->Text().Text() : std::string();
  }

  DocFixture fx_{std::string(TD_TEST_OUT) + "\\exporters.doc"};
  FormDocument* ret_ = nullptr;
  FormInstance* main_ = nullptr;
  uint16_t name_ = 0;
  std::string folder_;
};

TEST_F(ExportersTest, TheCopyIsTheSavedFileAndReadsBack) {
  ByteWriter image;
  // Built from the same unsaved document before the export, to serve as the expected bytes of the
  // copy.
  ASSERT_EQ(kStatusOk, fx_.file->BuildFileImage(image));
  std::string first;
  {
    FileExporter exporter(ret_, 1);
    exporter.SetTempFolder(folder_);
    TextString path;
    ASSERT_EQ(kStatusOk, exporter.WriteTempCopy(fx_.file, path));
    first = path.Text();
    EXPECT_EQ(first, exporter.TempPath().Text());
    EXPECT_EQ(std::vector<uint8_t>(image.Data(), image.Data() + image.Size()), ReadAll(first));
    EXPECT_NE(0, fx_.file->HasChanges()) << "the copy is not a save of the document";

    // A second document with its own file, so what is read back can come only from the copy.
    DocFixture back{std::string(TD_TEST_OUT) + "\\readback.doc"};
    StatusCode st = kStatusOk;
    {
      // The inner block closes the stream before the exporter deletes the copy, because Windows
      // does not by default delete a file that is open.
      FileInputStream input(&st, first.c_str(), StreamBase::kBinary | StreamBase::kReadable);
      ASSERT_EQ(kStatusOk, st);
      ASSERT_EQ(kStatusOk, back.file->OpenInput(input));
      ASSERT_EQ(kStatusOk, back.file->ReadAllReturns());
      ASSERT_EQ(kStatusOk, back.file->ReleaseInput());
    }
    ASSERT_EQ(1u, back.file->GetReturnIndex().size());
    FormDocument* read = back.file->GetReturnIndex()[0].document;
    // The index entry may not have its document yet; then it is looked up through the library.
    if (!read) read = back.file->FindDocumentOfLibrary(back.catalog->FindLibrary("F1120"));
    ASSERT_TRUE(read);
    FormInstance* readMain = nullptr;
    ASSERT_EQ(kStatusOk, read->OpenMainForm(&readMain, nullptr, nullptr));
    EXPECT_EQ("Harbor Freight & Co", Text(readMain, name_));

    // A second copy replaces the first, which is gone.
    ASSERT_EQ(kStatusOk, exporter.WriteTempCopy(fx_.file, path));
    // The names differ because the first file still exists when the second name is chosen. It is
    // deleted only after that.
    EXPECT_NE(first, path.Text());
    EXPECT_FALSE(Exists(first));
    EXPECT_TRUE(Exists(path.Text()));
    EXPECT_EQ(1, CopiesIn(folder_));
  }
  // Counted after the exporter's block has ended, since its destructor does the deleting.
  EXPECT_EQ(0, CopiesIn(folder_)) << "the exporter's end deletes its copy";
}

TEST_F(ExportersTest, MarkersAreUserStoresAndEqualValuesStoreNothing) {
  FileExporter exporter(ret_, 1);
  StatusCode st = kStatusOk;
  // Saved: the file holds no changes; an equal value keeps it so.
  ASSERT_EQ(kStatusOk, fx_.file->SaveFileImageAs((std::string(TD_TEST_OUT) + "\\markers.doc").c_str()));
  // The starting point for the checks below: from here on, a reported change must come from the
  // exporter's stores.
  ASSERT_EQ(0, fx_.file->HasChanges());
  // NAME already holds this text from SetUp, so the comparison finds it equal and skips the store.
  exporter.SetFieldValue(main_, NameKey("NAME"), ValueRecord::Make(&st, 7, 0, "Harbor Freight & Co"));
  EXPECT_EQ(0, fx_.file->HasChanges()) << "an equal value stores nothing";
  const uint16_t date = main_->GetFieldNumber(NameKey("DATE"), st);
  // Null against an empty field counts as equal, so the document stays unchanged.
  exporter.SetFieldValue(main_, NameKey("DATE"), nullptr);
  EXPECT_EQ(0, fx_.file->HasChanges()) << "clearing an empty field changes nothing";
  EXPECT_EQ("", Text(main_, date));

  // A field never stored has no value object, and takes the value.
  StatusCode made = kStatusOk;
  exporter.SetFieldValue(main_, NameKey("L1A"), ValueRecord::Make(&made, 10, 0, "125"));
  EXPECT_EQ(1, fx_.file->HasChanges()) << "a field never stored takes the value";

  exporter.SetFieldValue(main_, NameKey("NAME"), ValueRecord::Make(&st, 7, 0, "Marked"));
  EXPECT_EQ("Marked", Text(main_, name_));
  EXPECT_EQ(1, fx_.file->HasChanges());
  // Here the field holds "Marked", so null is a real difference and clears it.
  exporter.SetFieldValue(main_, NameKey("NAME"), nullptr);
  EXPECT_EQ("", Text(main_, name_));
  // No such field, no instance: nothing, and the value is released.
  exporter.SetFieldValue(main_, NameKey("NOFIELD"), ValueRecord::Make(&st, 7, 0, "x"));
  // Without an instance the method deletes the value and returns before any lock.
  exporter.SetFieldValue(nullptr, NameKey("NAME"), ValueRecord::Make(&st, 7, 0, "x"));
  // Without resources no form set is supported.
  {
    StatusCode status = kStatusOk;
    KeyValueExporter keyValue(&status, ret_, 0, 1);
    EXPECT_EQ(0, keyValue.CheckFormSet(nullptr, "F1120"));
  }
  // Only a library whose main form holds the marker field carries the export.
  EXPECT_EQ(0, KeyValueExporter::HasExportMarker(ret_));
  EXPECT_EQ(0, KeyValueExporter::HasExportMarker(nullptr));
  // The field is added to the form in the library, not to the open instance, because
  // HasExportMarker looks the main form up in the library.
  static_cast<MemoryForm*>(fx_.catalog->FindLibrary("F1120")->FindForm(NameKey("MAIN")))->AddField(kExportMarkField, 7);
  EXPECT_EQ(1, KeyValueExporter::HasExportMarker(ret_));
  // The file export's preparation answers 1 without a review.
  EXPECT_EQ(1, exporter.Run());
}

// Runs each way the DLL can answer through the same sequence of copy, Begin, Transfer and End.
// Whatever the outcome, the temporary copy must be gone afterwards, and only the last case may
// leave an exported file.
TEST_F(ExportersTest, TheExportDllThroughTheStandIn) {
  const std::string xml = std::string(TD_TEST_OUT) + "\\export.xml";
  struct Case {
    const char* name;
    const char* begin;
    const char* open;
    const char* transfer;
    StatusCode wantBegin;
    StatusCode wantTransfer;
  };
  // The first two cases both give 25152 by different routes: TdeBeginDevice returns 0, or the open
  // sets a failure status together with check bit 13. The third sets a status without that bit and
  // gives 25151. The wantTransfer of 0 in these three is not compared, since Transfer is not
  // reached.
  const Case cases[] = {
      {"refused begin", "refuse", "accept", "write", kStatusExportRefused, 0},
      {"refused device", "accept", "refuse-device", "write", kStatusExportRefused, 0},
      {"failing channel", "accept", "fail", "write", kStatusExportChannelFailed, 0},
      {"failed transfer", "accept", "accept", "fail", kStatusOk, kStatusExportNoResult},
      {"exported", "accept", "accept", "write", kStatusOk, kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the output of an earlier case or run, so that its existence below speaks for this
    // case alone.
    DeleteFileA(xml.c_str());
    // Written before the exporter loads the DLL, so the settings are in place for its first call.
    Settings(c.begin, c.open, c.transfer, xml);
    TextString result;
    {
      StatusCode st = kStatusOk;
      KeyValueExporter exporter(&st, ret_, 7, 1);
      ASSERT_EQ(1, exporter.IsLoaded());
      exporter.SetTempFolder(folder_);
      TextString path;
      ASSERT_EQ(kStatusOk, exporter.WriteTempCopy(fx_.file, path));
      ASSERT_EQ(1, CopiesIn(folder_));
      const StatusCode begun = exporter.Begin(1, 1);
      EXPECT_EQ(c.wantBegin, begun);
      if (begun == kStatusOk) {
        EXPECT_EQ(c.wantTransfer, exporter.Transfer(path, result));
        // Reached only after a successful Begin, which ends a failed open itself. It is kStatusOk
        // even for the failed transfer, because that failure shows in the flag and not in the
        // channel status.
        EXPECT_EQ(kStatusOk, exporter.End());
      }
    }
    EXPECT_EQ(0, CopiesIn(folder_)) << "no copy is left behind";
    if (c.wantBegin == kStatusOk && c.wantTransfer == kStatusOk) {
      // The result text is the path of the file written, the same one given as output in the
      // settings.
      EXPECT_EQ(xml, result.Text());
      EXPECT_TRUE(Exists(xml));
    } else {
      EXPECT_FALSE(Exists(xml));
    }
  }
  // The exported file stays for the schema and value checks.
}

// Field references standing in the return's review.
struct StandingItems : ReviewQueueSource {
  // The same count for any return, so the tests set the number of standing items through the field
  // alone.
  uint32_t Count(ReturnId) const override { return count; }
  StatusCode Text(ReturnId, uint32_t, std::string& out, int) const override {
    out = "Interest needs a statement";
    return kStatusOk;
  }
  // Each item points at no instance and no field: these tests are about how many items stand, not
  // where they lead.
  StatusCode Reference(ReturnId, uint32_t, InstanceId* id, uint16_t* field, uint16_t* sub) const override {
    *id = kNoInstance;
    *field = 0;
    *sub = 0;
    return kStatusOk;
  }
  uint32_t count = 0;
};

// The same review is given to both exporters, so the difference in their results comes from their
// Run methods. Both end with the same status; only the file export goes on in spite of it.
TEST_F(ExportersTest, ReviewItemsStopTheKeyValueExportButNotTheFileExport) {
  std::unique_ptr<DocumentEngineHost> host(new DocumentEngineHost(fx_.set));
  std::unique_ptr<FormEngine> engine(new FormEngine(host.get()));
  host->SetEngine(engine.get());
  StandingItems items;
  ReviewList review(engine.get(), host.get());
  review.SetQueue(&items);
  struct Case { uint32_t items; int keyValueRun; int fileRun; uint16_t status; };
  // With 0 items both answer 1 and the status stays 0. With 1 or 3 items the key-value export
  // answers 0, the file export 1, and both hold 25154, so the number beyond the first makes no
  // difference.
  const Case cases[] = {{0, 1, 1, 0}, {1, 0, 1, kStatusExportReviewItems}, {3, 0, 1, kStatusExportReviewItems}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    items.count = c.items;
    StatusCode st = kStatusOk;
    // New exporters for each case, because a status left from the previous one would make
    // CheckReturn skip the review.
    KeyValueExporter keyValue(&st, ret_, 0, 1);
    keyValue.SetReview(&review, 0);
    EXPECT_EQ(c.keyValueRun, keyValue.Run());
    EXPECT_EQ(c.status, keyValue.GetStatus());
    FileExporter file(ret_, 1);
    file.SetReview(&review, 0);
    EXPECT_EQ(c.fileRun, file.Run());
    EXPECT_EQ(c.status, file.GetStatus());
  }
  // Destroys the host while the engine still exists. Left to the order of declaration, the engine
  // would go first and the host would hold a pointer to a destroyed engine.
  host.reset();
}

// A shell without windows that counts how often the busy window is asked for, which is what the
// test below compares.
struct QuietShell : WorkShell {
  void Broadcast(uint32_t, uint32_t, FormInstance*) override {}
  void RedrawMainWindow(uint32_t) override {}
  void EnterProgramResources() override {}
  void LeaveProgramResources() override {}
  void ShowBusyWindow(uint16_t, uint16_t) override { ++busy; }
  void SetBusyRange(uint32_t, uint16_t, uint16_t) override {}
  void SetBusyPosition(uint32_t) override {}
  void ShowBusyPicture(uint16_t) override {}
  void CloseBusyWindow() override {}
  // Each reading is 1000 ms after the last, so the runner sees time pass without the test having
  // to wait.
  uint32_t TickCount() override { return clock += 1000; }
  void Pause(uint32_t) override {}
  int busy = 0;
  uint32_t clock = 0;
};

// Pending work that stores a value of its own, or fails.
struct Pending : PendingWorkSource {
  uint32_t PendingCount() const override { return count; }
  // Each successful call takes one item off, and the one that brings the count to 0 stores "Worked
  // off". Finding that text in the copy therefore proves that all items ran before the image was
  // built. A failing call leaves the count alone, so the work is still pending for the next
  // attempt.
  FormInstance* RunWorkItem(StatusCode* status, uint32_t, int) override {
    if (fail) {
      *status = 25208;
      return nullptr;
    }
    --count;
    if (count == 0) {
      StatusCode st = kStatusOk;
      std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 7, 0, "Worked off"));
      // An engine store, as worked-off values come from the program and not from the user.
      instance->SetFieldValue(field, 0, v.get(), StoreOrigin::Engine);
    }
    return nullptr;
  }
  uint32_t count = 0;
  bool fail = false;
  FormInstance* instance = nullptr;
  uint16_t field = 0;
};

TEST_F(ExportersTest, PendingWorkIsFinishedBeforeTheCopyAndTheReview) {
  struct Case { const char* name; uint32_t items; bool fail; StatusCode copy; int busyAtCheck; };
  // The busy window appears from 25 items, so 3 stay below it and 30 go above it. The failing case
  // expects its own status 25208 to come back unchanged from the copy.
  const Case cases[] = {
      {"a little work", 3, false, kStatusOk, 0},
      {"much work: the review shows the busy window", 30, false, kStatusOk, 1},
      {"failing work: no copy", 1, true, 25208, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuietShell shell;
    Pending pending;
    pending.count = c.items;
    pending.fail = c.fail;
    pending.instance = main_;
    pending.field = name_;
    PendingWorkRunner runner(pending, shell);
    {
      FileExporter exporter(ret_, 1);
      exporter.SetWorkRunner(&runner);
      exporter.SetTempFolder(folder_);
      TextString path;
      EXPECT_EQ(c.copy, exporter.WriteTempCopy(fx_.file, path));
      // With 30 items this would be 1 if the copy used the same threshold as CheckReturn.
      EXPECT_EQ(0, shell.busy) << "the copy's work runs without the busy window";
      if (c.copy == kStatusOk) {
        EXPECT_EQ(0u, pending.count);
        // The copy holds the worked-off value.
        DocFixture back{std::string(TD_TEST_OUT) + "\\worked.doc"};
        StatusCode st = kStatusOk;
        {
          FileInputStream input(&st, path.Text(), StreamBase::kBinary | StreamBase::kReadable);
          ASSERT_EQ(kStatusOk, back.file->OpenInput(input));
          ASSERT_EQ(kStatusOk, back.file->ReadAllReturns());
          back.file->ReleaseInput();
        }
        // Read from a second document, so the text comes from the file and not from the instance
        // the work has just changed.
        FormDocument* read = back.file->FindDocumentOfLibrary(back.catalog->FindLibrary("F1120"));
        ASSERT_TRUE(read);
        FormInstance* readMain = nullptr;
        ASSERT_EQ(kStatusOk, read->OpenMainForm(&readMain, nullptr, nullptr));
        EXPECT_EQ("Worked off", Text(readMain, name_));
        // Writing the copy has used up the items, so they are put back to give CheckReturn work of
        // its own.
        pending.count = c.items;
        EXPECT_EQ(1, exporter.CheckReturn());
        EXPECT_EQ(c.busyAtCheck, shell.busy);
      } else {
        // The work fails before a file name is asked for, so there is not even an empty file.
        EXPECT_EQ(0, CopiesIn(folder_));
        // The item is still pending and fails again here. This time the status is also kept in the
        // exporter, where GetStatus finds it.
        EXPECT_EQ(0, exporter.CheckReturn());
        EXPECT_EQ(c.copy, exporter.GetStatus());
      }
    }
    EXPECT_EQ(0, CopiesIn(folder_));
  }
}

// Covers the exporters with nothing to work on. A DLL that cannot be found is reported by IsLoaded
// alone. Without a return the two kinds differ: the file export has nothing to clear and goes on
// with 1, while the key-value export cannot place its marker and answers 0.
TEST(ExportersDll, AMissingDllIsNotLoaded) {
  StatusCode st = kStatusOk;
  TextString name;
  name.AssignText("NOEXPORT.DLL");
  DllExporter exporter(&st, name, nullptr, 1);
  EXPECT_FALSE(exporter.IsLoaded());
  FileExporter file(nullptr, 1);
  EXPECT_EQ(1, file.Run()) << "nothing to prepare";
  StatusCode kst = kStatusOk;
  KeyValueExporter noReturn(&kst, nullptr, 0, 1);
  EXPECT_EQ(0, noReturn.Run());
}

}  // namespace
