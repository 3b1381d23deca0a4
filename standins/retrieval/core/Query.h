#pragma once
// Query parsing. Mode 1 is the query language; mode 0 is literal text, where
// every word is required.
//
//   or   := and ( OR and )*
//   and  := not ( [AND] not )*            adjacent units are ANDed
//   not  := near ( NOT near | -unit )*     binary NOT is AND NOT
//   near := unit ( NEAR[/n] unit )*        n 0-99, default 10
//   unit := word | word* | "phrase" | "phrase last*" | ( or )
//
// NOT binds tighter than AND, AND tighter than OR. Operators are recognised
// only in capitals. A word with inner punctuation is a phrase of its tokens
// ("1120-S", "501(c)(3)"). Parsing is lenient: faults give a message id
// (Errors.h) and, for warnings, a query that still runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ret {

struct QueryToken {
  std::string term;  // folded
  bool prefix = false;
};

struct QueryNode {
  enum Kind { kPhrase, kNear, kAnd, kOr, kNot };
  Kind kind = kPhrase;
  std::vector<QueryToken> tokens;                   // kPhrase
  int distance = 10;                                    // kNear: tokens allowed between
  std::vector<std::unique_ptr<QueryNode>> children; // kNear: phrases; kNot: [left, right]
};

struct ParsedQuery {
  std::unique_ptr<QueryNode> root;  // null when the query cannot run
  int32_t message = 0;              // 0, a warning, or the reason root is null
};

ParsedQuery ParseQuery(const std::string& text, int mode);

// Canonical text of a tree: "a b*" NEAR("a" "b", 3) AND(x, y) OR(x, y) NOT(x, y).
std::string FormatQuery(const QueryNode& node);

}  // namespace ret
