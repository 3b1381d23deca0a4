// The engine's part of the session over the compiled 1120 form library: start-up
// in order, activation, typing into a return, the runner working it off with
// the announcements the views repaint on, and stopping without a leak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FieldRefList.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/LinkedFormDocument.h"
#include "document/ResourceForms.h"
#include "engine/document/DocumentEngineHost.h"
#include "engine/document/EngineFieldRefQueue.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/PendingWorkRunner.h"
#include "engine/document/SessionEngine.h"
#include "engine/LibraryCalculations.h"
#include "engine/ReturnTransfer.h"
#include "engine/tests/LibraryFixture.h"
#include "foundation/FilePath.h"

#ifndef TD_MAIN_FILE
#define TD_MAIN_FILE ""
#endif
#ifndef TD_LINKED_FORMS
#define TD_LINKED_FORMS ""
#endif

namespace {

// Records the announcements; the clock only moves when the runner pauses.
class RecordingShell : public WorkShell {
public:
  void Broadcast(uint32_t message, uint32_t, FormInstance* instance) override {
    if (message == kMessageInstanceWorked) sent.push_back(instance);
  }
  void RedrawMainWindow(uint32_t) override {}
  void EnterProgramResources() override {}
  void LeaveProgramResources() override {}
  void ShowBusyWindow(uint16_t, uint16_t) override { ++shown; }
  void SetBusyRange(uint32_t, uint16_t, uint16_t) override {}
  void SetBusyPosition(uint32_t) override {}
  void ShowBusyPicture(uint16_t) override {}
  void CloseBusyWindow() override {}
  uint32_t TickCount() override { return clock; }
  void Pause(uint32_t ms) override { clock += ms; }

  std::vector<FormInstance*> sent;
  uint32_t clock = 0;
  int shown = 0;
};

struct Notices {
  std::vector<std::pair<FormInstance*, uint32_t>> work;
  std::vector<uint16_t> messages;
  int idle = 0;
};

int OnWork(void* context, FormInstance* finished, uint32_t pending) {
  static_cast<Notices*>(context)->work.push_back({finished, pending});
  return 0;
}
uint16_t OnMessage(void* context, StatusCode*, uint16_t textId, const char*, uint16_t, uint16_t, uint16_t) {
  static_cast<Notices*>(context)->messages.push_back(textId);
  return 7;
}
void OnIdle(void* context) { ++static_cast<Notices*>(context)->idle; }

StatusCode ResolveScratch(void*, FilePath& out) { return out.SetText(TD_TEST_OUT "\\"); }

class SessionEngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    loaded_.reset(new LoadedLibrary("workrunner_" + name));
    ASSERT_NE(nullptr, loaded_->Library());
    StatusCode st = kStatusOk;
    forms_.reset(new RootForms(&st, loaded_->Root()));
    ASSERT_EQ(kStatusOk, st);
  }
  void TearDown() override {
    session_.Stop();
    forms_.reset();
    loaded_.reset();
  }
  // The session's start-up steps in order; answers the status.
  StatusCode Start(const char* mainFile = TD_MAIN_FILE, uint32_t stamp = 0) {
    SessionEngineCallbacks cb;
    cb.showMessage = &OnMessage;
    cb.notifyIdle = &OnIdle;
    cb.workCallback = &OnWork;
    cb.context = &notices_;
    session_.SetCallbacks(cb);
    StatusCode st = kStatusOk;
    session_.SetDocumentSet(&st, NewSet(&st));
    const FilePath main(&st, mainFile);
    session_.MakeEngine(&st, main, loaded_->Root());
    session_.MakeWorkQueue(&st);
    if (st != kStatusOk) return st;
    return session_.PrepareResources(stamp ? stamp : loaded_->Root()->GetStamp(), loaded_->Root(), &ResolveScratch,
                                     nullptr);
  }
  // The set over the library, with a fresh shared document file.
  DocumentSet* NewSet(StatusCode* st) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string path = std::string(TD_TEST_OUT) + "\\session_" + name + ".doc";
    std::string host = path;
    for (char& c : host)
      if (c == '\\') c = '/';
    if (host.size() > 2 && host[1] == ':') host = host.substr(2);
    std::remove(host.c_str());
    return new DocumentSet(st, forms_.get(), new FilePath(st, path.c_str()));
  }
  // A new return (page 1 and Schedule J) in a new file, both active.
  FormDocument* NewReturn() {
    StatusCode st = kStatusOk;
    DocumentFile* file = new DocumentFile(&st, session_.GetDocumentSet());
    EXPECT_EQ(kStatusOk, st);
    session_.GetDocumentSet()->SetActiveFile(file);
    doc_ = new FormDocument(&st, file, "F1120");
    EXPECT_EQ(kStatusOk, st);
    FormInstance* main = nullptr;
    EXPECT_EQ(kStatusOk, doc_->OpenMainForm(&main, nullptr, nullptr));
    Create("SCHJ", main);
    file->SetActiveDocument(doc_);
    return doc_;
  }
  // The session started over other library files (of the compiled
  // libraries' folder unless another is given), with a new return active.
  void StartOn(const std::string& scratch, std::vector<std::string> files, const std::string& from = TD_FORMS_DIR) {
    loaded_.reset(new LoadedLibrary(scratch, std::move(files), from));
    StatusCode st = kStatusOk;
    forms_.reset(new RootForms(&st, loaded_->Root()));
    ASSERT_EQ(kStatusOk, st);
    ASSERT_EQ(kStatusOk, Start());
    NewReturn();
    ASSERT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  }
  FormInstance* Create(const char* form, FormInstance* parent, uint16_t parentField = 0) {
    DocumentInstanceMaker maker;
    maker.SetForm(doc_, doc_->GetFormLibrary()->FindForm(NameKey(form)), parent, parentField);
    StatusCode st = kStatusOk;
    FormInstance* i = maker.MakeInstance(&st);
    EXPECT_EQ(kStatusOk, st) << form;
    return i;
  }
  FormInstance* Instance(const char* form) { return doc_->FindFirstOfForm(NameKey(form)); }
  uint16_t Field(const char* form, const char* field) {
    return doc_->GetFormLibrary()->FindForm(NameKey(form))->FindField(NameKey(field));
  }
  void Type(const char* form, const char* field, int64_t units, uint16_t sub = 0) {
    ASSERT_EQ(kStatusOk, Instance(form)->StoreValue(Field(form, field), sub, units, false, StoreOrigin::User))
        << form << "." << field;
  }
  void ExpectValue(const char* form, const char* field, int64_t units) {
    EngineValue v;
    Instance(form)->ReadValue(Field(form, field), 0, v);
    EXPECT_FALSE(v.blank) << form << "." << field;
    EXPECT_EQ(units, v.units) << form << "." << field;
  }
  StatusCode RunAll(RecordingShell& shell) {
    PendingWorkRunner runner(session_, shell);
    StatusCode st = kStatusOk;
    if (!runner.HasNoPendingWork()) runner.RunAll(&st, kWorkBusyThreshold, kTextWorkingOffForms, kWorkBusyMinimumMs);
    return st;
  }

  std::unique_ptr<LoadedLibrary> loaded_;
  std::unique_ptr<RootForms> forms_;
  Notices notices_;
  SessionEngine session_;
  FormDocument* doc_ = nullptr;
};

TEST_F(SessionEngineTest, StartUpPreparesTheLibraryAndActivationQueuesTheReturn) {
  ASSERT_EQ(kStatusOk, Start());
  ASSERT_TRUE(session_.GetEngine());
  ASSERT_TRUE(session_.GetWorkQueue());
  EXPECT_EQ(session_.GetFieldRefQueue(), session_.GetDocumentSet()->GetAppHook());
  EXPECT_EQ(kStatusOk, session_.GetEngine()->LibraryStatus("F1120"));

  NewReturn();
  EXPECT_EQ(0u, session_.PendingCount()) << "nothing is queued before the return is active";
  EXPECT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  EXPECT_TRUE(session_.GetEngine()->CalculationsOn());
  EXPECT_GT(session_.PendingCount(), 0u);
  EXPECT_EQ(doc_, session_.GetFieldRefQueue()->GetCurrentReturn());
  EXPECT_TRUE(doc_->FindComponent(FieldRefList::kKey)) << "the return got its field-reference list";
  StatusCode st = kStatusOk;
  EXPECT_EQ(doc_->FindComponent(FieldRefList::kKey), session_.PrepareReturn(&st, doc_)) << "made once";

  session_.DeactivateAll(0);
  EXPECT_EQ(nullptr, session_.GetFieldRefQueue()->GetCurrentReturn());
  EXPECT_GT(session_.PendingCount(), 0u) << "a deactivated return keeps its work";
  EXPECT_EQ(kStatusOk, session_.ActivateReturn(doc_));
  EXPECT_EQ(doc_, session_.GetFieldRefQueue()->GetCurrentReturn());
  session_.DeactivateReturn(doc_);
  EXPECT_EQ(nullptr, session_.GetFieldRefQueue()->GetCurrentReturn());
}

TEST_F(SessionEngineTest, TypedValuesAreCurrentAfterRunAll) {
  ASSERT_EQ(kStatusOk, Start());
  NewReturn();
  ASSERT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  Type("F1120", "L1A", 100000);
  Type("SCHJ", "L13", 30000);
  Type("F1120", "L37A", 2000);
  RecordingShell shell;
  ASSERT_EQ(kStatusOk, RunAll(shell));
  EXPECT_TRUE(session_.GetWorkQueue()->PendingCount() == 0);
  ExpectValue("F1120", "L30", 100000);
  ExpectValue("SCHJ", "L2", 21000);
  ExpectValue("F1120", "L36", 9000);
  ExpectValue("F1120", "L37B", 7000);
  ASSERT_FALSE(shell.sent.empty());
  EXPECT_EQ(nullptr, shell.sent.back()) << "the empty queue is announced last";
  for (size_t i = 0; i + 1 < shell.sent.size(); ++i) {
    ASSERT_TRUE(shell.sent[i]) << "null only at the end, at " << i;
    EXPECT_EQ(doc_, shell.sent[i]->GetDocument());
  }
  const auto sent = [&](FormInstance* i) { return std::find(shell.sent.begin(), shell.sent.end(), i) != shell.sent.end(); };
  EXPECT_TRUE(sent(Instance("F1120")));
  EXPECT_TRUE(sent(Instance("SCHJ")));

  // A further store after the return settled: the call-back hears the
  // pending count go from 0 to 1, and one more run settles it.
  notices_.work.clear();
  Type("F1120", "L1A", 200000);
  ASSERT_FALSE(notices_.work.empty());
  EXPECT_EQ(nullptr, notices_.work.front().first);
  EXPECT_EQ(1u, notices_.work.front().second);
  RecordingShell again;
  ASSERT_EQ(kStatusOk, RunAll(again));
  ExpectValue("F1120", "L30", 200000);
  ExpectValue("SCHJ", "L2", 42000);
}

TEST_F(SessionEngineTest, AStatementOnALineIsAnnouncedWithItsParent) {
  ASSERT_EQ(kStatusOk, Start());
  NewReturn();
  ASSERT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  RecordingShell settle;
  ASSERT_EQ(kStatusOk, RunAll(settle));
  FormInstance* main = Instance("F1120");
  FormInstance* statement = Create("OTHDED", main, Field("F1120", "L26"));
  ASSERT_TRUE(statement);
  ASSERT_EQ(8, statement->GetFormKind()) << "the statement hangs on line 26";
  ASSERT_EQ(kStatusOk, statement->StoreValue(Field("OTHDED", "OTHAMT"), 1, 12000, false, StoreOrigin::User));
  RecordingShell shell;
  ASSERT_EQ(kStatusOk, RunAll(shell));
  ExpectValue("F1120", "L26", 12000);
  auto at = std::find(shell.sent.begin(), shell.sent.end(), statement);
  ASSERT_NE(shell.sent.end(), at) << "the statement was announced";
  ASSERT_NE(shell.sent.end(), at + 1);
  EXPECT_EQ(main, *(at + 1)) << "its parent right after it";
}

TEST_F(SessionEngineTest, AReturnOfManyFormsIsWorkedOffBehindTheBusyWindow) {
  ASSERT_EQ(kStatusOk, Start());
  NewReturn();
  FormInstance* main = Instance("F1120");
  std::vector<FormInstance*> statements;
  for (int i = 0; i < 30; ++i) {
    FormInstance* s = Create("OTHDED", main, Field("F1120", "L26"));
    ASSERT_TRUE(s);
    ASSERT_EQ(kStatusOk, s->StoreValue(Field("OTHDED", "OTHAMT"), 1, 100 + i, false, StoreOrigin::User));
    statements.push_back(s);
  }
  ASSERT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  ASSERT_GE(session_.PendingCount(), kWorkBusyThreshold);
  RecordingShell shell;
  ASSERT_EQ(kStatusOk, RunAll(shell));
  EXPECT_EQ(1, shell.shown);
  EXPECT_GE(shell.clock, kWorkBusyMinimumMs) << "the window stayed the minimum time";
  EXPECT_EQ(0u, session_.PendingCount());
  ExpectValue("F1120", "L26", 30 * 100 + 29 * 30 / 2);
  for (FormInstance* s : statements)
    EXPECT_NE(shell.sent.end(), std::find(shell.sent.begin(), shell.sent.end(), s)) << "every statement announced";
  EXPECT_EQ(nullptr, shell.sent.back());
}

TEST_F(SessionEngineTest, StartUpFailuresStopAtTheirStep) {
  {
    SCOPED_TRACE("missing main file");
    EXPECT_EQ(kStatusMainFile, Start("Z:\\nowhere\\MISSING.PRF"));
    EXPECT_EQ(nullptr, session_.GetWorkQueue()) << "no queue after a failed engine";
    EXPECT_EQ(kStatusOk, session_.Stop());
    EXPECT_EQ(nullptr, session_.GetEngine());
    EXPECT_EQ(nullptr, session_.GetDocumentSet());
  }
  {
    SCOPED_TRACE("stamp of another resource root");
    EXPECT_NE(kStatusOk, Start(TD_MAIN_FILE, loaded_->Root()->GetStamp() + 1));
    ASSERT_TRUE(session_.GetEngine());
    EXPECT_EQ(kStatusNoCalculations, session_.GetEngine()->LibraryStatus("F1120")) << "no step ran after the check";
    session_.Stop();
  }
  {
    SCOPED_TRACE("the folder cannot be resolved");
    SessionEngineCallbacks none;
    session_.SetCallbacks(none);
    StatusCode st = kStatusOk;
    session_.SetDocumentSet(&st, NewSet(&st));
    session_.MakeEngine(&st, FilePath(&st, TD_MAIN_FILE), loaded_->Root());
    session_.MakeWorkQueue(&st);
    ASSERT_EQ(kStatusOk, st);
    ASSERT_TRUE(session_.GetEngine());
    const auto fail = [](void*, FilePath&) -> StatusCode { return 1002; };
    EXPECT_EQ(1002, session_.PrepareResources(loaded_->Root()->GetStamp(), loaded_->Root(), fail, nullptr));
    EXPECT_EQ(kStatusNoCalculations, session_.GetEngine()->LibraryStatus("F1120"));
    session_.Stop();
  }
}

TEST_F(SessionEngineTest, MessagesGoToTheShellOrAnswerTheDefault) {
  StatusCode st = kStatusOk;
  EXPECT_EQ(3, session_.ShowMessage(&st, 2160, "X", 2163, 0x30, 3)) << "no call-back: the default";
  session_.NotifyIdle();
  EXPECT_EQ(0, notices_.idle);
  ASSERT_EQ(kStatusOk, Start());
  EXPECT_EQ(7, session_.ShowMessage(&st, 2160, "X", 2163, 0x30, 3));
  EXPECT_EQ(std::vector<uint16_t>{2160}, notices_.messages);
  session_.NotifyIdle();
  EXPECT_EQ(1, notices_.idle);
  session_.Stop();
  EXPECT_EQ(3, session_.ShowMessage(&st, 2160, "X", 2163, 0x30, 3)) << "Stop clears the call-backs";
}

TEST_F(SessionEngineTest, StopTearsDownInOrderWithWorkStillQueued) {
  ASSERT_EQ(kStatusOk, Start());
  NewReturn();
  ASSERT_EQ(kStatusOk, session_.ActivateCurrentReturn(1));
  Type("F1120", "L1A", 5000);
  ASSERT_GT(session_.PendingCount(), 0u);
  EXPECT_EQ(kStatusOk, session_.Stop());
  EXPECT_EQ(nullptr, session_.GetWorkQueue());
  EXPECT_EQ(nullptr, session_.GetFieldRefQueue());
  EXPECT_EQ(nullptr, session_.GetHost());
  EXPECT_EQ(nullptr, session_.GetDocumentSet());
  EXPECT_EQ(nullptr, session_.GetEngine());
  EXPECT_EQ(0u, session_.PendingCount());
  StatusCode st = kStatusOk;
  EXPECT_EQ(nullptr, session_.RunWorkItem(&st, 0, 1));
  EXPECT_EQ(kStatusOk, session_.Stop()) << "a second stop does nothing";
}

// Activating a linked return told the host the linked library's name, which
// took the owner's forms off the calculations.
TEST_F(SessionEngineTest, ALinkedReturnsActivationKeepsItsOwnerCalculated) {
  ASSERT_NO_FATAL_FAILURE(StartOn("workrunner_linked", {"F1120.RES", "CARRY.RES"}));
  StatusCode st = kStatusOk;
  LinkedFormDocument* carry = new LinkedFormDocument(&st, doc_, "CARRY");
  ASSERT_EQ(kStatusOk, st);
  FormInstance* worksheet = carry->AttachInstanceByName(&st, NameKey("CARRYWK"), 0, 0);
  ASSERT_TRUE(worksheet);
  ASSERT_EQ(kStatusOk, st);
  ASSERT_EQ(kStatusOk, session_.ActivateReturn(carry));

  Type("F1120", "L1A", 100000);
  RecordingShell shell;
  ASSERT_EQ(kStatusOk, RunAll(shell));
  ExpectValue("F1120", "L3", 100000);
  const FieldObject* receipts =
      worksheet->Values().Find(worksheet->GetDefinition()->FindField(NameKey("RECEIPTS")), 0);
  ASSERT_TRUE(receipts);
  EXPECT_TRUE(receipts->IsSet());
  EXPECT_EQ(100000, receipts->units);
  EXPECT_EQ(kLinkImported, receipts->link);
}

// The session runs the 1120's calculations; a return of an attached library
// (LINKA, of the linked fixture libraries) still takes the rows its own
// library declares, its forms found by name.
TEST_F(SessionEngineTest, ATransferIntoAnotherLibrarysReturnCarriesThatLibrarysRows) {
  if (std::string(TD_LINKED_FORMS).empty()) GTEST_SKIP() << "the linked fixture libraries are not built";
  ASSERT_NO_FATAL_FAILURE(StartOn("workrunner_attached", {"F1120.RES", "CARRY.RES", "LINKA.RES"}, TD_LINKED_FORMS));
  StatusCode st = kStatusOk;
  Type("F1120", "L1A", 734250);
  FormDocument* attached = new FormDocument(&st, doc_->GetFile(), "LINKA");
  ASSERT_EQ(kStatusOk, st);
  FormInstance* main = nullptr;
  ASSERT_EQ(kStatusOk, attached->OpenMainForm(&main, nullptr, nullptr));
  ASSERT_NE(nullptr, main);
  const uint16_t gross = main->GetDefinition()->FindField(NameKey("GROSS"));
  const uint16_t adjust = main->GetDefinition()->FindField(NameKey("ADJUST"));
  ASSERT_EQ(kStatusOk, main->StoreValue(adjust, 0, -4200, false, StoreOrigin::User));

  ReturnTransfer transfer(session_.GetEngine(), session_.GetHost(), 1, "F1120", 0);
  EXPECT_EQ(1, transfer.Apply(session_.GetHost()->AddReturn(attached)));
  EXPECT_EQ(1u, transfer.Carried()) << "the gross receipts; the blank name and number change nothing";
  const FieldObject* carried = main->Values().Find(gross, 0);
  ASSERT_NE(nullptr, carried);
  EXPECT_TRUE(carried->IsSet());
  EXPECT_EQ(734250, carried->units);
  EXPECT_NE(0, carried->state & kStateTransferred);
  const FieldObject* entered = main->Values().Find(adjust, 0);
  ASSERT_NE(nullptr, entered);
  EXPECT_EQ(-4200, entered->units) << "no row fills it";
}

}  // namespace
