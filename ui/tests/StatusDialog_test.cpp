// The status window: modeless through its holder; text, progress and
// picture change on screen; Cancel ends it with its code when it may be
// cancelled; no object is left behind.
#include "ui/StatusDialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "framework/Afx.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

struct Ended {
  int code = 0;
  int calls = 0;
  static void Record(void* context, int code) {
    auto* e = static_cast<Ended*>(context);
    e->code = code;
    ++e->calls;
  }
};

TEST(StatusDialog, ShowsTextProgressAndPictureAndEndsNormally) {
  RecordingHost shell;
  BaseDialog* holder = nullptr;
  Ended ended;
  auto* status = new StatusDialog(IDD_UI_STATUS, IDS_UI_STATUS, kStatusCancelable, nullptr, 1, 33280);
  status->SetEndCallback(&Ended::Record, &ended);
  ASSERT_TRUE(status->Open(&holder, nullptr));
  EXPECT_EQ(holder, status);
  EXPECT_EQ(StatusDialog::LiveCount(), 1);
  EXPECT_TRUE(status->IsWindowVisible());
  HWND h = status->m_hWnd;
  char text[64];
  ::GetDlgItemTextA(h, kIdcStatusText, text, sizeof text);
  EXPECT_STREQ(text, "Checking the return");
  status->SetText("Form 1120, page 2");
  ::GetDlgItemTextA(h, kIdcStatusText, text, sizeof text);
  EXPECT_STREQ(text, "Form 1120, page 2");

  HWND bar = ::GetDlgItem(h, kIdcStatusProgress);
  status->SetRange(40, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_ACTIVECAPTION));
  status->SetPosition(15);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 15);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 40);

  HWND picture = ::GetDlgItem(h, kIdcStatusPicture);
  HBITMAP before = HBITMAP(::SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  status->ShowPicture(IDB_UI_PICTURE2);
  HBITMAP after = HBITMAP(::SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_NE(after, nullptr);
  EXPECT_NE(after, before);
  status->SetProgress(3, 12);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 12);
  status->SetItemText("Schedule L", kIdcStatusText);
  ::GetDlgItemTextA(h, kIdcStatusText, text, sizeof text);
  EXPECT_STREQ(text, "Schedule L");
  EXPECT_TRUE(status->Pump());

  status->End();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(ended.code, 1);
  EXPECT_EQ(ended.calls, 1);
  EXPECT_EQ(StatusDialog::LiveCount(), 0);
}

TEST(StatusDialog, CancelEndsWithItsCodeWhenCancelable) {
  RecordingHost shell;
  BaseDialog* holder = nullptr;
  Ended ended;
  auto* status = new StatusDialog(IDD_UI_STATUS, 0xFFFF, kStatusCancelable, nullptr, 1, 33280);
  status->SetEndCallback(&Ended::Record, &ended);
  ASSERT_TRUE(status->Open(&holder, nullptr));
  HWND h = status->m_hWnd;
  HWND cancel = ::GetDlgItem(h, IDCANCEL);
  EXPECT_TRUE(::IsWindowVisible(cancel));
  ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  EXPECT_FALSE(status->Pump());  // the window went while pumping
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(ended.code, 33280);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(StatusDialog::LiveCount(), 0);
}

TEST(StatusDialog, NotCancelableIgnoresCancel) {
  RecordingHost shell;
  BaseDialog* holder = nullptr;
  auto* status = new StatusDialog(IDD_UI_STATUS_FIXED, IDS_UI_STATUS, 0, nullptr);
  ASSERT_TRUE(status->Open(&holder, nullptr));
  HWND h = status->m_hWnd;
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, IDCANCEL)));
  ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_FALSE(status->IsCancelled());
  // Cancel allowed later, while the work may still be given up.
  status->EnableCancel(1);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, IDCANCEL)));
  status->EnableCancel(0);
  ::SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(::IsWindow(h));
  // A second request fronts the open one.
  auto* again = new StatusDialog(IDD_UI_STATUS_FIXED, IDS_UI_STATUS, 0, nullptr);
  EXPECT_TRUE(again->Open(&holder, nullptr));
  EXPECT_EQ(holder, status);
  delete again;
  Ended ended;
  status->SetEndCallback(&Ended::Record, &ended);
  status->End(7);
  EXPECT_EQ(ended.code, 7);
  EXPECT_EQ(StatusDialog::LiveCount(), 0);
}

}  // namespace
