/*
 * Checks TextString through its public calls: how its buffer grows, how copies share one buffer
 * until an edit, which positions and counts the edits accept, and how a text travels through a
 * StreamBase. Make builds most starting strings, Stored builds the expected stream bytes by hand,
 * and AllocFailScope makes allocations fail inside a block. Edits that would pass kMaxLength keep
 * what fits and answer kStatusTextCut.
 */
#include "foundation/TextString.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/Memory.h"
#include "foundation/NameKey.h"
#include "foundation/StreamBase.h"

namespace {

// A failed assignment is recorded but does not stop the test, which runs on with whatever the
// string holds.
TextString Make(const char* text) {
  TextString s;
  EXPECT_EQ(s.AssignText(text), kStatusOk);
  return s;
}

TEST(TextString, CapacityRule) {
  struct Case { size_t n; uint16_t capacity; };
  // The expected sizes fit n + 3 rounded up to a multiple of 16: 13 + 3 = 16 stays in one step, 14
  // + 3 = 17 needs 32, and 65517 + 3 is exactly 65520.
  const Case cases[] = {{0, 16}, {13, 16}, {14, 32}, {29, 32}, {30, 48}, {65517, 65520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(TextString::CapacityFor(c.n), c.capacity);
    TextString s;
    ASSERT_EQ(s.Reserve(c.n), kStatusOk);
    EXPECT_EQ(s.Capacity(), c.capacity);
  }
}

TEST(TextString, GrowsInSixteenByteSteps) {
  TextString s = Make("x");
  EXPECT_EQ(s.Capacity(), 16);
  const char* first = s.Text();
  ASSERT_EQ(s.AppendText("123456789012"), kStatusOk);
  EXPECT_EQ(s.Length(), 13);
  EXPECT_EQ(s.Text(), first) << "length 13 fits the first block";
  // The fourteenth character is the first to need a second 16-byte step, and the text must survive
  // the growth.
  ASSERT_EQ(s.AppendChar('z'), kStatusOk);
  EXPECT_EQ(s.Length(), 14);
  EXPECT_EQ(s.Capacity(), 32);
  EXPECT_STREQ(s.Text(), "x123456789012z");
}

TEST(TextString, CopiesShareUntilOneChanges) {
  TextString a = Make("abc");
  TextString b(a);
  EXPECT_EQ(a.ShareCount(), 2);
  EXPECT_EQ(a.Text(), b.Text());
  // b must leave the shared buffer before it changes a character, or a would turn to upper case as
  // well. Both counts then drop to 1.
  ASSERT_EQ(b.ToUpper(), kStatusOk);
  EXPECT_STREQ(a.Text(), "abc");
  EXPECT_STREQ(b.Text(), "ABC");
  EXPECT_EQ(a.ShareCount(), 1);
  EXPECT_EQ(b.ShareCount(), 1);
  EXPECT_NE(a.Text(), b.Text());
}

TEST(TextString, SharingAssignment) {
  TextString a = Make("abc");
  TextString b = Make("other");
  b = a;
  EXPECT_EQ(a.ShareCount(), 2);
  a = a;
  EXPECT_EQ(a.ShareCount(), 2) << "self-assignment keeps the count";
  b = b;
  EXPECT_EQ(b.ShareCount(), 2);
  // A string without a buffer has nothing to share, so assigning it only ends b's hold: b counts 0
  // and a is back to 1.
  TextString none;
  b = none;
  EXPECT_EQ(b.ShareCount(), 0);
  EXPECT_FALSE(b.HasBuffer());
  EXPECT_EQ(a.ShareCount(), 1);
  EXPECT_STREQ(a.Text(), "abc");
}

TEST(TextString, AssignObjectMakesAPrivateCopy) {
  TextString a = Make("abc");
  TextString b;
  // Unlike operator=, this copies the characters, so a's count stays at 1.
  ASSERT_EQ(b.AssignObject(a), kStatusOk);
  EXPECT_EQ(a.ShareCount(), 1);
  EXPECT_STREQ(b.Text(), "abc");
  EXPECT_EQ(b.AssignObject(b), kStatusOk);
  EXPECT_STREQ(b.Text(), "abc");
}

TEST(TextString, EmptyAssignmentGivesAPrivateSixteenByteBuffer) {
  TextString s;
  // An empty text still gets a buffer, unlike the default-constructed string that
  // SharingAssignment assigns.
  ASSERT_EQ(s.AssignText(""), kStatusOk);
  EXPECT_TRUE(s.HasBuffer());
  EXPECT_EQ(s.Capacity(), 16);
  EXPECT_EQ(s.Length(), 0);
}

TEST(TextString, InsertCharAndInsertText) {
  TextString s = Make("12");
  EXPECT_EQ(s.InsertChar('-', 0), kStatusOk);
  EXPECT_STREQ(s.Text(), "-12");
  // Position 4 lies past the end of the three characters: nothing is inserted, yet the status is
  // kStatusOk. Position 3, equal to the length, appends.
  EXPECT_EQ(s.InsertChar('x', 4), kStatusOk);
  EXPECT_STREQ(s.Text(), "-12");
  EXPECT_EQ(s.InsertChar('!', 3), kStatusOk);
  EXPECT_STREQ(s.Text(), "-12!");

  struct Case { const char* text; uint16_t at; uint16_t count; const char* result; };
  // Count 0xFFFF takes the whole text, while 0 and 0x8001 insert nothing. A count of 9 stops at
  // the end of "ab", and position 3 is past the end of "xy", so that text stays as it was.
  const Case cases[] = {
      {"ab", 1, 0xFFFF, "xaby"}, {"ab", 1, 0, "xy"},    {"ab", 1, 0x8001, "xy"},
      {"ab", 3, 0xFFFF, "xy"},   {"ab", 2, 1, "xya"},   {"abc", 0, 2, "abxy"},
      {"ab", 1, 9, "xaby"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.at << " count " << c.count);
    TextString t = Make("xy");
    EXPECT_EQ(t.InsertText(c.text, c.at, c.count), kStatusOk);
    EXPECT_STREQ(t.Text(), c.result);
  }
  TextString u = Make("ac");
  TextString b = Make("b");
  EXPECT_EQ(u.InsertString(b, 1), kStatusOk);
  EXPECT_STREQ(u.Text(), "abc");
}

TEST(TextString, InsertingItsOwnTextIsSafe) {
  TextString s = Make("abcdef");
  // The source lies inside the buffer being edited: "cdef" goes in after the "a", and shifting the
  // tail must not change the source before it is copied.
  ASSERT_EQ(s.InsertText(s.Text() + 2, 1, 0xFFFF), kStatusOk);
  EXPECT_STREQ(s.Text(), "acdefbcdef");
  // Ten characters become twenty, more than a 16-byte buffer takes, so the source must stay
  // readable while the buffer is replaced.
  ASSERT_EQ(s.AppendBytes(s.Text(), s.Length()), kStatusOk);
  EXPECT_STREQ(s.Text(), "acdefbcdefacdefbcdef");
  // Offset 15 of the twenty characters is the start of the last "bcdef".
  ASSERT_EQ(s.AssignText(s.Text() + 15), kStatusOk);
  EXPECT_STREQ(s.Text(), "bcdef");
}

TEST(TextString, FindCharAndSetCharAt) {
  TextString s = Make("banana");
  EXPECT_EQ(s.FindChar('n'), 2);
  // The second argument is where the search starts: the n at 2 is passed over and the one at 4 is
  // found. 0xFFFF means not found, also for a string without a buffer.
  EXPECT_EQ(s.FindChar('n', 3), 4);
  EXPECT_EQ(s.FindChar('q'), 0xFFFF);
  EXPECT_EQ(TextString().FindChar('a'), 0xFFFF);
  TextString t(s);
  EXPECT_EQ(t.SetCharAt('B', 0), kStatusOk);
  // Index 6 equals the length, so there is no character to set; the call changes nothing and still
  // answers kStatusOk.
  EXPECT_EQ(t.SetCharAt('?', 6), kStatusOk);
  EXPECT_STREQ(t.Text(), "Banana");
  EXPECT_STREQ(s.Text(), "banana");
}

TEST(TextString, PaddingNeverCutsAndEditsUnshare) {
  TextString s = Make("7");
  TextString shared(s);
  // The number is the width to reach, not the amount to add: 39 zeros go before the single "7".
  EXPECT_EQ(s.PadLeft(40, '0'), kStatusOk);
  EXPECT_EQ(s.Length(), 40);
  EXPECT_EQ(s.Text()[39], '7');
  EXPECT_STREQ(shared.Text(), "7");
  // The text already has width 1, so it stays as it is. The count is 1 because s left the shared
  // buffer when it was padded.
  EXPECT_EQ(shared.PadRight(1, ' '), kStatusOk);
  EXPECT_EQ(shared.ShareCount(), 1);
  TextString r = Make(" x ");
  TextString r2(r);
  EXPECT_EQ(r2.TrimLeft(), kStatusOk);
  EXPECT_EQ(r2.RemoveRange(1, 1), kStatusOk);
  EXPECT_STREQ(r2.Text(), "x");
  EXPECT_STREQ(r.Text(), " x ");
}

TEST(TextString, TextsLongerThanTheLimitAreCutWithStatusTen) {
  std::string big(TextString::kMaxLength + 100, 'a');
  TextString s;
  EXPECT_EQ(s.AssignText(big.c_str()), kStatusTextCut);
  EXPECT_EQ(s.Length(), TextString::kMaxLength);
  EXPECT_EQ(s.Capacity(), 65520);
  // A full string takes no further character at either end, and its length stays at the limit.
  EXPECT_EQ(s.AppendChar('b'), kStatusTextCut);
  EXPECT_EQ(s.InsertChar('b', 0), kStatusTextCut);
  EXPECT_EQ(s.Length(), TextString::kMaxLength);

  TextString t = Make("xy");
  // Two characters plus kMaxLength - 3 leave room for exactly one more, so only the "1" of "123"
  // is kept.
  std::string nearly(TextString::kMaxLength - 3, 'c');
  EXPECT_EQ(t.AppendText(nearly.c_str()), kStatusOk);
  EXPECT_EQ(t.AppendText("123"), kStatusTextCut);
  EXPECT_EQ(t.Length(), TextString::kMaxLength);
  EXPECT_EQ(t.Text()[TextString::kMaxLength - 1], '1');
  EXPECT_EQ(t.PadRight(65530, '.'), kStatusTextCut);
}

TEST(TextString, OutOfMemoryLeavesTheStringAndItsSharersAlone) {
  TextString a = Make("abc");
  TextString b(a);
  {
    // Each edit needs a new buffer because b shares its own with a. The allocation has to succeed
    // before b lets go of the shared one; otherwise the text or the count of 2 would be lost.
    AllocFailScope fail(0);
    EXPECT_EQ(b.ToUpper(), kStatusNoMemory);
    EXPECT_EQ(b.AppendText("this will not fit in sixteen"), kStatusNoMemory);
    EXPECT_EQ(b.InsertChar('x', 0), kStatusNoMemory);
  }
  EXPECT_STREQ(a.Text(), "abc");
  EXPECT_STREQ(b.Text(), "abc");
  EXPECT_EQ(a.ShareCount(), 2);
}

TEST(TextString, StatusConstructors) {
  StatusCode status = kStatusNoMemory;
  // A status that already holds a failure makes the constructor do nothing, so several
  // constructions can run in a row and be checked once at the end.
  TextString skipped(&status, "abc");
  EXPECT_EQ(status, kStatusNoMemory);
  EXPECT_FALSE(skipped.HasBuffer());

  status = kStatusOk;
  TextString text(&status, "abc");
  TextString number(&status, -42);
  NameKey key("sch c");
  TextString fromKey(&status, key);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_STREQ(text.Text(), "abc");
  EXPECT_STREQ(number.Text(), "-42");
  EXPECT_STREQ(fromKey.Text(), "SCH");

  {
    AllocFailScope fail(0);
    // A constructor returns no value, so the failure shows only in the status.
    TextString failed(&status, "abc");
    EXPECT_EQ(status, kStatusNoMemory);
  }
}

TEST(TextString, ReplaceIntoAStringGrows) {
  TextString s = Make("a,b,c");
  TextString out;
  // Each comma grows from one character to five, so 5 characters become 13, written to a string
  // that starts without a buffer.
  ASSERT_EQ(s.Replace(",", " and ", out), kStatusOk);
  EXPECT_STREQ(out.Text(), "a and b and c");
}

// ---- stored form ----

constexpr uint32_t kStoredOut = StreamBase::kBinary | StreamBase::kWritable;
constexpr uint32_t kStoredIn = StreamBase::kBinary | StreamBase::kReadable;

// Builds the expected bytes apart from WriteTo: a four-byte length, high byte first, then the
// characters without a terminator. For 703 characters the length bytes are 00 00 02 BF.
std::string Stored(const std::string& text) {
  std::string bytes(4, '\0');
  uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(n >> (24 - 8 * i));
  return bytes + text;
}

TEST(TextStringStored, WritesTheLengthThenTheCharacters) {
  const std::string texts[] = {"", "abc", std::string(700, 'x') + "end"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.size());
    char buffer[1024];
    StreamBase out(buffer, sizeof buffer, kStoredOut);
    ASSERT_EQ(Make(t.c_str()).WriteTo(out), kStatusOk);
    ASSERT_EQ(std::string(buffer, out.Tell()), Stored(t));

    StreamBase in(buffer, out.Tell(), kStoredIn);
    // Starts with other text so that the read has to replace it, even when the stored text is
    // empty.
    TextString back = Make("old text");
    EXPECT_EQ(back.ReadFrom(in), kStatusOk);
    EXPECT_EQ(std::string(back.Text()), t);
  }
}

TEST(TextStringStored, ReadRefusesCutAndOversizedTexts) {
  struct Case {
    const char* name;
    std::string bytes;
    StatusCode status;
  };
  std::string huge = Stored("");
  huge[0] = '\x7F';
  std::string pastMax = Stored("");
  pastMax[2] = '\xFF';
  pastMax[3] = '\xEE';  // 65518, one past the longest text
  // The second case keeps 9 bytes, the length and 5 of 8 characters; the third keeps 396 of 600.
  // Both oversized lengths are also short of data, yet must answer kStatusTextCut, so the limit
  // takes precedence over the missing characters.
  const Case cases[] = {
      {"length cut", std::string("\0\0", 2), kStatusEndOfFile},
      {"text cut", Stored("abcdefgh").substr(0, 9), kStatusTextShort},
      {"text cut past a block", Stored(std::string(600, 'q')).substr(0, 400), kStatusTextShort},
      {"length far past the data", huge + "abc", kStatusTextCut},
      {"length past the longest text", pastMax + "abc", kStatusTextCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    StreamBase in(&bytes[0], static_cast<uint32_t>(bytes.size()), kStoredIn);
    TextString back;
    EXPECT_EQ(back.ReadFrom(in), c.status);
    // Allows a failed read to keep characters it received, but not to take over an oversized
    // stored length.
    EXPECT_LE(back.Length(), 600u);
  }
}

TEST(TextStringStored, StreamFailuresAreAnswered) {
  // Six bytes hold the length and two characters at most, so the write must fail, with the same
  // status the stream records.
  char small[6];
  StreamBase out(small, sizeof small, kStoredOut);
  StatusCode st = Make("longer than the buffer").WriteTo(out);
  EXPECT_NE(st, kStatusOk);
  EXPECT_EQ(st, out.GetError());

  // A text-mode stream cannot take blocks.
  std::string bytes = "3abc";
  StreamBase text(&bytes[0], 4, StreamBase::kText | StreamBase::kReadable);
  TextString back;
  EXPECT_EQ(back.ReadFrom(text), kStatusBadMode);
}

}  // namespace
