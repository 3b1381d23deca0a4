// The carryover worksheets of a linked return (CARRY, hanging on an 1120
// return) on a real document set: their link fields carry the owner's
// amounts with the link word, give way to the user's value, open their
// source, and come back the same after the owner is saved and read again.
#include <gtest/gtest.h>

#include <memory>

#include "document/DocumentStatus.h"
#include "document/LinkedFormDocument.h"
#include "document/ResourceForms.h"
#include "engine/document/tests/EngineSession.h"
#include "engine/tests/LibraryFixture.h"

namespace {

struct Carried { const char* form; const char* field; int64_t units; };

// Fixture with an F1120 owner and a CARRY return linked to it, both worked by one engine session.
// Tests call NewOwner before NewLinked, since the linked return is constructed on owner_. The two
// document pointers are not deleted here and hold only until the next Open.
class CarryLinkTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    // The test's name goes into the library and document names, so tests do not share scratch
    // files.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    loaded_.reset(new LoadedLibrary("carrylink_" + name, {"F1120.RES", "CARRY.RES"}));
    ASSERT_NE(nullptr, loaded_->Library("F1120"));
    ASSERT_NE(nullptr, loaded_->Library("CARRY"));
    std::string why;
    ASSERT_EQ(kStatusOk, ReadLibraryCalculations(*loaded_->Library("F1120"), calc_, &why)) << why;
    // The engine takes a single CalcLibrary, so CARRY's field links are added to the F1120
    // calculations already read into calc_.
    ASSERT_EQ(kStatusOk, AddFieldLinks(*loaded_->Library("CARRY"), calc_, &why)) << why;
    StatusCode st = kStatusOk;
    forms_.reset(new RootForms(&st, loaded_->Root()));
    ASSERT_EQ(kStatusOk, st);
    path_ = ScratchPath(("carrylink_" + name + ".doc").c_str());
    RemoveScratch(path_);
    Open();
  }
  void TearDown() override {
    // The session uses the forms catalog, and the catalog is built on the loaded root, so they go
    // in that order. After a skipped SetUp the pointers are null and the resets do nothing.
    session_.reset();
    forms_.reset();
    loaded_.reset();
  }
  void Open() {
    owner_ = linked_ = nullptr;
    // The old session must be gone before the new one is constructed on the same path; a lone
    // reset(new ...) would build the new one first.
    session_.reset();
    session_.reset(new EngineSession(forms_.get(), calc_, path_));
    S().Host().SetLibraryName("F1120");
  }
  // An 1120 return with page 1, Schedule J and Form 1125-A, active.
  void NewOwner() {
    owner_ = S().NewReturn("F1120");
    FormInstance* main = nullptr;
    ASSERT_EQ(kStatusOk, owner_->OpenMainForm(&main, nullptr, nullptr));
    ASSERT_TRUE(main);
    S().Create(owner_, "SCHJ", main);
    S().Create(owner_, "F1125A", main);
    ASSERT_EQ(1, S().Host().ActivateReturn(owner_));
  }
  // The CARRY return on the owner with both worksheets, active.
  void NewLinked() {
    StatusCode st = kStatusOk;
    linked_ = new LinkedFormDocument(&st, owner_, "CARRY");
    ASSERT_EQ(kStatusOk, st);
    for (const char* form : {"CARRYWK", "COGSWK"}) {
      ASSERT_TRUE(linked_->AttachInstanceByName(&st, NameKey(form), 0, 0)) << form;
      ASSERT_EQ(kStatusOk, st) << form;
    }
    ASSERT_EQ(1, S().Host().ActivateReturn(linked_));
  }
  // A missing form is recorded as a failure and null is returned. Field, Type and Slot dereference
  // the result, so they need a form that is present.
  FormInstance* In(FormDocument* d, const char* form) {
    FormInstance* i = d->FindFirstOfForm(NameKey(form));
    EXPECT_TRUE(i) << form;
    return i;
  }
  FormInstance* Of(const char* form) {
    // Only these two names are looked up in the linked return; another worksheet added to CARRY
    // has to be listed here or it is searched for in the owner.
    const bool carry = std::string(form) == "CARRYWK" || std::string(form) == "COGSWK";
    return In(carry ? linked_ : owner_, form);
  }
  uint16_t Field(const char* form, const char* field) {
    const uint16_t f = Of(form)->GetDefinition()->FindField(NameKey(field));
    EXPECT_NE(0, f) << form << "." << field;
    return f;
  }
  void Type(const char* form, const char* field, int64_t units) {
    ASSERT_EQ(kStatusOk, Of(form)->StoreValue(Field(form, field), 0, units, false, StoreOrigin::User))
        << form << "." << field;
  }
  const FieldObject& Slot(const char* form, const char* field) {
    // Gives the reference something lasting to point at when the slot is not found; the failure is
    // already recorded by then.
    static const FieldObject none;
    const FieldObject* o = Of(form)->Values().Find(Field(form, field), 0);
    EXPECT_TRUE(o) << form << "." << field;
    return o ? *o : none;
  }
  int64_t Units(const char* form, const char* field) {
    EXPECT_TRUE(Slot(form, field).IsSet()) << form << "." << field;
    return Slot(form, field).units;
  }
  // Each value carried: set, transferred, with the link word.
  void ExpectCarried(const std::vector<Carried>& want) {
    for (const Carried& c : want) {
      SCOPED_TRACE(std::string(c.form) + "." + c.field);
      const FieldObject& o = Slot(c.form, c.field);
      EXPECT_TRUE(o.IsSet());
      EXPECT_EQ(c.units, o.units);
      // Compared as a whole, not bit by bit, so a slot that also has the entered bit fails.
      EXPECT_EQ(kStateSet | kStateTransferred, o.state);
      EXPECT_EQ(kLinkImported, o.link);
    }
  }
  // ASSERT leaves only this helper: after a failed run the calling test goes on to its next line.
  void Run() { ASSERT_EQ(kStatusOk, S().Engine().RunAll()); }
  EngineSession& S() { return *session_; }

  std::unique_ptr<LoadedLibrary> loaded_;
  std::unique_ptr<RootForms> forms_;
  CalcLibrary calc_;
  std::string path_;
  std::unique_ptr<EngineSession> session_;
  FormDocument* owner_ = nullptr;
  LinkedFormDocument* linked_ = nullptr;
};

TEST_F(CarryLinkTest, LinkFieldsFollowTheirSourceInTheOwner) {
  NewOwner();
  NewLinked();
  DocumentEngineHost& host = S().Host();
  // The link is one-way: the linked return's id leads to the owner's, while the owner's own id
  // gives kNoInstance.
  EXPECT_EQ(host.ReturnIdOf(owner_), host.LinkedReturn(host.ReturnIdOf(linked_)));
  EXPECT_EQ(kNoInstance, host.LinkedReturn(host.ReturnIdOf(owner_)));
  EXPECT_LT(host.FormOf(host.IdOf(Of("CARRYWK"))), calc_.forms.size()) << "the worksheet is calculated";

  Type("F1120", "L1A", 500000);
  Type("F1120", "L29A", 10000);
  Type("F1125A", "L7", 40000);
  Run();
  // Taken from the engine's result rather than written as a figure, because the test is about
  // carrying the amount, not about how L30 is worked out.
  const int64_t taxable = Units("F1120", "L30");
  ExpectCarried({{"CARRYWK", "RECEIPTS", 500000}, {"CARRYWK", "NOLDED", 10000}, {"CARRYWK", "TAXINC", taxable},
                 {"COGSWK", "ENDINV", 40000}, {"COGSWK", "GROSSREC", 500000}});
  EXPECT_FALSE(Slot("CARRYWK", "NOLLEFT").IsSet()) << "an unlinked field is left alone";

  // An edit in the owner reaches the linked return's worksheets.
  Type("F1120", "L1A", 600000);
  // Checked before Run: typing in the owner alone must already leave work waiting under the linked
  // return's id.
  EXPECT_TRUE(S().Engine().HasPendingWork(host.ReturnIdOf(linked_)));
  Run();
  // L1A rose from 500000 to 600000, so the carried taxable income is expected to rise by the same
  // 100000.
  ExpectCarried({{"CARRYWK", "RECEIPTS", 600000}, {"CARRYWK", "TAXINC", taxable + 100000},
                 {"COGSWK", "GROSSREC", 600000}});

  // Without its source the carried amount goes, and the link word with it.
  StatusCode st = kStatusOk;
  Of("F1125A")->Remove(st);
  ASSERT_EQ(kStatusOk, st);
  Run();
  // The slot itself must still be found, since Slot fails the test otherwise; only its value and
  // link word are gone.
  EXPECT_FALSE(Slot("COGSWK", "ENDINV").IsSet());
  EXPECT_EQ(0, Slot("COGSWK", "ENDINV").link);
}

TEST_F(CarryLinkTest, TheUsersValueStandsOnALinkField) {
  NewOwner();
  NewLinked();
  Type("F1120", "L1A", 500000);
  Run();
  // Typed after a first run, so 1234 replaces a link field the engine has already worked on, and
  // the second run gets a chance to overwrite it.
  Type("CARRYWK", "TAXINC", 1234);
  Type("F1120", "L1A", 700000);
  Run();
  EXPECT_EQ(1234, Slot("CARRYWK", "TAXINC").units);
  // An exact match again: the transferred bit must be gone, not merely joined by the entered one.
  EXPECT_EQ(kStateSet | kStateEntered, Slot("CARRYWK", "TAXINC").state);
  EXPECT_EQ(0, Slot("CARRYWK", "TAXINC").link) << "a typed value is not a carried one";
  // RECEIPTS reaching 700000 shows that the second run did follow the links, so 1234 stood against
  // a live carry.
  ExpectCarried({{"CARRYWK", "RECEIPTS", 700000}});
}

TEST_F(CarryLinkTest, SourceOfALinkFieldIsInTheOwner) {
  NewOwner();
  NewLinked();
  Run();
  ReturnEngine engine(&S().Host(), linked_);
  FormShape* shape = nullptr;
  // LinkAt answers 1 and fills in the source's form shape; for the unlinked NOLLEFT below it
  // answers 0.
  ASSERT_EQ(1, engine.LinkAt(Of("CARRYWK"), Field("CARRYWK", "RECEIPTS"), 0, kLinkSource, &shape));
  EXPECT_EQ(owner_->GetFormLibrary()->FindForm(NameKey("F1120")), shape);
  EXPECT_EQ(0, engine.LinkAt(Of("CARRYWK"), Field("CARRYWK", "NOLLEFT"), 0, kLinkSource, nullptr));

  FormInstance* target = nullptr;
  uint16_t field = 0, sub = 0;
  // Starts at a value Resolve is not expected to give, so the 0 checked below must have been
  // written by the call.
  int changed = -1;
  ASSERT_EQ(kStatusOk, engine.Resolve(kLinkSource, nullptr, Of("CARRYWK"), Field("CARRYWK", "TAXINC"), 0, &target,
                                      &field, &sub, &changed));
  // The source is the owner's own instance, not a copy in the linked return, and the field is L30,
  // the line TAXINC carries.
  EXPECT_EQ(Of("F1120"), target);
  EXPECT_EQ(Field("F1120", "L30"), field);
  EXPECT_EQ(0, changed);

  // A missing source form is not made in the owner.
  StatusCode st = kStatusOk;
  Of("F1125A")->Remove(st);
  ASSERT_EQ(kStatusOk, st);
  EXPECT_EQ(kStatusNoDefinition, engine.Resolve(kLinkSource, nullptr, Of("COGSWK"), Field("COGSWK", "ENDINV"), 0,
                                                &target, &field, &sub, &changed));
  EXPECT_EQ(nullptr, owner_->FindFirstOfForm(NameKey("F1125A")));
}

TEST_F(CarryLinkTest, SavedOwnerReadAgainKeepsTheCarriedValuesAndStoresNothing) {
  NewOwner();
  NewLinked();
  Type("F1120", "L1A", 500000);
  Type("F1125A", "L7", 40000);
  Run();
  const std::string file = path_ + ".tdr";
  ASSERT_EQ(kStatusOk, S().File()->SaveFileImageAs(file.c_str()));
  const std::vector<Carried> saved = {{"CARRYWK", "RECEIPTS", 500000}, {"COGSWK", "ENDINV", 40000},
                                      {"COGSWK", "GROSSREC", 500000}};

  // Read again in the same session: the owner's instances are new, the
  // worksheets keep what they carried and nothing is stored again.
  ASSERT_EQ(kStatusOk, ReadReturnFile(S().File(), file));
  // Clears the mark left by the typing and reading above, so that only the following run can set
  // it again.
  owner_->MarkModified(false);
  Run();
  EXPECT_FALSE(owner_->IsModified()) << "the settled owner is not re-stored";
  ExpectCarried(saved);
  // An edit after the reload shows that the links work on the owner's new instances too, and that
  // the kept amounts are not just left over.
  Type("F1120", "L1A", 510000);
  Run();
  ExpectCarried({{"CARRYWK", "RECEIPTS", 510000}});

  // A new session: the owner reloads settled, a linked return made on it
  // carries the saved amounts.
  Open();
  ASSERT_EQ(kStatusOk, ReadReturnFile(S().File(), file));
  owner_ = S().File()->FindDocumentByName("F1120");
  ASSERT_TRUE(owner_);
  // Cleared before activation, so the check below covers activating the owner, making the linked
  // return and the run together.
  owner_->MarkModified(false);
  ASSERT_EQ(1, S().Host().ActivateReturn(owner_));
  NewLinked();
  Run();
  EXPECT_FALSE(owner_->IsModified()) << "the reloaded owner is not re-stored";
  ExpectCarried(saved);
}

}  // namespace
