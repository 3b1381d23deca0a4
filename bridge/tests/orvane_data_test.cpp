// Chart of accounts, account types and trial balance of the accounting session
// over the sample company file.
#include "bridge/tests/OrvaneFixture.h"

namespace {

using bridge_test::OrvaneFixture;

// One expected row of a trial balance. Its position in the table counts as well, because
// ExpectRecords compares row i with record i and also requires the record's index to be i.
struct Expected {
  const char* name;
  int type;
  // Whole cents, so 4589.80 is written 458980. ExpectRecords converts the value to double for the
  // comparison, which is exact for integers of this size, so no tolerance is needed.
  long long cents;
  // Zero stands for an account without a tax line.
  int taxLine;
};

// The sample company's 1997 on the cash basis (oracle: sums of the file's
// postings in whole cents, signed by account type).
const Expected kCashBasis1997[] = {
    {"Checking", 1, 458980, 0},
    {"Accounts Receivable", 2, 0, 0},
    {"Equipment", 4, 80000, 0},
    {"Accounts Payable", 6, 29, 0},
    {"Owner Capital", 10, 500000, 0},
    {"Sales", 11, 165079, 250},
    {"Interest Income", 14, 315, 0},
    {"Purchases", 12, 29, 300},
    {"Meals Business", 13, 1234, 410},
    {"Utilities:Other", 13, 125009, 0},
    {"Utilities:Gas", 13, 113, 420},
    {"Utilities:Water", 13, 58, 420},
    {"Net Income", 10, 38951, 0},
};

// Compares a whole trial balance in order. The two ASSERT checks come first because the loop would
// otherwise read through a null pointer or past the end. They leave only this helper when they
// fail, so the calling test goes on with its next statement.
void ExpectRecords(const DataRecord* records, long count, const Expected* expected, size_t n) {
  ASSERT_NE(records, nullptr);
  ASSERT_EQ(count, static_cast<long>(n));
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(records[i].name, expected[i].name);
    EXPECT_EQ(records[i].category, expected[i].type);
    EXPECT_EQ(records[i].amountCents, static_cast<double>(expected[i].cents));
    EXPECT_EQ(records[i].taxLine, expected[i].taxLine);
    // The index is the record's position from 0, the same number that SetSCDNumForCategory takes
    // as its key.
    EXPECT_EQ(records[i].index, static_cast<int32_t>(i));
    EXPECT_EQ(records[i].taxRelated, 0);
    EXPECT_EQ(records[i].classId, 0);
    EXPECT_EQ(records[i].date, 0);
    EXPECT_EQ(records[i].classText[0], '\0');
  }
}

class OrvaneDataTest : public OrvaneFixture {};

// The chart is available as soon as the company is open, before a trial balance is asked for. Its
// parent account is still plain "Utilities" here, while the trial balance lists it as
// "Utilities:Other".
TEST_F(OrvaneDataTest, ChartOfAccountsArrivesThroughTheAgentWindow) {
  OpenCompany();
  const OrvaneAccountRecord* accounts =
      static_cast<const OrvaneAccountRecord*>(bridge_.GetAccountData());
  ASSERT_NE(accounts, nullptr);
  ASSERT_EQ(bridge_.GetAccountCount(), 13);
  // Rows are expected in the order they arrive, which is not sorted by reference: 310 stands
  // before 300. Net Income comes last with reference 999.
  struct Row {
    unsigned ref;
    const char* name;
    int type;
    int taxLine;
  } rows[] = {{10, "Checking", 1, 0},   {20, "Accounts Receivable", 2, 0},
              {30, "Equipment", 4, 0},  {40, "Accounts Payable", 6, 0},
              {50, "Owner Capital", 10, 0}, {100, "Sales", 11, 250},
              {110, "Interest Income", 14, 0}, {200, "Purchases", 12, 300},
              {310, "Meals Business", 13, 410}, {300, "Utilities", 13, 0},
              {301, "Utilities:Gas", 13, 420}, {302, "Utilities:Water", 13, 420},
              {999, "Net Income", 10, 0}};
  for (size_t i = 0; i < 13; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(accounts[i].ref, rows[i].ref);
    EXPECT_STREQ(accounts[i].name, rows[i].name);
    EXPECT_EQ(accounts[i].type, rows[i].type);
    EXPECT_EQ(accounts[i].taxLine, rows[i].taxLine);
  }
  // The array must hold at least one record more than the count, since this reads accounts[13],
  // and that spare record must be all zero bytes.
  const unsigned char* spare = reinterpret_cast<const unsigned char*>(&accounts[13]);
  for (size_t i = 0; i < sizeof(OrvaneAccountRecord); ++i) EXPECT_EQ(spare[i], 0) << i;
}

TEST_F(OrvaneDataTest, RowsBeyondTheAnnouncedCountAreDropped) {
  // The setting has to be in place before OpenCompany, because the chart is already loaded when
  // that call returns.
  Setting("STANDIN", "ExtraExportRows", "3");
  OpenCompany();
  const OrvaneAccountRecord* accounts =
      static_cast<const OrvaneAccountRecord*>(bridge_.GetAccountData());
  ASSERT_NE(accounts, nullptr);
  ASSERT_EQ(bridge_.GetAccountCount(), 13);
  // The last two announced rows keep their places and the spare record stays zero, so surplus rows
  // neither shift the list nor get written behind it.
  EXPECT_STREQ(accounts[11].name, "Utilities:Water");
  EXPECT_STREQ(accounts[12].name, "Net Income");
  EXPECT_EQ(accounts[12].ref, 999);
  const unsigned char* spare = reinterpret_cast<const unsigned char*>(&accounts[13]);
  for (size_t i = 0; i < sizeof(OrvaneAccountRecord); ++i) EXPECT_EQ(spare[i], 0) << i;
}

TEST_F(OrvaneDataTest, VersionThreeRowsCarryNoTaxLine) {
  // The version is set before the program starts, and the program starts before OpenCompany(3),
  // because a version 3 program is linked only when it is already running.
  Setting("ZEL", "Version", "3.0");
  StartProgram(company_);
  OpenCompany(3);
  const OrvaneAccountRecord* accounts =
      static_cast<const OrvaneAccountRecord*>(bridge_.GetAccountData());
  ASSERT_NE(accounts, nullptr);
  for (long i = 0; i < bridge_.GetAccountCount(); ++i) {
    SCOPED_TRACE(accounts[i].name);
    EXPECT_EQ(accounts[i].taxLine, 0);
  }
}

// The category keys are the numbers used as account types in the other records: key 11 is
// "Income", the type of Sales, and key 13 is "Expense", the type of Utilities.
TEST_F(OrvaneDataTest, AccountTypesAreTheSeventeenCategories) {
  OpenCompany();
  const CategoryRecord* categories =
      static_cast<const CategoryRecord*>(bridge_.GetCategoryData());
  ASSERT_NE(categories, nullptr);
  ASSERT_EQ(bridge_.GetCategoryCount(), 17);
  const char* names[17] = {"Bank", "Accounts Receivable", "Other Current Asset", "Fixed Asset",
                           "Other Asset", "Accounts Payable", "Credit Card",
                           "Other Current Liability", "Long Term Liability", "Equity", "Income",
                           "Cost of Goods Sold", "Expense", "Other Income", "Other Expense",
                           "Non-Posting", ""};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    // Keys run from 1, so i = 15 gives key 16, "Non-Posting". The record at i = 16 has key 0 and
    // an empty name, and GetCategoryCount includes it.
    EXPECT_EQ(categories[i].key, i < 16 ? i + 1 : 0);
    EXPECT_STREQ(categories[i].name, names[i]);
    EXPECT_EQ(categories[i].groupKey, 0);
    EXPECT_EQ(categories[i].taxLine, 0);
  }
  // The session offers no classes, which shows as a null pointer together with a count of zero.
  EXPECT_EQ(bridge_.GetClassData(), nullptr);
  EXPECT_EQ(bridge_.GetClassCount(), 0);
}

// The expected rows can be checked by hand. Income is 165079 + 315 = 165394 and costs are 29 +
// 1234 + 125009 + 113 + 58 = 126443, which leaves the Net Income of 38951. Assets of 458980 +
// 80000 = 538980 equal 29 + 500000 + 38951.
TEST_F(OrvaneDataTest, TrialBalanceOfTheCashBasis) {
  OpenCompany();
  EXPECT_EQ(bridge_.VerifyApplicationSessionWithData(), 0);
  const DataRecord* records = TrialBalance1997();
  ExpectRecords(records, bridge_.GetTransactionCount(), kCashBasis1997,
                sizeof kCashBasis1997 / sizeof kCashBasis1997[0]);
  // The answer changes from 0 to 1 only through the trial balance; an open company with a loaded
  // chart is not yet a session with data.
  EXPECT_EQ(bridge_.VerifyApplicationSessionWithData(), 1);
  EXPECT_EQ(bridge_.GetAccountCount(), 13);
  EXPECT_TRUE(boxes_.Boxes().empty()) << boxes_.Texts();
}

// The arguments are day, month and year of the first and last day, so 31, 12, 1997 is 31 December.
// Years with four digits must lead to the same records.
TEST_F(OrvaneDataTest, FullYearsGiveTheSameTrialBalance) {
  OpenCompany();
  const DataRecord* records =
      static_cast<const DataRecord*>(bridge_.GetApplicationData(1, 1, 1997, 31, 12, 1997));
  ExpectRecords(records, bridge_.GetTransactionCount(), kCashBasis1997,
                sizeof kCashBasis1997 / sizeof kCashBasis1997[0]);
}

TEST_F(OrvaneDataTest, AccrualBasisFromTheLinkFile) {
  OpenCompany();
  // The basis is kept in the link file of the open company, so it can be set only after
  // OpenCompany, and it must be set before the trial balance that is to use it.
  ASSERT_EQ(bridge_.SetCashOrAccrual(1), 1);
  EXPECT_EQ(bridge_test::Ini(pmk_, "OPTIONS", "Basis"), "Accrual");
  const DataRecord* records = TrialBalance1997();
  ASSERT_NE(records, nullptr);
  // Accrual adds 57 cents of unpaid sales: Accounts Receivable goes from 0 to 57, Sales from
  // 165079 to 165136 and Net Income from 38951 to 39008.
  struct {
    const char* name;
    long long cents;
  } changed[] = {{"Accounts Receivable", 57}, {"Sales", 165136}, {"Net Income", 39008}};
  for (const auto& c : changed) {
    SCOPED_TRACE(c.name);
    long i = RecordIndex(records, c.name);
    // Stops before records[i] is read when the name was not found.
    ASSERT_GE(i, 0);
    EXPECT_EQ(records[i].amountCents, static_cast<double>(c.cents));
  }
}

TEST_F(OrvaneDataTest, ANewRequestFreesTheEarlierArraysAndClosingFreesAll) {
  OpenCompany();
  ASSERT_NE(TrialBalance1997(), nullptr);
  ASSERT_NE(TrialBalance1997(), nullptr);
  // The second request replaces the first, so the count is 13 and not 26.
  EXPECT_EQ(bridge_.GetTransactionCount(), 13);
  bridge_.CloseApplicationSession();
  EXPECT_EQ(bridge_.GetTransactionCount(), 0);
  EXPECT_EQ(bridge_.GetAccountCount(), 0);
  EXPECT_EQ(bridge_.VerifyApplicationSessionWithData(), 0);
  // With the session closed a request returns null instead of opening the company again.
  EXPECT_EQ(bridge_.GetApplicationData(1, 1, 97, 31, 12, 97), nullptr);
}

TEST_F(OrvaneDataTest, FailuresOfTheReportsShowTheirBoxes) {
  struct Case {
    const char* key;
    const char* value;
    const char* text;
  } cases[] = {{"FailAlloc", "1", "Error: Allocating working storage."},
               {"FailSumCall", "1", "Error: Assembling internal report 1."},
               {"FailSumCall", "2", "Error: Assembling internal report 2."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case needs a fresh fixture. The first TearDown ends the set-up that the test framework
    // made, and the framework's own TearDown ends the last SetUp made here.
    TearDown();
    SetUp();
    Setting("STANDIN", c.key, c.value);
    OpenCompany();
    // Drops whatever opening may have shown, so that the single box counted below belongs to the
    // trial balance.
    boxes_.Clear();
    EXPECT_EQ(TrialBalance1997(), nullptr);
    ASSERT_EQ(boxes_.Boxes().size(), 1u) << boxes_.Texts();
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Orvane Connection");
    EXPECT_EQ(boxes_.Boxes()[0].text, c.text);
    // A failed report leaves the session without data, just as before the request.
    EXPECT_EQ(bridge_.VerifyApplicationSessionWithData(), 0);
  }
}

TEST_F(OrvaneDataTest, TraceLogHoldsOneLinePerRecordWhenSwitchedOn) {
  char appData[MAX_PATH];
  ASSERT_EQ(GetEnvironmentVariableA("APPDATA", appData, sizeof appData) > 0, true);
  std::string log = std::string(appData) + "\\Calvaro\\pmk.log";
  DeleteFileA(log.c_str());
  // The switch is written while the library is unloaded, so the newly loaded library finds it from
  // the start.
  bridge_.Unload();
  ASSERT_TRUE(WritePrivateProfileStringA("Calvaro", "PellmarkLog", "0x0014", "DORVLWIN.INI"));
  ASSERT_TRUE(bridge_.Load(TD_ACCTBRIDGE_DLL));
  OpenCompany();
  ASSERT_NE(TrialBalance1997(), nullptr);
  std::string text = bridge_test::ReadTextFile(log);
  // The balance is 165079 cents printed as 1650.79, right-aligned to ten characters, and the tax
  // line is right-aligned to five.
  EXPECT_NE(text.find("Refnum: 100 Type: 11 Balance:    1650.79 SCD:   250 Account: Sales\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Refnum: 999 Type: 10 Balance:     389.51 SCD:     0 Account: Net Income\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(" : Refnum"), std::string::npos) << "callers write at level 4 only";
  // Called only for the line it logs; the file is read again afterwards because the text above was
  // taken earlier.
  bridge_.GetModificationTime(97);
  EXPECT_NE(bridge_test::ReadTextFile(log).find("Mod Time = "), std::string::npos);
}

TEST_F(OrvaneDataTest, NoLogWithoutTheSwitch) {
  char appData[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableA("APPDATA", appData, sizeof appData), 0u);
  std::string log = std::string(appData) + "\\Calvaro\\pmk.log";
  // A log left by an earlier run would make the final check fail, so it is removed first.
  DeleteFileA(log.c_str());
  OpenCompany();
  ASSERT_NE(TrialBalance1997(), nullptr);
  EXPECT_EQ(GetFileAttributesA(log.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
