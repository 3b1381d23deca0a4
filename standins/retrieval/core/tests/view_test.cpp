#include "standins/retrieval/core/View.h"

#include <gtest/gtest.h>

#include "standins/retrieval/core/tests/Fixture.h"

namespace {

// Every character is 6 px wide at 100 % (scaled with the font height), lines
// are the font height tall.
class FixedMeasurer : public ret::Measurer {
 public:
  int Font(const ret::FontKey& k) override {
    auto it = ids_.find(k);
    if (it != ids_.end()) return it->second;
    heights_.push_back(k.height);
    return ids_[k] = int(heights_.size()) - 1;
  }
  void Metrics(int font, int* ascent, int* descent) override {
    *ascent = heights_[font] * 3 / 4;
    *descent = heights_[font] - *ascent;
  }
  int Width(int font, uint8_t) override { return heights_[font] * 6 / 13; }

 private:
  std::map<ret::FontKey, int> ids_;
  std::vector<int> heights_;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto src = rettest::SmallSources();
    src["a.rtx"] += "== Long {#long}\n";
    for (int i = 0; i < 60; ++i) src["a.rtx"] += "Paragraph " + std::to_string(i) + " about receipts and sales.\n\n";
    auto bytes = rettest::CompileSources(src);
    ASSERT_EQ(c_.Load(bytes.data(), bytes.size()), ret::kErrNone);
    long_ = uint32_t(c_.IndexOfName("long"));
  }
  ret::Collection c_;
  FixedMeasurer m_;
  uint32_t long_ = 0;
};

TEST_F(ViewTest, WrapsAtSpacesAndKeepsOffsetsAcrossZoom) {
  ret::View v(c_);
  v.headerInBody = true;
  v.SetRect(0, 0, 200, 100);
  ASSERT_TRUE(v.Show(1, ret::kPartBody, 0, m_));
  const ret::Layout& lay = v.GetLayout(m_);
  ASSERT_GT(lay.lines.size(), 3u);
  for (const ret::Line& l : lay.lines)
    for (const ret::Piece& p : l.pieces) EXPECT_LE(p.Right(), 200) << "line at " << l.y;
  // A body line's offset survives zoom 50, 100 and 200.
  ASSERT_TRUE(v.Show(long_, ret::kPartBody, 300, m_));
  int part;
  uint32_t offset;
  v.Position(&part, &offset, m_);
  EXPECT_EQ(part, ret::kPartBody);
  const uint32_t at100 = offset;
  for (int zoom : {50, 200, 100}) {
    SCOPED_TRACE(zoom);
    v.SetZoom(zoom);
    ASSERT_TRUE(v.Show(long_, ret::kPartBody, at100, m_));
    v.Position(&part, &offset, m_);
    EXPECT_LE(offset, at100);
    EXPECT_GT(offset + 60, at100);
  }
}

TEST_F(ViewTest, ZoomDoublesLineHeight) {
  ret::View v(c_);
  v.SetRect(0, 0, 4000, 100);
  v.Show(long_, ret::kPartBody, 0, m_);
  int h100 = v.GetLayout(m_).lines.back().height;
  v.SetZoom(200);
  int h200 = v.GetLayout(m_).lines.back().height;
  EXPECT_NEAR(h200, 2 * h100, 1);
}

TEST_F(ViewTest, ScrollCodesAndEnds) {
  ret::View v(c_);
  v.SetRect(0, 0, 300, 120);
  v.Show(long_, ret::kPartBody, 0, m_);
  int delta;
  EXPECT_EQ(v.Scroll(true, 0, 0, &delta, m_), -1);  // line up at the top
  int down = v.Scroll(true, 1, 0, &delta, m_);
  EXPECT_GT(down, 0);
  EXPECT_EQ(delta, -down);
  EXPECT_EQ(v.GetLayout(m_).lines[v.LineAt(v.GetLayout(m_), down)].y, down);  // snaps to a line top
  int h, range;
  v.ScrollRange(&h, &range, m_);
  EXPECT_EQ(v.Scroll(true, 7, 0, &delta, m_), range);
  EXPECT_EQ(v.Scroll(true, 1, 0, &delta, m_), -1);  // at the end
  EXPECT_EQ(v.Scroll(true, 4, 10, &delta, m_), 10);
  EXPECT_EQ(v.Scroll(true, 6, 0, &delta, m_), 0);
  EXPECT_EQ(delta, 10);
}

TEST_F(ViewTest, SelectionAndCopyText) {
  ret::View v(c_);
  v.headerInBody = true;
  v.SetRect(0, 0, 2000, 400);
  v.Show(1, ret::kPartHead, 0, m_);
  const ret::Layout& lay = v.GetLayout(m_);
  // Drag from the start of the head to the end of the first body line.
  const ret::Line& first = lay.lines.front();
  v.Mouse(1, first.pieces.front().x, first.y + 1, 0, m_);
  const ret::Line* body = nullptr;
  for (auto& l : lay.lines)
    if (l.part == ret::kPartBody) { body = &l; break; }
  ASSERT_TRUE(body);
  v.Mouse(1, body->pieces.back().Right() - 1, body->y + 1, 1, m_);
  EXPECT_TRUE(v.HasSelection());
  EXPECT_EQ(v.SelectedText(), "Line 1a. Gross receipts\r\nForm 1120, page 1, line 1a\r\n"
                              "Enter gross receipts or sales. See line 1b.");
  // Double click selects a word.
  v.Mouse(2, first.pieces.front().x + 1, first.y + 1, 0, m_);
  EXPECT_EQ(v.SelectedText(), "Line");
  // Shift+End extends to the line end.
  v.Navigate(7, true, m_);
  EXPECT_EQ(v.SelectedText(), "Line 1a. Gross receipts");
}

TEST_F(ViewTest, LinksHitsAndFocus) {
  ret::View v(c_);
  v.headerInBody = true;
  v.SetRect(0, 0, 2000, 400);
  v.Show(1, ret::kPartHead, 0, m_);
  const ret::Layout& lay = v.GetLayout(m_);
  int links = 0;
  for (auto& l : lay.lines)
    for (auto& p : l.pieces)
      if (p.link >= 0) {
        ++links;
        ret::TextPos pos;
        ret::PointInfo info;
        ASSERT_TRUE(v.Locate(p.x + 1, l.y + 1, &pos, &info, m_));
        EXPECT_EQ(info.flags & 1, 1u);
        EXPECT_EQ(info.link, p.link);
      }
  EXPECT_EQ(links, 2);
  EXPECT_TRUE(v.MoveFocus(true, m_));
  EXPECT_TRUE(v.MoveFocus(true, m_));
  int first = v.focusPiece();
  EXPECT_TRUE(v.MoveFocus(true, m_));  // wraps to the first link
  EXPECT_NE(v.focusPiece(), first);

  v.SetHits(1, {{ret::kPartBody, 5, 6}});
  int l, t, r, b;
  ASSERT_TRUE(v.HitRect(0, &l, &t, &r, &b, m_));
  EXPECT_GT(r, l);
  EXPECT_EQ(v.GoToHit(0, m_), ret::kErrHitNotMoved);  // already in view at the top
  EXPECT_EQ(v.GoToHit(1, m_), ret::kErrNoSuchHit);
}

// Option B: without it a view lays out only the part it is shown at (a
// header pane the head, a main pane the body); with it the body view starts
// with the header.
TEST_F(ViewTest, HeaderInBodyOption) {
  auto parts = [](const ret::Layout& lay) {
    std::string s;
    for (const ret::Line& l : lay.lines)
      if (s.empty() || s.back() != char('0' + l.part)) s += char('0' + l.part);
    return s;
  };
  struct Case {
    const char* name;
    bool headerInBody;
    int part;
    const char* parts;  // the parts laid out, in order
    int topPart;        // the part Position gives at the top
  } cases[] = {
      {"header pane", false, ret::kPartHead, "0", ret::kPartHead},
      {"main pane", false, ret::kPartBody, "1", ret::kPartBody},
      {"main pane repeating the header", true, ret::kPartBody, "01", ret::kPartHead},
      {"header position repeating the header", true, ret::kPartHead, "01", ret::kPartHead},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ret::View v(c_);
    v.headerInBody = k.headerInBody;
    v.SetRect(0, 0, 2000, 400);
    ASSERT_TRUE(v.Show(1, k.part, 0, m_));
    const ret::Layout& lay = v.GetLayout(m_);
    EXPECT_EQ(parts(lay), k.parts);
    int part = -1;
    uint32_t offset = 99;
    v.Position(&part, &offset, m_);
    EXPECT_EQ(part, k.topPart);
    EXPECT_EQ(offset, 0u);
  }
  // Without it, a hit in the other part is not moved to, and the header
  // pane's extent is the header's alone.
  ret::View head(c_), body(c_), both(c_);
  both.headerInBody = true;
  for (ret::View* v : {&head, &body, &both}) v->SetRect(0, 0, 2000, 40);
  head.Show(1, ret::kPartHead, 0, m_);
  body.Show(1, ret::kPartBody, 0, m_);
  both.Show(1, ret::kPartBody, 0, m_);
  int hx, hy, bx, by, ax, ay;
  head.Extent(&hx, &hy, m_);
  body.Extent(&bx, &by, m_);
  both.Extent(&ax, &ay, m_);
  EXPECT_LT(hy, ay);
  EXPECT_LT(by, ay);
  head.SetHits(1, {{ret::kPartBody, 5, 0}});
  EXPECT_EQ(head.GoToHit(0, m_), ret::kErrHitNotMoved);
  int l, t, r, b;
  EXPECT_FALSE(head.HitRect(0, &l, &t, &r, &b, m_));
  // Changing the option takes effect at the next layout.
  body.headerInBody = true;
  body.Invalidate();
  EXPECT_EQ(parts(body.GetLayout(m_)), "01");
}

}  // namespace
