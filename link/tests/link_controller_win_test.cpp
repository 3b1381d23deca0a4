// The link controller's runs against the real acctbridge.dll and the two
// stand-ins installed in the test's own folder, into a hand-made 1120
// return: detection, the choice of program, imports of the samples, a
// re-import replacing, a cancel leaving the return as it was, a missing
// catalogue, Remove link, the rows behind a field and the dialogs driven
// through the test hook.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "document/ImportedRows.h"
#include "document/LinkSettings.h"
#include "framework/Afx.h"
#include "framework/TestHook.h"
#include "link/LinkController.h"
#include "link/tests/Installations.h"
#include "link/LinkDialogs.h"
#include "link/LinkIds.h"
#include "link/LinkSession.h"
#include "link/LinkSheet.h"
#include "link/TransactionList.h"
#include "link/CategoryTotals.h"
#include "link/OutlineList.h"
#include "link/tests/ReturnFixture.h"

namespace {

class LinkApp : public CWinApp {
public:
  LinkApp() : CWinApp("taxdesk") {}
};
LinkApp g_app;

class Environment : public ::testing::Environment {
public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

class Host : public LinkHost {
public:
  FormDocument* doc = nullptr;
  FormInstance* caretInstance = nullptr;
  uint16_t caretField = 0;
  bool FieldUnderCaret(FormInstance** instance, uint16_t* field, uint16_t* sub) override {
    *instance = caretInstance;
    *field = caretField;
    *sub = 0;
    return caretInstance != nullptr;
  }
  int pendingRuns = 0;
  int refreshes = 0;
  std::vector<FormInstance*> shown;
  FormDocument* CurrentReturn() override { return doc; }
  void ShowFormInstance(FormInstance* instance) override { shown.push_back(instance); }
  void RunPendingWork() override { ++pendingRuns; }
  void RefreshActiveField() override { ++refreshes; }
  CWnd* MainWindow() override { return nullptr; }
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void Click(CWnd* dialog, int id) { ::SendMessageA(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class LinkControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!ReturnFixture::Available()) GTEST_SKIP() << "the form-library compiler is not built";
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ret_.Make("controller_" + name_);
    host_.doc = ret_.Doc();
    std::string root = std::string(TD_TEST_OUT) + "\\controller";
    CreateDirectoryA(root.c_str(), nullptr);
    folder_ = root + "\\" + name_;
    CreateDirectoryA(folder_.c_str(), nullptr);
    folder_ += "\\";
    ini_ = folder_ + "TAXDESK.INI";
    DeleteFileA(ini_.c_str());
    g_app.m_pszProfileName = ini_.c_str();
    Uninstall();
    LinkSession::SetNotice(&Notice);
    notices_.clear();
  }
  void TearDown() override {
    Uninstall();
    for (const char* cls : {"MFRAME", "OrvaneMainWindow"}) {
      while (HWND w = FindWindowA(cls, nullptr)) {
        if (!DestroyWindow(w)) break;
      }
    }
    LinkSession::SetNotice(nullptr);
  }
  static void Notice(HWND, const char* text, UINT) { notices_ += text; }
  static void Uninstall() { Installations::Uninstall(); }
  static void Touch(const std::string& path) { Installations::Touch(path); }

  // The personal-finance program with the 2025 sample; version text as given.
  void InstallPersonal(const char* version = "6.0") {
    programs_.folder = folder_;
    ASSERT_NO_FATAL_FAILURE(programs_.InstallPersonal(version));
    data_ = programs_.data;
  }
  // The accounting program with the 2025 sample company; version as given
  // (null: the settings file has no version entry).
  void InstallAccounting(const char* version = "4.0") {
    programs_.folder = folder_;
    ASSERT_NO_FATAL_FAILURE(programs_.InstallAccounting(version));
    books_ = programs_.books;
    company_ = programs_.company;
  }

  // Answers of a first accounting import: the period, the link dialog, the review.
  void QueueFirstAccountingImport(int linkAnswer = IDOK) {
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, linkAnswer, [this](CWnd* d) {
      auto* dialog = static_cast<LinkDialog*>(d);
      treeRows_ = dialog->Tree().GetCount();
      dataFileShown_ = std::string(dialog->DataFileText());
      for (int i = 0; i < treeRows_; ++i) {
        OutlineItem* item = dialog->Tree().ItemAt(i);
        const std::string text = item->Text();
        rowTexts_ += text.substr(0, text.find('\t')) + ";";
        if (item->Node() && item->Node()->record.level != ImportedRecord::kLevelRecord) {
          EXPECT_EQ(item->State(), OutlineItem::kStateOpen) << text << ": every group opens";
        }
      }
    });
    if (linkAnswer == IDOK) AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK);
  }

  std::string Shown() const {
    std::string all;
    for (const auto& s : AfxTestHook::Transcript()) all += std::string(s.text) + "\n";
    return all;
  }
  std::string DataFileName() const {
    TextString t;
    LinkSettings::GetDataFileName(t, ret_.Doc());
    return t.Text() ? t.Text() : "";
  }

  static std::string notices_;
  std::string name_, folder_, ini_, data_, books_, company_;
  Installations programs_;
  ReturnFixture ret_;
  Host host_;
  int treeRows_ = -1;
  std::string rowTexts_;
  std::string dataFileShown_;
};
std::string LinkControllerTest::notices_;

#define HOOK AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; })

TEST_F(LinkControllerTest, DetectionOfBothPrograms) {
  struct Case {
    const char* personal;  // version text, or null for no program
    const char* accounting;
    uint16_t personalVersion, accountingVersion;
    int missing, canPersonal, canAccounting, canAny;
  } cases[] = {
      {"1.5", nullptr, 0, 0, 0, 0, 0, 0},
      {"Seven", nullptr, 0, 0, 0, 0, 0, 0},
      {"7", nullptr, 7, 0, 0, 1, 0, 1},
      {"5", nullptr, 5, 0, 0, 0, 0, 0},
      {nullptr, "4.0", 0, 4, 0, 0, 1, 1},
      {nullptr, "3.0", 0, 3, 0, 0, 0, 0},
      {nullptr, "", 0, 0, 1, 0, 0, 1},
      {"6", "5", 6, 5, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.personal ? c.personal : "-") + " / " + (c.accounting ? c.accounting : "-"));
    Uninstall();
    if (c.personal) InstallPersonal(c.personal);
    if (c.accounting) InstallAccounting(*c.accounting ? c.accounting : nullptr);
    LinkController controller(&host_);
    EXPECT_EQ(controller.PersonalFinanceVersion(), c.personalVersion);
    EXPECT_EQ(controller.AccountingVersion(), c.accountingVersion);
    EXPECT_EQ(controller.AccountingEntryMissing(), c.missing);
    EXPECT_EQ(controller.CanLinkPersonalFinance(), c.canPersonal);
    EXPECT_EQ(controller.CanLinkAccounting(), c.canAccounting);
    EXPECT_EQ(controller.CanLinkAny(), c.canAny);
    EXPECT_EQ(controller.FormCode(), "1120");
    EXPECT_EQ(controller.IsLinkedToAccounting(), 0);
    EXPECT_EQ(controller.IsLinkedToPersonalFinance(), 0);
  }
}

// The version the link report prints for each program, as its entry holds it.
TEST_F(LinkControllerTest, ReportedProgramVersion) {
  struct Case {
    const char* personal;    // version text; null: not installed
    const char* accounting;  // "": installed without a version entry
    std::string personalShown, accountingShown;
  } cases[] = {
      {"6.0", "4.0", "6.0", "4.0"},
      {nullptr, "", "", ""},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.personal ? c.personal : "-") + " / " + (c.accounting ? c.accounting : "-"));
    Uninstall();
    if (c.personal) InstallPersonal(c.personal);
    if (c.accounting) InstallAccounting(*c.accounting ? c.accounting : nullptr);
    EXPECT_EQ(LinkController::ReportedProgramVersion(LinkController::kSessionPersonal), c.personalShown);
    EXPECT_EQ(LinkController::ReportedProgramVersion(LinkController::kSessionAccounting), c.accountingShown);
  }
}

TEST_F(LinkControllerTest, AccountingImportFillsTheReturn) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    QueueFirstAccountingImport();
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), 0) << Shown() << notices_;
  }
  EXPECT_GT(treeRows_, 0);
  EXPECT_EQ(dataFileShown_, "HARBOR.ZCF");
  EXPECT_NE(rowTexts_.find("Wages;"), std::string::npos) << rowTexts_;
  EXPECT_EQ(rowTexts_.find("Miscellaneous"), std::string::npos) << "an unmapped account is not shown";
  EXPECT_EQ(ret_.Line("L1A").units, 120000) << "48,000.00 + 72,000.25, the 2026 sale left out";
  EXPECT_EQ(ret_.Line("L5").units, 120);
  EXPECT_EQ(ret_.Line("L13").units, 41000);
  EXPECT_EQ(ret_.Line("L16").units, 12000);
  EXPECT_TRUE(ret_.Line("L2").blank) << "a calculated line is not written";
  FormInstance* s = ret_.Statement();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ret_.Value(s, "OTHDED", "OTHAMT", 1).units, 1235);
  // The import is recorded with the return.
  StatusCode st = kStatusOk;
  EXPECT_NE(LinkSettings::GetLastImport(st, ret_.Doc()), 0u);
  EXPECT_EQ(LinkSettings::GetKind(ret_.Doc()), LinkSettings::kKindAccounting);
  EXPECT_EQ(DataFileName(), company_);
  LinkDate start, end;
  LinkSettings::GetPeriodStart(start, st, ret_.Doc());
  LinkSettings::GetPeriodEnd(end, st, ret_.Doc());
  EXPECT_EQ(start, (LinkDate{1, 1, 2025}));
  EXPECT_EQ(end, (LinkDate{31, 12, 2025}));
  EXPECT_EQ(controller.IsLinkedToAccounting(), 1);
  EXPECT_GE(host_.pendingRuns, 1);

  // Command 10009 on line 1a: the rows behind it, in their dialog; the
  // command is enabled only on a field that carries the import mark.
  struct UpdateProbe : CCmdUI {
    BOOL enabled = -1;
    void Enable(BOOL on = TRUE) override { enabled = on; }
  };
  host_.caretInstance = ret_.Main();
  host_.caretField = ret_.Field("F1120", "NAME");
  UpdateProbe off;
  controller.OnUpdateImportedRows(&off);
  EXPECT_EQ(off.enabled, FALSE);
  host_.caretField = ret_.Field("F1120", "L1A");
  UpdateProbe on;
  controller.OnUpdateImportedRows(&on);
  EXPECT_EQ(on.enabled, TRUE);
  // A value carried from another return carries the mark but no imported rows.
  const uint16_t carried = ret_.Field("F1120", "TOTASSET");
  ASSERT_EQ(ret_.Main()->StoreValue(carried, 0, 5000, false, StoreOrigin::Transfer), kStatusOk);
  ASSERT_EQ(TransactionList::HasFieldFlag(ret_.Main(), carried, 0), 1);
  host_.caretField = carried;
  UpdateProbe carriedProbe;
  controller.OnUpdateImportedRows(&carriedProbe);
  EXPECT_EQ(carriedProbe.enabled, FALSE) << "a carried value has no imported rows";
  host_.caretField = ret_.Field("F1120", "L1A");
  int rows = -1;
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_ROWS, IDOK, [&](CWnd* d) {
      rows = static_cast<int>(::SendDlgItemMessageA(d->m_hWnd, IDC_LINK_ROWS_LIST, LB_GETCOUNT, 0, 0));
    });
    controller.OnCmdMsg(ID_FIELD_IMPORTED_ROWS, CN_COMMAND, nullptr, nullptr);
  }
  EXPECT_EQ(rows, 1) << "line 1a sums its accounts into one row";
  // The field's own cell asks for the same dialog; a carried value has none.
  rows = -1;
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_ROWS, IDOK, [&](CWnd* d) {
      rows = static_cast<int>(::SendDlgItemMessageA(d->m_hWnd, IDC_LINK_ROWS_LIST, LB_GETCOUNT, 0, 0));
    });
    EXPECT_EQ(1, controller.ShowFieldTransactions(ret_.Main(), ret_.Field("F1120", "L1A"), 0));
  }
  EXPECT_EQ(rows, 1);
  {
    HOOK;
    EXPECT_EQ(0, controller.ShowFieldTransactions(ret_.Main(), carried, 0));
    EXPECT_EQ(0, controller.ShowFieldTransactions(nullptr, carried, 0));
  }

  // A re-import after the books changed replaces; a typed-over value stays.
  ASSERT_EQ(ret_.Main()->StoreValue(ret_.Field("F1120", "L16"), 0, 777, false, StoreOrigin::User), kStatusOk);
  std::string books = ReadText(company_);
  books.replace(books.find("-72000.25"), 9, "-82000.25");
  books.replace(books.find("\t41000.00"), 9, "\t43000.00");
  WriteText(company_, books);
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK, [&](CWnd* d) {
      rows = static_cast<int>(::SendDlgItemMessageA(d->m_hWnd, IDC_LINK_REVIEW_LIST, LB_GETCOUNT, 0, 0));
    });
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), 0) << Shown();
  }
  EXPECT_EQ(ret_.Line("L1A").units, 130000);
  EXPECT_EQ(ret_.Line("L13").units, 43000);
  EXPECT_EQ(ret_.Line("L16").units, 777) << "the preparer's value is kept";
  EXPECT_GE(rows, 3) << "kept place, calculated line and unmapped account listed";

  // The user runs the accounting program on another company: 24417, 25417,
  // nothing imported.
  ASSERT_TRUE(CopyFileA(company_.c_str(), (books_ + "OTHER.ZCF").c_str(), FALSE));
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OrvaneMainWindow";
  RegisterClassA(&wc);
  HWND program = CreateWindowA("OrvaneMainWindow", (books_ + "OTHER.ZCF").c_str(), WS_OVERLAPPED, 0, 0, 10, 10,
                               nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(program, nullptr);
  {
    HOOK;
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), LinkController::kStatusOtherFileOpen);
    EXPECT_NE(Shown().find("harbor.zcf"), std::string::npos) << Shown();
  }
  EXPECT_EQ(ret_.Line("L1A").units, 130000);
  DestroyWindow(program);

  // Remove link takes the imported values out and leaves the typed one.
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_REMOVE, IDYES);
    AfxTestHook::QueueMessageBox(IDOK);
    controller.OnRemoveLink();
  }
  EXPECT_TRUE(ret_.Line("L1A").blank);
  EXPECT_EQ(ret_.Line("L16").units, 777);
  EXPECT_TRUE(ret_.Value(s, "OTHDED", "OTHAMT", 1).blank);
  EXPECT_EQ(controller.HasNoImport(), 1);
  EXPECT_EQ(host_.refreshes, 1);
}

TEST_F(LinkControllerTest, RefreshFillsOnlyTheGivenLines) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    QueueFirstAccountingImport();
    ASSERT_EQ(controller.RunImport(LinkController::kSessionAccounting, 1), 0) << Shown();
  }
  std::string books = ReadText(company_);
  books.replace(books.find("-72000.25"), 9, "-82000.25");
  books.replace(books.find("\t41000.00"), 9, "\t43000.00");
  WriteText(company_, books);
  {
    HOOK;
    EXPECT_EQ(controller.RefreshImport({1001}), 0) << Shown();
    EXPECT_TRUE(AfxTestHook::Transcript().empty()) << "a refresh asks nothing: " << Shown();
  }
  EXPECT_EQ(ret_.Line("L1A").units, 130000) << "the given line is filled again";
  EXPECT_EQ(ret_.Line("L13").units, 41000) << "the other lines stay";
  // The accounting program with another company open: 24383 and 25411.
  WritePrivateProfileStringA("PREFS", "DataFile", "OTHER.ZCF", (folder_ + "PLV.INI").c_str());
  ASSERT_TRUE(CopyFileA(company_.c_str(), (books_ + "OTHER.ZCF").c_str(), FALSE));
  StatusCode st = kStatusOk;
  LinkSettings::SetDataFileName(st, (books_ + "MISSING.ZCF").c_str(), ret_.Doc());
  {
    HOOK;
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(controller.RefreshImport({1001}), LinkController::kStatusCancelled);
  }
}

// What the form windows ask the controller: which values the import wrote,
// the import of one field's lines again, and the forms it brought in.
TEST_F(LinkControllerTest, FormWindowsAskAboutImportedValues) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    QueueFirstAccountingImport();
    ASSERT_EQ(controller.RunImport(LinkController::kSessionAccounting, 1), 0) << Shown();
  }
  FormInstance* main = ret_.Main();
  const uint16_t gross = ret_.Field("F1120", "L1A"), name = ret_.Field("F1120", "NAME");
  EXPECT_EQ(controller.IsImportedValue(main, gross, 0), 1);
  EXPECT_EQ(controller.IsImportedValue(main, name, 0), 0);
  std::string books = ReadText(company_);
  books.replace(books.find("-72000.25"), 9, "-82000.25");
  WriteText(company_, books);
  const int refreshesBefore = host_.refreshes;
  {
    HOOK;
    EXPECT_EQ(controller.RefreshFieldTransactions(main, gross, 0), 1) << Shown();
    EXPECT_TRUE(AfxTestHook::Transcript().empty()) << "nothing asked: " << Shown();
  }
  EXPECT_EQ(ret_.Line("L1A").units, 130000) << "the field's line imported again";
  EXPECT_GT(host_.refreshes, refreshesBefore) << "the field window shows it";
  EXPECT_EQ(controller.IsImportedValue(main, gross, 0), 1) << "still the import's value";
  EXPECT_EQ(controller.RefreshFieldTransactions(main, name, 0), 0) << "a field without tax lines";

  FormInstance* statement = ret_.Statement();
  ASSERT_NE(statement, nullptr);
  EXPECT_EQ(controller.IsLinkedForm(statement), 1);
  EXPECT_EQ(controller.ReleaseLinkedForm(statement, nullptr), 1);
  EXPECT_EQ(controller.IsLinkedForm(statement), 0) << "let go of";
  EXPECT_EQ(controller.IsImportedValue(main, gross, 0), 1);
}

TEST_F(LinkControllerTest, ReviewLinesOpenTheirForms) {
  std::vector<ReviewEntry> entries(2);
  entries[0].kind = ReviewEntry::kUnmapped;
  entries[0].name = "Miscellaneous";
  entries[0].amount = 9999;
  entries[1].kind = ReviewEntry::kKept;
  entries[1].name = "F1120 L16";
  entries[1].instancePath = "F1120";
  ImportReviewDialog dialog(entries, ret_.Doc(), &host_);
  std::vector<std::string> lines;
  HOOK;
  AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK, [&](CWnd* d) {
    HWND list = ::GetDlgItem(d->m_hWnd, IDC_LINK_REVIEW_LIST);
    char text[256];
    for (int i = 0; i < 2; ++i) {
      ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    for (int i = 0; i < 2; ++i) {
      ::SendMessageA(list, LB_SETCURSEL, i, 0);
      ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LINK_REVIEW_LIST, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(list));
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("99.99"), std::string::npos) << lines[0];
  ASSERT_EQ(host_.shown.size(), 1u) << "only the line with a form copy opens one";
  EXPECT_EQ(host_.shown[0], ret_.Main());
}

TEST_F(LinkControllerTest, CompanyLinkedBeforeUpdatesItsMaps) {
  InstallAccounting();
  // The link file of an earlier year maps Miscellaneous to the old line 410.
  ASSERT_TRUE(WritePrivateProfileStringA("LINKS", "7,330", "410", (books_ + "HARBOR.PMK").c_str()));
  LinkController controller(&host_);
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
    AfxTestHook::QueueMessageBox(IDYES);
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionAccounting, 1), 0) << Shown();
    EXPECT_NE(Shown().find(LinkController::Text(24467)), std::string::npos);
  }
  // ACMAP2.TXT moved 410 onto 1260: the account is now another deduction.
  FormInstance* s = ret_.Statement();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ret_.Value(s, "OTHDED", "OTHAMT", 1).units, 100) << "Miscellaneous";
  EXPECT_EQ(ret_.Value(s, "OTHDED", "OTHAMT", 2).units, 1235) << "Office supplies";
}

TEST_F(LinkControllerTest, EmptyDataFileNameIsRefused) {
  InstallPersonal();
  LinkController controller(&host_);
  HOOK;
  AfxTestHook::QueueDialog(IDD_LINK_DATA_FILE, IDOK, [](CWnd* d) { Click(d, IDC_LINK_BROWSE); });
  AfxTestHook::QueueCommonDialog(IDOK, "");
  AfxTestHook::QueueMessageBox(IDOK);  // 24364, shown once
  EXPECT_EQ(controller.RunImport(LinkController::kSessionPersonal, 1), LinkController::kStatusNoDataFile);
  EXPECT_NE(Shown().find(LinkController::Text(24364)), std::string::npos) << Shown();
  EXPECT_TRUE(ret_.Line("L1A").blank);
  EXPECT_EQ(LinkSettings::GetKind(ret_.Doc()), LinkSettings::kKindPersonal);
}

// The run's failures, each with its message: a company set up for another
// form, a company without amounts, a company changed while the link dialog
// was open.
TEST_F(LinkControllerTest, FailuresOfTheRun) {
  struct Case {
    const char* what;
    const char* from;  // text of the company file replaced
    const char* to;
    bool changeWhileShown;
    StatusCode status;
    std::vector<UINT> texts;  // the messages shown, in order
  } cases[] = {
      {"a 1065 company", "TAXFORM\t1000", "TAXFORM\t1613", false, LinkController::kStatusWrongTaxForm, {24406}},
      {"no amounts in the period", "TX\t2025", "TX\t2027", false, LinkController::kStatusNoRows, {24495, 24361}},
      {"another company opened", nullptr, nullptr, true, LinkController::kStatusChangedWhileShown, {24420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallAccounting();
    if (c.from) {
      std::string books = ReadText(company_);
      for (size_t at = books.find(c.from); at != std::string::npos; at = books.find(c.from, at + 1))
        books.replace(at, std::strlen(c.from), c.to);
      WriteText(company_, books);
    }
    LinkController controller(&host_);
    {
      HOOK;
      AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
      if (c.status == LinkController::kStatusWrongTaxForm) {
        AfxTestHook::QueueMessageBox(IDOK);
      } else {
        // The empty tree's message comes while the link dialog opens.
        if (c.status == LinkController::kStatusNoRows) AfxTestHook::QueueMessageBox(IDOK);
        AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK, [&](CWnd*) {
          if (!c.changeWhileShown) return;
          HWND program = FindWindowA("OrvaneMainWindow", nullptr);
          ASSERT_NE(program, nullptr);
          SetWindowTextA(program, (books_ + "OTHER.ZCF").c_str());
        });
        AfxTestHook::QueueMessageBox(IDOK);
      }
      EXPECT_EQ(controller.RunImport(LinkController::kSessionAccounting, 1), c.status) << Shown();
      std::vector<std::string> boxes;
      for (const auto& s : AfxTestHook::Transcript()) {
        if (s.kind == AfxTestHook::kMessageBox) boxes.push_back(std::string(s.text));
      }
      ASSERT_EQ(boxes.size(), c.texts.size()) << Shown();
      for (size_t i = 0; i < c.texts.size(); ++i) {
        const std::string want = c.texts[i] == 24406 ? LinkController::Format(24406, "1120", "Form 1065 (Partnership)")
                                                     : LinkController::Text(c.texts[i]);
        EXPECT_EQ(boxes[i].substr(0, want.size()), want);
      }
    }
    EXPECT_TRUE(ret_.Line("L1A").blank);
    EXPECT_EQ(controller.HasNoImport(), 1);
    TearDown();
  }
}

TEST_F(LinkControllerTest, CancelledRunLeavesTheReturn) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    QueueFirstAccountingImport(IDCANCEL);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), LinkController::kStatusCancelled);
  }
  EXPECT_TRUE(ret_.Line("L1A").blank);
  EXPECT_EQ(LinkSettings::GetKind(ret_.Doc()), LinkSettings::kKindNone) << "the link kind is restored";
  EXPECT_EQ(controller.HasNoImport(), 1);
  StatusCode st = kStatusOk;
  EXPECT_TRUE(ImportedRows::GetOrCreate(st, ret_.Doc())->Lines().empty());
}

TEST_F(LinkControllerTest, NoProgramInstalled) {
  LinkController controller(&host_);
  EXPECT_EQ(controller.CanLinkAny(), 0);
  HOOK;
  EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), LinkController::kStatusCancelled);
  EXPECT_TRUE(AfxTestHook::Transcript().empty()) << Shown();
}

TEST_F(LinkControllerTest, MissingCatalogueIsReported) {
  InstallAccounting();
  const std::string program = LinkSession::ProgramFolder();
  ASSERT_TRUE(MoveFileA((program + "ACDESC.TXT").c_str(), (program + "ACDESC.OLD").c_str()));
  LinkController controller(&host_);
  StatusCode status = 0;
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
    AfxTestHook::QueueMessageBox(IDOK);  // the bridge failure
    status = controller.RunImport(LinkController::kSessionAccounting, 1);
  }
  MoveFileA((program + "ACDESC.OLD").c_str(), (program + "ACDESC.TXT").c_str());
  EXPECT_EQ(status, LinkController::kStatusBridgeFailed);
  EXPECT_NE(notices_.find("ACDESC.TXT"), std::string::npos) << notices_;
  EXPECT_TRUE(ret_.Line("L1A").blank);
}

TEST_F(LinkControllerTest, PersonalFinanceImportAndTheNotice) {
  InstallPersonal();
  LinkController controller(&host_);
  ASSERT_EQ(controller.CanLinkPersonalFinance(), 1);
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_DATA_FILE, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_IMPORT_NOTICE, IDOK, [](CWnd* d) {
      ::CheckDlgButton(d->m_hWnd, IDC_LINK_NOTICE_OFF, BST_CHECKED);
      Click(d, IDOK);
    });
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), 0) << Shown() << notices_;
  }
  EXPECT_EQ(ret_.Line("L1A").units, 120000);
  EXPECT_EQ(ret_.Line("L5").units, 120);
  EXPECT_EQ(ret_.Line("L13").units, 41000);
  EXPECT_EQ(ret_.Line("L16").units, 12000);
  EXPECT_EQ(LinkSettings::GetKind(ret_.Doc()), LinkSettings::kKindPersonal);
  EXPECT_EQ(LinkController::IsNoticeDismissed(), 1) << "the checked box switched the notice off";
  EXPECT_EQ(controller.IsLinkedToPersonalFinance(), 1);
  // The second import asks nothing but the link dialog.
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), 0) << Shown();
  }
  EXPECT_EQ(ret_.Line("L1A").units, 120000) << "replaced, not doubled";
  // The recorded data file deleted: 24497 and 25409.
  ASSERT_TRUE(DeleteFileA(data_.c_str()));
  {
    HOOK;
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), LinkController::kStatusFileGone);
    ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
    EXPECT_NE(std::string(AfxTestHook::Transcript()[0].text).find("HARBOR.MDF"), std::string::npos);
  }
  EXPECT_EQ(DataFileName(), data_) << "a failed import keeps the recorded name";
}

TEST_F(LinkControllerTest, BothProgramsAskWhichOne) {
  InstallPersonal();
  InstallAccounting();
  LinkController controller(&host_);
  ASSERT_EQ(controller.CanLinkBoth(), 1);
  struct Case {
    int answer;
    uint8_t kind;
  } cases[] = {{LinkController::kChoosePersonal, LinkSettings::kKindPersonal},
               {LinkController::kChooseAccounting, LinkSettings::kKindAccounting},
               {1004, LinkSettings::kKindNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    HOOK;
    AfxTestHook::QueueMessageBox(c.answer);
    EXPECT_EQ(controller.ChooseLinkKind(LinkController::kSessionNone), c.kind == LinkSettings::kKindNone
                                                                          ? LinkController::kSessionNone
                                                                          : c.kind == LinkSettings::kKindPersonal ? 0 : 1);
    EXPECT_EQ(LinkSettings::GetKind(ret_.Doc()), c.kind);
    ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
    EXPECT_EQ(AfxTestHook::Transcript()[0].text, LinkController::Text(24460).c_str());
  }
  StatusCode st = kStatusOk;
  LinkSettings::SetKind(st, LinkSettings::kKindNone, ret_.Doc());
}

TEST_F(LinkControllerTest, StatusMessages) {
  InstallAccounting();
  LinkController controller(&host_);
  ASSERT_EQ(controller.SetSessionKind(LinkSettings::kKindAccounting), LinkController::kSessionAccounting);
  struct Case {
    StatusCode status;
    UINT text;  // 0: nothing shown
  } cases[] = {{25409, 24416}, {25411, 0}, {25412, 24415}, {25413, 24361}, {25414, 24364},
               {25416, 24418}, {25417, 0},  {25418, 24420}, {25419, 0},    {12345, 24416}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    HOOK;
    if (c.text) AfxTestHook::QueueMessageBox(IDOK);
    controller.ReportStatus(c.status);
    ASSERT_EQ(AfxTestHook::Transcript().size(), c.text ? 1u : 0u);
    if (c.text) {
      EXPECT_EQ(AfxTestHook::Transcript()[0].text, LinkController::Text(c.text).c_str());
    }
  }
  controller.SetSessionKind(LinkSettings::kKindPersonal);
  HOOK;
  AfxTestHook::QueueMessageBox(IDOK);
  controller.ReportStatus(25418);
  EXPECT_EQ(AfxTestHook::Transcript()[0].text, LinkController::Text(24379).c_str());
}

TEST_F(LinkControllerTest, PeriodDialogExchangesAndRefuses) {
  ImportPeriodDialog dialog("C:\\BOOKS\\HARBOR.ZCF", "1/1/2025", "12/31/2025", 0);
  bool stayed = false;
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK, [&](CWnd* d) {
      char text[64];
      ::GetDlgItemTextA(d->m_hWnd, IDC_LINK_START, text, sizeof text);
      EXPECT_STREQ(text, "1/1/2025");
      EXPECT_EQ(::IsDlgButtonChecked(d->m_hWnd, IDC_LINK_CASH), BST_CHECKED);
      ::GetDlgItemTextA(d->m_hWnd, IDC_LINK_PERIOD_TEXT, text, sizeof text);
      EXPECT_NE(std::string(text).find("HARBOR.ZCF"), std::string::npos);
      // Eleven characters are refused; the dialog stays open.
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_END, "12/31/20255");
      Click(d, IDOK);
      stayed = ::IsWindow(d->m_hWnd) && ::IsWindowVisible(d->m_hWnd);
      // A date that does not read is refused too.
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_END, "13/45/2025");
      Click(d, IDOK);
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_END, "6/30/25");
      ::CheckRadioButton(d->m_hWnd, IDC_LINK_CASH, IDC_LINK_ACCRUAL, IDC_LINK_ACCRUAL);
      Click(d, IDOK);
    });
    AfxTestHook::QueueMessageBox(IDOK);
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const auto& shown = AfxTestHook::Transcript();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(std::string(shown[0].text), "Enter no more than 10 characters.");
    EXPECT_EQ(std::string(shown[1].text), ImportPeriodDialog::kBadDateText);
  }
  EXPECT_TRUE(stayed);
  EXPECT_EQ(dialog.EndText(), "6/30/25");
  EXPECT_EQ(dialog.AccrualFlag(), 1);
  LinkDate d;
  ASSERT_TRUE(ImportPeriodDialog::ParseDate(dialog.EndText(), d));
  EXPECT_EQ(d, (LinkDate{30, 6, 2025})) << "two-digit years read as 1930 to 2029";
  ASSERT_TRUE(ImportPeriodDialog::ParseDate("1/1/30", d));
  EXPECT_EQ(d.year, 1930);
  EXPECT_FALSE(ImportPeriodDialog::ParseDate("2/29/2025", d));
}

TEST_F(LinkControllerTest, DataFileDialogBrowses) {
  DataFileDialog dialog("C:\\DATA\\OLD.MDF");
  std::string first, after;
  HOOK;
  AfxTestHook::QueueDialog(IDD_LINK_DATA_FILE, IDOK, [&](CWnd* d) {
    char text[512];
    ::GetDlgItemTextA(d->m_hWnd, IDC_LINK_FILE_TEXT, text, sizeof text);
    first = text;
    Click(d, IDC_LINK_BROWSE);  // cancelled: the name stays
    Click(d, IDC_LINK_BROWSE);
    ::GetDlgItemTextA(d->m_hWnd, IDC_LINK_FILE_TEXT, text, sizeof text);
    after = text;
  });
  AfxTestHook::QueueCommonDialog(IDCANCEL);
  AfxTestHook::QueueCommonDialog(IDOK, "D:\\BOOKS\\NEW.MDF");
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_NE(first.find("OLD.MDF"), std::string::npos);
  EXPECT_EQ(first.find("C:\\DATA"), std::string::npos) << "the name, not the path";
  EXPECT_NE(after.find("D:\\BOOKS\\NEW.MDF"), std::string::npos);
  EXPECT_EQ(dialog.FileName(), "D:\\BOOKS\\NEW.MDF");
}

TEST(LinkDialogRows, NamesShownRuleAndRowText) {
  LinkSession personal(LinkSession::kPersonal, "", 6);
  LinkDialog dialog(&personal, "", nullptr);
  CategoryTotalsNode group;
  group.record.category = 77;
  group.record.mapped = 1;
  group.record.amount = -123456;
  group.record.count = 3;
  group.record.sectionName = "Income";
  group.record.lineName = "Gross receipts";
  EXPECT_EQ(dialog.CategoryName(group), LinkController::Text(24360)) << "no category has key 77";
  EXPECT_EQ(dialog.RowText(group, "Sales", false), "Sales\t-1,234.56\t3\tIncome\tGross receipts");
  EXPECT_EQ(dialog.IsShown(group), 1);
  group.record.mapped = 0;
  EXPECT_EQ(dialog.IsShown(group), 0);

  // An accounting group shows when one of its children is mapped.
  LinkSession accounting(LinkSession::kAccounting, "1120", 4);
  LinkDialog books(&accounting, "", nullptr);
  group.children = std::make_unique<CategoryTotalsNode::List>();
  for (int i = 0; i < 2; ++i) {
    group.children->push_back(std::make_unique<CategoryTotalsNode>());
    group.children->back()->record.mapped = 0;
  }
  group.record.mapped = 1;
  EXPECT_EQ(books.IsShown(group), 0) << "no mapped child";
  group.children->back()->record.mapped = 1;
  EXPECT_EQ(books.IsShown(group), 1);
}

TEST(LinkAmountText, Separators) {
  struct Case {
    int64_t cents;
    const char* text;
  } cases[] = {{5, "0.05"},          {45, "0.45"},           {-123456, "-1,234.56"}, {100, "1.00"},
               {1234567, "12,345.67"}, {12345678901, "123,456,789.01"}, {0, "0.00"}};
  for (const Case& c : cases) EXPECT_EQ(LinkAmountText(c.cents), c.text);
}

}  // namespace

// The mapping button of the link dialog opens the mapping sheet; an account
// mapped there and OK: the import goes on and the line's field holds it.
TEST_F(LinkControllerTest, MappingSheetOkContinuesTheImport) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, LinkDialog::kResultMapping);
    AfxTestHook::QueuePropertySheet(IDOK, [](CWnd* s) {
      auto* sheet = static_cast<LinkPropertySheet*>(s);
      sheet->SetActivePage(1);
      LinkPage* page = sheet->ActiveLinkPage();
      ASSERT_NE(page, nullptr);
      OutlineList& tree = page->Tree();
      int misc = -1;
      for (int g = tree.GetCount() - 1; g >= 0 && misc < 0; --g) {
        if (tree.ItemAt(g)->Level() != 0) continue;
        tree.SetSel(-1, FALSE);
        tree.SetSel(g, TRUE);
        page->ExpandSelected();
        for (int i = 0; i < tree.GetCount(); ++i) {
          if (tree.ItemAt(i)->Text().rfind("Miscellaneous\t", 0) == 0) misc = i;
        }
      }
      ASSERT_GE(misc, 0);
      tree.SetSel(-1, FALSE);
      tree.SetSel(misc, TRUE);
      ::SendMessageA(tree.m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(misc), FALSE);
      page->UpdateButtons();
      Click(page, 1010);
    });
    AfxTestHook::QueueMessageBox(IDOK);  // the mapping confirmation
    AfxTestHook::QueueDialog(24204, IDCANCEL, [](CWnd* d) {
      auto* chooser = static_cast<TaxLineChooserDialog*>(d);
      IconListBox& list = chooser->List();
      for (int i = 0; i < list.GetCount(); ++i) {
        if (list.ItemAt(i)->Text() == "Other deductions") {
          list.SetCurSel(i);
          Click(d, 1010);
          return;
        }
      }
      ADD_FAILURE() << "no line Other deductions";
    });
    AfxTestHook::QueueDialog(IDD_LINK_REVIEW, IDOK);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), 0) << Shown() << notices_;
  }
  EXPECT_NE(ReadText(company_).find("ACCOUNT\t330\tEXP\t1260\tMiscellaneous"), std::string::npos);
  FormInstance* s = ret_.Statement();
  ASSERT_NE(s, nullptr);
  int64_t other = 0;
  for (int row = 1; row <= 3; ++row) other += ret_.Value(s, "OTHDED", "OTHAMT", row).units;
  EXPECT_EQ(other, 1235 + 100) << "office supplies and the newly mapped account";
}

// Cancel on the sheet imports nothing.
TEST_F(LinkControllerTest, MappingSheetCancelImportsNothing) {
  InstallAccounting();
  LinkController controller(&host_);
  {
    HOOK;
    AfxTestHook::QueueDialog(IDD_LINK_PERIOD, IDOK);
    AfxTestHook::QueueDialog(IDD_LINK_MAIN, LinkDialog::kResultMapping);
    AfxTestHook::QueuePropertySheet(IDCANCEL);
    EXPECT_EQ(controller.RunImport(LinkController::kSessionNone, 1), LinkController::kStatusCancelled) << Shown();
  }
  EXPECT_TRUE(ret_.Line("L1A").blank);
  StatusCode st = kStatusOk;
  EXPECT_EQ(LinkSettings::GetLastImport(st, ret_.Doc()), 0u);
}
