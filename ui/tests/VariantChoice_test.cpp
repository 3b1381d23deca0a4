// The variant pick of a catalog topic: its caption, its list, OK taking the
// chosen variant's text, and the cases that keep it open or cancel it.
#include "ui/VariantChoiceDialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Afx.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

class Topic : public VariantTopic {
 public:
  std::string name = "Depreciation";
  std::vector<std::pair<std::string, std::string>> variants;
  int gone = -1;  // a variant the topic no longer gives
  const char* GetTopicName() const override { return name.c_str(); }
  uint16_t GetVariantCount() const override { return uint16_t(variants.size()); }
  bool GetVariant(uint16_t index, const char** n, const char** v) const override {
    if (index >= variants.size() || int(index) == gone) return false;
    *n = variants[index].first.c_str();
    *v = variants[index].second.c_str();
    return true;
  }
};

TEST(VariantChoiceDialog, TakesTheChosenVariantsText) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Topic topic;
  topic.variants = {{"Straight line", "straight"}, {"Declining balance", "declining"}};
  VariantChoiceDialog dialog(&topic, nullptr);
  AfxTestHook::QueueDialog(kTemplateVariantChoice, IDCANCEL, [&](CWnd* dlg) {
    char caption[256];
    ::GetWindowTextA(dlg->m_hWnd, caption, sizeof caption);
    EXPECT_STREQ(caption, "Choose a Variant of Depreciation");
    HWND list = ::GetDlgItem(dlg->m_hWnd, kVariantList);
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    ::SendMessageA(list, LB_SETCURSEL, 1, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(kVariantList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(dialog.GetChosenText().Text(), "declining");
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(VariantChoiceDialog, NoSelectionOrAGoneVariantKeepsItOpen) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  Topic topic;
  VariantChoiceDialog empty(&topic, nullptr);
  AfxTestHook::QueueDialog(kTemplateVariantChoice, IDCANCEL, [&](CWnd* dlg) {
    HWND list = ::GetDlgItem(dlg->m_hWnd, kVariantList);
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
  });
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
  EXPECT_EQ(empty.GetChosenText().Length(), 0);

  topic.variants = {{"Only", "only"}};
  VariantChoiceDialog gone(&topic, nullptr);
  AfxTestHook::QueueDialog(kTemplateVariantChoice, IDCANCEL, [&](CWnd* dlg) {
    topic.gone = 0;
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindowVisible(dlg->m_hWnd));
  });
  EXPECT_EQ(gone.DoModal(), IDCANCEL);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(VariantChoiceDialog, TheCaptionIsBounded) {
  const std::string longName(1000, 'n');
  EXPECT_EQ(VariantChoiceDialog::FormatCaption("Choose %s", longName.c_str()).GetLength(), 250);
  EXPECT_STREQ(VariantChoiceDialog::FormatCaption("Choose %s", "Rent"), "Choose Rent");
}

}  // namespace
