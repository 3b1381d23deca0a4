// The personal-finance session against the VESK32 stand-in: the handshake,
// the lists, the period's transactions as data records and the write-backs,
// each checked in the stand-in's data file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "bridge/BridgeRecords.h"
#include "bridge/tests/BridgeLibrary.h"
#include "bridge/tests/BridgeTestSupport.h"
#include "standins/vesk32/DataFile.h"

namespace {

using bridge_test::BridgeLibrary;

int32_t Packed(int year, int month, int day) {
  // PackDate takes the day first, while the tables below are written year first.
  return PackDate(day, month, year);
}

// The members are public because the case lambdas in FailuresGiveZero reach them through a plain
// MerrowSessionTest reference, which protected access would not allow from a derived test class.
class MerrowSessionTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string root = std::string(TD_TEST_OUT) + "\\merrow";
    CreateDirectoryA(root.c_str(), nullptr);
    folder_ = root + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    folder_ += "\\";
    data_ = folder_ + "SAMPLE.MDF";
    settings_ = folder_ + "MERROW.INI";
    DeleteFileA(settings_.c_str());
    ASSERT_TRUE(CopyFileA((std::string(TD_VESK32_DATA) + "\\SAMPLE.MDF").c_str(), data_.c_str(),
                          FALSE));
    // The connection DLL lies beside the program path registered below; MERROW.EXE itself is not
    // created, as the folder is what counts.
    ASSERT_TRUE(CopyFileA(TD_VESK32_DLL, (folder_ + "VESK32.DLL").c_str(), FALSE));
    WritePrivateProfileStringA("PREFS", "DataFile", data_.c_str(), settings_.c_str());
    // This entry belongs to the user's profile and not to the test folder, so TearDown has to
    // remove it.
    ASSERT_TRUE(WriteProfileStringA("Merrow", "ProgramPath", (folder_ + "MERROW.EXE").c_str()));
    ASSERT_TRUE(bridge_.Load(TD_ACCTBRIDGE_DLL));
  }
  void TearDown() override {
    // The pointer is null when the library did not load. The session is closed before the unload,
    // while its code is still mapped.
    if (bridge_.CloseTaxSession) bridge_.CloseTaxSession();
    bridge_.Unload();
    WriteProfileStringA("Merrow", "ProgramPath", nullptr);
    while (HWND w = FindWindowA("MFRAME", nullptr)) {
      // DestroyWindow fails for a window of another thread; without the break the loop would find
      // the same window forever.
      if (!DestroyWindow(w)) break;
    }
  }

  void Switch(const char* key, const char* value) {
    WritePrivateProfileStringA("STANDIN", key, value, settings_.c_str());
  }

  // Asks for kind 0 and version 6. The module handle fits in a long because the exports take
  // 32-bit arguments.
  long OpenSession() {
    return bridge_.OpenTaxSession(0, 6, reinterpret_cast<long>(GetModuleHandleA(nullptr)), 0);
  }

  void OpenData() {
    ASSERT_EQ(OpenSession(), 1);
    ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, nullptr), 1);
  }

  // Dates go in as day, month, four-digit year, so the period runs from 1 December 1996 to 31
  // December 1997.
  const DataRecord* Period() {
    return static_cast<const DataRecord*>(
        bridge_.GetApplicationData(1, 12, 1996, 31, 12, 1997));
  }

  // The id alone is not unique: both lines of split transaction 1005 carry it, as splits 0 and 1.
  // The result points into the given array, or is null if nothing matches.
  const DataRecord* Find(const DataRecord* records, long id, int split = 0) {
    for (long i = 0; records && i < bridge_.GetTransactionCount(); ++i) {
      if (records[i].index == id && records[i].splitIndex == split) return &records[i];
    }
    return nullptr;
  }

  // Loads the file anew on each call, so a check sees what was really saved and not what the
  // bridge holds in memory.
  PfData Stored() {
    PfData data;
    std::string error;
    EXPECT_TRUE(LoadPfData(data_.c_str(), data, error)) << error;
    return data;
  }

  BridgeLibrary bridge_;
  std::string folder_, data_, settings_;
};

TEST_F(MerrowSessionTest, OpensThroughTheHandshake) {
  ASSERT_EQ(OpenSession(), 1);
  EXPECT_EQ(bridge_.VerifyTaxSession(), 1);
  // The tax session alone does not count as an application session; that takes the second open.
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
  ASSERT_EQ(bridge_.OpenApplicationSession(nullptr, nullptr), 1);
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 1);
  EXPECT_EQ(bridge_.ApplicationIsStillRunning(), 1);
  EXPECT_NE(FindWindowA("MFRAME", nullptr), nullptr);
  char name[255];
  EXPECT_EQ(bridge_.GetApplicationFileName(name), 1);
  EXPECT_STREQ(name, data_.c_str());
  EXPECT_GT(bridge_.GetModificationTime(97), 0);
  EXPECT_EQ(bridge_.GetStatus(), 1);
  // An open session answers 0 here, unlike the default of 1 without one.
  EXPECT_EQ(bridge_.GetCashOrAccrual(), 0);
  EXPECT_EQ(bridge_.VerifyFormSetInfo("1040", nullptr, 0), 1);
  EXPECT_EQ(bridge_.CloseApplicationSession(), 0) << "the connection's status";
  EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
  bridge_.CloseTaxSession();
  EXPECT_EQ(FindWindowA("MFRAME", nullptr), nullptr);
}

TEST_F(MerrowSessionTest, FailuresGiveZero) {
  struct {
    const char* name;
    void (*arrange)(MerrowSessionTest& t);
    bool opens;
  } cases[] = {
      {"wrong response", [](MerrowSessionTest& t) { t.Switch("WrongResponse", "1"); }, false},
      {"connection only on the search path",
       [](MerrowSessionTest& t) {
         // Leaves a copy only in the current folder, where a load by bare file name would find it.
         // The session must still fail, which shows that the DLL is taken from the program's
         // folder.
         DeleteFileA((t.folder_ + "VESK32.DLL").c_str());
         EXPECT_TRUE(CopyFileA(TD_VESK32_DLL, "VESK32.DLL", FALSE));  // the current folder
       },
       false},
      {"not installed", [](MerrowSessionTest&) { WriteProfileStringA("Merrow", "ProgramPath", nullptr); },
       false},
      {"data file missing", [](MerrowSessionTest& t) { DeleteFileA(t.data_.c_str()); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once for the whole test, so each case first undoes that
    // state and builds a fresh folder, INI and library.
    TearDown();
    SetUp();
    c.arrange(*this);
    EXPECT_EQ(OpenSession(), c.opens ? 1 : 0);
    EXPECT_EQ(bridge_.VerifyTaxSession(), c.opens ? 1 : 0);
    EXPECT_EQ(bridge_.OpenApplicationSession(nullptr, nullptr), 0);
    EXPECT_EQ(bridge_.VerifyApplicationSession(), 0);
    EXPECT_EQ(bridge_.GetApplicationData(1, 1, 1997, 31, 12, 1997), nullptr);
    // Removes the copy made in the current folder, so that it cannot affect a later case or test.
    DeleteFileA("VESK32.DLL");
  }
}

TEST_F(MerrowSessionTest, ListsAsRecords) {
  OpenData();
  // A count of -1 means not read yet, while 0 means read and found empty, as in
  // FileWithoutClasses.
  EXPECT_EQ(bridge_.GetClassCount(), -1) << "before the class list is read";
  const PfAccountRecord* accounts = static_cast<const PfAccountRecord*>(bridge_.GetAccountData());
  ASSERT_NE(accounts, nullptr);
  ASSERT_EQ(bridge_.GetAccountCount(), 4);
  EXPECT_EQ(accounts[1].id, 12);
  EXPECT_STREQ(accounts[1].name, "Loan");
  EXPECT_STREQ(accounts[1].secondText, "Car loan");
  EXPECT_EQ(accounts[1].taxLine1, 100);
  EXPECT_EQ(accounts[1].taxLine2, 200);
  EXPECT_EQ(accounts[3].flagged, 1);
  EXPECT_EQ(accounts[0].flagged, 0);
  const CategoryRecord* categories =
      static_cast<const CategoryRecord*>(bridge_.GetCategoryData());
  ASSERT_NE(categories, nullptr);
  ASSERT_EQ(bridge_.GetCategoryCount(), 4);
  EXPECT_EQ(categories[1].key, 5001);
  EXPECT_EQ(categories[1].groupKey, 2);
  EXPECT_EQ(categories[1].kind, 2);
  EXPECT_EQ(categories[1].flags, 1);
  EXPECT_STREQ(categories[3].name, "Capital gains");
  EXPECT_EQ(categories[3].taxLine, 673);
  const ClassRecord* classes = static_cast<const ClassRecord*>(bridge_.GetClassData());
  ASSERT_NE(classes, nullptr);
  ASSERT_EQ(bridge_.GetClassCount(), 2);
  EXPECT_EQ(classes[1].id, 2);
  EXPECT_EQ(classes[1].value, 42);
  EXPECT_STREQ(classes[1].name, "Job 42");
  // One zeroed record follows the last real one, so a reader can find the end without the count.
  const unsigned char* spare = reinterpret_cast<const unsigned char*>(&classes[2]);
  for (size_t i = 0; i < sizeof(ClassRecord); ++i) EXPECT_EQ(spare[i], 0) << i;
}

TEST_F(MerrowSessionTest, FileWithoutClasses) {
  PfData data = Stored();
  data.classes.clear();
  // Clears the references too, so that no transaction names a class that is gone. The file is
  // saved before the session opens it.
  for (PfTransaction& t : data.transactions) t.classId = 0;
  ASSERT_TRUE(SavePfData(data_.c_str(), data));
  OpenData();
  EXPECT_EQ(bridge_.GetClassData(), nullptr);
  EXPECT_EQ(bridge_.GetClassCount(), 0);
  EXPECT_NE(Period(), nullptr) << "no classes is no failure";
}

// One row per data record, with amounts in cents (12345 is 123.45). There is no field for
// taxRelated, because the test derives it from taxLine.
struct ExpectedRecord {
  long id;
  int split;
  const char* name;
  int taxLine;
  int kind;
  double amount;
  int secondAmount;
  int category;
  const char* classText;
  const char* account;
  int32_t date;
  int splitFlag;
};

TEST_F(MerrowSessionTest, TransactionsOfThePeriodAsRecords) {
  OpenData();
  const DataRecord* records = Period();
  ASSERT_NE(records, nullptr);
  // Rows are compared by position, so their order counts. Transaction 1005 gives two records, each
  // with its own category, amount and tax line, both with splitFlag 1. Its first line is in class
  // 2, named Job 42 with value 42, and the class text shows the value instead of the name.
  const ExpectedRecord expected[] = {
      {1001, 0, "Client payment", 320, 1, 12345, 0, 5000, "Client A", "Checking",
       Packed(1997, 3, 15), 0},
      {1002, 0, "To loan (Transfer)", 100, 1, -5000, 0, 12, "", "Checking", Packed(1997, 4, 1),
       0},
      {1003, 0, "From loan (Transfer)", 200, 1, 5000, 0, 12, "", "Checking", Packed(1997, 4, 2),
       0},
      {1004, 0, "Bank fee", 0, 0, -100, 0, 1, "", "Checking", Packed(1997, 5, 1), 0},
      {1005, 0, "Market", 0, 1, -3000, 0, 5001, "42", "Checking", Packed(1997, 6, 1), 1},
      {1005, 1, "Market", 250, 1, -2000, 0, 5002, "", "Checking", Packed(1997, 6, 1), 1},
      {1006, 0, "Reconciled", 250, 2, -700, -650, 5002, "", "Checking", Packed(1997, 7, 1), 0},
      {1007, 0, "Adjustment", 320, 3, 999, 0, 5000, "", "Checking", Packed(1997, 8, 1), 0},
      // A purchase of 1996-12-20 matches a sale of 1997-01-05.
      {1010, 0, "1/5/1997 12/20/1996 Acme Corp", 673, 2, -100000, 250000, 5003, "", "Brokerage",
       Packed(1997, 1, 5), 0},
      {1011, 0, "2/1/1997 9/1/1997 Acme Corp", 673, 1, -2000, 0, 5003, "", "Brokerage",
       Packed(1997, 9, 1), 0},
  };
  const long n = sizeof expected / sizeof expected[0];
  // Has to hold before the loop, which would otherwise read past the records.
  ASSERT_EQ(bridge_.GetTransactionCount(), n)
      << "left out: an uncategorised sale, a purchase without second amount, a security that "
         "is not tax-related and an account left out of tax data";
  for (long i = 0; i < n; ++i) {
    const ExpectedRecord& e = expected[i];
    SCOPED_TRACE(std::to_string(e.id) + "/" + std::to_string(e.split));
    const DataRecord& r = records[i];
    EXPECT_EQ(r.index, e.id);
    EXPECT_EQ(r.splitIndex, e.split);
    EXPECT_STREQ(r.name, e.name);
    EXPECT_EQ(r.taxLine, e.taxLine);
    EXPECT_EQ(r.taxRelated, e.taxLine ? 1 : 0);
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.amountCents, e.amount);
    EXPECT_EQ(r.secondAmount, e.secondAmount);
    EXPECT_EQ(r.category, e.category);
    EXPECT_STREQ(r.classText, e.classText);
    EXPECT_STREQ(r.accountName, e.account);
    EXPECT_EQ(r.date, e.date);
    EXPECT_EQ(r.splitFlag, e.splitFlag);
  }
  const unsigned char* spare = reinterpret_cast<const unsigned char*>(&records[n]);
  for (size_t i = 0; i < sizeof(DataRecord); ++i) EXPECT_EQ(spare[i], 0) << i;
}

TEST_F(MerrowSessionTest, EmptyPeriodGivesOneZeroRecord) {
  OpenData();
  const DataRecord* records =
      static_cast<const DataRecord*>(bridge_.GetApplicationData(1, 1, 2030, 31, 12, 2030));
  // An empty period still gives an array, which tells it apart from a failed read, where the
  // pointer is null.
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(bridge_.GetTransactionCount(), 0);
  EXPECT_EQ(records[0].name[0], '\0');
  EXPECT_EQ(records[0].index, 0);
}

TEST_F(MerrowSessionTest, TaxLineOfACategory) {
  OpenData();
  EXPECT_EQ(bridge_.SetSCDNumForCategory(5000, 330), 0) << "needs the period's records";
  const DataRecord* records = Period();
  ASSERT_NE(records, nullptr);
  // Comparing the whole file text shows that the refused call wrote nothing at all.
  std::string before = bridge_test::ReadTextFile(data_);
  EXPECT_EQ(bridge_.SetSCDNumForCategory(100, 330), 0) << "keys below 4095 are accounts";
  EXPECT_EQ(bridge_test::ReadTextFile(data_), before);
  EXPECT_EQ(bridge_.SetSCDNumForCategory(5000, 330), 1);
  EXPECT_EQ(Stored().categories[0].taxLine, 330u);
  // These records were fetched before the change, so the bridge must update the array already
  // handed out. Both 1001 and 1007 are in category 5000 and change together.
  EXPECT_EQ(Find(records, 1001)->taxLine, 330);
  EXPECT_EQ(Find(records, 1007)->taxLine, 330);
  Switch("RefuseTaxLine", "1");
  EXPECT_EQ(bridge_.SetSCDNumForCategory(5002, 400), 1) << "a refused line still answers 1";
  // The answer does not reveal the refusal; the only sign is that the record keeps its old line,
  // 250.
  EXPECT_EQ(Find(records, 1006)->taxLine, 250);
}

TEST_F(MerrowSessionTest, ReMapClearsALineEverywhere) {
  OpenData();
  const DataRecord* records = Period();
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(bridge_.ReMapSCD(0x10000 + 250, 0), 1);
  PfData stored = Stored();
  EXPECT_EQ(stored.accounts[0].taxLine1, 0u) << "account Checking";
  EXPECT_EQ(stored.categories[2].taxLine, 0u) << "category Office";
  EXPECT_EQ(Find(records, 1005, 1)->taxLine, 0);
  EXPECT_EQ(Find(records, 1006)->taxLine, 0);
  EXPECT_EQ(Find(records, 1001)->taxLine, 320);
}

TEST_F(MerrowSessionTest, CategoryOfATransaction) {
  OpenData();
  const DataRecord* records = Period();
  ASSERT_NE(records, nullptr);
  // Three refusals come before the valid call: the account has to match, the split has to exist
  // and the transaction must not be locked.
  EXPECT_EQ(bridge_.SetCategoryForTransaction(1001, 5002, 0, "Loan"), 0) << "another account";
  EXPECT_EQ(bridge_.SetCategoryForTransaction(1001, 5002, 1, "Checking"), 0) << "no such split";
  EXPECT_EQ(bridge_.SetCategoryForTransaction(1006, 5000, 0, "Checking"), 0) << "locked";
  EXPECT_EQ(bridge_.SetCategoryForTransaction(1001, 5002, 0, "Checking"), 1);
  // The array already handed out gets the new category's line, 250 in place of 320, without
  // another read.
  EXPECT_EQ(Find(records, 1001)->taxLine, 250);
  PfData stored = Stored();
  EXPECT_EQ(stored.transactions[0].category, 5002);
  // Takes the pointer afresh, since a new read may replace the array.
  records = Period();
  EXPECT_EQ(Find(records, 1001)->category, 5002) << "the next read shows it";
}

TEST_F(MerrowSessionTest, ClassOfATransactionAndOfASplitLine) {
  OpenData();
  ASSERT_NE(Period(), nullptr);
  // As in ReMapSCD, the bit above the low 16 is dropped, so the class stored is 2.
  EXPECT_EQ(bridge_.SetClassForTransaction(1001, 0x10000 + 2, 0, "Checking"), 1);
  EXPECT_EQ(bridge_.SetClassForTransaction(1005, 1, 1, "Checking"), 1);
  PfData stored = Stored();
  EXPECT_EQ(stored.transactions[0].classId, 2);
  // The file keeps the two lines of 1005 as separate entries, 4 and 5, so a write to the wrong
  // line would show here.
  EXPECT_EQ(stored.transactions[4].classId, 2) << "split line 0 unchanged";
  EXPECT_EQ(stored.transactions[5].classId, 1) << "split line 1";
  const DataRecord* records = Period();
  EXPECT_STREQ(Find(records, 1005, 1)->classText, "Client A");
}

TEST_F(MerrowSessionTest, SplitLineBeyondTheRecordIsNotWritten) {
  // A split index past the record's split lines was written outside them.
  OpenData();
  ASSERT_NE(Period(), nullptr);
  Switch("SplitCountShortBy", "1");
  std::string before = bridge_test::ReadTextFile(data_);
  EXPECT_EQ(bridge_.SetClassForTransaction(1005, 1, 1, "Checking"), 0);
  EXPECT_EQ(bridge_test::ReadTextFile(data_), before);
}

TEST_F(MerrowSessionTest, NewCategoriesAndClasses) {
  OpenData();
  ASSERT_NE(Period(), nullptr);
  long key = bridge_.AddCategory("Professional development", 410, 5000);
  // The sample's last category key is 5003, so the new one gets 5004.
  EXPECT_EQ(key, 5004);
  PfData stored = Stored();
  ASSERT_EQ(stored.categories.size(), 5u);
  const PfCategory& added = stored.categories.back();
  // The name is cut to 15 characters, the space included.
  EXPECT_EQ(added.name, "Professional de");
  EXPECT_EQ(added.group, 1);
  EXPECT_EQ(added.kind, 1u);
  EXPECT_EQ(added.flags, 0x10u);
  EXPECT_EQ(added.taxLine, 410u);
  EXPECT_EQ(bridge_.GetCategoryCount(), 5) << "the category array is rebuilt";
  long id = bridge_.AddClass("Job 77", 77);
  // The new class follows ids 1 and 2, and the class count grows from 2 to 3 without another call
  // for the list.
  EXPECT_EQ(id, 3);
  EXPECT_EQ(Stored().classes.back().value, 77u);
  EXPECT_EQ(bridge_.GetClassCount(), 3);
}

TEST_F(MerrowSessionTest, ZoomShowsTheTransactionInTheProgram) {
  OpenData();
  EXPECT_EQ(bridge_.ZoomToItem(1001, 0, "Checking"), 0) << "needs the period's records";
  ASSERT_NE(Period(), nullptr);
  EXPECT_EQ(bridge_.ZoomToItem(1001, 0, "Checking"), 1);
  EXPECT_EQ(bridge_test::Ini(settings_, "STANDIN", "LastShown"), "1,1001");
  // An id that is not among the period's records is refused.
  EXPECT_EQ(bridge_.ZoomToItem(9999, 0, "Checking"), 0);
}

}  // namespace
