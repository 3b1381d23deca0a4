// Replays a fuzz target's corpus: every file of the folder named on the
// command line (or the files named) goes once through LLVMFuzzerTestOneInput.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

// Feeds stored inputs to the fuzz target linked with this main. All arguments are first turned
// into one list of paths, with folders listed one level deep; then each file is read whole and
// passed on. A folder that cannot be opened, an unreadable file or an empty list ends the run with
// exit code 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; this keeps a half-read file from being
  // replayed.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!IsDirectory(arg)) {
      files.push_back(arg);
      continue;
    }
    DIR* dir = opendir(arg.c_str());
    if (!dir) {
      std::fprintf(stderr, "cannot list %s\n", arg.c_str());
      return 1;
    }
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      files.push_back(arg + "/" + name);
    }
    closedir(dir);
  }
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files\n");
    return 1;
  }
  for (const std::string& f : files) {
    std::vector<uint8_t> data;
    if (!ReadFile(f, data)) {
      std::fprintf(stderr, "cannot read %s\n", f.c_str());
      return 1;
    }
    // An empty file is replayed too, with size 0.
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("replayed %u inputs\n", static_cast<unsigned>(files.size()));
  return 0;
}
