#pragma once
// Runs a parsed query over a collection: the matching items in scope, ranked by
// BM25 (k1 1.2, b 0.75, head weight 4, body 1; N, average length and each
// phrase's document frequency collection-wide), ties by item index. Phrases and
// NEAR stay inside one part; a leaf's instances count only inside a subtree
// that matched the item.
#include <cstdint>
#include <functional>
#include <vector>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Query.h"

namespace ret {

struct ScoredItem {
  uint32_t item;
  double score;  // higher is better
};

// A highlighted range of one part's text.
struct HitRange {
  uint16_t part;
  uint16_t length;
  uint32_t start;
};

// Asked every 4096 postings or items with the work done; nonzero cancels.
using CancelFn = std::function<int(uint32_t work)>;

class Evaluator {
 public:
  explicit Evaluator(const Collection& c) : c_(c) {}

  // scope: one byte per item (nonzero = inside), or null for every item.
  // False when cancelled (out is then empty).
  bool Run(const QueryNode& q, const std::vector<uint8_t>* scope, std::vector<ScoredItem>* out,
           const CancelFn& cancel = nullptr);

  // The instances of q in one item as merged character ranges, head first.
  void Hits(const QueryNode& q, uint32_t item, std::vector<HitRange>* out);

 private:
  struct Impl;
  const Collection& c_;
};

}  // namespace ret
