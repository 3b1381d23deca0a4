// Form printing on the prefix's test printer: the 1120's first page of the
// corporate library with fixture values, true size, as filing and client
// copy, copies, a stop request and a form without a page. Ghostscript then
// checks the files (render_form_print_output).
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/App.h"
#include "framework/Wnd.h"
#include "render/FormPrintRun.h"
#include "render/PageEngine.h"
#include "render/tests/PageTestUtil.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

bool HaveTestPrinter() {
  char name[256] = {};
  DWORD size = sizeof name;
  if (::GetDefaultPrinterA(name, &size) && std::string(name) == "taxdesk Test PS") return true;
  if (std::getenv("CI") != nullptr) ADD_FAILURE() << "the test printer is not installed";
  std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
  return false;
}

// Fixture pages in place of the instances' own: a null instance is the
// page of `form` (F1120's first page unless set); any other pointer has no page.
class FixtureRun : public FormPrintRun {
 public:
  using FormPrintRun::FormPrintRun;
  int16_t offsetX = 0, offsetY = 0;
  const char* form = "F1120";

 protected:
  PageDrawing* MakeDrawing(StatusCode* status, FormInstance* instance) override {
    auto* page = new PageDrawing(status, nullptr, 0);
    if (instance == nullptr) {
      page->UseLayout(page_test::SharedLibrary().Form(form), page_test::SharedLibrary().Layout(form));
    }
    return page;
  }
  void ReadOffsets(int16_t* x, int16_t* y) override {
    *x = offsetX;
    *y = offsetY;
  }
};

// Stops after the first page.
class StoppingTarget : public PrintPageTarget {
 public:
  StoppingTarget() : PrintPageTarget(nullptr) {}
  int IsStopped() override { return PagesOutput() >= 1; }
};

// The printer refuses the second page.
class FailingPageTarget : public PrintPageTarget {
 public:
  FailingPageTarget() : PrintPageTarget(nullptr) {}
  int starts = 0;

 protected:
  int StartDevicePage(HDC dc) override { return ++starts == 2 ? 0 : PrintPageTarget::StartDevicePage(dc); }
};

class FormPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFontCodes(&page_test::SourceFontCodes());
    if (std::strlen(TD_FORMS_DIR) == 0) GTEST_SKIP() << "the form-library compiler is not built";
    ASSERT_TRUE(page_test::SharedLibrary().Ok());
    source_.texts = {{"NAME", "Acme Widgets Incorporated"}, {"EIN", "12-3456789"}, {"L1A", "1,234,567"},
                     {"L1C", "1,234,567"}, {"L2", "400,000"}, {"L3", "834,567"}};
    source_.shape = page_test::SharedLibrary().Form("F1120");
    SetFieldTextSource(&source_);
    out_ = std::getenv("TD_PRINTER_OUT") != nullptr ? std::getenv("TD_PRINTER_OUT") : "";
  }
  void TearDown() override { SetFieldTextSource(nullptr); }

  // Prints the forms on a target of the default printer; the file is kept as NAME.ps.
  StatusCode PrintInto(const char* name, FixtureRun& run, PrintPageTarget& target, int16_t filing, int16_t copies,
                       int16_t fieldNames = 0) {
    ::DeleteFileA(out_.c_str());
    PrinterDC dc;
    EXPECT_TRUE(dc.Create(1, nullptr, nullptr));
    target.AttachDC(&dc);
    const StatusCode st = run.Run(&target, 1, 0, filing, copies, name, 0, fieldNames, 1, 1);
    target.AttachDC(nullptr);
    dc.DeleteDC();
    ::CopyFileA(out_.c_str(), (std::string(TD_TEST_OUT) + "\\" + name + ".ps").c_str(), FALSE);
    return st;
  }
  page_test::FixtureSource source_;
  std::string out_;
};

TEST_F(FormPrintTest, TwoCopiesOfTheFilingCopy) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr});
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_filing", run, target, 1, 2));
  EXPECT_EQ(2, run.PagesPrinted());
}

TEST_F(FormPrintTest, TheClientCopyCarriesTheBanner) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr});
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_client", run, target, 0, 1));
  EXPECT_EQ(1, run.PagesPrinted());
}

// Schedule K's sheet holds the 1120's pages 3 and 4: each prints on a paper
// of its own, the second not cut into the first (render_form_print_output_pages).
TEST_F(FormPrintTest, EachPageOfATwoPageSheetPrintsOnItsOwnPaper) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr});
  run.form = "SCHK";
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_pages", run, target, 0, 1));
  EXPECT_EQ(2, run.PagesPrinted());
}

// Schedule B (1120-S) shows two rows of its 4a table: four rows put "See
// Statement 1" in the second and a statement page with all four after it
// (render_form_print_output_statement).
TEST_F(FormPrintTest, AnOverflowingTablePrintsItsStatement) {
  if (!HaveTestPrinter()) return;
  source_.shape = page_test::SharedLibrary().Form("F1120S:SCHB");
  ASSERT_NE(nullptr, source_.shape);
  source_.texts = {{"B4ANAM#1", "First Subsidiary Inc"}, {"B4ANAM#2", "Second Subsidiary Inc"},
                   {"B4ANAM#3", "Third Subsidiary Inc"}, {"B4ANAM#4", "Fourth Subsidiary Inc"},
                   {"B4APCT#4", "100"}};
  FixtureRun run({nullptr});
  run.form = "F1120S:SCHB";
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_statement", run, target, 1, 1));
  EXPECT_EQ(2, run.PagesPrinted());
  EXPECT_EQ(1, run.StatementsPrinted());
}

// The statement's rows and the other statement's numbers restart in the
// second copy; a table that fits prints no statement.
TEST_F(FormPrintTest, EachCopyNumbersItsStatementsFromOne) {
  if (!HaveTestPrinter()) return;
  source_.shape = page_test::SharedLibrary().Form("F1120S:SCHB");
  source_.texts = {{"B4ANAM#1", "One"}, {"B4ANAM#3", "Three"}};
  FixtureRun run({nullptr});
  run.form = "F1120S:SCHB";
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_statement_copies", run, target, 1, 2));
  EXPECT_EQ(4, run.PagesPrinted());
  EXPECT_EQ(1, run.StatementsPrinted());
  source_.texts = {{"B4ANAM#1", "One"}, {"B4ANAM#2", "Two"}};
  EXPECT_EQ(kStatusOk, PrintInto("form_statement_none", run, target, 1, 1));
  EXPECT_EQ(1, run.PagesPrinted());
  EXPECT_EQ(0, run.StatementsPrinted());
}

// A table prints from its first row to its last visible one: the
// statement's tenth row lands on paper (render_form_print_output_rows).
TEST_F(FormPrintTest, ATablePrintsFromItsFirstRow) {
  if (!HaveTestPrinter()) return;
  source_.shape = page_test::SharedLibrary().Form("OTHDED");
  ASSERT_NE(nullptr, source_.shape);
  source_.texts = {{"OTHDESC#1", "Row one expense"}, {"OTHDESC#10", "Row ten expense"}};
  FixtureRun run({nullptr});
  run.form = "OTHDED";
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_rows", run, target, 1, 1));
}

// The field-name overlay names each cell (render_form_print_output_names).
TEST_F(FormPrintTest, TheFieldNameOverlayNamesTheCells) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr});
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_names", run, target, 1, 1, 1));
}

TEST_F(FormPrintTest, TheOffsetsMoveThePage) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr});
  run.offsetX = 100;  // one inch right
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusOk, PrintInto("form_offset", run, target, 1, 1));
}

TEST_F(FormPrintTest, AStopAfterThePageEndsWithStopped) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr, nullptr, nullptr});
  StoppingTarget target;
  EXPECT_EQ(kStatusStopped, PrintInto("form_stopped", run, target, 1, 1));
  EXPECT_EQ(1, run.PagesPrinted());
  EXPECT_EQ(0, target.InDocument());
}

TEST_F(FormPrintTest, APageThePrinterRefusesAbortsTheDocument) {
  if (!HaveTestPrinter()) return;
  FixtureRun run({nullptr, nullptr, nullptr});
  FailingPageTarget target;
  EXPECT_EQ(kStatusDocFailed, PrintInto("form_refused", run, target, 1, 1));
  EXPECT_EQ(1, run.PagesPrinted());
  EXPECT_EQ(2, target.starts);
  EXPECT_EQ(0, target.InDocument());
  // An aborted document leaves the printer no file.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(out_.c_str()));
}

TEST_F(FormPrintTest, AFormWithoutAPageFailsTheRun) {
  if (!HaveTestPrinter()) return;
  int not_a_form = 0;
  FixtureRun run({nullptr, reinterpret_cast<FormInstance*>(&not_a_form)});
  PrintPageTarget target(nullptr);
  EXPECT_EQ(kStatusFormNotPrintable, PrintInto("form_unprintable", run, target, 1, 1));
  EXPECT_EQ(1, run.PagesPrinted());
  EXPECT_EQ(0, target.InDocument());
}

}  // namespace
