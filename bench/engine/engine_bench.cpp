// Form engine benchmark: a return of 500 form instances with about 200 rules
// per form. Measures a full recalculation, one edit and one idle slice, beside
// a naive peer that recalculates everything on every change. Ends with CSV.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "engine/calc/CalcCompiler.h"
#include "engine/tests/FixtureHost.h"

namespace {
constexpr int kForms = 10;
constexpr int kInputs = 100;
constexpr int kRules = 200;
constexpr int kInstances = 500;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Build(CalcLibrary& lib) {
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
}  // namespace

int main() {
  CalcLibrary lib;
  if (!Build(lib)) return 1;
  FixtureHost host(lib);
  FormEngine engine(&host);
  if (engine.UseLibrary(lib)) return 1;
  const ReturnId ret = host.AddReturn();
  std::mt19937 rng(7);
  std::vector<InstanceId> ids;
  for (int i = 0; i < kInstances; ++i) {
    const InstanceId id = host.Add(ret, static_cast<uint16_t>(i == 0 ? 0 : 1 + (i % (kForms - 1))));
    for (uint16_t f = 1; f <= kInputs; ++f) host.UserStore(id, f, true, static_cast<int64_t>(rng() % 100000));
    ids.push_back(id);
  }
  host.SetEngine(&engine);

  // Full recalculation at first activation.
  auto t0 = std::chrono::steady_clock::now();
  engine.ActivateReturn(ret);
  engine.RunAll();
  const double full = Ms(std::chrono::steady_clock::now() - t0);
  const uint64_t rulesRun = engine.Evaluations();

  // One edit of an input in a copy, worked off.
  const int kEdits = 200;
  double editTotal = 0, editMax = 0;
  for (int e = 0; e < kEdits; ++e) {
    const InstanceId id = ids[1 + rng() % (kInstances - 1)];
    const uint16_t f = static_cast<uint16_t>(1 + rng() % kInputs);
    t0 = std::chrono::steady_clock::now();
    host.UserStore(id, f, true, static_cast<int64_t>(rng() % 100000));
    engine.RunAll();
    const double ms = Ms(std::chrono::steady_clock::now() - t0);
    editTotal += ms;
    editMax = std::max(editMax, ms);
  }

  // Idle slices over a full recalculation of a second engine.
  host.ClearCalculated();
  FormEngine idle(&host);
  idle.UseLibrary(lib);
  idle.ActivateReturn(ret);
  double sliceMax = 0, sliceTotal = 0;
  int slices = 0;
  while (idle.PendingCount()) {
    StatusCode st;
    t0 = std::chrono::steady_clock::now();
    idle.WorkOffOne(&st, 0);
    const double ms = Ms(std::chrono::steady_clock::now() - t0);
    sliceMax = std::max(sliceMax, ms);
    sliceTotal += ms;
    ++slices;
  }

  // The naive peer: every change recalculates every rule of every instance.
  FormEngine naive(&host);
  naive.UseLibrary(lib);
  const int kNaiveEdits = 20;
  double naiveTotal = 0;
  for (int e = 0; e < kNaiveEdits; ++e) {
    const InstanceId id = ids[1 + rng() % (kInstances - 1)];
    host.SetEngine(nullptr);
    host.UserStore(id, static_cast<uint16_t>(1 + rng() % kInputs), true, static_cast<int64_t>(rng() % 100000));
    t0 = std::chrono::steady_clock::now();
    naive.Recalculate(ret);
    naive.RunAll();
    naiveTotal += Ms(std::chrono::steady_clock::now() - t0);
  }

  std::printf("instances %d, rules per form %d, rules run in the full recalculation %llu\n", kInstances, kRules,
              static_cast<unsigned long long>(rulesRun));
  std::printf("benchmark,metric,value\n");
  std::printf("engine,full_recalc_ms,%.3f\n", full);
  std::printf("engine,edit_mean_ms,%.4f\n", editTotal / kEdits);
  std::printf("engine,edit_max_ms,%.4f\n", editMax);
  std::printf("engine,idle_slice_mean_ms,%.4f\n", sliceTotal / std::max(slices, 1));
  std::printf("engine,idle_slice_max_ms,%.4f\n", sliceMax);
  std::printf("naive,edit_mean_ms,%.3f\n", naiveTotal / kNaiveEdits);
  return 0;
}
