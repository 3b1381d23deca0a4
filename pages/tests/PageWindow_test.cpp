// The page tab over the sample 1120: binding shows the bound form at its
// line under the form's title, a new form gets a new field window, a
// shorter title repaints the old one's width, the frame ends at Continue
// when the workspace has it, an unbound binding shows nothing and a value
// being typed is stored when the tab goes.
#include "pages/PageWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/FieldBinding.h"
#include "document/FormShape.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "fields/value/FieldValue.h"
#include "ui/tests/FormWindowTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

// The page pointer belongs to the test but is kept by the PageWindow: the constructor fills it
// through the address it is given, and it is null again once the window is destroyed. The tests
// use that null to see that the page is gone.
class PageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(formtest::Sample().Document(), nullptr);
    ASSERT_TRUE(workspace.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                   CRect(20, 20, 820, 620), nullptr, 0));
    StatusCode st = 0;
    binding.reset(new FieldBinding(&st, formtest::Sample().Document()));
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    // A test may already have destroyed the page, alone or with the workspace, and then the
    // pointer is null here.
    if (page != nullptr) page->DestroyWindow();
    EXPECT_EQ(page, nullptr);  // deleted with its window
    workspace.DestroyWindow();
  }
  void Make(const RECT& rect = {0, 100, 800, 600}) {
    StatusCode st = 0;
    // The result of new is not kept, because the page reports itself through &page and deletes
    // itself with its window. Deleting it here as well would free it twice.
    new PageWindow(&st, &workspace, rect, &page);
    ASSERT_EQ(st, 0);
    ASSERT_NE(page, nullptr);
  }
  void Bind(const char* form, const char* field) {
    FormInstance* instance = formtest::Sample().Form(form);
    ASSERT_NE(instance, nullptr) << form;
    // Without a field name the binding is made with field number 0, which binds the form without
    // naming one of its lines.
    const uint16_t number = field != nullptr ? instance->GetDefinition()->FindField(NameKey(field)) : 0;
    ASSERT_EQ(binding->Bind(instance, number, 0), 0) << form;
  }
  static std::string TitleOf(FormInstance* instance) {
    TextString t;
    // The expected title comes from a bound window object that has no parent and is not created
    // here, so the tests hold no title text of their own.
    FormBoundWindow window(nullptr, instance);
    window.GetTitle(t);
    return t.Text() != nullptr ? t.Text() : "";
  }
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  RECT PanelRect() const {
    RECT r;
    ::GetWindowRect(page->GetFieldPanel()->m_hWnd, &r);
    ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  CWnd workspace;
  PageWindow* page = nullptr;
  std::unique_ptr<FieldBinding> binding;
};

TEST_F(PageWindowTest, BindingShowsTheFormAtItsLineUnderItsTitle) {
  Make();
  EXPECT_EQ(::GetDlgCtrlID(page->m_hWnd), int(kPageWindowId));
  // Only the bits in the mask are compared, and each of them must be set; other style bits may
  // differ.
  EXPECT_EQ(::GetWindowLongA(page->m_hWnd, GWL_STYLE) & 0x52020000, 0x52020000);
  PageFieldPanel* panel = page->GetFieldPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetFieldWindow(), nullptr);

  Bind("F1120", "L1A");
  ASSERT_EQ(page->BindFields(binding.get()), 0);
  FormInstance* f1120 = formtest::Sample().Form("F1120");
  EXPECT_EQ(std::string(page->GetTitle().Text()), TitleOf(f1120));
  FieldGridWindow* view = panel->GetFieldWindow();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(view->m_hWnd), int(kPageFieldWindowId));
  EXPECT_EQ(view->GetFormInstance(), f1120);
  EXPECT_EQ(view->GetEntryMode(), 1);
  EXPECT_EQ(view->PromotesOnAction(), 1);
  // GetPosition answers through these two references, so both calls below overwrite them.
  uint16_t field = 0, sub = 0;
  view->GetPosition(field, sub);
  EXPECT_EQ(field, f1120->GetDefinition()->FindField(NameKey("L1A")));

  // Another line of the same form moves the same window.
  Bind("F1120", "L1B");
  ASSERT_EQ(page->BindFields(binding.get()), 0);
  // The same pointer shows that the window was moved to the new line and not rebuilt.
  EXPECT_EQ(panel->GetFieldWindow(), view);
  view->GetPosition(field, sub);
  EXPECT_EQ(field, f1120->GetDefinition()->FindField(NameKey("L1B")));

  // Another form: a new field window for it.
  Bind("F1125A", nullptr);
  ASSERT_EQ(page->BindFields(binding.get()), 0);
  ASSERT_NE(panel->GetFieldWindow(), nullptr);
  EXPECT_EQ(panel->GetFieldWindow()->GetFormInstance(), formtest::Sample().Form("F1125A"));
  EXPECT_EQ(std::string(page->GetTitle().Text()), TitleOf(formtest::Sample().Form("F1125A")));
}

TEST_F(PageWindowTest, AShorterTitleRepaintsTheOldOnesWidth) {
  Make();
  const char* forms[] = {"F1120", "F1125A", "F4562"};
  // The longest title first, then a shorter one.
  std::string longest, shorter;
  // Both strings hold form names, not titles; the titles are looked up again for each comparison.
  // Only a strictly longer title replaces the current choice, so the first form wins a tie.
  for (const char* f : forms) {
    const std::string t = TitleOf(formtest::Sample().Form(f));
    if (longest.empty() || t.size() > TitleOf(formtest::Sample().Form(longest.c_str())).size()) longest = f;
  }
  for (const char* f : forms) {
    // The comparison with longest is by content, since one side is a std::string. The last form
    // with a strictly shorter title is the one kept.
    if (f != longest && TitleOf(formtest::Sample().Form(f)).size() < TitleOf(formtest::Sample().Form(longest.c_str())).size()) {
      shorter = f;
    }
  }
  // Titles of equal length would leave nothing to compare, so the test stops here.
  ASSERT_FALSE(shorter.empty());
  Bind(longest.c_str(), nullptr);
  ASSERT_EQ(page->BindFields(binding.get()), 0);
  const RECT wide = page->GetTitleRect();
  Bind(shorter.c_str(), nullptr);
  ASSERT_EQ(page->BindFields(binding.get()), 0);
  const RECT narrow = page->GetTitleRect();
  // The choice above counted characters; this confirms that the title is also narrower in pixels,
  // without which the next checks would prove nothing.
  ASSERT_LT(narrow.right, wide.right);
  EXPECT_EQ(page->GetLastTitleInvalidation().left, narrow.left);
  // The repainted strip runs from the new title's left edge to the old title's right edge, so the
  // tail of the longer title is erased too.
  EXPECT_EQ(page->GetLastTitleInvalidation().right, wide.right);
  // The field panel starts below the title.
  EXPECT_EQ(PanelRect().top, narrow.bottom + 2);
}

TEST_F(PageWindowTest, TheFrameEndsAtContinueWhenTheWorkspaceHasIt) {
  struct Case {
    const char* name;
    bool withContinue;
    LONG right;
  };
  // Without Continue the panel keeps the full width (no pane offset here).
  const Case cases[] = {{"without Continue", false, 800}, {"with Continue", true, 700 - 6}};
  for (const Case& c : cases) {
    HWND next = nullptr;
    if (c.withContinue) {
      // The button stands in the workspace before the page is made. It spans x 620 to 700, and the
      // panel ends 6 pixels before its right edge, at 694.
      next = ::CreateWindowExA(0, "BUTTON", "Continue", WS_CHILD | WS_VISIBLE, 620, 20, 80, 24, workspace.m_hWnd,
                               HMENU(21050), nullptr, nullptr);
    }
    Make();
    const RECT r = PanelRect();
    EXPECT_EQ(r.left, 0) << c.name;
    EXPECT_EQ(r.right, c.right) << c.name;
    // The page runs from 100 to 600 in the workspace, so it is 500 high, and the panel stops 10
    // pixels above its bottom.
    EXPECT_EQ(r.bottom, 500 - 10) << c.name;
    // Each round ends its own page, so the next Make starts with a null pointer and a workspace
    // without the old button.
    page->DestroyWindow();
    EXPECT_EQ(page, nullptr) << c.name;
    if (next != nullptr) ::DestroyWindow(next);
  }
}

// Called for each descendant window until it returns FALSE, which it does at the first visible
// edit control after storing its handle through l. If there is none, the caller's handle stays
// null.
BOOL CALLBACK FindEdit(HWND w, LPARAM l) {
  char cls[16] = "";
  ::GetClassNameA(w, cls, sizeof cls);
  if (lstrcmpiA(cls, "Edit") != 0 || !::IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(l) = w;
  return FALSE;
}

// A value typed in the tab's field window is stored when the tab goes with
// the window it lies in, and when the tab alone is destroyed.
TEST_F(PageWindowTest, AValueBeingTypedIsStoredWhenTheTabGoes) {
  struct Case {
    const char* name;
    bool withWorkspace;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{"the workspace destroyed", true, "1234", "1,234"},
                        {"the tab destroyed", false, "4321", "4,321"}};
  FormInstance* f1120 = formtest::Sample().Form("F1120");
  ASSERT_NE(f1120, nullptr);
  const uint16_t field = f1120->GetDefinition()->FindField(NameKey("L5"));
  StatusCode st = 0;
  TextString before;
  // Keeps the field's text so that it can be put back at the end; the sample return is shared with
  // the other tests.
  ASSERT_EQ(FieldValue(&st).Load(before, f1120, field, 0), 0);
  for (const Case& c : cases) {
    // The first case destroys the workspace, so the second needs a new one.
    if (workspace.m_hWnd == nullptr) {
      ASSERT_TRUE(workspace.CreateEx(0, nullptr, "workspace", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                     CRect(20, 20, 820, 620), nullptr, 0));
    }
    Make();
    Bind("F1120", "L5");
    ASSERT_EQ(page->BindFields(binding.get()), 0);
    FieldGridWindow* view = page->GetFieldPanel()->GetFieldWindow();
    ASSERT_NE(view, nullptr);
    // A click in the tab lets it take typing (entry mode 2).
    ASSERT_EQ(view->SetEntryMode(2), 0);
    ASSERT_EQ(view->GoToField(field, 0, 1, 0), 0);
    HWND editor = nullptr;
    ::EnumChildWindows(view->m_hWnd, FindEdit, LPARAM(&editor));
    ASSERT_NE(editor, nullptr) << c.name;
    ::SendMessageA(editor, EM_SETSEL, 0, -1);
    // The whole text was selected just before, so the first character replaces the old value and
    // the rest follow it.
    for (const char* k = c.typed; *k != 0; ++k) ::SendMessageA(editor, WM_CHAR, WPARAM(*k), 1);
    // Nothing commits the entry before this point; the value can only be stored by the destruction
    // itself.
    if (c.withWorkspace) {
      workspace.DestroyWindow();
    } else {
      page->DestroyWindow();
    }
    EXPECT_EQ(page, nullptr) << c.name;
    TextString after;
    ASSERT_EQ(FieldValue(&st).Load(after, f1120, field, 0), 0);
    // The value is read back through a new FieldValue, in its display form: 1234 typed comes back
    // as 1,234.
    EXPECT_STREQ(after.Text(), c.stored) << c.name;
  }
  // The sample's own value back.
  FieldValue old(&st);
  TextString scratch;
  // Parse is given no form or field, so the Load before it ties the value to L5. The text loaded
  // into scratch is not used.
  ASSERT_EQ(old.Load(scratch, f1120, field, 0), 0);
  uint16_t warning = 0;
  EXPECT_EQ(old.Parse(before, warning), 0);
  Pump();
}

TEST_F(PageWindowTest, AnUnboundBindingShowsNothing) {
  Make();
  const std::string initial = page->GetTitle().Text();
  // The binding exists but Bind was not called on it, which gives 118 and leaves panel and title
  // as they were; a null binding gives 4 below.
  EXPECT_EQ(page->BindFields(binding.get()), 118);
  EXPECT_EQ(page->GetFieldPanel()->GetFieldWindow(), nullptr);
  EXPECT_EQ(std::string(page->GetTitle().Text()), initial);
  EXPECT_EQ(page->BindFields(nullptr), 4);
}

}  // namespace
