// An edit entry over a line of the sample 1120 whose value the accounting
// link imported: Delete and typing ask before the imported value goes (Yes
// shows what the import gave, No keeps the line), a source that cannot be
// imported from here only says so; a line the link did not import deletes
// as typing does; the context menu is the field menu.
#include "pages/EntryWindows.h"

#include "pages/LinkedValueCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/FormShape.h"
#include "framework/TestHook.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

class FakeLink : public LinkedValueSource {
 public:
  uint16_t linkedField = 0;
  int fixed = 0, reloads = 0;
  int IsLinked(FormInstance*, uint16_t field, uint16_t) override { return field == linkedField ? 1 : 0; }
  int IsFixedSource(FormInstance*, uint16_t, uint16_t) override { return fixed; }
  StatusCode Reload(FormInstance*, uint16_t, uint16_t) override {
    ++reloads;
    return 0;
  }
};

std::string TextOf(HWND w) {
  char text[256] = "";
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

class EntryEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = formtest::Sample().Form("F1120");
    ASSERT_NE(instance, nullptr);
    field = instance->GetDefinition()->FindField(NameKey("L1A"));
    ASSERT_NE(field, 0);
    ASSERT_TRUE(top.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    ASSERT_EQ(edit.Create(nullptr, &top, CRect(10, 10, 200, 34), instance, field, 0, 5002), 0);
    FieldValue stored(&st);
    TextString t;
    ASSERT_EQ(stored.Load(t, instance, field, 0), 0);
    storedText = t.Text();
    ASSERT_FALSE(storedText.empty());
    LinkedValueSource::Set(&link);
  }
  void TearDown() override {
    LinkedValueSource::Set(nullptr);
    edit.DestroyWindow();
    top.DestroyWindow();
  }
  StatusCode st = 0;
  FormInstance* instance = nullptr;
  uint16_t field = 0;
  CWnd top;
  EntryEditWindow edit;
  FakeLink link;
  std::string storedText;
};

TEST_F(EntryEditTest, DeleteAndTypingOnAnImportedValueAskToImportItAgain) {
  struct Case {
    const char* name;
    bool linked, fixed;
    UINT key;  // WM_KEYDOWN VK_DELETE, else the character typed
    int answer;
    UINT boxType;  // the box shown; 0: none
    int reloads;
    bool reshown;  // the line shows the stored value again
  };
  const UINT ask = MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION;
  const Case cases[] = {
      {"Delete, imported again", true, false, VK_DELETE, IDYES, ask, 1, true},
      {"Delete, kept", true, false, VK_DELETE, IDNO, ask, 0, false},
      {"typing, imported again", true, false, '7', IDYES, ask, 1, true},
      {"a source imported elsewhere", true, true, VK_DELETE, IDOK, MB_OK | MB_ICONINFORMATION, 0, false},
      {"a typed line", false, false, VK_DELETE, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    link.linkedField = c.linked ? field : 0;
    link.fixed = c.fixed ? 1 : 0;
    link.reloads = 0;
    ::SetWindowTextA(edit.m_hWnd, "99");
    edit.SetSel(0, -1);
    std::vector<AfxTestHook::Shown> shown;
    {
      AfxTestHookScope hook([&](const char* problem) { ADD_FAILURE() << c.name << ": " << problem; });
      if (c.boxType != 0) AfxTestHook::QueueMessageBox(c.answer);
      if (c.key == VK_DELETE) {
        edit.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
      } else {
        edit.SendMessage(WM_CHAR, c.key, 1);
      }
      shown = AfxTestHook::Transcript();
    }
    ASSERT_EQ(shown.size(), c.boxType != 0 ? 1u : 0u) << c.name;
    if (c.boxType != 0) {
      EXPECT_EQ(shown[0].type & 0xFFF, c.boxType) << c.name;
      const UINT textId = c.fixed ? kStringLinkedFixed : kStringLinkedReload;
      char expected[512] = "";
      ::LoadStringA(::GetModuleHandleA(nullptr), textId, expected, sizeof expected);
      EXPECT_EQ(std::string(static_cast<const char*>(shown[0].text)), expected) << c.name;
    }
    EXPECT_EQ(link.reloads, c.reloads) << c.name;
    if (c.reshown) {
      EXPECT_EQ(TextOf(edit.m_hWnd), storedText) << c.name;
      EXPECT_FALSE(edit.GetModify()) << c.name;
    } else if (c.linked) {
      EXPECT_EQ(TextOf(edit.m_hWnd), "99") << c.name;  // the line is left as it was
    } else {
      EXPECT_NE(TextOf(edit.m_hWnd), "99") << c.name;  // deleted as typing does
    }
  }
}

TEST_F(EntryEditTest, TheContextMenuIsTheFieldMenu) {
  {
    // The field menu's Copy chosen: the command goes out (here to the edit
    // itself, as no main window exists).
    AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
    AfxTestHook::QueuePopupMenu(0xE122);
    edit.SendMessage(WM_CONTEXTMENU, WPARAM(edit.m_hWnd), MAKELPARAM(-1, -1));
  }
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, edit.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 0xE122);
}

// The statement of a line, over a stand-in detail request and dialog.
class TestCommand : public BoundLinkedValueCommand {
 public:
  using BoundLinkedValueCommand::BoundLinkedValueCommand;
  FormInstance* detail = nullptr;
  int grids = 0;
  FormInstance* RequestDetail(StatusCode* status, FormInstance*, uint16_t, uint16_t, uint16_t*, uint16_t*) override {
    *status = detail != nullptr ? 0 : 501;
    return detail;
  }
  void ShowFormGrid(StatusCode* status, DocumentObject*, FormInstance*, uint16_t, uint16_t) override {
    ++grids;
    *status = 0;
  }
};

TEST_F(EntryEditTest, TheStatementOfAnImportedLineOffersToImportItAgain) {
  struct Case {
    const char* name;
    bool hasDetail;
    uint32_t flags;
    int answer;  // to 20503; 0: not asked
    int result, grids, reloads;
  };
  const Case cases[] = {
      {"a typed line", true, 0, 0, 1, 1, 0},
      {"an imported line, imported again", true, kLinkImported, IDYES, 1, 1, 1},
      {"an imported line, kept", true, kLinkImported, IDNO, 0, 1, 0},
      {"no statement behind the line", false, kLinkImported, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TestCommand command(&edit);
    command.detail = c.hasDetail ? formtest::Sample().Form("F1125A") : nullptr;
    link.reloads = 0;
    int result = 0;
    {
      AfxTestHookScope hook([&](const char* problem) { ADD_FAILURE() << c.name << ": " << problem; });
      if (c.answer != 0) AfxTestHook::QueueMessageBox(c.answer);
      result = command.ApplyToField(c.flags, nullptr, instance, field, 0);
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(command.grids, c.grids) << c.name;
    EXPECT_EQ(link.reloads, c.reloads) << c.name;
  }
}

TEST_F(EntryEditTest, TheStatementCommandIsOfferedOnStatementLines) {
  struct Case {
    const char* field;
    bool enabled;
  };
  const Case cases[] = {{"L10", true}, {"L26", true}, {"L1A", false}};
  for (const Case& c : cases) {
    EntryEditWindow line;
    const uint16_t number = instance->GetDefinition()->FindField(NameKey(c.field));
    ASSERT_EQ(line.Create(nullptr, &top, CRect(10, 40, 200, 64), instance, number, 0, 5004), 0) << c.field;
    ASSERT_NE(line.GetLinkedValueCommand(), nullptr);
    EXPECT_EQ(line.GetLinkedValueCommand()->IsEnabled(), c.enabled ? 1 : 0) << c.field;
    line.DestroyWindow();
  }
}

}  // namespace

namespace {

// The companion: right of the edit at its own size, shown and hidden with
// the edit, topmost on request, destroyed with the edit.
TEST_F(EntryEditTest, TheCompanionFollowsTheEdit) {
  edit.ShowCompanion(1, 1);  // nothing without one
  edit.ShowWindow(SW_HIDE);
  auto* companion = new CWnd;
  ASSERT_TRUE(companion->CreateEx(0, "STATIC", "note", WS_CHILD, CRect(0, 0, 60, 20), &top, 6001));
  edit.SetCompanion(companion);
  edit.ShowWindow(SW_SHOW);
  EXPECT_TRUE(companion->GetStyle() & WS_VISIBLE);
  RECT e, c;
  ::GetWindowRect(edit.m_hWnd, &e);
  ::GetWindowRect(companion->m_hWnd, &c);
  EXPECT_EQ(c.left, e.right + 1);
  EXPECT_EQ(c.top, e.top);
  EXPECT_EQ(c.right - c.left, 60);
  EXPECT_EQ(c.bottom - c.top, 20);
  edit.ShowWindow(SW_HIDE);
  EXPECT_FALSE(companion->GetStyle() & WS_VISIBLE);
  // A popup companion goes topmost on request and back.
  auto* popup = new CWnd;
  ASSERT_TRUE(popup->CreateEx(0, "STATIC", "tip", WS_POPUP, CRect(0, 0, 80, 16), &top, 0));
  const HWND first = companion->m_hWnd;
  edit.SetCompanion(popup);  // the first one goes
  EXPECT_FALSE(::IsWindow(first));
  edit.ShowWindow(SW_SHOW);
  edit.ShowCompanion(1, 1);
  EXPECT_TRUE(::GetWindowLongA(popup->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  const HWND popupWindow = popup->m_hWnd;
  edit.DestroyWindow();
  edit.SetCompanion(nullptr);
  EXPECT_FALSE(::IsWindow(popupWindow));
}

}  // namespace
