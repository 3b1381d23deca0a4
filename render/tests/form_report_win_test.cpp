// The form report over a return on the compiled F1120 library: the return's
// name and EIN head every page, the summary table comes once with its
// values whole and in one column, the amount line, the user's separators,
// and a return without its main form. A memory DC stands in for the printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/tests/DocumentFixture.h"
#include "render/FormReportJob.h"
#include "render/tests/ListItemSource.h"
#include "render/PageDrawing.h"
#include "render/tests/PageTestUtil.h"

namespace {

class RecordingReport : public FormReportJob {
 public:
  RecordingReport(PrintItemSource* source, CDC* dc, FormDocument* ret) : FormReportJob(source, nullptr, 8003, 0, 0, ret) {
    SetJobDC(dc, false);
  }
  void PrintText(CDC*, int, int, const char* text, int length) override {
    printed.push_back({pages, std::string(text, size_t(length))});
  }
  int DoStartDoc(HDC, const DOCINFOA&) override { return 1; }
  int DoStartPage(HDC) override { return ++pages, 1; }
  int DoEndPage(HDC) override { return 1; }
  int DoEndDoc(HDC) override { return 1; }
  int DoAbortDoc(HDC) override { return 1; }
  int Count(const std::string& text, int page = 0) const {
    int n = 0;
    for (const auto& p : printed)
      if ((page == 0 || p.first == page) && p.second.find(text) != std::string::npos) ++n;
    return n;
  }
  std::vector<std::pair<int, std::string>> printed;
  int pages = 0;
};

// A return on the F1120 library with the main form's name, EIN and amounts.
class FormReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!page_test::SharedLibrary().Ok()) GTEST_SKIP() << "the form libraries are not built";
    StatusCode st = 0;
    FormCatalog* library = nullptr;
    DefinitionShape* shape = page_test::SharedLibrary().Form("F1120");
    ASSERT_NE(nullptr, shape);
    library = page_test::SharedLibrary().Catalog("F1120");
    ASSERT_NE(nullptr, library);
    ret_ = FormDocument::FormDocumentOfLibrary(&st, fx_.file, library);
    ASSERT_EQ(0, st);
    source_.shape = shape;
    source_.texts = {{"NAME", "Acme Widgets Incorporated"}, {"EIN", "12-3456789"}, {"L1A", "1,234,567"},
                     {"L2", "400,000.00"}, {"L30", "(2,500)"}};
    SetFieldTextSource(&source_);
    dc_.Attach(::CreateCompatibleDC(nullptr));
  }
  void TearDown() override {
    SetFieldTextSource(nullptr);
    dc_.DeleteDC();
  }
  FormInstance* AddMain() {
    StatusCode st = 0;
    FormInstance* main = ret_->CreateInstance(&st, NameKey("F1120"), 0, nullptr);
    EXPECT_EQ(0, st);
    return main;
  }
  static std::vector<PrintItem> Items(int n) {
    std::vector<PrintItem> items;
    PrintItem title;
    title.kind = 9;
    title.title = "Return summary";
    items.push_back(title);
    for (int i = 0; i < n; ++i) {
      PrintItem item;
      item.kind = 1;
      item.level = 3;
      item.title = "Line " + std::to_string(i);
      item.body = "Check this amount.";
      items.push_back(item);
    }
    return items;
  }

  DocFixture fx_{TestPath("form_report.doc")};
  FormDocument* ret_ = nullptr;
  page_test::FixtureSource source_;
  CDC dc_;
};

TEST_F(FormReportTest, EveryPageNamesTheReturnAndTheSummaryComesOnce) {
  AddMain();
  ListSource items(Items(120));
  RecordingReport job(&items, &dc_, ret_);
  ASSERT_EQ(0, job.Print("report", nullptr));
  ASSERT_GE(job.pages, 2);
  for (int page = 1; page <= job.pages; ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(1, job.Count("Form report for Acme Widgets Incorporated, EIN 12-3456789", page));
    EXPECT_EQ(1, job.Count("Forms and amounts of the return", page));
  }
  EXPECT_EQ(1, job.Count("Summary"));
  EXPECT_EQ(1, job.Count("Summary", 1));
  EXPECT_EQ(1, job.Count("1,234,567"));
}

TEST_F(FormReportTest, TheSummaryTableEndsItsValuesInOneColumn) {
  AddMain();
  ListSource items(Items(1));
  RecordingReport job(&items, &dc_, ret_);
  std::vector<std::string> lines;
  ASSERT_EQ(0, job.FormTableLines(lines));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(lines.front().size(), line.size()) << line;
  auto find = [&](const std::string& label) {
    for (const std::string& l : lines)
      if (l.rfind(label, 0) == 0) return l;
    return std::string();
  };
  const std::string receipts = find("Gross receipts: ");
  EXPECT_EQ("1,234,567", receipts.substr(receipts.find_last_of(' ') + 1)) << "the value whole";
  const std::string cogs = find("Cost of goods sold: ");
  EXPECT_EQ("400,000", cogs.substr(cogs.find_last_of(' ') + 1)) << "no cents";
  const std::string taxable = find("Taxable income: ");
  EXPECT_EQ("-2,500", taxable.substr(taxable.find_last_of(' ') + 1));
  const std::string other = find("Other deductions: ");
  EXPECT_EQ("0", other.substr(other.find_last_of(' ') + 1)) << "an empty amount";
  const std::string assets = find("Total assets: ");
  EXPECT_EQ("-", assets.substr(assets.find_last_of(' ') + 1)) << "the return has no Schedule L";

  std::string label, amount;
  ASSERT_EQ(0, job.MakeAmountText(label, amount));
  EXPECT_EQ("Taxable income", label);
  EXPECT_EQ("-2,500", amount);
  EXPECT_NE(nullptr, job.ReportForm());
}

TEST_F(FormReportTest, ValuesTakeTheUsersSeparators) {
  char decimal[8] = "", thousands[8] = "";
  ::GetProfileStringA("intl", "sDecimal", "", decimal, sizeof decimal);
  ::GetProfileStringA("intl", "sThousand", "", thousands, sizeof thousands);
  ::WriteProfileStringA("intl", "sDecimal", ",");
  ::WriteProfileStringA("intl", "sThousand", ".");
  ListSource items(Items(1));
  RecordingReport job(&items, &dc_, ret_);
  ::WriteProfileStringA("intl", "sDecimal", decimal[0] ? decimal : nullptr);
  ::WriteProfileStringA("intl", "sThousand", thousands[0] ? thousands : nullptr);
  EXPECT_EQ(',', job.DecimalSeparator());
  EXPECT_EQ('.', job.ThousandsSeparator());
  EXPECT_EQ("1.234.567", job.FormatAmount("1,234,567"));
  EXPECT_EQ("12", job.FormatAmount("12.75"));
  EXPECT_EQ("none", job.FormatAmount("none"));
  EXPECT_EQ("0", job.FormatAmount("0.00"));
  EXPECT_EQ("0", job.FormatAmount("-0"));
}

TEST_F(FormReportTest, WithoutTheMainFormTheHeadingIsTheLabelAlone) {
  ListSource items(Items(3));
  RecordingReport job(&items, &dc_, ret_);
  std::string id = "x";
  EXPECT_EQ(501, job.GetReturnIdentification(id));
  EXPECT_EQ("", id);
  ASSERT_EQ(0, job.Print("report", nullptr));
  EXPECT_EQ(1, job.Count("Form report for"));
  EXPECT_EQ(0, job.Count("Acme"));
  EXPECT_EQ(nullptr, job.ReportForm()) << "looked up, not made";
  EXPECT_EQ(nullptr, ret_->FindInstance(NameKey("F1120"), 0));
}

// On the prefix's test printer: the report reaches the printer's file (the
// ctest step after this one reads it with Ghostscript).
TEST_F(FormReportTest, AFormReportPrintsIntoThePrintersFile) {
  char name[256] = {};
  DWORD size = sizeof name;
  if (!::GetDefaultPrinterA(name, &size) || std::string(name) != "taxdesk Test PS") {
    if (std::getenv("CI") != nullptr) FAIL() << "the test printer is not installed";
    std::fprintf(stderr, "*** SKIPPED: the test printer is not installed\n");
    return;
  }
  const char* out = std::getenv("TD_PRINTER_OUT");
  ASSERT_NE(nullptr, out);
  ::DeleteFileA(out);
  AddMain();
  ListSource items(Items(120));
  FormReportJob job(&items, nullptr, 8003, 0, 0, ret_);
  ASSERT_EQ(kStatusOk, job.Print("Acme form report", nullptr));
  EXPECT_GE(job.PagesPrinted(), 2);
  const std::string keep = std::string(TD_TEST_OUT) + "\\form_report.ps";
  ASSERT_TRUE(::CopyFileA(out, keep.c_str(), FALSE)) << ::GetLastError();
}

}  // namespace
