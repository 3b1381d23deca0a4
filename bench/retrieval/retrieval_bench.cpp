// retrieval_bench [items]: builds a synthetic collection (default 20,000 items,
// about 10 MB of text, seeded), opens it, and times a query mix on the engine
// core and on SQLite FTS5 over the same head and body texts: each query's
// count plus its top 51 with titles by bm25 (head weight 4), best of 5.
// Output: CSV lines benchmark,metric,value.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/Query.h"
#include "bench/retrieval/Synthetic.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t items = argc > 1 ? uint32_t(std::max(100, std::atoi(argv[1]))) : 20000;
  std::vector<std::pair<std::string, std::string>> texts;
  ret::CollectionData data = Synthetic(items, &texts);
  std::vector<uint8_t> file = ret::WriteCollection(data);
  std::printf("retrieval,items,%u\nretrieval,text_bytes,%zu\nretrieval,file_bytes,%zu\n", items,
              data.text.size(), file.size());

  // Each open is into a fresh collection; freeing the previous one is not timed.
  ret::Collection c;
  double openMs = 1e9;
  for (int r = 0; r < 5; ++r) {
    ret::Collection fresh;
    auto t0 = Clock::now();
    if (fresh.Load(file.data(), file.size()) != ret::kErrNone) {
      std::fprintf(stderr, "cannot open the synthetic collection\n");
      return 1;
    }
    openMs = std::min(openMs, Ms(t0, Clock::now()));
    if (r == 4) c.Load(file.data(), file.size());
  }
  std::printf("retrieval,open_ms,%.3f\n", openMs);
  size_t indexBytes = c.data().post.size();
  for (const ret::Term& t : c.data().terms) indexBytes += 16 + t.text.size() + 1;
  std::printf("retrieval,index_bytes,%zu\nretrieval,index_percent_of_text,%.1f\n", indexBytes,
              100.0 * double(indexBytes) / double(data.text.size()));

  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(head, body, tokenize='unicode61 remove_diacritics 2')",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t(rowid, head, body) VALUES (?, ?, ?)", -1, &ins, nullptr);
  for (size_t i = 0; i < texts.size(); ++i) {
    sqlite3_bind_int64(ins, 1, sqlite3_int64(i + 1));
    sqlite3_bind_text(ins, 2, texts[i].first.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, texts[i].second.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

  std::mt19937 rng(20241120);
  Words words(rng);
  const std::vector<BenchQuery> mix = QueryMix(words);
  sqlite3_stmt* top = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid, head FROM t WHERE t MATCH ? ORDER BY bm25(t, 4.0, 1.0) LIMIT 51", -1, &top,
                     nullptr);
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &count, nullptr);
  ret::Evaluator ev(c);
  for (const BenchQuery& q : mix) {
    double ours = 1e9, fts = 1e9;
    size_t oursCount = 0;
    long long ftsCount = 0;
    for (int r = 0; r < 5; ++r) {
      auto t0 = Clock::now();
      ret::ParsedQuery p = ret::ParseQuery(q.ours, 1);
      std::vector<ret::ScoredItem> out;
      if (p.root) ev.Run(*p.root, nullptr, &out);
      oursCount = out.size();
      ours = std::min(ours, Ms(t0, Clock::now()));

      t0 = Clock::now();
      sqlite3_bind_text(top, 1, q.fts.c_str(), -1, SQLITE_STATIC);
      size_t titles = 0;
      while (sqlite3_step(top) == SQLITE_ROW) {
        titles += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(top, 1)));
      }
      if (titles == size_t(-1)) std::printf("?");
      sqlite3_reset(top);
      sqlite3_bind_text(count, 1, q.fts.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(count) == SQLITE_ROW) ftsCount = sqlite3_column_int64(count, 0);
      sqlite3_reset(count);
      fts = std::min(fts, Ms(t0, Clock::now()));
    }
    std::printf("retrieval,%s_hits,%zu\nretrieval,%s_fts5_hits,%lld\n", q.name, oursCount, q.name, ftsCount);
    std::printf("retrieval,%s_ms,%.3f\nretrieval,%s_fts5_ms,%.3f\n", q.name, ours, q.name, fts);
  }
  sqlite3_finalize(top);
  sqlite3_finalize(count);
  sqlite3_close(db);
  return 0;
}
