// The find panel over fixture sources: queries and their hits (quotes, word
// starts, an unmatched quote), the count text, Enter by the focus, Go to
// with and without "keep open", a cancelled search that does not empty the
// next, the progress window from the second report on, and the phrase
// source over a written phrase file.
#include "ui/FindPanel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Shared log of visits: a hit appends its text here on GoTo, so a test reads from one vector which
// rows were gone to and in what order. The fixture owns it and both sources point at it, so it has
// to outlive the hits they make.
struct Visits {
  std::vector<std::string> texts;
};

class VisitHit : public SearchHit {
 public:
  explicit VisitHit(Visits* visits) : visits_(visits) {}
  StatusCode GoTo() override {
    visits_->texts.push_back(text);
    return kStatusOk;
  }

 private:
  Visits* visits_;
};

// Lists its texts that match; may cancel or report progress as it goes.
class TextSource : public SearchSource {
 public:
  TextSource(std::vector<std::string> texts, Visits* visits) : texts_(std::move(texts)), visits_(visits) {}
  // Works in a fixed order: progress reports, then the cancel flag, then the texts. A search
  // cancelled in the first two steps therefore adds no hit, and it still returns kStatusOk, so the
  // panel has to learn of the cancel from the flag and not from the status.
  StatusCode Search(uint32_t, const SearchQuery& query, HitList& hits) override {
    ++runs;
    for (int i = 0; i < reports; ++i) {
      ReportSearchProgress();
      // The panel's window is looked at during the search because it is gone once Find returns.
      // The tests afterwards compare this pointer with null and do not follow it.
      if (progressSeen == nullptr && panel != nullptr) progressSeen = panel->GetProgress();
      // Overwritten at each report, so after the loop it holds the state at the last report that
      // still found a window.
      if (panel != nullptr && panel->GetProgress() != nullptr) opened = panel->GetProgress()->WasOpened();
      // The user's Cancel on the shown window.
      if (pressCancel && opened && panel->GetProgress() != nullptr)
        panel->GetProgress()->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    if (cancel) SetSearchCancelled(1);
    for (const std::string& t : texts_) {
      if (IsSearchCancelled()) break;
      if (!query.Matches(t.c_str())) continue;
      auto* hit = new VisitHit(visits_);
      hit->text = t;
      // A failing Add ends the search at once and its status goes back to the caller; the texts
      // after it are not tried.
      StatusCode status = hits.Add(hit);
      if (status != kStatusOk) return status;
    }
    return kStatusOk;
  }
  // How often Search was called, counted even when it was cancelled or found nothing; this is how
  // the tests see whether the panel ran a source.
  int runs = 0, reports = 0;
  bool cancel = false, opened = false, pressCancel = false;
  // Null means the progress window is not looked at. SetUp sets it for forms_ alone, so lines_
  // does not watch the window.
  FindPanel* panel = nullptr;
  SearchProgressWindow* progressSeen = nullptr;

 private:
  std::vector<std::string> texts_;
  Visits* visits_;
};

std::vector<std::string> Rows(CListBox& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back(static_cast<const char*>(text));
  }
  return rows;
}

// The buffer starts empty, so a window without text gives "". Text beyond 255 characters is cut.
std::string Text(HWND w) {
  char text[256] = "";
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

class FindPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is visible and has a caption because the Go to test checks whether it was hidden,
    // and the focus tests need a window that can take the focus.
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(0, 0, 640, 480),
                               nullptr, 0));
    // The constructor writes the panel's address into holder_; ClosingClearsTheHolder checks that
    // closing the window sets it back to null.
    panel_ = new FindPanel(&holder_, nullptr);
    ASSERT_EQ(panel_, holder_);
    forms_.panel = panel_;
    // The order of these two calls is the order of the rows: hits of forms_ come before those of
    // lines_.
    panel_->AddSource(&forms_);
    panel_->AddSource(&lines_);
    ASSERT_TRUE(panel_->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 450, 330), &host_, 1));
    // The cancel flag belongs to the process and not to the panel, so a value left by an earlier
    // test would carry over into this one.
    SetSearchCancelled(0);
  }
  // The panel object outlives its window, so a test may already have destroyed the window and
  // m_hWnd is checked first. The host goes last because it is the parent: destroying it first
  // would take the panel's window with it.
  void TearDown() override {
    if (panel_ != nullptr && panel_->m_hWnd != nullptr) panel_->DestroyWindow();
    delete panel_;
    host_.DestroyWindow();
  }
  HWND Item(int id) { return ::GetDlgItem(panel_->m_hWnd, id); }
  // Sends the button's notification straight to the panel, so a disabled Find button does not stop
  // it. SendMessage returns when the handler is done, and the rows can be read right after.
  void Find(const char* query) {
    ::SetWindowTextA(Item(kFindQuery), query);
    panel_->SendMessage(WM_COMMAND, MAKEWPARAM(kFindButton, BN_CLICKED), LPARAM(Item(kFindButton)));
  }

  CWnd host_;
  FindPanel* holder_ = nullptr;
  FindPanel* panel_ = nullptr;
  Visits visits_;
  // "Cost of goods sold" is in both sources with different capitals, so a query for it shows one
  // hit from each and also that case is ignored.
  TextSource forms_{{"Form 4562 (Depreciation)", "Schedule L", "Form 1125-A Cost of Goods Sold"}, &visits_};
  TextSource lines_{{"Gross receipts or sales", "Cost of goods sold", "Salaries and wages", "Bad debts"}, &visits_};
};

TEST_F(FindPanelTest, QueriesListTheHitsOfEverySourceInOrder) {
  // Each term has to match. "of goods" with form takes the Form 1125-A row, since the plain "Cost
  // of goods sold" has no word starting with form; sal wag matches the starts of two words in
  // "Salaries and wages".
  const struct {
    const char* query;
    std::vector<std::string> rows;
    const char* count;
  } cases[] = {
      {"cost", {"Form 1125-A Cost of Goods Sold", "Cost of goods sold"}, "Places found: 2"},
      {"\"goods sold\"", {"Form 1125-A Cost of Goods Sold", "Cost of goods sold"}, "Places found: 2"},
      {"\"of goods\" form", {"Form 1125-A Cost of Goods Sold"}, "Places found: 1"},
      {"depreciation", {"Form 4562 (Depreciation)"}, "Places found: 1"},
      {"ages", {}, "No places found"},         // inside a word only
      {"\"bad debts", {}, "No places found"},  // the unmatched quote stays in the text
      {"sal wag", {"Salaries and wages"}, "Places found: 1"},
  };
  for (const auto& c : cases) {
    Find(c.query);
    EXPECT_EQ(c.rows, Rows(*panel_->GetResults())) << c.query;
    EXPECT_EQ(c.count, Text(Item(kFindCount))) << c.query;
    // The first row is selected after a search with hits; without rows the list box answers -1.
    EXPECT_EQ(c.rows.empty() ? -1 : 0, panel_->GetResults()->GetCurSel()) << c.query;
  }
}

TEST_F(FindPanelTest, EnterChoosesByTheFocusAndSendsNothingWithoutAQueryOrRows) {
  const struct {
    const char* query;
    bool search;  // rows to start with
    int focus;
    int runs;
    size_t visits;
  } cases[] = {
      {"", false, kFindQuery, 0, 0},         // empty query: no Find
      {"sales", false, kFindQuery, 1, 0},    // Find
      {"sales", false, kFindButton, 1, 0},   // Find
      {"sales", false, kFindResults, 0, 0},  // Go to without rows
      {"sales", true, kFindResults, 0, 1},   // Go to
      {"sales", true, kFindGoTo, 0, 1},      // Go to
  };
  for (const auto& c : cases) {
    // Empties the hits and then redraws the list from them, so the rows of the case before cannot
    // serve as the target of Go to.
    panel_->GetHits().DeleteAll();
    panel_->FillResults();
    ::SetWindowTextA(Item(kFindQuery), c.query);
    if (c.search) Find(c.query);
    // Cleared after the preparing Find, so the counts below come from OnEnter alone. The box for
    // keeping open is ticked next, since Go to would otherwise hide the host and the later cases
    // could not set the focus.
    forms_.runs = 0;
    visits_.texts.clear();
    ::SendMessageA(Item(kFindKeepOpen), BM_SETCHECK, BST_CHECKED, 0);
    ::SetFocus(Item(c.focus));
    panel_->OnEnter();
    EXPECT_EQ(c.runs, forms_.runs) << c.query << " " << c.focus;
    EXPECT_EQ(c.visits, visits_.texts.size()) << c.query << " " << c.focus;
  }
}

TEST_F(FindPanelTest, GoToHidesTheFloatingPanelUnlessKeptOpen) {
  Find("sales");
  ASSERT_EQ(1, panel_->GetResults()->GetCount());
  ::SendMessageA(Item(kFindKeepOpen), BM_SETCHECK, BST_CHECKED, 0);
  panel_->SendMessage(WM_COMMAND, MAKEWPARAM(kFindGoTo, BN_CLICKED), LPARAM(Item(kFindGoTo)));
  EXPECT_EQ(std::vector<std::string>{"Gross receipts or sales"}, visits_.texts);
  EXPECT_TRUE(host_.IsWindowVisible()) << "kept open";
  EXPECT_EQ(panel_->m_hWnd, ::GetFocus()) << "the focus back on the panel";
  ::SendMessageA(Item(kFindKeepOpen), BM_SETCHECK, BST_UNCHECKED, 0);
  // Called directly this time, without the button's message. The log is not cleared in between, so
  // two texts mean that both ways reached the hit.
  panel_->GoToHit();
  EXPECT_EQ(2u, visits_.texts.size());
  EXPECT_FALSE(host_.IsWindowVisible()) << "hidden before going";
}

TEST_F(FindPanelTest, ACancelledSearchDoesNotEmptyTheNext) {
  forms_.cancel = true;
  Find("cost");
  // The flag stays set after the search has ended. The test does not clear it, so the second Find
  // gives rows only if the panel resets it at the start.
  EXPECT_EQ(1, IsSearchCancelled());
  EXPECT_EQ(0, lines_.runs) << "the sources after a cancel do not run";
  EXPECT_TRUE(Rows(*panel_->GetResults()).empty());
  forms_.cancel = false;
  Find("cost");
  EXPECT_EQ((std::vector<std::string>{"Form 1125-A Cost of Goods Sold", "Cost of goods sold"}),
            Rows(*panel_->GetResults()));
}

TEST_F(FindPanelTest, TheProgressWindowAppearsFromTheSecondReport) {
  // One report makes the window object but does not open it; with two or three it has been opened.
  // The hits stay the same in each case.
  for (int reports : {1, 2, 3}) {
    forms_.reports = reports;
    forms_.opened = false;
    forms_.progressSeen = nullptr;
    Find("cost");
    EXPECT_NE(nullptr, forms_.progressSeen) << reports;
    EXPECT_EQ(reports >= 2, forms_.opened) << reports;
    EXPECT_EQ(nullptr, panel_->GetProgress()) << "gone after the search";
    EXPECT_FALSE(HasSearchProgressSink());
    EXPECT_EQ(2, panel_->GetResults()->GetCount()) << reports;
  }
}

TEST_F(FindPanelTest, CancelOnTheProgressWindowStopsTheSearch) {
  forms_.reports = 3;
  forms_.pressCancel = true;
  // Taken before the search so the check below compares with the dialogs already alive and does
  // not assume zero.
  const int live = StatusDialog::LiveCount();
  Find("cost");
  EXPECT_TRUE(forms_.opened);
  EXPECT_EQ(1, IsSearchCancelled());
  EXPECT_EQ(0, lines_.runs) << "the sources after a cancel do not run";
  EXPECT_EQ(nullptr, panel_->GetProgress());
  EXPECT_FALSE(HasSearchProgressSink());
  EXPECT_EQ(live, StatusDialog::LiveCount()) << "the window went with its object";
  forms_.pressCancel = false;
  forms_.reports = 0;
  Find("cost");
  EXPECT_EQ(2, panel_->GetResults()->GetCount()) << "the next search runs whole";
}

TEST_F(FindPanelTest, FindIsEnabledWithAQueryAndGoToWithASelectedRow) {
  ::SetWindowTextA(Item(kFindQuery), "");
  EXPECT_FALSE(::IsWindowEnabled(Item(kFindButton)));
  ::SetWindowTextA(Item(kFindQuery), "x");
  EXPECT_TRUE(::IsWindowEnabled(Item(kFindButton)));
  // Text in the query is not enough for Go to: there is no row yet. After Find the first row is
  // selected, which enables it.
  EXPECT_FALSE(::IsWindowEnabled(Item(kFindGoTo)));
  Find("debts");
  EXPECT_TRUE(::IsWindowEnabled(Item(kFindGoTo)));
}

TEST_F(FindPanelTest, ARefusedDockBeepsAndTheResultsAreShownAgain) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Find("cost");
  // Empties the box but not the panel's hits, so the rows expected at the end can come only from
  // filling it again out of the kept hits.
  panel_->GetResults()->ResetContent();
  // The host has no dock bar: the move is refused and the panel stays.
  EXPECT_EQ(kStatusWindowRefused, panel_->HandleBaseRequest(0x2800));
  int beeps = 0;
  for (const AfxTestHook::Shown& shown : AfxTestHook::Transcript()) beeps += shown.kind == AfxTestHook::kBeep ? 1 : 0;
  EXPECT_EQ(1, beeps);
  EXPECT_EQ(&host_, panel_->GetParent());
  EXPECT_EQ((std::vector<std::string>{"Form 1125-A Cost of Goods Sold", "Cost of goods sold"}), Rows(*panel_->GetResults()));
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(FindPanelTest, ClosingClearsTheHolder) {
  // Only the window goes here; panel_ still points at the object, which TearDown deletes.
  panel_->DestroyWindow();
  EXPECT_EQ(nullptr, holder_);
}

TEST(PhraseSourceTest, ListsTheMatchingPhrasesOfItsLibrarysFile) {
  char folder[MAX_PATH];
  ::GetTempPathA(sizeof folder, folder);
  // A name of this process's own: other tests share the prefix's folder.
  const std::string path =
      std::string(folder) + "td_phrases_" + std::to_string(::GetCurrentProcessId()) + ".phr";
  const std::vector<PhraseRecord> records = {
      {"Sales", "F1120", "L1A"}, {"Gross sales", "F1120", "L1A"}, {"Rent paid", "F1120", "L16"}};
  // Written by the program's own writer, so the test follows the file format without spelling it
  // out.
  const std::vector<uint8_t> bytes = WritePhraseFile("F1120", records);
  // Binary mode, or the C library would turn each line-feed byte into two and shift the data after
  // it.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  const struct {
    const char* library;
    const char* query;
    std::vector<std::string> hits;
  } cases[] = {
      {"F1120", "sales", {"Sales", "Gross sales"}},
      {"F1120", "rent", {"Rent paid"}},
      {"F1120S", "sales", {}},  // another library's file
      {"f1120", "sales", {}},   // names compare with case
  };
  for (const auto& c : cases) {
    PhraseSource source;
    source.SetFile(path, c.library);
    SearchQuery query;
    ASSERT_EQ(kStatusOk, query.Parse(c.query));
    HitList hits;
    EXPECT_EQ(kStatusOk, source.Search(0, query, hits));
    std::vector<std::string> got;
    for (uint16_t i = 0; i < hits.Count(); ++i) {
      StatusCode st = kStatusOk;
      SearchHit* hit = hits.GetAt(&st, i);
      ASSERT_NE(nullptr, hit);
      // Checked before the cast in the next line, which relies on the hit being a PhraseHit.
      EXPECT_EQ(uint32_t(PhraseHit::kTypeId), hit->TypeId());
      EXPECT_EQ("F1120", static_cast<PhraseHit*>(hit)->form);
      EXPECT_EQ(kStatusOk, hit->GoTo()) << "goes nowhere";
      got.push_back(hit->text);
    }
    EXPECT_EQ(c.hits, got) << c.library << " " << c.query;
  }
  // A file that is not there counts as a source without phrases: the status is kStatusOk and the
  // list stays empty.
  PhraseSource missing;
  missing.SetFile(path + ".none", "F1120");
  SearchQuery query;
  query.Parse("sales");
  HitList hits;
  EXPECT_EQ(kStatusOk, missing.Search(0, query, hits));
  EXPECT_EQ(0, hits.Count());
  ::DeleteFileA(path.c_str());
}

}  // namespace
