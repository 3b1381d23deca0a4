// Whole messages built with the element classes (not stand-ins): written in
// the fixed orders whatever order they were built in, checked by onsgmls
// against the OFX DTD (and responses by ofxdump), read back into trees of the
// same shape that write the same text; multi-part bodies; malformed input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

// An unknown tag gives kNoElement rather than a failure here, so a misspelled name shows up later,
// in Make or in the written text.
uint32_t Id(const char* tag) {
  const TagPair* p = TagDictionary::Instance().FindName(tag, uint32_t(std::strlen(tag)));
  return p ? p->id : kNoElement;
}

// The factory picks the class from the id, and the kind is set again on the result. The cast is
// unchecked, so T must be the class the factory makes for the tag, or a base of it. If the factory
// returns null, so does this, and the callers use the result without testing it.
template <typename T> T* Make(const char* tag) {
  Element* e = ElementFactory::Instance()->CreateOfKind(Id(tag));
  if (e) e->SetKind(Id(tag));
  return static_cast<T*>(e);
}

std::string Write(Element& e) {
  MessageBuffer b;
  TagWriter w;
  EXPECT_EQ(w.Write(&b, &e), 0);
  // A buffer without data may return null, which must not reach the string constructor; the length
  // is then expected to be 0.
  return std::string(b.Data() ? b.Data() : "", b.Length());
}

// The tree below e as kinds and child counts, one element a line.
void Shape(const Element* e, std::string& out, int depth = 0) {
  // A root of kind 5 with one childless child of kind 7 gives "5 1", then " 7 0" indented by one
  // space. Null children are printed as well, so an empty slot and a missing one give different
  // shapes.
  out += std::string(depth, ' ') + (e ? std::to_string(e->Kind()) : "null");
  if (!e) {
    out += "\n";
    return;
  }
  out += " " + std::to_string(e->ChildCount()) + "\n";
  for (uint16_t i = 0; i < e->ChildCount(); ++i) Shape(e->ChildAt(i), out, depth + 1);
}

// Starts the recursion at depth 0 and makes shapes comparable as strings, so a failed check prints
// both trees.
std::string Shape(const Element& e) {
  std::string out;
  Shape(&e, out);
  return out;
}

// ReadHeaderBlock returns the length of the header block including its blank line, so what remains
// starts at the root tag.
std::string Body(const std::string& message) {
  return message.substr(TagReader::ReadHeaderBlock(message.data(), uint32_t(message.size()), nullptr));
}

// Stops right after NEWFILEUID, so each text appends its own id and the blank line that ends the
// block, as in "1001" followed by two line ends.
const char kHeaders[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:";

// Expected text, typed by hand and not produced by the writer. It must agree with the values set
// in SignOnRequest, where the organisation is given as "Bank & Trust" and has to be written with
// the entity.
const char kSignOnRequest[] =
    "<SIGNONMSGSRQV1>\r\n<SONRQ>\r\n<DTCLIENT>19981231\r\n<USERID>user\r\n<USERPASS>secret\r\n"
    "<LANGUAGE>ENG\r\n<FI>\r\n<ORG>Bank &amp; Trust\r\n<FID>1234\r\n</FI>\r\n<APPID>TAXDESK\r\n"
    "<APPVER>0500\r\n</SONRQ>\r\n</SIGNONMSGSRQV1>\r\n";

// Counterpart of SignOnResponse, used by both the profile and the statement response.
const char kSignOnResponse[] =
    "<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
    "<DTSERVER>19981231120000\r\n<LANGUAGE>ENG\r\n<FI>\r\n<ORG>Bank &amp; Trust\r\n<FID>1234\r\n"
    "</FI>\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n";

// The cookie stands between TRNUID and the inner request, although ProfileRequestMessage sets it
// after the request.
const char kProfileRequest[] =
    "<PROFMSGSRQV1>\r\n<PROFTRNRQ>\r\n<TRNUID>1002\r\n<CLTCOOKIE>c1\r\n<PROFRQ>\r\n"
    "<CLIENTROUTING>NONE\r\n<DTPROFUP>19990101\r\n</PROFRQ>\r\n</PROFTRNRQ>\r\n</PROFMSGSRQV1>\r\n";

// Has to match Core field for field. The address is a parameter so that every set in the response
// carries its own, which would expose a core written under the wrong set.
std::string MsgSetCoreText(const char* url) {
  return std::string("<MSGSETCORE>\r\n<VER>1\r\n<URL>") + url +
         "\r\n<OFXSEC>NONE\r\n<TRANSPSEC>Y\r\n<SIGNONREALM>MAIN\r\n<LANGUAGE>ENG\r\n"
         "<SYNCMODE>LITE\r\n<RESPFILEER>N\r\n</MSGSETCORE>\r\n";
}

// A std::string rather than a char array, because it is put together from calls at start-up. The
// sets stand in written order, sign-on, bank, profile, which is the reverse of how ProfileResponse
// adds them.
const std::string kProfileResponse =
    "<PROFMSGSRSV1>\r\n<PROFTRNRS>\r\n<TRNUID>1002\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
    "</STATUS>\r\n<CLTCOOKIE>c1\r\n<PROFRS>\r\n<MSGSETLIST>\r\n<SIGNONMSGSET>\r\n<SIGNONMSGSETV1>\r\n" +
    MsgSetCoreText("https://ofx.example/signon") +
    "</SIGNONMSGSETV1>\r\n</SIGNONMSGSET>\r\n<BANKMSGSET>\r\n<BANKMSGSETV1>\r\n" +
    MsgSetCoreText("https://ofx.example/bank") +
    "<CLOSINGAVAIL>N\r\n<EMAILPROF>\r\n<CANEMAIL>N\r\n<CANNOTIFY>N\r\n</EMAILPROF>\r\n"
    "</BANKMSGSETV1>\r\n</BANKMSGSET>\r\n<PROFMSGSET>\r\n<PROFMSGSETV1>\r\n" +
    MsgSetCoreText("https://ofx.example/prof") +
    "</PROFMSGSETV1>\r\n</PROFMSGSET>\r\n</MSGSETLIST>\r\n<SIGNONINFOLIST>\r\n<SIGNONINFO>\r\n"
    "<SIGNONREALM>MAIN\r\n<MIN>4\r\n<MAX>32\r\n<CHARTYPE>ALPHAORNUMERIC\r\n<CASESEN>N\r\n"
    "<SPECIAL>Y\r\n<SPACES>N\r\n<PINCH>N\r\n<CHGPINFIRST>N\r\n</SIGNONINFO>\r\n</SIGNONINFOLIST>\r\n"
    "<DTPROFUP>19981201\r\n<FINAME>Bank &amp; Trust\r\n<ADDR1>1 Main St\r\n<CITY>Town\r\n"
    "<STATE>CA\r\n<POSTALCODE>90000\r\n<COUNTRY>USA\r\n</PROFRS>\r\n</PROFTRNRS>\r\n"
    "</PROFMSGSRSV1>\r\n";

// Holds the complete expected message; the id 1001 appears as NEWFILEUID and again as TRNUID.
std::string StatementRequestText() {
  return std::string(kHeaders) + "1001\r\n\r\n<OFX>\r\n" + kSignOnRequest +
      "<BANKMSGSRQV1>\r\n<STMTTRNRQ>\r\n<TRNUID>1001\r\n<STMTRQ>\r\n<BANKACCTFROM>\r\n"
      "<BANKID>121000248\r\n<ACCTID>999\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
      "<INCTRAN>\r\n<INCLUDE>Y\r\n</INCTRAN>\r\n</STMTRQ>\r\n</STMTTRNRQ>\r\n</BANKMSGSRQV1>\r\n</OFX>\r\n";
}

// The values differ in type on purpose of coverage: dates, a negative amount, an enumerated type
// and a name with an entity must all come back letter for letter.
std::string StatementResponseText() {
  return std::string(kHeaders) + "1001\r\n\r\n<OFX>\r\n" + kSignOnResponse +
      "<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1001\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n"
      "</STATUS>\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n"
      "<ACCTID>999\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n"
      "<DTSTART>19981201\r\n<DTEND>19981231\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n"
      "<DTPOSTED>19981215\r\n<TRNAMT>-12.50\r\n<FITID>T1\r\n<NAME>Caf&amp;e\r\n</STMTTRN>\r\n"
      "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>100.00\r\n<DTASOF>19981231\r\n</LEDGERBAL>\r\n"
      "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

// Builds each message through the typed setters and compares it with the hand-written text. The
// log is emptied before and after, since it is shared and the read-back checks demand that it is
// empty. No factory is installed here, so Make works with the one already in place.
class RealMessages : public ::testing::Test {
protected:
  void SetUp() override { DiagnosticLog::Instance().Clear(); }
  void TearDown() override { DiagnosticLog::Instance().Clear(); }

  // Every setter in the reverse of the written order.
  static SonRq* SignOnRequest() {
    SonRq* s = Make<SonRq>("SONRQ");
    EXPECT_EQ(s->SetAppVerFromText(TagString("0500")), 1);
    EXPECT_EQ(s->SetAppId("TAXDESK"), 1);
    // A nested aggregate is filled first and then handed to its parent; from there on it is
    // reached through the parent and not deleted here.
    Fi* fi = Make<Fi>("FI");
    fi->SetFid("1234");
    fi->SetOrg("Bank & Trust");
    EXPECT_EQ(s->SetFi(fi), 1);
    EXPECT_EQ(s->SetLanguage("ENG"), 1);
    EXPECT_EQ(s->SetUserPass("secret"), 1);
    EXPECT_EQ(s->SetUserId("user"), 1);
    EXPECT_EQ(s->SetDtClientFromText(TagString("19981231")), 1);
    return s;
  }

  // Also filled backwards: the status is set last and written first.
  static SonRs* SignOnResponse() {
    SonRs* s = Make<SonRs>("SONRS");
    Fi* fi = Make<Fi>("FI");
    fi->SetFid("1234");
    fi->SetOrg("Bank & Trust");
    EXPECT_EQ(s->SetFi(fi), 1);
    EXPECT_EQ(s->SetLanguage("ENG"), 1);
    EXPECT_EQ(s->SetDtServerFromText(TagString("19981231120000")), 1);
    EXPECT_EQ(s->SetStatus(OkStatus()), 1);
    return s;
  }

  // Returns a new element per call, because a response needs one for the sign-on and another for
  // the transaction wrapper, and one element can't hang under two parents.
  static Status* OkStatus() {
    Status* st = Make<Status>("STATUS");
    st->SetSeverityFromText(TagString("INFO"));
    st->SetCode(0);
    return st;
  }

  static MsgSetCore* Core(const char* url) {
    MsgSetCore* c = Make<MsgSetCore>("MSGSETCORE");
    c->SetRespFileErFromText(TagString("N"));
    c->SetSyncModeFromText(TagString("LITE"));
    // The language takes an index as its first argument, unlike the single-valued fields around
    // it.
    c->SetLanguage(0, "ENG");
    c->SetSignonRealm("MAIN");
    c->SetTranspSecFromText(TagString("Y"));
    c->SetOfxSecFromText(TagString("NONE"));
    c->SetUrl(url);
    c->SetVer(1);
    return c;
  }

  // A message set of the profile (SIGNONMSGSET and the like) holding one
  // version aggregate with its core.
  static ProfMsgSet* ProfileSet(const char* set, const char* version, const char* url,
                                ProfMsgSetV1** made = nullptr) {
    // One class for every such set; the factory makes it by class, not by id.
    ProfMsgSet* s = ElementFactory::Instance()->CreateProfMsgSet();
    // Needed because the factory call carries no tag: without it the set would not know whether to
    // be written as SIGNONMSGSET, BANKMSGSET or PROFMSGSET.
    s->SetKind(Id(set));
    ProfMsgSetV1* v = Make<ProfMsgSetV1>(version);
    EXPECT_EQ(v->SetMsgSetCore(Core(url)), 1);
    EXPECT_EQ(s->AddMsgSets(v), 1);
    // Gives the caller the version aggregate so it can add fields after it has been attached; s
    // keeps holding it.
    if (made) *made = v;
    return s;
  }

  static ProfRs* ProfileResponse() {
    ProfRs* p = Make<ProfRs>("PROFRS");
    p->SetCountry("USA");
    p->SetPostalCode("90000");
    p->SetState("CA");
    p->SetCity("Town");
    p->SetAddr1("1 Main St");
    p->SetFiName("Bank & Trust");
    p->SetDtProfUpFromText(TagString("19981201"));
    SignonInfoList* infos = Make<SignonInfoList>("SIGNONINFOLIST");
    SignonInfo* info = Make<SignonInfo>("SIGNONINFO");
    info->SetChgPinFirstFromText(TagString("N"));
    info->SetPinchFromText(TagString("N"));
    info->SetSpacesFromText(TagString("N"));
    info->SetSpecialFromText(TagString("Y"));
    info->SetCaseSenFromText(TagString("N"));
    info->SetCharTypeFromText(TagString("ALPHAORNUMERIC"));
    info->SetMax(32);
    info->SetMin(4);
    info->SetSignonRealm("MAIN");
    // The list is filled before it goes to the response, but the order is free: the bank set below
    // gets its fields after its version aggregate was attached.
    EXPECT_EQ(infos->AddSignonInfos(info), 1);
    EXPECT_EQ(p->SetSignonInfoList(infos), 1);
    MsgSetList* list = Make<MsgSetList>("MSGSETLIST");
    // Added profile, bank, sign-on: written sign-on, bank, profile.
    EXPECT_EQ(list->AddMsgSets(ProfileSet("PROFMSGSET", "PROFMSGSETV1", "https://ofx.example/prof")), 1);
    ProfMsgSetV1* bank = nullptr;
    ProfMsgSet* bankSet = ProfileSet("BANKMSGSET", "BANKMSGSETV1", "https://ofx.example/bank", &bank);
    EmailProf* email = Make<EmailProf>("EMAILPROF");
    email->SetCanNotifyFromText(TagString("N"));
    email->SetCanEmailFromText(TagString("N"));
    // The downcast relies on the factory making a BankMsgSetV1 for the tag BANKMSGSETV1; Make
    // returned it through the base class.
    EXPECT_EQ(static_cast<BankMsgSetV1*>(bank)->SetEmailProf(email), 1);
    static_cast<BankMsgSetV1*>(bank)->SetClosingAvailFromText(TagString("N"));
    EXPECT_EQ(list->AddMsgSets(bankSet), 1);
    EXPECT_EQ(list->AddMsgSets(ProfileSet("SIGNONMSGSET", "SIGNONMSGSETV1", "https://ofx.example/signon")), 1);
    EXPECT_EQ(p->SetMsgSetList(list), 1);
    return p;
  }

  // The profile set is added before the sign-on set; the wrapper gets its
  // inner element before its TRNUID.
  static std::string ProfileRequestMessage() {
    RequestDocument doc;
    EXPECT_EQ(doc.SetStandardHeaders("1002"), 1);
    RequestRoot* root = new RequestRoot;
    EXPECT_EQ(doc.AddRoot(root), 1);
    MessageSetRequest* prof = new MessageSetRequest;
    prof->SetKind(Id("PROFMSGSRQV1"));
    TransactionRequest* t = new TransactionRequest;
    // One wrapper class serves several request types, so the kind has to be set by hand;
    // StatementRequestMessage uses the same class as STMTTRNRQ.
    t->SetKind(Id("PROFTRNRQ"));
    ProfRq* rq = Make<ProfRq>("PROFRQ");
    rq->SetDtProfUpFromText(TagString("19990101"));
    rq->SetClientRoutingFromText(TagString("NONE"));
    EXPECT_EQ(t->SetRequest(rq), 1);
    t->SetCltCookie(TagString("c1"));
    t->SetTrnUid(TagString("1002"));
    EXPECT_EQ(prof->AppendTransaction(t), 1);
    EXPECT_EQ(root->AppendMessageSet(prof), 1);
    MessageSetRequest* signon = new MessageSetRequest;
    signon->SetKind(Id("SIGNONMSGSRQV1"));
    EXPECT_EQ(signon->SetSignOn(SignOnRequest()), 1);
    EXPECT_EQ(root->AppendMessageSet(signon), 1);
    // Checked after both sets are in place; the built tree must count as complete before it is
    // written.
    EXPECT_EQ(root->IsValid(), 1);
    return Write(doc);
  }

  static std::string ProfileResponseMessage() {
    ResponseDocument doc;
    EXPECT_EQ(doc.SetStandardHeaders("1002"), 1);
    ResponseRoot* root = new ResponseRoot;
    EXPECT_EQ(doc.AddRoot(root), 1);
    MessageSetResponse* prof = new MessageSetResponse;
    prof->SetKind(Id("PROFMSGSRSV1"));
    TransactionResponse* t = new TransactionResponse;
    t->SetKind(Id("PROFTRNRS"));
    EXPECT_EQ(t->SetResponse(ProfileResponse()), 1);
    t->SetCltCookie(TagString("c1"));
    EXPECT_EQ(t->SetStatus(OkStatus()), 1);
    t->SetTrnUid(TagString("1002"));
    // Asked of the wrapper on its own, once its response, status and TRNUID are set and before it
    // joins the message set.
    EXPECT_EQ(t->IsValid(), 1);
    EXPECT_EQ(prof->AppendTransaction(t), 1);
    EXPECT_EQ(root->AppendMessageSet(prof), 1);
    MessageSetResponse* signon = new MessageSetResponse;
    signon->SetKind(Id("SIGNONMSGSRSV1"));
    EXPECT_EQ(signon->SetSignOn(SignOnResponse()), 1);
    EXPECT_EQ(root->AppendMessageSet(signon), 1);
    EXPECT_EQ(root->IsValid(), 1);
    return Write(doc);
  }

  // Shared by the statement request and response, so both expected texts contain the same account
  // block. A new element is made per call.
  static BankAcctFrom* Account() {
    BankAcctFrom* a = Make<BankAcctFrom>("BANKACCTFROM");
    a->SetAcctTypeFromText(TagString("CHECKING"));
    a->SetAcctId(TagString("999"));
    a->SetBankId(TagString("121000248"));
    return a;
  }

  // The bank set is added before the sign-on set, and every element's
  // children in the reverse of the written order.
  static std::string StatementRequestMessage() {
    RequestDocument doc;
    EXPECT_EQ(doc.SetStandardHeaders("1001"), 1);
    RequestRoot* root = new RequestRoot;
    EXPECT_EQ(doc.AddRoot(root), 1);
    MessageSetRequest* bank = new MessageSetRequest;
    bank->SetKind(Id("BANKMSGSRQV1"));
    TransactionRequest* t = new TransactionRequest;
    t->SetKind(Id("STMTTRNRQ"));
    StmtRq* rq = Make<StmtRq>("STMTRQ");
    IncTran* inc = Make<IncTran>("INCTRAN");
    // The aggregate holds a single flag, enough to show that INCTRAN is written after the account
    // although it is set first.
    inc->SetIncludeFromText(TagString("Y"));
    EXPECT_EQ(rq->SetIncTran(inc), 1);
    EXPECT_EQ(rq->SetBankAcctFrom(Account()), 1);
    EXPECT_EQ(t->SetRequest(rq), 1);
    t->SetTrnUid(TagString("1001"));
    EXPECT_EQ(bank->AppendTransaction(t), 1);
    EXPECT_EQ(root->AppendMessageSet(bank), 1);
    MessageSetRequest* signon = new MessageSetRequest;
    signon->SetKind(Id("SIGNONMSGSRQV1"));
    EXPECT_EQ(signon->SetSignOn(SignOnRequest()), 1);
    EXPECT_EQ(root->AppendMessageSet(signon), 1);
    EXPECT_EQ(root->IsValid(), 1);
    return Write(doc);
  }

  static std::string StatementResponseMessage() {
    ResponseDocument doc;
    EXPECT_EQ(doc.SetStandardHeaders("1001"), 1);
    ResponseRoot* root = new ResponseRoot;
    EXPECT_EQ(doc.AddRoot(root), 1);
    MessageSetResponse* bank = new MessageSetResponse;
    bank->SetKind(Id("BANKMSGSRSV1"));
    TransactionResponse* t = new TransactionResponse;
    t->SetKind(Id("STMTTRNRS"));
    StmtRs* rs = Make<StmtRs>("STMTRS");
    LedgerBal* ledger = Make<LedgerBal>("LEDGERBAL");
    ledger->SetDtAsOfFromText(TagString("19981231"));
    ledger->SetBalAmtFromText(TagString("100.00"));
    EXPECT_EQ(rs->SetLedgerBal(ledger), 1);
    BankTranList* list = Make<BankTranList>("BANKTRANLIST");
    StmtTrn* trn = Make<StmtTrn>("STMTTRN");
    // Passed with a bare ampersand; the expected text has Caf&amp;e, so escaping is the writer's
    // task and callers must not escape values themselves.
    trn->SetName("Caf&e");
    trn->SetFitId(TagString("T1"));
    // The text form must come back as -12.50, with the trailing zero kept; a plain number would
    // print as -12.5.
    trn->SetTrnAmtFromText(TagString("-12.50"));
    trn->SetDtPostedFromText(TagString("19981215"));
    trn->SetTrnTypeFromText(TagString("DEBIT"));
    EXPECT_EQ(list->AddStmtTrns(trn), 1);
    // The transaction is added before the two dates, yet DTSTART and DTEND have to precede it in
    // the output.
    list->SetDtEndFromText(TagString("19981231"));
    list->SetDtStartFromText(TagString("19981201"));
    EXPECT_EQ(rs->SetBankTranList(list), 1);
    EXPECT_EQ(rs->SetBankAcctFrom(Account()), 1);
    // CURDEF is set last and must be written first within STMTRS.
    rs->SetCurDef(TagString("USD"));
    EXPECT_EQ(t->SetResponse(rs), 1);
    EXPECT_EQ(t->SetStatus(OkStatus()), 1);
    t->SetTrnUid(TagString("1001"));
    EXPECT_EQ(bank->AppendTransaction(t), 1);
    EXPECT_EQ(root->AppendMessageSet(bank), 1);
    MessageSetResponse* signon = new MessageSetResponse;
    signon->SetKind(Id("SIGNONMSGSRSV1"));
    EXPECT_EQ(signon->SetSignOn(SignOnResponse()), 1);
    EXPECT_EQ(root->AppendMessageSet(signon), 1);
    EXPECT_EQ(root->IsValid(), 1);
    return Write(doc);
  }

  // Reads text into a fresh document of type Doc: it logs nothing, has the
  // shape of the written tree and writes the same text.
  template <typename Doc> static void ReadsBackTheSame(const std::string& text) {
    // Doc must match the direction of the text, RequestDocument for requests and ResponseDocument
    // for responses.
    Doc back;
    EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), back), 0);
    // Compared with an empty string instead of a count, so a failure prints the messages that were
    // logged.
    EXPECT_EQ(Diagnostics(), "");
    std::string written = Write(back);
    EXPECT_EQ(written, text);
    Doc again;
    // Reads the writer's own output once more. Comparing two read trees shows that the structure
    // is stable, which equal text alone would not: two different trees could write the same text.
    ReadMessage(written.data(), uint32_t(written.size()), again);
    EXPECT_EQ(Shape(again), Shape(back));
    EXPECT_EQ(Write(again), text);
  }

#ifndef _WIN32
  static std::string SgmlErrors(const std::string& message) {
    // Only the body is passed on, as the header block is not SGML. The answer "(no checker)" is
    // turned into an empty string, so a machine without the checker does not fail the test.
    std::string r = ValidateWithDtd(Body(message), TD_TEST_OUT);
    return r == "(no checker)" ? "" : r;
  }
  // ofxdump's exit code and output; 0 when it is not installed.
  static int OfxDump(const std::string& message, std::string& output) {
    if (std::system("command -v ofxdump >/dev/null 2>&1") != 0) return 0;
    const std::string dir = TD_TEST_OUT;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before ofxdump opens it in the next one.
    std::ofstream(dir + "/real.ofx", std::ios::binary) << message;
    int rc = std::system(("ofxdump " + dir + "/real.ofx >" + dir + "/real_dump.txt 2>&1").c_str());
    output = ReadFile(dir + "/real_dump.txt");
    return rc;
  }
#endif
};

TEST_F(RealMessages, SignOnAndProfileRequest) {
  std::string text = ProfileRequestMessage();
  // Compares the entire message, so a wrong order, a missing line end or an unescaped character
  // all fail here.
  EXPECT_EQ(text, std::string(kHeaders) + "1002\r\n\r\n<OFX>\r\n" + kSignOnRequest + kProfileRequest +
                      "</OFX>\r\n");
#ifndef _WIN32
  EXPECT_EQ(SgmlErrors(text), "");
#endif
  ReadsBackTheSame<RequestDocument>(text);
  RequestDocument back;
  ReadMessage(text.data(), uint32_t(text.size()), back);
  ASSERT_EQ(back.RootCount(), 1);
  // The sign-on set was appended second, but after reading it must be found at index 0, because
  // the text has it first.
  MessageSetRequest* signon = back.RootAt(0)->MessageSetAt(0);
  ASSERT_NE(signon, nullptr);
  EXPECT_EQ(signon->Kind(), Id("SIGNONMSGSRQV1"));
}

TEST_F(RealMessages, SignOnAndProfileResponse) {
  std::string text = ProfileResponseMessage();
  EXPECT_EQ(text, std::string(kHeaders) + "1002\r\n\r\n<OFX>\r\n" + kSignOnResponse + kProfileResponse +
                      "</OFX>\r\n");
#ifndef _WIN32
  EXPECT_EQ(SgmlErrors(text), "");
  std::string dump;
  EXPECT_EQ(OfxDump(text, dump), 0) << dump;
  // Looks into the output as well as at the exit code, so a problem that ofxdump merely prints is
  // noticed too.
  EXPECT_EQ(dump.find("ERROR"), std::string::npos) << dump;
#endif
  ReadsBackTheSame<ResponseDocument>(text);
}

TEST_F(RealMessages, SignOnAndStatementRequestAndResponse) {
  const std::string request = StatementRequestText();
  const std::string response = StatementResponseText();
#ifndef _WIN32
  // The hand-written texts are validated before the built messages are compared with them, so a
  // mismatch further down points to the builder and not to the expectation.
  EXPECT_EQ(SgmlErrors(request), "");
  EXPECT_EQ(SgmlErrors(response), "");
#endif
  EXPECT_EQ(StatementRequestMessage(), request);
  EXPECT_EQ(StatementResponseMessage(), response);
#ifndef _WIN32
  std::string dump;
  EXPECT_EQ(OfxDump(response, dump), 0) << dump;
  EXPECT_EQ(dump.find("ERROR"), std::string::npos) << dump;
  EXPECT_NE(dump.find("T1"), std::string::npos) << dump;
#endif
  {
    // Names the direction in failure output, since both calls run the same helper and would report
    // the same lines.
    SCOPED_TRACE("request");
    ReadsBackTheSame<RequestDocument>(request);
  }
  {
    SCOPED_TRACE("response");
    ReadsBackTheSame<ResponseDocument>(response);
  }
}

TEST_F(RealMessages, MultiPartBodiesCarryTheirByteCounts) {
  const std::string single = ProfileRequestMessage();
  const std::string body = Body(single);
  MessageDocument doc;
  // The outer document carries this one header; the other headers stand in the block of each part.
  doc.SetHeader(0, "100");
  ASSERT_EQ(doc.SetBoundary("PART-7"), 1);
  for (int i = 0; i < 2; ++i) {
    RequestDocument* part = new RequestDocument;
    // Both parts are read from the same message, so they must have equal bodies, equal lengths
    // and, after reading back, equal shapes.
    ASSERT_EQ(ReadMessage(single.data(), uint32_t(single.size()), *part), 0);
    ASSERT_EQ(doc.AddPart(part), 1);
  }
  // Given without a line end; the expected tail shows that the writer adds one before the closing
  // line.
  ASSERT_EQ(doc.SetTrailingText("trailer"), 1);
  const std::string text = Write(doc);

  // Each part: an opening line, a header block whose PARTLENGTH is the byte
  // count of the body that follows; after the last, the trailing text and the
  // closing line.
  size_t at = text.find("\r\n\r\n") + 4;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    // Ten characters: two dashes, the six of PART-7 and the line end.
    ASSERT_EQ(text.compare(at, 10, "--PART-7\r\n"), 0) << text.substr(at, 40);
    size_t length = text.find("PARTLENGTH:", at);
    ASSERT_NE(length, std::string::npos);
    // The search starts at PARTLENGTH, so it finds the blank line that ends this part's header
    // block, and start is the first byte of the body.
    size_t start = text.find("\r\n\r\n", length) + 4;
    // Skips the 11 characters of "PARTLENGTH:"; strtoul then stops at the line end. The count
    // covers the body alone, not the part's header block.
    size_t count = std::strtoul(text.c_str() + length + 11, nullptr, 10);
    EXPECT_EQ(count, body.size());
    EXPECT_EQ(text.substr(start, count), body);
#ifndef _WIN32
    EXPECT_EQ(SgmlErrors(text.substr(start, count)), "");
#endif
    // No separator is skipped: the next opening line, or the trailing text, begins directly after
    // the counted bytes. A count off by one would therefore fail the comparison at the top of the
    // loop.
    at = start + count;
  }
  EXPECT_EQ(text.substr(at), "trailer\r\n--PART-7--\r\n");

  // The reader calls this to create the document for a part. The return type is spelled out so
  // that the lambda yields the base class pointer instead of a RequestDocument pointer.
  auto makePart = []() -> MessageDocument* { return new RequestDocument; };
  MessageDocument back;
  EXPECT_EQ(ReadMessage(text.data(), uint32_t(text.size()), back, makePart), 0);
  EXPECT_EQ(Diagnostics(), "");
  ASSERT_EQ(back.PartCount(), 2);
  EXPECT_EQ(Shape(*back.Part(1)), Shape(*back.Part(0)));
  EXPECT_EQ(Write(back), text);
}

// One row per damaged message. The text is a std::string because one case holds a zero byte, which
// a plain char pointer would cut off.
struct Malformed {
  const char* name;
  std::string text;
  uint32_t code;   // the diagnostic expected; 0: none
  int32_t result;  // of ReadMessage
};

// Changes the first match alone. For "<CODE>0" that is the status of the sign-on, while the one in
// the transaction stays good. A missing search text is reported, since the case would otherwise
// test an undamaged message.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Other entries may be in the log too; it is enough that one has the code, because one fault can
// cause several messages.
uint16_t Logged(uint32_t code) {
  DiagnosticLog& log = DiagnosticLog::Instance();
  for (uint32_t i = 0; i < log.Count(); ++i)
    if (log.At(i)->code == code) return 1;
  return 0;
}

TEST_F(RealMessages, MalformedInputIsReportedAndNeverCrashes) {
  const std::string good = ProfileResponseMessage();
  // The part length is 2^32 + 3, so a reader that kept the low 32 bits would see 3 and accept it
  // instead of noticing that it runs past the end.
  const std::string multi =
      "OFXHEADER:100\r\n\r\n--B\r\nPARTLENGTH:4294967299\r\n\r\n" + Body(good) + "--B--\r\n";
  // In these rows faults of markup make ReadMessage return 1, while unexpected elements and bad
  // values are logged and still return 0. The first 30 bytes end one letter into the VERSION line:
  // 15 for OFXHEADER, 14 for DATA, then the V. The twenty nines exceed even 64 bits. The zero byte
  // needs the explicit length 5, or the string would end after "To".
  const Malformed cases[] = {
      {"unclosed aggregates", good.substr(0, good.find("</PROFRS>")), kDiagMarkup, 1},
      {"stray end tags", Replaced(good, "<SONRS>", "</BANKMSGSRSV1></STMTRS><SONRS>"), kDiagMarkup, 1},
      {"unknown leaf", Replaced(good, "<DTSERVER>", "<NOSUCHTAG>1\r\n<DTSERVER>"), kDiagUnexpectedLeaf, 0},
      {"unknown aggregate", Replaced(good, "<DTSERVER>", "<NOSUCH><CODE>1</NOSUCH>\r\n<DTSERVER>"),
       kDiagUnexpectedChild, 0},
      {"known tag out of place", Replaced(good, "<DTSERVER>", "<BANKID>1\r\n<DTSERVER>"),
       kDiagUnexpectedLeaf, 0},
      {"bad entities", Replaced(good, "Bank &amp; Trust\r\n<ADDR1>", "Bank &bogus; Trust &#xZZ;\r\n<ADDR1>"),
       kDiagBadValue, 0},
      {"huge count", Replaced(good, "<MAX>32", "<MAX>99999999999999999999"), kDiagBadValue, 0},
      {"huge status code", Replaced(good, "<CODE>0", "<CODE>99999999999999999999"), kDiagBadValue, 0},
      {"bad date", Replaced(good, "<DTPROFUP>19981201", "<DTPROFUP>1998-12"), kDiagBadValue, 0},
      {"truncated header", good.substr(0, 30), kDiagMarkup, 1},
      {"header block only", good.substr(0, good.find("<OFX>")), kDiagMarkup, 1},
      {"part length past the end", multi, kDiagMarkup, 1},
      {"zero byte in a value", Replaced(good, "Town", std::string("To\0wn", 5)), kDiagMarkup, 1},
  };
  auto makePart = []() -> MessageDocument* { return new ResponseDocument; };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this an entry from the previous row could satisfy the check for the current one.
    DiagnosticLog::Instance().Clear();
    ResponseDocument doc;
    // The part factory is passed in every row, though just the multi-part text has parts to
    // create.
    EXPECT_EQ(ReadMessage(c.text.data(), uint32_t(c.text.size()), doc, makePart), c.result);
    if (c.code) { EXPECT_EQ(Logged(c.code), 1) << Diagnostics(); }
    // Whatever was read writes text that reads back to the same text.
    std::string first = Write(doc);
    ResponseDocument again;
    // The return value is ignored here: what remains of a damaged message, a bare header block for
    // instance, may again count as incomplete.
    ReadMessage(first.data(), uint32_t(first.size()), again, makePart);
    EXPECT_EQ(Write(again), first);
    EXPECT_EQ(Shape(again), Shape(doc));
  }
}

}  // namespace
