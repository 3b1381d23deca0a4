#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "document/LinkedFormDocument.h"
#include "document/tests/DocumentFixture.h"

namespace {

class FormInstanceTest : public ::testing::Test {
protected:
  DocFixture fx{TestPath("form_instance.doc")};
  FormDocument* ret = fx.NewReturn();
};

TEST_F(FormInstanceTest, FoundByNameCopyAndId) {
  StatusCode st;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  EXPECT_EQ(main->GetCopyNumber(), 0) << "a one-copy form gets copy 0";
  FormInstance* s1 = Make(ret, "SCHED", 0, &st);
  FormInstance* s2 = Make(ret, "SCHED", 0, &st);
  ASSERT_TRUE(s1 && s2);
  EXPECT_EQ(s1->GetCopyNumber(), 1);
  EXPECT_EQ(s2->GetCopyNumber(), 2);
  EXPECT_EQ(ret->FindInstance(NameKey("SCHED"), 2), s2);
  EXPECT_EQ(ret->FindInstance(NameKey("SCHED"), 3), nullptr);
  EXPECT_EQ(ret->FindInstance(NameKey("MAIN"), 0), main);
  EXPECT_EQ(ret->FindInstanceById(s1->GetInstanceId()), s1);
  EXPECT_EQ(ret->FindInstanceById(999), nullptr);
  EXPECT_EQ(ret->CountCopies(NameKey("SCHED")), 2);
  EXPECT_EQ(ret->CountCopies(NameKey("MAIN")), 1) << "one copy numbered 0";
  EXPECT_EQ(ret->CountCopies(NameKey("CHILD")), 0);
  // Sorted by (name, copy): MAIN, SCHED 1, SCHED 2.
  ASSERT_EQ(ret->GetInstanceCount(), 3);
  EXPECT_EQ(ret->GetInstanceAt(0), main);
  EXPECT_EQ(ret->GetInstanceAt(2), s2);
}

TEST_F(FormInstanceTest, AskingForCopy3MakesCopy2First) {
  StatusCode st;
  ASSERT_TRUE(Make(ret, "SCHED", 1, &st)) << st;
  FormInstance* c3 = Make(ret, "SCHED", 3, &st);
  ASSERT_TRUE(c3) << st;
  EXPECT_EQ(c3->GetCopyNumber(), 3);
  EXPECT_NE(ret->FindInstance(NameKey("SCHED"), 2), nullptr);
  EXPECT_EQ(ret->GetInstanceCount(), 3);
}

TEST_F(FormInstanceTest, CopyLimitsAndDuplicates) {
  struct Case { const char* name; const char* form; uint16_t first, request; StatusCode expected; int countAfter; };
  const Case cases[] = {
      {"above maximum", "SCHED", 0, 6, kStatusTooManyCopies, 0},
      {"duplicate copy refused", "SCHED", 1, 1, kStatusDuplicateCopy, 1},
      {"unnumbered makes no lower copies", "UNNUM", 0, 3, kStatusOk, 1},
      {"unnumbered above maximum", "UNNUM", 0, 4, kStatusTooManyCopies, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDocument* d = fx.NewReturn();
    StatusCode st;
    if (c.first) {
      ASSERT_TRUE(Make(d, c.form, c.first, &st));
    }
    FormInstance* i = Make(d, c.form, c.request, &st);
    EXPECT_EQ(st, c.expected);
    EXPECT_EQ(i != nullptr, c.expected == kStatusOk);
    EXPECT_EQ(d->GetInstanceCount(), c.countAfter);
    delete d;
  }
}

TEST_F(FormInstanceTest, MaximumReachedByAssignedNumbers) {
  StatusCode st;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Make(ret, "SCHED", 0, &st)) << st;
  EXPECT_EQ(Make(ret, "SCHED", 0, &st), nullptr);
  EXPECT_EQ(st, kStatusTooManyCopies);
  EXPECT_EQ(Make(ret, "MAIN", 0, &st) != nullptr, true);
  EXPECT_EQ(Make(ret, "MAIN", 0, &st), nullptr) << "a second copy of a one-copy form";
  EXPECT_EQ(st, kStatusTooManyCopies);
}

TEST_F(FormInstanceTest, IdsAndInstanceClasses) {
  StatusCode st;
  FormInstance* a = Make(ret, "MAIN", 0, &st);
  FormInstance* b = Make(ret, "CLASS2", 0, &st);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetInstanceId(), 1u);
  EXPECT_EQ(b->GetInstanceId(), 2u + kInstanceClass2Offset);
  ret->RaiseInstanceId(41);
  ret->RaiseInstanceId(7);
  EXPECT_EQ(ret->NextInstanceId(), 42u);
}

TEST_F(FormInstanceTest, ChildrenAndDetach) {
  StatusCode st;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  FormInstance* c1 = Make(ret, "CHILD", 0, &st, main);
  FormInstance* c2 = Make(ret, "CHILD", 0, &st, main);
  ASSERT_TRUE(c1 && c2) << st;
  EXPECT_EQ(c1->GetCopyNumber(), 1);
  EXPECT_EQ(c2->GetCopyNumber(), 2);
  EXPECT_EQ(main->FindChild(NameKey("CHILD"), 2), c2);
  EXPECT_EQ(main->GetChildCopyCount(NameKey("CHILD")), 2);
  EXPECT_EQ(c2->FindInChain(NameKey("MAIN")), main);
  EXPECT_EQ(ret->FindInstanceUnder(NameKey("CHILD"), main), c1);
  uint16_t deletable = 9, reasons = 9;
  EXPECT_EQ(main->CheckDelete(deletable, reasons), kStatusOk);
  EXPECT_EQ(deletable, 1);
  EXPECT_EQ(reasons, 2);
  main->AddFlags(kInstanceNoDelete);
  EXPECT_EQ(main->IsDeletable(st), 0);
  ret->SetCurrentInstance(c1);
  main->Remove(st);
  EXPECT_EQ(ret->GetInstanceCount(), 0) << "children go with their parent";
  EXPECT_EQ(ret->GetCurrentInstance(), nullptr);
}

TEST_F(FormInstanceTest, PositionAndCurrent) {
  StatusCode st;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  uint16_t f = 9, s = 9;
  EXPECT_EQ(main->GetPosition(f, s), kStatusNoPosition);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(ret->GetCurrentPosition(nullptr, &f, &s), kStatusNoPosition);
  ret->SetCurrentInstance(main);
  main->SetPosition(kRow11, 2);
  FormInstance* cur = nullptr;
  EXPECT_EQ(ret->GetCurrentPosition(&cur, &f, &s), kStatusOk);
  EXPECT_EQ(cur, main);
  EXPECT_EQ(f, kRow11);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(ret->GetCurrentPosition(&cur, nullptr, nullptr), kStatusOk);
}

TEST_F(FormInstanceTest, OpenMainFormMakesCopy0Once) {
  FormInstance* i = nullptr;
  uint16_t f = 0, s = 0;
  ASSERT_EQ(ret->OpenMainForm(&i, &f, &s), kStatusOk);
  ASSERT_TRUE(i);
  EXPECT_EQ(f, kName);
  EXPECT_EQ(s, 0);
  FormInstance* again = nullptr;
  ASSERT_EQ(ret->OpenMainForm(&again, &f, &s), kStatusOk);
  EXPECT_EQ(again, i);
  EXPECT_EQ(ret->GetInstanceCount(), 1);
}

TEST_F(FormInstanceTest, AttachChecks) {
  // Attaching without return or parent, and with a name that is not the form's.
  FormInstance* lone = new FormInstance(nullptr);
  EXPECT_EQ(lone->Attach(nullptr, nullptr, NameKey("MAIN"), 0), kStatusBadInstance);
  delete lone;
  FormInstance* wrong = new FormInstance(ret);
  FormShape* def = ret->GetFormLibrary()->FindForm(NameKey("MAIN"));
  EXPECT_EQ(wrong->Attach(nullptr, def, NameKey("SCHED"), 0), kStatusBadInstance);
  delete wrong;
  FormInstance* place = new FormInstance(ret);
  EXPECT_EQ(place->Attach(nullptr, nullptr, NameKey(kInstancePlaceholderName), 0), kStatusOk);
  EXPECT_EQ(ret->GetInstanceCount(), 0) << "a placeholder is not in the return";
  delete place;
  StatusCode st;
  EXPECT_EQ(Make(ret, "NOSUCH", 0, &st), nullptr);
  EXPECT_EQ(st, kStatusNoDefinition);
}

TEST_F(FormInstanceTest, LibraryMissing) {
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, fx.file, "NOLIB");
  EXPECT_EQ(st, kStatusNoLibrary);
  EXPECT_EQ(fx.file->FindDocumentByName("NOLIB"), nullptr);
  delete d;
}

}  // namespace

namespace {

TEST(LinkedFormDocument, HangsOnItsOwner) {
  DocFixture fx(TestPath("linked.doc"));
  FormDocument* owner = fx.NewReturn();
  StatusCode st = kStatusOk;
  LinkedFormDocument* linked = new LinkedFormDocument(&st, owner, "F1065");
  ASSERT_EQ(st, kStatusOk);
  EXPECT_EQ(LinkedFormDocument::AsLinked(linked), linked);
  EXPECT_EQ(LinkedFormDocument::AsLinked(owner), nullptr);
  EXPECT_EQ(LinkedFormDocument::AsLinked(nullptr), nullptr);
  EXPECT_EQ(LinkedFormDocument::Resolve(linked), owner);
  EXPECT_NE(owner->FindInstance(NameKey("MAIN"), 0), nullptr) << "the owner's main form is opened";
  st = kStatusOk;
  LinkedFormDocument* unknown = new LinkedFormDocument(&st, owner, "NOLIB");
  EXPECT_EQ(st, kStatusNoLibrary);
  delete unknown;
  delete linked;
}

TEST_F(FormInstanceTest, LookupsByTheFormOfADefinition) {
  StatusCode st;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  FormInstance* c1 = Make(ret, "CHILD", 0, &st, main);
  FormInstance* c2 = Make(ret, "CHILD", 0, &st, main);
  ASSERT_TRUE(main && c1 && c2) << st;
  const FormShape* child = c1->GetDefinition();
  EXPECT_EQ(main->FindChildOfForm(child, 2), c2);
  EXPECT_EQ(main->FindChildOfForm(child, 3), nullptr);
  EXPECT_EQ(main->GetChildCopyCountOfForm(child), 2);
  EXPECT_EQ(main->GetChildCopyCountOfForm(main->GetDefinition()), 0);
  EXPECT_EQ(c2->FindInChainOfForm(main->GetDefinition()), main);
  EXPECT_EQ(c2->FindInChainOfForm(child), c2);
  EXPECT_EQ(main->FindInChainOfForm(child), nullptr);
  EXPECT_EQ(main->FindChildOfForm(nullptr, 1), nullptr);
  EXPECT_EQ(main->FindInChainOfForm(nullptr), nullptr);
  EXPECT_EQ(main->GetChildCopyCountOfForm(nullptr), 0);
}

TEST(FormInstanceLinks, CompareLinksPutsLargerAddressesFirst) {
  int pair[2] = {0, 0};
  EXPECT_EQ(FormInstance::CompareLinks(&pair[0], &pair[1]), 1);
  EXPECT_EQ(FormInstance::CompareLinks(&pair[1], &pair[0]), -1);
  EXPECT_EQ(FormInstance::CompareLinks(&pair[0], &pair[0]), 0);
}

TEST_F(FormInstanceTest, TheLabelFieldNumberIsKeptAndReplaceable) {
  StatusCode st;
  FormInstance* sched = Make(ret, "SCHED", 0, &st);
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_TRUE(sched && main) << st;
  EXPECT_EQ(sched->GetLabelFieldNumber(), kSchedTitle);
  sched->SetLabelFieldNumber(kSchedNote);
  EXPECT_EQ(sched->GetLabelFieldNumber(), kSchedNote);
  sched->SetLabelFieldNumber(0);
  EXPECT_EQ(sched->GetLabelFieldNumber(), kSchedTitle) << "0 looks the field up again";
  main->SetLabelFieldNumber(kName);
  EXPECT_EQ(main->GetLabelFieldNumber(), 0) << "a one-copy form has no copy label";
}

// Forms that hang on a field of their parent (kind 8) for the visit.
class AttachedChildrenTest : public FormInstanceTest {
protected:
  void SetUp() override {
    auto* lib = dynamic_cast<MemoryLibrary*>(fx.catalog->FindLibrary("F1120"));
    ASSERT_TRUE(lib);
    MemoryForm* att = lib->Add(new MemoryForm("ATT", 8, 0, kFormInDocumentFile));
    att->AddField("X", 10);
  }
  struct Visit {
    std::vector<std::pair<FormInstance*, FormInstance*>> seen;  // (child, owner)
    FormInstance* failOn = nullptr;
    StatusCode failWith = kStatusOk;
  };
  static StatusCode Record(void* context, FormInstance& child, FormInstance& owner) {
    auto* v = static_cast<Visit*>(context);
    v->seen.push_back({&child, &owner});
    return &child == v->failOn ? v->failWith : StatusCode{kStatusOk};
  }
};

TEST_F(AttachedChildrenTest, VisitReachesAttachedChildrenAtEveryDepth) {
  StatusCode st;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  FormInstance* a1 = Make(ret, "ATT", 0, &st, main);
  FormInstance* child = Make(ret, "CHILD", 0, &st, main);
  FormInstance* a2 = Make(ret, "ATT", 0, &st, child);
  FormInstance* a3 = Make(ret, "ATT", 0, &st, main);
  ASSERT_TRUE(main && a1 && child && a2 && a3) << st;

  Visit all;
  EXPECT_EQ(main->VisitFieldAttachedChildren(&AttachedChildrenTest::Record, &all), kStatusOk);
  using Seen = std::vector<std::pair<FormInstance*, FormInstance*>>;
  EXPECT_EQ(all.seen, (Seen{{a1, main}, {a2, child}, {a3, main}}));

  // A failed visit is remembered while the walk goes on.
  Visit failing;
  failing.failOn = a1;
  failing.failWith = 77;
  EXPECT_EQ(main->VisitFieldAttachedChildren(&AttachedChildrenTest::Record, &failing), 77);
  EXPECT_EQ(failing.seen.size(), 3u);

  // A failure inside a deeper walk stops it.
  Visit deep;
  deep.failOn = a2;
  deep.failWith = 78;
  EXPECT_EQ(main->VisitFieldAttachedChildren(&AttachedChildrenTest::Record, &deep), 78);
  EXPECT_EQ(deep.seen, (Seen{{a1, main}, {a2, child}}));
}

}  // namespace
