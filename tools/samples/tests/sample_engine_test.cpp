// The sample returns as a preparer opens them: each built file loaded with the
// engine on its library, worked out, and its totals as the sample's comments
// work them by hand; no check of the return reports an error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "document/DocumentStatus.h"
#include "document/value/ValueRecord.h"
#include "foundation/StreamBase.h"
#include "engine/LibraryCalculations.h"
#include "engine/ReturnTransfer.h"
#include "document/ResourceForms.h"
#include "engine/document/tests/EngineSession.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "tools/samples/SampleSource.h"

namespace {

struct Line { const char* form; const char* field; int64_t units; size_t copy; };

class SampleEngine {
public:
  // The sample NAME.DAT of `samples` built on the library of `forms`.
  explicit SampleEngine(const std::string& name, const char* library, const std::string& forms = TD_FORMS_HOST,
                        const std::string& samples = TD_SAMPLES_OUT) {
    const std::string scratch = std::string(TD_TEST_OUT) + "/engine_" + name;
    mkdir(scratch.c_str(), 0755);
    std::string error;
    EXPECT_TRUE(library_.Load(forms, scratch, library, &error)) << error;
    FormLibrary* lib = library_.Forms() ? library_.Forms()->Root()->FindLibrary(library) : nullptr;
    EXPECT_TRUE(lib);
    if (!lib) return;
    EXPECT_EQ(0, ReadLibraryCalculations(*lib, calc_, &error)) << error;
    // A copy of the built file as the set's document file.
    const std::string copy = scratch + "/" + name + ".DAT";
    FILE* in = std::fopen((samples + "/" + name + ".DAT").c_str(), "rb");
    FILE* out = std::fopen(copy.c_str(), "wb");
    EXPECT_TRUE(in && out);
    if (!in || !out) return;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    std::fclose(out);
    copy_ = copy;
    session_.reset(new EngineSession(library_.Forms(), calc_, SampleProgramPath(copy)));
    EXPECT_EQ(0, session_->File()->LoadAll());
    doc_ = session_->File()->FindDocumentByName(library);
    EXPECT_TRUE(doc_);
    if (!doc_) return;
    EXPECT_EQ(1, session_->Host().ActivateReturn(doc_));
    EXPECT_EQ(0, session_->Engine().RunAll());
  }
  bool Ready() const { return doc_ != nullptr; }
  EngineSession& Session() { return *session_; }
  FormDocument* Document() const { return doc_; }

  void Expect(const std::vector<Line>& lines) {
    for (const Line& l : lines) {
      const std::vector<FormInstance*> copies = SampleInstancesOf(doc_, l.form);
      ASSERT_GT(copies.size(), l.copy) << l.form;
      FormInstance* i = copies[l.copy];
      EngineValue v;
      i->ReadValue(i->GetDefinition()->FindField(NameKey(l.field)), 0, v);
      EXPECT_FALSE(v.blank) << l.form << "#" << l.copy << "." << l.field;
      EXPECT_EQ(l.units, v.units) << l.form << "#" << l.copy << "." << l.field;
    }
  }
  // The error findings of every instance, as "FORM: text" lines.
  std::string Errors() {
    std::string out;
    for (FormInstance* i : doc_->GetInstanceList())
      for (const Finding& f : session_->Engine().FindingsOf(session_->Host().IdOf(i)))
        if (f.severity == kSeverityError) out += f.id + ": " + f.text + "\n";
    return out;
  }

  // Writes the worked-out return as a file image beside the copy and opens a
  // second session on it.
  std::unique_ptr<EngineSession> SaveAndReopen() {
    const std::string saved = copy_ + ".SAVED";
    std::remove(saved.c_str());
    StatusCode st = 0;
    {
      FileOutputStream stream(&st, SampleProgramPath(saved).c_str(), StreamBase::kBinary | StreamBase::kWritable);
      if (!st) st = session_->File()->WriteFileImage(stream);
      const StatusCode closed = stream.Close();
      if (!st) st = closed;
    }
    EXPECT_EQ(0, st);
    return std::unique_ptr<EngineSession>(new EngineSession(library_.Forms(), calc_, SampleProgramPath(saved)));
  }

private:
  std::string copy_;
  SampleLibrary library_;
  CalcLibrary calc_;
  std::unique_ptr<EngineSession> session_;
  FormDocument* doc_ = nullptr;
};

TEST(SampleEngine, FormElevenTwentyWorksOutAsItsCommentsSay) {
  SampleEngine s("F1120", "F1120");
  ASSERT_TRUE(s.Ready());
  s.Expect({
      {"F1120", "L1C", 2415000, 0}, {"F1125A", "L8", 1415000, 0}, {"F1120", "L3", 1000000, 0},
      {"F1120", "L4", 8000, 0}, {"F1120", "L10", 3800, 0}, {"F1120", "L11", 1016000, 0},
      {"F1120", "L12", 180000, 0}, {"F1120", "L20", 91000, 0}, {"F1120", "L26", 31000, 0},
      {"F1120", "L27", 720500, 0}, {"F1120", "L28", 295500, 0}, {"F1120", "L29B", 4000, 0},
      {"F1120", "L30", 291500, 0}, {"SCHJ", "L2", 61215, 0}, {"F1120", "L31", 61215, 0},
      {"F1120", "L33", 65000, 0}, {"F1120", "L36", 3785, 0}, {"F1120", "L37B", 2785, 0},
      {"SCHL", "B15", 963000, 0}, {"SCHL", "B28", 963000, 0}, {"SCHL", "E15", 1023000, 0},
      {"SCHL", "E28", 1023000, 0}, {"SCHM1", "L10", 295500, 0}, {"SCHM2", "L8", 480000, 0},
  });
  EXPECT_EQ("", s.Errors());
}

TEST(SampleEngine, FormElevenTwentySWorksOutAsItsCommentsSay) {
  SampleEngine s("F1120S", "F1120S");
  ASSERT_TRUE(s.Ready());
  s.Expect({
      {"F1120S", "L6", 775500, 0}, {"F1120S", "L7", 165000, 0}, {"F1120S", "L14", 28000, 0},
      {"F1120S", "L21", 569200, 0}, {"F1120S", "L22", 206300, 0}, {"SCHK", "L11", 25000, 0},
      {"SCHK", "L18", 182550, 0},
      {"SCHK1", "B1", 103150, 0}, {"SCHK1", "B1", 61890, 1}, {"SCHK1", "B1", 41260, 2},
      {"SCHK1", "B16D", 75000, 0}, {"SCHK1", "B16D", 45000, 1}, {"SCHK1", "B16D", 30000, 2},
      {"SCHL", "B15", 343500, 0}, {"SCHL", "B27", 343500, 0}, {"SCHL", "E15", 412000, 0},
      {"SCHL", "E27", 412000, 0}, {"SCHM1", "L8", 182550, 0}, {"SCHM2", "A8", 184450, 0},
  });
  EXPECT_EQ("", s.Errors());
}

// The check-box test library: its rules tick box BIGAMT over 1,000 and
// ANYAMT for any amount; an overridden box keeps the preparer's state through
// a recalculation, and with the override off the rule sets it again.
TEST(SampleEngine, CalculatedCheckBoxesFollowTheirRulesUnlessOverridden) {
  SampleEngine s("FIXCHECK", "FIXCHECK", TD_FIXCHECK_OUT, TD_FIXCHECK_OUT);
  ASSERT_TRUE(s.Ready());
  s.Expect({{"CHECKWK", "BIGAMT", 1, 0}, {"CHECKWK", "ANYAMT", 1, 0}});
  FormInstance* sheet = SampleInstancesOf(s.Document(), "CHECKWK")[0];
  auto field = [&](const char* name) { return sheet->GetDefinition()->FindField(NameKey(name)); };
  auto recalculate = [&](int64_t amount) {
    ASSERT_EQ(0, sheet->StoreValue(field("AMOUNT"), 0, amount, false, StoreOrigin::User));
    ASSERT_EQ(0, s.Session().Engine().RunAll());
  };
  recalculate(400);
  s.Expect({{"CHECKWK", "BIGAMT", 0, 0}, {"CHECKWK", "ANYAMT", 1, 0}});
  EXPECT_EQ(kStatusStoreRefused, sheet->StoreValue(field("BIGAMT"), 0, 1, false, StoreOrigin::User))
      << "a calculated box without its override";
  // The override on, the preparer ticks it: a recalculation keeps it.
  ASSERT_EQ(0, sheet->Values().SetOverrideSwitch(field("BIGAMT"), 0, true));
  ASSERT_EQ(0, sheet->StoreValue(field("BIGAMT"), 0, 1, false, StoreOrigin::User));
  recalculate(300);
  s.Expect({{"CHECKWK", "BIGAMT", 1, 0}});
  EXPECT_TRUE(sheet->Values().IsOverride(field("BIGAMT"), 0));
  // Unticked under the override (a blank box) it stays the preparer's.
  const uint16_t overridden = kStateEntered | kStateOverrideOn;
  ASSERT_EQ(0, sheet->StoreValue(field("BIGAMT"), 0, 0, true, StoreOrigin::User));
  recalculate(6000);
  EngineValue box;
  sheet->ReadValue(field("BIGAMT"), 0, box);
  EXPECT_TRUE(box.blank) << "still unticked";
  EXPECT_EQ(overridden, sheet->GetValueState(field("BIGAMT"), 0) & overridden);
  // Off: the rule's answer again.
  ASSERT_EQ(0, sheet->Values().RestoreCalculated(field("BIGAMT"), 0));
  recalculate(5000);
  s.Expect({{"CHECKWK", "BIGAMT", 1, 0}});
  recalculate(20);
  s.Expect({{"CHECKWK", "BIGAMT", 0, 0}});
  EXPECT_EQ(0, sheet->GetValueState(field("BIGAMT"), 0) & (kStateEntered | kStateOverrideOn));
}

// Last year's return (the 1120-S sample, worked out) carries into a new
// return of the same library: the identity, Schedule L's end of year into its
// beginning, and the M-2 balances at end of year into the beginning.
TEST(SampleEngine, LastYearsReturnCarriesIntoANewOne) {
  SampleEngine s("F1120S", "F1120S");
  ASSERT_TRUE(s.Ready());
  EngineSession& session = s.Session();
  StatusCode st = 0;
  DocumentFile* file = new DocumentFile(&st, session.Set());
  FormDocument* next = new FormDocument(&st, file, "F1120S");
  ASSERT_EQ(0, st);
  FormInstance* main = nullptr;
  ASSERT_EQ(0, next->OpenMainForm(&main, nullptr, nullptr));
  FormInstance* schl = session.Create(next, "SCHL", main);
  FormInstance* schm2 = session.Create(next, "SCHM2", main);
  session.Host().AddReturn(next);
  ReturnTransfer transfer(&session.Engine(), &session.Host(), 1, "F1120S", 0);
  EXPECT_EQ(1, transfer.Apply(session.Host().ReturnIdOf(next)));
  auto units = [](FormInstance* i, const char* field) {
    EngineValue v;
    i->ReadValue(i->GetDefinition()->FindField(NameKey(field)), 0, v);
    return v.blank ? INT64_MIN : v.units;
  };
  EXPECT_EQ(210000, units(schl, "B1"));     // last year's Schedule L line 1, column (d)
  EXPECT_EQ(95000, units(schl, "B2A"));
  EXPECT_EQ(2000, units(schl, "B2B"));
  EXPECT_EQ(180000, units(schl, "B10A"));
  EXPECT_EQ(239000, units(schl, "B24"));
  EXPECT_EQ(184450, units(schm2, "A1"));   // last year's worked-out AAA at end of year
  const FieldObject* name = main->Values().Find(main->GetDefinition()->FindField(NameKey("NAME")), 0);
  ASSERT_TRUE(name && name->IsSet());
  TextString text;
  name->FormatText(text, 0);
  EXPECT_STREQ("BAYSIDE DESIGN STUDIO INC", text.Text());
  EXPECT_GT(transfer.Carried(), 20u);
  delete file;
}

// Each sample, worked out and saved, reopens with every value of every copy
// as it was, the calculated lines included.
TEST(SampleEngine, WorkedOutSamplesSaveAndReopenWithEveryValue) {
  for (const char* name : {"F1120", "F1120S"}) {
    SCOPED_TRACE(name);
    SampleEngine s(name, name);
    ASSERT_TRUE(s.Ready());
    std::unique_ptr<EngineSession> again = s.SaveAndReopen();
    ASSERT_EQ(0, again->File()->LoadAll());
    FormDocument* doc = again->File()->FindDocumentByName(name);
    ASSERT_TRUE(doc);
    const auto& before = s.Document()->GetInstanceList();
    const auto& after = doc->GetInstanceList();
    ASSERT_EQ(before.size(), after.size());
    size_t values = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i]->GetDefinition()->FormName(), after[i]->GetDefinition()->FormName()) << i;
      EXPECT_TRUE(before[i]->Values().SameValues(after[i]->Values())) << "instance " << i;
      values += before[i]->Values().CountSet();
    }
    EXPECT_GT(values, 200u);
    // The taxable or ordinary business income, a calculated line, came back.
    FormInstance* main = after[0];
    EngineValue v;
    main->ReadValue(main->GetDefinition()->FindField(NameKey(std::string(name) == "F1120" ? "L30" : "L22")), 0, v);
    EXPECT_FALSE(v.blank);
    EXPECT_EQ(std::string(name) == "F1120" ? 291500 : 206300, v.units);
  }
}

// The worked-out values of each sample's forms as their pages show them (the
// first copy of each form), one "FIELD[#ROW]<TAB>text" a line, written to
// TD_TEST_OUT/page_values/LIBRARY/FORM.txt for the page screenshots
// (render/tests/page_screenshots.sh with TD_PAGE_VALUES_DIR).
TEST(SampleEngine, WritesTheValuesItsPagesShow) {
  for (const char* name : {"F1120", "F1120S", "F990"}) {
    SCOPED_TRACE(name);
    SampleEngine s(name, name);
    ASSERT_TRUE(s.Ready());
    const std::string dir = std::string(TD_TEST_OUT) + "/page_values";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/" + name).c_str(), 0755);
    std::set<std::string> written;
    for (FormInstance* i : s.Document()->GetInstanceList()) {
      const FormShape* shape = i->GetDefinition();
      char form[9];
      shape->FormName().ToText(form);
      std::string formName = form;
      while (!formName.empty() && formName.back() == ' ') formName.pop_back();
      if (!written.insert(formName).second) continue;
      std::string out;
      for (uint16_t n = 0; n < i->Values().SlotCount(); ++n) {
        const FieldObject* v = &i->Values().SlotAt(n);
        if (v->empty) continue;
        const FieldEntry* e = shape->Entry(v->field);
        if (!e) continue;
        char field[9];
        e->name.ToText(field);
        std::string key = field;
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // Table rows are 1-based in the return, 0-based on the page.
        const uint16_t row = e->group != kNoGroup && v->sub ? v->sub - 1 : v->sub;
        if (row) key += "#" + std::to_string(row);
        TextString text;
        if (v->FormatText(text, 1) != 0) continue;
        // An option shows its mark.
        out += key + "\t" + (e->code == 3 ? std::string("1") : std::string(text.Text() ? text.Text() : "")) + "\n";
      }
      FILE* f = std::fopen((dir + "/" + name + "/" + formName + ".txt").c_str(), "wb");
      ASSERT_TRUE(f);
      std::fwrite(out.data(), 1, out.size(), f);
      std::fclose(f);
      EXPECT_FALSE(out.empty()) << formName << " shows no value";
    }
    EXPECT_GT(written.size(), 8u);
  }
}

}  // namespace
