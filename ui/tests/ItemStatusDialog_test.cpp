// The item status dialog over a fixture item, owner and counterpart: its
// opening choice, the texts it builds, typing a new name, picking a listed
// form (accepted or refused), the option, linking and unlinking.
#include "ui/ItemStatusDialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"
#include "framework/Afx.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

TextString T(const char* text) {
  TextString t;
  t.AssignText(text);
  return t;
}

class Counterpart : public StatusCounterpart {
 public:
  uint16_t kind = 3;
  uint16_t GetKind() const override { return kind; }
  TextString GetName() const override { return T("Schedule L"); }
  TextString GetLabel() const override { return T("line 15"); }
};

class Item : public StatusItem {
 public:
  Counterpart* counterpart = nullptr;
  std::vector<FormInstance*> choices;
  FormInstance* refused = nullptr;
  FormInstance* chosen = nullptr;
  uint32_t flags = 0;
  int state = 0, choice = -1, option = 0;
  bool counts = true;
  uint16_t first = 3;
  int32_t second = 2;
  std::string newName;
  StatusCounterpart* GetCounterpart() override { return counterpart; }
  TextString GetName() const override { return T("Rent"); }
  TextString GetCountedName(uint16_t) const override { return T("Rent (2)"); }
  TextString GetLabel() const override { return T("Office rent"); }
  TextString GetNewEntryName() const override { return T("Statement 1"); }
  bool GetCounts(uint16_t& a, int32_t& b) const override {
    a = first;
    b = second;
    return counts;
  }
  int GetState() const override { return state; }
  int GetMode() const override { return 0; }
  bool HasChoices() const override { return !choices.empty(); }
  bool TestFlag(uint32_t mask) const override { return (flags & mask) != 0; }
  void CollectChoices(PtrArray& out) override {
    for (FormInstance* c : choices) out.Add(c);
  }
  FormInstance* GetChosen() const override { return chosen; }
  int Accepts(FormInstance* instance) override { return instance != refused ? 1 : 0; }
  void Choose(FormInstance* instance) override { chosen = instance; }
  void SetChoice(int c) override { choice = c; }
  void SetNewEntryName(const char* name) override { newName = name; }
  int GetOption() const override { return option; }
  void SetOption(int on) override { option = on; }
};

class Owner : public StatusOwner {
 public:
  bool first = false, second = false;
  std::vector<FormInstance*> links;
  bool FirstTest() const override { return first; }
  bool SecondTest() const override { return second; }
  void Link(FormInstance* instance) override { links.push_back(instance); }
};

std::string Text(HWND dialog, int id) {
  char text[512] = "";
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

struct Forms {
  Forms() : fx(TestPath("status.ret")) {
    FormDocument* d = fx.NewReturn();
    StatusCode st = 0;
    main = Make(d, "MAIN", 0, &st);
    child = Make(d, "CHILD", 1, &st, main);
    other = Make(d, "CHILD", 2, &st, main);
  }
  DocFixture fx;
  FormInstance* main = nullptr;
  FormInstance* child = nullptr;
  FormInstance* other = nullptr;
};

TEST(ItemStatusDialog, OpeningChoiceFollowsTheItem) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Forms forms;
  struct Case {
    const char* name;
    bool withChoices;
    uint32_t flags;
    bool ownerFirst;
    bool existing;
    bool newEnabled;
  };
  const Case cases[] = {
      {"no choices", false, 0, false, true, false},
      {"choices", true, 0, false, true, true},
      {"flag 8", true, 8, false, false, true},
      {"flag 8, owner's first test", true, 8, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Item item;
    Owner owner;
    item.flags = c.flags;
    owner.first = c.ownerFirst;
    if (c.withChoices) item.choices = {forms.child, forms.other};
    ItemStatusDialog dialog(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
    AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, IDCANCEL, [&](CWnd* dlg) {
      HWND h = dlg->m_hWnd;
      EXPECT_EQ(Checked(h, 1001), c.existing);
      EXPECT_EQ(Checked(h, 1003), !c.existing);
      EXPECT_EQ(Enabled(h, 1003), c.newEnabled);
      EXPECT_EQ(Enabled(h, 1006), c.newEnabled);
      if (c.withChoices && c.existing) {
        // The first acceptable form is chosen and its line selected.
        EXPECT_EQ(item.chosen, forms.child);
        EXPECT_EQ(::SendMessageA(::GetDlgItem(h, 1005), LB_GETCURSEL, 0, 0), 0);
        EXPECT_TRUE(Enabled(h, 1008));
      }
      if (!c.existing) {
        EXPECT_EQ(Text(h, 1006), "Office rent");
      }
    });
    dialog.DoModal();
    EXPECT_EQ(item.choice, c.existing ? 0 : 1);
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ItemStatusDialog, TextsNameTheItemAndItsCounterpart) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Forms forms;
  Item item;
  Owner owner;
  item.choices = {forms.child};
  ItemStatusDialog plain(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
  AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, IDCANCEL, [&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    char title[128];
    ::GetWindowTextA(h, title, sizeof title);
    EXPECT_STREQ(title, "Status of Rent");
    EXPECT_EQ(Text(h, 1000), "Rent is not attached to a form yet. Choose where it goes.");
    EXPECT_EQ(Text(h, 1002), "Attach Rent to this &form:");
    EXPECT_EQ(Text(h, 1004), "Make a &new entry, Statement 1:");
    EXPECT_EQ(Text(h, 1007), "3 items, 2 of them attached");
    EXPECT_EQ(Text(h, 1010), "&Show Rent on every copy");
    char line[128] = "";
    ::SendMessageA(::GetDlgItem(h, 1005), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    TextString childName, mainName;
    forms.child->GetEntryName(childName);
    forms.main->GetQualifiedName(mainName, 0, 0);
    EXPECT_EQ(std::string(line), std::string(childName.Text()) + " of " + mainName.Text());
  });
  plain.DoModal();

  Counterpart other;
  other.kind = 2;
  item.counterpart = &other;
  item.first = 1;
  item.second = 4;
  ItemStatusDialog linked(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
  AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, IDCANCEL, [&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    EXPECT_EQ(Text(h, 1000), "Rent (2) is linked to Schedule L. Choose where it goes.");
    EXPECT_EQ(Text(h, 1002), "Attach Rent (2) to the &form of line 15:");
    EXPECT_EQ(Text(h, 1004), "Make a &new entry, Statement 1, for line 15:");
    EXPECT_EQ(Text(h, 1007), "1 item, 4 of them attached");
  });
  linked.DoModal();
  item.second = -1;
  item.first = 5;
  item.counterpart = nullptr;
  ItemStatusDialog counted(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
  AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, IDCANCEL,
                           [&](CWnd* dlg) { EXPECT_EQ(Text(dlg->m_hWnd, 1007), "5 items"); });
  counted.DoModal();
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ItemStatusDialog, TypingPickingLinkingAndEnding) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Forms forms;
  Item item;
  Owner owner;
  item.choices = {forms.child, forms.other};
  item.refused = forms.other;
  ItemStatusDialog dialog(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
  AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, 5, [&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    // Typing a name switches to the new entry at once.
    ::SetDlgItemTextA(h, 1006, "Statement 7");
    EXPECT_TRUE(Checked(h, 1003));
    EXPECT_FALSE(Checked(h, 1001));
    EXPECT_EQ(item.newName, "Statement 7");
    EXPECT_EQ(item.choice, 1);
    // A refused form: a message, nothing chosen.
    HWND list = ::GetDlgItem(h, 1005);
    AfxTestHook::QueueMessageBox(IDOK);
    ::SendMessageA(list, LB_SETCURSEL, 1, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1005, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(item.chosen, nullptr);
    EXPECT_FALSE(Enabled(h, 1008));
    // An accepted one: chosen, back on the listed forms.
    ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1005, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(item.chosen, forms.child);
    EXPECT_TRUE(Checked(h, 1001));
    EXPECT_EQ(item.choice, 0);
    // The option flips and the list is filled again.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
    EXPECT_EQ(item.option, 1);
    // Link, then unlink (ends with 5).
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    owner.second = true;
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0);
    EXPECT_FALSE(Enabled(h, 1008));
    EXPECT_TRUE(Enabled(h, 1009));
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED), 0);
  });
  EXPECT_EQ(dialog.DoModal(), 5);
  EXPECT_EQ(owner.links, (std::vector<FormInstance*>{forms.child, nullptr}));

  // OK: 1 in state 0, 2 in state 1, nothing in another state.
  for (int state : {0, 1, 7}) {
    SCOPED_TRACE(state);
    item.state = state;
    ItemStatusDialog ending(&owner, &item, IDD_UI_ITEM_STATUS, 0xFFFF);
    AfxTestHook::QueueDialog(IDD_UI_ITEM_STATUS, IDCANCEL, [&](CWnd* dlg) {
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      EXPECT_EQ(::IsWindow(dlg->m_hWnd) && ::IsWindowVisible(dlg->m_hWnd), state == 7);
    });
    EXPECT_EQ(ending.DoModal(), state == 0 ? 1 : state == 1 ? 2 : IDCANCEL);
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

}  // namespace
