// Rectangle lists, subtraction, pair trimming, masked pairs, copy clipping and tile ranges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/RectOps.h"

namespace {

std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

std::vector<std::string> Strs(const RectList& l) {
  std::vector<std::string> out;
  for (uint16_t i = 0; i < l.Count(); ++i) out.push_back(Str(*l.At(i)));
  return out;
}

TEST(RectList, OwnsCopiesInOrder) {
  RectList l;
  RECT r = MakeRect(1, 2, 3, 4);
  EXPECT_EQ(l.Add(r), 0);
  r.left = 9;
  EXPECT_EQ(l.Add(r), 0);
  EXPECT_EQ(Strs(l), (std::vector<std::string>{"(1,2,3,4)", "(9,2,3,4)"}));
  EXPECT_EQ(l.At(2), nullptr);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

TEST(SubtractRects, Cases) {
  struct Case {
    const char* name;
    RECT r;
    std::vector<RECT> list;
    std::vector<std::string> want;
  } cases[] = {
      {"empty list", MakeRect(0, 0, 100, 100), {}, {"(0,0,100,100)"}},
      {"covering", MakeRect(0, 0, 100, 100), {MakeRect(-5, -5, 200, 200)}, {}},
      {"four bands", MakeRect(0, 0, 100, 100), {MakeRect(25, 25, 75, 75)},
       {"(0,0,100,25)", "(0,25,25,75)", "(75,25,100,75)", "(0,75,100,100)"}},
      {"outside edges ignored", MakeRect(0, 0, 100, 100), {MakeRect(50, -20, 150, 50)},
       {"(0,0,50,50)", "(0,50,100,100)"}},
      {"touching covers nothing", MakeRect(0, 0, 100, 100), {MakeRect(100, 0, 120, 100)},
       {"(0,0,100,100)"}},
      {"two holes in one band", MakeRect(0, 0, 90, 10),
       {MakeRect(10, 0, 20, 10), MakeRect(50, 0, 60, 10)},
       {"(0,0,10,10)", "(20,0,50,10)", "(60,0,90,10)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RectList> list(new RectList);
    for (const RECT& r : c.list) list->Add(r);
    std::unique_ptr<RectList> got(SubtractRects(c.r, c.list.empty() ? nullptr : list.get()));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Strs(*got), c.want);
  }
}

TEST(RectPairs, ClipAndFit) {
  RECT d = MakeRect(-10, 0, 40, 20), s = MakeRect(100, 100, 150, 120);
  ASSERT_TRUE(ClipRectPair(d, s, MakeRect(0, 0, 30, 30)));
  EXPECT_EQ(Str(d), "(0,0,30,20)");
  EXPECT_EQ(Str(s), "(110,100,140,120)");

  RECT d2 = MakeRect(0, 0, 10, 10), s2 = MakeRect(0, 0, 5, 5);
  RECT before = s2;
  EXPECT_FALSE(ClipRectPair(d2, s2, MakeRect(20, 20, 30, 30)));
  EXPECT_EQ(Str(s2), Str(before));

  RECT d3 = MakeRect(5, 5, 105, 105), s3 = MakeRect(0, 0, 20, 10);
  ASSERT_TRUE(FitRectPair(d3, s3, MakeRect(0, 0, 1000, 1000)));
  EXPECT_EQ(Str(d3), "(5,5,25,15)");
  EXPECT_EQ(Str(s3), "(0,0,20,10)");
}

TEST(MaskedRectPairs, Cases) {
  struct Case {
    const char* name;
    std::vector<RECT> mask;
    bool useMask;
    std::vector<std::string> want;
  } cases[] = {
      {"no mask gives the trimmed pair once", {}, false, {"(0,0,50,50)/(10,10,60,60)"}},
      {"empty mask list gives it once", {}, true, {"(0,0,50,50)/(10,10,60,60)"}},
      {"missing mask yields nothing", {MakeRect(200, 200, 300, 300)}, true, {}},
      {"one piece per meeting rectangle",
       {MakeRect(0, 0, 10, 10), MakeRect(500, 0, 600, 10), MakeRect(40, 40, 100, 100)},
       true,
       {"(0,0,10,10)/(10,10,20,20)", "(40,40,50,50)/(50,50,60,60)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectList mask;
    for (const RECT& r : c.mask) mask.Add(r);
    MaskedRectPairs pairs(c.useMask ? &mask : nullptr, MakeRect(-10, -10, 90, 90),
                          MakeRect(0, 0, 100, 100), MakeRect(0, 0, 50, 50));
    std::vector<std::string> got;
    RECT d, s;
    while (pairs.Next(&d, &s)) got.push_back(Str(d) + "/" + Str(s));
    EXPECT_EQ(got, c.want);
  }
}

TEST(ClipCopyRects, NegativeLeftAndSmallSource) {
  RECT d, s;
  ASSERT_TRUE(ClipCopyRects(&d, &s, MakeRect(-5, 0, 50, 50), MakeRect(0, 0, 20, 10),
                            MakeRect(0, 0, 100, 100)));
  EXPECT_EQ(Str(d), "(0,0,15,10)");
  EXPECT_EQ(Str(s), "(5,0,20,10)");
  EXPECT_FALSE(ClipCopyRects(&d, &s, MakeRect(0, 0, 10, 10), MakeRect(0, 0, 10, 10),
                             MakeRect(20, 20, 30, 30)));
  EXPECT_EQ(Str(d), "(0,0,0,0)");
  EXPECT_EQ(Str(s), "(0,0,0,0)");
}

TEST(TileRange, TruncatesTowardZero) {
  int32_t c0, r0, c1, r1;
  RECT v;
  // The origin lies 10 pixels right of the visible left edge: column 0 first.
  ASSERT_TRUE(TileRange(&c0, &r0, &c1, &r1, &v, MakeRect(0, 0, 100, 40), MakeRect(0, 0, 32, 32),
                        MakeRect(0, 0, 1000, 1000), POINT{10, 0}));
  EXPECT_EQ(c0, 0);
  EXPECT_EQ(c1, 2);
  EXPECT_EQ(r0, 0);
  EXPECT_EQ(r1, 1);
  EXPECT_EQ(Str(TileRect(0, 0, MakeRect(0, 0, 32, 32), POINT{10, 0}, v)), "(10,0,42,32)");
  // Origin left of and above the destination: the first tile is cut.
  ASSERT_TRUE(TileRange(&c0, &r0, &c1, &r1, &v, MakeRect(0, 0, 64, 64), MakeRect(0, 0, 32, 32),
                        MakeRect(0, 0, 64, 64), POINT{-8, -8}));
  EXPECT_EQ(c0, 0);
  EXPECT_EQ(c1, 2);
  EXPECT_EQ(Str(TileRect(0, 0, MakeRect(0, 0, 32, 32), POINT{-8, -8}, v)), "(0,0,24,24)");
  EXPECT_FALSE(TileRange(&c0, &r0, &c1, &r1, &v, MakeRect(0, 0, 10, 10), MakeRect(0, 0, 4, 4),
                         MakeRect(10, 10, 20, 20), POINT{0, 0}));
}

}  // namespace
