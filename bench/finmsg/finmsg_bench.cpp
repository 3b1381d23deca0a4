// Financial-message benchmark: a bank statement response of 30,000
// transactions (about 3.6 MB) is read into a response document, written back
// and compared with its input, and the same file is parsed by ofxdump in the
// same run. Ends with `benchmark,metric,value` CSV lines.
//
// The tree is made by the element classes through the factory. Where the
// element classes of the statement (STMTRS, BANKTRANLIST, STMTTRN) do not yet
// take their children, a generic stand-in that keeps its leaves as text takes
// their place and the output says so (element_classes,stand-in).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

namespace {

const uint32_t kTransactions = 30000;
const int kRuns = 5;
const int kOfxdumpRuns = 3;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The response: header block, sign-on, one statement of `count` transactions.
std::string StatementResponse(uint32_t count) {
  static const char* const kTypes[] = {"DEBIT", "CREDIT", "CHECK", "POS", "ATM", "FEE"};
  std::string s =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
      "<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n"
      "<DTSERVER>19981231120000\r\n<LANGUAGE>ENG\r\n</SONRS>\r\n</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n"
      "<STMTTRNRS>\r\n<TRNUID>1001\r\n<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>\r\n<STMTRS>\r\n"
      "<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>999\r\n<ACCTTYPE>CHECKING\r\n"
      "</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n<DTSTART>19980101\r\n<DTEND>19981231\r\n";
  s.reserve(s.size() + count * 124 + 200);
  uint32_t r = 20261221;
  char line[200];
  for (uint32_t i = 0; i < count; ++i) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    const char* type = kTypes[r % 6];
    bool credit = r % 6 == 1;
    std::snprintf(line, sizeof line,
                  "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>1998%02u%02u\r\n<TRNAMT>%s%u.%02u\r\n"
                  "<FITID>F%08u\r\n<NAME>Payee number %05u\r\n</STMTTRN>\r\n",
                  type, 1 + (i * 12 / count), 1 + r % 28, credit ? "" : "-", (r >> 8) % 5000,
                  (r >> 4) % 100, i, (r >> 16) % 100000);
    s += line;
  }
  s += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>100.00\r\n<DTASOF>19981231\r\n</LEDGERBAL>\r\n"
       "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return s;
}

// Keeps the leaves and aggregates it reads, in reading order, and writes them
// back so: stands in for an element class that does not take its children.
class Keeper : public TransactionElement {
public:
  ~Keeper() override {
    for (Item& i : items_) delete i.child;
  }
  int32_t OnChildStart(const Token& token) override {
    if (token.id == kNoElement) return Element::OnChildStart(token);
    Element* child = ElementFactory::Instance()->CreateOfKind(token.id);
    if (!child) return 0;
    child->SetKind(token.id);
    items_.push_back({token.id, child, TagString()});
    MarkPresent(token.id);
    Handler()->Attach(child);
    return 0;
  }
  int32_t OnLeaf(const Token& token, const char* value) override {
    if (token.id == kNoElement) return Element::OnLeaf(token, value);
    items_.push_back({token.id, nullptr, TagString(value)});
    MarkPresent(token.id);
    return 0;
  }
  int32_t WriteContent(TagWriter& w) override {
    for (Item& i : items_) {
      int32_t r = i.child ? i.child->WriteSelf(w) : w.WriteLeafText(i.id, i.value);
      if (r) return r;
    }
    return 0;
  }

private:
  struct Item {
    uint32_t id;
    Element* child;
    TagString value;
  };
  std::vector<Item> items_;
};

bool TakesChildren(const Element& e) {
  const uint32_t* ids = nullptr;
  uint16_t count = 0;
  e.AllChildIds(&ids, &count);
  return count > 0;
}

// The element classes' factory, with a Keeper for a class that takes nothing.
class StandInFactory : public ElementFactory {
public:
  Element* CreateOfKind(uint32_t id) override {
    Element* e = ElementFactory::CreateOfKind(id);
    if (e && TakesChildren(*e)) return e;
    delete e;
    if (std::find(replaced.begin(), replaced.end(), id) == replaced.end()) replaced.push_back(id);
    return new Keeper;
  }
  std::vector<uint32_t> replaced;
};

std::string Write(Element& e, int32_t* result) {
  MessageBuffer b;
  TagWriter w;
  *result = w.Write(&b, &e);
  return *result == 0 ? std::string(b.Data(), b.Length()) : std::string();
}

// Reads text with the current factory: the diagnostics logged.
uint32_t Diagnostics(const std::string& text) {
  DiagnosticLog::Instance().Clear();
  ResponseDocument doc;
  ReadMessage(text.data(), uint32_t(text.size()), doc);
  uint32_t n = DiagnosticLog::Instance().Count();
  DiagnosticLog::Instance().Clear();
  return n;
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Runs ofxdump on path, output discarded: seconds, or a negative number when
// it failed.
double OfxDump(const std::string& path) {
  std::string cmd = "ofxdump " + path + " >/dev/null 2>&1";
  auto t = std::chrono::steady_clock::now();
  int rc = std::system(cmd.c_str());
  double s = Seconds(t);
  return rc == 0 ? s : -1;
}

// Transactions ofxdump reports for path.
long OfxDumpTransactions(const std::string& path) {
  std::string cmd = "ofxdump " + path + " 2>/dev/null | grep -c 'Financial institution.s ID for this transaction'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  long n = -1;
  if (std::fscanf(p, "%ld", &n) != 1) n = -1;
  pclose(p);
  return n;
}

}  // namespace

int main() {
  const std::string text = StatementResponse(kTransactions);
  const std::string small = StatementResponse(1);

  // The element classes when they take a statement without a diagnostic.
  StandInFactory standIns;
  uint32_t realDiagnostics = Diagnostics(small);
  bool generated = realDiagnostics == 0;
  if (!generated) ElementFactory::Install(&standIns);
  uint32_t diagnostics = Diagnostics(text);

  std::vector<double> reads, writes;
  std::string written;
  int32_t writeResult = 0;
  for (int run = 0; run < kRuns; ++run) {
    ResponseDocument* doc = new ResponseDocument;
    auto t = std::chrono::steady_clock::now();
    ReadMessage(text.data(), uint32_t(text.size()), *doc);
    reads.push_back(Seconds(t));
    t = std::chrono::steady_clock::now();
    written = Write(*doc, &writeResult);
    writes.push_back(Seconds(t));
    delete doc;
    DiagnosticLog::Instance().Clear();
  }
  bool same = written == text;

  std::string dir = "/tmp/finmsg_bench." + std::to_string(long(getpid()));
  std::system(("mkdir -p " + dir).c_str());
  std::string big = dir + "/statement.ofx", tiny = dir + "/tiny.ofx";
  bool files = WriteFile(big, text) && WriteFile(tiny, small);
  bool haveOfxdump = std::system("command -v ofxdump >/dev/null 2>&1") == 0;
  std::vector<double> dumps, starts;
  long dumped = -1;
  if (files && haveOfxdump) {
    for (int run = 0; run < kOfxdumpRuns; ++run) {
      dumps.push_back(OfxDump(big));
      starts.push_back(OfxDump(tiny));
    }
    dumped = OfxDumpTransactions(big);
  }
  std::system(("rm -rf " + dir).c_str());

  double read = Median(reads), write = Median(writes);
  double mb = text.size() / 1e6;
  std::printf("statement response: %u transactions, %zu bytes\n", kTransactions, text.size());
  std::string names;
  for (uint32_t id : standIns.replaced) names += std::string(" ") + TagDictionary::Instance().NameOf(id);
  std::printf("element classes: %s%s (the generated classes logged %u diagnostics on one transaction)\n",
              generated ? "generated" : "generated, with the stand-in for", names.c_str(), realDiagnostics);
  std::printf("read  %8.4f s  %7.1f MB/s  (median of %d; %u diagnostics)\n", read, mb / read, kRuns,
              diagnostics);
  std::printf("write %8.4f s  %7.1f MB/s  (median of %d; result %d; %s)\n", write, mb / write, kRuns,
              writeResult, same ? "same text as read" : "TEXT DIFFERS");
  double dump = -1, start = -1;
  bool dumpOk = !dumps.empty() && *std::min_element(dumps.begin(), dumps.end()) >= 0;
  if (dumpOk) {
    dump = Median(dumps);
    start = Median(starts);
    std::printf("ofxdump %6.4f s (median of %d; %ld transactions reported; %.4f s on one transaction)\n",
                dump, kOfxdumpRuns, dumped, start);
    std::printf("reading is %.1fx faster than ofxdump (goal 5x)\n", dump / read);
  } else {
    std::printf("ofxdump %s\n", haveOfxdump ? "failed" : "missing (package ofx)");
  }

  std::printf("benchmark,metric,value\n");
  std::printf("finmsg,transactions,%u\n", kTransactions);
  std::printf("finmsg,bytes,%zu\n", text.size());
  std::printf("finmsg,element_classes,%s\n", generated ? "generated" : "stand-in");
  std::printf("finmsg,read_seconds,%.5f\n", read);
  std::printf("finmsg,read_mb_per_s,%.1f\n", mb / read);
  std::printf("finmsg,write_seconds,%.5f\n", write);
  std::printf("finmsg,write_mb_per_s,%.1f\n", mb / write);
  std::printf("finmsg,read_diagnostics,%u\n", diagnostics);
  std::printf("finmsg,written_equals_input,%d\n", same ? 1 : 0);
  if (dumpOk) {
    std::printf("finmsg,ofxdump_seconds,%.5f\n", dump);
    std::printf("finmsg,ofxdump_startup_seconds,%.5f\n", start);
    std::printf("finmsg,ofxdump_transactions,%ld\n", dumped);
    std::printf("finmsg,read_speedup_vs_ofxdump,%.1f\n", dump / read);
  }
  return same && writeResult == 0 && diagnostics == 0 && dumpOk ? 0 : 1;
}
