// Mnemonic marks, colour and rectangle texts, and the display colour class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/ColourValue.h"
#include "render/TextRules.h"

namespace {

TEST(StripMnemonicText, Cases) {
  struct { const char* in; const char* out; } cases[] = {
      {"&File", "File"}, {"Save && Exit", "Save & Exit"}, {"&A&B", "A&B"},
      {"Total&", "Total&"}, {"a&&b&c&d", "a&bc&d"}, {"", ""}, {"&&&x", "&x"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    StripMnemonicText(s);
    EXPECT_EQ(s, c.out) << "input " << c.in;
  }
}

TEST(StripMnemonicMarks, Cases) {
  struct { const char* in; bool changed; const char* out; int marked; } cases[] = {
      {"&File", true, "File", 0}, {"A&&B", true, "A&B", -1}, {"End&", false, "", -1},
      {"plain", false, "", -1}, {"x&yz&w", true, "xyzw", 1}, {"&", false, "", -1},
  };
  for (const auto& c : cases) {
    std::string out;
    int marked = -7;
    bool changed = StripMnemonicMarks(c.in, std::strlen(c.in), out, &marked);
    EXPECT_EQ(changed, c.changed) << c.in;
    if (changed) {
      EXPECT_EQ(out, c.out) << c.in;
      EXPECT_EQ(marked, c.marked) << c.in;
    }
  }
}

TEST(ColourText, Cases) {
  struct { const char* text; StatusCode st; COLORREF colour; } cases[] = {
      {"255,0,128", 0, 0x028000FFu}, {"255,128,0", 0, 0x020080FFu},
      {"300,0,0", 0, 0x0200002Cu}, {"1,2,3", 0, 0x02030201u},
      {"1 2\t3", 0, 0x02030201u}, {" -1,+2, 3x", 0, 0x020302FFu},
      {"1,2,", 10250, 0x12345678u}, {"1,2", 10250, 0x12345678u}, {"", 10250, 0x12345678u},
  };
  for (const auto& c : cases) {
    COLORREF colour = 0x12345678u;
    EXPECT_EQ(ParseColourText(c.text, std::strlen(c.text), &colour), c.st) << c.text;
    EXPECT_EQ(colour, c.colour) << c.text;
  }
  ColourValue v;
  EXPECT_EQ(v.Parse("12,34,56"), 0);
  EXPECT_EQ(v.GetColour(), PaletteRgb(12, 34, 56));
  StatusCode st = 5;
  ColourValue skipped(&st, "1,2,3");
  EXPECT_EQ(st, 5);
  EXPECT_EQ(skipped.GetColour(), 0u);
}

TEST(RectText, MissingTokenKeepsEarlierValues) {
  RectValue v;
  EXPECT_EQ(v.Parse("10,20,30,40"), 0);
  EXPECT_EQ(v.GetRect().bottom, 40);
  RectValue w;
  EXPECT_EQ(w.Parse("1,2,3   "), 10250);
  EXPECT_EQ(w.GetRect().left, 1);
  EXPECT_EQ(w.GetRect().top, 2);
  EXPECT_EQ(w.GetRect().right, 3);
  EXPECT_EQ(w.GetRect().bottom, 0);
  RectValue shortText;
  EXPECT_EQ(shortText.Parse("1,2,3"), 10250);
  EXPECT_EQ(shortText.GetRect().left, 0);
}

TEST(ColourClass, Cases) {
  struct { int caps, num, sizePal, bits, want; } cases[] = {
      {0x100, 20, 256, 8, 3},   // 256-entry palette device
      {0, -1, 0, 32, 4},        // true colour
      {0, 16, 0, 4, 2},         // 16 colours
      {0x100, 20, 512, 8, 4},   // palette larger than 256
      {0, 300, 0, 8, 4},        // NUMCOLORS above 256
      {0, 256, 256, 4, 2},      // SIZEPALETTE counts only on a palette device
  };
  for (const auto& c : cases)
    EXPECT_EQ(ComputeColourClass(c.caps, c.num, c.sizePal, c.bits), c.want)
        << c.caps << " " << c.num << " " << c.sizePal << " " << c.bits;
}

}  // namespace
