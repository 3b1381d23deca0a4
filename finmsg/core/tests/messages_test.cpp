#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/SyncContainers.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"
#include "finmsg/core/tests/MessageFixtures.h"

namespace {

using fixtures::Body;
using fixtures::TestFactory;
using fixtures::TestStatus;

class Messages : public ::testing::Test {
protected:
  void SetUp() override {
    DiagnosticLog::Instance().Clear();
    // The log is cleared first so that Count() checks see only what the running test caused.
    ElementFactory::Install(&factory_);
  }
  void TearDown() override {
    // factory_ is a member of the fixture and dies with it. Installing another factory here keeps
    // the installed pointer from dangling between tests.
    ElementFactory::Install(new ElementFactory);
    DiagnosticLog::Instance().Clear();
  }
  // The string is built from pointer and length, so it does not depend on a terminating zero. A
  // failed write is recorded without stopping the test, and whatever reached the buffer is still
  // returned.
  static std::string Write(Element& e) {
    MessageBuffer b;
    TagWriter w;
    EXPECT_EQ(w.Write(&b, &e), 0);
    return std::string(b.Data(), b.Length());
  }
  // Goes through the installed factory, so it yields the fixture kinds. The static_casts to Body*
  // in the tests rely on that and are not checked at run time.
  static Element* B(uint32_t kind) { return ElementFactory::Instance()->CreateOfKind(kind); }
  // A null uid or inner leaves that part unset, which allows incomplete wrappers. The caller
  // receives a raw pointer and normally hands it straight to a message set.
  static TransactionRequest* Wrapper(uint32_t kind, const char* uid, Element* inner) {
    TransactionRequest* t = new TransactionRequest;
    t->SetKind(kind);
    if (uid) t->SetTrnUid(TagString(uid));
    if (inner) t->SetRequest(inner);
    return t;
  }
  TestFactory factory_;
};

// Aggregates have end tags while simple values such as TRNUID end at the line break. Every line
// ends in CRLF and a blank line separates the headers from the body, so any change in the written
// layout breaks the comparison.
const char kStatementRequest[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX>\r\n<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n<DTCLIENT>19981231\r\n<USERID>user\r\n"
    "<USERPASS>secret\r\n<LANGUAGE>ENG\r\n<FI>\r\n<ORG>Bank\r\n</FI>\r\n<APPID>TAXDESK\r\n"
    "<APPVER>0500\r\n</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n"
    "<TRNUID>1001\r\n<STMTRQ>\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>999\r\n"
    "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n</STMTRQ>\r\n</STMTTRNRQ>\r\n</BANKMSGSRQV1>\r\n"
    "</OFX>\r\n";

// The message sets are added in the opposite order to the one expected in the text. A match
// therefore shows that the root, not the caller, decides the order.
TEST_F(Messages, RequestIsWrittenInFixedOrderAndReadsBack) {
  RequestDocument doc;
  ASSERT_EQ(doc.SetStandardHeaders(nullptr), 1);
  RequestRoot* root = new RequestRoot;
  ASSERT_EQ(doc.AddRoot(root), 1);

  MessageSetRequest* bank = new MessageSetRequest;
  bank->SetKind(427);
  Body* account = static_cast<Body*>(B(415));
  account->Leaf(418, "121000248")->Leaf(376, "999")->Leaf(390, "CHECKING");
  Body* stmtrq = static_cast<Body*>(B(945));
  // Pushing into items directly nests an element, where Leaf() adds a plain value. Items are
  // written in the order they were added, which is why FI is pushed between LANGUAGE (703) and
  // APPID (399).
  stmtrq->items.push_back({415, account, ""});
  EXPECT_EQ(bank->AppendTransaction(Wrapper(948, "1001", stmtrq)), 1);
  EXPECT_EQ(root->AppendMessageSet(bank), 1);

  MessageSetRequest* signon = new MessageSetRequest;
  signon->SetKind(922);
  Body* sonrq = static_cast<Body*>(B(932));
  sonrq->Leaf(549, "19981231")->Leaf(1009, "user")->Leaf(1011, "secret")->Leaf(703, "ENG");
  Body* fi = static_cast<Body*>(B(600));
  fi->Leaf(769, "Bank");
  sonrq->items.push_back({600, fi, ""});
  sonrq->Leaf(399, "TAXDESK")->Leaf(400, "0500");
  EXPECT_EQ(signon->SetSignOn(sonrq), 1);
  EXPECT_EQ(root->AppendMessageSet(signon), 1);

  EXPECT_EQ(root->IsValid(), 1);
  EXPECT_EQ(bank->IsValid(), 1);
  EXPECT_EQ(static_cast<TransactionRequest*>(bank->TransactionAt(0))->IsValid(), 1);
  std::string text = Write(doc);
  EXPECT_EQ(text, kStatementRequest);

  RequestDocument back;
  EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), back), 0);
  // Reading the program's own output must raise no diagnostics, not merely return 0.
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
  ASSERT_EQ(back.RootCount(), 1);
  EXPECT_EQ(back.RootAt(0)->MessageSetCount(), 2);
  EXPECT_EQ(Write(back), text);
  EXPECT_STREQ(back.Header(0), "100");
}

// The stand-in body wrote a text that runs to its end tag (MSGBODY) without
// that end tag, so reading the written message swallowed the rest of it.
TEST_F(Messages, StandInBodyClosesTextsThatRunToTheirEndTag) {
  const std::string text =
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<MSGBODY>line &lt;one&gt;\r\n</MSGBODY>\r\n<DTSERVER>19981231\r\n"
      "</SONRS>\r\n</SIGNONMSGSRSV1>\r\n</OFX>\r\n";
  ResponseDocument doc;
  EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), doc), 0);
  std::string written = Write(doc);
  // Searches for a fragment because the written document may have something ahead of the OFX tag
  // that the input lacks. The fragment also shows that the escaped brackets stay escaped and that
  // DTSERVER follows as a separate element.
  EXPECT_NE(written.find("<MSGBODY>line &lt;one&gt;\r\n</MSGBODY>\r\n<DTSERVER>19981231\r\n</SONRS>"),
            std::string::npos)
      << written;
  // A second read and write must give the same text. If MSGBODY lost its end tag, DTSERVER would
  // be taken into the message text and this comparison would fail.
  ResponseDocument back;
  EXPECT_EQ(ReadMessage(written.data(), uint32_t(written.size()), back), 0);
  EXPECT_EQ(Write(back), written);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

TEST_F(Messages, ResponseWithStatusAndErrorValidity) {
  const std::string text =
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<DTSERVER>19981231\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n"
      "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1001\r\n<STATUS>\r\n<CODE>2000\r\n<SEVERITY>ERROR\r\n"
      "</STATUS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  ResponseDocument doc;
  TagReader reader;
  // Calls the reader's body entry point directly, since this text starts at the OFX tag without a
  // header block.
  ASSERT_EQ(reader.ReadBody(text.data(), uint32_t(text.size()), &doc), 0);
  ASSERT_EQ(doc.RootCount(), 1);
  ResponseRoot* root = doc.RootAt(0);
  ASSERT_EQ(root->MessageSetCount(), 2);
  EXPECT_EQ(root->IsValid(), 1);
  MessageSetResponse* bank = root->MessageSetAt(1);
  ASSERT_NE(bank, nullptr);
  auto* trnrs = static_cast<TransactionResponse*>(bank->TransactionAt(0));
  ASSERT_NE(trnrs, nullptr);
  EXPECT_EQ(trnrs->IsErrorStatus(), 1);
  EXPECT_EQ(trnrs->IsValid(), 1) << "an error status needs no inner response";
  // With severity 0 the status no longer counts as an error, so the missing inner response now
  // makes the same wrapper invalid.
  static_cast<TestStatus*>(trnrs->Status())->severity = 0;
  EXPECT_EQ(trnrs->IsValid(), 0);
  // Puts the error severity back, because the write below has to reproduce SEVERITY ERROR from the
  // input.
  static_cast<TestStatus*>(trnrs->Status())->severity = 2;
  std::string body = Write(doc);
  EXPECT_EQ(body.substr(body.find("<OFX>")), text);
}

TEST_F(Messages, SetsWriteTheirKindsInOrderAndKeepWhatTheyDoNotAllow) {
  MessageSetRequest bank;
  bank.SetKind(427);
  // The kinds are deliberately out of order. Although 943 is added first, STMTTRNRQ (948) must
  // come out ahead of it, and likewise sync 421 must precede 655.
  const uint32_t added[] = {943, 948, 943};
  for (uint32_t kind : added) bank.AppendTransaction(Wrapper(kind, "1", B(kind == 948 ? 945 : 941)));
  for (uint32_t kind : {862u, 655u, 421u, 958u}) {
    SyncRequest* s = new SyncRequest;
    s->SetKind(kind);
    bank.AppendSync(s);
  }
  std::string text = Write(bank);
  std::vector<std::string> order;
  for (const char* tag : {"<STMTTRNRQ>", "<STMTENDTRNRQ>", "<BANKMAILSYNCRQ>", "<STPCHKSYNCRQ>",
                          "<INTRASYNCRQ>", "<RECINTRASYNCRQ>"}) {
    // The opening bracket is part of the search text, so INTRASYNCRQ cannot match inside
    // RECINTRASYNCRQ. With two wrappers of kind 943, find() gives the position of the first.
    size_t at = text.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    order.push_back(tag);
    if (order.size() > 1) {
      EXPECT_GT(at, text.find(order[order.size() - 2])) << tag;
    }
  }

  // A credit-card set keeps an STMTTRNRQ it was given, answers 7 and never writes it.
  MessageSetRequest card;
  card.SetKind(514);
  // Takes the place of the parser: Attach makes itself the handler of the new element and reports
  // success, so OnChildStart can be called without running a TagReader.
  struct Handler : ParseHandler {
    uint16_t Attach(Element* e) override {
      e->SetParseHandler(this);
      return 1;
    }
    void CloseCurrent() override {}
  } handler;
  card.SetParseHandler(&handler);
  EXPECT_EQ(card.OnChildStart(Token{948, "STMTTRNRQ"}), 7);
  EXPECT_EQ(card.TransactionCount(), 1);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 1u) << "the unallowed kind is reported";
  // The set holds only the unallowed transaction, so not even its own enclosing tag is written.
  EXPECT_EQ(Write(card), "");
  EXPECT_EQ(card.OnChildStart(Token{301, "X.P301"}), 7);
  EXPECT_EQ(card.OnLeaf(Token{741, "NAME"}, "x"), 0);

  MessageSetRequest empty;
  empty.SetKind(432);
  EXPECT_EQ(empty.IsValid(), 0);
  // ChildCount() can be 1 while the child itself is null, so code walking the children has to
  // check each pointer.
  EXPECT_EQ(empty.ChildCount(), 1);
  EXPECT_EQ(empty.ChildAt(0), nullptr);
  SyncRequest* payee = new SyncRequest;
  payee->SetKind(785);
  empty.AppendSync(payee);
  // One sync request is enough to make this set valid, with no transaction in it.
  EXPECT_EQ(empty.IsValid(), 1);
}

TEST_F(Messages, WrapperValidity) {
  struct Handler : ParseHandler {
    uint16_t Attach(Element* e) override {
      e->SetParseHandler(this);
      return 1;
    }
    void CloseCurrent() override {}
  } handler;
  struct Case { const char* name; uint32_t kind; std::vector<uint32_t> inner; bool uid; bool valid; };
  // A wrapper needs a TRNUID and an inner request that fits its kind, except for the private kind
  // 290, which passes without an inner one. Kind 642 takes 638, 636 or 634, and a later arrival
  // replaces the earlier.
  const Case cases[] = {
      {"statement", 948, {945}, true, true},
      {"no TRNUID", 948, {945}, false, false},
      {"wrong inner kind", 948, {653}, true, false},
      {"transfer", 642, {638}, true, true},
      {"transfer replaced", 642, {638, 636}, true, true},
      {"all three arrived", 642, {638, 636, 634}, true, true},
      {"no inner", 948, {}, true, false},
      {"private", 290, {}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases may log something, such as the one with the wrong inner kind. Clearing for
    // each case leaves the log empty after the last, which the count of 1 below the loop depends
    // on.
    DiagnosticLog::Instance().Clear();
    TransactionRequest w;
    w.SetKind(c.kind);
    w.SetParseHandler(&handler);
    for (uint32_t id : c.inner) w.OnChildStart(Token{id, "INNER"});
    if (c.uid) w.OnLeaf(Token{kTrnUidId, "TRNUID"}, "7");
    EXPECT_EQ(w.IsValid(), c.valid);
    uint16_t present = 0;
    for (uint32_t id : c.inner) present += w.IsPresent(id);
    // The bound is 1 and not an exact value because cases without an inner kind add up to 0. For
    // 638, 636, 634 a sum of 3 would mean that replaced kinds were still marked present.
    EXPECT_LE(present, 1) << "a replaced inner kind keeps no presence bit";
  }
  TransactionRequest w;
  w.SetKind(948);
  w.OnLeaf(Token{978, "TAN"}, "t");
  w.OnLeaf(Token{503, "CLTCOOKIE"}, "c");
  w.OnLeaf(Token{996, "TRNUID"}, "u");
  w.OnLeaf(Token{741, "NAME"}, "n");
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 1u);
  // The leaves arrive as TAN, CLTCOOKIE, TRNUID and leave in the fixed order. NAME does not belong
  // here, so it is logged once and left out of the text.
  EXPECT_EQ(Write(w), "<TRNUID>u\r\n<CLTCOOKIE>c\r\n<TAN>t\r\n");
}

TEST_F(Messages, SyncValidity) {
  struct Case { const char* name; uint32_t kind; std::vector<uint32_t> leaves; std::vector<uint32_t> accounts; bool valid; };
  // Of 986, 987 and 879 exactly one may be present, and 883 is required as well: {986, 883}
  // passes, while {986, 879, 883} has two of the three and fails. Kind 421 also wants its flags
  // 626 and 1008, and kind 655 wants an account.
  const Case cases[] = {
      {"token", 386, {986, 883}, {}, true},
      {"token and refresh", 386, {986, 879, 883}, {}, false},
      {"none of the three", 386, {883}, {}, false},
      {"all three", 386, {986, 987, 879, 883}, {}, false},
      {"no reject flag", 386, {986}, {}, false},
      {"bank mail", 421, {986, 883, 626, 1008}, {415}, true},
      {"second account replaces the first", 421, {986, 883, 626, 1008}, {415, 461}, true},
      {"bank mail without flags", 421, {986, 883}, {415}, false},
      {"intra without account", 655, {986, 883}, {}, false},
      {"inter without account", 640, {986, 883}, {}, true},
  };
  struct Handler : ParseHandler {
    uint16_t Attach(Element* e) override {
      e->SetParseHandler(this);
      return 1;
    }
    void CloseCurrent() override {}
  } handler;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SyncRequest s;
    s.SetKind(c.kind);
    s.SetParseHandler(&handler);
    // TOKEN gets a number-like text and the other leaves get Y, because a flag with an unusable
    // value is not recorded as present, as the REFRESH check further down shows.
    for (uint32_t id : c.leaves) s.OnLeaf(Token{id, "LEAF"}, id == 986 ? "0" : "Y");
    for (uint32_t id : c.accounts) EXPECT_EQ(s.OnChildStart(Token{id, "ACCT"}), 0);
    EXPECT_EQ(s.IsValid(), c.valid);
    if (c.accounts.size() > 1) {
      ASSERT_NE(s.Account(), nullptr);
      // The last account wins, and the presence of the first must be withdrawn along with it.
      // Otherwise IsPresent() would report an element that is no longer held.
      EXPECT_EQ(s.Account()->Kind(), c.accounts.back());
      EXPECT_EQ(s.IsPresent(c.accounts.front()), 0);
    }
  }
  // The request of kind 640 was valid without an account, but the matching response is not.
  SyncResponse inter;
  inter.SetKind(641);
  inter.OnLeaf(Token{986, "TOKEN"}, "5");
  EXPECT_EQ(inter.IsValid(), 0) << "an INTERSYNCRS needs its BANKACCTFROM";
  SyncRequest r;
  r.SetKind(386);
  DiagnosticLog::Instance().Clear();
  r.OnLeaf(Token{879, "REFRESH"}, "maybe");
  EXPECT_EQ(r.IsPresent(879), 0);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 1u);
  EXPECT_EQ(r.ChildCount(), 1);
  EXPECT_EQ(r.ChildAt(0), nullptr);
}

TEST_F(Messages, RootsOrderSetsAndRefuseGaps) {
  RequestRoot root;
  MessageSetRequest* bank = new MessageSetRequest;
  bank->SetKind(427);
  bank->AppendTransaction(Wrapper(948, "1", B(945)));
  root.AppendMessageSet(bank);
  MessageSetRequest* signon = new MessageSetRequest;
  signon->SetKind(922);
  signon->SetSignOn(B(932));
  root.AppendMessageSet(signon);
  std::string text = Write(root);
  EXPECT_LT(text.find("<SIGNONMSGSRQV1>"), text.find("<BANKMSGSRQV1>"));
  MessageSetRequest* far = new MessageSetRequest;
  far->SetKind(838);
  // The root holds two sets, so index 2 would be next and index 3 would leave a gap. The refused
  // set stays with the caller, hence the delete.
  EXPECT_EQ(root.SetMessageSetAt(3, far), 0);
  delete far;
  RequestRoot lonely;
  EXPECT_EQ(lonely.IsValid(), 0);
  EXPECT_EQ(lonely.OnLeaf(Token{741, "NAME"}, "x"), 0);
  // Unlike a transaction wrapper, a root ignores a stray leaf without logging it.
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

TEST_F(Messages, MultiPartBodies) {
  MessageDocument doc;
  doc.SetHeader(0, "100");
  ASSERT_EQ(doc.SetBoundary("B1"), 1);
  for (int i = 0; i < 2; ++i) {
    RequestDocument* part = new RequestDocument;
    RequestRoot* root = new RequestRoot;
    MessageSetRequest* signon = new MessageSetRequest;
    signon->SetKind(922);
    signon->SetSignOn(B(932));
    root->AppendMessageSet(signon);
    part->AddRoot(root);
    ASSERT_EQ(doc.AddPart(part), 1);
  }
  doc.SetTrailingText("end");
  const std::string body = "<OFX>\r\n<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n</OFX>\r\n";
  // The parts were given no headers, so these lines are supplied on writing. PARTLENGTH counts the
  // bytes of the body alone, here 71, without the part's headers or the boundary line.
  const std::string partHeaders = "PARTLENGTH:" + std::to_string(body.size()) +
                                  "\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n\r\n";
  EXPECT_EQ(Write(doc), "OFXHEADER:100\r\n\r\n--B1\r\n" + partHeaders + body + "--B1\r\n" + partHeaders +
                            body + "end\r\n--B1--\r\n");
  EXPECT_STREQ(doc.Part(0)->Header(kPartLengthSlot), std::to_string(body.size()).c_str());

  std::string text = Write(doc);
  // The reader has to create a document for each part but cannot know its type, so the caller
  // supplies this function.
  auto makePart = []() -> MessageDocument* { return new RequestDocument; };
  MessageDocument back;
  ASSERT_EQ(ReadMessage(text.data(), uint32_t(text.size()), back, makePart), 0);
  ASSERT_EQ(back.PartCount(), 2);
  EXPECT_STREQ(back.Boundary().Text(), "B1");
  EXPECT_EQ(Write(back), text);

  // A count past the end of the input is not trusted: the body runs to the boundary.
  std::string lying = text;
  // The offset 11 skips "PARTLENGTH:", so only the number in the first part changes. Both parts
  // are still recovered, the result 1 reports the problem, and writing again restores the correct
  // count.
  lying.replace(lying.find("PARTLENGTH:") + 11, std::to_string(body.size()).size(), "999999");
  MessageDocument guarded;
  EXPECT_EQ(ReadMessage(lying.data(), uint32_t(lying.size()), guarded, makePart), 1);
  ASSERT_EQ(guarded.PartCount(), 2);
  EXPECT_EQ(Write(guarded), text);
  // The text is 302 bytes long, so the cut at 151 falls two bytes before the end of the first
  // body. The declared 71 bytes are not all there and no further boundary follows.
  std::string cut = text.substr(0, text.size() / 2);
  MessageDocument truncated;
  EXPECT_EQ(ReadMessage(cut.data(), uint32_t(cut.size()), truncated, makePart), 1);
}

TEST_F(Messages, HeaderDataThatCouldStartALineIsRefused) {
  // A value with CR or LF wrote a header line or a boundary of the caller's choosing.
  MessageDocument doc;
  EXPECT_EQ(doc.SetHeader(3, "102\r\nEVIL:1"), 0);
  EXPECT_EQ(doc.HasHeader(3), 0);
  // Slot 12 has no name of its own and is refused here. It is accepted below through
  // AddHeaderPair, which carries a name.
  EXPECT_EQ(doc.SetHeader(12, "x"), 0);
  TagString badName("A:B"), name("X-NOTE");
  // A colon separates name from value in a header line, so a name containing one could not be read
  // back correctly.
  EXPECT_EQ(doc.AddHeaderPair(12, "v", &badName), kWriteNotAccepted);
  EXPECT_EQ(doc.AddHeaderPair(12, "v\n", &name), kWriteNotAccepted);
  EXPECT_EQ(doc.AddHeaderPair(12, "v", &name), 0);
  EXPECT_EQ(doc.AddHeaderPair(2, "OFXSGML", nullptr), 0);
  EXPECT_EQ(doc.SetBoundary("--\r\n<OFX>"), 0);
  EXPECT_EQ(doc.SetTrailingText("a\nb"), 0);
  // Headers come out in the order they were added, with X-NOTE ahead of DATA, and none of the
  // refused values leaves a trace. A null name makes slot 2 use its standard name.
  EXPECT_EQ(Write(doc), "X-NOTE:v\r\nDATA:OFXSGML\r\n\r\n");
  EXPECT_EQ(doc.OnChildStart(Token{747, "OFX"}), 2);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
}

}  // namespace
