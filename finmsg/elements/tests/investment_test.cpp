// Securities, positions, investment transactions, open orders and the
// investment statement: fixtures read and written back, checked with
// onsgmls and ofxdump; owner links, grouped lists, the currency choice,
// signed numbers, the list bound and the classes' own diagnostics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

// Exercises the investment element classes by parsing short tag texts and comparing what the tree
// holds, logs and writes back. The usual path is that Wrap builds the text, Read parses it into
// its own Envelope, and First, Diagnostics and Written then expose the parsed child, the log and
// the output. The two fixture tests work on whole files instead; they cut out aggregates whose
// classes have no content model and, off Windows, hand the output to outside tools. List bounds
// and setters are tested on objects made directly by the factory.
std::string Data(const char* name) { return ReadFile(std::string(TD_TEST_DATA) + "/" + name); }

#ifndef _WIN32
// A scratch folder of this test's own (other tests of the folder use theirs).
std::string Scratch() {
  // The static local runs mkdir on the first call; later calls reuse the path.
  static const std::string dir = [] {
    std::string d = std::string(TD_TEST_OUT) + "/investment";
    std::system(("mkdir -p " + d).c_str());
    return d;
  }();
  return dir;
}
#endif

// Reads text into a fresh envelope, diagnostics cleared first.
struct Read {
  // Building a second Read wipes the records of the first, since both use the one log, so a test
  // has to look at Diagnostics before it parses again. The trees stay apart, each in its own
  // envelope.
  explicit Read(const std::string& text) {
    DiagnosticLog::Instance().Clear();
    ReadInto(top, text);
  }
  Element* First() const { return top.First(); }
  Envelope top;
};

// "" for equal texts, else the first line that differs in each.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::istringstream a(got), b(want);
  std::string la, lb;
  for (int line = 1;; ++line) {
    bool ha = bool(std::getline(a, la)), hb = bool(std::getline(b, lb));
    if (!ha && !hb) return "";
    if (!ha || !hb || la != lb)
      return "line " + std::to_string(line) + ": got \"" + (ha ? la : "(end)") + "\", want \"" +
             (hb ? lb : "(end)") + "\"";
  }
}

// Whether the bank statement classes the investment statement holds (the
// bank transaction, the transaction range) have their content model.
bool Filled(Element* e) {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  // The count starts at 0, so a class that leaves it alone counts as not filled.
  e->AllChildIds(&ids, &count);
  // Takes ownership: both callers pass an object straight from a Create call and keep no pointer
  // to it.
  delete e;
  return count > 0;
}
bool BankTransactionsFilled() { return Filled(ElementFactory::Instance()->CreateStmtTrn()); }
bool TransactionRangeFilled() { return Filled(ElementFactory::Instance()->CreateIncTran()); }

// The text without any aggregate of tag (start tag to end tag, each on its line).
std::string Without(std::string text, const std::string& tag) {
  const std::string open = "<" + tag + ">\n", close = "</" + tag + ">\n";
  // After an erase the search resumes at the same offset, because the text that followed has moved
  // there; two aggregates that touch are both removed.
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    // The cut ends at the first end tag found, so the aggregate must not contain another of its
    // own name.
    size_t end = text.find(close, at);
    // An aggregate without its end tag stays as it is; going on would compute the erase length
    // from npos.
    if (end == std::string::npos) break;
    text.erase(at, end + close.size() - at);
  }
  return text;
}

struct FixtureCase {
  const char* input;
  const char* expected;
  const char* needs;  // an aggregate of the bank statement classes in the text
  bool dtd;           // the text without it still passes the DTD
};

const FixtureCase kFixtures[] = {
    {"investment_response.sgml", "investment_response.expected.sgml", "INVBANKTRAN", true},
    {"investment_request.sgml", "investment_request.expected.sgml", "INCTRAN", false},
};

TEST(InvestmentFixtures, ReadWithoutDiagnosticsAndWrittenBackInContentOrder) {
  for (const FixtureCase& f : kFixtures) {
    SCOPED_TRACE(f.input);
    std::string input = Data(f.input), expected = Data(f.expected);
    // The needs column also chooses the class to probe: a name other than INCTRAN falls to the
    // bank transaction, so a fixture that depends on a third class has to extend this choice.
    bool filled = std::string(f.needs) == "INCTRAN" ? TransactionRangeFilled()
                                                    : BankTransactionsFilled();
    if (!filled) {
      // Until those classes are filled in, the rest is checked without them.
      input = Without(input, f.needs);
      // Both texts lose the same aggregate, so the comparison still covers everything around it.
      expected = Without(expected, f.needs);
    }
    // Two empty texts would compare equal and pass, so both are ruled out first.
    ASSERT_FALSE(input.empty());
    ASSERT_FALSE(expected.empty());
    Read read(input);
    EXPECT_EQ(Diagnostics(), "");
    // Preset to -1, so that the 0 expected below must have come from the write.
    int32_t result = -1;
    std::string written = Written(read.top, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FirstDifference(written, expected), "");
    EXPECT_TRUE(Written(read.top) == written);
    // The expected text is its own fixed point.
    Read again(expected);
    // Covers the second parse alone, since constructing that Read cleared the log.
    EXPECT_EQ(Diagnostics(), "");
    EXPECT_EQ(FirstDifference(Written(again.top), expected), "");
#ifndef _WIN32
    // With its class not filled, the response is still checked because its dtd flag is set. The
    // request is not: INCTRAN has been cut out of it, and it does not pass the DTD without that
    // aggregate.
    if (filled || f.dtd) { EXPECT_EQ(ValidateWithDtd(written, Scratch()), ""); }
#endif
  }
}

#ifndef _WIN32
// ofxdump of the written response (with a header block), against a patched
// copy of the DTD directory: "" and the dump, or the reason it did not run.
std::string OfxDump(const std::string& body, std::string& dump) {
  // Each reason comes back in parentheses. The caller skips on "(no checker)" alone; the others,
  // such as a failed copy, fail its assertion.
  const std::string dtdDir = "/usr/share/libofx7/libofx/dtd";
  if (std::system("command -v ofxdump >/dev/null 2>&1") != 0 ||
      !std::ifstream(dtdDir + "/ofx160.dtd"))
    return "(no checker)";
  const std::string dir = Scratch() + "/ofxdump";
  std::string setup = "mkdir -p " + dir + " && cp " + dtdDir + "/* " + dir + "/";
  if (std::system(setup.c_str()) != 0) return "(copy failed)";
  // The copy that ValidateWithDtd patches holds our two spellings too.
  if (ValidateWithDtd(body, Scratch()) != "") return "(not valid SGML)";
  // The patched DTD is made by the validation above, so this step has to follow it. It overwrites
  // the plain copy that the setup command put there.
  std::system(("cp " + Scratch() + "/ofx160-patched.dtd " + dir + "/ofx160.dtd")
                  .c_str());
  std::string file = dir + "/message.ofx";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before ofxdump opens it. The empty line after NEWFILEUID separates the header block from the
  // body.
  std::ofstream(file, std::ios::binary)
      << "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\n"
         "ENCODING:USASCII\r\nCHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\n"
         "NEWFILEUID:NONE\r\n\r\n"
      << body;
  std::string cmd = "OFX_DTD_PATH=" + dir + " ofxdump " + file + " >" + dir + "/dump.txt 2>" +
                    dir + "/errors.txt";
  int rc = std::system(cmd.c_str());
  // Filled whatever the exit status, so the caller has the output of a failed run too; the error
  // text goes into the returned reason.
  dump = ReadFile(dir + "/dump.txt");
  return rc == 0 ? "" : "(exit " + std::to_string(rc) + ") " + ReadFile(dir + "/errors.txt");
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moving on by one character counts overlapping matches too: "aa" occurs twice in "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(InvestmentFixtures, OfxdumpListsSecuritiesPositionsAndTransactions) {
  bool bank = BankTransactionsFilled();
  std::string input = Data("investment_response.sgml");
  // The fixture must be cut in the same way as the expected count below, or the loop would look
  // for a transaction that was never written.
  Read read(bank ? input : Without(input, "INVBANKTRAN"));
  std::string written = Written(read.top), dump;
  std::string status = OfxDump(written, dump);
  if (status == "(no checker)") GTEST_SKIP() << "ofxdump or the OFX DTD is missing (package ofx)";
  ASSERT_EQ(status, "");
  // Every transaction of the list, the bank transaction included.
  for (int i = 1; i <= (bank ? 22 : 21); ++i) {
    // The ids run from T01 to T22, with a padding zero below ten. The last belongs to the bank
    // transaction, so the loop ends at T21 when that one has been cut out.
    std::string fitid = std::string("T") + (i < 10 ? "0" : "") + std::to_string(i);
    SCOPED_TRACE(fitid);
    // The newline in the search text pins the end of the id, and a count of exactly one also
    // catches a transaction listed twice.
    EXPECT_EQ(Occurrences(dump, "Financial institution's ID for this transaction: " + fitid + "\n"),
              1u);
  }
  // Every security of the list.
  for (const char* id : {"912828XX1", "922908363", "922908207", "OPT200", "OTH1", "037833100",
                         "594918104"}) {
    SCOPED_TRACE(id);
    EXPECT_NE(dump.find(std::string("Unique ID of the security: ") + id + "\n"), std::string::npos);
  }
  EXPECT_NE(dump.find("Name of the security: US Treasury 2.5% 2031"), std::string::npos);
  EXPECT_NE(dump.find("Strike price: 200"), std::string::npos);
  // The six positions with their units and prices.
  EXPECT_EQ(Occurrences(dump, "ofx_proc_position():"), 6u);
  // The dump prints these amounts with four decimals, so the strings follow its layout and not
  // that of the message. The market value is the product of the two values before it: 150 times
  // 95.5 is 14325.
  for (const char* line : {"Units: 5.0000", "Unit price: 100.1000", "Units: 17.4900",
                           "Unit price: 41.2000", "Units: -1.0000", "Unit price: 2.4000",
                           "Units: 150.0000", "Unit price: 95.5000", "Market Value: 14325.0000",
                           "Units: 50.0000", "Unit price: 405.0000"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(dump.find(line), std::string::npos);
  }
  // Transactions with their units and prices.
  for (const char* line : {"Unit price: 185.2500", "Unit price: 40.4000", "Unit price: 190.0000"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(dump.find(line), std::string::npos);
  }
}
#endif


const char kInvTran[] = "<INVTRAN>\n<FITID>F\n<DTTRADE>20260101\n</INVTRAN>\n";
const char kSecId[] = "<SECID>\n<UNIQUEID>1\n<UNIQUEIDTYPE>CUSIP\n</SECID>\n";

// Puts each tag on a line of its own, the layout that Written gives back, so wrapped text can be
// compared with output directly. The inner text has to end its own lines.
std::string Wrap(const char* tag, const std::string& inner) {
  return std::string("<") + tag + ">\n" + inner + "</" + tag + ">\n";
}

// The cast is unchecked, so the caller must know the class from the tag it wrapped. A null pointer
// passes through as null, which lets the tests assert after casting.
template <class T>
T* As(Element* e) {
  return static_cast<T*>(e);
}

TEST(InvestmentOwnerLinks, SetByTheElementThatOpensTheSharedContent) {
  // A typed buy records itself in its INVBUY, which hands the link on.
  {
    // BUYSTOCK opens INVBUY, which opens INVTRAN. The innermost must name the BUYSTOCK (443) as
    // its owner, not the INVBUY between them.
    Read r(Wrap("BUYSTOCK", Wrap("INVBUY", kInvTran)));
    auto* buy = As<BuyStock>(r.First());
    ASSERT_TRUE(buy && buy->GetInvBuy() && buy->GetInvBuy()->GetInvTran());
    EXPECT_EQ(buy->GetInvBuy()->Owner(), buy);
    EXPECT_EQ(buy->GetInvBuy()->OwnerKind(), 443u);
    EXPECT_EQ(buy->GetInvBuy()->GetInvTran()->Owner(), buy);
    EXPECT_EQ(buy->GetInvBuy()->GetInvTran()->OwnerKind(), 443u);
  }
  {
    Read r(Wrap("SELLOPT", Wrap("INVSELL", kInvTran)));
    auto* sell = As<SellOpt>(r.First());
    ASSERT_TRUE(sell && sell->GetInvSell() && sell->GetInvSell()->GetInvTran());
    EXPECT_EQ(sell->GetInvSell()->GetInvTran()->Owner(), sell);
    EXPECT_EQ(sell->GetInvSell()->GetInvTran()->OwnerKind(), 908u);
  }
  // A stand-alone INVBUY is the owner of its own INVTRAN.
  {
    Read r(Wrap("INVBUY", kInvTran));
    auto* buy = As<InvBuy>(r.First());
    ASSERT_TRUE(buy && buy->GetInvTran());
    // The envelope that holds it does not count as an owner, so the link stays null and INVBUY
    // passes itself (673) on.
    EXPECT_EQ(buy->Owner(), nullptr);
    EXPECT_EQ(buy->GetInvTran()->Owner(), buy);
    EXPECT_EQ(buy->GetInvTran()->OwnerKind(), 673u);
  }
  // Each row brings its own casts: linked fetches the shared child from the parsed element, then
  // owner and ownerKind read the link from that child. The lambdas cast without a check, so a
  // row's tag, child text and classes have to belong together.
  struct Case {
    const char* tag;
    uint32_t kind;
    const char* child;
    std::function<Element*(Element*)> linked;
    std::function<Element*(Element*)> owner;
    std::function<uint32_t(Element*)> ownerKind;
  };
  auto tranOwner = [](Element* e) { return static_cast<InvTran*>(e)->Owner(); };
  auto tranKind = [](Element* e) { return static_cast<InvTran*>(e)->OwnerKind(); };
  const Case cases[] = {
      {"SPLIT", 936, kInvTran, [](Element* e) { return As<Split>(e)->GetInvTran(); }, tranOwner,
       tranKind},
      {"REINVEST", 882, kInvTran, [](Element* e) { return As<Reinvest>(e)->GetInvTran(); },
       tranOwner, tranKind},
      {"JRNLFUND", 701, kInvTran, [](Element* e) { return As<JrnlFund>(e)->GetInvTran(); },
       tranOwner, tranKind},
      {"POSOPT", 827, "<INVPOS>\n</INVPOS>\n",
       [](Element* e) { return As<PosOpt>(e)->GetInvPos(); },
       [](Element* e) { return As<InvPos>(e)->Owner(); },
       [](Element* e) { return As<InvPos>(e)->OwnerKind(); }},
      {"STOCKINFO", 950, "<SECINFO>\n</SECINFO>\n",
       [](Element* e) { return As<StockInfo>(e)->GetSecInfo(); },
       [](Element* e) { return As<SecInfo>(e)->Owner(); },
       [](Element* e) { return As<SecInfo>(e)->OwnerKind(); }},
      {"OOBUYSTOCK", 755, "<OO>\n</OO>\n", [](Element* e) { return As<OoBuyStock>(e)->GetOo(); },
       [](Element* e) { return As<Oo>(e)->Owner(); },
       [](Element* e) { return As<Oo>(e)->OwnerKind(); }},
      {"OOSWITCHMF", 762, "<OO>\n</OO>\n", [](Element* e) { return As<Element762>(e)->GetOo(); },
       [](Element* e) { return As<Oo>(e)->Owner(); },
       [](Element* e) { return As<Oo>(e)->OwnerKind(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Read r(Wrap(c.tag, c.child));
    Element* e = r.First();
    ASSERT_TRUE(e);
    Element* linked = c.linked(e);
    ASSERT_TRUE(linked);
    EXPECT_EQ(c.owner(linked), e);
    EXPECT_EQ(c.ownerKind(linked), c.kind);
  }
  // Never opened: no owner.
  InvTran fresh;
  EXPECT_EQ(fresh.Owner(), nullptr);
  EXPECT_EQ(fresh.OwnerKind(), kNoElement);
}

// The kinds of the children a list gives through ChildAt, in index order.
std::vector<uint32_t> ChildKinds(const Element& e) {
  std::vector<uint32_t> kinds;
  for (uint16_t i = 0; i < e.ChildCount(); ++i) kinds.push_back(e.ChildAt(i)->Kind());
  // Asking one past the last index must give null instead of reading beyond the list.
  EXPECT_EQ(e.ChildAt(e.ChildCount()), nullptr);
  return kinds;
}

// The tags of the aggregates written directly inside the element.
std::vector<std::string> WrittenKinds(Element& e) {
  std::string text = Written(e);
  std::vector<std::string> tags;
  int depth = 0;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    size_t end = text.find('>', at);
    std::string tag = text.substr(at + 1, end - at - 1);
    bool close = tag[0] == '/';
    // The start tag of an aggregate is followed by a newline and that of a leaf by its value,
    // which is how the two are told apart. A closing tag always lowers the depth, so this works
    // for output whose leaves have no end tags.
    bool aggregate = end + 1 < text.size() && text[end + 1] == '\n';
    if (close) {
      --depth;
    } else if (aggregate) {
      if (depth == 0) tags.push_back(tag);
      ++depth;
    }
  }
  return tags;
}

TEST(InvestmentLists, GroupedByKindOnWritingAndInDeclarationOrderThroughChildAt) {
  struct Case {
    const char* list;
    std::vector<const char*> read;
    std::vector<std::string> written;
    std::vector<uint32_t> childAt;
  };
  // The two orders are separate rules. In INVTRANLIST, writing puts BUYDEBT before the BUYSTOCK
  // pair, while ChildAt gives the pair (443, 443) before BUYDEBT (438). In the other three lists
  // both orders agree, so that row is the one that would notice if they were mixed up.
  const Case cases[] = {
      {"INVTRANLIST",
       {"BUYSTOCK", "INCOME", "BUYSTOCK", "INVBANKTRAN", "BUYDEBT"},
       {"BUYDEBT", "BUYSTOCK", "BUYSTOCK", "INCOME", "INVBANKTRAN"},
       {443, 443, 438, 628, 672}},
      {"SECLIST", {"MFINFO", "STOCKINFO", "MFINFO"}, {"MFINFO", "MFINFO", "STOCKINFO"},
       {728, 728, 950}},
      {"INVPOSLIST", {"POSSTOCK", "POSMF", "POSSTOCK"}, {"POSMF", "POSSTOCK", "POSSTOCK"},
       {826, 829, 829}},
      {"INVOOLIST",
       {"OOSELLSTOCK", "OOBUYDEBT", "OOSELLSTOCK", "OOBUYMF"},
       {"OOBUYDEBT", "OOBUYMF", "OOSELLSTOCK", "OOSELLSTOCK"},
       {751, 752, 761, 761}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::string inner;
    // Empty aggregates are enough, because just the order of the children is compared.
    for (const char* t : c.read) inner += Wrap(t, "");
    Read r(Wrap(c.list, inner));
    EXPECT_EQ(Diagnostics(), "");
    ASSERT_TRUE(r.First());
    EXPECT_EQ(WrittenKinds(*r.First()), c.written);
    EXPECT_EQ(ChildKinds(*r.First()), c.childAt);
  }
}

TEST(InvestmentLists, SetterAtIndexAppendsReplacesOrRefuses) {
  ElementFactory* f = ElementFactory::Instance();
  InvOoList list;
  OoSellStock* beyond = f->CreateOoSellStock();
  // Index 1 in an empty list would leave a gap, so the call answers 0 and the element remains the
  // caller's to delete.
  EXPECT_EQ(list.SetOoSellStocks(1, beyond), 0);
  delete beyond;
  EXPECT_EQ(list.OoSellStocksCount(), 0);
  EXPECT_EQ(list.IsPresent(761), 0);
  // An index equal to the count appends, and the list then owns the element.
  EXPECT_EQ(list.SetOoSellStocks(0, f->CreateOoSellStock()), 1);
  OoSellStock* second = f->CreateOoSellStock();
  EXPECT_EQ(list.SetOoSellStocks(0, second), 1);  // replaces and deletes the first
  EXPECT_EQ(list.OoSellStocksCount(), 1);
  EXPECT_EQ(list.GetOoSellStocks(0), second);
  EXPECT_EQ(list.IsPresent(761), 1);
  // A child of another kind is not taken.
  OoBuyMf* other = f->CreateOoBuyMf();
  // The refusal leaves ownership with the caller here too.
  EXPECT_EQ(list.AddOoSellStocks(other), 0);
  delete other;
}

// Takes every element it is handed, as the reader does.
class AcceptingHandler : public ParseHandler {
public:
  uint16_t Attach(Element* element) override {
    // The child gets the handler as well, and the 1 tells the parent that its child was taken.
    element->SetParseHandler(this);
    return 1;
  }
  void CloseCurrent() override {}
};

TEST(InvestmentLists, BoundedAcrossKindsWithADiagnosticAtTheBound) {
  // 70,000 transactions once wrapped 16-bit counts; the lists stop at 32767.
  struct Case {
    const char* name;
    std::function<Element*()> make;
    std::function<uint16_t(Element&)> add;  // appends one child
    Token token;
  };
  ElementFactory* f = ElementFactory::Instance();
  const Case cases[] = {
      {"InvTranList", [f] { return f->CreateInvTranList(); },
       [f](Element& e) { return As<InvTranList>(&e)->AddBuyOthers(f->CreateBuyOther()); },
       {441, "BUYOTHER"}},
      {"SecList", [f] { return f->CreateSecList(); },
       [f](Element& e) { return As<SecList>(&e)->AddOtherInfos(f->CreateOtherInfo()); },
       {772, "OTHERINFO"}},
      {"InvPosList", [f] { return f->CreateInvPosList(); },
       [f](Element& e) { return As<InvPosList>(&e)->AddPosOthers(f->CreatePosOther()); },
       {828, "POSOTHER"}},
      {"InvOoList", [f] { return f->CreateInvOoList(); },
       [f](Element& e) { return As<InvOoList>(&e)->AddOoSellDebts(f->CreateOoSellDebt()); },
       {757, "OOSELLDEBT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element* list = c.make();
    ASSERT_TRUE(list);
    AcceptingHandler handler;
    list->SetParseHandler(&handler);
    // The first 32766 children go in through the add method and the next through OnChildStart, so
    // both ways in count against the same bound.
    for (int i = 0; i < 32766; ++i) ASSERT_EQ(c.add(*list), 1) << i;
    // Cleared after the filling, so that the log can hold records of the two start tags below and
    // nothing else.
    DiagnosticLog::Instance().Clear();
    EXPECT_EQ(list->OnChildStart(c.token), 0);  // the 32767th
    EXPECT_EQ(list->ChildCount(), 32767);
    // One start tag too many gets 4 and a single record, and the count stays at 32767 instead of
    // wrapping.
    EXPECT_EQ(list->OnChildStart(c.token), 4);
    // The line consists of code, tag and value; the value is empty, which leaves a space before
    // the newline.
    EXPECT_EQ(Diagnostics(), std::string("2 ") + c.token.tagText + " \n");
    EXPECT_EQ(list->ChildCount(), 32767);
    // The last valid index is one below the bound.
    EXPECT_NE(list->ChildAt(32766), nullptr);
    delete list;
  }
}

TEST(InvestmentCurrency, CurrencyAndOrigCurrencyAreAChoice) {
  const char* both =
      "<CURRENCY>\n<CURRATE>1\n<CURSYM>USD\n</CURRENCY>\n"
      "<ORIGCURRENCY>\n<CURRATE>0.9\n<CURSYM>EUR\n</ORIGCURRENCY>\n";
  const char* one = "<ORIGCURRENCY>\n<CURRATE>0.9\n<CURSYM>EUR\n</ORIGCURRENCY>\n";
  for (const char* tag : {"INVBUY", "INVSELL", "RETOFCAP", "SPLIT", "INCOME", "REINVEST",
                          "INVEXPENSE", "MARGININTEREST"}) {
    SCOPED_TRACE(tag);
    {
      // Reading takes both currencies without a record. The choice is enforced later, by IsValid
      // and by WriteContent, which refuses instead of picking one of the two.
      Read r(Wrap(tag, both));
      EXPECT_EQ(Diagnostics(), "");
      ASSERT_TRUE(r.First());
      EXPECT_EQ(r.First()->IsValid(), 0);
      TagWriter writer;
      EXPECT_EQ(r.First()->WriteContent(writer), kWriteNotAccepted);
    }
    {
      Read r(Wrap(tag, one));
      ASSERT_TRUE(r.First());
      int32_t result = -1;
      EXPECT_EQ(Written(*r.First(), &result), one);
      EXPECT_EQ(result, 0);
    }
  }
}

TEST(InvestmentNumbers, SharesPerContractNumeratorAndDenominatorKeepTheirSign) {
  // Read as signed 16-bit and once written unsigned: -2 came out as 65534.
  struct Case {
    const char* tag;
    const char* leaf;
  };
  for (const Case& c : {Case{"SPLIT", "NUMERATOR"}, Case{"SPLIT", "DENOMINATOR"},
                        Case{"OPTINFO", "SHPERCTRCT"}, Case{"BUYOPT", "SHPERCTRCT"},
                        Case{"SELLOPT", "SHPERCTRCT"}, Case{"CLOSUREOPT", "SHPERCTRCT"}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.leaf);
    std::string leaf = std::string("<") + c.leaf + ">-2\n";
    Read r(Wrap(c.tag, leaf));
    EXPECT_EQ(Diagnostics(), "");
    ASSERT_TRUE(r.First());
    EXPECT_EQ(Written(*r.First()), leaf);
  }
  Split split;
  // The smallest signed 16-bit value, which has no positive counterpart in that type.
  EXPECT_EQ(split.SetNumerator(-32768), 1);
  EXPECT_NE(Written(split).find("<NUMERATOR>-32768\n"), std::string::npos);
}

TEST(InvestmentDiagnostics, OwnRecordAfterAFailedConversionWhereTheClassAddsOne) {
  struct Case {
    const char* tag;
    const char* leaf;
    uint32_t id;
    bool own;  // the class adds its record after the converter's
  };
  const Case cases[] = {
      {"OO", "DURATION", 577, true},         {"OO", "SUBACCT", 964, true},
      {"OOSWITCHMF", "SWITCHALL", 976, true}, {"OOSWITCHMF", "UNITTYPE", 1006, true},
      {"CLOSUREOPT", "SHPERCTRCT", 916, true}, {"SPLIT", "NUMERATOR", 746, true},
      {"TRANSFER", "TFERACTION", 983, true}, {"OOSELLMF", "SELLALL", 905, false},
      {"INCOME", "TAXEXEMPT", 980, false},   {"INCOME", "INCOMETYPE", 629, false},
      {"BUYSTOCK", "BUYTYPE", 444, false},   {"SELLDEBT", "SELLREASON", 910, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.leaf);
    Read r(Wrap(c.tag, std::string("<") + c.leaf + ">bogus\n"));
    DiagnosticLog& log = DiagnosticLog::Instance();
    // The converter logs first and does not know the element, hence kNoElement in record 0. A
    // class with own set then adds record 1, which carries the text, the id of the leaf and the
    // element itself.
    ASSERT_EQ(log.Count(), c.own ? 2u : 1u);
    EXPECT_EQ(log.At(0)->code, kDiagBadValue);
    EXPECT_EQ(log.At(0)->elementId, kNoElement);
    if (c.own) {
      EXPECT_EQ(log.At(1)->code, kDiagBadValue);
      EXPECT_STREQ(log.At(1)->tagText.Text(), "bogus");
      EXPECT_EQ(log.At(1)->elementId, c.id);
      EXPECT_EQ(log.At(1)->element, r.First());
    }
    ASSERT_TRUE(r.First());
    // A failed conversion leaves no trace in the element: the leaf is not marked, and nothing is
    // written for it.
    EXPECT_EQ(r.First()->IsPresent(c.id), 0);
    EXPECT_EQ(Written(*r.First()), "");
  }
}

TEST(InvestmentSecurityRequest, NamesExactlyOneSecurity) {
  struct Case {
    const char* content;
    uint16_t valid;
  };
  // The three ways to name a security exclude each other: any one of them is enough, while none or
  // two make the request invalid.
  const Case cases[] = {
      {"", 0},
      {kSecId, 1},
      {"<TICKER>XYZ\n", 1},
      {"<FIID>F1\n", 1},
      {"<TICKER>XYZ\n<FIID>F1\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Read r(Wrap("SECRQ", c.content));
    ASSERT_TRUE(r.First());
    EXPECT_EQ(r.First()->IsValid(), c.valid);
    // Writing does not apply that rule. The request with both TICKER and FIID is invalid and is
    // still written unchanged, unlike the currency choice, which WriteContent refuses.
    EXPECT_EQ(Written(*r.First()), c.content);
  }
}

// Counts the amounts that go through the unit-price writer.
class CountingWriter : public TagWriter {
public:
  int32_t WriteUnitPrice(const DecimalAmount& value) override {
    ++unitPrices;
    // Counting and then handing on to the base keeps the output the same as that of a plain
    // writer.
    return TagWriter::WriteUnitPrice(value);
  }
  int unitPrices = 0;
};

TEST(InvestmentWriting, UnitPricesOfSecuritiesPositionsSellsAndReinvestmentsUseTheirWriter) {
  struct Case {
    const char* tag;
    int unitPrices;
  };
  // INVBUY and TRANSFER have a unit price too but write it by another route, so their count is 0,
  // while the text checked below is the same for all six.
  for (const Case& c : {Case{"SECINFO", 1}, Case{"INVPOS", 1}, Case{"INVSELL", 1},
                        Case{"REINVEST", 1}, Case{"INVBUY", 0}, Case{"TRANSFER", 0}}) {
    SCOPED_TRACE(c.tag);
    Read r(Wrap(c.tag, "<UNITS>3\n<UNITPRICE>12.5\n"));
    ASSERT_TRUE(r.First());
    MessageBuffer buffer;
    CountingWriter writer;
    EXPECT_EQ(writer.Write(&buffer, r.First()), 0);
    EXPECT_EQ(writer.unitPrices, c.unitPrices);
    std::string text(buffer.Data(), buffer.Length());
    EXPECT_NE(Unix(text).find("<UNITPRICE>12.5\n"), std::string::npos);
  }
}

TEST(InvestmentStatement, RequestWrittenInContentOrderWithoutAFlagThatDidNotConvert) {
  // INCBAL stands before the account here and after it in the expected output, which shows that
  // the order comes from the class. The text "maybe" is neither Y nor N, so INCOO is left out on
  // writing.
  Read r("<INVSTMTRQ>\n<INCBAL>Y\n<INCOO>maybe\n<INVACCTFROM>\n<BROKERID>b\n<ACCTID>1\n"
         "</INVACCTFROM>\n</INVSTMTRQ>\n");
  auto* rq = As<InvStmtRq>(r.First());
  ASSERT_TRUE(rq);
  EXPECT_EQ(rq->IsPresent(630), 0);
  EXPECT_EQ(Written(*rq), "<INVACCTFROM>\n<BROKERID>b\n<ACCTID>1\n</INVACCTFROM>\n<INCBAL>Y\n");
  // ChildCount gives the places a class has, not the children it holds: three here although one
  // aggregate was read, and five for a new InvStmtRs, whose first place is still null.
  EXPECT_EQ(rq->ChildCount(), 3);
  EXPECT_EQ(rq->IsValid(), 0);
  InvStmtRs rs;
  EXPECT_EQ(rs.ChildCount(), 5);
  EXPECT_EQ(rs.ChildAt(0), nullptr);
}

TEST(InvestmentReading, LeavesOfElementsWithoutLeafChildrenAreLoggedAndIgnored) {
  for (const char* tag : {"BALLIST", "SECLIST", "INVPOSLIST", "INVOOLIST", "POSDEBT", "POSOTHER",
                          "BUYOTHER", "SELLOTHER", "OOSELLDEBT", "SECLISTRQ", "SECLISTRS",
                          "MFASSETCLASS"}) {
    SCOPED_TRACE(tag);
    Read r(Wrap(tag, "<FITID>X1\n"));
    // Code 3 records a leaf that the class does not take, together with its tag and value. The
    // leaf is dropped, and the element itself is still made.
    EXPECT_EQ(Diagnostics(), "3 FITID X1\n");
    ASSERT_TRUE(r.First());
    EXPECT_EQ(Written(*r.First()), "");
  }
  // A child aggregate a class does not take: code 2, and its content skipped.
  Read r(Wrap("OO", Wrap("ORIGCURRENCY", "<CURSYM>EUR\n")));
  // A single record is expected: the CURSYM inside the refused aggregate must appear neither in
  // the log nor in the output.
  EXPECT_EQ(Diagnostics(), "2 ORIGCURRENCY \n");
  EXPECT_EQ(Written(*r.First()), "");
}

TEST(InvestmentProfile, SecurityListProfileWritesTheCoreFirstAndNeedsItsFlag) {
  const std::string core =
      "<MSGSETCORE>\n<VER>1\n<URL>https://ofx.example.com\n<OFXSEC>NONE\n<TRANSPSEC>Y\n"
      "<SIGNONREALM>R\n<LANGUAGE>ENG\n<SYNCMODE>LITE\n<RESPFILEER>N\n</MSGSETCORE>\n";
  {
    // The flag comes before the core in the input, so that an output in reading order would fail.
    Read r(Wrap("SECLISTMSGSETV1", "<SECLISTRQDNLD>Y\n" + core));
    EXPECT_EQ(Diagnostics(), "");
    ASSERT_TRUE(r.First());
    EXPECT_EQ(Written(*r.First()), core + "<SECLISTRQDNLD>Y\n");
    EXPECT_EQ(r.First()->IsValid(), 1);
  }
  {
    // The text "yes" is not Y, so the required flag stays absent. The element is then invalid, yet
    // its core is still written.
    Read r(Wrap("SECLISTMSGSETV1", core + "<SECLISTRQDNLD>yes\n"));
    ASSERT_TRUE(r.First());
    EXPECT_EQ(r.First()->IsValid(), 0);
    EXPECT_EQ(Written(*r.First()), core);
  }
}

}  // namespace
