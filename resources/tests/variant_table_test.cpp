// The variants table read from its bytes: rows, a form without a row, and
// damaged tables that give no variants.
#include <gtest/gtest.h>

#include <string>

#include "resources/ResourceStatus.h"
#include "resources/VariantTable.h"

namespace {

// Goes by the string's length, so the zero bytes inside the tables are kept.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Two rows: F1 -> (V1, V2), F2 -> (). Names blank- or zero-padded.
const std::string kTable = std::string("\x02\x00", 2) + "F1      " + std::string("\x02\x00", 2) + "V1      " +
                           std::string("V2\0\0\0\0\0\0", 8) + "F2      " + std::string("\x00\x00", 2);

TEST(VariantTable, ReadsRowsAndFindsAFormsVariants) {
  const std::vector<uint8_t> t = Bytes(kTable);
  std::vector<VariantRow> rows;
  ASSERT_EQ(0, ParseVariantTable(t.data(), t.size(), rows));
  ASSERT_EQ(2u, rows.size());
  EXPECT_TRUE(rows[0].form == NameKey("F1"));
  ASSERT_EQ(2u, rows[0].variants.size());
  // V2 is padded with zeros in the table and V1 with blanks; the padding must not matter when
  // names are compared.
  EXPECT_TRUE(rows[0].variants[1] == NameKey("V2"));
  EXPECT_TRUE(rows[1].variants.empty());

  std::vector<NameKey> v;
  ASSERT_EQ(0, FindVariants(t.data(), t.size(), NameKey("F1"), v));
  EXPECT_EQ(2u, v.size());
  // A form without a row is no error, and the two names left in v by the call for F1 must be gone.
  ASSERT_EQ(0, FindVariants(t.data(), t.size(), NameKey("F3"), v));
  EXPECT_TRUE(v.empty());
}

TEST(VariantTable, DamagedTablesGiveNoVariants) {
  // The intact table has 38 bytes: the count, 26 for the row of F1 and 10 for that of F2. Cut to
  // 30 bytes it ends inside the name F2, and cut to 20 it holds only one of the two promised
  // variants.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one byte", std::string("\x01", 1)},
      {"row count past the end", kTable.substr(0, 2) + kTable.substr(2, 28)},
      {"variant count past the end", kTable.substr(0, 20)},
      {"more rows than held", std::string("\x03\x00", 2) + kTable.substr(2)},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> t = Bytes(c.bytes);
    std::vector<VariantRow> rows;
    EXPECT_EQ(kStatusResCorrupt, ParseVariantTable(t.data(), t.size(), rows)) << c.what;
    // In some cases the row of F1 is intact, yet nothing is handed out from a table that is
    // damaged further on.
    EXPECT_TRUE(rows.empty()) << c.what;
    // The old entry shows that a failure also clears the result, so a caller cannot mistake
    // earlier names for variants of F1.
    std::vector<NameKey> v{NameKey("X")};
    EXPECT_EQ(kStatusResCorrupt, FindVariants(t.data(), t.size(), NameKey("F1"), v)) << c.what;
    EXPECT_TRUE(v.empty()) << c.what;
  }
}

}  // namespace
