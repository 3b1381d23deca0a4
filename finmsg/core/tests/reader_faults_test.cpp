// Reading faults: children and values lost or cut without a diagnostic,
// unusable messages reported as read, values taken with trailing junk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DateTime.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/MessageSets.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/core/tests/MessageFixtures.h"

namespace {

using fixtures::TestFactory;

uint32_t Id(const char* name) {
  const TagPair* pair = TagDictionary::Instance().FindName(name, uint32_t(std::strlen(name)));
  return pair ? pair->id : kNoElement;
}

struct Logged {
  uint32_t code;
  std::string tag;
};

std::vector<Logged> Records() {
  std::vector<Logged> out;
  const DiagnosticLog& log = DiagnosticLog::Instance();
  for (uint32_t i = 0; i < log.Count(); ++i)
    out.push_back({log.At(i)->code, log.At(i)->tagText.Text() ? log.At(i)->tagText.Text() : ""});
  return out;
}

// The records of code whose tag text holds text.
int CountOf(uint32_t code, const std::string& text) {
  int n = 0;
  for (const Logged& r : Records())
    if (r.code == code && r.tag.find(text) != std::string::npos) ++n;
  return n;
}

std::string Dump() {
  std::string s;
  for (const Logged& r : Records()) s += std::to_string(r.code) + ":" + r.tag + " ";
  return s;
}

class ReaderFaults : public ::testing::Test {
protected:
  void SetUp() override {
    DiagnosticLog::Instance().Clear();
    ElementFactory::Install(&factory_);
  }
  void TearDown() override {
    ElementFactory::Install(new ElementFactory);
    DiagnosticLog::Instance().Clear();
  }
  TestFactory factory_;
};

// A set that cannot grow any more, as one holding 65,535 wrappers.
class FullSet : public MessageSetRequest {
public:
  uint16_t AddTransaction(uint32_t) override { return 0; }
  uint16_t AddSync(uint32_t) override { return 0; }
};

TEST_F(ReaderFaults, ChildrenAFullSetCannotAddAreLogged) {
  // A full message set answered 7 and the reader skipped the wrapper without a diagnostic.
  FullSet set;
  set.SetKind(Id("BANKMSGSRQV1"));
  EXPECT_EQ(set.OnChildStart(Token{Id("STMTTRNRQ"), "STMTTRNRQ"}), 7);
  EXPECT_EQ(CountOf(kDiagUnexpectedChild, "STMTTRNRQ"), 1) << Dump();
  DiagnosticLog::Instance().Clear();

  const std::string text =
      "<BANKMSGSRQV1><STMTTRNRQ><TRNUID>1</STMTTRNRQ><STMTTRNRQ><TRNUID>2</STMTTRNRQ>"
      "<STMTENDTRNRQ><TRNUID>3</STMTENDTRNRQ></BANKMSGSRQV1>";
  TagReader reader;
  // The top element is the set itself: read its content.
  const std::string content = text.substr(std::strlen("<BANKMSGSRQV1>"));
  reader.ReadBody(content.data(), uint32_t(content.size()), &set);
  EXPECT_EQ(set.TransactionCount(), 0);
  EXPECT_EQ(CountOf(kDiagUnexpectedChild, "STMTTRNRQ"), 2) << Dump();
  EXPECT_EQ(CountOf(kDiagUnexpectedChild, "STMTENDTRNRQ"), 1) << Dump();
  EXPECT_EQ(CountOf(kDiagUnexpectedLeaf, "TRNUID"), 0) << "skipped content is not read: " << Dump();
}

TEST_F(ReaderFaults, SecondSignOnAndStrayRootChildrenAreLogged) {
  // A second SONRQ and a document child other than OFX were dropped without a diagnostic.
  const std::string text =
      "OFXHEADER:100\r\n\r\n<OFX><SIGNONMSGSRQV1><SONRQ></SONRQ><SONRQ></SONRQ></SIGNONMSGSRQV1>"
      "</OFX><OTHER></OTHER>";
  RequestDocument doc;
  ReadMessage(text.data(), uint32_t(text.size()), doc);
  ASSERT_EQ(doc.RootCount(), 1);
  EXPECT_EQ(CountOf(kDiagUnexpectedChild, "SONRQ"), 1) << Dump();
  EXPECT_EQ(CountOf(kDiagUnexpectedChild, "OTHER"), 1) << Dump();
}

TEST_F(ReaderFaults, ZoneNameEndsAtTheFirstCharacterNotPrintable) {
  // Zone names kept CR, LF and what followed them and wrote them back.
  struct Case {
    const char* name;
    const char* text;
    const char* zone;
    const char* written;
    bool logged;
  };
  const Case cases[] = {
      {"colon form, CR LF", "19981231101500:EST\r\nX", "EST", "19981231101500:EST", true},
      {"colon form, LF first", "19981231101500:\nEST", "", "19981231101500", true},
      {"offset form, LF", "19981231101500[-5:EST\nX]", "EST", "19981231101500[-5:EST]", true},
      {"offset form, tab", "19981231101500[-5:E\tST]", "E", "19981231101500[-5:E]", true},
      {"printable", "19981231101500[-5:EST]", "EST", "19981231101500[-5:EST]", false},
      {"printable colon form", "19981231101500:UTC", "UTC", "19981231101500:UTC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    DateTime d;
    d.Parse(c.text);
    EXPECT_STREQ(d.zone.Text() ? d.zone.Text() : "", c.zone);
    TagString out;
    ASSERT_EQ(d.Text(out), 1);
    EXPECT_STREQ(out.Text(), c.written);
    EXPECT_EQ(CountOf(kDiagBadValue, ""), c.logged ? 1 : 0) << Dump();
  }
  DiagnosticLog::Instance().Clear();
  TimeOfDay t;
  t.Parse("101500:EST\r\n");
  EXPECT_STREQ(t.zone.Text(), "EST");
  EXPECT_EQ(CountOf(kDiagBadValue, "101500"), 1) << Dump();
}

const char kSignOnBody[] =
    "<OFX>\r\n<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n</OFX>\r\n";

TEST_F(ReaderFaults, UnusableMessagesAreLoggedAndFail) {
  // A part count past the end, a message of headers only and a zero byte in a value were read with an empty log.
  auto makePart = []() -> MessageDocument* { return new RequestDocument; };
  const std::string body = kSignOnBody;
  struct Case {
    const char* name;
    std::string text;
    const char* logged;  // text of the code 8 record
  };
  const Case cases[] = {
      {"count past the end",
       "OFXHEADER:100\r\n\r\n--B1\r\nPARTLENGTH:999999\r\n\r\n" + body + "--B1--\r\n",
       "PARTLENGTH 999999"},
      {"headers only", "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n", "no message body"},
      {"headers only, no blank line", "OFXHEADER:100\r\nDATA:OFXSGML\r\n", "no message body"},
      {"body without a root", "OFXHEADER:100\r\n\r\n<OTHER></OTHER>\r\n", "no message root"},
      {"part of headers only", "OFXHEADER:100\r\n\r\n--B1\r\nPARTLENGTH:0\r\n\r\n--B1--\r\n",
       "no message body"},
      {"no closing line", "OFXHEADER:100\r\n\r\n--B1\r\nPARTLENGTH:" + std::to_string(body.size()) +
                              "\r\n\r\n" + body,
       "no closing boundary line"},
      {"zero byte in a value",
       "OFXHEADER:100\r\n\r\n<OFX><SIGNONMSGSRQV1><SONRQ><USERID>us" + std::string(1, '\0') +
           "er\r\n</SONRQ></SIGNONMSGSRQV1></OFX>",
       "zero byte in a value"},
      {"zero byte in a header", "OFXHEADER:1" + std::string(1, '\0') + "00\r\n\r\n" + body,
       "zero byte in a header line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    MessageDocument multi;
    RequestDocument single;
    bool parts = c.text.find("--B1") != std::string::npos;
    MessageDocument& doc = parts ? multi : static_cast<MessageDocument&>(single);
    int32_t result = ReadMessage(c.text.data(), uint32_t(c.text.size()), doc, makePart);
    if (std::strcmp(c.name, "zero byte in a header") != 0) {
      EXPECT_EQ(result, 1);
    }
    EXPECT_EQ(CountOf(kDiagMarkup, c.logged), 1) << Dump();
  }

  // The sound forms read without a record.
  DiagnosticLog::Instance().Clear();
  const std::string good = "OFXHEADER:100\r\n\r\n--B1\r\nPARTLENGTH:" + std::to_string(body.size()) +
                           "\r\n\r\n" + body + "--B1--\r\n";
  MessageDocument multi;
  EXPECT_EQ(ReadMessage(good.data(), uint32_t(good.size()), multi, makePart), 0) << Dump();
  const std::string plain = "OFXHEADER:100\r\n\r\n" + body;
  RequestDocument single;
  EXPECT_EQ(ReadMessage(plain.data(), uint32_t(plain.size()), single), 0) << Dump();
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u) << Dump();
}

TEST_F(ReaderFaults, NumbersWithTrailingJunkAreRefused) {
  // ScanNumber stopped at the first character that was not a digit: "4x" read as 4.
  struct Case {
    const char* text;
    bool taken;
    uint16_t value;
  };
  const Case cases[] = {
      {"4x", false, 0},   {"4 x", false, 0}, {"4.5", false, 0}, {"12-", false, 0},
      {"4\x01", false, 0}, {"4", true, 4},    {" 4 ", true, 4},  {"+65535\r\n", true, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DiagnosticLog::Instance().Clear();
    uint16_t count = 7;
    EXPECT_EQ(ParseCount16(TagString(c.text), count), c.taken ? 1 : 0);
    EXPECT_EQ(count, c.taken ? c.value : 7);
    EXPECT_EQ(CountOf(kDiagBadValue, c.text), c.taken ? 0 : 1) << Dump();
    int16_t i16 = 7;
    int32_t i32 = 7;
    EXPECT_EQ(ParseInt16(TagString(c.text), i16), c.taken && c.value < 32768 ? 1 : 0);
    EXPECT_EQ(ParseInt32(TagString(c.text), i32), c.taken ? 1 : 0);
    EXPECT_EQ(ParsePositiveInt16(TagString(c.text), i16), c.taken && c.value < 32768 ? 1 : 0);
  }
}

TEST_F(ReaderFaults, DateThatDidNotParseKeepsItsTextThroughCopies) {
  // A date out of range was written back from its fields (1998-12-31 as 19980002).
  DateTime bad;
  bad.Parse("1998-12-31");
  ASSERT_NE(bad.UnparsedText(), nullptr);
  DateTime copy(bad);
  DateTime assigned;
  assigned.Assign(bad);
  for (const DateTime* d : {&bad, &copy, &assigned}) {
    TagString out;
    ASSERT_EQ(d->Text(out), 1);
    EXPECT_STREQ(out.Text(), "1998-12-31");
  }
  TimeOfDay time;
  time.Parse("2561");
  TagString out;
  ASSERT_EQ(TimeOfDay(time).Text(out), 1);
  EXPECT_STREQ(out.Text(), "2561");

  // Control characters do not come along; new fields, a new parse or a
  // clear write the fields again.
  DateTime cut;
  cut.Parse("19981331\r\nX");
  ASSERT_EQ(cut.Text(out), 1);
  EXPECT_STREQ(out.Text(), "19981331");
  // Nor do trailing blanks or characters past ASCII: the text written must
  // read back as itself.
  for (const char* text : {"20260 \n", "20260 \xEC"}) {
    cut.Parse(text);
    ASSERT_EQ(cut.Text(out), 1);
    EXPECT_STREQ(out.Text(), "20260");
  }
  // The fields are read from that same text: a date cut before a byte past
  // ASCII is the date its readable part names.
  cut.Parse("2026031\xECs");
  EXPECT_EQ(cut.UnparsedText(), nullptr);
  ASSERT_EQ(cut.Text(out), 1);
  EXPECT_STREQ(out.Text(), "20260301");
  bad.month = 12;
  bad.day = 31;
  bad.hour = 0;
  ASSERT_EQ(bad.Text(out), 1);
  EXPECT_STREQ(out.Text(), "19981231");
  copy.Parse("19990101");
  EXPECT_EQ(copy.UnparsedText(), nullptr);
  ASSERT_EQ(copy.Text(out), 1);
  EXPECT_STREQ(out.Text(), "19990101");
  assigned.Clear();
  ASSERT_EQ(assigned.Text(out), 1);
  EXPECT_STREQ(out.Text(), "00000000");
}

}  // namespace
