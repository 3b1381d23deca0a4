#include <gtest/gtest.h>

#include "document/FieldRefList.h"
#include "document/tests/ComponentFixture.h"

namespace {

// The session's queue for the test, counting field marks.
struct QueueScope {
  QueueScope() { FieldRefQueue::SetSession(&queue); }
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
  q.queue.AddItem(7, main, 3, 1, 5);
  q.queue.AddTextItem(8, main, 4, 0, "check this");
  Reloaded back(fx);
  // The first handle's items are still in the queue; the reloaded ones follow.
  ASSERT_EQ(back.loadStatus, kStatusOk);
  FormDocument* r = back.to.file->FindDocumentByName("F1120");
  ASSERT_NE(r, nullptr);
  std::vector<const FieldRefItem*> read = q.queue.ItemsOf(r);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->code, 7);
  EXPECT_EQ(read[0]->type, 5);
  EXPECT_EQ(read[0]->field, 3);
  EXPECT_EQ(read[0]->instance->GetDocument(), r);
  EXPECT_EQ(read[1]->text, "check this");
  EXPECT_TRUE(q.queue.HasItemAt(read[1]->instance, 4, 0));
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
  EXPECT_EQ(text.rfind("1\n", 0), 0u) << text;
  EXPECT_EQ(text.find("other"), std::string::npos) << text;
  q.queue.RemoveForInstance(ia);
  ASSERT_EQ(list->ReadText(text.data(), text.size()), kStatusOk);
  std::vector<const FieldRefItem*> read = q.queue.ItemsOf(a);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->text, "own");
}

TEST(FieldRefList, StoredItemsOfUnknownInstancesAreDroppedAndBadLengthsRefused) {
  QueueScope q;
  DocFixture fx(ScratchPath());
  FormDocument* d = fx.NewReturn();
  StatusCode st = kStatusOk;
  FieldRefList* list = new FieldRefList(&st, d);
  std::vector<uint8_t> body = Be16({1, 7});
  std::vector<uint8_t> rest = Be16({0, 999, 1, 0, 0, 0, 0});  // instance id 999 (u32), field, sub, type, seq, n
  body.insert(body.end(), rest.begin(), rest.end());
  ByteReader in(body.data(), body.size());
  int keep = 0;
  EXPECT_EQ(list->Read(in, keep), kStatusOk);
  EXPECT_EQ(keep, 1);
  EXPECT_EQ(q.queue.Count(), 0u);
  std::vector<uint8_t> longText = Be16({1, 7, 0, 1, 1, 0, 0, 0, 2000});
  ByteReader lr(longText.data(), longText.size());
  EXPECT_EQ(list->Read(lr, keep), kStatusDocCorrupt);
  ByteWriter empty;
  list->Write(empty);
  EXPECT_EQ(empty.Size(), 2u);
}

}  // namespace
