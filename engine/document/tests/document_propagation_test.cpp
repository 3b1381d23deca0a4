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

namespace {
constexpr int kForms = 14;
constexpr int kInputs = 4;
constexpr int kCalcs = 6;
constexpr int kFields = kInputs + kCalcs;
constexpr int kStatementForm = kForms - 1;

std::string FieldName(int f) { return f < kInputs ? "I" + std::to_string(f) : "C" + std::to_string(f - kInputs); }
std::string FormName(int g) { return g == kStatementForm ? "S" : "F" + std::to_string(g); }

struct Generated {
  std::string src;
  std::vector<int> parent;               // each form's parent form, -1 none
  std::vector<std::vector<bool>> calc;   // [form][field]: a calc rule's target
};

Generated Generate(std::mt19937& rng) {
  Generated gen;
  gen.parent.assign(kForms, -1);
  gen.calc.assign(kForms, std::vector<bool>(kFields, false));
  std::vector<std::vector<int>> level(kForms, std::vector<int>(kFields, 0));
  for (int g = 0; g < kForms; ++g) {
    for (int f = kInputs; f < kFields; ++f) level[g][f] = 1 + static_cast<int>(rng() % 5);
    if (g >= 2 && g < kStatementForm && rng() % 3 == 0) gen.parent[g] = 1 + static_cast<int>(rng() % (g - 1));
  }
  gen.src = "main F0\nstatement S\n";
  for (int g = 0; g < kForms; ++g) {
    gen.src += "form " + FormName(g) + (gen.parent[g] >= 0 ? " under " + FormName(gen.parent[g]) : "") + "\n";
    for (int f = kInputs; f < kFields; ++f) {
      const int lv = level[g][f];
      auto pick = [&](int form, std::string* name) {
        std::vector<int> ok;
        for (int k = 0; k < kFields; ++k)
          if (level[form][k] < lv && k != 1) ok.push_back(k);
        if (ok.empty()) return false;
        *name = FieldName(ok[rng() % ok.size()]);
        return true;
      };
      auto term = [&]() -> std::string {
        std::string n;
        for (int tries = 0; tries < 8; ++tries) {
          const int other = static_cast<int>(rng() % kForms);
          switch (rng() % 9) {
            case 0: case 1: if (pick(g, &n)) return n; break;
            case 2: return "prev." + FieldName(rng() % 2 ? 0 : static_cast<int>(2 + rng() % (kFields - 2)));
            case 3: if (other != g && pick(other, &n)) return FormName(other) + "." + n; break;
            case 4: if (other != g && pick(other, &n)) return "all " + FormName(other) + "." + n; break;
            case 5: if (gen.parent[g] >= 0 && pick(gen.parent[g], &n)) return "parent." + n; break;
            case 6: if (g != 0 && pick(0, &n)) return "main." + n; break;
            case 7:
              for (int c = 0; c < kForms; ++c)
                if (gen.parent[c] == g && pick(c, &n)) return "children " + FormName(c) + "." + n;
              break;
            case 8:
              if (g != kStatementForm && pick(kStatementForm, &n))
                return "statement(" + FieldName(rng() % 2 ? 0 : 2) + ")." + n;
              break;
          }
        }
        return "I0";
      };
      std::string e;
      switch (rng() % 6) {
        case 0: e = "round(" + term() + " * 21%)"; break;
        case 1: e = "if(" + term() + " > " + term() + ", " + term() + ", " + term() + ")"; break;
        case 2: e = "max(" + term() + ", " + term() + ") - min(" + term() + ", 3)"; break;
        case 3: e = "allocate(" + term() + ", I1)"; break;
        case 4: e = term() + " + count(all " + FormName(static_cast<int>(rng() % kForms)) + ") * first()"; break;
        default: e = term() + " + " + term() + " - " + term(); break;
      }
      const bool isCalc = rng() % 5 != 0;
      gen.calc[g][f] = isCalc;
      gen.src += std::string(isCalc ? " calc " : " default ") + FieldName(f) + " = " + e + "\n";
    }
    gen.src += " check K" + std::to_string(g) + " warning on C0 when C0 > 1000 and not isset(I2) \"C0 is large.\"\n";
  }
  return gen;
}

// Two libraries of the same forms, so two returns share one calc library.
MemoryCatalog* MakeCatalog(const Generated& gen) {
  auto* catalog = new MemoryCatalog();
  for (const char* name : {"GLIB", "GLIB2"}) {
    auto* lib = new MemoryLibrary(name, "F0");
    for (int g = 0; g < kForms; ++g) {
      const uint16_t kind = g == kStatementForm ? 8 : gen.parent[g] >= 0 ? 4 : 0;
      MemoryForm* form = lib->Add(new MemoryForm(FormName(g).c_str(), kind, g == 0 ? 1 : 0));
      if (gen.parent[g] >= 0) form->SetParent(FormName(gen.parent[g]).c_str());
      for (int f = 0; f < kFields; ++f)
        form->AddField(FieldName(f).c_str(), f == 1 ? 16 : 10, gen.calc[g][f] ? uint32_t{kEntryEngineField} : 0u);
    }
    catalog->Add(lib);
  }
  return catalog;
}

class Driver {
public:
  Driver(const Generated& gen, std::mt19937& rng) : gen_(gen), rng_(rng) {
    catalog_.reset(MakeCatalog(gen));
    lib_ = CompileForLibrary(*catalog_->FindLibrary("GLIB"), gen.src);
    session_.reset(new EngineSession(catalog_.get(), lib_));
    for (const char* name : {"GLIB", "GLIB2"}) {
      FormDocument* d = session_->NewReturn(name);
      returns_.push_back(d);
      session_->Create(d, "F0");
      for (int i = 0; i < 24; ++i) Attach(d);
    }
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
        if (engineField) {
          EXPECT_EQ(kStatusOk, i->Values().SetOverrideSwitch(calcField, 0, true));
        }
        Store(i, calcField, static_cast<int64_t>(rng_() % 500));
        break;
      case 3:  // lift it again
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
        session_->Engine().WorkOffOne(&st, 0);
        EXPECT_EQ(kStatusOk, st);
        break;
      }
      default:
        Store(i, static_cast<uint16_t>(1 + rng_() % kInputs), static_cast<int64_t>(rng_() % 5000) - 1000);
        break;
    }
  }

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
    std::map<const FormInstance*, InstanceId> ids;
    for (FormDocument* d : returns_) {
      const ReturnId ret = scratch.AddReturn();
      std::function<void(FormInstance*)> add = [&](FormInstance* i) {
        const InstanceId real = Host().IdOf(i);
        const uint16_t form = Host().FormOf(real);
        const InstanceSpan order = Host().InstancesOf(Host().ReturnOf(real), form);
        size_t at = 0;
        for (size_t k = 0; k < order.count && order.ids[k] != real; ++k)
          if (ids.count(Host().InstanceOf(order.ids[k]))) ++at;
        const InstanceId parent = i->GetParent() ? ids[i->GetParent()] : kNoInstance;
        const InstanceId id = scratch.Add(ret, form, parent, i->GetParentField(), at);
        ids[i] = id;
        for (uint16_t f = 1; f <= kFields; ++f) {
          HostValue v;
          Host().Read(real, f, 0, &v);
          if (!v.IsSet() || !(v.state & kHostEntered)) continue;
          if (v.state & kHostOverrideSwitch) scratch.SetSwitch(id, f, true);
          scratch.UserStore(id, f, true, v.units);
        }
        for (FormInstance* c : i->GetChildList()) add(c);
      };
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
  const Generated& gen_;
  std::mt19937& rng_;
  std::unique_ptr<MemoryCatalog> catalog_;
  CalcLibrary lib_;
  std::unique_ptr<EngineSession> session_;
  std::vector<FormDocument*> returns_;
};

TEST(DocumentPropagation, EqualsRecalculationFromScratch) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const Generated gen = Generate(rng);
    Driver driver(gen, rng);
    ASSERT_TRUE(driver.Compiled()) << gen.src;
    driver.CompareWithScratch("after the first recalculation");
    for (int run = 0; run < 20; ++run) {
      const int steps = 1 + static_cast<int>(rng() % 6);
      for (int s = 0; s < steps; ++s) driver.Step();
      driver.CompareWithScratch("run " + std::to_string(run));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}
}  // namespace
