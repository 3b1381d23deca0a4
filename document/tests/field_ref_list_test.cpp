/*
 * Checks how the field references of one return are stored and read back, in a binary and a text
 * form. Items sit in a single session queue while each FieldRefList is built for one return, so
 * writing has to pick that return's items out and reading has to tie stored instance ids to
 * instances again. Reading also marks the fields concerned and fills in missing sequences. The
 * tests install a queue as the session's before a list is used and take it away before that queue
 * ends.
 */
#include <gtest/gtest.h>

#include "document/FieldRefList.h"
#include "document/tests/ComponentFixture.h"

namespace {

// The session's queue for the test, counting field marks.
struct QueueScope {
  QueueScope() { FieldRefQueue::SetSession(&queue); }
  // The session keeps a plain pointer. This body runs before the queue member is destroyed, so the
  // pointer never outlives it.
  ~QueueScope() { FieldRefQueue::SetSession(nullptr); }
  FieldRefQueue queue;
};

TEST(FieldRefList, BinaryFormRoundTripsThisReturnsReferences) {
  QueueScope q;
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  new FieldRefList(&st, d);
  ASSERT_EQ(st, kStatusOk);
  // The arguments are code, instance, field, sub and type. AddTextItem takes a text in place of
  // the type.
  q.queue.AddItem(7, main, 3, 1, 5);
  q.queue.AddTextItem(8, main, 4, 0, "check this");
  Reloaded back(fx);
  // The first handle's items are still in the queue; the reloaded ones follow.
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  std::vector<const FieldRefItem*> read = q.queue.ItemsOf(r);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->GetCode(), 7);
  EXPECT_EQ(read[0]->GetType(), 5);
  EXPECT_EQ(read[0]->GetField(), 3);
  // The stored instance id must lead to the instance of the reloaded return, not to the one in the
  // first handle.
  EXPECT_EQ(read[0]->GetInstance()->GetDocument(), r);
  EXPECT_EQ(read[1]->Text(), "check this");
  EXPECT_TRUE(q.queue.HasItemAt(read[1]->GetInstance(), 4, 0));
}

// Writing the text form put every return's references in it; read back into
// one return they landed on whatever fields shared their instance ids.
TEST(FieldRefList, TextFormHoldsOnlyItsOwnReturn) {
  QueueScope q;
  DocFixture fx(ScratchPath());
  FormDocument* a = fx.NewReturn();
  FormDocument* b = fx.NewReturn("F1065");
  StatusCode st = kStatusOk;
  FormInstance* ia = Make(a, "MAIN", 0, &st);
  FormInstance* ib = Make(b, "PMAIN", 0, &st);
  ASSERT_NE(ib, nullptr);
  // Both instances carry the same id within their returns.
  ASSERT_EQ(ia->GetInstanceId(), ib->GetInstanceId());
  FieldRefList* list = new FieldRefList(&st, a);
  q.queue.AddTextItem(1, ia, 2, 0, "own");
  q.queue.AddTextItem(1, ib, 2, 0, "other");
  std::string text;
  ASSERT_EQ(list->WriteText(text), kStatusOk);
  // The text form opens with the item count on a line of its own. Searching backwards from
  // position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind("1\n", 0), 0u) << text;
  EXPECT_EQ(text.find("other"), std::string::npos) << text;
  // Without this the item added above would still be counted after reading, and the size of 1
  // below would prove nothing.
  q.queue.RemoveForInstance(ia);
  ASSERT_EQ(list->ReadText(text.data(), text.size()), kStatusOk);
  std::vector<const FieldRefItem*> read = q.queue.ItemsOf(a);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->Text(), "own");
}

TEST(FieldRefList, StoredItemsOfUnknownInstancesAreDroppedAndBadLengthsRefused) {
  uint32_t live = FieldRefItem::LiveCount();
  QueueScope q;
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FieldRefList* list = new FieldRefList(&st, d);
  // One item with code 7. The id that follows is split in two halves, high first: 0 and 999.
  std::vector<uint8_t> body = Be16({1, 7});
  std::vector<uint8_t> rest = Be16({0, 999, 1, 0, 0, 0, 0});  // instance id 999 (u32), field, sub, type, seq, n
  body.insert(body.end(), rest.begin(), rest.end());
  ByteReader in(body.data(), body.size());
  int keep = 0;
  EXPECT_EQ(list->Read(in, keep), kStatusOk);
  // The flag is set even when no item survived the reading.
  EXPECT_EQ(keep, 1);
  EXPECT_EQ(q.queue.Count(), 0u);
  EXPECT_EQ(FieldRefItem::LiveCount(), live) << "the dropped item went back to the pool";
  // The last value announces a text of 2000 characters, yet the buffer ends after these nine
  // values, 18 bytes in all.
  std::vector<uint8_t> longText = Be16({1, 7, 0, 1, 1, 0, 0, 0, 2000});
  ByteReader lr(longText.data(), longText.size());
  EXPECT_EQ(list->Read(lr, keep), kStatusDocCorrupt);
  ByteWriter empty;
  list->Write(empty);
  // With no items left to write, only the 16-bit count remains.
  EXPECT_EQ(empty.Size(), 2u);
}

// A queue whose forms all have sequence 12.
class NumberedQueue : public FieldRefQueue {
protected:
  // A fixed answer shows where a sequence came from: 12 is the form's, any other value was stored.
  uint16_t SequenceOf(const FormInstance*) const override { return 12; }
};

// A return that keeps no field references.
class RefusingReturn : public FormDocument {
public:
  using FormDocument::FormDocument;
  bool RefusesFieldRefs() const override { return true; }
};

// Two items of the instance: (code 1, field 2, sequence 0) and (code 2,
// field 3, sequence 7, free text "ab").
std::vector<uint8_t> TwoItems(uint32_t id) {
  // The leading 2 is the item count and belongs to the whole body, so the second item starts
  // directly with its code. Each item is code, id high, id low, field, sub, type, sequence and
  // text length. An id of 65538 is written as 1, 2.
  std::vector<uint8_t> b = Be16({2, 1, static_cast<uint16_t>(id >> 16), static_cast<uint16_t>(id), 2, 0, 5, 0, 0});
  std::vector<uint8_t> second =
      Be16({2, static_cast<uint16_t>(id >> 16), static_cast<uint16_t>(id), 3, 0, 0, 7, 2});
  b.insert(b.end(), second.begin(), second.end());
  b.push_back('a');
  b.push_back('b');
  return b;
}

std::string TwoItemsText(uint32_t id) {
  std::string i = std::to_string(id);
  // One value stands on each line, except that a sequence shares the line of the type. The first
  // item has just "5", so it carries no sequence; the second has "0 7", followed by its free text.
  return "2\n1\n" + i + "\n2\n0\n5\n2\n" + i + "\n3\n0\n0 7\nab\n";
}

bool Marked(FormInstance* instance, uint16_t field) {
  const FieldObject* o = instance->Values().Find(field, 0);
  // A field without a stored object counts as unmarked. Only sub 0 is looked up.
  return o && (o->attributes & kAttrNoted);
}

TEST(FieldRefList, ReadingMarksFieldsAndGivesUnnumberedItemsTheFormsSequence) {
  for (bool text : {false, true}) {
    SCOPED_TRACE(text ? "text form" : "binary form");
    NumberedQueue queue;
    FieldRefQueue::SetSession(&queue);
    DocFixture fx(ScratchPath());
    FormDocument* d = fx.NewReturn();
    StatusCode st = kStatusOk;
    FormInstance* main = Make(d, "MAIN", 0, &st);
    FieldRefList* list = new FieldRefList(&st, d);
    ASSERT_EQ(st, kStatusOk);
    if (text) {
      std::string body = TwoItemsText(main->GetInstanceId());
      EXPECT_EQ(list->ReadText(body.data(), body.size()), kStatusOk);
    } else {
      std::vector<uint8_t> body = TwoItems(main->GetInstanceId());
      ByteReader in(body.data(), body.size());
      int keep = 0;
      EXPECT_EQ(list->Read(in, keep), kStatusOk);
    }
    ASSERT_EQ(queue.Count(), 2u);
    // The stored 0, or the missing number in the text form, is replaced by the form's 12, while
    // the stored 7 below is kept.
    EXPECT_EQ(queue.ItemAt(0)->GetSequence(), 12);
    EXPECT_EQ(queue.ItemAt(1)->GetSequence(), 7);
    EXPECT_EQ(queue.ItemAt(0)->GetInstance(), main);
    EXPECT_EQ(queue.ItemAt(0)->GetType(), 5);
    EXPECT_EQ(queue.ItemAt(1)->Text(), "ab");
    EXPECT_TRUE(Marked(main, 2));
    EXPECT_TRUE(Marked(main, 3));
    FieldRefQueue::SetSession(nullptr);
  }
}

TEST(FieldRefList, AReturnThatRefusesReferencesReadsNone) {
  uint32_t live = FieldRefItem::LiveCount();
  QueueScope q;
  DocFixture fx(ScratchPath());
  StatusCode st = kStatusOk;
  FormDocument* d = new RefusingReturn(&st, fx.file, "F1120");
  ASSERT_EQ(st, kStatusOk);
  FormInstance* main = Make(d, "MAIN", 0, &st);
  FieldRefList* list = new FieldRefList(&st, d);
  ASSERT_EQ(st, kStatusOk);
  std::vector<uint8_t> body = TwoItems(main->GetInstanceId());
  ByteReader in(body.data(), body.size());
  int keep = 0;
  EXPECT_EQ(list->Read(in, keep), kStatusOk);
  // Refusing is not an error: both forms report success, and the binary one sets the flag as
  // usual.
  EXPECT_EQ(keep, 1);
  std::string text = TwoItemsText(main->GetInstanceId());
  EXPECT_EQ(list->ReadText(text.data(), text.size()), kStatusOk);
  EXPECT_EQ(q.queue.Count(), 0u);
  EXPECT_EQ(FieldRefItem::LiveCount(), live) << "refused items went back to the pool";
  // Marks go with kept items, so a refused item must leave its field untouched.
  EXPECT_FALSE(Marked(main, 2));
}

}  // namespace
