/*
 * Checks the element base class, the diagnostic log and the element factory, which together carry
 * a message while it is read and written. An element hands out an ordered list of child ids, and a
 * child's position in that list picks its bit in the presence masks. Opening and closing go
 * through a parse handler, and writing goes through a tag writer that calls back into the element.
 * The log keeps a pointer to the element a record is about, so destroying the element must clear
 * it. Log and factory are shared by the process, and the tests must leave both usable for the next
 * one.
 */
#include "finmsg/core/Element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/PointerArrays.h"
#include "finmsg/core/TagWriter.h"

namespace {

// An element with a configurable ALL and REQUIRED list.
class ListElement : public Element {
public:
  // With hasRequired false the call falls through to the base class, so a test can tell "gives no
  // REQUIRED list" from "gives an empty one".
  ListElement(std::vector<uint32_t> all, std::vector<uint32_t> required = {}, bool hasRequired = true)
      : all_(std::move(all)), required_(std::move(required)), hasRequired_(hasRequired) {}
  // Hands out a pointer into the vector, which stays good only while this element lives and the
  // vector is not changed.
  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override {
    *ids = all_.data();
    *count = uint16_t(all_.size());
    return 1;
  }
  uint16_t RequiredChildIds(const uint32_t** ids, uint16_t* count) const override {
    if (!hasRequired_) return Element::RequiredChildIds(ids, count);
    *ids = required_.data();
    *count = uint16_t(required_.size());
    return 1;
  }

private:
  std::vector<uint32_t> all_, required_;
  bool hasRequired_;
};

// Writes one leaf as its content.
class LeafElement : public Element {
public:
  // The id is 946, which the expected output further down shows as STMTRS. It differs from the
  // element's own kind, so the two tags can't be confused.
  int32_t WriteContent(TagWriter& w) override { return w.WriteLeafText(947 - 1, TagString("v")); }
};

// Stands in for the reader: it notes the calls and answers Attach with a result the test can
// change. It keeps plain pointers and does not own the elements.
class RecordingHandler : public ParseHandler {
public:
  uint16_t Attach(Element* e) override {
    attached.push_back(e);
    return accept;
  }
  void CloseCurrent() override { ++closed; }
  std::vector<Element*> attached;
  int closed = 0;
  uint16_t accept = 1;
};

class ElementTest : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
};

// Id 501 is at position 1, so its bit is 1 << 1 = 2. An id outside the list is refused and changes
// no bit.
TEST_F(ElementTest, PresenceBitsFollowListPositions) {
  ListElement abc({500, 501, 502});
  EXPECT_EQ(abc.Kind(), kNoElement);
  EXPECT_EQ(abc.MarkPresent(501), 1);
  EXPECT_EQ(abc.Mask(0), 2u);
  EXPECT_EQ(abc.MarkPresent(999), 0);
  EXPECT_EQ(abc.Mask(0), 2u);
  EXPECT_EQ(abc.IsPresent(501), 1);
  EXPECT_EQ(abc.IsPresent(500), 0);
  EXPECT_EQ(abc.IsPresent(999), 0);

  std::vector<uint32_t> seventy;
  // The ids run from 400 to 469, so more than one 32-bit mask is needed. 469 is at position 69,
  // which is 2 * 32 + 5: mask 2, bit 5. 432 is at position 32: mask 1, bit 0.
  for (uint32_t i = 0; i < 70; ++i) seventy.push_back(400 + i);
  ListElement big(seventy);
  EXPECT_EQ(big.MarkPresent(469), 1);
  EXPECT_EQ(big.Mask(2), 1u << 5);
  EXPECT_EQ(big.Mask(0), 0u);
  EXPECT_EQ(big.MarkPresent(432), 1);
  EXPECT_EQ(big.Mask(1), 1u);

  ListElement twice({600, 601, 600});
  EXPECT_EQ(twice.MarkPresent(600), 1);
  EXPECT_EQ(twice.Mask(0), 1u) << "an id listed twice uses its first position";
}

// The generated setters name the bit's position in their class's own list;
// an element handing out another list (a derived class's) is searched.
const uint32_t kOwnIds[] = {500, 501, 502};

class OwnListElement : public Element {
public:
  // Returns the array itself, so the list a test passes to MarkPresentAt is the very one this
  // element hands out.
  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override {
    *ids = kOwnIds;
    *count = 3;
    return 1;
  }
};

TEST_F(ElementTest, MarkingAtAKnownPosition) {
  const uint32_t* own = kOwnIds;
  OwnListElement same;
  // Position 2 sets bit value 4, and position 0 below adds 1, which makes 5.
  EXPECT_EQ(same.MarkPresentAt(502, 2, own, 3), 1);
  EXPECT_EQ(same.Mask(0), 4u);
  EXPECT_EQ(same.IsPresent(502), 1);
  EXPECT_EQ(same.MarkPresentAt(500, 0, own, 3), 1);
  EXPECT_EQ(same.Mask(0), 5u);

  // The same ids stand in another order here. 502 is at position 1, so the mask must be 2.
  // Trusting the position passed in would set 4 and mark 501 instead.
  ListElement derived({700, 502, 501, 500});
  EXPECT_EQ(derived.MarkPresentAt(502, 2, own, 3), 1);
  EXPECT_EQ(derived.Mask(0), 2u) << "the derived list's position";
  EXPECT_EQ(derived.IsPresent(502), 1);
  // The position is within range, but the id is not in this element's list, so nothing is marked.
  EXPECT_EQ(derived.MarkPresentAt(999, 1, own, 3), 0);
  EXPECT_EQ(derived.Mask(0), 2u);
}

TEST_F(ElementTest, PresenceChecks) {
  // Three children are allowed and two of them required, so the tests for a choice and for
  // completeness can disagree: 11 alone is exactly one present, yet 10 is still missing. Missing
  // ids are reported in the order of the required list.
  ListElement choice({10, 11, 12}, {10, 12});
  EXPECT_EQ(choice.ExactlyOnePresent(), 0);
  EXPECT_EQ(choice.AnyPresent(), 0);
  EXPECT_EQ(choice.FirstMissingRequired(), 10u);
  choice.MarkPresent(11);
  EXPECT_EQ(choice.ExactlyOnePresent(), 1);
  EXPECT_EQ(choice.AnyPresent(), 1);
  choice.MarkPresent(10);
  EXPECT_EQ(choice.ExactlyOnePresent(), 0);
  EXPECT_EQ(choice.FirstMissingRequired(), 12u);
  EXPECT_EQ(choice.AllRequiredPresent(), 0);
  EXPECT_EQ(choice.IsValid(), 0);
  choice.MarkPresent(12);
  EXPECT_EQ(choice.FirstMissingRequired(), kNoElement);
  EXPECT_EQ(choice.AllRequiredPresent(), 1);

  // Giving no required list and giving an empty one both mean that nothing is missing.
  ListElement noRequired({10}, {}, false);
  EXPECT_EQ(noRequired.FirstMissingRequired(), kNoElement);
  EXPECT_EQ(noRequired.AllRequiredPresent(), 1);
  ListElement emptyRequired({10}, {});
  EXPECT_EQ(emptyRequired.AllRequiredPresent(), 1);

  // The base class has no list of children, so no id can be marked, and an element without
  // requirements counts as valid.
  Element bare;
  EXPECT_EQ(bare.AnyPresent(), 0);
  EXPECT_EQ(bare.ExactlyOnePresent(), 0);
  EXPECT_EQ(bare.MarkPresent(10), 0);
  EXPECT_EQ(bare.IsValid(), 1);
}

// The base class accepts no children and no leaves. It logs them, under code 2 for a child and 3
// for a leaf, and returns 0, so unknown content does not stop the reading.
TEST_F(ElementTest, BaseReaderLogsUnacceptedChildrenAndLeaves) {
  Element e;
  Token child{947, "STMTTRN"};
  EXPECT_EQ(e.OnChildStart(child), 0);
  EXPECT_EQ(e.OnLeaf(Token{741, "NAME"}, "Acme"), 0);
  DiagnosticLog& log = DiagnosticLog::Instance();
  ASSERT_EQ(log.Count(), 2u);
  EXPECT_EQ(log.At(0)->code, 2u);
  EXPECT_STREQ(log.At(0)->tagText.Text(), "STMTTRN");
  EXPECT_STREQ(log.At(0)->valueText.Text(), "");
  EXPECT_EQ(log.At(0)->elementId, 947u);
  EXPECT_EQ(log.At(0)->element, &e);
  EXPECT_EQ(log.At(1)->code, 3u);
  EXPECT_STREQ(log.At(1)->valueText.Text(), "Acme");
  EXPECT_EQ(log.At(1)->elementId, 741u);
}

TEST_F(ElementTest, CloseOpenAndVisit) {
  ListElement e({932});
  e.SetKind(922);
  // Without a handler there is nobody to close the element, and a matching end tag gives 4.
  EXPECT_EQ(e.CloseIfKind(Token{922, "SIGNONMSGSRQV1"}), 4);
  // OpenAs sets the kind even when it fails for want of a handler, but it does not mark the child
  // as present.
  EXPECT_EQ(e.OpenAs(932), 0);
  EXPECT_EQ(e.Kind(), 932u);
  EXPECT_EQ(e.IsPresent(932), 0);

  RecordingHandler handler;
  e.SetParseHandler(&handler);
  // An end tag of another kind is not an error: the call returns 0 and the handler is not told.
  EXPECT_EQ(e.CloseIfKind(Token{1, "X"}), 0);
  EXPECT_EQ(handler.closed, 0);
  EXPECT_EQ(e.CloseIfKind(Token{932, "SONRQ"}), 0);
  EXPECT_EQ(handler.closed, 1);
  EXPECT_EQ(e.OpenAs(932), 1);
  EXPECT_EQ(e.IsPresent(932), 1);
  ASSERT_EQ(handler.attached.size(), 1u);
  // A refused Attach must leave no presence bit, or the element would claim a child that was never
  // taken.
  handler.accept = 0;
  ListElement refused({932});
  refused.SetParseHandler(&handler);
  EXPECT_EQ(refused.OpenAs(932), 0);
  EXPECT_EQ(refused.IsPresent(932), 0);
  EXPECT_EQ(e.VisitChildren(), 1);
}

TEST_F(ElementTest, WriteSelfUsesOwnKindOrTheGivenId) {
  LeafElement e;
  e.SetKind(947);
  MessageBuffer buffer;
  TagWriter writer;
  // The writer starts from the wrapper, whose only content is the inner element, so the output
  // shows which tag WriteSelf chose.
  struct Wrapper : Element {
    LeafElement* inner;
    uint32_t id;
    int32_t WriteContent(TagWriter& w) override { return inner->WriteSelf(w, id); }
  } wrapper;
  wrapper.inner = &e;
  // With no id given the element writes under its own kind, 947. With 429 below it writes the same
  // content under that tag.
  wrapper.id = kNoElement;
  ASSERT_EQ(writer.Write(&buffer, &wrapper), 0);
  EXPECT_EQ(std::string(buffer.Data(), buffer.Length()), "<STMTTRN>\r\n<STMTRS>v\r\n</STMTTRN>\r\n");

  MessageBuffer other;
  wrapper.id = 429;
  ASSERT_EQ(writer.Write(&other, &wrapper), 0);
  EXPECT_EQ(std::string(other.Data(), other.Length()),
            "<BANKTRANLIST>\r\n<STMTRS>v\r\n</BANKTRANLIST>\r\n");

  MessageBuffer none;
  // With 371 as both the kind and the given id there is no tag to write. The writer reports that,
  // and the buffer stays empty.
  wrapper.id = 371;
  e.SetKind(371);
  EXPECT_EQ(writer.Write(&none, &wrapper), kWriteNoTag);
  EXPECT_EQ(none.Length(), 0u);
}

TEST_F(ElementTest, DestroyedElementIsForgottenByTheLog) {
  Element* e = new Element;
  e->OnLeaf(Token{741, "NAME"}, "x");
  ASSERT_EQ(DiagnosticLog::Instance().At(0)->element, e);
  delete e;
  // The record outlives the element, so its pointer must be cleared or it would dangle. The id is
  // a plain number and stays readable.
  EXPECT_EQ(DiagnosticLog::Instance().At(0)->element, nullptr);
  EXPECT_EQ(DiagnosticLog::Instance().At(0)->elementId, 741u);
}

TEST(DiagnosticLog, RecordsAreCopiesAndGrowPastSixteenBits) {
  DiagnosticLog& log = DiagnosticLog::Instance();
  log.Clear();
  {
    TagString tag("TAG"), value("VALUE");
    EXPECT_EQ(log.Add(3, tag, value, 741, nullptr), 1);
    // Both strings are changed and then destroyed at the end of the block, so the record would
    // show it if it only referred to them.
    tag.Set("changed");
    value.Set(nullptr);
  }
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_STREQ(log.At(0)->tagText.Text(), "TAG");
  EXPECT_STREQ(log.At(0)->valueText.Text(), "VALUE");
  EXPECT_EQ(log.At(1), nullptr);

  // The log stopped silently at 65,535 records.
  for (uint32_t i = 0; i < 70000; ++i) ASSERT_EQ(log.Add(4, "t", "", 371, nullptr), 1) << i;
  // 70,000 records on top of the first one, all kept and none counted as dropped.
  EXPECT_EQ(log.Count(), 70001u);
  EXPECT_EQ(log.Dropped(), 0u);
  log.Clear();
  EXPECT_EQ(log.Count(), 0u);
}

TEST(DiagnosticLog, DisabledAndOutOfMemory) {
  DiagnosticLog& log = DiagnosticLog::Instance();
  log.Clear();
  log.SetEnabled(0);
  // A disabled log answers 1 although it stores nothing, so callers don't take a switched-off log
  // for a failure.
  EXPECT_EQ(log.Add(4, "x", "", 371, nullptr), 1);
  EXPECT_EQ(log.Count(), 0u);
  log.SetEnabled(1);
  ASSERT_EQ(log.Add(4, "first", "", 371, nullptr), 1);
  {
    // Allocations fail while this object lives, so the second record is lost. The loss is reported
    // by the result and by Dropped, and the first record stays.
    FmAllocFailScope fail(0);
    EXPECT_EQ(log.Add(4, "second", "", 371, nullptr), 0);
  }
  EXPECT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Dropped(), 1u);
  log.Clear();
}

class CountingFactory : public ElementFactory {
public:
  // Counts and then leaves the work to the base class, which shows that creation goes through the
  // installed factory.
  Element* CreateElement() override {
    ++made;
    return ElementFactory::CreateElement();
  }
  int made = 0;
};

TEST(ElementFactory, DefaultInstallAndCreation) {
  ElementFactory* library = ElementFactory::Instance();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(ElementFactory::Instance(), library);
  // A null factory is refused and the current one stays, so Instance never has to hand out null
  // because of this call.
  EXPECT_EQ(ElementFactory::Install(nullptr), 0);
  EXPECT_EQ(ElementFactory::Instance(), library);

  CountingFactory first, second;
  EXPECT_EQ(ElementFactory::Install(&first), 1);
  EXPECT_EQ(ElementFactory::Instance(), &first);
  Element* a = ElementFactory::Instance()->CreateElement();
  Element* b = ElementFactory::Instance()->CreateElement();
  EXPECT_NE(a, b);
  EXPECT_EQ(first.made, 2);
  EXPECT_EQ(a->Kind(), kNoElement);
  EXPECT_EQ(a->AnyPresent(), 0);
  delete a;
  delete b;
  EXPECT_EQ(ElementFactory::Install(&second), 1);
  EXPECT_EQ(first.made, 2) << "the first caller-supplied factory stays usable";
  first.CreateElement();
  EXPECT_EQ(first.made, 3);

  ElementFactory* f = ElementFactory::Instance();
  TagString* s = f->CreateString();
  ASSERT_NE(s, nullptr);
  // The new string is empty but allocated, which is not the same as a string that holds nothing.
  EXPECT_TRUE(s->IsAllocated());
  EXPECT_EQ(s->Length(), 0u);
  delete s;
  HeaderPair* pair = f->CreateHeaderPair();
  ASSERT_NE(pair, nullptr);
  EXPECT_STREQ(pair->name.Text(), "");
  delete pair;
  TextItem* item = f->CreateTextItem();
  ASSERT_NE(item, nullptr);
  delete item;
  DiagnosticRecord* r = f->CreateDiagnosticRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->code, 0u);
  EXPECT_EQ(r->element, nullptr);
  delete r;
  uint16_t* cell = f->CreateShortValue();
  ASSERT_NE(cell, nullptr);
  // The cell is a bare number with its own release function and must not be deleted like the
  // objects above.
  FreeShortValue(cell);

  // Leave a fresh library-made factory current for other tests.
  ElementFactory* replacement = new ElementFactory;
  // The factories installed above are local variables. Without this step Instance would point to a
  // destroyed object once the test returns.
  ElementFactory::Install(replacement);
}

TEST(ElementFactory, OutOfMemoryGivesNullAndNoPartialObject) {
  ElementFactory* f = ElementFactory::Instance();
  // Letting 0, 1 and then 2 allocations through moves the failure from the object itself to the
  // strings inside it. The result must be null or complete. Deleting a null pointer is allowed, so
  // no check is needed before the deletes.
  for (long allowed = 0; allowed < 3; ++allowed) {
    SCOPED_TRACE(allowed);
    FmAllocFailScope fail(allowed);
    TagString* s = f->CreateString();
    EXPECT_TRUE(!s || s->IsAllocated());
    delete s;
    HeaderPair* p = f->CreateHeaderPair();
    EXPECT_TRUE(!p || (p->name.IsAllocated() && p->value.IsAllocated()));
    delete p;
  }
  // With no allocation let through, creation must return null and not throw.
  FmAllocFailScope fail(0);
  EXPECT_EQ(f->CreateElement(), nullptr);
  EXPECT_EQ(f->CreateString(), nullptr);
  EXPECT_EQ(f->CreateShortValue(), nullptr);
  EXPECT_EQ(f->CreateHeaderPair(), nullptr);
  EXPECT_EQ(f->CreateTextItem(), nullptr);
  EXPECT_EQ(f->CreateDiagnosticRecord(), nullptr);
}

}  // namespace
