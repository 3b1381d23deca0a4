// Banking, transfer, wire, e-mail and bill-payment messages: fixtures read
// and written back and checked with the DTD and with ofxdump.
#include <gtest/gtest.h>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

struct Fixture {
  const char* file;      // read from the test data
  const char* expected;  // the text written back; null: the file itself
};

const Fixture kFixtures[] = {
    {"bank_statement_request.sgml", nullptr},
    {"bank_statement_response.sgml", nullptr},
    {"creditcard_statement_response.sgml", nullptr},
    {"stopcheck_request.sgml", nullptr},
    {"stopcheck_response.sgml", nullptr},
    {"transfer_request.sgml", nullptr},
    {"transfer_response.sgml", nullptr},
    {"email_request.sgml", nullptr},
    {"email_response.sgml", nullptr},
    {"billpay_request.sgml", nullptr},
    {"billpay_response.sgml", nullptr},
};

std::string DataFile(const char* name) { return ReadFile(std::string(TD_TEST_DATA) + "/" + name); }

#ifndef _WIN32
// This program's own scratch folder (the folder's tests share TD_TEST_OUT);
// only the DTD checks, which run natively, write there.
std::string Scratch() {
  std::string dir = std::string(TD_TEST_OUT) + "/banking";
  std::system(("mkdir -p " + dir).c_str());
  return dir;
}
#endif

TEST(BankingFixtures, ReadWithoutDiagnosticsAndWrittenBack) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.file);
    std::string input = DataFile(f.file);
    ASSERT_FALSE(input.empty());
    std::string expected = f.expected ? DataFile(f.expected) : input;
    DiagnosticLog::Instance().Clear();
    Envelope top;
    ReadInto(top, input);
    EXPECT_EQ(Diagnostics(), "");
    int32_t result = -1;
    std::string written = Written(top, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(written, expected);
#ifndef _WIN32
    EXPECT_EQ(ValidateWithDtd(written, Scratch()), "");
#endif
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- helpers

// Text of the given lines, one a line.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\n";
  return out;
}

const std::string kBankFrom =
    Lines({"<BANKACCTFROM>", "<BANKID>121000248", "<ACCTID>100200", "<ACCTTYPE>CHECKING",
           "</BANKACCTFROM>"});
const std::string kBankTo = Lines(
    {"<BANKACCTTO>", "<BANKID>121000248", "<ACCTID>300400", "<ACCTTYPE>SAVINGS", "</BANKACCTTO>"});
const std::string kCardFrom = Lines({"<CCACCTFROM>", "<ACCTID>4111", "</CCACCTFROM>"});
const std::string kCardTo = Lines({"<CCACCTTO>", "<ACCTID>4111", "</CCACCTTO>"});
const std::string kPayee =
    Lines({"<PAYEE>", "<NAME>Acme", "<ADDR1>1 Main St", "<CITY>Springfield", "<STATE>IL",
           "<POSTALCODE>62701", "<PHONE>555-0101", "</PAYEE>"});
const std::string kMail =
    Lines({"<MAIL>", "<USERID>ada", "<DTCREATED>20260315", "<FROM>Ada", "<TO>Bank",
           "<SUBJECT>Fee", "<MSGBODY>Why?", "</MSGBODY>", "<INCIMAGES>N", "<USEHTML>N", "</MAIL>"});
const std::string kXferInfo = "<XFERINFO>\n" + kBankFrom + kBankTo + "<TRNAMT>200.00\n</XFERINFO>\n";
const std::string kStmtTrn = Lines({"<TRNTYPE>DEBIT", "<DTPOSTED>20260203", "<TRNAMT>-1.00",
                                    "<FITID>T1"});
const std::string kRecurr = Lines({"<RECURRINST>", "<FREQ>MONTHLY", "</RECURRINST>"});
const std::string kPmtInfoHead = kBankFrom + "<TRNAMT>84.20\n";
const std::string kPmtInfoTail = "<PAYACCT>55-1234\n<DTDUE>20260325\n";

std::string Agg(const char* tag, const std::string& content) {
  return "<" + std::string(tag) + ">\n" + content + "</" + tag + ">\n";
}

// The element a fragment reads into (the envelope owns it).
Element* ReadOne(Envelope& top, const std::string& text) {
  ReadInto(top, text);
  return top.First();
}

// ------------------------------------------------------- validity rules

struct ValidityCase {
  const char* name;
  std::string text;  // one element
  uint16_t valid;
  bool refused;  // a write of it is refused (kWriteNotAccepted, nothing written)
};

TEST(BankingElements, ValidityRules) {
  const ValidityCase cases[] = {
      {"transaction with its four required children", Agg("STMTTRN", kStmtTrn), 1, false},
      {"transaction without its id", Agg("STMTTRN", Lines({"<TRNTYPE>DEBIT", "<DTPOSTED>20260203",
                                                           "<TRNAMT>-1.00"})),
       0, false},
      {"transaction with a name", Agg("STMTTRN", kStmtTrn + "<NAME>Shop\n"), 1, false},
      {"transaction with a name and a payee", Agg("STMTTRN", kStmtTrn + "<NAME>Shop\n" + kPayee),
       0, true},
      {"statement transaction list without dates", Agg("BANKTRANLIST", ""), 0, false},
      {"stop check of a range", Agg("STPCHKRQ", kBankFrom + Agg("CHKRANGE", "<CHKNUMSTART>5\n")),
       1, false},
      {"stop check of neither range nor description", Agg("STPCHKRQ", kBankFrom), 0, false},
      {"stop check of a range and a description",
       Agg("STPCHKRQ", kBankFrom + Agg("CHKRANGE", "<CHKNUMSTART>5\n") +
                           Agg("CHKDESC", "<NAME>Lost\n")),
       0, true},
      {"stop-check response with all five children",
       Agg("STPCHKRS", "<CURDEF>USD\n" + kBankFrom +
                           Agg("STPCHKNUM", "<CHECKNUM>5\n<CHKSTATUS>0\n") +
                           "<FEE>1.00\n<FEEMSG>Fee\n"),
       1, false},
      {"stop-check response without a check", Agg("STPCHKRS", "<CURDEF>USD\n" + kBankFrom +
                                                                   "<FEE>1.00\n<FEEMSG>Fee\n"),
       0, false},
      {"transfer between bank accounts", kXferInfo, 1, false},
      {"transfer from a card to a card",
       Agg("XFERINFO", kCardFrom + kCardTo + "<TRNAMT>1.00\n"), 1, false},
      {"transfer without a to-account", Agg("XFERINFO", kBankFrom + "<TRNAMT>1.00\n"), 0, false},
      {"transfer without an amount", Agg("XFERINFO", kBankFrom + kBankTo), 0, false},
      {"transfer response with a projected date",
       Agg("INTRARS", "<CURDEF>USD\n<SRVRTID>S1\n" + kXferInfo + "<DTXFERPRJ>20260320\n"), 1,
       false},
      {"transfer response with a projected and a posted date",
       Agg("INTRARS", "<CURDEF>USD\n<SRVRTID>S1\n" + kXferInfo +
                          "<DTXFERPRJ>20260320\n<DTPOSTED>20260320\n"),
       0, true},
      {"interbank response with both dates",
       Agg("INTERRS", "<CURDEF>USD\n<SRVRTID>S1\n" + kXferInfo +
                          "<DTXFERPRJ>20260320\n<DTPOSTED>20260320\n<REFNUM>R\n"),
       0, true},
      {"wire response with both dates",
       Agg("WIRERS", "<CURDEF>USD\n<SRVRTID>W1\n" + kBankFrom +
                         Agg("WIREBENEFICIARY", "<NAME>Sup\n" + kBankTo) +
                         "<TRNAMT>1.00\n<DTXFERPRJ>20260318\n<DTPOSTED>20260318\n"),
       0, true},
      {"recurring intrabank request holding an intrabank request",
       Agg("RECINTRARQ", kRecurr + Agg("INTRARQ", kXferInfo)), 1, false},
      {"recurring intrabank request holding an interbank request",
       Agg("RECINTRARQ", kRecurr + Agg("INTERRQ", kXferInfo)), 0, false},
      {"recurring interbank change without its pending flag",
       Agg("RECINTERMODRQ", "<RECSRVRTID>R1\n" + kRecurr + Agg("INTERRQ", kXferInfo)), 0, false},
      {"bank mail with a card account", Agg("BANKMAILRQ", kCardFrom + kMail), 1, false},
      {"bank mail without an account", Agg("BANKMAILRQ", kMail), 0, false},
      {"mail without its body",
       Agg("MAIL", Lines({"<USERID>ada", "<DTCREATED>20260315", "<FROM>Ada", "<TO>Bank",
                          "<SUBJECT>Fee", "<INCIMAGES>N", "<USEHTML>N"})),
       0, false},
      {"payment to a payee id", Agg("PMTINFO", kPmtInfoHead + "<PAYEEID>P1\n" + kPmtInfoTail), 1,
       false},
      {"payment to a payee address", Agg("PMTINFO", kPmtInfoHead + kPayee + kPmtInfoTail), 1,
       false},
      {"payment to neither", Agg("PMTINFO", kPmtInfoHead + kPmtInfoTail), 0, false},
      {"payment to both", Agg("PMTINFO", kPmtInfoHead + "<PAYEEID>P1\n" + kPayee + kPmtInfoTail),
       0, true},
      {"extended payee with only days to pay", Agg("EXTDPAYEE", "<DAYSTOPAY>3\n"), 1, false},
      {"extended payee with its whole group",
       Agg("EXTDPAYEE", "<PAYEEID>P1\n<IDSCOPE>GLOBAL\n<NAME>N\n<DAYSTOPAY>3\n"), 1, false},
      {"extended payee with part of its group", Agg("EXTDPAYEE", "<PAYEEID>P1\n<DAYSTOPAY>3\n"),
       0, true},
      {"payment mail with a server id but no payment",
       Agg("PMTMAILRQ", kMail + "<SRVRTID>S1\n"), 0, true},
      {"payee request by id", Agg("PAYEERQ", "<PAYEEID>P1\n<PAYACCT>1\n"), 1, false},
      {"payee request by id and address", Agg("PAYEERQ", "<PAYEEID>P1\n" + kPayee), 0, true},
      {"payee change with an account but no payee",
       Agg("PAYEEMODRQ", "<PAYEELSTID>L1\n" + kBankTo), 0, true},
      {"payee change of its accounts only", Agg("PAYEEMODRQ", "<PAYEELSTID>L1\n<PAYACCT>1\n"), 1,
       false},
      {"extended payment without children", Agg("EXTDPMT", ""), 1, false},
      {"invoice list without an invoice", Agg("EXTDPMTINV", ""), 0, false},
  };
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    Envelope top;
    Element* e = ReadOne(top, c.text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Diagnostics(), "");
    EXPECT_EQ(e->IsValid(), c.valid) << Written(top);
    int32_t result = -1;
    std::string written = Written(*e, &result);
    if (c.refused) {
      EXPECT_EQ(written, "");
      EXPECT_EQ(result, kWriteNotAccepted);
    } else {
      EXPECT_EQ(Written(top, &result), c.text);
      EXPECT_EQ(result, 0);
    }
  }
}

// ------------------------------------------------------------ write orders

struct OrderCase {
  const char* name;
  std::string read;     // one element, children in any order
  std::string written;  // as written back
};

TEST(BankingElements, WriteOrders) {
  const OrderCase cases[] = {
      {"transaction: code, then payee id, currency last",
       Agg("STMTTRN", Lines({"<CURRENCY>", "<CURRATE>1.0", "<CURSYM>EUR", "</CURRENCY>",
                             "<MEMO>m", "<PAYEEID>P", "<SIC>5411", "<FITID>T1", "<TRNAMT>-1.00",
                             "<DTPOSTED>20260203", "<TRNTYPE>DEBIT"})),
       Agg("STMTTRN", Lines({"<TRNTYPE>DEBIT", "<DTPOSTED>20260203", "<TRNAMT>-1.00", "<FITID>T1",
                             "<SIC>5411", "<PAYEEID>P", "<MEMO>m", "<CURRENCY>", "<CURRATE>1.0",
                             "<CURSYM>EUR", "</CURRENCY>"}))},
      {"transaction: the account-to before the memo",
       Agg("STMTTRN", "<MEMO>m\n" + kCardTo + kStmtTrn),
       Agg("STMTTRN", kStmtTrn + kCardTo + "<MEMO>m\n")},
      {"statement response in its content order",
       Agg("STMTRS", Agg("BANKTRANLIST", "<DTSTART>20260201\n<DTEND>20260301\n") +
                         "<CURDEF>USD\n" + Agg("LEDGERBAL", "<BALAMT>1.00\n<DTASOF>20260301\n") +
                         kBankFrom),
       Agg("STMTRS", "<CURDEF>USD\n" + kBankFrom +
                         Agg("BANKTRANLIST", "<DTSTART>20260201\n<DTEND>20260301\n") +
                         Agg("LEDGERBAL", "<BALAMT>1.00\n<DTASOF>20260301\n"))},
      {"closing: its currency last",
       Agg("CLOSING", Lines({"<CURRENCY>", "<CURRATE>1.0", "<CURSYM>USD", "</CURRENCY>",
                             "<DTPOSTEND>20260228", "<DTPOSTSTART>20260201", "<BALCLOSE>5.00",
                             "<DTCLOSE>20260228", "<FITID>C1"})),
       Agg("CLOSING", Lines({"<FITID>C1", "<DTCLOSE>20260228", "<BALCLOSE>5.00",
                             "<DTPOSTSTART>20260201", "<DTPOSTEND>20260228", "<CURRENCY>",
                             "<CURRATE>1.0", "<CURSYM>USD", "</CURRENCY>"}))},
      {"mail: its leaves in their order, the body closed",
       Agg("MAIL", Lines({"<USEHTML>N", "<MSGBODY>a &lt; b &amp; c", "</MSGBODY>", "<SUBJECT>S",
                          "<INCIMAGES>Y", "<TO>T", "<FROM>F", "<DTCREATED>20260315", "<USERID>u"})),
       Agg("MAIL", Lines({"<USERID>u", "<DTCREATED>20260315", "<FROM>F", "<TO>T", "<SUBJECT>S",
                          "<MSGBODY>a &lt; b &amp; c", "</MSGBODY>", "<INCIMAGES>Y",
                          "<USEHTML>N"}))},
      {"interbank response: its reference before the recurring id",
       Agg("INTERRS", "<RECSRVRTID>R1\n<REFNUM>F-1\n<CURDEF>USD\n<SRVRTID>S1\n" + kXferInfo),
       Agg("INTERRS", "<CURDEF>USD\n<SRVRTID>S1\n" + kXferInfo + "<REFNUM>F-1\n<RECSRVRTID>R1\n")},
      {"recurrence: the count before the frequency",
       Agg("RECURRINST", "<FREQ>WEEKLY\n<NINSTS>4\n"),
       Agg("RECURRINST", "<NINSTS>4\n<FREQ>WEEKLY\n")},
      {"extended payments: every one kept, in order",
       Agg("PMTINFO", kPmtInfoHead + "<PAYEEID>P1\n" +
                          Agg("EXTDPMT", "<EXTDPMTDSC>first\n</EXTDPMTDSC>\n") +
                          Agg("EXTDPMT", "<EXTDPMTDSC>second\n</EXTDPMTDSC>\n") + kPmtInfoTail),
       Agg("PMTINFO", kPmtInfoHead + "<PAYEEID>P1\n" +
                          Agg("EXTDPMT", "<EXTDPMTDSC>first\n</EXTDPMTDSC>\n") +
                          Agg("EXTDPMT", "<EXTDPMTDSC>second\n</EXTDPMTDSC>\n") + kPmtInfoTail)},
      {"payee response: the extended payee before the accounts",
       Agg("PAYEERS", "<PAYACCT>1\n<PAYACCT>2\n" + Agg("EXTDPAYEE", "<DAYSTOPAY>3\n") +
                          "<PAYEELSTID>L1\n"),
       Agg("PAYEERS", "<PAYEELSTID>L1\n" + Agg("EXTDPAYEE", "<DAYSTOPAY>3\n") +
                          "<PAYACCT>1\n<PAYACCT>2\n")},
      {"payee change response: the accounts before the extended payee",
       Agg("PAYEEMODRS", Agg("EXTDPAYEE", "<DAYSTOPAY>3\n") + "<PAYACCT>1\n<PAYEELSTID>L1\n"),
       Agg("PAYEEMODRS", "<PAYEELSTID>L1\n<PAYACCT>1\n" + Agg("EXTDPAYEE", "<DAYSTOPAY>3\n"))},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    Envelope top;
    Element* e = ReadOne(top, c.read);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Diagnostics(), "");
    int32_t result = -1;
    EXPECT_EQ(Written(top, &result), c.written);
    EXPECT_EQ(result, 0);
  }
}

// ---------------------------------------------------- children not taken

struct NotTakenCase {
  const char* name;
  std::string text;    // one element holding something it does not take
  std::string logged;  // the diagnostics afterwards
  std::string written;
};

TEST(BankingElements, ChildrenAndLeavesNotTaken) {
  const NotTakenCase cases[] = {
      {"bank statement request logs a card account", Agg("STMTRQ", kBankFrom + kCardFrom),
       "2 CCACCTFROM \n", Agg("STMTRQ", kBankFrom)},
      {"bank statement request logs a leaf", Agg("STMTRQ", kBankFrom + "<DTSTART>20260101\n"),
       "3 DTSTART 20260101\n", Agg("STMTRQ", kBankFrom)},
      {"card statement request ignores a bank account", Agg("CCSTMTRQ", kCardFrom + kBankFrom),
       "", Agg("CCSTMTRQ", kCardFrom)},
      {"card statement response ignores leaves", Agg("CCSTMTRS", "<CURDEF>USD\n<DTSTART>1\n"), "",
       Agg("CCSTMTRS", "<CURDEF>USD\n")},
      {"closing ignores an unknown aggregate with its content",
       Agg("CLOSING", "<FITID>C1\n" + Agg("BANKACCTFROM", "<FITID>X\n<BANKID>1\n")), "",
       Agg("CLOSING", "<FITID>C1\n")},
      {"check range logs aggregates", Agg("CHKRANGE", "<CHKNUMSTART>1\n" + kBankFrom),
       "2 BANKACCTFROM \n", Agg("CHKRANGE", "<CHKNUMSTART>1\n")},
      {"check range ignores leaves", Agg("CHKRANGE", "<CHKNUMSTART>1\n<NAME>n\n"), "",
       Agg("CHKRANGE", "<CHKNUMSTART>1\n")},
      {"wire destination logs leaves", Agg("WIREDESTBANK", "<NAME>n\n"), "3 NAME n\n", Agg("WIREDESTBANK", "")},
      {"transfer ignores an unknown aggregate", Agg("XFERINFO", kMail + "<TRNAMT>1.00\n"), "",
       Agg("XFERINFO", "<TRNAMT>1.00\n")},
      {"transfer cancellation logs aggregates", Agg("INTRACANRQ", "<SRVRTID>S\n" + kXferInfo),
       "2 XFERINFO \n", Agg("INTRACANRQ", "<SRVRTID>S\n")},
      {"transfer request ignores leaves", Agg("INTRARQ", kXferInfo + "<MEMO>m\n"), "",
       Agg("INTRARQ", kXferInfo)},
      {"mail body logs leaves", Agg("MAILRQ", kMail + "<NAME>n\n"), "3 NAME n\n",
       Agg("MAILRQ", kMail)},
      {"payment ignores a status", Agg("PMTCANCRQ", "<SRVRTID>S\n<MEMO>m\n"), "",
       Agg("PMTCANCRQ", "<SRVRTID>S\n")},
      {"a transaction type that is no name", Agg("STMTTRN", "<TRNTYPE>GIFT\n<FITID>T\n"),
       "4 GIFT \n", Agg("STMTTRN", "<FITID>T\n")},
      {"a processing code that is no name", Agg("XFERPRCSTS", "<XFERPRCCODE>SOON\n"),
       "4 SOON \n", Agg("XFERPRCSTS", "")},
      {"a day off that is no name",
       Agg("BILLPAYMSGSETV1", "<PROCDAYSOFF>HOLIDAY\n<PROCDAYSOFF>SUNDAY\n"), "4 HOLIDAY \n",
       Agg("BILLPAYMSGSETV1", "<PROCDAYSOFF>SUNDAY\n")},
  };
  for (const NotTakenCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    Envelope top;
    Element* e = ReadOne(top, c.text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Diagnostics(), c.logged);
    EXPECT_EQ(Written(top), c.written);
  }
}

// ---------------------------------------------------------- child places

struct PlaceCase {
  const char* name;
  std::string text;  // one element
  uint16_t index;
  uint32_t kind;  // of the child at index; 0: none
};

TEST(BankingElements, ChildrenAtTheirPlaces) {
  const std::string trn = Agg("STMTTRN", kStmtTrn + kPayee + kCardTo +
                                             Lines({"<ORIGCURRENCY>", "<CURRATE>0.9",
                                                    "<CURSYM>EUR", "</ORIGCURRENCY>"}));
  const PlaceCase cases[] = {
      {"transaction payee", trn, 0, 776},
      {"transaction account-to opened as a card", trn, 1, 463},
      {"transaction currency opened as the original", trn, 2, 770},
      {"past the transaction's places", trn, 3, 0},
      {"an empty transaction place", Agg("STMTTRN", kStmtTrn), 0, 0},
      {"transfer from-account", kXferInfo, 0, 415},
      {"transfer to-account", kXferInfo, 1, 417},
      {"second transaction of a list",
       Agg("BANKTRANLIST", "<DTSTART>20260201\n<DTEND>20260301\n" + Agg("STMTTRN", kStmtTrn) +
                               Agg("STMTTRN", kStmtTrn)),
       1, 947},
      {"past the last transaction", Agg("BANKTRANLIST", Agg("STMTTRN", kStmtTrn)), 1, 0},
      {"bank mail account", Agg("BANKMAILRS", kCardFrom + kMail), 0, 461},
      {"bank mail message", Agg("BANKMAILRS", kCardFrom + kMail), 1, 712},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Envelope top;
    Element* e = ReadOne(top, c.text);
    ASSERT_NE(e, nullptr);
    Element* child = e->ChildAt(c.index);
    EXPECT_EQ(child ? child->Kind() : 0, c.kind);
    if (child) { EXPECT_EQ(e->IsPresent(c.kind), 1); }
  }
}

// A transaction type the reader refuses answers 5 to the reader.
TEST(BankingElements, RefusedTransactionTypeIsFive) {
  DiagnosticLog::Instance().Clear();
  StmtTrn trn;
  EXPECT_EQ(trn.OnLeaf(Token{995, "TRNTYPE"}, "GIFT"), 5);
  EXPECT_EQ(trn.OnLeaf(Token{995, "TRNTYPE"}, "DEBIT"), 0);
  EXPECT_EQ(trn.IsPresent(995), 1);
}

// ------------------------------------------------------------------ bounds

struct BoundCase {
  const char* name;
  const char* cls;    // the element's tag
  const char* child;  // a repeated child: its text
  bool aggregate;     // the child is the list's only kind of aggregate
  uint32_t bound;
  const char* logged;  // the record for the first one past the bound
};

TEST(BankingElements, RepeatedChildrenStopAtTheirBound) {
  const BoundCase cases[] = {
      {"processing days off", "BILLPAYMSGSETV1", "<PROCDAYSOFF>SUNDAY\n", false, 7,
       "3 PROCDAYSOFF SUNDAY\n"},
      {"payee accounts", "PAYEERQ", "<PAYACCT>1\n", false, 1024, "3 PAYACCT 1\n"},
      {"statement transactions", "BANKTRANLIST",
       "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20260203\n<TRNAMT>-1.00\n<FITID>T\n</STMTTRN>\n", true,
       32767,
       "2 STMTTRN \n"},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "<" + std::string(c.cls) + ">\n";
    for (uint32_t i = 0; i < c.bound + 2; ++i) text += c.child;
    text += "</" + std::string(c.cls) + ">\n";
    DiagnosticLog::Instance().Clear();
    Envelope top;
    Element* e = ReadOne(top, text);
    ASSERT_NE(e, nullptr);
    // Two past the bound: two records, the content still bounded.
    EXPECT_EQ(Diagnostics(), std::string(c.logged) + c.logged);
    if (c.aggregate) {
      EXPECT_EQ(e->ChildCount(), c.bound);
      continue;
    }
    std::string written = Written(*e);
    size_t count = 0;
    for (size_t at = written.find(c.child); at != std::string::npos; at = written.find(c.child, at + 1))
      ++count;
    EXPECT_EQ(count, c.bound);
  }
}

#ifndef _WIN32
// ------------------------------------------------------------------ ofxdump

const char kHeader[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n";

// Runs ofxdump on a written body behind a header, with the patched DTD that
// ValidateWithDtd left in dir: exit code; its standard output in out.
int OfxDump(const std::string& body, const std::string& dir, std::string& out) {
  const std::string dtdDir = "/usr/share/libofx7/libofx/dtd";
  std::string setup = "cp " + dtdDir + "/opensp.dcl " + dtdDir + "/ofx201.dtd " + dtdDir +
                      "/ofc.dtd " + dir + "/ && cp " + dir + "/ofx160-patched.dtd " + dir +
                      "/ofx160.dtd";
  if (std::system(setup.c_str()) != 0) return -1;
  std::ofstream(dir + "/message.ofx", std::ios::binary) << kHeader << body;
  std::string cmd = "OFX_DTD_PATH=" + dir + " ofxdump " + dir + "/message.ofx >" + dir +
                    "/dump.txt 2>" + dir + "/dump-err.txt";
  int rc = std::system(cmd.c_str());
  out = ReadFile(dir + "/dump.txt");
  return rc;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct DumpCase {
  const char* file;
  size_t transactions;
  std::vector<std::string> reported;  // lines ofxdump prints
};

TEST(BankingFixtures, ResponsesPassOfxdump) {
  if (std::system("command -v ofxdump >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ofxdump";
  const DumpCase cases[] = {
      {"bank_statement_response.sgml",
       3,
       {"Account ID: 121000248  100200", "Account type: CHECKING", "Ledger balance: 2074.50",
        "Available balance: 2000.00", "Total money amount: -125.50",
        "Total money amount: 2500.00", "Total money amount: -300.00",
        "Financial institution's ID for this transaction: T0001",
        "Financial institution's ID for this transaction: T0002",
        "Financial institution's ID for this transaction: T0003", "Check number: 1042",
        "Name of payee or transaction description: City Water & Power"}},
      {"creditcard_statement_response.sgml",
       2,
       {"Account ID: 4111222233334444", "Ledger balance: -57.83", "Total money amount: -42.17",
        "Total money amount: 300.00", "Financial institution's ID for this transaction: CC001",
        "Financial institution's ID for this transaction: CC002"}},
      {"stopcheck_response.sgml", 0, {}},
      {"transfer_response.sgml", 0, {}},
      {"email_response.sgml", 0, {}},
      {"billpay_response.sgml", 0, {}},
  };
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.file);
    DiagnosticLog::Instance().Clear();
    Envelope top;
    ReadInto(top, DataFile(c.file));
    std::string written = Written(top);
    std::string dir = Scratch();
    ASSERT_EQ(ValidateWithDtd(written, dir), "");
    std::string dump;
    EXPECT_EQ(OfxDump(written, dir, dump), 0) << ReadFile(dir + "/dump-err.txt");
    EXPECT_EQ(Occurrences(dump, "ofx_proc_transaction():"), c.transactions) << dump;
    for (const std::string& line : c.reported) EXPECT_NE(dump.find(line), std::string::npos) << line;
  }
}
#endif

}  // namespace
