// Link file and tax-line mapping of the accounting session: the ".PMK" file
// beside the company file, read back with the system's INI reader, and the
// stand-in's company file for programs of version 4 and later.
#include "bridge/tests/OrvaneFixture.h"

namespace {

using bridge_test::Ini;
using bridge_test::OrvaneFixture;

class OrvaneMappingTest : public OrvaneFixture {
 protected:
  // The key is the account's type and reference, so "11,100" is Sales: type 11, reference 100. The
  // system call creates the file when it is missing.
  void WriteLink(const char* key, const char* value) {
    WritePrivateProfileStringA("LINKS", key, value, pmk_.c_str());
  }
  // The line end is part of the search, so a line that merely begins with the given text does not
  // count as a match.
  bool CompanyHas(const std::string& line) const {
    return CompanyText().find(line + "\r\n") != std::string::npos;
  }
};

TEST_F(OrvaneMappingTest, VersionFourMapsAccountsInTheCompanyFile) {
  OpenCompany();
  const DataRecord* records = TrialBalance1997();
  long sales = RecordIndex(records, "Sales");
  ASSERT_GE(sales, 0);
  // Only the low 16 bits are taken as the tax line: 0x10000 + 260 is 65796, and 260 is what gets
  // stored.
  EXPECT_EQ(bridge_.SetSCDNumForCategory(sales, 0x10000 + 260), 1);
  EXPECT_TRUE(CompanyHas("ACCOUNT\t100\tINC\t260\tSales")) << CompanyText();
  EXPECT_EQ(Ini(pmk_, "LINKS", "11,100"), "<missing>");
  EXPECT_EQ(records[sales].taxLine, 250) << "the records keep their old tax line";
  // Net Income is mapped through the link file even in version 4, under its type 10 and reference
  // 999.
  long net = RecordIndex(records, "Net Income");
  EXPECT_EQ(bridge_.SetSCDNumForCategory(net, 600), 1);
  EXPECT_EQ(Ini(pmk_, "LINKS", "10,999"), "600");
  // A new mapping becomes visible only with the next trial balance. The indexes found earlier stay
  // usable because the accounts keep their order.
  records = TrialBalance1997();
  EXPECT_EQ(records[sales].taxLine, 260);
  EXPECT_EQ(records[net].taxLine, 600);
}

// In version 3 the company file is left untouched and each mapping goes to the link file, from
// which the next trial balance fills in the tax lines.
TEST_F(OrvaneMappingTest, VersionThreeMapsAccountsInTheLinkFile) {
  Setting("ZEL", "Version", "3.0");
  StartProgram(company_);
  OpenCompany(3);
  const DataRecord* records = TrialBalance1997();
  long sales = RecordIndex(records, "Sales");
  ASSERT_GE(sales, 0);
  EXPECT_EQ(records[sales].taxLine, 0) << "version 3 keeps no tax lines itself";
  std::string before = CompanyText();
  EXPECT_EQ(bridge_.SetSCDNumForCategory(sales, 260), 1);
  EXPECT_EQ(Ini(pmk_, "LINKS", "11,100"), "260");
  EXPECT_EQ(CompanyText(), before);
  WriteLink("13,301", "11200");  // an older file's line 700, stored times 16
  WriteLink("13,302", "4000");   // 9999 and below are lines as they stand
  records = TrialBalance1997();
  EXPECT_EQ(records[sales].taxLine, 260);
  // A stored 11200 is above 9999, so it is divided: 11200 / 16 = 700. The 4000 below is not, or it
  // would come out as 250.
  EXPECT_EQ(records[RecordIndex(records, "Utilities:Gas")].taxLine, 700);
  EXPECT_EQ(records[RecordIndex(records, "Utilities:Water")].taxLine, 4000);
}

TEST_F(OrvaneMappingTest, MappingNeedsATrialBalanceAndAnAccountIndex) {
  OpenCompany();
  // Key 0 is a valid index later on; it is refused here only because there are no records yet.
  EXPECT_EQ(bridge_.SetSCDNumForCategory(0, 100), 0) << "no trial balance yet";
  ASSERT_NE(TrialBalance1997(), nullptr);
  // The 13 records have indexes 0 to 12, so 13 is the first key past the end.
  for (long key : {-1L, 13L, 1000L}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(bridge_.SetSCDNumForCategory(key, 100), 0);
  }
}

TEST_F(OrvaneMappingTest, ReMapMovesEveryRecordOfTheOldLine) {
  OpenCompany();
  ASSERT_NE(TrialBalance1997(), nullptr);
  EXPECT_EQ(bridge_.ReMapSCD(0x30000 + 420, 430), 1);
  EXPECT_TRUE(CompanyHas("ACCOUNT\t301\tEXP\t430\tUtilities:Gas")) << CompanyText();
  EXPECT_TRUE(CompanyHas("ACCOUNT\t302\tEXP\t430\tUtilities:Water")) << CompanyText();
  EXPECT_TRUE(CompanyHas("ACCOUNT\t310\tEXP\t410\tMeals \"Business\""));
  EXPECT_EQ(bridge_.ReMapSCD(0, 9920), 1) << "unmapped accounts, Net Income among them";
  EXPECT_EQ(Ini(pmk_, "LINKS", "10,999"), "9920");
  EXPECT_TRUE(CompanyHas("ACCOUNT\t10\tBANK\t9920\tChecking")) << CompanyText();
}

TEST_F(OrvaneMappingTest, BasisOfTheLinkFile) {
  OpenCompany();
  struct {
    // The word is compared without regard to case, and an empty or missing value counts as cash. A
    // null value makes the system call delete the key.
    const char* value;
    long accrual;
  } cases[] = {{"Accrual", 1}, {"accrual", 1}, {"Cash", 0}, {"", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    WritePrivateProfileStringA("OPTIONS", "Basis", c.value, pmk_.c_str());
    EXPECT_EQ(bridge_.GetCashOrAccrual(), c.accrual);
  }
  // Without a link file the basis reads as cash, and setting the basis creates the file again.
  DeleteFileA(pmk_.c_str());
  EXPECT_EQ(bridge_.GetCashOrAccrual(), 0);
  EXPECT_EQ(bridge_.SetCashOrAccrual(0), 1);
  EXPECT_EQ(Ini(pmk_, "OPTIONS", "Basis"), "Cash");
  bridge_.CloseApplicationSession();
  EXPECT_EQ(bridge_.GetCashOrAccrual(), 0) << "data file not open";
  EXPECT_EQ(bridge_.SetCashOrAccrual(1), 0);
}

TEST_F(OrvaneMappingTest, UpdateMapsRenumbersTheLinks) {
  OpenCompany();
  WriteLink("11,100", "250");
  WriteLink("13,301", "4000");
  // Each link tests one rule: 420 has a pair, and 0 means no tax line and must stay 0. 4000 has no
  // pair and must not be divided by 16, because that would give 250 and turn it into 300.
  WriteLink("13,302", "420");
  WriteLink("13,300", "4000");
  WriteLink("13,310", "11200");  // 700, stored times 16
  WriteLink("10,999", "0");
  std::string map = books_ + "LINES.MAP";
  ASSERT_TRUE(bridge_test::WriteTextFile(
      map, "; old new\r\n  250 300\r\n420\t421\r\nnot a pair\r\n250 999\r\n700 710\r\n"));
  EXPECT_EQ(bridge_.UpdateMaps(map.c_str()), 1);
  EXPECT_EQ(Ini(pmk_, "LINKS", "11,100"), "300");
  EXPECT_EQ(Ini(pmk_, "LINKS", "13,301"), "4000");
  EXPECT_EQ(Ini(pmk_, "LINKS", "13,302"), "421");
  EXPECT_EQ(Ini(pmk_, "LINKS", "13,310"), "710");
  EXPECT_EQ(Ini(pmk_, "LINKS", "10,999"), "0");
  EXPECT_EQ(bridge_.UpdateMaps((books_ + "MISSING.MAP").c_str()), 0);
  // A map without pairs is still a success, whereas a missing map or a missing link file returns
  // 0.
  ASSERT_TRUE(bridge_test::WriteTextFile(map, "no pairs here\r\n"));
  EXPECT_EQ(bridge_.UpdateMaps(map.c_str()), 1);
  DeleteFileA(pmk_.c_str());
  EXPECT_EQ(bridge_.UpdateMaps(map.c_str()), 0) << "no link file";
}

// The answers are 1 for yes, 2 for no and 3 for merged. "Unknown" is settled by the links: one
// that is not zero means yes, and the finding is written back. A recorded "No" holds even when
// links are mapped.
TEST_F(OrvaneMappingTest, ImportStateOfTheLinkFile) {
  OpenCompany();
  struct {
    const char* name;
    const char* state;
    const char* links;
    long result;
    const char* after;
  } cases[] = {
      {"unknown, all zero", "Unknown", "0", 2, "No"},
      {"unknown, one mapped", "Unknown", "250", 1, "Yes"},
      {"no", "No", "250", 2, "No"},
      {"yes", "yes", "0", 1, "yes"},
      {"merged", "Merged", "0", 3, "Merged"},
      {"missing", nullptr, "0", 2, "No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty link file, so no state or link of the case before can decide
    // the answer.
    DeleteFileA(pmk_.c_str());
    WritePrivateProfileStringA("ZV4", "1996Import", c.state, pmk_.c_str());
    WriteLink("11,100", c.links);
    WriteLink("10,999", "0");
    EXPECT_EQ(bridge_.DidImportIn1994(), c.result);
    EXPECT_EQ(Ini(pmk_, "ZV4", "1996Import"), c.after);
  }
}

TEST_F(OrvaneMappingTest, MergeMovesTheLinksIntoTheCompanyFile) {
  OpenCompany();
  WriteLink("11,100", "260");
  // 4320 is divisible by 16 but not above 9999, so it must arrive as 4320 and not as 270.
  WriteLink("13,301", "4320");  // 9999 and below: the line as it stands
  WriteLink("13,310", "11200");  // 700, stored times 16
  WriteLink("13,302", "0");
  EXPECT_EQ(bridge_.MergeAndUpdate(), 1);
  EXPECT_TRUE(CompanyHas("ACCOUNT\t100\tINC\t260\tSales")) << CompanyText();
  EXPECT_TRUE(CompanyHas("ACCOUNT\t301\tEXP\t4320\tUtilities:Gas")) << CompanyText();
  EXPECT_TRUE(CompanyHas("ACCOUNT\t310\tEXP\t700\tMeals \"Business\"")) << CompanyText();
  EXPECT_TRUE(CompanyHas("ACCOUNT\t302\tEXP\t420\tUtilities:Water")) << CompanyText();
  EXPECT_EQ(Ini(pmk_, "ZV4", "1996Import"), "Merged");
  EXPECT_EQ(bridge_.DidImportIn1994(), 3);
  DeleteFileA(pmk_.c_str());
  EXPECT_EQ(bridge_.MergeAndUpdate(), 0) << "no link file";
}

TEST_F(OrvaneMappingTest, FormSetOfTheCompanyFile) {
  // The answer text names the company's own form and is filled in even when the caller's code does
  // not match, as with form 1255 and code 1120. Form 0 accepts the code but gives no text.
  struct {
    const char* name;
    const char* form;
    const char* code;
    long result;
    const char* text;
  } cases[] = {
      {"S corporation", "1255", "1120S", 1, "Form 1120S (S Corporation)"},
      {"S corporation, other code", "1255", "1120", 0, "Form 1120S (S Corporation)"},
      {"corporation", "1000", "1120", 1, "Form 1120 (Corporation)"},
      {"sole proprietor", "3", "1040", 1, "Form 1040 (Sole Proprietor)"},
      {"partnership", "1613", "1065", 1, "Form 1065 (Partnership)"},
      {"exempt", "2000", "990", 1, "Form 990 (Exempt Organization)"},
      {"foundation", "2500", "990PF", 1, "Form 990-PF (Ret of Priv Foundn)"},
      {"business tax", "2800", "990T", 1, "Form 990-T (Bus Tx Ret)"},
      {"other", "9990", "1120", 0, "<Other/None>"},
      {"none matches every code", "0", "990T", 1, ""},
      {"unknown form", "1234", "1120", 0, ""},
  };
  // Read once before the loop, so each case replaces the form number in the same unchanged text.
  std::string original = CompanyText();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = original;
    const std::string sample = "TAXFORM\t1000";
    size_t at = text.find(sample);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, sample.size(), std::string("TAXFORM\t") + c.form);
    ASSERT_TRUE(bridge_test::WriteTextFile(company_, text));
    TearDown();
    SetUp();
    // Written again after SetUp, so that the case's form is certainly in the file when OpenCompany
    // reads it.
    ASSERT_TRUE(bridge_test::WriteTextFile(company_, text));
    OpenCompany();
    char code[16];
    strcpy(code, c.code);
    char answer[120];
    strcpy(answer, "");
    EXPECT_EQ(bridge_.VerifyFormSetInfo(code, answer, sizeof answer), c.result);
    EXPECT_STREQ(answer, c.text);
    EXPECT_STREQ(code, c.code) << "the caller's code is only read";
  }
}

TEST_F(OrvaneMappingTest, FormSetAnswerStaysInsideItsBuffer) {
  OpenCompany();
  char answer[12];
  memset(answer, '#', sizeof answer);
  // A size of 5 holds "Form" and its terminator. The answer is cut but the result is still 1, and
  // the byte at index 5 must keep its filler.
  EXPECT_EQ(bridge_.VerifyFormSetInfo("1120", answer, 5), 1);
  EXPECT_STREQ(answer, "Form");
  EXPECT_EQ(answer[5], '#');
  EXPECT_EQ(bridge_.VerifyFormSetInfo("1065", answer, 0), 0);
  EXPECT_EQ(bridge_.VerifyFormSetInfo(nullptr, nullptr, 100), 0);
}

}  // namespace
