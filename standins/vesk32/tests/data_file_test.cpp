// Data files of the VESK32 stand-in: the sample, malformed lines and a save
// that reads back the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "standins/vesk32/DataFile.h"

namespace {

std::string Write(const std::string& text) {
  std::string path = std::string(TD_TEST_OUT) + "/bad.mdf";
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

TEST(PfDataFiles, SampleLoadsAndSavesUnchanged) {
  PfData data;
  std::string error;
  ASSERT_TRUE(LoadPfData(TD_SAMPLE_DATA, data, error)) << error;
  EXPECT_EQ(data.accounts.size(), 4u);
  EXPECT_EQ(data.transactions.size(), 15u);
  EXPECT_EQ(data.transactions[0].date, (1997 << 16) | (3 << 8) | 15);
  std::string copy = std::string(TD_TEST_OUT) + "/copy.mdf";
  ASSERT_TRUE(SavePfData(copy.c_str(), data));
  PfData again;
  ASSERT_TRUE(LoadPfData(copy.c_str(), again, error)) << error;
  EXPECT_EQ(again.transactions[14].payee, data.transactions[14].payee);
  EXPECT_EQ(again.transactions[8].date2, data.transactions[8].date2);
  EXPECT_EQ(again.accounts[2].id, 1283u);
}

TEST(PfDataFiles, MalformedLinesRefuseTheFile) {
  const std::string head = "MERROW DATA 1\r\n";
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no header", "ACCOUNT\t1\t0\t0\t0\tA\tB\r\n"},
      {"account 0", head + "ACCOUNT\t0\t0\t0\t0\tA\tB\r\n"},
      {"category key of an account", head + "CATEGORY\t4094\t1\t1\t0\t0\tX\r\n"},
      {"split index 30", head + "TX\t1\t30\t1997-01-01\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\tP\r\n"},
      {"bad date", head + "TX\t1\t0\t1997-13-01\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\tP\r\n"},
      {"too few fields", head + "TX\t1\t0\t1997-01-01\t1\t1\r\n"},
      {"unknown line", head + "BUDGET\t1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PfData data;
    std::string error;
    EXPECT_FALSE(LoadPfData(Write(c.text).c_str(), data, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
