// rescompile SOURCE OUTPUT: compiles a resource source (FORMAT.md) into an
// indexed resource file. The output appears only when every item was written.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tools/rescompile/ResourceSource.h"

namespace {

// A host path in the Windows form the foundation works on (host root Z:\).
std::string ProgramPath(const std::string& host) {
  std::string absolute = host;
  if (host.empty() || host[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    absolute = std::string(cwd) + "/" + host;
  }
  std::string out = "Z:";
  for (char c : absolute) out += c == '/' ? '\\' : c;
  return out;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rescompile SOURCE OUTPUT\n");
    return 2;
  }
  std::string sourcePath = argv[1], outputPath = argv[2];
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(sourcePath, &bytes)) {
    std::fprintf(stderr, "%s: cannot read the source\n", sourcePath.c_str());
    return 1;
  }
  ResourceSource source;
  std::string error;
  if (!ParseResourceSource(std::string(bytes.begin(), bytes.end()), FolderOf(sourcePath), &source,
                           &error)) {
    std::fprintf(stderr, "%s:%s\n", sourcePath.c_str(), error.c_str());
    return 1;
  }
  std::string temp = outputPath + ".tmp";
  std::remove(temp.c_str());
  uint16_t status = WriteResourceFile(source, ProgramPath(temp));
  if (status != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "%s: cannot write %s (status %u)\n", sourcePath.c_str(),
                 outputPath.c_str(), static_cast<unsigned>(status));
    return 1;
  }
  if (std::rename(temp.c_str(), outputPath.c_str()) != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "%s: cannot replace %s\n", sourcePath.c_str(), outputPath.c_str());
    return 1;
  }
  return 0;
}
