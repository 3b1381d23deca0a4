// The exempt organisation libraries' calculations, as the compiled form
// libraries carry them: Form 990 with Schedules A and B, Form 990-PF and
// Form 990-T, on returns worked by hand (the arithmetic is in each case's
// comment), and the checks a reviewer would flag.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ReturnTransfer.h"
#include "engine/tests/FixtureHost.h"
#include "engine/tests/LibraryFixture.h"

namespace {

// A value typed on a form's copy (0 the first) and row (0 the first).
struct Entry {
  std::string form;
  std::string field;
  int64_t value;
  uint16_t copy = 0;
  uint16_t row = 0;
};

class ExemptReturn {
public:
  ExemptReturn(const char* library, int returns = 1)
      : library_(library), loaded_(Calculations(library, lib_, dir_)), host_(lib_), engine_(&host_) {
    if (!loaded_) {
      ADD_FAILURE() << "the " << library << " library carries no calculations";
      std::abort();
    }
    EXPECT_EQ(0, engine_.UseLibrary(lib_));
    host_.SetEngine(&engine_);
    host_.SetDirectory(&dir_);
    for (int i = 0; i < returns; ++i) {
      rets_.push_back(host_.AddReturn());
      host_.SetLibraryName(rets_.back(), library);
      host_.Add(rets_.back(), lib_.mainForm);
      engine_.ActivateReturn(rets_.back());
    }
  }

  uint16_t Form(const std::string& name) const {
    const uint16_t f = lib_.FindForm(name);
    if (f == kCalcNone) ADD_FAILURE() << "no form " << name << " in " << library_;
    return f;
  }
  uint16_t Field(const std::string& form, const std::string& name) const {
    const auto& fields = dir_.forms[Form(form)].fields;
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name) return static_cast<uint16_t>(i + 1);
    ADD_FAILURE() << "no field " << form << "." << name;
    return 1;
  }
  // The form's copy in return r, made (with the copies before it) when missing.
  InstanceId Instance(const std::string& form, uint16_t copy = 0, int r = 0) {
    const uint16_t f = Form(form);
    for (;;) {
      const InstanceSpan span = host_.InstancesOf(rets_[r], f);
      if (span.count > copy) return span.ids[copy];
      host_.Add(rets_[r], f, host_.MainOf(rets_[r]));
    }
  }
  void Type(const Entry& e, int r = 0) {
    const InstanceId id = Instance(e.form, e.copy, r);
    const uint16_t f = Field(e.form, e.field);
    if (e.row > 0) {
      host_.UserStoreRow(id, f, e.row, e.value);
      return;
    }
    if (engine_.IsCalculated(Form(e.form), f)) host_.SetSwitch(id, f, true);
    EXPECT_EQ(0, host_.UserStore(id, f, true, e.value)) << e.form << "." << e.field;
  }
  void TypeAll(const std::vector<Entry>& entries, int r = 0) {
    for (const Entry& e : entries) Type(e, r);
  }
  HostValue Value(const std::string& form, const std::string& field, uint16_t copy = 0, int r = 0) {
    return host_.Value(Instance(form, copy, r), Field(form, field));
  }
  void ExpectValues(const std::vector<Entry>& want, int r = 0) {
    for (const Entry& w : want) {
      const HostValue v = Value(w.form, w.field, w.copy, r);
      EXPECT_TRUE(v.IsSet()) << w.form << "#" << w.copy << "." << w.field;
      EXPECT_EQ(w.value, v.units) << w.form << "#" << w.copy << "." << w.field;
    }
  }
  bool HasFinding(const char* id, int r = 0) {
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(rets_[r], f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i]))
          if (fd.id == id) return true;
    }
    return false;
  }
  // The entries of a sample return (data/samples): each number field's value
  // as the engine sees it, a box as its option group's head; texts, dates and
  // masked fields are left out. False with the line it cannot read.
  bool TypeSample(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) return *error = "cannot read " + path, false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const size_t eq = line.find('=');
      if (line.empty() || line[0] == '#' || line.compare(0, 7, "library") == 0 || eq == std::string::npos) continue;
      std::string target = line.substr(0, eq), value = line.substr(eq + 1);
      auto trim = [](std::string& t) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
      };
      trim(target);
      trim(value);
      Entry e;
      const size_t dot = target.find('.'), copyAt = target.find('#'), rowAt = target.find('[');
      e.form = target.substr(0, std::min(dot, copyAt));
      if (copyAt < dot) e.copy = static_cast<uint16_t>(std::atoi(target.c_str() + copyAt + 1) - 1);
      e.field = target.substr(dot + 1, rowAt == std::string::npos ? std::string::npos : rowAt - dot - 1);
      if (rowAt != std::string::npos) e.row = static_cast<uint16_t>(std::atoi(target.c_str() + rowAt + 1) - 1);
      const uint16_t form = Form(e.form);
      if (form == kCalcNone) return *error = path + ":" + std::to_string(number) + ": no form", false;
      Instance(e.form, e.copy);  // a form with texts only is in the return too
      if (value.find('"') != std::string::npos) continue;
      const auto& fields = dir_.forms[form].fields;
      const uint16_t f = Field(e.form, e.field);
      const uint8_t code = fields[f - 1].code;
      if (code == 3) {  // a box: its head counts (2) or numbers (1) the boxes set
        uint16_t head = f - 1;
        while (head > 0 && fields[head - 1].code == 3) --head;
        if (head == 0) continue;
        e.field = fields[head - 1].name;
        if (fields[head - 1].code == 1) {
          e.value = f - head;
        } else {
          const HostValue now = Value(e.form, e.field, e.copy);
          e.value = (now.IsSet() ? now.units : 0) + 1;
          if (e.row > 0) e.value = 1;  // the rows of a table line: one box each in the samples
        }
      } else {
        const uint8_t scale = CalcScaleOfCode(code);
        if (scale == kCalcNotNumber) continue;
        const int places = code == 16 ? 4 : scale;  // a percentage is typed in percent
        const double v = std::atof(value.c_str());
        double units = v;
        for (int i = 0; i < places; ++i) units *= 10;
        e.value = static_cast<int64_t>(units < 0 ? units - 0.5 : units + 0.5);
      }
      Type(e);
    }
    return true;
  }
  // The return's warnings and errors.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (uint16_t f = 0; f < lib_.forms.size(); ++f) {
      const InstanceSpan span = host_.InstancesOf(rets_[0], f);
      for (size_t i = 0; i < span.count; ++i)
        for (const Finding& fd : engine_.FindingsOf(span.ids[i]))
          if (fd.severity >= kSeverityWarning) out.push_back(fd.id + ": " + fd.text);
    }
    return out;
  }
  FormEngine& Engine() { return engine_; }
  FixtureHost& Host() { return host_; }
  ReturnId Ret(int r = 0) const { return rets_[r]; }
  const CalcLibrary& Library() const { return lib_; }

private:
  static bool Calculations(const char* library, CalcLibrary& lib, CalcDirectory& dir) {
    LoadedLibrary loaded(std::string("exempt_") + library, {std::string(library) + ".RES"});
    return loaded.Calculations(lib, dir, library);
  }

  std::string library_;
  CalcLibrary lib_;
  CalcDirectory dir_;
  bool loaded_;
  FixtureHost host_;
  FormEngine engine_;
  std::vector<ReturnId> rets_;
};

struct Case {
  const char* name;
  std::vector<Entry> typed;
  std::vector<Entry> want;
};

void Work(const char* library, const Case& c) {
  SCOPED_TRACE(c.name);
  ExemptReturn r(library);
  r.TypeAll(c.typed);
  for (const Entry& w : c.want) r.Instance(w.form, w.copy);  // the forms the return holds
  ASSERT_EQ(0, r.Engine().RunAll());
  r.ExpectValues(c.want);
}

// Percentages are stored with four places of percent: 62.5% is 625000 units.
constexpr int64_t Pct(double percent) { return static_cast<int64_t>(percent * 10000 + 0.5); }

TEST(ExemptForm990, PublicSupportPercentageOfFiveYears) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  const Case cases[] = {
      // Gifts 100,000 + 110,000 + 120,000 + 130,000 + 140,000 = 600,000 (line 1 (f));
      // investment income 36,000 a year = 180,000 (line 8 (f)); other income
      // 20,000 in 2025. Total support (line 11 (f)) 600,000 + 180,000 + 20,000 =
      // 800,000; 2% of it 16,000. One donor gave 116,000 over the five years:
      // 100,000 above 2% (line 5); another gave 12,000: nothing above.
      // Public support (line 6) 600,000 - 100,000 = 500,000; line 14
      // 500,000 / 800,000 = 62.5%.
      {"a public charity's five years",
       {{"SCHA2", "L1_A", 100000}, {"SCHA2", "L1_B", 110000}, {"SCHA2", "L1_C", 120000},
        {"SCHA2", "L1_D", 130000}, {"SCHA2", "L1_E", 140000}, {"SCHA2", "L8_A", 36000},
        {"SCHA2", "L8_B", 36000}, {"SCHA2", "L8_C", 36000}, {"SCHA2", "L8_D", 36000},
        {"SCHA2", "L8_E", 36000}, {"SCHA2", "L10_E", 20000}, {"SCHA2", "DGIFTS", 116000},
        {"SCHA2", "DGIFTS", 12000, 0, 1}},
       {{"SCHA2", "L1_F", 600000}, {"SCHA2", "L4_F", 600000}, {"SCHA2", "L4_E", 140000},
        {"SCHA2", "L7_C", 120000}, {"SCHA2", "L8_F", 180000}, {"SCHA2", "L11_E", 196000},
        {"SCHA2", "L11_F", 800000}, {"SCHA2", "L2PCT", 16000}, {"SCHA2", "DEXCESS", 100000},
        {"SCHA2", "L5_F", 100000}, {"SCHA2", "L6_F", 500000}, {"SCHA2", "L14", Pct(62.5)}}},
      // Gifts 50,000 a year (250,000), tax revenues 10,000 in 2025; investment
      // income 150,000 a year (750,000). Total support 260,000 + 750,000 =
      // 1,010,000; 2% = 20,200; no donor above it. Line 14 260,000 / 1,010,000
      // = 25.742574...%, kept to four places: 25.7426%.
      {"investment income outweighs the gifts",
       {{"SCHA2", "L1_A", 50000}, {"SCHA2", "L1_B", 50000}, {"SCHA2", "L1_C", 50000},
        {"SCHA2", "L1_D", 50000}, {"SCHA2", "L1_E", 50000}, {"SCHA2", "L2_E", 10000},
        {"SCHA2", "L8_A", 150000}, {"SCHA2", "L8_B", 150000}, {"SCHA2", "L8_C", 150000},
        {"SCHA2", "L8_D", 150000}, {"SCHA2", "L8_E", 150000}, {"SCHA2", "DGIFTS", 20000}},
       {{"SCHA2", "L4_F", 260000}, {"SCHA2", "L11_F", 1010000}, {"SCHA2", "L2PCT", 20200},
        {"SCHA2", "L5_F", 0}, {"SCHA2", "L6_F", 260000}, {"SCHA2", "L14", 257426}}},
  };
  for (const Case& c : cases) Work("F990", c);
}

TEST(ExemptForm990, SupportTestOfSection509a2) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // Each year: gifts 40,000, admissions 60,000, of which 10,000 from
  // disqualified persons; interest 20,000. Line 6 (f) 500,000; line 7c (f)
  // 50,000; line 8 (f) 450,000; line 10c (f) 100,000; line 13 (f) 600,000.
  // Public support 450,000 / 600,000 = 75%; investment income
  // 100,000 / 600,000 = 16.6667%.
  Case c{"five equal years", {}, {}};
  for (const char* col : {"A", "B", "C", "D", "E"})
    for (auto [line, amount] : {std::pair{"L1_", 40000}, {"L2_", 60000}, {"L7A_", 10000}, {"L10A_", 20000}})
      c.typed.push_back({"SCHA3", std::string(line) + col, amount});
  c.want = {{"SCHA3", "L6_F", 500000}, {"SCHA3", "L7C_F", 50000}, {"SCHA3", "L8_F", 450000},
            {"SCHA3", "L10C_F", 100000}, {"SCHA3", "L13_F", 600000}, {"SCHA3", "L15", Pct(75)},
            {"SCHA3", "L17", 166667}};
  Work("F990", c);
}

TEST(ExemptForm990, PartOneIsCarriedFromTheParts) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // Revenue: contributions 480,000 + 20,000 (line 1h 500,000), interest
  // 20,000 in column (D), rent 30,000 less 12,000 expenses (6d 18,000).
  // Expenses: salaries 200,000 program + 50,000 management (line 7,
  // column (A) 250,000), grants 40,000 (line 1). Total 290,000.
  // Revenue less expenses 538,000 - 290,000 = 248,000. Net assets 130,000 at
  // the beginning and 378,000 at the end (Part XI line 10).
  const Case c{
      "a year of an operating charity",
      {{"F990P8", "L1F", 480000}, {"F990P8", "L1E", 20000}, {"F990P8", "L3_D", 20000},
       {"F990P8", "L6A_R", 30000}, {"F990P8", "L6B_R", 12000}, {"F990P8", "L6D_B", 18000},
       {"F990P9", "L7_B", 200000}, {"F990P9", "L7_C", 50000}, {"F990P9", "L1_B", 40000},
       {"F990P10", "L1_A", 130000}, {"F990P10", "L27_A", 130000}, {"F990P10", "L1_B", 400000},
       {"F990P10", "L17_B", 22000}, {"F990P10", "L27_B", 378000}, {"F990P6", "L1A", 9},
       {"F990P6", "L1B", 7}, {"F990P5", "L2A", 12}},
      {{"F990P8", "L1H_A", 500000}, {"F990P8", "L3_A", 20000}, {"F990P8", "L6D_A", 18000},
       {"F990P8", "L12_A", 538000}, {"F990P8", "L12_B", 18000}, {"F990P8", "L12_D", 20000},
       {"F990", "L8_C", 500000}, {"F990", "L10_C", 20000}, {"F990", "L11_C", 18000}, {"F990", "L12_C", 538000},
       {"F990P9", "L7_A", 250000}, {"F990P9", "L1_A", 40000}, {"F990P9", "L25_A", 290000},
       {"F990P9", "L25_B", 240000}, {"F990", "L13_C", 40000}, {"F990", "L15_C", 250000},
       {"F990", "L17_C", 0}, {"F990", "L18_C", 290000}, {"F990", "L19_C", 248000},
       {"F990", "L20_B", 130000}, {"F990", "L20_E", 400000}, {"F990", "L21_E", 22000},
       {"F990", "L22_B", 130000}, {"F990", "L22_E", 378000}, {"F990P10", "L33_B", 400000},
       {"F990P11", "L3", 248000}, {"F990P11", "L4", 130000}, {"F990P11", "L10", 378000},
       {"F990", "L3", 9}, {"F990", "L4", 7}, {"F990", "L5", 12}}};
  Work("F990", c);
  ExemptReturn r("F990");
  r.TypeAll(c.typed);
  ASSERT_EQ(0, r.Engine().RunAll());
  for (const char* id : {"E990_10_01", "E990_10_02", "E990_11_01", "E990_8_10", "E990_9_07", "W990_05"})
    EXPECT_FALSE(r.HasFinding(id)) << id << " on a return that agrees with itself";
}

TEST(ExemptForm990, ChecksAReviewerWouldFlag) {
  struct CheckCase { const char* name; std::vector<Entry> typed; const char* finding; bool present; };
  const CheckCase cases[] = {
      {"balance sheet that does not balance",
       {{"F990P10", "L1_B", 1000}, {"F990P10", "L27_B", 900}}, "E990_10_02", true},
      {"balance sheet that balances", {{"F990P10", "L1_B", 1000}, {"F990P10", "L27_B", 1000}}, "E990_10_02", false},
      {"functional columns that do not add to the total",
       {{"F990P9", "L7_B", 100}, {"F990P9", "L7_C", 50}, {"F990P9", "L7_A", 200}}, "E990_9_07", true},
      {"functional columns that add to the total",
       {{"F990P9", "L7_B", 100}, {"F990P9", "L7_C", 50}, {"F990P9", "L7_A", 150}}, "E990_9_07", false},
      {"column (A) alone, for an organisation not asked for the others",
       {{"F990P9", "L7_A", 150}}, "E990_9_07", false},
      {"revenue columns that do not add to the total",
       {{"F990P8", "L3_A", 500}, {"F990P8", "L3_D", 400}}, "E990_8_07", true},
      {"Part I line 8 typed over Part VIII", {{"F990P8", "L1F", 1000}, {"F990", "L8_C", 900}}, "W990_05", true},
      {"Part I line 8 carried", {{"F990P8", "L1F", 1000}}, "W990_05", false},
      {"Part XI that disagrees with Part X",
       {{"F990P8", "L1F", 1000}, {"F990P10", "L1_B", 500}, {"F990P10", "L27_B", 500}, {"F990P11", "L5", 0}},
       "E990_11_01", true},
      {"public support under 33 1/3% but at least 10%",
       {{"SCHA2", "L1_E", 20000}, {"SCHA2", "L8_E", 80000}}, "W990A2_01", true},
      {"public support under 10%",
       {{"SCHA2", "L1_E", 5000}, {"SCHA2", "L8_E", 95000}}, "W990A2_02", true},
      {"public support under 10% in a first five years",
       {{"SCHA2", "L1_E", 5000}, {"SCHA2", "L8_E", 95000}, {"SCHA2", "L13", 1}}, "W990A2_02", false},
      {"public support of 33 1/3% or more",
       {{"SCHA2", "L1_E", 40000}, {"SCHA2", "L8_E", 60000}}, "W990A2_01", false},
      {"line 16a checked under 33 1/3%",
       {{"SCHA2", "L1_E", 20000}, {"SCHA2", "L8_E", 80000}, {"SCHA2", "L16A", 1}}, "E990A2_03", true},
      {"Schedule B required and missing", {{"F990P4", "L2", 1}}, "E990_4_02", true},
      {"Schedule B required and empty", {{"F990P4", "L2", 1}, {"SCHB", "GENRULE", 1}}, "E990B_01", true},
      {"Schedule B required and filled",
       {{"F990P4", "L2", 1}, {"SCHB", "GENRULE", 1}, {"SCHB", "CTOTAL", 25000}}, "E990B_01", false},
      {"Schedule B not required", {{"F990P4", "L2", 2}}, "E990_4_02", false},
      {"a contributor below the $5,000 threshold",
       {{"SCHB", "GENRULE", 1}, {"SCHB", "CTOTAL", 4000}}, "I990B_03", true},
      {"2% special rule: 12,000 is under 2% of 1,000,000",
       {{"F990P8", "L1F", 1000000}, {"SCHB", "SPEC1", 1}, {"SCHB", "CTOTAL", 12000}}, "I990B_03", true},
      {"2% special rule: 25,000 is above 2% of 1,000,000",
       {{"F990P8", "L1F", 1000000}, {"SCHB", "SPEC1", 1}, {"SCHB", "CTOTAL", 25000}}, "I990B_03", false},
      {"Schedule A called for and missing", {{"F990P4", "L1", 1}}, "W990_4_01", true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExemptReturn r("F990");
    r.TypeAll(c.typed);
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(c.present, r.HasFinding(c.finding)) << c.finding;
  }
}

TEST(ExemptForm990, ScheduleBThresholdFollowsTheRule) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // General rule: 5,000. Special rule: the greater of 5,000 and 2% of
  // line 1h: 2% of 100,000 is 2,000, so 5,000; 2% of 400,000 is 8,000.
  const Case cases[] = {
      {"general rule", {{"SCHB", "GENRULE", 1}, {"F990P8", "L1F", 400000}}, {{"SCHB", "THRESH", 5000}}},
      {"special rule, small", {{"SCHB", "SPEC1", 1}, {"F990P8", "L1F", 100000}}, {{"SCHB", "THRESH", 5000}}},
      {"special rule, 2%", {{"SCHB", "SPEC1", 1}, {"F990P8", "L1F", 400000}}, {{"SCHB", "THRESH", 8000}}},
  };
  for (const Case& c : cases) Work("F990", c);
}

TEST(ExemptForm990, LastYearsReturnCarriesIntoThisYears) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  ExemptReturn r("F990", 2);  // return 0 last year's, return 1 this year's
  r.Host().SetParentReturn(r.Ret(1), r.Ret(0));
  r.TypeAll({{"F990P10", "L1_B", 75000}, {"F990P10", "L27_B", 75000}, {"F990P8", "L1F", 9000},
             {"SCHA2", "L1_A", 10}, {"SCHA2", "L1_B", 20}, {"SCHA2", "L1_C", 30}, {"SCHA2", "L1_D", 40},
             {"SCHA2", "L1_E", 50}, {"SCHA2", "L8_E", 450}},
            0);
  ASSERT_EQ(0, r.Engine().RunAll());
  for (const char* form : {"SCHA2", "F990P10"}) r.Instance(form, 0, 1);
  ReturnTransfer carry(&r.Engine(), &r.Host(), 1, "F990", 0);
  EXPECT_EQ(1, carry.Apply(r.Ret(1)));
  ASSERT_EQ(0, r.Engine().RunAll());
  // The support schedule's columns (b)-(e) become (a)-(d); last year's line 14
  // (150 / 600 = 25%) becomes line 15; the balance sheet's end becomes this
  // year's beginning, and Part I's current year becomes the prior year.
  r.ExpectValues({{"SCHA2", "L1_A", 20}, {"SCHA2", "L1_B", 30}, {"SCHA2", "L1_C", 40}, {"SCHA2", "L1_D", 50},
                  {"SCHA2", "L8_D", 450}, {"SCHA2", "L15", Pct(25)}, {"F990P10", "L1_A", 75000},
                  {"F990P10", "L27_A", 75000}, {"F990P10", "L16_A", 75000}, {"F990", "L20_B", 75000},
                  {"F990", "L8_P", 9000}},
                 1);
  EXPECT_FALSE(r.Value("SCHA2", "L1_E", 0, 1).IsSet()) << "this year's column (e) is the preparer's";
}

TEST(ExemptForm990PF, ExciseTaxOnNetInvestmentIncome) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  const Case cases[] = {
      // Interest 12,000 and dividends 48,000 in columns (a) and (b); a sale for
      // 100,000 of stock bought for 70,000: gain 30,000 (Part IV line 2, Part I
      // line 7). Line 12 (b) 90,000. Accounting fees 4,000, taxes 1,000 and
      // other expenses 5,000 in column (b): line 26 (b) 10,000. Net investment
      // income (line 27b) 80,000; the tax 1.39% x 80,000 = 1,112. Payments
      // of 1,500 leave 388 overpaid, refunded.
      {"a foundation's year",
       {{"F990PF", "L3_A", 12000}, {"F990PF", "L3_B", 12000}, {"F990PF", "L4_A", 48000},
        {"F990PF", "L4_B", 48000}, {"PF3", "GROSS", 100000}, {"PF3", "BASIS", 70000},
        {"F990PF", "L16B_B", 4000}, {"F990PF", "L18_B", 1000}, {"F990PF", "L23_B", 5000},
        {"PF3", "V6A", 1500}},
       {{"PF3", "GAIN", 30000}, {"PF3", "GAINL", 30000}, {"PF3", "IV2", 30000}, {"F990PF", "L7_B", 30000},
        {"F990PF", "L6A_A", 30000}, {"F990PF", "L12_A", 90000}, {"F990PF", "L12_B", 90000},
        {"F990PF", "L26_B", 10000}, {"F990PF", "L27B_B", 80000}, {"PF3", "V1", 1112}, {"PF3", "V5", 1112},
        {"PF3", "V10", 388}, {"PF3", "V9", 0}, {"PF3", "V11R", 388}}},
      // 1.39% x 80,050 = 1,112.695: rounded once, to 1,113; nothing paid.
      {"the tax rounded to the dollar",
       {{"F990PF", "L4_B", 80050}}, {{"F990PF", "L27B_B", 80050}, {"PF3", "V1", 1113}, {"PF3", "V9", 1113}}},
      // Expenses above the income: line 27b is zero, and so is the tax.
      {"no net investment income",
       {{"F990PF", "L4_B", 1000}, {"F990PF", "L16B_B", 3000}}, {{"F990PF", "L27B_B", 0}, {"PF3", "V1", 0}}},
      // An exempt foreign organization: 4% of gross investment income 10,000.
      {"exempt foreign organization", {{"F990PF", "D1", 1}, {"F990PF", "L4_B", 10000}, {"F990PF", "L16B_B", 2000}},
       {{"PF3", "V1", 400}}},
      // An exempt operating foundation owes no tax on line 1.
      {"exempt operating foundation", {{"PF3", "V1A", 1}, {"F990PF", "L4_B", 10000}}, {{"PF3", "V1", 0}}},
  };
  for (const Case& c : cases) Work("F990PF", c);
}

TEST(ExemptForm990PF, DistributableAmountAndUndistributedIncome) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // Securities averaging 1,800,000 and cash 200,000: 2,000,000 (line 1d);
  // cash deemed held 1.5% = 30,000; net value 1,970,000; minimum investment
  // return 5% = 98,500. With the tax of 1,112 (as above) the distributable
  // amount is 97,388. Grants of 100,000 paid (Part I line 25 (d)) are the
  // qualifying distributions: 97,388 meet this year's amount and 2,612 are
  // an excess distribution out of corpus, carried to 2026.
  const Case c{
      "a foundation that distributes more than it must",
      {{"PF6", "IX1A", 1800000}, {"PF6", "IX1B", 200000}, {"F990PF", "L4_B", 80000},
       {"F990PF", "L25_A", 100000}, {"F990PF", "L25_D", 100000}},
      {{"PF6", "IX1D", 2000000}, {"PF6", "IX3", 2000000}, {"PF6", "IX4", 30000}, {"PF6", "IX5", 1970000},
       {"PF6", "IX6", 98500}, {"PF3", "V5", 1112}, {"PF6", "X1", 98500}, {"PF6", "X2A", 1112}, {"PF6", "X3", 97388},
       {"PF6", "X7", 97388}, {"PF6", "XI1A", 100000}, {"PF6", "XI4", 100000}, {"PF7", "L1_D", 97388},
       {"PF7", "L4", 100000}, {"PF7", "L4A_C", 0}, {"PF7", "L4D_D", 97388}, {"PF7", "L4E_A", 2612},
       {"PF7", "L6A_A", 2612}, {"PF7", "L6F_D", 0}, {"PF7", "L9_A", 2612}, {"PF7", "L10E", 2612}}};
  Work("F990PF", c);
}

TEST(ExemptForm990PF, LastYearsReturnCarriesIntoThisYears) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  ExemptReturn r("F990PF", 2);  // return 0 last year's, return 1 this year's
  // Last year: 2,612 distributed out of corpus (as worked above) and 3,000 of
  // older excess; a 2025 distributable amount of 10,000 left undistributed.
  r.TypeAll({{"PF2", "L2_B", 50000}, {"PF2", "L24_B", 50000}, {"PF7", "L10A", 3000}, {"PF7", "L10E", 2612},
             {"PF6", "X6", 0}, {"PF7", "L4D_D", 0}, {"PF8", "L2A_A", 7000}, {"PF8", "L2A_B", 6000}},
            0);
  r.Type({"PF6", "XI2", 0}, 0);
  r.Type({"PF6", "X4", 10000}, 0);
  ASSERT_EQ(0, r.Engine().RunAll());
  for (const char* form : {"PF2", "PF7", "PF8"}) r.Instance(form, 0, 1);
  ReturnTransfer carry(&r.Engine(), &r.Host(), 1, "F990PF", 0);
  EXPECT_EQ(1, carry.Apply(r.Ret(1)));
  ASSERT_EQ(0, r.Engine().RunAll());
  // Excess distributions by year (10a-10e) become this year's carryovers
  // (3a-3e); last year's undistributed 2025 income (6f) this year's line 2a;
  // Part XIII's years move one column to the right.
  r.ExpectValues({{"PF2", "L2_A", 50000}, {"PF2", "L24_A", 50000}, {"PF7", "L3A", 3000}, {"PF7", "L3E", 2612},
                  {"PF7", "L3F_A", 5612}, {"PF7", "L2A_C", 10000}, {"PF8", "L2A_B", 7000}, {"PF8", "L2A_C", 6000}},
                 1);
}

TEST(ExemptForm990PF, ChecksAReviewerWouldFlag) {
  struct CheckCase { const char* name; std::vector<Entry> typed; const char* finding; bool present; };
  const CheckCase cases[] = {
      {"balance sheet that does not balance", {{"PF2", "L1_B", 1000}, {"PF2", "L26_B", 900}}, "E990PF2_02", true},
      {"balance sheet that balances", {{"PF2", "L1_B", 1000}, {"PF2", "L26_B", 1000}}, "E990PF2_02", false},
      {"contributions of $5,000 without Schedule B", {{"F990PF", "L1_A", 5000}}, "W990PF_03", true},
      {"Schedule B not required, and checked", {{"F990PF", "L1_A", 5000}, {"F990PF", "L2", 1}}, "W990PF_03", false},
      {"undistributed income left for 2026", {{"PF6", "IX1A", 1000000}, {"PF7", "L3A", 0}}, "W990PF7_03", true},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExemptReturn r("F990PF");
    r.TypeAll(c.typed);
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(c.present, r.HasFinding(c.finding)) << c.finding;
  }
}

// Business 1 sells 60,000 of goods bought for 20,000 and pays 12,000 of wages
// and 1,000 of taxes: 27,000 of income. Business 2 takes in 10,000 and pays
// 15,000 of wages: a loss of 5,000, which stays its own.
const std::vector<Entry> kTwoBusinesses = {
    {"SCHA", "I1A", 60000, 0}, {"SCHA", "III2", 20000, 0}, {"SCHA", "II2", 12000, 0}, {"SCHA", "II6", 1000, 0},
    {"SCHA", "I1A", 10000, 1}, {"SCHA", "II2", 15000, 1}};

TEST(ExemptForm990T, EachBusinessStandsAlone) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  std::vector<Entry> corporation = kTwoBusinesses;
  corporation.push_back({"F990T", "F", 1});
  corporation.push_back({"F990T", "III6B", 6000});
  std::vector<Entry> trust = kTwoBusinesses;
  trust.push_back({"F990T", "F", 2});
  const Case cases[] = {
      // Part I line 1 takes 27,000, not 27,000 - 5,000; less the specific
      // deduction of 1,000: 26,000 (line 11). A corporation's tax 21% x 26,000
      // = 5,460; estimated payments of 6,000 leave 540 overpaid.
      {"a corporation with two businesses, one with a loss", corporation,
       {{"SCHA", "I3_A", 40000, 0}, {"SCHA", "I13_C", 40000, 0}, {"SCHA", "II15", 13000, 0},
        {"SCHA", "II18", 27000, 0}, {"SCHA", "UBTIPOS", 27000, 0}, {"SCHA", "NOLCF", 0, 0},
        {"SCHA", "II16", -5000, 1}, {"SCHA", "II18", -5000, 1}, {"SCHA", "UBTIPOS", 0, 1},
        {"SCHA", "NOLCF", 5000, 1}, {"F990T", "I1", 27000}, {"F990T", "I7", 27000}, {"F990T", "I8", 1000},
        {"F990T", "I11", 26000}, {"F990T", "II1", 5460}, {"F990T", "II2", 0}, {"F990T", "II7", 5460},
        {"F990T", "III4", 5460}, {"F990T", "III10", 540}, {"F990T", "III11R", 540}, {"F990T", "J", 2}}},
      // A trust's tax on 26,000 from the 2025 schedule: 10% of 3,150 = 315;
      // 24% of 8,300 = 1,992; 35% of 4,200 = 1,470; 37% of 10,350 = 3,829.50;
      // 7,606.50 in all, rounded once to 7,607.
      {"a trust with the same businesses", trust,
       {{"F990T", "I11", 26000}, {"F990T", "II1", 0}, {"F990T", "II2", 7607}, {"F990T", "II7", 7607},
        {"F990T", "III9", 7607}}},
  };
  for (const Case& c : cases) Work("F990T", c);
}

TEST(ExemptForm990T, DebtFinancedIncomeByProperty) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // Property A: average acquisition debt 40,000 on an average basis of
  // 100,000: 40% of its 10,000 of income (4,000) and of its 3,000 of
  // deductions (1,200) are reportable. Property B has no debt: 0%, nothing.
  const Case c{"two properties, one without debt",
               {{"SCHA", "D2", 10000}, {"SCHA", "D3A", 1000}, {"SCHA", "D3B", 2000}, {"SCHA", "D4", 40000},
                {"SCHA", "D5", 100000}, {"SCHA", "D2", 5000, 0, 1}, {"SCHA", "D5", 50000, 0, 1}},
               {{"SCHA", "D3C", 3000}, {"SCHA", "D6", Pct(40)}, {"SCHA", "D7", 4000}, {"SCHA", "D8", 1200},
                {"SCHA", "V9A", 4000}, {"SCHA", "V9B", 1200}, {"SCHA", "I7_A", 4000}, {"SCHA", "I7_B", 1200},
                {"SCHA", "I7_C", 2800}}};
  Work("F990T", c);
  ExemptReturn r("F990T");
  r.TypeAll(c.typed);
  ASSERT_EQ(0, r.Engine().RunAll());
  const uint16_t d6 = r.Field("SCHA", "D6"), d7 = r.Field("SCHA", "D7");
  EXPECT_EQ(0, r.Host().RowValue(r.Instance("SCHA"), d6, 1).units) << "no debt: no part of the income";
  EXPECT_EQ(0, r.Host().RowValue(r.Instance("SCHA"), d7, 1).units);
  EXPECT_FALSE(r.Host().RowValue(r.Instance("SCHA"), d6, 2).IsSet()) << "an empty row stays blank";
}

TEST(ExemptForm990T, TrustRateScheduleAtItsBracketEdges) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  // Income after the 1,000 specific deduction, and the tax the schedule gives.
  struct Edge { int64_t income, tax; } edges[] = {
      {0, 0}, {3150, 315}, {3151, 315}, {11450, 2307}, {15650, 3777}, {15651, 3777}, {100000, 34987}};
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.income);
    ExemptReturn r("F990T");
    r.TypeAll({{"F990T", "F", 4}, {"SCHA", "I1A", e.income + 1000}});
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(e.income, r.Value("F990T", "I11").units);
    EXPECT_EQ(e.tax, r.Value("F990T", "II2").units);
  }
}

TEST(ExemptForm990T, ChecksAReviewerWouldFlag) {
  struct CheckCase { const char* name; std::vector<Entry> typed; const char* finding; bool present; };
  const CheckCase cases[] = {
      {"a loss business taking an NOL deduction", {{"SCHA", "I1A", 100}, {"SCHA", "II2", 500}, {"SCHA", "II17", 50}},
       "E990TA_01", true},
      {"an NOL deduction within the business's income", {{"SCHA", "I1A", 1000}, {"SCHA", "II17", 400}},
       "E990TA_01", false},
      {"no organization type", {{"SCHA", "I1A", 1000}}, "W990T_01", true},
      {"an organization type", {{"SCHA", "I1A", 1000}, {"F990T", "F", 1}}, "W990T_01", false},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExemptReturn r("F990T");
    r.TypeAll(c.typed);
    ASSERT_EQ(0, r.Engine().RunAll());
    EXPECT_EQ(c.present, r.HasFinding(c.finding)) << c.finding;
  }
}

TEST(ExemptSamples, EachSampleWorksOutWithoutErrorsOrWarnings) {
  struct SampleCase { const char* library; std::vector<Entry> want; };
  const SampleCase cases[] = {
      // Revenue 845,000 + 40,000 + 12,000 + 35,000 = 932,000; expenses 831,000;
      // net assets 565,000 + 101,000 = 666,000. Total support 3,570,000 +
      // 43,000 + 35,000 = 3,648,000, 2% of it 72,960: the two large donors'
      // excess 177,040 + 17,040 = 194,080; public support 3,375,920 /
      // 3,648,000 = 92.5417%. Schedule B's threshold: 2% of 845,000 = 16,900.
      {"F990",
       {{"F990", "L12_C", 932000}, {"F990", "L18_C", 831000}, {"F990", "L19_C", 101000},
        {"F990", "L22_E", 666000}, {"F990P9", "L25_B", 673000}, {"F990P10", "L16_B", 696000},
        {"F990P11", "L10", 666000}, {"SCHA2", "L11_F", 3648000}, {"SCHA2", "L5_F", 194080},
        {"SCHA2", "L6_F", 3375920}, {"SCHA2", "L14", 925417}, {"SCHB", "THRESH", 16900},
        {"F990P7", "L1B_D", 85000}, {"F990P7", "L1D_F", 12000}}},
      // Net investment income 139,000 - 24,500 = 114,500; the tax 1.39% of it
      // 1,591.55, so 1,592; 2,000 paid leaves 408, credited to 2026. Minimum
      // investment return 5% of (3,470,000 - 52,050) = 170,898; less the tax:
      // 169,306 to distribute; 331,500 distributed leaves 162,194 of excess.
      {"F990PF",
       {{"PF3", "IV2", 35000}, {"F990PF", "L27A_A", 33000}, {"F990PF", "L27B_B", 114500},
        {"PF3", "V1", 1592}, {"PF3", "V10", 408}, {"PF2", "L16_B", 3033000}, {"PF2", "III6", 3033000},
        {"F990PF", "I", 3603000}, {"PF6", "IX6", 170898}, {"PF6", "X7", 169306}, {"PF7", "L4E_A", 162194},
        {"PF9", "L3A", 300000}, {"PF10", "L13", 139000}}},
      // The shop: 178,000 - 90,000 = 88,000 gross profit, less 48,000 of
      // deductions: 40,000. Catering: 25,000 - 30,500 = a loss of 5,500, its
      // own. Line 11 40,000 - 1,000 = 39,000; 21% = 8,190; 8,000 paid, 190 due.
      {"F990T",
       {{"SCHA", "II18", 40000, 0}, {"SCHA", "II16", -5500, 1}, {"SCHA", "NOLCF", 5500, 1},
        {"F990T", "I1", 40000}, {"F990T", "I11", 39000}, {"F990T", "II1", 8190}, {"F990T", "III9", 190}}},
  };
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.library);
    ExemptReturn r(c.library);
    std::string error;
    ASSERT_TRUE(r.TypeSample(std::string(TD_SAMPLES_DIR) + "/" + c.library + ".sample", &error)) << error;
    ASSERT_EQ(0, r.Engine().RunAll());
    r.ExpectValues(c.want);
    for (const std::string& e : r.Errors()) ADD_FAILURE() << e;
  }
}

// Every FORM:FIELD a reference text names as its topic's field is a field of
// the library, and every form of the library has a topic.
TEST(ExemptReference, TopicsNameFieldsOfTheLibrary) {
  struct Collection { const char* folder; const char* library; } collections[] = {
      {"990", "F990"}, {"990PF", "F990PF"}, {"990T", "F990T"}};
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  for (const Collection& c : collections) {
    SCOPED_TRACE(c.folder);
    ExemptReturn r(c.library);
    const std::string folder = std::string(TD_REFERENCE_DIR) + "/" + c.folder;
    std::set<std::string> covered;
    DIR* d = opendir(folder.c_str());
    ASSERT_TRUE(d) << folder;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".rtx") != 0) continue;
      std::ifstream in(folder + "/" + name);
      std::string line;
      while (std::getline(in, line)) {
        size_t at = line.find("fields=");
        if (at == std::string::npos) continue;
        std::string list = line.substr(at + 7, line.find_first_of(" }", at) - at - 7);
        std::stringstream items(list);
        std::string item;
        while (std::getline(items, item, ',')) {
          const size_t colon = item.find(':');
          ASSERT_NE(std::string::npos, colon) << name << ": " << item;
          const std::string form = item.substr(0, colon), field = item.substr(colon + 1);
          r.Field(form, field);  // fails the test when the form or field is missing
          covered.insert(form);
        }
      }
    }
    closedir(d);
    // Every form of the return has a topic; the interview's worksheet is none.
    for (const CalcFormProgram& p : r.Library().forms) {
      if (p.name != "IVW") {
        EXPECT_TRUE(covered.count(p.name)) << p.name << " has no topic";
      }
    }
  }
}

}  // namespace
