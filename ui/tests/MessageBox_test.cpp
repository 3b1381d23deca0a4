// The program's message box: button sets by style with their labels,
// results, default and focus, Esc, icons, the layout's size from the font's
// metrics, the check box word, and the application's name as caption.
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/Afx.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

CWinApp theApp("Tax Desk Test");

std::string Label(UINT id) {
  CString s;
  s.LoadString(id);
  return static_cast<LPCSTR>(s);
}

std::string WindowText(HWND h) {
  char text[256] = "";
  ::GetWindowTextA(h, text, sizeof text);
  return text;
}

struct StyleCase {
  const char* name;
  uint32_t style;
  std::vector<UINT> labels;      // string ids of the buttons' labels
  std::vector<int> results;
  int defaultIndex;              // -1: none
  int escResult;                 // what Esc gives; 0: Esc does nothing
  LPCSTR icon;                   // the system icon, or null
};

const StyleCase kStyles[] = {
    {"MB_OK", 0, {kIdsOk}, {1}, 0, 0, nullptr},
    {"OK/Cancel, question", 0x21, {kIdsOk, kIdsCancel}, {1, 2}, 0, 2, MAKEINTRESOURCEA(32514)},
    {"Yes/No, second default, exclamation", 0x134, {kIdsYes, kIdsNo}, {6, 7}, 1, 0, MAKEINTRESOURCEA(32515)},
    {"three custom labels, exclamation", 0x38, {IDS_UI_LABEL1, IDS_UI_LABEL2, IDS_UI_LABEL3}, {1002, 1003, 1004},
     0, 0, MAKEINTRESOURCEA(32515)},
    {"four answers", 0x4000, {kIdsYes, kIdsYesToAll, kIdsNo, kIdsCancel}, {6, 8, 7, 2}, 0, 2, nullptr},
    {"four custom labels, fourth default", 0x8300,
     {IDS_UI_LABEL1, IDS_UI_LABEL2, IDS_UI_LABEL3, IDS_UI_TIP}, {1002, 1003, 1004, 1005}, 3, 0, nullptr},
    {"abort/retry/ignore, hand", 0x12, {kIdsAbort, kIdsRetry, kIdsIgnore}, {3, 4, 5}, 0, 0, MAKEINTRESOURCEA(32513)},
    {"retry/cancel", 0x5, {kIdsRetry, kIdsCancel}, {4, 2}, 0, 2, nullptr},
    {"yes/no/cancel, asterisk", 0x43, {kIdsYes, kIdsNo, kIdsCancel}, {6, 7, 2}, 0, 2, MAKEINTRESOURCEA(32516)},
    {"default past the count", 0x300, {kIdsOk}, {1}, -1, 0, nullptr},
    {"a style naming no set gets OK, also on Esc", 0x0B, {kIdsOk}, {1}, 0, 1, nullptr},
};

// Checks the live box against the case, then presses the answer (or Esc).
void CheckLiveBox(CWnd* pBox, const StyleCase& c, const MessageBoxDialog& box) {
  HWND h = pBox->m_hWnd;
  for (size_t i = 0; i < 4; ++i) {
    HWND b = ::GetDlgItem(h, int(kIdcButton1 + i));
    if (i >= c.labels.size()) {
      EXPECT_EQ(b, nullptr) << "button " << i;
      continue;
    }
    ASSERT_NE(b, nullptr) << "button " << i;
    EXPECT_EQ(WindowText(b), Label(c.labels[i])) << "button " << i;
    LONG style = ::GetWindowLongA(b, GWL_STYLE);
    EXPECT_EQ((style & 0x0F) == BS_DEFPUSHBUTTON, int(i) == c.defaultIndex) << "button " << i;
    EXPECT_EQ(style & (WS_VISIBLE | WS_TABSTOP), WS_VISIBLE | WS_TABSTOP);
  }
  if (c.defaultIndex >= 0) {
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(h, int(kIdcButton1 + c.defaultIndex)));
  }
  EXPECT_EQ(::GetDlgItem(h, kIdcCheckBox), nullptr);
  EXPECT_EQ(WindowText(::GetDlgItem(h, kIdcMessageText)), "Save the changes to the return?");
  if (c.icon != nullptr) {
    EXPECT_EQ(box.Icon(), ::LoadIconA(nullptr, c.icon));
  } else {
    EXPECT_EQ(box.Icon(), nullptr);
  }
}

TEST(MessageBox, StyleTable) {
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    // Each button's result, then Esc.
    for (size_t i = 0; i <= c.results.size(); ++i) {
      HookFailures failures;
      AfxTestHookScope hook(failures.Sink());
      MessageBoxDialog box("Save the changes to the return?", c.style, IDS_UI_CAPTION, nullptr, 0xFFFF, 0, 0,
                           IDS_UI_LABEL1, IDS_UI_LABEL2, IDS_UI_LABEL3, IDS_UI_TIP);
      bool esc = i == c.results.size();
      int answer = esc ? 0 : c.results[i];
      AfxTestHook::QueueMessageBox(esc ? c.escResult : answer, [&](CWnd* pBox) {
        CheckLiveBox(pBox, c, box);
        if (esc) pBox->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      int result = box.Run(nullptr);
      if (esc && c.escResult == 0) {
        // Esc did nothing: the box is still open, and the answer 0 has no button.
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(failures.problems.size(), 1u);
        EXPECT_NE(failures.problems[0].find("no button for the answer 0"), std::string::npos);
        continue;
      }
      EXPECT_EQ(result, esc ? c.escResult : answer) << "button " << i;
      EXPECT_TRUE(failures.problems.empty()) << failures.Text();
      ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
      const AfxTestHook::Shown& shown = AfxTestHook::Transcript()[0];
      EXPECT_EQ(shown.kind, AfxTestHook::kMessageBox);
      EXPECT_EQ(shown.text, "Save the changes to the return?");
      EXPECT_EQ(shown.caption, "Confirm the return");
      EXPECT_EQ(shown.type, c.style);
    }
  }
}

TEST(MessageBox, SizeFollowsTheFormulasFromTheFontsMetrics) {
  struct Case {
    const char* name;
    const char* text;
    uint32_t style;
    bool check;
  } cases[] = {
      {"short text: the button row decides", "Done.", 0x4000, false},
      {"long text wraps at the limit",
       "The return could not be saved because the folder it lives in is not there any more. Choose another "
       "folder for it with Save As, or put the disk or network drive back and try again.",
       0x30, false},
      {"check box label", "Go on?", 0x4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HookFailures failures;
    AfxTestHookScope hook(failures.Sink());
    uint16_t word = 0;
    MessageBoxDialog box(c.text, c.style, IDS_UI_CAPTION, c.check ? &word : nullptr);
    AfxTestHook::QueueMessageBox(box.Result(0), [&](CWnd* pBox) {
      auto* w = static_cast<MessageBoxWindow*>(pBox);
      const MessageBoxWindow::Metrics& m = w->GetMetrics();
      HFONT font = HFONT(pBox->SendMessage(WM_GETFONT));
      HDC dc = ::GetDC(pBox->m_hWnd);
      HGDIOBJ old = ::SelectObject(dc, font);
      TEXTMETRICA tm;
      ::GetTextMetricsA(dc, &tm);
      ::SelectObject(dc, old);
      int a = tm.tmAveCharWidth, h = tm.tmHeight;
      EXPECT_EQ(m.rowMargin, 3 * a);
      EXPECT_EQ(m.buttonGap, 2 * a);
      EXPECT_EQ(m.sideMargin, 18 * a / 4);
      EXPECT_EQ(m.lineHeight, h);
      // Text and labels are measured in the window's default font.
      SIZE ext;
      ::GetTextExtentPoint32A(dc, c.text, int(strlen(c.text)), &ext);
      int limit = 591 - (box.Icon() != nullptr ? ::GetSystemMetrics(SM_CXICON) + m.sideMargin : 0);
      RECT r = {0, 0, std::min<int>(ext.cx, limit), ext.cy};
      ::DrawTextA(dc, c.text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
      int tw = r.right + 2 * m.sideMargin, th = r.bottom;
      int sum = 0;
      for (int i = 0; i < box.ButtonCount(); ++i) {
        ::GetTextExtentPoint32A(dc, box.Label(i), box.Label(i).GetLength(), &ext);
        sum += std::max<int>(m.buttonWidth, ext.cx);
      }
      int rw = sum + (box.ButtonCount() - 1) * m.buttonGap + 2 * m.rowMargin;
      ::GetTextExtentPoint32A(dc, box.Caption(), box.Caption().GetLength(), &ext);
      int cw = ext.cx;
      ::GetTextExtentPoint32A(dc, box.CheckLabel(), box.CheckLabel().GetLength(), &ext);
      int kw = c.check ? ext.cx : 0;
      ::ReleaseDC(pBox->m_hWnd, dc);
      int iw = box.Icon() != nullptr ? ::GetSystemMetrics(SM_CXICON) + m.sideMargin : 0;
      int ih = box.Icon() != nullptr ? ::GetSystemMetrics(SM_CYICON) : 0;
      int wantW = std::max({tw + iw, rw, 2 * m.sideMargin + cw, 2 * m.sideMargin + kw});
      int wantH = std::max(th, ih) + 3 * h + m.bottomMargin + m.buttonHeight + (th > ih ? h : 0) + (c.check ? 2 * h : 0);
      EXPECT_EQ(m.width, wantW);
      EXPECT_EQ(m.height, wantH);
      CRect outer;
      pBox->GetWindowRect(&outer);
      EXPECT_LE(std::abs(outer.Width() - wantW), 1);
      EXPECT_LE(std::abs(outer.Height() - wantH), 1);
      if (ext.cx > 591) { EXPECT_LE(tw, 591 + 2 * m.sideMargin); }
      // Buttons sit B above the bottom edge.
      CRect b;
      ::GetWindowRect(::GetDlgItem(pBox->m_hWnd, kIdcButton1), &b);
      EXPECT_EQ(b.bottom, outer.bottom - m.bottomMargin);
      EXPECT_EQ(b.Height(), m.buttonHeight);
    });
    box.Run(nullptr);
    EXPECT_TRUE(failures.problems.empty()) << failures.Text();
  }
}

TEST(MessageBox, CheckBoxFlipsTheCallersWordAtOnce) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  uint16_t word = 0x10;
  MessageBoxDialog box("Replace the entry?", MB_YESNO, IDS_UI_CAPTION, &word);
  AfxTestHook::QueueMessageBox(IDNO, [&](CWnd* pBox) {
    HWND check = ::GetDlgItem(pBox->m_hWnd, kIdcCheckBox);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(WindowText(check), Label(kIdsCheckLabel));
    EXPECT_EQ(::GetWindowLongA(check, GWL_STYLE) & 0x0F, BS_AUTOCHECKBOX);
    EXPECT_EQ(::SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    pBox->SendMessage(WM_COMMAND, MAKEWPARAM(kIdcCheckBox, BN_CLICKED), reinterpret_cast<LPARAM>(check));
    EXPECT_EQ(word, 0x11);
    pBox->SendMessage(WM_COMMAND, MAKEWPARAM(kIdcCheckBox, BN_CLICKED), reinterpret_cast<LPARAM>(check));
    EXPECT_EQ(word, 0x10);
    pBox->SendMessage(WM_COMMAND, MAKEWPARAM(kIdcCheckBox, BN_CLICKED), reinterpret_cast<LPARAM>(check));
  });
  EXPECT_EQ(box.Run(nullptr), IDNO);
  EXPECT_EQ(word, 0x11);  // kept though the answer was No
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(MessageBox, CaptionFFFFShowsTheApplicationsName) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  MessageBoxDialog box("Hello", MB_OK);
  AfxTestHook::QueueMessageBox(IDOK, [](CWnd* pBox) { EXPECT_EQ(WindowText(pBox->m_hWnd), "Tax Desk Test"); });
  EXPECT_EQ(box.Run(nullptr), IDOK);
  EXPECT_EQ(AfxTestHook::Transcript()[0].caption, "Tax Desk Test");
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST(MessageBox, AnswerWithoutItsButtonFailsTheTest) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  MessageBoxDialog box("Delete?", MB_YESNO);
  AfxTestHook::QueueMessageBox(IDOK);
  EXPECT_EQ(box.Run(nullptr), IDCANCEL);
  ASSERT_EQ(failures.problems.size(), 1u);
  EXPECT_NE(failures.problems[0].find("no button for the answer 1"), std::string::npos) << failures.Text();
}

TEST(MessageBox, AdjustingCaptionAndLabelsBeforeTheRun) {
  MessageBoxDialog box("Hello", MB_OKCANCEL);
  box.SetCaption("Other");
  box.SetButtonLabel(1, IDS_UI_LABEL2);
  box.SetButtonLabel(7, IDS_UI_LABEL1);  // ignored
  EXPECT_EQ(box.Caption(), "Other");
  EXPECT_EQ(std::string(box.Label(1)), Label(IDS_UI_LABEL2));
  EXPECT_EQ(std::string(box.Label(0)), Label(kIdsOk));
  EXPECT_EQ(box.CancelButton(), 2);
}

}  // namespace
