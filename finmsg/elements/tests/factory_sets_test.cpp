// The factory's message sets of a MSGSETLIST.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/elements/ElementClasses.h"

namespace {

// Checks that the factory turns a message-set id into a ProfMsgSet and that an object made this
// way can parse a body. Id maps a tag name to its dictionary id and answers kNoElement for an
// unknown name, so the tests carry no numeric ids. The second test uses the process-wide
// DiagnosticLog, which it clears before and after, so that records neither reach it from elsewhere
// nor stay behind.
uint32_t Id(const char* name) {
  const TagPair* pair = TagDictionary::Instance().FindName(name, uint32_t(std::strlen(name)));
  return pair ? pair->id : kNoElement;
}

TEST(FactorySets, MessageSetsOfAListAreProfMsgSetsOfTheirKind) {
  // CreateOfKind answered null for SIGNONMSGSET, BANKMSGSET and the other sets of a MSGSETLIST.
  const char* const sets[] = {"SIGNONMSGSET",  "SIGNUPMSGSET",    "BANKMSGSET",     "CREDITCARDMSGSET",
                              "INVSTMTMSGSET", "INTERXFERMSGSET", "WIREXFERMSGSET", "BILLPAYMSGSET",
                              "EMAILMSGSET",   "SECLISTMSGSET",   "PROFMSGSET"};
  ElementFactory factory;
  for (const char* name : sets) {
    SCOPED_TRACE(name);
    uint32_t id = Id(name);
    ASSERT_NE(id, kNoElement);
    std::unique_ptr<Element> e(factory.CreateOfKind(id));
    ASSERT_NE(e, nullptr);
    // All eleven names share this one class, so the kind compared next is what tells one set from
    // another.
    EXPECT_NE(dynamic_cast<ProfMsgSet*>(e.get()), nullptr);
    EXPECT_EQ(e->Kind(), id);
  }
}

TEST(FactorySets, AMadeSetReadsItsVersionedSet) {
  // A set made by kind takes its versioned set like one made by the list.
  DiagnosticLog::Instance().Clear();
  ElementFactory factory;
  std::unique_ptr<Element> e(factory.CreateOfKind(Id("BANKMSGSET")));
  ASSERT_NE(e, nullptr);
  const std::string body = "<BANKMSGSETV1><MSGSETCORE><VER>1</MSGSETCORE></BANKMSGSETV1>";
  TagReader reader;
  reader.ReadBody(body.data(), uint32_t(body.size()), e.get());
  auto* set = dynamic_cast<ProfMsgSet*>(e.get());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->MsgSetsCount(), 1);
  EXPECT_EQ(set->GetMsgSets(0)->Kind(), Id("BANKMSGSETV1"));
  // Just the unexpected-child record matters here, as it would mean that the set did not take its
  // BANKMSGSETV1.
  for (uint32_t i = 0; i < DiagnosticLog::Instance().Count(); ++i)
    EXPECT_NE(DiagnosticLog::Instance().At(i)->code, kDiagUnexpectedChild)
        << DiagnosticLog::Instance().At(i)->tagText.Text();
  DiagnosticLog::Instance().Clear();
}

}  // namespace
