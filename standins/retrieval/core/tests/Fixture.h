#pragma once
// Collections compiled in memory from source texts, for the engine's tests.
#include <map>
#include <string>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/SourceCompiler.h"

namespace rettest {

inline std::vector<uint8_t> CompileSources(const std::map<std::string, std::string>& files,
                                           std::string* error = nullptr) {
  ret::SourceCompiler sc;
  ret::CollectionData data;
  std::vector<ret::FieldMapEntry> fields;
  bool ok = sc.Compile("collection.txt", [&](const std::string& name, std::string* text) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *text = it->second;
    return true;
  }, &data, &fields);
  if (!ok) {
    if (error) *error = sc.errors().empty() ? "?" : sc.errors()[0];
    return {};
  }
  return ret::WriteCollection(data);
}

// A small collection: a root with three line items and a glossary.
inline std::map<std::string, std::string> SmallSources() {
  return {
      {"collection.txt",
       "@collection Test library\n@start root\n@alias home = root\n@volumes a.rtx g.rtx\n"},
      {"a.rtx",
       "@volume Test volume\n"
       "= Root topic {#root}\n"
       "> Header of the root\n"
       "Gross receipts and sales are explained below.\n"
       "@toc\n"
       "== Line 1a. Gross receipts {#l1a fields=F1120:L1A}\n"
       "> Form 1120, page 1, line 1a\n"
       "Enter [[?g.gross|gross receipts]] or sales. See [[l1b|line 1b]].\n"
       "* Do not include sales tax.\n"
       "== Line 1b. Returns {#l1b fields=F1120:L1B}\n"
       "Enter returns and allowances; receipts returned by customers.\n"
       "== Line 2. Cost of goods sold {#l2}\n"
       "Cost of goods sold from Form 1125-A. See [[!f1120p1.bmp|the picture]].\n"},
      {"g.rtx", "@volume Glossary\n= Glossary {#glossary}\n== Gross receipts {#g.gross}\nAll receipts.\n"},
  };
}

}  // namespace rettest
