// The check engine's entries and items, the print item reader's walks, the
// review list with its field references and the export check, named entries
// and return transfers, over the fixture host.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/CheckEngine.h"
#include "engine/EntryList.h"
#include "engine/PrintItemReader.h"
#include "engine/ReturnTransfer.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/TestLibrary.h"

namespace {
const char* const kDir = "form M\n  A 10\n  B 10\n  T 10\n  N 10\nform C\n  X 10\n  Y 10\n";
const char* const kSource =
    "main M\n"
    "form M\n"
    " calc T = A + B \"Line 3\"\n"
    " check E1 error on A when A < 0 \"Line A cannot be negative.\"\n"
    " check W1 warning on B when B > 100 \"Line B looks large.\"\n"
    " check I1 info on N when not isset(N) \"Enter the number of employees.\"\n"
    "form C\n"
    " calc Y = X * 2 \"Line Y\"\n"
    " check E2 error on X when X = 7 \"X cannot be 7.\"\n";
enum : uint16_t { kA = 1, kB = 2, kT = 3, kN = 4, kX = 1 };
enum : uint16_t { kErrors = 0, kWarnings = 1, kOverrides = 2, kMissing = 3, kSummary = 4 };

// A return with an error on the main form and on the second copy of C, a
// warning, a missing-information finding and an override of line 3.
struct Rig {
  explicit Rig(CalcLibrary library = CompileTestLibrary(kDir, kSource))
      : lib(std::move(library)), host(lib), engine(&host) {
    EXPECT_EQ(0, engine.UseLibrary(lib));
    host.SetEngine(&engine);
    ret = host.AddReturn();
    host.SetReturnTitle(ret, "Acme Tools Inc.");
    host.SetFormTitle(0, "Form M");
    host.SetFieldLabel(0, kA, "Line 1a");
    host.SetFieldLabel(0, kB, "Line 1b");
    m = host.Add(ret, 0);
    c0 = host.Add(ret, 1);
    c1 = host.Add(ret, 1);
    engine.ActivateReturn(ret);
    host.UserStore(m, kA, true, -1);
    host.UserStore(m, kB, true, 500);
    host.SetSwitch(m, kT, true);
    host.UserStore(m, kT, true, 999);
    host.UserStore(c0, kX, true, 1);
    host.UserStore(c1, kX, true, 7);
    EXPECT_EQ(0, engine.RunAll());
  }
  CalcLibrary lib;
  FixtureHost host;
  FormEngine engine;
  ReturnId ret;
  InstanceId m, c0, c1;
};

// Walks one entry as the review selection does: position, then next until the
// entry ends. Each item as "kind level source: title | body-or-content".
std::vector<std::string> Walk(PrintItemReader& reader, uint16_t entry) {
  std::vector<std::string> out;
  StatusCode st = 0;
  for (const ReportItem* it = reader.PositionOnEntry(&st, entry); it; it = reader.Next()) {
    StatusCode bs = 0;
    const std::string& text = it->Kind() == kReportItemContent ? it->Content(&bs) : it->Body(&bs);
    std::ostringstream line;
    line << it->Kind() << " " << int(it->Level()) << " " << it->SourceInfo() << ": " << it->Title();
    if (!text.empty()) line << " | " << text;
    if (out.empty() || out.back() != line.str()) out.push_back(line.str());  // the first item comes twice
  }
  EXPECT_EQ(0, st);
  return out;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

TEST(CheckEngine, DefaultEntriesWhenTheLibraryDeclaresNone) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  const std::vector<std::pair<std::string, int>> want = {
      {"Errors", 0}, {"Warnings", 0}, {"Overridden amounts", 0}, {"Missing information", 0}, {"Return summary", 1}};
  ASSERT_EQ(want.size(), checks.EntryCount());
  for (uint16_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].first);
    EXPECT_EQ(want[i].first, checks.Entry(i)->text);
    EXPECT_EQ(want[i].second, checks.Entry(i)->flag);
  }
  EXPECT_EQ(nullptr, checks.Entry(5));
}

TEST(CheckEngine, DeclaredReportsReplaceTheDefaults) {
  CalcLibrary lib = CompileTestLibrary(kDir, kSource);
  lib.reports = {{"Things to fix", 0, kReportErrors},   {"Still to enter", 0, kReportMissing},
                 {"Notes", 0, kReportInfo},             {"Typed over", 0, kReportOverrides},
                 {"Summary", 1, kReportAll}};
  Rig rig(lib);
  CheckEngine checks(&rig.engine, &rig.host);
  ASSERT_EQ(5, checks.EntryCount());
  EXPECT_EQ("Still to enter", checks.Entry(1)->text);
  EXPECT_EQ(1, checks.Entry(4)->flag);
  const size_t want[] = {2, 1, 1, 1, 5};
  for (uint16_t e = 0; e < 5; ++e) {
    SCOPED_TRACE(checks.Entry(e)->text);
    std::vector<CheckItem> items;
    ASSERT_EQ(0, checks.Collect(rig.ret, e, items));
    EXPECT_EQ(want[e], items.size());
  }
  std::vector<CheckItem> items;
  EXPECT_EQ(kStatusBadIndex, checks.Collect(rig.ret, 5, items));
}

TEST(CheckEngine, ReturnPassesOnceItsErrorsAreGoneAndItIsSettled) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  EXPECT_EQ(0, checks.Passes(rig.ret));
  rig.host.UserStore(rig.m, kA, true, 10);
  rig.host.UserStore(rig.c1, kX, true, 8);
  EXPECT_EQ(0, checks.Passes(rig.ret)) << "queued work must not pass unchecked";
  StatusCode st = 99;
  EXPECT_EQ(1, checks.CheckReturn(&st, rig.ret));  // warnings and overrides do not fail it
  EXPECT_EQ(0, st);
  EXPECT_EQ(1, checks.Passes(rig.ret));
}

TEST(PrintItemReader, WalkModeListsEachEntrysItems) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader reader(&st, rig.ret, &checks, 1, 1, 0, 1);
  ASSERT_EQ(0, st);
  ASSERT_EQ(5, reader.EntryCount());
  struct Case {
    uint16_t entry;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {kErrors,
       {"3 3 2: Form M - Line 1a | Form M - Line 1a: Line A cannot be negative.",
        "3 3 2: C copy 2 - Field 1 | C copy 2 - Field 1: X cannot be 7."}},
      {kWarnings, {"3 3 1: Form M - Line 1b | Form M - Line 1b: Line B looks large."}},
      {kOverrides,
       {"3 3 1: Form M - Line 3 | Form M - Line 3: Line 3 was entered as 999; the calculation gives 499"}},
      {kMissing, {"3 3 0: Form M - Field 4 | Form M - Field 4: Enter the number of employees."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(reader.Entry(c.entry)->text);
    EXPECT_EQ(Join(c.want), Join(Walk(reader, c.entry)));
  }
  const std::vector<std::string> summary = Walk(reader, kSummary);
  EXPECT_EQ(5u, summary.size()) << Join(summary);  // every finding, the override's warning among them
}

TEST(PrintItemReader, PrintModeGivesHeadingsPerReturnAndInstance) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader reader(&st, rig.ret, &checks, 2, 1, 0, 1);
  ASSERT_EQ(0, st);
  EXPECT_EQ(Join({"9 1 0: Errors: Acme Tools Inc.", "10 2 0: Form M", "1 3 2: Line 1a | Line A cannot be negative.",
                  "10 2 0: C copy 2", "1 3 2: Field 1 | X cannot be 7."}),
            Join(Walk(reader, kErrors)));

  rig.host.UserStore(rig.m, kN, true, 12);  // nothing is missing any more
  ASSERT_EQ(0, rig.engine.RunAll());
  ASSERT_EQ(0, reader.Start(kMissing));
  std::vector<std::string> got;
  for (const ReportItem* it = reader.Next(); it; it = reader.Next()) got.push_back(it->Title());
  EXPECT_EQ(Join({"Missing information: Acme Tools Inc.", "There is nothing to report."}), Join(got));
}

TEST(PrintItemReader, ItemsCarryTheirReference) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader walk(&st, rig.ret, &checks, 1);
  InstanceId id;
  uint16_t field, sub;
  ASSERT_NE(nullptr, walk.PositionOnEntry(&st, kErrors));
  const ReportItem* second = (walk.Next(), walk.Next());
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(0, second->Reference(&id, &field, &sub));
  EXPECT_EQ(rig.c1, id);
  EXPECT_EQ(kX, field);
  EXPECT_EQ(0, sub);
  EXPECT_EQ(kErrors, second->EntryIndex());

  PrintItemReader print(&st, rig.ret, &checks, 2);
  const ReportItem* heading = print.PositionOnEntry(&st, kErrors);
  ASSERT_NE(nullptr, heading);
  EXPECT_EQ(kStatusNotContentItem, heading->Reference(&id, &field, &sub));
  EXPECT_EQ(kNoInstance, id);
  EXPECT_EQ(kStatusNotContentItem, (heading->Content(&st), st));
}

TEST(PrintItemReader, CursorMovesBackAndForthWithinAnEntry) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader r(&st, rig.ret, &checks, 1);
  EXPECT_EQ(nullptr, r.Next()) << "no entry positioned on yet";
  EXPECT_EQ(0, r.SourceInfo());
  const ReportItem* first = r.PositionOnEntry(&st, kErrors);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, r.State());
  EXPECT_EQ(first, r.Next()) << "the cursor stands before the positioned item";
  const ReportItem* second = r.Next();
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(1, r.State());
  EXPECT_EQ(2, r.SourceInfo());
  EXPECT_EQ(nullptr, r.Next());
  EXPECT_EQ(second, r.Current()) << "running off the end keeps the current item";
  EXPECT_EQ(second, r.Previous(0));
  EXPECT_EQ(first, r.Previous(0));
  EXPECT_EQ(0, r.State());
  EXPECT_EQ(nullptr, r.Previous(0));
  EXPECT_EQ(first, r.Next());
  EXPECT_EQ(nullptr, r.PositionOnEntry(&st, kErrors)) << "an entry walked to its end gives nothing";
  EXPECT_EQ(0, st);
  EXPECT_EQ(nullptr, r.PositionOnEntry(&st, 5));
  EXPECT_EQ(kStatusBadIndex, st);
}

TEST(PrintItemReader, RestartRereadsTheFindings) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader r(&st, rig.ret, &checks, 1);
  EXPECT_EQ(2u, Walk(r, kErrors).size());
  rig.host.UserStore(rig.c1, kX, true, 3);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_TRUE(Walk(r, kErrors).empty()) << "walked until restarted";
  ASSERT_EQ(0, r.Restart(0, 0, 0, 1, 0, 1));
  EXPECT_EQ(nullptr, r.Next());
  EXPECT_EQ(1u, Walk(r, kErrors).size());
}

// The review selection's walk over its chosen entries: each entry's items,
// moving on when the reader runs out.
std::vector<std::string> SelectionWalk(PrintItemReader& r, const std::vector<uint16_t>& chosen, int calls) {
  std::vector<std::string> out;
  size_t entry = 0;
  bool finished = false;
  const ReportItem* current = nullptr;
  for (int call = 0; call < calls; ++call) {
    const ReportItem* got = nullptr;
    for (;;) {
      const ReportItem* it = r.Next();
      if (it && it == current) it = r.Next();
      if (it) { got = it; break; }
      if (finished) break;
      StatusCode st = 0;
      it = r.PositionOnEntry(&st, chosen[entry]);
      if (!it) {
        if (++entry == chosen.size()) { finished = true; break; }
        continue;
      }
      const ReportItem* next = r.Next();
      got = next ? next : it;
      break;
    }
    if (got) current = got;
    StatusCode st = 0;
    out.push_back(got ? got->Content(&st) : std::string("(end)"));
  }
  return out;
}

TEST(PrintItemReader, SelectionWalksChosenEntriesThenEnds) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader r(&st, rig.ret, &checks, 1);
  EXPECT_EQ(Join({"Form M - Line 1a: Line A cannot be negative.", "C copy 2 - Field 1: X cannot be 7.",
                  "Form M - Field 4: Enter the number of employees.", "(end)", "(end)"}),
            Join(SelectionWalk(r, {kErrors, kMissing}, 5)));
}

TEST(PrintItemReader, ASecondReaderLeavesTheFirstReadersEntriesInPlace) {
  // The review walk keeps its entries while a print reader is made and restarted.
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader walk(&st, rig.ret, &checks, 1);
  const ReportEntry* held = walk.Entry(kErrors);
  PrintItemReader print(&st, rig.ret, &checks, 2);
  ASSERT_EQ(0, print.Restart());
  EXPECT_EQ(held, walk.Entry(kErrors));
  EXPECT_EQ("Errors", held->text);
}

TEST(PrintItemReader, RefusesAnUnknownModeAndKeepsAnEarlierStatus) {
  Rig rig;
  CheckEngine checks(&rig.engine, &rig.host);
  StatusCode st = 0;
  PrintItemReader bad(&st, rig.ret, &checks, 3);
  EXPECT_EQ(kStatusGeneralFailure, st);
  EXPECT_EQ(nullptr, bad.PositionOnEntry(&st, 0));
  st = 7;
  PrintItemReader skipped(&st, rig.ret, &checks, 1);
  EXPECT_EQ(7, st);
  EXPECT_EQ(0, skipped.EntryCount());
}

// A field-reference queue of one return, as the document layer adapts it.
struct FakeQueue : ReviewQueueSource {
  struct Ref { ReturnId ret; InstanceId id; uint16_t field, sub; std::string text; };
  std::vector<Ref> refs;
  bool fail = false;
  std::vector<const Ref*> Of(ReturnId ret) const {
    std::vector<const Ref*> v;
    for (const Ref& r : refs)
      if (r.ret == ret) v.push_back(&r);
    return v;
  }
  uint32_t Count(ReturnId ret) const override { return static_cast<uint32_t>(Of(ret).size()); }
  StatusCode Text(ReturnId ret, uint32_t i, std::string& out, int withLocation) const override {
    if (fail) return 1009;
    const Ref* r = Of(ret).at(i);
    out = (withLocation ? "At field " + std::to_string(r->field) + ": " : std::string()) + r->text;
    return 0;
  }
  StatusCode Reference(ReturnId ret, uint32_t i, InstanceId* id, uint16_t* field, uint16_t* sub) const override {
    const Ref* r = Of(ret).at(i);
    *id = r->id;
    *field = r->field;
    *sub = r->sub;
    return 0;
  }
};

TEST(ReviewList, ErrorsFirstThenTheReturnsFieldReferences) {
  Rig rig;
  const ReturnId other = rig.host.AddReturn();
  FakeQueue queue;
  queue.refs = {{rig.ret, rig.c0, 2, 3, "The value is not a valid amount."}, {other, kNoInstance, 1, 0, "elsewhere"}};
  ReviewList review(&rig.engine, &rig.host);
  review.SetQueue(&queue);
  ASSERT_EQ(0, review.RunReview(rig.ret));
  ASSERT_EQ(3u, review.Count());
  struct Case {
    uint32_t index;
    const char* located;
    const char* plain;
    InstanceId id;
    uint16_t field, sub;
  };
  const Case cases[] = {
      {0, "Form M: Line A cannot be negative.", "Line A cannot be negative.", rig.m, kA, 0},
      {1, "C copy 2: X cannot be 7.", "X cannot be 7.", rig.c1, kX, 0},
      {2, "At field 2: The value is not a valid amount.", "The value is not a valid amount.", rig.c0, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string text;
    EXPECT_EQ(0, review.GetText(c.index, text, 1));
    EXPECT_EQ(c.located, text);
    EXPECT_EQ(0, review.GetText(c.index, text, 0));
    EXPECT_EQ(c.plain, text);
    InstanceId id;
    uint16_t field, sub;
    EXPECT_EQ(0, review.GetReference(c.index, &id, &field, &sub));
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(c.field, field);
    EXPECT_EQ(c.sub, sub);
  }
}

TEST(ReviewList, ExportIsRefusedWhileTheListHoldsItems) {
  Rig rig;
  FakeQueue queue;
  queue.refs = {{rig.ret, rig.c0, 2, 0, "The value is not a valid amount."}};
  ReviewList review(&rig.engine, &rig.host);
  review.SetQueue(&queue);
  EXPECT_EQ(kStatusReviewListsItems, review.CheckForExport(rig.ret));
  rig.host.UserStore(rig.m, kA, true, 1);  // settled by the review itself
  rig.host.UserStore(rig.c1, kX, true, 1);
  EXPECT_EQ(kStatusReviewListsItems, review.CheckForExport(rig.ret)) << "the field reference still stands";
  EXPECT_EQ(1u, review.Count());
  queue.refs.clear();
  EXPECT_EQ(0, review.CheckForExport(rig.ret)) << "warnings and overrides never block";
}

TEST(ReviewList, AQueueThatFailsLeavesTheListEmpty) {
  Rig rig;
  FakeQueue queue;
  queue.refs = {{rig.ret, rig.c0, 2, 0, "x"}};
  queue.fail = true;
  ReviewList review(&rig.engine, &rig.host);
  review.SetQueue(&queue);
  EXPECT_EQ(1009, review.RunReview(rig.ret));
  EXPECT_EQ(0u, review.Count());
  EXPECT_EQ(1009, review.CheckForExport(rig.ret)) << "a failed review is no clean review";
}

TEST(EntryList, ListsTheLibrarysEntriesThatExist) {
  CalcLibrary lib = CompileTestLibrary(kDir, kSource);
  lib.entries = {{"Income", 0, 0, 0}, {"Gross receipts", 1, 0, kA}, {"Schedule C", 1, 1, 0}};
  Rig rig(lib);
  StatusCode st = 0;
  EntryList list(&st, rig.engine);
  ASSERT_EQ(0, st);
  ASSERT_EQ(3u, list.Count());
  EXPECT_EQ("Gross receipts", list.At(1)->text);
  EXPECT_EQ(1, list.At(1)->level);
  EXPECT_EQ(nullptr, list.At(3));
  uint16_t field = 99;
  EXPECT_EQ(rig.m, list.Resolve(rig.host, rig.ret, 1, &field));
  EXPECT_EQ(kA, field);
  EXPECT_EQ(rig.c0, list.Resolve(rig.host, rig.ret, 2, &field)) << "copy 0 of the form";
  const ReturnId empty = rig.host.AddReturn();
  EXPECT_EQ(kNoInstance, list.Resolve(rig.host, empty, 2, &field)) << "the maker makes the missing copy";
  EXPECT_EQ(kNoInstance, list.Resolve(rig.host, rig.ret, 3, &field));

  FixtureHost host(lib);
  FormEngine off(&host);  // no library loaded: calculations off
  EntryList none(&st, off);
  EXPECT_EQ(0u, none.Count());
}

// A document file with a main return of library 1120 and an attached 5472
// return below it; the 5472 library carries line A of Form 1120.
const char* const kTransferDir = "form F1120\n  A 10\n  B 10\nform F5472\n  INC 10\n  TOT 10\n  OWN 10\n";
struct TransferRig {
  TransferRig() : lib(Make()), host(lib), engine(&host) {
    EXPECT_EQ(0, ParseCalcDirectory(kTransferDir, dir, diags));
    host.SetDirectory(&dir);
    EXPECT_EQ(0, engine.UseLibrary(lib));
    host.SetEngine(&engine);
    main = host.AddReturn();
    attached = host.AddReturn();
    host.SetLibraryName(main, "1120");
    host.SetLibraryName(attached, "5472");
    host.SetParentReturn(attached, main);
    f1120 = host.Add(main, 0);
    f5472 = host.Add(attached, 1);
    engine.ActivateReturn(main);
    engine.ActivateReturn(attached);
    host.UserStore(f1120, 1, true, 4200);
    EXPECT_EQ(0, engine.RunAll());
  }
  static CalcLibrary Make() {
    CalcLibrary l = CompileTestLibrary(kTransferDir, "form F5472\n calc TOT = INC * 2\n");
    l.transfers = {{"1120",
                    {{1, kInc, "F1120", "A"},
                     {1, kOwn, "F1120", "B"},
                     {1, kOwn, "F1120", "NOPE"}}}};  // no such source field: nothing to carry
    return l;
  }
  enum : uint16_t { kInc = 1, kTot = 2, kOwn = 3 };
  CalcDirectory dir;
  std::vector<CalcDiagnostic> diags;
  CalcLibrary lib;
  FixtureHost host;
  FormEngine engine;
  ReturnId main, attached;
  InstanceId f1120, f5472;
};

TEST(ReturnTransfer, CarriesIntoTheTargetAndItsCalculationsFollow) {
  TransferRig rig;
  ReturnTransfer into5472(&rig.engine, &rig.host, 1, "1120", 0);
  EXPECT_EQ(1, into5472.Apply(rig.attached));
  EXPECT_EQ(1u, into5472.Carried());
  const HostValue& inc = rig.host.Value(rig.f5472, TransferRig::kInc);
  EXPECT_EQ(4200, inc.units);
  EXPECT_EQ(kHostSet | kHostTransferred, inc.state);
  ASSERT_EQ(0, rig.engine.RunAll());
  EXPECT_EQ(8400, rig.host.Value(rig.f5472, TransferRig::kTot).units);

  EXPECT_EQ(1, into5472.Apply(rig.attached));
  EXPECT_EQ(0u, into5472.Carried()) << "an equal value is not stored again";

  rig.host.UserStore(rig.f1120, 1, false);  // the source goes blank: so does the carried amount
  EXPECT_EQ(1, into5472.Apply(rig.attached));
  EXPECT_FALSE(rig.host.Value(rig.f5472, TransferRig::kInc).IsSet());
}

TEST(ReturnTransfer, TheUsersValueStands) {
  TransferRig rig;
  rig.host.UserStore(rig.f5472, TransferRig::kInc, true, 17);
  ReturnTransfer t(&rig.engine, &rig.host, 1, "1120", 0);
  EXPECT_EQ(1, t.Apply(rig.attached));
  EXPECT_EQ(17, rig.host.Value(rig.f5472, TransferRig::kInc).units);
}

TEST(ReturnTransfer, RefusedOnlyWhenTheSourceCannotBeRead) {
  struct Case {
    const char* name;
    const char* source;
    bool readable;
    bool intoMain;
    int want;
    uint32_t carried;
  };
  const Case cases[] = {
      {"carried", "1120", true, false, 1, 1},
      {"no return of the source library", "1065", true, false, 0, 0},
      {"source return unreadable", "1120", false, false, 0, 0},
      {"target library declares no transfer from it", "5472", true, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransferRig rig;
    rig.host.SetReadable(rig.main, c.readable);
    rig.host.SetReadable(rig.attached, c.readable);
    ReturnTransfer t(&rig.engine, &rig.host, 1, c.source, 0);
    EXPECT_EQ(c.want, t.Apply(c.intoMain ? rig.main : rig.attached));
    EXPECT_EQ(c.carried, t.Carried());
  }
}

TEST(ReturnTransfer, ModeZeroPullsIntoTheActiveReturnFromItsParent) {
  TransferRig rig;
  ReturnTransfer pull(&rig.engine, &rig.host, 0, "", 1);
  EXPECT_EQ(0, pull.Run()) << "no active return: nothing to pull";
  rig.host.SetActiveReturn(rig.main);
  EXPECT_EQ(0, pull.Run()) << "a main return has no parent";
  EXPECT_EQ(0u, pull.Carried());
  rig.host.SetActiveReturn(rig.attached);
  EXPECT_EQ(0, pull.Run());
  EXPECT_EQ(1u, pull.Carried());
  EXPECT_EQ(4200, rig.host.Value(rig.f5472, TransferRig::kInc).units);
  rig.host.SetReadable(rig.main, false);
  EXPECT_EQ(kStatusTransferRefused, pull.Run());
}
}  // namespace
