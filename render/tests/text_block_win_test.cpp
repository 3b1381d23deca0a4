// Text blocks on a memory DC: word breaks, line layout, the fonts and colour
// of each run kind, the drawn range, the print block's scroll position, and
// the text print job's pages (recorded, then on the test printer).
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "render/PrintJob.h"
#include "render/TextBlock.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Drawn {
  std::string text;
  int x, y;
  HGDIOBJ font;
  COLORREF colour;
};

class ScreenBlock : public TextBlock {
 public:
  explicit ScreenBlock(HDC dc) : dc_(dc) {
    StatusCode status = kStatusOk;
    CreateFonts(&status, dc_);
  }
  int32_t Extent(const std::string& text, uint8_t flags = 0) {
    LayoutRun run;
    run.text = text;
    run.flags = flags;
    HGDIOBJ old = ::SelectObject(dc_, FontFor(run));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
    ::SelectObject(dc_, old);
    return size.cx;
  }
  std::vector<Drawn> drawn;

 protected:
  std::string FaceName(HDC) override { return "Liberation Sans"; }
  int16_t FontHeight() override { return -16; }
  HDC AcquireDC() override { return dc_; }
  void ReleaseDC(HDC) override {}
  void DrawRun(HDC dc, const LayoutRun& run) override {
    drawn.push_back({run.text, int(run.x), int(run.y), ::GetCurrentObject(dc, OBJ_FONT), ::GetTextColor(dc)});
  }

 private:
  HDC dc_;
};

class TextBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { dc_ = ::CreateCompatibleDC(nullptr); }
  void TearDown() override { ::DeleteDC(dc_); }
  HDC dc_ = nullptr;
};

FormattedText* Text(std::initializer_list<std::pair<const char*, uint8_t>> runs) {
  auto* text = new FormattedText;
  for (const auto& r : runs) {
    if (r.first == nullptr) {
      text->AddParagraphBreak();
    } else {
      text->AddRun(r.first, r.second);
    }
  }
  return text;
}

TEST_F(TextBlockTest, TheFiveFontsExistAndEachRunKindGetsItsFont) {
  ScreenBlock block(dc_);
  ASSERT_NE(nullptr, block.NormalFont());
  ASSERT_NE(nullptr, block.BoldFont());
  ASSERT_NE(nullptr, block.ItalicFont());
  ASSERT_NE(nullptr, block.LinkFont());
  ASSERT_NE(nullptr, block.BoldItalicFont());
  block.SetContent(nullptr, Text({{"plain ", 0}, {"bold ", kRunBold}, {"link ", kRunLink},
                                  {"all ", kRunBold | kRunItalic | kRunLink}, {"italic", kRunItalic}}));
  ASSERT_EQ(kStatusOk, block.LayOut(2000));
  ::SetTextColor(dc_, RGB(0, 0, 0));
  block.DrawLines(dc_, 0, 1000, 0, 2000, RGB(0, 0, 255));
  ASSERT_EQ(5u, block.drawn.size());
  const struct {
    HFONT font;
    COLORREF colour;
  } expected[] = {{block.NormalFont(), RGB(0, 0, 0)},
                  {block.BoldFont(), RGB(0, 0, 0)},
                  {block.LinkFont(), RGB(0, 0, 255)},
                  {block.BoldItalicFont(), RGB(0, 0, 255)},  // not underlined, still the link colour
                  {block.ItalicFont(), RGB(0, 0, 0)}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(expected[i].font, block.drawn[i].font) << block.drawn[i].text;
    EXPECT_EQ(expected[i].colour, block.drawn[i].colour) << block.drawn[i].text;
  }
  EXPECT_EQ(RGB(0, 0, 0), ::GetTextColor(dc_));
  // One line, the runs side by side.
  for (size_t i = 1; i < 5; ++i) EXPECT_GT(block.drawn[i].x, block.drawn[i - 1].x);
}

TEST_F(TextBlockTest, LinesBreakAtBlanksWithinTheWidthAndParagraphsStartNewLines) {
  ScreenBlock block(dc_);
  const int32_t width = std::max(block.Extent("alpha beta"), block.Extent("gamma delta")) + 2;
  block.SetContent(nullptr, Text({{"alpha beta gamma delta", 0}, {nullptr, 0}, {"epsilon", kRunBold}}));
  ASSERT_EQ(kStatusOk, block.LayOut(width));
  block.DrawLines(dc_, 0, 100000, 0, 100000, 0);
  std::vector<std::string> texts;
  for (const Drawn& d : block.drawn) texts.push_back(d.text);
  EXPECT_EQ((std::vector<std::string>{"alpha beta", "gamma delta", "epsilon"}), texts);
  ASSERT_EQ(3u, block.drawn.size());
  EXPECT_LT(block.drawn[0].y, block.drawn[1].y);
  EXPECT_LT(block.drawn[1].y, block.drawn[2].y);
  for (size_t i = 0; i < block.RunCount(); ++i) EXPECT_LE(block.Run(i)->width, width) << i;
  EXPECT_EQ(block.Run(2)->y + block.Run(2)->height, block.Height());
}

TEST_F(TextBlockTest, AWordWiderThanTheLineIsCutAtTheWidth) {
  ScreenBlock block(dc_);
  const std::string word(60, 'M');
  const int32_t width = block.Extent("MMMMMMMMMM");
  block.SetContent(nullptr, Text({{word.c_str(), 0}}));
  ASSERT_EQ(kStatusOk, block.LayOut(width));
  std::string joined;
  for (size_t i = 0; i < block.RunCount(); ++i) {
    EXPECT_LE(block.Run(i)->width, width);
    joined += block.Run(i)->text;
  }
  EXPECT_GT(block.RunCount(), 1u);
  EXPECT_EQ(word, joined);
}

TEST_F(TextBlockTest, TheDrawnRangeIsClampedToTheBlocksHeight) {
  ScreenBlock block(dc_);
  block.SetContent(nullptr, Text({{"one", 0}, {nullptr, 0}, {"two", 0}, {nullptr, 0}, {"three", 0}}));
  ASSERT_EQ(kStatusOk, block.LayOut(1000));
  const int32_t h = block.Height();
  const int32_t line = block.Run(1)->y - block.Run(0)->y;
  ASSERT_GT(line, 0);
  const struct {
    int32_t top, bottom;
    size_t runs;
  } cases[] = {{0, h * 10, 3}, {line, h * 10, 2}, {0, line - 1, 1}, {h, h * 10, 0}};
  for (const auto& c : cases) {
    block.drawn.clear();
    block.DrawLines(dc_, c.top, c.bottom, 0, 1000, 0);
    EXPECT_EQ(c.runs, block.drawn.size()) << c.top << ".." << c.bottom;
  }
  // Without a layout nothing is drawn.
  ScreenBlock empty(dc_);
  empty.DrawLines(dc_, 0, 100, 0, 100, 0);
  EXPECT_TRUE(empty.drawn.empty());
}

TEST_F(TextBlockTest, FindBreakGivesTheLastFittingBlankTheWholeTextOrNothing) {
  ScreenBlock block(dc_);
  // FindBreak measures on the drawing DC, which a layout sets: each case is
  // the first line of a layout at the width.
  struct Case {
    const char* text;
    const char* fits;  // the text whose width (+1) is the width
    size_t expected;
  } cases[] = {{"short", "short", 5}, {"one two three", "one two", 7}, {"nobreakshere", "nob", 0},
               {"one two three", "one", 3}};
  for (const Case& c : cases) {
    block.SetContent(nullptr, Text({{c.text, 0}}));
    const int32_t width = block.Extent(c.fits) + 1;
    ASSERT_EQ(kStatusOk, block.LayOut(width));
    // The first line's run ends where FindBreak put it (a hard break cuts a
    // word only when no blank fits).
    const LayoutRun* first = block.Run(0);
    ASSERT_NE(nullptr, first);
    if (c.expected > 0) {
      EXPECT_EQ(std::string(c.text, c.expected), first->text) << c.text;
    } else {
      EXPECT_LT(first->text.size(), strlen(c.text)) << c.text;
      EXPECT_LE(first->width, width);
    }
  }
}

class MemoryPrintBlock : public PrintTextBlock {
 public:
  using PrintTextBlock::PrintTextBlock;
  std::vector<std::string> drawn;

 protected:
  void DrawRun(HDC dc, const LayoutRun& run) override {
    if (run.y >= Top()) drawn.push_back(run.text);
    PrintTextBlock::DrawRun(dc, run);
  }
};

TEST_F(TextBlockTest, ThePrintBlockSkipsRunsAboveItsScrollTop) {
  StatusCode status = kStatusOk;
  MemoryPrintBlock block(&status, dc_);
  ASSERT_EQ(kStatusOk, status);
  block.SetContent(&status, Text({{"first", 0}, {nullptr, 0}, {"second", 0}}));
  ASSERT_EQ(kStatusOk, block.LayOut(1000));
  const int32_t secondY = block.Run(1)->y;
  block.SetTop(secondY);
  block.DrawLines(dc_, 0, block.Height() * 2, 0, 1000, 0);
  EXPECT_EQ((std::vector<std::string>{"second"}), block.drawn);
}

class RecordingTextJob : public TextPrintJob {
 public:
  RecordingTextJob(FormattedText* content, CDC* dc) : TextPrintJob(content, 8005, 8000, 6) { SetJobDC(dc, false); }
  int DoStartDoc(HDC, const DOCINFOA&) override { return 1; }
  int DoStartPage(HDC) override { return ++pages, 1; }
  int DoEndPage(HDC) override { return 1; }
  int DoEndDoc(HDC) override { return 1; }
  int DoAbortDoc(HDC) override { return ++aborts, 1; }
  int pages = 0, aborts = 0;
};

TEST_F(TextBlockTest, ATextJobPrintsAsManyPagesAsTheLayoutNeeds) {
  CDC dc;
  dc.Attach(::CreateCompatibleDC(nullptr));
  const struct {
    int paragraphs;
  } cases[] = {{1}, {200}};
  for (const auto& c : cases) {
    auto* content = new FormattedText;
    for (int i = 0; i < c.paragraphs; ++i) {
      content->AddRun("Paragraph " + std::to_string(i));
      content->AddParagraphBreak();
    }
    RecordingTextJob job(content, &dc);
    ASSERT_EQ(kStatusOk, job.Print("text", nullptr));
    ASSERT_GT(job.PageHeight(), 0);
    EXPECT_GE(job.PageCount(), 1);
    EXPECT_EQ(job.PageCount(), job.pages);
    if (c.paragraphs == 1) { EXPECT_EQ(1, job.pages); }
    if (c.paragraphs == 200) { EXPECT_GT(job.pages, 1); }
  }
  RecordingTextJob empty(new FormattedText, &dc);
  EXPECT_EQ(kStatusJobFailed, empty.Print("text", nullptr));
  EXPECT_EQ(0, empty.pages);
  EXPECT_EQ(1, empty.aborts);
  dc.DeleteDC();
}

TEST(TextPrintJob, TheControlConstructorCopiesOrReportsMissingContent) {
  struct Control : TextContentSource {
    bool has = false;
    FormattedText* CopyContent(StatusCode* status) const override {
      if (!has) {
        *status = kStatusNoTextContent;
        return nullptr;
      }
      auto* t = new FormattedText;
      t->AddRun("x");
      return t;
    }
  } control;
  StatusCode status = kStatusOk;
  TextPrintJob none(&status, &control, 8005, 8000, 6);
  EXPECT_EQ(kStatusNoTextContent, status);
  control.has = true;
  status = 7;
  TextPrintJob untouched(&status, &control, 8005, 8000, 6);
  EXPECT_EQ(7, status);
  status = kStatusOk;
  TextPrintJob copied(&status, &control, 8005, 8000, 6);
  EXPECT_EQ(kStatusOk, status);
}

TEST(TextPrintJobOnPrinter, ATextPagePrintsItsText) {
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
  auto* content = new FormattedText;
  content->AddRun("Estimated tax payments are due ");
  content->AddRun("April 15", kRunBold);
  content->AddRun(".");
  content->AddParagraphBreak();
  content->AddRun("See the instructions", kRunLink);
  TextPrintJob job(content, 8005, 8000, 6);
  ASSERT_EQ(kStatusOk, job.Print("Text page", nullptr));
  EXPECT_EQ(1, job.PagesPrinted());
  const std::string keep = std::string(TD_TEST_OUT) + "\\text_page.ps";
  ASSERT_TRUE(::CopyFileA(out, keep.c_str(), FALSE)) << ::GetLastError();
}

}  // namespace
