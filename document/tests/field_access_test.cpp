/*
 * Tests how values reach the fields of a form instance and what is noted along the way: option
 * groups, refused stores, state and link marks, overrides, checks, and lookups by number or name.
 * FieldAccessTest builds a return with a MAIN instance and a StoreLog hook that gathers the
 * notices. ValueCheckTest adds an IDS instance and helpers that place a value and run the check on
 * it. Two paths matter throughout: StoreValue and SetFieldValue apply the rules and send notices,
 * while Values().StoreUnits writes to the value store underneath and skips them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/DocumentAppHook.h"
#include "document/DocumentBytes.h"
#include "foundation/Memory.h"
#include "document/tests/DocumentFixture.h"

namespace {

// Collects the notices of the instances in the order they arrive, for the tests to count and
// compare. A failure keeps the field and the status, and its sub index is dropped.
struct StoreLog : DocumentAppHook {
  void OnValueStored(FormInstance*, uint16_t f, uint16_t s, StoreOrigin) override { stores.push_back({f, s}); }
  void OnInstanceAttached(FormInstance*) override { ++attached; }
  void OnInstanceDetaching(FormInstance*) override { ++detaching; }
  void OnFieldFailed(FormInstance*, uint16_t f, uint16_t, FieldSearch*, StatusCode st) override {
    failed.push_back({f, st});
  }
  std::vector<std::pair<uint16_t, uint16_t>> stores;
  std::vector<std::pair<uint16_t, StatusCode>> failed;
  int attached = 0, detaching = 0;
};

class FieldAccessTest : public ::testing::Test {
protected:
  // The hook is installed before MAIN is made, so the attach count already stands at 1 when a test
  // begins.
  void SetUp() override {
    fx.set->SetAppHook(&hook);
    StatusCode st;
    main = Make(ret, "MAIN", 0, &st);
    ASSERT_TRUE(main) << st;
  }
  // Returns the units of a field, with -1 standing for a blank one. A stored -1 would look the
  // same, so the helper suits fields whose values are not negative.
  int64_t Units(uint16_t f, uint16_t s = 0) {
    EngineValue v;
    main->ReadValue(f, s, v);
    return v.blank ? -1 : v.units;
  }
  // The order of these members matters. ret is made from fx, so it comes after it, and hook comes
  // before fx so that it is still alive while fx is torn down and the set can still reach it.
  StoreLog hook;
  DocFixture fx{TestPath("field_access.doc")};
  FormDocument* ret = fx.NewReturn();
  FormInstance* main = nullptr;
};

// Choosing an option clears the others and records the choice in the head. After kOpt1, kOpt2,
// kOpt4 and kOpt3 are set in turn, kOpt3 alone holds 1 and the head holds kOpt3 - kOptHead.
TEST_F(FieldAccessTest, ExclusiveGroupKeepsOneOption) {
  ASSERT_EQ(main->StoreValue(kOpt1, 0, 1, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kOpt2, 0, 1, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kOpt4, 0, 1, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(main->StoreValue(kOpt3, 0, 1, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kOptHead), kOpt3 - kOptHead) << "the head holds the position from the head";
  for (uint16_t f : {kOpt1, kOpt2, kOpt4}) EXPECT_EQ(Units(f), -1) << "field " << f;
  EXPECT_EQ(Units(kOpt3), 1);
  // Clearing an option that is not the chosen one changes nothing.
  ASSERT_EQ(main->StoreValue(kOpt1, 0, 0, true, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kOptHead), kOpt3 - kOptHead);
  // Clearing the chosen one clears the head.
  ASSERT_EQ(main->StoreValue(kOpt3, 0, 0, true, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kOptHead), -1);
}

// Here the options are independent and the head follows their number: 1, 2, then 1 again after a
// clear. When the last option is cleared the head becomes blank instead of holding 0.
TEST_F(FieldAccessTest, CountingGroupCountsOptions) {
  ASSERT_EQ(main->StoreValue(kCnt1, 0, 1, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kCntHead), 1);
  ASSERT_EQ(main->StoreValue(kCnt3, 0, 1, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kCntHead), 2);
  ASSERT_EQ(main->StoreValue(kCnt1, 0, 0, true, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kCntHead), 1);
  ASSERT_EQ(main->StoreValue(kCnt3, 0, 0, true, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(Units(kCntHead), -1) << "a count of 0 clears the head";
  StatusCode st;
  uint16_t flag = 0;
  // The option is set by the engine this time, so the flag reports a counted option that did not
  // come from the user.
  ASSERT_EQ(main->StoreValue(kCnt3, 0, 1, false, StoreOrigin::Engine), kStatusOk);
  EXPECT_EQ(main->CountSetOptions(st, kCntHead, 0, flag), 1);
  EXPECT_EQ(flag, 1) << "a counted option not entered by the user";
}

TEST_F(FieldAccessTest, StoresByOrigin) {
  struct Case { const char* name; uint16_t field; StoreOrigin origin; StatusCode expected; uint16_t state; };
  // The rows depend on their order: the refused user store on kL1C expects state 0, which holds
  // only while the engine row after it has not yet stored a value there.
  const Case cases[] = {
      {"user", kL1A, StoreOrigin::User, kStatusOk, kStateSet | kStateEntered},
      {"user on an engine field", kL1C, StoreOrigin::User, kStatusStoreRefused, 0},
      {"engine", kL1C, StoreOrigin::Engine, kStatusOk, kStateSet | kStateCalculated},
      {"transfer", kRow10, StoreOrigin::Transfer, kStatusOk, kStateSet | kStateTransferred},
      {"detail", kRow11, StoreOrigin::Detail, kStatusOk, kStateSet | kStateDetail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of a repeating group are numbered from 1, and a field outside a group uses 0.
    uint16_t sub = main->GetDefinition()->Entry(c.field)->group == kNoGroup ? 0 : 1;
    EXPECT_EQ(main->StoreValue(c.field, sub, 42, false, c.origin), c.expected);
    EXPECT_EQ(main->GetValueState(c.field, sub), c.state);
  }
  EXPECT_EQ(main->Values().Find(kRow10, 1)->link, kLinkImported);
  // Override: the switch lets the user store; the engine then leaves it alone.
  ASSERT_EQ(main->Values().SetOverrideSwitch(kL1C, 0, true), kStatusOk);
  ASSERT_EQ(main->StoreValue(kL1C, 0, 1200, false, StoreOrigin::User), kStatusOk);
  // The engine's store answers kStatusOk although 1165 is not taken, so a status alone does not
  // tell the engine whether its value stands. The user's 1200 stays until the override switch is
  // turned off.
  ASSERT_EQ(main->StoreValue(kL1C, 0, 1165, false, StoreOrigin::Engine), kStatusOk);
  EXPECT_EQ(Units(kL1C), 1200);
  EXPECT_EQ(main->GetValueState(kL1C, 0), kStateSet | kStateEntered | kStateOverrideOn);
  // An equal store sends no notice.
  size_t before = hook.stores.size();
  ASSERT_EQ(main->StoreValue(kL1A, 0, 42, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(hook.stores.size(), before);
  ASSERT_EQ(main->StoreValue(kL1A, 0, 43, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(hook.stores.size(), before + 1);
  EXPECT_EQ(hook.stores.back(), std::make_pair(uint16_t(kL1A), uint16_t(0)));
  // A number into a text field is refused; a record stores it.
  EXPECT_EQ(main->StoreValue(kName, 0, 1, false, StoreOrigin::User), kStatusStoreRefused);
}

// A carried value and an imported one both hold state 4; the link word
// tells them apart, and each store replaces the other's mark.
TEST_F(FieldAccessTest, CarriedAndImportedValuesKeepMarksOfTheirOwn) {
  struct Step { const char* name; StoreOrigin origin; bool blank; uint16_t state; uint16_t link; };
  // The steps act on one cell in turn, so each expects the mark of the step before it to be gone.
  // A user store and a blank both reset the link to 0.
  const Step steps[] = {
      {"carried", StoreOrigin::Carry, false, kStateSet | kStateTransferred, kLinkCarried},
      {"imported over it", StoreOrigin::Transfer, false, kStateSet | kStateTransferred, kLinkImported},
      {"carried again", StoreOrigin::Carry, false, kStateSet | kStateTransferred, kLinkCarried},
      {"typed over", StoreOrigin::User, false, kStateSet | kStateEntered, 0},
      {"carried once more", StoreOrigin::Carry, false, kStateSet | kStateTransferred, kLinkCarried},
      {"a blank carried", StoreOrigin::Carry, true, 0, 0},
  };
  int64_t units = 100;
  for (const Step& c : steps) {
    SCOPED_TRACE(c.name);
    // The units rise with each step, from 101 to 106, so no step repeats the stored amount and
    // gets treated as an equal store.
    ASSERT_EQ(main->StoreValue(kL1A, 0, ++units, c.blank, c.origin), kStatusOk);
    EXPECT_EQ(main->GetValueState(kL1A, 0), c.state);
    ASSERT_TRUE(main->Values().Find(kL1A, 0));
    EXPECT_EQ(main->Values().Find(kL1A, 0)->link, c.link);
  }
}

// A carried mark is saved and read back as it was.
TEST_F(FieldAccessTest, CarriedMarkSurvivesSaveAndLoad) {
  ASSERT_EQ(main->StoreValue(kL1A, 0, 5150, false, StoreOrigin::Carry), kStatusOk);
  ASSERT_EQ(main->StoreValue(kRow10, 1, 77, false, StoreOrigin::Transfer), kStatusOk);
  ByteWriter out;
  main->Values().Write(out);
  ValueStore copy;
  // A store has to be built from the same directory as the written one before Read, so that the
  // slots exist for the values to go into.
  ASSERT_EQ(copy.Build(*main->Values().Directory()), kStatusOk);
  ByteReader in(out.Data(), out.Size());
  ASSERT_EQ(copy.Read(in), kStatusOk);
  ASSERT_TRUE(copy.Find(kL1A, 0) && copy.Find(kRow10, 1));
  EXPECT_EQ(copy.Find(kL1A, 0)->link, kLinkCarried);
  EXPECT_EQ(copy.Find(kL1A, 0)->units, 5150);
  EXPECT_EQ(copy.Find(kRow10, 1)->link, kLinkImported);
}

TEST_F(FieldAccessTest, EngineReadsAndStoresDoNotAllocate) {
  // The first allocation inside this scope would fail, so kStatusOk from both calls shows that
  // neither needed memory. MAIN was made in SetUp, before the scope began.
  AllocFailScope fail(0);
  EngineValue v;
  EXPECT_EQ(main->StoreValue(kL1A, 0, 777, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(main->ReadValue(kL1A, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 777);
}

TEST_F(FieldAccessTest, HooksOnAttachAndDetach) {
  StatusCode st;
  FormInstance* s = Make(ret, "SCHED", 0, &st);
  // MAIN from SetUp and this schedule make two. After Remove the pointer s must not be used again.
  EXPECT_EQ(hook.attached, 2);
  s->Remove(st);
  EXPECT_EQ(hook.detaching, 1);
}

TEST_F(FieldAccessTest, StateTests) {
  StatusCode st = kStatusOk;
  // An empty field the user should fill answers 1, and an engine field answers 0 whether it is
  // empty or calculated. CheckChoiceField answers 1 for the calculated amount and 0 for a field
  // that is not an amount.
  EXPECT_EQ(main->CheckFieldValueState(kL1A, 0, st), 1) << "empty user field";
  EXPECT_EQ(main->CheckFieldValueState(kL1C, 0, st), 0) << "empty engine field";
  main->StoreValue(kL1C, 0, 5, false, StoreOrigin::Engine);
  EXPECT_EQ(main->CheckFieldValueState(kL1C, 0, st), 0);
  EXPECT_EQ(main->CheckChoiceField(kL1C, 0, st), 1) << "calculated amount";
  EXPECT_EQ(main->CheckChoiceField(kName, 0, st), 0) << "not an amount";
  EXPECT_EQ(main->CheckFieldValueState(999, 0, st), 0);
  EXPECT_EQ(st, kStatusNoFieldEntry);
  // The lookup of field 999 left a failure in st, so it is reset before the following calls use
  // it.
  st = kStatusOk;
  EXPECT_EQ(main->GetFieldKind(st, kOptHead), 1);
  EXPECT_EQ(main->GetFieldNumber(NameKey("CNT2"), st), kCnt2);
  EXPECT_EQ(main->HasValueInRun(st, kCntHead, 0, 3), 0);
  // Before this store the run from the head over the options is empty. The store fills kCnt2 and,
  // through the group's upkeep, the head as well.
  main->StoreValue(kCnt2, 0, 1, false, StoreOrigin::User);
  EXPECT_EQ(main->HasValueInRun(st, kCntHead, 0, 3), 1);
}

TEST_F(FieldAccessTest, ValueObjectsAndRepeatTexts) {
  StatusCode st = kStatusOk;
  // Amounts are held in hundredths, so 123456 units read as "1234.56".
  main->StoreValue(kRow11, 2, 123456, false, StoreOrigin::User);
  ValueRecord* r = main->GetFieldValueObject(st, kRow11, 2, false);
  ASSERT_TRUE(r);
  TextString t;
  r->ToText(t, kCanonicalText, 0);
  EXPECT_STREQ(t.Text(), "1234.56");
  // The value object is made for the caller, who has to delete it.
  delete r;
  EXPECT_EQ(main->GetFieldValueObject(st, kRow11, 3, false), nullptr) << "a fixed group has two rows";
  EXPECT_EQ(main->GetRepeatIndexFromText(st, kRow10, "2"), 2);
  FormInstance* sched = Make(ret, "SCHED", 0, &st);
  // The schedule's rows are labelled by letters, so "c" is row 3, and GetRepeatIndexText turns 3
  // back into "c". MAIN's rows use digits.
  EXPECT_EQ(sched->GetRepeatIndexFromText(st, kSchedAmount, "c"), 3);
  ASSERT_EQ(sched->GetRepeatIndexText(kSchedNote, 3, t), kStatusOk);
  EXPECT_STREQ(t.Text(), "c");
  ASSERT_EQ(main->GetRepeatIndexText(kRow10, 2, t), kStatusOk);
  EXPECT_STREQ(t.Text(), "2");
}

TEST_F(FieldAccessTest, VariableGroupGrowsButNotWhileLocked) {
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(ret, "SCHED", 0, &st);
  // Growing the group is refused while the instance is locked, since callers hold a lock while
  // they use pointers into its fields. The same store succeeds after Unlock and brings the used
  // rows to 30. Row 1000 is past what the group can grow to and gets a different status.
  sched->Lock();
  EXPECT_EQ(sched->StoreValue(kSchedAmount, 30, 1, false, StoreOrigin::User), kStatusStoreRefused);
  sched->Unlock();
  EXPECT_EQ(sched->StoreValue(kSchedAmount, 30, 1, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(sched->UsedRows(0), 30);
  EXPECT_EQ(sched->StoreValue(kSchedAmount, 1000, 1, false, StoreOrigin::User), kStatusNoFieldEntry);
}

TEST_F(FieldAccessTest, EstimateGoesToTheHook) {
  StatusCode st = kStatusOk;
  main->Values().SetAttributes(kL1A, 0, kAttrEstimate, 0);
  FieldObject* o = main->GetFieldObject(st, kL1A, 0, true);
  ASSERT_TRUE(o);
  // The check itself answers kStatusOk. The finding goes to the hook, and kAttrNoted on the field
  // object records that the estimate was reported.
  EXPECT_EQ(main->ValidateFieldValue(*o), kStatusOk);
  ASSERT_EQ(hook.failed.size(), 1u);
  EXPECT_EQ(hook.failed[0].second, kStatusEstimate);
  EXPECT_EQ(o->attributes & kAttrNoted, kAttrNoted);
}

}  // namespace

namespace {

// Adds an IDS instance, whose fields carry limits, a required mark and id numbers. The base SetUp
// has to run first, because it installs the hook through which the checks report.
class ValueCheckTest : public FieldAccessTest {
protected:
  void SetUp() override {
    FieldAccessTest::SetUp();
    StatusCode st = kStatusOk;
    ids = Make(ret, "IDS", 0, &st);
    ASSERT_TRUE(ids) << st;
  }
  // The status ValidateFieldValue hands to the hook for the field (0: none).
  StatusCode Checked(FormInstance* in, uint16_t field, uint16_t sub = 0) {
    hook.failed.clear();
    StatusCode st = kStatusOk;
    FieldObject* o = in->GetFieldObject(st, field, sub, true);
    EXPECT_TRUE(o) << st;
    if (!o) return st;
    EXPECT_EQ(in->ValidateFieldValue(*o), kStatusOk) << "the check itself always answers 0";
    if (hook.failed.empty()) return kStatusOk;
    return hook.failed[0].second;
  }
  // Puts the text into the field's slot as a file or transfer may bring it,
  // past the parsing that refuses bad numbers.
  StatusCode StoreText(uint16_t field, uint8_t, const char* text) {
    StatusCode st = kStatusOk;
    // The instance stays locked while the object pointer is in use, and both outcomes reach Unlock
    // before the function returns. The empty flag and the set state are changed by hand because no
    // store call does it here; without them the text would still count as an empty field.
    ids->Lock();
    FieldObject* o = ids->GetFieldObject(st, field, 0, true);
    if (o) {
      st = o->text.AssignText(text);
      o->empty = false;
      o->state = static_cast<uint16_t>(o->state | kStateSet);
    }
    ids->Unlock();
    if (!o) return kStatusNoFieldEntry;
    return st;
  }
  FormInstance* ids = nullptr;
};

TEST_F(ValueCheckTest, IdNumbersAreChecked) {
  struct Case { const char* name; uint16_t field; uint8_t code; const char* text; StatusCode want; };
  // The rows share two fields, so each overwrites the text of an earlier one. The same nine digits
  // pass as an SSN and as an EIN, which shows that the rule is chosen by the field's type and not
  // by the text.
  const Case cases[] = {
      {"valid SSN", kIdsSsn, 8, "123456789", kStatusOk},
      {"ITIN", kIdsSsn, 8, "912701234", kStatusOk},
      {"SSN area 000", kIdsSsn, 8, "000123456", kStatusBadIdNumber},
      {"SSN area 666", kIdsSsn, 8, "666123456", kStatusBadIdNumber},
      {"SSN too short", kIdsSsn, 8, "12345", kStatusBadIdNumber},
      {"valid EIN", kIdsEin, 9, "123456789", kStatusOk},
      {"EIN prefix 07", kIdsEin, 9, "071234567", kStatusBadIdNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(StoreText(c.field, c.code, c.text), kStatusOk);
    EXPECT_EQ(Checked(ids, c.field), c.want);
  }
}

TEST_F(ValueCheckTest, NumbersOutsideTheTypeLimits) {
  struct Case { const char* name; uint16_t field; int64_t units; StatusCode want; };
  // The rule's upper limit is itself allowed: 500000 passes and 500001 does not. The years 1899
  // and 2100 both fall outside the type's limits.
  const Case cases[] = {
      {"year in range", kIdsYear, 2024, kStatusOk},
      {"year below", kIdsYear, 1899, kStatusOutOfLimits},
      {"year above", kIdsYear, 2100, kStatusOutOfLimits},
      {"rate within the rule", kIdsRate, 500000, kStatusOk},
      {"rate above the rule's upper limit", kIdsRate, 500001, kStatusOutOfLimits},
      {"rate below the rule's lower limit", kIdsRate, -1, kStatusOutOfLimits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value goes straight into the value store, so no check runs until Checked asks for one.
    ASSERT_EQ(ids->Values().StoreUnits(c.field, 0, c.units, false, StoreOrigin::Transfer), kStatusOk);
    EXPECT_EQ(Checked(ids, c.field), c.want) << c.units;
  }
  // Amounts past the 10^13-unit limit.
  ASSERT_EQ(main->Values().StoreUnits(kL1A, 0, kAmountLimit + 1, false, StoreOrigin::Transfer), kStatusOk);
  EXPECT_EQ(Checked(main, kL1A), kStatusOutOfLimits);
}

// An empty field fails only if it is marked required, as the last line shows with the empty SSN
// field.
TEST_F(ValueCheckTest, RequiredFieldLeftEmpty) {
  EXPECT_EQ(Checked(ids, kIdsRequired), kStatusRequiredEmpty);
  ASSERT_EQ(StoreText(kIdsRequired, 7, "Acme"), kStatusOk);
  EXPECT_EQ(Checked(ids, kIdsRequired), kStatusOk);
  EXPECT_EQ(Checked(ids, kIdsSsn), kStatusOk) << "an empty field that is not required passes";
}

TEST_F(ValueCheckTest, ExclusiveGroupWithTwoOptionsSet) {
  // Stored past the group upkeep, as an import of a damaged return could.
  ASSERT_EQ(main->Values().StoreUnits(kOpt1, 0, 1, false, StoreOrigin::Transfer), kStatusOk);
  // One option set is no conflict, even though the head was not updated by the direct store. With
  // kOpt3 set as well, the conflict is reported from a member and from the head alike.
  EXPECT_EQ(Checked(main, kOpt1), kStatusOk);
  ASSERT_EQ(main->Values().StoreUnits(kOpt3, 0, 1, false, StoreOrigin::Transfer), kStatusOk);
  EXPECT_EQ(Checked(main, kOpt1), kStatusGroupConflict);
  EXPECT_EQ(Checked(main, kOptHead), kStatusGroupConflict);
  // A counting group may hold several.
  ASSERT_EQ(main->Values().StoreUnits(kCnt1, 0, 1, false, StoreOrigin::Transfer), kStatusOk);
  ASSERT_EQ(main->Values().StoreUnits(kCnt2, 0, 1, false, StoreOrigin::Transfer), kStatusOk);
  EXPECT_EQ(Checked(main, kCnt1), kStatusOk);
}

TEST_F(ValueCheckTest, UserStoresAreCheckedOtherStoresAreNot) {
  struct Case { const char* name; uint16_t field; int64_t units; bool blank; StoreOrigin origin; StatusCode want; };
  // The years go down row by row, 1899, 1898, 1897, 1896, so each store changes the field. A
  // repeated value would count as an equal store and prove nothing about the checks.
  const Case cases[] = {
      {"user, in range", kIdsYear, 2024, false, StoreOrigin::User, kStatusOk},
      {"user, out of range", kIdsYear, 1899, false, StoreOrigin::User, kStatusOutOfLimits},
      {"engine, out of range", kIdsYear, 1898, false, StoreOrigin::Engine, kStatusOk},
      {"transfer, out of range", kIdsYear, 1897, false, StoreOrigin::Transfer, kStatusOk},
      {"detail, out of range", kIdsYear, 1896, false, StoreOrigin::Detail, kStatusOk},
      {"user, above the rule", kIdsRate, 600000, false, StoreOrigin::User, kStatusOutOfLimits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hook.failed.clear();
    // A failed check does not undo the store. The user's 1899 stays in the field, and the hook
    // alone hears of the problem.
    ASSERT_EQ(ids->StoreValue(c.field, 0, c.units, c.blank, c.origin), kStatusOk) << "the store stands";
    EngineValue v;
    ids->ReadValue(c.field, 0, v);
    EXPECT_EQ(v.units, c.units);
    StatusCode got = hook.failed.empty() ? StatusCode{kStatusOk} : hook.failed[0].second;
    EXPECT_EQ(got, c.want);
    EXPECT_LE(hook.failed.size(), 1u);
  }
}

TEST_F(ValueCheckTest, TypedValuesAreCheckedThroughSetFieldValue) {
  struct Case { const char* name; uint16_t field; uint8_t code; const char* text; StatusCode want; };
  const Case cases[] = {
      {"rate above the rule's limit", kIdsRate, 16, "60", kStatusOutOfLimits},
      {"valid EIN", kIdsEin, 9, "123456789", kStatusOk},
      {"required field cleared", kIdsRequired, 7, nullptr, kStatusRequiredEmpty},
      {"required field filled", kIdsRequired, 7, "Acme", kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hook.failed.clear();
    StatusCode st = kStatusOk;
    ValueRecord* value = nullptr;
    if (c.text) {
      value = ValueRecord::Make(&st, c.code, 0, c.text);
      ASSERT_TRUE(value && !value->IsEmpty()) << st;
    }
    EXPECT_EQ(ids->SetFieldValue(c.field, 0, value, StoreOrigin::User), kStatusOk);
    delete value;
    StatusCode got = hook.failed.empty() ? StatusCode{kStatusOk} : hook.failed[0].second;
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(ValueCheckTest, UserStoreOfAnEstimateIsNoted) {
  // The attribute is set first, so the user's store finds an estimate when it runs the check. The
  // store still succeeds, the hook gets kStatusEstimate once, and the field is marked as noted.
  ASSERT_EQ(main->Values().SetAttributes(kL1A, 0, kAttrEstimate, 0), kStatusOk);
  ASSERT_EQ(main->StoreValue(kL1A, 0, 500, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(hook.failed.size(), 1u);
  EXPECT_EQ(hook.failed[0].first, kL1A);
  EXPECT_EQ(hook.failed[0].second, kStatusEstimate);
  StatusCode st = kStatusOk;
  EXPECT_EQ(main->GetFieldObject(st, kL1A, 0, false)->attributes & kAttrNoted, kAttrNoted);
}

TEST_F(ValueCheckTest, LoadingDoesNotCheck) {
  ASSERT_EQ(ids->StoreValue(kIdsYear, 0, 1800, false, StoreOrigin::Transfer), kStatusOk);
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  DocumentSet* set = fx.set;
  StatusCode st = kStatusOk;
  // The second handle belongs to the same set and so to the same hook. If loading checked the
  // values, the year 1800 would show up in hook.failed, which is cleared just before the load.
  DocumentFile* again = new DocumentFile(&st, set);
  ASSERT_EQ(st, kStatusOk);
  hook.failed.clear();
  ASSERT_EQ(again->LoadAll(), kStatusOk);
  FormDocument* read = again->FindDocumentByName("F1120");
  ASSERT_TRUE(read);
  FormInstance* i = read->FindInstance(NameKey("IDS"), 0);
  ASSERT_TRUE(i);
  EngineValue v;
  i->ReadValue(kIdsYear, 0, v);
  EXPECT_EQ(v.units, 1800);
  EXPECT_TRUE(hook.failed.empty()) << "first failure: " << (hook.failed.empty() ? 0 : hook.failed[0].second);
  delete again;
}

// The checks stop at the first failure, so a field gives one status per check and the range comes
// ahead of the estimate.
TEST_F(ValueCheckTest, FirstFailureStopsTheChecks) {
  // An estimate that is also out of range reports the range, not the estimate.
  ASSERT_EQ(ids->Values().StoreUnits(kIdsYear, 0, 1800, false, StoreOrigin::Transfer), kStatusOk);
  ids->Values().SetAttributes(kIdsYear, 0, kAttrEstimate, 0);
  EXPECT_EQ(Checked(ids, kIdsYear), kStatusOutOfLimits);
  ASSERT_EQ(hook.failed.size(), 1u);
}

TEST_F(FieldAccessTest, ByNameOperationsAnswerNullForUnknownFields) {
  StatusCode st = kStatusOk;
  const FieldEntry* e = main->GetFieldEntryByName(st, NameKey("OPT2"));
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(e, main->GetFieldEntry(st, kOpt2));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, 3);
  // An unknown name gives null while the status stays kStatusOk, so callers have to test the
  // pointer. A missing definition, further down, is reported through the status as well.
  EXPECT_EQ(main->GetFieldEntryByName(st, NameKey("NOPE")), nullptr);
  EXPECT_EQ(st, kStatusOk);

  main->StoreValue(kRow10, 2, 4200, false, StoreOrigin::User);
  ValueRecord* r = main->GetFieldValueObjectByName(st, NameKey("ROW10"), 2, false);
  ASSERT_TRUE(r) << st;
  EXPECT_EQ(r->Units(), 4200);
  delete r;
  EXPECT_EQ(main->GetFieldValueObjectByName(st, NameKey("NOPE"), 0, true), nullptr);
  EXPECT_EQ(st, kStatusOk);

  // Without a definition both answer 501.
  FormInstance bare(ret);
  EXPECT_EQ(bare.GetFieldEntryByName(st, NameKey("OPT2")), nullptr);
  EXPECT_EQ(st, kStatusNoDefinition);
  EXPECT_EQ(bare.GetFieldValueObjectByName(st, NameKey("OPT2"), 0, true), nullptr);
  EXPECT_EQ(st, kStatusNoDefinition);
}

TEST_F(FieldAccessTest, RepeatTextsOfAFormWithoutAnInstance) {
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(ret, "SCHED", 0, &st);
  ASSERT_TRUE(sched) << st;
  struct Case {
    const char* name;
    const FormShape* form;
    uint16_t field, occurrence;
    StatusCode status;
    const char* text;
  } cases[] = {
      {"digit base", main->GetDefinition(), kRow11, 2, kStatusOk, "2"},
      {"letter base", sched->GetDefinition(), kSchedAmount, 4, kStatusOk, "d"},
      {"a field outside a group", main->GetDefinition(), kName, 1, kStatusOk, ""},
      {"occurrence 0", main->GetDefinition(), kRow10, 0, kStatusOk, ""},
      {"a field past the directory", main->GetDefinition(), 400, 1, kStatusOk, ""},
      {"no definition", nullptr, kRow10, 1, kStatusNoDefinition, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text starts out as "old", so each empty result shows that the output was cleared,
    // including the case that returns an error. A field past the directory or occurrence 0 is not
    // an error and just gives an empty text.
    TextString t;
    t.AssignText("old");
    EXPECT_EQ(FormInstance::GetRepeatIndexTextOfForm(c.field, c.occurrence, t, c.form), c.status);
    EXPECT_STREQ(t.Text(), c.text);
  }
}

TEST_F(FieldAccessTest, FieldLabels) {
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(ret, "SCHED", 0, &st);
  ASSERT_TRUE(sched) << st;
  struct Case {
    const char* name;
    FormInstance* instance;
    uint16_t field, sub;
    std::string label;
  } cases[] = {
      {"no field: the start text only", main, 0, 3, kFieldLabelStart},
      {"a single field", main, kL1A, 0, std::string(kFieldLabelStart) + "L1A"},
      {"a group cell", main, kRow11, 2, std::string(kFieldLabelStart) + "ROW11" + kFieldLabelSeparator + "2"},
      {"a letter row", sched, kSchedNote, 3, std::string(kFieldLabelStart) + "NOTE" + kFieldLabelSeparator + "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextString out;
    out.AssignText("old");
    ASSERT_EQ(c.instance->GetFieldLabel(out, c.field, c.sub), kStatusOk);
    EXPECT_EQ(std::string(out.Text()), c.label);
  }
}

}  // namespace
