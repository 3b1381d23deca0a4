#include <gtest/gtest.h>

#include <string>

#include "document/FieldSearch.h"
#include "document/tests/DocumentFixture.h"

namespace {

class FieldSearchTest : public ::testing::Test {
protected:
  void SetUp() override {
    StatusCode st;
    main = Make(ret, "MAIN", 0, &st);
    sched = Make(ret, "SCHED", 0, &st);
    ASSERT_TRUE(main && sched);
  }
  // The walk forward as "f.s" texts.
  std::string Walk(FormInstance* i, FieldCriteria* criteria = nullptr) {
    FieldSearch s(i, criteria);
    std::string out;
    uint16_t found = 0, f = 0, sub = 0, head = 0, group = 0;
    EXPECT_EQ(s.FindFirst(found, f, sub, head, group), kStatusOk);
    while (found) {
      out += std::to_string(f) + "." + std::to_string(sub) + " ";
      EXPECT_EQ(s.FindNext(found, f, sub, head, group), kStatusOk);
    }
    return out;
  }
  DocFixture fx{TestPath("field_search.doc")};
  FormDocument* ret = fx.NewReturn();
  FormInstance* main = nullptr;
  FormInstance* sched = nullptr;
};

TEST_F(FieldSearchTest, WalksDirectoryAndGroupsRowByRow) {
  EXPECT_EQ(Walk(main), "1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 10.0 11.0 12.0 13.1 14.1 13.2 14.2 15.0 ");
  EXPECT_EQ(Walk(sched), "1.0 2.1 3.1 ") << "a variable group without rows is walked as one row";
  sched->StoreValue(kSchedAmount, 2, 5, false, StoreOrigin::User);
  EXPECT_EQ(Walk(sched), "1.0 2.1 3.1 2.2 3.2 ");
}

TEST_F(FieldSearchTest, LastPreviousAndFrom) {
  FieldSearch s(main, nullptr);
  uint16_t found, f, sub, head, group;
  ASSERT_EQ(s.FindLast(found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(f, kDate);
  ASSERT_EQ(s.FindPrevious(found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(f, kRow11);
  EXPECT_EQ(sub, 2);
  ASSERT_EQ(s.FindPreviousFrom(kRow10, 1, found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(f, kCnt3);
  ASSERT_EQ(s.FindNextFrom(kRow11, 1, found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(f, kRow10);
  EXPECT_EQ(sub, 2);
  EXPECT_EQ(group, 0);
  ASSERT_EQ(s.FindNextFrom(kDate, 0, found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(found, 0) << "past the last cell";
}

TEST_F(FieldSearchTest, HeadsOfOptionGroups) {
  FieldSearch s(main, nullptr);
  uint16_t found, f, sub, head, group;
  ASSERT_EQ(s.FindNextFrom(kOptHead, 0, found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(f, kOpt1);
  EXPECT_EQ(head, kOptHead) << "an option's head is the nearest field of another kind";
  ASSERT_EQ(s.FindNextFrom(kL1C, 0, found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(head, kOptHead) << "a head is its own head";
  EXPECT_EQ(group, kNoGroup);
}

TEST_F(FieldSearchTest, ComparePositions) {
  FieldSearch s(main, nullptr);
  struct Case { uint16_t fa, sa, fb, sb; int16_t expected; };
  const Case cases[] = {
      {kRow10, 1, kRow10, 1, 0}, {kRow10, 1, kRow11, 1, -1}, {kRow10, 2, kRow11, 1, 1},
      {kName, 0, kDate, 0, -1},  {kDate, 0, kRow11, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fa) + "." + std::to_string(c.sa) + " vs " + std::to_string(c.fb) + "." +
                 std::to_string(c.sb));
    int16_t r = 9;
    ASSERT_EQ(s.ComparePositions(c.fa, c.sa, c.fb, c.sb, r), kStatusOk);
    EXPECT_EQ(r, c.expected);
  }
}

TEST_F(FieldSearchTest, FlagCriteria) {
  FieldFlagCriteria none(main, 0, 0);
  EXPECT_EQ(Walk(main, &none), Walk(main)) << "both masks 0 match every field";
  main->StoreValue(kL1A, 0, 1, false, StoreOrigin::User);
  main->StoreValue(kRow11, 2, 1, false, StoreOrigin::User);
  main->Values().SetAttributes(kDate, 0, kAttrEstimate, 0);
  FieldFlagCriteria entered(main, 0, kStateEntered);
  EXPECT_EQ(Walk(main, &entered), "2.0 14.2 ");
  FieldFlagCriteria estimate(main, kAttrEstimate, 0);
  EXPECT_EQ(Walk(main, &estimate), "15.0 ");
}

TEST_F(FieldSearchTest, AnEmptySearchAnswersUntilInit) {
  FieldSearch s;
  uint16_t found = 7, f = 7, sub = 7, head = 7, group = 7;
  EXPECT_EQ(s.FindFirst(found, f, sub, head, group), kStatusNoDefinition);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(s.DescribeField(kOpt1, 0, head, group), kStatusNoDefinition);
  s.Init(main, nullptr);
  ASSERT_EQ(s.FindFirst(found, f, sub, head, group), kStatusOk);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(f, 1);
}

TEST_F(FieldSearchTest, DescribeFieldGivesHeadAndGroup) {
  FieldSearch s(main, nullptr);
  struct Case { const char* name; uint16_t field, sub, head, group; };
  const Case cases[] = {
      {"an option", kOpt1, 0, kOptHead, kNoGroup},
      {"a head", kOptHead, 0, kOptHead, kNoGroup},
      {"a plain field", kName, 0, 0, kNoGroup},
      {"a group column", kRow11, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t head = 9, group = 9;
    ASSERT_EQ(s.DescribeField(c.field, c.sub, head, group), kStatusOk);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(group, c.group);
  }
}

}  // namespace
