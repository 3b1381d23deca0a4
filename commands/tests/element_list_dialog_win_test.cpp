// The element list on a live dialog (template 11206) over a catalog read from
// text and a return of memory forms: the pages each mode shows, what a page
// says of a field or form, texts of their own, the records and Go back, the
// arrow keys, the closing when the shown element goes, the minimum size,
// numbered topics, Print, and the catalog's use count.
#include <memory>
#include <string>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/ElementCatalog.h"
#include "commands/ElementListDialog.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "ui/TextDisplayControl.h"

namespace {

// Drives the one open ElementListDialog through its static calls and through messages sent
// straight to its window, then reads back pages, tabs, records and texts. The fixture builds a
// library with one form, a document set, a return and one instance of the form, and hands the
// return to a catalog filled from kCatalog. The open dialog is state shared through the class: a
// second show call reuses it. It holds a use of the catalog, so a test that needs a new dialog, or
// whose catalog is a local, must close the open one and pump the queue first.
DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// Entries named as strings 11262-11265 list them ("&Help for this line",
// "Line &instructions", "&Notes", "&Calculations").
const char kCatalog[] =
    "TAXDESK CATALOG 1\n"
    "entry 1283 Help for this &line\n"
    "line MAIN L1A\n"
    "<b>Gross receipts</b> of the year\n"
    "end\n"
    "entry 1284 Line instructions\n"
    "form MAIN\n"
    "The corporation's return\n"
    "end\n"
    "entry 1283 Notes\n"
    "entry 1286 Calculations\n"
    "text\n"
    "Index of calculations\n"
    "end\n";

// Counts the requests to open the catalog's window instead of opening one. hasWindow is set by a
// test before it opens the dialog, since it decides whether the catalog button is enabled there.
class RecordingCatalog : public FileCatalog {
 public:
  int HasWindow() override { return hasWindow; }
  void OpenWindow() override { ++windows; }
  int windows = 0;
  int hasWindow = 1;
};

// Tells a missing page or display ("<no page>") from a display that holds no text (""). Plain text
// drops the markup, so "<b>Gross receipts</b> of the year" in the catalog is compared as "Gross
// receipts of the year".
std::string Shown(ElementTextPanel* page) {
  if (page == nullptr || page->GetDisplay() == nullptr) return "<no page>";
  auto* control = dynamic_cast<ColourTextControl*>(page->GetDisplay()->Window());
  if (control == nullptr || control->GetContentText() == nullptr) return "";
  return control->GetContentText()->PlainText();
}

std::string TextOf(HWND window, int id) {
  // Starts out empty, so a control that is not there reads as "". A longer text is cut to 255
  // characters and the closing zero.
  char text[256] = "";
  ::GetDlgItemTextA(window, id, text, sizeof text);
  return text;
}

class ElementListTest : public DocumentTestBase {
 protected:
  // Builds from the bottom up: the set needs the library, the document needs the set, and the
  // instance needs the return. A failed ASSERT here makes the test body be skipped, while TearDown
  // still runs.
  void SetUp() override {
    DocumentTestBase::SetUp();
    // The flag 0x10000 given here is what TestLibraryFlag10000 reads back through the return in
    // the caption test.
    MemoryLibrary* l = library_.Add(new MemoryLibrary("F1120", "MAIN", 0x10000));
    MemoryForm* main = l->Add(new MemoryForm("MAIN", 0, 1, 0));
    main->SetTitle("Form 1120");
    main->AddField("L1A", 10);
    main->AddField("L1B", 10);
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &library_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ReturnFileDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    forms_ = document_->NewReturnOf(&status, l);
    ASSERT_NE(nullptr, forms_);
    main_ = forms_->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
    ASSERT_NE(nullptr, main_);
    // The length leaves out the zero that ends the literal, so the catalog reader gets nothing but
    // the text.
    ASSERT_EQ(kStatusOk, catalog_.Entries().AddFile(kCatalog, sizeof kCatalog - 1));
    catalog_.SetReturn(forms_);
  }
  // Closes whatever dialog a test left open and empties the queue before it looks at the use
  // count; a count other than 0 means that a dialog did not give its catalog back. The document
  // goes before the base class takes down its own part.
  void TearDown() override {
    ElementListDialog::CloseOpen();
    Pump();
    EXPECT_EQ(nullptr, ElementListDialog::Current());
    EXPECT_EQ(0, catalog_.GetUseCount());
    document_.reset();
    DocumentTestBase::TearDown();
  }
  // Empties this thread's queue and returns at once when nothing is left, where GetMessage would
  // wait. Messages go straight to their windows without PreTranslateMessage, so keys are tested
  // through Key instead.
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  // Returns null when no dialog came up, because the EXPECT inside does not stop the test. The
  // callers therefore assert on the result before using it.
  ElementListDialog* Open(const char* field, int page = 1) {
    EXPECT_EQ(kStatusOk, ElementListDialog::ShowValue(&catalog_, page, main_, NameKey(field)));
    return ElementListDialog::Current();
  }
  // Hands the dialog a key press addressed to the current page's window, as if the page had the
  // focus, so no real focus is needed. The page number is read afterwards and may be that of
  // another page than the one the key was sent to.
  int Key(ElementListDialog* dialog, UINT vk) {
    MSG msg = {};
    msg.hwnd = dialog->GetCurrentPage()->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    dialog->PreTranslateMessage(&msg);
    return dialog->GetCurrentPageNumber();
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // catalog goes first, and the set goes before the library it was made over.
  MemoryCatalog library_;
  std::unique_ptr<DocumentSet> set_;
  std::unique_ptr<ReturnFileDocument> document_;
  FormDocument* forms_ = nullptr;
  FormInstance* main_ = nullptr;
  RecordingCatalog catalog_;
};

TEST_F(ElementListTest, AllFourPagesExplainTheFieldAndTheForm) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(1, dialog->GetMode());
  EXPECT_EQ(4, dialog->GetPageCount());
  EXPECT_EQ(4, dialog->Tabs().GetCount());
  // The open dialog counts as one use; TearDown expects it to be given back.
  EXPECT_EQ(1, catalog_.GetUseCount());
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListCatalogButton)));
  // Nothing has been left yet, so there is no record to go back to.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListGoBackButton)));

  // Visits pages 1 to 3; the fourth is just counted above. The Notes entry has the same kind as
  // the first entry but no text, which is why page 3 answers with the message although L1A is
  // explained on page 1.
  struct Case {
    int page;
    uint16_t tab;
    std::string text;
  } cases[] = {
      {1, 11200, "Gross receipts of the year"},
      {2, 11201, "The corporation's return"},
      // No explanation of its own and no note: the page says so.
      {3, 11202, "There is no explanation of this line in the catalog."},
  };
  for (const Case& c : cases) {
    dialog->SendMessage(kMsgElementSelectPage, c.page, 0);
    EXPECT_EQ(c.page, dialog->GetCurrentPageNumber());
    EXPECT_EQ(c.tab, dialog->Tabs().GetCurrentId());
    EXPECT_EQ(c.text, Shown(dialog->GetCurrentPage())) << c.page;
    EXPECT_TRUE(::IsWindowVisible(dialog->GetCurrentPage()->m_hWnd));
    // The text shows in a display that fills the page's frame.
    HWND display = dialog->GetCurrentPage()->GetDisplay()->Window()->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(display)) << c.page;
    RECT shown;
    ::GetClientRect(display, &shown);
    // A display that kept some small size from its creation would fail here; the bounds are loose
    // because the page's size in pixels depends on the dialog font.
    EXPECT_GT(shown.right, 200) << c.page;
    EXPECT_GT(shown.bottom, 100) << c.page;
    // Below the two title lines.
    RECT displayRect, titleRect;
    ::GetWindowRect(display, &displayRect);
    ::GetWindowRect(::GetDlgItem(dialog->GetCurrentPage()->m_hWnd, kElementTextTitle2Id), &titleRect);
    // Both rectangles are in screen coordinates and can be compared as they are. A rectangle's
    // bottom lies just outside it, so equal values mean touching, not overlapping.
    EXPECT_GE(displayRect.top, titleRect.bottom) << c.page;
    EXPECT_EQ("Form 1120", TextOf(dialog->GetCurrentPage()->m_hWnd, kElementTextTitle1Id));
  }
  // A field the entry does not explain.
  ElementListDialog::ShowValue(&catalog_, 1, main_, NameKey("L1B"));
  // The loop ended on page 3, and this call asks for page 1 with another field. The same pointer
  // shows that the open dialog was reused instead of a second one being made.
  EXPECT_EQ(dialog, ElementListDialog::Current());  // the open one, fronted
  EXPECT_EQ("There is no explanation of this line in the catalog.", Shown(dialog->GetCurrentPage()));
}

// The second page's caption follows the return's library flag 0x10000.
TEST_F(ElementListTest, PagesTakeTheirCaptionsCommandsAndListedNames) {
  EXPECT_EQ(1, catalog_.TestLibraryFlag10000());  // the memory library has it
  catalog_.SetReturn(nullptr);
  EXPECT_EQ(0, catalog_.TestLibraryFlag10000());
  // Command and listed name follow the page number: page p has 11199 + p and 11261 + p, so page 3
  // gives 11202 and 11264. Page 2 appears with both flags, since its caption changes from 11255 to
  // 11252 while the other two stay. Page 5 does not exist and gives zeros.
  struct Case {
    int page, flag;
    uint16_t caption, command, listed;
  } cases[] = {{1, 0, 11251, 11200, 11262}, {2, 1, 11252, 11201, 11263}, {2, 0, 11255, 11201, 11263},
               {3, 1, 11253, 11202, 11264}, {4, 0, 11254, 11203, 11265}, {5, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    ElementListDialog::PageInfo info = ElementListDialog::PageOf(c.page, c.flag);
    EXPECT_EQ(c.caption, info.caption) << c.page;
    EXPECT_EQ(c.command, info.command) << c.page;
    EXPECT_EQ(c.listed, info.listed) << c.page;
  }
}

TEST_F(ElementListTest, AnEntryCanBeOpenedWhereItExplainsSomething) {
  // The string and the catalog may put the ampersand at different places ("&Help for this line"
  // against "Help for this &line"), so the match cannot rest on the raw text.
  const CatalogEntry* help = catalog_.FindListedItem(11262);
  const CatalogEntry* form = catalog_.FindListedItem(11263);
  const CatalogEntry* index = catalog_.FindListedItem(11265);
  ASSERT_NE(nullptr, help);
  ASSERT_NE(nullptr, form);
  ASSERT_NE(nullptr, index);
  // The three kinds need less and less: help needs an instance and a field it explains, which L1B
  // is not; the form entry needs an instance whatever the field; the index needs neither.
  struct Case {
    const CatalogEntry* entry;
    FormInstance* instance;
    const char* field;
    int can;
  } cases[] = {
      {help, main_, "L1A", 1}, {help, main_, "L1B", 0}, {help, nullptr, "L1A", 0},
      {form, main_, "L1B", 1}, {form, nullptr, "", 0},  {index, nullptr, "", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.can, catalog_.CanOpen(*c.entry, c.instance, NameKey(c.field))) << c.field;
  CatalogEntry other;
  // This kind belongs to no entry of the test catalog. It is refused even with an instance and
  // field that the help entry accepts.
  other.kind = 1300;
  EXPECT_EQ(0, catalog_.CanOpen(other, main_, NameKey("L1A")));
}

TEST_F(ElementListTest, WithoutTheWindowFlagOnlyTheFourthPageShows) {
  // Has to be set before the dialog opens, as the mode and the pages are checked on a dialog made
  // under it. The catalog button is off in this mode although hasWindow is still 1.
  catalog_.SetWindowFlag(0);
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(0, dialog->GetMode());
  ASSERT_EQ(1, dialog->GetPageCount());
  EXPECT_EQ(nullptr, dialog->FindPage(1));
  EXPECT_EQ(4, dialog->GetCurrentPageNumber());  // page 1 asked for: the first there is
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListCatalogButton)));
  EXPECT_EQ(kStatusOk, ElementListDialog::Show(&catalog_, "<b>Index</b> of calculations", 4));
  EXPECT_EQ("Index of calculations", Shown(dialog->GetCurrentPage()));
}

TEST_F(ElementListTest, APageWhoseEntryIsNotListedIsLeftOut) {
  // A local catalog, so its dialog must be closed and pumped before the end of the test; TearDown
  // would come too late, after the catalog is gone. It was given no return, and the dialog opens
  // all the same.
  RecordingCatalog partial;
  const std::string text = "TAXDESK CATALOG 1\nentry 1283 Help for this line\nentry 1286 Calculations\n";
  ASSERT_EQ(kStatusOk, partial.Entries().AddFile(text.data(), text.size()));
  ASSERT_EQ(kStatusOk, ElementListDialog::ShowValue(&partial, 1, main_, NameKey("L1A")));
  ElementListDialog* dialog = ElementListDialog::Current();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(2, dialog->GetPageCount());
  EXPECT_NE(nullptr, dialog->FindPage(1));
  EXPECT_EQ(nullptr, dialog->FindPage(2));
  // An entry of kind 1283 is present, but not one named Notes. Page 3 shares that kind with page
  // 1, so a page is found by its listed name and not by kind alone.
  EXPECT_EQ(nullptr, dialog->FindPage(3));
  EXPECT_NE(nullptr, dialog->FindPage(4));
  EXPECT_EQ(2, dialog->Tabs().GetCount());
  ElementListDialog::CloseOpen();
  Pump();
  EXPECT_EQ(0, partial.GetUseCount());
  EXPECT_EQ(kStatusNoElementCatalog, ElementListDialog::ShowValue(nullptr, 1, main_, NameKey("L1A")));
}

TEST_F(ElementListTest, ArrowKeysSwitchTabsEvenFromAPage) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(1, dialog->GetCurrentPageNumber());
  EXPECT_EQ(1, Key(dialog, VK_LEFT));  // no tab before the first
  EXPECT_EQ(2, Key(dialog, VK_RIGHT));
  EXPECT_EQ(3, Key(dialog, VK_RIGHT));
  EXPECT_EQ(4, Key(dialog, VK_RIGHT));
  // A further step right stays on the last page: the tabs do not wrap around to the first.
  EXPECT_EQ(4, Key(dialog, VK_RIGHT));
  EXPECT_EQ(3, Key(dialog, VK_LEFT));
  // A click on a tab is its command.
  dialog->OnCmdMsg(11200, CN_COMMAND, nullptr, nullptr);
  EXPECT_EQ(1, dialog->GetCurrentPageNumber());
}

TEST_F(ElementListTest, PagesLeftBecomeRecordsAndGoBackReturnsToThem) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  dialog->SendMessage(kMsgElementSelectPage, 2, 0);  // page 1 left: record 1
  ElementListDialog::Show(&catalog_, "A text of its own", 4);  // page 2 left: record 2
  ASSERT_EQ(2u, dialog->Records().size());
  // Record numbers start at 1 and the vector at 0, so record 1 is at index 0 and GetLastEntry's 2
  // means index 1.
  EXPECT_EQ(1, dialog->Records()[0]->page);
  EXPECT_EQ(main_, dialog->Records()[0]->element);
  EXPECT_EQ(2, dialog->Records()[1]->page);
  EXPECT_EQ(2, dialog->GetLastEntry());
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListGoBackButton)));
  EXPECT_EQ("A text of its own", Shown(dialog->GetCurrentPage()));

  // Back to page 2 on the form; the page 4 left on the way is not recorded.
  dialog->SendMessage(WM_COMMAND, kElementListGoBackButton, 0);
  EXPECT_EQ(2, dialog->GetCurrentPageNumber());
  EXPECT_EQ("The corporation's return", Shown(dialog->GetCurrentPage()));
  // Going back moves the position and leaves the records in place, so the count is still 2.
  EXPECT_EQ(2u, dialog->Records().size());
  dialog->SendMessage(WM_COMMAND, kElementListGoBackButton, 0);
  EXPECT_EQ(1, dialog->GetCurrentPageNumber());
  EXPECT_EQ("Gross receipts of the year", Shown(dialog->GetCurrentPage()));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListGoBackButton)));
  // The number of a record offered now is the next one.
  EXPECT_EQ(3, dialog->AddRecord(3, TextString(), 0, main_, NameKey("L1A")));
}

TEST_F(ElementListTest, TheShownElementGoingClosesTheDialog) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  StatusCode status = 0;
  // A second instance of the same form. The notice must compare instances, not form names, or the
  // going of this one would close the dialog that shows main_.
  FormInstance* other = forms_->CreateInstance(&status, NameKey("MAIN"), 0, nullptr);
  dialog->SendMessage(kMsgElementGone, 0, reinterpret_cast<LPARAM>(other));
  // A notice without an instance leaves the dialog open. The closing on a change of return is
  // reached through SetReturn at the end of this test.
  dialog->SendMessage(kMsgElementGone, 0, 0);  // a return change
  EXPECT_EQ(dialog, ElementListDialog::Current());
  dialog->SendMessage(kMsgElementGone, 0, reinterpret_cast<LPARAM>(main_));
  Pump();
  EXPECT_EQ(nullptr, ElementListDialog::Current());
  EXPECT_EQ(0, catalog_.GetUseCount());
  // A change of return closes an open one too.
  ASSERT_NE(nullptr, Open("L1A"));
  catalog_.SetReturn(nullptr);
  Pump();
  EXPECT_EQ(nullptr, ElementListDialog::Current());
}

TEST_F(ElementListTest, ResizingKeepsAMinimumAndTheButtonsCentredBelowThePages) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  MINMAXINFO info = {};
  dialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // Adjusting an empty rectangle leaves just the frame around it. With a frame of 8 pixels a side
  // it becomes -8 to 8, and the smallest width is 430 + 16 = 446.
  RECT frame = {0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongA(dialog->m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongA(dialog->m_hWnd, GWL_EXSTYLE)));
  EXPECT_EQ(430 + (frame.right - frame.left), info.ptMinTrackSize.x);
  EXPECT_GE(info.ptMinTrackSize.y, dialog->Tabs().ClientHeight() + 76);

  RECT window;
  dialog->GetWindowRect(&window);
  dialog->MoveWindow(window.left, window.top, 700, 500, TRUE);
  RECT client, page, close, catalog;
  dialog->GetClientRect(&client);
  ::GetWindowRect(dialog->GetCurrentPage()->m_hWnd, &page);
  ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, IDCANCEL), &close);
  ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, kElementListCatalogButton), &catalog);
  // A RECT is passed as its two corner points, from screen coordinates to the dialog's client
  // area, so that the pages and buttons can be compared with the client rectangle.
  for (RECT* r : {&page, &close, &catalog}) ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(r), 2);
  // With edges of 2 pixels the page ends 14 pixels from the right side and 44 from the bottom; the
  // button row checked below has to fit into those 44.
  EXPECT_EQ(client.right - 10 - 2 * ::GetSystemMetrics(SM_CXEDGE), page.right);
  EXPECT_EQ(client.bottom - 40 - 2 * ::GetSystemMetrics(SM_CYEDGE), page.bottom);
  // The row of buttons is centred under the pages and in the room below.
  const int centre = (catalog.left + close.right) / 2;
  // The middle is taken between the left end of the first button and the right end of the last.
  // The tolerance of 2 absorbs the halves lost in whole-number division.
  EXPECT_NEAR((client.right) / 2, centre, 2);
  EXPECT_GT(close.top, page.bottom);
  EXPECT_LT(close.bottom, client.bottom);
  // The rectangle is kept for the next one.
  RECT kept = ElementListDialog::LastRect();
  // Read from the class, not from the dialog, so the size outlives this dialog. Other tests should
  // not count on a fixed starting size.
  EXPECT_EQ(700, kept.right - kept.left);
}

TEST_F(ElementListTest, TheCatalogButtonOpensTheCatalogsWindow) {
  ElementListDialog* dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  dialog->SendMessage(WM_COMMAND, kElementListCatalogButton, 0);
  EXPECT_EQ(1, catalog_.windows);
  // A catalog without a window of its own leaves the button disabled.
  ElementListDialog::CloseOpen();
  // Without the closing, Open would reuse the open dialog; the changed hasWindow is to be seen by
  // a new one.
  Pump();
  catalog_.hasWindow = 0;
  dialog = Open("L1A");
  ASSERT_NE(nullptr, dialog);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog->m_hWnd, kElementListCatalogButton)));
}

// A numbered topic is the fixed prefix and the number, shown on the fourth
// page of a new or the open dialog.
TEST_F(ElementListTest, ANumberedTopicShowsOnTheFourthPage) {
  // The number is written as a signed decimal without padding: zero is kept, -7 keeps its sign,
  // and the largest 32-bit value comes out whole.
  struct Case {
    int32_t number;
    const char* text;
  } cases[] = {{30100, "help:30100"}, {0, "help:0"}, {-7, "help:-7"}, {2147483647, "help:2147483647"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, std::string(ElementListDialog::NumberedText(c.number).Text()));

  // No dialog is open yet, so this call has to make one itself. The catalog has no entry for the
  // topic, and the page shows the composed text as it is.
  ASSERT_EQ(kStatusOk, ElementListDialog::ShowNumbered(&catalog_, 30100));
  ElementListDialog* dialog = ElementListDialog::Current();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(4, dialog->GetCurrentPageNumber());
  EXPECT_EQ("help:30100", Shown(dialog->GetCurrentPage()));
  EXPECT_EQ(11203, dialog->Tabs().GetCurrentId());
  // The open one takes the next from any page.
  dialog->SendMessage(kMsgElementSelectPage, 1, 0);
  ASSERT_EQ(kStatusOk, ElementListDialog::ShowNumbered(&catalog_, 12));
  EXPECT_EQ(dialog, ElementListDialog::Current());
  EXPECT_EQ(4, dialog->GetCurrentPageNumber());
  EXPECT_EQ("help:12", Shown(dialog->GetCurrentPage()));
  // Refused for want of a catalog even though a dialog is open that could have shown the topic.
  EXPECT_EQ(kStatusNoElementCatalog, ElementListDialog::ShowNumbered(nullptr, 12));
}

// Print sits in the button row between Go back and Close (the driver test
// prints with it on the test printer).
TEST_F(ElementListTest, PrintSitsInTheButtonRow) {
  ElementListDialog* dialog = Open("L1A", 2);
  ASSERT_NE(nullptr, dialog);
  HWND print = ::GetDlgItem(dialog->m_hWnd, kElementListPrintButton);
  ASSERT_NE(nullptr, print);
  EXPECT_TRUE(::IsWindowEnabled(print));
  RECT back, printed, close;
  ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, kElementListGoBackButton), &back);
  ::GetWindowRect(print, &printed);
  ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, IDCANCEL), &close);
  // Equal tops put the buttons in one row, and the strict comparisons below ask for a gap between
  // neighbours. All rectangles are in screen coordinates, so none needs mapping.
  EXPECT_EQ(back.top, printed.top);
  EXPECT_LT(back.right, printed.left);
  EXPECT_LT(printed.right, close.left);
}

}  // namespace
