// The reference card over a fake reference list: laid out from its
// template with the item's title and the type's caption, made without
// buttons for a type the list does not offer, the hover turning the title
// blue and swapping the picture's cell, and a click opening the item: the
// element list once the type's file is found, the library's dialog for a
// library document.
#include "pages/ReferenceWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// Stands in for the program's reference list. The two settings decide what the card is told, and
// each request to open something is logged as text in the order it came, so a test can compare the
// whole sequence.
class FakeList : public ReferenceItemSource {
 public:
  uint16_t offered = 25750;
  int fileFound = 1;
  std::vector<std::string> calls;
  uint16_t FindOfferedType(DocumentObject*, const char* text) override {
    // Only the text 1120 has a type; any other text gets 0, which the card takes as not offered.
    return std::string(text) == "1120" ? offered : 0;
  }
  int FindItemFile(DocumentObject*, uint16_t type, CWnd*, int prompt) override {
    // Logs the type and then the prompt flag, so "file 25750 1" is a request for type 25750 with
    // prompting on.
    calls.push_back("file " + std::to_string(type) + " " + std::to_string(prompt));
    return fileFound;
  }
  void ShowElementList(DocumentObject*, const char* key, uint16_t type) override {
    calls.push_back("list " + std::string(key) + " " + std::to_string(type));
  }
  void OpenLibraryDocument(DocumentObject*, const char* text, CWnd*) override {
    calls.push_back("library " + std::string(text));
  }
};

class ReferenceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source is shared by the whole process and must be in place before a card is made,
    // because the card asks it for its type.
    ReferenceItemSource::Set(&list);
    ASSERT_TRUE(top.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    ::SetActiveWindow(top.m_hWnd);
  }
  void TearDown() override {
    // The card goes before its parent window and while the list is still set. The list is a member
    // of this fixture, so the shared pointer is cleared before the fixture ends.
    card.reset();
    top.DestroyWindow();
    ReferenceItemSource::Set(nullptr);
  }
  void Make(const char* type) {
    card = std::make_unique<ReferenceWindow>(type, "L1A", "Line 1a: gross receipts", nullptr,
                                             formtest::FakeDocument());
    ASSERT_TRUE(card->CreateCard(&top, {10, 20}));
  }
  FakeList list;
  CWnd top;
  std::unique_ptr<ReferenceWindow> card;
};

TEST_F(ReferenceWindowTest, TheCardIsLaidOutFromItsTemplate) {
  // An ASSERT inside Make only returns from Make; this wrapper ends the test as well, so a card
  // that was not created is not used below.
  ASSERT_NO_FATAL_FAILURE(Make("1120"));
  EXPECT_EQ(card->GetTypeId(), 25750);
  EXPECT_EQ(::GetDlgCtrlID(card->m_hWnd), 0xFFFF);
  char text[64] = "";
  ::GetWindowTextA(card->m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Line 1a: gross receipts");
  EXPECT_EQ(DWORD(::GetWindowLongA(card->m_hWnd, GWL_STYLE)) & 0x50030000u, 0x50030000u);
  RECT r;
  ::GetWindowRect(card->m_hWnd, &r);
  ::MapWindowPoints(nullptr, top.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 380);
  EXPECT_EQ(r.bottom - r.top, 58);
  EXPECT_EQ(card->HasButtons(), 1);
  EXPECT_NE(::GetDlgItem(card->m_hWnd, kReferenceFirstButton), nullptr);
  EXPECT_NE(::GetDlgItem(card->m_hWnd, kReferenceSecondButton), nullptr);
  EXPECT_EQ(std::string(card->GetCaption().Text()), "Form 1120 instructions");
  // The caption starts at the title's left edge, below it.
  EXPECT_EQ(card->GetCaptionRect().left, card->GetTitleRect().left);
  EXPECT_GT(card->GetCaptionRect().right, card->GetCaptionRect().left);
  EXPECT_GE(card->GetCaptionRect().top, card->GetTitleRect().bottom);
  EXPECT_EQ(card->GetTitleColour(), RGB(0, 0, 0));
}

// Pixels of the rectangle (card coordinates) that differ from the card's
// background, as the card's nodes draw it.
int InkIn(ReferenceWindow* card, const RECT& r) {
  RECT client;
  ::GetClientRect(card->m_hWnd, &client);
  // The bitmap is made compatible with the screen and not with the new memory DC, whose initial
  // bitmap is monochrome and would lose the colours.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  card->Root().DrawInto(dc, client);
  // The background is sampled at the middle of the width, 8 pixels above the bottom, so nothing
  // may be drawn at that spot. In a client area 380 by 58 it is (190, 50).
  const COLORREF background = ::GetPixel(dc, client.right / 2, client.bottom - 8);
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) ink += ::GetPixel(dc, x, y) != background ? 1 : 0;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return ink;
}

TEST_F(ReferenceWindowTest, TheCardDrawsItsTitleCaptionAndPicture) {
  ASSERT_NO_FATAL_FAILURE(Make("1120"));
  EXPECT_GT(InkIn(card.get(), card->GetTitleRect()), 20);
  EXPECT_GT(InkIn(card.get(), card->GetCaptionRect()), 20);
  // The picture's place, 32 by 32 pixels from (10, 10).
  EXPECT_GT(InkIn(card.get(), {10, 10, 42, 42}), 20);
}

TEST_F(ReferenceWindowTest, ATypeTheListDoesNotOfferMakesNoButtons) {
  ASSERT_NO_FATAL_FAILURE(Make("Worksheets"));
  EXPECT_EQ(card->GetTypeId(), 0);
  EXPECT_EQ(card->HasButtons(), 0);
  ::SendMessageA(card->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  // An empty log means the click did not even ask for the file.
  EXPECT_TRUE(list.calls.empty());
}

TEST_F(ReferenceWindowTest, TheMouseOverTheCardTurnsTheTitleBlue) {
  ASSERT_NO_FATAL_FAILURE(Make("1120"));
  ::SendMessageA(card->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, 20));
  // The card holds the capture so that it still gets mouse moves outside itself. The point (500,
  // 200) below lies outside its 380 by 58 pixels, and that move ends the hover.
  EXPECT_EQ(::GetCapture(), card->m_hWnd);
  EXPECT_EQ(card->GetTitleColour(), RGB(0, 0, 255));
  EXPECT_EQ(card->GetTypeOccurrence(), 2);
  // Leaving it restores both.
  ::SendMessageA(card->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(500, 200));
  EXPECT_NE(::GetCapture(), card->m_hWnd);
  EXPECT_EQ(card->GetTitleColour(), RGB(0, 0, 0));
  EXPECT_EQ(card->GetTypeOccurrence(), 1);
}

TEST_F(ReferenceWindowTest, AClickOpensTheItem) {
  struct Case {
    const char* name;
    uint16_t offered;
    int fileFound;
    UINT how;  // WM_LBUTTONUP, or a button's id
    std::vector<std::string> calls;
  };
  // The calls are traced in order. With the file found, the file request is followed by the
  // element list; without it, the sequence stops after the request. Type 25762 is a library
  // document and opens its dialog with no file request.
  const Case cases[] = {
      {"the element list once the file is found", 25750, 1, WM_LBUTTONUP, {"file 25750 1", "list L1A 25750"}},
      {"nothing more without the file", 25750, 0, WM_LBUTTONUP, {"file 25750 1"}},
      {"the first button", 25750, 1, kReferenceFirstButton, {"file 25750 1", "list L1A 25750"}},
      {"a library document's dialog", 25762, 1, WM_LBUTTONUP, {"library L1A"}},
  };
  for (const Case& c : cases) {
    // Set before Make, because the card takes its type from the list while it is being made.
    list.offered = c.offered;
    list.fileFound = c.fileFound;
    list.calls.clear();
    ASSERT_NO_FATAL_FAILURE(Make("1120"));
    if (c.how == WM_LBUTTONUP) {
      ::SendMessageA(card->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 20));
    } else {
      HWND button = ::GetDlgItem(card->m_hWnd, int(c.how));
      // Unlike a click on the card, this case sends the parent the message a real button press
      // would, with the button's id and handle.
      ASSERT_NE(button, nullptr) << c.name;
      ::SendMessageA(card->m_hWnd, WM_COMMAND, MAKEWPARAM(c.how, BN_CLICKED), LPARAM(button));
    }
    // Comparing the whole log also catches a call that is extra or out of order.
    EXPECT_EQ(list.calls, c.calls) << c.name;
    card.reset();
  }
}

TEST(ReferenceTypes, VariantsShowAsTheirBaseTypes) {
  // Each pair is a type and the type it shows as: 25758 and 25760 both become 25756, while a base
  // type such as 25757 stays itself.
  const struct {
    uint16_t type, base;
  } cases[] = {{25750, 25750}, {25758, 25756}, {25760, 25756}, {25759, 25757}, {25761, 25757},
               {25762, 25755}, {25764, 25755}, {25757, 25757}};
  for (const auto& c : cases) EXPECT_EQ(ReferenceWindow::NormalizeType(c.type), c.base) << c.type;
}

}  // namespace
