// The selection review panel driven by a test owner: the walk to the end and
// back, a walk that yields nothing yet, the state pictures and their buffer,
// the frame title, the command posted for each item shown, and restart.
#include "workspace/CaptionPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/App.h"
#include "render/FormattedText.h"

namespace {

CWinApp theApp("taxdesk");

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Item {
  std::string text;
  uint16_t state;
  std::string entry;
};

// A walk over a fixed list of items; finished once it ran past the last.
class Selection : public ReviewSelection {
 public:
  explicit Selection(std::vector<Item>* items, bool* finishes) : items_(items), finishes_(finishes) {}
  StatusCode Restart() override {
    at_ = -1;
    finished_ = false;
    ++restarts;
    return 0;
  }
  FormattedText* NextContent(StatusCode*) override {
    if (at_ + 1 >= int(items_->size())) {
      if (*finishes_) finished_ = true;
      return nullptr;
    }
    return Make(++at_);
  }
  FormattedText* PreviousContent(StatusCode*) override { return at_ > 0 ? Make(--at_) : nullptr; }
  FormattedText* CurrentContent(StatusCode*) override { return at_ >= 0 ? Make(at_) : nullptr; }
  uint16_t SourceInfo() override { return at_ >= 0 ? (*items_)[size_t(at_)].state : 0; }
  int IsWalkFinished() override { return finished_; }
  int GetCurrentEntryTitle(TextString& out) override {
    if (at_ < 0) return 0;
    out.AssignText((*items_)[size_t(at_)].entry.c_str());
    return 1;
  }
  int GetItemCount() override { return int(items_->size()); }
  int HasPreviousItem() override { return at_ > 0; }
  StatusCode CurrentReference(uint32_t* instance, uint16_t* field, uint16_t* sub) override {
    *instance = at_ >= 0 ? 7 : 0;
    *field = uint16_t(at_ + 1);
    *sub = 0;
    return 0;
  }
  int restarts = 0;

 private:
  FormattedText* Make(int i) {
    auto* text = new FormattedText;
    text->AddRun((*items_)[size_t(i)].text);
    return text;
  }
  std::vector<Item>* items_;
  bool* finishes_;
  int at_ = -1;
  bool finished_ = false;
};

// A static control that records what it was asked to show.
class Display : public ReviewDisplay {
 public:
  Display(CWnd* parent, const TemplateItem& item, std::vector<std::string>* shown) : shown_(shown) {
    window_.CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | item.style, item.Rect(), parent, item.id);
  }
  CWnd* GetWindow() override { return &window_; }
  int HasTarget() override { return 1; }
  StatusCode ShowItem(FormattedText* item) override {
    shown_->push_back(item->PlainText());
    delete item;
    return 0;
  }
  StatusCode ShowText(const char* text) override {
    shown_->push_back(std::string("text:") + text);
    return 0;
  }
  const TextContentSource* GetPrintSource() override { return nullptr; }

 private:
  CWnd window_;
  std::vector<std::string>* shown_;
};

class Owner : public SelectionReviewModule {
 public:
  ReviewSelection* MakeSelection(StatusCode*) override {
    selection = new Selection(&items, &finishes);
    return selection;
  }
  ReviewDisplay* MakeDisplay(StatusCode*, DocumentObject*, CaptionPanel* panel, const TemplateItem& item) override {
    return new Display(panel, item, &shown);
  }
  StatusCode GoToField(uint32_t instance, uint16_t field, uint16_t) override {
    fields.push_back({instance, field});
    return 0;
  }
  std::vector<Item> items;
  bool finishes = true;
  Selection* selection = nullptr;
  std::vector<std::string> shown;
  std::vector<std::pair<uint32_t, uint16_t>> fields;
};

std::string WindowText(HWND w) {
  char text[256] = "";
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

// Counts the 11108 commands that reach the main window.
class MainWindow : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kCmdReviewShown) ++shown;
    return CWnd::OnCommand(wParam, lParam);
  }
  int shown = 0;
};

void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

struct CaptionPanelTest : ::testing::Test {
  CaptionPanelTest() {
    EXPECT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_CAPTION, CRect(0, 0, 400, 300), nullptr, 0));
    theApp.m_pMainWnd = &frame;
    owner.items = {{"First item", 1, "Entry one"}, {"Second item", 1, "Entry one"}, {"Third item", 2, "Entry two"}};
  }
  void Make() {
    StatusCode status = owner.CreatePanel(&panel, &frame);
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &frame, 1));
    Pump();
  }
  ~CaptionPanelTest() override {
    delete panel;
    theApp.m_pMainWnd = nullptr;
    frame.DestroyWindow();
  }
  MainWindow frame;
  Owner owner;
  CaptionPanel* panel = nullptr;
};

TEST_F(CaptionPanelTest, WalksToTheEndAndBack) {
  Make();
  EXPECT_EQ(RGB(255, 0, 255), panel->GetKeyColour());
  EXPECT_EQ((std::vector<std::string>{"First item"}), owner.shown);
  EXPECT_EQ(1, frame.shown);
  // Floating: the frame's title names the entry, the caption is hidden.
  EXPECT_EQ("Review: Entry one", WindowText(frame.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(panel->GetCaptionWindow()->m_hWnd));

  const struct {
    UINT command;
    std::string shown;
    int end;
    std::string title;
  } steps[] = {
      {kCmdReviewNext, "Second item", 0, "Review: Entry one"},
      {kCmdReviewNext, "Third item", 0, "Review: Entry two"},
      {kCmdReviewNext, "text:That was the last item.", 1, "Review: Entry two"},
      // Previous after the end shows the last item again.
      {kCmdReviewPrevious, "Third item", 0, "Review: Entry two"},
      {kCmdReviewPrevious, "Second item", 0, "Review: Entry one"},
  };
  for (const auto& step : steps) {
    panel->SendMessage(WM_COMMAND, step.command, 0);
    Pump();
    ASSERT_FALSE(owner.shown.empty());
    EXPECT_EQ(step.shown, owner.shown.back()) << step.shown;
    EXPECT_EQ(step.end, panel->IsAtEnd()) << step.shown;
    EXPECT_EQ(step.title, WindowText(frame.m_hWnd)) << step.shown;
  }
  // One command for every item shown, the end text included.
  EXPECT_EQ(6, frame.shown);
  // The field of the current item (the second).
  panel->SendMessage(WM_COMMAND, kCmdReviewGoToField, 0);
  ASSERT_EQ(1u, owner.fields.size());
  EXPECT_EQ(7u, owner.fields[0].first);
  EXPECT_EQ(2, owner.fields[0].second);
}

// The frame title is the panel's title text (string 11101) with the current
// entry's title, whatever text the panel's window was made with; a value
// without a string leaves the window's text as the format.
TEST_F(CaptionPanelTest, TheFrameTitleNamesTheEntryWhateverTheWindowText) {
  const struct {
    const char* windowText;
    uint32_t value;
    const char* first;   // after the first item
    const char* second;  // after two steps (the third item, another entry)
  } cases[] = {
      {"", kCaptionPanelTitle, "Review: Entry one", "Review: Entry two"},
      {"Review: ", kCaptionPanelTitle, "Review: Entry one", "Review: Entry two"},
      {"Review: %s", kCaptionPanelTitle, "Review: Entry one", "Review: Entry two"},
      {"Walk: %s", 0xFFFF, "Walk: Entry one", "Walk: Entry two"},
      {"Walk", 0xFFFF, "Walk", "Walk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowText);
    owner.shown.clear();
    StatusCode status = 0;
    auto* made = new CaptionPanel(&status, &panel, &owner, &frame, c.value, kCaptionPanelTemplate);
    ASSERT_EQ(0, status);
    ASSERT_TRUE(made->Create(nullptr, c.windowText, WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &frame, 1));
    Pump();
    EXPECT_EQ(c.first, WindowText(frame.m_hWnd));
    made->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
    made->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
    EXPECT_EQ("Third item", owner.shown.back());
    EXPECT_EQ(c.second, WindowText(frame.m_hWnd));
    delete made;
    panel = nullptr;
    frame.SetWindowText("frame");
  }
}

TEST_F(CaptionPanelTest, NothingYetLeavesTheDisplayAsItWas) {
  owner.finishes = false;
  Make();
  for (int i = 0; i < 3; ++i) panel->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
  const std::vector<std::string> before = owner.shown;
  EXPECT_EQ(0, panel->ShowNextItem());
  EXPECT_EQ(before, owner.shown);
  EXPECT_EQ(0, panel->IsAtEnd());
}

TEST_F(CaptionPanelTest, PicturesFollowTheStateAndKeepALargeEnoughBuffer) {
  owner.items = {{"a", 0, "E"}, {"b", 0, "E"}, {"c", 1, "E"}, {"d", 2, "E"}};
  Make();
  // State 0: bitmap 11102 (32 x 32) at the picture item's place.
  EXPECT_EQ(CRect(6, 6, 38, 38), panel->GetPictureRect());
  EXPECT_EQ(1, panel->GetBufferCount());
  // The same state: nothing reloaded.
  panel->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
  EXPECT_EQ(0, panel->GetPictureState());
  EXPECT_EQ(1, panel->GetBufferCount());
  // State 1: 11101 (40 x 40) is larger: a new buffer.
  panel->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
  EXPECT_EQ(CRect(6, 6, 46, 46), panel->GetPictureRect());
  EXPECT_EQ(2, panel->GetBufferCount());
  // State 2: 11100 (28 x 28) fits the buffer kept.
  panel->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
  EXPECT_EQ(CRect(6, 6, 34, 34), panel->GetPictureRect());
  EXPECT_EQ(2, panel->GetBufferCount());
  EXPECT_EQ(40, panel->GetBufferSize().cx);
  // The picture's key colour lets the panel's background through.
  Pump();
  panel->UpdateWindow();
  HDC dc = ::GetDC(panel->m_hWnd);
  const COLORREF corner = ::GetPixel(dc, 6, 6);
  ::ReleaseDC(panel->m_hWnd, dc);
  EXPECT_NE(RGB(255, 0, 255), corner);
}

TEST_F(CaptionPanelTest, RestartShowsTheFirstItemAgain) {
  Make();
  panel->SendMessage(WM_COMMAND, kCmdReviewNext, 0);
  panel->SendMessage(WM_COMMAND, kCmdReviewRestart, 0);
  EXPECT_EQ(1, owner.selection->restarts);
  EXPECT_EQ("First item", owner.shown.back());
}

TEST_F(CaptionPanelTest, CaptionFontFollowsThePictureHeight) {
  Make();
  // The caption window is made for item 11107 with a font two thirds of
  // the first item's picture height (state 1: 40), right of the picture.
  ASSERT_NE(nullptr, panel->GetCaptionFont());
  LOGFONTA lf = {};
  ::GetObjectA(panel->GetCaptionFont(), sizeof lf, &lf);
  EXPECT_EQ(26, lf.lfHeight);
  EXPECT_STREQ("Liberation Sans", lf.lfFaceName);
  CRect r;
  ::GetWindowRect(panel->GetCaptionWindow()->m_hWnd, &r);
  ::MapWindowPoints(nullptr, panel->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(46 + 8, r.left);
  EXPECT_EQ(26, r.Height());
  EXPECT_EQ(6 + (40 - 26) / 2, r.top);
}

}  // namespace
