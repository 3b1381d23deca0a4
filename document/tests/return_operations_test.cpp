// The whole-return operations of an ordinary return: load against the
// resources' stamp, reset, save, the change test and the state check, the
// library by object and the forwarded slot.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"

namespace {

class ReturnOperationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RemoveHostFile(TestPath("return_operations.doc"));
    fx = new DocFixture(TestPath("return_operations.doc"));
    ret = fx->NewReturn();
    StatusCode st = kStatusOk;
    main = Make(ret, "MAIN", 0, &st);
    ASSERT_TRUE(main) << st;
    outside = Make(ret, "OUTSIDE", 0, &st);
    ASSERT_TRUE(outside) << st;
  }
  void TearDown() override { delete fx; }
  int64_t L1A() {
    FormInstance* i = ret->FindInstance(NameKey("MAIN"), 0);
    EngineValue v;
    if (!i || i->ReadValue(kL1A, 0, v)) return -2;
    return v.blank ? -1 : v.units;
  }
  DocFixture* fx = nullptr;
  FormDocument* ret = nullptr;
  FormInstance* main = nullptr;
  FormInstance* outside = nullptr;
};

TEST_F(ReturnOperationsTest, LoadReadsTheSavedReturnAndTracksTheStamp) {
  ASSERT_EQ(main->StoreValue(kL1A, 0, 100, false, StoreOrigin::User), kStatusOk);
  ASSERT_EQ(ret->SaveReturn(), kStatusOk);
  EXPECT_EQ(ret->HasChanges(1), 0) << "saved";
  ASSERT_EQ(main->StoreValue(kL1A, 0, 200, false, StoreOrigin::User), kStatusOk);
  EXPECT_EQ(ret->HasChanges(1), 1);
  EXPECT_EQ(ret->HasChanges(2), 0) << "other bits ask nothing";

  struct Case { const char* name; uint32_t stamp; bool stale; };
  const Case cases[] = {{"the resources' stamp", 77, false}, {"another stamp", 76, true}, {"no stamp", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ret->Load(c.stamp, 0, 0, 0), kStatusOk);
    EXPECT_EQ(ret->IsStale(), c.stale);
    EXPECT_EQ(L1A(), 100) << "the saved value is read back";
  }
  EXPECT_TRUE(ret->FindFirstOfForm(NameKey("OUTSIDE"))) << "an instance outside the file stays";
}

TEST_F(ReturnOperationsTest, ResetDropsTheFileHeldPart) {
  ASSERT_EQ(ret->Load(77, 0, 0, 0), kStatusOk);
  ASSERT_FALSE(ret->IsStale());
  ret->SetIncomplete(true);
  ASSERT_EQ(ret->Reset(), kStatusOk);
  EXPECT_EQ(ret->FindInstance(NameKey("MAIN"), 0), nullptr);
  EXPECT_EQ(ret->FindFirstOfForm(NameKey("OUTSIDE")), outside);
  EXPECT_TRUE(ret->IsStale());
  EXPECT_FALSE(ret->IsIncomplete());
  EXPECT_EQ(ret->HasChanges(1), 1) << "the next save writes the emptied return";
}

TEST_F(ReturnOperationsTest, CheckStateByFileMode) {
  struct Case { const char* name; uint16_t mode; bool stale; bool modified; bool incomplete; uint16_t want; };
  const Case cases[] = {
      {"saving, stale", 13, true, true, false, 0},
      {"saving, changed", 13, false, true, false, 1},
      {"saving, unchanged", 13, false, false, false, 0},
      {"other mode", 0, true, false, false, 1},
      {"other mode, incomplete", 0, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ret->Load(c.stale ? 0 : 77, 0, 0, 0), kStatusOk);
    ret->MarkModified(c.modified);
    ret->SetIncomplete(c.incomplete);
    EXPECT_EQ(ret->CheckState(c.mode), c.want);
  }
}

TEST_F(ReturnOperationsTest, SmallerOperations) {
  EXPECT_EQ(ret->ForwardToSlot(1, 2, 3, 4), 0);
  EXPECT_EQ(ret->GetEventValue(), ret->GetInstanceCount());
  EXPECT_EQ(ret->FindLinkedReturn(nullptr), nullptr);

  ret->MarkModified(false);
  StatusCode st = kStatusOk;
  outside->Remove(st);
  EXPECT_TRUE(ret->IsModified()) << "a removed instance is a change";

  EXPECT_EQ(ret->SetFormLibrary(nullptr), kStatusUnknownLibrary);
  FormCatalog* other = fx->catalog->FindLibrary("F1065");
  ASSERT_TRUE(other);
  EXPECT_EQ(ret->SetFormLibrary(other), kStatusOk);
  EXPECT_STREQ(ret->GetName().CStr(), "F1065");
  EXPECT_EQ(ret->GetFormLibrary(), other);
}

}  // namespace
