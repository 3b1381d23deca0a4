// The print dialog over the print settings: the template chosen, the radios
// and options each mode opens with, the mode the radios give, what OK writes
// and Cancel leaves, the printer set-up's handles, help and form marking;
// then the marking dialog's list and marks.
#include "ui/PrintDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/tests/DocumentFixture.h"
#include "framework/Afx.h"
#include "ui/MarkFormsDialog.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Keeps the help topics asked for in call order, so a test can compare the whole list and notice a
// repeated request as well as a wrong one.
struct HelpHost : RecordingHost {
  std::vector<uint32_t> topics;
  void ShowHelpTopic(uint32_t topic) override { topics.push_back(topic); }
};

HGLOBAL MakeDevNames(const char* device, const char* port) {
  const size_t d = std::strlen(device) + 1, p = std::strlen(port) + 1;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + 1 + d + p);
  auto* names = static_cast<DEVNAMES*>(::GlobalLock(h));
  char* base = reinterpret_cast<char*>(names);
  // The offsets count from the start of the block, not from the end of the header, so each one
  // includes sizeof(DEVNAMES).
  names->wDriverOffset = sizeof(DEVNAMES);
  names->wDeviceOffset = WORD(sizeof(DEVNAMES) + 1);
  names->wOutputOffset = WORD(sizeof(DEVNAMES) + 1 + d);
  std::memcpy(base + names->wDeviceOffset, device, d);
  std::memcpy(base + names->wOutputOffset, port, p);
  ::GlobalUnlock(h);
  return h;
}

// Handles the clicks the dialog posted to itself on entry.
void Pump() {
  MSG msg;
  // PeekMessage returns at once when the queue is empty, so the loop ends after the waiting
  // messages; GetMessage would block here.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}
std::string Text(CWnd* d, int id) {
  // Starting from an empty buffer makes a control that is not in the template read as an empty
  // string.
  char text[300] = "";
  ::GetDlgItemTextA(d->m_hWnd, id, text, sizeof text);
  return text;
}
bool Checked(CWnd* d, int id) { return ::IsDlgButtonChecked(d->m_hWnd, id) == BST_CHECKED; }
bool Enabled(CWnd* d, int id) { return ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, id)) != FALSE; }
// BM_CLICK is sent, not posted, so the dialog's handler has finished when this returns. Anything
// the handler will ask for, such as an answer to a nested dialog, must be queued before the call.
void Click(CWnd* d, int id) { ::SendMessageA(::GetDlgItem(d->m_hWnd, id), BM_CLICK, 0, 0); }
// Changes the button's state only: the dialog gets no click notification and the other radios of
// the group keep their state. That is how a test can leave two radios checked at once.
void SetCheck(CWnd* d, int id, bool on) { ::CheckDlgButton(d->m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Control numbers of the mode radios. Some of the same numbers also appear in these tests as
// template numbers, for example 12003; the two uses are independent.
const std::vector<int> kRadios = {12003, 12004, 12005, 12006, 12007, 12008};
const std::vector<int> kOptions = {12015, 12016, 12017, 12002, 12018, 12019, 12020};

class PrintDialogTest : public ::testing::Test {
 protected:
  // A constructor cannot use the ASSERT macros, which return from the function, so a failed
  // creation is reported with EXPECT.
  PrintDialogTest() {
    StatusCode st = 0;
    main_ = Make(ret_, "MAIN", 0, &st);
    EXPECT_EQ(0, st);
  }
  // Must stay ahead of ret_: members are initialised in order of declaration, and ret_ is obtained
  // from this fixture.
  DocFixture fx_{TestPath("print_dialog.doc")};
  FormDocument* ret_ = fx_.NewReturn();  // its library does not allow the exporter
  FormInstance* main_ = nullptr;
};

// Without a library the answer is 12005, even for the print command with an exporter. With one,
// the command and exporter together choose: command alone 12003, command and exporter 12004,
// exporter alone 12006, neither 12005.
TEST(PrintDialogTemplate, ByLibraryCommandAndExporter) {
  MemoryLibrary library("F1120", "MAIN");
  struct Case {
    FormCatalog* library;
    bool isPrintCommand;
    int exporter;
    UINT want;
  } const cases[] = {
      {nullptr, true, 1, 12005}, {&library, true, 0, 12003}, {&library, false, 0, 12005},
      {&library, true, 1, 12004}, {&library, false, 1, 12006},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, PrintDialog::ChooseTemplate(c.library, c.isPrintCommand, c.exporter));
}

// Opens the dialog once per row and compares every radio and option with the row. A mode that
// cannot be offered is replaced on entry: mode 0 becomes 4 when the library does not allow the
// exporter, and mode 6 becomes 4 when there is neither a current form nor a current row.
TEST_F(PrintDialogTest, EachModeOpensWithItsRadiosAndOptions) {
  // The host is not handed to the dialog, yet the help test finds its topic in shell.topics, so
  // constructing it is what puts it in reach. It has to exist before the dialog runs.
  HelpHost shell;
  HookFailures failures;
  // Declared after failures because the hook reports into it: locals are destroyed in reverse
  // order, so the hook goes first.
  AfxTestHookScope hook(failures.Sink());
  struct Case {
    const char* name;
    UINT tmpl;
    bool sampleReturn;  // the library without the exporter flag
    int32_t mode;
    bool current;
    int16_t row;
    int32_t modeAfter;
    // The lists work in opposite senses: radios are enabled unless named in disabledRadios, while
    // options are disabled unless named in options.
    std::vector<int> checked, disabledRadios, options;
    int32_t read;
  } const cases[] = {
      {"filing set", 12003, false, 0, false, -1, 0, {12003, 12004}, {12008}, {12015}, 0},
      {"exporter", 12004, false, 2, false, -1, 2, {12003, 12005}, {12008}, {}, 2},
      {"no exporter for the library", 12003, true, 0, false, -1, 4, {12006}, {12003, 12004, 12008}, {12016, 12017}, 4},
      {"all forms", 12004, false, 4, false, -1, 4, {12006}, {12008}, {12016, 12017}, 4},
      {"marked", 12003, false, 5, true, -1, 5, {12007}, {}, {12002, 12018, 12019, 12020}, 5},
      {"current form", 12003, false, 6, true, -1, 6, {12008}, {}, {}, 6},
      {"no current form", 12003, false, 6, false, -1, 4, {12006}, {12008}, {12016, 12017}, 4},
      {"current row", 12005, false, 6, false, 2, 6, {12008}, {}, {}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings settings;
    settings.ret = c.sampleReturn ? ret_ : nullptr;
    settings.mode = c.mode;
    settings.currentForm = c.current ? main_ : nullptr;
    settings.currentRow = c.row;
    PrintDialog dialog(c.tmpl, &settings);
    // The queue is filled before DoModal, which then runs the callback on the live window and ends
    // with the queued result unless the dialog has ended itself.
    AfxTestHook::QueueDialog(c.tmpl, IDCANCEL, [&](CWnd* d) {
      Pump();
      EXPECT_EQ(c.modeAfter, settings.mode);
      for (int id : kRadios) {
        // The templates do not all carry the same radios, so a missing one is passed over. The
        // option loop needs no such test, because a missing window counts as not enabled and
        // matches an option that is not expected.
        if (::GetDlgItem(d->m_hWnd, id) == nullptr) continue;
        const bool want = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
        EXPECT_EQ(want, Checked(d, id)) << "radio " << id;
        const bool off = std::find(c.disabledRadios.begin(), c.disabledRadios.end(), id) != c.disabledRadios.end();
        EXPECT_EQ(!off, Enabled(d, id)) << "radio " << id;
      }
      for (int id : kOptions) {
        const bool want = std::find(c.options.begin(), c.options.end(), id) != c.options.end();
        EXPECT_EQ(want, Enabled(d, id)) << "option " << id;
      }
      EXPECT_EQ(c.read, static_cast<PrintDialog*>(d)->ReadMode());
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // The comparison is with modeAfter, not with the mode the case began with: a replacement made
    // on entry stays in the settings after Cancel.
    EXPECT_EQ(c.modeAfter, settings.mode) << "Cancel keeps the settings";
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Uses one settings object for three dialogs: with a form open the title takes the place of %s,
// with none the text says so and the radio is disabled, and with a current row the template's text
// stays as it is.
TEST_F(PrintDialogTest, TheCurrentFormsRadioNamesItOnce) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PrintSettings settings;
  settings.mode = 6;
  settings.currentForm = main_;
  PrintDialog dialog(12003, &settings);
  const std::string title = main_->GetDefinition()->Title();
  AfxTestHook::QueueDialog(12003, IDCANCEL, [&](CWnd* d) {
    EXPECT_EQ("The &current form: " + title, Text(d, 12008));
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  settings.currentForm = nullptr;
  PrintDialog none(12003, &settings);
  AfxTestHook::QueueDialog(12003, IDCANCEL, [&](CWnd* d) {
    EXPECT_EQ("The &current form: none open", Text(d, 12008));
    EXPECT_FALSE(Enabled(d, 12008));
  });
  EXPECT_EQ(IDCANCEL, none.DoModal());
  // Row 0 is a real row. The value that means no row is negative, as the -1 in the mode table
  // shows.
  settings.currentRow = 0;
  PrintDialog row(12003, &settings);
  AfxTestHook::QueueDialog(12003, IDCANCEL,
                           [&](CWnd* d) { EXPECT_EQ("The &current form: %s", Text(d, 12008)) << "a row keeps the text"; });
  EXPECT_EQ(IDCANCEL, row.DoModal());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Sets the controls by hand, ends with OK and reads the settings back. The number of copies comes
// from the leading digits: "3 copies" gives 3, "x" gives 0, and "70000" is cut to 16 bits, which
// leaves 70000 - 65536 = 4464.
TEST_F(PrintDialogTest, OkWritesTheModeOptionsCopyAndCopies) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  struct Case {
    const char* name;
    UINT tmpl;
    std::vector<int> check, uncheck;
    // Row of the copy list: row 0 is stored as filingCopy 1 and row 1 as filingCopy 0.
    int copyKind;
    const char* copies;
    int32_t mode;
    int16_t a, b, filing, copiesWant;
  } const cases[] = {
      {"filing set, options left", 12003, {12004, 12015}, {}, 0, "2", 0, 1, 0, 1, 2},
      {"all forms", 12003, {12006, 12016, 12017}, {}, 1, "3 copies", 4, 1, 1, 0, 3},
      {"marked", 12003, {12007, 12019}, {12018}, 0, "x", 5, 0, 1, 1, 0},
      {"return and exporter both checked", 12004, {12003, 12005}, {}, 0, "1", 2, 0, 0, 1, 1},
      {"current form", 12003, {12008}, {}, 1, "70000", 6, 0, 0, 0, int16_t(70000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintSettings settings;
    settings.mode = 4;
    // Starts at 1 so that a 0 expected in the table shows OK wrote the option and did not merely
    // leave it alone.
    settings.optionA = 1;
    settings.currentForm = main_;
    PrintDialog dialog(c.tmpl, &settings);
    AfxTestHook::QueueDialog(c.tmpl, IDOK, [&](CWnd* d) {
      // The clicks posted on entry have to be handled before the radios are changed; handled
      // later, they would act on the state the test has set up.
      Pump();
      for (int id : kRadios)
        if (::GetDlgItem(d->m_hWnd, id) != nullptr) SetCheck(d, id, false);
      // With 12003 and 12005 both checked the expected mode is 2, so the exporter's radio takes
      // precedence over the return's.
      for (int id : c.check) SetCheck(d, id, true);
      for (int id : c.uncheck) SetCheck(d, id, false);
      ::SendDlgItemMessageA(d->m_hWnd, 12011, CB_SETCURSEL, c.copyKind, 0);
      ::SetDlgItemTextA(d->m_hWnd, 12014, c.copies);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(c.mode, settings.mode);
    EXPECT_EQ(c.a, settings.optionA);
    EXPECT_EQ(c.b, settings.optionB);
    EXPECT_EQ(c.filing, settings.filingCopy);
    EXPECT_EQ(c.copiesWant, settings.copies);
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// The reverse of the OK test: the settings are turned into control states. filingCopy 0 selects
// row 1 of the copy list, and optionA and optionB preset 12015, 12016 and 12017 together, although
// in mode 4 the first of these is disabled.
TEST_F(PrintDialogTest, EntryShowsTheSettingsCopyChoiceAndPrinter) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PrintSettings settings;
  settings.mode = 4;
  settings.optionA = 1;
  settings.optionB = 1;
  settings.filingCopy = 0;
  settings.copies = 4;
  settings.devNames = MakeDevNames("Office Laser", "LPT1:");
  PrintDialog dialog(12003, &settings);
  AfxTestHook::QueueDialog(12003, IDCANCEL, [&](CWnd* d) {
    EXPECT_EQ("Printer: Office Laser on LPT1:", Text(d, 12010));
    EXPECT_EQ(1, ::SendDlgItemMessageA(d->m_hWnd, 12011, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(2, ::SendDlgItemMessageA(d->m_hWnd, 12011, CB_GETCOUNT, 0, 0));
    EXPECT_EQ("4", Text(d, 12014));
    EXPECT_TRUE(Checked(d, 12015));
    EXPECT_TRUE(Checked(d, 12016));
    EXPECT_TRUE(Checked(d, 12017));
    EXPECT_FALSE(Checked(d, 12018)) << "the marked forms' options are not preset";
    EXPECT_FALSE(Checked(d, 12019));
    Click(d, PrintDialog::kHelpButton);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(std::vector<uint32_t>{8661}, shell.topics);
  EXPECT_EQ(0, settings.filingCopy);
  EXPECT_EQ(4, settings.copies);
  settings.ReleaseSetup();
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Runs the printer set-up twice inside one dialog. A cancelled set-up leaves the printer line as
// it was; an accepted one puts new handles into the settings, and these remain although the print
// dialog itself is then cancelled.
TEST_F(PrintDialogTest, SetupHandlesAreTakenBackEvenOnCancel) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PrintSettings settings;
  HGLOBAL names = MakeDevNames("Office Laser", "LPT1:");
  settings.devNames = names;
  PrintDialog dialog(12003, &settings);
  AfxTestHook::QueueDialog(12003, IDCANCEL, [&](CWnd* d) {
    // Queued before the click because the click opens the set-up and does not return until that
    // has closed.
    AfxTestHook::QueueCommonDialog(IDCANCEL);
    Click(d, PrintDialog::kSetupButton);
    EXPECT_EQ("Printer: Office Laser on LPT1:", Text(d, 12010));
    AfxTestHook::QueueCommonDialog(IDOK);  // the default printer's handles replace the pair
    Click(d, PrintDialog::kSetupButton);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  // The old handle is only compared here. It must not be locked or freed through names, since the
  // settings have taken on another pair.
  EXPECT_NE(names, settings.devNames);
  EXPECT_NE(nullptr, settings.devNames);
  settings.ReleaseSetup();
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(PrintDialogTest, TheMarkingButtonRunsTheMarking) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PrintSettings settings;
  settings.mode = 5;
  PrintDialog dialog(12003, &settings);
  int runs = 0;
  dialog.SetMarkForms([&] { ++runs; });
  AfxTestHook::QueueDialog(12003, IDCANCEL, [&](CWnd* d) {
    Pump();
    Click(d, PrintDialog::kMarkButton);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(1, runs);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// The list has one line per form in the return, in the order main form, first schedule, second
// schedule. The selection stands for the mark: it is loaded from the form flags on entry and
// written back to them by OK alone.
TEST_F(PrintDialogTest, MarkingSetsAndClearsTheMarks) {
  HelpHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  StatusCode st = 0;
  FormInstance* sched1 = Make(ret_, "SCHED", 1, &st);
  FormInstance* sched2 = Make(ret_, "SCHED", 2, &st);
  ASSERT_EQ(0, st);
  const uint16_t l1a = main_->GetDefinition()->FindField(NameKey("L1A"));
  // Gives the main form a stored value, so its line is the one without "(no entries)".
  ASSERT_EQ(kStatusOk, main_->Values().StoreUnits(l1a, 0, 100, false, StoreOrigin::Transfer));
  sched1->AddFlags(kFormMarkedForPrint);

  std::vector<std::string> lines;
  MarkFormsDialog marking(ret_);
  AfxTestHook::QueueDialog(MarkFormsDialog::kTemplate, IDOK, [&](CWnd* d) {
    HWND list = ::GetDlgItem(d->m_hWnd, MarkFormsDialog::kList);
    const int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[128] = "";
      ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      // LB_GETSEL answers -1 on an error, so only a value above zero counts as selected.
      lines.push_back(text + std::string(::SendMessageA(list, LB_GETSEL, i, 0) > 0 ? " [marked]" : ""));
    }
    ::SendMessageA(list, LB_SETSEL, FALSE, 1);  // the marked schedule
    ::SendMessageA(list, LB_SETSEL, TRUE, 0);   // the main form
  });
  EXPECT_EQ(IDOK, marking.DoModal());
  // An ASSERT, because the checks below index three lines and the test has to stop if there are
  // fewer.
  ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::string::npos, lines[0].find("(no entries)")) << lines[0];
  EXPECT_NE(std::string::npos, lines[1].find(" (no entries) [marked]")) << lines[1];
  EXPECT_NE(std::string::npos, lines[2].find(" (no entries)")) << lines[2];
  EXPECT_TRUE(main_->GetFlags() & kFormMarkedForPrint);
  EXPECT_FALSE(sched1->GetFlags() & kFormMarkedForPrint);
  EXPECT_FALSE(sched2->GetFlags() & kFormMarkedForPrint);

  // Selects every line, through index -1, and then cancels. The second schedule shows the result:
  // it was unmarked before and must still be.
  MarkFormsDialog cancelled(ret_);
  AfxTestHook::QueueDialog(MarkFormsDialog::kTemplate, IDCANCEL, [&](CWnd* d) {
    ::SendDlgItemMessageA(d->m_hWnd, MarkFormsDialog::kList, LB_SETSEL, TRUE, -1);
  });
  EXPECT_EQ(IDCANCEL, cancelled.DoModal());
  EXPECT_TRUE(main_->GetFlags() & kFormMarkedForPrint) << "Cancel keeps the marks";
  EXPECT_FALSE(sched2->GetFlags() & kFormMarkedForPrint);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Held open under Xvfb for framework/tests/screenshot.sh: the print dialog
// of a return on "all forms", with its printer line.
TEST(Screenshot, HoldsThePrintDialogForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  // Both paths are needed, one to announce the window and one to wait for; an ordinary test run
  // sets neither and skips.
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  RecordingHost shell;
  PrintSettings settings;
  settings.mode = 4;
  settings.optionA = 1;
  settings.copies = 2;
  settings.devNames = MakeDevNames("taxdesk Test PS", "FILE:");
  BaseDialog* holder = nullptr;
  auto* dialog = new PrintDialog(12003, &settings);
  ASSERT_TRUE(dialog->CreateModeless(&holder, nullptr));
  dialog->ShowWindow(SW_SHOW);
  Pump();
  // Creating the empty file is the signal to the script, so it comes after Pump has let the window
  // draw itself.
  HANDLE h = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  // Waits for the other file for 600 rounds of 100 ms, about a minute, so a script that fails
  // cannot hold the test forever. Pumping in each round keeps the window painted.
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    Pump();
    ::Sleep(100);
  }
  if (holder != nullptr) holder->DestroyWindow();
  settings.ReleaseSetup();
}

}  // namespace
