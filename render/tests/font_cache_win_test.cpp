// Font descriptions, the font cache's sharing and its measuring DC, and the
// program's private fonts.
#include <gtest/gtest.h>

#include <cstring>

#include "render/FontCache.h"
#include "render/tests/RenderTestUtil.h"

RENDER_TEST_ENVIRONMENT();

namespace {

TEST(FontSpec, DefaultsAndEquality) {
  FontSpec d;
  EXPECT_EQ(d.lfHeight, 10);
  EXPECT_EQ(d.lfWeight, 399);
  EXPECT_EQ(d.lfFaceName[0], '\0');
  FontSpec bold("Liberation Sans", 15, 1);
  EXPECT_EQ(bold.lfWeight, 699);
  EXPECT_EQ(FontSpec("Liberation Sans", 15, 0).lfWeight, 399);
  EXPECT_FALSE(FontSpec("liberation sans", 15, 1).Equals(bold));  // case counts
  EXPECT_TRUE(FontSpec("Liberation Sans", 15, 1).Equals(bold));
  FontSpec underlined = bold;
  underlined.lfUnderline = 1;
  EXPECT_FALSE(underlined.Equals(bold));
  FontSpec fromText(uint16_t(313), 12, 0);
  EXPECT_STREQ(fromText.lfFaceName, "Liberation Sans");
  EXPECT_EQ(FontSpec(static_cast<const char*>(nullptr), 9, 0).lfFaceName[0], '\0');
}

TEST(FontSpec, ProgramFontsAreLoaded) {
  EXPECT_GE(render_test::Environment::fonts_, 4);
  FontSpec desc("Liberation Sans", -20, 1);
  TEXTMETRICA tm;
  ASSERT_NE(desc.GetTextMetrics(&tm), 0);
  EXPECT_GT(tm.tmHeight, 15);
  CFont* font = desc.GetFont();
  ASSERT_NE(font, nullptr);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font->m_hObject);
  char face[LF_FACESIZE] = {};
  ::GetTextFaceA(dc, sizeof face, face);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  EXPECT_STREQ(face, "Liberation Sans");
  desc.ReleaseFont();
}

TEST(FontCache, MeasuringKeepsTheLastFont) {
  FontCache cache(10);
  FontSpec a("Liberation Sans", -12, 0), b("Liberation Sans Narrow", -12, 0);
  SIZE s1, s2, s3;
  ASSERT_EQ(cache.MeasureText(a, "Tax return", &s1), 1);
  HFONT fontA = cache.MeasuringFont();
  EXPECT_EQ(cache.Find(a)->References(), 1);
  ASSERT_EQ(cache.MeasureText(b, "Tax return", &s2), 1);
  EXPECT_EQ(cache.Find(a)->References(), 0);  // A given back
  EXPECT_EQ(cache.Find(b)->References(), 1);
  EXPECT_EQ(cache.UnusedCount(), 1);
  ASSERT_EQ(cache.MeasureText(a, "Tax return", &s3), 1);
  EXPECT_EQ(cache.Selections(), 3);
  EXPECT_EQ(cache.MeasuringFont(), fontA);  // A came back from the unused list
  EXPECT_EQ(cache.Find(a)->Creations(), 1);
  EXPECT_EQ(s1.cx, s3.cx);
  EXPECT_LT(s2.cx, s1.cx);  // the narrow face
  ASSERT_EQ(cache.MeasureText(a, "Other", &s3), 1);
  EXPECT_EQ(cache.Selections(), 3);  // same font: not selected again
  EXPECT_EQ(cache.MeasureText(a, nullptr, &s3), 0);
}

TEST(FontCache, KeepsTheLastTenReleased) {
  FontCache cache(10);
  for (int h = 1; h <= 11; ++h) {
    FontSpec f("Liberation Sans", -h, 0);
    ASSERT_NE(cache.GetFont(f), nullptr);
    cache.ReleaseFont(f);
  }
  EXPECT_EQ(cache.InUseCount(), 0);
  EXPECT_EQ(cache.UnusedCount(), 10);
  EXPECT_EQ(cache.Find(FontSpec("Liberation Sans", -1, 0)), nullptr);
  EXPECT_NE(cache.Find(FontSpec("Liberation Sans", -2, 0)), nullptr);
  // Taken back: the same font, not made again.
  FontSpec f("Liberation Sans", -5, 0);
  CFont* again = cache.GetFont(f);
  EXPECT_EQ(cache.Find(f)->Creations(), 1);
  EXPECT_NE(again, nullptr);
  cache.ReleaseFont(f);
  cache.ReleaseFont(f);  // not below 0
  EXPECT_EQ(cache.Find(f)->References(), 0);
}

TEST(FontCache, SharedInstance) {
  FontSpec f("Liberation Sans", -13, 1);
  CFont* one = f.GetFont();
  CFont* two = FontSpec("Liberation Sans", -13, 1).GetFont();
  EXPECT_EQ(one, two);
  EXPECT_EQ(GetFontCache().Find(f)->References(), 2);
  f.ReleaseFont();
  f.ReleaseFont();
  SIZE s;
  EXPECT_EQ(f.MeasureText("x", &s), 1);
  FontCacheEntry own(f);
  EXPECT_NE(own.GetFont(), nullptr);
  EXPECT_NE(own.GetFont(), one);  // an entry of its own holds its own font
}

}  // namespace
