// The session's list of field references: texts and descriptions from the
// message module, the return filter, removal with unmarking, ordering, the
// filtered walk and the forwarding to the form work routine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/FieldRefList.h"
#include "document/ResourceForms.h"
#include "document/tests/ComponentFixture.h"
#include "foundation/Memory.h"
#include "foundation/ItemArray.h"
#include "foundation/MessageModule.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

namespace {

// The test texts (tests/data/field_ref_texts.rc): a DLL in the Win32 build,
// the compiled resource file natively.
std::string TextsPath() {
#ifdef TD_FIELD_REF_TEXTS
  return TD_FIELD_REF_TEXTS;
#else
  std::string p = std::string("Z:") + TD_TEST_DATA + "/field_ref_texts.res";
  // Turns a host path into a drive path: with test data in /a/b the result is
  // Z:\a\b\field_ref_texts.res.
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
#endif
}

// Records what the hooks of the queue are told.
class RecordingQueue : public FieldRefQueue {
public:
  explicit RecordingQueue(uint16_t withLocation = 0) : FieldRefQueue(withLocation) {}
  std::vector<const FieldRefItem*> announced;
  // Handed back by Announce, so a test can choose an unusual status and see whether it reaches the
  // caller.
  StatusCode announceAnswer = kStatusOk;
  std::vector<std::vector<uintptr_t>> rechecks;
  uint16_t nextSequence = 0;  // 0: the base's sequence

protected:
  StatusCode Announce(const FieldRefItem& item) override {
    // Only the address is kept. It can be followed only as long as the queue still holds the item.
    announced.push_back(&item);
    return announceAnswer;
  }
  StatusCode Recheck(FormInstance* instance, FormDocument* document, uint16_t field, uint16_t sub, uint16_t reason,
                     uint16_t flags) override {
    // The arguments are flattened into one row of numbers, in parameter order, so that a test can
    // compare a whole call with a single vector.
    rechecks.push_back({reinterpret_cast<uintptr_t>(instance), reinterpret_cast<uintptr_t>(document), field, sub,
                        reason, flags});
    // An arbitrary status that no default would give, which shows that the answer came from this
    // override.
    return 42;
  }
  uint16_t SequenceOf(const FormInstance* instance) const override {
    return nextSequence ? nextSequence : FieldRefQueue::SequenceOf(instance);
  }
};

// Provides a return with a main form, a child under it and a separate schedule, plus a second
// return with one form. The second return lets tests tell filtering by return from filtering by
// instance. The message module is shared through a static pointer, so it is installed for each
// test and withdrawn before it is closed.
class FieldRefQueueTest : public ::testing::Test {
protected:
  FieldRefQueueTest() : fx(ScratchPath()) {}
  void SetUp() override {
    StatusCode st = kStatusOk;
    FilePath path(&st, TextsPath().c_str());
    ASSERT_EQ(st, kStatusOk);
    ASSERT_EQ(messages.Open(path), kStatusOk) << TextsPath();
    FieldRefQueue::SetMessageModule(&messages);
    d = fx.NewReturn();
    other = fx.NewReturn("F1065");
    main = Make(d, "MAIN", 0, &st);
    ASSERT_NE(main, nullptr);
    child = Make(d, "CHILD", 1, &st, main);
    ASSERT_NE(child, nullptr);
    sched = Make(d, "SCHED", 2, &st);
    ASSERT_NE(sched, nullptr);
    pmain = Make(other, "PMAIN", 0, &st);
    ASSERT_NE(pmain, nullptr);
  }
  void TearDown() override {
    FieldRefQueue::SetMessageModule(nullptr);
    messages.Close();
  }
  uint16_t Field(FormInstance* instance, const char* name) {
    StatusCode st = kStatusOk;
    return instance->GetFieldNumber(NameKey(name), st);
  }
  bool Marked(FormInstance* instance, uint16_t field, uint16_t sub) {
    const FieldObject* o = instance->Values().Find(field, sub);
    return o && (o->attributes & kAttrNoted);
  }
  // Describes the last item that the return filter lets through, because Count and ItemAt both
  // follow the filter. The queue must not be empty, or the index would wrap around.
  std::string DescribeLast(const FieldRefQueue& q, uint16_t withLocation, StatusCode* status = nullptr) {
    TextString out;
    StatusCode st = q.Describe(q.ItemAt(q.Count() - 1), out, withLocation);
    if (status) *status = st;
    return out.Text();
  }

  MessageModule messages;
  DocFixture fx;
  FormDocument* d = nullptr;
  FormDocument* other = nullptr;
  FormInstance* main = nullptr;
  FormInstance* child = nullptr;
  FormInstance* sched = nullptr;
  FormInstance* pmain = nullptr;
};

TEST_F(FieldRefQueueTest, ItemTextsComeByTypeFromTheMessageModule) {
  // A part-2 field of the main form.
  uint16_t part2 = Field(main, "DATE");
  // The definition is handed out as const, so the cast is needed to turn an ordinary field into a
  // part-2 field. It has to happen before the cases below add items for it.
  const_cast<FieldEntry*>(main->GetDefinition()->Entry(part2))->part2 = true;
  struct Case {
    const char* name;
    FormInstance* instance;
    uint16_t field;
    uint16_t type;
    const char* freeText;
    StatusCode status;
    const char* text;
  };
  // The case names show the rule: the text id is 1950 plus the type, so type 5 reads 1955. Type 34
  // would read 1984, but on a part-2 field or a form with flag 4 it reads 1100 instead. Type 65000
  // would give 66950, which no longer fits in 16 bits and must fail rather than wrap to another
  // text.
  const Case cases[] = {
      {"type 5 reads 1955", main, 2, 5, nullptr, kStatusOk, "Type five"},
      {"type 1 reads 1951", main, 2, 1, nullptr, kStatusOk, "Type one"},
      {"type 34 on an ordinary field reads 1984", main, 2, 34, nullptr, kStatusOk, "Flagged entry"},
      {"type 34 on a part-2 field reads 1100", main, part2, 34, nullptr, kStatusOk, "Plain note"},
      {"type 34 on a form with flag 4 reads 1100", child, 1, 34, nullptr, kStatusOk, "Plain note"},
      {"type 5 on a part-2 field still reads 1955", main, part2, 5, nullptr, kStatusOk, "Type five"},
      {"a free text", main, 2, 0, "see the statement", kStatusOk, "see the statement"},
      {"a type without a text", main, 2, 6, nullptr, kStatusNoMemory, ""},
      {"a type past the last id", main, 2, 65000, nullptr, kStatusNoMemory, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh queue for each case keeps the item under test at index 0.
    RecordingQueue q;
    StatusCode st = c.freeText ? q.AddTextItem(1, c.instance, c.field, 0, c.freeText)
                               : q.AddItem(1, c.instance, c.field, 0, c.type);
    EXPECT_EQ(st, c.status);
    ASSERT_EQ(q.Count(), 1u) << "the item stays whatever its text";
    TextString text;
    // Asking again gives the same status as adding did, so a failed text is not remembered as a
    // success.
    EXPECT_EQ(q.GetItemText(q.ItemAt(0), text), c.status);
    EXPECT_STREQ(text.Text(), c.text);
    // Only the items that read text 1100 count as plain, not those with a free text.
    EXPECT_EQ(q.IsPlainTextItem(q.ItemAt(0)), std::string(c.text) == "Plain note");
  }
}

TEST_F(FieldRefQueueTest, DescribeNamesFormAndFieldWhenAsked) {
  uint16_t l1a = Field(main, "L1A");
  uint16_t row11 = Field(main, "ROW11");
  uint16_t note = Field(sched, "NOTE");
  struct Case {
    const char* name;
    FormInstance* instance;
    uint16_t field, sub, type;
    const char* freeText;
    uint16_t withLocation;
    const char* expected;
  };
  // A located description is the form, a colon, the field label, the row if sub is not 0, the text
  // and a full stop. Sub 2 becomes "row 2" in a numbered group, and sub 3 becomes "row c" in a
  // lettered one. Without location only the bare text is given, with no full stop. An empty label
  // leaves its two surrounding spaces, hence the double space in that case.
  const Case cases[] = {
      {"free text with location", main, l1a, 0, 0, "check this", 1, "Form 1120: L1A check this."},
      {"free text without location", main, l1a, 0, 0, "check this", 0, "check this"},
      {"typed text with location", main, l1a, 0, 5, nullptr, 1, "Form 1120: L1A Type five."},
      {"a row of a fixed group", main, row11, 2, 1, nullptr, 1, "Form 1120: ROW11, row 2 Type one."},
      {"a lettered row of a numbered copy", sched, note, 3, 1, nullptr, 1, "Schedule (2): NOTE, row c Type one."},
      {"a child form under its parent", child, 1, 0, 5, nullptr, 1, "Form 1120 - CHILD (1): AMT Type five."},
      {"no field: the label is empty", main, 0, 0, 5, nullptr, 1, "Form 1120:  Type five."},
      {"a plain-text item has no location", child, 1, 0, 34, nullptr, 1, "Plain note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingQueue q;
    if (c.freeText) {
      q.AddTextItem(1, c.instance, c.field, c.sub, c.freeText);
    } else {
      q.AddItem(1, c.instance, c.field, c.sub, c.type);
    }
    StatusCode st = kStatusOk;
    EXPECT_EQ(DescribeLast(q, c.withLocation, &st), c.expected);
    EXPECT_EQ(st, kStatusOk);
  }
  RecordingQueue q;
  TextString out;
  // A null item and an index into an empty queue give the same status.
  EXPECT_EQ(q.Describe(nullptr, out, 1), kStatusNoFieldRefReturn);
  EXPECT_EQ(q.DescribeAt(out, 0, 1), kStatusNoFieldRefReturn);
}

TEST_F(FieldRefQueueTest, AddItemAnnouncesOnlyDescribedItems) {
  RecordingQueue q(1);
  q.announceAnswer = 77;
  EXPECT_EQ(q.AddItem(9, main, 2, 0, 5), 77) << "Announce's status is the answer";
  ASSERT_EQ(q.announced.size(), 1u);
  EXPECT_EQ(q.announced[0], q.ItemAt(0));
  EXPECT_EQ(q.announced[0]->GetCode(), 9);
  EXPECT_EQ(q.announced[0]->GetInstanceId(), main->GetInstanceId());
  // The text is looked up before the hook is called, so this item is stored but never announced.
  // The count of announcements stays at 1 while the queue grows to 2.
  EXPECT_EQ(q.AddItem(9, main, 2, 0, 6), kStatusNoMemory) << "no text for type 6";
  EXPECT_EQ(q.announced.size(), 1u);
  EXPECT_EQ(q.Count(), 2u);
  // Without the session's message module only free texts can be described.
  FieldRefQueue::SetMessageModule(nullptr);
  EXPECT_EQ(q.AddItem(9, main, 2, 0, 5), kStatusNoMemory);
  // A free text travels with the item and needs no module, so it gets as far as the hook and
  // returns its 77.
  EXPECT_EQ(q.AddTextItem(9, main, 2, 0, "free"), 77);
  EXPECT_EQ(q.announced.size(), 2u);
  // Adding leaves the field unmarked: marking is the caller's.
  EXPECT_FALSE(Marked(main, 2, 0));
}

TEST_F(FieldRefQueueTest, TheReturnFilterLimitsCountingAndIndexing) {
  RecordingQueue q;
  // The two returns alternate on purpose: under the filter for d, index 0 is the second stored
  // item and index 1 the fourth.
  q.AddTextItem(1, pmain, 2, 0, "other first");
  q.AddTextItem(1, main, 2, 0, "own first");
  q.AddItem(1, pmain, 2, 0, 5);
  q.AddItem(1, sched, 3, 1, 5);
  q.SetReturnFilter(d);
  EXPECT_EQ(q.Count(), 2u);
  EXPECT_EQ(q.TotalCount(), 4u);
  TextString out;
  EXPECT_EQ(q.DescribeAt(out, 0, 0), kStatusOk);
  EXPECT_STREQ(out.Text(), "own first");
  FieldRefText ref;
  // Planted so that an untouched text can be told from one that was cleared.
  ref.text.AssignText("stale");
  ASSERT_EQ(q.GetItemAt(1, ref), kStatusOk);
  EXPECT_EQ(ref.instance, sched);
  EXPECT_EQ(ref.field, 3);
  EXPECT_EQ(ref.sub, 1);
  EXPECT_STREQ(ref.text.Text(), "stale") << "only a free-text item hands out its text";
  ASSERT_EQ(q.GetItemAt(0, ref), kStatusOk);
  EXPECT_STREQ(ref.text.Text(), "own first");
  // Indexes are checked against the filtered count: 2 is refused although four items are stored.
  EXPECT_EQ(q.GetItemAt(2, ref), kStatusNoFieldRefItem);
  ItemArray collected(false, 10, 10);
  ASSERT_EQ(q.CollectForReturn(collected), kStatusOk);
  ASSERT_EQ(collected.Count(), 2u);
  // The collected entries are the queue's own items, not copies.
  EXPECT_EQ(static_cast<const FieldRefItem*>(collected.At(1)), q.ItemAt(1));
  // Taking the filter away brings back the full order, so index 0 is the other return's item
  // again.
  q.SetReturnFilter(nullptr);
  EXPECT_EQ(q.Count(), 4u);
  EXPECT_EQ(q.GetItemAt(0, ref), kStatusOk);
  EXPECT_EQ(ref.instance, pmain);
}

TEST_F(FieldRefQueueTest, RemovingUnmarksEachMatchingItem) {
  RecordingQueue q;
  // Read items: appended with their fields marked.
  auto append = [&](uint16_t code, FormInstance* instance, uint16_t field) {
    FieldRefItem* item = FieldRefItem::Make();
    ASSERT_NE(item, nullptr);
    item->SetCode(code);
    item->Attach(instance);
    item->SetField(field);
    item->SetType(5);
    ASSERT_EQ(q.Append(item), kStatusOk);
    EXPECT_TRUE(Marked(instance, field, 0));
  };
  append(1, main, 2);
  append(1, main, 2);  // two neighbours that match: the walk stays at the index
  append(2, main, 3);
  append(1, sched, 1);
  append(2, sched, 1);
  // The codes stored are 1, 1, 2, 1, 2. The first two match and go, leaving three. A walk that
  // stepped on after a removal would skip the second, since it has moved into the freed index.
  q.RemoveForField(main, 2, 0);
  EXPECT_EQ(q.Count(), 3u);
  EXPECT_FALSE(Marked(main, 2, 0));
  EXPECT_TRUE(q.HasItemAt(main, 3, 0));
  EXPECT_FALSE(q.HasItemAt(main, 2, 0));
  // Both code and instance must match. The code 2 item of the main form stays, with its mark, and
  // so does the code 1 item of the schedule.
  q.RemoveForCode(2, sched);
  ASSERT_EQ(q.Count(), 2u);
  EXPECT_EQ(q.ItemAt(1)->GetCode(), 1);
  EXPECT_TRUE(Marked(main, 3, 0));
  q.RemoveForInstance(main);
  ASSERT_EQ(q.Count(), 1u);
  EXPECT_FALSE(Marked(main, 3, 0));
  EXPECT_EQ(q.ItemAt(0)->GetInstance(), sched);
}

TEST_F(FieldRefQueueTest, SortOrdersBySequenceAndNewItemsGoLast) {
  RecordingQueue q;
  // Each item gets its sequence at the moment it is added, so the hook's answer is changed before
  // each call.
  for (uint16_t s : {30, 10, 20}) {
    q.nextSequence = s;
    q.AddTextItem(s, main, 2, 0, "x");
  }
  ASSERT_EQ(q.Sort(), kStatusOk);
  std::vector<uint16_t> order;
  for (size_t i = 0; i < q.Count(); ++i) order.push_back(q.ItemAt(i)->GetSequence());
  EXPECT_EQ(order, (std::vector<uint16_t>{10, 20, 30}));
  // A sequence of 5 would belong in front of 10, but adding does not sort. The item lands at index
  // 3, and the order holds again only after another Sort.
  q.nextSequence = 5;
  q.AddTextItem(5, main, 2, 0, "x");
  EXPECT_EQ(q.ItemAt(3)->GetSequence(), 5);
  // Forms not from a form library have no sequence.
  q.nextSequence = 0;
  q.AddTextItem(5, main, 2, 0, "x");
  EXPECT_EQ(q.ItemAt(4)->GetSequence(), 0);
}

TEST_F(FieldRefQueueTest, FindNthMatchWalksTheItemsOfOneReturnAndType) {
  RecordingQueue q;
  q.AddItem(1, main, 1, 0, 5);
  q.AddItem(2, pmain, 1, 0, 5);
  q.AddItem(3, main, 1, 0, 1);
  q.AddItem(4, sched, 1, 0, 5);
  // The filter receives the address of this key as a number, so the key must stay alive during the
  // calls.
  FieldRefMatchKey key{d, 5};
  uint32_t data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&key));
  const FieldRefItem* first = q.FindNthMatch(0, FieldRefQueue::MatchReturnAndType, data);
  // The position counts matches from 0. Code 2 belongs to the other return and code 3 has type 1,
  // so the second match is code 4.
  const FieldRefItem* second = q.FindNthMatch(1, FieldRefQueue::MatchReturnAndType, data);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetCode(), 1);
  EXPECT_EQ(second->GetCode(), 4);
  EXPECT_EQ(q.FindNthMatch(2, FieldRefQueue::MatchReturnAndType, data), nullptr);
  // Without a filter position 3 is simply the fourth item stored.
  EXPECT_EQ(q.FindNthMatch(3, nullptr, 0)->GetCode(), 4) << "no filter: every item";
}

TEST_F(FieldRefQueueTest, ForwardInsertsANullReturnSecond) {
  RecordingQueue q;
  EXPECT_EQ(q.Forward(main, 3, 1, 7, 9), 42);
  ASSERT_EQ(q.rechecks.size(), 1u);
  // Forward takes instance, field, sub, reason and flags. The 0 in second place is the return it
  // adds as null.
  EXPECT_EQ(q.rechecks[0], (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(main), 0, 3, 1, 7, 9}));
  FieldRefQueue plain;
  // The base class has no work of its own here and reports success.
  EXPECT_EQ(plain.Forward(main, 3, 1, 7, 9), kStatusOk);
}

TEST_F(FieldRefQueueTest, ItemsComeFromTheSharedPoolAndGoBack) {
  // The pool is shared by all queues, so the test compares against a starting count and not
  // against zero.
  uint32_t live = FieldRefItem::LiveCount();
  {
    // The inner block ends the queue before the last check, so that its destructor's work can be
    // counted.
    RecordingQueue q;
    q.AddTextItem(1, main, 2, 0, "pooled");
    q.AddItem(1, main, 2, 0, 6);  // no text: kept all the same
    q.AddItem(1, sched, 2, 0, 5);
    // Each item knows its pool, and that is the one shared pool rather than one of the queue's
    // own.
    EXPECT_EQ(q.ItemAt(0)->Pool(), &FieldRefItem::ItemPool());
    EXPECT_EQ(FieldRefItem::ItemPool().BlockSize(), kFieldRefBlockSize);
    EXPECT_EQ(FieldRefItem::LiveCount(), live + 3);
    q.RemoveForInstance(sched);
    // Removal returns an item at once, without waiting for the queue to end.
    EXPECT_EQ(FieldRefItem::LiveCount(), live + 2);
  }
  EXPECT_EQ(FieldRefItem::LiveCount(), live) << "the queue deletes its items";
}

#ifndef _WIN32
// Natively the text's movable block comes from the foundation's heap.
TEST_F(FieldRefQueueTest, AFreeTextThatCannotBeStoredLeavesNoItem) {
  uint32_t live = FieldRefItem::LiveCount();
  RecordingQueue q;
  q.AddTextItem(1, main, 2, 0, "first");  // the pool has its chunk
  StatusCode st;
  {
    // The first item already brought in the pool's chunk, so the second item itself can still be
    // made and the failure strikes its text.
    AllocFailScope fail(0);
    st = q.AddTextItem(1, main, 2, 0, "second");
  }
  EXPECT_EQ(st, kStatusNoMemory);
  EXPECT_EQ(q.Count(), 1u);
  EXPECT_EQ(FieldRefItem::LiveCount(), live + 1) << "the item whose text failed went back";
  // The failed item was never announced; the single entry is the first one.
  EXPECT_TRUE(q.announced.size() == 1u);
}
#endif

// The compiled Form 1120 library: field texts label the fields, and its
// part-2 fields take the plain text.
class FieldRefFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    std::string folder = restest::ScratchFolder("field_ref_forms");
    ASSERT_TRUE(restest::CopyFile(restest::Join(TD_FORMS_DIR, "F1120.RES"), restest::Join(folder, "F1120.RES")));
    StatusCode st = kStatusOk;
    name_ = new TextString(&st, "F1120.RES");
    // The array holds the pointer, so the name has to live as long as the list is in use.
    list_.Add(name_);
    FilePath folderPath(&st, restest::ProgramPath(folder).c_str());
    TextString rootName(&st, "forms");
    root_ = new ResourceRoot(&st, rootName, list_, folderPath, 0);
    ASSERT_EQ(st, kStatusOk);
    ASSERT_EQ(root_->Load(), kStatusOk);
    forms_ = new RootForms(&st, root_);
    FilePath texts(&st, TextsPath().c_str());
    ASSERT_EQ(messages_.Open(texts), kStatusOk);
    FieldRefQueue::SetMessageModule(&messages_);
    std::string doc = restest::ProgramPath(restest::Join(folder, "refs.doc"));
    // A document left by an earlier run would otherwise be found under the same name.
    RemoveHostFile(doc);
    set_ = new DocumentSet(&st, forms_, new FilePath(&st, doc.c_str()));
    file_ = new DocumentFile(&st, set_);
    ASSERT_EQ(st, kStatusOk);
  }
  void TearDown() override {
    FieldRefQueue::SetMessageModule(nullptr);
    // Taken down in the reverse order of building: the set was built on the forms, and the forms
    // on the root. The list is emptied before the name it points to is deleted.
    delete set_;
    delete forms_;
    delete root_;
    list_.RemoveAll();
    delete name_;
  }

  // The null defaults matter because TearDown also runs after a skipped or failed SetUp, where
  // deleting null does nothing.
  TextString* name_ = nullptr;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  MessageModule messages_;
  DocumentSet* set_ = nullptr;
  DocumentFile* file_ = nullptr;
};

TEST_F(FieldRefFormsTest, LibraryFieldsAreLabelledByTheirTexts) {
  StatusCode st = kStatusOk;
  FormDocument* d = new FormDocument(&st, file_, "F1120");
  ASSERT_EQ(st, kStatusOk);
  FormInstance* main = nullptr;
  uint16_t f = 0, s = 0;
  ASSERT_EQ(d->OpenMainForm(&main, &f, &s), kStatusOk);
  uint16_t l1a = main->GetFieldNumber(NameKey("L1A"), st);
  uint16_t preparer = main->GetFieldNumber(NameKey("PREPNAME"), st);
  // Field number 0 stands for no field and would give an empty label, so the checks below need
  // real numbers.
  ASSERT_NE(l1a, 0);
  ASSERT_NE(preparer, 0);
  // A plain queue, so the base class's own hooks answer here.
  FieldRefQueue q(1);
  EXPECT_EQ(q.AddItem(1, main, l1a, 0, 5), kStatusOk);
  EXPECT_EQ(q.AddItem(1, main, preparer, 0, 34), kStatusOk);
  EXPECT_EQ(q.AddItem(1, main, l1a, 0, 34), kStatusOk);
  TextString out;
  ASSERT_EQ(q.DescribeAt(out, 0, 1), kStatusOk);
  EXPECT_STREQ(out.Text(), "Form 1120, page 1: 1a Gross receipts or sales Type five.");
  ASSERT_EQ(q.DescribeAt(out, 1, 1), kStatusOk);
  EXPECT_STREQ(out.Text(), "Plain note") << "a part-2 field of the library";
  ASSERT_EQ(q.DescribeAt(out, 2, 1), kStatusOk);
  EXPECT_STREQ(out.Text(), "Form 1120, page 1: 1a Gross receipts or sales Flagged entry.");
  // The library's forms carry no descriptor 9: no sequence.
  EXPECT_EQ(q.ItemAt(0)->GetSequence(), 0);
}

}  // namespace
