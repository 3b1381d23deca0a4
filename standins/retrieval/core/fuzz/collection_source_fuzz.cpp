// Feeds arbitrary text to the reference-source compiler as the collection
// file, over two small volumes: the collection compiles into one the reader
// accepts, or every error names a file and a line inside it
// ("FILE:LINE: message").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "standins/retrieval/core/Collection.h"
#include "standins/retrieval/core/SourceCompiler.h"
#include "standins/retrieval/core/fuzz/TableWidths.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

const std::map<std::string, std::string>& Volumes() {
  static const std::map<std::string, std::string> v = {
      {"a.rtx", "@volume Contents\n= Contents {#toc}\n> Reference\nChoose a set.\n* [[b|The other volume]]\n"},
      {"b.rtx", "@volume Other\n= Other {#b}\n@style Note color=#800000\n@p Note\nA note with **bold** text.\n"
                "@table 30,70\n| a | b |\n"},
  };
  return v;
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const std::string collection(reinterpret_cast<const char*>(data), size);
  if (HasLongTableWidth(collection)) return 0;
  ret::SourceCompiler sc;
  ret::CollectionData d;
  std::vector<ret::FieldMapEntry> fields;
  const bool ok = sc.Compile("collection.txt", [&](const std::string& name, std::string* text) {
    if (name == "collection.txt") {
      *text = collection;
      return true;
    }
    auto it = Volumes().find(name);
    if (it == Volumes().end()) return false;
    *text = it->second;
    return true;
  }, &d, &fields);
  if (!ok) {
    Check(!sc.errors().empty());
    for (const std::string& e : sc.errors()) {
      Check(!e.empty());
      // An error on one of the files given names a line inside it; any other
      // file (a volume that cannot be read) is named as the source wrote it.
      std::map<std::string, std::string> known = Volumes();
      known["collection.txt"] = collection;
      for (const auto& file : known) {
        const std::string prefix = file.first + ":";
        if (e.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t second = e.find(": ", prefix.size());
        if (second == std::string::npos || second == prefix.size() ||
            e.find_first_not_of("0123456789", prefix.size()) != second)
          continue;
        Check(std::stoul(e.substr(prefix.size(), second - prefix.size())) <= Lines(file.second));
      }
    }
    return 0;
  }
  std::vector<uint8_t> bytes = ret::WriteCollection(d);
  ret::Collection c;
  Check(c.Load(bytes.data(), bytes.size()) == ret::kErrNone);
  return 0;
}
