#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/LinkedFormDocument.h"
#include "document/tests/DocumentFixture.h"
#include "foundation/Alert.h"
#include "foundation/Memory.h"
#include "foundation/StreamBase.h"

namespace {

struct AlertLog {
  std::vector<std::string> texts;
  int answer = kAlertAnswerOk;
  static int Answer(const char* text, const char*, uint32_t, void* context) {
    AlertLog* log = static_cast<AlertLog*>(context);
    log->texts.push_back(text);
    return log->answer;
  }
};

struct EventLog : ModelListener {
  StatusCode OnModelEvent(const ModelEvent& event, const void*, uint32_t) override {
    codes.push_back(event.Code());
    return kStatusOk;
  }
  std::vector<uint16_t> codes;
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

TEST_F(LinkedDocumentTest, RefusedOperationsAlertAndAnswer) {
  alerts.answer = kAlertAnswerCancel;
  FormInstance* mine = nullptr;
  {
    StatusCode st = kStatusOk;
    mine = linked->AttachInstanceByName(&st, NameKey("PMAIN"), 0, 0);
    ASSERT_TRUE(mine) << st;
  }
  EventLog events;
  EXPECT_EQ(linked->AddListener(kEventReturn34, &events), kStatusOk);
  EXPECT_EQ(linked->AddListener(kEventReturn35, &events), kStatusOk);
  linked->MarkModified(false);
  linked->SetOptions(0x40);
  MemoryLibrary other("OTHER", "MAIN");
  char buffer[256] = {};
  StreamBase stream(buffer, sizeof buffer - 1, StreamBase::kText | StreamBase::kWritable | StreamBase::kCallerBuffer);

  struct Case { const char* name; uint16_t diagnostic; std::function<int32_t()> run; int32_t answer; };
  const Case cases[] = {
      {"reset", 226, [&] { return linked->Reset(); }, kStatusRefused},
      {"save", 238, [&] { return linked->SaveReturn(); }, kStatusRefused},
      {"options from the library", 250, [&] { linked->TakeOptionsFromLibrary(); return 0; }, 0},
      {"event 34", 262, [&] { return linked->PostEvent34(); }, 0},
      {"rename", 293, [&] { return linked->SetLibraryName("F1120"); }, kStatusRefused},
      {"event 35", 306, [&] { return linked->PostEvent35(); }, 0},
      {"main form", 320,
       [&] {
         FormInstance* i = main;
         uint16_t f = 9, s = 9;
         StatusCode st = linked->OpenMainForm(&i, &f, &s);
         return i || f || s ? -1 : st;
       },
       kStatusRefused},
      {"text header", 337, [&] { return linked->WriteText(stream, 0, false, 0); }, kStatusRefused},
      {"change test", 349, [&] { return linked->HasChanges(1); }, kStatusRefused},
      {"library by object", 361, [&] { return linked->SetFormLibrary(&other); }, kStatusRefused},
      {"forwarded slot", 376, [&] { return linked->ForwardToSlot(1, 2, 3, 4); }, kAlertCancel},
      {"load", 390, [&] { return linked->Load(77, 0, 0, 0); }, kStatusRefused},
      {"create by name", 408,
       [&] {
         StatusCode st = kStatusOk;
         FormInstance* made = linked->CreateInstance(&st, NameKey("PMAIN"), 2);
         return made ? -1 : st;
       },
       kStatusRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.texts.clear();
    EXPECT_EQ(c.run(), c.answer);
    EXPECT_EQ(alerts.texts.size(), 1u);
    if (alerts.texts.size() != 1) continue;
    std::string number = "(" + std::to_string(c.diagnostic) + ")";
    EXPECT_NE(alerts.texts[0].find(number), std::string::npos) << alerts.texts[0];
    EXPECT_NE(alerts.texts[0].find(kRefusedOperationText), std::string::npos) << alerts.texts[0];
  }
  EXPECT_STREQ(linked->GetName().CStr(), "F1065") << "the library stays";
  EXPECT_EQ(linked->GetOptions(), 0x40) << "the options stay";
  EXPECT_EQ(linked->GetInstanceCount(), 1) << "nothing made, nothing dropped";
  EXPECT_EQ(linked->GetInstanceAt(0), mine);
  EXPECT_TRUE(events.codes.empty()) << "events 34 and 35 are not posted";
  EXPECT_EQ(owner->GetInstanceCount(), 1);
  linked->RemoveListener(kEventReturn34, &events);
  linked->RemoveListener(kEventReturn35, &events);
}

TEST_F(LinkedDocumentTest, QueriesAnswerWithoutAlert) {
  StatusCode st = kStatusOk;
  ASSERT_TRUE(linked->AttachInstanceByName(&st, NameKey("PMAIN"), 0, 0)) << st;
  linked->SetIncomplete(true);
  EXPECT_EQ(linked->GetEventValue(), 0) << "event 83 carries 0";
  EXPECT_EQ(linked->QueryStatus(), 0);
  EXPECT_EQ(linked->CheckState(0), 1);
  EXPECT_EQ(linked->FindLinkedReturn(nullptr), nullptr);
  EXPECT_EQ(owner->FindLinkedReturn(nullptr), linked);
  EXPECT_EQ(owner->FindLinkedReturn("F1065"), linked);
  EXPECT_EQ(owner->FindLinkedReturn("F1120"), nullptr);
  linked->MarkModified(false);
  linked->GetInstanceAt(0)->Remove(st);
  EXPECT_FALSE(linked->IsModified()) << "a removed instance changes nothing";
  EXPECT_TRUE(alerts.texts.empty());
}

TEST_F(LinkedDocumentTest, AttachesItsOwnInstances) {
  MemoryForm* pmain = static_cast<MemoryForm*>(linked->GetFormLibrary()->FindForm(NameKey("PMAIN")));
  ASSERT_TRUE(pmain);
  // PMAIN is a one-copy form: its copy is number 0.
  struct Case { const char* name; bool byDefinition; const char* form; uint16_t copy; uint16_t flags;
                StatusCode want; };
  const Case cases[] = {
      {"by definition", true, nullptr, 0, kInstanceNoDelete, kStatusOk},
      {"by name, the one copy exists", false, "PMAIN", 0, 0, kStatusTooManyCopies},
      {"by name, above the maximum", false, "PMAIN", 2, 0, kStatusTooManyCopies},
      {"by name, no such form", false, "NOFORM", 0, 0, kStatusNoDefinition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t before = linked->GetInstanceCount();
    StatusCode st = kStatusOk;
    LinkedInstance* i = c.byDefinition ? linked->AttachInstanceOfDefinition(&st, pmain, c.copy, c.flags)
                                       : linked->AttachInstanceByName(&st, NameKey(c.form), c.copy, c.flags);
    EXPECT_EQ(st, c.want);
    if (c.want) {
      EXPECT_EQ(i, nullptr);
      EXPECT_EQ(linked->GetInstanceCount(), before) << "the failed instance is gone";
      continue;
    }
    ASSERT_TRUE(i);
    EXPECT_EQ(i->GetDocument(), linked);
    EXPECT_EQ(*i->GetNameKey(), NameKey("PMAIN"));
    EXPECT_EQ(i->GetCopyNumber(), 0);
    EXPECT_EQ(i->GetFlags(), c.flags);
    EXPECT_EQ(linked->FindInstance(NameKey("PMAIN"), 0), i);
  }
  EXPECT_EQ(owner->FindFirstOfForm(NameKey("PMAIN")), nullptr) << "the owner holds none";
  EXPECT_TRUE(alerts.texts.empty());

  StatusCode st = kStatusOk;
  {
    AllocFailScope fail(0);
    EXPECT_EQ(linked->AttachInstanceByName(&st, NameKey("PMAIN"), 0, 0), nullptr);
  }
  EXPECT_EQ(st, kStatusNoMemory);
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

namespace {

std::vector<std::string> StoredNames(const std::string& path) {
  DocFixture back(path);
  EXPECT_EQ(back.file->Load(), kStatusOk);
  std::vector<std::string> names;
  for (const ReturnIndexEntry& e : back.file->GetReturnIndex()) names.push_back(e.name.CStr());
  return names;
}

// A linked return was saved under its own library name, as a stand-alone return, instead of through its owner.
TEST_F(LinkedDocumentTest, SavedThroughItsOwner) {
  std::string path = TestPath("linked_document.doc");
  StatusCode st = kStatusOk;
  ASSERT_TRUE(linked->AttachInstanceByName(&st, NameKey("PMAIN"), 0, 0)) << st;
  ASSERT_TRUE(linked->HasFileInstances()) << "the fixture's forms are held in the file";
  ASSERT_EQ(main->StoreValue(kL1A, 0, 42, false, StoreOrigin::User), kStatusOk);

  struct Case { const char* name; std::function<StatusCode()> save; };
  const Case cases[] = {
      {"a list of the linked return", [&] { return fx.file->SaveSafely({linked}); }},
      {"the linked return alone", [&] { return fx.file->SaveReturn(linked); }},
      {"one return safely", [&] { return fx.file->SaveDocumentSafely(linked); }},
      {"the linked return and its owner", [&] { return fx.file->SaveSafely({linked, owner}); }},
      {"every return of the file", [&] { return fx.file->SaveAll(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveHostFile(path);
    owner->MarkModified(true);
    ASSERT_EQ(c.save(), kStatusOk);
    EXPECT_EQ(StoredNames(path), std::vector<std::string>{"F1120"}) << "only the owner's section";
    EXPECT_FALSE(owner->IsModified()) << "the owner was saved";
  }
  DocFixture back(path);
  ASSERT_EQ(back.file->LoadAll(), kStatusOk);
  ASSERT_EQ(back.file->GetReturnCount(), 1);
  FormInstance* read = back.file->FindDocumentByName("F1120")->FindInstance(NameKey("MAIN"), 0);
  ASSERT_TRUE(read);
  EngineValue v;
  ASSERT_EQ(read->ReadValue(kL1A, 0, v), kStatusOk);
  EXPECT_EQ(v.units, 42);
  EXPECT_FALSE(DocumentFile::HasStoredPart(*linked));
  EXPECT_TRUE(alerts.texts.empty()) << "saving through the file refuses nothing";
}

TEST_F(LinkedDocumentTest, WrittenToAStreamAsItsOwner) {
  std::string out = TestPath("linked_streamed.doc");
  RemoveHostFile(out);
  StatusCode st = kStatusOk;
  {
    FileOutputStream stream(&st, out.c_str(), StreamBase::kBinary | StreamBase::kWritable);
    ASSERT_EQ(st, kStatusOk);
    EXPECT_EQ(fx.file->WriteReturn(stream, linked, 0, 0, false), kStatusOk);
    EXPECT_EQ(stream.Close(), kStatusOk);
  }
  EXPECT_EQ(StoredNames(out), std::vector<std::string>{"F1120"});
  RemoveHostFile(out);
}

}  // namespace
