// The item selection over a small return's check engine: the walk keeps to
// the chosen entries in order and ends for good, the choice comes from the
// return's record, the walk items' contents and references, and the report
// of the current entry that Print hands to its job.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ItemSelection.h"
#include "document/tests/ComponentFixture.h"
#include "engine/CheckEngine.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/TestLibrary.h"
#include "framework/Afx.h"
#include "render/PrintJob.h"
#include "render/TextBlock.h"
#include "render/tests/ListItemSource.h"
#include "framework/PrintDialog.h"

#include <cstdlib>

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new Environment);

// Positions in this text become the numbers used below: form M is 0 and form C is 1, while fields
// count from 1, so A, B, T and N are 1 to 4 and X is field 1 of its own form.
const char* const kDir = "form M\n  A 10\n  B 10\n  T 10\n  N 10\nform C\n  X 10\n";
// Form M's line and checks, which both sources start with.
const std::string kFormM =
    "main M\n"
    "form M\n"
    " calc T = A + B \"Line 3\"\n"
    " check E1 error on A when A < 0 \"Line A cannot be negative.\"\n"
    " check W1 warning on B when B > 100 \"Line B looks large.\"\n"
    " check W2 warning on A when A < -5 \"Line A is far below zero.\"\n";
// Built at start-up from kFormM, so it must stay below it: objects in one source file are
// initialised from top to bottom. The adjacent literals are joined before the plus is applied.
const std::string kSource = kFormM +
                            " check I1 info on N when not isset(N) \"Enter the number of employees.\"\n"
                            "form C\n"
                            " check E2 error on X when X = 7 \"X cannot be 7.\"\n";
// The default entries: Errors, Warnings, Overridden amounts, Missing
// information, Return summary.
enum : uint16_t { kErrors = 0, kWarnings = 1, kOverrides = 2, kMissing = 3, kSummary = 4 };

// A return with two errors, two warnings and a missing entry.
struct Rig {
  // Sets up the return in dependent steps: library into engine, engine into host, then the return,
  // its forms, the entries and a full calculation, before the check engine is built on the result.
  // Form C gets no title and field N no label, so the tests also see the fallback texts "C" and
  // "Field 4".
  explicit Rig(const std::string& source = kSource) : lib(CompileTestLibrary(kDir, source)), host(lib), engine(&host) {
    EXPECT_EQ(0, engine.UseLibrary(lib));
    host.SetEngine(&engine);
    ret = host.AddReturn();
    host.SetReturnTitle(ret, "Acme Tools Inc.");
    host.SetFormTitle(0, "Form M");
    host.SetFieldLabel(0, 1, "Line 1a");
    host.SetFieldLabel(0, 2, "Line 1b");
    const InstanceId m = host.Add(ret, 0);
    const InstanceId c = host.Add(ret, 1);
    engine.ActivateReturn(ret);
    // A = -9 breaks both A < 0 (E1) and A < -5 (W2), B = 500 breaks B > 100 (W1), X = 7 breaks E2,
    // and N stays unset for I1. T becomes -9 + 500 = 491, which the second source's W3 relies on.
    host.UserStore(m, 1, true, -9);
    host.UserStore(m, 2, true, 500);
    host.UserStore(c, 1, true, 7);
    EXPECT_EQ(0, engine.RunAll());
    checks.reset(new CheckEngine(&engine, &host));
    // The document comes from a separate fixture and is not the return held by the engine, which
    // is why TestSelection has to tie the two together through an id.
    document = fx.NewReturn();
    StatusCode st = 0;
    record = SelectionRecord::FindOrCreate(&st, document);
  }
  // Members are built in the order declared, whatever the initialiser list says: host needs lib,
  // and engine needs host. Destruction runs backwards, so checks goes before the engine and host
  // it points to.
  CalcLibrary lib;
  FixtureHost host;
  FormEngine engine;
  std::unique_ptr<CheckEngine> checks;
  ReturnId ret;
  DocFixture fx{ScratchPath()};
  FormDocument* document = nullptr;
  SelectionRecord* record = nullptr;
};

// A selection over the rig's return; its report job records what it prints.
class TestSelection : public FormItemSelection {
 public:
  TestSelection(Rig& rig, StatusCode* status) : FormItemSelection(status, rig.record, rig.document, rig.checks.get()) {}
  // Reattached over the fixture engine's return id.
  static TestSelection* Make(Rig& rig) {
    // Attaches the reader a second time once the object is complete, passing the rig's own return
    // id. The caller owns the result; the tests put it into a unique_ptr.
    StatusCode st = 0;
    auto* s = new TestSelection(rig, &st);
    EXPECT_EQ(0, s->AttachReader(rig.document, rig.ret, rig.checks.get()));
    return s;
  }

  std::vector<std::string> printed;
  std::string title;
  int entryFlag = -1;

 protected:
  // Gives the same id for whatever document is asked about. C++ does not dispatch to this override
  // while a base class constructor is running, so it takes effect only after construction.
  ReturnId ReturnIdOf(FormDocument*) override { return 1; }
  StatusCode RunReport(PrintItemSource* items, const ReportEntry& entry, HGLOBAL*, const std::string& t) override {
    title = t;
    entryFlag = entry.flag;
    EXPECT_EQ(0, items->Start());
    PrintItem item;
    while (items->Next(&item))
      printed.push_back(std::to_string(item.kind) + " " + std::to_string(item.level) + " " + item.title +
                        (item.body.empty() ? "" : " | " + item.body));
    return 0;
  }
};

// Puts the entry index in front of the text, so a comparison shows which entry produced an item as
// well as which item it was. The same warning appears under 1 and again under 4.
std::string Describe(const ReportItem* item) {
  if (item == nullptr) return "end";
  StatusCode st = 0;
  return std::to_string(item->EntryIndex()) + ": " + item->Content(&st);
}

TEST(ItemSelection, WalksTheChosenEntriesInOrderThenEnds) {
  Rig rig;
  rig.record->ClearAll();
  rig.record->Choose(kWarnings);
  rig.record->Choose(kSummary);
  std::unique_ptr<TestSelection> s(TestSelection::Make(rig));
  EXPECT_EQ(kWarnings, s->GetCurrentIndex()) << "the first chosen entry becomes current";
  ASSERT_EQ(0, s->Restart());

  std::vector<std::string> walked;
  StatusCode st = 0;
  for (const ReportItem* item = s->NextItem(&st); item != nullptr; item = s->NextItem(&st))
    walked.push_back(Describe(item));
  EXPECT_EQ(0, st);
  // The Warnings entry gives its two items, then the summary gives all five findings. The summary
  // follows the source, form by form, and does not group by severity: E2 of form C comes last
  // although it is an error.
  const std::vector<std::string> want = {
      "1: Form M - Line 1b: Line B looks large.",
      "1: Form M - Line 1a: Line A is far below zero.",
      "4: Form M - Line 1a: Line A cannot be negative.",
      "4: Form M - Line 1b: Line B looks large.",
      "4: Form M - Line 1a: Line A is far below zero.",
      "4: Form M - Field 4: Enter the number of employees.",
      "4: C - Field 1: X cannot be 7.",
  };
  ASSERT_EQ(want, walked);
  EXPECT_EQ(nullptr, s->NextItem(&st)) << "the end stays the end";
  EXPECT_EQ(nullptr, s->NextItem(&st));
  // Running off the end leaves the last chosen entry current; it does not go back to the first.
  EXPECT_EQ(kSummary, s->GetCurrentIndex());

  // Restart walks again from the first chosen entry.
  ASSERT_EQ(0, s->Restart());
  EXPECT_EQ(kWarnings, s->GetCurrentIndex());
  EXPECT_EQ(walked.front(), Describe(s->NextItem(&st)));
  EXPECT_EQ(walked[1], Describe(s->NextItem(&st)));
  EXPECT_EQ(walked[0], Describe(s->PreviousItem(0)));
  EXPECT_EQ(walked[0], Describe(s->PreviousItem(0))) << "nothing before the entry's first item";
}

// One error and three warnings (the overrides and the missing information
// empty): the walk goes from the last item of one chosen entry to the first
// of the next, and past the last chosen entry's last item it answers the
// end, also when asked again and after a step back.
const std::string kOneAndThree = kFormM +
                                 " check W3 warning on T when T > 400 \"Line 3 looks large.\"\n"
                                 "form C\n"
                                 " check E2 error on X when X = 8 \"X cannot be 8.\"\n";

// Uses kOneAndThree, where X = 7 no longer meets X = 8 and there is no check on N. That leaves one
// error (A = -9) and three warnings (B = 500, A = -9, T = 491).
TEST(ItemSelection, TheWalkGoesOnToTheNextEntryAndEndsAfterTheLast) {
  const std::string e1 = "0: Form M - Line 1a: Line A cannot be negative.";
  const std::string w1 = "1: Form M - Line 1b: Line B looks large.";
  const std::string w2 = "1: Form M - Line 1a: Line A is far below zero.";
  const std::string w3 = "1: Form M - Line 3: Line 3 looks large.";
  const struct {
    std::vector<uint16_t> chosen;
    std::vector<std::string> walk;
    // False for two reasons: with a single item there is no item before the last, and with empty
    // entries at the end the walk has already moved on from the entry holding the last item.
    bool stepBack;  // the walk ended in the entry of its last item
  } cases[] = {
      {{kErrors, kWarnings}, {e1, w1, w2, w3}, true},
      {{kWarnings}, {w1, w2, w3}, true},
      {{kErrors}, {e1}, false},
      // Empty entries after add nothing.
      {{kErrors, kWarnings, kOverrides, kMissing}, {e1, w1, w2, w3}, false},
      {{kErrors, kMissing}, {e1}, false},
      {{kOverrides, kMissing}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.chosen));
    Rig rig(kOneAndThree);
    rig.record->ClearAll();
    for (uint16_t n : c.chosen) rig.record->Choose(n);
    std::unique_ptr<TestSelection> s(TestSelection::Make(rig));
    ASSERT_EQ(0, s->Restart());
    StatusCode st = 0;
    std::vector<std::string> walked;
    // Allows a few calls more than the expected walk needs: for four items the fifth call should
    // give the end, and the bound of seven stops a walk that fails to end, so the comparison below
    // can report it.
    for (size_t step = 0; step <= c.walk.size() + 2; ++step) {
      const ReportItem* item = s->NextItem(&st);
      if (item == nullptr) break;
      walked.push_back(Describe(item));
    }
    EXPECT_EQ(c.walk, walked);
    EXPECT_EQ(0, st);
    EXPECT_EQ(1, s->IsFinished());
    EXPECT_EQ(nullptr, s->NextItem(&st)) << "the end stays the end";
    // front() and back() are undefined on an empty vector, so the case without items stops here,
    // after its end has been checked.
    if (c.walk.empty()) continue;
    // Reaching the end does not clear the current item: it is still the last one handed out, even
    // when empty entries followed it.
    EXPECT_EQ(c.walk.back(), Describe(s->CurrentItem()));
    // A step back and on again reaches the end once more.
    if (c.stepBack) {
      EXPECT_EQ(c.walk[c.walk.size() - 2], Describe(s->PreviousItem(0)));
      EXPECT_EQ(c.walk.back(), Describe(s->NextItem(&st)));
    }
    EXPECT_EQ(nullptr, s->NextItem(&st));
    // Restart walks again from the first chosen entry.
    ASSERT_EQ(0, s->Restart());
    EXPECT_EQ(c.walk.front(), Describe(s->NextItem(&st)));
  }
}

TEST(ItemSelection, ChosenEntriesComeFromTheRecord) {
  Rig rig;
  std::unique_ptr<TestSelection> s(TestSelection::Make(rig));
  ASSERT_EQ(5, s->GetEntryCount());
  EXPECT_STREQ("Missing information", s->GetEntryText(kMissing));
  EXPECT_EQ(nullptr, s->GetEntryText(5));
  EXPECT_EQ(1, s->HasChosenEntry()) << "a new record chooses every entry";

  // Bit n of the mask chooses entry n. 0x14 has bits 2 and 4, so from 2 the next is 4, and from 4
  // there is none. The search for the next starts after the current entry and does not wrap.
  // 0xFFFFFFE0 sets only bits from 5 up, which match none of the five entries and count as nothing
  // chosen.
  struct Case {
    uint32_t mask;
    uint16_t current;
    int first, next;  // -1: none
  } const cases[] = {
      {0x1F, 0, 0, 1}, {0x14, 2, 2, 4}, {0x14, 4, 2, -1}, {0x08, 0, 3, 3}, {0x00, 0, -1, -1}, {0xFFFFFFE0u, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    rig.record->SetMask(c.mask);
    s->SetCurrent(c.current);
    // 99 is no valid entry, so an index that was not written cannot pass for a result.
    uint16_t index = 99;
    EXPECT_EQ(c.first >= 0, s->FirstChosenEntry(&index) == 1);
    if (c.first >= 0) {
      EXPECT_EQ(c.first, index);
    }
    EXPECT_EQ(c.next >= 0, s->NextChosenEntry(&index) == 1);
    if (c.next >= 0) {
      EXPECT_EQ(c.next, index);
    }
    EXPECT_EQ(c.first >= 0, s->HasChosenEntry() == 1);
  }
  rig.record->SetMask(0);
  EXPECT_EQ(10250, s->Restart()) << "no chosen entry";
  // Written through to the record, not kept in the selection alone: 0x5 is bits 0 and 2, so entry
  // 2 reads as chosen and entry 1 does not.
  s->SetChosenEntries(0x5);
  EXPECT_EQ(0x5u, rig.record->GetMask());
  EXPECT_EQ(1, s->IsEntryChosen(2));
  EXPECT_EQ(0, s->IsEntryChosen(1));
}

TEST(FormItemSelection, GivesTheWalkItemsContentAndReference) {
  Rig rig;
  rig.record->ClearAll();
  rig.record->Choose(kErrors);
  std::unique_ptr<TestSelection> s(TestSelection::Make(rig));
  ASSERT_EQ(0, s->Restart());
  // Starts at non-zero values to prove that a failing CurrentReference resets the instance and
  // field instead of leaving the caller's old values in place.
  InstanceId id = 7;
  uint16_t field = 7, sub = 7;
  EXPECT_EQ(kStatusNotContentItem, s->CurrentReference(&id, &field, &sub)) << "no current item yet";
  EXPECT_EQ(kNoInstance, id);
  EXPECT_EQ(0, field);
  StatusCode st = 0;
  EXPECT_EQ(nullptr, s->CurrentContent(&st));

  // The returned text belongs to the caller, hence the unique_ptr around each one. Only errors are
  // chosen, so the second call goes from E1 on form M straight to E2 on form C.
  std::unique_ptr<FormattedText> first(s->NextContent(&st));
  ASSERT_NE(nullptr, first);
  ASSERT_FALSE(first->Pieces().empty());
  EXPECT_EQ("Form M - Line 1a: Line A cannot be negative.", first->Pieces()[0].text);
  std::unique_ptr<FormattedText> second(s->NextContent(&st));
  ASSERT_NE(nullptr, second);
  EXPECT_EQ("C - Field 1: X cannot be 7.", second->Pieces()[0].text);
  EXPECT_EQ(0, s->CurrentReference(&id, &field, &sub));
  EXPECT_EQ(1, field);
  std::unique_ptr<FormattedText> current(s->CurrentContent(&st));
  ASSERT_NE(nullptr, current);
  EXPECT_EQ(second->Pieces()[0].text, current->Pieces()[0].text);
  std::unique_ptr<FormattedText> back(s->PreviousContent(&st));
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(first->Pieces()[0].text, back->Pieces()[0].text);
  // Differs from PreviousItem(0), which gives the first item again when asked at the start: the
  // content version answers null there, with the status still 0.
  EXPECT_EQ(nullptr, s->PreviousContent(&st)) << "nothing before the first";
  EXPECT_EQ(0, st);

  const uint16_t content = kReportItemContent, heading = kReportItemHeading;
  EXPECT_EQ(1, ItemKindFilter(s->CurrentItem(), &content));
  EXPECT_EQ(0, ItemKindFilter(s->CurrentItem(), &heading));
  EXPECT_EQ(0, ItemKindFilter(nullptr, &content));
}

TEST(ItemSelection, PrintsTheCurrentEntrysReport) {
  Rig rig;
  rig.record->ClearAll();
  rig.record->Choose(kWarnings);
  std::unique_ptr<TestSelection> s(TestSelection::Make(rig));
  // Print works on the entry of the current item, so before the first NextItem it hands nothing to
  // the job.
  s->Print(nullptr);
  EXPECT_TRUE(s->printed.empty()) << "nothing without a current item";

  ASSERT_EQ(0, s->Restart());
  StatusCode st = 0;
  ASSERT_NE(nullptr, s->NextItem(&st));
  s->Print(nullptr);
  EXPECT_EQ("Return check report", s->title);
  EXPECT_EQ(0, s->entryFlag);
  // The report nests by level: the entry's heading with the return's title at 1, the form at 2 and
  // the findings at 3. The form's name is therefore missing from the finding lines, unlike in the
  // walk.
  const std::vector<std::string> want = {
      "9 1 Warnings: Acme Tools Inc.",
      "10 2 Form M",
      "1 3 Line 1b | Line B looks large.",
      "1 3 Line 1a | Line A is far below zero.",
  };
  EXPECT_EQ(want, s->printed);

  // The summary entry's flag reaches the job.
  rig.record->Choose(kSummary);
  // Moves on until the summary is the current entry, as Print reports on that one. Choose added
  // the summary to Warnings, so the remaining warning is passed first. The null test keeps the
  // loop from running forever if the summary is not reached.
  while (s->NextItem(&st) != nullptr && s->GetCurrentIndex() != kSummary) {
  }
  s->printed.clear();
  s->Print(nullptr);
  EXPECT_EQ(1, s->entryFlag);
  ASSERT_FALSE(s->printed.empty());
  EXPECT_EQ("9 1 Return summary: Acme Tools Inc.", s->printed.front());
}

// A null check engine makes the constructor report kStatusNoMemory, yet the object stays usable:
// there are no entries, the walk is at its end, and the state queries answer 0.
TEST(ItemSelection, NoReaderWithoutAnEngine) {
  Rig rig;
  StatusCode st = 0;
  FormItemSelection s(&st, rig.record, rig.document, nullptr);
  EXPECT_EQ(kStatusNoMemory, st) << "no application: no check engine, no reader";
  EXPECT_EQ(0, s.GetEntryCount());
  EXPECT_EQ(nullptr, s.NextItem(&st));
  EXPECT_EQ(0, s.ReaderState());
  EXPECT_EQ(0, s.SourceInfo());
}

// A selection whose report really prints.
class PrintingSelection : public FormItemSelection {
 public:
  PrintingSelection(Rig& rig, StatusCode* status)
      : FormItemSelection(status, rig.record, rig.document, rig.checks.get()) {}
  StatusCode Report(PrintItemSource* items, const ReportEntry& entry) {
    // Naming the class bypasses virtual dispatch, so ItemSelection's own report runs here, not the
    // recording version that TestSelection supplies.
    return ItemSelection::RunReport(items, entry, nullptr, "Check report");
  }
};

// A global, because a Windows hook procedure has no parameter through which the test could pass
// its own storage.
std::vector<std::string> gCreated;
LRESULT CALLBACK RecordCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    // The name can be null, or a small resource number stored in the pointer; reading either as
    // text would crash, so both are skipped.
    if (cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) gCreated.push_back(cs->lpszName);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The report prints on the default printer under the printing window, whose
// Cancel would stop it.
TEST(ItemSelection, TheReportPrintsUnderThePrintingWindow) {
  // The test depends on a printer set up on the machine. Without it the test returns early and
  // still passes, with a note on stderr, unless the CI variable is set; then the missing printer
  // counts as a failure.
  CPrintDialog defaults(TRUE);
  const bool printer = defaults.GetDefaults() && std::string(defaults.GetDeviceName()) == "taxdesk Test PS";
  defaults.ReleaseSetup();
  if (!printer) {
    if (std::getenv("CI") != nullptr) ADD_FAILURE() << "the test printer is not installed";
    std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
    return;
  }
  Rig rig;
  StatusCode st = 0;
  PrintingSelection s(rig, &st);
  ListSource items({{9, 1, "Return check report", ""}, {1, 1, "Form M - Line 1a", "Line A is far below zero."}});
  const ReportEntry entry = {"Warnings", 0, 0};
  gCreated.clear();
  // Limited to the current thread, so windows created by other threads are not recorded. The list
  // is cleared first and the hook removed right after the report, which keeps the record to that
  // one call.
  HHOOK hook = ::SetWindowsHookExA(WH_CBT, RecordCreation, nullptr, ::GetCurrentThreadId());
  EXPECT_EQ(0, s.Report(&items, entry));
  ::UnhookWindowsHookEx(hook);
  EXPECT_NE(gCreated.end(), std::find(gCreated.begin(), gCreated.end(), std::string("Printing")));
}

}  // namespace
