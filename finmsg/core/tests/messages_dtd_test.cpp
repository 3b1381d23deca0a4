// Checks written messages with independent readers: OpenSP's onsgmls against
// the OFX DTD that libofx ships, and libofx's ofxdump for responses. The DTD
// copy also accepts the spellings CHKANDDEBIT and CANCWND beside its own
// CHKANDDEB and CANCELWND.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/tests/MessageFixtures.h"

namespace {

using fixtures::Body;
using fixtures::TestFactory;

const char kDtdDir[] = "/usr/share/libofx7/libofx/dtd";

// A file that can't be opened gives an empty string, which SetUp uses as its test for a missing
// DTD.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces existing content, so tests can reuse the same file names in dir_. The stream closes on
// return, before a checker is started on the file.
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Continues after the inserted text, because some replacements contain the text they replace: the
// new CHKANDDEB declaration begins with the old one and would otherwise match forever. The search
// text must not be empty. When nothing matches, the string stays as it is and no error is raised.
// The attribute is needed because the calls are compiled out on Windows.
[[maybe_unused]] void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Prepares a directory with a widened DTD and installs a factory for test elements, then offers
// helpers to build, write and check messages. The helpers that run checkers reuse fixed file names
// in dir_, so two such tests must not run at the same time in one directory.
class Checkers : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the checkers are host programs";
#else
    // The shell command returns 0 when both programs are found. The DTD is tested by reading it,
    // and a skip here keeps the test body from running.
    if (std::system("command -v onsgmls >/dev/null && command -v ofxdump >/dev/null") != 0 ||
        ReadAll(std::string(kDtdDir) + "/ofx160.dtd").empty())
      GTEST_SKIP() << "onsgmls, ofxdump or the OFX DTD is missing (packages opensp, ofx)";
    dir_ = std::string(TD_TEST_OUT) + "/dtd";
    std::system(("mkdir -p " + dir_).c_str());
    // These files are copied unchanged beside the widened DTD, since dir_ is also what ofxdump
    // receives as its DTD path.
    for (const char* f : {"opensp.dcl", "ofx201.dtd", "ofc.dtd"})
      WriteAll(dir_ + "/" + f, ReadAll(std::string(kDtdDir) + "/" + f));
    std::string dtd = ReadAll(std::string(kDtdDir) + "/ofx160.dtd");
    // Widening takes two steps: the content models accept either name here, and the added names
    // get their own element declarations below. The search strings must match the installed DTD to
    // the character, tabs included.
    ReplaceAll(dtd, "CHKANDDEB? ,", "(CHKANDDEB | CHKANDDEBIT)? ,");
    ReplaceAll(dtd, "CANCELWND ,", "(CANCELWND | CANCWND) ,");
    ReplaceAll(dtd, "<!ELEMENT CHKANDDEB\t- o\t%AMTTYPE>",
               "<!ELEMENT CHKANDDEB\t- o\t%AMTTYPE>\n<!ELEMENT CHKANDDEBIT - o %AMTTYPE>");
    ReplaceAll(dtd, "<!ELEMENT CANCELWND\t- o\t%DAYSPANTYPE>",
               "<!ELEMENT CANCELWND\t- o\t%DAYSPANTYPE>\n<!ELEMENT CANCWND - o %DAYSPANTYPE>");
    WriteAll(dir_ + "/ofx160.dtd", dtd);
    // The log is shared by the whole process, so tests that expect a count of 0 need it emptied
    // first.
    DiagnosticLog::Instance().Clear();
    ElementFactory::Install(&factory_);
#endif
  }
  // factory_ dies with the fixture, so another factory has to be installed before that. GoogleTest
  // runs this even when SetUp skipped the test.
  void TearDown() override { ElementFactory::Install(new ElementFactory); }

  // The body (after the header block) passes onsgmls; its messages if not.
  std::string SgmlErrors(const std::string& message) {
    // The header block is not SGML; the returned offset is where the body begins, and just that
    // part goes to onsgmls.
    uint32_t body = TagReader::ReadHeaderBlock(message.data(), uint32_t(message.size()), nullptr);
    WriteAll(dir_ + "/body.sgml", message.substr(body));
    // onsgmls reads the three files as one document, so the order matters: declaration, DTD, then
    // body. With -s it prints errors alone, and both streams end up in out.txt.
    std::string cmd = "onsgmls -s " + dir_ + "/opensp.dcl " + dir_ + "/ofx160.dtd " + dir_ +
                      "/body.sgml >" + dir_ + "/out.txt 2>&1";
    int rc = std::system(cmd.c_str());
    // The exit note keeps the result non-empty even if the checker failed without printing, so a
    // comparison with an empty string can't pass by mistake.
    return rc == 0 ? "" : ReadAll(dir_ + "/out.txt") + "(exit " + std::to_string(rc) + ")";
  }

  // Unlike SgmlErrors, this hands over the whole message with its header block. The output is
  // filled on success too, so callers can look for values in it.
  int OfxDump(const std::string& message, std::string& output) {
    WriteAll(dir_ + "/message.ofx", message);
    std::string cmd = "OFX_DTD_PATH=" + dir_ + " ofxdump " + dir_ + "/message.ofx >" + dir_ +
                      "/dump.txt 2>&1";
    int rc = std::system(cmd.c_str());
    output = ReadAll(dir_ + "/dump.txt");
    return rc;
  }

  // The cast is unchecked: kind must be one for which the installed factory makes a Body.
  static Body* B(uint32_t kind) { return static_cast<Body*>(ElementFactory::Instance()->CreateOfKind(kind)); }

  static Body* SignOnRequest() {
    Body* sonrq = B(932);
    sonrq->Leaf(549, "19981231")->Leaf(1009, "user")->Leaf(1011, "secret")->Leaf(703, "ENG");
    sonrq->Leaf(399, "APP")->Leaf(400, "0500");
    return sonrq;
  }

  static std::string Write(Element& e) {
    MessageBuffer b;
    TagWriter w;
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
    // void.
    EXPECT_EQ(w.Write(&b, &e), 0);
    return std::string(b.Data(), b.Length());
  }

  // A request document with a sign-on and one wrapper of `kind` around inner.
  static std::string Request(uint32_t setKind, uint32_t wrapperKind, Element* inner) {
    RequestDocument doc;
    doc.SetStandardHeaders("1001");
    RequestRoot* root = new RequestRoot;
    // The root is attached while still empty and filled afterwards. The objects made with new are
    // handed to the tree and not deleted here.
    doc.AddRoot(root);
    MessageSetRequest* set = new MessageSetRequest;
    set->SetKind(setKind);
    TransactionRequest* t = new TransactionRequest;
    t->SetKind(wrapperKind);
    t->SetTrnUid(TagString("1001"));
    t->SetRequest(inner);
    set->AppendTransaction(t);
    root->AppendMessageSet(set);
    MessageSetRequest* signon = new MessageSetRequest;
    signon->SetKind(922);
    signon->SetSignOn(SignOnRequest());
    // Added last on purpose of order: the DTD wants the sign-on set first, so a valid result also
    // shows that writing does not follow the order of adding.
    root->AppendMessageSet(signon);
    return Write(doc);
  }

  std::string dir_;
  TestFactory factory_;
};

TEST_F(Checkers, StatementRequestIsValidSgml) {
  Body* account = B(415);
  account->Leaf(418, "121000248")->Leaf(376, "999")->Leaf(390, "CHECKING");
  Body* stmtrq = B(945);
  // The item repeats the kind its element was made with; its text is empty because the content
  // lies in the child.
  stmtrq->items.push_back({415, account, ""});
  std::string text = Request(427, 948, stmtrq);
  EXPECT_EQ(SgmlErrors(text), "") << text;
}

TEST_F(Checkers, ProfileRequestIsValidSgml) {
  Body* profrq = B(840);
  profrq->Leaf(499, "NONE")->Leaf(567, "19990101");
  std::string text = Request(838, 842, profrq);
  EXPECT_EQ(SgmlErrors(text), "") << text;
}

TEST_F(Checkers, StatementResponsePassesBothReaders) {
  const std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
      "<DTSERVER>19981231120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n"
      "<STMTTRNRS>\r\n<TRNUID>1001\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
      "<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>999\r\n<ACCTTYPE>CHECKING\r\n"
      "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>19981201\r\n<DTEND>19981231\r\n<STMTTRN>\r\n"
      "<TRNTYPE>DEBIT\r\n<DTPOSTED>19981215\r\n<TRNAMT>-12.50\r\n<FITID>T1\r\n<NAME>Caf&amp;e\r\n"
      "</STMTTRN>\r\n</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>100.00\r\n<DTASOF>19981231\r\n"
      "</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  ResponseDocument doc;
  // Stops the test on failure, as the comparisons below mean nothing for a half-read document.
  ASSERT_EQ(ReadMessage(text.data(), uint32_t(text.size()), doc), 0);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
  std::string written = Write(doc);
  // Byte equality covers line ends, element order and the entity in the name, which must come out
  // as &amp; again.
  EXPECT_EQ(written, text);
  EXPECT_EQ(SgmlErrors(written), "");
  std::string dump;
  EXPECT_EQ(OfxDump(written, dump), 0) << dump;
  // A zero exit code doesn't show that the transaction was understood; T1 is its FITID and must
  // appear in the dump.
  EXPECT_NE(dump.find("T1"), std::string::npos) << dump;
}

TEST_F(Checkers, ProfileResponsePassesBothReaders) {
  // The same core stands in all three message sets, so the reader has to attach it under three
  // different parents.
  const std::string core =
      "<MSGSETCORE>\r\n<VER>1\r\n<URL>https://ofx.example/\r\n<OFXSEC>NONE\r\n<TRANSPSEC>Y\r\n"
      "<SIGNONREALM>R\r\n<LANGUAGE>ENG\r\n<SYNCMODE>LITE\r\n<RESPFILEER>N\r\n</MSGSETCORE>\r\n";
  const std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
      "<DTSERVER>19981231120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<PROFMSGSRSV1>\r\n"
      "<PROFTRNRS>\r\n<TRNUID>1002\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<PROFRS>\r\n"
      "<MSGSETLIST>\r\n<SIGNONMSGSET>\r\n<SIGNONMSGSETV1>\r\n" + core +
      "</SIGNONMSGSETV1>\r\n</SIGNONMSGSET>\r\n<EMAILMSGSET>\r\n<EMAILMSGSETV1>\r\n" + core +
      "<MAILSUP>Y\r\n<GETMIMESUP>N\r\n</EMAILMSGSETV1>\r\n</EMAILMSGSET>\r\n<PROFMSGSET>\r\n"
      "<PROFMSGSETV1>\r\n" + core +
      "</PROFMSGSETV1>\r\n</PROFMSGSET>\r\n</MSGSETLIST>\r\n<SIGNONINFOLIST>\r\n<SIGNONINFO>\r\n"
      "<SIGNONREALM>R\r\n<MIN>4\r\n<MAX>32\r\n<CHARTYPE>ALPHAORNUMERIC\r\n<CASESEN>N\r\n<SPECIAL>Y\r\n"
      "<SPACES>N\r\n<PINCH>N\r\n<CHGPINFIRST>N\r\n</SIGNONINFO>\r\n</SIGNONINFOLIST>\r\n"
      "<DTPROFUP>19981201\r\n<FINAME>Bank &amp; Trust\r\n<ADDR1>1 Main St\r\n<CITY>Town\r\n"
      "<STATE>CA\r\n<POSTALCODE>90000\r\n<COUNTRY>USA\r\n</PROFRS>\r\n</PROFTRNRS>\r\n"
      "</PROFMSGSRSV1>\r\n</OFX>\r\n";
  ResponseDocument doc;
  ASSERT_EQ(ReadMessage(text.data(), uint32_t(text.size()), doc), 0);
  EXPECT_EQ(DiagnosticLog::Instance().Count(), 0u);
  std::string written = Write(doc);
  EXPECT_EQ(written, text);
  EXPECT_EQ(SgmlErrors(written), "");
  std::string dump;
  EXPECT_EQ(OfxDump(written, dump), 0) << dump;
}

TEST_F(Checkers, RequestsReadBackToTheSameText) {
  Body* profrq = B(840);
  profrq->Leaf(499, "NONE")->Leaf(567, "19990101");
  std::string text = Request(838, 842, profrq);
  RequestDocument back;
  ASSERT_EQ(ReadMessage(text.data(), uint32_t(text.size()), back), 0);
  EXPECT_EQ(Write(back), text);
  // The value given to SetStandardHeaders must survive writing and reading, not just the body.
  EXPECT_STREQ(back.Header(9), "1001");
}

}  // namespace
