#include "standins/retrieval/core/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

// A position: part in the high word, token index in the low word.
using Pos = uint64_t;
inline Pos MakePos(int part, uint32_t p) { return Pos(part) << 32 | p; }
inline int PartOf(Pos p) { return int(p >> 32); }

// Item -> positions, in item order (compressed rows).
struct PosList {
  std::vector<uint32_t> items;
  std::vector<uint32_t> offs{0};
  std::vector<Pos> pos;
  void Add(uint32_t item, const Pos* b, const Pos* e) {
    items.push_back(item);
    pos.insert(pos.end(), b, e);
    offs.push_back(uint32_t(pos.size()));
  }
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

  bool Tick(uint32_t n) {
    if (stopped) return false;
    uint32_t before = work / 4096;
    work += n;
    if (cancel && work / 4096 != before && cancel(work) != 0) stopped = true;
    return !stopped;
  }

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
      first = i < 0 ? 0 : uint32_t(i);
      last = i < 0 ? 0 : first + 1;
    }
    std::vector<Posting> posts;
    if (last - first == 1) {
      c.ReadPostings(first, &posts);
      std::vector<Pos> tmp;
      for (const Posting& p : posts) {
        tmp.clear();
        for (int part = 0; part < 2; ++part)
          for (uint32_t x : p.pos[part]) tmp.push_back(MakePos(part, x));
        out.Add(p.item, tmp.data(), tmp.data() + tmp.size());
      }
      Tick(uint32_t(posts.size()));
      return out;
    }
    std::vector<std::pair<uint32_t, Pos>> all;
    for (uint32_t t2 = first; t2 < last && !stopped; ++t2) {
      c.ReadPostings(t2, &posts);
      for (const Posting& p : posts)
        for (int part = 0; part < 2; ++part)
          for (uint32_t x : p.pos[part]) all.push_back({p.item, MakePos(part, x)});
      Tick(uint32_t(posts.size()));
    }
    std::sort(all.begin(), all.end());
    std::vector<Pos> tmp;
    for (size_t i = 0; i < all.size();) {
      size_t j = i;
      tmp.clear();
      while (j < all.size() && all[j].first == all[i].first) tmp.push_back(all[j++].second);
      out.Add(all[i].first, tmp.data(), tmp.data() + tmp.size());
      i = j;
    }
    return out;
  }

  // Start positions of a phrase's instances in every item.
  PosList PhrasePositions(const QueryNode& phrase) {
    std::vector<PosList> toks;
    for (const QueryToken& t : phrase.tokens) toks.push_back(TokenPositions(t));
    if (toks.size() == 1) return std::move(toks[0]);
    PosList out;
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
          ok = std::binary_search(l.pos.begin() + l.offs[rows[k]], l.pos.begin() + l.offs[rows[k] + 1],
                                  p + k);
        }
        if (ok) found.push_back(p);
      }
      if (!found.empty()) out.Add(item, found.data(), found.data() + found.size());
    }
    return out;
  }

  bool InScope(uint32_t item) const { return !scope || (*scope)[item]; }

  // The NEAR test of one item: trims each phrase's instances to those that
  // take part in a match (a window of at most n tokens between phrases).
  bool NearMatch(const QueryNode& node, std::vector<std::vector<Pos>>* lists) {
    const size_t np = lists->size();
    struct Reader {
      const std::vector<Pos>* src;
      size_t next;
      Pos pos, ahead;
    };
    const Pos kEof = ~Pos(0);
    std::vector<std::vector<Pos>> src = *lists;
    std::vector<Reader> rd(np);
    auto advance = [&](Reader& r) {
      r.pos = r.ahead;
      r.ahead = r.next < r.src->size() ? (*r.src)[r.next++] : kEof;
      return r.pos == kEof;
    };
    for (size_t i = 0; i < np; ++i) {
      rd[i] = Reader{&src[i], 0, 0, 0};
      rd[i].ahead = src[i].empty() ? kEof : src[i][rd[i].next++];
      advance(rd[i]);
      (*lists)[i].clear();
    }
    for (size_t i = 0; i < np; ++i)
      if (rd[i].pos == kEof) return false;
    for (;;) {
      Pos maxPos = rd[0].pos;
      bool match;
      do {
        match = true;
        for (size_t i = 0; i < np; ++i) {
          Reader& r = rd[i];
          const Pos len = node.children[i]->tokens.size();
          const Pos need = len + Pos(node.distance);
          Pos minPos = maxPos >= need ? maxPos - need : 0;
          bool below = maxPos < need ? false : r.pos < minPos;
          if (below || r.pos > maxPos) {
            match = false;
            while (maxPos >= need && r.pos < minPos) {
              if (advance(r)) goto done;
            }
            if (r.pos > maxPos) maxPos = r.pos;
          }
        }
      } while (!match);
      for (size_t i = 0; i < np; ++i) {
        auto& o = (*lists)[i];
        if (o.empty() || o.back() != rd[i].pos) o.push_back(rd[i].pos);
      }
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
    return !(*lists)[0].empty();
  }

  // The items in scope matching node, sorted.
  const std::vector<uint32_t>& Eval(const QueryNode& node) {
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
        for (uint32_t item : lists[0]->items) {
          if (!InScope(item)) continue;
          std::vector<std::vector<Pos>> inst;
          bool all = true;
          for (const PosList* l : lists) {
            int32_t r = l->Find(item);
            if (r < 0) { all = false; break; }
            inst.emplace_back(l->pos.begin() + l->offs[r], l->pos.begin() + l->offs[r + 1]);
          }
          if (!all) continue;
          if (NearMatch(node, &inst)) {
            out.push_back(item);
            per.emplace(item, std::move(inst));
          }
          if (!Tick(1)) break;
        }
        for (auto& ch : node.children) Eval(*ch);
        break;
      }
      case QueryNode::kAnd: {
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
    if (!Matches(node, item)) return;
    switch (node.kind) {
      case QueryNode::kPhrase: {
        const PosList& l = leafPos[leafIndex[&node]];
        int32_t r = l.Find(item);
        visit(leafIndex[&node], l.pos.data() + l.offs[r], l.pos.data() + l.offs[r + 1]);
        break;
      }
      case QueryNode::kNear: {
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
    for (size_t i = 0; i < freq.size(); ++i)
      score += idf[i] * ((freq[i] * (k1 + 1.0)) / (freq[i] + k1 * (1 - b + b * D / avgdl)));
    out->push_back({item, score});
    if (!im.Tick(1)) {
      out->clear();
      return false;
    }
  }
  std::stable_sort(out->begin(), out->end(),
                   [](const ScoredItem& x, const ScoredItem& y) { return x.score > y.score; });
  return true;
}

void Evaluator::Hits(const QueryNode& q, uint32_t item, std::vector<HitRange>* out) {
  out->clear();
  if (item >= c_.itemCount()) return;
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
    Tokenize(text, &spans);
    for (size_t i = 0; i < v.size();) {
      uint32_t first = v[i].first, last = v[i].second;
      size_t j = i + 1;
      while (j < v.size() && v[j].first <= last) last = std::max(last, v[j++].second);
      if (last < spans.size()) {
        uint32_t start = spans[first].start;
        uint32_t end = spans[last].start + spans[last].length;
        out->push_back({uint16_t(part), uint16_t(std::min<uint32_t>(end - start, 0xFFFF)), start});
      }
      i = j;
    }
  }
}

}  // namespace ret
