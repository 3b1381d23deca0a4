// The form engine on real returns of a small library: totals follow the
// user's stores, copies and statements; overrides are refused, kept and
// restored; ids stay fixed; a saved return reloads settled; the field
// notices become references; the engine object's links.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/DocumentStatus.h"
#include "engine/document/DocumentWorkQueue.h"
#include "engine/document/tests/EngineSession.h"

namespace {

// These numbers must match the order of the AddField calls in MakeLibrary, counted from 1: NAME is
// 1, A is 2, and TOT, the seventh field added, is kTot = 7. Inserting a field in one place without
// the other shifts the fields the tests read.
enum : uint16_t { kName = 1, kA, kB, kC, kStm, kKids, kTot, kDef };  // MAIN
enum : uint16_t { kX = 1, kY };                                      // KID
enum : uint16_t { kAmt = 1 };                                        // STMT
enum : uint16_t { kAllX = 1, kTot2, kTax };                          // SUM

// A feeds two paths into TOT: through C, and through KID.Y, which adds the parent's A in each copy
// before KIDS sums them. TOT then feeds TOT2 and TAX on another form, so one store into A is
// enough to exercise chained, parent, child and cross-form propagation.
const char* const kSource = R"(main MAIN
statement STMT
form MAIN
  calc C = A - B                          "Line C"
  calc STM = statement(STM).AMT           "Line STM"
  calc KIDS = children KID.Y              "Line KIDS"
  calc TOT = C + STM + KIDS               "Total"
  default DEF = A                         "Line DEF"
  check E_A error on A when A < 0 "Line A cannot be negative."
form KID under MAIN
  calc Y = X + parent.A                   "Line Y"
form SUM
  calc ALLX = all KID.X                   "All X"
  calc TOT2 = MAIN.TOT                    "Carried total"
  calc TAX = round(max(TOT2, 0) * 21%)    "Tax"
)";

MemoryLibrary* MakeLibrary(const char* name) {
  auto* lib = new MemoryLibrary(name, "MAIN");
  MemoryForm* main = lib->Add(new MemoryForm("MAIN", 0, 1, kFormInDocumentFile));
  main->AddField("NAME", 7);
  main->AddField("A", 10);
  main->AddField("B", 10);
  main->AddField("C", 10, kEntryEngineField);
  main->AddField("STM", 10, kEntryEngineField);
  main->AddField("KIDS", 10, kEntryEngineField);
  main->AddField("TOT", 10, kEntryEngineField);
  // DEF is worked by a default rule but has no kEntryEngineField flag, so a user can type over it
  // without turning on an override switch first, unlike C or TOT.
  main->AddField("DEF", 10);
  MemoryForm* kid = lib->Add(new MemoryForm("KID", 4, 0, kFormInDocumentFile));
  kid->SetParent("MAIN");
  kid->AddField("X", 10);
  kid->AddField("Y", 10, kEntryEngineField);
  // No parent form is set here; a statement is hung on an instance and one of its fields when it
  // is created, as in Create(d, "STMT", main_, kStm).
  lib->Add(new MemoryForm("STMT", 8, 0, kFormInDocumentFile))->AddField("AMT", 10);
  MemoryForm* sum = lib->Add(new MemoryForm("SUM", 0, 1, kFormInDocumentFile));
  sum->AddField("ALLX", 10, kEntryEngineField);
  sum->AddField("TOT2", 10, kEntryEngineField);
  sum->AddField("TAX", 10, kEntryEngineField);
  return lib;
}

// TLIB, whose calculations the engine runs, and TLIB2 with the same forms.
MemoryCatalog* MakeCatalog() {
  auto* catalog = new MemoryCatalog();
  catalog->Add(MakeLibrary("TLIB"));
  catalog->Add(MakeLibrary("TLIB2"));
  return catalog;
}

// The result of ReadValue is ignored, so a failed read shows up as whatever the EngineValue was
// left as. Tests that expect a blank line call this directly rather than UnitsOf.
EngineValue ValueOf(FormInstance* i, uint16_t f) {
  EngineValue v;
  i->ReadValue(f, 0, v);
  return v;
}

// The blank check does not stop the test: it reports the field number and the units are still
// returned, so the caller's comparison runs as well.
int64_t UnitsOf(FormInstance* i, uint16_t f) {
  const EngineValue v = ValueOf(i, f);
  EXPECT_FALSE(v.blank) << "field " << f;
  return v.units;
}

// main_ and sum_ point at the forms of the latest NewReturn and go stale once Open replaces the
// session or that return is deleted. The session is built on catalog_, lib_ and path_, so it is
// declared after them and destroyed before them.
class DocumentHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    catalog_.reset(MakeCatalog());
    lib_ = CompileForLibrary(*catalog_->FindLibrary("TLIB"), kSource);
    // The running test's name goes into the file name, so tests of this fixture do not read each
    // other's saved returns.
    path_ = ScratchPath(("host_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         ".doc").c_str());
    // Removing a leftover file belongs here and not in Open: the reload test calls Open a second
    // time and needs the file it has just saved.
    RemoveScratch(path_);
    Open();
  }
  void TearDown() override { session_.reset(); }
  void Open() {
    // The old session is destroyed before the new one is constructed. With the second reset alone,
    // the new session would be built while the old one still held the same path.
    session_.reset();
    session_.reset(new EngineSession(catalog_.get(), lib_, path_));
  }
  // A new return with MAIN and SUM, active.
  FormDocument* NewReturn() {
    FormDocument* d = S().NewReturn("TLIB");
    main_ = S().Create(d, "MAIN");
    sum_ = S().Create(d, "SUM");
    EXPECT_EQ(1, S().Host().ActivateReturn(d));
    return d;
  }
  // Stores as a user would, so a calculated field accepts it only with its override switch on. The
  // ASSERT leaves just this helper: after a refused store the calling test carries on.
  void Type(FormInstance* i, uint16_t f, int64_t units) {
    ASSERT_EQ(kStatusOk, i->StoreValue(f, 0, units, false, StoreOrigin::User)) << "field " << f;
  }
  // Works the queue until it is empty, for every return the engine follows. Calculated values
  // should be read after this, since a store by itself only queues work.
  void Run() { ASSERT_EQ(kStatusOk, S().Engine().RunAll()); }
  std::vector<std::string> Findings(FormInstance* i) {
    std::vector<std::string> out;
    for (const Finding& f : S().Engine().FindingsOf(S().Host().IdOf(i))) out.push_back(f.text);
    return out;
  }
  EngineSession& S() { return *session_; }

  std::unique_ptr<MemoryCatalog> catalog_;
  CalcLibrary lib_;
  std::string path_;
  std::unique_ptr<EngineSession> session_;
  FormInstance* main_ = nullptr;
  FormInstance* sum_ = nullptr;
};

// Builds the return up and takes it down again, checking after each Run that the totals follow.
// First pass: C = 1000 - 150 = 850, and with no copies or statements TOT is 850 too.
TEST_F(DocumentHostTest, TotalsFollowStoresCopiesAndStatements) {
  FormDocument* d = NewReturn();
  Type(main_, kA, 1000);
  Type(main_, kB, 150);
  Run();
  EXPECT_EQ(850, UnitsOf(main_, kC));
  EXPECT_EQ(kStateSet | kStateCalculated, ValueOf(main_, kC).state);
  EXPECT_EQ(850, UnitsOf(main_, kTot));
  EXPECT_EQ(1000, UnitsOf(main_, kDef)) << "a default follows its rule while nothing is typed";
  EXPECT_EQ(850, UnitsOf(sum_, kTot2));
  EXPECT_EQ(179, UnitsOf(sum_, kTax)) << "21% of 850 is 178.50, rounded once";

  // Each copy adds the parent's A to its own X, so Y is 10 + 1000 = 1010 and 20 + 1000 = 1020, and
  // KIDS becomes 2030. ALLX sums X itself and gives 30.
  FormInstance* k1 = S().Create(d, "KID", main_);
  FormInstance* k2 = S().Create(d, "KID", main_);
  Type(k1, kX, 10);
  Type(k2, kX, 20);
  FormInstance* s1 = S().Create(d, "STMT", main_, kStm);
  FormInstance* s2 = S().Create(d, "STMT", main_, kStm);
  Type(s1, kAmt, 7);
  Type(s2, kAmt, 5);
  Run();
  EXPECT_EQ(1010, UnitsOf(k1, kY));
  EXPECT_EQ(2030, UnitsOf(main_, kKids));
  EXPECT_EQ(12, UnitsOf(main_, kStm));
  EXPECT_EQ(850 + 12 + 2030, UnitsOf(main_, kTot));
  EXPECT_EQ(30, UnitsOf(sum_, kAllX));

  StatusCode st = kStatusOk;
  // Detaching must queue the lines that read the instance, though no field was stored. Without k1
  // only 1020 is left in KIDS, and without s2 only 7 in STM.
  k1->Remove(st);
  s2->Remove(st);
  Run();
  EXPECT_EQ(1020, UnitsOf(main_, kKids));
  EXPECT_EQ(7, UnitsOf(main_, kStm));
  EXPECT_EQ(20, UnitsOf(sum_, kAllX));
  s1->Remove(st);
  Run();
  // Blank is distinct from zero here, yet TOT still works with a blank STM and counts it as
  // nothing: 850 + 1020 = 1870.
  EXPECT_TRUE(ValueOf(main_, kStm).blank) << "no statement left: the line is blank";
  EXPECT_EQ(850 + 1020, UnitsOf(main_, kTot));
  EXPECT_EQ(0u, S().Engine().PendingCount());
}

// An instance id is a slot that belongs to an instance while it is attached and may later name a
// different one, so ids must not be kept across a detach.
TEST_F(DocumentHostTest, IdsStayFixedAndAreReusedAfterDetach) {
  FormDocument* d = NewReturn();
  DocumentEngineHost& h = S().Host();
  FormInstance* k1 = S().Create(d, "KID", main_);
  FormInstance* k2 = S().Create(d, "KID", main_);
  const InstanceId id1 = h.IdOf(k1), id2 = h.IdOf(k2), idMain = h.IdOf(main_);
  EXPECT_NE(kNoInstance, id1);
  // IdLimit is an exclusive upper bound, which is why a walk over the ids runs while id is below
  // it.
  EXPECT_LT(id2, h.IdLimit());
  EXPECT_EQ(main_, h.InstanceOf(idMain));
  EXPECT_EQ(idMain, h.ParentOf(id1));
  EXPECT_EQ(idMain, h.MainOf(h.ReturnIdOf(d)));
  const InstanceSpan kids = h.InstancesOf(h.ReturnIdOf(d), lib_.FindForm("KID"));
  ASSERT_EQ(2u, kids.count);
  EXPECT_EQ(id1, kids.ids[0]) << "copy order";
  EXPECT_EQ(id2, kids.ids[1]);
  StatusCode st = kStatusOk;
  k1->Remove(st);
  EXPECT_EQ(kNoInstance, h.IdOf(k1));
  EXPECT_EQ(id2, h.IdOf(k2)) << "an id stays while its instance is attached";
  // 0xFFFF is the form index the host answers for an id that takes no part in the calculations,
  // here because the slot is free.
  EXPECT_EQ(0xFFFF, h.FormOf(id1));
  FormInstance* k3 = S().Create(d, "KID", main_);
  EXPECT_EQ(id1, h.IdOf(k3)) << "a freed id is taken again";
  // The span is asked for again instead of reusing an earlier one; it now holds k2 and k3.
  EXPECT_EQ(2u, h.ChildrenOf(idMain).count);
}

// Follows one override through its life: refused, switched on, typed, contradicted by a later
// change, and restored through a link. The calculated value is kept beside the typed one
// throughout, which is what the warning quotes and the restore brings back.
TEST_F(DocumentHostTest, OverrideIsRefusedKeptWarnedAndRestored) {
  FormDocument* d = NewReturn();
  Type(main_, kA, 84500);
  Type(main_, kB, 290);
  Run();
  ASSERT_EQ(84210, UnitsOf(main_, kC));

  EXPECT_EQ(kStatusStoreRefused, main_->StoreValue(kC, 0, 84000, false, StoreOrigin::User));
  EXPECT_EQ(kHintCalculatedField, main_->Values().UserStoreHint(kC, 0));
  // The switch has to be on before the store; the same store was refused two lines earlier while
  // it was off.
  ASSERT_EQ(kStatusOk, main_->Values().SetOverrideSwitch(kC, 0, true));
  Type(main_, kC, 84000);
  Run();
  // The calculated bit is gone and the entered and override bits stand in its place, so the state
  // tells who owns the value.
  EXPECT_EQ(kStateSet | kStateEntered | kStateOverrideOn, ValueOf(main_, kC).state);
  EXPECT_EQ(84000, UnitsOf(main_, kC)) << "the override stands";
  EXPECT_EQ(84000, UnitsOf(main_, kTot)) << "dependents use the override";
  EXPECT_EQ(std::vector<std::string>{"Line C was entered as 84,000; the calculation gives 84,210"}, Findings(main_));
  EngineValue kept;
  ASSERT_TRUE(main_->Values().GetCalculated(kC, 0, kept));
  EXPECT_EQ(84210, kept.units);

  // A later change reaches the kept calculation, not the override.
  Type(main_, kB, 300);
  Run();
  EXPECT_EQ(84000, UnitsOf(main_, kC));
  ASSERT_TRUE(main_->Values().GetCalculated(kC, 0, kept));
  EXPECT_EQ(84200, kept.units);
  EXPECT_EQ(std::vector<std::string>{"Line C was entered as 84,000; the calculation gives 84,200"}, Findings(main_));

  ReturnEngine re(&S().Host(), d);
  // A restore link exists only where an override stands, so C has one and the plain input A has
  // none.
  EXPECT_EQ(1, re.LinkAt(main_, kC, 0, kLinkRestore, nullptr));
  EXPECT_EQ(0, re.LinkAt(main_, kA, 0, kLinkRestore, nullptr));
  FormInstance* t = nullptr;
  uint16_t tf = 0, ts = 0;
  int changed = 0;
  // Resolving a restore link carries out the restore, and changed reports it. No Run follows
  // before the values are read, so the dependents must be settled by the time Resolve returns.
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkRestore, nullptr, main_, kC, 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(main_, t);
  EXPECT_EQ(kC, tf);
  EXPECT_EQ(1, changed);
  EXPECT_EQ(84200, UnitsOf(main_, kC));
  EXPECT_EQ(kStateSet | kStateCalculated, ValueOf(main_, kC).state);
  EXPECT_EQ(84200, UnitsOf(main_, kTot)) << "restoring recalculates the dependents";
  EXPECT_TRUE(Findings(main_).empty());
  EXPECT_EQ(0, re.LinkAt(main_, kC, 0, kLinkRestore, nullptr));
  // With the override gone there is nothing to restore, and a second Resolve is turned down
  // instead of being a silent success.
  EXPECT_EQ(kStatusNoDefinition, re.Resolve(kLinkRestore, nullptr, main_, kC, 0, &t, &tf, &ts, &changed));
}

TEST_F(DocumentHostTest, ClearingAnOverrideBringsTheCalculationBack) {
  // Regression: a blank typed over an override left the line blank for good.
  NewReturn();
  Type(main_, kA, 500);
  Run();
  ASSERT_EQ(kStatusOk, main_->Values().SetOverrideSwitch(kC, 0, true));
  Type(main_, kC, 1);
  Run();
  ASSERT_EQ(1, UnitsOf(main_, kTot));
  // The fourth argument marks the value as blank, so the 0 units carry no meaning. Storing a blank
  // over an override gives the line back to its rule, and B, never typed, counts as nothing: 500 -
  // blank = 500.
  ASSERT_EQ(kStatusOk, main_->StoreValue(kC, 0, 0, true, StoreOrigin::User));
  Run();
  EXPECT_EQ(500, UnitsOf(main_, kC));
  EXPECT_EQ(kStateSet | kStateCalculated, ValueOf(main_, kC).state);
  EXPECT_EQ(500, UnitsOf(main_, kTot));
}

// A default rule gives way to a typed value without a switch or a warning. Changing A from 40 to
// 41 must leave the typed 7 alone, and the blank store hands DEF back to the rule, which then
// yields the current 41 and not the old 40.
TEST_F(DocumentHostTest, TypedDefaultStandsUntilCleared) {
  NewReturn();
  Type(main_, kA, 40);
  Type(main_, kDef, 7);
  Run();
  EXPECT_EQ(7, UnitsOf(main_, kDef));
  Type(main_, kA, 41);
  Run();
  EXPECT_EQ(7, UnitsOf(main_, kDef));
  ASSERT_EQ(kStatusOk, main_->StoreValue(kDef, 0, 0, true, StoreOrigin::User));
  Run();
  EXPECT_EQ(41, UnitsOf(main_, kDef));
}

// An override and its state must survive the file, and recalculating after a load must reach the
// same values without marking the return as changed.
TEST_F(DocumentHostTest, SavedReturnReloadsSettledWithItsStates) {
  FormDocument* d = NewReturn();
  Type(main_, kA, 900);
  Type(main_, kB, 100);
  FormInstance* k = S().Create(d, "KID", main_);
  Type(k, kX, 5);
  Type(S().Create(d, "STMT", main_, kStm), kAmt, 3);
  ASSERT_EQ(kStatusOk, main_->Values().SetOverrideSwitch(kTot, 0, true));
  Type(main_, kTot, 4242);
  Run();
  ASSERT_EQ(kStatusOk, S().File()->SaveAll());

  // A new session on the same file stands in for restarting the program. The pointers d, main_ and
  // k belong to the old session and must not be used below this line.
  Open();
  ASSERT_EQ(kStatusOk, S().File()->LoadAll());
  FormDocument* d2 = S().File()->FindDocumentByName("TLIB");
  ASSERT_TRUE(d2);
  // The flag is cleared first so that the later IsModified check sees only what activation and the
  // Run did.
  d2->MarkModified(false);
  FormInstance* m2 = d2->FindInstance(NameKey("MAIN"), 0);
  ASSERT_TRUE(m2);
  ASSERT_EQ(1, S().Host().ActivateReturn(d2));
  EXPECT_GT(S().Engine().PendingCount(), 0u) << "the first activation queues the return";
  // The counter proves that rules were really evaluated; otherwise an unmodified return could
  // simply mean that nothing ran.
  const uint64_t before = S().Engine().Evaluations();
  Run();
  EXPECT_GT(S().Engine().Evaluations(), before);
  EXPECT_FALSE(d2->IsModified()) << "a settled return stores nothing on activation";
  struct Want { uint16_t field; int64_t units; uint16_t state; };
  // From A = 900, B = 100, X = 5 and AMT = 3: C is 800, KIDS is 5 + 900 = 905 and STM is 3. The
  // calculation of TOT is therefore 800 + 3 + 905 = 1708, under the typed 4242.
  const Want wants[] = {
      {kA, 900, kStateSet | kStateEntered},
      {kC, 800, kStateSet | kStateCalculated},
      {kStm, 3, kStateSet | kStateCalculated},
      {kKids, 905, kStateSet | kStateCalculated},
      {kTot, 4242, kStateSet | kStateEntered | kStateOverrideOn},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE("field " + std::to_string(w.field));
    EXPECT_EQ(w.units, UnitsOf(m2, w.field));
    EXPECT_EQ(w.state, ValueOf(m2, w.field).state);
  }
  EXPECT_EQ(std::vector<std::string>{"Total was entered as 4,242; the calculation gives 1,708"}, Findings(m2));
}

// Rereading swaps the instances beneath a document that stays open, so the host must drop the old
// ones and take in the new ones without being activated again.
TEST_F(DocumentHostTest, ReturnReadAgainFromTheFileIsFollowed) {
  FormDocument* d = NewReturn();
  Type(main_, kA, 70);
  FormInstance* k = S().Create(d, "KID", main_);
  Type(k, kX, 1);
  Run();
  ASSERT_EQ(kStatusOk, S().File()->SaveAll());
  Type(main_, kA, 5000);
  Run();
  ASSERT_EQ(5000, UnitsOf(main_, kC));
  // Reading the return again replaces its instances with the stored ones.
  ASSERT_EQ(kStatusOk, S().File()->ReadDocument("TLIB"));
  // The document pointer is still good, but main_ and k may not be, so both forms are looked up
  // afresh.
  FormInstance* m2 = d->FindInstance(NameKey("MAIN"), 0);
  FormInstance* k2 = d->FindFirstOfForm(NameKey("KID"));
  ASSERT_TRUE(m2 && k2);
  EXPECT_EQ(70, UnitsOf(m2, kA)) << "the stored value came back";
  // The read instances may sit where the old ones did; what counts is that
  // the host answers exactly the return's instances as they are now.
  DocumentEngineHost& host = S().Host();
  const ReturnId ret = host.ReturnIdOf(d);
  std::vector<FormInstance*> answered, attached;
  // Walks every id slot, because a stale instance left in any of them would be an extra entry that
  // a lookup by form could miss.
  for (InstanceId id = 0; id < host.IdLimit(); ++id)
    if (host.InstanceOf(id) && host.ReturnOf(id) == ret) answered.push_back(host.InstanceOf(id));
  for (FormInstance* i : d->GetInstanceList())
    if (i->IsAttached()) attached.push_back(i);
  // The two lists are gathered in different orders, by id and by the document's list, so they are
  // sorted to be compared as sets.
  std::sort(answered.begin(), answered.end());
  std::sort(attached.begin(), attached.end());
  EXPECT_EQ(attached, answered);
  EXPECT_EQ(m2, host.InstanceOf(host.MainOf(ret)));
  EXPECT_EQ(k2, host.InstanceOf(host.IdOf(k2)));
  EXPECT_EQ(m2, host.InstanceOf(host.ParentOf(host.IdOf(k2))));
  Type(k2, kX, 2);
  Run();
  // Y = 2 + 70 = 72 needs the parent link rebuilt as well as the copy's own X; TOT then adds C,
  // which is 70.
  EXPECT_EQ(72, UnitsOf(k2, kY)) << "the read copy is worked with its parent";
  EXPECT_EQ(70 + 72, UnitsOf(m2, kTot));
}

// Work queued for an instance whose form the host then took off the
// calculations (another library named) was worked with a form index past the
// library's end.
TEST_F(DocumentHostTest, WorkOfFormsTakenOffTheCalculationsIsDropped) {
  FormDocument* d = NewReturn();
  // The return is settled first, so the pending work checked below comes from the store into A.
  Run();
  Type(main_, kA, 70);
  ASSERT_TRUE(S().Engine().HasPendingWork(S().Host().ReturnIdOf(d)));
  // The library is changed while work is still queued. The form index turns to 0xFFFF, and the
  // queue must drop such entries without using that value to look up a form.
  S().Host().SetLibraryName("TLIB2");
  EXPECT_EQ(0xFFFF, S().Host().FormOf(S().Host().IdOf(main_)));
  Run();
  EXPECT_EQ(0u, S().Engine().PendingCount());
  EXPECT_TRUE(ValueOf(main_, kC).blank) << "nothing was calculated";
}

struct WorkLog {
  std::vector<std::pair<FormInstance*, uint32_t>> calls;
};

// The context is the WorkLog given to SetCallback. A null instance means that work has arrived;
// otherwise it is the instance just finished.
int RecordWork(void* context, FormInstance* finished, uint32_t pending) {
  static_cast<WorkLog*>(context)->calls.push_back({finished, pending});
  return 0;
}

TEST_F(DocumentHostTest, WorkQueueHandsBackInstancesActiveReturnFirst) {
  FormDocument* d = NewReturn();
  FormInstance* main1 = main_;
  Run();
  StatusCode st = kStatusOk;
  // This second file is owned by the test, apart from the session's own file, and is deleted at
  // the end.
  DocumentFile* other = new DocumentFile(&st, S().Set());
  ASSERT_EQ(kStatusOk, st);
  FormDocument* d2 = new FormDocument(&st, other, "TLIB");
  ASSERT_EQ(kStatusOk, st);
  FormInstance* main2 = S().Create(d2, "MAIN");
  ASSERT_EQ(1, S().Host().ActivateReturn(d2));
  WorkLog log;
  DocumentWorkQueue queue(&S().Host());
  queue.SetCallback(&RecordWork, &log);
  // Drains the work that creating and activating the returns queued, so the log and the counts
  // below start from nothing pending.
  while (queue.PendingCount() > 0) {
    queue.WorkOffOne(&st, 0, 1);
    ASSERT_EQ(kStatusOk, st);
  }
  // Activating d2 made it the active return; deactivating it puts the first return back in front
  // while d2 remains followed by the engine.
  S().Host().DeactivateReturn(d2);
  log.calls.clear();

  // The inactive return is stored into first, so a queue working in plain arrival order would hand
  // back main2 and fail the check below.
  Type(main2, kA, 1);
  Type(main1, kA, 2);
  ASSERT_EQ(1u, log.calls.size()) << "told once when work arrives";
  EXPECT_EQ(nullptr, log.calls[0].first);
  EXPECT_EQ(1u, log.calls[0].second);
  // The count is of instances, not rules: a store into A touches several lines of MAIN, yet the
  // two stores make 2.
  EXPECT_EQ(2u, queue.PendingCount());
  FormInstance* first = queue.WorkOffOne(&st, 0, 1);
  EXPECT_EQ(main1, first) << "the active return is worked first";
  EXPECT_EQ(2, UnitsOf(main1, kC));
  EXPECT_TRUE(ValueOf(main2, kC).blank) << "the other return waits";

  log.calls.clear();
  ReturnEngine re(&S().Host(), d2);
  // Settle works off this one return even though it is not the active one, and its results reach
  // the same callback as queued work.
  ASSERT_EQ(kStatusOk, re.Settle());
  ASSERT_FALSE(log.calls.empty());
  EXPECT_EQ(main2, log.calls[0].first) << "a settle announces what it finished";
  EXPECT_EQ(1, UnitsOf(main2, kC));
  // The callback is taken off before the file is deleted, so the teardown cannot write to the log.
  queue.SetCallback(nullptr, nullptr);
  delete other;
  (void)d;
}

// Both libraries have identical form and field names, so matching by form name alone would wrongly
// calculate the TLIB2 return. Its instance still gets an id, but with no form index.
TEST_F(DocumentHostTest, ReturnsOfAnotherLibraryAreNotCalculated) {
  S().Host().SetLibraryName("TLIB");
  NewReturn();
  StatusCode st = kStatusOk;
  DocumentFile* other = new DocumentFile(&st, S().Set());
  FormDocument* d2 = new FormDocument(&st, other, "TLIB2");
  ASSERT_EQ(kStatusOk, st);
  FormInstance* foreign = S().Create(d2, "MAIN");
  S().Host().ActivateReturn(d2);
  Type(foreign, kA, 9);
  Type(main_, kA, 9);
  Run();
  EXPECT_EQ(9, UnitsOf(main_, kC));
  EXPECT_TRUE(ValueOf(foreign, kC).blank) << "same form names, another library";
  EXPECT_EQ(0xFFFF, S().Host().FormOf(S().Host().IdOf(foreign)));
  delete other;
}

// The return is deleted with work still queued, so the engine has to discard entries for instances
// that no longer exist.
TEST_F(DocumentHostTest, ClosingReturnLeavesTheEngine) {
  FormDocument* d = NewReturn();
  S().Create(d, "KID", main_);
  Type(main_, kA, 5);
  ASSERT_GT(S().Engine().PendingCount(), 0u);
  // Taken before the delete, so the old id can still be asked for afterwards. Unlike instance ids,
  // a return id is not handed out again, and a kept one simply finds nothing.
  const ReturnId ret = S().Host().ReturnIdOf(d);
  delete d;
  EXPECT_EQ(0u, S().Engine().PendingCount());
  EXPECT_EQ(kNoInstance, S().Host().ReturnIdOf(d));
  EXPECT_EQ(0u, S().Host().Returns().count);
  EXPECT_EQ(0u, S().Host().InstancesOf(ret, lib_.FindForm("MAIN")).count);
  FormDocument* again = NewReturn();
  EXPECT_NE(ret, S().Host().ReturnIdOf(again)) << "return ids are not reused";
  Type(main_, kA, 3);
  Run();
  EXPECT_EQ(3, UnitsOf(main_, kTot));
}

TEST_F(DocumentHostTest, FieldNoticesBecomeReferences) {
  NewReturn();
  EngineFieldRefQueue& q = S().Queue();
  struct Case { const char* name; StatusCode status; uint16_t type; };
  // The two estimate notices get types of their own, 34 and 35, while the other status is passed
  // through as the type.
  const Case cases[] = {
      {"estimate on a locked field", kStatusEstimateLocked, 34},
      {"estimate", kStatusEstimate, 35},
      {"out of limits", kStatusOutOfLimits, kStatusOutOfLimits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q.OnFieldFailed(main_, kA, 0, nullptr, c.status);
    ASSERT_EQ(1u, q.Count());
    EXPECT_EQ(kFieldRefCodeCheck, q.At(0).GetCode());
    EXPECT_EQ(c.type, q.At(0).GetType());
    EXPECT_TRUE(main_->Values().Find(kA, 0)->attributes & kAttrNoted) << "the field is marked";
    // The pointer difference is the row index, so the stores are 1, 2 and 3 and each one changes
    // the field's value.
    Type(main_, kA, 1 + (&c - cases));  // an accepted store takes the reference away
    EXPECT_EQ(0u, q.Count());
    EXPECT_FALSE(main_->Values().Find(kA, 0)->attributes & kAttrNoted);
  }
  q.OnFieldAttributes(main_, kB, 0);
  q.OnFieldAttributes(main_, kB, 0);
  ASSERT_EQ(1u, q.Count()) << "an attribute notice adds one reference per field";
  EXPECT_EQ(34, q.At(0).GetType());
  StatusCode st = kStatusOk;
  // References are kept per instance and field: this one joins the one on B to make 2, and
  // removing the copy takes away its own and leaves B's.
  FormInstance* k = S().Create(main_->GetDocument(), "KID", main_);
  q.OnFieldAttributes(k, kX, 0);
  ASSERT_EQ(2u, q.Count());
  k->Remove(st);
  EXPECT_EQ(1u, q.Count()) << "a detached instance's references go";
}

// Forward queues a check of the field again although its value is unchanged. The rerun must
// replace the old finding, so the count stays at 1 instead of growing to 2.
TEST_F(DocumentHostTest, ForwardRechecksTheField) {
  NewReturn();
  Type(main_, kA, -4);
  Run();
  ASSERT_EQ(std::vector<std::string>{"Line A cannot be negative."}, Findings(main_));
  const uint64_t before = S().Engine().Evaluations();
  EXPECT_EQ(kStatusOk, S().Queue().Forward(main_, kA, 0, 0, 0));
  EXPECT_GT(S().Engine().PendingCount(), 0u);
  Run();
  EXPECT_GT(S().Engine().Evaluations(), before);
  EXPECT_EQ(1u, Findings(main_).size());
  // An instance that was never put into a return has no place in the engine, and Forward reports
  // that with a status.
  FormInstance stray(nullptr);
  EXPECT_EQ(kStatusBadIndex, S().Queue().Forward(&stray, kA, 0, 0, 0));
}

TEST_F(DocumentHostTest, SourceLinksAndMissingSourceForms) {
  FormDocument* d = NewReturn();
  ReturnEngine re(&S().Host(), d);
  FormShape* linked = nullptr;
  FormInstance* t = nullptr;
  uint16_t tf = 0, ts = 0;
  int changed = 0;

  // TOT2 reads MAIN.TOT, so its source link leads to field TOT on the MAIN instance. That form
  // already exists, hence changed stays 0.
  EXPECT_EQ(1, re.LinkAt(sum_, kTot2, 0, kLinkSource, &linked));
  ASSERT_TRUE(linked);
  EXPECT_EQ(NameKey("MAIN"), linked->FormName());
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, nullptr, sum_, kTot2, 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(main_, t);
  EXPECT_EQ(kTot, tf);
  EXPECT_EQ(0, changed);

  struct NoSource { const char* name; FormInstance* instance; uint16_t field; };
  const NoSource none[] = {{"rule over its own form only", main_, kC}, {"no rule", main_, kA},
                           {"no instance", nullptr, kC}};
  for (const NoSource& c : none) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, re.LinkAt(c.instance, c.field, 0, kLinkSource, nullptr));
    EXPECT_EQ(kStatusNoDefinition, re.Resolve(kLinkSource, nullptr, c.instance, c.field, 0, &t, &tf, &ts, &changed));
    // An earlier Resolve left main_ in t, so this also shows that a refused call clears the
    // target.
    EXPECT_EQ(nullptr, t);
  }

  // A missing statement and a missing child are made with the setting 1 only.
  re.SetDetailSetting(0);
  EXPECT_EQ(kStatusNoDefinition, re.Resolve(kLinkSource, nullptr, main_, kStm, 0, &t, &tf, &ts, &changed));
  re.SetDetailSetting(1);
  // The setting alone is not enough for a statement: DetailRequest is given no maker here, so
  // nothing is created and the target stays null.
  EXPECT_EQ(kStatusNoDefinition, re.DetailRequest(main_, kStm, 0, 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(nullptr, t);
  DocumentInstanceMaker maker;
  // With the setting at 1 and a maker passed in, the missing statement is created under the field
  // that asked for it, and the target is the AMT field the rule sums.
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, &maker, main_, kStm, 0, &t, &tf, &ts, &changed));
  ASSERT_TRUE(t);
  EXPECT_EQ(1, changed);
  EXPECT_EQ(NameKey("STMT"), *t->GetNameKey());
  EXPECT_EQ(main_, t->GetParent());
  EXPECT_EQ(kStm, t->GetParentField());
  EXPECT_EQ(kAmt, tf);
  FormInstance* again = nullptr;
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, &maker, main_, kStm, 0, &again, &tf, &ts, &changed));
  EXPECT_EQ(t, again) << "an existing statement is the source";
  EXPECT_EQ(0, changed);
  // No KID exists before this call and no maker is passed, so for a child form Resolve adds the
  // instance itself.
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, nullptr, main_, kKids, 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(NameKey("KID"), *t->GetNameKey());
  EXPECT_EQ(main_, t->GetParent());

  DocumentInstanceMaker copy;
  // The maker is primed from an existing instance and then makes a sibling: same form, same
  // parent, next copy number.
  ASSERT_EQ(kStatusOk, re.PrepareMaker(&copy, t));
  StatusCode st = kStatusOk;
  FormInstance* second = copy.MakeInstance(&st);
  ASSERT_TRUE(second);
  EXPECT_EQ(main_, second->GetParent());
  EXPECT_EQ(2, second->GetCopyNumber());
}

// The answers must follow the user's entries without an explicit Run. RunFormWork gives 0 while
// the return holds no user data and 1 once it does.
TEST_F(DocumentHostTest, ReturnQueries) {
  FormDocument* d = NewReturn();
  ReturnEngine re(&S().Host(), d);
  EXPECT_EQ(0, re.HasUserData());
  EXPECT_EQ(0, re.RunFormWork(1));
  Type(main_, kA, -1);
  EXPECT_EQ(1, re.HasUserData());
  // A = -1 breaks the rule E_A. Nothing has been run since the store, so PassesHandOn must settle
  // the return before it looks at the findings.
  EXPECT_EQ(0, re.PassesHandOn()) << "an error finding stands";
  EXPECT_EQ(0u, S().Engine().PendingCount()) << "the hand-on test settles the return";
  Type(main_, kA, 1);
  EXPECT_EQ(1, re.PassesHandOn());
  EXPECT_EQ(1, re.RunFormWork(1));
}

}  // namespace
