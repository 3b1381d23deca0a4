// The preparer's entry switches over the sample 1120: read from an INI file
// (bad values keep the defaults), the buttons beside an open field and the
// choice list dropped on opening; the Windows 95 list rebuild; views hiding
// their cells for the active one (3032); the edit commands and the
// estimate mark reaching the open cell's editor.
#include "fields/FieldEntryOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "commands/FieldStatusRules.h"
#include "document/FormShape.h"
#include "document/ValueStore.h"
#include "document/value/ValueRecord.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "framework/App.h"
#include "framework/ResourceIds.h"
#include "framework/TestHook.h"
#include "render/DisplayMetrics.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

uint16_t BaseText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return BaseFieldStatusText(type, kind, flags, flags2, editable, override);
}

void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

struct ShownSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindShownChild(HWND w, LPARAM lParam) {
  auto* s = reinterpret_cast<ShownSearch*>(lParam);
  if (GetDlgCtrlID(w) == s->id && IsWindowVisible(w)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

// The shown child with the control id (several cells make buttons of one id).
HWND ShownChild(HWND parent, int id) {
  ShownSearch s = {id, nullptr};
  EnumChildWindows(parent, FindShownChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::string TempIni(const std::string& body) {
  char folder[MAX_PATH], path[MAX_PATH];
  ::GetTempPathA(sizeof folder, folder);
  ::GetTempFileNameA(folder, "feo", 0, path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
  return path;
}

TEST(FieldEntryOptionsTest, SwitchValuesAreZeroOrOneElseTheDefault) {
  struct Case {
    const char* text;
    uint16_t fallback, expected;
  } cases[] = {
      {"0", 1, 0},  {"1", 0, 1},   {" 1 ", 0, 1}, {"\t0", 1, 0}, {"", 1, 1},    {"", 0, 0},
      {"2", 0, 0},  {"10", 1, 1},  {"1x", 0, 0},  {"yes", 0, 0}, {"-1", 1, 1},  {nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    EXPECT_EQ(c.expected, FieldEntryOptions::ParseSwitch(c.text, c.fallback));
  }
}

TEST(FieldEntryOptionsTest, TheIniFileSetsBothSwitchesAndBadValuesKeepTheDefaults) {
  struct Case {
    const char* body;
    uint16_t sideButtons, openLists;
  } cases[] = {
      {"[Field Entry]\r\nSideButtons=0\r\nOpenLists=1\r\n", 0, 1},
      {"[Field Entry]\r\nSideButtons=off\r\nOpenLists=7\r\n", 1, 0},
      {"[Field Entry]\r\nOpenLists=1\r\n", 1, 1},
      {"[Other]\r\nSideButtons=0\r\n", 1, 0},
      {"", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string ini = TempIni(c.body);
    const FieldEntryOptions options = FieldEntryOptions::Read(ini.c_str());
    EXPECT_EQ(c.sideButtons, options.sideButtons);
    EXPECT_EQ(c.openLists, options.openLists);
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
    ::DeleteFileA(ini.c_str());
  }
}

class EntryOptionsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance_ = formtest::Sample().Form("F1120");
    ASSERT_NE(instance_, nullptr);
    SetFieldStatusTextSource(BaseText);
    SetFieldEntryOptions(FieldEntryOptions());
    instance_->SetPosition(0, 0);
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    view_ = MakeView(CRect(0, 0, 780, 580));
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    second_.reset();
    view_.reset();
    top_.DestroyWindow();
    SetFieldEntryOptions(FieldEntryOptions());
    SetPlatformKindOverride(0);
    SetFieldStatusTextSource(nullptr);
  }
  std::unique_ptr<FieldGridWindow> MakeView(const RECT& rect) {
    StatusCode st = 0;
    std::unique_ptr<FieldGridWindow> view(new FieldGridWindow(&st, nullptr, instance_));
    if (st != 0 || !view->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect, &top_, 1))
      return nullptr;
    Pump();
    if (view->GetFieldGrid() == nullptr) return nullptr;
    return view;
  }
  uint16_t F(const char* name) const { return instance_->GetDefinition()->FindField(NameKey(name)); }
  FieldCell* Cell(FieldGridWindow* view = nullptr) const {
    return (view != nullptr ? view : view_.get())->GetFieldGrid()->GetActiveCell();
  }
  // Opens the field as the user does, the cell shown and active; pump 0
  // looks at it before any other message (tests beside each other share a
  // desktop, and a focus taken away closes a dropped list).
  void Go(const char* name, FieldGridWindow* view = nullptr, bool pump = true) {
    FieldGridWindow* v = view != nullptr ? view : view_.get();
    ASSERT_EQ(0, v->GoToField(F(name), 0, 1, 0)) << name;
    v->GetFieldGrid()->SetActive(1);
    if (pump) Pump();
    ASSERT_NE(Cell(v), nullptr);
  }
  // The open list, dropped.
  void Drop() {
    if (::SendMessageA(Editor(), CB_GETDROPPEDSTATE, 0, 0) == 0) ::SendMessageA(Editor(), CB_SHOWDROPDOWN, TRUE, 0);
  }
  HWND Editor() const { return Cell()->GetFocusWindow()->m_hWnd; }
  // The view's side buttons that are shown, by control id.
  HWND ShownButton(UINT id) const { return ShownChild(view_->m_hWnd, static_cast<int>(id)); }
  // A side button stands square at the open editor's right, as tall as it.
  void ExpectBesideEditor(HWND button) const {
    RECT editor, face;
    ::GetWindowRect(Editor(), &editor);
    ::GetWindowRect(button, &face);
    EXPECT_EQ(editor.right + 1, face.left) << "right of the editor";
    EXPECT_EQ(editor.top, face.top);
    EXPECT_EQ(editor.bottom - editor.top, face.bottom - face.top) << "as tall as the editor";
    EXPECT_EQ(face.right - face.left, face.bottom - face.top) << "square";
  }
  // The open cell's screen rectangle: its editor, with the button when one shows.
  void ExpectScreenRect(HWND button) const {
    RECT expected, got;
    ::GetWindowRect(Editor(), &expected);
    if (button != nullptr) {
      RECT face, editor = expected;
      ::GetWindowRect(button, &face);
      ::UnionRect(&expected, &editor, &face);
    }
    ASSERT_EQ(1, view_->GetFieldGrid()->GetActiveScreenRect(&got));
    EXPECT_TRUE(::EqualRect(&expected, &got)) << got.left << "," << got.top << " " << got.right << "," << got.bottom;
  }
  bool Enabled(UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    return view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr) && ui.m_bEnabled;
  }

  FormInstance* instance_ = nullptr;
  CWnd top_;
  std::unique_ptr<FieldGridWindow> view_, second_;
};

TEST_F(EntryOptionsViewTest, AStatementLineShowsItsButtonBesideTheEditorUnlessSwitchedOff) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L26");
  HWND button = ShownButton(kCmdLineDetail);
  ASSERT_NE(button, nullptr) << "line 26's statement button";
  ExpectBesideEditor(button);
  ExpectScreenRect(button);
  EXPECT_EQ(nullptr, ShownButton(kCmdTransactions)) << "the sample imported nothing";
  // A plain amount has none; leaving the line hides it.
  Go("L1A");
  EXPECT_EQ(nullptr, ShownButton(kCmdLineDetail));
  ExpectScreenRect(nullptr);
  // A hidden cell has no screen rectangle.
  RECT hidden;
  view_->GetFieldGrid()->ShowActive(0);
  EXPECT_EQ(0, view_->GetFieldGrid()->GetActiveScreenRect(&hidden));
  view_->GetFieldGrid()->ShowActive(1);
  // A release over the button posts its command to the view.
  Go("L26");
  button = ShownButton(kCmdLineDetail);
  ASSERT_NE(button, nullptr);
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_NE(0u, ::SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << "pushed while held";
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(0u, ::SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, view_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(static_cast<WPARAM>(kCmdLineDetail), msg.wParam);
  // Released outside: nothing.
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
  EXPECT_FALSE(::PeekMessageA(&msg, view_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));

  // Switched off, no button shows.
  FieldEntryOptions off;
  off.sideButtons = 0;
  SetFieldEntryOptions(off);
  Go("L1A");
  Go("L26");
  EXPECT_EQ(nullptr, ShownButton(kCmdLineDetail));
  EXPECT_EQ(nullptr, ShownButton(kCmdTransactions));
}

TEST_F(EntryOptionsViewTest, AnImportedCheckShowsTheTransactionsButtonBesideItsBox) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  // Box 1a as a bookkeeping import brought it in; 1b as the preparer ticked it.
  StatusCode st = 0;
  std::unique_ptr<ValueRecord> tick(ValueRecord::Make(&st, 3, 0, int64_t(1)));
  ASSERT_EQ(0, st);
  ASSERT_EQ(0, instance_->Values().Store(F("A1A"), 0, tick.get(), StoreOrigin::Transfer));
  ASSERT_EQ(0, instance_->Values().Store(F("A1B"), 0, tick.get(), StoreOrigin::User));
  struct Case {
    const char* field;
    uint16_t sideButtons;
    bool shown;
  } cases[] = {
      {"A1A", 1, true},
      {"A1B", 1, false},  // typed, not imported
      {"A1A", 0, false},  // the preparer's switch off
      {"A1A", 1, true},   // on again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.sideButtons ? " on" : " off"));
    FieldEntryOptions options;
    options.sideButtons = c.sideButtons;
    SetFieldEntryOptions(options);
    Go("L1A");
    Go(c.field);
    ASSERT_EQ(kCellCheck, Cell()->GetType());
    EXPECT_EQ(nullptr, ShownButton(kCmdLineDetail)) << "a check has no statement button";
    HWND button = ShownButton(kCmdTransactions);
    ASSERT_EQ(c.shown, button != nullptr);
    if (c.shown) ExpectBesideEditor(button);
    ExpectScreenRect(button);
  }
  // A release over it posts the transactions command to the view; leaving the box hides it.
  HWND button = ShownButton(kCmdTransactions);
  ASSERT_NE(button, nullptr);
  ::SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageA(button, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, view_->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(static_cast<WPARAM>(kCmdTransactions), msg.wParam);
  Go("L1A");
  EXPECT_EQ(nullptr, ShownButton(kCmdTransactions));
  std::unique_ptr<ValueRecord> blank(ValueRecord::MakeEmpty(3, 0));
  for (const char* f : {"A1A", "A1B"}) instance_->Values().Store(F(f), 0, blank.get(), StoreOrigin::Clear);
}

TEST_F(EntryOptionsViewTest, AButtonWithoutRoomOnTheRightStandsLeftOfTheEditor) {
  // The view made just wider than line 26's amount, at a fixed zoom.
  view_->SetAutoFit(0, 1);
  Go("L26");
  RECT editor;
  ::GetWindowRect(Editor(), &editor);
  ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&editor), 2);
  RECT client, window;
  view_->GetClientRect(&client);
  view_->GetWindowRect(&window);
  const int narrower = client.right - editor.right - 4;
  view_->SetWindowPos(nullptr, 0, 0, window.right - window.left - narrower, window.bottom - window.top,
                      SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  Go("L1A");
  Go("L26");
  ::GetWindowRect(Editor(), &editor);
  ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&editor), 2);
  view_->GetClientRect(&client);
  ASSERT_LT(client.right, editor.right + (editor.bottom - editor.top) + 3) << "no room on the right";
  HWND button = ShownButton(kCmdLineDetail);
  ASSERT_NE(button, nullptr);
  RECT face;
  ::GetWindowRect(button, &face);
  ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&face), 2);
  EXPECT_EQ(editor.left - 1, face.right) << "left of the editor";
  EXPECT_EQ(editor.top, face.top);
}

TEST_F(EntryOptionsViewTest, TheChoiceListDropsOnOpeningOnlyWithTheSwitchOn) {
  for (uint16_t open : {0, 1}) {
    SCOPED_TRACE(open);
    FieldEntryOptions options;
    options.openLists = open;
    SetFieldEntryOptions(options);
    Go("CITY");
    Go("STATE", nullptr, false);
    ASSERT_EQ(kCellList, Cell()->GetType());
    EXPECT_EQ(open, ::SendMessageA(Editor(), CB_GETDROPPEDSTATE, 0, 0));
    ::SendMessageA(Editor(), CB_SHOWDROPDOWN, FALSE, 0);
  }
}

TEST_F(EntryOptionsViewTest, AnOpenListClosesOnEscAndEnterGoesOn) {
  FieldEntryOptions options;
  options.openLists = 1;
  SetFieldEntryOptions(options);
  for (int kind : {4, 3}) {
    SCOPED_TRACE(kind);
    SetPlatformKindOverride(kind);
    if (kind == 4) {
      // Esc closes the list and keeps the field.
      Go("CITY");
      Go("STATE");
      Drop();
      ASSERT_EQ(1, ::SendMessageA(Editor(), CB_GETDROPPEDSTATE, 0, 0));
      ::SendMessageA(Editor(), WM_KEYDOWN, VK_ESCAPE, 1);
      Pump();
      EXPECT_EQ(0, ::SendMessageA(Editor(), CB_GETDROPPEDSTATE, 0, 0));
      EXPECT_EQ(F("STATE"), Cell()->GetField());
    }
    // Enter closes it and goes on to the next field.
    Go("CITY");
    Go("STATE");
    Drop();
    ASSERT_EQ(1, ::SendMessageA(Editor(), CB_GETDROPPEDSTATE, 0, 0));
    const HWND list = Editor();
    ::SendMessageA(list, WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(0, ::SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_NE(F("STATE"), Cell()->GetField()) << "Enter went on";
  }
}

TEST_F(EntryOptionsViewTest, OnWindows95TheListIsMadeAgainForEveryField) {
  for (int kind : {4, 3}) {
    SCOPED_TRACE(kind);
    SetPlatformKindOverride(kind);
    EXPECT_EQ(kind, GetPlatformKind());
    Go("STATE");
    const HWND first = Editor();
    Go("CITY");
    Go("STATE");
    EXPECT_EQ(kind == 3, Editor() != first);
    EXPECT_TRUE(::IsWindowVisible(Editor())) << "the new list shows";
  }
  SetPlatformKindOverride(0);
  EXPECT_EQ(4, GetPlatformKind()) << "Wine reports Windows NT";
}

TEST_F(EntryOptionsViewTest, AnotherViewHidesItsCellForTheActiveOne) {
  second_ = MakeView(CRect(0, 0, 390, 580));
  ASSERT_NE(second_, nullptr);
  Go("L1A");
  Go("CITY", second_.get());
  ASSERT_TRUE(Cell()->IsShown());
  ASSERT_TRUE(Cell(second_.get())->IsShown());
  view_->OnActivateWindow(1);
  EXPECT_EQ(view_.get(), FieldGridWindow::GetActiveFieldWindow());
  // The broadcast as every registered window gets it.
  for (FieldGridWindow* v : {view_.get(), second_.get()}) v->SendMessage(kMsgHideCells, 0, 0);
  EXPECT_TRUE(Cell()->IsShown()) << "the active view keeps its cell";
  EXPECT_FALSE(Cell(second_.get())->IsShown());
  EXPECT_FALSE(::IsWindowVisible(Cell(second_.get())->GetFocusWindow()->m_hWnd));
  // Focus back in the other view shows its cell again.
  second_->SendMessage(kMsgViewActivate, 0, 0);
  EXPECT_TRUE(Cell(second_.get())->IsShown());
  // With wParam set even the active view hides its cell; deactivated it is no longer the active one.
  view_->SendMessage(kMsgHideCells, 1, 0);
  EXPECT_FALSE(Cell()->IsShown());
  view_->OnActivateWindow(0);
  EXPECT_EQ(nullptr, FieldGridWindow::GetActiveFieldWindow());
}

TEST_F(EntryOptionsViewTest, TheEstimateMarkGoesOnAndOffTheOpenValue) {
  Go("L1A");
  const FieldObject* slot = instance_->Values().Find(F("L1A"), 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(0, slot->attributes & kAttrEstimate);
  EXPECT_TRUE(Enabled(kCmdValueFlag));
  for (int on : {1, 0}) {
    SCOPED_TRACE(on);
    view_->SendMessage(WM_COMMAND, kCmdValueFlag, 0);
    EXPECT_EQ(on ? kAttrEstimate : 0, instance_->Values().Find(F("L1A"), 0)->attributes & kAttrEstimate);
  }
}

TEST_F(EntryOptionsViewTest, CutCopyAndPasteReachTheOpenEditorAsItAllows) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L1A");
  ::SendMessageA(Editor(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1,500"));
  ::SendMessageA(Editor(), EM_SETSEL, 0, 0);
  EXPECT_FALSE(Enabled(ID_EDIT_COPY)) << "nothing selected";
  EXPECT_FALSE(Enabled(ID_EDIT_CUT));
  ::SendMessageA(Editor(), EM_SETSEL, 0, -1);
  EXPECT_TRUE(Enabled(ID_EDIT_COPY));
  EXPECT_TRUE(Enabled(ID_EDIT_CUT));
  ASSERT_TRUE(view_->OnCmdMsg(ID_EDIT_COPY, CN_COMMAND, nullptr, nullptr));
  ASSERT_TRUE(::OpenClipboard(view_->m_hWnd));
  HANDLE data = ::GetClipboardData(CF_TEXT);
  std::string copied = data != nullptr ? static_cast<const char*>(::GlobalLock(data)) : "";
  if (data != nullptr) ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ("1,500", copied);
  // Pasted into another amount through the field's filter; then committed.
  Go("L1B");
  EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
  ::SendMessageA(Editor(), EM_SETSEL, 0, -1);
  ASSERT_TRUE(view_->OnCmdMsg(ID_EDIT_PASTE, CN_COMMAND, nullptr, nullptr));
  char text[64] = "";
  ::GetWindowTextA(Editor(), text, sizeof text);
  EXPECT_STREQ("1,500", text);
  // Cut empties the selection.
  ::SendMessageA(Editor(), EM_SETSEL, 0, -1);
  ASSERT_TRUE(view_->OnCmdMsg(ID_EDIT_CUT, CN_COMMAND, nullptr, nullptr));
  ::GetWindowTextA(Editor(), text, sizeof text);
  EXPECT_STREQ("", text);
  // A calculated line copies but takes no cut or paste.
  Go("L1C");
  ASSERT_EQ(kCellReadOnly, Cell()->GetType());
  ::SendMessageA(Editor(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("1,000"));
  ::SendMessageA(Editor(), EM_SETSEL, 0, -1);
  EXPECT_TRUE(Enabled(ID_EDIT_COPY));
  EXPECT_FALSE(Enabled(ID_EDIT_CUT));
  EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
}

}  // namespace
