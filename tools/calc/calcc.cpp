// calcc: compiles a library's .calc source against its field directory into a
// calculation library image, or prints the diagnostics and fails.
//   calcc --fields DIR.fields SOURCE.calc [-o OUT] [--dump]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc/CalcCompiler.h"

namespace {
bool ReadAll(const char* path, std::string& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Prints each diagnostic as "FILE:LINE: message" ("FILE: message" for one of
// the whole library); the compiler words them "line N: message".
void PrintDiagnostics(const char* file, const std::vector<CalcDiagnostic>& diags) {
  for (const auto& d : diags) {
    std::string text = d.text;
    const std::string prefix = "line " + std::to_string(d.line) + ": ";
    if (d.line > 0 && text.compare(0, prefix.size(), prefix) == 0) {
      std::fprintf(stderr, "%s:%d: %s\n", file, d.line, text.substr(prefix.size()).c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", file, text.c_str());
    }
  }
}

int Usage() {
  std::fprintf(stderr, "usage: calcc --fields DIR.fields SOURCE.calc [-o OUT] [--dump]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const char* fields = nullptr;
  const char* source = nullptr;
  const char* output = nullptr;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--fields") && i + 1 < argc) fields = argv[++i];
    else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) output = argv[++i];
    else if (!std::strcmp(argv[i], "--dump")) dump = true;
    else if (argv[i][0] != '-' && !source) source = argv[i];
    else return Usage();
  }
  if (!fields || !source) return Usage();
  std::string dirText, srcText;
  if (!ReadAll(fields, dirText)) { std::fprintf(stderr, "calcc: cannot read %s\n", fields); return 1; }
  if (!ReadAll(source, srcText)) { std::fprintf(stderr, "calcc: cannot read %s\n", source); return 1; }
  std::vector<CalcDiagnostic> diags;
  CalcDirectory dir;
  if (ParseCalcDirectory(dirText, dir, diags)) {
    PrintDiagnostics(fields, diags);
    return 1;
  }
  CalcLibrary lib;
  if (CompileCalc(dir, srcText, lib, diags)) {
    PrintDiagnostics(source, diags);
    return 1;
  }
  if (dump) {
    for (const CalcFormProgram& p : lib.forms)
      for (const CalcRule& r : p.rules)
        std::printf("%s %u rank %u: %s\n", p.name.c_str(), r.target, r.rank, DisassembleCalcRule(p, r).c_str());
  }
  if (output) {
    const std::vector<uint8_t> image = WriteCalcLibrary(lib);
    const std::string tmp = std::string(output) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), output) != 0) {
      std::remove(tmp.c_str());
      std::fprintf(stderr, "calcc: cannot write %s\n", output);
      return 1;
    }
  }
  return 0;
}
