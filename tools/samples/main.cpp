// samples OUTDIR FORMSDIR SAMPLE...: builds each sample return (FORMAT.md)
// into OUTDIR/NAME.DAT with the compiled form libraries of FORMSDIR. An
// output appears only when its sample was built whole.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/samples/SampleSource.h"

namespace {
bool ReadText(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n = 0;
  out->clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: samples OUTDIR FORMSDIR SAMPLE...\n");
    return 2;
  }
  const std::string outDir = argv[1], formsDir = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string path = argv[i];
    std::string text, error;
    if (!ReadText(path, &text)) {
      std::fprintf(stderr, "%s: cannot read\n", path.c_str());
      return 1;
    }
    SampleSource sample;
    if (!ParseSample(path, text, &sample, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const std::string name = BaseName(path);
    const std::string scratch = outDir + "/" + name + ".work";
    mkdir(scratch.c_str(), 0755);
    SampleLibrary library;
    if (!library.Load(formsDir, scratch, sample.library, &error) ||
        !WriteSampleFile(sample, library.Forms(), scratch + "/RETURN.DAT", outDir + "/" + name + ".DAT", &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
