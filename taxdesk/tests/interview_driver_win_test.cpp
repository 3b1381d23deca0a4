// Answers the sample 1120's interview in the real taxdesk.exe from outside,
// page by page: typed amounts and texts, the state drop-down, check boxes,
// the yes/no question with its follow-up, the depreciation radio question
// and the Form 4562 loop (two activities added, one removed); then saves
// and reopens the return, which resumes on the last page.
// The saved return's values are compared with a table by
// check_answers.py.
#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/ShellIds.h"
#include "taxdesk/tests/DriverWindows.h"

#ifndef TD_PROGRAM_EXE
#define TD_PROGRAM_EXE ""
#endif

namespace {

using namespace driver;

const char kFrameClass[] = "TaxdeskFrame";
enum : UINT { kFileSave = 0xE103, kFamilyInterview = 21032 };
enum : int { kContinue = 21050, kBack = 21051, kFirstEntry = 5001, kReferenceCard = 0xFFFF };

// The answers of the first pages, by entry id: the corporation, its
// address, its income.
const std::pair<int, const char*> kCorporation[] = {{5002, "Answered Corp"}, {5004, "123456789"}, {5006, "01/15/2010"}};
const std::pair<int, const char*> kAddress[] = {{5002, "1 Main St"}, {5004, "Springfield"}, {5008, "62701"}};
const std::pair<int, const char*> kIncome[] = {{5002, "500000"}, {5004, "2500"}};

class InterviewDriverTest : public ::testing::Test {
 protected:
  void AnswerTheFirstPageAndComeBack(const std::string& path);
  void SetUp() override {
    if (std::string(TD_PROGRAM_EXE).empty()) GTEST_SKIP() << "taxdesk.exe is not built";
    if (GetFileAttributesA(TD_SAMPLE_RETURN) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the sample is not built";
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, sizeof folder);
    HMODULE program = LoadLibraryExA(TD_PROGRAM_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    char name[128] = "";
    LoadStringA(program, IDS_INI_NAME, name, sizeof name);
    FreeLibrary(program);
    ini_ = std::string(folder) + "\\" + name;
    DeleteFileA(ini_.c_str());
    std::ofstream(ini_, std::ios::binary | std::ios::trunc) << "";
  }
  void TearDown() override {
    if (pi_.hProcess != nullptr) {
      if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 99);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini_.c_str());
    DeleteFileA(ini_.c_str());
  }
  bool Start(const std::string& path) {
    std::string folder = TD_PROGRAM_EXE;
    folder = folder.substr(0, folder.rfind('\\'));
    std::string line = "\"" + std::string(TD_PROGRAM_EXE) + "\" \"" + path + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(TD_PROGRAM_EXE, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi_) !=
           0;
  }
  bool Alive() { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  HWND WaitForFrame() {
    for (int i = 0; i < 600 && Alive(); ++i) {
      if (HWND w = FindWindowOf(pi_.dwProcessId, kFrameClass)) return w;
      Sleep(100);
    }
    return nullptr;
  }
  // Polls until entry id shows the text (a label or a button's caption);
  // the last text seen.
  std::string WaitForEntry(int id, const std::string& text) {
    std::string seen;
    for (int i = 0; i < 300 && Alive(); ++i) {
      HWND w = FindControl(frame_, id);
      seen = w != nullptr ? ControlText(w) : "";
      if (seen == text) break;
      Sleep(100);
    }
    return seen;
  }
  // Types the text into the edit entry as keys: the first one replaces the
  // selected value.
  void Type(int id, const std::string& text) {
    HWND edit = FindControl(frame_, id);
    ASSERT_NE(nullptr, edit) << id;
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (char c : text) SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 1);
  }
  void Press(int id) {
    HWND w = FindControl(frame_, id);
    ASSERT_NE(nullptr, w) << id;
    PostMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(w));
  }
  // Clicks a check entry that is not checked yet, as the mouse does; it
  // shows checked.
  void Check(int id) {
    HWND w = FindControl(frame_, id);
    ASSERT_NE(nullptr, w) << id;
    if (SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED) return;
    SendMessageA(w, BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, SendMessageA(w, BM_GETCHECK, 0, 0)) << id << " " << ControlText(w);
  }
  void Continue() {
    HWND next = FindControl(frame_, kContinue);
    ASSERT_NE(nullptr, next);
    PostMessageA(GetParent(next), WM_COMMAND, MAKEWPARAM(kContinue, BN_CLICKED), LPARAM(next));
  }
  // The program's visible top-level windows, by class and text.
  std::string Windows() {
    std::string out;
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid != pi_.dwProcessId || !IsWindowVisible(w)) continue;
      char cls[64] = "";
      GetClassNameA(w, cls, sizeof cls);
      out += std::string(cls) + " \"" + ControlText(w) + "\"; ";
    }
    return out;
  }
  // The page tab's title: the text of the workspace's page window (id 300,
  // its field panel has the id too but no text).
  static BOOL CALLBACK FindPageTab(HWND w, LPARAM l) {
    if (GetDlgCtrlID(w) != 300 || !IsWindowVisible(w) || ControlText(w).empty()) return TRUE;
    *reinterpret_cast<HWND*>(l) = w;
    return FALSE;
  }
  std::string PageTabTitle() {
    HWND found = nullptr;
    EnumChildWindows(frame_, FindPageTab, LPARAM(&found));
    return found != nullptr ? ControlText(found) : "";
  }
  // Polls until the page tab's title holds the part; the last title seen.
  std::string WaitForPageTab(const std::string& part) {
    std::string seen;
    for (int i = 0; i < 100 && Alive(); ++i) {
      seen = PageTabTitle();
      if (seen.find(part) != std::string::npos) break;
      Sleep(100);
    }
    return seen;
  }
  // Saves the return and waits until its file is written; no message may
  // come up.
  void Save(const std::string& path) {
    const FILETIME before = WriteTime(path);
    PostMessageA(frame_, WM_COMMAND, kFileSave, 0);
    bool saved = false;
    for (int i = 0; i < 300 && !saved && Alive(); ++i) {
      const FILETIME now = WriteTime(path);
      saved = CompareFileTime(&now, &before) != 0;
      if (!saved) Sleep(100);
    }
    EXPECT_TRUE(saved) << "the return was not saved";
    Sleep(500);
    EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << "a message came up";
  }
  void Stop() {
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 10000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
  static FILETIME WriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
  }
  // A page's reference card: a visible child with the card's id and a
  // title (other windows of the workspace may share the id); null when none.
  static BOOL CALLBACK FindCard(HWND w, LPARAM l) {
    if (GetDlgCtrlID(w) != kReferenceCard || !IsWindowVisible(w) || ControlText(w).empty()) return TRUE;
    *reinterpret_cast<HWND*>(l) = w;
    return FALSE;
  }
  HWND ReferenceCard() {
    HWND found = nullptr;
    EnumChildWindows(frame_, FindCard, LPARAM(&found));
    return found;
  }
  // The page's picture at the left of its entries: a visible child of the
  // pictures' size (64 x 80); null when none.
  static BOOL CALLBACK FindPicture(HWND w, LPARAM l) {
    RECT r;
    GetWindowRect(w, &r);
    if (GetDlgCtrlID(w) != 0xFFFF || !IsWindowVisible(w) || r.right - r.left != 64 || r.bottom - r.top != 80) {
      return TRUE;
    }
    *reinterpret_cast<HWND*>(l) = w;
    return FALSE;
  }
  HWND PagePicture() {
    HWND found = nullptr;
    EnumChildWindows(frame_, FindPicture, LPARAM(&found));
    return found;
  }
  // Every control of the ids is an owner-drawn button.
  void ExpectOwnerDrawn(std::initializer_list<int> ids) {
    for (int id : ids) {
      HWND w = FindControl(frame_, id);
      ASSERT_NE(nullptr, w) << id;
      EXPECT_EQ(BS_OWNERDRAW, GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) << id << " " << ControlText(w);
    }
  }
  // Waits for a message box of the program and presses the button.
  bool Answer(int button) {
    for (int i = 0; i < 200 && Alive(); ++i) {
      if (HWND box = FindWindowOf(pi_.dwProcessId, "#32770")) {
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
        for (int j = 0; j < 100 && IsWindow(box); ++j) Sleep(50);
        return true;
      }
      Sleep(100);
    }
    return false;
  }

  // From a copy of the sample at the path to the income page (line 1a).
  void GoToIncomePage(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(AnswerTheFirstPageAndComeBack(path));
    ContinueToIncomePage();
  }
  // From the first page on to the income page.
  void ContinueToIncomePage() {
    Continue();
    ASSERT_EQ("Number, street, and room or suite no.", WaitForEntry(5001, "Number, street, and room or suite no."));
    Continue();
    ASSERT_EQ("(1) Initial return", WaitForEntry(5001, "(1) Initial return"));
    Continue();
    ASSERT_EQ("1a Gross receipts or sales", WaitForEntry(5001, "1a Gross receipts or sales"));
  }
  // A visible top-level window of the program whose caption starts so.
  HWND FindTitled(const std::string& start) {
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == pi_.dwProcessId && IsWindowVisible(w) && ControlText(w).rfind(start, 0) == 0) return w;
    }
    return nullptr;
  }
  static std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::string ini_;
  PROCESS_INFORMATION pi_ = {};
  HWND frame_ = nullptr;
};

// Opens a copy of the sample at the path, goes to its interview, answers
// the first page (name, EIN, date) and comes back to it with Back.
void InterviewDriverTest::AnswerTheFirstPageAndComeBack(const std::string& path) {
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, path.c_str(), FALSE)) << GetLastError();
  ASSERT_TRUE(Start(path));
  frame_ = WaitForFrame();
  ASSERT_NE(nullptr, frame_);
  ASSERT_EQ("The return at a glance", WaitForEntry(21120, "The return at a glance"));
  PostMessageA(frame_, WM_COMMAND, kFamilyInterview, 0);
  ASSERT_EQ("Name", WaitForEntry(5001, "Name"));
  // The page tab shows the form the page writes into; the page's reference
  // card is above the entries, titled with its item.
  EXPECT_NE(std::string::npos, WaitForPageTab("1120").find("1120")) << PageTabTitle();
  HWND card = ReferenceCard();
  ASSERT_NE(nullptr, card) << "no reference card";
  EXPECT_EQ("Name, EIN and date incorporated", ControlText(card));
  RECT cardRect, nameRect;
  GetWindowRect(card, &cardRect);
  GetWindowRect(FindControl(frame_, 5001), &nameRect);
  EXPECT_LT(cardRect.bottom, nameRect.top);
  // The page's picture lies below the card, left of the entries.
  HWND picture = PagePicture();
  ASSERT_NE(nullptr, picture) << "no page picture";
  RECT pictureRect;
  GetWindowRect(picture, &pictureRect);
  EXPECT_LE(cardRect.bottom, pictureRect.top);
  EXPECT_LT(pictureRect.right, nameRect.left);
  Type(5002, "Answered Corp");
  Type(5004, "123456789");
  Type(5006, "01/15/2010");
  Continue();
  ASSERT_EQ("Number, street, and room or suite no.", WaitForEntry(5001, "Number, street, and room or suite no."));
  // A page without a reference shows no card.
  EXPECT_EQ(nullptr, ReferenceCard());
  HWND back = FindControl(frame_, kBack);
  ASSERT_NE(nullptr, back);
  PostMessageA(GetParent(back), WM_COMMAND, MAKEWPARAM(kBack, BN_CLICKED), LPARAM(back));
  ASSERT_EQ("Name", WaitForEntry(5001, "Name"));
  EXPECT_EQ("ANSWERED CORP", ControlText(FindControl(frame_, 5002)));
  EXPECT_EQ("12-3456789", ControlText(FindControl(frame_, 5004)));
}

TEST_F(InterviewDriverTest, EveryPageAnsweredLandsInTheSavedReturn) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\ANSWERS.DAT";
  // The corporation: name, EIN, date; Back shows the page again with its
  // answers, as the return holds them; then the address with the state, item E.
  ASSERT_NO_FATAL_FAILURE(AnswerTheFirstPageAndComeBack(path));
  Continue();
  ASSERT_EQ("Number, street, and room or suite no.", WaitForEntry(5001, "Number, street, and room or suite no."));
  Type(5002, "1 Main St");
  Type(5004, "Springfield");
  HWND state = FindControl(frame_, 5006);
  ASSERT_NE(nullptr, state);
  // The library's list of states: the 14th is Illinois.
  ASSERT_GT(SendMessageA(state, CB_GETCOUNT, 0, 0), 13);
  SendMessageA(state, CB_SETCURSEL, 13, 0);
  Type(5008, "62701");
  Continue();
  ASSERT_EQ("(1) Initial return", WaitForEntry(5001, "(1) Initial return"));
  ExpectOwnerDrawn({5001, 5002, 5003, 5004});
  Check(5001);
  Check(5004);
  Continue();

  // Income: 1a and 1b typed, 1c shown; the yes/no question adds Form
  // 1125-A and asks whether to show it (No); lines 5 to 10.
  ASSERT_EQ("1a Gross receipts or sales", WaitForEntry(5001, "1a Gross receipts or sales"));
  Type(5002, "500000");
  Type(5004, "2500");
  Continue();
  ASSERT_EQ("Yes", WaitForEntry(5001, "Yes"));
  ExpectOwnerDrawn({5001, 5002});
  // The sample has its Form 1125-A already: no form is added, so no
  // follow-up question comes; one that does is answered No.
  Press(5001);
  for (int i = 0; i < 300 && Alive(); ++i) {
    if (HWND box = FindWindowOf(pi_.dwProcessId, "#32770")) PostMessageA(box, WM_COMMAND, IDNO, 0);
    HWND label = FindControl(frame_, 5001);
    if (label != nullptr && ControlText(label) == "5 Interest") break;
    Sleep(100);
  }
  ASSERT_EQ("5 Interest", WaitForEntry(5001, "5 Interest")) << Windows();
  Type(5002, "1200");
  Continue();

  // Form 1125-A: the inventory and one valuation method.
  ASSERT_EQ("1 Inventory at beginning of year", WaitForEntry(5001, "1 Inventory at beginning of year"));
  EXPECT_NE(std::string::npos, WaitForPageTab("1125-A").find("1125-A")) << PageTabTitle();
  Type(5002, "10000");
  Type(5004, "40000");
  Type(5008, "5000");
  Continue();
  ASSERT_EQ("(i) Cost", WaitForEntry(5001, "(i) Cost"));
  Check(5001);
  Continue();

  // Deductions, the depreciation question on a variable, lines 21 to 26.
  ASSERT_EQ("12 Compensation of officers", WaitForEntry(5001, "12 Compensation of officers"));
  Type(5002, "50000");
  Type(5004, "80000");
  Continue();
  ASSERT_EQ("How do you want to enter depreciation?", WaitForEntry(5001, "How do you want to enter depreciation?"));
  ExpectOwnerDrawn({5002, 5003});
  Check(5002);
  Continue();
  ASSERT_EQ("21 Depletion", WaitForEntry(5001, "21 Depletion"));
  Type(5006, "3000");
  Continue();

  // The Form 4562 loop: two activities added after the sample's own, the
  // last one removed on its confirm page.
  ASSERT_EQ("Add an activity", WaitForEntry(5002, "Add an activity"));
  HWND activities = FindControl(frame_, 5001);
  ASSERT_NE(nullptr, activities);
  const LRESULT had = SendMessageA(activities, LB_GETCOUNT, 0, 0);
  Press(5002);
  ASSERT_EQ("Business or activity", WaitForEntry(5001, "Business or activity"));
  EXPECT_NE(std::string::npos, WaitForPageTab("4562").find("4562")) << PageTabTitle();
  Type(5002, "Consulting");
  Type(5004, "15000");
  Continue();
  ASSERT_EQ("Add an activity", WaitForEntry(5002, "Add an activity"));
  Press(5002);
  ASSERT_EQ("Business or activity", WaitForEntry(5001, "Business or activity"));
  Type(5002, "Retail");
  Continue();
  ASSERT_EQ("Add an activity", WaitForEntry(5002, "Add an activity"));
  activities = FindControl(frame_, 5001);
  ASSERT_NE(nullptr, activities);
  EXPECT_EQ(had + 2, SendMessageA(activities, LB_GETCOUNT, 0, 0));
  SendMessageA(activities, LB_SETCURSEL, WPARAM(had + 1), 0);
  Press(5004);
  ASSERT_EQ("Yes", WaitForEntry(5002, "Yes"));
  Press(5002);
  ASSERT_EQ("Add an activity", WaitForEntry(5002, "Add an activity"));
  activities = FindControl(frame_, 5001);
  ASSERT_NE(nullptr, activities);
  EXPECT_EQ(had + 1, SendMessageA(activities, LB_GETCOUNT, 0, 0));
  Press(5005);

  // Schedule J: the controlled-group box, a credit; the payments.
  ASSERT_EQ("1 Member of a controlled group", WaitForEntry(5001, "1 Member of a controlled group"));
  EXPECT_NE(std::string::npos, WaitForPageTab("Sch").find("Sch")) << PageTabTitle();
  Check(5001);
  Type(5005, "500");
  Continue();
  ASSERT_EQ("13 Prior year's overpayment credited", WaitForEntry(5001, "13 Prior year's overpayment credited"));
  Type(5004, "500000");
  Continue();

  // The overpayment's split; then the officers of Form 1125-E (the sample
  // lists its own: Done) and the year-end balance sheet, whose second page
  // ends the interview: its Continue stays on the last page and asks nothing.
  ASSERT_EQ("37 Credited to next year's estimated tax", WaitForEntry(5001, "37 Credited to next year's estimated tax"));
  Type(5002, "1000");
  Continue();
  ASSERT_EQ("Add an officer", WaitForEntry(5002, "Add an officer"));
  Press(5003);
  ASSERT_EQ("1 Cash", WaitForEntry(5001, "1 Cash"));
  Continue();
  ASSERT_EQ("16 Accounts payable", WaitForEntry(5001, "16 Accounts payable"));
  const std::string payable = ControlText(FindControl(frame_, 5002));
  Continue();
  Sleep(2000);
  EXPECT_EQ(nullptr, FindWindowOf(pi_.dwProcessId, "#32770")) << Windows();

  Save(path);

  // Reopened, the interview resumes on the page it was left on.
  Stop();
  ASSERT_TRUE(Start(path));
  frame_ = WaitForFrame();
  ASSERT_NE(nullptr, frame_);
  const std::string last = "16 Accounts payable";
  bool asked = false;
  for (int i = 0; i < 300 && Alive(); ++i) {
    HWND label = FindControl(frame_, 5001);
    if (label != nullptr && ControlText(label) == last) break;
    HWND title = FindControl(frame_, 21120);
    if (!asked && title != nullptr && ControlText(title) == "The return at a glance") {
      PostMessageA(frame_, WM_COMMAND, kFamilyInterview, 0);
      asked = true;
    }
    Sleep(100);
  }
  EXPECT_EQ(last, WaitForEntry(5001, last));
  EXPECT_EQ(payable, ControlText(FindControl(frame_, 5002)));
}

// The first four pages answered in the interview and the same values typed
// into the form view's fields give the same saved store (compared by
// check_answers.py --same, the interview's own answers form aside).
TEST_F(InterviewDriverTest, TheSameValuesTypedInTheFormViewSaveTheSameStore) {
  const std::string asked = std::string(TD_DRIVER_OUT) + "\\ASKED.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, asked.c_str(), FALSE)) << GetLastError();
  ASSERT_TRUE(Start(asked));
  frame_ = WaitForFrame();
  ASSERT_NE(nullptr, frame_);
  ASSERT_EQ("The return at a glance", WaitForEntry(21120, "The return at a glance"));
  PostMessageA(frame_, WM_COMMAND, kFamilyInterview, 0);
  ASSERT_EQ("Name", WaitForEntry(5001, "Name"));
  for (const auto& [id, text] : kCorporation) Type(id, text);
  Continue();
  ASSERT_EQ("Number, street, and room or suite no.", WaitForEntry(5001, "Number, street, and room or suite no."));
  for (const auto& [id, text] : kAddress) Type(id, text);
  Continue();
  ASSERT_EQ("(1) Initial return", WaitForEntry(5001, "(1) Initial return"));
  Check(5001);
  Check(5004);
  Continue();
  ASSERT_EQ("1a Gross receipts or sales", WaitForEntry(5001, "1a Gross receipts or sales"));
  for (const auto& [id, text] : kIncome) Type(id, text);
  Continue();
  ASSERT_EQ("Yes", WaitForEntry(5001, "Yes"));
  // The totals are worked at idle: let them settle before the save, as the
  // form view's run does.
  WaitForInputIdle(pi_.hProcess, 60000);
  Sleep(1000);
  Save(asked);
  Stop();

  // The same values typed into Form 1120's fields in the form view: the
  // fields by their order in the form source, the check boxes with X.
  const std::string typed = std::string(TD_DRIVER_OUT) + "\\FORMTYPED.DAT";
  ASSERT_TRUE(CopyFileA(TD_SAMPLE_RETURN, typed.c_str(), FALSE)) << GetLastError();
  ASSERT_TRUE(Start(typed));
  frame_ = WaitForFrame();
  ASSERT_NE(nullptr, frame_);
  HWND editor = ShowFormView(frame_);
  ASSERT_NE(nullptr, editor) << "no form view";
  HWND child = ActiveChild(frame_);
  ASSERT_NE(nullptr, child);
  editor = VisibleEditor(child);
  ASSERT_NE(nullptr, editor);
  HWND view = GetParent(editor);
  enum : UINT { kGoTo = 3031, kCheckWindow = 0x7F03 };
  const struct {
    WPARAM field;
    const char* text;
  } fields[] = {{1, kCorporation[0].second}, {2, kCorporation[1].second}, {3, kCorporation[2].second},
                {52, kAddress[0].second},    {53, kAddress[1].second},    {56, kAddress[2].second},
                {10, kIncome[0].second},     {11, kIncome[1].second}};
  for (const auto& f : fields) {
    SendMessageA(view, kGoTo, f.field, 0);
    HWND edit = VisibleEditor(view);
    ASSERT_NE(nullptr, edit) << f.field;
    // Work the program posted for the last field (its totals at idle) can
    // reach the editor while the first characters go in under load: the
    // field is typed again until the editor holds the whole text (as the
    // editor shows it: upper case, with its separators).
    auto held = [](const std::string& text) {
      std::string out;
      for (char c : text)
        if (isalnum(static_cast<unsigned char>(c))) out += char(toupper(static_cast<unsigned char>(c)));
      return out;
    };
    for (int round = 0; round < 3; ++round) {
      SendMessageA(edit, EM_SETSEL, 0, -1);
      for (const char* c = f.text; *c != 0; ++c) SendMessageA(edit, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
      WaitForInputIdle(pi_.hProcess, 5000);
      if (held(ControlText(edit)) == held(f.text)) break;
    }
    EXPECT_EQ(held(f.text), held(ControlText(edit))) << f.field;
    SendMessageA(edit, WM_KEYDOWN, VK_TAB, 1);
  }
  for (WPARAM box : {WPARAM(6), WPARAM(9)}) {
    SendMessageA(view, kGoTo, box, 0);
    HWND check = GetDlgItem(view, kCheckWindow);
    ASSERT_NE(nullptr, check) << box;
    SendMessageA(check, WM_CHAR, 'X', 1);
  }
  // The totals are worked at idle, as Continue works them on a page.
  SendMessageA(view, kGoTo, 1, 0);
  WaitForInputIdle(pi_.hProcess, 60000);
  Sleep(1000);
  Save(typed);
  Stop();
}

// The income page's line 1a is linked: its label is a link (not a static
// text) whose text opens the reference window at the line's help page; a
// click beside the text opens nothing.
TEST_F(InterviewDriverTest, ALinkedLabelOpensTheLinesHelpInTheReferenceWindow) {
  const std::string path = std::string(TD_DRIVER_OUT) + "\\LINKED.DAT";
  ASSERT_NO_FATAL_FAILURE(GoToIncomePage(path));
  HWND label = FindControl(frame_, 5001);
  ASSERT_NE(nullptr, label);
  EXPECT_NE("static", Lower(ClassOf(label))) << "line 1a's label is not a link";
  // A plain label on the same page: line 1b.
  HWND plain = FindControl(frame_, 5003);
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ("1b Returns and allowances", ControlText(plain));
  EXPECT_EQ("static", Lower(ClassOf(plain)));

  RECT r;
  GetClientRect(label, &r);
  const int middle = r.bottom / 2;
  std::string help;
  for (char ch : ProgramString(TD_PROGRAM_EXE, 11262))
    if (ch != '&') help += ch;
  ASSERT_NE("", help);
  struct Click {
    int x;
    bool opens;
  } clicks[] = {{r.right - 1, false}, {4, true}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.x);
    PostMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, middle));
    PostMessageA(label, WM_LBUTTONUP, 0, MAKELPARAM(c.x, middle));
    // The reference window at the help mode's page of line 1a, its
    // catalog entry's name the caption.
    HWND tool = nullptr;
    for (int i = 0; i < (c.opens ? 200 : 20) && tool == nullptr; ++i) {
      Sleep(100);
      tool = FindTitled(help);
      if (tool == nullptr && !c.opens) tool = FindTitled("Reference");
    }
    EXPECT_EQ(tool != nullptr, c.opens) << Windows();
  }
  Stop();
}

// Held for the camera (framework/tests/screenshot.sh): the first page
// answered, left with Continue and shown again with Back, its answers in
// place.
class Screenshot : public InterviewDriverTest {};

TEST_F(Screenshot, AnAnsweredPage) {
  const driver::Camera camera;
  if (!camera.Present()) GTEST_SKIP() << driver::Camera::kSkip;
  const std::string path = std::string(TD_DRIVER_OUT) + "\\SHOWN.DAT";
  ASSERT_NO_FATAL_FAILURE(AnswerTheFirstPageAndComeBack(path));
  // TD_INTERVIEW_SHOT=entries: the page of check boxes, two of them checked.
  const char* shot = getenv("TD_INTERVIEW_SHOT");
  // TD_INTERVIEW_SHOT=link: the income page, line 1a's label a link.
  if (shot != nullptr && std::string(shot) == "link") {
    ASSERT_NO_FATAL_FAILURE(ContinueToIncomePage());
    WaitForInputIdle(pi_.hProcess, 10000);
  }
  if (shot != nullptr && std::string(shot) == "entries") {
    Continue();
    ASSERT_EQ("Number, street, and room or suite no.", WaitForEntry(5001, "Number, street, and room or suite no."));
    Continue();
    ASSERT_EQ("(1) Initial return", WaitForEntry(5001, "(1) Initial return"));
    for (int id : {5001, 5004}) {
      HWND box = FindControl(frame_, id);
      ASSERT_NE(nullptr, box);
      PostMessageA(box, BM_CLICK, 0, 0);
    }
    WaitForInputIdle(pi_.hProcess, 10000);
  }
  Sleep(500);
  camera.Shoot();
  TerminateProcess(pi_.hProcess, 0);
}

}  // namespace
