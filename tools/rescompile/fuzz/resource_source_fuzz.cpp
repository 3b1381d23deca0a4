// Feeds arbitrary text to the resource compiler. The source parses, or is
// refused with "LINE: message" for a line inside the text; what parses is
// written as an indexed resource file that reads back item for item. A `file`
// statement reads blob.bin of the scratch folder (a name outside it is left
// out: reading a named file is the compiler's job).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/MemoryBlock.h"
#include "tools/rescompile/ResourceSource.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

std::string WindowsForm(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out.push_back(c == '/' ? '\\' : c);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char cwd[1024];
    Check(getcwd(cwd, sizeof cwd) != nullptr);
    std::string f = std::string(cwd) + "/resource_source_fuzz.d";
    mkdir(f.c_str(), 0755);
    FILE* blob = std::fopen((f + "/blob.bin").c_str(), "wb");
    Check(blob && std::fwrite("\1\2\3\4", 1, 4, blob) == 4 && std::fclose(blob) == 0);
    return f;
  }();
  if (size > 20000) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("file") != std::string::npos && (text.find('/') != std::string::npos || text.find("..") != std::string::npos))
    return 0;
  ResourceSource source;
  std::string error;
  if (!ParseResourceSource(text, folder, &source, &error)) {
    const size_t colon = error.find(": ");
    Check(colon != std::string::npos && colon > 0 && error.find_first_not_of("0123456789") == colon);
    const long line = std::stol(error.substr(0, colon));
    Check(line >= 1 && line <= static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1);
    return 0;
  }
  const std::string out = folder + "/out.res";
  std::remove(out.c_str());
  if (WriteResourceFile(source, WindowsForm(out)) != 0) return 0;
  StatusCode s = kStatusOk;
  FilePath path(&s, WindowsForm(out).c_str());
  IndexedFileHandle h(&s, path);
  Check(s == kStatusOk && h.OpenReadOnly() == kStatusOk);
  for (const SourceItem& item : source.items) {
    MemoryBlock block;
    Check(h.ReadItem(block, item.type, item.subId) == kStatusOk && block.Size() == item.data.size());
    if (block.Size()) {
      Check(std::memcmp(block.Lock(), item.data.data(), item.data.size()) == 0);
      block.Unlock();
    }
  }
  Check(h.Close() == kStatusOk && IndexedFileHandle::CloseAllUnused() == kStatusOk);
  return 0;
}
