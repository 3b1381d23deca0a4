// The return type dialog over a catalogue of test libraries, its order,
// and the pending-work pane of the status line.
#include "app/AppShell.h"
#include "app/PendingWorkPane.h"
#include "app/ReturnTypeDialog.h"
#include "app/ShellIds.h"
#include "app/tests/DocumentTest.h"
#include "document/FormShape.h"

namespace {

// The startup steps do nothing and there is no main window; what the tests use is the work source,
// which stays null until the pane test sets it.
class TestShell : public AppShell {
 public:
  CWnd* CreateMainWindow() override { return nullptr; }
  StatusCode RunStartupStep(int) override { return 0; }
  StatusCode OpenStartupDocument(const char*, size_t) override { return 0; }
  PendingWorkSource* WorkSource() override { return source; }
  PendingWorkSource* source = nullptr;
};

TestShell gApp;
::testing::Environment* const gEnv = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// A library whose descriptor text 3 is its title.
class TitledLibrary : public MemoryLibrary {
 public:
  // Only the title's pointer is kept, so the text must outlive the library. The string literals
  // used here do.
  TitledLibrary(const char* name, const char* title, uint32_t flags) : MemoryLibrary(name, "MAIN", flags), title_(title) {}
  StatusCode DescriptorText(uint16_t index, TextString& out) override {
    return out.AssignText(index == 3 ? title_ : "");
  }

 private:
  const char* title_;
};

class ReturnTypeTest : public DocumentTestBase {
 protected:
  // The pointer is handed back so a test can compare it with the dialog's answer.
  FormCatalog* Add(const char* name, const char* title, uint32_t flags) {
    return catalog_.Add(new TitledLibrary(name, title, flags));
  }
  // The list box's texts, read in the live dialog.
  std::function<void(CWnd*)> ReadList(std::vector<std::string>* texts, int* selected) {
    // The two pointers are captured by value because the function runs later, inside the dialog.
    // What they point at must still exist then.
    return [texts, selected](CWnd* dialog) {
      HWND list = ::GetDlgItem(dialog->GetSafeHwnd(), 1000);
      const int n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is not told the buffer's size, so the test titles must stay shorter than 128
        // characters.
        char text[128] = "";
        ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        texts->push_back(text);
      }
      *selected = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
    };
  }
  MemoryCatalog catalog_;
};

TEST_F(ReturnTypeTest, OrderPutsMainLibrariesFirstThenByText) {
  // Beta comes before Aardvark because a main library beats any title. Among the others the titles
  // decide: Aardvark, Plain, Zulu.
  TitledLibrary mainA("A", "Alpha", kLibraryMain), mainB("B", "Beta", kLibraryMain);
  TitledLibrary second("S", "Aardvark", kLibrarySecondary), third("T", "Zulu", kLibraryTertiary);
  TitledLibrary plain("P", "Plain", 0);
  const struct {
    FormCatalog* a;
    FormCatalog* b;
    int expected;
  } cases[] = {
      {&mainA, &mainB, -1}, {&mainB, &mainA, 1},  {&mainA, &mainA, 0},  {&mainB, &second, -1},
      {&second, &mainA, 1}, {&second, &third, -1}, {&second, &plain, -1}, {&third, &second, 1},
      {&plain, &third, -1},  {&third, &plain, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, CompareReturnTypes(c.a, c.b)) << c.a->LibraryName().Text() << " " << c.b->LibraryName().Text();
  }
}

TEST_F(ReturnTypeTest, ListsTheVisibleMainLibrariesAndOkTakesTheSelection) {
  Add("F1120", "Form 1120", kLibraryMain);
  FormCatalog* f1065 = Add("F1065", "Form 1065", kLibraryMain);
  Add("HIDDEN", "Form 0000", kLibraryMain | kLibraryHidden);
  Add("STATE", "A state form", kLibrarySecondary);
  FormCatalog* f990 = Add("F990", "Form 990", kLibraryMain);
  std::vector<std::string> texts;
  int selected = -1;
  auto read = ReadList(&texts, &selected);
  AfxTestHook::QueueDialog(IDD_RETURN_TYPE, IDOK, [&](CWnd* dialog) {
    // The list is read before the selection moves, so selected holds what the dialog chose at the
    // start and not the 2 set next.
    read(dialog);
    ::SendDlgItemMessageA(dialog->GetSafeHwnd(), 1000, LB_SETCURSEL, 2, 0);
  });
  ReturnTypeChoice choice;
  EXPECT_EQ(f990, RunReturnTypeDialog(&choice, f1065, 0, &catalog_));
  // The order is that of text, not of numbers: 990 comes last because 9 sorts after 1. Index 2 is
  // therefore F990. The hidden and the secondary library are absent.
  EXPECT_EQ((std::vector<std::string>{"Form 1065", "Form 1120", "Form 990"}), texts);
  EXPECT_EQ(0, selected);  // the current library
}

TEST_F(ReturnTypeTest, ADoubleClickChoosesAndATitleIsShown) {
  Add("F1120", "Form 1120", kLibraryMain);
  FormCatalog* f1065 = Add("F1065", "Form 1065", kLibraryMain);
  std::string title;
  // The queued answer is Cancel, so a library can come back only through the double click.
  AfxTestHook::QueueDialog(IDD_RETURN_TYPE, IDCANCEL, [&](CWnd* dialog) {
    char text[128] = "";
    ::GetWindowTextA(dialog->GetSafeHwnd(), text, sizeof text);
    title = text;
    HWND list = ::GetDlgItem(dialog->GetSafeHwnd(), 1000);
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    // Setting the selection by message sends no notification, so the test sends the one a real
    // double click would cause.
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(1000, LBN_DBLCLK), LPARAM(list));
  });
  ReturnTypeChoice choice;
  EXPECT_EQ(f1065, RunReturnTypeDialog(&choice, nullptr, 10503, &catalog_));
  EXPECT_EQ(LoadText(10503), title);
}

TEST_F(ReturnTypeTest, CancelAnswersNull) {
  // Two eligible libraries are needed, since a single one would be taken without the dialog.
  Add("F1120", "Form 1120", kLibraryMain);
  Add("F1065", "Form 1065", kLibraryMain);
  AfxTestHook::QueueDialog(IDD_RETURN_TYPE, IDCANCEL);
  ReturnTypeChoice choice;
  EXPECT_EQ(nullptr, RunReturnTypeDialog(&choice, nullptr, 0, &catalog_));
}

TEST_F(ReturnTypeTest, OneEligibleTypeIsTakenWithoutAsking) {
  FormCatalog* only = Add("F1120", "Form 1120", kLibraryMain);
  // A hidden library does not count, so one choice is left.
  Add("HIDDEN", "Hidden", kLibraryMain | kLibraryHidden);
  ReturnTypeChoice choice;
  EXPECT_EQ(only, RunReturnTypeDialog(&choice, nullptr, 0, &catalog_));  // no answer queued: never waited
}

TEST_F(ReturnTypeTest, NoEligibleTypeChoosesNothing) {
  // Neither is eligible, one being hidden and the other secondary, so OK has no selection to take
  // and the answer is null.
  Add("HIDDEN", "Hidden", kLibraryMain | kLibraryHidden);
  Add("STATE", "State", kLibrarySecondary);
  std::vector<std::string> texts;
  int selected = -1;
  AfxTestHook::QueueDialog(IDD_RETURN_TYPE, IDOK, ReadList(&texts, &selected));
  ReturnTypeChoice choice;
  EXPECT_EQ(nullptr, RunReturnTypeDialog(&choice, nullptr, 0, &catalog_));
  EXPECT_TRUE(texts.empty());
}

// ---- the pending-work pane

class CountingSource : public PendingWorkSource {
 public:
  uint32_t PendingCount() const override { return count; }
  FormInstance* RunWorkItem(StatusCode*, uint32_t, int) override { return nullptr; }
  uint32_t count = 0;
};

// Collects the texts instead of showing them, so a test can count how often the pane writes.
class PaneText : public CCmdUI {
 public:
  void SetText(LPCSTR text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// The query is a plain function pointer and can capture nothing, so its answer has to live at file
// level.
int gShared = 0;
int SharedMode() { return gShared; }

TEST_F(ReturnTypeTest, PendingWorkPaneShowsItsTextOnlyForPendingSharedWork) {
  CountingSource source;
  // The pane is given no source of its own; the count reaches it through the shell.
  gApp.source = &source;
  PendingWorkPane::SetShareModeQuery(&SharedMode);
  PendingWorkPane pane(nullptr, 1, 10573, 100, 10501, 256);
  // The pane counts as showing its plain text before any update, which is why the first two steps
  // write nothing.
  EXPECT_EQ(1, pane.Shown());
  PaneText ui;
  ui.m_nID = 10501;
  // A text is written only when the state changes. Going from 3 pending to 2 writes nothing;
  // dropping to 0 writes the empty text once, and the last step adds none.
  const struct {
    int shared;
    uint32_t pending;
    size_t texts;   // texts written so far
  } steps[] = {
      {0, 5, 0},  // not shared: the plain text stays
      {1, 0, 0},  // nothing pending
      {1, 3, 1},  // the pending text
      {1, 2, 1},  // not rewritten
      {1, 0, 2},  // back to the plain text
      {1, 0, 2},
  };
  for (const auto& s : steps) {
    gShared = s.shared;
    source.count = s.pending;
    // The pane answers that it handled its own id even in the steps where it writes no text.
    EXPECT_TRUE(pane.OnCmdMsg(10501, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(s.texts, ui.texts.size()) << s.shared << " " << s.pending;
  }
  EXPECT_EQ(LoadText(10573), ui.texts[0]);
  EXPECT_EQ("", ui.texts[1]);
  // Another id is refused, so MFC's command routing can offer it elsewhere.
  EXPECT_FALSE(pane.OnCmdMsg(10502, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  // Both are shared by the whole test program, and source is a local, so they are cleared before
  // it goes out of scope.
  PendingWorkPane::SetShareModeQuery(nullptr);
  gApp.source = nullptr;
}

}  // namespace
