// The page text above the entries: it takes its laid-out height, is cut at
// the room the page leaves, puts the entries 12 pixels below it and wraps
// again when its width changes.
#include "pages/PageTextControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/Afx.h"
#include "render/FormattedText.h"

namespace {

// The MFC framework has to be initialised before a CWnd can be created. GoogleTest runs this SetUp
// before the first test and deletes the registered environment itself.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

std::string Words(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "Enter the corporation's amounts as the books show them. ";
  return out;
}

class PageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
  }
  // The control goes first, while the window it lies in still exists.
  void TearDown() override {
    text.reset();
    parent.DestroyWindow();
  }
  // The control is created with no height (top and bottom are both 20), so any height a test sees
  // was given later. A second call in one test replaces the earlier control.
  void Make(const std::string& markup, LONG width) {
    StatusCode st = 0;
    text = std::make_unique<PageTextControl>(&st, nullptr);
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(text->Create(&parent, CRect(10, 20, 10 + width, 20)));
    FormattedText formatted;
    ASSERT_EQ(ParseMarkup(markup.c_str(), &formatted), 0);
    ASSERT_EQ(text->SetFormattedText(&formatted), 0);
    ASSERT_NE(text->Content(), nullptr);
  }
  RECT WindowRect() const {
    // Screen coordinates, turned into the parent's client coordinates as two points, so they
    // compare directly with the rectangles the tests pass in.
    RECT r;
    ::GetWindowRect(text->m_hWnd, &r);
    ::MapWindowPoints(nullptr, parent.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  CWnd parent;
  std::unique_ptr<PageTextControl> text;
};

TEST_F(PageTextTest, TakesItsHeightUpToTheRoomLeft) {
  struct Case {
    const char* name;
    int words;
    LONG roomBottom;
    int fits;
  };
  const Case cases[] = {{"one line in a tall room", 1, 480, 1}, {"many lines in a short room", 12, 60, 0}};
  for (const Case& c : cases) {
    Make(Words(c.words), 600);
    const int32_t height = text->Content()->Height();
    ASSERT_GT(height, 0) << c.name;
    RECT room = {10, 20, 610, c.roomBottom};
    EXPECT_EQ(text->FitInto(&room), c.fits) << c.name;
    // The last pixel row the text may use. A text 16 high that fits ends at 20 + 16 - 1 = 35, so
    // the entries start at 47; a text cut at 60 puts them at 72.
    const LONG bottom = c.fits ? 20 + height - 1 : c.roomBottom;
    const RECT shown = WindowRect();
    EXPECT_EQ(shown.top, 20) << c.name;
    // A window rectangle's bottom is one past its last row, hence the - 1.
    EXPECT_EQ(shown.bottom - 1, bottom) << c.name;
    EXPECT_EQ(room.top, bottom + 12) << c.name;
  }
}

TEST_F(PageTextTest, AWidthChangeWrapsAgainAndAHeightChangeDoesNot) {
  Make(Words(4), 600);
  const int32_t wide = text->Content()->Height();
  // The width stays 600 and only the height changes, so the wrapping must stay as it was.
  text->MoveWindow(CRect(10, 20, 610, 300), TRUE);
  EXPECT_EQ(text->Content()->Height(), wide);
  // The width drops to 200, so the same sentences need more lines.
  text->MoveWindow(CRect(10, 20, 210, 300), TRUE);
  EXPECT_GT(text->Content()->Height(), wide);
}

TEST_F(PageTextTest, ANullTextChangesNothing) {
  Make("Some text.", 300);
  const int32_t height = text->Content()->Height();
  EXPECT_EQ(text->SetFormattedText(nullptr), 0);
  EXPECT_EQ(text->Content()->Height(), height);
}

}  // namespace
