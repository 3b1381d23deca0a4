// The reference-list module on a return: the types its library offers (and
// their menu, built at the placeholder or taken out), the file of a type,
// the item its field map names for a form copy's field, the help page of a
// field, the tool window opened once through the program's maker, the
// tool window's pages from the module's catalog, the element list the
// module opens over that catalog, and the catalog's topic panel (type-ahead,
// keep open, the variant choice).
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ReturnFileDocument.h"
#include "app/tests/DocumentTest.h"
#include "commands/DocumentModules.h"
#include "commands/ElementListDialog.h"
#include "commands/ReferenceListModule.h"
#include "commands/TextPanel.h"
#include "commands/ToolFrames.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "framework/Menu.h"
#include "framework/ResourceIds.h"
#include "render/FormattedText.h"
#include "ui/TextDisplayControl.h"

namespace {

DocumentTestApp g_app;
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocumentTestEnvironment);

// Writes one length byte and then the characters, with no terminator: "1120" becomes 04 followed
// by its four digits. The length is cut to eight bits, so a fixture string must stay under 256
// characters or the length and the text no longer agree.
void PutCounted(std::vector<uint8_t>& d, const std::string& s) {
  d.push_back(static_cast<uint8_t>(s.size()));
  d.insert(d.end(), s.begin(), s.end());
}
// Puts the row count in the first byte and zero in the second, then each row as a counted string,
// so {"1", "2"} gives 02 00 01 '1' 01 '2'. No rows still give a valid two-byte list, which is how
// a test makes a library whose type list is present but empty. The count holds at most 255 rows.
std::vector<uint8_t> Strings(const std::vector<std::string>& rows) {
  std::vector<uint8_t> d = {static_cast<uint8_t>(rows.size()), 0};
  for (const std::string& r : rows) PutCounted(d, r);
  return d;
}
std::vector<uint8_t> Head(const std::string& title) {
  std::vector<uint8_t> d = {2, 0};
  PutCounted(d, title);
  return d;
}

// Sets the library's keyed text lists: 1 "Reference items", 2 "1120".
void SetLists(MemoryLibrary* l, const std::vector<std::string>& types, const std::vector<std::string>& fields) {
  // Resource 5800 lists the keys, and key n has its title at 5500 + n and its rows at 5600 + n:
  // key 1 is 5501 with 5601, key 2 is 5502 with 5602. A new list needs its key in 5800 as well as
  // its own pair of resources.
  l->SetTypedResource(5800, Strings({"1", "2"}));
  l->SetTypedResource(5501, Head(kReferenceItemsListTitle));
  l->SetTypedResource(5601, Strings(types));
  l->SetTypedResource(5502, Head("1120"));
  l->SetTypedResource(5602, Strings(fields));
}

// FakeMaker leaves its call here for the tests to read. SetUp resets gMade and gWindow but not
// gModule and gForms, which keep the pointers of an earlier test until the maker runs again, so
// check gMade before relying on them.
int gMade = 0;
CWnd* gWindow = nullptr;
ReferenceToolModule* gModule = nullptr;
FormDocument* gForms = nullptr;
// Makes no window itself: it hands back whatever the test put into gWindow, which is null until a
// test sets it. The test keeps ownership of that window and has to destroy it.
CWnd* FakeMaker(ReferenceToolModule* module, DocumentObject*, FormDocument* forms, CWnd*) {
  ++gMade;
  gModule = module;
  gForms = forms;
  return gWindow;
}

// Builds a return of library F1120 in memory and a module over it. Tests that change the library's
// lists afterwards call OnReturnChanged, so that the module takes up the new lists.
class ReferenceModuleTest : public DocumentTestBase {
 protected:
  void SetUp() override {
    DocumentTestBase::SetUp();
    library_ = catalog_.Add(new MemoryLibrary("F1120", "F1120", 0x10000));
    MemoryForm* main = library_->Add(new MemoryForm("F1120", 0, 1, 0));
    main->AddField("L1A", 7);
    main->AddField("L2", 7);
    MemoryForm* k = library_->Add(new MemoryForm("SCHK", 0, 1, 0));
    k->AddField("L1A", 7);
    // Each field row holds form, field and item, parted by blanks. Both forms have a field L1A on
    // purpose: a lookup that ignored the form would give i1120.l1a for SCHK too, where i1120.k1a
    // is expected.
    SetLists(library_, {"1120"}, {"F1120 L1A i1120.l1a", "SCHK L1A i1120.k1a"});
    StatusCode status = 0;
    set_.reset(new DocumentSet(&status, &catalog_, nullptr));
    ASSERT_EQ(0, status);
    document_.reset(new ReturnFileDocument(&status, set_.get()));
    ASSERT_EQ(0, status);
    ASSERT_NE(nullptr, document_->NewReturnOf(&status, library_));
    module_.reset(new ReferenceListModule(document_.get()));
    gMade = 0;
    gWindow = nullptr;
  }
  // The order matters: the element list shows the module's catalog, so it is closed and its
  // messages are drained while the module still exists, and the module goes before the document it
  // was made with. The window maker is static, so without the reset the next test would start with
  // this test's maker.
  void TearDown() override {
    ElementListDialog::CloseOpen();
    Pump();
    ReferenceListModule::SetWindowMaker(nullptr);
    module_.reset();
    document_.reset();
    DocumentTestBase::TearDown();
  }
  // Delivers the messages already waiting and returns when the queue is empty, without blocking.
  // Tests call it after closing or opening windows so that posted work is done before they look.
  // It does not translate key presses into characters, which is why typing is sent as WM_CHAR.
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  // The module's catalog with the fixture's entries (strings 11262-11265
  // list them).
  FileCatalog* Catalog(bool withNotes = true) {
    // Each entry line carries a number and a title, then a block that "end" closes. The block's
    // first word sets what the text belongs to: "line" a form's field, "form" a whole form, "text"
    // the entry alone. The tests read entry 1283 back through string 11262, 1284 through 11263 and
    // 1286 through 11265.
    std::string text =
        "TAXDESK CATALOG 1\n"
        "entry 1283 Help for this line\n"
        "line F1120 L1A\n"
        "<b>Gross receipts</b> of the year\n"
        "end\n"
        "entry 1284 Line instructions\n"
        "form F1120\n"
        "The corporation's return\n"
        "end\n"
        "entry 1286 Calculations\n"
        "text\n"
        "Index of calculations\n"
        "end\n";
    // A second entry numbered 1283, with a title and no block. Leaving it out gives the case in
    // which 11264 is not listed. AddFile adds to the entries already there, so calling this twice
    // on one module would add them all again.
    if (withNotes) text += "entry 1283 Notes\n";
    FileCatalog* catalog = module_->GetCatalog();
    EXPECT_EQ(kStatusOk, catalog->Entries().AddFile(text.data(), text.size()));
    return catalog;
  }
  // Adds a copy to the active return without making it the current one; a test that needs a
  // current form calls SetCurrentInstance itself. A failure is reported but does not stop the
  // test, since a function that returns a value cannot use ASSERT.
  FormInstance* Copy(const char* form) {
    StatusCode status = 0;
    FormInstance* made = document_->GetActiveReturn()->CreateInstance(&status, NameKey(form), 0, nullptr);
    EXPECT_EQ(0, status) << form;
    return made;
  }
  // Lists the items in menu order, with "-" for a separator, which is recognised by its command id
  // of 0.
  std::vector<std::string> MenuTexts(CMenu& menu) {
    std::vector<std::string> out;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      char text[128] = "";
      if (menu.GetMenuItemID(static_cast<int>(i)) == 0) {
        out.push_back("-");
        continue;
      }
      menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }
  // A popup: "Open", the placeholder, a separator, "Close".
  void MakeMenu(CMenu& menu) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 100, "Open");
    menu.AppendMenu(MF_STRING, kCmdItemTypeFirst, ".");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 101, "Close");
  }
  // Plays the framework's update pass for the placeholder alone, giving the handler the menu, the
  // item's index and the item count it would get there. It returns straight after the call because
  // the handler inserts or removes items, which makes the index and the count stale.
  void UpdateMenu(CMenu& menu) {
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      if (menu.GetMenuItemID(static_cast<int>(i)) != kCmdItemTypeFirst) continue;
      CCmdUI ui;
      ui.m_nID = kCmdItemTypeFirst;
      ui.m_nIndex = i;
      ui.m_pMenu = &menu;
      ui.m_nIndexMax = menu.GetMenuItemCount();
      module_->OnUpdateItemTypes(&ui);
      return;
    }
  }

  // The order of declaration is the reverse of the order of destruction: the set is built over the
  // catalog and goes before it. TearDown has already released the module and the document by then.
  // library_ is a borrowed pointer to the library handed to the catalog and is not deleted here.
  MemoryCatalog catalog_;
  std::unique_ptr<DocumentSet> set_;
  MemoryLibrary* library_ = nullptr;
  std::unique_ptr<ReturnFileDocument> document_;
  std::unique_ptr<ReferenceListModule> module_;
};

TEST_F(ReferenceModuleTest, TheLibraryOffersItsListedTypes) {
  // The single listed type "1120" comes out as 25750, and the entry after the last type reads 0,
  // so 0 marks the end of the table and cannot stand for a type.
  EXPECT_EQ(25750, module_->GetTypeTable().GetEntry(0));
  EXPECT_EQ(0, module_->GetTypeTable().GetEntry(1));
  EXPECT_EQ(0, module_->HasNoTypes());
  EXPECT_EQ(25750, module_->GetTypeAt(0));
  // Without a return nothing is offered; the next question binds the
  // module to the document's active return again.
  EXPECT_EQ(kStatusOk, module_->OnReturnChanged(nullptr));
  // This question has to come first: once the type table has been asked, the module is bound to
  // the active return again and the unbound answer of 0 can no longer be seen.
  EXPECT_EQ(0, module_->GetTypeAt(0));
  EXPECT_EQ(25750, module_->GetTypeTable().GetEntry(0));
}

TEST_F(ReferenceModuleTest, ALibraryWithoutTheListOffersNone) {
  // Only the key is taken away. The title and rows of key 1 stay in 5501 and 5601, so the test
  // shows that a list not named in 5800 is not offered even though its resources exist.
  library_->SetTypedResource(5800, Strings({"2"}));
  module_->OnReturnChanged(document_->GetActiveReturn());
  EXPECT_EQ(1, module_->HasNoTypes());
  EXPECT_EQ(0, module_->GetTypeAt(0));
}

TEST_F(ReferenceModuleTest, TheMenuIsBuiltAtThePlaceholderOrTakenOut) {
  CMenu offered;
  MakeMenu(offered);
  UpdateMenu(offered);
  EXPECT_EQ((std::vector<std::string>{"Open", "Form 1120 instructions", "-", "Close"}), MenuTexts(offered));
  UpdateMenu(offered);  // built once
  EXPECT_EQ(4u, offered.GetMenuItemCount());

  // Here the list is still named in 5800 but has no rows, the other way to offer no types. The
  // placeholder goes together with the separator after it, so four items become two and no stray
  // line is left above "Close".
  library_->SetTypedResource(5601, Strings({}));
  module_->OnReturnChanged(document_->GetActiveReturn());
  CMenu none;
  MakeMenu(none);
  UpdateMenu(none);
  EXPECT_EQ((std::vector<std::string>{"Open", "Close"}), MenuTexts(none));
}

TEST_F(ReferenceModuleTest, TheItemFileIsInTheProgramsReferenceFolder) {
  TextString name;
  // The name is the data folder, "ref\", the type's text and ".rcl". The folder is joined without
  // a separator, so it has to end in one itself.
  ASSERT_EQ(kStatusOk, module_->BuildItemFileName(25750, name));
  EXPECT_EQ(module_->GetDataFolder() + "ref\\1120.rcl", name.Text());
  EXPECT_NE(kStatusOk, module_->BuildItemFileName(25751, name));  // a type without a text

  const std::string folder = module_->GetDataFolder() + "ref";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  const std::string file = folder + "\\1120.rcl";
  // A file left by an interrupted run would make the two "not found" checks below fail, so it is
  // removed first. The folder may exist already; that call's result does not matter.
  std::remove(file.c_str());
  EXPECT_EQ(0, module_->FindItemFile(25750, nullptr, 0));
  EXPECT_EQ(0, module_->FindItemFileByText("1120", nullptr, 0));
  // The stream is a temporary that closes at the end of this statement, so the file is on disk
  // before the next line looks for it.
  std::ofstream(file) << "x";
  EXPECT_EQ(1, module_->FindItemFile(25750, nullptr, 0));
  EXPECT_EQ(1, module_->FindItemFileByText("1120", nullptr, 0));
  EXPECT_EQ(0, module_->FindItemFileByText("nothing", nullptr, 0));
  std::remove(file.c_str());
}

// A field without a mapping, a null copy and an empty field name all succeed with an empty item
// name, so callers must test the text and not the status. L1A on the two forms shows that the
// copy's form takes part in the lookup.
TEST_F(ReferenceModuleTest, TheFieldMapNamesTheItemOfTheCopysForm) {
  FormInstance* main = Copy("F1120");
  FormInstance* k = Copy("SCHK");
  struct {
    FormInstance* copy;
    const char* field;
    const char* item;
  } cases[] = {
      {main, "L1A", "i1120.l1a"}, {k, "L1A", "i1120.k1a"}, {main, "L2", ""}, {nullptr, "L1A", ""}, {main, "", ""},
  };
  for (const auto& c : cases) {
    TextString out;
    EXPECT_EQ(kStatusOk, module_->GetContextItemName(25750, c.copy, NameKey(c.field), out));
    EXPECT_STREQ(c.item, out.Text()) << c.field;
  }
  TextString other;
  module_->GetContextItemName(25751, main, NameKey("L1A"), other);
  EXPECT_STREQ("", other.Text());
}

// The second opening finds the window the module already holds, so the maker runs once. The module
// keeps a plain pointer to it, and WindowClosed makes it forget the window; that comes before
// DestroyWindow so that the pointer is not left on a dead window.
TEST_F(ReferenceModuleTest, TheListWindowOpensOnceThroughTheProgramsMaker) {
  module_->OnOpenListWindow();  // no maker: nothing
  EXPECT_EQ(nullptr, module_->GetListWindow());
  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "tool", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  gWindow = &window;
  ReferenceListModule::SetWindowMaker(FakeMaker);
  module_->OnOpenListWindow();
  module_->OnOpenListWindow();
  EXPECT_EQ(1, gMade);
  EXPECT_EQ(module_.get(), gModule);
  EXPECT_EQ(document_->GetActiveReturn(), gForms);
  EXPECT_EQ(&window, module_->GetListWindow());
  module_->WindowClosed(&window);
  EXPECT_EQ(nullptr, module_->GetListWindow());
  window.DestroyWindow();
}

TEST_F(ReferenceModuleTest, TheHelpProviderNeedsAFormDefinition) {
  // Memory forms have no field texts: the pane shows its default page.
  FormInstance* main = Copy("F1120");
  FormattedText text;
  // Starts at a value other than 0 so that the check below proves the position was reset. The last
  // call passes null, which a caller that does not want the position may do.
  uint16_t position = 7;
  EXPECT_EQ(11312, FieldHelpProvider().GetContent(main, NameKey("L1A"), &text, &position));
  EXPECT_EQ(0, position);
  EXPECT_EQ(11312, FieldHelpProvider().GetContent(nullptr, NameKey("L1A"), &text, nullptr));
}

std::string Plain(const FormattedText& text) { return text.PlainText(); }

// Gives "<no page>" when the page or its display is missing, and an empty string when the display
// has no colour text control or that control has no content. The two answers keep a page that was
// not made apart from one that is merely blank.
std::string Shown(ElementTextPanel* page) {
  if (page == nullptr || page->GetDisplay() == nullptr) return "<no page>";
  auto* control = dynamic_cast<ColourTextControl*>(page->GetDisplay()->Window());
  if (control == nullptr || control->GetContentText() == nullptr) return "";
  return control->GetContentText()->PlainText();
}

// Entry 11262 depends on the field, 11263 on the form and 11265 on neither, so field L2 gets no
// text from the first but does from the other two. An unlisted entry still yields a page object,
// and its content call then answers 11312; the text is compared only where the status is ok.
TEST_F(ReferenceModuleTest, EachToolWindowModeShowsItsCatalogEntry) {
  Catalog(false);
  FormInstance* main = Copy("F1120");
  struct {
    uint16_t names;
    const char* field;
    StatusCode status;
    const char* text;
  } cases[] = {
      {11262, "L1A", kStatusOk, "Gross receipts of the year"},
      {11262, "L2", 11312, ""},  // no line and no note: the default page
      {11263, "L2", kStatusOk, "The corporation's return"},
      {11265, "L2", kStatusOk, "Index of calculations"},
      {11264, "L1A", 11312, ""},  // not listed: the field's text and note (none here)
  };
  for (const auto& c : cases) {
    TextString name;
    ItemContentProvider* page = module_->FindListedItem(c.names, &name);
    ASSERT_NE(nullptr, page) << c.names;
    EXPECT_EQ(ReferenceListModule::TypeText(c.names), name.Text());
    FormattedText text;
    uint16_t position = 9;
    EXPECT_EQ(c.status, page->GetContent(main, NameKey(c.field), &text, &position)) << c.names << " " << c.field;
    EXPECT_EQ(0, position);
    if (c.status == kStatusOk) {
      EXPECT_EQ(c.text, Plain(text)) << c.names;
    }
  }
  // One page object for each entry, however often the window asks.
  EXPECT_EQ(module_->FindListedItem(11262, nullptr), module_->FindListedItem(11262, nullptr));
  // The module hands out its own page object again on each request, so a caller must not delete
  // it. Different entries must not share one, or changing the mode would show the wrong text.
  EXPECT_NE(module_->FindListedItem(11262, nullptr), module_->FindListedItem(11263, nullptr));
}

TEST_F(ReferenceModuleTest, TheElementListOpensOverTheModulesCatalog) {
  FileCatalog* catalog = Catalog();
  FormInstance* main = Copy("F1120");
  document_->GetActiveReturn()->SetCurrentInstance(main);
  // The current field is L2 so that the fallback can be told from the named field: were L1A
  // current, a key that names no field would show the same gross receipts text and the rows below
  // would prove nothing.
  main->SetPosition(main->GetDefinition()->FindField(NameKey("L2")), 0);  // no explanation of line 2
  struct {
    const char* key;
    const char* shown;
  } items[] = {
      {"L1A", "Gross receipts of the year"},  // the field the key names
      {"NOSUCH", "There is no explanation of this line in the catalog."},  // else the current field, line 2
      {"", "There is no explanation of this line in the catalog."},
      {"LONGERTHANANAME", "There is no explanation of this line in the catalog."},
  };
  for (const auto& c : items) {
    ASSERT_EQ(kStatusOk, module_->ShowReferenceItem(c.key)) << c.key;
    ElementListDialog* dialog = ElementListDialog::Current();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(catalog, dialog->GetCatalog());
    EXPECT_EQ(1, dialog->GetCurrentPageNumber()) << c.key;
    EXPECT_EQ(c.shown, Shown(dialog->GetCurrentPage())) << c.key;
    EXPECT_EQ(4, dialog->GetPageCount());
  }

  // A topic entry shows its own text on the page asked for.
  ASSERT_EQ(kStatusOk, module_->ShowElementList(4, catalog->FindListedItem(11265), nullptr));
  // The current field L2 has no text of its own, so seeing the index text here shows that the
  // entry passed in was used and not the return's position.
  EXPECT_EQ(4, ElementListDialog::Current()->GetCurrentPageNumber());
  EXPECT_EQ("Index of calculations", Shown(ElementListDialog::Current()->GetCurrentPage()));

  // The notes command opens the notes page; help for this line the first.
  module_->OnListedItemDialog();
  EXPECT_EQ(3, ElementListDialog::Current()->GetCurrentPageNumber());
  module_->OnExplainLine();
  EXPECT_EQ(1, ElementListDialog::Current()->GetCurrentPageNumber());

  // The module going closes the list over its catalog.
  module_.reset();
  Pump();
  EXPECT_EQ(nullptr, ElementListDialog::Current());
}

TEST_F(ReferenceModuleTest, TheElementListsCatalogButtonOpensTheToolWindow) {
  Catalog();
  FormInstance* main = Copy("F1120");
  NamedValue place;
  place.value = main;
  place.key = NameKey("L1A");
  ASSERT_EQ(kStatusOk, module_->ShowElementList(1, nullptr, &place));
  HWND dialog = ElementListDialog::Current()->GetSafeHwnd();
  // The button's state is checked while no maker is set. The list is then closed and opened anew
  // after SetWindowMaker, so the second check sees a dialog that was made with the maker in place.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, kElementListCatalogButton))) << "no tool window to open";
  ElementListDialog::CloseOpen();
  Pump();

  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "tool", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  gWindow = &window;
  ReferenceListModule::SetWindowMaker(FakeMaker);
  ASSERT_EQ(kStatusOk, module_->ShowElementList(1, nullptr, &place));
  dialog = ElementListDialog::Current()->GetSafeHwnd();
  HWND button = ::GetDlgItem(dialog, kElementListCatalogButton);
  ASSERT_TRUE(::IsWindowEnabled(button));
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kElementListCatalogButton, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(1, gMade);
  EXPECT_EQ(&window, module_->GetListWindow());
  module_->WindowClosed(&window);
  window.DestroyWindow();
}

TEST_F(ReferenceModuleTest, WithoutACurrentFormTheCommandsOpenNothing) {
  Catalog();
  // Overriding Enable records the answer without a menu or a control, which the base class would
  // need. The starting value -1 means Enable was not called, so 0 proves a refusal and not mere
  // silence.
  struct Probe : CCmdUI {
    int enabled = -1;
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  } probe;
  module_->OnUpdateExplainLine(&probe);
  EXPECT_EQ(0, probe.enabled);
  module_->OnExplainLine();
  module_->OnListedItemDialog();
  EXPECT_EQ(nullptr, ElementListDialog::Current());

  document_->GetActiveReturn()->SetCurrentInstance(Copy("F1120"));
  module_->OnUpdateExplainLine(&probe);
  EXPECT_EQ(1, probe.enabled);
}

// A card's item opens the list whether or not its page made a form copy
// current: on the first copy that has the key's field, else on the key.
TEST_F(ReferenceModuleTest, AReferenceItemOpensWithoutACurrentFormCopy) {
  Catalog();
  ASSERT_EQ(kStatusOk, module_->ShowReferenceItem("L1A"));
  ASSERT_NE(nullptr, ElementListDialog::Current()) << "no copy in the return";
  // With no copy in the return there is no form to look the explanation up on, so the page shows
  // the key itself. Once a copy of F1120 exists, the same key gives the catalog's text.
  EXPECT_EQ("L1A", Shown(ElementListDialog::Current()->GetCurrentPage()));
  ElementListDialog::CloseOpen();
  Pump();

  Copy("F1120");
  ASSERT_EQ(nullptr, document_->GetActiveReturn()->GetCurrentInstance());
  struct {
    const char* key;
    const char* shown;
  } items[] = {
      {"L1A", "Gross receipts of the year"},
      {"NOSUCH", "NOSUCH"},  // no copy has the field
  };
  for (const auto& c : items) {
    ASSERT_EQ(kStatusOk, module_->ShowReferenceItem(c.key)) << c.key;
    ElementListDialog* dialog = ElementListDialog::Current();
    ASSERT_NE(nullptr, dialog) << c.key;
    EXPECT_EQ(1, dialog->GetCurrentPageNumber()) << c.key;
    EXPECT_EQ(c.shown, Shown(dialog->GetCurrentPage())) << c.key;
    ElementListDialog::CloseOpen();
    Pump();
  }
  EXPECT_EQ(nullptr, document_->GetActiveReturn()->GetCurrentInstance()) << "opening the list moves no position";
}

// The fixture's topics: one with a text each, one with two variants.
const char kTopics[] =
    "entry 1286 Capital gains and losses\ntext\nCapital gains text\nend\n"
    "entry 1286 Carryovers\ntext\nCarryovers text\nend\n"
    "entry 1286 Charitable contributions\ntext\nCharitable text\nend\n"
    "entry 1286 Depreciation methods\n"
    "variant Straight line\nStraight line text\nend\n"
    "variant Declining balance\nDeclining balance text\nend\n";

// Queues the variant choice's answer: -1 cancels, else the variant of that
// index is picked and OK pressed. The caption it showed is kept.
std::string gVariantCaption;
// Must be called before the command that opens the choice, because that dialog is modal and would
// otherwise wait for a user. The handler runs later, so it captures the variant by value. The
// index counts from 0 in the catalog's order: for Depreciation methods, 1 is Declining balance.
void QueueVariantAnswer(int variant) {
  gVariantCaption.clear();
  AfxTestHook::QueueDialog(kTemplateVariantChoice, variant >= 0 ? IDOK : IDCANCEL, [variant](CWnd* dialog) {
    char caption[128] = "";
    ::GetWindowTextA(dialog->m_hWnd, caption, sizeof caption);
    gVariantCaption = caption;
    if (variant >= 0) ::SendDlgItemMessageA(dialog->m_hWnd, kVariantList, LB_SETCURSEL, WPARAM(variant), 0);
  });
}

class TopicPanelTest : public ReferenceModuleTest {
 protected:
  void SetUp() override {
    ReferenceModuleTest::SetUp();
    FileCatalog* catalog = Catalog();
    // Adds four topics to the "Calculations" entry that Catalog has already put in, which makes
    // the five lines the tests count on. Both temporary strings last until the statement ends, so
    // the text is there for the length of the call.
    ASSERT_EQ(kStatusOk, catalog->Entries().AddFile(Topics().data(), Topics().size()));
    FormInstance* main = Copy("F1120");
    document_->GetActiveReturn()->SetCurrentInstance(main);
    // Puts the return on L1A, the one line with an explanation, so that the first page of an
    // element list opened from here has a text to recognise.
    main->SetPosition(main->GetDefinition()->FindField(NameKey("L1A")), 0);
  }
  static std::string Topics() { return std::string("TAXDESK CATALOG 1\n") + kTopics; }
  TextPanel* Open() {
    module_->OnOpenTopics();
    Pump();
    return module_->GetTopicPanel();
  }
  std::string SelectedName(TextPanel* panel) {
    const CatalogTopic* topic = panel->GetSelectedTopic();
    return topic != nullptr ? topic->GetTopicName() : "<none>";
  }
  // Sends the character straight to the field, so neither focus nor key translation is needed. The
  // cast through unsigned char keeps a character above 127 from turning into a huge value by sign
  // extension.
  void Type(TextPanel* panel, char key) {
    panel->GetDlgItem(kTopicEdit)->SendMessage(WM_CHAR, WPARAM(static_cast<unsigned char>(key)), 1);
  }
};

TEST_F(TopicPanelTest, ThePanelListsTheCatalogsTopicsInAToolFrame) {
  TextPanel* panel = Open();
  ASSERT_NE(nullptr, panel);
  ListControl* list = panel->GetListControl();
  ASSERT_NE(nullptr, list);
  std::vector<std::string> lines;
  for (int i = 0; i < list->GetCount(); ++i) {
    char text[128] = "";
    list->SendMessage(LB_GETTEXT, WPARAM(i), LPARAM(text));
    lines.push_back(text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Calculations", "Capital gains and losses", "Carryovers",
                                             "Charitable contributions", "Depreciation methods"}));
  EXPECT_EQ("Calculations", SelectedName(panel)) << "the first line starts selected";
  CWnd* frame = panel->GetParent();
  ASSERT_NE(nullptr, frame);
  char title[128] = "";
  ::GetWindowTextA(frame->m_hWnd, title, sizeof title);
  EXPECT_EQ(std::string("Topics - ") + AfxGetApp()->m_pszAppName, title);
  EXPECT_TRUE(::IsWindowVisible(panel->GetDlgItem(kTopicKeepOpen)->m_hWnd)) << "floating: the box shows";
  EXPECT_GE(module_->GetCatalog()->GetUseCount(), 1);

  // A second command fronts the same panel.
  module_->OnOpenTopics();
  EXPECT_EQ(panel, module_->GetTopicPanel());

  // The module going takes the panel and its frame with it.
  HWND frameWindow = frame->m_hWnd;
  module_.reset();
  Pump();
  EXPECT_FALSE(::IsWindow(frameWindow));
}

// Typing on searches from the selected line (the list box's own search goes
// round past the end); a shorter text searches from the top.
TEST_F(TopicPanelTest, TypeAheadSearchesFromTheSelectedLineUntilTheTextGetsShorter) {
  TextPanel* panel = Open();
  ASSERT_NE(nullptr, panel);
  // The lines count from 0: Calculations 0, Capital gains 1, Carryovers 2, Charitable 3,
  // Depreciation 4. "C" and "Ca" match at 2 itself; "Cap" fails at 2, 3 and 4, goes round to 0 and
  // matches at 1. Back at "Ca" the search starts from the top and stops at 0, ahead of Capital
  // gains.
  panel->GetListControl()->SendMessage(LB_SETCURSEL, 2, 0);  // Carryovers
  struct {
    char key;
    const char* typed;
    const char* selected;
  } steps[] = {
      {'C', "C", "Carryovers"},                  // from the selected line, not the first C
      {'a', "Ca", "Carryovers"},                 // still matches where it stands
      {'p', "Cap", "Capital gains and losses"},  // past the end and round
      {'\b', "Ca", "Calculations"},              // shorter: from the top
      {'\b', "C", "Calculations"},
      {'h', "Ch", "Charitable contributions"},
      {'x', "Chx", "Charitable contributions"},  // no topic: the selection stays
  };
  for (const auto& step : steps) {
    Type(panel, step.key);
    char typed[64] = "";
    panel->GetDlgItem(kTopicEdit)->GetWindowText(typed, sizeof typed);
    EXPECT_STREQ(step.typed, typed);
    EXPECT_EQ(step.selected, SelectedName(panel)) << step.typed;
  }
  // A click on a line puts its name into the field.
  panel->GetListControl()->SendMessage(LB_SETCURSEL, 4, 0);
  // A list box sends no selection notice when LB_SETCURSEL changes its line, so the test sends the
  // notice a real click would cause.
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kTopicList, LBN_SELCHANGE), LPARAM(panel->GetListControl()->m_hWnd));
  char typed[64] = "";
  panel->GetDlgItem(kTopicEdit)->GetWindowText(typed, sizeof typed);
  EXPECT_STREQ("Depreciation methods", typed);
}

// Open shows the topic's text in the element list and closes the panel
// unless Keep open is ticked; a cancelled variant choice opens nothing and
// leaves the panel open.
TEST_F(TopicPanelTest, OpenKeepsThePanelOnlyWhenAskedAndACancelledVariantOpensNothing) {
  // A topic without variants does not ask, so the -1 in its rows goes unused. For Depreciation
  // methods, -1 cancels, which leaves the panel open with Keep open clear as well as ticked.
  struct Case {
    const char* topic;
    int keepOpen;
    int variant;          // the variant picked, -1 cancel (topics with variants)
    const char* shown;    // null: no element list
    bool panelStays;
  } cases[] = {
      {"Carryovers", 0, -1, "Carryovers text", false},
      {"Carryovers", 1, -1, "Carryovers text", true},
      {"Depreciation methods", 0, -1, nullptr, true},
      {"Depreciation methods", 1, -1, nullptr, true},
      {"Depreciation methods", 0, 1, "Declining balance text", false},
      {"Depreciation methods", 1, 0, "Straight line text", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.topic) + (c.keepOpen ? " kept" : "") + " variant " + std::to_string(c.variant));
    TextPanel* panel = Open();
    ASSERT_NE(nullptr, panel);
    panel->GetListControl()->SendMessage(LB_SELECTSTRING, WPARAM(-1), LPARAM(c.topic));
    panel->GetDlgItem(kTopicKeepOpen)->SendMessage(BM_SETCHECK, c.keepOpen ? BST_CHECKED : BST_UNCHECKED, 0);
    // Read before the command, since opening the topic may destroy the panel. An answer is queued
    // only when a choice will appear; one left over would show in the pending count below and
    // could be taken by the next case.
    const bool asks = panel->GetSelectedTopic()->AsksVariant() != 0;
    if (asks) QueueVariantAnswer(c.variant);
    panel->SendMessage(WM_COMMAND, kCmdTopicOpen, 0);
    Pump();
    EXPECT_EQ(0, AfxTestHook::PendingAnswers());
    if (asks) {
      EXPECT_EQ("Choose a Variant of Depreciation methods", gVariantCaption);
    }
    ElementListDialog* dialog = ElementListDialog::Current();
    if (c.shown == nullptr) {
      EXPECT_EQ(nullptr, dialog);
    } else {
      ASSERT_NE(nullptr, dialog);
      EXPECT_EQ(c.shown, Shown(dialog->GetCurrentPage()));
    }
    EXPECT_EQ(c.panelStays, module_->GetTopicPanel() != nullptr);
    if (module_->GetTopicPanel() != nullptr) {
      EXPECT_EQ(c.topic, SelectedName(module_->GetTopicPanel())) << "the selection is left as it was";
      // Destroying the tool frame takes the panel with it, so the next case starts with a new
      // panel and not with this one's selection and tick.
      ToolFrameHolder(module_->GetTopicPanel())->DestroyWindow();
      Pump();
    }
    EXPECT_EQ(nullptr, module_->GetTopicPanel());
    ElementListDialog::CloseOpen();
    Pump();
  }
}

// The element list is given the return's current place before a topic's
// text: its other pages show the current field.
TEST_F(TopicPanelTest, TheElementListTakesTheCurrentPlaceBeforeTheTopic) {
  FileCatalog* catalog = module_->GetCatalog();
  ASSERT_EQ(1, catalog->UsesFormPosition());
  ASSERT_EQ(kStatusOk, ElementListDialog::Show(catalog, "Carryovers text", 4));
  ElementListDialog* dialog = ElementListDialog::Current();
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ("Carryovers text", Shown(dialog->GetCurrentPage()));
  // Moving to page 1 shows L1A's text although only the topic's text was passed in, which proves
  // the list was also given the return's place.
  dialog->SendMessage(kMsgElementSelectPage, 1, 0);
  EXPECT_EQ("Gross receipts of the year", Shown(dialog->GetCurrentPage()));

  // Unbound, only the text is given.
  ElementListDialog::CloseOpen();
  Pump();
  FileCatalog unbound;
  // Copies the entries but not the binding to a return, so the two runs differ in that alone: page
  // 1 now stays blank because there is no current field to explain.
  unbound.Entries() = catalog->Entries();
  ASSERT_EQ(0, unbound.UsesFormPosition());
  ASSERT_EQ(kStatusOk, ElementListDialog::Show(&unbound, "Carryovers text", 4));
  ElementListDialog::Current()->SendMessage(kMsgElementSelectPage, 1, 0);
  EXPECT_EQ("", Shown(ElementListDialog::Current()->GetCurrentPage()));
}

TEST_F(TopicPanelTest, APanelIsMadeOnlyInTopicModeOverABoundCatalog) {
  // A marker that is compared but not dereferenced. Being neither null nor a real panel, it
  // separates the two outcomes: a refused creation clears the pointer to null, while a call
  // outside topic mode returns ok and leaves the marker in place. So an ok status alone does not
  // mean a panel was made.
  auto* sentinel = reinterpret_cast<TextPanel*>(uintptr_t(1));
  FileCatalog unbound;
  TextPanel* out = sentinel;
  EXPECT_EQ(kStatusTopicsNeedReturn, unbound.CreateTopicPanel(&out, nullptr));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, unbound.GetUseCount()) << "no use kept by a refused panel";

  unbound.SetTopicMode(0);
  out = sentinel;
  EXPECT_EQ(kStatusOk, unbound.CreateTopicPanel(&out, nullptr));
  EXPECT_EQ(sentinel, out) << "outside topic mode nothing is touched";

  module_->GetCatalog()->SetTopicMode(0);
  module_->OnOpenTopics();
  EXPECT_EQ(nullptr, module_->GetTopicPanel());
  // Topic mode has to be back on before MakeTextPanel, which is expected to give a panel over the
  // module's own catalog.
  module_->GetCatalog()->SetTopicMode(1);

  TextPanel* made = nullptr;
  ASSERT_EQ(kStatusOk, module_->MakeTextPanel(&made));
  ASSERT_NE(nullptr, made);
  EXPECT_NE(nullptr, dynamic_cast<CatalogTextPanel*>(made));
  EXPECT_EQ(5, made->GetTopics().GetCount());
  const int uses = module_->GetCatalog()->GetUseCount();
  // The destructor writes null through the address given at creation, so that variable must
  // outlive the panel. It also gives back the panel's use of the catalog, which is why the count
  // falls by exactly one.
  delete made;
  EXPECT_EQ(nullptr, made) << "the panel clears its back pointer";
  EXPECT_EQ(uses - 1, module_->GetCatalog()->GetUseCount());
}

// Cut, copy and paste reach the field only while it has the focus.
TEST_F(TopicPanelTest, CutAndPasteReachTheFieldOnlyWhileItHasTheFocus) {
  TextPanel* panel = Open();
  ASSERT_NE(nullptr, panel);
  CWnd* edit = panel->GetDlgItem(kTopicEdit);
  auto fieldText = [&] {
    char text[64] = "";
    edit->GetWindowText(text, sizeof text);
    return std::string(text);
  };
  edit->SetWindowText("Carryovers");
  edit->SendMessage(EM_SETSEL, 0, -1);
  panel->GetListControl()->SetFocus();
  panel->SendMessage(WM_COMMAND, ID_EDIT_CUT, 0);
  EXPECT_EQ("Carryovers", fieldText()) << "the list has the focus";

  edit->SetFocus();
  // The cut below depends on the focus, so the test stops here if the field did not get it; a
  // later failure would otherwise look like a fault in the command.
  ASSERT_EQ(edit->m_hWnd, ::GetFocus());
  edit->SendMessage(EM_SETSEL, 0, -1);
  panel->SendMessage(WM_COMMAND, ID_EDIT_CUT, 0);
  EXPECT_EQ("", fieldText());
  // The cut left "Carryovers" on the clipboard. Each paste leaves the caret behind the inserted
  // text, so the second adds to the first and does not replace it.
  panel->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  panel->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  EXPECT_EQ("CarryoversCarryovers", fieldText());
}

// Without topics the list, the field, Open and Print are disabled.
TEST_F(TopicPanelTest, AnEmptyTopicListDisablesTheControls) {
  FileCatalog empty;
  // The catalog has to be bound to a return even though it has no entries, so that an empty topic
  // list is the one thing this test tries out; an unbound catalog is refused a panel for another
  // reason.
  empty.SetReturn(document_->GetActiveReturn());
  StatusCode status = kStatusOk;
  TextPanel* back = nullptr;
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_CAPTION, CRect(0, 0, 400, 400), nullptr, 0));
  {
    // The panel lives in an inner block so that it is destroyed before the frame, the catalog and
    // the back pointer it was given, all of which are declared outside.
    TextPanel panel(&status, &back, &empty, &frame);
    ASSERT_EQ(kStatusOk, status);
    ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 340, 360), &frame, 1));
    EXPECT_FALSE(panel.GetListControl()->IsWindowEnabled());
    EXPECT_FALSE(panel.GetDlgItem(kTopicEdit)->IsWindowEnabled());
    EXPECT_FALSE(panel.GetDlgItem(kCmdTopicOpen)->IsWindowEnabled());
    EXPECT_FALSE(panel.GetDlgItem(kCmdTopicPrint)->IsWindowEnabled());
    EXPECT_TRUE(panel.GetDlgItem(kCmdTopicClose)->IsWindowEnabled());
    TextString text;
    // With nothing to select, the call reports status 10250 and not an ok with empty text, so a
    // caller can tell the two apart.
    EXPECT_EQ(10250, panel.GetSelectedText(text));
  }
  frame.DestroyWindow();
}

}  // namespace
