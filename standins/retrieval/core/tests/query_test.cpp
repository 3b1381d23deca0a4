/*
 * Takes queries from text to results: ParseQuery gives a tree and a message, FormatQuery prints
 * the tree in one canonical form, and Evaluator runs it over a compiled collection. The parser
 * tests are tables of strings and need no data. The evaluator tests share a fixture that loads a
 * small collection, and they compare item indexes in ranked order. Run and Hits take the tree by
 * reference, so a query needs a root before it can be evaluated.
 */
#include "standins/retrieval/core/Query.h"

#include <gtest/gtest.h>

#include "standins/retrieval/core/Errors.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/tests/Fixture.h"

namespace {

TEST(QueryParser, CanonicalTreesAndMessages) {
  // Mode 1 reads operators; mode 0 takes them as words, so a OR b becomes three ANDed terms. In
  // mode 1 AND binds tighter than OR, exclusions move to the outside, and a bare NEAR gets
  // distance 10. Rows with a message still have a tree, so the message is a warning.
  struct Case { const char* text; int mode; const char* tree; int message; } cases[] = {
      {"gross receipts", 1, "AND(\"gross\", \"receipts\")", 0},
      {"rent OR lease expense", 1, "OR(\"rent\", AND(\"lease\", \"expense\"))", 0},
      {"a AND b OR c", 1, "OR(AND(\"a\", \"b\"), \"c\")", 0},
      {"a NOT b c", 1, "NOT(AND(\"a\", \"c\"), \"b\")", 0},
      {"a -b", 1, "NOT(\"a\", \"b\")", 0},
      {"(a OR b) NOT c", 1, "NOT(OR(\"a\", \"b\"), \"c\")", 0},
      {"\"cost of goods\"", 1, "\"cost of goods\"", 0},
      {"\"cost of go*\"", 1, "\"cost of go*\"", 0},
      {"depreci*", 1, "\"depreci*\"", 0},
      {"1120-S", 1, "\"1120 s\"", 0},
      {"501(c)(3)", 1, "\"501 c 3\"", 0},
      {"$2,500", 1, "\"2 500\"", 0},
      {"a NEAR b", 1, "NEAR(\"a\" \"b\", 10)", 0},
      {"a NEAR/3 \"b c\" NEAR/3 d", 1, "NEAR(\"a\" \"b c\" \"d\", 3)", 0},
      {"and or not", 1, "AND(\"and\", \"or\", \"not\")", 0},
      {"Gross Receipts", 0, "AND(\"gross\", \"receipts\")", 0},
      {"a OR b", 0, "AND(\"a\", \"or\", \"b\")", 0},
      {"\"cost of", 1, "\"cost of\"", ret::kMsgUnclosedQuote},
      {"(a OR b", 1, "OR(\"a\", \"b\")", ret::kMsgUnmatchedParen},
      {"a) b", 1, "AND(\"a\", \"b\")", ret::kMsgUnmatchedParen},
      {"a AND", 1, "\"a\"", ret::kMsgOperatorAlone},
      {"OR a", 1, "\"a\"", ret::kMsgOperatorAlone},
      {"a NEAR (b OR c)", 1, "AND(\"a\", OR(\"b\", \"c\"))", ret::kMsgNearNotWords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ret::ParsedQuery q = ret::ParseQuery(c.text, c.mode);
    ASSERT_TRUE(q.root);
    EXPECT_EQ(ret::FormatQuery(*q.root), c.tree);
    EXPECT_EQ(q.message, c.message);
  }
}

TEST(QueryParser, QueriesThatCannotRun) {
  // These give a message and no root. Operators alone count as no words, whereas "a AND" above
  // keeps its one word and only warns.
  struct Case { const char* text; int mode; int message; } cases[] = {
      {"", 1, ret::kMsgNoWords},      {"  $ & ", 1, ret::kMsgNoWords}, {"()", 1, ret::kMsgNoWords},
      {"AND OR", 1, ret::kMsgNoWords}, {"NOT a", 1, ret::kMsgOnlyExcluded},
      {"-a -b", 1, ret::kMsgOnlyExcluded}, {"", 0, ret::kMsgNoWords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ret::ParsedQuery q = ret::ParseQuery(c.text, c.mode);
    EXPECT_FALSE(q.root);
    EXPECT_EQ(q.message, c.message);
  }
}

class EvaluatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto bytes = rettest::CompileSources(rettest::SmallSources());
    ASSERT_EQ(c_.Load(bytes.data(), bytes.size()), ret::kErrNone);
  }
  std::vector<uint32_t> Items(const char* text, const std::vector<uint8_t>* scope = nullptr) {
    ret::ParsedQuery q = ret::ParseQuery(text, 1);
    std::vector<ret::ScoredItem> out;
    // A query without a root gives an empty list, just like one that matches nothing. Run's order
    // is kept, so callers check the ranking too.
    if (q.root) ret::Evaluator(c_).Run(*q.root, scope, &out);
    std::vector<uint32_t> items;
    for (auto& s : out) items.push_back(s.item);
    return items;
  }
  ret::Collection c_;
};

TEST_F(EvaluatorTest, MatchSetsAndRanking) {
  // NEAR/n allows n words in between: at 0 gross and receipts match the same items as the plain
  // AND, while cost and sold match at 2 but not at 1.
  struct Case { const char* text; std::vector<uint32_t> items; } cases[] = {
      {"receipts", {5, 1, 0, 2}},           // short items and title hits first
      {"gross receipts", {5, 1, 0}},
      {"\"receipts returned\"", {2}},
      {"\"line 1a\"", {1, 0}},              // the root lists it
      {"\"receipts enter\"", {}},            // phrases stay inside one part
      {"\"1a enter\"", {}},
      {"gross NEAR/0 receipts", {5, 1, 0}},
      {"cost NEAR/1 sold", {}},
      {"cost NEAR/2 sold", {3, 0}},
      {"receipts NOT gross", {2}},
      {"rec*", {5, 1, 0, 2}},
      {"zzz OR goods", {3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Items(c.text), c.items);
  }
}

TEST_F(EvaluatorTest, ScopeLimitsTheItems) {
  std::vector<uint8_t> scope(c_.itemCount(), 0);
  // The end is exclusive. Items 0, 2 and 5 also contain receipts, so getting item 1 alone means
  // its range stops before 2.
  for (uint32_t i = 1; i < c_.item(1).end; ++i) scope[i] = 1;
  EXPECT_EQ(Items("receipts", &scope), std::vector<uint32_t>{1});
  // A scope at the collection's end.
  std::vector<uint8_t> last(c_.itemCount(), 0);
  last.back() = 1;
  EXPECT_EQ(Items("receipts", &last), std::vector<uint32_t>{5});
}

TEST_F(EvaluatorTest, CancelStopsTheRun) {
  ret::ParsedQuery q = ret::ParseQuery("rec*", 1);
  std::vector<ret::ScoredItem> out;
  // Fewer than 4096 steps: never asked.
  int asked = 0;
  EXPECT_TRUE(ret::Evaluator(c_).Run(*q.root, nullptr, &out, [&](uint32_t) { return ++asked; }));
  EXPECT_EQ(asked, 0);
}

TEST_F(EvaluatorTest, HitsAreCharacterRanges) {
  ret::ParsedQuery q = ret::ParseQuery("\"gross receipts\" OR sales", 1);
  std::vector<ret::HitRange> hits;
  ret::Evaluator(c_).Hits(*q.root, 1, &hits);
  std::string head = c_.PartText(1, 0), body = c_.PartText(1, 1);
  std::vector<std::string> texts;
  // Offsets count within the hit's own part, so the part picks the string first. The capital G in
  // the first result shows that ranges index the original text, not the folded terms.
  for (auto& h : hits) texts.push_back((h.part ? body : head).substr(h.start, h.length));
  EXPECT_EQ(texts, (std::vector<std::string>{"Gross receipts", "gross receipts", "sales", "sales"}));
}

}  // namespace
