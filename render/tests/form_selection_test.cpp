// The forms a print run is given: by the library's print list or every
// instance in the return's order, with the selection flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"
#include "render/FormSelectionIterator.h"

namespace {

std::string Label(FormInstance* instance) {
  char name[16] = {};
  instance->GetNameKey()->ToText(name);
  std::string s = name;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s + "#" + std::to_string(instance->GetCopyNumber());
}

std::vector<std::string> Walk(FormSelectionIterator& it) {
  std::vector<std::string> out;
  StatusCode st = kStatusOk;
  for (FormInstance* i = it.First(&st); i != nullptr; i = it.Next(&st)) out.push_back(Label(i));
  return out;
}

class FormSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StatusCode st = kStatusOk;
    main_ = Make(ret_, "MAIN", 0, &st);
    ASSERT_EQ(kStatusOk, st);
    for (uint16_t c = 1; c <= 3; ++c) {
      sched_.push_back(Make(ret_, "SCHED", c, &st));
      ASSERT_EQ(kStatusOk, st);
    }
    Make(ret_, "CHILD", 1, &st, main_);
    ASSERT_EQ(kStatusOk, st);
    // Values on the main form and the second schedule only.
    const uint16_t l1a = main_->GetDefinition()->FindField(NameKey("L1A"));
    ASSERT_EQ(kStatusOk, main_->Values().StoreUnits(l1a, 0, 100, false, StoreOrigin::Transfer));
    // A row of the schedule's variable group.
    const uint16_t amount = sched_[1]->GetDefinition()->FindField(NameKey("AMOUNT"));
    ASSERT_NE(0, amount);
    StatusCode grown = kStatusOk;
    ASSERT_NE(nullptr, sched_[1]->Values().Get(amount, 3, true, &grown));
    ASSERT_EQ(kStatusOk, sched_[1]->Values().StoreUnits(amount, 3, 5, false, StoreOrigin::Transfer));
  }
  DocFixture fx_{TestPath("form_selection.doc")};
  FormDocument* ret_ = fx_.NewReturn();
  FormInstance* main_ = nullptr;
  std::vector<FormInstance*> sched_;
};

TEST_F(FormSelectionTest, ReturnOrderWithTheFlags) {
  std::vector<std::string> all;
  for (FormInstance* i : ret_->GetInstanceList()) all.push_back(Label(i));
  ASSERT_EQ(5u, all.size());
  struct Case {
    uint16_t flags;
    std::vector<std::string> want;
  } cases[] = {
      {kSelectForms | kSelectAllCopies, all},
      {kSelectForms | kSelectStatements | kSelectAllCopies, all},
      {kSelectForms, {}},  // filled below: the first copies only
      {kSelectForms | kSelectAllCopies | kSelectSkipEmpty, {"MAIN#0", "SCHED#2"}},
      {kSelectAllCopies | kSelectStatements, {}},
  };
  for (const std::string& s : all) {
    if (s != "SCHED#2" && s != "SCHED#3") cases[2].want.push_back(s);
  }
  for (const Case& c : cases) {
    StatusCode st = kStatusOk;
    FormSelectionIterator it(&st, ret_, 0, c.flags, kSelectReturnOrder, 0, 0, 1);
    ASSERT_EQ(kStatusOk, st);
    std::vector<std::string> got = Walk(it);
    if (c.flags == (kSelectForms | kSelectAllCopies | kSelectSkipEmpty)) {
      std::sort(got.begin(), got.end());
    }
    EXPECT_EQ(c.want, got) << "flags " << c.flags;
  }
}

TEST_F(FormSelectionTest, ThePrintListGivesItsOrderAndCopies) {
  const std::vector<PrintListEntry> list = {{NameKey("SCHED"), 2}, {NameKey("CHILD"), 0}, {NameKey("MAIN"), 1}};
  StatusCode st = kStatusOk;
  FormSelectionIterator it(&st, ret_, kSelectForms | kSelectAllCopies, list);
  ASSERT_EQ(kStatusOk, st);
  EXPECT_EQ((std::vector<std::string>{"SCHED#1", "SCHED#1", "SCHED#2", "SCHED#2", "SCHED#3", "SCHED#3", "MAIN#0"}),
            Walk(it));
  FormSelectionIterator empty(&st, ret_, kSelectForms | kSelectSkipEmpty, list);
  EXPECT_EQ((std::vector<std::string>{"MAIN#0"}), Walk(empty)) << "SCHED#2 has values but is not a first copy";
}

TEST_F(FormSelectionTest, NoReturnUnknownKindsAndALibraryWithoutAList) {
  StatusCode st = kStatusOk;
  FormSelectionIterator none(&st, nullptr, 0, kSelectForms, kSelectReturnOrder);
  EXPECT_EQ(kStatusNoPrintReturn, st);
  st = kStatusOk;
  FormSelectionIterator other(&st, ret_, 0, 15, 7);
  EXPECT_EQ(kStatusOk, st);
  EXPECT_EQ(nullptr, other.First(&st));
  // The sample catalog's libraries are not resource libraries: no print list.
  EXPECT_TRUE(FormSelectionIterator::PrintListOf(ret_).empty());
  FormSelectionIterator byList(&st, ret_, 0, 15, kSelectPrintList);
  EXPECT_EQ(0u, byList.Count());
  // A status already set is left alone and nothing is chosen.
  st = 9;
  FormSelectionIterator untouched(&st, ret_, 0, 15, kSelectReturnOrder);
  EXPECT_EQ(9, st);
  EXPECT_EQ(0u, untouched.Count());
}

}  // namespace
