/*
 * Turns query text into a tree of QueryNode objects. In mode 1 Scan cuts the text into lexemes and
 * Parser descends by precedence, from ParseOr through ParseAnd and ParseNear to ParseUnit, which
 * re-enters ParseOr for a group; mode 0 tokenizes the text and joins the words with AND.
 * Exclusions travel upwards in a Seq until there is something positive to take them from. A
 * misplaced operator or parenthesis is skipped with a warning, of which the first is kept, and
 * parsing goes on.
 */
#include "standins/retrieval/core/Query.h"

#include <algorithm>

#include "standins/retrieval/core/Errors.h"
#include "standins/retrieval/core/Tokenizer.h"

namespace ret {
namespace {

using NodePtr = std::unique_ptr<QueryNode>;

// prefix matters for words and quoted text, distance for kNear, where 10 stands when no number is
// given.
struct Lex {
  enum Kind { kWord, kQuoted, kMinusWord, kLParen, kRParen, kAnd, kOr, kNot, kNear, kEnd };
  Kind kind;
  std::string text;
  bool prefix = false;
  int distance = 10;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<Lex> Scan(const std::string& s, int32_t* warning) {
  std::vector<Lex> out;
  size_t i = 0, n = s.size();
  while (i < n) {
    char c = s[i];
    if (IsSpace(c)) { ++i; continue; }
    if (c == '(') { out.push_back({Lex::kLParen, ""}); ++i; continue; }
    if (c == ')') { out.push_back({Lex::kRParen, ""}); ++i; continue; }
    if (c == '"') {
      size_t close = s.find('"', i + 1);
      Lex t{Lex::kQuoted, ""};
      if (close == std::string::npos) {
        if (!*warning) *warning = kMsgUnclosedQuote;
        t.text = s.substr(i + 1);
        i = n;
      } else {
        t.text = s.substr(i + 1, close - i - 1);
        i = close + 1;
        if (i < n && s[i] == '*') { t.prefix = true; ++i; }
      }
      // A star inside the quotes counts too, so "tax form*" and "tax form"* both make the last
      // word a prefix.
      size_t end = t.text.find_last_not_of(" \t\r\n");
      if (end != std::string::npos && t.text[end] == '*') t.prefix = true;
      out.push_back(std::move(t));
      continue;
    }
    // A bare word: up to a space, a quote or an unbalanced closing parenthesis.
    size_t start = i;
    // Counting parentheses keeps 501(c)(3) in one word, while in (a b) the closing one, met at
    // depth 0, ends b and becomes its own lexeme.
    int depth = 0;
    while (i < n && !IsSpace(s[i]) && s[i] != '"') {
      if (s[i] == '(') ++depth;
      else if (s[i] == ')') {
        if (depth == 0) break;
        --depth;
      }
      ++i;
    }
    std::string w = s.substr(start, i - start);
    if (w == "AND") { out.push_back({Lex::kAnd, ""}); continue; }
    if (w == "OR") { out.push_back({Lex::kOr, ""}); continue; }
    if (w == "NOT") { out.push_back({Lex::kNot, ""}); continue; }
    if (w == "NEAR") { out.push_back({Lex::kNear, ""}); continue; }
    // One or two digits are accepted, so the distance is at most 99; NEAR/100 has eight characters
    // and is taken as an ordinary word.
    if (w.size() > 5 && w.size() <= 7 && w.compare(0, 5, "NEAR/") == 0 &&
        std::all_of(w.begin() + 5, w.end(), [](char d) { return d >= '0' && d <= '9'; })) {
      Lex t{Lex::kNear, ""};
      t.distance = std::stoi(w.substr(5));
      out.push_back(t);
      continue;
    }
    Lex t{Lex::kWord, w};
    if (w.size() > 1 && w[0] == '-') {
      t.kind = Lex::kMinusWord;
      t.text = w.substr(1);
    }
    if (!t.text.empty() && t.text.back() == '*') t.prefix = true;
    out.push_back(std::move(t));
  }
  // Peek reads without a bounds check, so the parser needs this closing lexeme to stop on.
  out.push_back({Lex::kEnd, ""});
  return out;
}

// A parsed piece: a positive node (exclusions already applied) or, when pos
// is null, only exclusions waiting for an AND to apply them to.
struct Seq {
  NodePtr pos;
  std::vector<NodePtr> excl;
  bool empty() const { return !pos && excl.empty(); }
};

NodePtr MakeNode(QueryNode::Kind kind) {
  NodePtr n(new QueryNode);
  n->kind = kind;
  return n;
}

// A null side returns the other, so callers can start from nothing. Children of the same kind are
// spliced in, which makes a AND b AND c one node with three children rather than a nested pair.
NodePtr Join(QueryNode::Kind kind, NodePtr a, NodePtr b) {
  if (!a) return b;
  if (!b) return a;
  NodePtr n = MakeNode(kind);
  for (NodePtr* x : {&a, &b}) {
    if ((*x)->kind == kind) {
      for (auto& c : (*x)->children) n->children.push_back(std::move(c));
    } else {
      n->children.push_back(std::move(*x));
    }
  }
  return n;
}

// Nests one NOT per exclusion: tax -draft -old gives NOT(NOT(tax, draft), old). pos must not be
// null when there are exclusions.
NodePtr ApplyExclusions(NodePtr pos, std::vector<NodePtr>* excl) {
  for (auto& e : *excl) {
    NodePtr n = MakeNode(QueryNode::kNot);
    n->children.push_back(std::move(pos));
    n->children.push_back(std::move(e));
    pos = std::move(n);
  }
  excl->clear();
  return pos;
}

class Parser {
 public:
  Parser(std::vector<Lex> lex, int32_t warning) : lex_(std::move(lex)), warning_(warning) {}

  ParsedQuery Run() {
    Seq s = ParseOr(0);
    ParsedQuery q;
    if (s.pos) {
      q.root = std::move(s.pos);
      q.message = warning_;
    } else {
      // A null root reports why the query cannot run, in place of the warnings.
      q.message = s.excl.empty() ? kMsgNoWords : kMsgOnlyExcluded;
    }
    return q;
  }

 private:
  const Lex& Peek() const { return lex_[at_]; }
  void Warn(int32_t m) {
    if (!warning_) warning_ = m;
  }
  bool StartsUnit(Lex::Kind k) const {
    return k == Lex::kWord || k == Lex::kQuoted || k == Lex::kLParen;
  }

  // Joins the operands of OR. Exclusions have nothing to act on here: a OR -b keeps a, and -a OR b
  // keeps b, both with a warning. When nothing positive turns up, as in the group of tax (-draft),
  // they go back to the caller to be applied there.
  Seq ParseOr(int depth) {
    Seq result;
    bool expectOperand = false;
    for (;;) {
      Seq s = ParseAnd(depth);
      if (s.empty()) {
        if (expectOperand) Warn(kMsgOperatorAlone);
      } else if (!s.pos) {
        // Only exclusions on one side of OR: nothing to exclude from.
        if (result.pos || expectOperand) Warn(kMsgOperatorAlone);
        if (!result.pos) for (auto& e : s.excl) result.excl.push_back(std::move(e));
      } else {
        if (!result.pos && !result.excl.empty()) {
          Warn(kMsgOperatorAlone);
          result.excl.clear();
        }
        result.pos = Join(QueryNode::kOr, std::move(result.pos), std::move(s.pos));
      }
      if (Peek().kind != Lex::kOr) break;
      ++at_;
      if (!result.pos && result.excl.empty()) Warn(kMsgOperatorAlone);
      expectOperand = true;
    }
    return result;
  }

  // Collects positive units and exclusions apart and combines them at the end, so -draft tax means
  // the same as tax -draft.
  Seq ParseAnd(int depth) {
    NodePtr pos;
    std::vector<NodePtr> excl;
    for (;;) {
      Lex::Kind k = Peek().kind;
      if (k == Lex::kEnd || k == Lex::kOr) break;
      if (k == Lex::kRParen) {
        // Inside a group the parenthesis belongs to ParseUnit; at the top level it has no partner
        // and is skipped.
        if (depth > 0) break;
        Warn(kMsgUnmatchedParen);
        ++at_;
        continue;
      }
      if (k == Lex::kAnd) {
        ++at_;
        // AND adds nothing to the tree, because neighbouring units are joined by AND anyway; the
        // test just finds a missing operand on either side.
        if ((!pos && excl.empty()) || !(StartsUnit(Peek().kind) || Peek().kind == Lex::kNot ||
                                        Peek().kind == Lex::kMinusWord))
          Warn(kMsgOperatorAlone);
        continue;
      }
      if (k == Lex::kNear) {
        ++at_;
        Warn(kMsgOperatorAlone);
        continue;
      }
      // NOT takes a whole NEAR chain, so tax NOT a NEAR b excludes the chain; a dash takes its own
      // word.
      if (k == Lex::kNot || k == Lex::kMinusWord) {
        Seq u;
        if (k == Lex::kNot) {
          ++at_;
          if (!ParseNear(depth, &u)) {
            Warn(kMsgOperatorAlone);
            continue;
          }
        } else {
          u.pos = Phrase(Peek().text, Peek().prefix);
          ++at_;
        }
        if (u.pos) {
          excl.push_back(std::move(u.pos));
        } else if (!u.excl.empty()) {
          Warn(kMsgOperatorAlone);  // NOT of exclusions only
        }
        continue;
      }
      Seq u;
      if (!ParseNear(depth, &u)) {
        ++at_;  // cannot happen: every other kind starts a unit
        continue;
      }
      pos = Join(QueryNode::kAnd, std::move(pos), std::move(u.pos));
      for (auto& e : u.excl) excl.push_back(std::move(e));
    }
    Seq s;
    if (pos) {
      s.pos = ApplyExclusions(std::move(pos), &excl);
    } else {
      s.excl = std::move(excl);
    }
    return s;
  }

  // False when the next token starts no unit.
  bool ParseNear(int depth, Seq* out) {
    if (!ParseUnit(depth, out)) return false;
    while (Peek().kind == Lex::kNear) {
      int n = Peek().distance;
      ++at_;
      Seq v;
      if (!ParseUnit(depth, &v)) {
        Warn(kMsgOperatorAlone);
        break;
      }
      if (v.empty()) continue;
      if (out->empty()) {
        *out = std::move(v);
        continue;
      }
      // A NEAR can be built from phrases alone. A chain becomes one node with the smallest
      // distance: a NEAR/5 b NEAR/3 c holds three phrases with distance 3.
      bool leftWords = out->pos && out->excl.empty() &&
                       (out->pos->kind == QueryNode::kPhrase || out->pos->kind == QueryNode::kNear);
      bool rightWords = v.pos && v.excl.empty() && v.pos->kind == QueryNode::kPhrase;
      if (leftWords && rightWords && n <= 99) {
        if (out->pos->kind == QueryNode::kPhrase) {
          NodePtr nearNode = MakeNode(QueryNode::kNear);
          nearNode->distance = n;
          nearNode->children.push_back(std::move(out->pos));
          out->pos = std::move(nearNode);
        } else {
          out->pos->distance = std::min(out->pos->distance, n);
        }
        out->pos->children.push_back(std::move(v.pos));
      } else {
        // A side that is not plain words falls back to AND: (a OR b) NEAR c becomes AND(OR(a, b),
        // c).
        Warn(kMsgNearNotWords);
        out->pos = Join(QueryNode::kAnd, std::move(out->pos), std::move(v.pos));
        for (auto& e : v.excl) out->excl.push_back(std::move(e));
        if (out->pos) out->pos = ApplyExclusions(std::move(out->pos), &out->excl);
      }
    }
    return true;
  }

  // False when the next token starts no unit; an empty Seq for a unit
  // without words (punctuation, an empty group).
  bool ParseUnit(int depth, Seq* out) {
    const Lex& t = Peek();
    if (t.kind == Lex::kWord || t.kind == Lex::kQuoted) {
      out->pos = Phrase(t.text, t.prefix);
      ++at_;
      return true;
    }
    if (t.kind != Lex::kLParen) return false;
    ++at_;
    *out = ParseOr(depth + 1);
    // A group still open at the end of the text is accepted as if closed.
    if (Peek().kind == Lex::kRParen) {
      ++at_;
    } else {
      Warn(kMsgUnmatchedParen);
    }
    return true;
  }

  // Null when the text yields no tokens; callers take that as a unit without words. The star
  // applies to the last token, so in 1120-S* the S is the prefix.
  static NodePtr Phrase(const std::string& text, bool prefix) {
    std::vector<std::string> terms = Tokenize(text);
    if (terms.empty()) return nullptr;
    NodePtr n = MakeNode(QueryNode::kPhrase);
    for (auto& t : terms) n->tokens.push_back({std::move(t), false});
    n->tokens.back().prefix = prefix;
    return n;
  }

  std::vector<Lex> lex_;
  size_t at_ = 0;
  int32_t warning_;
};

}  // namespace

// Mode 0 has no operators: the words AND and NOT are searched for like the rest. Each word becomes
// a phrase of its own, so order and adjacency do not matter.
ParsedQuery ParseQuery(const std::string& text, int mode) {
  if (mode == 0) {
    ParsedQuery q;
    NodePtr root;
    for (auto& t : Tokenize(text)) {
      NodePtr n = MakeNode(QueryNode::kPhrase);
      n->tokens.push_back({std::move(t), false});
      root = Join(QueryNode::kAnd, std::move(root), std::move(n));
    }
    if (!root) q.message = kMsgNoWords;
    q.root = std::move(root);
    return q;
  }
  int32_t warning = 0;
  std::vector<Lex> lex = Scan(text, &warning);
  return Parser(std::move(lex), warning).Run();
}

// Phrases and NEAR return from the switch; the other kinds share the loop below, so tax -draft
// prints as NOT("tax", "draft").
std::string FormatQuery(const QueryNode& node) {
  std::string s;
  switch (node.kind) {
    case QueryNode::kPhrase:
      s = "\"";
      for (size_t i = 0; i < node.tokens.size(); ++i) {
        if (i) s += ' ';
        s += node.tokens[i].term;
        if (node.tokens[i].prefix) s += '*';
      }
      return s + "\"";
    case QueryNode::kNear:
      s = "NEAR(";
      for (size_t i = 0; i < node.children.size(); ++i) s += (i ? " " : "") + FormatQuery(*node.children[i]);
      return s + ", " + std::to_string(node.distance) + ")";
    case QueryNode::kAnd: s = "AND("; break;
    case QueryNode::kOr: s = "OR("; break;
    case QueryNode::kNot: s = "NOT("; break;
  }
  for (size_t i = 0; i < node.children.size(); ++i) s += (i ? ", " : "") + FormatQuery(*node.children[i]);
  return s + ")";
}

}  // namespace ret
