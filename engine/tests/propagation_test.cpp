// The strongest check of the engine: a generated library of 40 forms with
// random acyclic rules over every relation, driven by random edits, attaches,
// detaches and overrides. After each run of the queue every value and finding
// must equal a from-scratch recalculation of the same returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/tests/FixtureHost.h"
#include "engine/tests/RandomCalcLibrary.h"
#include "engine/tests/TestLibrary.h"

namespace {
constexpr int kForms = 40;
constexpr int kInputs = 4;
constexpr int kCalcs = 8;
constexpr int kStatementForm = kForms - 1;

std::string FormName(int g) { return g == kStatementForm ? "S" : "F" + std::to_string(g); }
using Generated = RandomCalcLibrary;

Generated Generate(std::mt19937& rng) { return GenerateRandomCalcLibrary(rng, kForms, kCalcs, 6); }

std::string Describe(const FixtureHost& h, const FormEngine& e, InstanceId id, size_t fields) {
  std::string s;
  for (uint16_t f = 1; f <= fields; ++f) {
    const HostValue& v = h.Value(id, f);
    s += v.IsSet() ? std::to_string(v.units) : std::string("-");
    s += v.state & kHostEntered ? "u " : " ";
  }
  std::vector<std::string> texts;
  for (const Finding& fd : e.FindingsOf(id)) texts.push_back(std::to_string(fd.rule) + ":" + fd.text);
  std::sort(texts.begin(), texts.end());
  for (const std::string& t : texts) s += "|" + t;
  return s;
}

class Driver {
public:
  Driver(const CalcLibrary& lib, const Generated& gen, std::mt19937& rng)
      : lib_(lib), gen_(gen), rng_(rng), host_(lib), engine_(&host_) {
    EXPECT_EQ(0, engine_.UseLibrary(lib));
    host_.SetEngine(&engine_);
    for (int r = 0; r < 2; ++r) {
      const ReturnId ret = host_.AddReturn();
      host_.Add(ret, 0);
      for (int i = 0; i < 30; ++i) Attach(ret);
    }
    engine_.ActivateReturn(0);
    engine_.ActivateReturn(1);
    engine_.DeactivateReturn(1);
  }

  void Attach(ReturnId ret) {
    const uint16_t form = static_cast<uint16_t>(1 + rng_() % (kForms - 1));
    InstanceId parent = kNoInstance;
    uint16_t at = 0;
    if (form == kStatementForm || gen_.parent[form] >= 0) {
      std::vector<InstanceId> candidates;
      for (InstanceId id = 0; id < host_.InstanceCount(); ++id)
        if (host_.Attached(id) && host_.ReturnOf(id) == ret &&
            (form == kStatementForm ? host_.FormOf(id) != kStatementForm : host_.FormOf(id) == gen_.parent[form]))
          candidates.push_back(id);
      if (candidates.empty()) return;
      parent = candidates[rng_() % candidates.size()];
      at = form == kStatementForm ? (rng_() % 2 ? 1 : 3) : 0;
    }
    const size_t copies = host_.InstancesOf(ret, form).count;
    const InstanceId id = host_.Add(ret, form, parent, at, rng_() % (copies + 1));
    for (uint16_t f = 1; f <= kInputs; ++f)
      if (rng_() % 3) host_.UserStore(id, f, true, static_cast<int64_t>(rng_() % 2000) - 300);
  }

  InstanceId RandomInstance() {
    std::vector<InstanceId> ids;
    for (InstanceId id = 0; id < host_.InstanceCount(); ++id)
      if (host_.Attached(id)) ids.push_back(id);
    return ids[rng_() % ids.size()];
  }

  void Step() {
    const InstanceId id = RandomInstance();
    switch (rng_() % 10) {
      case 0: Attach(static_cast<ReturnId>(rng_() % 2)); break;
      case 1:
        if (host_.FormOf(id) != 0) host_.Remove(id);
        break;
      case 2: {  // override a calculated field
        const uint16_t f = static_cast<uint16_t>(kInputs + 1 + rng_() % kCalcs);
        host_.SetSwitch(id, f, true);
        EXPECT_EQ(0, host_.UserStore(id, f, true, static_cast<int64_t>(rng_() % 500)));
        break;
      }
      case 3: {  // lift an override or a typed default
        const uint16_t f = static_cast<uint16_t>(kInputs + 1 + rng_() % kCalcs);
        host_.SetSwitch(id, f, false);
        break;
      }
      case 4: host_.UserStore(id, static_cast<uint16_t>(1 + rng_() % kInputs), false); break;
      case 5: {  // an idle slice between changes
        StatusCode st;
        engine_.WorkOffOne(&st, 0);
        EXPECT_EQ(0, st);
        break;
      }
      default:
        host_.UserStore(id, static_cast<uint16_t>(1 + rng_() % kInputs), true, static_cast<int64_t>(rng_() % 5000) - 1000);
        break;
    }
  }

  void CompareWithScratch(const std::string& where) {
    ASSERT_EQ(0, engine_.RunAll());
    ASSERT_EQ(0u, engine_.PendingCount());
    FixtureHost scratch = host_;
    scratch.SetEngine(nullptr);
    scratch.ClearCalculated();
    FormEngine fresh(&scratch);
    ASSERT_EQ(0, fresh.UseLibrary(lib_));
    fresh.ActivateReturn(0);
    fresh.ActivateReturn(1);
    ASSERT_EQ(0, fresh.RunAll());
    for (InstanceId id = 0; id < host_.InstanceCount(); ++id) {
      if (!host_.Attached(id)) continue;
      const size_t n = kInputs + kCalcs;
      ASSERT_EQ(Describe(scratch, fresh, id, n), Describe(host_, engine_, id, n))
          << where << ": instance " << id << " form " << FormName(host_.FormOf(id));
    }
  }

private:
  const CalcLibrary& lib_;
  const Generated& gen_;
  std::mt19937& rng_;
  FixtureHost host_;
  FormEngine engine_;
};

TEST(Propagation, EqualsRecalculationFromScratch) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Generated gen = Generate(rng);
    const CalcLibrary lib = CompileTestLibrary(gen.dir, gen.src);
    ASSERT_EQ(static_cast<size_t>(kForms), lib.forms.size()) << gen.src;
    Driver driver(lib, gen, rng);
    driver.CompareWithScratch("after the first recalculation");
    for (int run = 0; run < 25; ++run) {
      const int steps = 1 + static_cast<int>(rng() % 6);
      for (int s = 0; s < steps; ++s) driver.Step();
      driver.CompareWithScratch("run " + std::to_string(run));
      if (HasFatalFailure()) return;
    }
  }
}
}  // namespace
