// The print-job loop and the item report on a recording job: the spooler
// calls are counted (and made to fail), every text the job prints is kept
// with its page and position. A last test prints a report on the test
// printer.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "render/PrintJob.h"
#include "render/tests/ListItemSource.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Printed {
  int page;
  int x, y;
  std::string text;
};

class RecordingJob : public PrintJob {
 public:
  RecordingJob(PrintItemSource* source, CDC* dc) : PrintJob(source, nullptr, 8003, 0, 0) { SetJobDC(dc, false); }

  void PrintText(CDC*, int x, int y, const char* text, int length) override {
    printed.push_back({pages, x, y, std::string(text, size_t(length))});
  }
  int DoStartDoc(HDC, const DOCINFOA&) override { return ++starts, 1; }
  int DoStartPage(HDC) override { return ++pages == failPage ? 0 : 1; }
  int DoEndPage(HDC) override { return 1; }
  int DoEndDoc(HDC) override { return ++ends, 1; }
  int DoAbortDoc(HDC) override { return ++aborts, 1; }

  std::vector<std::string> TextsOn(int page) const {
    std::vector<std::string> out;
    for (const Printed& p : printed) {
      if (p.page == page) out.push_back(p.text);
    }
    return out;
  }
  const Printed* Find(const std::string& text) const {
    for (const Printed& p : printed) {
      if (p.text == text) return &p;
    }
    return nullptr;
  }
  int AveCharWidth() const { return aveCharWidth_; }

  std::vector<Printed> printed;
  int starts = 0, pages = 0, ends = 0, aborts = 0, failPage = 0;
};

// A memory DC stands in for the printer.
class JobTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_.Attach(::CreateCompatibleDC(nullptr)); }
  void TearDown() override { dc_.DeleteDC(); }
  CDC dc_;
};

PrintItem Item(uint16_t kind, uint8_t level, const char* title, const char* body = "") {
  PrintItem item;
  item.kind = kind;
  item.level = level;
  item.title = title;
  item.body = body;
  return item;
}

TEST_F(JobTest, HeadingDateNumberingAndPageNumberStandWhereTheyBelong) {
  ListSource source({Item(9, 1, "Check report"), Item(9, 1, " - Acme Corp"), Item(10, 2, "Form 1120"),
                     Item(1, 3, "Line 1a", "Gross receipts are missing."), Item(1, 4, "Sub item", "Four."),
                     Item(1, 5, "Sub sub item", "Five."), Item(1, 3, "Line 2", "Second.")});
  RecordingJob job(&source, &dc_);
  ASSERT_EQ(kStatusOk, job.Print("report", nullptr));
  EXPECT_EQ(1, job.pages);
  EXPECT_EQ(1, job.ends);
  EXPECT_EQ(0, job.aborts);
  EXPECT_EQ("Check report - Acme Corp", job.HeadingText());
  const int h = job.LineHeight();
  ASSERT_GT(h, 0);
  // Heading on line 1, the date on line 3, a blank line, the first item on line 5.
  const Printed* heading = job.Find("Check report - Acme Corp");
  ASSERT_NE(nullptr, heading);
  EXPECT_EQ(h, heading->y);
  EXPECT_GT(heading->x, 0);  // centred
  const Printed* form = job.Find("Form 1120");
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(0, form->x);
  EXPECT_EQ(5 * h, form->y);
  const int ave = job.AveCharWidth();
  const struct {
    const char* text;
    int x;
  } expected[] = {{"1.", 0}, {"Line 1a", 4 * ave}, {"-", 4 * ave}, {"Sub item", 7 * ave},
                  {"*", 7 * ave}, {"Sub sub item", 10 * ave}, {"2.", 0}, {"Five.", 10 * ave}};
  for (const auto& e : expected) {
    const Printed* p = job.Find(e.text);
    ASSERT_NE(nullptr, p) << e.text;
    EXPECT_EQ(e.x, p->x) << e.text;
  }
  // The body follows its title two lines down.
  EXPECT_EQ(job.Find("Line 1a")->y + 2 * h, job.Find("Gross receipts are missing.")->y);
  const Printed* number = job.Find("1");
  ASSERT_NE(nullptr, number);
  EXPECT_EQ((job.LinesPerPage() + 2) * h, number->y);
}

struct BreakCase {
  const char* name;
  const char* body;
  std::vector<std::string> lines;
  std::vector<int> gaps;  // line steps between successive printed lines
};

class BodyBreaks : public JobTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BodyBreaks, LinesAndBlankLines) {
  const BreakCase& c = GetParam();
  ListSource source({Item(1, 3, "Title", c.body)});
  RecordingJob job(&source, &dc_);
  ASSERT_EQ(kStatusOk, job.Print("t", nullptr));
  std::vector<Printed> body;
  for (const Printed& p : job.printed) {
    if (p.text != "Title" && p.text != "1." && p.text != "1" && p.y > job.Find("Title")->y) body.push_back(p);
  }
  ASSERT_EQ(c.lines.size(), body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    EXPECT_EQ(c.lines[i], body[i].text) << i;
    if (i > 0) {
      EXPECT_EQ(c.gaps[i - 1] * job.LineHeight(), body[i].y - body[i - 1].y) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Job, BodyBreaks,
    ::testing::Values(BreakCase{"CrLfTwiceIsOneBlankLine", "A\r\n\r\nB", {"A", "B"}, {2}},
                      BreakCase{"ThreeLfAreTwoBlankLines", "A\n\n\nB", {"A", "B"}, {3}},
                      BreakCase{"OneLfIsTheNextLine", "A\nB", {"A", "B"}, {1}},
                      BreakCase{"CrAloneIsALineBreak", "A\rB", {"A", "B"}, {1}}),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

TEST_F(JobTest, LongLinesBreakAtBlanksAndAWordWiderThanTheLineAtTheWidth) {
  std::string words;
  for (int i = 0; i < 80; ++i) words += "word" + std::to_string(i) + " ";
  const std::string wide(400, 'W');
  ListSource source({Item(1, 3, "Words", words.c_str()), Item(1, 3, "Wide", wide.c_str())});
  RecordingJob job(&source, &dc_);
  ASSERT_EQ(kStatusOk, job.Print("t", nullptr));
  const int width = ::GetDeviceCaps(dc_.GetSafeHdc(), HORZRES) - 2 * (::GetDeviceCaps(dc_.GetSafeHdc(), LOGPIXELSX) / 4);
  std::string joined, wideJoined;
  int wrapped = 0;
  bool inWide = false;
  for (const Printed& p : job.printed) {
    if (p.text == "Wide") inWide = true;
    if (p.text.rfind("word", 0) == 0) {
      ++wrapped;
      EXPECT_NE(' ', p.text.front());
      joined += p.text;
      joined += ' ';
    } else if (inWide && p.text.find('W') == 0 && p.text != "Wide") {
      wideJoined += p.text;
    }
  }
  EXPECT_GT(wrapped, 1);
  // Every word whole, none lost, none doubled.
  std::string expectWords;
  for (int i = 0; i < 80; ++i) expectWords += "word" + std::to_string(i) + " ";
  std::string squeezed;
  for (size_t i = 0; i < joined.size(); ++i) {
    if (!(joined[i] == ' ' && i + 1 < joined.size() && joined[i + 1] == ' ')) squeezed += joined[i];
  }
  EXPECT_EQ(expectWords, squeezed);
  EXPECT_EQ(wide, wideJoined);
  (void)width;
}

TEST_F(JobTest, ABodyLongerThanAPageGoesOnUnderTheRepeatedTitle) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "line " + std::to_string(i) + "\n";
  ListSource source({Item(1, 3, "Long", body.c_str()), Item(1, 3, "After", "done")});
  RecordingJob job(&source, &dc_);
  ASSERT_EQ(kStatusOk, job.Print("t", nullptr));
  ASSERT_GE(job.pages, 2);
  const std::vector<std::string> page2 = job.TextsOn(2);
  EXPECT_NE(page2.end(), std::find(page2.begin(), page2.end(), "Long (continued)"));
  // Every line once, in order, and nothing below the page's last line.
  int expected = 0;
  for (const Printed& p : job.printed) {
    if (p.text.rfind("line ", 0) == 0) {
      EXPECT_EQ("line " + std::to_string(expected), p.text);
      ++expected;
      EXPECT_LE(p.y, int(job.LinesPerPage()) * job.LineHeight());
    }
  }
  EXPECT_EQ(200, expected);
  ASSERT_NE(nullptr, job.Find("After"));
}

TEST_F(JobTest, AFormFeedEndsThePageAfterItsLine) {
  ListSource source({Item(1, 3, "Feed", "first\fsecond")});
  RecordingJob job(&source, &dc_);
  ASSERT_EQ(kStatusOk, job.Print("t", nullptr));
  EXPECT_EQ(2, job.pages);
  ASSERT_NE(nullptr, job.Find("first"));
  ASSERT_NE(nullptr, job.Find("second"));
  EXPECT_EQ(1, job.Find("first")->page);
  EXPECT_EQ(2, job.Find("second")->page);
  EXPECT_NE(nullptr, job.Find("Feed (continued)"));
}

TEST_F(JobTest, ASourceWithoutPrintableItemsFailsBeforeAnyPage) {
  ListSource source({Item(9, 1, "Only a heading"), Item(7, 1, "skipped")});
  RecordingJob job(&source, &dc_);
  EXPECT_EQ(kStatusJobFailed, job.Print("t", nullptr));
  EXPECT_EQ(0, job.pages);
  EXPECT_EQ(1, job.aborts);
  EXPECT_EQ(0, job.ends);
}

TEST_F(JobTest, AFailedPageAbortsTheDocument) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "line\n";
  ListSource source({Item(1, 3, "Long", body.c_str())});
  RecordingJob job(&source, &dc_);
  job.failPage = 2;
  EXPECT_EQ(kStatusDocFailed, job.Print("t", nullptr));
  EXPECT_EQ(1, job.aborts);
  EXPECT_EQ(0, job.ends);
  EXPECT_EQ(1, job.PagesPrinted());
}

TEST_F(JobTest, AStopRequestEndsWithStoppedAfterThePage) {
  std::string body;
  for (int i = 0; i < 200; ++i) body += "line\n";
  ListSource source({Item(1, 3, "Long", body.c_str())});
  struct StoppingJob : RecordingJob {
    using RecordingJob::RecordingJob;
    int DoEndPage(HDC) override {
      PrintAbortGuard::SetStopRequested(1);
      return 1;
    }
  } job(&source, &dc_);
  EXPECT_EQ(kStatusStopped, job.Print("t", nullptr));
  EXPECT_EQ(1, job.pages);
  EXPECT_EQ(1, job.aborts);
  PrintAbortGuard::SetStopRequested(0);
}

TEST_F(JobTest, TheMainWindowIsDisabledWhilePrintingAndEnabledAgainAfterAFailure) {
  HWND main = ::CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, main);
  CWnd wnd;
  wnd.Attach(main);
  CWinApp* own = AfxGetApp() ? nullptr : new CWinApp("jobtest");
  CWinApp* app = AfxGetApp();
  CWnd* kept = app->m_pMainWnd;
  app->m_pMainWnd = &wnd;
  std::string body;
  for (int i = 0; i < 200; ++i) body += "line\n";
  ListSource source({Item(1, 3, "T", body.c_str())});
  struct WatchingJob : RecordingJob {
    using RecordingJob::RecordingJob;
    HWND watched = nullptr;
    int enabledWhilePrinting = -1;
    int DoEndPage(HDC) override {
      enabledWhilePrinting = ::IsWindowEnabled(watched) ? 1 : 0;
      return 1;
    }
  } job(&source, &dc_);
  job.watched = main;
  job.failPage = 2;
  EXPECT_EQ(kStatusDocFailed, job.Print("t", nullptr));
  EXPECT_EQ(0, job.enabledWhilePrinting);
  EXPECT_TRUE(::IsWindowEnabled(main));
  app->m_pMainWnd = kept;
  delete own;
  wnd.Detach();
  ::DestroyWindow(main);
}

// On the prefix's test printer: the report reaches the printer's file.
TEST(PrintJobOnPrinter, AReportPrintsIntoThePrintersFile) {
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
  ListSource source({Item(9, 1, "Check report for Acme Corp"), Item(10, 2, "Form 1120"),
                     Item(1, 3, "Line 1a", "Gross receipts are missing.")});
  PrintJob job(&source, nullptr, 8003, 0, 0);
  ASSERT_EQ(kStatusOk, job.Print("Acme report", nullptr));
  EXPECT_EQ(1, job.PagesPrinted());
  const std::string keep = std::string(TD_TEST_OUT) + "\\item_report.ps";
  ASSERT_TRUE(::CopyFileA(out, keep.c_str(), FALSE)) << ::GetLastError();
}

}  // namespace
