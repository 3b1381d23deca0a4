/*
 * Checks references from single items up to the list a document saves. Items built by the helpers
 * go into a list, the list is written to bytes and read back, and both fields and bytes are
 * compared, so the stored form is pinned down too. A read that fails answers a status and leaves
 * the entries it finished in the list. The saved list stores the same bytes in the document's
 * component, and rewrites them on a change but not on a read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ReferenceComponent.h"
#include "document/tests/ComponentFixture.h"
#include "reference/ReferenceList.h"
#include "reference/SavedReferences.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, because the writer that holds them ends with this function.
Bytes Written(const ReferenceList& list) {
  ByteWriter w;
  EXPECT_EQ(list.Write(w), kStatusOk);
  return Bytes(w.Data(), w.Data() + w.Size());
}

// Nothing here frees the item. The tests pass it to Add of a list or history, and T lets the same
// helper make plain and named references.
template <typename T> T* Item(uint32_t position, uint32_t handle, int32_t offset, const char* title) {
  T* r = new T();
  r->position = position;
  r->itemHandle = handle;
  r->offset = offset;
  r->title.AssignText(title);
  return r;
}

TopicTarget* NamedTopic(int32_t kind, const char* topic) {
  StatusCode st = kStatusOk;
  TopicTarget* t = new TopicTarget(&st, kind, topic, nullptr, NameKey());
  EXPECT_EQ(st, kStatusOk);
  return t;
}

// Writes title and position before answering, so even an error answer leaves the reference filled.
// The count shows whether the constructor asked at all.
class FillFrom : public ReferenceProvider {
public:
  StatusCode FillReference(ReferenceItem& r) override {
    ++asked;
    r.title.AssignText("Line 1a. Gross receipts");
    r.position = 7;
    return answer;
  }
  int asked = 0;
  StatusCode answer = kStatusOk;
};

class Counted : public RootObject {
public:
  explicit Counted(int* deaths) : deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

// Flag and collection have to agree before anything else counts: the last two rows match in
// position, handle and offset and still give 0. After that an equal handle is enough, as in the
// first row, where position 99 and offset 0 differ from 10 and 3. Otherwise position and offset
// must both match. 0xFFFFFFFF stands for no handle or no position.
TEST(ReferenceItem, IsSameReferenceNeedsAHandleOrAPositionOfTheOther) {
  struct Case {
    const char* name;
    uint32_t position, handle;
    int32_t offset, flag;
    uint32_t collection;
    int want;
  };
  // This one: collection 5, position 10, handle 20, offset 3, flag 1.
  const Case cases[] = {
      {"same handle", 99, 20, 0, 1, 5, 1},
      {"same position and offset", 10, 0xFFFFFFFFu, 3, 1, 5, 1},
      {"same position, other offset", 10, 0xFFFFFFFFu, 4, 1, 5, 0},
      {"other handle, no position", 0xFFFFFFFFu, 21, 3, 1, 5, 0},
      {"no handle and no position", 0xFFFFFFFFu, 0xFFFFFFFFu, 3, 1, 5, 0},
      {"other flag", 10, 20, 3, 0, 5, 0},
      {"other collection", 10, 20, 3, 1, 6, 0},
  };
  ReferenceItem a;
  a.collection = 5, a.position = 10, a.itemHandle = 20, a.offset = 3, a.flag = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceItem b;
    b.collection = c.collection, b.position = c.position, b.itemHandle = c.handle, b.offset = c.offset, b.flag = c.flag;
    EXPECT_EQ(a.IsSameReference(b), c.want);
  }
}

TEST(ReferenceItem, ProviderFillsOnlyWhenTheStatusIsClearAndTheOwnedObjectDiesOnce) {
  FillFrom provider;
  // A status that already holds an error keeps the constructor from calling the provider, so the
  // position stays at its unset value.
  StatusCode st = 25076;
  ReferenceItem failed(&st, &provider);
  EXPECT_EQ(provider.asked, 0);
  EXPECT_EQ(failed.position, 0xFFFFFFFFu);
  st = kStatusOk;
  provider.answer = 25077;
  ReferenceItem filled(&st, &provider);
  EXPECT_EQ(st, 25077);
  EXPECT_EQ(provider.asked, 1);

  st = kStatusOk;
  provider.answer = kStatusOk;
  // The provider writes the title and not the name; the named reference takes its name from that
  // title.
  NamedReference named(&st, &provider);
  EXPECT_STREQ(named.name.CStr(), "Line 1a. Gross receipts");

  // The item deletes the object it was given. A count of 0 would mean a leak, and 2 a double
  // delete.
  int deaths = 0;
  delete new ReferenceItem(new Counted(&deaths));
  EXPECT_EQ(deaths, 1);
}

TEST(ReferenceList, GetAtAndAddAnswerTheirStatuses) {
  ReferenceList list;
  StatusCode st = kStatusOk;
  // An empty list answers 25076, while an index past the end of a filled list answers 10250. A
  // successful call sets the status back to kStatusOk, so an earlier error does not linger.
  EXPECT_EQ(list.GetAt(st, 0), nullptr);
  EXPECT_EQ(st, 25076);
  EXPECT_EQ(list.Add(nullptr), 10250);
  EXPECT_EQ(list.GetCount(), 0);
  ASSERT_EQ(list.Add(Item<ReferenceItem>(1, 2, 0, "a")), kStatusOk);
  EXPECT_NE(list.GetAtStatus(st, 0), nullptr);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(list.GetAt(st, 1), nullptr);
  EXPECT_EQ(st, 10250);
  EXPECT_EQ(Written(ReferenceList()), (Bytes{0, 0}));
}

TEST(ReferenceList, EntriesWithEachKindOfTargetReadBackInOrder) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(d, "SCHED", 3, &st);
  ASSERT_EQ(st, kStatusOk);

  NamedReferenceList list;
  NamedReference* plain = Item<NamedReference>(11, 12, -4, "Schedule K");
  plain->name.AssignText("my K");
  plain->locationName.AssignText("Line 4");
  plain->itemIndex = 9;
  plain->sourceIndex = 2;
  list.Add(plain);
  NamedReference* topic = new NamedReference(NamedTopic(2, "depreciation"));
  list.Add(topic);
  TopicTarget* page = new TopicTarget(&st, 4, "", sched, NameKey("amount"));
  ASSERT_EQ(st, kStatusOk);
  list.Add(new NamedReference(page));
  Bytes stored = Written(list);

  NamedReferenceList back;
  ASSERT_EQ(ReadListBytes(back, stored.data(), stored.size()), kStatusOk);
  ASSERT_EQ(back.GetCount(), 3);
  // Writing the copy again covers the fields that have no check of their own below, such as the
  // location name and the two indexes.
  EXPECT_EQ(Written(back), stored);
  auto* b0 = static_cast<NamedReference*>(back.GetAt(st, 0));
  EXPECT_STREQ(b0->name.CStr(), "my K");
  EXPECT_STREQ(b0->title.CStr(), "Schedule K");
  EXPECT_EQ(b0->offset, -4);
  EXPECT_EQ(b0->GetTarget(), nullptr);
  auto* b1 = static_cast<NamedReference*>(back.GetAt(st, 1));
  ASSERT_NE(b1->GetTarget(), nullptr);
  EXPECT_TRUE(b1->GetTarget()->IsNamedTopic());
  EXPECT_EQ(b1->GetTarget()->GetKind(), 2);
  EXPECT_STREQ(b1->GetTarget()->GetTopic().CStr(), "depreciation");
  auto* b2 = static_cast<NamedReference*>(back.GetAt(st, 2));
  ASSERT_NE(b2->GetTarget(), nullptr);
  EXPECT_FALSE(b2->GetTarget()->IsNamedTopic());
  // The key was made from lower case and is compared with upper case, so this also needs NameKey
  // to treat the two alike.
  EXPECT_EQ(b2->GetTarget()->GetField(), NameKey("AMOUNT"));
  EXPECT_EQ(b2->GetTarget()->Resolve(d), sched) << "a saved field page finds its form copy again";
  EXPECT_EQ(TopicTarget().Resolve(d), nullptr);
}

// Every stored form that ends early, or runs on, or holds a bad word.
TEST(ReferenceList, CutOverlongAndBadInputsGiveTheirStatus) {
  NamedReferenceList list;
  list.Add(Item<NamedReference>(1, 2, 3, "first"));
  list.Add(new NamedReference(NamedTopic(1, "topic")));
  const Bytes whole = Written(list);
  // The first entry ends where the second one's position starts.
  const size_t firstEnd = 2 + 24 + 2 + 5 + 2 + 2 + 2;
  // firstEnd is 39: the count word 2, the numbers 24, the title's length word 2, the five letters
  // of "first", and three more words of 2 each. A cut at 38 bytes therefore leaves no entry and a
  // cut at 39 leaves one, but the status is still truncated because the count promises two.
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    NamedReferenceList back;
    EXPECT_EQ(ReadListBytes(back, whole.data(), n), kStatusDocTruncated);
    EXPECT_EQ(back.GetCount(), n >= firstEnd ? 1 : 0) << "entries read whole stay";
  }
  Bytes longer = whole;
  longer.push_back(0);
  NamedReferenceList back;
  EXPECT_EQ(ReadListBytes(back, longer.data(), longer.size()), kStatusDocCorrupt);

  struct Case {
    const char* name;
    Bytes bytes;
    StatusCode want;
  };
  Bytes numbers(24, 0);
  // Puts a count of one, high byte first, and 24 zero bytes of numbers before the tail. A tail
  // thus starts at the title's length word, and its third word tells whether a target follows: 0
  // for none, 1 for one.
  auto entry = [&](Bytes tail) {
    Bytes b = {0, 1};
    b.insert(b.end(), numbers.begin(), numbers.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  const Case cases[] = {
      {"count far above the bytes", {0xFF, 0xFF, 0, 0}, kStatusDocTruncated},
      {"title longer than the rest", entry({0xFF, 0xFF, 'a', 'b'}), kStatusDocTruncated},
      {"target word 2", entry({0, 0, 0, 0, 0, 2, 0, 0}), kStatusDocCorrupt},
      {"topic flag 2", entry({0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0}), kStatusDocCorrupt},
      {"field page without its key", entry({0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 'M', 'A', 'I'}),
       kStatusDocTruncated},
      {"empty named reference", entry({0, 0, 0, 0, 0, 0, 0, 0}), kStatusOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamedReferenceList l;
    EXPECT_EQ(ReadListBytes(l, c.bytes.data(), c.bytes.size()), c.want);
  }
}

TEST(ReferenceHistory, KeepsTheNewestUpToItsCapacity) {
  ReferenceHistory h;
  // Handles run from 100 to 140. The 41st add pushes out handle 100, which leaves 140 at index 0
  // and 101 at index 39.
  for (uint32_t i = 0; i < 41; ++i) ASSERT_EQ(h.Add(Item<ReferenceItem>(i, 100 + i, 0, "x"), 0), kStatusOk);
  StatusCode st;
  ASSERT_EQ(h.GetCount(), 40);
  EXPECT_EQ(h.GetAt(st, 0)->itemHandle, 140u);
  EXPECT_EQ(h.GetAt(st, 39)->itemHandle, 101u) << "the first one added is gone";

  // The same item moves the newest entry; update-only drops another item.
  ASSERT_EQ(h.Add(Item<ReferenceItem>(77, 140, 9, "y"), 0), kStatusOk);
  EXPECT_EQ(h.GetCount(), 40);
  EXPECT_EQ(h.GetAt(st, 0)->position, 77u);
  EXPECT_EQ(h.GetAt(st, 0)->offset, 9);
  EXPECT_EQ(h.Add(Item<ReferenceItem>(5, 555, 0, "z"), 1), kStatusOk);
  EXPECT_EQ(h.GetAt(st, 0)->itemHandle, 140u);
  EXPECT_EQ(h.Add(nullptr, 0), 10250);

  // Pop takes the entry out and hands it to the caller, who has to delete it.
  ReferenceItem* top = h.Pop();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->itemHandle, 140u);
  delete top;
  EXPECT_EQ(h.GetCount(), 39);

  ReferenceHistory none(0);
  // This item lives on the stack, so a history that took it over would end up deleting memory that
  // was not allocated.
  ReferenceItem kept;
  EXPECT_EQ(none.Add(&kept, 0), kStatusOk) << "capacity 0 leaves the reference with the caller";
  EXPECT_EQ(none.GetCount(), 0);
  EXPECT_EQ(none.Pop(), nullptr);
}

TEST(SavedReferences, TheListSurvivesSaveAndReopen) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  {
    SavedReferences saved(d);
    EXPECT_EQ(saved.GetCount(), 0);
    NamedReference* r = Item<NamedReference>(4, 5, 6, "Line 28");
    r->name.AssignText("taxable income");
    ASSERT_EQ(saved.Add(r), kStatusOk);
    ASSERT_EQ(saved.Add(new NamedReference(NamedTopic(1, "home"))), kStatusOk);
    ASSERT_EQ(saved.RemoveAt(1), kStatusOk);
    StatusCode st;
    EXPECT_EQ(saved.RemoveAt(1), 10250);
    // The list hands back the very pointer it was given, not a copy.
    EXPECT_EQ(saved.GetAtStatus(st, 0), r);
  }
  Reloaded back(fx);
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  SavedReferences saved(r);
  StatusCode st;
  ASSERT_EQ(saved.GetCount(), 1);
  NamedReference* n = saved.GetAtStatus(st, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->name.CStr(), "taxable income");
  EXPECT_EQ(n->position, 4u);
}

TEST(SavedReferences, AListThatDoesNotReadWholeIsKeptUntilChanged) {
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  NamedReferenceList list;
  list.Add(Item<NamedReference>(1, 2, 3, "kept"));
  list.Add(Item<NamedReference>(4, 5, 6, "cut"));
  Bytes stored = Written(list);
  // Three bytes fewer cut into the second entry and leave the first one whole.
  stored.resize(stored.size() - 3);
  StatusCode st = kStatusOk;
  ReferenceComponent* c = ReferenceComponent::GetOrCreate(st, d);
  c->SetListBytes(stored.data(), stored.size());

  SavedReferences saved(d);
  NamedReferenceList* got = saved.GetList(st);
  EXPECT_EQ(st, kStatusDocTruncated);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetCount(), 1) << "shows what was read";
  EXPECT_EQ(c->GetListBytes(), stored) << "not written back on reading";
  ASSERT_EQ(saved.Add(Item<NamedReference>(7, 8, 9, "new")), kStatusOk);
  // The two entries are "kept" and "new". The cut entry was not read, so the first change drops it
  // from the stored bytes for good.
  EXPECT_EQ(saved.GetList(st)->GetCount(), 2);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_EQ(c->GetListBytes(), Written(*saved.GetList(st))) << "a change writes it back";
}

}  // namespace
