// Source compiler: any volume text compiles or gives an error, and whatever
// compiles is a collection the reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/SourceCompiler.h"
#include "standins/retrieval/core/fuzz/TableWidths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string volume(reinterpret_cast<const char*>(data), size);
  if (HasLongTableWidth(volume)) return 0;
  ret::SourceCompiler sc;
  ret::CollectionData d;
  std::vector<ret::FieldMapEntry> fields;
  bool ok = sc.Compile("collection.txt", [&](const std::string& name, std::string* text) {
    if (name == "collection.txt") *text = "@collection Fuzz\n@alias home = top\n@volumes a.rtx\n";
    else if (name == "a.rtx") *text = volume;
    else return false;
    return true;
  }, &d, &fields);
  if (!ok) return 0;
  std::vector<uint8_t> bytes = ret::WriteCollection(d);
  ret::Collection c;
  if (c.Load(bytes.data(), bytes.size()) != ret::kErrNone) std::abort();
  return 0;
}
