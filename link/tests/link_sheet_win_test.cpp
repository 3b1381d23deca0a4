// The tax-line mapping sheet against the real acctbridge.dll and the two
// stand-ins installed in the test's own folder, driven through the test
// hook: mapping a whole category, moving part of one to a new category,
// removing a mapping, a refused write-back, the selection rules, the pages'
// filters, the reload, the period page, the chooser and the name dialogs.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "link/CategoryTotals.h"
#include "link/tests/Installations.h"
#include "link/LinkIds.h"
#include "link/LinkSession.h"
#include "link/LinkSheet.h"
#include "link/OutlineList.h"
#include "link/TaxLineTable.h"

namespace {

// The test program's own application object. SetUp points its m_pszProfileName at an ini file in
// the running test's folder, so one test's settings do not reach the next.
class LinkApp : public CWinApp {
public:
  LinkApp() : CWinApp("taxdesk") {}
};
LinkApp g_app;

// Google Test runs this SetUp once, before the first test, so the framework is initialised with
// this process's module handle before a test builds a sheet or dialog.
class Environment : public ::testing::Environment {
public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// The variable exists so that the registration runs as an initializer, ahead of RUN_ALL_TESTS.
// Google Test takes ownership of the Environment object, so it must not be deleted here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Reads in binary mode, so carriage returns stay in the text and LineOf strips them. A file that
// cannot be opened gives an empty string, which then fails the caller's comparison instead of
// stopping the test.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the whole file. Binary mode writes the line endings just as the caller's text has them.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The data file's line of a category or transaction by its first two fields.
std::string LineOf(const std::string& file, const std::string& head) {
  // The head is compared as a plain prefix and the first matching line wins. "CATEGORY\t5005"
  // finds that category's record; a head that matches nothing gives an empty string, from which
  // Field also returns empty.
  std::istringstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, head.size(), head) == 0) return line;
  }
  return std::string();
}

// Counts fields from 0, so field 0 is the record word. For "TX\t2008\t0" and n = 1 the loop finds
// the tab at 2 and sets start to 3; the next tab is at 7, so the result is the four characters
// "2008". A line with too few fields gives an empty string.
std::string Field(const std::string& line, int n) {
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    start = line.find('\t', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  // For the last field find returns npos; the length is then far too large and substr cuts it at
  // the end of the line.
  return line.substr(start, line.find('\t', start) - start);
}

// A row's text holds its columns separated by tabs, and the name is the first. Text without a tab
// is returned whole, and a null item gives an empty name.
std::string RowName(OutlineItem* item) { return item ? item->Text().substr(0, item->Text().find('\t')) : ""; }

// Returns the first row with this name in display order, or -1. Transactions are listed only while
// their group is open, and opening a group shifts the rows below it, so row numbers must be looked
// up again after opening, closing or reloading.
int FindRow(OutlineList& tree, const std::string& name) {
  for (int i = 0; i < tree.GetCount(); ++i) {
    if (RowName(tree.ItemAt(i)) == name) return i;
  }
  return -1;
}

// Leaves exactly the given rows selected and the focus on caret, which need not be the last row
// selected. A list box sends no LBN_SELCHANGE for a selection set by message, so tests that look
// at the buttons call UpdateButtons afterwards.
void SelectRows(OutlineList& tree, std::initializer_list<int> rows, int caret) {
  // Index -1 addresses all rows of a multiple-selection list box, so this clears what an earlier
  // step left selected.
  tree.SetSel(-1, FALSE);
  for (int r : rows) tree.SetSel(r, TRUE);
  ::SendMessageA(tree.m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(caret), FALSE);
}

// IsWindowEnabled returns FALSE for a null handle, so a control that is not on the page reads as
// disabled too.
bool Enabled(CWnd* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)) != FALSE; }

// Sends the button's command straight to the parent, so it arrives even when the button is
// disabled; tests that care check Enabled first. The call returns only after the command is
// handled, so answers for the dialogs it opens must be queued beforehand.
void Click(CWnd* window, int id) {
  ::SendMessageA(window->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(window->m_hWnd, id)));
}

// A test installs one program, calls Open to import its data, queues answers with Then, and works
// on the sheet inside RunSheet. It then reads the program's files back, so the result is checked
// in what was stored as well as on screen.
class LinkSheetTest : public ::testing::Test {
protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string root = std::string(TD_TEST_OUT) + "\\sheet";
    // CreateDirectoryA makes one level at a time, hence the root first and the test's folder after
    // it. It fails when the folder is left from an earlier run, which does no harm, so the result
    // is not checked.
    CreateDirectoryA(root.c_str(), nullptr);
    folder_ = root + "\\" + name_;
    CreateDirectoryA(folder_.c_str(), nullptr);
    // The backslash is added after the folder is made, so later paths are formed by appending a
    // file name.
    folder_ += "\\";
    ini_ = folder_ + "TAXDESK.INI";
    // A setting left by an earlier run would change what the sheet asks. With MappingConfirm still
    // "Off", for example, the mapping confirmation would not appear and its queued answer would be
    // left over.
    DeleteFileA(ini_.c_str());
    // ini_ is a member and not a local, so the text behind c_str() outlives SetUp. Do not assign
    // to ini_ after this line.
    g_app.m_pszProfileName = ini_.c_str();
    // TearDown uninstalls too, but a run that was broken off did not get that far, so each test
    // also starts by clearing.
    Uninstall();
    // Notice does nothing, so a notice the session raises through it ends there and needs no
    // queued answer.
    LinkSession::SetNotice(&Notice);
  }
  // The session is closed while the installed program is still there, and only then is the program
  // removed. session_ may be null, because a test can fail before Open or reset the session
  // itself.
  void TearDown() override {
    if (session_) session_->Close();
    session_.reset();
    Uninstall();
    // Windows of the two programs' main classes are found by class name, so one left over from
    // this test would be taken for a running program by the next.
    for (const char* cls : {"MFRAME", "OrvaneMainWindow"}) {
      while (HWND w = FindWindowA(cls, nullptr)) {
        // DestroyWindow fails for a window that belongs to another thread. Without the break
        // FindWindowA would return that same window again and the loop would not end.
        if (!DestroyWindow(w)) break;
      }
    }
    LinkSession::SetNotice(nullptr);
  }
  static void Notice(HWND, const char*, UINT) {}
  static void Uninstall() { Installations::Uninstall(); }
  // The folder has to be set before installing, and the data file's path is read back afterwards.
  // The ASSERT macro returns from the function it stands in, so these helpers must return void.
  void InstallPersonal() {
    programs_.folder = folder_;
    ASSERT_NO_FATAL_FAILURE(programs_.InstallPersonal());
    data_ = programs_.data;
  }
  // The version is text here and a number in Open, and the two must agree: "4.0" goes with Open's
  // 4 and "3.0" with 3.
  void InstallAccounting(const char* version = "4.0") {
    programs_.folder = folder_;
    ASSERT_NO_FATAL_FAILURE(programs_.InstallAccounting(version));
    books_ = programs_.books;
    company_ = programs_.company;
  }

  // Takes the session through the steps the sheet relies on: period, open, open the program's
  // file, import. It must follow the matching Install call, which fills company_ for the
  // accounting kind.
  void Open(int32_t kind, uint16_t version = 6) {
    session_ = std::make_unique<LinkSession>(kind, "1120", version);
    // LinkDate is day, month, year, so the period is 1 January to 31 December 2025.
    session_->SetPeriod(LinkDate{1, 1, 2025}, LinkDate{31, 12, 2025});
    ASSERT_EQ(session_->Open(), 0);
    ASSERT_EQ(session_->OpenApplication(kind == LinkSession::kAccounting ? company_ : std::string()), 0);
    // Success is 1 here, unlike the calls around it, which return 0.
    ASSERT_EQ(session_->Import(), 1);
    // start_ is the file name RunSheet hands to the sheet as the one it started on. A test that
    // changes it afterwards makes the sheet see a different data file.
    ASSERT_EQ(session_->GetApplicationFileName(start_), 0);
  }

  // Answers for what the sheet's action opens, queued after the sheet's own.
  void Then(std::function<void()> queue) { then_.push_back(std::move(queue)); }

  // Runs the sheet; the action gets the sheet once it is shown.
  StatusCode RunSheet(int result, std::function<void(LinkPropertySheet*)> action, int* modified = nullptr) {
    // The start name is taken when the sheet is built, so a test that wants another one sets
    // start_ before calling RunSheet.
    LinkPropertySheet sheet(start_, nullptr);
    // Answers are used in the order they are queued. The sheet opens first, so its answer goes in
    // first, and the Then functions add those for the boxes and dialogs its action opens. The
    // lambda may hold action by reference because Run returns before action goes away.
    AfxTestHook::QueuePropertySheet(result, [&](CWnd* s) { action(static_cast<LinkPropertySheet*>(s)); });
    for (auto& queue : then_) queue();
    // Emptied so that a second RunSheet in the same test starts without the first one's answers.
    then_.clear();
    const StatusCode st = sheet.Run(session_.get(), session_->GetKind());
    if (modified) *modified = sheet.IsModified();
    return st;
  }

  // Joins the texts the hook recorded, one per line. Tests print it when an expectation fails and
  // also search it for the wording of a message.
  std::string Shown() const {
    std::string all;
    for (const auto& s : AfxTestHook::Transcript()) all += std::string(s.text) + "\n";
    return all;
  }

  // folder_ and books_ are used as prefixes to which a file name is appended. data_ is filled by
  // InstallPersonal, books_ and company_ by InstallAccounting and start_ by Open; until then they
  // are empty.
  std::string name_, folder_, ini_, data_, books_, company_, start_;
  Installations programs_;
  std::unique_ptr<LinkSession> session_;
  std::vector<std::function<void()>> then_;
};

// Declares a variable named hook that lasts to the end of the enclosing block and turns the
// problems it is told of into test failures. A block can hold one, which is why a test with two
// runs gives each its own braces.
#define HOOK AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; })

// A chooser answer: the row whose entry holds the line is made current and
// Select pressed; refused lines leave the dialog open (then Cancel).
void QueueLine(const TaxLineTable* table, uint16_t line, std::function<void(TaxLineChooserDialog*)> more = {}) {
  AfxTestHook::QueueDialog(IDD_LINK_CHOOSER, IDCANCEL, [table, line, more](CWnd* d) {
    // The cast relies on the dialog id given to QueueDialog: IDD_LINK_CHOOSER must be a
    // TaxLineChooserDialog.
    auto* chooser = static_cast<TaxLineChooserDialog*>(d);
    if (more) more(chooser);
    IconListBox& list = chooser->List();
    for (int i = 0; i < list.GetCount(); ++i) {
      IconListItem* item = list.ItemAt(i);
      // A row does not hold the line number itself. EntryIndex is its position in the table, and
      // NumberAt turns that into the number to compare.
      if (item && table->NumberAt(size_t(item->EntryIndex())) == line) {
        // SetCurSel sends no LBN_SELCHANGE, so the notification is sent by hand; it is how the
        // dialog learns of the new current row before Select is pressed.
        list.SetCurSel(i);
        ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LINK_CHOOSER_LIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list.m_hWnd));
        Click(d, IDC_LINK_CHOOSER_SELECT);
        return;
      }
    }
    // Reached when no listed row has the number. The hook then gives its IDCANCEL, so the dialog
    // still ends.
    ADD_FAILURE() << "line " << line << " is not listed";
  });
}

TEST_F(LinkSheetTest, MappingAWholeCategorySetsItsLine) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  const TaxLineTable* table = session_->GetTaxLineTable();
  int modified = 0;
  {
    HOOK;
    // Answers follow the order in which the page opens things: the confirmation first, then the
    // chooser. Swapping these two lines would leave the first box facing an answer meant for the
    // chooser.
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });  // the mapping confirmation
    Then([=] { QueueLine(table, 1260); });
    StatusCode st = RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      ASSERT_NE(page, nullptr);
      // The personal sheet has no period page, so the page listing all categories is active from
      // the start.
      EXPECT_EQ(page->TemplateId(), IDD_LINK_PAGE_ALL);
      const int meals = FindRow(page->Tree(), "Meals");
      ASSERT_GE(meals, 0);
      SelectRows(page->Tree(), {meals}, meals);
      page->UpdateButtons();
      EXPECT_TRUE(Enabled(page, IDC_LINK_PAGE_MAP));
      EXPECT_FALSE(Enabled(page, IDC_LINK_PAGE_REMOVE)) << "Meals has no line yet";
      Click(page, IDC_LINK_PAGE_MAP);
      EXPECT_EQ(page->WriteBackFailures(), 0) << Shown();
      // The reloaded tree shows Meals on line 1260, still selected.
      const int after = FindRow(page->Tree(), "Meals");
      ASSERT_GE(after, 0);
      EXPECT_TRUE(page->Tree().GetSel(after));
      EXPECT_EQ(page->Tree().ItemAt(after)->Node()->record.taxLine, 1260);
    }, &modified);
    EXPECT_EQ(st, 0) << Shown();
  }
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(Field(LineOf(ReadText(data_), "CATEGORY\t5005"), 5), std::to_string(1260 * 16));
}

TEST_F(LinkSheetTest, MappingPartOfACategoryMovesItToAChildCategory) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  const TaxLineTable* table = session_->GetTaxLineTable();
  {
    HOOK;
    // Mapping a single transaction takes four answers: the confirmation, the chooser, the notice
    // that a category is needed, and the category dialog.
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });  // confirmation
    Then([=] { QueueLine(table, 1260); });
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });  // the new-category notice
    Then([=] {
    AfxTestHook::QueueDialog(IDD_LINK_CATEGORY, IDOK, [](CWnd* d) {
      EXPECT_EQ(::SendDlgItemMessageA(d->m_hWnd, IDC_LINK_CATEGORY_LIST, LB_GETCOUNT, 0, 0), 1)
          << "the categories already on line 1260 (Postage)";
      // Click sends the dialog the command but does not move the radio button's mark.
      // CheckRadioButton moves the mark but sends no BN_CLICKED, so the two calls cover different
      // halves of a real click.
      Click(d, IDC_LINK_CHOICE_NEW);
      ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CATEGORY_NAME, "Courier");
    });
    });
    EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      const int postage = FindRow(page->Tree(), "Postage");
      ASSERT_GE(postage, 0);
      SelectRows(page->Tree(), {postage}, postage);
      Click(page, IDC_LINK_PAGE_OPEN);
      const int courier = FindRow(page->Tree(), "Courier");
      ASSERT_GT(courier, postage) << "the transaction rows follow the opened group";
      SelectRows(page->Tree(), {courier}, courier);
      page->UpdateButtons();
      Click(page, IDC_LINK_PAGE_MAP);
      EXPECT_EQ(page->WriteBackFailures(), 0) << Shown();
    }), 0) << Shown();
  }
  const std::string file = ReadText(data_);
  const std::string tx = LineOf(file, "TX\t2007");
  // The new category's key is not known in advance. Transaction 2007 carries it in field 6 after
  // the move, and the key then leads to the category record.
  const std::string moved = Field(tx, 6);
  EXPECT_NE(moved, "5003") << tx;
  const std::string category = LineOf(file, "CATEGORY\t" + moved);
  EXPECT_EQ(Field(category, 2), Field(LineOf(file, "CATEGORY\t5003"), 2))
      << "the new category belongs to the old one's group: " << category;
  EXPECT_EQ(Field(category, 5), std::to_string(1260 * 16));
  EXPECT_EQ(Field(category, 6), "Courier");
  EXPECT_EQ(Field(LineOf(file, "TX\t2006"), 6), "5003") << "the other transaction stays";
}

// A line whose section needs a class: the class dialog runs and the moved
// transactions get the new class with the form copy typed.
TEST_F(LinkSheetTest, ASectionWithTheClassFlagAsksForAClass) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  // The pointer is not const here because the test changes an entry of the session's table.
  TaxLineTable* table = session_->GetTaxLineTable();
  const TaxLineEntry* line = table->Find(1260);
  ASSERT_NE(line, nullptr);
  TaxLineEntry* section = table->Find(line->sectionNumber);
  ASSERT_NE(section, nullptr) << "line 1260 belongs to a section";
  section->flagY = 1;
  {
    HOOK;
    Then([] { AfxTestHook::QueueMessageBox(IDOK); });  // confirmation
    Then([table] { QueueLine(table, 1260); });
    // No category dialog is queued, because the whole of Meals is mapped and it keeps its
    // category; the class dialog comes straight after the chooser.
    Then([] {
      AfxTestHook::QueueDialog(IDD_LINK_CLASS, IDOK, [](CWnd* d) {
        ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
        ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_NAME, "Store 2");
        ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_COPY, "2");
      });
    });
    EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      const int meals = FindRow(page->Tree(), "Meals");
      SelectRows(page->Tree(), {meals}, meals);
      Click(page, IDC_LINK_PAGE_MAP);
      EXPECT_EQ(page->WriteBackFailures(), 0) << Shown();
    }), 0) << Shown();
  }
  const std::string file = ReadText(data_);
  // Takes the first CLASS record in the file as the one just made. Its field 1 is the key, field 2
  // the form copy and field 4 the name, and transactions refer to the key in their field 7.
  const std::string cls = LineOf(file, "CLASS\t");
  EXPECT_EQ(Field(cls, 4), "Store 2") << file;
  EXPECT_EQ(Field(cls, 2), "2") << "the form copy is the class's value";
  EXPECT_EQ(Field(LineOf(file, "TX\t2008"), 7), Field(cls, 1)) << "the transaction carries the class";
  EXPECT_EQ(Field(LineOf(file, "CATEGORY\t5005"), 5), std::to_string(1260 * 16));
}

TEST_F(LinkSheetTest, RemovingAMappingAndARefusedWriteBack) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  const TaxLineTable* table = session_->GetTaxLineTable();
  {
    HOOK;
    // Removing opens one box and no chooser, so a single answer is enough.
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });
    EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      const int rent = FindRow(page->Tree(), "Rent");
      ASSERT_GE(rent, 0);
      SelectRows(page->Tree(), {rent}, rent);
      page->UpdateButtons();
      ASSERT_TRUE(Enabled(page, IDC_LINK_PAGE_REMOVE));
      Click(page, IDC_LINK_PAGE_REMOVE);
    }), 0) << Shown();
  }
  // A category without a line holds 0 in field 5. This is read before the refusal is switched on,
  // because this half needs its change accepted.
  EXPECT_EQ(Field(LineOf(ReadText(data_), "CATEGORY\t5002"), 5), "0");

  // The other program refuses tax lines: 24498, and the reload shows the
  // category as the file holds it.
  WritePrivateProfileStringA("STANDIN", "RefuseTaxLine", "1", (folder_ + "MERROW.INI").c_str());
  {
    HOOK;
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });
    Then([=] { QueueLine(table, 1260); });
    Then([=] { AfxTestHook::QueueMessageBox(IDOK); });  // 24498
    EXPECT_EQ(RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      const int meals = FindRow(page->Tree(), "Meals");
      SelectRows(page->Tree(), {meals}, meals);
      Click(page, IDC_LINK_PAGE_MAP);
      // The refusal is counted by the page and reported in the second message box. The mapped flag
      // checked below must come from the reloaded data, not from the change that was tried.
      EXPECT_EQ(page->WriteBackFailures(), 1);
      const int after = FindRow(page->Tree(), "Meals");
      ASSERT_GE(after, 0);
      EXPECT_EQ(page->Tree().ItemAt(after)->Node()->record.mapped, 0);
    }), LinkPropertySheet::kStatusCancelled);
    EXPECT_NE(Shown().find("did not accept the change"), std::string::npos) << Shown();
  }
  EXPECT_EQ(Field(LineOf(ReadText(data_), "CATEGORY\t5005"), 5), "0");
}

TEST_F(LinkSheetTest, SwitchedOffConfirmationGoesStraightToTheChooser) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  {
    HOOK;
    // Checked box, then Cancel: the marker is written, nothing mapped.
    Then([=] {
    AfxTestHook::QueueMessageBox(IDCANCEL, [](CWnd* box) {
      ::SendMessageA(::GetDlgItem(box->m_hWnd, 1006), BM_CLICK, 0, 0);
    });
    });
    // One confirmation and one chooser are queued for two clicks on Map. The first click uses up
    // the confirmation and is cancelled there; the second must go on to the chooser without
    // asking.
    Then([this] { QueueLine(session_->GetTaxLineTable(), 1260); });
    EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      auto* page = sheet->ActiveLinkPage();
      const int meals = FindRow(page->Tree(), "Meals");
      SelectRows(page->Tree(), {meals}, meals);
      Click(page, IDC_LINK_PAGE_MAP);  // stops at the confirmation
      Click(page, IDC_LINK_PAGE_MAP);  // no confirmation now
    }), 0) << Shown();
  }
  char value[32] = {0};
  // The default is an empty string, so a marker that was not written fails the comparison with
  // "Off" instead of passing unnoticed.
  GetPrivateProfileStringA("Link", "MappingConfirm", "", value, sizeof value, ini_.c_str());
  EXPECT_STREQ(value, "Off");
  EXPECT_EQ(Field(LineOf(ReadText(data_), "CATEGORY\t5005"), 5), std::to_string(1260 * 16));
}

TEST_F(LinkSheetTest, SelectionRulesAndButtons) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  HOOK;
  EXPECT_EQ(RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    auto* page = sheet->ActiveLinkPage();
    OutlineList& tree = page->Tree();
    // The rows are looked up in steps: opening Sales moves Postage down, and both groups must be
    // open before their transactions can be found.
    const int sales = FindRow(tree, "Sales");
    SelectRows(tree, {sales}, sales);
    Click(page, IDC_LINK_PAGE_OPEN);
    const int postage = FindRow(tree, "Postage");
    SelectRows(tree, {postage}, postage);
    Click(page, IDC_LINK_PAGE_OPEN);
    const int customerA = FindRow(tree, "Customer A"), customerB = FindRow(tree, "Customer B");
    const int post = FindRow(tree, "Post office"), courier = FindRow(tree, "Courier");
    ASSERT_GT(customerA, sales);
    ASSERT_GT(courier, postage);
    // Each case gives the rows to select, the focused row, the rows that must remain selected, and
    // the expected state of the four buttons. Rows in left must be in ascending order, because the
    // loop collects them from the top of the tree.
    struct Case {
      const char* what;
      std::vector<int> rows;
      int caret;
      std::vector<int> left;  // selected afterwards
      bool open, close, map, remove;
    } cases[] = {
        {"two transactions of one category", {customerA, customerB}, customerB, {customerA, customerB}, false, false,
         true, true},
        {"a row of another category", {customerA, post}, post, {post}, false, false, true, true},
        {"a group with one of its transactions (focus on the group)", {postage, courier}, postage, {postage}, false,
         true, true, true},
        {"a transaction with its group above (focus on the transaction)", {postage, courier}, courier, {courier},
         false, false, true, true},
        {"a closed group", {FindRow(tree, "Rent")}, FindRow(tree, "Rent"), {FindRow(tree, "Rent")}, true, false,
         true, true},
        {"an unmapped group", {FindRow(tree, "Meals")}, FindRow(tree, "Meals"), {FindRow(tree, "Meals")}, true,
         false, true, false},
    };
    // No case opens or closes a group, so the row numbers found above hold for all of them. The
    // focused row decides what stays: with Customer A and Post office selected and the focus on
    // Post office, only Post office remains, as the two belong to different categories.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // SelectRows takes an initializer list and the cases hold vectors, so its steps are written
      // out here.
      tree.SetSel(-1, FALSE);
      for (int r : c.rows) tree.SetSel(r, TRUE);
      ::SendMessageA(tree.m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(c.caret), FALSE);
      // This call does both things under test: it drops rows that do not go with the focused one
      // and then sets the buttons for what is left.
      page->UpdateButtons();
      std::vector<int> left;
      for (int i = 0; i < tree.GetCount(); ++i) {
        if (tree.GetSel(i)) left.push_back(i);
      }
      EXPECT_EQ(left, c.left);
      EXPECT_EQ(Enabled(page, IDC_LINK_PAGE_OPEN), c.open);
      EXPECT_EQ(Enabled(page, IDC_LINK_PAGE_CLOSE), c.close);
      EXPECT_EQ(Enabled(page, IDC_LINK_PAGE_MAP), c.map);
      EXPECT_EQ(Enabled(page, IDC_LINK_PAGE_REMOVE), c.remove);
    }
  }), LinkPropertySheet::kStatusCancelled);
}

TEST_F(LinkSheetTest, ReloadRestoresOpenRowsAndTheSelectedGroup) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  HOOK;
  RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    auto* page = sheet->ActiveLinkPage();
    OutlineList& tree = page->Tree();
    for (const char* group : {"Sales", "Postage"}) {
      const int row = FindRow(tree, group);
      SelectRows(tree, {row}, row);
      page->ExpandSelected();
    }
    // Looked up after both groups are open, since their transactions push the rows below them
    // down.
    const int rent = FindRow(tree, "Rent");
    tree.SetTopIndex(1);
    SelectRows(tree, {rent}, rent);
    // Measured after the selection, because selecting a row can scroll the list. What must survive
    // the reload is how far below the top row Rent appears.
    const int distance = rent - tree.GetTopIndex();
    const int rows = tree.GetCount();
    page->MarkForReload();
    page->Reload();
    EXPECT_EQ(tree.GetCount(), rows) << "both groups open again";
    EXPECT_EQ(tree.ItemAt(FindRow(tree, "Sales"))->State(), OutlineItem::kStateOpen);
    EXPECT_EQ(tree.ItemAt(FindRow(tree, "Postage"))->State(), OutlineItem::kStateOpen);
    const int again = FindRow(tree, "Rent");
    EXPECT_EQ(tree.GetSelCount(), 1);
    EXPECT_TRUE(tree.GetSel(again));
    EXPECT_EQ(again - tree.GetTopIndex(), distance);
  });
}

TEST_F(LinkSheetTest, ChooserHidesAndRefusesLines) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  const TaxLineTable* table = session_->GetTaxLineTable();
  HOOK;
  // Set by the callback, so the check after DoModal can tell a dialog that really opened from one
  // whose expectations did not run.
  TaxLineChooserDialog* seen = nullptr;
  // Gives the table number of each row now in the list, section rows included.
  auto listedLines = [table](TaxLineChooserDialog* c) {
    std::vector<uint16_t> lines;
    for (int i = 0; i < c->List().GetCount(); ++i) lines.push_back(table->NumberAt(size_t(c->List().ItemAt(i)->EntryIndex())));
    return lines;
  };
  AfxTestHook::QueueDialog(IDD_LINK_CHOOSER, IDCANCEL, [&](CWnd* d) {
    auto* c = static_cast<TaxLineChooserDialog*>(d);
    seen = c;
    IconListBox& list = c->List();
    // Returns true when a number from 800 to 899 is still listed, so the checks expect false.
    auto hidden = [&] {
      for (uint16_t n : listedLines(c)) {
        if (n >= 800 && n <= 899) return true;
      }
      return false;
    };
    EXPECT_FALSE(hidden());
    // Close and open the section before 800 and the one after it.
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.ItemAt(i)->IsLineRow()) continue;
      list.SetCurSel(i);
      ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LINK_CHOOSER_LIST, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list.m_hWnd));
      EXPECT_FALSE(Enabled(d, IDC_LINK_CHOOSER_SELECT)) << "a section row";
      EXPECT_TRUE(Enabled(d, IDC_LINK_CHOOSER_COLLAPSE));
      const int before = list.GetCount();
      Click(d, IDC_LINK_CHOOSER_COLLAPSE);
      EXPECT_EQ(list.ItemAt(i)->IconId(), unsigned(IDB_LINK_CHOOSER_CLOSED));
      EXPECT_TRUE(Enabled(d, IDC_LINK_CHOOSER_EXPAND));
      Click(d, IDC_LINK_CHOOSER_EXPAND);
      EXPECT_EQ(list.GetCount(), before);
      // Reopening a section fills its rows in again, so the 800 to 899 lines must be left out a
      // second time.
      EXPECT_FALSE(hidden());
    }
    // 321 and 323 are refused and the dialog stays.
    for (uint16_t refused : {321, 323}) {
      for (int i = 0; i < list.GetCount(); ++i) {
        if (table->NumberAt(size_t(list.ItemAt(i)->EntryIndex())) != refused) continue;
        list.SetCurSel(i);
        Click(d, IDC_LINK_CHOOSER_SELECT);
      }
    }
    // Neither refused line may be remembered: the chosen line is still 0 after both attempts.
    EXPECT_EQ(c->ChosenLine(), 0);
  });
  // One box for each refused line, queued after the chooser because they open while it is running.
  AfxTestHook::QueueMessageBox(IDOK);
  AfxTestHook::QueueMessageBox(IDOK);
  TaxLineChooserDialog chooser(table, nullptr, nullptr, nullptr);
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
  EXPECT_NE(seen, nullptr);
  int refusals = 0;
  // Each transcript entry whose text holds the phrase adds 1, so exactly two refusals must have
  // been shown.
  for (const auto& s : AfxTestHook::Transcript()) refusals += std::string(s.text).find("cannot be assigned") != std::string::npos;
  EXPECT_EQ(refusals, 2);
}

TEST_F(LinkSheetTest, NameDialogsRefuseEmptyExistingAndBadCopyNumbers) {
  std::vector<LinkCategory> categories(1);
  categories[0].key = 5003;
  // The dialogs work with the plain line number; the factor of 16 seen in the data file does not
  // appear here.
  categories[0].taxLine = 1260;
  categories[0].name = "Postage";
  HOOK;
  struct Case {
    const char* name;
    // "postage" is accepted although "Postage" exists, so the comparison of names distinguishes
    // upper and lower case.
    const char* expected;  // part of the message, or null: OK ends the dialog
  } cases[] = {{"", "Type a name"}, {"Postage", "already a category"}, {"postage", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In a refused case the callback presses OK itself, the dialog stays open, and the queued
    // IDCANCEL then ends it. In the accepted case the callback only fills in the fields and the
    // queued IDOK ends the dialog.
    AfxTestHook::QueueDialog(IDD_LINK_CATEGORY, c.expected ? IDCANCEL : IDOK, [&](CWnd* d) {
      ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CATEGORY_NAME, c.name);
      if (c.expected) Click(d, IDOK);
    });
    if (c.expected) AfxTestHook::QueueMessageBox(IDOK);
    CategoryChoiceDialog dialog(categories, 1260, nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), c.expected ? IDCANCEL : IDOK);
    if (c.expected) {
      // The dialog is recorded when it ends, after the message box it opened, so the message is
      // the last entry but one.
      EXPECT_NE(std::string(AfxTestHook::Transcript()[AfxTestHook::Transcript().size() - 2].text).find(c.expected),
                std::string::npos);
    } else {
      // Choice is 0 when a new category was asked for; the name then comes from NewName.
      EXPECT_EQ(dialog.Choice(), 0);
      EXPECT_EQ(dialog.NewName(), "postage");
    }
  }
  // The existing entry of a line nobody uses yet: an empty list, 24354.
  AfxTestHook::QueueDialog(IDD_LINK_CATEGORY, IDCANCEL, [](CWnd* d) {
    EXPECT_EQ(::SendDlgItemMessageA(d->m_hWnd, IDC_LINK_CATEGORY_LIST, LB_GETCOUNT, 0, 0), 0);
    ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_EXISTING);
    Click(d, IDOK);
  });
  AfxTestHook::QueueMessageBox(IDOK);
  CategoryChoiceDialog empty(categories, 1001, nullptr, nullptr);
  EXPECT_EQ(empty.DoModal(), IDCANCEL);

  // Class: copy numbers 0 and 16 fail validation, an existing name 24459.
  std::vector<LinkClass> classes;
  // These numbers and the 15 accepted below mark the edges: 0 is too low, 16 is too high and 15 is
  // the highest copy allowed.
  for (const char* copy : {"0", "16"}) {
    SCOPED_TRACE(copy);
    AfxTestHook::QueueDialog(IDD_LINK_CLASS, IDCANCEL, [copy](CWnd* d) {
      ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_NAME, "Store 2");
      ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_COPY, copy);
      Click(d, IDOK);
    });
    AfxTestHook::QueueMessageBox(IDOK);  // the validation message
    ClassChoiceDialog dialog(classes, nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  AfxTestHook::QueueDialog(IDD_LINK_CLASS, IDOK, [](CWnd* d) {
    ::CheckRadioButton(d->m_hWnd, IDC_LINK_CHOICE_EXISTING, IDC_LINK_CHOICE_NEW, IDC_LINK_CHOICE_NEW);
    ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_NAME, "Store 2");
    ::SetDlgItemTextA(d->m_hWnd, IDC_LINK_CLASS_COPY, "15");
  });
  ClassChoiceDialog good(classes, nullptr, nullptr);
  EXPECT_EQ(good.DoModal(), IDOK);
  EXPECT_EQ(good.CopyNumber(), 15);
  EXPECT_EQ(good.NewName(), "Store 2");
}

TEST_F(LinkSheetTest, AccountingPagesAndMapping) {
  InstallAccounting();
  Open(LinkSession::kAccounting, 4);
  const TaxLineTable* table = session_->GetTaxLineTable();
  HOOK;
  Then([=] { AfxTestHook::QueueMessageBox(IDOK); });
  Then([=] { QueueLine(table, 1260); });
  EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
    // The accounting sheet has the period page in front of the other three, so All Accounts is
    // page 1, the mapped page 2 and the unmapped page 3.
    ASSERT_EQ(sheet->GetPageCount(), 4);
    EXPECT_EQ(sheet->GetActiveIndex(), 0) << "the period page comes first";
    // A group with mapped and unmapped accounts is on both filtered pages.
    for (int index : {2, 3}) {
      sheet->SetActivePage(index);
      LinkPage* filtered = sheet->ActiveLinkPage();
      ASSERT_NE(filtered, nullptr);
      EXPECT_GE(FindRow(filtered->Tree(), "Expense"), 0) << "page " << index;
      // Equity has no mapped account, so it must be missing from page 2 and present on page 3; the
      // comparison checks both cases in one line.
      EXPECT_EQ(FindRow(filtered->Tree(), "Equity") >= 0, index == 3) << "page " << index;
    }
    sheet->SetActivePage(0);
    // Next on the period page must lead to page 1; the template id and the tab's text below
    // confirm it.
    Click(sheet->GetActivePage(), IDC_LINK_PAGE_NEXT);
    auto* page = sheet->ActiveLinkPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->TemplateId(), IDD_LINK_PAGE_ALL);
    char tab[64] = {0};
    // The tab control copies its text into the caller's buffer, so the mask, the buffer and its
    // size must all be set before the message is sent.
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = sizeof tab;
    ::SendMessageA(reinterpret_cast<HWND>(::SendMessageA(sheet->m_hWnd, PSM_GETTABCONTROL, 0, 0)), TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(tab, "All Accounts");
    OutlineList& tree = page->Tree();
    // A group with accounts cannot be mapped from the page.
    SelectRows(tree, {0}, 0);
    page->UpdateButtons();
    EXPECT_FALSE(Enabled(page, IDC_LINK_PAGE_MAP));
    EXPECT_FALSE(Enabled(page, IDC_LINK_PAGE_REMOVE));
    // The unmapped account, under the group of line 0.
    int misc = -1;
    // Opens one top-level group at a time until Miscellaneous is listed. A group without it is
    // closed again, so the rows after g return to their places and the loop can go on; the group
    // that holds it stays open for the mapping.
    for (int g = 0; g < tree.GetCount() && misc < 0; ++g) {
      if (tree.ItemAt(g)->Level() != 0) continue;
      SelectRows(tree, {g}, g);
      page->ExpandSelected();
      misc = FindRow(tree, "Miscellaneous");
      if (misc < 0) page->CollapseSelected();
    }
    ASSERT_GE(misc, 0);
    SelectRows(tree, {misc}, misc);
    page->UpdateButtons();
    ASSERT_TRUE(Enabled(page, IDC_LINK_PAGE_MAP));
    Click(page, IDC_LINK_PAGE_MAP);
    EXPECT_EQ(page->WriteBackFailures(), 0);
  }), 0) << Shown();
  // The accounting company file holds the line as plain 1260, while the personal data file holds
  // it times 16.
  EXPECT_NE(ReadText(company_).find("ACCOUNT\t330\tEXP\t1260\tMiscellaneous"), std::string::npos)
      << "version 4 keeps the line in the company file";
}

TEST_F(LinkSheetTest, PeriodPageStoresValidDatesAndRefusesBadOnes) {
  InstallAccounting();
  Open(LinkSession::kAccounting, 4);
  HOOK;
  int modified = 0;
  Then([=] { AfxTestHook::QueueMessageBox(IDOK); });  // 24425 for the bad date
  EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
    CWnd* period = sheet->GetActivePage();
    char text[32] = {0};
    ::GetDlgItemTextA(period->m_hWnd, IDC_LINK_PAGE_START, text, sizeof text);
    EXPECT_STREQ(text, "1/1/2025");
    ::SetDlgItemTextA(period->m_hWnd, IDC_LINK_PAGE_START, "13/45/2025");
    // Leaving the page is what checks the dates. The refusal shows the queued box and the active
    // index stays 0.
    sheet->SetActivePage(1);
    EXPECT_EQ(sheet->GetActiveIndex(), 0) << "a bad date keeps the page";
    ::SetDlgItemTextA(period->m_hWnd, IDC_LINK_PAGE_START, "7/1/2025");
    sheet->SetActivePage(1);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(sheet->PeriodChanged());
  }, &modified), 0) << Shown();
  LinkDate start, end;
  session_->GetPeriod(start, end);
  // The page takes month first and LinkDate holds day first, so "7/1/2025" becomes day 1, month 7.
  // The end date was not touched and must be unchanged.
  EXPECT_EQ(start, (LinkDate{1, 7, 2025}));
  EXPECT_EQ(end, (LinkDate{31, 12, 2025}));
  EXPECT_EQ(modified, 1);
}

TEST_F(LinkSheetTest, PeriodPageChangesTheCompanyFile) {
  InstallAccounting();
  std::string other = books_ + "OTHER.ZCF";
  std::string books = ReadText(company_);
  // Both amounts are nine characters long, so the rest of the record keeps its place. The copy
  // differs from the first company by 10000, which is how the tree can show which file was read.
  books.replace(books.find("-72000.25"), 9, "-82000.25");
  WriteText(other, books);
  Open(LinkSession::kAccounting, 4);
  HOOK;
  std::string startAfter;
  // Answers the file dialog that the change button opens with the path of the copy.
  Then([other] { AfxTestHook::QueueCommonDialog(IDOK, other.c_str()); });
  EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
    CWnd* period = sheet->GetActivePage();
    Click(period, IDC_LINK_PAGE_CHANGE_FILE);
    char text[64] = {0};
    ::GetDlgItemTextA(period->m_hWnd, IDC_LINK_PAGE_PERIOD_FILE, text, sizeof text);
    EXPECT_STREQ(text, "OTHER.ZCF");
    EXPECT_EQ(sheet->IsDataFileChanged(), 0) << "the new file is the sheet's own";
    // Read while the sheet exists, since RunSheet's sheet object is gone by the time of the check
    // at the end.
    startAfter = sheet->StartName();
    Click(period, IDC_LINK_PAGE_NEXT);
    LinkPage* page = sheet->ActiveLinkPage();
    ASSERT_NE(page, nullptr);
    bool found = false;
    for (int i = 0; i < page->Tree().GetCount(); ++i) {
      found = found || page->Tree().ItemAt(i)->Text().find("130,000.25") != std::string::npos;
    }
    EXPECT_TRUE(found) << "the tree shows the other company's sales";
  }), 0) << Shown();
  // Only the last nine characters are compared, the length of "OTHER.ZCF", so the form of the
  // folder part does not matter. The size test comes first because size() - 9 would wrap round for
  // a shorter name.
  EXPECT_TRUE(startAfter.size() >= 9 && startAfter.compare(startAfter.size() - 9, 9, "OTHER.ZCF") == 0) << startAfter;
}

TEST_F(LinkSheetTest, CancelAndTheSheetsFrame) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  HOOK;
  const std::string before = ReadText(data_);
  EXPECT_EQ(RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    // FALSE asks for the window's current system menu; TRUE would reset it to the default and undo
    // the greyed Close entry.
    HMENU menu = ::GetSystemMenu(sheet->m_hWnd, FALSE);
    EXPECT_TRUE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
    // The sheet's own button row is cut off below the pages.
    RECT frame, ok;
    ::GetWindowRect(sheet->m_hWnd, &frame);
    ::GetWindowRect(::GetDlgItem(sheet->m_hWnd, IDOK), &ok);
    // The OK button's bottom edge must lie below the inside of the sheet's frame, which shows that
    // the window was made shorter than its button row needs.
    EXPECT_GT(ok.bottom, frame.bottom - ::GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet->m_hWnd, IDOK)));
    EXPECT_EQ(sheet->GetPageCount(), 3);
    // Each page refills when it becomes active: the filters.
    sheet->SetActivePage(2);
    auto* unmapped = sheet->ActiveLinkPage();
    ASSERT_NE(unmapped, nullptr);
    // Meals is the one category without a line in the installed data, so the unmapped page has a
    // single row.
    EXPECT_EQ(unmapped->Tree().GetCount(), 1);
    EXPECT_EQ(RowName(unmapped->Tree().ItemAt(0)), "Meals");
    sheet->SetActivePage(1);
    auto* mapped = sheet->ActiveLinkPage();
    EXPECT_EQ(FindRow(mapped->Tree(), "Meals"), -1);
    EXPECT_GE(FindRow(mapped->Tree(), "Rent"), 0);
    EXPECT_EQ(mapped->PrintTitleId(), 24315u);
  }), LinkPropertySheet::kStatusCancelled);
  EXPECT_EQ(ReadText(data_), before);
}

}  // namespace

namespace {

// Adds nothing to the fixture and only gives these tests their own suite name. Folders are named
// after the test alone, so a test name must not be used in both suites.
class LinkSheetMoreTest : public LinkSheetTest {};

TEST_F(LinkSheetMoreTest, ComingBackReloadsTheActivePageOrClosesTheSheet) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  HOOK;
  RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    LinkPage* page = sheet->ActiveLinkPage();
    HWND program = ::FindWindowA(LinkPropertySheet::kPersonalMainClass, nullptr);
    ASSERT_NE(program, nullptr);
    ::ShowWindow(program, SW_SHOWNORMAL);
    // Coming back happens in two steps: WM_ACTIVATEAPP minimises the other program and marks the
    // page, and the WM_ACTIVATE that follows does the reload and clears the mark.
    sheet->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(::IsIconic(program)) << "the other program's window is minimised";
    EXPECT_EQ(page->ReloadNeeded(), 1);
    sheet->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(page->ReloadNeeded(), 0) << "activation reloaded the page";
    ::ShowWindow(program, SW_RESTORE);
  });
  // The sheet started on another data file: coming back closes it, but not
  // while a link message box is open.
  start_ = folder_ + "OTHER.MDF";
  // IDOK is queued, yet the expected status is cancelled, because the sheet has already closed
  // itself when the action ends.
  EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
    LinkMessageBoxActive = 1;
    sheet->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    // The messages are pumped before looking, so that a close that was only posted would have
    // taken effect by now and be noticed.
    AfxPumpWaitingMessages();
    EXPECT_NE(sheet->GetActivePage(), nullptr) << "a message box is open";
    // The flag is global and must go back to 0, or the next activation would leave the sheet open
    // as well.
    LinkMessageBoxActive = 0;
    sheet->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    AfxPumpWaitingMessages();
    EXPECT_EQ(sheet->GetActivePage(), nullptr) << "the sheet closed itself";
  }), LinkPropertySheet::kStatusCancelled);
}

TEST_F(LinkSheetMoreTest, ProgramCategoriesAndTransfersAreRefused) {
  InstallPersonal();
  std::string file = ReadText(data_);
  // The account record goes in before the first CATEGORY record, and the file is rewritten before
  // Open because the session reads it during the import.
  file.insert(file.find("CATEGORY"), "ACCOUNT\t2\t0\t0\t0\tSavings\tHarbor Bank\n");
  // Field 6 is where a transaction holds its category. Here it is 2, the number of the account
  // added above, and that makes the record a transfer.
  file += "TX\t2010\t0\t2025-08-01\t1\t-50000\t2\t0\t0\t0\t0\t0\t0\t0\tTo savings\n";
  WriteText(data_, file);
  Open(LinkSession::kPersonal);
  HOOK;
  Then([] { AfxTestHook::QueueMessageBox(IDOK); });  // confirmation
  Then([] { AfxTestHook::QueueMessageBox(IDOK); });  // 24412
  RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    LinkPage* page = sheet->ActiveLinkPage();
    OutlineList& tree = page->Tree();
    int transfer = -1;
    for (int i = 0; i < tree.GetCount(); ++i) {
      // Numbers from 1 to 4095 are not ordinary categories, whose keys here are in the 5000s. The
      // added transaction carries 2 and so falls in this range.
      if (tree.ItemAt(i)->Node()->record.category >= 1 && tree.ItemAt(i)->Node()->record.category <= 4095) transfer = i;
    }
    ASSERT_GE(transfer, 0) << "the transfer is listed";
    SelectRows(tree, {transfer}, transfer);
    page->UpdateButtons();
    Click(page, IDC_LINK_PAGE_MAP);
  });
  EXPECT_NE(Shown().find("own categories"), std::string::npos) << Shown();
  EXPECT_EQ(Shown().find("dialog 24204"), std::string::npos) << "no chooser";
}

TEST_F(LinkSheetMoreTest, ShowInProgram) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  {
    HOOK;
    Then([] { AfxTestHook::QueueMessageBox(IDOK); });  // 24380
    RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
      LinkPage* page = sheet->ActiveLinkPage();
      OutlineList& tree = page->Tree();
      const int rent = FindRow(tree, "Rent");
      SelectRows(tree, {rent}, rent);
      page->UpdateButtons();
      // The button works on a single transaction, so it stays disabled on a group row and the
      // group has to be opened first.
      EXPECT_FALSE(Enabled(page, IDC_LINK_PAGE_SHOW)) << "a group row";
      page->ExpandSelected();
      const int landlord = FindRow(tree, "Landlord");
      SelectRows(tree, {landlord}, landlord);
      page->UpdateButtons();
      ASSERT_TRUE(Enabled(page, IDC_LINK_PAGE_SHOW));
      Click(page, IDC_LINK_PAGE_SHOW);
    });
  }
  char shown[64] = {0};
  GetPrivateProfileStringA("STANDIN", "LastShown", "", shown, sizeof shown, (folder_ + "MERROW.INI").c_str());
  // The installed program notes in its own ini file what it was last asked to show, so the request
  // can be checked from outside; 2005 is the transaction's number.
  EXPECT_STREQ(shown, "1,2005");
}

TEST_F(LinkSheetMoreTest, ShowInProgramRaisesTheAccountingProgram) {
  InstallAccounting();
  Open(LinkSession::kAccounting, 4);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "OrvaneMainWindow";
  RegisterClassA(&wc);
  HWND program = ::FindWindowA("OrvaneMainWindow", nullptr);
  // A window of this class that already exists is used as it is; otherwise one is made with the
  // company file's path as its title. TearDown destroys it by class name.
  if (!program)
    program = CreateWindowA("OrvaneMainWindow", company_.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                            nullptr, wc.hInstance, nullptr);
  ASSERT_NE(program, nullptr);
  ::ShowWindow(program, SW_MINIMIZE);
  // Makes sure the window really is minimised, since the check after the sheet would otherwise
  // pass without anything being raised.
  ASSERT_TRUE(::IsIconic(program));
  HOOK;
  Then([] { AfxTestHook::QueueMessageBox(IDOK); });  // 24419
  RunSheet(IDCANCEL, [&](LinkPropertySheet* sheet) {
    sheet->SetActivePage(1);
    Click(sheet->GetActivePage(), IDC_LINK_PAGE_SHOW);
  });
  EXPECT_FALSE(::IsIconic(program));
  EXPECT_NE(Shown().find("brought to the front"), std::string::npos) << Shown();
}

// Version 3 of the accounting program keeps the lines in the company's
// link file, version 4 in the company file.
TEST_F(LinkSheetMoreTest, AccountingLinesGoWhereTheVersionKeepsThem) {
  for (const char* version : {"4.0", "3.0"}) {
    SCOPED_TRACE(version);
    InstallAccounting(version);
    // Version 3 is reached only while the program runs.
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvaneMainWindow";
    RegisterClassA(&wc);
    // The window made in the first pass is still there in the second, so it is not created again.
    // Registering the class twice fails the second time, which does no harm.
    if (!::FindWindowA("OrvaneMainWindow", nullptr))
      CreateWindowA("OrvaneMainWindow", company_.c_str(), WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                    nullptr);
    // The first character of the text gives the number: '4' - '0' is 4.
    Open(LinkSession::kAccounting, static_cast<uint16_t>(version[0] - '0'));
    HOOK;
    Then([] { AfxTestHook::QueueMessageBox(IDOK); });
    Then([this] { QueueLine(session_->GetTaxLineTable(), 1260); });
    EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
      sheet->SetActivePage(1);
      LinkPage* page = sheet->ActiveLinkPage();
      OutlineList& tree = page->Tree();
      const int expense = FindRow(tree, "Expense");
      ASSERT_GE(expense, 0);
      SelectRows(tree, {expense}, expense);
      page->ExpandSelected();
      const int misc = FindRow(tree, "Miscellaneous");
      ASSERT_GT(misc, expense);
      SelectRows(tree, {misc}, misc);
      Click(page, IDC_LINK_PAGE_MAP);
    }), 0) << Shown();
    const bool inCompany = ReadText(company_).find("ACCOUNT\t330\tEXP\t1260\tMiscellaneous") != std::string::npos;
    const std::string links = ReadText(books_ + "HARBOR.PMK");
    EXPECT_EQ(inCompany, version[0] == '4');
    // Each place is compared with the version, so the line must be in the right file and also be
    // absent from the other. If the link file does not exist, ReadText gives an empty text, in
    // which nothing is found.
    EXPECT_EQ(links.find(",330=1260") != std::string::npos, version[0] == '3') << links;
    // The session of this pass is closed before the next pass installs the other version.
    session_->Close();
    session_.reset();
  }
}

// A data file that changes while a dialog of the page is open closes that
// dialog; the command then closes the sheet.
TEST_F(LinkSheetMoreTest, ChangedFileClosesTheOpenDialogThenTheSheet) {
  InstallPersonal();
  Open(LinkSession::kPersonal);
  HOOK;
  // Filled when the sheet's action starts, before it clicks Map, so the chooser's callback finds
  // it set. It is captured by reference because the callback is queued earlier than that.
  LinkPropertySheet* live = nullptr;
  Then([] { AfxTestHook::QueueMessageBox(IDOK); });
  Then([&live, this] {
    AfxTestHook::QueueDialog(IDD_LINK_CHOOSER, IDOK, [&live, this](CWnd* d) {
      // Changing the start name while the chooser is open has the same effect as the program
      // switching files: at the next activation the two names differ.
      live->SetStartName(folder_ + "OTHER.MDF");
      live->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
      AfxPumpWaitingMessages();
      EXPECT_FALSE(::IsWindowVisible(d->m_hWnd) && ::IsWindowEnabled(d->m_hWnd) &&
                   static_cast<TaxLineChooserDialog*>(d)->ChosenLine() != 0);
    });
  });
  EXPECT_EQ(RunSheet(IDOK, [&](LinkPropertySheet* sheet) {
    live = sheet;
    LinkPage* page = sheet->ActiveLinkPage();
    const int meals = FindRow(page->Tree(), "Meals");
    SelectRows(page->Tree(), {meals}, meals);
    Click(page, IDC_LINK_PAGE_MAP);
    // Lets the sheet's own close run before the active page is checked.
    AfxPumpWaitingMessages();
    EXPECT_EQ(sheet->GetActivePage(), nullptr) << "the sheet closed";
  }), LinkPropertySheet::kStatusCancelled) << Shown();
  EXPECT_EQ(Field(LineOf(ReadText(data_), "CATEGORY\t5005"), 5), "0") << "nothing mapped";
  bool chooserCancelled = false;
  for (const auto& shown : AfxTestHook::Transcript()) {
    // The queued answer was IDOK, so a recorded IDCANCEL shows that the chooser was closed by the
    // sheet and not by the hook.
    if (shown.kind == AfxTestHook::kDialog && shown.id == IDD_LINK_CHOOSER) chooserCancelled = shown.result == IDCANCEL;
  }
  EXPECT_TRUE(chooserCancelled);
}

}  // namespace
