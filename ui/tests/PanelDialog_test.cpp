// A dialog with a panel for its body: the panel's items, its end codes
// ending the dialog, the forwarded text, the action switches; a dialog panel
// run on its own; extra items.
#include "ui/PanelDialog.h"

#include <gtest/gtest.h>

#include "framework/Afx.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

class AttachDialog : public PanelDialog {
 public:
  AttachDialog() : PanelDialog(IDD_UI_HOST, 310, 1) {}
  int refreshes = 0;
  void RefreshActions() override { ++refreshes; }
};

TEST(PanelDialog, BodyPanelEndsTheDialogAndTakesItsText) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  AttachDialog dlg;
  AfxTestHook::QueueDialog(IDD_UI_HOST, 99, [&](CWnd* pDlg) {
    DialogPanel* panel = dlg.GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(::GetParent(panel->m_hWnd), pDlg->m_hWnd);
    EXPECT_NE(::GetDlgItem(panel->m_hWnd, 1006), nullptr);
    EXPECT_EQ(panel->GetOwningDialog(), pDlg);
    pDlg->SendMessage(kMsgPanelText, 0, reinterpret_cast<LPARAM>("Choose where the item goes"));
    EXPECT_STREQ(panel->GetPanelText(), "Choose where the item goes");
    EXPECT_EQ(dlg.GetAction(0), 1);
    dlg.SetAction(1, 1);
    EXPECT_EQ(dlg.GetAction(1), 1);
    panel->SetPanelWord(7);
    panel->EndPanel(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_GE(dlg.refreshes, 2);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(DialogPanel, RunsOnItsOwnAndTakesExtraItems) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  DialogPanel panel(nullptr, 0xFFFF, 310);
  TemplateItem* extra = new TemplateItem;
  extra->atom = kAtomStatic;
  extra->id = 1100;
  extra->x = 10;
  extra->y = 80;
  extra->cx = 100;
  extra->cy = 16;
  extra->style = WS_VISIBLE;
  extra->text.AssignText("Added later");
  EXPECT_EQ(panel.AddItem(extra, 1), 1);
  AfxTestHook::QueueDialog(310, IDOK, [](CWnd* p) {
    char text[32];
    ::GetDlgItemTextA(p->m_hWnd, 1100, text, sizeof text);
    EXPECT_STREQ(text, "Added later");
  });
  EXPECT_EQ(panel.RunModal(nullptr), 1);
  EXPECT_EQ(panel.m_hWnd, nullptr);
  AfxTestHook::QueueDialog(310, IDCANCEL);
  EXPECT_EQ(panel.RunModal(nullptr), 0);
  EXPECT_EQ(panel.GetEndCode(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

}  // namespace
