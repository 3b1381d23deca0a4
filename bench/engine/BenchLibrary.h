#pragma once
// The benchmark's library: kForms forms of kInputs inputs and kRules rules
// each, from a fixed seed. Shared by the benchmark and by the generator of
// its compiled-C++ floor, so both see the same rules.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/calc/CalcCompiler.h"

namespace bench {
constexpr int kForms = 10;
constexpr int kInputs = 100;
constexpr int kRules = 200;
constexpr int kInstances = 500;

inline bool BuildLibrary(CalcLibrary& lib) {
  std::mt19937 rng(42);
  std::string dir, src = "main F0\n";
  auto name = [](int f) { return "N" + std::to_string(f); };
  for (int g = 0; g < kForms; ++g) {
    dir += "form F" + std::to_string(g) + "\n";
    for (int f = 0; f < kInputs + kRules; ++f) dir += "  " + name(f) + " 10\n";
    src += "form F" + std::to_string(g) + "\n";
    for (int f = kInputs; f < kInputs + kRules; ++f) {
      std::string e = name(static_cast<int>(rng() % f)) + " + " + name(static_cast<int>(rng() % f));
      const int kind = static_cast<int>(rng() % 20);
      if (kind == 0 && g > 0) e += " + all F" + std::to_string(rng() % g) + "." + name(static_cast<int>(rng() % (kInputs + kRules)));
      else if (kind == 1 && g > 0) e += " - main." + name(static_cast<int>(rng() % kInputs));
      else if (kind == 2) e = "round((" + e + ") * 21%)";
      else if (kind == 3) e = "max(" + e + ", 0)";
      src += " calc " + name(f) + " = " + e + "\n";
    }
  }
  CalcDirectory d;
  std::vector<CalcDiagnostic> diags;
  if (ParseCalcDirectory(dir, d, diags) || CompileCalc(d, src, lib, diags)) {
    for (const auto& x : diags) std::fprintf(stderr, "%s\n", x.text.c_str());
    return false;
  }
  return true;
}
}  // namespace bench
