// Replacing an instance by a variant of its form: the variants offered, the
// values carried by same-named fields, the old instance removed last, and
// nothing lost on a cancel or a missing variant.
#include <gtest/gtest.h>

#include <string>

#include "document/tests/DocumentFixture.h"
#include "engine/document/InstanceMaker.h"
#include "resources/VariantTable.h"

namespace {

// Tests the exchange of one form instance for a variant of its form, using two small variant forms
// in an in-memory library. SetUp writes the variant table and fills an old instance; a scripted
// chooser then stands in for the user while the maker offers variants, makes the new instance and
// removes the old one. The field numbers here follow the order of the AddField calls in SetUp and
// have to change with them.
enum : uint16_t { kName = 1, kAmt, kKind, kOnly };  // SHORT
enum : uint16_t { kLongAmt = 1, kLongName, kLongKind };  // LONG: other order

// Appends one row to a copy of the table and returns it: the form's name, a count byte, a zero
// byte, then the variants' names.
std::vector<uint8_t> Row(std::vector<uint8_t> t, const char* form, std::vector<const char*> variants) {
  auto name = [&t](const char* n) {
    std::string s(n);
    // Names take exactly 8 bytes, filled with spaces; a longer one would be cut.
    s.resize(8, ' ');
    t.insert(t.end(), s.begin(), s.end());
  };
  name(form);
  t.push_back(static_cast<uint8_t>(variants.size()));
  t.push_back(0);
  for (const char* v : variants) name(v);
  return t;
}

class ScriptedChooser : public VariantChooser {
public:
  explicit ScriptedChooser(StatusCode answer, size_t pick = 0) : answer_(answer), pick_(pick) {}
  // Notes the titles offered, then gives the scripted answer. The pick is written unchecked, so a
  // test can hand back an index outside the list.
  StatusCode Choose(const std::vector<FormShape*>& variants, size_t* chosen) override {
    offered.clear();
    for (FormShape* f : variants) offered += std::string(offered.empty() ? "" : " ") + f->Title();
    *chosen = pick_;
    return answer_;
  }
  std::string offered;

private:
  StatusCode answer_;
  size_t pick_;
};

class InstanceReplacementTest : public ::testing::Test {
protected:
  void SetUp() override {
    lib_ = dynamic_cast<MemoryLibrary*>(fx_.catalog->FindLibrary("F1120"));
    ASSERT_TRUE(lib_);
    const uint32_t in = kFormInDocumentFile;
    MemoryForm* s = lib_->Add(new MemoryForm("SHORT", 0, 1, in | kVariantFormFlag));
    s->SetTitle("Short");
    s->AddField("NAME", 7);
    s->AddField("AMT", 10);
    s->AddField("KIND", 10);
    s->AddField("ONLY", 10);
    MemoryForm* l = lib_->Add(new MemoryForm("LONG", 0, 1, in | kVariantFormFlag));
    l->SetTitle("Long");
    l->AddField("AMT", 10);
    l->AddField("NAME", 7);
    // KIND is of type 7 here but 10 in SHORT, which makes it the field whose name matches and
    // whose value must still stay behind.
    l->AddField("KIND", 7);
    lib_->Add(new MemoryForm("WIDE", 0, 1, in))->SetTitle("Wide");
    // The table opens with its row count, 3, low byte first; the three Row calls below have to
    // match it.
    std::vector<uint8_t> t{3, 0};
    // GONE is in no library, so SHORT has three variants in the table but two on offer.
    t = Row(t, "SHORT", {"LONG", "GONE", "WIDE"});
    t = Row(t, "LONG", {"SHORT"});
    t = Row(t, "WIDE", {"SHORT"});
    lib_->SetTypedResource(kVariantTableType, t);
    ret_ = fx_.NewReturn();
    StatusCode st = kStatusOk;
    old_ = Make(ret_, "SHORT", 0, &st);
    ASSERT_TRUE(old_) << st;
    ASSERT_EQ(0, old_->StoreValue(kAmt, 0, 12300, false, StoreOrigin::User));
    ASSERT_EQ(0, old_->StoreValue(kKind, 0, 5, false, StoreOrigin::User));
    ASSERT_EQ(0, old_->StoreValue(kOnly, 0, 7, false, StoreOrigin::User));
  }

  // A blank field reads as -1, which works because no test stores a negative amount.
  int64_t Units(FormInstance* i, uint16_t field) {
    EngineValue v;
    EXPECT_EQ(0, i->ReadValue(field, 0, v));
    return v.blank ? -1 : v.units;
  }

  DocFixture fx_{TestPath("instance_replacement.doc")};
  MemoryLibrary* lib_ = nullptr;
  FormDocument* ret_ = nullptr;
  FormInstance* old_ = nullptr;
};

TEST_F(InstanceReplacementTest, ChosenVariantTakesSameNamedValuesThenOldIsRemoved) {
  ScriptedChooser chooser(kStatusOk, 1);
  DocumentInstanceMaker maker;
  maker.SetReplacement(old_);
  maker.SetChooser(&chooser);
  // Choosing alone makes nothing: old_ is still there to be replaced again below.
  ASSERT_EQ(0, maker.ChooseVariant());
  EXPECT_EQ("Long Wide", chooser.offered) << "variants the library lacks are not offered";

  ScriptedChooser first(kStatusOk, 0);
  // The maker is set up afresh, and the new pick 0 decides: LONG is made, not the WIDE chosen
  // before.
  maker.SetReplacement(old_);
  maker.SetChooser(&first);
  StatusCode st = kStatusOk;
  FormInstance* made = maker.MakeInstance(&st);
  ASSERT_TRUE(made) << st;
  EXPECT_EQ(NameKey("LONG"), *made->GetNameKey());
  EXPECT_EQ(12300, Units(made, kLongAmt)) << "same name and type, at its own number";
  EXPECT_EQ(-1, Units(made, kLongKind)) << "same name, other type: not carried";
  // old_ points to a removed instance from here on and must not be used.
  EXPECT_EQ(nullptr, ret_->FindInstance(NameKey("SHORT"), 0)) << "the old instance is removed";
  EXPECT_EQ(made, ret_->FindInstance(NameKey("LONG"), 0));
}

TEST_F(InstanceReplacementTest, CancelAndFailuresKeepTheOldInstance) {
  const struct {
    const char* what;
    StatusCode answer;
    size_t pick;
    StatusCode status;
  } cases[] = {
      {"cancelled", kStatusChoiceCancelled, 0, kStatusChoiceCancelled},
      {"chosen out of range", kStatusOk, 9, kStatusChoiceCancelled},
  };
  // Both cases share old_, which works only because a cancelled choice changes nothing. Pick 9 of
  // two variants counts as a cancel.
  for (const auto& c : cases) {
    ScriptedChooser chooser(c.answer, c.pick);
    DocumentInstanceMaker maker;
    maker.SetReplacement(old_);
    maker.SetChooser(&chooser);
    StatusCode st = kStatusOk;
    EXPECT_EQ(nullptr, maker.MakeInstance(&st)) << c.what;
    EXPECT_EQ(c.status, st) << c.what;
    EXPECT_EQ(old_, ret_->FindInstance(NameKey("SHORT"), 0)) << c.what;
    EXPECT_EQ(12300, Units(old_, kAmt)) << c.what;
    EXPECT_EQ(nullptr, ret_->FindInstance(NameKey("LONG"), 0)) << c.what;
  }

  // A form without flag 0x40 offers nothing, though the table has its row.
  StatusCode st = kStatusOk;
  FormInstance* wide = Make(ret_, "WIDE", 0, &st);
  ASSERT_TRUE(wide);
  DocumentInstanceMaker plain;
  plain.SetReplacement(wide);
  std::vector<FormShape*> variants;
  EXPECT_EQ(0, plain.Variants(variants));
  EXPECT_TRUE(variants.empty());
  EXPECT_EQ(kStatusGeneralFailure, plain.ChooseVariant());
  EXPECT_EQ(nullptr, plain.MakeInstance(&st));
  EXPECT_EQ(wide, ret_->FindInstance(NameKey("WIDE"), 0));

  // One variant is still offered, so the user can cancel.
  FormInstance* lone = Make(ret_, "LONG", 0, &st);
  ASSERT_TRUE(lone);
  ScriptedChooser no(kStatusChoiceCancelled);
  DocumentInstanceMaker one;
  one.SetReplacement(lone);
  one.SetChooser(&no);
  EXPECT_EQ(kStatusChoiceCancelled, one.ChooseVariant());
  EXPECT_EQ("Short", no.offered);
  EXPECT_EQ(lone, ret_->FindInstance(NameKey("LONG"), 0));

  // A damaged table offers none.
  DocumentInstanceMaker back;
  back.SetReplacement(old_);
  // The table claims one row but ends after the first letter of its name. This comes last, because
  // it replaces the table for the whole library.
  lib_->SetTypedResource(kVariantTableType, {1, 0, 'S'});
  EXPECT_NE(0, back.ChooseVariant());
  EXPECT_EQ(old_, ret_->FindInstance(NameKey("SHORT"), 0));
}

}  // namespace
