/*
 * Runs a query tree over an inverted index and ranks or highlights what matches. Prepare gathers
 * the phrase nodes as leaves, reads their positions across the whole collection, then has Eval
 * fill the sorted item set of each node from the children up. Run walks those sets through
 * Contribute to count instances and score them, while Hits does the same for one item and turns
 * token positions into character ranges. Results sit in maps keyed by node address, so the tree
 * must stay in place during a call, and Contribute must come after Prepare.
 */
#include "standins/retrieval/core/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

// A position: part in the high word, token index in the low word.
using Pos = uint64_t;
inline int PartOf(Pos p) { return int(p >> 32); }

// Item -> positions, in item order (compressed rows).
struct PosList {
  // Row r belongs to items[r] and spans pos[offs[r]] up to, not including, pos[offs[r + 1]]; offs
  // starts as {0} so that it stays one longer than items.
  std::vector<uint32_t> items;
  std::vector<uint32_t> offs{0};
  std::vector<Pos> pos;
  void Add(uint32_t item, const Pos* b, const Pos* e) {
    items.push_back(item);
    pos.insert(pos.end(), b, e);
    offs.push_back(uint32_t(pos.size()));
  }
  // Binary search for the item's row, -1 when absent; it needs items in ascending order.
  int32_t Find(uint32_t item) const {
    auto it = std::lower_bound(items.begin(), items.end(), item);
    return it != items.end() && *it == item ? int32_t(it - items.begin()) : -1;
  }
};

}  // namespace

struct Evaluator::Impl {
  const Collection& c;
  const std::vector<uint8_t>* scope;
  CancelFn cancel;
  uint32_t work = 0;
  bool stopped = false;

  std::vector<const QueryNode*> leaves;          // phrases, left to right
  std::unordered_map<const QueryNode*, size_t> leafIndex;
  std::vector<PosList> leafPos;                   // collection-wide
  std::unordered_map<const QueryNode*, std::vector<uint32_t>> matched;  // in scope
  // NEAR node -> item -> trimmed instances per phrase.
  std::unordered_map<const QueryNode*, std::unordered_map<uint32_t, std::vector<std::vector<Pos>>>> nearPos;

  Impl(const Collection& col, const std::vector<uint8_t>* sc, const CancelFn& cb)
      : c(col), scope(sc), cancel(cb) {}

  // Adds n units of work and asks the callback when the total crosses a multiple of 4096: going
  // from 4000 to 4200 moves the quotient from 0 to 1 and asks once. A stop is sticky, so later
  // calls return false without asking again.
  bool Tick(uint32_t n) {
    if (stopped) return false;
    uint32_t before = work / 4096;
    work += n;
    if (cancel && work / 4096 != before && cancel(work) != 0) stopped = true;
    return !stopped;
  }

  // Depth first, so a leaf's index here is also its index in leafPos, idf and freq.
  void CollectLeaves(const QueryNode& n) {
    if (n.kind == QueryNode::kPhrase) {
      leafIndex[&n] = leaves.size();
      leaves.push_back(&n);
      return;
    }
    for (auto& ch : n.children) CollectLeaves(*ch);
  }

  // Postings of one query token (a term, or every term of a prefix).
  PosList TokenPositions(const QueryToken& t) {
    PosList out;
    uint32_t first, last;
    if (t.prefix) {
      c.PrefixRange(t.term, &first, &last);
    } else {
      int32_t i = c.FindTerm(t.term);
      // An unknown term gives the empty range [0, 0), which falls through the merge below and
      // returns an empty list.
      first = i < 0 ? 0 : uint32_t(i);
      last = i < 0 ? 0 : first + 1;
    }
    if (last - first == 1) {
      c.ReadPostings(first, &out.items, &out.offs, &out.pos);
      Tick(uint32_t(out.items.size()));
      return out;
    }
    // Several terms: merged by item, positions sorted within each.
    PosList all;
    for (uint32_t t2 = first; t2 < last && !stopped; ++t2) {
      size_t before = all.items.size();
      c.ReadPostings(t2, &all.items, &all.offs, &all.pos);
      Tick(uint32_t(all.items.size() - before));
    }
    std::vector<uint32_t> order(all.items.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return all.items[a] < all.items[b]; });
    for (size_t i = 0; i < order.size();) {
      const uint32_t item = all.items[order[i]];
      const size_t from = out.pos.size();
      for (; i < order.size() && all.items[order[i]] == item; ++i)
        out.pos.insert(out.pos.end(), all.pos.begin() + all.offs[order[i]], all.pos.begin() + all.offs[order[i] + 1]);
      // Positions of different terms interleave, and the binary search in PhrasePositions and the
      // scan in NearMatch need them ascending.
      std::sort(out.pos.begin() + from, out.pos.end());
      out.items.push_back(item);
      out.offs.push_back(uint32_t(out.pos.size()));
    }
    return out;
  }

  // Start positions of a phrase's instances in every item.
  PosList PhrasePositions(const QueryNode& phrase) {
    std::vector<PosList> toks;
    for (const QueryToken& t : phrase.tokens) toks.push_back(TokenPositions(t));
    if (toks.size() == 1) return std::move(toks[0]);
    PosList out;
    // One forward cursor per token: the lead's items ascend, so no cursor has to go back.
    std::vector<size_t> at(toks.size(), 0);
    std::vector<Pos> found;
    const PosList& lead = toks[0];
    for (size_t r = 0; r < lead.items.size(); ++r) {
      uint32_t item = lead.items[r];
      bool all = true;
      std::vector<int32_t> rows(toks.size());
      rows[0] = int32_t(r);
      for (size_t k = 1; k < toks.size() && all; ++k) {
        const PosList& l = toks[k];
        while (at[k] < l.items.size() && l.items[at[k]] < item) ++at[k];
        if (at[k] >= l.items.size() || l.items[at[k]] != item) all = false;
        rows[k] = int32_t(at[k]);
      }
      if (!all) continue;
      found.clear();
      for (uint32_t i = lead.offs[r]; i < lead.offs[r + 1]; ++i) {
        Pos p = lead.pos[i];
        bool ok = true;
        for (size_t k = 1; k < toks.size() && ok; ++k) {
          const PosList& l = toks[k];
          // Token k must stand k places after the start. For a start at body token 7 the second
          // and third words are looked up at body tokens 8 and 9; the part in the high word keeps
          // a phrase from running from head into body.
          ok = std::binary_search(l.pos.begin() + l.offs[rows[k]], l.pos.begin() + l.offs[rows[k] + 1],
                                  p + k);
        }
        if (ok) found.push_back(p);
      }
      // Items without an instance get no row, so the row count is the document frequency that Run
      // uses.
      if (!found.empty()) out.Add(item, found.data(), found.data() + found.size());
    }
    return out;
  }

  bool InScope(uint32_t item) const { return !scope || (*scope)[item]; }

  // One phrase's instances as a stream: pos is the current start, ahead the one after it, or kEof
  // when there is none.
  struct Reader {
    const Pos* next;
    const Pos* end;
    Pos pos, ahead;
  };
  std::vector<Reader> readers;  // scratch of NearMatch

  // The NEAR test of one item over each phrase's instances [b, e): fills out
  // with the instances that take part in a match (at most n tokens between
  // the phrases), scanning as FTS5 does.
  bool NearMatch(const QueryNode& node, const std::vector<std::pair<const Pos*, const Pos*>>& src,
                 std::vector<std::vector<Pos>>* out) {
    const size_t np = src.size();
    const Pos kEof = ~Pos(0);
    std::vector<Reader>& rd = readers;
    rd.resize(np);
    auto advance = [&](Reader& r) {
      r.pos = r.ahead;
      r.ahead = r.next < r.end ? *r.next++ : kEof;
      return r.pos == kEof;
    };
    out->resize(np);
    for (size_t i = 0; i < np; ++i) {
      (*out)[i].clear();
      // Loading ahead and then advancing once puts the first instance in pos and the second in
      // ahead.
      rd[i] = Reader{src[i].first, src[i].second, 0, 0};
      rd[i].ahead = rd[i].next < rd[i].end ? *rd[i].next++ : kEof;
      if (advance(rd[i])) return false;
    }
    for (;;) {
      // maxPos is the furthest start among the readers. A match needs each phrase to start no
      // further before it than its own length plus the distance: a one-word phrase at 10 with
      // distance 3 reaches a maxPos of 14, leaving 11, 12 and 13 between.
      Pos maxPos = rd[0].pos;
      bool match;
      do {
        match = true;
        for (size_t i = 0; i < np; ++i) {
          Reader& r = rd[i];
          const Pos need = Pos(node.children[i]->tokens.size()) + Pos(node.distance);
          // Without this test the unsigned subtraction would wrap near the start of the head. With
          // maxPos early in the body the result lands at the very top of the head's range, so head
          // instances do not pair with body ones.
          const bool hasMin = maxPos >= need;
          const Pos minPos = hasMin ? maxPos - need : 0;
          if ((hasMin && r.pos < minPos) || r.pos > maxPos) {
            match = false;
            while (hasMin && r.pos < minPos) {
              // Once a reader runs out no further match can follow, but those already in out still
              // count.
              if (advance(r)) goto done;
            }
            if (r.pos > maxPos) maxPos = r.pos;
          }
        }
      } while (!match);
      for (size_t i = 0; i < np; ++i) {
        auto& o = (*out)[i];
        // A reader can stay put through several matches, and its instance must be listed once.
        if (o.empty() || o.back() != rd[i].pos) o.push_back(rd[i].pos);
      }
      // Advance the reader with the nearest next instance. If none has one left, reader 0 is
      // advanced, runs out and ends the loop.
      size_t adv = 0;
      Pos least = rd[0].ahead;
      for (size_t i = 0; i < np; ++i)
        if (rd[i].ahead < least) {
          least = rd[i].ahead;
          adv = i;
        }
      if (advance(rd[adv])) break;
    }
  done:
    return !(*out)[0].empty();
  }

  // The items in scope matching node, sorted.
  const std::vector<uint32_t>& Eval(const QueryNode& node) {
    // References into an unordered_map survive insertions, so out stays valid while the children
    // add their own entries.
    std::vector<uint32_t>& out = matched[&node];
    switch (node.kind) {
      case QueryNode::kPhrase: {
        for (uint32_t item : leafPos[leafIndex[&node]].items)
          if (InScope(item)) out.push_back(item);
        break;
      }
      case QueryNode::kNear: {
        std::vector<const PosList*> lists;
        for (auto& ch : node.children) lists.push_back(&leafPos[leafIndex[ch.get()]]);
        auto& per = nearPos[&node];
        std::vector<std::pair<const Pos*, const Pos*>> src(lists.size());
        std::vector<std::vector<Pos>> inst;
        std::vector<size_t> at(lists.size(), 0);
        for (size_t r0 = 0; r0 < lists[0]->items.size(); ++r0) {
          const uint32_t item = lists[0]->items[r0];
          if (!InScope(item)) continue;
          bool all = true;
          for (size_t k = 0; k < lists.size() && all; ++k) {
            const PosList& l = *lists[k];
            while (at[k] < l.items.size() && l.items[at[k]] < item) ++at[k];
            all = at[k] < l.items.size() && l.items[at[k]] == item;
            if (all) src[k] = {l.pos.data() + l.offs[at[k]], l.pos.data() + l.offs[at[k] + 1]};
          }
          if (!all) continue;
          if (NearMatch(node, src, &inst)) {
            out.push_back(item);
            per.emplace(item, inst);
          }
          // Stopping here leaves a partial set, which Prepare reports as false.
          if (!Tick(1)) break;
        }
        for (auto& ch : node.children) Eval(*ch);
        break;
      }
      case QueryNode::kAnd: {
        // The set algorithms need sorted inputs and give sorted output, so each node's set can
        // feed its parent directly.
        out = Eval(*node.children[0]);
        for (size_t i = 1; i < node.children.size(); ++i) {
          const auto& b = Eval(*node.children[i]);
          std::vector<uint32_t> r;
          std::set_intersection(out.begin(), out.end(), b.begin(), b.end(), std::back_inserter(r));
          out.swap(r);
        }
        break;
      }
      case QueryNode::kOr: {
        for (auto& ch : node.children) {
          const auto& b = Eval(*ch);
          std::vector<uint32_t> r;
          std::set_union(out.begin(), out.end(), b.begin(), b.end(), std::back_inserter(r));
          out.swap(r);
        }
        break;
      }
      case QueryNode::kNot: {
        const auto& a = Eval(*node.children[0]);
        const auto& b = Eval(*node.children[1]);
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        break;
      }
    }
    return matched[&node];
  }

  bool Matches(const QueryNode& node, uint32_t item) {
    const auto& m = matched[&node];
    return std::binary_search(m.begin(), m.end(), item);
  }

  // Instances per leaf that count for item: visit(leaf, positions).
  template <class F>
  void Contribute(const QueryNode& node, uint32_t item, F& visit) {
    // A subtree that did not match the item adds nothing: in (a AND b) OR c, an item with a and c
    // but not b counts just c.
    if (!Matches(node, item)) return;
    switch (node.kind) {
      case QueryNode::kPhrase: {
        const PosList& l = leafPos[leafIndex[&node]];
        int32_t r = l.Find(item);
        visit(leafIndex[&node], l.pos.data() + l.offs[r], l.pos.data() + l.offs[r + 1]);
        break;
      }
      case QueryNode::kNear: {
        // Instances that NearMatch left out are not counted, even though the phrase occurs there.
        const auto& inst = nearPos[&node][item];
        for (size_t i = 0; i < node.children.size(); ++i)
          visit(leafIndex[node.children[i].get()], inst[i].data(), inst[i].data() + inst[i].size());
        break;
      }
      case QueryNode::kNot:
        Contribute(*node.children[0], item, visit);
        break;
      default:
        for (auto& ch : node.children) Contribute(*ch, item, visit);
    }
  }

  // Leaf positions are complete before Eval starts, because its NEAR case keeps pointers into
  // leafPos that a later push_back could invalidate.
  bool Prepare(const QueryNode& q) {
    CollectLeaves(q);
    for (const QueryNode* leaf : leaves) {
      leafPos.push_back(PhrasePositions(*leaf));
      if (stopped) return false;
    }
    Eval(q);
    return !stopped;
  }
};

bool Evaluator::Run(const QueryNode& q, const std::vector<uint8_t>* scope, std::vector<ScoredItem>* out,
                    const CancelFn& cancel) {
  out->clear();
  Impl im(c_, scope, cancel);
  if (!im.Prepare(q)) return false;
  const double k1 = 1.2, b = 0.75;
  const double nRow = double(c_.itemCount());
  const double avgdl = nRow > 0 ? double(c_.data().totalTokens) / nRow : 1.0;
  std::vector<double> idf;
  for (const PosList& l : im.leafPos) {
    int64_t nHit = int64_t(l.items.size());
    // With 100 items, a phrase in 10 gives log(90.5 / 10.5), about 2.15. One found in half of them
    // or more would give zero or less, so it is floored at 1e-6 and a match still scores above
    // zero.
    double v = std::log((double(int64_t(c_.itemCount()) - nHit) + 0.5) / (double(nHit) + 0.5));
    idf.push_back(v <= 0.0 ? 1e-6 : v);
  }
  std::vector<double> freq(im.leaves.size());
  for (uint32_t item : im.matched[&q]) {
    std::fill(freq.begin(), freq.end(), 0.0);
    auto visit = [&](size_t leaf, const Pos* b0, const Pos* e0) {
      for (const Pos* p = b0; p != e0; ++p) freq[leaf] += PartOf(*p) == kPartHead ? 4.0 : 1.0;
    };
    im.Contribute(q, item, visit);
    const Item& it = c_.item(item);
    const double D = double(it.part[0].tokens + it.part[1].tokens);
    double score = 0.0;
    // For an item of average length one head instance gives 4 * 2.2 / (4 + 1.2), about 1.69, times
    // the idf, and one body instance 1.0. Leaves that added nothing contribute zero.
    for (size_t i = 0; i < freq.size(); ++i)
      score += idf[i] * ((freq[i] * (k1 + 1.0)) / (freq[i] + k1 * (1 - b + b * D / avgdl)));
    out->push_back({item, score});
    if (!im.Tick(1)) {
      out->clear();
      return false;
    }
  }
  // The items arrive in ascending order, so a stable sort leaves equal scores ordered by item.
  std::stable_sort(out->begin(), out->end(),
                   [](const ScoredItem& x, const ScoredItem& y) { return x.score > y.score; });
  return true;
}

void Evaluator::Hits(const QueryNode& q, uint32_t item, std::vector<HitRange>* out) {
  out->clear();
  if (item >= c_.itemCount()) return;
  // A scope of one item limits Eval; the leaf positions are still read for the whole collection.
  std::vector<uint8_t> scope(c_.itemCount(), 0);
  scope[item] = 1;
  Impl im(c_, &scope, nullptr);
  if (!im.Prepare(q)) return;
  // Token ranges [first, last] per part, then merged where they overlap.
  std::vector<std::pair<uint32_t, uint32_t>> tok[2];
  auto visit = [&](size_t leaf, const Pos* b0, const Pos* e0) {
    uint32_t len = uint32_t(im.leaves[leaf]->tokens.size());
    for (const Pos* p = b0; p != e0; ++p) {
      uint32_t first = uint32_t(*p);
      tok[PartOf(*p)].push_back({first, first + len - 1});
    }
  };
  im.Contribute(q, item, visit);
  for (int part = 0; part < 2; ++part) {
    auto& v = tok[part];
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    std::string text = c_.PartText(item, part);
    std::vector<TokenSpan> spans;
    // Stored positions are token indexes, so the text is tokenized again to find where each token
    // lies; the numbering has to agree with the one used for the postings.
    Tokenize(text, &spans);
    for (size_t i = 0; i < v.size();) {
      uint32_t first = v[i].first, last = v[i].second;
      // Ranges sharing a token are merged, [3, 5] and [5, 6] into [3, 6], while neighbours such as
      // [3, 4] and [5, 6] stay apart.
      size_t j = i + 1;
      while (j < v.size() && v[j].first <= last) last = std::max(last, v[j++].second);
      if (last < spans.size()) {
        uint32_t start = spans[first].start;
        uint32_t end = spans[last].start + spans[last].length;
        // length has 16 bits, so a longer range is cut to 65535 characters.
        out->push_back({uint16_t(part), uint16_t(std::min<uint32_t>(end - start, 0xFFFF)), start});
      }
      i = j;
    }
  }
}

}  // namespace ret
