// Clip option texts and clip names.
#include <gtest/gtest.h>

#include <string>

#include "reference/MediaClipSpec.h"

namespace {

// Checks how MediaClipSpec turns an option text into a frame size, names and item pairs, and which
// names IsPlainClipName accepts as clip files. The tables hold null where a getter has no text to
// give, and Or maps null to "(none)" on both sides, so std::string can compare them and a mismatch
// prints readably. The parsing cases use a fresh MediaClipSpec for each text, because an object
// that has parsed once refuses another.
std::string Or(const char* s) { return s ? s : "(none)"; }

TEST(MediaClipSpec, OptionTexts) {
  // Without -S the size stays 428 by 120. The second name repeats the file name unless -X has a
  // part after its colon: "-X intro:part2 clip.avi" gives part2, "-X intro clip.avi" gives
  // clip.avi.
  struct Case {
    const char* text;
    int width, height, optionF;
    const char* file;
    const char* second;
    const char* list;
    const char* name;
    int pairs;
  } cases[] = {
      {"movie.avi", 428, 120, 0, "movie.avi", "movie.avi", nullptr, nullptr, 0},
      {"-S 320,240 -F clip.avi", 320, 240, 1, "clip.avi", "clip.avi", nullptr, nullptr, 0},
      {"-F clip.avi", 428, 120, 1, "clip.avi", "clip.avi", nullptr, nullptr, 0},
      {"-M tour,a,1,b,2;", 428, 120, 0, nullptr, nullptr, "tour", nullptr, 2},
      {"-M tour,a,1,b,2,c,3,d,4;", 428, 120, 0, nullptr, nullptr, "tour", nullptr, 3},  // first three pairs
      {"-M tour,a,1,b;", 428, 120, 0, nullptr, nullptr, "tour", nullptr, 1},            // odd item dropped
      {"-X intro:part2 clip.avi", 428, 120, 0, "clip.avi", "part2", nullptr, "intro", 0},
      {"-X intro clip.avi", 428, 120, 0, "clip.avi", "clip.avi", nullptr, "intro", 0},
      {"-X intro:part2", 428, 120, 0, nullptr, "part2", nullptr, "intro", 0},  // no blank: to the end
      {"-q 1 -s 10,20 two words.avi", 10, 20, 0, "words.avi", "words.avi", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MediaClipSpec clip;
    ASSERT_EQ(clip.Parse(c.text), kStatusOk);
    int w = 0, h = 0;
    clip.GetFrameSize(&w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(clip.HasOptionF(), c.optionF);
    EXPECT_EQ(Or(clip.GetFileName()), Or(c.file));
    EXPECT_EQ(Or(clip.GetSecondName()), Or(c.second));
    EXPECT_EQ(Or(clip.GetListName()), Or(c.list));
    EXPECT_EQ(Or(clip.GetName()), Or(c.name));
    EXPECT_EQ(clip.GetPairCount(), c.pairs);
  }
  // Pair indexes start at zero, so "a,1,b,2" puts b and 2 at index 1, and index 2, one past the
  // end, gives null.
  MediaClipSpec pairs;
  ASSERT_EQ(pairs.Parse("-M tour,a,1,b,2;"), kStatusOk);
  EXPECT_STREQ(pairs.GetPairFirst(1), "b");
  EXPECT_STREQ(pairs.GetPairSecond(1), "2");
  EXPECT_EQ(pairs.GetPairFirst(2), nullptr);
}

TEST(MediaClipSpec, MalformedTextsAndASecondParseAreRefused) {
  for (const char* text : {"-S 320 clip.avi", "-S x,2 clip.avi", "-M tour clip.avi", "-M tour,a,1 clip.avi"}) {
    MediaClipSpec clip;
    EXPECT_EQ(clip.Parse(text), kStatusGeneralFailure) << text;
  }
  // The refused second text must not disturb the first result, so the file name is still clip.avi
  // afterwards.
  MediaClipSpec clip;
  ASSERT_EQ(clip.Parse("clip.avi"), kStatusOk);
  EXPECT_EQ(clip.Parse("other.avi"), kStatusGeneralFailure);
  EXPECT_STREQ(clip.GetFileName(), "clip.avi");
}

TEST(MediaClipSpec, OnlyPlainClipNamesAreFiles) {
  struct Case {
    const char* name;
    int plain;
  } cases[] = {
      {"clip.avi", 1},       {"Tour Part-2.AVI", 1}, {"c:clip.avi", 0},      {"\\clip.avi", 0},
      {"..\\clip.avi", 0},   {"sub\\clip.avi", 0},   {"a..b.avi", 0},        {"clip.wav", 0},
      {"con.avi", 0},        {"LPT1.avi", 0},        {"nul.x.avi", 0},       {".avi", 0},
      {"cdaudio", 0},        {"clip.avi ", 0},       {nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainClipName(c.name), c.plain) << Or(c.name);
}

}  // namespace
