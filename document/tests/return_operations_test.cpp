// The whole-return operations of an ordinary return: load against the
// resources' stamp, reset, save, the change test and the state check, the
// library by object and the forwarded slot.
#include <gtest/gtest.h>

#include "document/tests/DocumentFixture.h"
#include "foundation/Memory.h"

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

namespace {

struct ReturnEvents : ModelListener {
  StatusCode OnModelEvent(const ModelEvent& event, const void*, uint32_t) override {
    codes.push_back(event.Code());
    return kStatusOk;
  }
  std::vector<uint16_t> codes;
};

class ReturnMakingTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(fx.set->AddListener(kEventReturnMade, &events), kStatusOk); }
  void TearDown() override { fx.set->RemoveListener(kEventReturnMade, &events); }
  DocFixture fx{TestPath("return_making.doc")};
  ReturnEvents events;
};

TEST_F(ReturnMakingTest, OfLibraryAlwaysJoinsTheFile) {
  // Flag 0x800 keeps a return made by name out of the file's returns, not one made by library object.
  MemoryLibrary* kept = fx.catalog->Add(new MemoryLibrary("KEPT", "M", 0x800 | 0x20000));
  kept->Add(new MemoryForm("M", 0, 1, kFormInDocumentFile))->AddField("X", 10);
  StatusCode st = kStatusOk;
  FormDocument* d = FormDocument::FormDocumentOfLibrary(&st, fx.file, kept);
  ASSERT_TRUE(d) << st;
  EXPECT_STREQ(d->GetName().CStr(), "KEPT");
  EXPECT_EQ(d->GetFormLibrary(), kept);
  EXPECT_EQ(d->GetOptions() & kReturnOption2, kReturnOption2) << "the options follow the library";
  EXPECT_EQ(fx.file->FindDocumentByName("KEPT"), d);
  EXPECT_EQ(events.codes, std::vector<uint16_t>{kEventReturnMade});
  delete d;
  EXPECT_EQ(fx.file->GetReturnCount(), 0);

  struct Case { const char* name; FormCatalog* library; long failAfter; StatusCode want; };
  const Case cases[] = {{"no library", nullptr, -1, kStatusNoLibrary}, {"no memory", kept, 0, kStatusNoMemory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st = kStatusOk;
    FormDocument* made;
    {
      AllocFailScope fail(c.failAfter);
      made = FormDocument::FormDocumentOfLibrary(&st, fx.file, c.library);
    }
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(st, c.want);
    EXPECT_EQ(fx.file->GetReturnCount(), 0);
  }
}

TEST_F(ReturnMakingTest, EmptyReturnJoinsOnceNamed) {
  StatusCode st = kStatusOk;
  FormDocument* d = FormDocument::FormDocumentEmpty(&st, fx.file);
  ASSERT_TRUE(d) << st;
  EXPECT_EQ(d->GetFormLibrary(), nullptr);
  EXPECT_STREQ(d->GetName().CStr(), "");
  EXPECT_EQ(d->GetOwningFile(), fx.file);
  EXPECT_EQ(fx.file->GetReturnCount(), 0) << "not among the file's returns";
  EXPECT_EQ(events.codes, std::vector<uint16_t>{kEventReturnMade});
  EXPECT_EQ(d->CreateInstance(&st, NameKey("MAIN"), 0), nullptr) << "no library, no forms";
  EXPECT_EQ(st, kStatusNoDefinition);
  ASSERT_EQ(d->SetLibraryName("F1120"), kStatusOk);
  EXPECT_EQ(fx.file->FindDocumentByName("F1120"), d);
  delete d;
  EXPECT_EQ(fx.file->GetReturnCount(), 0);
  st = kStatusNoMemory;
  EXPECT_EQ(FormDocument::FormDocumentEmpty(&st, fx.file), nullptr) << "a held failure makes nothing";
}

TEST_F(ReturnMakingTest, CountCopiesOfForm) {
  FormDocument* d = fx.NewReturn();
  StatusCode st;
  for (uint16_t copy : {1, 2, 5}) ASSERT_TRUE(Make(d, "SCHED", copy, &st)) << copy;
  ASSERT_TRUE(Make(d, "MAIN", 0, &st));
  FormCatalog* lib = d->GetFormLibrary();
  EXPECT_EQ(d->CountCopiesOfForm(lib->FindForm(NameKey("SCHED"))), 5);
  EXPECT_EQ(d->CountCopiesOfForm(lib->FindForm(NameKey("MAIN"))), 1) << "one copy numbered 0";
  EXPECT_EQ(d->CountCopiesOfForm(lib->FindForm(NameKey("CHILD"))), 0);
  EXPECT_EQ(d->CountCopiesOfForm(nullptr), 0);
}

}  // namespace
