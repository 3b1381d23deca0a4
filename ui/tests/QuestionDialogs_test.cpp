// The question and pick dialogs on live windows through the test hook: the
// instance question and tree, the item pick, the field list, the library
// choice and the entry list.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/tests/DocumentFixture.h"
#include "foundation/PtrArray.h"
#include "framework/Afx.h"
#include "ui/ChoiceDialog.h"
#include "ui/EntryListDialog.h"
#include "ui/FieldListDialog.h"
#include "ui/FormBoundWindow.h"
#include "ui/InstanceQuestionDialog.h"
#include "ui/InstanceTreeDialog.h"
#include "ui/ItemPickDialog.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

std::string ItemText(HWND dialog, int id) {
  char text[512] = "";
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// Sends the notification straight to the dialog instead of pressing the button, so the handler is
// reached even when the button is disabled. Several tests rely on that to check the handler's own
// refusal.
void Click(CWnd* dialog, int id) {
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, id)));
}

// A list box sends no notification when a program changes its selection, so tests follow
// LB_SETCURSEL with LBN_SELCHANGE through this helper when the dialog has to react.
void ListCommand(CWnd* dialog, int id, int code) {
  dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(dialog->m_hWnd, id)));
}

// Reads the lines in display order. LB_GETTEXT is not told the size of the buffer, so the lines in
// these tests have to stay under 512 characters.
std::vector<std::string> ListLines(HWND list) {
  std::vector<std::string> lines;
  int count = int(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[512] = "";
    ::SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
    lines.push_back(text);
  }
  return lines;
}

// The command that asks: its instance, and the instances it was asked to show.
class FakeSite : public InstanceQuestionSite {
 public:
  explicit FakeSite(FormInstance* instance) : instance_(instance) {}
  FormInstance* GetQuestionInstance() const override { return instance_; }
  // Records the request and reports success without opening a window.
  StatusCode ShowQuestionInstance(FormInstance* instance) override {
    shown.push_back(instance);
    return 0;
  }
  std::vector<FormInstance*> shown;

 private:
  FormInstance* instance_;
};

// A return with the main form and two copies of its child form.
struct QuestionReturn {
  // Builds the return in the body because each copy of the child form needs the main form as its
  // parent. The status is checked after each creation, so a failure is reported for the form it
  // belongs to.
  QuestionReturn() : fx(TestPath("questions.ret")) {
    document = fx.NewReturn();
    StatusCode st = 0;
    main = Make(document, "MAIN", 0, &st);
    EXPECT_EQ(st, 0);
    first = Make(document, "CHILD", 1, &st, main);
    EXPECT_EQ(st, 0);
    second = Make(document, "CHILD", 2, &st, main);
    EXPECT_EQ(st, 0);
  }
  // Takes the name from the instance itself, so the expected question follows the form's naming
  // and is not spelled out in the test.
  std::string Name(FormInstance* instance) {
    TextString name;
    instance->GetDisplayName(name, 0);
    return name.Text();
  }
  // The fixture comes first among the members, so it is destroyed last, after the pointers to what
  // it made are gone.
  DocFixture fx;
  FormDocument* document = nullptr;
  FormInstance* main = nullptr;
  FormInstance* first = nullptr;
  FormInstance* second = nullptr;
};

// Checks that No has the focus on entry and that Enter gives IDNO. The second dialog, built with
// an extra text, uses another template and is answered with the Yes button.
TEST(InstanceQuestionDialog, NamesTheInstanceAndEnterAnswersNo) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  QuestionReturn r;
  FakeSite site(r.first);
  InstanceQuestionDialog plain(&site);
  // A result of IDYES would end the dialog with 6 if Enter did nothing.
  AfxTestHook::QueueDialog(kTemplateInstanceQuestion, IDYES, [&](CWnd* dlg) {
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1002), "Do you want to delete " + r.Name(r.first) + "?");
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg->m_hWnd, IDNO));
    // The key as the application's loop hands it to the dialog manager.
    MSG key = {::GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_TRUE(dlg->PreTranslateMessage(&key));
  });
  EXPECT_EQ(plain.DoModal(), IDNO);

  TextString extra;
  extra.AssignText("The copies of its schedules go too.");
  InstanceQuestionDialog withText(&site, extra);
  // The queued result is IDNO, so the IDYES expected below proves that the click ended the dialog.
  AfxTestHook::QueueDialog(kTemplateInstanceQuestionText, IDNO, [&](CWnd* dlg) {
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1001), "The copies of its schedules go too.");
    Click(dlg, IDYES);
  });
  EXPECT_EQ(withText.DoModal(), IDYES);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// A name of 2000 characters must still give a text shorter than 512, so the name is cut rather
// than allowed to run past the limit.
TEST(InstanceQuestionDialog, QuestionTextIsBounded) {
  std::string longName(2000, 'x');
  CString text = FormatInstanceQuestion("Delete %s?", longName.c_str());
  EXPECT_LT(text.GetLength(), 512);
  EXPECT_EQ(std::string(FormatInstanceQuestion("", "Form 1120")), "Form 1120");
}

// Follows the marks through the two buttons. Button 1006 sets mark 1 and 1005 sets mark 2. An item
// with mark 0 or 1 leaves 1005 enabled and 1006 disabled; mark 2 turns that round. The buttons
// follow the selected item, so selecting the root and then the child again must restore the
// child's state.
TEST(InstanceTreeDialog, ShowsRelatedInstancesAndMovesTheMarks) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  QuestionReturn r;
  FakeSite site(r.main);
  InstanceTreeDialog dialog(&site);
  AfxTestHook::QueueDialog(kTemplateInstanceTree, IDNO, [&](CWnd* dlg) {
    HWND h = dlg->m_hWnd;
    TreeControl& tree = dialog.GetTree();
    HTREEITEM root = HTREEITEM(tree.SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
    // Inside the callback an ASSERT leaves only the callback; the dialog then still ends with its
    // queued result.
    ASSERT_NE(root, nullptr);
    // Each tree item carries its instance pointer as item data, which is what lets the dialog get
    // from a selection back to the form.
    EXPECT_EQ(tree.GetData(root), reinterpret_cast<LPARAM>(r.main));
    HTREEITEM child = HTREEITEM(tree.SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.GetData(child), reinterpret_cast<LPARAM>(r.first));
    HTREEITEM next = HTREEITEM(tree.SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)));
    EXPECT_EQ(tree.GetData(next), reinterpret_cast<LPARAM>(r.second));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, 1007)));
    EXPECT_FALSE(Enabled(h, 1007));
    EXPECT_TRUE(Enabled(h, IDYES));

    // Selecting an unmarked item: the second-mark button is the one to use.
    tree.Select(child);
    EXPECT_TRUE(Enabled(h, 1005));
    EXPECT_FALSE(Enabled(h, 1006));
    // Mark 1 (1006) with the focus on it: the focus goes to 1005 first.
    ::EnableWindow(::GetDlgItem(h, 1006), TRUE);
    ::SetFocus(::GetDlgItem(h, 1006));
    Click(dlg, 1006);
    EXPECT_EQ(tree.GetMark(child), 1);
    // The focus has to leave 1006 because that button is about to be disabled, and a disabled
    // window that kept the focus would leave the keyboard without a target.
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, 1005));
    EXPECT_FALSE(Enabled(h, 1006));
    EXPECT_TRUE(Enabled(h, 1005));
    Click(dlg, 1005);
    EXPECT_EQ(tree.GetMark(child), 2);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, 1006));
    EXPECT_FALSE(Enabled(h, 1005));
    EXPECT_TRUE(Enabled(h, 1006));
    // Back on the root (mark 0), then on the marked child again.
    tree.Select(root);
    EXPECT_TRUE(Enabled(h, 1005));
    tree.Select(child);
    EXPECT_FALSE(Enabled(h, 1005));
    EXPECT_TRUE(Enabled(h, 1006));

    // A double click shows the selected instance.
    NMHDR click = {tree.m_hWnd, 1004, UINT(NM_DBLCLK)};
    // The tree reports a double click to its parent through WM_NOTIFY, so the test sends that
    // message itself; the item concerned is the current selection.
    dlg->SendMessage(WM_NOTIFY, 1004, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(site.shown.size(), 1u);
    EXPECT_EQ(site.shown[0], r.first);
  });
  EXPECT_EQ(dialog.DoModal(), IDNO);
  // Depth counts the steps up to the top: the main form has 0 and its child 1.
  EXPECT_EQ(InstanceTreeDialog::GetDepth(r.main), 0);
  EXPECT_EQ(InstanceTreeDialog::GetDepth(r.first), 1);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Asks about a child form that has nothing below it, so the tree holds one item. With kNoYes the
// answer Yes is closed off twice, by the disabled button and by the handler.
TEST(InstanceTreeDialog, RootOnlyAndTheFlagThatDisablesYes) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  QuestionReturn r;
  FakeSite site(r.first);
  TextString extra;
  extra.AssignText("A form below it may not be deleted.");
  InstanceTreeDialog dialog(&site, extra, InstanceTreeDialog::kNoYes);
  AfxTestHook::QueueDialog(kTemplateInstanceTreeText, IDNO, [&](CWnd* dlg) {
    TreeControl& tree = dialog.GetTree();
    EXPECT_EQ(tree.SendMessage(TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1001), "A form below it may not be deleted.");
    EXPECT_FALSE(Enabled(dlg->m_hWnd, IDYES));
    // Even a command that reaches the dialog does not answer Yes.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
  });
  EXPECT_EQ(dialog.DoModal(), IDNO);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Holds the two pointers without copying the text, so the strings must outlive the item; the tests
// pass literals.
class Item : public PickItem {
 public:
  Item(const char* name, const char* description) : name_(name), description_(description) {}
  const char* GetPickName() const override { return name_; }
  const char* GetPickDescription() const override { return description_; }

 private:
  const char* name_;
  const char* description_;
};

// Two items to pick from, walked in this order.
struct TwoItems {
  // The iterator is given the array before the items are added and still finds them, so it refers
  // to the array rather than to a copy. For the same reason a TwoItems should not be copied: the
  // copy's iterator would go on walking the original's array.
  TwoItems(Item& first, Item& second) : walk(&items) {
    items.Add(&first);
    items.Add(&second);
  }
  PtrArray items;
  PtrArrayIterator walk;
};

// Three ways out of the dialog, followed by an empty list. One iterator serves all the cases, so
// the dialog has to begin the walk anew each time it opens.
TEST(ItemPickDialog, ListsItemsShowsDescriptionsAndEnds) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Item schedule("Schedule D", "Capital gains and losses"), statement("Statement 1", "Other deductions");
  TwoItems source(schedule, statement);
  PtrArrayIterator& walk = source.walk;

  struct Case {
    const char* name;
    std::function<void(CWnd*)> act;
    int result;
    PickItem* chosen;
  };
  std::vector<Case> cases = {
      {"double click", [&](CWnd* dlg) {
         HWND list = ::GetDlgItem(dlg->m_hWnd, 1000);
         EXPECT_EQ(ListLines(list), (std::vector<std::string>{"Schedule D", "Statement 1"}));
         ::SendMessageA(list, LB_SETCURSEL, 1, 0);
         // The description under the list changes only on this notification, so it has to be sent
         // after the selection is set.
         ListCommand(dlg, 1000, LBN_SELCHANGE);
         EXPECT_EQ(ItemText(dlg->m_hWnd, 1002), "Other deductions");
         ListCommand(dlg, 1000, LBN_DBLCLK);
       }, IDOK, &statement},
      {"OK", [&](CWnd* dlg) {
         ::SendMessageA(::GetDlgItem(dlg->m_hWnd, 1000), LB_SETCURSEL, 0, 0);
         Click(dlg, IDOK);
       }, IDOK, &schedule},
      {"OK without a selection cancels", [&](CWnd* dlg) { Click(dlg, IDOK); }, IDCANCEL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Begins as null, so a cancelled case shows that no item was handed out.
    PickItem* chosen = nullptr;
    ItemPickDialog dialog(&walk, &chosen);
    AfxTestHook::QueueDialog(kTemplateItemPick, IDCANCEL, c.act);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(chosen, c.chosen);
  }
  PtrArray none;
  PtrArrayIterator empty(&none);
  PickItem* chosen = nullptr;
  ItemPickDialog dialog(&empty, &chosen);
  // IDOK is queued although the expected result is IDCANCEL: with nothing to pick, the dialog must
  // not end as accepted.
  AfxTestHook::QueueDialog(kTemplateItemPick, IDOK, [&](CWnd* dlg) {
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dlg->m_hWnd, 1000), LB_GETCOUNT, 0, 0), 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// A set title replaces the template's caption; a line wider than the list
// makes the list scroll sideways far enough to show all of it.
TEST(ItemPickDialog, TakesATitleAndScrollsToItsWidestLine) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Item wide("Schedule A (Form 990), Part III: Support Schedule for Organizations Described in Section 509",
            "The other part"),
      narrow("Part II", "This part");
  TwoItems source(narrow, wide);
  // A null title means SetTitle is not called, and the caption then has to be the one in the
  // template.
  struct Case {
    const char* title;
    const char* caption;
  } cases[] = {{nullptr, "Add Form"}, {"Replace with Variant", "Replace with Variant"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    PickItem* chosen = nullptr;
    ItemPickDialog dialog(&source.walk, &chosen);
    if (c.title != nullptr) dialog.SetTitle(c.title);
    AfxTestHook::QueueDialog(kTemplateItemPick, IDCANCEL, [&](CWnd* dlg) {
      char caption[128] = "";
      ::GetWindowTextA(dlg->m_hWnd, caption, sizeof caption);
      EXPECT_STREQ(caption, c.caption);
      HWND list = ::GetDlgItem(dlg->m_hWnd, 1000);
      RECT client;
      ::GetClientRect(list, &client);
      HDC dc = ::GetDC(list);
      // A fresh device context has the system font selected, so the list's own font is put in
      // before measuring. The old one is restored before the context is released.
      HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(list, WM_GETFONT, 0, 0)));
      SIZE line = {0, 0};
      ::GetTextExtentPoint32A(dc, wide.GetPickName(), lstrlenA(wide.GetPickName()), &line);
      ::SelectObject(dc, old);
      ::ReleaseDC(list, dc);
      // Guards the test itself: if the line fitted the list, the checks on the scroll extent would
      // show nothing.
      ASSERT_GT(line.cx, client.right) << "the fixture's line must be wider than the list";
      EXPECT_GE(::SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0), line.cx);
      EXPECT_NE(::GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(FieldListDialog, ReadsThePositionAfterTheLastTab) {
  struct Case {
    const char* line;
    int ok;
    int16_t field, sub;
  };
  const Case cases[] = {
      {"Total income\t12:0", 1, 12, 0},
      {"Ratio: line 1\t7:3", 1, 7, 3},  // a colon in the field's text
      {"Tab\tin text\t5:2", 1, 5, 2},
      {"No position", 0, 0, 0},
      {"Nothing after the tab\t", 0, 0, 0},
      {"No colon\t12", 0, 0, 0},
      {"Nothing after the colon\t12:", 0, 0, 0},
      {"Colon first\t:4", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int16_t field = 0, sub = 0;
    EXPECT_EQ(FieldListDialog::ParseLineText(field, sub, c.line), c.ok);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(sub, c.sub);
  }
}

// A view whose field order is a fixed ring of positions.
class RingView : public FormBoundWindow {
 public:
  RingView(FormInstance* instance, std::vector<std::pair<uint16_t, uint16_t>> ring)
      : FormBoundWindow(nullptr, instance), ring_(std::move(ring)) {}
  std::pair<uint16_t, uint16_t> current{0, 0};
  // Returns whatever the test put in current, which need not be a position of the ring; that
  // allows a current field that is not in the list.
  void GetCurrentPosition(uint16_t& field, uint16_t& sub) const override {
    field = current.first;
    sub = current.second;
  }
  // Takes the last position when going backwards and the first otherwise. The ring must hold at
  // least one position.
  StatusCode GetFirstPosition(uint16_t& field, uint16_t& sub, int backwards) override {
    auto p = backwards ? ring_.back() : ring_.front();
    field = p.first;
    sub = p.second;
    return 0;
  }
  StatusCode GetAdjacentPosition(uint16_t& outField, uint16_t& outSub, uint16_t field, uint16_t sub,
                                 int direction) override {
    for (size_t i = 0; i < ring_.size(); ++i) {
      if (ring_[i] != std::make_pair(field, sub)) continue;
      size_t n = ring_.size();
      // A nonzero direction steps back and zero steps forward, both wrapping round. With five
      // positions, stepping back from index 0 gives (0 + 5 - 1) % 5 = 4; adding n keeps the
      // unsigned subtraction from going below zero.
      auto p = ring_[direction ? (i + n - 1) % n : (i + 1) % n];
      outField = p.first;
      outSub = p.second;
      return 0;
    }
    // A position that is not in the ring gives a nonzero status and leaves the outputs unchanged.
    return 5;
  }

 private:
  std::vector<std::pair<uint16_t, uint16_t>> ring_;
};

// The five positions of the ring become four lines, in the view's order and not by field number.
// Since the ring never ends by itself, the dialog has to notice when the walk has come back to its
// start.
TEST(FieldListDialog, ListsFieldsInViewOrderAndPreselectsTheCurrent) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  QuestionReturn r;
  // Field 13 (ROW10) has two rows: one line, with the first row met.
  RingView view(r.main, {{3, 0}, {1, 0}, {13, 2}, {13, 1}, {2, 0}});
  const std::vector<std::string> lines = {"L1C\t3:0", "NAME\t1:0", "ROW10\t13:2", "L1A\t2:0"};
  struct Case {
    std::pair<uint16_t, uint16_t> current;
    int selected;
  };
  for (const Case& c : {Case{{13, 1}, 2}, Case{{0, 0}, 0}, Case{{99, 0}, 0}}) {
    SCOPED_TRACE(c.current.first);
    view.current = c.current;
    FieldListDialog dialog(&view);
    AfxTestHook::QueueDialog(kTemplateFieldList, IDOK, [&](CWnd* dlg) {
      HWND list = ::GetDlgItem(dlg->m_hWnd, 1003);
      EXPECT_EQ(ListLines(list), lines);
      EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected);
      // OK without a selection keeps the dialog.
      ::SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
      Click(dlg, IDOK);
      EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
      ::SendMessageA(list, LB_SETCURSEL, 2, 0);
      ListCommand(dlg, 1003, LBN_DBLCLK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetField(), 13);
    // The sub number comes from the chosen line, which names row 2, and not from the view, whose
    // current row is 1 in the first case.
    EXPECT_EQ(dialog.GetSub(), 2);
  }
  // A view without an instance lists nothing.
  RingView empty(nullptr, {{1, 0}});
  FieldListDialog dialog(&empty);
  AfxTestHook::QueueDialog(kTemplateFieldList, IDCANCEL, [&](CWnd* dlg) {
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dlg->m_hWnd, 1003), LB_GETCOUNT, 0, 0), 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

struct Libraries {
  MemoryLibrary alpha{"ALPHA", "MAIN"}, beta{"BETA", "MAIN"}, gamma{"GAMMA", "MAIN"};
  // The pointers lead into this object, so it has to outlive every handler and dialog that uses
  // them.
  std::vector<FormCatalog*> All() { return {&alpha, &beta, &gamma}; }
};

// Mask 1 lists only the libraries; masks 3, 7 and 4 put a row for all of them on top, with a text
// that depends on the mask. Choosing that row returns every library, choosing another returns one.
TEST(ReturnChoiceHandler, FirstRowsByMaskPreselectionAndAll) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Libraries libs;
  std::vector<uint32_t> masks;
  // Hands out the same three libraries whatever the mask, so differences between the rows come
  // from the handler. The mask is recorded to show that it is passed through unchanged.
  auto collect = [&](std::vector<FormCatalog*>& out, uint32_t mask) -> StatusCode {
    masks.push_back(mask);
    out = libs.All();
    return 0;
  };
  struct Case {
    uint16_t mask;
    std::vector<FormCatalog*> preselected;
    // A value of -1 leaves the selection the dialog made on entry, which is then what OK takes.
    int pickRow;
    std::vector<std::string> rows;
    int current;
    std::string chosenText;
    std::vector<FormCatalog*> chosen;
  };
  const std::vector<Case> cases = {
      {1, {}, 1, {"ALPHA", "BETA", "GAMMA"}, 0, "BETA", {&libs.beta}},
      {1, {&libs.gamma}, -1, {"ALPHA", "BETA", "GAMMA"}, 2, "GAMMA", {&libs.gamma}},
      {1, {&libs.alpha, &libs.gamma}, -1, {"ALPHA", "BETA", "GAMMA"}, 0, "ALPHA", {&libs.alpha}},
      // The first row stands for every listed library, walked last to first.
      {3, {}, 0, {"All main and secondary returns", "ALPHA", "BETA", "GAMMA"}, 0, "All main and secondary returns",
       {&libs.gamma, &libs.beta, &libs.alpha}},
      {7, {}, -1, {"All returns", "ALPHA", "BETA", "GAMMA"}, 0, "All returns", {&libs.gamma, &libs.beta, &libs.alpha}},
      {4, {}, -1, {"All supplemental returns", "ALPHA", "BETA", "GAMMA"}, 0, "All supplemental returns",
       {&libs.gamma, &libs.beta, &libs.alpha}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Serves as input and output: on entry it holds the libraries to preselect, and OK replaces
    // them. With ALPHA and GAMMA given, the first one listed becomes current and only ALPHA comes
    // back.
    ItemArray chosen;
    for (FormCatalog* p : c.preselected) chosen.Add(p);
    TextString text;
    ReturnChoiceHandler handler(collect, 0, &chosen, &text, c.mask, 0, 0);
    ChoiceDialog dialog(&handler);
    AfxTestHook::QueueDialog(kTemplateChoice, IDOK, [&](CWnd* dlg) {
      HWND list = ::GetDlgItem(dlg->m_hWnd, 1000);
      EXPECT_EQ(ListLines(list), c.rows);
      EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), c.current);
      if (c.pickRow >= 0) ::SendMessageA(list, LB_SETCURSEL, WPARAM(c.pickRow), 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(text.Text()), c.chosenText);
    std::vector<FormCatalog*> got;
    for (uint16_t i = 0; i < chosen.Count(); ++i) got.push_back(static_cast<FormCatalog*>(chosen.At(i)));
    EXPECT_EQ(got, c.chosen);
    EXPECT_EQ(masks.back(), c.mask);
  }
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ReturnChoiceHandler, NoLibrariesDisablesOkAndTitlesComeFromStrings) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  ItemArray chosen;
  TextString text;
  text.AssignText("kept");
  // The collector succeeds but adds nothing, which is a different case from a failed read. The two
  // numbers at the end are string numbers, where the test above passes zeros, and the title and
  // label checked below come from them.
  ReturnChoiceHandler handler([](std::vector<FormCatalog*>&, uint32_t) -> StatusCode { return 0; }, 0, &chosen,
                              &text, 1, 23659, 23661);
  ChoiceDialog dialog(&handler);
  AfxTestHook::QueueDialog(kTemplateChoice, IDCANCEL, [&](CWnd* dlg) {
    EXPECT_FALSE(Enabled(dlg->m_hWnd, IDOK));
    char title[128];
    ::GetWindowTextA(dlg->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Open a Return of This File");
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1002), "Returns stored in this file:");
    // OK that reaches the dialog anyway finds no row: cancelled, outputs kept.
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_STREQ(text.Text(), "kept");
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Row 1 shows that the choice is read from the shortened list: with BETA left out it is GAMMA,
// while in the full list it would be BETA.
TEST(NamedChoiceHandler, LeavesOutTheCurrentLibrary) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Libraries libs;
  std::vector<FormCatalog*> all = libs.All();
  TextString current, chosen;
  current.AssignText("BETA");
  NamedChoiceHandler handler(&chosen, current, &all);
  ChoiceDialog dialog(&handler, kTemplateNamedChoice);
  AfxTestHook::QueueDialog(kTemplateNamedChoice, IDOK, [&](CWnd* dlg) {
    HWND list = ::GetDlgItem(dlg->m_hWnd, 1000);
    EXPECT_EQ(ListLines(list), (std::vector<std::string>{"ALPHA", "GAMMA"}));
    ::SendMessageA(list, LB_SETCURSEL, 1, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(chosen.Text(), "GAMMA");

  // When the current library is the only one, nothing remains to choose, so the list is empty and
  // OK is disabled.
  std::vector<FormCatalog*> only = {&libs.beta};
  NamedChoiceHandler alone(&chosen, current, &only);
  ChoiceDialog empty(&alone, kTemplateNamedChoice);
  AfxTestHook::QueueDialog(kTemplateNamedChoice, IDCANCEL, [&](CWnd* dlg) {
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dlg->m_hWnd, 1000), LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(Enabled(dlg->m_hWnd, IDOK));
  });
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// Unlike the other two handlers, this one opens with no row selected, so OK starts disabled, the
// focus goes to Cancel, and a selection enables OK. Null entries and libraries with the hidden
// flag are left out, and the rest keep the file's order.
TEST(DocumentChoiceHandler, ListsTheFilesLoadedVisibleLibrariesAndEnablesOkOnASelection) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Libraries libs;
  MemoryLibrary hidden{"HIDDEN", "MAIN", DocumentChoiceHandler::kHiddenLibraryFlag};
  // Captured by reference, so setting it later changes what the same handler gets on its next
  // read.
  StatusCode readStatus = 0;
  auto read = [&](std::vector<FormCatalog*>& out) -> StatusCode {
    // The list is filled even when the status reports a failure. The empty list expected in the
    // last part therefore shows that the status is checked, not just the contents.
    out = {&libs.gamma, nullptr, &hidden, &libs.alpha};
    return readStatus;
  };
  TextString chosen;
  chosen.AssignText("kept");
  DocumentChoiceHandler handler(read, &chosen);
  ChoiceDialog dialog(&handler);
  AfxTestHook::QueueDialog(kTemplateChoice, IDOK, [&](CWnd* dlg) {
    HWND list = ::GetDlgItem(dlg->m_hWnd, 1000);
    EXPECT_EQ(ListLines(list), (std::vector<std::string>{"GAMMA", "ALPHA"})) << "in the file's order";
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(Enabled(dlg->m_hWnd, IDOK));
    char title[128];
    ::GetWindowTextA(dlg->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Open a Return of This File");
    EXPECT_EQ(ItemText(dlg->m_hWnd, IDOK), "&Open");
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1002), "Returns stored in this file:");
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg->m_hWnd, IDCANCEL));
    ::SendMessageA(list, LB_SETCURSEL, 1, 0);
    // OK is enabled in answer to this notification; setting the selection alone would leave it
    // disabled.
    ListCommand(dlg, 1000, LBN_SELCHANGE);
    EXPECT_TRUE(Enabled(dlg->m_hWnd, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(chosen.Text(), "ALPHA");

  // OK with no current row cancels and keeps the output.
  ChoiceDialog again(&handler);
  // The queued command finds no row selected, since the new dialog does not carry over the row
  // chosen in the previous one.
  AfxTestHook::QueueDialog(kTemplateChoice, IDCANCEL, [&](CWnd* dlg) { dlg->SendMessage(WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_STREQ(chosen.Text(), "ALPHA");

  // A file whose list cannot be read lists nothing.
  readStatus = 25;
  ChoiceDialog unread(&handler);
  AfxTestHook::QueueDialog(kTemplateChoice, IDCANCEL, [&](CWnd* dlg) {
    EXPECT_EQ(::SendMessageA(::GetDlgItem(dlg->m_hWnd, 1000), LB_GETCOUNT, 0, 0), 0);
  });
  EXPECT_EQ(unread.DoModal(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

class Entries : public EntrySource {
 public:
  uint16_t GetEntryCount() const override { return 3; }
  // Returning false leaves both outputs unset, so the caller may read them only after a true
  // result.
  bool GetEntry(uint16_t index, const char** name, const char** value) const override {
    if (index == 1) return false;  // an entry the session cannot give
    *name = index == 0 ? "Company" : "Period";
    *value = index == 0 ? "Harbor Supply Co." : "2026";
    return true;
  }
};

// Entry 1 of the three is refused, and the list goes on with the next one without leaving a blank
// line. Each line ends in a carriage return and a line feed, the last one too, as a multi-line
// edit control needs.
TEST(EntryListDialog, ShowsTheEntriesItCanHave) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Entries entries;
  EntryListDialog dialog(IDD_UI_ENTRIES, &entries);
  AfxTestHook::QueueDialog(IDD_UI_ENTRIES, IDOK, [&](CWnd* dlg) {
    EXPECT_EQ(dialog.GetEdit().m_hWnd, ::GetDlgItem(dlg->m_hWnd, 1000));
    EXPECT_EQ(ItemText(dlg->m_hWnd, 1000), "Company: Harbor Supply Co.\r\nPeriod: 2026\r\n");
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

}  // namespace
