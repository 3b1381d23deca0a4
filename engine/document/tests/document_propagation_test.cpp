// The engine on real returns against a from-scratch recalculation: a
// generated library of random acyclic rules over every relation, two returns
// driven by random stores, attaches, detaches, overrides and idle slices.
// After each run of the queue every value, state and finding must equal what
// a fresh engine computes over a plain-table copy of the users' entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "engine/document/tests/EngineSession.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/RandomCalcLibrary.h"

namespace {
// The last form, index 13, is the statement form. Fields are numbered from 1 in the engine, so 1
// to 4 are inputs and 5 to 10 are the lines that have rules.
constexpr int kForms = 14;
constexpr int kInputs = 4;
constexpr int kCalcs = 6;
constexpr int kFields = kInputs + kCalcs;
constexpr int kStatementForm = kForms - 1;

// Takes the zero-based index, one less than the engine's field number: index 4 gives C0, which is
// field 5.
std::string FieldName(int f) { return f < kInputs ? "I" + std::to_string(f) : "C" + std::to_string(f - kInputs); }
std::string FormName(int g) { return g == kStatementForm ? "S" : "F" + std::to_string(g); }

using Generated = RandomCalcLibrary;

Generated Generate(std::mt19937& rng) { return GenerateRandomCalcLibrary(rng, kForms, kCalcs, 5); }

// Two libraries of the same forms, so two returns share one calc library.
MemoryCatalog* MakeCatalog(const Generated& gen) {
  auto* catalog = new MemoryCatalog();
  for (const char* name : {"GLIB", "GLIB2"}) {
    auto* lib = new MemoryLibrary(name, "F0");
    for (int g = 0; g < kForms; ++g) {
      const uint16_t kind = g == kStatementForm ? 8 : gen.parent[g] >= 0 ? 4 : 0;
      MemoryForm* form = lib->Add(new MemoryForm(FormName(g).c_str(), kind, g == 0 ? 1 : 0));
      if (gen.parent[g] >= 0) form->SetParent(FormName(gen.parent[g]).c_str());
      // Only fields marked in gen.calc get the engine flag. Other rule fields are defaults, which
      // a user may type over without a switch.
      for (int f = 0; f < kFields; ++f)
        form->AddField(FieldName(f).c_str(), f == 1 ? 16 : 10, gen.calc[g][f] ? uint32_t{kEntryEngineField} : 0u);
    }
    catalog->Add(lib);
  }
  return catalog;
}

// Keeps two returns under one engine and changes them at random. The generator and the random
// source are held by reference, so both must outlive the driver.
class Driver {
public:
  Driver(const Generated& gen, std::mt19937& rng) : gen_(gen), rng_(rng) {
    catalog_.reset(MakeCatalog(gen));
    lib_ = CompileForLibrary(*catalog_->FindLibrary("GLIB"), gen.src);
    session_.reset(new EngineSession(catalog_.get(), lib_));
    for (const char* name : {"GLIB", "GLIB2"}) {
      FormDocument* d = session_->NewReturn(name);
      returns_.push_back(d);
      // F0 is created first and never removed, so Step always has an instance to pick and
      // statements always have something to hang on.
      session_->Create(d, "F0");
      for (int i = 0; i < 24; ++i) Attach(d);
    }
    // Each return is activated once so that the engine takes it in; the first one ends up active
    // and the second stays followed in the background.
    Host().ActivateReturn(returns_[1]);
    Host().ActivateReturn(returns_[0]);
    Host().DeactivateReturn(returns_[1]);
  }
  bool Compiled() const { return lib_.forms.size() == static_cast<size_t>(kForms); }

  DocumentEngineHost& Host() { return session_->Host(); }

  std::vector<FormInstance*> Instances(FormDocument* d = nullptr) {
    std::vector<FormInstance*> out;
    for (FormDocument* r : returns_)
      if (!d || r == d)
        for (FormInstance* i : r->GetInstanceList()) out.push_back(i);
    return out;
  }

  // Picks a form from 1 to 13, never F0. A statement may hang on any instance that is not itself a
  // statement, at field 1 or 3; a child form needs an instance of its parent form. If there is
  // none, nothing is attached.
  void Attach(FormDocument* d) {
    const int form = 1 + static_cast<int>(rng_() % (kForms - 1));
    FormInstance* parent = nullptr;
    uint16_t at = 0;
    if (form == kStatementForm || gen_.parent[form] >= 0) {
      std::vector<FormInstance*> candidates;
      for (FormInstance* i : Instances(d)) {
        const bool fits = form == kStatementForm ? *i->GetNameKey() != NameKey("S")
                                                 : *i->GetNameKey() == NameKey(FormName(gen_.parent[form]).c_str());
        if (fits) candidates.push_back(i);
      }
      if (candidates.empty()) return;
      parent = candidates[rng_() % candidates.size()];
      at = form == kStatementForm ? (rng_() % 2 ? 1 : 3) : 0;
    }
    FormInstance* made = session_->Create(d, FormName(form).c_str(), parent, at);
    if (!made) return;
    for (uint16_t f = 1; f <= kInputs; ++f)
      if (rng_() % 3) Store(made, f, static_cast<int64_t>(rng_() % 2000) - 300);
  }

  void Store(FormInstance* i, uint16_t f, int64_t units) {
    EXPECT_EQ(kStatusOk, i->StoreValue(f, 0, units, false, StoreOrigin::User));
  }

  // Makes one random change and leaves the engine unsettled, so changes pile up between
  // comparisons. Cases 6 to 9 fall to the default, which makes plain input stores four in ten.
  void Step() {
    std::vector<FormInstance*> all = Instances();
    FormInstance* i = all[rng_() % all.size()];
    const uint16_t calcField = static_cast<uint16_t>(kInputs + 1 + rng_() % kCalcs);
    const bool engineField = (i->GetDefinition()->Entry(calcField)->flags & kEntryEngineField) != 0;
    StatusCode st = kStatusOk;
    switch (rng_() % 10) {
      case 0: Attach(returns_[rng_() % 2]); break;
      case 1:
        if (*i->GetNameKey() != NameKey("F0")) i->Remove(st);
        break;
      case 2:  // override a calculated field, or type over a default
        // A calculated field refuses a user store until its switch is on; a default takes it
        // directly.
        if (engineField) {
          EXPECT_EQ(kStatusOk, i->Values().SetOverrideSwitch(calcField, 0, true));
        }
        Store(i, calcField, static_cast<int64_t>(rng_() % 500));
        break;
      case 3:  // lift it again
        // An override is lifted by restoring, a typed default by storing a blank. A calculated
        // field without an override is left alone.
        if (i->Values().IsOverride(calcField, 0)) {
          EXPECT_EQ(kStatusOk, i->Values().RestoreCalculated(calcField, 0));
        } else if (!engineField) {
          EXPECT_EQ(kStatusOk, i->StoreValue(calcField, 0, 0, true, StoreOrigin::User));
        }
        break;
      case 4: EXPECT_EQ(kStatusOk, i->StoreValue(static_cast<uint16_t>(1 + rng_() % kInputs), 0, 0, true,
                                                 StoreOrigin::User));
        break;
      case 5: {  // an idle slice between changes
        // Working off a single entry leaves the queue half done, so the next changes meet partly
        // recalculated values.
        session_->Engine().WorkOffOne(&st, 0);
        EXPECT_EQ(kStatusOk, st);
        break;
      }
      default:
        Store(i, static_cast<uint16_t>(1 + rng_() % kInputs), static_cast<int64_t>(rng_() % 5000) - 1000);
        break;
    }
  }

  // Turns an instance into text that can be compared across hosts, whose ids differ. An unset
  // field gives a dash, a typed 12 gives 12u and a calculated 12 gives 12.
  static std::string Describe(const EngineHost& h, const FormEngine& e, InstanceId id) {
    std::string s;
    for (uint16_t f = 1; f <= kFields; ++f) {
      HostValue v;
      if (!h.Read(id, f, 0, &v)) v = HostValue();
      s += v.IsSet() ? std::to_string(v.units) : std::string("-");
      s += v.IsSet() && (v.state & kHostEntered) ? "u " : " ";
    }
    std::vector<std::string> texts;
    for (const Finding& fd : e.FindingsOf(id)) texts.push_back(std::to_string(fd.rule) + ":" + fd.text);
    // Two engines may report findings in different orders, so they are sorted before comparison.
    std::sort(texts.begin(), texts.end());
    for (const std::string& t : texts) s += "|" + t;
    return s;
  }

  void CompareWithScratch(const std::string& where) {
    FormEngine& engine = session_->Engine();
    ASSERT_EQ(kStatusOk, engine.RunAll());
    ASSERT_EQ(0u, engine.PendingCount());
    // The users' entries copied into plain tables in the same copy order.
    FixtureHost scratch(lib_);
    // Maps each real instance to its id in the scratch host; while copying, it also tells which
    // instances are already there.
    std::map<const FormInstance*, InstanceId> ids;
    for (FormDocument* d : returns_) {
      const ReturnId ret = scratch.AddReturn();
      // Recursive, and adds an instance before its children, so a parent's scratch id is known
      // when the child looks it up.
      std::function<void(FormInstance*)> add = [&](FormInstance* i) {
        const InstanceId real = Host().IdOf(i);
        const uint16_t form = Host().FormOf(real);
        const InstanceSpan order = Host().InstancesOf(Host().ReturnOf(real), form);
        size_t at = 0;
        // Counts the copies ahead of this one that are already in the scratch host. With real
        // order 5, 2, 9 and 5 and 9 copied, instance 2 goes in at position 1, between them.
        for (size_t k = 0; k < order.count && order.ids[k] != real; ++k)
          if (ids.count(Host().InstanceOf(order.ids[k]))) ++at;
        const InstanceId parent = i->GetParent() ? ids[i->GetParent()] : kNoInstance;
        const InstanceId id = scratch.Add(ret, form, parent, i->GetParentField(), at);
        ids[i] = id;
        for (uint16_t f = 1; f <= kFields; ++f) {
          HostValue v;
          Host().Read(real, f, 0, &v);
          // Calculated values are left out on purpose: copying them would let a wrong result of
          // the engine agree with itself.
          if (!v.IsSet() || !(v.state & kHostEntered)) continue;
          if (v.state & kHostOverrideSwitch) scratch.SetSwitch(id, f, true);
          scratch.UserStore(id, f, true, v.units);
        }
        for (FormInstance* c : i->GetChildList()) add(c);
      };
      // Starts from the instances without a parent only; the recursion reaches the others, which
      // would otherwise be added twice.
      for (FormInstance* i : d->GetInstanceList())
        if (!i->GetParent()) add(i);
    }
    FormEngine fresh(&scratch);
    ASSERT_EQ(kStatusOk, fresh.UseLibrary(lib_));
    fresh.ActivateReturn(0);
    fresh.ActivateReturn(1);
    ASSERT_EQ(kStatusOk, fresh.RunAll());
    for (const auto& pair : ids) {
      const InstanceId real = Host().IdOf(pair.first);
      ASSERT_EQ(Describe(scratch, fresh, pair.second), Describe(Host(), engine, real))
          << where << ": form " << FormName(Host().FormOf(real)) << " copy " << pair.first->GetCopyNumber();
    }
  }

private:
  // The members below are declared so that the session is destroyed before the library and catalog
  // it was built on.
  const Generated& gen_;
  std::mt19937& rng_;
  std::unique_ptr<MemoryCatalog> catalog_;
  CalcLibrary lib_;
  std::unique_ptr<EngineSession> session_;
  std::vector<FormDocument*> returns_;
};

// Each seed fixes both the library and the sequence of changes, so a failure can be repeated from
// the seed and run shown in the message.
TEST(DocumentPropagation, EqualsRecalculationFromScratch) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Generated gen = Generate(rng);
    Driver driver(gen, rng);
    ASSERT_TRUE(driver.Compiled()) << gen.src;
    driver.CompareWithScratch("after the first recalculation");
    for (int run = 0; run < 20; ++run) {
      // One to six changes are batched before each comparison, so that they can interact within a
      // single run of the queue.
      const int steps = 1 + static_cast<int>(rng() % 6);
      for (int s = 0; s < steps; ++s) driver.Step();
      driver.CompareWithScratch("run " + std::to_string(run));
      // A failed ASSERT leaves only CompareWithScratch, so the loop has to stop itself; later runs
      // would just repeat the first difference.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}
}  // namespace
