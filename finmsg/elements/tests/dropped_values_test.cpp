// Values a read must never lose or change without a word: a value too long
// to hold, an empty amount, a date that did not parse.
#include <gtest/gtest.h>

#include <string>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

int CountOf(uint32_t code, const std::string& text) {
  int n = 0;
  DiagnosticLog& log = DiagnosticLog::Instance();
  for (uint32_t i = 0; i < log.Count(); ++i) {
    const DiagnosticRecord* r = log.At(i);
    if (r->code == code && std::string(r->tagText.Text() ? r->tagText.Text() : "").find(text) != std::string::npos)
      ++n;
  }
  return n;
}

std::string Transaction(const std::string& leaves) {
  return "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>19981231" + leaves + "<FITID>1</STMTTRN>";
}

class DroppedValues : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }
};

TEST_F(DroppedValues, ValueOverTheBoundIsDroppedLoudlyAndReadingGoesOn) {
  // A 10 MB memo was emptied and the read answered success with an empty log.
  struct Case {
    const char* name;
    uint32_t length;
    bool kept;
  };
  const Case cases[] = {
      {"10 MB memo", 10000000, false},
      {"one past the bound", TagString::kMaxLength + 1, false},
      {"at the bound", TagString::kMaxLength, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    const std::string text = Transaction("<TRNAMT>-5.00<MEMO>" + std::string(c.length, 'm') + "<NAME>After");
    Envelope top;
    TagReader reader;
    int32_t result = reader.ReadBody(text.data(), uint32_t(text.size()), &top);
    auto* trn = static_cast<StmtTrn*>(top.First());
    ASSERT_NE(trn, nullptr);
    EXPECT_EQ(trn->IsPresent(741), 1) << "reading goes on after the value";
    EXPECT_STREQ(trn->GetName().Text(), "After");
    if (c.kept) {
      EXPECT_EQ(result, 0) << Diagnostics();
      EXPECT_EQ(trn->GetMemo().Length(), c.length);
      EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u) << Diagnostics();
    } else {
      EXPECT_EQ(result, kReadValueDropped);
      EXPECT_EQ(trn->IsPresent(725), 0) << "a dropped value leaves the memo absent";
      EXPECT_EQ(CountOf(kDiagMarkup, "MEMO: value of " + std::to_string(c.length) + " bytes dropped"), 1)
          << Diagnostics();
    }
  }
}

TEST_F(DroppedValues, DroppedValueIsTheResultOfTheWholeMessage) {
  const std::string body =
      "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>USD<BANKTRANLIST>" +
      Transaction("<TRNAMT>1<MEMO>" + std::string(TagString::kMaxLength + 10, 'x')) +
      "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
  const std::string text = "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n" + body;
  ResponseDocument doc;
  EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), doc), kReadValueDropped);
  EXPECT_EQ(CountOf(kDiagMarkup, "bytes dropped"), 1) << Diagnostics();

  // In a part of a multi-part body the later markup problem does not hide it.
  DiagnosticLog::Instance().Clear();
  const std::string parts = "OFXHEADER:100\r\n\r\n--B1\r\nPARTLENGTH:" + std::to_string(body.size()) +
                            "\r\n\r\n" + body + "\r\n";  // no closing line
  MessageDocument multi;
  auto makePart = []() -> MessageDocument* { return new ResponseDocument; };
  EXPECT_EQ(ReadMessage(parts.data(), uint32_t(parts.size()), multi, makePart), kReadValueDropped);
  EXPECT_EQ(CountOf(kDiagMarkup, "no closing boundary line"), 1) << Diagnostics();

  // A header line too long to hold, in the message and in a part.
  for (bool inPart : {false, true}) {
    SCOPED_TRACE(inPart ? "in a part" : "in the message");
    DiagnosticLog::Instance().Clear();
    const std::string line = "NEWFILEUID:" + std::string(TagString::kMaxLength + 1, 'u') + "\r\n";
    const std::string sound = "<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>\r\n";
    const std::string text =
        inPart ? "OFXHEADER:100\r\n\r\n--B1\r\n" + line + "PARTLENGTH:" + std::to_string(sound.size()) +
                     "\r\n\r\n" + sound + "--B1--\r\n"
               : "OFXHEADER:100\r\n" + line + "\r\n" + sound;
    MessageDocument multi;
    ResponseDocument single;
    MessageDocument& doc = inPart ? multi : static_cast<MessageDocument&>(single);
    EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), doc, makePart), kReadValueDropped);
    EXPECT_EQ(CountOf(kDiagMarkup, "header line of"), 1) << Diagnostics();
  }
}

TEST_F(DroppedValues, EmptyAmountIsAbsentWithADiagnostic) {
  // An empty TRNAMT became the amount 0, present, with an empty log.
  struct Case {
    const char* name;
    const char* text;
    bool present;
    uint32_t magnitude;
    uint16_t scale;
    int diagnostics;
  };
  const Case cases[] = {
      {"empty", "", false, 0, 0, 1},
      {"malformed keeps the reader's rule", "1.5x", true, 15, 2, 1},
      {"sound", "-12.50", true, 1250, 2, 0},
      {"zero", "0", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    StmtTrn trn;
    int32_t result = trn.OnLeaf(Token{994, "TRNAMT"}, c.text);
    EXPECT_EQ(result, c.present ? 0 : 5);
    EXPECT_EQ(trn.IsPresent(994), c.present ? 1 : 0);
    EXPECT_EQ(trn.GetTrnAmt().LowWord(), c.magnitude);
    EXPECT_EQ(trn.GetTrnAmt().Scale(), c.scale);
    EXPECT_EQ(int(DiagnosticLog::Instance().Count()), c.diagnostics) << Diagnostics();
    if (c.diagnostics) {
      EXPECT_EQ(DiagnosticLog::Instance().At(0)->code, kDiagBadValue);
    }
  }

  // Read from text: the transaction misses its required amount and writes none.
  DiagnosticLog::Instance().Clear();
  Envelope top;
  ReadInto(top, Transaction("<TRNAMT>"));
  auto* trn = static_cast<StmtTrn*>(top.First());
  ASSERT_NE(trn, nullptr);
  EXPECT_EQ(trn->IsPresent(994), 0);
  EXPECT_EQ(trn->IsValid(), 0);
  EXPECT_EQ(Written(*trn).find("TRNAMT"), std::string::npos) << Written(*trn);
  EXPECT_EQ(CountOf(kDiagBadValue, ""), 1) << Diagnostics();

  // A later empty amount keeps the former value; a class whose setters
  // record failed conversions adds a record of its own.
  DiagnosticLog::Instance().Clear();
  Oo order;
  ASSERT_EQ(order.SetUnitsFromText(TagString("7.25")), 1);
  EXPECT_EQ(order.SetUnitsFromText(TagString("")), 0);
  EXPECT_EQ(order.GetUnits().LowWord(), 725u);
  EXPECT_EQ(order.GetUnits().Scale(), 2);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 2u) << Diagnostics();
}

TEST_F(DroppedValues, DateThatDidNotParseIsWrittenBackAsItCame) {
  // A malformed date was logged and written back as month 00 (1998-12-31 as 19980002).
  struct Case {
    const char* name;
    const char* text;
    const char* written;
    bool logged;
  };
  const Case cases[] = {
      {"separators", "1998-12-31", "1998-12-31", true},
      {"month 13", "19981331", "19981331", true},
      {"day 0", "19981200", "19981200", true},
      {"hour 24", "19981231240000", "19981231240000", true},
      {"letters", "1998AB31", "1998AB31", true},
      {"escaped characters", "1998<12>", "1998&lt;12&gt;", true},
      {"sound date", "19981231", "19981231", false},
      {"sound date-time", "19981231101500.5[-5:EST]", "19981231101500.500[-5:EST]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    StmtTrn trn;
    trn.OnLeaf(Token{563, "DTPOSTED"}, c.text);
    EXPECT_EQ(CountOf(kDiagBadValue, c.text), c.logged ? 1 : 0) << Diagnostics();
    const std::string written = Written(trn);
    EXPECT_NE(written.find("<DTPOSTED>" + std::string(c.written) + "\n"), std::string::npos) << written;
  }
}

}  // namespace
