// Financial-message benchmark: a bank statement response of 30,000
// transactions (about 3.6 MB) is read into a response document, written back
// and compared with its input. Peers in the same run: onsgmls -s (OpenSP)
// parsing the same body against the OFX DTD, a tag-splitting memchr scan of
// the same bytes (the floor of any tag reader), appending the written text's
// pieces to a MessageBuffer (the floor of the writer), and ofxdump. Each
// figure is a median with its minimum and maximum, reader, scan, writer and
// append taken in turn in each round. Ends with `benchmark,metric,value` CSV
// lines.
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
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/ElementFactory.h"
#include "finmsg/core/MessageBuffer.h"
#include "finmsg/core/MessageDocument.h"
#include "finmsg/core/TagDictionary.h"
#include "finmsg/core/TagReader.h"
#include "finmsg/core/TagWriter.h"
#include "finmsg/core/TransactionWrappers.h"

namespace {

const uint32_t kTransactions = 30000;
const int kRuns = 9;
const int kToolRuns = 3;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

struct Spread {
  double median = -1, min = -1, max = -1;
};
Spread Of(std::vector<double> v) {
  if (v.empty()) return Spread();
  std::sort(v.begin(), v.end());
  return Spread{v[v.size() / 2], v.front(), v.back()};
}

// The tag-splitting scan: finds each tag's '<' and '>' with memchr; answers
// the tags seen and the bytes between them (so the work is not optimised away).
uint64_t ScanTags(const char* p, size_t n) {
  const char* end = p + n;
  uint64_t tags = 0, between = 0;
  while (p < end) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
    if (!lt) break;
    const char* gt = static_cast<const char*>(std::memchr(lt + 1, '>', size_t(end - lt - 1)));
    if (!gt) break;
    between += uint64_t(lt - p);
    ++tags;
    p = gt + 1;
  }
  return tags << 32 | (between & 0xFFFFFFFFu);
}

// The written text cut where the writer appends: each tag, and each value
// with its line end.
std::vector<std::pair<const char*, uint32_t>> Pieces(const std::string& text) {
  std::vector<std::pair<const char*, uint32_t>> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t next = text[at] == '<' ? text.find('>', at) + 1 : text.find('<', at);
    if (next == 0 || next == std::string::npos) next = text.size();
    out.push_back({text.data() + at, uint32_t(next - at)});
    at = next;
  }
  return out;
}

// Runs a shell command, output discarded: seconds, or a negative number when
// it failed.
double Timed(const std::string& cmd) {
  auto t = std::chrono::steady_clock::now();
  int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
  double s = Seconds(t);
  return rc == 0 ? s : -1;
}

bool CopyFile(const std::string& from, const std::string& to) {
  FILE* f = std::fopen(from.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  FILE* o = std::fopen(to.c_str(), "wb");
  if (!o) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), o) == text.size();
  return std::fclose(o) == 0 && ok && !text.empty();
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

// Writes e into a fresh buffer: the text, and the seconds the write took
// (the copy out of the buffer is not timed).
std::string Write(Element& e, int32_t* result, double* seconds = nullptr) {
  MessageBuffer b;
  TagWriter w;
  const auto t = std::chrono::steady_clock::now();
  *result = w.Write(&b, &e);
  if (seconds) *seconds = Seconds(t);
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

int main(int argc, char** argv) {
  const std::string text = StatementResponse(kTransactions);
  const std::string small = StatementResponse(1);
  // "read" or "write" as argument repeats that alone (for profiling).
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "read" || only == "write") {
    ResponseDocument doc;
    ReadMessage(text.data(), uint32_t(text.size()), doc);
    int32_t result = 0;
    for (int i = 0; i < 20; ++i) {
      if (only == "read") {
        ResponseDocument again;
        ReadMessage(text.data(), uint32_t(text.size()), again);
      } else {
        Write(doc, &result);
      }
      DiagnosticLog::Instance().Clear();
    }
    return result;
  }

  // The element classes when they take a statement without a diagnostic.
  StandInFactory standIns;
  uint32_t realDiagnostics = Diagnostics(small);
  bool generated = realDiagnostics == 0;
  if (!generated) ElementFactory::Install(&standIns);
  uint32_t diagnostics = Diagnostics(text);

  std::vector<double> reads, writes, scans, appends;
  std::string written;
  int32_t writeResult = 0;
  uint64_t scanned = 0;
  std::vector<std::pair<const char*, uint32_t>> pieces = Pieces(text);
  bool appendedSame = true;
  for (int run = 0; run < kRuns; ++run) {
    ResponseDocument* doc = new ResponseDocument;
    auto t = std::chrono::steady_clock::now();
    ReadMessage(text.data(), uint32_t(text.size()), *doc);
    reads.push_back(Seconds(t));

    t = std::chrono::steady_clock::now();
    scanned += ScanTags(text.data(), text.size());
    scans.push_back(Seconds(t));

    double writeSeconds = 0;
    written = Write(*doc, &writeResult, &writeSeconds);
    writes.push_back(writeSeconds);
    delete doc;
    DiagnosticLog::Instance().Clear();

    t = std::chrono::steady_clock::now();
    {
      MessageBuffer b;
      for (const auto& piece : pieces) b.AppendBytes(piece.first, piece.second);
      appends.push_back(Seconds(t));
      appendedSame = appendedSame && b.Length() == text.size();
    }
  }
  bool same = written == text;

  // onsgmls parses the body (after the header block) against the OFX DTD.
  std::string dir = "/tmp/finmsg_bench." + std::to_string(long(getpid()));
  std::system(("mkdir -p " + dir).c_str());
  std::string big = dir + "/statement.ofx", tiny = dir + "/tiny.ofx";
  const uint32_t body = TagReader::ReadHeaderBlock(text.data(), uint32_t(text.size()), nullptr);
  const uint32_t smallBody = TagReader::ReadHeaderBlock(small.data(), uint32_t(small.size()), nullptr);
  bool files = WriteFile(big, text) && WriteFile(tiny, small) && WriteFile(dir + "/body.sgml", text.substr(body)) &&
               WriteFile(dir + "/tiny.sgml", small.substr(smallBody));
  const std::string dtdDir = "/usr/share/libofx7/libofx/dtd";
  bool haveSgml = files && std::system("command -v onsgmls >/dev/null 2>&1") == 0 &&
                  CopyFile(dtdDir + "/opensp.dcl", dir + "/opensp.dcl") &&
                  CopyFile(dtdDir + "/ofx160.dtd", dir + "/ofx160.dtd");
  bool haveOfxdump = files && std::system("command -v ofxdump >/dev/null 2>&1") == 0;
  std::vector<double> sgml, sgmlStart, dumps, starts;
  long dumped = -1;
  const std::string onsgmls = "onsgmls -s " + dir + "/opensp.dcl " + dir + "/ofx160.dtd ";
  for (int run = 0; run < kToolRuns; ++run) {
    if (haveSgml) {
      sgml.push_back(Timed(onsgmls + dir + "/body.sgml"));
      sgmlStart.push_back(Timed(onsgmls + dir + "/tiny.sgml"));
    }
    if (haveOfxdump) {
      dumps.push_back(Timed("ofxdump " + big));
      starts.push_back(Timed("ofxdump " + tiny));
    }
  }
  if (haveOfxdump) dumped = OfxDumpTransactions(big);
  std::system(("rm -rf " + dir).c_str());
  const bool sgmlOk = !sgml.empty() && *std::min_element(sgml.begin(), sgml.end()) >= 0;
  const bool dumpOk = !dumps.empty() && *std::min_element(dumps.begin(), dumps.end()) >= 0;

  const Spread read = Of(reads), write = Of(writes), scan = Of(scans), append = Of(appends);
  const Spread sg = Of(sgml), sgStart = Of(sgmlStart), dump = Of(dumps), dumpStart = Of(starts);
  const double mb = text.size() / 1e6;
  std::printf("statement response: %u transactions, %zu bytes; %llu tags scanned per pass\n", kTransactions,
              text.size(), static_cast<unsigned long long>((scanned / kRuns) >> 32));
  std::string names;
  for (uint32_t id : standIns.replaced) names += std::string(" ") + TagDictionary::Instance().NameOf(id);
  std::printf("element classes: %s%s (the generated classes logged %u diagnostics on one transaction)\n",
              generated ? "generated" : "generated, with the stand-in for", names.c_str(), realDiagnostics);
  auto line = [&](const char* what, const Spread& s, int runs) {
    if (s.median < 0) { std::printf("%-34s not run\n", what); return; }
    std::printf("%-34s median %8.4f s (min %.4f, max %.4f; %d runs)  %8.1f MB/s\n", what, s.median, s.min, s.max,
                runs, mb / s.median);
  };
  line("read (response document)", read, kRuns);
  line("tag-splitting memchr scan", scan, kRuns);
  line("onsgmls -s against the OFX DTD", sg, kToolRuns);
  line("write (same text as read)", write, kRuns);
  line("append the pieces to a buffer", append, kRuns);
  line("ofxdump", dump, kToolRuns);
  std::printf("read: %u diagnostics; write: result %d, %s\n", diagnostics, writeResult,
              same ? "the same text as read" : "TEXT DIFFERS");
  if (sgmlOk) std::printf("onsgmls on one transaction: %.4f s; ofxdump on one: %.4f s\n", sgStart.median, dumpStart.median);

  const double overSgml = sgmlOk ? sg.median / read.median : -1;
  const double ofScan = scan.median / read.median;
  const double ofAppend = append.median / write.median;
  struct Goal {
    const char* name;
    bool holds;
    double figure;
  };
  const Goal goals[] = {
      {"reader >= 4x faster than onsgmls -s", sgmlOk && overSgml >= 4, overSgml},
      {"reader >= 0.25x the memchr scan", ofScan >= 0.25, ofScan},
      {"writer >= 0.33x appending to a buffer", ofAppend >= 0.33, ofAppend},
      {"written text equals the input", same && writeResult == 0, same ? 1.0 : 0.0},
  };
  for (const Goal& g : goals)
    std::printf("goal %-40s %s (%.3f)\n", g.name, g.holds ? "holds" : "DOES NOT HOLD", g.figure);

  std::printf("benchmark,metric,value\n");
  std::printf("finmsg,transactions,%u\n", kTransactions);
  std::printf("finmsg,bytes,%zu\n", text.size());
  std::printf("finmsg,element_classes,%s\n", generated ? "generated" : "stand-in");
  auto csv = [&](const char* row, const Spread& s) {
    if (s.median < 0) return;
    std::printf("finmsg,%s_seconds_median,%.5f\nfinmsg,%s_seconds_min,%.5f\nfinmsg,%s_seconds_max,%.5f\n", row,
                s.median, row, s.min, row, s.max);
    std::printf("finmsg,%s_mb_per_s,%.1f\n", row, mb / s.median);
  };
  csv("read", read);
  csv("scan", scan);
  csv("onsgmls", sg);
  csv("write", write);
  csv("append", append);
  csv("ofxdump", dump);
  std::printf("finmsg,read_diagnostics,%u\n", diagnostics);
  std::printf("finmsg,written_equals_input,%d\n", same ? 1 : 0);
  if (dumpOk) std::printf("finmsg,ofxdump_transactions,%ld\n", dumped);
  std::printf("finmsg,read_over_onsgmls,%.2f\n", overSgml);
  std::printf("finmsg,read_of_scan,%.3f\n", ofScan);
  std::printf("finmsg,write_of_append,%.3f\n", ofAppend);
  for (const Goal& g : goals) std::printf("finmsg_goal,%s,%d\n", g.name, g.holds ? 1 : 0);
  return same && writeResult == 0 && diagnostics == 0 && sgmlOk && appendedSame ? 0 : 1;
}
