// Field values of every value type saved in a document file and reloaded
// equal, and the overrides of calculated fields: refused with hint 10608
// until the switch is on, kept beside the calculated value, restorable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"

namespace {

// The canonical text is both what the value is made from and what must come back, so an entry has
// to be in canonical form already. The order of the rows fixes the field numbers used by the
// tests.
struct TypedValue {
  const char* field;
  uint8_t code, kind;
  const char* canonical;  // empty: none stored (label, no value)
};

// One field of every type code and sub-kind of the catalogue.
const TypedValue kValues[] = {
    {"DATE", 4, 0, "2024-02-29"},   {"MONTH", 5, 0, "2024-07"},        {"YEAR", 6, 0, "2099"},
    {"TEXT", 7, 0, "Acme & Co., \"West\""}, {"NAME", 7, 1, "ACME SUPPLY CO"},
    {"SSN", 8, 0, "123456789"},     {"ITIN", 8, 0, "912701234"},       {"EIN", 9, 0, "121234567"},
    {"WHOLE", 10, 0, "-1234567"},   {"WHOLEP", 11, 0, "9999999999999"}, {"CENTS", 12, 0, "-1234.56"},
    {"CENTSP", 13, 0, "0.07"},      {"COUNT", 14, 0, "12"},            {"NUMBER", 15, 0, "-3"},
    {"PCT", 16, 0, "33.3333"},      {"DEC17", 17, 0, "0.125"},         {"DEC18", 18, 0, "-2.5"},
    {"DEC19", 19, 0, "1000.0001"},  {"DEC20", 20, 0, "0"},             {"PHONE", 21, 1, "5551234567"},
    {"ZIP", 21, 2, "945011234"},    {"PTIN", 21, 3, "01234567"},      {"LABEL", 22, 0, ""},
    {"NOVALUE", 23, 0, ""},
};

// Gives each test a new catalogue with one form and no document file at the path. The form has the
// catalogue's value fields first, then the two option groups, two engine fields and an import
// target.
class ValueTypesFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = TestPath("value_types.doc");
    RemoveHostFile(path_);
    catalog_ = new MemoryCatalog(5);
    MemoryLibrary* lib = catalog_->Add(new MemoryLibrary("VALUES", "ALLTYPES"));
    MemoryForm* form = lib->Add(new MemoryForm("ALLTYPES", 0, 1, kFormInDocumentFile));
    // These fields must be added before the others: the tests address row i as field i + 1, and
    // use 9 for WHOLE and 10 for WHOLEP directly.
    for (const TypedValue& v : kValues) form->AddField(v.field, v.code, 0, v.kind);
    // An option group is a head followed by its options, so the order of these calls matters. OPT2
    // is the second field after OPTHEAD, which is the number the head is later expected to hold.
    optHead_ = form->AddField("OPTHEAD", 1);
    form->AddField("OPT1", 3);
    opt2_ = form->AddField("OPT2", 3);
    cntHead_ = form->AddField("CNTHEAD", 2);
    cnt1_ = form->AddField("CNT1", 3);
    form->AddField("CNT2", 3);
    // kEntryEngineField makes these two calculated fields: a user's entry is refused until the
    // override switch is on. IMPORTED is added without it.
    calc_ = form->AddField("CALC", 10, kEntryEngineField);
    calcKept_ = form->AddField("CALC2", 12, kEntryEngineField);
    imported_ = form->AddField("IMPORTED", 11);
  }
  // The sets were built on the catalogue pointer, so they are deleted before the catalogue.
  void TearDown() override {
    for (DocumentSet* set : sets_) delete set;  // each deletes its handle and returns
    RemoveHostFile(path_);
    delete catalog_;
  }
  // A set with one handle over the document file.
  void Open(DocumentSet*& set, DocumentFile*& file) {
    StatusCode st = kStatusOk;
    set = new DocumentSet(&st, catalog_, new FilePath(&st, path_.c_str()));
    // Recorded before the status is checked, so TearDown still deletes the set when the assertion
    // leaves early.
    sets_.push_back(set);
    ASSERT_EQ(st, kStatusOk);
    file = new DocumentFile(&st, set);
    ASSERT_EQ(st, kStatusOk);
  }

  std::string path_;
  MemoryCatalog* catalog_ = nullptr;
  std::vector<DocumentSet*> sets_;
  uint16_t optHead_ = 0, opt2_ = 0, cntHead_ = 0, cnt1_ = 0, calc_ = 0, calcKept_ = 0, imported_ = 0;
};

std::string Canonical(const FieldObject* o) {
  TextString t;
  if (!o || o->FormatText(t, kCanonicalText) != kStatusOk) return "<none>";
  return std::string(t.Text(), t.Length());
}

TEST_F(ValueTypesFileTest, EveryTypeReloadsEqual) {
  DocumentSet* set = nullptr;
  DocumentFile* file = nullptr;
  Open(set, file);
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, file, "VALUES");
  ASSERT_EQ(st, kStatusOk);
  FormInstance* form = Make(d, "ALLTYPES", 0, &st);
  ASSERT_TRUE(form);
  for (uint16_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
    const TypedValue& v = kValues[i];
    SCOPED_TRACE(v.field);
    uint16_t f = static_cast<uint16_t>(i + 1);
    // An empty canonical text marks a type that stores nothing; for it the absence of a slot is
    // the expected result.
    if (!*v.canonical) {
      EXPECT_EQ(form->Values().Find(f, 0), nullptr) << "codes 22 and 23 have no slot";
      continue;
    }
    ValueRecord* r = ValueRecord::Make(&st, v.code, v.kind, v.canonical);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(st, kStatusOk) << "the canonical text makes the value";
    ASSERT_EQ(form->SetFieldValue(f, 0, r, StoreOrigin::User), kStatusOk);
    // The record remains the test's to delete. It is gone before the value is read back, so the
    // text compared next comes from what the form holds.
    delete r;
    EXPECT_EQ(Canonical(form->Values().Find(f, 0)), v.canonical);
  }
  // Options: a one-of group and a counting group; an estimate mark; an import;
  // an override beside its calculated value.
  ValueRecord* checked = ValueRecord::Make(&st, 3, 0, "1");
  ASSERT_NE(checked, nullptr);
  ASSERT_EQ(form->SetFieldValue(opt2_, 0, checked, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(form->SetFieldValue(cnt1_, 0, checked, StoreOrigin::User), kStatusOk);
  delete checked;
  // Field 10 is WHOLEP, the tenth row of the table; the mark is put on a field that already has a
  // value.
  ASSERT_EQ(form->Values().SetAttributes(10, 0, kAttrEstimate, 0), kStatusOk);
  ASSERT_EQ(form->StoreValue(imported_, 0, 12345, false, StoreOrigin::Transfer), kStatusOk);
  // The order counts: the engine's 11650 goes in first, then the switch is turned on, and only
  // then is the user's 12000 accepted beside it.
  ASSERT_EQ(form->StoreValue(calc_, 0, 11650, false, StoreOrigin::Engine), kStatusOk);
  ASSERT_EQ(form->Values().SetOverrideSwitch(calc_, 0, true), kStatusOk);
  ASSERT_EQ(form->StoreValue(calc_, 0, 12000, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(form->StoreValue(calcKept_, 0, 5025, false, StoreOrigin::Engine), kStatusOk);
  ASSERT_EQ(file->SaveAll(), kStatusOk);

  // A second set opens the same path while the first stays alive, because the original form is
  // still needed for the comparison with the reloaded one.
  DocumentSet* set2 = nullptr;
  DocumentFile* file2 = nullptr;
  Open(set2, file2);
  ASSERT_EQ(file2->LoadAll(), kStatusOk);
  FormDocument* d2 = file2->FindDocumentByName("VALUES");
  ASSERT_TRUE(d2);
  FormInstance* again = d2->FindInstance(NameKey("ALLTYPES"), 0);
  ASSERT_TRUE(again);
  EXPECT_TRUE(form->Values().SameValues(again->Values()));
  for (uint16_t i = 0; i < sizeof kValues / sizeof kValues[0]; ++i) {
    const TypedValue& v = kValues[i];
    if (!*v.canonical) continue;
    SCOPED_TRACE(v.field);
    const FieldObject* o = again->Values().Find(static_cast<uint16_t>(i + 1), 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Canonical(o), v.canonical);
    // The text alone does not identify a type, since several number types could print the same
    // digits; code and sub-kind are therefore compared too.
    EXPECT_EQ(o->code, v.code);
    EXPECT_EQ(o->subKind, v.kind);
    // Compared as a whole, not bit by bit, so a stray calculated or transferred mark would also
    // fail.
    EXPECT_EQ(o->state, kStateSet | kStateEntered);
  }
  // The head of the one-of group holds the checked option's distance from the head: OPT2 lies two
  // fields on, so the text is "2".
  EXPECT_EQ(Canonical(again->Values().Find(optHead_, 0)), std::to_string(opt2_ - optHead_));
  EXPECT_EQ(again->Values().Find(cntHead_, 0)->IsSet(), form->Values().Find(cntHead_, 0)->IsSet());
  EXPECT_EQ(again->Values().Find(10, 0)->attributes & kAttrEstimate, kAttrEstimate);
  // The origin given to StoreValue survives the file: the import comes back as transferred, not as
  // entered, and CALC2, which had no override, as calculated.
  EXPECT_EQ(again->GetValueState(imported_, 0), kStateSet | kStateTransferred);
  EXPECT_TRUE(again->Values().IsOverride(calc_, 0));
  EXPECT_EQ(again->GetValueState(calcKept_, 0), kStateSet | kStateCalculated);
}

// Takes one field through refusal, override, recalculation, a second entry and restoring. Each
// step starts from the state the step before left, so they cannot be reordered. A second field,
// never calculated, covers the blank case.
TEST_F(ValueTypesFileTest, OverrideOfACalculatedField) {
  DocumentSet* set = nullptr;
  DocumentFile* file = nullptr;
  Open(set, file);
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, file, "VALUES");
  ASSERT_EQ(st, kStatusOk);
  FormInstance* form = Make(d, "ALLTYPES", 0, &st);
  ASSERT_TRUE(form);
  ValueStore& values = form->Values();
  EngineValue v;
  ASSERT_EQ(form->StoreValue(calc_, 0, 11650, false, StoreOrigin::Engine), kStatusOk);

  // Switch off: refused, with the hint; a plain field takes the entry.
  EXPECT_EQ(values.UserStoreHint(calc_, 0), kHintCalculatedField);
  EXPECT_EQ(form->StoreValue(calc_, 0, 12000, false, StoreOrigin::User), kStatusStoreRefused);
  EXPECT_EQ(values.UserStoreHint(9, 0), 0) << "not an engine field";
  // A refused store must leave the engine's value in place, so 11650 is read again.
  ASSERT_EQ(form->ReadValue(calc_, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 11650);
  EXPECT_FALSE(values.IsOverride(calc_, 0));
  // GetCalculated answers only for a value kept beside an override. Here the field's own value is
  // the calculated one, so there is nothing to return.
  EXPECT_FALSE(values.GetCalculated(calc_, 0, v));

  // Switch on: the entry is the override, the calculated value kept beside it
  // and followed through recalculations.
  ASSERT_EQ(values.SetOverrideSwitch(calc_, 0, true), kStatusOk);
  EXPECT_EQ(values.UserStoreHint(calc_, 0), 0);
  ASSERT_EQ(form->StoreValue(calc_, 0, 12000, false, StoreOrigin::User), kStatusOk);
  EXPECT_TRUE(values.IsOverride(calc_, 0));
  ASSERT_TRUE(values.GetCalculated(calc_, 0, v));
  EXPECT_EQ(v.units, 11650);
  // With an override in place the engine's store goes to the kept value: it moves from 11650 to
  // 11700 while the field still reads 12000.
  ASSERT_EQ(form->StoreValue(calc_, 0, 11700, false, StoreOrigin::Engine), kStatusOk);
  ASSERT_EQ(form->ReadValue(calc_, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 12000) << "the override survives the recalculation";
  EXPECT_EQ(v.state, kStateSet | kStateEntered | kStateOverrideOn);
  ASSERT_TRUE(values.GetCalculated(calc_, 0, v));
  EXPECT_EQ(v.units, 11700);
  ASSERT_EQ(form->StoreValue(calc_, 0, 12500, false, StoreOrigin::User), kStatusOk);
  ASSERT_TRUE(values.GetCalculated(calc_, 0, v));
  EXPECT_EQ(v.units, 11700) << "a second entry keeps the calculated value, not the first entry";

  // Restored: the calculated value is back as the engine's, the switch off.
  ASSERT_EQ(values.RestoreCalculated(calc_, 0), kStatusOk);
  ASSERT_EQ(form->ReadValue(calc_, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 11700);
  EXPECT_EQ(v.state, kStateSet | kStateCalculated);
  EXPECT_FALSE(values.IsOverride(calc_, 0));
  EXPECT_FALSE(values.GetCalculated(calc_, 0, v));
  // Restoring also turned the switch off, so a user's entry is refused as at the start and needs
  // SetOverrideSwitch again.
  EXPECT_EQ(form->StoreValue(calc_, 0, 1, false, StoreOrigin::User), kStatusStoreRefused);
  ASSERT_EQ(form->StoreValue(calc_, 0, 11800, false, StoreOrigin::Engine), kStatusOk);
  ASSERT_EQ(form->ReadValue(calc_, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 11800) << "the engine writes the field again";

  // An override made on a blank calculated field restores to blank.
  ASSERT_EQ(values.SetOverrideSwitch(calcKept_, 0, true), kStatusOk);
  ASSERT_EQ(form->StoreValue(calcKept_, 0, 99, false, StoreOrigin::User), kStatusOk);
  ASSERT_TRUE(values.GetCalculated(calcKept_, 0, v));
  EXPECT_TRUE(v.blank);
  ASSERT_EQ(values.RestoreCalculated(calcKept_, 0), kStatusOk);
  EXPECT_EQ(values.Find(calcKept_, 0)->IsSet(), false);
  // Zero means no state bit at all: neither set, calculated nor entered, and the switch bit is off
  // as well.
  EXPECT_EQ(form->GetValueState(calcKept_, 0), 0);
}

}  // namespace
