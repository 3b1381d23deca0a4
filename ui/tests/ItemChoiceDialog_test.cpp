// The choice of report entries: the boxes take the entries in order (the
// rest hidden), OK only while a box is ticked, OK stores the ticked boxes,
// Cancel keeps the choice, and the caption window over the placeholder.
#include "ui/ItemChoiceDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "kit/ControlWindow.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Keeps the choice as bits: bit n stands for entry n, so 0x5 means entries 0 and 2. The shift in
// IsEntryChosen holds for n below 32.
struct FakeList : ItemChoiceList {
  std::vector<std::string> texts;
  uint32_t mask = 0;
  int sets = 0;
  uint16_t GetEntryCount() const override { return uint16_t(texts.size()); }
  const char* GetEntryText(uint16_t n) const override { return n < texts.size() ? texts[n].c_str() : nullptr; }
  int IsEntryChosen(uint16_t n) const override { return (mask >> n) & 1u; }
  int HasChosenEntry() const override { return mask != 0; }
  // Counts its calls, so a test can tell a choice that was stored unchanged from one that was not
  // stored.
  void SetChosenEntries(uint32_t m) override {
    mask = m;
    ++sets;
  }
};

std::string Text(CWnd* d, int id) {
  char text[128] = "";
  ::GetDlgItemTextA(d->m_hWnd, id, text, sizeof text);
  return text;
}
bool Visible(CWnd* d, int id) { return ::IsWindowVisible(::GetDlgItem(d->m_hWnd, id)) != FALSE; }
bool Checked(CWnd* d, int id) { return ::IsDlgButtonChecked(d->m_hWnd, id) == BST_CHECKED; }
bool OkEnabled(CWnd* d) { return ::IsWindowEnabled(::GetDlgItem(d->m_hWnd, IDOK)) != FALSE; }
// BM_CLICK acts like the user's click: the box changes and the dialog gets its notification, which
// lets it update OK.
void Click(CWnd* d, int id) { ::SendMessageA(::GetDlgItem(d->m_hWnd, id), BM_CLICK, 0, 0); }

TEST(ItemChoiceDialog, FillsTheBoxesAndStoresTheTickedOnes) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  FakeList list;
  list.texts = {"Errors", "Warnings", "Overridden amounts"};
  list.mask = 0x5;
  ItemChoiceDialog dialog(&list);
  // Queued before DoModal: the function runs on the open dialog, which is then closed with the
  // given answer. Its clicks are therefore part of what OK stores.
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDOK, [&](CWnd* d) {
    EXPECT_EQ("Errors", Text(d, 1000));
    EXPECT_EQ("Overridden amounts", Text(d, 1002));
    EXPECT_TRUE(Checked(d, 1000));
    EXPECT_FALSE(Checked(d, 1001));
    EXPECT_TRUE(Checked(d, 1002));
    for (int id = 1000; id <= 1002; ++id) EXPECT_TRUE(Visible(d, id)) << id;
    for (int id = 1003; id <= 1009; ++id) EXPECT_FALSE(Visible(d, id)) << id;
    EXPECT_TRUE(OkEnabled(d));
    // Unticks entry 0 and ticks entry 1, while entry 2 stays: 0x5 becomes 0x6.
    Click(d, 1000);
    Click(d, 1001);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(0x6u, list.mask);
  EXPECT_EQ(1, list.sets);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ItemChoiceDialog, OkOnlyWhileABoxIsTicked) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  FakeList list;
  list.texts = {"Errors", "Warnings"};
  list.mask = 0x2;
  ItemChoiceDialog dialog(&list);
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) {
    EXPECT_TRUE(OkEnabled(d));
    // Entry 1 was the one ticked box, so this click leaves none and OK goes grey.
    Click(d, 1001);
    EXPECT_FALSE(OkEnabled(d)) << "no box ticked";
    Click(d, 1000);
    EXPECT_TRUE(OkEnabled(d));
    Click(d, 1000);
    EXPECT_FALSE(OkEnabled(d));
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_EQ(0x2u, list.mask) << "Cancel keeps the choice";
  EXPECT_EQ(0, list.sets);

  // With nothing chosen at the start, OK has to be disabled before the first click.
  FakeList none;
  none.texts = {"Errors"};
  ItemChoiceDialog empty(&none);
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) { EXPECT_FALSE(OkEnabled(d)); });
  EXPECT_EQ(IDCANCEL, empty.DoModal());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ItemChoiceDialog, OffersTenEntriesAndSkipsMissingOnes) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  FakeList list;
  for (int n = 0; n < 12; ++n) list.texts.push_back("Report " + std::to_string(n));
  // Bits are set beyond the ten boxes too. Unticking box 1003 takes 0x8 from 0x3FF and leaves
  // 0x3F7; the bits from 10 up are not carried over.
  list.mask = 0xFFFFFFFFu;
  ItemChoiceDialog dialog(&list);
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDOK, [&](CWnd* d) {
    for (int id = 1000; id <= 1009; ++id) EXPECT_TRUE(Visible(d, id) && Checked(d, id)) << id;
    EXPECT_EQ("Report 9", Text(d, 1009));
    Click(d, 1003);
  });
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_EQ(0x3F7u, list.mask) << "the boxes give entries 0-9 only";

  // A missing entry gives its box to the next one; the rest are hidden.
  struct Gappy : FakeList {
    const char* GetEntryText(uint16_t n) const override { return n == 1 ? nullptr : FakeList::GetEntryText(n); }
  } gappy;
  gappy.texts = {"Errors", "-", "Summary"};
  gappy.mask = 0x4;
  ItemChoiceDialog second(&gappy);
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) {
    EXPECT_EQ("Summary", Text(d, 1001));
    EXPECT_TRUE(Checked(d, 1001));
    EXPECT_FALSE(Visible(d, 1002));
  });
  EXPECT_EQ(IDCANCEL, second.DoModal());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(ItemChoiceDialog, ACaptionWindowTakesThePlaceholdersPlace) {
  RecordingHost shell;
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  FakeList list;
  list.texts = {"Errors"};
  list.mask = 1;
  ItemChoiceDialog dialog(&list);
  AfxTestHook::QueueDialog(ItemChoiceDialog::kTemplate, IDCANCEL, [&](CWnd* d) {
    ControlWindow* caption = static_cast<ItemChoiceDialog*>(d)->GetCaption();
    ASSERT_NE(nullptr, caption);
    // The caption window is found under the placeholder's id, so code that looks up that id
    // reaches the new window.
    HWND shown = ::GetDlgItem(d->m_hWnd, ItemChoiceDialog::kPlaceholder);
    EXPECT_EQ(caption->m_hWnd, shown);
    EXPECT_TRUE(::IsWindowVisible(shown));
    // WS_POPUP is in the mask but not in the expected value, so the test also fails if the caption
    // is a popup instead of a child.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE, DWORD(::GetWindowLongA(shown, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | WS_POPUP));
    char text[128] = "";
    ::GetWindowTextA(shown, text, sizeof text);
    EXPECT_NE(std::string(text).find("Tick the reports"), std::string::npos) << text;
    RECT r;
    ::GetClientRect(shown, &r);
    // A caption made without the placeholder's size could be visible and still show nothing, so
    // its area is checked as well.
    EXPECT_GT(r.right, 100);
    EXPECT_GT(r.bottom, 10);
  });
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

}  // namespace
