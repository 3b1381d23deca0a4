// The link session against the real acctbridge.dll and the two stand-ins,
// installed in the test's own folder: opening, loading the catalogue,
// categories, classes and records into totals, the scaling of personal-finance
// lines and the failures.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "link/LinkSession.h"

namespace {

std::string g_notices;
void CatchNotice(HWND, const char* text, UINT) { g_notices += text; }

class LinkSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    LinkSession::SetNotice(&CatchNotice);
    g_notices.clear();
    std::string root = std::string(TD_TEST_OUT) + "\\session";
    CreateDirectoryA(root.c_str(), nullptr);
    folder_ = root + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    folder_ += "\\";
  }
  void TearDown() override {
    WriteProfileStringA("Merrow", "ProgramPath", nullptr);
    WriteProfileStringA("Brennick", "PranvelW", nullptr);
    while (HWND w = FindWindowA("MFRAME", nullptr)) {
      if (!DestroyWindow(w)) break;
    }
    while (HWND w = FindWindowA("OrvaneMainWindow", nullptr)) {
      if (!DestroyWindow(w)) break;
    }
    LinkSession::SetNotice(nullptr);
  }

  void InstallPersonal() {
    std::string data = folder_ + "SAMPLE.MDF";
    ASSERT_TRUE(CopyFileA((std::string(TD_VESK32_DATA) + "\\SAMPLE.MDF").c_str(), data.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(TD_VESK32_DLL, (folder_ + "VESK32.DLL").c_str(), FALSE));
    WritePrivateProfileStringA("PREFS", "DataFile", data.c_str(), (folder_ + "MERROW.INI").c_str());
    ASSERT_TRUE(WriteProfileStringA("Merrow", "ProgramPath", (folder_ + "MERROW.EXE").c_str()));
  }

  void InstallAccounting() {
    std::string books = folder_ + "BOOKS\\";
    CreateDirectoryA(books.c_str(), nullptr);
    std::string ini = folder_ + "PLV.INI";
    DeleteFileA(ini.c_str());
    DeleteFileA((books + "ACME.PMK").c_str());
    ASSERT_TRUE(CopyFileA((std::string(TD_ZEL32_DATA) + "\\ACME.ZCF").c_str(), (books + "ACME.ZCF").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(TD_ZEL32_DLL, (folder_ + "ZEL32.DLL").c_str(), FALSE));
    HANDLE f = CreateFileA((folder_ + "PLVIN.DLL").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, "program library", 15, &written, nullptr);
    SYSTEMTIME st = {1995, 6, 0, 1, 0, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    SetFileTime(f, &ft, &ft, &ft);
    CloseHandle(f);
    WritePrivateProfileStringA("ZEL", "Version", "4.0", ini.c_str());
    WritePrivateProfileStringA("PREFS", "DataFile", "ACME.ZCF", ini.c_str());
    WritePrivateProfileStringA("PREFS", "LastDataDrive", books.substr(0, 2).c_str(), ini.c_str());
    WritePrivateProfileStringA("PREFS", "LastDataDirectory", books.substr(2).c_str(), ini.c_str());
    ASSERT_TRUE(WriteProfileStringA("Brennick", "PranvelW", (folder_ + "PLVW.EXE").c_str()));
    books_ = books;
  }

  std::string folder_, books_;
};

TEST_F(LinkSessionTest, PersonalFinanceImport) {
  InstallPersonal();
  LinkSession session(LinkSession::kPersonal, "1120", 6);
  LinkDate start = {1, 1, 1997}, end = {31, 12, 1997};
  session.SetPeriod(start, end);
  ASSERT_EQ(session.OpenApplication(""), 0);
  ASSERT_EQ(session.Import(), 1) << g_notices;
  ASSERT_NE(session.GetTaxLineTable(), nullptr);
  EXPECT_NE(session.GetTaxLineTable()->Find(1001), nullptr);
  // Categories: lines stored multiplied by 16 are divided, small ones too.
  ASSERT_EQ(session.Categories().size(), 4u);
  EXPECT_EQ(session.Categories()[0].name, "Consulting");
  EXPECT_EQ(session.Categories()[0].TaxLine(), 320 >> 4);
  EXPECT_EQ(session.Categories()[2].TaxLine(), 250 >> 4);
  ASSERT_EQ(session.Classes().size(), 2u);
  EXPECT_STREQ(session.FindClassName(2), "Job 42");
  EXPECT_EQ(session.FindClassName(0), nullptr);
  // The sample's lines (20, 15, 42) are not in the catalogue: the records are
  // kept unmapped under line 0.
  bool any = false;
  for (auto& group : session.TopList()) {
    any = true;
    EXPECT_EQ(group->record.mapped, group->record.taxLine == ImportedRecord::kTransferLine ? 1 : 0);
  }
  EXPECT_TRUE(any);
  std::string name;
  EXPECT_EQ(session.GetApplicationFileName(name), 0);
  EXPECT_EQ(name, folder_ + "SAMPLE.MDF");
  // Mapping a category passes the line multiplied by 16; a line that does
  // not fit is refused before the bridge.
  EXPECT_NE(session.SetTaxLineForCategory(5002, 1001), 0);
  EXPECT_EQ(session.SetTaxLineForCategory(5002, 4096), 0);
  ASSERT_EQ(session.Reload(), 1);
  bool found = false;
  for (auto& c : session.Categories()) {
    if (c.key == 5002) {
      EXPECT_EQ(c.TaxLine(), 1001);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  bool office = false;
  for (auto& group : session.TopList()) {
    if (group->record.taxLine == 1001) {
      office = true;
      EXPECT_EQ(group->record.mapped, 1);
      // The locked record of Office (kind 2) is a transfer, on its own line.
      EXPECT_EQ(group->record.amount, -2000) << "in cents";
    }
  }
  EXPECT_TRUE(office);
  // Names that do not fit the bridge's buffers are refused.
  EXPECT_EQ(session.AddCategory(std::string(28, 'n'), 1, 0), 0);
  EXPECT_EQ(session.AddClass(std::string(16, 'n'), 1), 0);
  session.Close();
  EXPECT_EQ(session.Bridge()->VerifyTaxSession(), 0);
}

TEST_F(LinkSessionTest, AccountingImportTakesTheFormSection) {
  InstallAccounting();
  LinkSession session(LinkSession::kAccounting, "1120", 4);
  LinkDate start = {1, 1, 1997}, end = {31, 12, 1997};
  session.SetPeriod(start, end);
  ASSERT_EQ(session.OpenApplication(books_ + "ACME.ZCF"), 0);
  EXPECT_EQ(session.SetCashOrAccrual(1), 1);
  ASSERT_EQ(session.Import(), 1) << g_notices;
  const TaxLineTable* table = session.GetTaxLineTable();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->Find(1260), nullptr);
  EXPECT_EQ(table->Find(1301), nullptr) << "lines of another return type";
  EXPECT_EQ(table->Label(), LinkSession::kAccountingLabel);
  EXPECT_FALSE(session.TopList().empty());
  // Mapping the sales account's old line onto the catalogue's line carries
  // the invoices into line 1001.
  EXPECT_NE(session.ReMapSCD(250, 1001), 0);
  ASSERT_EQ(session.Reload(), 1);
  int64_t sales = 0;
  for (auto& group : session.TopList()) {
    if (group->record.taxLine == 1001) sales = group->record.amount;
  }
  EXPECT_EQ(sales, 125050 + 40029 + 57) << "accrual basis, in cents";
  session.Close();
}

// The sample company of data/link, imported for the default period (the
// tax year 2025): each mapped account's total on its 1120 line.
TEST_F(LinkSessionTest, SampleCompanyOnThe1120Lines) {
  InstallAccounting();
  ASSERT_TRUE(CopyFileA((std::string(TD_LINK_DATA) + "\\SAMPLE25.ZCF").c_str(),
                        (books_ + "SAMPLE25.ZCF").c_str(), FALSE));
  LinkSession session(LinkSession::kAccounting, "1120", 4);
  LinkDate start, end;
  session.GetPeriod(start, end);
  EXPECT_EQ(start, (LinkDate{1, 1, 2025}));
  EXPECT_EQ(end, (LinkDate{31, 12, 2025}));
  ASSERT_EQ(session.OpenApplication(books_ + "SAMPLE25.ZCF"), 0);
  ASSERT_EQ(session.Import(), 1) << g_notices;
  // The accounting kind groups by account type; the lines are the records'
  // (one record per account, its total for the period).
  struct Sums {
    int64_t byLine[4096] = {};
    int records[4096] = {};
    int unmappedRecords = 0;
  } sums;
  session.ForEachNode(
      [](CategoryTotalsNode& node, void* data) {
        auto* s = static_cast<Sums*>(data);
        if (node.record.level != ImportedRecord::kLevelRecord) return;
        if (node.record.taxLine < 4096) {
          s->byLine[node.record.taxLine] += node.record.amount;
          s->records[node.record.taxLine]++;
        }
        if (!node.record.mapped && node.record.name == "Miscellaneous" &&
            node.record.amount == 9999)
          s->unmappedRecords++;
      },
      &sums);
  struct Expected {
    uint16_t line;
    int64_t cents;
    int records;
  } expected[] = {
      {1001, 4800000 + 7200025, 1}, {1040, 12040, 1},  {1010, 3050000, 1},
      {1130, 4100000, 1},           {1160, 1200000, 1}, {1260, 123456, 1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.line);
    EXPECT_EQ(sums.byLine[e.line], e.cents);
    EXPECT_EQ(sums.records[e.line], e.records);
  }
  EXPECT_EQ(sums.unmappedRecords, 1) << "the expense account without a line, kept unmapped";
  session.Close();
}

TEST_F(LinkSessionTest, Failures) {
  // No program installed: the bridge refuses to open.
  LinkSession none(LinkSession::kPersonal, "1120", 6);
  EXPECT_EQ(none.OpenApplication(""), LinkSession::kStatusNoSession);
  std::string name = "kept";
  EXPECT_EQ(none.GetApplicationFileName(name), LinkSession::kStatusNoFileName);
  EXPECT_EQ(name, "kept");
  // A missing catalogue is reported with both file names.
  InstallPersonal();
  LinkSession session(LinkSession::kPersonal, "1120", 6);
  ASSERT_EQ(session.OpenApplication(""), 0);
  std::string moved = LinkSession::ProgramFolder() + "PFLINES.TXT";
  ASSERT_TRUE(MoveFileA(moved.c_str(), (moved + ".away").c_str()));
  EXPECT_EQ(session.Import(), 0);
  MoveFileA((moved + ".away").c_str(), moved.c_str());
  EXPECT_NE(g_notices.find("PFLINES.TXT and PFDESC.TXT"), std::string::npos) << g_notices;
  session.Close();
}

}  // namespace
