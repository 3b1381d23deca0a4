// The partnership and sole proprietor sample returns (data/samples) on real
// returns of their compiled libraries: filled as the user would, worked by the
// engine to the figures worked by hand, with no error for a reviewer; saved
// and reopened, every value and state comes back and nothing is re-stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "document/ResourceForms.h"
#include "engine/ReturnTransfer.h"
#include "engine/document/InstanceMaker.h"
#include "engine/document/tests/EngineSession.h"
#include "engine/tests/LibraryFixture.h"
#include "tools/samples/SampleSource.h"

#ifndef TD_SAMPLES_SRC
#define TD_SAMPLES_SRC ""
#endif

namespace {

struct Line { const char* form; uint16_t copy; const char* field; int64_t units; };

struct Sample {
  const char* library;
  std::vector<const char*> forms;  // every form of the library
  std::vector<Line> want;          // copies count from 1
  std::vector<const char*> next;   // forms of next year's return, under its main form (F8829 under SCHC)
  std::vector<Line> carried;       // next year's lines carried from this return
};

const Sample kSamples[] = {
    // The partnership of the 1065 hand-worked test: ordinary business income
    // 243,001 shared 40/35/25, the last K-1 taking the rounding remainder.
    {"F1065",
     {"F1065", "SCHB", "SCHK", "SCHL", "SCHM1", "SCHM2", "SCHB1", "F1125A", "F4562", "K1", "OTHDED"},
     {{"F1065", 1, "L2", 380000}, {"F1065", 1, "L21", 8999}, {"F1065", 1, "L10", 60000},
      {"F1065", 1, "L23", 243001}, {"F1065", 1, "NUMK1", 3}, {"SCHK", 1, "L1", 243001}, {"SCHK", 1, "AN1", 301501},
      {"K1", 1, "B1", 97200}, {"K1", 2, "B1", 85050}, {"K1", 3, "B1", 60751}, {"K1", 1, "B14A", 157200},
      {"K1", 1, "LEND", 160600}, {"K1", 2, "LEND", 133025}, {"K1", 3, "LEND", 107876},
      {"SCHM2", 1, "L1", 230000}, {"SCHM2", 1, "L9", 401501}, {"SCHL", 1, "E14", 490000}, {"SCHL", 1, "E22", 490000}},
     // Next year begins where this year ended: capital, the balance sheet.
     {"SCHM2", "SCHL"},
     {{"SCHM2", 1, "L1", 401501}, {"SCHL", 1, "B1", 300000}, {"SCHL", 1, "B9A", 150000}, {"SCHL", 1, "B9B", 30000},
      {"SCHL", 1, "B9", 120000}, {"SCHL", 1, "B14", 490000}, {"SCHL", 1, "B21", 401501}, {"F1065", 1, "BUSCODE", 424400}}},
    // Bookkeeping: 96,000 - 13,950 = 82,050 tentative profit. Home office
    // 240 of 1,600 square feet, 15%: mortgage interest and taxes 10,800 x 15%
    // = 1,620; operating 4,400 x 15% = 660; depreciation (280,000 - 60,000)
    // x 15% = 33,000 x 2.564% = 846.12 -> 846: line 30 3,126; net 78,924.
    // Catering: 31,000 - COGS (800 + 11,000 - 900 = 10,900) - 3,100 =
    // 17,000; simplified method 120 square feet x 5 = 600: net 16,400.
    // Schedule SE: 95,324 x 92.35% = 88,031.71 -> 88,032; 12.4% 10,915.97 ->
    // 10,916; 2.9% 2,552.93 -> 2,553; tax 13,469, half 6,734.50 -> 6,735.
    // AGI 420 + 95,324 - 6,735 = 89,009; less 15,750: 73,259. QBI 95,324 -
    // 6,735 = 88,589 x 20% = 17,718; limit 73,259 x 20% = 14,652. Taxable
    // 58,607, row 58,600-58,650, middle 58,625: 1,192.50 + 12% x 36,550
    // (4,386) + 22% x 10,150 (2,233) = 7,811.50 -> 7,812. Total tax 7,812 +
    // 13,469 = 21,281; paid 14,000: 7,281 owed.
    {"F1040C",
     {"F1040", "SCH1", "SCH2", "SCHC", "SCHSE", "F4562", "F8829", "F8995"},
     {{"SCHC", 1, "L28", 13950}, {"SCHC", 1, "L29", 82050}, {"F8829", 1, "L7", 150000}, {"F8829", 1, "L42", 846},
      {"F8829", 1, "L36", 3126}, {"SCHC", 1, "L30", 3126}, {"SCHC", 1, "L31", 78924}, {"SCHC", 2, "L4", 10900},
      {"SCHC", 2, "L29", 17000}, {"SCHC", 2, "L30", 600}, {"SCHC", 2, "L31", 16400}, {"SCH1", 1, "L3", 95324},
      {"SCHSE", 1, "L4A", 88032}, {"SCHSE", 1, "L12", 13469}, {"SCHSE", 1, "L13", 6735},
      {"F1040", 1, "L11", 89009}, {"F1040", 1, "L12", 15750}, {"F8995", 1, "L1AC", 88589}, {"F8995", 1, "L15", 14652},
      {"F1040", 1, "L15", 58607}, {"F1040", 1, "L16", 7812}, {"F1040", 1, "L24", 21281}, {"F1040", 1, "L37", 7281}},
     // The first business and its home office: nothing was held back this year.
     {"SCHC", "F8829"},
     {{"SCHC", 1, "BUSCODE", 541214}, {"F8829", 1, "L25", 0}, {"F8829", 1, "L31", 0}}},
};

bool ReadFile(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  std::fclose(f);
  return true;
}

class BusinessSamples : public ::testing::TestWithParam<Sample> {
protected:
  void SetUp() override {
    if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    const Sample& s = GetParam();
    loaded_.reset(new LoadedLibrary(std::string("samples_") + s.library, {std::string(s.library) + ".RES"}));
    ASSERT_NE(nullptr, loaded_->Library(s.library));
    std::string why;
    ASSERT_EQ(kStatusOk, ReadLibraryCalculations(*loaded_->Library(s.library), calc_, &why)) << why;
    StatusCode st = kStatusOk;
    forms_.reset(new RootForms(&st, loaded_->Root()));
    ASSERT_EQ(kStatusOk, st);
    path_ = ScratchPath((std::string("sample_") + s.library + ".doc").c_str());
    RemoveScratch(path_);
    std::string text, error;
    ASSERT_TRUE(ReadFile(std::string(TD_SAMPLES_SRC) + "/" + s.library + ".sample", &text));
    ASSERT_TRUE(ParseSample(std::string(s.library) + ".sample", text, &sample_, &error)) << error;
    Open();
  }
  void TearDown() override {
    session_.reset();
    forms_.reset();
    loaded_.reset();
  }
  void Open() {
    session_.reset();
    session_.reset(new EngineSession(forms_.get(), calc_, path_));
    session_->Host().SetLibraryName(GetParam().library);
  }
  void Run() { ASSERT_EQ(kStatusOk, session_->Engine().RunAll()); }
  FormInstance* Copy(const char* form, uint16_t copy) {
    std::vector<FormInstance*> all = SampleInstancesOf(doc_, form);
    return copy >= 1 && copy <= all.size() ? all[copy - 1] : nullptr;
  }
  void ExpectFigures(const std::vector<Line>& want) {
    for (const Line& w : want) {
      SCOPED_TRACE(std::string(w.form) + "#" + std::to_string(w.copy) + "." + w.field);
      FormInstance* i = Copy(w.form, w.copy);
      ASSERT_TRUE(i);
      EngineValue v;
      ASSERT_EQ(kStatusOk, i->ReadValue(i->GetDefinition()->FindField(NameKey(w.field)), 0, v));
      EXPECT_FALSE(v.blank);
      EXPECT_EQ(w.units, v.units);
    }
  }
  // The errors the checks place on any instance of the return.
  std::string Errors() {
    std::string out;
    for (const char* form : GetParam().forms)
      for (FormInstance* i : SampleInstancesOf(doc_, form))
        for (const Finding& f : session_->Engine().FindingsOf(session_->Host().IdOf(i)))
          if (f.severity == kSeverityError) out += f.id + ": " + f.text + "\n";
    return out;
  }

  std::unique_ptr<LoadedLibrary> loaded_;
  std::unique_ptr<RootForms> forms_;
  std::unique_ptr<EngineSession> session_;
  CalcLibrary calc_;
  SampleSource sample_;
  std::string path_;
  FormDocument* doc_ = nullptr;
};

TEST_P(BusinessSamples, WorkOutToTheHandWorkedFiguresAndReopenWithEveryValue) {
  std::string error;
  doc_ = session_->NewReturn(GetParam().library);
  ASSERT_TRUE(FillSampleReturn(sample_, doc_, &error)) << error;
  ASSERT_EQ(1, session_->Host().ActivateReturn(doc_));
  Run();
  ExpectFigures(GetParam().want);
  EXPECT_EQ("", Errors());
  // Saved as the client's return file, read by a new session.
  const std::string saved = path_ + ".tdr";
  ASSERT_EQ(kStatusOk, session_->File()->SaveFileImageAs(saved.c_str()));

  Open();
  ASSERT_EQ(kStatusOk, ReadReturnFile(session_->File(), saved));
  doc_ = session_->File()->FindDocumentByName(GetParam().library);
  ASSERT_TRUE(doc_);
  EXPECT_TRUE(CheckSampleReturn(sample_, doc_, &error)) << error;
  doc_->MarkModified(false);
  ASSERT_EQ(1, session_->Host().ActivateReturn(doc_));
  Run();
  EXPECT_FALSE(doc_->IsModified()) << "the settled return is not re-stored";
  ExpectFigures(GetParam().want);

  // Next year's return takes what carries over from this one.
  StatusCode st = kStatusOk;
  DocumentFile* nextFile = new DocumentFile(&st, session_->Set());
  ASSERT_EQ(kStatusOk, st);
  FormDocument* next = new FormDocument(&st, nextFile, GetParam().library);
  ASSERT_EQ(kStatusOk, st);
  FormInstance* main = nullptr;
  ASSERT_EQ(kStatusOk, next->OpenMainForm(&main, nullptr, nullptr));
  FormInstance* last = main;
  for (const char* form : GetParam().next)
    last = session_->Create(next, form, std::string(form) == "F8829" ? last : main);
  session_->Host().AddReturn(next);
  ReturnTransfer transfer(&session_->Engine(), &session_->Host(), 1, GetParam().library, 0);
  EXPECT_EQ(1, transfer.Apply(session_->Host().ReturnIdOf(next)));
  ASSERT_EQ(1, session_->Host().ActivateReturn(next));
  Run();
  FormDocument* thisYear = doc_;
  doc_ = next;
  ExpectFigures(GetParam().carried);
  doc_ = thisYear;
  delete nextFile;

  // The same carry from the saved file read on its own, as last year's
  // return file is: its values carry with the carried mark, not an import's.
  StatusCode st2 = kStatusOk;
  auto* priorSet = new DocumentSet(&st2, forms_.get(), nullptr);
  auto* priorFile = new DocumentFile(&st2, priorSet);
  ASSERT_EQ(kStatusOk, st2);
  ASSERT_EQ(kStatusOk, ReadReturnFile(priorFile, saved));
  auto* priorHost = new DocumentEngineHost(priorSet);
  FormDocument* prior = priorFile->FindDocumentByName(GetParam().library);
  ASSERT_TRUE(prior);
  priorHost->AddReturn(prior);

  DocumentFile* carryFile = new DocumentFile(&st2, session_->Set());
  FormDocument* carried = new FormDocument(&st2, carryFile, GetParam().library);
  ASSERT_EQ(kStatusOk, st2);
  main = nullptr;
  ASSERT_EQ(kStatusOk, carried->OpenMainForm(&main, nullptr, nullptr));
  last = main;
  for (const char* form : GetParam().next)
    last = session_->Create(carried, form, std::string(form) == "F8829" ? last : main);
  session_->Host().AddReturn(carried);
  ReturnTransfer fromFile(&session_->Engine(), &session_->Host(), 1, GetParam().library, 0);
  fromFile.SetSourceHost(priorHost);
  EXPECT_EQ(1, fromFile.Apply(session_->Host().ReturnIdOf(carried)));
  EXPECT_GT(fromFile.Carried(), 0u);
  int marked = 0;
  for (FormInstance* i : carried->GetInstanceList()) {
    for (uint16_t k = 0; i && k < i->Values().SlotCount(); ++k) {
      const FieldObject& o = i->Values().SlotAt(k);
      if (!(o.state & kStateTransferred)) continue;
      ++marked;
      EXPECT_EQ(kLinkCarried, o.link) << "field " << o.field << ": carried, not imported";
    }
  }
  EXPECT_EQ(int(fromFile.Carried()), marked);
  ASSERT_EQ(1, session_->Host().ActivateReturn(carried));
  Run();
  doc_ = carried;
  ExpectFigures(GetParam().carried);
  doc_ = thisYear;

  // A source host without a return of the library refuses.
  ReturnTransfer wrong(&session_->Engine(), &session_->Host(), 1, "F990", 0);
  wrong.SetSourceHost(priorHost);
  EXPECT_EQ(0, wrong.Apply(session_->Host().ReturnIdOf(carried)));
  delete carryFile;
  delete priorHost;
  delete priorFile;
  delete priorSet;
}

// Picks the variant of the title.
class TitleChooser : public VariantChooser {
public:
  explicit TitleChooser(std::string part) : part_(std::move(part)) {}
  StatusCode Choose(const std::vector<FormShape*>& variants, size_t* chosen) override {
    offered = variants.size();
    for (size_t i = 0; i < variants.size(); ++i)
      if (std::string(variants[i]->Title()).find(part_) != std::string::npos) {
        *chosen = i;
        return kStatusOk;
      }
    return kStatusChoiceCancelled;
  }
  size_t offered = 0;

private:
  std::string part_;
};

// The exempt sample's Schedule A support schedule replaced by the other one
// (Part II by Part III): the years' amounts come along, the old schedule
// goes, and Part III can be replaced by Part II again. Part II's typed
// line 15 names a line Part III works out itself: it is left behind and
// the replacement goes on.
TEST(SampleVariants, ScheduleASupportSchedulesReplaceEachOther) {
  if (!LoadedLibrary::Available()) GTEST_SKIP() << "the form-library compiler is not built";
  LoadedLibrary loaded("samples_variants", {"F990.RES"});
  ASSERT_NE(nullptr, loaded.Library("F990"));
  CalcLibrary calc;
  std::string why;
  ASSERT_EQ(kStatusOk, ReadLibraryCalculations(*loaded.Library("F990"), calc, &why)) << why;
  StatusCode st = kStatusOk;
  RootForms forms(&st, loaded.Root());
  ASSERT_EQ(kStatusOk, st);
  const std::string path = ScratchPath("sample_variants.doc");
  RemoveScratch(path);
  std::string text, error;
  ASSERT_TRUE(ReadFile(std::string(TD_SAMPLES_SRC) + "/F990.sample", &text));
  SampleSource sample;
  ASSERT_TRUE(ParseSample("F990.sample", text, &sample, &error)) << error;
  EngineSession session(&forms, calc, path);
  FormDocument* doc = session.NewReturn("F990");
  ASSERT_TRUE(FillSampleReturn(sample, doc, &error)) << error;

  const struct {
    const char* from;
    const char* to;
    const char* title;
  } steps[] = {{"SCHA2", "SCHA3", "Part III"}, {"SCHA3", "SCHA2", "Part II:"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.from);
    FormInstance* old = doc->FindFirstOfForm(NameKey(step.from));
    ASSERT_NE(nullptr, old);
    TitleChooser chooser(step.title);
    DocumentInstanceMaker maker;
    maker.SetReplacement(old);
    maker.SetChooser(&chooser);
    FormInstance* made = maker.MakeInstance(&st);
    ASSERT_NE(nullptr, made) << st;
    EXPECT_EQ(1u, chooser.offered);
    EXPECT_EQ(NameKey(step.to), *made->GetNameKey());
    EXPECT_EQ(nullptr, doc->FindFirstOfForm(NameKey(step.from)));
    for (const Line& year : {Line{"", 0, "L1_A", 610000}, Line{"", 0, "L1_E", 845000}}) {
      EngineValue v;
      ASSERT_EQ(kStatusOk, made->ReadValue(made->GetDefinition()->FindField(NameKey(year.field)), 0, v));
      EXPECT_FALSE(v.blank) << year.field;
      EXPECT_EQ(year.units, v.units) << year.field;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Returns, BusinessSamples, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.library); });

}  // namespace
