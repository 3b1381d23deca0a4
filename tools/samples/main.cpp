// samples OUTDIR FORMSDIR SAMPLE...: builds each sample return (FORMAT.md)
// into OUTDIR/NAME.DAT with the compiled form libraries of FORMSDIR.
// samples --file OUTPUT FORMSDIR SAMPLE...: builds one file OUTPUT holding
// a return of each sample, in their order. An output appears only when its
// samples were built whole.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/samples/SampleSource.h"

namespace {
// Turns sample texts into return files from the command line: each sample is read and parsed, its
// library is loaded through a scratch folder, and WriteSampleFile builds the output there. Without
// --file, main takes the samples one at a time and stops at the first failure, so outputs built
// before it stay. With --file, every sample is parsed before the libraries are loaded into one
// root. Messages go to stderr; the exit status is 1 for a failed sample and 2 for wrong arguments.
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

// Cuts at the last slash, then at the last dot: "in/F1120.sample" gives "F1120" and "a.b.sample"
// gives "a.b". A name without a dot is kept whole.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ReadSample(const std::string& path, SampleSource* sample) {
  std::string text, error;
  if (!ReadText(path, &text)) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  if (!ParseSample(path, text, sample, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// One file of a return of each sample.
int WriteFileOfSamples(const std::string& output, const std::string& formsDir, char** paths, int count) {
  std::vector<SampleSource> samples(static_cast<size_t>(count));
  std::vector<std::string> libraries;
  for (int i = 0; i < count; ++i) {
    if (!ReadSample(paths[i], &samples[static_cast<size_t>(i)])) return 1;
    libraries.push_back(samples[static_cast<size_t>(i)].library);
  }
  const std::string scratch = output + ".work";
  // The result is not checked, so a folder left by an earlier run is used again.
  mkdir(scratch.c_str(), 0755);
  SampleLibrary library;
  std::string error;
  if (!library.Load(formsDir, scratch, libraries, &error) ||
      !WriteSampleFile(samples, library.Forms(), scratch + "/RETURN.DAT", output, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  // Five arguments are the least: program, --file, OUTPUT, FORMSDIR and one sample. With seven,
  // argv + 4 is the first of three samples.
  if (argc >= 5 && std::string(argv[1]) == "--file") return WriteFileOfSamples(argv[2], argv[3], argv + 4, argc - 4);
  // The dash test keeps a --file call with too few arguments from taking "--file" as OUTDIR.
  if (argc < 4 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: samples OUTDIR FORMSDIR SAMPLE...\n       samples --file OUTPUT FORMSDIR SAMPLE...\n");
    return 2;
  }
  const std::string outDir = argv[1], formsDir = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string path = argv[i];
    std::string error;
    SampleSource sample;
    if (!ReadSample(path, &sample)) return 1;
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
