// refquery COLLECTION.rcl [--hits] < QUERIES, or refquery --fold
// Each input line: scope item index (-1 = none) TAB refine (1 = inside the
// previous result) TAB mode TAB query. Each output line: message id TAB count
// TAB "index:score" pairs in rank order TAB the canonical query tree; with
// --hits, a further TAB and the hit ranges of the first result as
// "part:start:length".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/Evaluator.h"
#include "standins/retrieval/core/Query.h"
#include "standins/retrieval/core/Tokenizer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: refquery COLLECTION.rcl [--hits] < queries\n");
    return 2;
  }
  if (std::string(argv[1]) == "--fold") {
    // The fold table: one line per byte, 0 for a separator.
    for (int b = 0; b < 256; ++b) std::printf("%d %d\n", b, int(ret::FoldByte(uint8_t(b))));
    return 0;
  }
  bool hits = argc > 2 && std::string(argv[2]) == "--hits";
  ret::Collection c;
  ret::EngineError e = ret::Collection::Open(argv[1], &c);
  if (e != ret::kErrNone) {
    std::fprintf(stderr, "%s: error %d\n", argv[1], int(e));
    return 1;
  }
  ret::Evaluator ev(c);
  std::vector<ret::ScoredItem> previous;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string scopeText, refineText, modeText, query;
    std::getline(in, scopeText, '\t');
    std::getline(in, refineText, '\t');
    std::getline(in, modeText, '\t');
    std::getline(in, query);
    int scopeIndex = std::stoi(scopeText);
    std::vector<uint8_t> scope;
    if (refineText == "1") {
      scope.assign(c.itemCount(), 0);
      for (const auto& s : previous) scope[s.item] = 1;
    } else if (scopeIndex >= 0 && uint32_t(scopeIndex) < c.itemCount()) {
      scope.assign(c.itemCount(), 0);
      for (uint32_t i = uint32_t(scopeIndex); i < c.item(uint32_t(scopeIndex)).end; ++i) scope[i] = 1;
    }
    ret::ParsedQuery q = ret::ParseQuery(query, std::stoi(modeText));
    std::vector<ret::ScoredItem> result;
    if (q.root) ev.Run(*q.root, scope.empty() ? nullptr : &scope, &result);
    std::printf("%d\t%zu\t", int(q.message), result.size());
    for (size_t i = 0; i < result.size(); ++i) std::printf("%s%u:%.17g", i ? " " : "", result[i].item, result[i].score);
    std::printf("\t%s", q.root ? ret::FormatQuery(*q.root).c_str() : "");
    if (hits) {
      std::printf("\t");
      if (q.root && !result.empty()) {
        std::vector<ret::HitRange> h;
        ev.Hits(*q.root, result[0].item, &h);
        for (size_t i = 0; i < h.size(); ++i) std::printf("%s%u:%u:%u", i ? " " : "", h[i].part, h[i].start, h[i].length);
      }
    }
    std::printf("\n");
    previous = result;
  }
  return 0;
}
