// The reference tool window under Wine: its text pane, history, saved
// places and their menus and dialog, its own file, the library it opens
// over the shipped collection, and its frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/App.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"
#include "kit/DialogTemplate.h"
#include "kit/ListControl.h"
#include "kit/tests/KitTest.h"
#include "reference/ItemListWindow.h"
#include "reference/OwnSavedList.h"
#include "render/FormattedText.h"
#include "render/ResourceString.h"
#include "standins/retrieval/core/tests/Fixture.h"

// The one application object of the test program. The fixture reaches it through AfxGetApp to set
// and clear the main window.
CWinApp theApp("taxdesk");

namespace {

// Starts the framework from a test environment, so it runs after the static objects are built and
// before the first test makes a window.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
// The variable exists to make the registration happen during static initialization, before the
// tests run. GoogleTest takes ownership of the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

// Compiles the collection's sources into one library file the first time it is asked, and
// afterwards returns the remembered path. The file is closed when the function returns, so the
// caller can open it at once. Sources and result are handled in binary mode, which keeps line ends
// and bytes unchanged.
std::string ShippedCollection() {
  static std::string path;
  if (!path.empty()) return path;
  std::map<std::string, std::string> files;
  for (const char* n : {"collection.txt", "glossary.rtx", "i1120.rtx", "i1120s.rtx", "i1120sch.rtx", "iforms.rtx",
                        "toc.rtx"}) {
    std::ifstream f(std::string(TD_REFERENCE_SOURCE) + "\\" + n, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    files[n] = s.str();
  }
  std::string error;
  std::vector<uint8_t> bytes = rettest::CompileSources(files, &error);
  EXPECT_EQ(error, "");
  path = std::string(TD_TEST_OUT) + "\\tool1120.rcl";
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A page provider that writes its heading and counts its calls.
class FakeProvider : public ItemContentProvider {
 public:
  explicit FakeProvider(const char* heading, StatusCode answer = kStatusOk) : heading_(heading), answer_(answer) {}
  StatusCode GetContent(FormInstance*, const NameKey&, FormattedText* text, uint16_t*) override {
    ++calls;
    // An error answer leaves the text untouched, but the call has been counted already.
    if (answer_) return answer_;
    return ParseMarkup(("<b>" + heading_ + "</b><p>Text of the page.").c_str(), text);
  }
  int calls = 0;

 private:
  std::string heading_;
  StatusCode answer_;
};

// Stands in for the program around the window: it answers from fields a test can set and records
// what the window asked. Every type that has a file name gets the same compiled collection, so
// tests tell libraries apart by type and not by content.
class FakeModule : public ReferenceToolModule {
 public:
  // The balance and the two totals are kept apart. A window that released twice would show up in
  // released and in a negative uses.
  int TakeUse() override {
    ++uses;
    ++taken;
    return 1;
  }
  void ReleaseUse() override {
    --uses;
    ++released;
  }
  ItemContentProvider* FindListedItem(uint16_t namesId, TextString* name) override {
    asked.push_back(namesId);
    // The text is in menu form, with a single ampersand marking the access key and a double one
    // standing for a real ampersand. The caption test relies on this.
    if (name) name->AssignText("&Help for this && that");
    return provider;
  }
  int GetTypeCount() const override { return int(types.size()); }
  uint16_t GetTypeAt(int index) const override { return types[size_t(index)]; }
  int FindItemFile(uint16_t type, int prompt) override {
    // Recorded before the answer is chosen, so a search that finds nothing is listed too.
    found.push_back({type, prompt});
    return missing.count(type) ? 0 : fileThere;
  }
  StatusCode BuildItemFileName(uint16_t type, TextString& out) override {
    // Answering an error here means that the program has no such library at all, which is a
    // different case from a file that is named but not found.
    if (unnamed.count(type)) return 10250;
    return out.AssignText(ShippedCollection().c_str());
  }
  StatusCode GetContextItemName(uint16_t, FormInstance*, const NameKey&, TextString& out) override {
    return out.AssignText(itemName.c_str());
  }
  std::string GetDataFolder() const override { return std::string(TD_TEST_OUT) + "\\"; }
  // Knows one text, "1120"; 0 means that no type has that name.
  uint16_t FindTypeByText(const char* text) override { return std::string(text) == "1120" ? 25750 : 0; }
  StatusCode AddToWindow(uint16_t type, const char* name, int) override {
    added.push_back(std::to_string(type) + " " + name);
    return kStatusOk;
  }
  std::vector<std::string> added;

  int uses = 0, taken = 0, released = 0;
  int fileThere = 1;
  std::set<uint16_t> missing, unnamed;              // files not found; types without a file name
  std::vector<std::pair<uint16_t, int>> found;      // each file looked for, with its prompt flag
  std::vector<uint16_t> types = {25750};
  std::vector<uint16_t> asked;
  ItemContentProvider* provider = nullptr;
  std::string itemName;
};

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saved places file and the remembered frame rectangle both outlive a window, so each test
    // clears them first. Otherwise a test would start with the places or the position that the one
    // before it left.
    std::remove(OwnFile().c_str());
    ::SetRectEmpty(&ToolFrameWindow::RememberedRect());
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                               nullptr));
    AfxGetApp()->m_pMainWnd = &main_;
    module_.provider = &provider_;
    // Whatever the hook reports through this callback fails the running test.
    AfxTestHook::Begin([](const char* what) { ADD_FAILURE() << what; });
  }
  void TearDown() override {
    // The tool's frame was opened on main_, so it has to go first, and while the hook is still
    // active.
    Close();
    AfxTestHook::End();
    AfxGetApp()->m_pMainWnd = nullptr;
    main_.DestroyWindow();
  }
  static std::string OwnFile() { return std::string(TD_TEST_OUT) + "\\REFPLACE.DAT"; }
  // The window and its frame are two objects. The window is made with no list and no copy of a
  // form, and OpenInFrame then gives it the frame that the tests move, minimise and close.
  ItemListWindow* Open() {
    window_ = CreateReferenceListWindow(nullptr, nullptr, &module_);
    EXPECT_NE(window_, nullptr);
    frame_ = window_ ? window_->OpenInFrame(&main_) : nullptr;
    EXPECT_NE(frame_, nullptr);
    return window_;
  }
  void Close() {
    // A command such as Back may have destroyed the frame already. Tests that expect this set
    // frame_ to null, so the frame is not touched again here.
    if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    frame_ = nullptr;
    // The window object stays after its frame is destroyed and belongs to the fixture, which has
    // to delete it.
    delete window_;
    window_ = nullptr;
  }
  // SendMessage returns after the command has been handled, so a test can check the result on its
  // next line.
  void Command(UINT id) { window_->SendMessage(WM_COMMAND, id, 0); }
  std::string Title(uint16_t index) {
    StatusCode st = kStatusOk;
    ReferenceItem* r = window_->GetHistory().GetAt(st, index);
    // An index without an entry gives an empty string, so a comparison fails instead of the test
    // crashing.
    return r ? r->title.Text() : "";
  }
  std::vector<std::string> MenuTexts(CMenu& menu) {
    std::vector<std::string> out;
    for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) {
      char text[128] = "";
      menu.GetMenuString(i, text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }

  CWnd main_;
  FakeModule module_;
  FakeProvider provider_{"Line 1a. Gross receipts or sales"};
  ItemListWindow* window_ = nullptr;
  CFrameWnd* frame_ = nullptr;
};

// Records the messages a window receives.
struct Recorder {
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Notes the scroll messages but passes each message on to the old procedure, so the control
    // keeps working while it is watched.
    if (m == WM_VSCROLL) seen.push_back({m, wp});
    return CallWindowProcA(old, w, m, wp, lp);
  }
  // A window procedure is called without an object, so the old procedure and the list have to be
  // static.
  static WNDPROC old;
  static std::vector<std::pair<UINT, WPARAM>> seen;
};
WNDPROC Recorder::old = nullptr;
std::vector<std::pair<UINT, WPARAM>> Recorder::seen;

TEST_F(ToolTest, ThePaneKeepsItsFirstProviderAndRefusesToRefreshWithout) {
  Open();
  TextViewPane* pane = window_->GetTextPane();
  ASSERT_NE(pane, nullptr);
  FakeProvider other("Other");
  struct Step {
    ItemContentProvider* set;
    // A provider is taken only while the pane has none. Setting the second one over the first is
    // ignored, and null has to clear the pane before another is accepted.
    ItemContentProvider* expected;
  } steps[] = {{&provider_, &provider_}, {&other, &provider_}, {nullptr, nullptr}, {&other, &other}};
  for (const Step& s : steps) {
    pane->SetProvider(s.set);
    EXPECT_EQ(pane->GetProvider(), s.expected);
  }
  pane->SetProvider(nullptr);
  pane->SetText("some topic");
  EXPECT_EQ(pane->Refresh(), kStatusNoProvider);
  EXPECT_EQ(pane->IsLoaded(), 0);
  // The pane stays dirty after the refused refresh, so the text is still waiting to be shown once
  // a provider is there.
  EXPECT_EQ(pane->IsDirty(), 1);

  // No topic and no field: the default page.
  pane->SetProvider(&other);
  pane->SetText("");
  EXPECT_EQ(pane->Refresh(), kStatusOk);
  EXPECT_EQ(pane->IsLoaded(), 1);
  ASSERT_NE(pane->GetTextControl()->GetContentText(), nullptr);
  EXPECT_NE(pane->GetTextControl()->GetContentText()->PlainText().find("No help page"), std::string::npos);
  // The default page comes from the pane itself, so the provider is not called.
  EXPECT_EQ(other.calls, 0);
  StatusCode st = kStatusOk;
  TextString heading;
  pane->FindElementText(st, heading);
  EXPECT_EQ(st, kStatusOk);
  EXPECT_STREQ(heading.Text(), "No help page");
}

TEST_F(ToolTest, ScrollingToALineIsOneVerticalScrollWithTheLineInItsHighWord) {
  Open();
  HWND control = window_->GetTextPane()->GetTextControl()->m_hWnd;
  Recorder::seen.clear();
  Recorder::old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder::Proc)));
  window_->GetTextPane()->ScrollToLine(12);
  // Put back before the checks, because a failing ASSERT leaves the test at once and the control
  // would keep the recording procedure.
  SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder::old));
  ASSERT_EQ(Recorder::seen.size(), 1u);
  EXPECT_EQ(LOWORD(Recorder::seen[0].second), SB_THUMBPOSITION);
  // The whole word parameter is 12 * 65536 + 4, which is 0xC0004.
  EXPECT_EQ(HIWORD(Recorder::seen[0].second), 12);
}

TEST_F(ToolTest, ModesShowTheirPagesAndBackStepsThroughTheHistory) {
  Open();
  EXPECT_EQ(module_.taken, 1);
  EXPECT_EQ(window_->ShowTopic(1, "first"), kStatusOk);
  // The message does what ShowTopic does, with the mode in the first parameter and the topic's
  // address in the second. The string is read while SendMessage runs, so it need not live longer.
  EXPECT_EQ(window_->SendMessage(kMsgToolShowTopic, 2, reinterpret_cast<LPARAM>("second")), 0);
  EXPECT_EQ(window_->GetMode(), 2);
  EXPECT_EQ(window_->GetSelector()->GetValue(), 25842);
  ASSERT_EQ(window_->GetHistory().GetCount(), 2);
  EXPECT_EQ(Title(0), "Line instructions");
  EXPECT_EQ(module_.asked.back(), 11263);
  char caption[128] = "";
  ::GetWindowTextA(frame_->m_hWnd, caption, sizeof caption);
  // The name arrived as "&Help for this && that". The single ampersand is dropped and the double
  // one becomes one.
  EXPECT_STREQ(caption, "Help for this & that");
  // Text entries never share an item handle.
  StatusCode st = kStatusOk;
  EXPECT_EQ(window_->GetHistory().GetAt(st, 0)->itemHandle, window_->GetHistory().GetAt(st, 1)->itemHandle + 1);

  // 3040 with a mode shows that mode's page.
  EXPECT_EQ(window_->SendMessage(kMsgToolShow, 4, 0), 0);
  EXPECT_EQ(window_->GetMode(), 4);
  EXPECT_EQ(window_->GetSelector()->GetValue(), 25844);
  EXPECT_EQ(window_->GetHistory().GetCount(), 2);  // a mode page without topic or field is not a place
  // The mode 4 page never entered the history, so Back takes off "second" and lands on "first", in
  // mode 1.
  Command(kCmdToolBack);
  ASSERT_EQ(window_->GetHistory().GetCount(), 1);
  EXPECT_EQ(window_->GetMode(), 1);
  EXPECT_STREQ(window_->GetTextPane()->GetTopic().Text(), "first");
  // Back stays enabled: from the last place it closes the window.
  CCmdUI ui;
  ui.m_nID = kCmdToolBack;
  ui.DoUpdate(window_, FALSE);
  EXPECT_TRUE(ui.m_bEnabled);

  // With one entry Back closes the window, giving back its use once.
  Command(kCmdToolBack);
  EXPECT_FALSE(::IsWindow(frame_->m_hWnd));
  // The window closed itself, so the fixture must not use the frame again in Close.
  frame_ = nullptr;
  EXPECT_EQ(module_.uses, 0);
  EXPECT_EQ(module_.released, 1);
  EXPECT_EQ(ItemListWindow::GetInstance(), nullptr);
}

TEST_F(ToolTest, AnnouncedFormCopiesCloseTheWindowOnlyWhenItShowsThem) {
  Open();
  // These are bare addresses with no object behind them. The test depends on the window comparing
  // them and not reading through them.
  FormInstance* current = reinterpret_cast<FormInstance*>(0x1000);
  FormInstance* other = reinterpret_cast<FormInstance*>(0x2000);
  ItemListPlace place = {current, NameKey()};
  window_->SendMessage(kMsgToolSetField, 0, reinterpret_cast<LPARAM>(&place));
  EXPECT_EQ(window_->GetCurrentCopy(), current);
  MSG msg;
  // The close may be posted instead of done at once, so the queue is emptied before looking
  // whether the frame is still there.
  window_->SendMessage(kMsgFormCopyClosing, 0, reinterpret_cast<LPARAM>(other));
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(::IsWindow(frame_->m_hWnd));
  window_->SendMessage(kMsgFormCopyClosing, 0, reinterpret_cast<LPARAM>(current));
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_FALSE(::IsWindow(frame_->m_hWnd));
  frame_ = nullptr;
  EXPECT_EQ(module_.released, 1);
}

TEST_F(ToolTest, TheTwentiethSaveIsRefusedAndMenusCutTheirNames) {
  Open();
  NamedReferenceList list;
  // The list is the test's own, on the stack; the window uses it but must not delete it.
  window_->SetList(&list);
  window_->ShowTopic(1, "page");
  for (int i = 0; i < 18; ++i) Command(kCmdToolSave);
  ASSERT_EQ(list.GetCount(), 18);
  StatusCode st = kStatusOk;
  // A saved place gets a handle of its own, one after that of the history entry it was made from.
  EXPECT_EQ(list.GetAt(st, 0)->itemHandle, window_->GetHistory().GetAt(st, 0)->itemHandle + 1);
  Command(kCmdToolSave);  // the 19th is taken
  EXPECT_EQ(list.GetCount(), 19);
  // The answer has to be queued first, because the command does not return until the message box
  // is closed.
  AfxTestHook::QueueMessageBox(IDOK);
  Command(kCmdToolSave);
  EXPECT_EQ(list.GetCount(), 19);
  ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
  EXPECT_NE(std::string(AfxTestHook::Transcript()[0].text).find("19 saved places"), std::string::npos);

  // Saved menu: leading blanks go, names are cut to 65.
  auto* first = static_cast<NamedReference*>(list.GetAt(st, 0));
  first->name.AssignText(("   " + std::string(80, 'x')).c_str());
  CMenu menu;
  menu.CreatePopupMenu();
  // The menu begins with one placeholder item, and filling replaces it with the entries, each with
  // the next command number from kCmdSavedFirst on.
  menu.AppendMenu(MF_STRING, kCmdSavedFirst, ".");
  window_->FillSavedMenu(&menu);
  std::vector<std::string> texts = MenuTexts(menu);
  ASSERT_EQ(texts.size(), 19u);
  EXPECT_EQ(texts[0], std::string(65, 'x'));
  EXPECT_EQ(menu.GetMenuItemID(18), UINT(kCmdSavedFirst + 18));

  // An empty list shows the none text, disabled.
  list.DeleteAll();
  window_->FillSavedMenu(&menu);
  // The same menu is filled again, so this also shows that the 19 old entries are taken out first.
  EXPECT_EQ(MenuTexts(menu), std::vector<std::string>{"(No saved places)"});
  EXPECT_TRUE(menu.GetMenuState(kCmdSavedFirst, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(ToolTest, TheHistoryMenuShowsTheNewestTenWithTheCurrentChecked) {
  Open();
  // Even pages use mode 1 and odd ones mode 2. The newest is page 11 in mode 2, titled "Line
  // instructions", and the one before it is page 10 in mode 1, titled "Help".
  for (int i = 0; i < 12; ++i) window_->ShowTopic(i % 2 ? 2 : 1, ("page " + std::to_string(i)).c_str());
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCmdHistoryFirst, ".");
  window_->FillHistoryMenu(&menu);
  std::vector<std::string> texts = MenuTexts(menu);
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "Line instructions");
  EXPECT_EQ(texts[1], "Help");
  EXPECT_TRUE(menu.GetMenuState(kCmdHistoryFirst, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(menu.GetMenuState(kCmdHistoryFirst + 1, MF_BYCOMMAND) & MF_CHECKED);

  // Choosing an older entry shows it again as the newest.
  Command(kCmdHistoryFirst + 3);
  EXPECT_STREQ(window_->GetTextPane()->GetTopic().Text(), "page 8");
  Command(kCmdHistoryFirst);  // the current place: nothing
  EXPECT_STREQ(window_->GetTextPane()->GetTopic().Text(), "page 8");
}

TEST_F(ToolTest, TheOrganizeDialogDeletesTheSelectedEntryAndKeepsTheLine) {
  Open();
  NamedReferenceList list;
  window_->SetList(&list);
  for (const char* name : {"one", "two", "three"}) {
    StatusCode st = kStatusOk;
    NamedReference* r = new NamedReference(new TopicTarget(&st, 1, name, nullptr, NameKey()));
    r->name.AssignText(name);
    list.Add(r);
  }
  // The values start at -1, so the checks fail if the dialog never opens and the function below
  // never runs.
  struct Seen {
    int count = -1, selected = -1, deleteEnabled = -1;
  } afterMiddle, afterAll;
  // The function works on the open dialog, and Cancel then ends it. The list is empty afterwards
  // all the same, so a deletion takes effect at once and Cancel does not undo it.
  AfxTestHook::QueueDialog(kDialogNamedReferences, IDCANCEL, [&](CWnd* dialog) {
    auto* d = static_cast<NamedReferenceDialog*>(dialog);
    ListControl* box = d->GetList();
    ASSERT_NE(box, nullptr);
    box->SetCurSel(1);
    HWND del = ::GetDlgItem(d->m_hWnd, 25805);
    ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(25805, BN_CLICKED), reinterpret_cast<LPARAM>(del));
    afterMiddle = {box->GetCount(), box->GetCurSel(), ::IsWindowEnabled(del) ? 1 : 0};
    for (int i = 0; i < 2; ++i)
      ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(25805, BN_CLICKED), reinterpret_cast<LPARAM>(del));
    afterAll = {box->GetCount(), box->GetCurSel(), ::IsWindowEnabled(del) ? 1 : 0};
  });
  Command(kCmdToolOrganize);
  EXPECT_EQ(afterMiddle.count, 2);
  EXPECT_EQ(afterMiddle.selected, 1);  // the same line, now "three"
  EXPECT_EQ(afterMiddle.deleteEnabled, 1);
  EXPECT_EQ(afterAll.count, 0);
  EXPECT_EQ(afterAll.deleteEnabled, 0);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ToolTest, WithoutAReturnListTheOwnFileIsWrittenOnCloseAndReadOnTheNextOpening) {
  Open();
  // No list was set on the window, so the save goes to the window's own list, the one kept in the
  // file.
  window_->ShowTopic(4, "home:30100");
  Command(kCmdToolSave);
  EXPECT_FALSE(std::ifstream(OwnFile()).good());  // not before the window closes
  Close();
  EXPECT_TRUE(std::ifstream(OwnFile()).good());

  Open();
  NamedReferenceList& own = window_->GetListInUse();
  ASSERT_EQ(own.GetCount(), 1);
  StatusCode st = kStatusOk;
  // The saved name is the title of the mode 4 page, not the topic text.
  EXPECT_STREQ(static_cast<NamedReference*>(own.GetAt(st, 0))->name.Text(), "Calculations");
  Command(kCmdSavedFirst);
  EXPECT_EQ(window_->GetMode(), 4);
  EXPECT_STREQ(window_->GetTextPane()->GetTopic().Text(), "home:30100");

  // A damaged file never stops the window closing.
  Close();
  std::ofstream(OwnFile(), std::ios::binary | std::ios::trunc) << "\x00\x05zz";
  Open();
  EXPECT_EQ(window_->GetListInUse().GetCount(), 0);
  Close();
}

TEST_F(ToolTest, WideningMovesTheCloseButtonAndTheSelectorWithTheRightEdge) {
  Open();
  RECT before, after, frame;
  ButtonElement* close = window_->GetCloseButton();
  ASSERT_NE(close, nullptr);
  close->GetWindowRect(&before);
  // Inside the window, 60 pixels from its right edge.
  RECT client, inside = before;
  window_->GetClientRect(&client);
  ::MapWindowPoints(nullptr, window_->m_hWnd, reinterpret_cast<POINT*>(&inside), 2);
  // The button's rectangle was mapped from screen to window coordinates, so it can be compared
  // with the client width.
  EXPECT_EQ(client.right - 60, inside.left);
  EXPECT_EQ(4, inside.top);
  frame_->GetWindowRect(&frame);
  // The frame grows by 40 pixels to the right while its corner stays. The button must move by the
  // same 40 and keep its width.
  frame_->SetWindowPos(nullptr, 0, 0, frame.right - frame.left + 40, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER);
  close->GetWindowRect(&after);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // Made in a window of another size, it still lands inside.
  Close();
  window_ = CreateReferenceListWindow(nullptr, nullptr, &module_);
  ASSERT_NE(window_, nullptr);
  // Here the window is a plain child of main_ without a tool frame, so frame_ stays null and Close
  // just deletes the window. It is made 900 pixels wide and then narrowed to 300, which puts the
  // button at 300 - 60 = 240.
  ASSERT_TRUE(window_->Create(nullptr, "tool", WS_CHILD | WS_VISIBLE, CRect(0, 0, 900, 300), &main_, 0xE900));
  window_->MoveWindow(0, 0, 300, 200, TRUE);
  window_->GetCloseButton()->GetWindowRect(&after);
  ::MapWindowPoints(nullptr, window_->m_hWnd, reinterpret_cast<POINT*>(&after), 2);
  EXPECT_EQ(240, after.left);
  RECT content = window_->GetContentRect();
  EXPECT_EQ(content.left, 1);
  EXPECT_EQ(content.top, 31);
}

TEST(ToolFrame, TheFirstPlacementDependsOnTheScreenWidth) {
  struct Case {
    int width;
    POINT offset;
  } cases[] = {{640, {50, 10}}, {699, {50, 10}}, {700, {100, 100}}, {800, {100, 100}}};
  // The change comes at exactly 700: a screen of 699 still gets the small offset and one of 700
  // the large one.
  for (const Case& c : cases) {
    POINT p = ToolFrameWindow::FirstOffset(c.width);
    EXPECT_EQ(p.x, c.offset.x) << c.width;
    EXPECT_EQ(p.y, c.offset.y) << c.width;
  }
}

TEST_F(ToolTest, TheFrameRemembersWhereItWasLeftUnlessMinimised) {
  Open();
  frame_->MoveWindow(30, 40, 500, 380, TRUE);
  Close();
  Open();
  RECT r;
  frame_->GetWindowRect(&r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  frame_->ShowWindow(SW_MINIMIZE);
  Close();
  // A minimised frame leaves the rectangle empty, the same state SetUp starts from, so no place is
  // remembered.
  EXPECT_TRUE(::IsRectEmpty(&ToolFrameWindow::RememberedRect()));
}

TEST_F(ToolTest, ALibraryOpensAtTheFieldsItemAndSelectingItAgainOnlySwitches) {
  Open();
  window_->SetScreenDpi(120);
  window_->ShowTopic(1, "page");
  // The first parameter can be a library's type in place of a mode; the text then names an item in
  // that library.
  EXPECT_EQ(window_->SendMessage(kMsgToolShowTopic, 25750, reinterpret_cast<LPARAM>("i1120.l1a")), 0);
  ASSERT_NE(window_->GetViewer(), nullptr);
  EXPECT_EQ(window_->GetViewer()->GetZoom(), 72);
  // The bit 0x10 in the mode says that a library is shown, not the text pane.
  EXPECT_TRUE(window_->GetMode() & 0x10);
  EXPECT_FALSE(window_->GetTextPane()->IsWindowVisible());
  EXPECT_EQ(window_->GetSelector()->GetValue(), 25830);
  // The selector has the modes' entries and the library's (its type + 80).
  EXPECT_EQ(window_->GetSelector()->Entries(), (std::vector<uint16_t>{25841, 25842, 25844, 25830}));
  auto* view = dynamic_cast<LibraryViewWindow*>(window_->GetViewer());
  ASSERT_NE(view, nullptr);
  TextString caption;
  view->GetCaption(caption);
  StatusCode st = kStatusOk;
  ReferenceItem* newest = window_->GetHistory().GetAt(st, 0);
  ASSERT_NE(newest, nullptr);
  EXPECT_STREQ(newest->title.Text(), "Line 1a. Gross receipts or sales");
  uint16_t count = window_->GetHistory().GetCount();

  // Back to the text pane, then the same library again: the panes switch and
  // its newest place is the newest again.
  window_->ShowMode(1);
  uint16_t afterMode = window_->GetHistory().GetCount();
  LibraryWindow* viewer = window_->GetViewer();
  window_->SelectLibrary(25750);
  // The same pointer shows that the library window was kept and shown again, not rebuilt.
  EXPECT_EQ(window_->GetViewer(), viewer);
  EXPECT_TRUE(window_->GetViewer()->IsWindowVisible());
  EXPECT_FALSE(window_->GetTextPane()->IsWindowVisible());
  // Coming back adds one history entry, a repeat of the library's newest place, so Back can still
  // step to what was shown in between.
  EXPECT_EQ(window_->GetHistory().GetCount(), afterMode + 1);
  EXPECT_STREQ(window_->GetHistory().GetAt(st, 0)->title.Text(), "Line 1a. Gross receipts or sales");
  EXPECT_GE(count, 2);

  // A library whose file is not found leaves everything as it was.
  module_.fileThere = 0;
  window_->ShowMode(2);
  int selector = window_->GetSelector()->GetValue();
  window_->SelectLibrary(25750);
  EXPECT_EQ(window_->GetSelector()->GetValue(), selector);
  EXPECT_TRUE(window_->GetTextPane()->IsWindowVisible());
}

TEST_F(ToolTest, EachSelectorEntryHoldsItsWholeTextAndAClickAnywhereInItPicksIt) {
  Open();
  window_->ShowMode(1);
  HeadingSelector* selector = window_->GetSelector();
  ASSERT_NE(selector, nullptr);
  const std::vector<uint16_t>& ids = selector->Entries();
  ASSERT_EQ(ids.size(), selector->Texts().size());
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.back(), 25830);
  EXPECT_EQ(selector->Texts().back(), "Form 1120 instructions");
  RECT client;
  selector->GetClientRect(&client);
  // The text is measured here separately with the default GUI font, so the entry heights are
  // checked against real text sizes and not against the selector's own numbers.
  HDC dc = ::GetDC(selector->m_hWnd);
  HGDIOBJ font = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics;
  ::GetTextMetricsA(dc, &metrics);
  int bottom = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& text = selector->Texts()[i];
    RECT r = selector->EntryRect(int(i));
    // Entries follow one another down the selector, as wide as it is.
    EXPECT_EQ(r.top, bottom) << text;
    EXPECT_EQ(r.right - r.left, client.right) << text;
    bottom = r.bottom;
    // The text broken at the entry's width fits inside it, inset.
    RECT t = {0, 0, client.right - 6, 0};
    ::DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    // The width leaves 3 pixels on each side, and the height must leave 8 in all around the
    // measured lines.
    EXPECT_LE(t.bottom - t.top + 8, r.bottom - r.top) << text;
    EXPECT_LE(t.right - t.left, client.right - 6) << text;
  }
  // The library's name is longer than the selector is wide: two lines.
  RECT one = {0, 0, 10000, 0};
  ::DrawTextA(dc, "Form 1120 instructions", -1, &one, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  // Fonts differ between systems. The two line check applies only where the name really is too
  // wide for one line.
  if (one.right > client.right - 6) {
    EXPECT_GE(selector->EntryRect(int(ids.size()) - 1).bottom - selector->EntryRect(int(ids.size()) - 1).top,
              2 * metrics.tmHeight + 4);
  }
  ::SelectObject(dc, font);
  ::ReleaseDC(selector->m_hWnd, dc);
  // An index past the last entry gives a rectangle whose bottom is 0, not an error.
  EXPECT_EQ(selector->EntryRect(int(ids.size())).bottom, 0);

  // A click just above an entry's foot picks that entry; below the last, none.
  RECT last = selector->EntryRect(int(ids.size()) - 1);
  selector->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(client.right / 2, last.bottom - 2));
  EXPECT_EQ(selector->GetValue(), 25830);
  EXPECT_TRUE(window_->GetMode() & 0x10);
  RECT first = selector->EntryRect(0);
  selector->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(client.right / 2, first.bottom - 1));
  EXPECT_EQ(selector->GetValue(), ids.front());
  // There may be no room below the last entry. If there is, a click there must leave the value as
  // it was.
  if (last.bottom + 2 < client.bottom) {
    selector->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(client.right / 2, last.bottom + 1));
    EXPECT_EQ(selector->GetValue(), ids.front());
  }
}

// A bitmap of the resource module drawn into a canvas of its size.
std::unique_ptr<Canvas> BitmapPixels(uint16_t id) {
  HBITMAP bitmap =
      static_cast<HBITMAP>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0));
  // Null means the resource was not found. The callers check for it before reading pixels.
  if (bitmap == nullptr) return nullptr;
  BITMAP b;
  ::GetObject(bitmap, sizeof b, &b);
  auto canvas = std::make_unique<Canvas>(b.bmWidth, b.bmHeight);
  HDC src = ::CreateCompatibleDC(canvas->dc());
  // A bitmap cannot be deleted while it is selected, so the old one is kept and put back before
  // the clean-up.
  HGDIOBJ old = ::SelectObject(src, bitmap);
  ::BitBlt(canvas->dc(), 0, 0, b.bmWidth, b.bmHeight, src, 0, 0, SRCCOPY);
  ::SelectObject(src, old);
  ::DeleteDC(src);
  ::DeleteObject(bitmap);
  return canvas;
}

// The close button is as wide as its caption needs and its face covers it
// from edge to edge.
TEST_F(ToolTest, TheCloseButtonsFaceHoldsItsCaption) {
  Open();
  ButtonElement* close = window_->GetCloseButton();
  ASSERT_NE(close, nullptr);
  RECT client;
  close->GetClientRect(&client);
  SIZE caption = {0, 0};
  ASSERT_EQ(close->GetTextStyle().Measure(&caption), kStatusOk);
  EXPECT_GT(caption.cx, 0);
  EXPECT_LE(caption.cx + 8, client.right);
  Canvas drawn(client.right, client.bottom);
  // Asks for the button's drawing by hand, as Windows does for an owner-drawn control, but with
  // the canvas as its target, so the pixels do not depend on what is visible on the screen.
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = kChildCloseButton;
  dis.hwndItem = close->m_hWnd;
  dis.hDC = drawn.dc();
  dis.rcItem = client;
  window_->SendMessage(WM_DRAWITEM, kChildCloseButton, LPARAM(&dis));
  // The normal face's left and right caps, read from its bitmap.
  std::unique_ptr<Canvas> faces = BitmapPixels(25858);
  ASSERT_NE(faces, nullptr);
  const int y = client.bottom / 2;
  // The button and the bitmap differ in width, so the right cap is counted from each one's own
  // right edge: x = 2 compares the third column from the right in both.
  for (int x : {0, 2, 4}) {
    EXPECT_EQ(drawn.At(x, y), faces->At(x, y)) << x;
    EXPECT_EQ(drawn.At(client.right - 1 - x, y), faces->At(faces->Width() - 1 - x, y)) << x;
  }
}

// The current entry's face keeps its ring a few pixels inside its edge
// however tall the entry is, and the entry's text stays inside the ring.
TEST_F(ToolTest, TheCurrentEntrysRingStaysAroundItsText) {
  Open();
  HeadingSelector* selector = window_->GetSelector();
  ASSERT_NE(selector, nullptr);
  const std::vector<uint16_t>& ids = selector->Entries();
  ASSERT_FALSE(ids.empty());
  RECT client;
  selector->GetClientRect(&client);
  Canvas drawn(client.right, client.bottom);
  // The ring's colour in the current face (the third of four).
  std::unique_ptr<Canvas> faces = BitmapPixels(25805);
  ASSERT_NE(faces, nullptr);
  // The four faces are stacked in one bitmap. The third starts at row 2 * cell and ends at row 3 *
  // cell - 1, so the ring is read 3 rows in from the top and 3 rows in from the bottom.
  const int cell = faces->Height() / 4;
  const COLORREF ring = faces->At(faces->Width() / 2, 2 * cell + 3);
  EXPECT_EQ(ring, faces->At(faces->Width() / 2, 3 * cell - 4));
  // Each entry current in turn, the library's two-line one among them.
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(selector->Texts()[i]);
    selector->SetValue(ids[i]);
    selector->Draw(drawn.dc());
    const RECT r = selector->EntryRect(int(i));
    // Starts and stops 5 pixels from the sides to keep clear of the corners. Since r.bottom is one
    // past the last row, r.bottom - 4 lies as far inside as r.top + 3 does.
    for (int x = r.left + 5; x < r.right - 5; ++x) {
      ASSERT_EQ(drawn.At(x, r.top + 3), ring) << x;
      ASSERT_EQ(drawn.At(x, r.bottom - 4), ring) << x;
    }
    for (int y = r.top + 5; y < r.bottom - 5; ++y) {
      ASSERT_EQ(drawn.At(r.left + 3, y), ring) << y;
      ASSERT_EQ(drawn.At(r.right - 4, y), ring) << y;
    }
  }
}

// Every collection a return's library offers has its name (the file stem
// under ref\), its menu and selector text (its base type + 70) and the
// layout of its library window (base type + 50).
TEST(LibraryTypes, EachOfferedCollectionHasItsNameTextAndWindowLayout) {
  // The last three types share the base 25757, so they have one menu text, 25827, and one window
  // layout, 25807, but each has its own name.
  struct Case {
    uint16_t type, base;
    const char* name;
    const char* menu;
  } cases[] = {
      {25750, 25750, "1120", "Form 1120 instructions"},
      {25752, 25752, "1065", "Form 1065 instructions"},
      {25754, 25754, "1040", "Schedule C instructions"},
      {25757, 25757, "990", "Exempt organization instructions"},
      {25759, 25757, "990PF", "Exempt organization instructions"},
      {25761, 25757, "990T", "Exempt organization instructions"},
  };
  for (const Case& c : cases) {
    ResourceString name(c.type), menu(uint16_t(c.base + 70));
    EXPECT_STREQ(name.Text() ? name.Text() : "", c.name) << c.type;
    EXPECT_STREQ(menu.Text() ? menu.Text() : "", c.menu) << c.type;
    DialogTemplate layout;
    EXPECT_EQ(layout.LoadPanel(AfxGetResourceHandle(), uint16_t(c.base + 50)), kStatusOk) << c.type;
    EXPECT_GE(layout.Count(), 2) << c.type << ": the header pane and the text";
  }
}

TEST_F(ToolTest, ANewLibraryStartsAtTheScreensTextSize) {
  struct Case {
    int dpi;
    LONG zoom;
  } cases[] = {{96, 100}, {120, 72}};
  for (const Case& c : cases) {
    // The text size is set when a library window is made, so each resolution needs a new tool
    // window.
    Open();
    window_->SetScreenDpi(c.dpi);
    window_->SelectLibrary(25750);
    ASSERT_NE(window_->GetViewer(), nullptr) << c.dpi;
    EXPECT_EQ(window_->GetViewer()->GetZoom(), c.zoom) << c.dpi;
    Close();
  }
}

// Contents in a library window: the library of the own-contents type shows
// its contents place; another opens the contents library (here a fixture of
// that type over the shipped collection, in its fixed-header window) once
// its file is found, the preparer asked for it; without the file nothing
// changes; where the program names no contents library, the library's own
// contents place serves.
TEST_F(ToolTest, ContentsOpensTheContentsLibraryWhenItsFileIsFound) {
  struct Case {
    const char* name;
    uint16_t shown;  // the library whose Contents is chosen
    bool missing, unnamed;
    uint16_t after;  // the library shown afterwards
    bool ownPlace;   // its own contents place shown
  } cases[] = {
      {"found", 25750, false, false, kTypeContentsLibrary, false},
      {"not found", 25750, true, false, 25750, false},
      {"no contents library", 25750, false, true, 25750, true},
      {"own contents", 25757, false, false, 25757, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module_.types = {25750, 25757, kTypeContentsLibrary};
    module_.missing.clear();
    module_.unnamed.clear();
    if (c.missing) module_.missing.insert(kTypeContentsLibrary);
    if (c.unnamed) module_.unnamed.insert(kTypeContentsLibrary);
    Open();
    window_->SelectLibrary(c.shown);
    auto* viewer = dynamic_cast<LibraryViewWindow*>(window_->GetViewer());
    ASSERT_NE(viewer, nullptr);
    // Moves to a known place first, so that a jump to the contents place can be seen as a change.
    ASSERT_EQ(viewer->GoToStart(1), kStatusOk);
    ReferenceItem start;
    viewer->GetPane(kPaneA)->GetView()->GetCurrentReference(start);
    // Opening the library has looked for files as well. Clearing the list leaves only the searches
    // that Contents makes.
    module_.found.clear();
    viewer->SendMessage(WM_COMMAND, kCmdContents, 0);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ASSERT_NE(window_->GetLibrary(), nullptr);
    EXPECT_EQ(window_->GetLibrary()->GetIndex(), c.after);
    const bool asked = std::find(module_.found.begin(), module_.found.end(),
                                 std::make_pair(uint16_t(kTypeContentsLibrary), 1)) != module_.found.end();
    // No search is expected where the program names no contents library, or where the shown
    // library, 25757, uses its own contents.
    EXPECT_EQ(asked, !c.unnamed && c.shown != 25757) << "the contents library's file, with the prompt";
    if (c.after == kTypeContentsLibrary) {
      EXPECT_NE(dynamic_cast<LibraryFixedHeaderWindow*>(window_->GetViewer()), nullptr);
    } else {
      // The same window must still be there. Its place has moved only in the two rows where its
      // own contents serve; with the file missing it stays put.
      ASSERT_EQ(window_->GetViewer(), viewer);
      ReferenceItem now;
      viewer->GetPane(kPaneA)->GetView()->GetCurrentReference(now);
      EXPECT_EQ(!now.IsSameReference(start), c.ownPlace);
    }
    Close();
  }
}

// A worksheet link (name@type.wks) in the shown library reaches the
// module's AddToWindow with the type its text names; the window then opens
// the library at the item once the link's message is done.
TEST_F(ToolTest, AWorksheetLinkOpensItsItemThroughTheModule) {
  Open();
  window_->SelectLibrary(25750);
  auto* viewer = dynamic_cast<LibraryViewWindow*>(window_->GetViewer());
  ASSERT_NE(viewer, nullptr);
  struct Case {
    const char* text;
    LRESULT taken;
    std::vector<std::string> added;
  } cases[] = {
      {"i1120.l1b@1120.wks", 0, {"25750 i1120.l1b"}},
      {"COGS@Worksheets.wks", 0, {}},  // no such type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    module_.added.clear();
    auto* entry = new ResultEntry;
    entry->kind = ResultEntry::kText;
    entry->text.AssignText(c.text);
    const LRESULT taken = viewer->SendMessage(kMsgFollowLink, 0, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(taken, c.taken);
    // An answer of 0 means that the receiver did not take the entry over, so the sender still has
    // to delete it.
    if (!taken) delete entry;
    EXPECT_EQ(module_.added, c.added);
  }
  // The opening is put off through the message queue, so nothing has to be shown until the loop
  // below has run.
  window_->OpenLibraryItemLater(25750, "i1120.l1b");
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  // Fetched again, since opening the item may have put another window in place of the old one.
  viewer = dynamic_cast<LibraryViewWindow*>(window_->GetViewer());
  ASSERT_NE(viewer, nullptr);
  ReferenceItem item, shown;
  // The item's name travels as an address inside a LONG, which compiles only where a LONG is as
  // wide as a pointer, in a 32-bit build.
  ASSERT_EQ(window_->GetLibrary()->FindReference(item, reinterpret_cast<LONG>("i1120.l1b")), kStatusOk);
  viewer->GetPane(kPaneA)->GetView()->GetCurrentReference(shown);
  EXPECT_TRUE(shown.IsSameReference(item));
}

// The tool window over the 1120 instructions at line 1a, for the screenshot.
class Screenshot : public ToolTest {};

TEST_F(Screenshot, HoldsTheToolWindowShowingALibrary) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  // Both paths must be set; an ordinary test run sets neither and skips the wait below.
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  Open();
  frame_->MoveWindow(20, 20, 720, 520, TRUE);
  window_->ShowTopic(1, "page");
  window_->SendMessage(kMsgToolShowTopic, 25750, reinterpret_cast<LPARAM>("i1120.l1a"));
  ASSERT_NE(window_->GetViewer(), nullptr);
  EXPECT_EQ(window_->GetSelector()->GetValue(), 25830);
  // Paints the frame and its children right now, so the picture is complete before the ready file
  // appears.
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The empty file is the signal to the script that it may take its picture. It is made only after
  // the painting.
  HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  MSG msg;
  // Keeps handling messages so that the window can repaint, and looks every 50 milliseconds for
  // the done file that ends the wait.
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (GetFileAttributesA(done) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
}

}  // namespace
