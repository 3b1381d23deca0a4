// Feeds arbitrary text to the calculation compiler, as the form-library
// compiler and calcc feed it. The first byte picks the field directory: even,
// a fixed directory of three forms and the rest is the .calc source; odd, the
// rest holds a directory text, a zero byte and the source. A refusal carries
// diagnostics, each on a line of its source ("line N: ..." for line N) or
// library-wide (line 0); what compiles writes an image that reads back to the
// same bytes and verifies, with its declarations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/calc/CalcCompiler.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

const char kDirectory[] =
    "form F\n A 10\n B 10\n C 11\n NAME 7\n AMT 10 4\n YES 1\nform G\n X 10\n Y 10\nform S\n AMT 10 4\n";

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void CheckDiagnostics(const std::vector<CalcDiagnostic>& diags, const std::string& text) {
  Check(!diags.empty());
  const size_t lines = LineCount(text);
  for (const CalcDiagnostic& d : diags) {
    Check(d.line >= 0 && static_cast<size_t>(d.line) <= lines && !d.text.empty());
    if (d.line > 0) Check(d.text.compare(0, 5, "line ") == 0 && d.text.find(std::to_string(d.line) + ": ") == 5);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 20000) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string dirText = kDirectory, source = rest;
  if (data[0] & 1) {
    const size_t zero = rest.find('\0');
    if (zero == std::string::npos) return 0;
    dirText = rest.substr(0, zero);
    source = rest.substr(zero + 1);
  }
  CalcDirectory dir;
  std::vector<CalcDiagnostic> diags;
  if (ParseCalcDirectory(dirText, dir, diags) != kStatusOk) {
    CheckDiagnostics(diags, dirText);
    return 0;
  }
  Check(diags.empty());
  CalcLibrary lib;
  if (CompileCalc(dir, source, lib, diags) != kStatusOk) {
    CheckDiagnostics(diags, source);
    return 0;
  }
  Check(VerifyCalcLibrary(lib) == kStatusOk);
  const std::vector<uint8_t> image = WriteCalcLibrary(lib);
  CalcLibrary back;
  Check(ReadCalcLibrary(image.data(), image.size(), back) == kStatusOk);
  Check(WriteCalcLibrary(back) == image);
  for (uint16_t type : {kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports}) {
    const std::vector<uint8_t> decl = WriteCalcDeclarations(type, lib);
    if (decl.empty()) continue;
    Check(ReadCalcDeclarations(type, decl.data(), decl.size(), back) == kStatusOk);
  }
  return 0;
}
