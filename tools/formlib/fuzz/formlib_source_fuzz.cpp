// Feeds arbitrary text to the form-library compiler as a library folder: the
// input holds library.lib, A.form and, after a second zero byte, A.calc. The
// folder parses and builds, or is refused with a message that names its file
// ("FOLDER/FILE: ..." or "FOLDER/FILE:LINE: ...", the line inside the file).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/formlib/FormLibSource.h"
#include "tools/rescompile/ResourceSource.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// Every message line names a file of the folder and, when it gives a line,
// one inside that file.
void CheckMessage(const std::string& folder, const std::string& error,
                  const std::vector<std::pair<std::string, std::string>>& files) {
  Check(!error.empty());
  size_t at = 0;
  while (at < error.size()) {
    size_t end = error.find('\n', at);
    if (end == std::string::npos) end = error.size();
    const std::string line = error.substr(at, end - at);
    Check(line.compare(0, folder.size() + 1, folder + "/") == 0);
    for (const auto& file : files) {
      const std::string prefix = folder + "/" + file.first + ":";
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      const size_t digits = line.find_first_not_of("0123456789", prefix.size());
      if (digits == prefix.size() || digits == std::string::npos || line[digits] != ':') break;
      const long n = std::stol(line.substr(prefix.size(), digits - prefix.size()));
      const long lines = static_cast<long>(std::count(file.second.begin(), file.second.end(), '\n')) + 1;
      Check(n >= 0 && n <= lines);
    }
    at = end + 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char cwd[1024];
    Check(getcwd(cwd, sizeof cwd) != nullptr);
    std::string f = std::string(cwd) + "/formlib_source_fuzz.d";
    mkdir(f.c_str(), 0755);
    return f;
  }();
  if (size > 30000) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> files = {{"library.lib", ""}, {"A.form", ""}, {"A.calc", ""}};
  size_t at = 0;
  size_t parts = 0;
  for (; parts < files.size() && at <= input.size(); ++parts) {
    size_t zero = parts + 1 < files.size() ? input.find('\0', at) : std::string::npos;
    if (zero == std::string::npos) zero = input.size();
    files[parts].second = input.substr(at, zero - at);
    at = zero + 1;
  }
  files.resize(parts);
  std::remove((folder + "/A.calc").c_str());
  for (const auto& file : files) Check(WriteText(folder + "/" + file.first, file.second));
  LibrarySource library;
  std::string error;
  if (!ParseLibraryFolder(folder, &library, &error)) {
    CheckMessage(folder, error, files);
    return 0;
  }
  ResourceSource source;
  const std::vector<LibrarySource> all = {library};
  if (!BuildLibrary(library, all, &source, &error)) {
    // A link into an unknown library names the form and field, not a line.
    Check(!error.empty());
    return 0;
  }
  for (const SourceItem& item : source.items) Check(item.type != 0 || item.subId != 0);
  return 0;
}
