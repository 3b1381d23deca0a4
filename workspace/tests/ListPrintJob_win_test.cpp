// The list panel's print job: its report is the heading and one line per
// list line in order, printed on a memory DC standing in for the printer.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Afx.h"
#include "workspace/ListPrintJob.h"

namespace {

// Prints a real list box through a job whose printer calls are replaced, so no document reaches a
// spooler. The fixture owns the list box and a memory DC; the job reads the lines from the one and
// lays out pages on the other. The tests compare the collected report items first, then the texts
// and pages of a full print run.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

class RecordingJob : public ListPrintJob {
 public:
  RecordingJob(HWND list, CDC* dc) : ListPrintJob(list, 11355, 8005, 8000, 6) { SetJobDC(dc, false); }
  // The text is taken by its length, without relying on a terminator.
  void PrintText(CDC*, int, int, const char* text, int length) override {
    printed.push_back(std::string(text, size_t(length)));
  }
  int DoStartDoc(HDC, const DOCINFOA&) override { return 1; }
  // Counts the page, then answers 1; GDI reports success from these calls with a positive value.
  int DoStartPage(HDC) override { return ++pages, 1; }
  int DoEndPage(HDC) override { return 1; }
  int DoEndDoc(HDC) override { return 1; }
  int DoAbortDoc(HDC) override { return 1; }
  bool Printed(const std::string& text) const {
    for (const std::string& p : printed)
      if (p.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> printed;
  int pages = 0;
};

struct ListPrintTest : ::testing::Test {
  ListPrintTest() {
    // Without LBS_SORT the list box keeps the lines in the order they are added, which the report
    // test depends on.
    list = ::CreateWindowExA(0, "LISTBOX", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    dc.Attach(::CreateCompatibleDC(nullptr));
  }
  ~ListPrintTest() override {
    dc.DeleteDC();
    ::DestroyWindow(list);
  }
  void Add(const char* text) { ::SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text)); }
  HWND list;
  CDC dc;
};

TEST_F(ListPrintTest, TheReportIsTheHeadingThenEachLineInOrder) {
  struct Case {
    const char* what;
    std::vector<const char*> lines;
  } cases[] = {
      {"no lines", {}},
      {"lines with an ampersand and an empty one", {"Form 1120, copy 1", "Smith & Jones", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const char* line : c.lines) Add(line);
    // Made after the lines are added, so the job sees this case's content.
    RecordingJob job(list, &dc);
    std::vector<std::pair<int, std::string>> items;
    for (const PrintItem& item : job.Lines().Items()) items.push_back({item.kind, item.title});
    // Kind 9 is the heading and 10 a line. An empty line keeps its own item, and '&' is not
    // doubled here.
    std::vector<std::pair<int, std::string>> expected = {{9, "Entries"}};
    for (const char* line : c.lines) expected.push_back({10, line});
    EXPECT_EQ(items, expected);
  }
}

TEST_F(ListPrintTest, EveryLinePrintsAndLongListsTakeMorePages) {
  for (int i = 0; i < 150; ++i) Add(("Entry number " + std::to_string(i)).c_str());
  RecordingJob job(list, &dc);
  ASSERT_EQ(job.Print("Entries", nullptr), 0);
  EXPECT_GE(job.pages, 2);
  EXPECT_TRUE(job.Printed("Entries"));
  // Printed looks for a part of a text, but none of these numbers begins another below 150, so a
  // match is the entry meant.
  for (int i : {0, 75, 149}) EXPECT_TRUE(job.Printed("Entry number " + std::to_string(i))) << i;
}

}  // namespace
