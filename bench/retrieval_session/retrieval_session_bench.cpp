// retrieval_session_bench (Win32, under Wine): the program's search path,
// RetrievalSession::Search and then CollectResults of up to 50 titled
// references, through the engine's DLL, for the query mix on the synthetic
// 20,000-item collection written as .rcl and on the shipped 1120 collection
// compiled from its sources. Best of 5. Output: CSV lines benchmark,metric,value.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/retrieval/Synthetic.h"
#include "reference/ReferenceList.h"
#include "reference/RetrievalSession.h"
#include "standins/retrieval/core/SourceCompiler.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(f);
}

std::vector<uint8_t> Shipped() {
  ret::SourceCompiler sc;
  ret::CollectionData d;
  std::vector<ret::FieldMapEntry> fields;
  bool ok = sc.Compile("collection.txt", [](const std::string& n, std::string* t) {
    std::ifstream f(std::string(TD_REFERENCE_SOURCE) + "\\" + n, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    *t = s.str();
    return true;
  }, &d, &fields);
  return ok ? ret::WriteCollection(d) : std::vector<uint8_t>();
}

void Run(const char* label, const std::string& path, const std::vector<BenchQuery>& mix) {
  StatusCode st = kStatusOk;
  auto t0 = Clock::now();
  RetrievalSession session(&st, path.c_str());
  std::printf("retrieval_session,%s_open_ms,%.3f\n", label, Ms(t0, Clock::now()));
  if (st) {
    std::fprintf(stderr, "cannot open %s (%u)\n", path.c_str(), unsigned(st));
    return;
  }
  for (const BenchQuery& q : mix) {
    double best = 1e9;
    uint16_t listed = 0;
    StatusCode searched = 0;
    for (int r = 0; r < 5; ++r) {
      ReferenceList results;
      TextString message;
      auto a = Clock::now();
      searched = session.Search(message, q.ours.c_str(), 0, 0, nullptr);
      if (searched == kStatusOk || searched == kStatusTooManyHits) session.CollectResults(results);
      best = std::min(best, Ms(a, Clock::now()));
      listed = results.GetCount();
    }
    std::printf("retrieval_session,%s_%s_listed,%u\nretrieval_session,%s_%s_status,%u\n", label, q.name,
                unsigned(listed), label, q.name, unsigned(searched));
    std::printf("retrieval_session,%s_%s_ms,%.3f\n", label, q.name, best);
  }
}

}  // namespace

int main() {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::vector<std::pair<std::string, std::string>> texts;
  const std::string synthetic = std::string(dir) + "synthetic20000.rcl";
  if (!WriteFile(synthetic, ret::WriteCollection(Synthetic(20000, &texts)))) return 1;
  const std::string shipped = std::string(dir) + "1120.rcl";
  if (!WriteFile(shipped, Shipped())) return 1;
  std::mt19937 rng(20241120);
  Words words(rng);
  const std::vector<BenchQuery> mix = QueryMix(words);
  Run("synthetic", synthetic, mix);
  // The shipped collection: its own words beside the synthetic mix.
  std::vector<BenchQuery> own = mix;
  own.push_back({"income", "income", "\"income\""});
  own.push_back({"and_tax_return", "tax return", "\"tax\" AND \"return\""});
  own.push_back({"prefix_dep", "dep*", "\"dep\" *"});
  Run("1120", shipped, own);
  DeleteFileA(synthetic.c_str());
  DeleteFileA(shipped.c_str());
  return 0;
}
