// Company files of the ZEL32 stand-in: amounts, malformed lines and the
// rewriting of an account's tax line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "standins/zel32/CompanyFile.h"

namespace {

TEST(Amounts, ExactCents) {
  struct {
    const char* text;
    bool ok;
    long long cents;
  } cases[] = {
      {"-1250.50", true, -125050}, {"0.29", true, 29}, {"12", true, 1200}, {"0.5", true, 50},
      {"1250.09", true, 125009},   {"9999999999999.99", true, 999999999999999LL},
      {"", false, 0},              {"-", false, 0},   {"1.234", false, 0}, {"1.", false, 0},
      {".5", false, 0},            {"1,00", false, 0}, {"+1", false, 0},
      {"10000000000000", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t cents = 0;
    EXPECT_EQ(ParseAmount(c.text, cents), c.ok);
    if (c.ok) {
      EXPECT_EQ(cents, c.cents);
    }
  }
}

TEST(Dates, OnlyValidDaysOfWholeYears) {
  EXPECT_EQ(DateValue(31, 12, 1997), 19971231);
  EXPECT_EQ(DateValue(29, 2, 2024), 20240229);
  EXPECT_EQ(DateValue(29, 2, 1900), 0);
  EXPECT_EQ(DateValue(1, 1, 97), 0) << "two-digit years are refused";
  EXPECT_EQ(DateValue(31, 4, 1997), 0);
  EXPECT_EQ(DateValue(0, 1, 1997), 0);
}

std::string Write(const std::string& name, const std::string& text) {
  std::string path = std::string(TD_TEST_OUT) + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
  return path;
}

const char kHead[] = "ORVANE COMPANY 1\r\nTAXFORM\t1000\r\n";

TEST(CompanyFiles, SampleLoads) {
  Company company;
  std::string error;
  ASSERT_TRUE(LoadCompany(TD_SAMPLE_COMPANY, company, error)) << error;
  EXPECT_EQ(company.name, "Acme Widgets Inc.");
  EXPECT_EQ(company.taxForm, 1000);
  EXPECT_EQ(company.accounts.size(), 12u);
  EXPECT_EQ(company.MaxRef(), 310u);
}

TEST(CompanyFiles, MalformedLinesRefuseTheFile) {
  struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no header", "ACCOUNT\t1\tBANK\t0\tCash\r\n"},
      {"other version", "ORVANE COMPANY 2\r\n"},
      {"reference 0", std::string(kHead) + "ACCOUNT\t0\tBANK\t0\tCash\r\n"},
      {"reference too big", std::string(kHead) + "ACCOUNT\t65536\tBANK\t0\tCash\r\n"},
      {"duplicate reference",
       std::string(kHead) + "ACCOUNT\t1\tBANK\t0\tCash\r\nACCOUNT\t1\tAR\t0\tDue\r\n"},
      {"missing name", std::string(kHead) + "ACCOUNT\t1\tBANK\t0\r\n"},
      {"bad date", std::string(kHead) + "ACCOUNT\t1\tBANK\t0\tCash\r\nTX\t1997-02-30\tB\t1\t1\r\n"},
      {"bad basis", std::string(kHead) + "ACCOUNT\t1\tBANK\t0\tCash\r\nTX\t1997-02-01\tX\t1\t1\r\n"},
      {"bad amount",
       std::string(kHead) + "ACCOUNT\t1\tBANK\t0\tCash\r\nTX\t1997-02-01\tB\t1\t1.001\r\n"},
      {"unknown account", std::string(kHead) + "ACCOUNT\t1\tBANK\t0\tCash\r\nTX\t1997-02-01\tB\t2\t1\r\n"},
      {"unknown line", std::string(kHead) + "BUDGET\t1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Company company;
    company.name = "stale";
    std::string error;
    EXPECT_FALSE(LoadCompany(Write("bad.zcf", c.text).c_str(), company, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(company.name.empty() && company.accounts.empty());
  }
}

TEST(CompanyFiles, TaxLineRewriteKeepsEveryOtherLine) {
  std::string text = std::string(kHead) +
                     "# comment\r\nACCOUNT\t1\tBANK\t0\tCash\r\nACCOUNT\t2\tINC\t250\tSales\r\n"
                     "TX\t1997-02-01\tB\t2\t-5.00\tSale\r\n";
  std::string path = Write("rewrite.zcf", text);
  ASSERT_TRUE(SaveAccountTaxLine(path.c_str(), 2, 260));
  std::ifstream in(path, std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected = text;
  expected.replace(expected.find("250\tSales"), 3, "260");
  EXPECT_EQ(after, expected);
  EXPECT_FALSE(SaveAccountTaxLine(path.c_str(), 3, 1)) << "no such account";
}

}  // namespace
