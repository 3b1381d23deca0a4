// The 1120 library's calculations on real returns of the compiled form
// library: page 1, Schedule J and Form 1125-A from the user's stores; copies
// and statements followed; the override of line 1c end to end; a saved
// return reloaded settled.
#include <gtest/gtest.h>

#include <memory>

#include "document/DocumentStatus.h"
#include "document/ResourceForms.h"
#include "document/value/ValueRecord.h"
#include "engine/EntryList.h"
#include "engine/ReturnTransfer.h"
#include "engine/document/tests/EngineSession.h"
#include "engine/tests/LibraryFixture.h"

namespace {

// Plays a user's work on corporate returns against the compiled form library. The fixture loads
// the library and its calculations, then opens a session; a test starts a return, types values
// through the user's store path, runs the engine until nothing is pending and compares the
// resulting lines. The helpers work on the return held in the fixture, so a return must be made or
// reloaded after each reopening of the session and before the helpers are used. Amounts are whole
// numbers as displayed: 84000 prints as 84,000.
struct Line { const char* form; const char* field; int64_t units; };

class F1120DocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping in SetUp leaves out the test body, but gtest still calls TearDown, whose resets do
    // nothing on pointers that were not filled.
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The test's name becomes part of the library's and the document's scratch names, so tests of
    // this fixture do not share files.
    loaded_.reset(new LoadedLibrary("enginehost_" + name));
    ASSERT_NE(nullptr, loaded_->Library());
    std::string why;
    // calc_ is filled and checked against the library before a session takes it; a failure of
    // either step ends SetUp with the reason in why.
    ASSERT_EQ(kStatusOk, ReadLibraryCalculations(*loaded_->Library(), calc_, &why)) << why;
    ASSERT_EQ(kStatusOk, CheckLibraryHashes(*loaded_->Library(), calc_, &why)) << why;
    StatusCode st = kStatusOk;
    forms_.reset(new RootForms(&st, loaded_->Root()));
    ASSERT_EQ(kStatusOk, st);
    path_ = ScratchPath(("f1120_" + name + ".doc").c_str());
    RemoveScratch(path_);
    Open();
  }
  void TearDown() override {
    // Released in the reverse order of building: the session holds a raw pointer to the forms, and
    // the forms were opened from the loaded library's root.
    session_.reset();
    forms_.reset();
    loaded_.reset();
  }
  void Open() {
    // The old session is destroyed first. With the second reset alone, the new session would be
    // built on path_ while the old one still existed. doc_ is not renewed here, so callers set it
    // again before using the helpers.
    session_.reset();
    session_.reset(new EngineSession(forms_.get(), calc_, path_));
    S().Host().SetLibraryName("F1120");
  }
  // A new return: page 1 (the main form) and Schedule J under it, active.
  FormDocument* NewReturn() {
    // The checks below are EXPECT, since a gtest ASSERT returns without a value and cannot stand
    // in a function that returns one.
    doc_ = S().NewReturn("F1120");
    FormInstance* main = nullptr;
    EXPECT_EQ(kStatusOk, doc_->OpenMainForm(&main, nullptr, nullptr));
    EXPECT_TRUE(main);
    S().Create(doc_, "SCHJ", main);
    EXPECT_EQ(1, S().Host().ActivateReturn(doc_));
    return doc_;
  }
  // A missing form is created under page 1, so typing a line of Form 1125-A is enough to attach
  // the form. Reading a line through Value does the same, which matters in a test about an absent
  // form. Page 1 itself has to exist already.
  FormInstance* Instance(const char* form) {
    FormInstance* i = doc_->FindFirstOfForm(NameKey(form));
    if (!i) i = S().Create(doc_, form, doc_->FindFirstOfForm(NameKey("F1120")));
    return i;
  }
  // Fields are looked up by name in the document's own library, so the tests do not depend on
  // field numbers. 0 is the answer for a name the form lacks.
  uint16_t Field(const char* form, const char* field) {
    const uint16_t f = doc_->GetFormLibrary()->FindForm(NameKey(form))->FindField(NameKey(field));
    EXPECT_NE(0, f) << form << "." << field;
    return f;
  }
  // Stores with the user's origin, so the store's refusal of calculated lines applies. A failed
  // ASSERT leaves only this helper; the test goes on and reports the lines that follow from it.
  void Type(const Line& l, uint16_t sub = 0) {
    ASSERT_EQ(kStatusOk, Instance(l.form)->StoreValue(Field(l.form, l.field), sub, l.units, false, StoreOrigin::User))
        << l.form << "." << l.field;
  }
  EngineValue Value(const char* form, const char* field) {
    EngineValue v;
    Instance(form)->ReadValue(Field(form, field), 0, v);
    return v;
  }
  void ExpectLines(const std::vector<Line>& want) {
    for (const Line& w : want) {
      const EngineValue v = Value(w.form, w.field);
      // Blank and zero are told apart: a line expected as 0 has to hold a stored 0, and a blank
      // line fails here even if its units are 0.
      EXPECT_FALSE(v.blank) << w.form << "." << w.field;
      EXPECT_EQ(w.units, v.units) << w.form << "." << w.field;
    }
  }
  // A statement of other deductions on line 26 with one amount row.
  FormInstance* OtherDeduction(int64_t amount) {
    FormInstance* main = Instance("F1120");
    FormInstance* s = S().Create(doc_, "OTHDED", main, Field("F1120", "L26"));
    EXPECT_EQ(kStatusOk, s->StoreValue(Field("OTHDED", "OTHAMT"), 1, amount, false, StoreOrigin::User));
    return s;
  }
  void Run() { ASSERT_EQ(kStatusOk, S().Engine().RunAll()); }
  void TypeText(FormInstance* i, const char* field, const char* text) {
    const uint16_t f = i->GetDefinition()->FindField(NameKey(field));
    const FieldEntry* e = i->GetDefinition()->Entry(f);
    StatusCode st = kStatusOk;
    // The record takes its type from the field's own entry, so the text is read as that field's
    // kind of value. The helper still owns the record after SetFieldValue and deletes it.
    ValueRecord* v = ValueRecord::Make(&st, e->code, e->subKind, text);
    ASSERT_TRUE(v);
    EXPECT_EQ(kStatusOk, i->SetFieldValue(f, 0, v, StoreOrigin::User)) << field;
    delete v;
  }
  std::string TextOf(FormInstance* i, const char* field) {
    const FieldObject* o = i->Values().Find(i->GetDefinition()->FindField(NameKey(field)), 0);
    TextString t;
    // An absent or unset field gives an empty string, so two blank fields compare equal; tests
    // that compare two texts type at least one of them first.
    if (o && o->IsSet()) o->FormatText(t, 1);
    return t.Text() ? t.Text() : "";
  }
  EngineSession& S() { return *session_; }

  std::unique_ptr<LoadedLibrary> loaded_;
  std::unique_ptr<RootForms> forms_;
  CalcLibrary calc_;
  std::string path_;
  std::unique_ptr<EngineSession> session_;
  FormDocument* doc_ = nullptr;
};

// Every calculated line of the library is an engine field of its directory:
// the value store refuses the user's typing on exactly these.
TEST_F(F1120DocumentTest, CalculatedLinesAreEngineFields) {
  FormCatalog* lib = forms_->FindLibrary("F1120");
  for (const CalcFormProgram& p : calc_.forms) {
    FormShape* shape = lib->FindForm(NameKey(p.name.c_str()));
    ASSERT_TRUE(shape) << p.name;
    for (const CalcRule& r : p.rules) {
      // Check rules are left out of the comparison, as the flag is tied to the rules that
      // calculate.
      if (r.kind == CalcRuleKind::Check) continue;
      const bool engine = (shape->Entry(r.target)->flags & kEntryEngineField) != 0;
      // The equality works both ways: the target of a Calc rule must carry the engine flag, and
      // the target of any other remaining kind must not.
      EXPECT_EQ(r.kind == CalcRuleKind::Calc, engine) << p.name << " field " << r.target;
    }
  }
}

TEST_F(F1120DocumentTest, PageOneScheduleJAndCostOfGoodsSold) {
  struct Case {
    const char* name;
    std::vector<Line> typed, want;
  };
  // First case: goods 50000 + 400000 + 100000 = 550000, less 60000 at the end of the year, cost
  // 490000. Receipts 1000000 - 20000 = 980000, less the cost 490000, plus 5000 gives 495000.
  // Deductions 100000 + 150000 + 20000 = 270000 leave 225000, and 1000 more off gives 224000. Tax
  // at 21 percent is 47040; payments of 50000 leave 2960 overpaid.
  const Case cases[] = {
      {"trading company with an overpayment",
       {{"F1120", "L1A", 1000000}, {"F1120", "L1B", 20000}, {"F1125A", "L1", 50000}, {"F1125A", "L2", 400000},
        {"F1125A", "L3", 100000}, {"F1125A", "L7", 60000}, {"F1120", "L5", 5000}, {"F1120", "L12", 100000},
        {"F1120", "L13", 150000}, {"F1120", "L17", 20000}, {"F1120", "L29A", 1000}, {"SCHJ", "L14", 50000}},
       {{"F1125A", "L6", 550000}, {"F1125A", "L8", 490000}, {"F1120", "L1C", 980000}, {"F1120", "L2", 490000},
        {"F1120", "L3", 490000}, {"F1120", "L11", 495000}, {"F1120", "L27", 270000}, {"F1120", "L28", 225000},
        {"F1120", "L29C", 1000}, {"F1120", "L30", 224000}, {"SCHJ", "L2", 47040}, {"SCHJ", "L11", 47040},
        {"F1120", "L31", 47040}, {"SCHJ", "L16", 50000}, {"SCHJ", "L23", 50000}, {"F1120", "L33", 50000},
        {"F1120", "L35", 0}, {"F1120", "L36", 2960}, {"F1120", "L37B", 2960}}},
      {"overpayment split between credit and refund",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L13", 30000}, {"F1120", "L37A", 2000}},
       {{"F1120", "L30", 100000}, {"SCHJ", "L2", 21000}, {"F1120", "L36", 9000}, {"F1120", "L37B", 7000}}},
      {"loss year: no tax, nothing owed",
       {{"F1120", "L1A", 100000}, {"F1120", "L12", 150000}},
       {{"F1120", "L28", -50000}, {"F1120", "L30", -50000}, {"SCHJ", "L2", 0}, {"F1120", "L31", 0},
        {"F1120", "L35", 0}, {"F1120", "L36", 0}}},
      {"amount owed with credits and a penalty",
       {{"F1120", "L1A", 100000}, {"SCHJ", "L5C", 1000}, {"SCHJ", "L14", 15000}, {"F1120", "L34", 100}},
       {{"SCHJ", "L2", 21000}, {"SCHJ", "L6", 1000}, {"SCHJ", "L7", 20000}, {"F1120", "L31", 20000},
        {"F1120", "L33", 15000}, {"F1120", "L35", 5100}, {"F1120", "L36", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new session and return, so forms attached by an earlier case cannot add to
    // its totals.
    Open();
    NewReturn();
    for (const Line& l : c.typed) Type(l);
    Run();
    ExpectLines(c.want);
    // Asked after the lines were read, so reading them must not have queued new work either.
    EXPECT_EQ(0u, S().Engine().PendingCount());
  }
  // doc_ is still the return of the last case. The whole state is compared, so a stray extra flag
  // on either line fails too.
  EXPECT_EQ(kStateSet | kStateCalculated, Value("F1120", "L30").state);
  EXPECT_EQ(kStateSet | kStateEntered, Value("F1120", "L1A").state);
}

TEST_F(F1120DocumentTest, LineTwoFollowsFormTwelveTwentyFiveACopy) {
  NewReturn();
  Type({"F1120", "L1A", 1000});
  Type({"F1125A", "L2", 400});
  Run();
  ExpectLines({{"F1120", "L2", 400}, {"F1120", "L3", 600}, {"F1120", "L11", 600}, {"F1120", "L30", 600}});
  StatusCode st = kStatusOk;
  doc_->FindFirstOfForm(NameKey("F1125A"))->Remove(st);
  ASSERT_EQ(kStatusOk, st);
  Run();
  FormInstance* main = doc_->FindFirstOfForm(NameKey("F1120"));
  EngineValue v;
  main->ReadValue(Field("F1120", "L2"), 0, v);
  EXPECT_TRUE(v.blank) << "without Form 1125-A line 2 is blank";
  ExpectLines({{"F1120", "L3", 1000}, {"F1120", "L30", 1000}, {"SCHJ", "L2", 210}});
  Type({"F1125A", "L2", 100});  // a new copy attached by the store's helper
  Run();
  ExpectLines({{"F1120", "L2", 100}, {"F1120", "L3", 900}});
}

TEST_F(F1120DocumentTest, LineTwentySixFollowsItsStatements) {
  NewReturn();
  Type({"F1120", "L1A", 100000});
  FormInstance* first = OtherDeduction(12000);
  // A second row in the same statement, so the line has to add up rows within a copy as well as
  // copies.
  ASSERT_EQ(kStatusOk, first->StoreValue(Field("OTHDED", "OTHAMT"), 2, 500, false, StoreOrigin::User));
  OtherDeduction(7499);
  Run();
  // 12000 + 500 from the first statement and 7499 from the second make 19999; 100000 - 19999 =
  // 80001.
  ExpectLines({{"F1120", "L26", 19999}, {"F1120", "L27", 19999}, {"F1120", "L28", 80001}});
  EngineValue total;
  first->ReadValue(Field("OTHDED", "OTHTOTAL"), 0, total);
  EXPECT_EQ(12500, total.units) << "the statement's own total adds its rows";
  StatusCode st = kStatusOk;
  first->Remove(st);
  Run();
  // Only the second statement is left: 100000 - 7499 = 92501. first must not be used after its
  // removal.
  ExpectLines({{"F1120", "L26", 7499}, {"F1120", "L28", 92501}});
}

TEST_F(F1120DocumentTest, OverrideOfLineOneC) {
  NewReturn();
  Type({"F1120", "L1A", 84500});
  Type({"F1120", "L1B", 290});
  Run();
  FormInstance* main = Instance("F1120");
  const uint16_t l1c = Field("F1120", "L1C");
  ExpectLines({{"F1120", "L1C", 84210}, {"F1120", "L3", 84210}});
  // Before the override switch is on, the user's store on a calculated line is refused, and the
  // hint gives the reason. 84500 - 290 = 84210 stays in place.
  EXPECT_EQ(kStatusStoreRefused, main->StoreValue(l1c, 0, 84000, false, StoreOrigin::User));
  EXPECT_EQ(kHintCalculatedField, main->Values().UserStoreHint(l1c, 0));

  // The switch comes before the typing: the same store that was refused above is accepted once it
  // is on.
  ASSERT_EQ(kStatusOk, main->Values().SetOverrideSwitch(l1c, 0, true));
  Type({"F1120", "L1C", 84000});
  Run();
  EXPECT_EQ(kStateSet | kStateEntered | kStateOverrideOn, Value("F1120", "L1C").state);
  // The lines below work from the entered amount: 21 percent of 84000 is 17640.
  ExpectLines({{"F1120", "L1C", 84000}, {"F1120", "L3", 84000}, {"F1120", "L30", 84000}, {"SCHJ", "L2", 17640}});
  EngineValue kept;
  // The calculated value is kept beside the entered one. The finding needs both numbers, and
  // restoring needs the kept one.
  ASSERT_TRUE(main->Values().GetCalculated(l1c, 0, kept));
  EXPECT_EQ(84210, kept.units);
  std::vector<std::string> texts;
  for (const Finding& f : S().Engine().FindingsOf(S().Host().IdOf(main))) texts.push_back(f.text);
  EXPECT_EQ(std::vector<std::string>{"Line 1c was entered as 84,000; the calculation gives 84,210"}, texts);

  ReturnEngine re(&S().Host(), doc_);
  // The restore link is offered here while the override is on; Resolve below then follows it.
  ASSERT_EQ(1, re.LinkAt(main, l1c, 0, kLinkRestore, nullptr));
  FormInstance* t = nullptr;
  uint16_t tf = 0, ts = 0;
  int changed = 0;
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkRestore, nullptr, main, l1c, 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ(kStateSet | kStateCalculated, Value("F1120", "L1C").state);
  // There is no Run between Resolve and these reads, so the dependent lines must be settled when
  // Resolve returns. 21 percent of 84210 is 17684.1, rounded to 17684.
  ExpectLines({{"F1120", "L1C", 84210}, {"F1120", "L3", 84210}, {"SCHJ", "L2", 17684}});
  EXPECT_TRUE(S().Engine().FindingsOf(S().Host().IdOf(main)).empty());
}

TEST_F(F1120DocumentTest, DetailOpensTheFormBehindATotal) {
  NewReturn();
  ReturnEngine re(&S().Host(), doc_);
  FormInstance* main = Instance("F1120");
  FormShape* linked = nullptr;
  // LinkAt names the form behind the line while no copy of it exists yet; only Resolve makes one.
  ASSERT_EQ(1, re.LinkAt(main, Field("F1120", "L2"), 0, kLinkSource, &linked));
  ASSERT_TRUE(linked);
  EXPECT_STREQ("Form 1125-A, Cost of Goods Sold", linked->Title());
  FormInstance* t = nullptr;
  uint16_t tf = 0, ts = 0;
  int changed = 0;
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, nullptr, main, Field("F1120", "L2"), 0, &t, &tf, &ts, &changed));
  ASSERT_TRUE(t) << "the missing Form 1125-A is made";
  EXPECT_EQ(NameKey("F1125A"), *t->GetNameKey());
  EXPECT_EQ(main, t->GetParent());
  EXPECT_EQ(Field("F1125A", "L8"), tf);
  EXPECT_EQ(1, changed);
  ASSERT_EQ(kStatusOk, re.Resolve(kLinkSource, nullptr, main, Field("F1120", "L26"), 0, &t, &tf, &ts, &changed));
  EXPECT_EQ(NameKey("OTHDED"), *t->GetNameKey());
  EXPECT_EQ(Field("F1120", "L26"), t->GetParentField());
  EXPECT_EQ(kStatusNoDefinition,
            re.Resolve(kLinkSource, nullptr, main, Field("F1120", "L3"), 0, &t, &tf, &ts, &changed))
      << "line 3 is worked from page 1 alone";
}

TEST_F(F1120DocumentTest, ListsNameFormsLinesAndTheReturn) {
  NewReturn();
  DocumentEngineHost& h = S().Host();
  FormInstance* main = Instance("F1120");
  TypeText(main, "NAME", "Acme Tools Inc.");
  TypeText(main, "EIN", "123456789");
  const ReturnId ret = h.ReturnIdOf(doc_);
  // The title is built from the formatted texts, so the number appears in it as 12-3456789 and not
  // as the nine digits typed.
  EXPECT_EQ(TextOf(main, "NAME") + " " + TextOf(main, "EIN"), h.ReturnTitle(ret));
  EXPECT_EQ("12-3456789", TextOf(main, "EIN"));
  EXPECT_EQ("F1120", h.LibraryName(ret));
  struct Title { const char* form; const char* want; };
  const Title titles[] = {{"F1120", "Form 1120"}, {"F1125A", "Form 1125-A"}, {"SCHJ", "Schedule J (Form 1120)"}};
  // Instance attaches the missing Form 1125-A on the way, so each title is asked of a real copy.
  for (const Title& t : titles) EXPECT_EQ(t.want, h.FormTitle(h.IdOf(Instance(t.form)))) << t.form;
  FormInstance* stmt = OtherDeduction(1);
  EXPECT_EQ("Statement (itemized amounts of a line)", h.FormTitle(h.IdOf(stmt)));
  EXPECT_EQ("Line 1a", h.FieldLabel(h.IdOf(main), Field("F1120", "L1A")));
  EXPECT_EQ("Line 29c", h.FieldLabel(h.IdOf(main), Field("F1120", "L29C")));
  EXPECT_EQ("Name", h.FieldLabel(h.IdOf(main), Field("F1120", "NAME")));
  // Activating the return for calculation in NewReturn does not make it the active one for lists.
  // That follows the file set's active file and that file's active document, and the test sets
  // both before asking again.
  EXPECT_EQ(kNoInstance, h.ActiveReturn());
  S().Set()->SetActiveFile(S().File());
  S().File()->SetActiveDocument(doc_);
  EXPECT_EQ(ret, h.ActiveReturn());
}

TEST_F(F1120DocumentTest, LastYearsReturnCarriesItsNameAndNumbers) {
  NewReturn();
  FormInstance* thisYear = Instance("F1120");
  StatusCode st = kStatusOk;
  // Last year's return lives in a file of its own within the same set, beside the session's file,
  // so both are open during the transfer.
  DocumentFile* lastFile = new DocumentFile(&st, S().Set());
  ASSERT_EQ(kStatusOk, st);
  FormDocument* last = new FormDocument(&st, lastFile, "F1120");
  ASSERT_EQ(kStatusOk, st);
  FormInstance* lastMain = nullptr;
  ASSERT_EQ(kStatusOk, last->OpenMainForm(&lastMain, nullptr, nullptr));
  TypeText(lastMain, "NAME", "Acme Tools Inc.");
  TypeText(lastMain, "EIN", "123456789");
  // The host learns of the second return here; it has to be known before the transfer looks for a
  // source.
  S().Host().AddReturn(last);
  TypeText(thisYear, "EIN", "987654321");  // the user's own value stands

  ReturnTransfer transfer(&S().Engine(), &S().Host(), 1, "F1120", 0);
  EXPECT_EQ(1, transfer.Apply(S().Host().ReturnIdOf(doc_)));
  EXPECT_EQ(1u, transfer.Carried()) << "the name; the typed number stays, the blank date carries nothing";
  EXPECT_EQ(TextOf(lastMain, "NAME"), TextOf(thisYear, "NAME"));
  // The carried name has its own state, distinct from a value the user entered or the engine
  // calculated.
  EXPECT_EQ(kStateSet | kStateTransferred, thisYear->GetValueState(Field("F1120", "NAME"), 0));
  EXPECT_NE(TextOf(lastMain, "EIN"), TextOf(thisYear, "EIN"));
  EXPECT_EQ(1, transfer.Apply(S().Host().ReturnIdOf(doc_)));
  // Carried counts the latest Apply only: 1 after the first, 0 after the second, not a running
  // sum.
  EXPECT_EQ(0u, transfer.Carried()) << "a second transfer changes nothing";
  // Deleting the file takes its return along, and the host must drop the return's id by itself;
  // nothing here tells it to.
  delete lastFile;
  EXPECT_EQ(kNoInstance, S().Host().ReturnIdOf(last));
}

TEST_F(F1120DocumentTest, ReviewListsErrorsThenTheReturnsReferences) {
  NewReturn();
  Type({"F1120", "L1A", 100});
  Type({"F1120", "L1B", 200});
  FormInstance* main = Instance("F1120");
  ASSERT_EQ(kStatusOk, S().Queue().AddTextItem(7, main, Field("F1120", "L5"), 0, "Interest needs a statement"));
  ReviewList review(&S().Engine(), &S().Host());
  review.SetQueue(&S().Queue());
  const ReturnId ret = S().Host().ReturnIdOf(doc_);
  ASSERT_EQ(kStatusOk, review.RunReview(ret));
  // Two items: the failed check at 0, then the queue's text item at 1, although the text item was
  // added before the review ran.
  ASSERT_EQ(2u, review.Count());
  std::string text;
  ASSERT_EQ(kStatusOk, review.GetText(0, text, 0));
  EXPECT_EQ("Returns and allowances on line 1b are more than the gross receipts on line 1a.", text);
  ASSERT_EQ(kStatusOk, review.GetText(1, text, 0));
  EXPECT_EQ("Interest needs a statement", text);
  InstanceId id = kNoInstance;
  uint16_t field = 0, sub = 0;
  ASSERT_EQ(kStatusOk, review.GetReference(1, &id, &field, &sub));
  EXPECT_EQ(main, S().Host().InstanceOf(id));
  EXPECT_EQ(Field("F1120", "L5"), field);
  // Export is refused as long as the review has something to list, the text reference included.
  EXPECT_EQ(kStatusReviewListsItems, review.CheckForExport(ret));
  Type({"F1120", "L1B", 50});
  Type({"F1120", "L5", 1});  // the accepted store takes the reference away
  EXPECT_EQ(kStatusOk, review.CheckForExport(ret));
}

TEST_F(F1120DocumentTest, EntryListOfTheLibrary) {
  NewReturn();
  ReturnEngine re(&S().Host(), doc_);
  StatusCode st = kStatusOk;
  // The caller owns the list that MakeEntryList returns.
  std::unique_ptr<EntryList> list(re.MakeEntryList(&st));
  ASSERT_EQ(kStatusOk, st);
  ASSERT_TRUE(list);
  ASSERT_GE(list->Count(), 1u);
  EXPECT_EQ("Income/Gross receipts or sales", list->At(0)->text);
  uint16_t field = 0;
  // An entry holds no instance itself: Resolve finds the copy in the given return, here page 1,
  // and gives the field through the pointer.
  EXPECT_EQ(S().Host().IdOf(Instance("F1120")), list->Resolve(S().Host(), S().Host().ReturnIdOf(doc_), 0, &field));
  EXPECT_EQ(Field("F1120", "L1A"), field);
}

TEST_F(F1120DocumentTest, SavedReturnReloadsWithItsStatesAndStoresNothing) {
  NewReturn();
  Type({"F1120", "L1A", 500000});
  Type({"F1125A", "L2", 120000});
  OtherDeduction(3000);
  Type({"SCHJ", "L14", 20000});
  Run();
  // Saved as the client's return file, read by a new session.
  const std::string saved = path_ + ".tdr";
  ASSERT_EQ(kStatusOk, S().File()->SaveFileImageAs(saved.c_str()));

  // The new session replaces the one that did the saving, so what is checked below can come only
  // from the file. doc_ is stale until it is looked up again.
  Open();
  ASSERT_EQ(kStatusOk, ReadReturnFile(S().File(), saved));
  doc_ = S().File()->FindDocumentByName("F1120");
  ASSERT_TRUE(doc_);
  // Cleared after loading, so that a set flag at the end can come only from activation or the run.
  doc_->MarkModified(false);
  ASSERT_EQ(1, S().Host().ActivateReturn(doc_));
  // Activation queues the calculations again; without pending work the check after Run would prove
  // nothing.
  ASSERT_GT(S().Engine().PendingCount(), 0u);
  Run();
  EXPECT_FALSE(doc_->IsModified()) << "the settled return is not re-stored";
  // 500000 - 120000 = 380000, less 3000 gives 377000; 21 percent is 79170, and 20000 paid leaves
  // 59170 owed.
  ExpectLines({{"F1120", "L2", 120000}, {"F1120", "L3", 380000}, {"F1120", "L26", 3000},
               {"F1120", "L30", 377000}, {"SCHJ", "L2", 79170}, {"F1120", "L31", 79170},
               {"F1120", "L35", 59170}, {"OTHDED", "OTHTOTAL", 3000}});
  EXPECT_EQ(1u, doc_->FindFirstOfForm(NameKey("F1120"))->GetChildCopyCount(NameKey("OTHDED")));
  EXPECT_EQ(kStateSet | kStateCalculated, Value("F1120", "L30").state);
  EXPECT_EQ(kStateSet | kStateEntered, Value("F1125A", "L2").state);
}

}  // namespace
