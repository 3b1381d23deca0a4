#pragma once
// The synthetic collection of the retrieval benchmarks (seeded): a Zipf-like
// vocabulary, items of 60 to 100 words under one root, and the query mix run
// on the engine and on SQLite FTS5.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "standins/retrieval/core/Collection.h"

namespace {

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

struct BenchQuery {
  const char* name;
  std::string ours, fts;
};

// A frequent term, an AND of two, a phrase, a NEAR, a 5-way OR and a wide
// prefix, over the vocabulary's most frequent words.
inline std::vector<BenchQuery> QueryMix(const Words& words) {
  const auto& w = words.words;
  return {
      {"term", w[0], "\"" + w[0] + "\""},
      {"and2", w[1] + " " + w[2], "\"" + w[1] + "\" AND \"" + w[2] + "\""},
      {"phrase", "\"" + w[0] + " " + w[1] + "\"", "\"" + w[0] + " " + w[1] + "\""},
      {"near", w[3] + " NEAR/5 " + w[4], "NEAR(\"" + w[3] + "\" \"" + w[4] + "\", 5)"},
      {"or5", w[5] + " OR " + w[6] + " OR " + w[7] + " OR " + w[8] + " OR " + w[9],
       "\"" + w[5] + "\" OR \"" + w[6] + "\" OR \"" + w[7] + "\" OR \"" + w[8] + "\" OR \"" + w[9] + "\""},
      {"prefix", "ta*", "\"ta\" *"},
  };
}

}  // namespace
