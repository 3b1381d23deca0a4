// The engine's start-up: the main file, the resource root's stamp, each
// library's calculations checked against its forms, the message of a library
// whose calculations are off shown once, at its first activation.
#include <gtest/gtest.h>

#include "engine/FormEngine.h"
#include "engine/tests/LibraryFixture.h"
#include "engine/tests/TestLibrary.h"
#include "foundation/FilePath.h"

namespace {

using restest::Join;

std::string WriteMain(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = Join(restest::ScratchFolder("preparation"), name);
  EXPECT_TRUE(restest::WriteBytes(path, bytes));
  return path;
}

FilePath PathOf(const std::string& host) {
  StatusCode s = 0;
  FilePath p(&s, restest::ProgramPath(host).c_str());
  EXPECT_EQ(0, s);
  return p;
}

const std::vector<uint8_t> kGoodMain = {'X', 'P', 'R', 'F', 0, 1, 0x07, 0xE9};

TEST(Preparation, TheMainFileIsReadAtConstructionAndABadOneEndsStartUp) {
  struct Case { const char* name; std::vector<uint8_t> bytes; StatusCode want; };
  const Case cases[] = {
      {"good", kGoodMain, 0},
      {"another version", {'X', 'P', 'R', 'F', 0, 2, 0x07, 0xE9}, kStatusMainFile},
      {"not a main file", {'C', 'A', 'L', 'C', 0, 1, 0x07, 0xE9}, kStatusMainFile},
      {"cut short", {'X', 'P', 'R', 'F', 0, 1}, kStatusMainFile},
      {"bytes after it", {'X', 'P', 'R', 'F', 0, 1, 0x07, 0xE9, 0}, kStatusMainFile},
      {"empty", {}, kStatusMainFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusCode s = 0;
    FormEngine engine(&s, PathOf(WriteMain("main.prf", c.bytes)), nullptr);
    EXPECT_EQ(c.want, s);
    if (c.want == 0) {
      EXPECT_EQ(2025, engine.TaxYear());
    }
  }
  StatusCode s = 0;
  FormEngine missing(&s, PathOf(Join(restest::ScratchFolder("preparation"), "nofile.prf")), nullptr);
  EXPECT_EQ(kStatusMainFile, s);
  s = 1002;  // a status already set is kept, and nothing is read
  FormEngine after(&s, PathOf(Join(restest::ScratchFolder("preparation"), "nofile.prf")), nullptr);
  EXPECT_EQ(1002, s);
}

struct Shown { uint16_t text; std::string placeholder; uint16_t caption; };

uint16_t Record(void* context, StatusCode*, uint16_t text, const char* placeholder, uint16_t caption, uint16_t,
                uint16_t dflt) {
  static_cast<std::vector<Shown>*>(context)->push_back({text, placeholder ? placeholder : "", caption});
  return dflt;
}

// A root over written library files: FRESH (calculations compiled against its
// form), STALE (compiled against another directory), BROKEN (a cut image) and
// PLAIN (none).
class PreparedRoot : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string folder = restest::ScratchFolder(
        std::string("prep_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::vector<std::pair<std::string, uint8_t>> fields = {{"X", 10}, {"T", 10}};
    const std::vector<uint8_t> fresh = WriteCalcLibrary(CompileTestLibrary("form A\n X 10\n T 10\n", "form A\n calc T = X * 2\n"));
    const std::vector<uint8_t> stale = WriteCalcLibrary(CompileTestLibrary("form A\n X 10\n Y 10\n T 10\n", "form A\n calc T = X\n"));
    const std::vector<uint8_t> broken(fresh.begin(), fresh.end() - 3);
    // A check whose message row is none: the engine read texts[0xFFFF].
    CalcLibrary checked = CompileTestLibrary("form A\n X 10\n T 10\n", "form A\n check K error on X when X < 0 \"negative\"\n");
    for (CalcRule& r : checked.forms[0].rules) r.textRow = kCalcNone;
    const std::vector<uint8_t> noMessage = WriteCalcLibrary(checked);
    ASSERT_EQ(0, WriteTestLibrary(Join(folder, "FRESH.RES"), "FRESH", "A", fields, fresh));
    ASSERT_EQ(0, WriteTestLibrary(Join(folder, "STALE.RES"), "STALE", "A", fields, stale));
    ASSERT_EQ(0, WriteTestLibrary(Join(folder, "BROKEN.RES"), "BROKEN", "A", fields, broken));
    ASSERT_EQ(0, WriteTestLibrary(Join(folder, "PLAIN.RES"), "PLAIN", "A", fields, {}));
    ASSERT_EQ(0, WriteTestLibrary(Join(folder, "NOMSG.RES"), "NOMSG", "A", fields, noMessage));
    StatusCode s = 0;
    for (const char* name : {"FRESH.RES", "STALE.RES", "BROKEN.RES", "PLAIN.RES", "NOMSG.RES"}) {
      names_.push_back(new TextString(&s, name));
      list_.Add(names_.back());
    }
    FilePath path(&s, restest::ProgramPath(folder).c_str());
    TextString rootName(&s, "forms");
    root_ = new ResourceRoot(&s, rootName, list_, path, 0);
    ASSERT_EQ(0, s);
    ASSERT_EQ(0, root_->Load());
    main_ = PathOf(WriteMain("main.prf", kGoodMain));
  }
  void TearDown() override {
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }

  // Start-up as the session runs it: construction, the stamp, the folder,
  // then the four further steps over one status.
  StatusCode Start(FormEngine*& engine) {
    StatusCode s = 0;
    engine = new FormEngine(&s, main_, root_);
    if (s) return s;
    s = engine->CheckResources(root_, root_->GetStamp());
    if (s == 0) engine->PrepareFolder(&s, main_, root_);
    engine->PrepareLibraries(&s, root_->GetStamp(), root_);
    engine->PrepareTables(&s, root_->GetStamp(), root_);
    engine->PrepareLinks(&s, root_->GetStamp(), root_);
    engine->PrepareTransfers(&s, root_->GetStamp(), root_);
    return s;
  }

  std::vector<TextString*> names_;
  ItemArray list_{false, 4, 4};
  ResourceRoot* root_ = nullptr;
  FilePath main_;
};

TEST_F(PreparedRoot, EachLibraryIsCheckedAgainstItsLoadedForms) {
  FormEngine* engine = nullptr;
  ASSERT_EQ(0, Start(engine)) << "a library with calculations off does not end start-up";
  struct Case { const char* library; StatusCode want; };
  const Case cases[] = {{"FRESH", 0}, {"STALE", kStatusCalcDirectoryHash}, {"BROKEN", kStatusCalcVerifier},
                        {"NOMSG", kStatusCalcVerifier}, {"PLAIN", kStatusNoCalculations},
                        {"NOLIB", kStatusNoCalculations}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(c.want, engine->LibraryStatus(c.library));
  }
  delete engine;
  EXPECT_EQ(0, FormEngine::FinalCleanup());
}

TEST_F(PreparedRoot, AStampOtherThanTheRootsIsRefused) {
  StatusCode s = 0;
  FormEngine engine(&s, main_, root_);
  ASSERT_EQ(0, s);
  EXPECT_NE(0, engine.CheckResources(root_, root_->GetStamp() + 1));
  EXPECT_NE(0, engine.CheckResources(nullptr, root_->GetStamp()));
  EXPECT_EQ(0, engine.CheckResources(root_, root_->GetStamp()));
}

TEST_F(PreparedRoot, StepsAfterAFailureDoNothing) {
  StatusCode s = 0;
  FormEngine engine(&s, main_, root_);
  s = 1002;
  engine.PrepareLibraries(&s, root_->GetStamp(), root_);
  EXPECT_EQ(1002, s);
  EXPECT_EQ(kStatusNoCalculations, engine.LibraryStatus("FRESH")) << "nothing was prepared";
}

TEST_F(PreparedRoot, TheFirstActivationLoadsOrTellsOnce) {
  FormEngine* engine = nullptr;
  ASSERT_EQ(0, Start(engine));
  std::vector<Shown> shown;
  engine->SetMessageCallback(Record, &shown);
  // Calculations off: the message names the library, once; the return opens.
  EXPECT_EQ(kStatusCalcDirectoryHash, engine->ActivateLibrary("STALE"));
  EXPECT_EQ(kStatusCalcDirectoryHash, engine->ActivateLibrary("STALE"));
  EXPECT_EQ(kStatusCalcVerifier, engine->ActivateLibrary("BROKEN"));
  EXPECT_EQ(kStatusCalcVerifier, engine->ActivateLibrary("NOMSG"));
  EXPECT_EQ(kStatusNoCalculations, engine->ActivateLibrary("PLAIN"));
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ(kTextCalculationsStale, shown[0].text);
  EXPECT_EQ("STALE", shown[0].placeholder);
  EXPECT_EQ(kTextCalculationsCaption, shown[0].caption);
  EXPECT_EQ(kTextCalculationsDamaged, shown[1].text);
  EXPECT_EQ(kTextCalculationsDamaged, shown[2].text);
  EXPECT_EQ("NOMSG", shown[2].placeholder);
  EXPECT_FALSE(engine->CalculationsOn());
  // Calculations on: the library's programs run in the engine.
  EXPECT_EQ(0, engine->ActivateLibrary("FRESH"));
  EXPECT_TRUE(engine->CalculationsOn());
  EXPECT_TRUE(engine->IsCalculated(0, 2));
  EXPECT_EQ(0, engine->ActivateLibrary("FRESH"));
  EXPECT_EQ(3u, shown.size());
  delete engine;
}

TEST(Preparation, TheShippedMainFileIsOfThisVersion) {
  StatusCode s = 0;
  FormEngine engine(&s, PathOf(TD_MAIN_FILE), nullptr);
  EXPECT_EQ(0, s);
  EXPECT_GE(engine.TaxYear(), 2024);
}

}  // namespace
