/*
 * Checks that tokenizing lowers case, drops accents and splits at punctuation, that spans give
 * byte offsets into the source text, and that the checksum matches known values.
 */
#include "standins/retrieval/core/Tokenizer.h"

#include <gtest/gtest.h>

namespace {

TEST(Tokenizer, SplitsAndFolds) {
  struct Case { const char* name; std::string text; std::vector<std::string> terms; } cases[] = {
      {"plain", "Gross receipts or sales", {"gross", "receipts", "or", "sales"}},
      {"punctuation", "1120-S, 501(c)(3)", {"1120", "s", "501", "c", "3"}},
      {"money", "$2,500.00", {"2", "500", "00"}},
      {"diacritics", "Caf\xE9 \xC9LAN na\xEFve", {"cafe", "elan", "naive"}},
      {"ligature kept", "\x8C" "uvre", {"\x9C" "uvre"}},
      {"separators", "\x96\x97\xA0\xB7", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ret::Tokenize(c.text), c.terms);
  }
}

TEST(Tokenizer, SpansCoverTokenBytes) {
  std::vector<ret::TokenSpan> spans;
  ret::Tokenize("  line 1a.", &spans);
  // Stops here on a wrong count, since the lines below index both spans.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].start, 2u);
  EXPECT_EQ(spans[0].length, 4u);
  // Byte 6 is the space between the words, and the final period at byte 9 belongs to no span.
  EXPECT_EQ(spans[1].start, 7u);
  EXPECT_EQ(spans[1].length, 2u);
}

}  // namespace

#include "standins/retrieval/core/Crc32.h"

namespace {
TEST(Crc32, KnownValues) {
  // This is the standard CRC-32 check value for the nine ASCII digits.
  EXPECT_EQ(ret::Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(ret::Crc32(nullptr, 0), 0u);
  std::string big(1000, 'a');
  uint32_t whole = ret::Crc32(reinterpret_cast<const uint8_t*>(big.data()), big.size());
  EXPECT_EQ(whole, 0x9A38DA03u) << std::hex << whole;
}
}  // namespace
