// The form view over the sample 1120: typing filtered by the field's type,
// the commit on Tab and Enter (rounded, refused with a warning, refused on a
// calculated line), the keys' moves and their skips, the override switch,
// the state list with type-ahead on an injected clock, check cells, the
// editor's keys handed to the view, and the refresh after form work.
#include "fields/FieldGridWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/FieldStatusRules.h"
#include "document/FormShape.h"
#include "fields/DisplayTextSource.h"
#include "fields/FieldCell.h"
#include "fields/FieldGrid.h"
#include "fields/FieldMarkerCells.h"
#include "fields/value/PlacementRecords.h"
#include "framework/App.h"
#include "framework/TestHook.h"
#include "render/PageRenderer.h"
#include "ui/CalculatorDialog.h"
#include "ui/FieldListDialog.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// The shell's commands and broadcasts, recorded.
class FieldHost : public formtest::FormHost {
 public:
  std::vector<UINT> commands;
  void PostCommand(UINT id, LPARAM, UINT) override { commands.push_back(id); }
};

DWORD g_now = 50000;
DWORD FakeNow() { return g_now; }
// A clock that moves on 50 ms at every reading.
DWORD RunningNow() { return g_now += 50; }

uint16_t BaseText(uint32_t type, uint32_t kind, uint32_t flags, uint32_t flags2, int editable, int override) {
  return BaseFieldStatusText(type, kind, flags, flags2, editable, override);
}

class FormViewTest : public ::testing::Test {
 protected:
  // The form the view shows.
  virtual FormInstance* OpenForm() { return formtest::Sample().Form("F1120"); }
  void SetUp() override {
    instance_ = OpenForm();
    ASSERT_NE(instance_, nullptr);
    SetFieldStatusTextSource(BaseText);
    AfxSetTickSource(FakeNow);
    instance_->SetPosition(0, 0);
    ASSERT_TRUE(top_.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    StatusCode st = 0;
    view_.reset(new FieldGridWindow(&st, nullptr, instance_));
    ASSERT_EQ(st, 0);
    ASSERT_TRUE(view_->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 780, 580),
                              &top_, 1));
    view_->SetFocus();
    Pump();
    ASSERT_NE(view_->GetFieldGrid(), nullptr);
  }
  void TearDown() override {
    view_.reset();
    top_.DestroyWindow();
    AfxSetTickSource(nullptr);
    SetFieldStatusTextSource(nullptr);
  }
  void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  uint16_t F(const char* name) const { return instance_->GetDefinition()->FindField(NameKey(name)); }
  FieldGrid* Grid() const { return view_->GetFieldGrid(); }
  FieldCell* Cell() const { return Grid()->GetActiveCell(); }
  // The open cell's editor: the window keys go to. Tests running beside
  // each other share a desktop, so the system focus may be elsewhere.
  HWND Focus() const {
    CWnd* w = Cell() != nullptr ? Cell()->GetFocusWindow() : nullptr;
    return w != nullptr && w->GetSafeHwnd() != nullptr ? w->m_hWnd : view_->m_hWnd;
  }
  // Goes to the field by the view's own move.
  void Go(const char* name, uint16_t sub = 0) {
    ASSERT_EQ(0, view_->GoToField(F(name), sub, 1, 0)) << name;
    ASSERT_NE(Cell(), nullptr);
    ASSERT_EQ(F(name), Cell()->GetField());
    Pump();
  }
  // Keys as the user presses them, to the window that has the focus.
  void Key(UINT vk, bool shift = false, bool ctrl = false) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_MENU] = 0;
    ::SetKeyboardState(keys);
    ::SendMessageA(Focus(), WM_KEYDOWN, vk, 1);
    if (vk == VK_TAB || vk == VK_RETURN) ::SendMessageA(Focus(), WM_CHAR, vk == VK_TAB ? '\t' : '\r', 1);
    ::SendMessageA(Focus(), WM_KEYUP, vk, 0xC0000001);
    keys[VK_SHIFT] = keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    Pump();
  }
  void Type(const std::string& text) {
    for (char c : text) ::SendMessageA(Focus(), WM_CHAR, static_cast<unsigned char>(c), 1);
    Pump();
  }
  // A press and release at the middle of the open cell's editor.
  void ClickEditor() {
    RECT r;
    ASSERT_TRUE(Grid()->GetEditorRect(&r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ScreenToClient(view_->m_hWnd, &p);
    view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
  }
  std::string EditorText() const {
    char text[256] = "";
    ::GetWindowTextA(Focus(), text, sizeof text);
    return text;
  }
  std::string Stored(const char* name, uint16_t sub = 0, uint16_t display = 1) const {
    const FieldObject* slot = instance_->Values().Find(F(name), sub);
    TextString text;
    if (slot != nullptr && slot->IsSet()) slot->FormatText(text, display);
    return text.Text();
  }
  uint16_t State(const char* name) const { return instance_->Values().GetValueState(F(name), 0); }
  std::vector<UINT> Tips() const {
    std::vector<UINT> ids;
    for (const auto& s : AfxTestHook::Transcript())
      if (s.kind == AfxTestHook::kTip) ids.push_back(s.id);
    return ids;
  }
  std::string LastTipText() const {
    std::string text;
    for (const auto& s : AfxTestHook::Transcript())
      if (s.kind == AfxTestHook::kTip) text = static_cast<LPCSTR>(s.text);
    return text;
  }
  int Beeps() const {
    int n = 0;
    for (const auto& s : AfxTestHook::Transcript()) n += s.kind == AfxTestHook::kBeep;
    return n;
  }

  FieldHost host_;
  FormInstance* instance_ = nullptr;
  CWnd top_;
  std::unique_ptr<FieldGridWindow> view_;
};

TEST_F(FormViewTest, OpensTheFirstFieldWithItsValueSelected) {
  uint16_t field = 0, sub = 0;
  view_->GetPosition(field, sub);
  EXPECT_EQ(F("NAME"), field);
  ASSERT_NE(Cell(), nullptr);
  EXPECT_EQ(kCellEdit, Grid()->GetActiveType());
  EXPECT_EQ(Stored("NAME"), EditorText());
  DWORD start = 0, end = 0;
  ::SendMessageA(Focus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(EditorText().size(), end);
  uint16_t pf = 0, ps = 0;
  instance_->GetPosition(pf, ps);
  EXPECT_EQ(F("NAME"), pf) << "the instance keeps the view's position";
}

// Text typed while the view was narrow scrolled the editor sideways; once
// the view (and with it the cell) is wide enough again it shows from its
// start, the caret still after the last letter.
TEST_F(FormViewTest, TextTypedInANarrowCellShowsWholeOnceTheCellGrows) {
  const std::string typed = "EQUIPMENT LEASING";
  auto first = [this] {
    RECT format;
    ::SendMessageA(Focus(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const LRESULT at = ::SendMessageA(Focus(), EM_POSFROMCHAR, 0, 0);
    return int(short(LOWORD(at))) - int(format.left);
  };
  view_->MoveWindow(0, 0, 160, 580);
  Pump();
  Go("NAME");
  ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
  Type(typed);
  ASSERT_EQ(typed, EditorText());
  ASSERT_LT(first(), 0) << "the narrow cell did not scroll";
  view_->MoveWindow(0, 0, 780, 580);
  Pump();
  EXPECT_GE(first(), 0) << "the grown cell still hides the text's start";
  DWORD start = 0, end = 0;
  ::SendMessageA(Focus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(typed.size(), start);
  EXPECT_EQ(typed.size(), end);
}

// The view taking the focus again (its window activated) selects the open
// cell's text, but keeps the caret in input typed and not yet committed.
TEST_F(FormViewTest, ActivationKeepsTypedInputUnselected) {
  Go("NAME");
  ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
  Type("E");
  Grid()->SetActive(1);
  Type("QUIPMENT");
  EXPECT_EQ("EQUIPMENT", EditorText());
  Key(VK_TAB);
  Go("NAME");
  Grid()->SetActive(1);
  DWORD start = 1, end = 0;
  ::SendMessageA(Focus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(0u, start) << "a cell without input is selected whole";
  EXPECT_EQ(EditorText().size(), end);
}

// 1234.50 on line 1a rounds by the whole-dollar rule and stays the user's entry.
TEST_F(FormViewTest, TypedAmountIsCommittedRoundedOnTab) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L1A");
  host_.commands.clear();
  Type("1234.50");
  EXPECT_EQ("1234.50", EditorText());
  EXPECT_EQ(1, Grid()->HasChanges());
  Key(VK_TAB);
  EXPECT_EQ("1,235", Stored("L1A"));
  EXPECT_EQ(kStateSet | kStateEntered, State("L1A") & (kStateSet | kStateEntered));
  EXPECT_EQ(F("L1B"), Cell()->GetField()) << "Tab moved on";
  EXPECT_EQ(std::vector<UINT>{kCmdFieldMoved}, host_.commands) << "one 10028 per move";
  EXPECT_TRUE(Tips().empty()) << "an adjusted value says nothing";
  EXPECT_EQ(0, Beeps());
}

TEST_F(FormViewTest, CharactersAreFilteredByTheFieldsType) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Case {
    const char* field;
    const char* typed;
    const char* shown;
    int beeps;
  } cases[] = {
      {"L1A", "12a3", "123", 1},           // a letter in an amount
      {"EIN", "123456789", "12-3456789", 0},  // the mask follows the digits
      {"EIN", "1234567890", "12-3456789", 1}, // a digit past the mask
      {"DATEINC", "04/15/2020", "04/15/2020", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    Go(c.field);
    ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
    const int before = Beeps();
    Type(c.typed);
    EXPECT_EQ(c.shown, EditorText());
    EXPECT_EQ(c.beeps, Beeps() - before);
    // Leave without storing.
    ::SendMessageA(Focus(), EM_SETMODIFY, FALSE, 0);
    Cell()->GetFocusWindow()->SetWindowText(Stored(c.field).c_str());
    ::SendMessageA(Focus(), EM_SETMODIFY, FALSE, 0);
  }
  // The refusal's tip is the field-status text of an amount.
  EXPECT_EQ(10555u, Tips().front());
}

TEST_F(FormViewTest, ARefusedValueKeepsTheFieldAndSaysWhy) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Case {
    const char* field;
    const char* typed;
    UINT tip;
    const char* text;  // the start of the tip's text
  } cases[] = {
      {"EIN", "071234567", 10586, "Type the nine digits of a valid EIN"},
      {"DATEINC", "02/30/2020", 10537, "Type a date"},
      {"TOTASSET", "-5", 10580, "The amount cannot be less than 0."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Go(c.field);
    const std::string before = Stored(c.field);
    ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
    Type(c.typed);
    const int beeps = Beeps();
    Key(VK_TAB);
    EXPECT_EQ(F(c.field), Cell()->GetField()) << "the field keeps the cell";
    EXPECT_EQ(before, Stored(c.field)) << "nothing stored";
    EXPECT_EQ(c.tip, Tips().back());
    EXPECT_EQ(0u, LastTipText().find(c.text)) << LastTipText();
    EXPECT_EQ(beeps + 1, Beeps());
    EXPECT_EQ(1, Grid()->HasChanges()) << "the input stays in the editor";
    Cell()->GetFocusWindow()->SetWindowText(before.c_str());
    ::SendMessageA(Focus(), EM_SETMODIFY, FALSE, 0);
  }
  // A limit's text ends with exactly one full stop.
  const std::string last = LastTipText();
  EXPECT_EQ('.', last.back());
  EXPECT_NE('.', last[last.size() - 2]);
}

// Each value warning's text, by the field's value-type code where it depends on it.
TEST(ValueWarningTexts, EachWarningNamesItsText) {
  struct Case {
    uint16_t warning;
    uint8_t code;
    uint16_t text;
  } cases[] = {
      {0, 10, 0},     {1, 10, 10536}, {2, 10, 10584}, {3, 10, 10580}, {4, 10, 10581},
      {5, 4, 10537},  {5, 5, 10538},  {5, 6, 10539},  {5, 8, 10583},  {5, 9, 10586}, {5, 10, 10582},
      {6, 4, 10537},  {6, 5, 10538},  {6, 6, 10539},  {6, 7, 0},      {7, 10, 10583}, {8, 10, 10586},
      {9, 10, 10584}, {200, 4, 10584},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, ValueWarningTextId(c.warning, c.code)) << "warning " << c.warning << " code " << int(c.code);
}

TEST_F(FormViewTest, TabAndEnterSkipCalculatedLinesArrowsReachThem) {
  Go("L1B");
  Key(VK_TAB);
  EXPECT_EQ(F("L4"), Cell()->GetField()) << "1c, 2 and 3 are calculated";
  Key(VK_TAB, true);
  EXPECT_EQ(F("L1B"), Cell()->GetField()) << "Shift+Tab goes back";
  Key(VK_RETURN);
  EXPECT_EQ(F("L4"), Cell()->GetField());
  Go("L1A");
  Key(VK_DOWN);
  EXPECT_EQ(F("L1B"), Cell()->GetField()) << "the next line of the same column";
  Go("L2");
  Key(VK_DOWN);
  EXPECT_EQ(F("L3"), Cell()->GetField()) << "the arrows reach a calculated line";
  EXPECT_EQ(kCellReadOnly, Grid()->GetActiveType());
  Key(VK_UP);
  EXPECT_EQ(F("L2"), Cell()->GetField());
  Go("L1B");
  // Ctrl+Tab is not the view's.
  Key(VK_TAB, false, true);
  EXPECT_EQ(F("L1B"), Cell()->GetField());
  // Ctrl+End and Ctrl+Home: the last and first fields of the tab order.
  Key(VK_END, false, true);
  const uint16_t last = Cell()->GetField();
  EXPECT_NE(F("L1B"), last);
  Key(VK_HOME, false, true);
  EXPECT_EQ(F("NAME"), Cell()->GetField());
}

// The layout's placement records: ranked fields lead the Tab order, the
// rest follow in layout order; a display placement shows its source's
// value, is passed by Tab and reached by the arrows, and typing there beeps.
TEST_F(FormViewTest, PlacementsRankTheTabOrderAndShowTheirSource) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Rec {
    const char* field;
    uint8_t kind;
    uint16_t tab;
    const char* form;
    const char* source;
  } recs[] = {
      {"EIN", placerec::kKindByCode, 1, "", ""},
      {"L1A", placerec::kKindByCode, 2, "", ""},
      {"L1B", placerec::kKindDisplay, 0, "F1120", "NAME"},
  };
  std::vector<uint8_t> bytes(2);
  bytes[0] = 3;
  for (const Rec& r : recs) {
    const uint16_t f = F(r.field);
    for (uint8_t b : {uint8_t(f), uint8_t(f >> 8), r.kind, uint8_t(0), uint8_t(r.tab), uint8_t(r.tab >> 8)})
      bytes.push_back(b);
    for (const char* name : {r.form, r.source})
      for (size_t i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(i < std::strlen(name) ? name[i] : ' '));
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);
  }
  Grid()->GetNavigator().UsePlacements(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const std::string name = Stored("NAME");
  ASSERT_FALSE(name.empty()) << "the sample names its corporation";

  struct Move {
    const char* from;
    UINT key;
    bool shift;
    const char* to;
  } moves[] = {
      {"NAME", VK_HOME, false, "EIN"},    // Ctrl+Home: the first ranked field
      {"EIN", VK_TAB, false, "L1A"},      // the ranks in order
      {"L1A", VK_TAB, false, "NAME"},     // then the rest from the top
      {"NAME", VK_TAB, true, "L1A"},      // Shift+Tab walks back over the ranks
      {"L1A", VK_DOWN, false, "L1B"},     // the arrows reach the display placement
  };
  for (const Move& m : moves) {
    Go(m.from);
    Key(m.key, m.shift, m.key == VK_HOME);
    EXPECT_EQ(F(m.to), Cell()->GetField()) << m.from << " -> " << m.to;
  }
  EXPECT_EQ(kCellDisplay, Grid()->GetActiveType());
  EXPECT_EQ(name, EditorText()) << "line 1b shows the name it is placed from";
  const int beeps = Beeps();
  Type("5");
  EXPECT_EQ(beeps + 1, Beeps());
  EXPECT_EQ(name, EditorText());
  Key(VK_TAB);
  EXPECT_NE(F("L1B"), Cell()->GetField()) << "a display placement can always be left";
  Go("L1A");
  Key(VK_TAB, true);
  EXPECT_EQ(F("EIN"), Cell()->GetField());
}

// The page text of Schedule J's and Form 1125-A's name and EIN comes from
// page 1 (on screen and in print); their other cells keep their own values.
TEST_F(FormViewTest, DisplayPlacementsDrawTheMainFormsValues) {
  DisplayTextSource source(GetFieldTextSource());
  struct Case {
    const char* form;
    const char* field;
    std::string want;
  } cases[] = {
      {"SCHJ", "NAME", Stored("NAME")},
      {"SCHJ", "EIN", Stored("EIN")},
      {"F1125A", "NAME", Stored("NAME")},
      {"F1125A", "EIN", Stored("EIN")},
  };
  for (const Case& c : cases) {
    FormInstance* form = formtest::Sample().Form(c.form);
    ASSERT_NE(form, nullptr) << c.form;
    TextString text;
    uint16_t attr = 0;
    uint8_t byte = 0;
    ASSERT_EQ(0, source.CellText(form, form->GetDefinition()->FindField(NameKey(c.field)), 0, text, attr, byte));
    EXPECT_EQ(c.want, text.Text()) << c.form << "." << c.field;
    EXPECT_FALSE(c.want.empty());
  }
  // A field of the form's own, and the main form itself, are not redirected.
  FormInstance* schj = formtest::Sample().Form("SCHJ");
  const uint16_t l2 = schj->GetDefinition()->FindField(NameKey("L2"));
  TextString own, direct;
  uint16_t attr = 0;
  uint8_t byte = 0;
  ASSERT_EQ(0, source.CellText(schj, l2, 0, own, attr, byte));
  ASSERT_EQ(0, GetFieldTextSource().CellText(schj, l2, 0, direct, attr, byte));
  EXPECT_STREQ(direct.Text(), own.Text());
  ASSERT_EQ(0, source.CellText(instance_, F("L1A"), 0, own, attr, byte));
  ASSERT_EQ(0, GetFieldTextSource().CellText(instance_, F("L1A"), 0, direct, attr, byte));
  EXPECT_STREQ(direct.Text(), own.Text());
  EXPECT_STRNE("", own.Text());
}

// Line 26's Statement button: the layout's caption, pressed under the
// mouse while the pointer stays on it, run by a release on it or by Space.
TEST_F(FormViewTest, TheStatementButtonRunsOnAReleaseOverIt) {
  Go("L26STMT");
  ASSERT_EQ(kCellButton, Grid()->GetActiveType());
  auto* cell = static_cast<FieldType7Cell*>(Cell());
  EXPECT_EQ("Statement", cell->Caption());
  HWND button = cell->Button().m_hWnd;
  RECT r;
  ::GetClientRect(button, &r);
  const LPARAM inside = MAKELPARAM(r.right / 2, r.bottom / 2), outside = MAKELPARAM(r.right + 20, r.bottom / 2);
  struct Step {
    UINT msg;
    WPARAM key;
    LPARAM at;
    int state, runs;
  } steps[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, inside, FieldButtonWindow::kPressed, 0},
      {WM_MOUSEMOVE, MK_LBUTTON, outside, FieldButtonWindow::kReleased, 0},  // off the button: up
      {WM_MOUSEMOVE, MK_LBUTTON, inside, FieldButtonWindow::kPressed, 0},    // back on it: down
      {WM_LBUTTONUP, 0, inside, FieldButtonWindow::kReleased, 1},             // released on it: runs
      {WM_LBUTTONDOWN, MK_LBUTTON, inside, FieldButtonWindow::kPressed, 1},
      {WM_LBUTTONUP, 0, outside, FieldButtonWindow::kReleased, 1},            // released off it: nothing
      {WM_KEYDOWN, VK_SPACE, 1, FieldButtonWindow::kPressed, 1},               // Space presses
      {WM_KEYUP, VK_SPACE, LPARAM(0xC0000001), FieldButtonWindow::kReleased, 2},  // and runs once
  };
  for (const Step& s : steps) {
    ::SendMessageA(button, s.msg, s.key, s.at);
    Pump();
    EXPECT_EQ(s.state, cell->Button().GetState()) << std::hex << s.msg;
    EXPECT_EQ(s.runs, cell->PressCount()) << std::hex << s.msg;
  }
  EXPECT_EQ(nullptr, ::GetCapture()) << "the release gives the capture back";
  Key(VK_TAB);
  EXPECT_NE(F("L26STMT"), Cell()->GetField()) << "Tab leaves the button";
}

TEST_F(FormViewTest, PendingInputKeepsLeftAndRightInTheEditor) {
  Go("L1B");
  Type("12");
  ::SendMessageA(Focus(), EM_SETSEL, 2, 2);
  Key(VK_LEFT);
  EXPECT_EQ(F("L1B"), Cell()->GetField()) << "the caret moved, not the cell";
  DWORD start = 0;
  ::SendMessageA(Focus(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  EXPECT_EQ(1u, start);
  // Home without Ctrl is the editor's too.
  Key(VK_HOME);
  EXPECT_EQ(F("L1B"), Cell()->GetField());
  Key(VK_DOWN);
  EXPECT_NE(F("L1B"), Cell()->GetField()) << "Down commits and moves";
  EXPECT_EQ("12", Stored("L1B"));
}

TEST_F(FormViewTest, CalculatedLineRefusesTypingUntilItsOverrideIsOn) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L1C");
  ASSERT_EQ(kCellReadOnly, Grid()->GetActiveType());
  const std::string calculated = Stored("L1C");
  Type("5");
  EXPECT_EQ(std::vector<UINT>{kHintCalculatedField}, Tips());
  EXPECT_EQ(1, Beeps());
  EXPECT_EQ(calculated, EditorText()) << "nothing typed";

  // The switch command: enabled with the override text, then the other one.
  CCmdUI ui;
  ui.m_nID = kCmdToggleSwitch;
  EXPECT_TRUE(view_->OnCmdMsg(kCmdToggleSwitch, CN_UPDATE_COMMAND_UI, &ui, nullptr));
  EXPECT_TRUE(ui.m_bEnabled);
  view_->SendMessage(WM_COMMAND, kCmdToggleSwitch, 0);
  Pump();
  ASSERT_EQ(kCellEdit, Grid()->GetActiveType()) << "the line opens for typing";
  ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
  Type("84000");
  Key(VK_TAB);
  EXPECT_EQ("84,000", Stored("L1C"));
  EXPECT_TRUE(instance_->Values().IsOverride(F("L1C"), 0));
  // A recalculation keeps the override.
  instance_->StoreValue(F("L1C"), 0, 11650, false, StoreOrigin::Engine);
  EXPECT_EQ("84,000", Stored("L1C"));

  // Off again: the calculated amount comes back and the line is read-only.
  Go("L1C");
  ui = CCmdUI();
  ui.m_nID = kCmdToggleSwitch;
  view_->OnCmdMsg(kCmdToggleSwitch, CN_UPDATE_COMMAND_UI, &ui, nullptr);
  EXPECT_TRUE(ui.m_bEnabled);
  view_->SendMessage(WM_COMMAND, kCmdToggleSwitch, 0);
  Pump();
  EXPECT_FALSE(instance_->Values().IsOverride(F("L1C"), 0));
  EXPECT_EQ("11,650", Stored("L1C"));
  EXPECT_EQ(kCellReadOnly, Grid()->GetActiveType());
}

// The override lifted elsewhere while the user types: the form work's
// refresh asks whether to keep the typed amount over the calculated one.
TEST_F(FormViewTest, RecalculationUnderTypedInputAsksToKeepIt) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Case {
    int answer;
    int type;
    const char* shown;
    const char* stored;
  } cases[] = {
      {IDNO, kCellReadOnly, "11,650", "11,650"},
      {IDYES, kCellEdit, "12000", "12,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Go("L1C");
    view_->SendMessage(WM_COMMAND, kCmdToggleSwitch, 0);
    Pump();
    ASSERT_EQ(kCellEdit, Grid()->GetActiveType());
    ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
    Type("12000");
    ASSERT_EQ(0, instance_->Values().RestoreCalculated(F("L1C"), 0));
    instance_->StoreValue(F("L1C"), 0, 11650, false, StoreOrigin::Engine);
    AfxTestHook::QueueMessageBox(c.answer);
    view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_));
    Pump();
    const AfxTestHook::Shown& box = AfxTestHook::Transcript().back();
    EXPECT_EQ(AfxTestHook::kMessageBox, box.kind);
    EXPECT_STREQ("Keep your entry \"12000\" instead of the calculated amount \"11,650\"?", box.text);
    EXPECT_STREQ("This line was recalculated while you had it open.", box.caption);
    EXPECT_EQ(c.type, Grid()->GetActiveType());
    EXPECT_EQ(c.shown, EditorText());
    Key(VK_TAB);
    EXPECT_EQ(c.stored, Stored("L1C"));
  }
  instance_->Values().RestoreCalculated(F("L1C"), 0);
  // Input on a line that stays editable is kept without a question.
  Go("L1A");
  ::SendMessageA(Focus(), EM_SETSEL, 0, -1);
  Type("5");
  view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_));
  EXPECT_EQ("5", EditorText());
  Cell()->GetFocusWindow()->SetWindowText(Stored("L1A").c_str());
  ::SendMessageA(Focus(), EM_SETMODIFY, FALSE, 0);
}

// Entry mode 0 marks the position with a cell of no size and keeps the
// instance's position at (0, 0); mode 1 shows the field as a picture on a
// teal ground; a press on the picture promotes to mode 2 only when the view
// promotes on action. Neither cell takes input or refuses to be left.
TEST_F(FormViewTest, EntryModesZeroAndOneOpenMarkerAndPictureCells) {
  Go("L1A");
  ASSERT_EQ(0, view_->SetEntryMode(0));
  ASSERT_EQ(1, Grid()->GetActiveType());
  uint16_t f = 1, s = 1;
  instance_->GetPosition(f, s);
  EXPECT_EQ(std::make_pair(uint16_t(0), uint16_t(0)), std::make_pair(f, s));
  RECT r;
  Cell()->GetFocusWindow()->GetWindowRect(&r);
  EXPECT_TRUE(::IsRectEmpty(&r));
  ASSERT_EQ(0, view_->GoToField(F("L1B"), 0, 1, 0));
  EXPECT_EQ(1, Grid()->GetActiveType());

  ASSERT_EQ(0, view_->SetEntryMode(1));
  ASSERT_EQ(2, Grid()->GetActiveType());
  EXPECT_EQ(F("L1B"), Cell()->GetField());
  instance_->GetPosition(f, s);
  EXPECT_EQ(F("L1B"), f) << "mode 1 stores the position";
  StatusCode st = 0;
  EXPECT_EQ(1, Cell()->Commit(&st));
  EXPECT_EQ(0, Grid()->HasChanges());
  // The picture: the page's ink on the teal ground.
  RECT field;
  Cell()->GetFocusWindow()->GetWindowRect(&field);
  const int w = field.right - field.left, h = field.bottom - field.top;
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  static_cast<FieldType2Window*>(Cell()->GetFocusWindow())->DrawField(CDC::FromHandle(memory));
  int teal = 0, ink = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = ::GetPixel(memory, x, y);
      teal += c == FieldType2Window::kGround;
      ink += GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64;
    }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  EXPECT_GT(teal, w * h / 2);
  EXPECT_GT(ink, 0) << "the amount is drawn";

  HWND picture = Focus();
  ::SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  EXPECT_EQ(1, view_->GetEntryMode()) << "no promotion without promote-on-action";
  view_->SetPromoteOnAction(1);
  ::SendMessageA(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  Pump();
  EXPECT_EQ(2, view_->GetEntryMode());
  EXPECT_EQ(kCellEdit, Grid()->GetActiveType());
  EXPECT_EQ(F("L1B"), Cell()->GetField());
  view_->SetPromoteOnAction(0);
}

TEST_F(FormViewTest, StateListPicksByTypeAheadAndStoresTheCode) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("STATE");
  ASSERT_EQ(kCellList, Grid()->GetActiveType());
  CComboBox* list = static_cast<CComboBox*>(Cell()->GetFocusWindow());
  CString shown;
  list->GetLBText(list->GetCurSel(), shown);
  EXPECT_EQ(std::string("Washington"), static_cast<LPCSTR>(shown)) << "the stored code shows as its name";
  // Dropped, the list is wide enough for its longest name, wider than the field.
  {
    CClientDC dc(list);
    HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), reinterpret_cast<HFONT>(list->SendMessage(WM_GETFONT, 0, 0)));
    SIZE longest = {0, 0};
    const char* name = "Northern Mariana Islands";
    ::GetTextExtentPoint32A(dc.GetSafeHdc(), name, static_cast<int>(std::strlen(name)), &longest);
    ::SelectObject(dc.GetSafeHdc(), old);
    RECT field;
    list->GetWindowRect(&field);
    const LRESULT dropped = list->SendMessage(CB_GETDROPPEDWIDTH, 0, 0);
    EXPECT_GE(dropped, longest.cx);
    EXPECT_GT(dropped, field.right - field.left);
  }
  g_now += 5000;
  Type("N");
  g_now += 200;
  Type("e");
  list->GetLBText(list->GetCurSel(), shown);
  EXPECT_EQ(std::string("Nebraska"), static_cast<LPCSTR>(shown));
  // After the type-ahead pause a letter starts a new search.
  g_now += 1500;
  Type("o");
  list->GetLBText(list->GetCurSel(), shown);
  EXPECT_EQ(std::string("Ohio"), static_cast<LPCSTR>(shown));
  g_now += 1500;
  Type("Ne");
  Key(VK_TAB);
  EXPECT_EQ("NE", Stored("STATE", 0, 0));
  // Delete clears the choice with its tip; the commit stores no state.
  Go("STATE");
  Key(VK_DELETE);
  EXPECT_EQ(-1, list->GetCurSel());
  EXPECT_EQ(10585u, Tips().back());
  Key(VK_TAB);
  EXPECT_EQ("", Stored("STATE"));
}

TEST_F(FormViewTest, CheckCellsToggleBySpaceXAndClick) {
  Go("INITRET");
  ASSERT_EQ(kCellCheck, Grid()->GetActiveType());
  const uint16_t before = static_cast<FieldType8Cell*>(Cell())->IsChecked();
  Type(" ");
  EXPECT_EQ(before ? 0 : 1, static_cast<FieldType8Cell*>(Cell())->IsChecked());
  if (before == 0) Type(" ");   // start unchecked
  ASSERT_EQ(0, static_cast<FieldType8Cell*>(Cell())->IsChecked());
  Type("x");
  EXPECT_EQ(1, static_cast<FieldType8Cell*>(Cell())->IsChecked());
  EXPECT_EQ("X", Stored("INITRET"));
  Type("X");
  EXPECT_EQ(0, static_cast<FieldType8Cell*>(Cell())->IsChecked()) << "X toggles";
  Type("q");
  EXPECT_EQ(0, static_cast<FieldType8Cell*>(Cell())->IsChecked()) << "other characters are ignored";
  Type("X");
  EXPECT_EQ(1, static_cast<FieldType8Cell*>(Cell())->IsChecked());
  // A click on the box toggles it.
  ClickEditor();
  EXPECT_EQ(0, static_cast<FieldType8Cell*>(Cell())->IsChecked());
}

// After a release the view waits for the second click itself: mouse
// messages are dropped, other messages run, a button release ends the wait
// with WM_LBUTTONDBLCLK posted at its point in the view's coordinates.
TEST_F(FormViewTest, TheDoubleClickWaitTakesTheSecondRelease) {
  AfxSetTickSource(RunningNow);
  struct Case {
    const char* name;
    bool editorUp;    // the release arrives at the editor (else at the view)
    bool release;     // a release is queued at all
    int answer;
  } cases[] = {
      {"release on the view", false, true, 1},
      {"release on the editor", true, true, 1},
      {"no release: the time runs out", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Go("L1A");
    HWND editor = Focus();
    ASSERT_NE(nullptr, editor);
    // Where the release lands, in the view's coordinates.
    POINT at = {30, 40};
    if (c.editorUp) {
      at = {2, 3};
      ::MapWindowPoints(editor, view_->m_hWnd, &at, 1);
    }
    view_->PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    view_->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    if (c.release) {
      if (c.editorUp)
        ::PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(2, 3));
      else
        view_->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    }
    // A message that is not the mouse's runs during the wait (after a
    // release it waits in the queue).
    view_->PostMessage(kMsgViewGoTo, F("L5"), 0);
    EXPECT_EQ(c.answer, view_->WaitForDoubleClick());
    if (!c.release) {
      EXPECT_EQ(F("L5"), Cell()->GetField()) << "the go-to ran during the wait";
    }
    MSG msg;
    EXPECT_FALSE(::PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_LBUTTONDOWN, PM_NOREMOVE)) << "mouse messages dropped";
    const bool posted = ::PeekMessageA(&msg, view_->m_hWnd, WM_LBUTTONDBLCLK, WM_LBUTTONDBLCLK, PM_REMOVE) != 0;
    EXPECT_EQ(c.answer == 1, posted);
    if (posted) {
      EXPECT_EQ(at.x, static_cast<short>(LOWORD(msg.lParam)));
      EXPECT_EQ(at.y, static_cast<short>(HIWORD(msg.lParam)));
    }
    Pump();
    EXPECT_EQ(F("L5"), Cell()->GetField()) << "the go-to ran";
  }
}

// A double click on the open cell runs its action (a button's: its line's
// detail); elsewhere nothing. Two clicks in a row make one.
TEST_F(FormViewTest, ADoubleClickOnTheOpenCellRunsItsAction) {
  Go("L26STMT");
  ASSERT_EQ(kCellButton, Grid()->GetActiveType());
  auto* cell = static_cast<FieldType7Cell*>(Cell());
  RECT r;
  ::GetWindowRect(cell->Button().m_hWnd, &r);
  ::MapWindowPoints(nullptr, view_->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const LPARAM on = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  CClientDC dc(view_.get());
  int16_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(0, view_->GetRenderer()->GetFieldRect(F("L26"), 0, &dc, x, y, w, h));
  const int before = cell->PressCount();
  view_->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(x + w / 2, y + h / 2));
  Pump();
  EXPECT_EQ(before, cell->PressCount()) << "not on the open cell";
  view_->SendMessage(WM_LBUTTONDBLCLK, 0, on);
  Pump();
  EXPECT_EQ(before + 1, cell->PressCount());
  // The whole double click through the view: press, release, and the
  // second click taken by the wait.
  AfxSetTickSource(RunningNow);
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on);
  view_->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, on);
  view_->PostMessage(WM_LBUTTONUP, 0, on);
  view_->SendMessage(WM_LBUTTONUP, 0, on);
  Pump();
  EXPECT_EQ(before + 2, cell->PressCount());
  EXPECT_EQ(nullptr, ::GetCapture());
}

// A right click on a calculated line opens it and its field menu; the
// menu's override item turns the override on (the line can be typed).
TEST_F(FormViewTest, TheFieldMenuTurnsTheOverrideOn) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  // The menu's owner: the main window, else (as in this test program) the view.
  HWND owner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd()->m_hWnd : view_->m_hWnd;
  Go("NAME");
  Go("L1C");  // scrolled into view
  CClientDC dc(view_.get());
  int16_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(0, view_->GetRenderer()->GetFieldRect(F("L1C"), 0, &dc, x, y, w, h));
  Go("L1A");
  AfxTestHook::QueuePopupMenu(kCmdToggleSwitch);
  view_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x + w / 2, y + h / 2));
  EXPECT_EQ(F("L1C"), Cell()->GetField());
  // The main window got the command; run it as the shell routes it.
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(UINT(kCmdToggleSwitch), LOWORD(msg.wParam));
  view_->OnCmdMsg(kCmdToggleSwitch, CN_COMMAND, nullptr, nullptr);
  Pump();
  EXPECT_EQ(1, Cell()->IsSwitchOn());
  EXPECT_EQ(kCellEdit, Grid()->GetActiveType()) << "the line takes typing now";
  // Off again for the tests after this one (the sample is shared).
  view_->OnCmdMsg(kCmdToggleSwitch, CN_COMMAND, nullptr, nullptr);
  Pump();
  EXPECT_EQ(0, Cell()->IsSwitchOn());
}

TEST_F(FormViewTest, PressDragAndReleaseOpensTheFieldOnce) {
  RECT rect;
  ASSERT_EQ(0, view_->GetFieldRect(rect, F("L5"), 0));
  POINT origin;
  view_->GetScrollPosition(origin);
  Go("L5");  // scrolled into view
  ASSERT_EQ(0, view_->GetFieldRect(rect, F("L5"), 0));
  CClientDC dc(view_.get());
  int16_t x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(0, view_->GetRenderer()->GetFieldRect(F("L6"), 0, &dc, x, y, w, h));
  Go("NAME");
  view_->ScrollFieldIntoView(F("L6"), 0, RECT{0, 15, 0, 15}, 0);
  ASSERT_EQ(0, view_->GetRenderer()->GetFieldRect(F("L6"), 0, &dc, x, y, w, h));
  host_.commands.clear();
  const LPARAM at = MAKELPARAM(x + w / 2, y + h / 2);
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  view_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + w / 2 + 2, y + h / 2));
  view_->SendMessage(WM_LBUTTONUP, 0, at);
  Pump();
  EXPECT_EQ(F("L6"), Cell()->GetField());
  uint16_t field = 0, sub = 0;
  view_->GetPosition(field, sub);
  EXPECT_EQ(F("L6"), field);
  EXPECT_EQ(std::vector<UINT>{kCmdFieldMoved}, host_.commands) << "opened once";
  // Released away from the pressed field: back to the current position.
  view_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  ASSERT_EQ(0, view_->GetRenderer()->GetFieldRect(F("L7"), 0, &dc, x, y, w, h));
  view_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + w / 2, y + h / 2));
  Pump();
  EXPECT_EQ(F("L6"), Cell()->GetField());
}

// Every editor offers the view the keys it does not use (3027): Tab from
// each type's editor moves on once, with one 10028.
TEST_F(FormViewTest, EveryEditorHandsTabToTheView) {
  struct Case {
    const char* field;
    int type;
  } cases[] = {
      {"L1A", kCellEdit}, {"STATE", kCellList}, {"L1C", kCellReadOnly}, {"INITRET", kCellCheck}, {"L26STMT", kCellButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Go(c.field);
    ASSERT_EQ(c.type, Grid()->GetActiveType());
    ASSERT_NE(view_->m_hWnd, Focus()) << "the editor has the key";
    host_.commands.clear();
    Key(VK_TAB);
    EXPECT_NE(F(c.field), Cell()->GetField()) << "moved on";
    EXPECT_EQ(std::vector<UINT>{kCmdFieldMoved}, host_.commands);
  }
}

// The check-box test library's worksheet: box BIGAMT calculated and
// overridable, ANYAMT calculated only, TICKED the preparer's. The test sets
// the calculated boxes as the form's work would (the engine is not here).
class CheckBoxViewTest : public FormViewTest {
 protected:
#ifndef TD_FIXCHECK_DIR
#define TD_FIXCHECK_DIR ""
#define TD_FIXCHECK_SAMPLE ""
#endif
  void SetUp() override {
    if (::GetFileAttributesA(TD_FIXCHECK_DIR "\\FIXCHECK.RES") == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "the check-box test library is not built";
    FormViewTest::SetUp();
  }
  FormInstance* OpenForm() override {
    static formtest::SampleReturn sample(TD_FIXCHECK_DIR, "FIXCHECK", TD_FIXCHECK_SAMPLE);
    return sample.Form("CHECKWK");
  }
  void Calculate(const char* box, int64_t checked) {
    instance_->StoreValue(F(box), 0, checked, false, StoreOrigin::Engine);
  }
  // Both calculated boxes ticked, switches off, the preparer's box clear.
  void Reset() {
    for (const char* box : {"BIGAMT", "ANYAMT"}) {
      if (instance_->GetValueState(F(box), 0) & kStateOverrideOn) instance_->Values().RestoreCalculated(F(box), 0);
      Calculate(box, 1);
    }
    instance_->StoreValue(F("TICKED"), 0, 0, true, StoreOrigin::Clear);
  }
  uint16_t Checked() const { return static_cast<FieldType8Cell*>(Cell())->IsChecked(); }
  bool SwitchEnabled(bool* on = nullptr) {
    CCmdUI ui;
    ui.m_nID = kCmdToggleSwitch;
    view_->OnCmdMsg(kCmdToggleSwitch, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    if (on != nullptr) *on = Cell() != nullptr && Cell()->IsSwitchOn();
    return ui.m_bEnabled != FALSE;
  }
  void Toggle() {
    view_->SendMessage(WM_COMMAND, kCmdToggleSwitch, 0);
    Pump();
  }
};

TEST_F(CheckBoxViewTest, ACalculatedBoxChangesOnlyWithItsOverrideOn) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  struct Case {
    const char* name;
    const char* box;
    bool override;     // the switch turned on first
    char key;          // 0: a click on the box
    uint16_t checked;  // the box afterwards
    bool tip;          // 10608 shown
    uint16_t state;    // the stored state's Set, Entered, Calculated and OverrideOn bits
  } cases[] = {
      {"calculated, no override to offer: ignored", "ANYAMT", false, ' ', 1, false, kStateSet | kStateCalculated},
      {"overridable, switch off: Space says why", "BIGAMT", false, ' ', 1, true, kStateSet | kStateCalculated},
      {"overridable, switch off: X says why", "BIGAMT", false, 'X', 1, true, kStateSet | kStateCalculated},
      {"overridable, switch off: a click says why", "BIGAMT", false, 0, 1, true, kStateSet | kStateCalculated},
      // An unticked box is stored blank.
      {"switch on: Space unticks it", "BIGAMT", true, ' ', 0, false, kStateEntered | kStateOverrideOn},
      {"switch on: a click unticks it", "BIGAMT", true, 0, 0, false, kStateEntered | kStateOverrideOn},
      {"the preparer's box ticks", "TICKED", false, 'x', 1, false, kStateSet | kStateEntered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Go("AMOUNT");
    Go(c.box);
    ASSERT_EQ(kCellCheck, Grid()->GetActiveType());
    if (c.override) {
      ASSERT_TRUE(SwitchEnabled());
      Toggle();
      ASSERT_EQ(F(c.box), Cell()->GetField());
      ASSERT_TRUE(Cell()->IsSwitchOn());
    }
    AfxTestHook::Begin([](const char* p) { ADD_FAILURE() << p; });
    if (c.key != 0) {
      Type(std::string(1, c.key));
    } else {
      ClickEditor();
    }
    EXPECT_EQ(c.checked, Checked());
    EXPECT_EQ(c.checked ? "X" : "", EditorText()) << "the box's window text";
    EXPECT_EQ(c.tip ? std::vector<UINT>{kHintCalculatedField} : std::vector<UINT>{}, Tips());
    const uint16_t bits = kStateSet | kStateEntered | kStateCalculated | kStateOverrideOn;
    EXPECT_EQ(c.state, instance_->GetValueState(F(c.box), 0) & bits);
    EXPECT_EQ(c.checked, instance_->Values().Find(F(c.box), 0)->units);
  }
}

TEST_F(CheckBoxViewTest, TurningTheOverrideOffClearsTheBoxUntilTheCalculationTicksIt) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Reset();
  Go("BIGAMT");
  bool on = true;
  EXPECT_TRUE(SwitchEnabled(&on));
  EXPECT_FALSE(on);
  Toggle();
  Type(" ");
  ASSERT_EQ(0, Checked());
  // A recalculation keeps the preparer's box.
  Calculate("BIGAMT", 1);
  view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_));
  EXPECT_EQ(0, Checked());
  EXPECT_EQ(kStateEntered | kStateOverrideOn, instance_->GetValueState(F("BIGAMT"), 0) & (kStateEntered | kStateOverrideOn));
  // Off: the box is clear, neither the preparer's nor calculated, and
  // refuses the preparer again.
  EXPECT_TRUE(SwitchEnabled(&on));
  EXPECT_TRUE(on);
  Type("x");
  ASSERT_EQ(1, Checked());
  Toggle();
  ASSERT_EQ(F("BIGAMT"), Cell()->GetField());
  EXPECT_EQ(0, Checked());
  EXPECT_FALSE(instance_->Values().Find(F("BIGAMT"), 0)->IsSet());
  EXPECT_EQ(0, instance_->GetValueState(F("BIGAMT"), 0) & (kStateEntered | kStateOverrideOn));
  EXPECT_EQ(kHintCalculatedField, instance_->Values().UserStoreHint(F("BIGAMT"), 0));
  AfxTestHook::Begin([](const char* p) { ADD_FAILURE() << p; });
  Type(" ");
  EXPECT_EQ(0, Checked());
  EXPECT_EQ(std::vector<UINT>{kHintCalculatedField}, Tips());
  // The form's work ticks it again and the open box shows it.
  Calculate("BIGAMT", 1);
  view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_));
  EXPECT_EQ(1, Checked());
  EXPECT_EQ(kStateSet | kStateCalculated, instance_->GetValueState(F("BIGAMT"), 0) & (kStateSet | kStateCalculated | kStateEntered));
}

// Form 4562 is kept in copies labelled by their activity: leaving that
// field (and only that one) tells the program's windows (3034) and the main
// window (10500) that a copy's label may have changed. Form 1120 has one
// copy and nothing marked.
class MarkedFieldViewTest : public FormViewTest {
 protected:
  FormInstance* OpenForm() override { return formtest::Sample().Form("F4562"); }
  int Count(const std::vector<UINT>& ids, UINT id) const { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }
};

TEST_F(MarkedFieldViewTest, OnlyLeavingTheLabelFieldTellsTheProgram) {
  const uint16_t label = instance_->GetDefinition()->LabelField();
  ASSERT_EQ(F("ACTIVITY"), label);
  struct Case {
    const char* from;
    const char* to;
    int told;
  } cases[] = {
      {"L2", "L3", 0},
      {"L2", "ACTIVITY", 0},  // arriving is not leaving
      {"ACTIVITY", "L2", 1},
      {"ACTIVITY", "L3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    Go(c.from);
    host_.commands.clear();
    host_.posted.clear();
    Go(c.to);
    EXPECT_EQ(c.told, Count(host_.commands, kCmdMarkedLeft));
    EXPECT_EQ(c.told, Count(host_.posted, kMsgMarkedLeft));
  }
}

TEST_F(FormViewTest, FormWorkRefreshesTheOpenCell) {
  Go("L1C");
  instance_->StoreValue(F("L1C"), 0, 777, false, StoreOrigin::Engine);
  EXPECT_NE("777", EditorText());
  view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(instance_));
  EXPECT_EQ("777", EditorText());
  // Another instance's work leaves the cell alone.
  instance_->StoreValue(F("L1C"), 0, 888, false, StoreOrigin::Engine);
  FormInstance* other = formtest::Sample().Form("SCHJ");
  if (other != nullptr) view_->SendMessage(kMsgFormInstanceDone, 0, reinterpret_cast<LPARAM>(other));
  EXPECT_EQ("777", EditorText());
}

}  // namespace

namespace {

FieldGridWindow* g_calculatorTarget = nullptr;
FormBoundWindow* CalculatorTarget() { return g_calculatorTarget; }
char CommaSeparator() { return ','; }

// The calculator's result, typed with the user's ',' separator, is committed
// into the open amount field as typed input.
TEST_F(FormViewTest, TheCalculatorPutsItsValueIntoTheOpenField) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L1A");
  g_calculatorTarget = view_.get();
  CalculatorDialog::SetTargetFinder(CalculatorTarget);
  CalculatorDialog::SetSeparatorReader(CommaSeparator);
  BaseDialog* holder = nullptr;
  CalculatorDialog* calculator = new CalculatorDialog(nullptr, ::GetModuleHandleA(nullptr));
  ASSERT_TRUE(calculator->CreateModeless(&holder, nullptr));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(calculator->m_hWnd, kCalcTransfer)));
  for (UINT id : {kCalcDigit0 + 1, kCalcDigit0 + 2, kCalcDigit0 + 3, kCalcDigit0 + 4, UINT(kCalcSeparator),
                  kCalcDigit0 + 5, UINT(kCalcTransfer)}) {
    calculator->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  Pump();
  EXPECT_EQ("1,235", Stored("L1A"));
  EXPECT_EQ(kStateSet | kStateEntered, State("L1A") & (kStateSet | kStateEntered));
  // A calculated line cannot take it: the key goes grey.
  Go("L1C");
  calculator->UpdateTransferKey();
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(calculator->m_hWnd, kCalcTransfer)));
  holder->DestroyWindow();
  CalculatorDialog::SetTargetFinder(nullptr);
  CalculatorDialog::SetSeparatorReader(nullptr);
  g_calculatorTarget = nullptr;
}

// The field list over the live view: one line per field in the view's tab
// order, the current field preselected, the pick left in the dialog.
TEST_F(FormViewTest, TheFieldListFollowsTheViewsOrder) {
  AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
  Go("L1B");
  std::vector<uint16_t> order;
  uint16_t first = 0, sub = 0;
  ASSERT_EQ(0, view_->GetFirstPosition(first, sub, 0));
  uint16_t field = first, s = sub;
  do {
    if (std::find(order.begin(), order.end(), field) == order.end()) order.push_back(field);
    uint16_t nf = 0, ns = 0;
    if (view_->GetAdjacentPosition(nf, ns, field, s, 0) != 0) break;
    field = nf;
    s = ns;
  } while (!(field == first && s == sub) && order.size() < 2000);
  ASSERT_GT(order.size(), 5u);
  FieldListDialog dialog(view_.get());
  AfxTestHook::QueueDialog(kTemplateFieldList, IDOK, [&](CWnd* dlg) {
    HWND list = ::GetDlgItem(dlg->m_hWnd, 1003);
    ASSERT_EQ(size_t(::SendMessageA(list, LB_GETCOUNT, 0, 0)), order.size());
    // The dialog's own list object.
    CListBox* held = dynamic_cast<CListBox*>(CWnd::FromHandlePermanent(list));
    ASSERT_NE(held, nullptr);
    CListBox& box = *held;
    for (size_t i = 0; i < order.size(); ++i) {
      int16_t f = 0, sb = 0;
      ASSERT_EQ(1, FieldListDialog::ParseLine(f, sb, int(i), box)) << i;
      EXPECT_EQ(uint16_t(f), order[i]) << i;
    }
    int current = int(::SendMessageA(list, LB_GETCURSEL, 0, 0));
    int16_t f = 0, sb = 0;
    FieldListDialog::ParseLine(f, sb, current, box);
    EXPECT_EQ(uint16_t(f), F("L1B"));
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(uint16_t(dialog.GetField()), order[0]);
}

}  // namespace
