// Return transfers against the service stand-in beside the test program:
// the request files of the two passes and their pack file, the retry
// question, the answers taken back into the return and the lines built
// from their records, and the temporary files left on no path.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "document/SettingsComponent.h"
#include "document/tests/DocumentFixture.h"
#include "document/value/ValueRecord.h"
#include "foundation/CompressedFile.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "service/ServiceWrappers.h"
#include "service/TransferLibraryStates.h"
#include "service/TransferState.h"
#include "document/DocumentBytes.h"
#include <algorithm>
#include "service/tests/ServiceTestSupport.h"

using namespace servicetest;
using transfer::AnswerEntry;

CWinApp theApp("Tax Desk Test");

namespace {

// Callers append a file name directly, so the folder has to end with a separator.
std::string TempFolder() {
  std::string folder;
  TransferState::GetTempFolder(folder);
  return folder;
}

// The transfer's temporary files (request, pack) left in the folder.
std::vector<std::string> TransferFilesIn(const std::string& folder) {
  std::vector<std::string> found;
  // Only these name patterns are looked for, so a received file with another name, such as
  // BAD.txt, needs its own check.
  for (const char* pattern : {"TRA*.tmp", "TRB*.tmp", "TRP*.tmp", "ANS*.txt"}) {
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + pattern).c_str(), &data);
    // No match for a pattern is the normal result here, and there is then no handle to close.
    if (h == INVALID_HANDLE_VALUE) continue;
    // FindFirstFileA has already filled in the first match, so the name is stored before the next
    // one is asked for.
    do found.push_back(data.cFileName); while (FindNextFileA(h, &data));
    FindClose(h);
  }
  return found;
}

// Sets just the parts most tests need; the texts first and second, the value, the remark and the
// field records are filled in by the caller where a case uses them.
AnswerEntry Entry(const char* library, const char* name, uint16_t kind, std::vector<transfer::StatusRecord> statuses) {
  AnswerEntry e;
  e.library = library;
  e.name = name;
  e.kind = kind;
  e.statuses = std::move(statuses);
  return e;
}

void StoreAnswer(const char* file, const std::vector<AnswerEntry>& entries) {
  CreateDirectoryA((ExeFolder() + "SERVICEDATA").c_str(), nullptr);
  WriteAll(ExeFolder() + "SERVICEDATA\\" + file, transfer::AnswerFileText(entries));
}

// Gives a test an open F1120 return with a name in it, its saved file at path_, and settings of
// mode 2 that name ItemsF1065.
class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = TestPath("transfer.doc");
    // A document left by an earlier run must not be taken for the one saved below.
    DeleteFileA(path_.c_str());
    auto* main = static_cast<MemoryForm*>(fx_.catalog->FindLibrary("F1120")->FindForm(NameKey("MAIN")));
    // The answer field is added before the return is made, and only when the form lacks it, so
    // that gathered values have a place to go.
    if (!main->FindField(NameKey(kTransferAnswerField))) main->AddField(kTransferAnswerField, 7);
    ret_ = fx_.NewReturn("F1120");
    fx_.file->SetActiveDocument(ret_);
    StatusCode st = kStatusOk;
    ASSERT_EQ(kStatusOk, ret_->OpenMainForm(&main_, nullptr, nullptr));
    const uint16_t name = main_->GetFieldNumber(NameKey("NAME"), st);
    std::unique_ptr<ValueRecord> v(ValueRecord::Make(&st, 7, 0, "Harbor Freight & Co"));
    // The value has to be stored before the save below, because TransferPasses packs the file at
    // path_ and not the document in memory. The record stays owned by v.
    ASSERT_EQ(kStatusOk, main_->SetFieldValue(name, 0, v.get(), StoreOrigin::User));
    ASSERT_EQ(kStatusOk, fx_.file->SaveFileImageAs(path_.c_str()));
    SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(st, fx_.file);
    ASSERT_TRUE(settings);
    settings->SetMode(2);
    settings->SetName("ItemsF1065");
    // From here on a problem the hook notices, such as a dialog without a queued answer, fails the
    // running test.
    AfxTestHook::Begin([](const char* problem) { ADD_FAILURE() << problem; });
  }
  // gtest runs this even when an ASSERT ended SetUp early, so End can be reached without Begin.
  void TearDown() override { AfxTestHook::End(); }

  // Reads the answer field of the main form. A missing value and an empty one both come back as an
  // empty string, and the record returned is owned and freed here.
  std::string Answer() {
    StatusCode st = kStatusOk;
    const uint16_t field = main_->GetFieldNumber(NameKey(kTransferAnswerField), st);
    std::unique_ptr<ValueRecord> v(main_->GetFieldValueObject(st, field, 0, false));
    return v && !v->IsEmpty() ? v->Text().Text() : std::string();
  }
  // The transcript covers the whole test, so boxes of earlier transfers in the same test are
  // counted too.
  static std::vector<AfxTestHook::Shown> Boxes() {
    std::vector<AfxTestHook::Shown> boxes;
    for (const AfxTestHook::Shown& s : AfxTestHook::Transcript())
      if (s.kind == AfxTestHook::kMessageBox) boxes.push_back(s);
    return boxes;
  }
  std::vector<std::string> ShownTexts() {
    std::vector<std::string> texts;
    for (const AfxTestHook::Shown& s : Boxes()) texts.push_back(LPCSTR(s.text));
    return texts;
  }

  // Declared first so that it outlives the raw pointers below, which point into its file and are
  // never deleted here.
  DocFixture fx_{TestPath("transfer_set.doc")};
  std::string path_;
  FormDocument* ret_ = nullptr;
  FormInstance* main_ = nullptr;
};

const std::string kStandin =
    "[Connection]\nConnected=1\nConnected1=1\n[Files]\nKeepRequests=1\n";

TEST_F(TransferTest, TwoPassesSendTheRequestsAndThePackedFileAndLeaveNothing) {
  // The first answer's kind-0 entries give the texts the second request sends.
  StoreAnswer("ANS1.txt", {[] {
                // The entry for the library F1120 carries the return's texts, the one for
                // ItemsF1065 those of the settings. They are built in lambdas called on the spot
                // because Entry does not set first and second.
                AnswerEntry e = Entry("F1120", "Return", 0, {{1, "received"}});
                e.first = "R-FIRST";
                e.second = "R-SECOND";
                return e;
              }(),
              [] {
                AnswerEntry e = Entry("ItemsF1065", "Settings", 0, {});
                e.first = "S-FIRST";
                e.second = "S-SECOND";
                return e;
              }()});
  // 202 is one of the codes that produce no line, so the second answer ends the transfer without a
  // message box.
  StoreAnswer("ANS2.txt", {Entry("F1120", "Accepted", 1, {{202, "accepted"}})});
  Settings(kStandin + "[Request:Transfer:F1120:1]\nAnswer=ANS1.txt\n[Request:Transfer:F1120:2]\nAnswer=ANS2.txt\n");
  // Old copies are removed so that the reads below cannot succeed on files from an earlier run.
  RemoveHostFile(ExeFolder() + "RECEIVED\\1.req");
  RemoveHostFile(ExeFolder() + "RECEIVED\\2.req");
  RemoveHostFile(ExeFolder() + "RECEIVED\\2.pck");

  TransferState state(fx_.file);
  EXPECT_EQ(kStatusOk, state.TransferPasses(path_));
  EXPECT_TRUE(ShownTexts().empty()) << "an answer of ignored codes shows nothing";

  const std::vector<std::string> requests = Calls("Request");
  ASSERT_EQ(requests.size(), 2u);
  // The compared 40 characters end right after pack=" because the path that follows is different
  // on each run.
  EXPECT_EQ(requests[0].substr(0, 40), "Request Transfer:F1120:1 items=12 pack=\"");
  EXPECT_EQ(requests[1].substr(0, 40), "Request Transfer:F1120:2 items=12 pack=\"");
  // Both passes send one command text: string 436, then 437.
  for (const std::string& line : Calls("SubmitRequestEx"))
    EXPECT_NE(line.find("\"TRANSFER:RETURN\""), std::string::npos) << line;

  std::vector<std::string> first, second;
  std::string pack1, pack2;
  ASSERT_EQ(transfer::kOk, transfer::ReadRequestFile(ExeFolder() + "RECEIVED\\1.req", first, pack1));
  ASSERT_EQ(transfer::kOk, transfer::ReadRequestFile(ExeFolder() + "RECEIVED\\2.req", second, pack2));
  // Only the second pass carries the packed document; the first one asks without it.
  EXPECT_EQ(pack1, "");
  EXPECT_NE(pack2, "");
  // Before an answer has come the text is still the initial "0". The return's texts then fill
  // items 4 and 5, and those of the settings items 8 and 9.
  EXPECT_EQ(first[4], "0");
  EXPECT_EQ(second[4], "R-FIRST");
  EXPECT_EQ(second[5], "R-SECOND");
  EXPECT_EQ(second[8], "S-FIRST");
  EXPECT_EQ(second[9], "S-SECOND");
  EXPECT_EQ(first[10], "0") << "settings mode 2";
  // The settings name ItemsF1065 is sent without its leading Items.
  EXPECT_EQ(first[11], "F1065");
  // The checker of the request files reads these copies.
  CreateDirectoryA((std::string(TD_TEST_OUT) + "\\transfer").c_str(), nullptr);
  CopyFileA((ExeFolder() + "RECEIVED\\1.req").c_str(), (std::string(TD_TEST_OUT) + "\\transfer\\pass1.req").c_str(),
            FALSE);
  CopyFileA((ExeFolder() + "RECEIVED\\2.req").c_str(), (std::string(TD_TEST_OUT) + "\\transfer\\pass2.req").c_str(),
            FALSE);

  // The pack file unpacks to the saved document file.
  const std::string unpacked = TestPath("transfer_unpacked.doc");
  ASSERT_EQ(kStatusOk, UnpackFile((ExeFolder() + "RECEIVED\\2.pck").c_str(), unpacked.c_str()));
  // The bytes must match the saved file exactly; the next check rules out two empty reads
  // comparing equal.
  EXPECT_EQ(ReadHostBytes(path_), ReadHostBytes(unpacked));
  EXPECT_FALSE(ReadHostBytes(path_).empty());

  EXPECT_EQ(TransferFilesIn(TempFolder()), std::vector<std::string>{});
}

TEST_F(TransferTest, RetrySendsTheSameRequestAndCancelEndsWithNothingLeft) {
  StoreAnswer("ANS1.txt", {Entry("F1120", "Return", 1, {})});
  // Statuses= gives one status per submission. Pass 1 gets 440, is retried and gets 0; pass 2 gets
  // 440 and is cancelled, which makes three requests.
  Settings(kStandin + "[Request:Transfer:F1120:1]\nStatuses=440,0\nAnswer=ANS1.txt\n"
                      "[Request:Transfer:F1120:2]\nStatuses=440\nAnswer=ANS1.txt\n");
  // The fourth name is cleared as well, although only three requests are expected.
  for (const char* n : {"1", "2", "3", "4"}) RemoveHostFile(ExeFolder() + "RECEIVED\\" + n + ".req");
  // Queued answers are used in the order the boxes appear, so Retry belongs to pass 1 and Cancel
  // to pass 2.
  AfxTestHook::QueueMessageBox(IDRETRY);
  AfxTestHook::QueueMessageBox(IDCANCEL);
  TransferState state(fx_.file);
  EXPECT_EQ(kStatusTransferCancelled, state.TransferPasses(path_));

  const std::vector<AfxTestHook::Shown> shown = Boxes();
  ASSERT_EQ(shown.size(), 2u);
  for (const AfxTestHook::Shown& s : shown) {
    EXPECT_EQ(std::string(LPCSTR(s.text)), ServiceString(kIdsTransferRetry));
    // The mask keeps the button and icon bits, here 0x05 and 0x30, and lets other message box
    // flags vary.
    EXPECT_EQ(s.type & 0xFFu, UINT(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
  }
  EXPECT_EQ(Calls("Request").size(), 3u) << "pass 1 twice, pass 2 once";
  // Copies 1 and 2 are both from pass 1, so equal contents show that a retry sends the same
  // request again.
  EXPECT_EQ(ReadAll(ExeFolder() + "RECEIVED\\1.req"), ReadAll(ExeFolder() + "RECEIVED\\2.req"));
  EXPECT_NE(ReadAll(ExeFolder() + "RECEIVED\\1.req"), "");
  EXPECT_EQ(TransferFilesIn(TempFolder()), std::vector<std::string>{});
}

TEST_F(TransferTest, AFailureAtEachStepLeavesNoTemporaryFile) {
  // One point at which a transfer breaks off, with the box answers it needs. A damaged answer ends
  // with 503 and no box, while a refused or failed request first asks whether to retry.
  struct Case {
    const char* name;
    std::string settings;
    std::vector<int> answers;  // message boxes
    StatusCode status;
  } cases[] = {
      {"refused submit", kStandin + "[Request:Transfer:F1120:1]\nSubmitStatus=9\n", {IDCANCEL},
       kStatusTransferCancelled},
      {"failed first answer", kStandin + "[Request:Transfer:F1120:1]\nStatus=300\nAnswer=ANS1.txt\n", {IDCANCEL},
       kStatusTransferCancelled},
      {"damaged first answer", kStandin + "[Request:Transfer:F1120:1]\nAnswer=BAD.txt\n", {}, 503},
      {"answer message", kStandin + "[Request:Transfer:F1120:1]\nAnswer=MSG.txt\n", {IDOK},
       kStatusTransferCancelled},
      {"failed second pass", kStandin + "[Request:Transfer:F1120:1]\nAnswer=ANS1.txt\n"
                                        "[Request:Transfer:F1120:2]\nStatus=2\nAnswer=ANS1.txt\n",
       {IDCANCEL}, kStatusTransferCancelled},
  };
  StoreAnswer("ANS1.txt", {Entry("F1120", "Return", 1, {})});
  // Code 300 is shown to the user with its text; after OK the transfer stops as cancelled and pass
  // 2 is not sent.
  StoreAnswer("MSG.txt", {Entry("F1120", "Return", 1, {{300, "Line 1a is missing"}})});
  WriteAll(ExeFolder() + "SERVICEDATA\\BAD.txt", "not an answer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(c.settings);
    // The answers must be queued before the transfer starts, because the boxes are answered while
    // TransferPasses runs.
    for (int a : c.answers) AfxTestHook::QueueMessageBox(a);
    TransferState state(fx_.file);
    EXPECT_EQ(c.status, state.TransferPasses(path_));
    EXPECT_EQ(TransferFilesIn(TempFolder()), std::vector<std::string>{});
    EXPECT_FALSE(Exists(TempFolder() + "BAD.txt")) << "a received file goes after its import";
  }
}

TEST_F(TransferTest, AnAnswerOutsideTheGivenFolderIsNeitherReadNorDeleted) {
  const std::string foreign = ExeFolder() + "FOREIGN.txt";
  // The entry holds code 300, which would bring up a message if the file were read; the absence of
  // a box therefore shows that it was not.
  WriteAll(foreign, transfer::AnswerFileText({Entry("F1120", "Return", 1, {{300, "x"}})}));
  Settings(kStandin + "[Request:Transfer:F1120:1]\nAnswerText=" + foreign + "\n");
  TransferState state(fx_.file);
  EXPECT_EQ(kStatusNotFound, state.TransferPasses(path_));
  EXPECT_TRUE(ShownTexts().empty());
  EXPECT_TRUE(Exists(foreign));
  // Now the request itself fails while naming the same file, which takes the cleanup after a
  // failure instead of the import.
  Settings(kStandin + "[Request:Transfer:F1120:1]\nStatus=300\nAnswerText=" + foreign + "\n");
  AfxTestHook::QueueMessageBox(IDCANCEL);
  EXPECT_EQ(kStatusTransferCancelled, TransferState(fx_.file).TransferPasses(path_));
  EXPECT_TRUE(Exists(foreign)) << "a failed request deletes no file it did not receive";

  const std::string temp = TempFolder();
  WriteAll(temp + "ANSX.txt", "x");
  EXPECT_TRUE(TransferState::IsReceivedFile(temp + "ANSX.txt", temp));
  // Refused are a path climbing out, one in a subfolder, a file that does not exist, the folder
  // itself, a bare name and the initial answer "0". Only an existing file directly in the folder
  // counts as received.
  for (const std::string& bad : {temp + "..\\ANSX.txt", temp + "SUB\\ANSX.txt", temp + "NONE.txt", temp,
                                 std::string("ANSX.txt"), std::string("0")})
    EXPECT_FALSE(TransferState::IsReceivedFile(bad, temp)) << bad;
  // Left behind, this file would match ANS*.txt and fail the tests that expect an empty temporary
  // folder.
  DeleteFileA((temp + "ANSX.txt").c_str());
  DeleteFileA(foreign.c_str());
}

TEST_F(TransferTest, ImportedStatusRecordsBecomeTheMessageLines) {
  const std::string file = TempFolder() + "ANSLINES.txt";
  WriteAll(file, transfer::AnswerFileText({Entry("F1120", "Return", 1,
                                                 {{210, "notice a"}, {650, "notice b"}, {300, "Line 3 is wrong"},
                                                  {50, "ok"}, {202, "ok"}, {251, "ok"}})}));
  AfxTestHook::QueueMessageBox(IDOK);
  TransferState state(fx_.file);
  EXPECT_EQ(kStatusTransferCancelled, state.ImportAnswerFile(file));
  const std::vector<std::string> shown = ShownTexts();
  ASSERT_EQ(shown.size(), 1u);
  // Six records shrink to two lines: 210 and 650 share one notice line, 300 gives its text with
  // the suffix, and 50, 202 and 251 give none. The request to correct the return closes the
  // message.
  const std::string expected = TransferState::MessageText(
      {ServiceString(kIdsTransferNotice), "Line 3 is wrong" + ServiceString(kIdsTransferStatusSuffix),
       "Please correct the return and transfer it again."});
  EXPECT_EQ(shown[0], expected);

  // Ignored codes alone: no message, success; no entries or damage: failures.
  struct Case {
    std::string text;
    StatusCode status;
  } cases[] = {
      {transfer::AnswerFileText({Entry("F1120", "Return", 1, {{50, "a"}, {202, "b"}, {251, "c"}})}), kStatusOk},
      {transfer::AnswerFileText({}), 3},
      {"garbage", 503},
  };
  // No box answer is queued for these cases, since neither ignored codes nor a bad file may open
  // one.
  for (const Case& c : cases) {
    WriteAll(file, c.text);
    EXPECT_EQ(c.status, TransferState(fx_.file).ImportAnswerFile(file)) << c.text;
  }
  // The count still includes the box from the first import, so 1 means the loop added none.
  EXPECT_EQ(ShownTexts().size(), 1u);
  DeleteFileA(file.c_str());
  // With the file deleted the import answers 117, which sets a missing file apart from a damaged
  // one with 503.
  EXPECT_EQ(117, TransferState(fx_.file).ImportAnswerFile(file));
}

TEST_F(TransferTest, LinesOfEveryRecordKind) {
  TransferState state(fx_.file);
  std::vector<std::string> lines;
  // 205 and 701 count as notices and share one line, while 0 and 703 lie outside the notice codes
  // and keep their own text with the suffix.
  const std::vector<transfer::StatusRecord> notices = {{205, "a"}, {701, "b"}, {0, "zero"}, {703, "high"}};
  EXPECT_EQ(kStatusOk, state.BuildStatusLines(&notices, lines, 0));
  const std::string suffix = ServiceString(kIdsTransferStatusSuffix);
  EXPECT_EQ(lines, (std::vector<std::string>{ServiceString(kIdsTransferNotice), "zero" + suffix, "high" + suffix}));
  // The notice line comes once per transfer.
  EXPECT_EQ(kStatusOk, state.BuildStatusLines(&notices, lines, 0));
  // Lines are appended, not replaced: the second call adds two texts to the three lines already
  // there, and the notice is left out because state remembers having given it.
  EXPECT_EQ(lines.size(), 5u);
  EXPECT_EQ(3, state.BuildStatusLines(nullptr, lines, 0));

  lines.clear();
  const std::vector<transfer::FieldRecord> fields = {{{"L1A", "Gross receipts", "1,000", "entered twice"}}};
  EXPECT_EQ(kStatusOk, state.BuildFieldLines(&fields, lines));
  // The first two of the four texts are joined by a colon, and the other two get a line each.
  EXPECT_EQ(lines, (std::vector<std::string>{"L1A: Gross receipts", "1,000", "entered twice"}));

  lines.clear();
  AnswerEntry pair = Entry("F1120", "Acknowledgement", 1, {});
  pair.remark = "accepted";
  const std::vector<AnswerEntry> pairs = {pair};
  EXPECT_EQ(kStatusOk, state.BuildPairLines(&pairs, lines));
  // The size is asserted first because the indexes below would otherwise read past the end. The
  // line ahead of the heading is not compared.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], ServiceString(kIdsTransferPairsHead));
  EXPECT_EQ(lines[2], "Acknowledgement");
  EXPECT_EQ(lines[3], "accepted");
  const std::vector<AnswerEntry> none;
  lines.clear();
  EXPECT_EQ(kStatusOk, state.BuildPairLines(&none, lines));
  // Without entries even the heading is left out.
  EXPECT_TRUE(lines.empty());
}

TEST_F(TransferTest, KindZeroEntriesKeepTheTextsOfTheirOwnLibrary) {
  // F1065 stands for a library whose name merely resembles the settings name ItemsF1065; it must
  // not match. F1120 with kind 3 shows that the kind counts as well as the name.
  struct Case {
    const char* library;
    uint16_t kind;
    int changed;  // 2: texts 2 and 3, 4: texts 4 and 5, 0: none
  } cases[] = {{"F1120", 0, 2}, {"ItemsF1065", 0, 4}, {"F1065", 0, 0}, {"F1120", 3, 0}};
  for (const Case& c : cases) {
    // A new state for each case, so that texts kept from the case before cannot hide a missing
    // one.
    TransferState state(fx_.file);
    AnswerEntry e = Entry(c.library, "x", c.kind, {});
    e.first = "one";
    e.second = "two";
    std::vector<std::string> lines;
    EXPECT_EQ(kStatusOk, state.ApplyAnswer(&e, lines, 0));
    // The library name is kept for entries of whatever kind, even where texts 2 to 5 stay as they
    // were.
    EXPECT_EQ(state.Text(1), c.library);
    for (int n = 2; n <= 5; ++n) {
      // With changed at 4, text 4 must be "one" and text 5 "two", while texts 2 and 3 keep the
      // initial text.
      const bool set = c.changed != 0 && (n == c.changed || n == c.changed + 1);
      EXPECT_EQ(state.Text(n), set ? (n == c.changed ? "one" : "two") : TransferState::kInitialText)
          << c.library << " kind " << c.kind << " text " << n;
    }
  }
}

TEST_F(TransferTest, GatheredAnswersWriteTheirValueAndSetLibraryStates) {
  TransferState state(fx_.file);
  AnswerEntry accepted = Entry("F1120", "Acknowledgement", 2, {{55, "Return accepted"}});
  accepted.value = "ACK-2026-0001";
  std::vector<std::string> lines;
  const std::vector<AnswerEntry> entries = {accepted};
  // The last argument 1 makes the entry count as gathered: its value goes into the answer field
  // and status 55 sets the library state to 2.
  EXPECT_EQ(kStatusOk, state.ApplyAnswers(&entries, lines, 1));
  EXPECT_EQ(Answer(), "ACK-2026-0001");
  EXPECT_EQ(TransferLibraryStates::Get(fx_.file, "F1120"), 2);
  // Guards the two indexes below; further lines after them are allowed.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Acknowledgement: F1120");
  EXPECT_EQ(lines[1], "Return accepted");
  // A value written by an answer is stored as the preparer's own, never as an import.
  StatusCode st = kStatusOk;
  const uint16_t field = main_->GetFieldNumber(NameKey(kTransferAnswerField), st);
  const uint16_t name = main_->GetFieldNumber(NameKey("NAME"), st);
  // NAME was stored with StoreOrigin::User in SetUp, so it serves as the pattern for the state the
  // answer field must have.
  EXPECT_EQ(main_->GetValueState(field, 0), main_->GetValueState(name, 0));

  AnswerEntry refused = Entry("F1120", "Rejection", 2, {{56, "Return rejected"}});
  lines.clear();
  EXPECT_EQ(kStatusOk, state.ApplyAnswer(&refused, lines, 1));
  // Status 56 sets state 3 and replaces the 2 from the accepted answer.
  EXPECT_EQ(TransferLibraryStates::Get(fx_.file, "F1120"), 3);

  // A library the file holds no return of is never switched to or written.
  AnswerEntry foreign = Entry("F9999", "Other", 2, {{55, "x"}});
  foreign.value = "NOPE";
  EXPECT_EQ(3, state.ApplyAnswer(&foreign, lines, 1));
  // Still the first value: neither the refused entry nor the one for a library not in the file has
  // overwritten it.
  EXPECT_EQ(Answer(), "ACK-2026-0001");
  EXPECT_EQ(TransferLibraryStates::Get(fx_.file, "F9999"), 0);
  EXPECT_EQ(3, state.ApplyAnswers(nullptr, lines, 1));
  const std::vector<AnswerEntry> none;
  EXPECT_EQ(3, state.ApplyAnswers(&none, lines, 1));
}

TEST_F(TransferTest, LibraryStatesAreKeptWithTheDocumentFile) {
  ASSERT_EQ(kStatusOk, TransferLibraryStates::Set(fx_.file, "F1120", 2));
  ASSERT_EQ(kStatusOk, TransferLibraryStates::Set(fx_.file, "F1065", 3));
  // State 4 is refused with 2, and the check that follows shows that the earlier state 3 survives
  // the refused call.
  EXPECT_EQ(2, TransferLibraryStates::Set(fx_.file, "F1065", 4));
  EXPECT_EQ(TransferLibraryStates::Get(fx_.file, "F1065"), 3);
  ByteWriter out;
  TransferLibraryStates* states = TransferLibraryStates::Find(fx_.file);
  ASSERT_TRUE(states);
  ASSERT_EQ(kStatusOk, states->Write(out));
  TransferLibraryStates back;
  ByteReader in(out.Data(), out.Size());
  // Read can change this flag, so it is set to 1 first and must still be 1 after a good record.
  int keep = 1;
  ASSERT_EQ(kStatusOk, back.Read(in, keep));
  EXPECT_EQ(keep, 1);
  ByteWriter again;
  ASSERT_EQ(kStatusOk, back.Write(again));
  // Writing the states read back must give the same bytes, which compares the whole record without
  // looking into it.
  EXPECT_EQ(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()),
            std::vector<uint8_t>(again.Data(), again.Data() + again.Size()));
}

TEST_F(TransferTest, TheCommandTextComesFromTheProgramSettings) {
  const char* section = "Transfer";
  // Profile strings persist between runs, so an earlier command is cleared first. An empty command
  // stands for TRANSFER, to which the suffix is added.
  theApp.WriteProfileString(section, "Command", "");
  EXPECT_EQ(TransferState::CommandText(kIdsTransferPassSuffix), "TRANSFER:RETURN");
  EXPECT_EQ(TransferState::CommandText(kIdsTransferListSuffix), "TRANSFER:LIST");
  theApp.WriteProfileString(section, "Command", "SEND");
  EXPECT_EQ(TransferState::CommandText(kIdsTransferPassSuffix), "SEND:RETURN");
  // Cleared again because the pass tests expect TRANSFER:RETURN in their requests.
  theApp.WriteProfileString(section, "Command", "");
}

}  // namespace

namespace {

// A list answer: one gathered entry (value and state 55), one answer with a
// remark, one list.
std::vector<AnswerEntry> ListAnswer() {
  // Status 55 and the value are what the list test later finds as library state 2 and in the
  // answer field.
  AnswerEntry gathered = Entry("F1120", "Federal return", 0, {{55, "accepted by the service"}});
  gathered.value = "SVC-2026-0042";
  AnswerEntry pair = Entry("F1120", "Acknowledgement", 1, {});
  pair.remark = "Received on 2027-03-02";
  AnswerEntry list = Entry("F1120", "Due dates", 2, {});
  // The second and fourth texts are empty on purpose: the list test expects neither a colon after
  // "Form 1120" nor a blank line after the date.
  list.fields.push_back({{"Form 1120", "", "2027-04-15", ""}});
  return {gathered, pair, list};
}

}  // namespace

TEST_F(TransferTest, TheListTransferAsksOnlyForLibrariesWithAStateAndKeepsTheLists) {
  StoreAnswer("LIST1.txt", ListAnswer());
  const std::string section = "[Request:" + TransferState::CommandText(kIdsTransferListSuffix) +
                              ServiceString(kIdsTransferListHead) + "F1120" + ServiceString(kIdsTransferListMiddle) +
                              "F1120" + ServiceString(kIdsTransferListTail) + "]\nAnswer=LIST1.txt\n";
  Settings(kStandin + section);
  std::string key;
  EXPECT_EQ(kStatusOk, TransferState::GetReturnKey(ret_, key));
  EXPECT_EQ(key, "F1120") << "the return has no EIN: its name";
  EXPECT_EQ(3, TransferState::GetReturnKey(nullptr, key));

  // No state for either name: nothing is asked.
  EXPECT_EQ(kStatusNothingTransferred, TransferState(fx_.file).ListTransfer("F1120"));
  EXPECT_TRUE(Calls("TdxSubmitRequest").empty()) << "no request was sent";
  std::vector<std::string> lines;
  // Nothing has been received yet, so gathering fails with its own status and does not pass as an
  // empty list.
  EXPECT_EQ(kStatusNoListLines, TransferState(fx_.file).GatherListLines(lines));

  // State 1, the one MarkTransferred sets, is enough for the library to be asked about.
  ASSERT_EQ(kStatusOk, TransferLibraryStates::Set(fx_.file, "F1120", 1));
  EXPECT_EQ(kStatusOk, TransferState(fx_.file).ListTransfer("F1120"));
  EXPECT_FALSE(Exists(TempFolder() + "LIST1.txt")) << "the received answer is deleted";
  EXPECT_EQ(TransferLibraryStates::HoldsLists(fx_.file), 1);

  // The held lists, gathered: the value written, state 2 set by 55.
  TransferState state(fx_.file);
  // A new TransferState can gather what the previous one received because the lists are held with
  // the document file. Gathering is also the step that writes the value and changes the state.
  ASSERT_EQ(kStatusOk, state.GatherListLines(lines));
  const std::string separator = "----------------------------------------";
  EXPECT_EQ(lines, (std::vector<std::string>{ServiceString(kIdsTransferGatheredHead), "Federal return: F1120",
                                             "accepted by the service", "",
                                             separator, ServiceString(kIdsTransferPairsHead), "Acknowledgement",
                                             "Received on 2027-03-02", separator,
                                             ServiceString(kIdsTransferEntriesHead), "Due dates", "Form 1120",
                                             "2027-04-15"}));
  EXPECT_EQ(Answer(), "SVC-2026-0042");
  EXPECT_EQ(TransferLibraryStates::Get(fx_.file, "F1120"), 2);

  // The lists are written with the states and read back; a cut record is
  // refused.
  ByteWriter out;
  ASSERT_EQ(kStatusOk, TransferLibraryStates::Find(fx_.file)->Write(out));
  TransferLibraryStates read;
  int keep = 1;
  ByteReader in(out.Data(), out.Size());
  ASSERT_EQ(kStatusOk, read.Read(in, keep));
  EXPECT_EQ(keep, 1);
  TransferLibraryStates cut;
  // Five bytes short, the record breaks off before its end. Any failure status will do here; what
  // matters is that the cut record is not accepted.
  ByteReader shorter(out.Data(), out.Size() - 5);
  EXPECT_NE(kStatusOk, cut.Read(shorter, keep));
}

TEST_F(TransferTest, TheMarkedLibrariesFollowTheSettingsMode) {
  // Mode 2 marks just the library named in the settings, mode 1 just the return's, and mode 3
  // both.
  struct Case {
    uint32_t mode;
    std::vector<std::string> marked;
  } cases[] = {{2, {"ItemsF1065"}}, {1, {"F1120"}}, {3, {"ItemsF1065", "F1120"}}};
  for (const Case& c : cases) {
    // A fixture per case, because states are kept with the file and a mark from the case before
    // would still be there.
    DocFixture fx{TestPath("marked.doc")};
    fx.NewReturn("F1120");
    StatusCode st = kStatusOk;
    SettingsComponent10005* settings = SettingsComponent10005::GetOrCreate(st, fx.file);
    settings->SetMode(c.mode);
    settings->SetName("ItemsF1065");
    EXPECT_EQ(kStatusOk, TransferState(fx.file).MarkTransferred("F1120"));
    // Both names are checked in each mode, so a library marked by mistake fails as well as one
    // that was missed.
    for (const char* name : {"ItemsF1065", "F1120"}) {
      const bool marked = std::find(c.marked.begin(), c.marked.end(), name) != c.marked.end();
      EXPECT_EQ(TransferLibraryStates::Get(fx.file, name), marked ? 1 : 0) << name << " mode " << c.mode;
    }
    EXPECT_EQ(SettingsComponent10005::kHandedOn, SettingsComponent10005::GetFirstValue(fx.file)) << "mode " << c.mode;
  }
}

TEST_F(TransferTest, AFileWithoutSettingsGetsThemMarkedHandedOn) {
  DocFixture fx{TestPath("handedon.doc")};
  fx.NewReturn("F1120");
  // Makes sure the file really starts without settings; otherwise the creation by MarkTransferred
  // would not be tested.
  ASSERT_EQ(nullptr, SettingsComponent10005::Find(fx.file));
  EXPECT_EQ(0, SettingsComponent10005::GetFirstValue(fx.file));
  EXPECT_EQ(kStatusOk, TransferState(fx.file).MarkTransferred("F1120"));
  ASSERT_NE(nullptr, SettingsComponent10005::Find(fx.file));
  EXPECT_EQ(SettingsComponent10005::kHandedOn, SettingsComponent10005::GetFirstValue(fx.file));
  EXPECT_EQ(1, SettingsComponent10005::GetSecondValue(fx.file)) << "the second value keeps its default";
  EXPECT_EQ(TransferLibraryStates::Get(fx.file, "F1120"), 1) << "mode 0: the resolved name too";
}

TEST_F(TransferTest, TheExportFileHoldsTheReturnUnderTheFoldersExportFolder) {
  const std::string folder = TestPath("exportdata");
  // Only the outer folder is made here; the EXPORT folder inside it is left to WriteExportFile.
  CreateDirectoryA(folder.c_str(), nullptr);
  struct Case {
    const char* document;
    uint32_t mode;
    const char* file;
  } cases[] = {
      {"AB.DOC", 2, "AB.LST"},
      {"A.DOC", 1, "A.DOC.TXT"},
      {"RETURN", 3, "RETURN.TXT"},
      {"..\\..\\OUTSIDE.DOC", 1, "OUTSIDE.TXT"},  // only the file's own name
  };
  for (const Case& c : cases) {
    // The settings made in SetUp are changed in place, so Find must not return null here.
    SettingsComponent10005::Find(fx_.file)->SetMode(c.mode);
    std::string path;
    ASSERT_EQ(kStatusOk, TransferState(fx_.file, ret_).WriteExportFile(folder, c.document, &path)) << c.document;
    EXPECT_EQ(path, folder + "\\EXPORT\\" + c.file);
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.compare(0, 5, "F1120"), 0) << text.substr(0, 40);
    EXPECT_NE(text.find("[RETURN]"), std::string::npos) << "the return written as text";
    EXPECT_NE(text.find("Harbor Freight & Co"), std::string::npos) << "the return's values";
    // Removed at once so that no export stays behind for a later run to find.
    DeleteFileA(path.c_str());
  }
  // Without a folder the export is refused with 3; the output path may be null in such a call.
  EXPECT_EQ(3, TransferState(fx_.file, ret_).WriteExportFile("", "AB.DOC", nullptr));
}
