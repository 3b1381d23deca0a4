#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/LinkedFormDocument.h"
#include "document/tests/DocumentFixture.h"
#include "foundation/Alert.h"
#include "foundation/StreamBase.h"

namespace {

struct AlertLog {
  std::vector<std::string> texts;
  static int Answer(const char* text, const char*, uint32_t, void* context) {
    static_cast<AlertLog*>(context)->texts.push_back(text);
    return kAlertAnswerOk;
  }
};

// A request map that answers one fixed target.
struct FixedMap : RequestPositionMap {
  StatusCode Map(uint16_t a, uint16_t b, bool create, FormInstance** instance, uint16_t* field,
                 uint16_t* sub) override {
    asked = {a, b};
    created = create;
    *instance = target;
    *field = 3;
    *sub = 1;
    return answer;
  }
  FormInstance* target = nullptr;
  StatusCode answer = kStatusOk;
  std::pair<uint16_t, uint16_t> asked{0, 0};
  bool created = false;
};

class LinkedDocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous = SetAlertAnswerHook(&AlertLog::Answer, &alerts);
    StatusCode st = kStatusOk;
    linked = new LinkedFormDocument(&st, owner, "F1065");
    ASSERT_EQ(st, kStatusOk);
    main = owner->FindInstance(NameKey("MAIN"), 0);
    ASSERT_TRUE(main);
  }
  void TearDown() override {
    delete linked;
    SetAlertAnswerHook(previous, nullptr);
  }
  AlertAnswerHook previous = nullptr;
  AlertLog alerts;
  DocFixture fx{TestPath("linked_document.doc")};
  FormDocument* owner = fx.NewReturn();
  LinkedFormDocument* linked = nullptr;
  FormInstance* main = nullptr;
};

TEST_F(LinkedDocumentTest, RegistersWithTheOwnerForItsLife) {
  EXPECT_EQ(owner->GetLink(), linked);
  linked->ReleaseOwner();
  EXPECT_EQ(owner->GetLink(), nullptr);
  owner->SetLink(linked);
  delete linked;
  linked = nullptr;
  EXPECT_EQ(owner->GetLink(), nullptr) << "destruction clears the owner's link";

  StatusCode st = kStatusOk;
  LinkedFormDocument* unknown = new LinkedFormDocument(&st, owner, "NOLIB");
  EXPECT_EQ(st, kStatusNoLibrary);
  EXPECT_EQ(owner->GetLink(), nullptr) << "an unknown library does not register";
  delete unknown;
}

// An owner destroyed before its linked return left the linked return pointing at freed memory.
TEST(LinkedOwner, OwnerGoingFirstLeavesNoDanglingOwner) {
  DocFixture fx(TestPath("linked_owner.doc"));
  FormDocument* owner = fx.NewReturn();
  StatusCode st = kStatusOk;
  LinkedFormDocument* linked = new LinkedFormDocument(&st, owner, "F1065");
  ASSERT_EQ(st, kStatusOk);
  delete owner;
  EXPECT_EQ(linked->GetOwner(), nullptr);
  EXPECT_EQ(LinkedFormDocument::Resolve(linked), linked);
  FormInstance* got = nullptr;
  uint16_t f = 0, s = 0;
  EXPECT_EQ(linked->FindRequestTarget(&got, &f, &s, nullptr, 0, 0), kStatusBadInstance);
  delete linked;
}

TEST_F(LinkedDocumentTest, RefusedOperationsAlertAndAnswer554) {
  StatusCode st = kStatusOk;
  EXPECT_EQ(linked->SetLibraryName("F1120"), kStatusRefused);
  std::string before = linked->GetName().CStr();
  EXPECT_EQ(before, "F1065") << "the library stays";
  char buffer[256] = {};
  StreamBase stream(buffer, sizeof buffer - 1, StreamBase::kText | StreamBase::kWritable | StreamBase::kCallerBuffer);
  EXPECT_EQ(linked->WriteText(stream, 0, false, 0), kStatusRefused);
  ASSERT_EQ(alerts.texts.size(), 2u);
  EXPECT_NE(alerts.texts[0].find("(293)"), std::string::npos) << alerts.texts[0];
  EXPECT_NE(alerts.texts[1].find("(337)"), std::string::npos) << alerts.texts[1];
  (void)st;
}

TEST_F(LinkedDocumentTest, RequestTargets) {
  StatusCode st = kStatusOk;
  FormInstance* child = Make(owner, "CHILD", 1, &st, main);
  ASSERT_TRUE(child) << st;
  FormInstance* sched = Make(owner, "SCHED", 1, &st);
  ASSERT_TRUE(sched) << st;
  uint16_t mainField = 0, mainSub = 0;
  FormInstance* opened = nullptr;
  ASSERT_EQ(owner->OpenMainForm(&opened, &mainField, &mainSub), kStatusOk);

  struct Case { const char* name; bool withMap; uint16_t a; FormInstance* target; StatusCode answer;
                FormInstance* want; StatusCode wantStatus; };
  const Case cases[] = {
      {"no request", false, 5, sched, kStatusOk, main, kStatusOk},
      {"a is 0", true, 0, sched, kStatusOk, main, kStatusOk},
      {"mapped", true, 5, sched, kStatusOk, sched, kStatusOk},
      {"no target", true, 5, nullptr, kStatusNoPathTarget, main, kStatusOk},
      {"form with flag 4 falls back", true, 5, child, kStatusOk, main, kStatusOk},
      {"map failure passes up", true, 5, nullptr, kStatusNoMemory, nullptr, kStatusNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedMap map;
    map.target = c.target;
    map.answer = c.answer;
    FormInstance* got = nullptr;
    uint16_t f = 9, s = 9;
    EXPECT_EQ(linked->FindRequestTarget(&got, &f, &s, c.withMap ? &map : nullptr, c.a, 7), c.wantStatus);
    EXPECT_EQ(got, c.want);
    if (c.want == main) {
      EXPECT_EQ(f, mainField);
      EXPECT_EQ(s, mainSub);
    } else if (c.want) {
      EXPECT_EQ(f, 3);
      EXPECT_EQ(map.asked.second, 7);
      EXPECT_TRUE(map.created);
    }
  }
  EXPECT_EQ(owner->GetInstanceCount(), 3) << "the main form is not made twice";
}

}  // namespace
