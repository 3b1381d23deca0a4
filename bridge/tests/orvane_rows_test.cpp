// Pieces of the accounting session that work on outside data without the
// interface library: exported account rows, sum entries, parent accounts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridge/OrvaneSession.h"

namespace {

TEST(AccountRow, Columns) {
  struct {
    const char* name;
    const char* row;
    unsigned major;
    const char* accountName;
    // References fit in 16 bits, so 70000, beyond 65535, becomes 0 just like text that is not a
    // number.
    unsigned ref;
    int type;
    int taxLine;
  } cases[] = {
      {"version 4", "ACCNT\t\"Sales\"\t100\t0\tINC\t\t\t\t250", 4, "Sales", 100, 11, 250},
      {"version 3 ignores the tax line", "ACCNT\tSales\t100\t0\tINC\t\t\t\t250", 3, "Sales", 100,
       11, 0},
      {"quotes anywhere", "ACCNT\tMeals \"Bus\"iness\"\t7\t0\tEXP", 4, "Meals Business", 7, 13,
       0},
      {"unknown keyword", "ACCNT\tX\t5\t0\tINCOME\t\t\t\t9", 4, "X", 5, 0, 9},
      {"keyword must match whole", "ACCNT\tX\t5\t0\tIN\t\t\t\t9", 4, "X", 5, 0, 9},
      {"reference not a number", "ACCNT\tX\tabc\t0\tBANK", 4, "X", 0, 1, 0},
      {"reference beyond 16 bits", "ACCNT\tX\t70000\t0\tBANK", 4, "X", 0, 1, 0},
      {"name only", "ACCNT\tLonely", 4, "Lonely", 0, 0, 0},
      {"not a data row", "ACCNTX\tName\t1", 4, "", 0, 0, 0},
      {"negative tax line", "ACCNT\tX\t1\t0\tEXP\t\t\t\t-5", 4, "X", 1, 13, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeroed first, because columns missing from a row are expected to read as 0 or empty.
    OrvaneAccountRecord record = {};
    ParseAccountRow(c.row, record, c.major);
    EXPECT_STREQ(record.name, c.accountName);
    EXPECT_EQ(record.ref, c.ref);
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(record.taxLine, c.taxLine);
  }
}

TEST(AccountRow, LongNameIsCutInsideItsField) {
  std::string row = "ACCNT\t" + std::string(200, 'N') + "\t12\t0\tBANK";
  OrvaneAccountRecord record = {};
  // The filler contains no zero byte, so the name can end correctly only if ParseAccountRow writes
  // the terminator itself.
  memset(&record, 0x55, sizeof record);
  record.type = 0;
  ParseAccountRow(row.c_str(), record, 4);
  // Of 200 characters 57 are kept, and the columns after the long name are still found.
  EXPECT_EQ(std::string(record.name), std::string(57, 'N'));
  EXPECT_EQ(record.ref, 12);
  EXPECT_EQ(record.type, 1) << "the fields after the name are intact";
}

// The value is units * 100 + cents, negated by the flag: 1250 and 50 give -125050. Integers are
// used because in floating point 0.29 * 100 falls just below 29.
TEST(SumEntry, WholeCentsExactly) {
  struct {
    BYTE flags, cents;
    DWORD units;
    bool ok;
    // The largest units need 64 bits: 4294967295 * 100 + 99 = 429496729599. A cents part of 100 is
    // out of range and refused, so its expected value is not compared.
    long long expected;
  } cases[] = {
      {0, 29, 0, true, 29},           {kZelSumNegative, 50, 1250, true, -125050},
      {0, 9, 1250, true, 125009},     {0, 99, 0xFFFFFFFF, true, 429496729599LL},
      {kZelSumNegative, 0, 0, true, 0}, {0, 100, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    ZelSumEntry entry = {c.flags, c.cents, 0, c.units};
    int64_t cents = 0;
    EXPECT_EQ(SumEntryCents(entry, cents), c.ok);
    if (c.ok) {
      EXPECT_EQ(cents, c.expected);
    }
  }
}

// An account is a parent when another name starts with its name and a colon, so "Carpets" does not
// make "Car" its parent. "Car:Fuel" is child and parent at once and gets ":Other", while
// "Car:Fuel:Diesel" keeps its name.
TEST(ParentAccounts, OtherIsAppendedDeepestFirst) {
  const char* names[] = {"Utilities",     "Utilities:Gas", "Utilities:Water", "Car",
                         "Car:Fuel",      "Car:Fuel:Diesel", "Car:Fuel:Petrol", "Carpets",
                         "Net Income"};
  const char* expected[] = {"Utilities:Other", "Utilities:Gas",   "Utilities:Water",
                            "Car:Other",       "Car:Fuel:Other",  "Car:Fuel:Diesel",
                            "Car:Fuel:Petrol", "Carpets",         "Net Income"};
  const unsigned n = sizeof names / sizeof names[0];
  OrvaneAccountRecord accounts[n] = {};
  for (unsigned i = 0; i < n; ++i) strcpy(accounts[i].name, names[i]);
  MarkParentAccounts(accounts, n);
  for (unsigned i = 0; i < n; ++i) EXPECT_STREQ(accounts[i].name, expected[i]) << i;
}

TEST(ParentAccounts, FullNameFieldStaysTerminated) {
  OrvaneAccountRecord accounts[3] = {};
  // 55 characters and ":Other" would be 61, but the name holds 57, so only ":O" fits.
  std::string parent(55, 'P');
  strcpy(accounts[0].name, parent.c_str());
  strcpy(accounts[1].name, (parent.substr(0, 55) + ":C").c_str());
  strcpy(accounts[2].name, "Net Income");
  MarkParentAccounts(accounts, 3);
  EXPECT_EQ(std::string(accounts[0].name), parent + ":O");
}

// The width of 10 is a minimum: -1000000000.00 has 14 characters and is printed in full. The sign
// must survive when the whole part is zero, as in -0.29.
TEST(Cents, TextWithTwoPlaces) {
  struct {
    long long cents;
    const char* text;
  } cases[] = {{125050, "   1250.50"}, {-29, "     -0.29"}, {0, "      0.00"},
               {-100000000000LL, "-1000000000.00"}};
  for (const auto& c : cases) {
    char out[32];
    FormatCents(c.cents, 10, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.cents;
  }
}

// The result is 1 when the whole text fitted and 0 when it was cut. Six bytes hold five characters
// and the terminator, and a null source counts as empty text.
TEST(BoundedText, AlwaysTerminated) {
  char buffer[6];
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(CopyText(buffer, sizeof buffer, "abcdefgh"), 0);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(CopyText(buffer, sizeof buffer, "ab"), 1);
  EXPECT_EQ(AppendText(buffer, sizeof buffer, "cd"), 1);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(AppendText(buffer, sizeof buffer, "ef"), 0);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(CopyText(buffer, sizeof buffer, nullptr), 1);
  EXPECT_STREQ(buffer, "");
  const char field[4] = {'w', 'x', 'y', 'z'};  // no terminator
  // A field may lack a terminator, so its own size limits how far it is read.
  EXPECT_EQ(CopyField(buffer, sizeof buffer, field, sizeof field), 1);
  EXPECT_STREQ(buffer, "wxyz");
  EXPECT_EQ(CopyField(buffer, 3, field, sizeof field), 0);
  EXPECT_STREQ(buffer, "wx");
}

TEST(RecordBlocks, ZeroFilledAndSizeChecked) {
  RecordBlock block;
  ASSERT_TRUE(block.Allocate(3, sizeof(DataRecord)));
  const unsigned char* bytes = static_cast<const unsigned char*>(block.Data());
  for (size_t i = 0; i < 3 * sizeof(DataRecord); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(block.Count(), 3u);
  // The byte size of this request does not fit in size_t and must be refused. The failed call also
  // invalidates the block that held three records, so the pointer taken above is not used again.
  EXPECT_FALSE(block.Allocate(SIZE_MAX / 2, sizeof(DataRecord)));
  EXPECT_FALSE(block.IsValid());
}

}  // namespace
