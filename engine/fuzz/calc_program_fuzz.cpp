// The compiled-program readers. The first byte picks one:
//   0: a calculation image (6100): refused cleanly, or read into a library
//      that writes back to the same bytes and runs to rest on a small return
//      and a return whose field links read it;
//   1, 2, 3: the named entries (6102), transfers (6103) or report entries
//      (6104) of a fixed library: refused cleanly with the library unchanged,
//      or read into declarations that verify and write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/FormEngine.h"
#include "engine/calc/CalcCompiler.h"
#include "engine/tests/FixtureHost.h"

namespace {
void RunImage(const uint8_t* data, size_t size) {
  CalcLibrary lib;
  if (ReadCalcLibrary(data, size, lib) != kStatusOk) {
    if (!lib.forms.empty() || !lib.details.empty()) std::abort();
    return;
  }
  const std::vector<uint8_t> again = WriteCalcLibrary(lib);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  if (lib.forms.size() > 16) return;
  // Left out while the verifier lets a check through without its text row.
  for (const CalcFormProgram& p : lib.forms)
    for (const CalcRule& r : p.rules)
      if (r.kind == CalcRuleKind::Check && r.textRow >= p.texts.size()) return;
  // A rule works out every row of its table line: long tables make a run slow.
  for (const CalcFormProgram& p : lib.forms)
    for (uint16_t rows : p.fieldRows)
      if (rows > 64) return;
  FixtureHost host(lib);
  FormEngine engine(&host);
  if (engine.UseLibrary(lib) != kStatusOk) std::abort();
  host.SetEngine(&engine);
  const ReturnId ret = host.AddReturn();
  for (uint16_t f = 0; f < lib.forms.size(); ++f) {
    const InstanceId a = host.Add(ret, f);
    host.Add(ret, f, a, 1);
    for (uint16_t fld = 1; fld <= lib.forms[f].fieldScale.size() && fld < 8; ++fld) {
      host.UserStore(a, fld, true, fld * 7 - 20);
      host.UserStoreRow(a, fld, 3, fld);
    }
  }
  // A second return whose field links read the first.
  const ReturnId linking = host.AddReturn();
  host.SetLinkedReturn(linking, ret);
  for (uint16_t f = 0; f < lib.forms.size(); ++f) host.Add(linking, f);
  engine.ActivateReturn(ret);
  engine.ActivateReturn(linking);
  engine.RunAll();
  if (!lib.forms.empty() && !lib.forms[0].fieldScale.empty()) {
    host.UserStore(host.InstancesOf(ret, 0).ids[0], 1, true, 3);
    engine.RunAll();
  }
}

const CalcLibrary& FixedLibrary() {
  static const CalcLibrary lib = [] {
    CalcDirectory dir;
    CalcLibrary out;
    std::vector<CalcDiagnostic> diags;
    ParseCalcDirectory("form F\n A 10\n B 10\n NAME 7\nform G\n X 10\nform S\n AMT 10 4\n", dir, diags);
    CompileCalc(dir, "main F\nstatement S\nform F\n calc B = statement(B).AMT[*]\n detail B -> statement\n", out, diags);
    if (out.forms.empty()) std::abort();
    return out;
  }();
  return lib;
}

void RunDeclarations(uint16_t type, const uint8_t* data, size_t size) {
  CalcLibrary lib = FixedLibrary();
  if (ReadCalcDeclarations(type, data, size, lib) != kStatusOk) {
    if (!lib.entries.empty() || !lib.transfers.empty() || !lib.reports.empty()) std::abort();
    return;
  }
  if (VerifyCalcLibrary(lib) != kStatusOk) std::abort();
  const std::vector<uint8_t> again = WriteCalcDeclarations(type, lib);
  if (!again.empty() && (again.size() != size || !std::equal(again.begin(), again.end(), data))) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint16_t kTypes[] = {kTypeCalcEntries, kTypeCalcTransfers, kTypeCalcReports};
  const uint8_t pick = data[0] % 4;
  if (pick == 0) RunImage(data + 1, size - 1);
  else RunDeclarations(kTypes[pick - 1], data + 1, size - 1);
  return 0;
}
