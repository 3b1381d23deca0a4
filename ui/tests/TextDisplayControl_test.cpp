// The formatted-text controls: the catalog's text source (missing module,
// empty text, conversion, release), wrapping to the width less the margins,
// the scroll range and keyboard scrolling of a tall text, link clicks, the
// copy of the content a text print takes.
#include "ui/TextDisplayControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

class FakeSource : public TextSource {
 public:
  StatusCode Convert(const std::string& text, FormattedText* out) override {
    out->AddRun("[" + text + "]");
    return kStatusOk;
  }
};

class FakeCatalog : public TextSourceModule {
 public:
  FakeSource source;
  int refs = 0;
  bool formPosition = true;
  TextSource* AddRef() override {
    ++refs;
    return &source;
  }
  void Release() override { --refs; }
  bool UsesFormPosition() const override { return formPosition; }
};

class FakeServices : public TextDisplayServices {
 public:
  FakeServices() { Set(this); }
  ~FakeServices() override { Set(nullptr); }
  FakeCatalog* catalog = nullptr;
  std::vector<std::string> lists;
  TextSourceModule* FindCatalog(DocumentObject*) override { return catalog; }
  void ShowElementList(DocumentObject*, const std::string& key) override { lists.push_back(key); }
};

class TextControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(50, 50, 450, 450), nullptr, 0));
  }
  void TearDown() override { parent.DestroyWindow(); }
  CWnd parent;
};

// Forty short paragraphs: far taller than 100 pixels.
std::string TallText() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "<p>";
  return text;
}

TEST_F(TextControlTest, TextSourceFromTheCatalog) {
  FakeServices services;
  StatusCode status = kStatusOk;
  {
    ColourTextControl none(&status, nullptr, 1, 0);
    EXPECT_EQ(status, kStatusNoCatalog);
    EXPECT_FALSE(none.HasTextSource());
    EXPECT_EQ(none.SetSourceText("anything"), kStatusOk);  // no source: nothing happens
    EXPECT_EQ(none.GetContentText(), nullptr);
  }
  FakeCatalog catalog;
  services.catalog = &catalog;
  {
    status = kStatusOk;
    ColourTextControl control(&status, nullptr, 1, 0);
    ASSERT_EQ(status, kStatusOk);
    EXPECT_EQ(catalog.refs, 1);
    ASSERT_TRUE(control.Create(&parent, CRect(0, 0, 300, 200), 100));
    EXPECT_EQ(control.SetSourceText(""), kStatusNoSourceText);
    ASSERT_EQ(control.SetTextAndShow("Schedule L"), kStatusOk);
    EXPECT_EQ(control.Text(), "Schedule L");
    ASSERT_NE(control.GetContentText(), nullptr);
    EXPECT_EQ(control.GetContentText()->Pieces().at(0).text, "[Schedule L]");
  }
  EXPECT_EQ(catalog.refs, 0);
  // The shared form keeps the source only when the module uses the form position.
  catalog.formPosition = false;
  {
    status = kStatusOk;
    ColourTextControl shared(TextDisplayControl::Shared{}, &status, nullptr, 0);
    EXPECT_EQ(status, kStatusOk);
    EXPECT_FALSE(shared.HasTextSource());
    EXPECT_EQ(shared.Mode(), 1);
  }
  catalog.formPosition = true;
  {
    ColourTextControl shared(TextDisplayControl::Shared{}, &status, nullptr, 0);
    EXPECT_TRUE(shared.HasTextSource());
    EXPECT_EQ(catalog.refs, 1);
  }
  EXPECT_EQ(catalog.refs, 0);
}

TEST_F(TextControlTest, WrapsToTheWidthLessBothMargins) {
  StatusCode status = kStatusOk;
  ColourTextControl control(&status, nullptr, 0, 0);
  ASSERT_TRUE(control.Create(&parent, CRect(0, 0, 300, 300), 100));
  ASSERT_EQ(control.SetMarkedText("The corporation's total income is the sum of its gross profit, dividends, "
                                  "interest, rents, royalties and the other income of lines 4 through 10."),
            kStatusOk);
  for (int width : {300, 160, 90}) {
    control.MoveWindow(CRect(0, 0, width, 300), TRUE);
    CRect client;
    control.GetClientRect(&client);
    TextBlock* block = control.Content();
    ASSERT_NE(block, nullptr);
    ASSERT_GT(block->RunCount(), 0u);
    int32_t widest = 0, lines = 0, lastY = -1;
    for (size_t i = 0; i < block->RunCount(); ++i) {
      widest = std::max(widest, block->Run(i)->x + block->Run(i)->width);
      if (block->Run(i)->y != lastY) ++lines, lastY = block->Run(i)->y;
    }
    EXPECT_LE(widest, client.Width() - 14) << width;
    if (width < 300) {
      EXPECT_GT(lines, 1) << width;
    }
  }
}

TEST_F(TextControlTest, TallTextScrollsByKeys) {
  StatusCode status = kStatusOk;
  ColourTextControl control(&status, nullptr, 0, 0);
  ASSERT_TRUE(control.Create(&parent, CRect(0, 0, 200, 100), 100));
  ASSERT_EQ(control.SetMarkedText(TallText()), kStatusOk);
  const int32_t l = control.LineHeight();
  ASSERT_GT(l, 0);
  CRect client;
  control.GetClientRect(&client);
  const int32_t n = client.Height() / l;
  const int32_t t = control.Content()->Height() / l;
  int minimum = -1, maximum = -1;
  ::GetScrollRange(control.m_hWnd, SB_VERT, &minimum, &maximum);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, t - n);
  EXPECT_EQ(::GetScrollPos(control.m_hWnd, SB_VERT), 0);

  struct Step {
    UINT key;
    int position;
  };
  const Step steps[] = {
      {VK_DOWN, 1}, {VK_NEXT, 1 + n - 1}, {VK_UP, n - 1}, {VK_END, t - n}, {VK_DOWN, t - n},
      {VK_PRIOR, t - n - (n - 1)}, {VK_HOME, 0}, {VK_UP, 0},
  };
  for (const Step& step : steps) {
    control.SendMessage(WM_KEYDOWN, step.key, 0);
    EXPECT_EQ(::GetScrollPos(control.m_hWnd, SB_VERT), step.position) << step.key;
    EXPECT_EQ(control.ScrollOffset().y, step.position * l) << step.key;
    EXPECT_EQ(control.TopLine(), step.position) << step.key;
  }
  // A text that fits: no range, offset 0.
  ASSERT_EQ(control.SetMarkedText("Short"), kStatusOk);
  ::GetScrollRange(control.m_hWnd, SB_VERT, &minimum, &maximum);
  EXPECT_EQ(maximum, 0);
  EXPECT_EQ(control.ScrollOffset().y, 0);
}

// Records its text links.
class RecordingControl : public ColourTextControl {
 public:
  RecordingControl(StatusCode* status) : ColourTextControl(status, nullptr, 0, 0) {}
  std::vector<std::string> texts;
  void OnTextLink(const std::string& text) override { texts.push_back(text); }
};

TEST_F(TextControlTest, ClickingLinks) {
  FakeServices services;
  StatusCode status = kStatusOk;
  RecordingControl control(&status);
  ASSERT_TRUE(control.Create(&parent, CRect(0, 0, 380, 200), 100));
  auto text = std::make_unique<FormattedText>();
  text->AddRun("See ");
  text->AddLink("Form 1125-A", kLinkForm, "F1125A");
  text->AddParagraphBreak();
  text->AddLink("cost of goods", kLinkText, "cost of goods sold");
  ASSERT_EQ(control.SetContent(text.release(), 0), kStatusOk);
  TextBlock* block = control.Content();
  ASSERT_EQ(block->RunCount(), 3u);
  auto clickAt = [&](const LayoutRun* run) {
    const int x = control.Margin() + run->x + run->width / 2, y = run->y + run->height / 2;
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  };
  clickAt(block->Run(0));  // plain text
  EXPECT_TRUE(services.lists.empty());
  EXPECT_TRUE(control.texts.empty());
  clickAt(block->Run(1));
  EXPECT_EQ(services.lists, std::vector<std::string>{"F1125A"});
  clickAt(block->Run(2));
  EXPECT_EQ(control.texts, std::vector<std::string>{"cost of goods sold"});
  // Beyond the text: nothing.
  control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(370, 190));
  EXPECT_EQ(services.lists.size(), 1u);
  EXPECT_EQ(control.texts.size(), 1u);
}

// A print takes a copy of what the control shows, its own to keep;
// before any content there is nothing to print.
TEST_F(TextControlTest, APrintTakesACopyOfTheContent) {
  StatusCode status = kStatusOk;
  ColourTextControl control(&status, nullptr, 0, 0);
  ASSERT_TRUE(control.Create(&parent, CRect(0, 0, 300, 300), 100));
  const TextContentSource& source = control;
  StatusCode copied = kStatusOk;
  EXPECT_EQ(nullptr, source.CopyContent(&copied));
  EXPECT_EQ(kStatusNoTextContent, copied);

  ASSERT_EQ(kStatusOk, control.SetMarkedText("<b>Line 1a</b> gross receipts<p>See the instructions."));
  copied = kStatusOk;
  std::unique_ptr<FormattedText> copy(source.CopyContent(&copied));
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(kStatusOk, copied);
  EXPECT_EQ(control.GetContentText()->PlainText(), copy->PlainText());
  EXPECT_NE(control.GetContentText(), copy.get());
  // The copy outlives a change of the control's text.
  ASSERT_EQ(kStatusOk, control.SetMarkedText("Another text"));
  EXPECT_NE(std::string::npos, copy->PlainText().find("See the instructions."));
}

}  // namespace
