#pragma once
// Compiles reference sources (UTF-8 text, see data/reference/README.md) into a
// CollectionData ready for WriteCollection. Errors name file:line.
#include <functional>
#include <string>
#include <vector>

#include "standins/retrieval/core/Collection.h"

namespace ret {

struct FieldMapEntry {
  std::string form, field, item;  // "F1120", "L1A", "i1120.l1a"
};

class SourceCompiler {
 public:
  // Reads a source file by its name relative to the collection file.
  using ReadFn = std::function<bool(const std::string& name, std::string* contents)>;

  // Compiles the collection file `name` and every volume it lists. False
  // with errors() set when anything is wrong; out is then unusable.
  bool Compile(const std::string& name, const ReadFn& read, CollectionData* out,
               std::vector<FieldMapEntry>* fields);
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct Impl;
  std::vector<std::string> errors_;
};

// UTF-8 to cp1252; false when a character has no cp1252 form or the bytes are
// not UTF-8.
bool Utf8ToCp1252(const std::string& in, std::string* out);

}  // namespace ret
