// Form engine benchmark: a return of 500 form instances with 200 rules per
// form. Each round, in one process: a cold full recalculation (a fresh engine
// and a return with no calculated values, at its first activation), a warm one
// (the settled engine recalculating everything, the naive peer of an edit) and
// the floor (the same rules as compiled C++ over plain arrays). Then edits and
// idle slices. Medians with minimum and maximum (a goal is met by the
// median: a maximum on a shared machine measures the scheduler); ends with CSV.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/BenchLibrary.h"
#include "bench/engine/Floor.h"
#include "engine/tests/FixtureHost.h"

namespace {
using bench::kInputs;
using bench::kInstances;
using bench::kForms;
using bench::kRules;
constexpr int kRounds = 9;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
  double median = 0, min = 0, max = 0;
};
Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return Spread{v[v.size() / 2], v.front(), v.back()};
}

// A return of kInstances instances with every input typed; the same values
// every time it is made.
struct Return {
  std::unique_ptr<FixtureHost> host;
  ReturnId ret = 0;
  std::vector<InstanceId> ids;
};
Return MakeReturn(const CalcLibrary& lib) {
  Return r;
  r.host.reset(new FixtureHost(lib));
  r.ret = r.host->AddReturn();
  std::mt19937 rng(7);
  for (int i = 0; i < kInstances; ++i) {
    const InstanceId id = r.host->Add(r.ret, static_cast<uint16_t>(i == 0 ? 0 : 1 + (i % (kForms - 1))));
    for (uint16_t f = 1; f <= kInputs; ++f) r.host->UserStore(id, f, true, static_cast<int64_t>(rng() % 100000));
    r.ids.push_back(id);
  }
  return r;
}

// The floor's copy of a return's entered values.
FloorReturn MakeFloor(const CalcLibrary& lib, const Return& r) {
  FloorReturn f;
  f.byForm.resize(lib.forms.size());
  for (uint16_t g = 0; g < lib.forms.size(); ++g) {
    const InstanceSpan span = r.host->InstancesOf(r.ret, g);
    for (size_t i = 0; i < span.count; ++i) {
      std::vector<FloorValue> v(lib.forms[g].fieldScale.size() + 1);
      for (uint16_t field = 1; field < v.size(); ++field) {
        const HostValue& h = r.host->Value(span.ids[i], field);
        if (h.state & kHostEntered) v[field] = FloorValue{h.units, lib.forms[g].ScaleOf(field), true};
      }
      f.byForm[g].push_back(std::move(v));
    }
  }
  f.main = &f.byForm[lib.mainForm][0];
  return f;
}

uint32_t RunFloor(FloorReturn& f) {
  uint32_t stored = 0;
  for (size_t g = 0; g < kFloorFormCount; ++g)
    for (auto& in : f.byForm[g]) stored += kFloorForms[g](in.data(), f);
  return stored;
}

// Every value of the engine's return equals the floor's.
bool SameValues(const CalcLibrary& lib, const Return& r, const FloorReturn& f) {
  for (uint16_t g = 0; g < lib.forms.size(); ++g) {
    const InstanceSpan span = r.host->InstancesOf(r.ret, g);
    for (size_t i = 0; i < span.count; ++i)
      for (uint16_t field = 1; field <= lib.forms[g].fieldScale.size(); ++field) {
        const HostValue& h = r.host->Value(span.ids[i], field);
        const FloorValue& x = f.byForm[g][i][field];
        if (h.IsSet() != x.set || (x.set && h.units != x.v)) return false;
      }
  }
  return true;
}

void Line(const char* what, const Spread& s, double perRuleDivisor) {
  std::printf("%-44s median %9.3f ms  min %9.3f  max %9.3f", what, s.median, s.min, s.max);
  if (perRuleDivisor > 0) std::printf("  (%.1f ns per rule run)", s.median * 1e6 / perRuleDivisor);
  std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
  CalcLibrary lib;
  if (!bench::BuildLibrary(lib)) return 1;
  // "cold" or "warm" as argument repeats that recalculation alone (for profiling).
  const std::string only = argc > 1 ? argv[1] : "";
  if (only == "cold" || only == "warm") {
    Return r = MakeReturn(lib);
    std::unique_ptr<FormEngine> e(new FormEngine(r.host.get()));
    e->UseLibrary(lib);
    r.host->SetEngine(e.get());
    for (int i = 0; i < 50; ++i) {
      if (only == "cold") {
        r.host->ClearCalculated();
        e.reset(new FormEngine(r.host.get()));
        e->UseLibrary(lib);
        r.host->SetEngine(e.get());
        e->ActivateReturn(r.ret);
      } else {
        e->Recalculate(r.ret);
      }
      e->RunAll();
    }
    return 0;
  }
  const double rulesPerRecalc = double(kInstances) * kRules;

  // Rounds: cold, warm and floor side by side, so load on the machine falls
  // on all three alike.
  std::vector<double> cold, warm, floorMs;
  uint64_t coldRules = 0, warmRules = 0;
  bool agree = true;
  std::unique_ptr<FormEngine> engine;
  Return r;
  for (int round = 0; round < kRounds; ++round) {
    r = MakeReturn(lib);
    engine.reset(new FormEngine(r.host.get()));
    if (engine->UseLibrary(lib)) return 1;
    r.host->SetEngine(engine.get());
    auto t0 = std::chrono::steady_clock::now();
    engine->ActivateReturn(r.ret);
    engine->RunAll();
    cold.push_back(Ms(std::chrono::steady_clock::now() - t0));
    coldRules = engine->Evaluations();

    t0 = std::chrono::steady_clock::now();
    engine->Recalculate(r.ret);
    engine->RunAll();
    warm.push_back(Ms(std::chrono::steady_clock::now() - t0));
    warmRules = engine->Evaluations() - coldRules;

    FloorReturn f = MakeFloor(lib, r);
    RunFloor(f);  // the floor's own cold pass: its stores are not timed
    t0 = std::chrono::steady_clock::now();
    const uint32_t stored = RunFloor(f);
    floorMs.push_back(Ms(std::chrono::steady_clock::now() - t0));
    agree = agree && stored == 0 && SameValues(lib, r, f);
  }

  // Edits of an input in a copy, each worked off, on the last round's engine.
  std::mt19937 rng(11);
  std::vector<double> edits;
  for (int e = 0; e < 200; ++e) {
    const InstanceId id = r.ids[1 + rng() % (kInstances - 1)];
    const uint16_t field = static_cast<uint16_t>(1 + rng() % kInputs);
    const auto t0 = std::chrono::steady_clock::now();
    r.host->UserStore(id, field, true, static_cast<int64_t>(rng() % 100000));
    engine->RunAll();
    edits.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }

  // Idle slices over a full recalculation of a second engine.
  r.host->ClearCalculated();
  FormEngine idle(r.host.get());
  idle.UseLibrary(lib);
  idle.ActivateReturn(r.ret);
  std::vector<double> slices;
  while (idle.PendingCount()) {
    StatusCode st;
    const auto t0 = std::chrono::steady_clock::now();
    idle.WorkOffOne(&st, 0);
    slices.push_back(Ms(std::chrono::steady_clock::now() - t0));
  }

  const Spread c = Of(cold), w = Of(warm), fl = Of(floorMs), ed = Of(edits), sl = Of(slices);
  std::printf("instances %d, rules per form %d; rules run: cold %llu, warm %llu, floor %.0f\n", kInstances, kRules,
              static_cast<unsigned long long>(coldRules), static_cast<unsigned long long>(warmRules), rulesPerRecalc);
  std::printf("%d rounds; the floor's values %s the engine's\n", kRounds, agree ? "equal" : "DIFFER FROM");
  Line("cold: first activation, full recalculation", c, double(coldRules));
  Line("warm: recalculate all (the naive peer)", w, double(warmRules));
  Line("floor: the same rules as compiled C++", fl, rulesPerRecalc);
  Line("one edit, worked off (200 edits)", ed, 0);
  Line("one idle slice", sl, 0);

  const double coldOverWarm = c.median / w.median, warmOverFloor = w.median / fl.median;
  struct Goal {
    const char* name;
    bool holds;
    std::string figure;
  };
  const Goal goals[] = {
      {"cold <= 1.2x warm", coldOverWarm <= 1.2, std::to_string(coldOverWarm)},
      {"warm <= 25x the compiled floor", warmOverFloor <= 25, std::to_string(warmOverFloor)},
      {"full recalculation <= 50 ms", c.median <= 50, std::to_string(c.median)},
      {"one edit <= 1 ms", ed.median <= 1, std::to_string(ed.median) + " median, " + std::to_string(ed.max) + " max"},
      {"one idle slice <= 2 ms", sl.median <= 2, std::to_string(sl.median) + " median, " + std::to_string(sl.max) + " max"},
  };
  for (const Goal& g : goals) std::printf("goal %-32s %s (%s)\n", g.name, g.holds ? "holds" : "DOES NOT HOLD", g.figure.c_str());

  std::printf("benchmark,metric,value\n");
  auto csv = [](const char* row, const Spread& s) {
    std::printf("engine,%s_median_ms,%.4f\nengine,%s_min_ms,%.4f\nengine,%s_max_ms,%.4f\n", row, s.median, row, s.min, row,
                s.max);
  };
  csv("cold", c);
  csv("warm", w);
  csv("floor", fl);
  csv("edit", ed);
  csv("idle_slice", sl);
  std::printf("engine,cold_ns_per_rule,%.1f\n", c.median * 1e6 / double(coldRules));
  std::printf("engine,warm_ns_per_rule,%.1f\n", w.median * 1e6 / double(warmRules));
  std::printf("engine,floor_ns_per_rule,%.1f\n", fl.median * 1e6 / rulesPerRecalc);
  std::printf("engine,cold_over_warm,%.3f\n", coldOverWarm);
  std::printf("engine,warm_over_floor,%.2f\n", warmOverFloor);
  std::printf("engine,floor_agrees,%d\n", agree ? 1 : 0);
  for (const Goal& g : goals) std::printf("engine_goal,%s,%d\n", g.name, g.holds ? 1 : 0);
  return agree ? 0 : 1;
}
