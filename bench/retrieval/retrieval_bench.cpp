// retrieval_bench [items]: builds a synthetic collection (default 20,000 items,
// about 10 MB of text, seeded), opens it, and times a query mix on the engine
// core and on SQLite FTS5 over the same head and body texts: each query's
// count plus its top 51 by bm25 (head weight 4), best of 5.
// Output: CSV lines benchmark,metric,value.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/Query.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A Zipf-like vocabulary: word k is drawn with weight 1/(k+1).
struct Words {
  std::vector<std::string> words;
  std::vector<double> cumulative;
  explicit Words(std::mt19937& rng) {
    const char* syl[] = {"ta", "re", "mo", "ka", "li", "sun", "de", "pro", "vi", "ne", "ga", "tor"};
    double sum = 0;
    for (int k = 0; k < 60000; ++k) {
      std::string w;
      int n = 1 + int(rng() % 3);
      for (int i = 0; i < n; ++i) w += syl[rng() % 12];
      w += std::to_string(k % 97);
      words.push_back(w);
      sum += 1.0 / (k + 1);
      cumulative.push_back(sum);
    }
  }
  const std::string& Pick(std::mt19937& rng) {
    double x = std::uniform_real_distribution<double>(0, cumulative.back())(rng);
    return words[size_t(std::lower_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin())];
  }
};

ret::CollectionData Synthetic(uint32_t items, std::vector<std::pair<std::string, std::string>>* texts) {
  std::mt19937 rng(20241120);
  Words words(rng);
  ret::CollectionData d;
  d.title = "Synthetic";
  d.start = 0;
  d.styles.push_back(ret::Style{});
  d.styles[0].name = "Body";
  ret::Volume vol;
  vol.name = "synthetic.rtx";
  vol.title = "Synthetic volume";
  d.volumes.push_back(vol);
  for (uint32_t i = 0; i < items; ++i) {
    ret::Item it;
    it.name = "item" + std::to_string(i);
    it.id = ret::ItemIdOfName(it.name);
    it.title = "Item " + std::to_string(i) + " " + words.Pick(rng) + " " + words.Pick(rng);
    it.level = i == 0 ? 1 : 2;
    it.parent = i == 0 ? -1 : 0;
    it.end = i == 0 ? items : i + 1;
    std::string body;
    int n = 60 + int(rng() % 40);
    for (int k = 0; k < n; ++k) body += (k ? " " : "") + words.Pick(rng);
    const std::string* parts[2] = {&it.title, &body};
    for (int p = 0; p < 2; ++p) {
      it.part[p].textOffset = uint32_t(d.text.size());
      it.part[p].textLength = uint32_t(parts[p]->size());
      it.part[p].blockFirst = uint32_t(d.blocks.size());
      it.part[p].blockCount = 1;
      ret::Block b;
      b.length = uint32_t(parts[p]->size());
      d.blocks.push_back(b);
      d.text += *parts[p];
    }
    texts->push_back({it.title, body});
    d.items.push_back(std::move(it));
  }
  return d;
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

  // The mix: a frequent term, an AND of two, a phrase, a NEAR, a 5-way OR and
  // a wide prefix. Terms are the synthetic vocabulary's most frequent words.
  std::mt19937 rng(20241120);
  Words words(rng);
  const auto& w = words.words;
  struct Q { const char* name; std::string ours, fts; } mix[] = {
      {"term", w[0], "\"" + w[0] + "\""},
      {"and2", w[1] + " " + w[2], "\"" + w[1] + "\" AND \"" + w[2] + "\""},
      {"phrase", "\"" + w[0] + " " + w[1] + "\"", "\"" + w[0] + " " + w[1] + "\""},
      {"near", w[3] + " NEAR/5 " + w[4], "NEAR(\"" + w[3] + "\" \"" + w[4] + "\", 5)"},
      {"or5", w[5] + " OR " + w[6] + " OR " + w[7] + " OR " + w[8] + " OR " + w[9],
       "\"" + w[5] + "\" OR \"" + w[6] + "\" OR \"" + w[7] + "\" OR \"" + w[8] + "\" OR \"" + w[9] + "\""},
      {"prefix", "ta*", "\"ta\" *"},
  };
  sqlite3_stmt* top = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE t MATCH ? ORDER BY bm25(t, 4.0, 1.0) LIMIT 51", -1, &top,
                     nullptr);
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t WHERE t MATCH ?", -1, &count, nullptr);
  ret::Evaluator ev(c);
  for (const Q& q : mix) {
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
      while (sqlite3_step(top) == SQLITE_ROW) {
      }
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
