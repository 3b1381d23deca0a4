// Dialogs from templates (modal through the test hook, modeless), keyboard
// navigation, owner-drawn controls of a template, message boxes and
// dialog-control command UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/tests/MessageLog.h"
#include "framework/tests/TestResources.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestPictureClass";
    ::RegisterClassA(&wc);
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Collects what the hook reports as failures, so a test can expect them.
struct HookFailures {
  std::vector<std::string> problems;
  std::function<void(const char*)> Sink() {
    return [this](const char* p) { problems.push_back(p); };
  }
  std::string Text() const {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
  }
};

class NameDialog : public CDialog {
 public:
  NameDialog() : CDialog(IDD_SIMPLE) {}
  CString m_name;
  BOOL m_bRequireName = FALSE;
  int m_inits = 0;
  BOOL OnInitDialog() override {
    ++m_inits;
    SetDlgItemText(IDC_NAME, m_name);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (!pDX->m_bSaveAndValidate) return;
    HWND h = pDX->PrepareCtrl(IDC_NAME);
    if (h == nullptr) return;
    CWnd::FromHandle(h)->GetWindowText(m_name);
    if (m_bRequireName && m_name.IsEmpty()) pDX->Fail();
  }
};

TEST(ModalDialog, RunsThroughTheTestHookAndReturnsTheAnswer) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  NameDialog dlg;
  dlg.m_name = "Acme";
  AfxTestHook::QueueDialog(IDD_SIMPLE, IDOK, [](CWnd* pDlg) {
    CString shown;
    pDlg->GetDlgItemText(IDC_NAME, shown);
    EXPECT_EQ(shown, "Acme");  // OnInitDialog ran before the answer
    pDlg->SetDlgItemText(IDC_NAME, "Acme Holdings");
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_inits, 1);
  EXPECT_EQ(dlg.m_name, "Acme Holdings");  // OnOK took the data
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  ASSERT_EQ(AfxTestHook::Transcript().size(), 1u);
  EXPECT_EQ(AfxTestHook::Transcript()[0].id, UINT(IDD_SIMPLE));
  EXPECT_EQ(AfxTestHook::Transcript()[0].caption, "Simple");
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();

  // Other results end the dialog through EndDialog; Cancel through OnCancel.
  AfxTestHook::QueueDialog(0, IDCANCEL);
  AfxTestHook::QueueDialog(IDD_SIMPLE, IDNO);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDNO);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

// A dialog that answers itself, to run the real modal loop without the hook.
class SelfClosingDialog : public CDialog {
 public:
  SelfClosingDialog(CWnd* parent, int result) : CDialog(IDD_SIMPLE, parent), m_result(result) {}
  int m_result;
  BOOL m_parentDisabled = FALSE;
  int m_kicks = 0;
  BOOL OnInitDialog() override {
    m_parentDisabled = m_pParentWnd != nullptr && !m_pParentWnd->IsWindowEnabled();
    return CDialog::OnInitDialog();
  }
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM count) {
    ++m_kicks;
    if (count == 0) PostMessage(WM_COMMAND, MAKEWPARAM(m_result, BN_CLICKED), 0);
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfClosingDialog, CDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

TEST(ModalDialog, OwnModalLoopDisablesTheOwnerUntilTheEnd) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
  for (int result : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(result);
    SelfClosingDialog dlg(&owner, result);
    EXPECT_EQ(dlg.DoModal(), result);
    EXPECT_TRUE(dlg.m_parentDisabled);
    EXPECT_GE(dlg.m_kicks, 1);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
  owner.DestroyWindow();
}

TEST(ModalDialog, ProblemsFailTheTestInsteadOfHanging) {
  HookFailures failures;
  {
    AfxTestHookScope hook(failures.Sink());
    NameDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // nothing queued
    ASSERT_EQ(failures.problems.size(), 1u);
    EXPECT_NE(failures.problems[0].find("no answer queued for dialog"), std::string::npos);

    dlg.m_bRequireName = TRUE;  // OnOK refuses an empty name
    AfxTestHook::QueueDialog(IDD_SIMPLE, IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(failures.problems.size(), 2u);
    EXPECT_NE(failures.problems[1].find("stayed open"), std::string::npos);

    AfxTestHook::QueueMessageBox(IDOK);  // a dialog meets a message-box answer
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(failures.problems.size(), 3u);
    AfxTestHook::QueueDialog(IDD_SIMPLE, IDOK);  // left over at the end
  }
  ASSERT_EQ(failures.problems.size(), 4u);
  EXPECT_NE(failures.problems[3].find("never used"), std::string::npos);
}

TEST(ModalDialog, TemplateComesFromTheCurrentResourceModule) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  CDialog missing(IDD_MISSING);
  EXPECT_EQ(missing.DoModal(), -1);
  HMODULE other = ::LoadLibraryExA("kernel32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(other, nullptr);
  AfxSetResourceHandle(other);
  NameDialog dlg;
  EXPECT_EQ(dlg.DoModal(), -1);
  AfxSetResourceHandle(::GetModuleHandleA(nullptr));
  ::FreeLibrary(other);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
  EXPECT_EQ(AfxTestHook::Transcript().size(), 0u);
}

TEST(MessageBox, AnswersComeFromTheQueue) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  AfxTestHook::QueueMessageBox(IDYES);
  EXPECT_EQ(AfxMessageBox("Save changes to ACME?", MB_YESNOCANCEL), IDYES);
  AfxTestHook::QueueMessageBox(IDNO);
  EXPECT_EQ(AfxMessageBox(IDS_HELLO, MB_YESNO), IDNO);
  ASSERT_EQ(AfxTestHook::Transcript().size(), 2u);
  EXPECT_EQ(AfxTestHook::Transcript()[0].text, "Save changes to ACME?");
  EXPECT_EQ(AfxTestHook::Transcript()[0].type, UINT(MB_YESNOCANCEL));
  EXPECT_EQ(AfxTestHook::Transcript()[1].text, "Hello");
  EXPECT_EQ(AfxMessageBox("Nobody answers"), IDCANCEL);
  EXPECT_EQ(failures.problems.size(), 1u);
}

class CountingDialog : public CDialog {
 public:
  static int s_deleted;
  ~CountingDialog() override { ++s_deleted; }
  void PostNcDestroy() override { delete this; }
};
int CountingDialog::s_deleted = 0;

TEST(ModelessDialog, IsCreatedAndDestroyedWithoutLeaks) {
  NameDialog dlg;
  dlg.m_name = "modeless";
  ASSERT_TRUE(dlg.Create(IDD_SIMPLE));
  EXPECT_EQ(dlg.m_inits, 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
  ASSERT_NE(dlg.GetDlgItem(IDC_CITY), nullptr);
  HWND h = dlg.m_hWnd;
  EXPECT_TRUE(dlg.DestroyWindow());
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(dlg.m_hWnd, nullptr);

  CountingDialog::s_deleted = 0;
  CountingDialog* self = new CountingDialog;
  ASSERT_TRUE(self->Create(IDD_SIMPLE));
  self->DestroyWindow();
  EXPECT_EQ(CountingDialog::s_deleted, 1);

  CDialog missing;
  EXPECT_FALSE(missing.Create(IDD_MISSING));
  EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST(ModelessDialog, TabMovesTheFocusThroughPreTranslateMessage) {
  NameDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_SIMPLE));
  dlg.ShowWindow(SW_SHOW);
  dlg.SetActiveWindow();
  dlg.GetDlgItem(IDC_NAME)->SetFocus();
  PumpWaiting();
  if (::GetFocus() != dlg.GetDlgItem(IDC_NAME)->m_hWnd) {
    GTEST_SKIP() << "this display gives no keyboard focus";
  }
  MSG msg = {};
  msg.hwnd = ::GetFocus();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_TAB;
  msg.lParam = 1;
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
  EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(IDC_CITY)->m_hWnd);
  dlg.DestroyWindow();
}

// --- Owner-drawn controls in a template ---------------------------------------

class TemplateList : public CListBox {
 public:
  std::vector<std::string> m_calls;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    m_calls.push_back("measure");
    mis->itemHeight = 23;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override { m_calls.push_back("draw " + std::to_string(dis->itemID)); }
};

class TemplateCombo : public CComboBox {
 public:
  std::vector<std::string> m_calls;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    m_calls.push_back("measure " + std::to_string(int(mis->itemID)));
    mis->itemHeight = mis->itemID == UINT(-1) ? 21 : 17;
  }
  void DrawItem(LPDRAWITEMSTRUCT) override { m_calls.push_back("draw"); }
};

class TemplateButton : public CButton {
 public:
  int m_draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT) override { ++m_draws; }
};

class OwnerDrawDialog : public CDialog {
 public:
  OwnerDrawDialog() : CDialog(IDD_OWNERDRAW) {}
  TemplateList m_list;
  TemplateCombo m_combo;
  TemplateButton m_button;
  BOOL OnInitDialog() override {
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_combo.SubclassDlgItem(IDC_COMBO, this);
    m_button.SubclassDlgItem(IDC_DRAWN, this);
    return CDialog::OnInitDialog();
  }
};

TEST(TemplateControls, OwnerDrawnControlsGetTheirReflectedCalls) {
  OwnerDrawDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_OWNERDRAW));
  // Measured once more when subclassed: the first measure came before the object.
  EXPECT_EQ(dlg.m_list.m_calls, (std::vector<std::string>{"measure"}));
  EXPECT_EQ(dlg.m_list.GetItemHeight(0), 23);
  EXPECT_EQ(dlg.m_combo.m_calls, (std::vector<std::string>{"measure -1", "measure 0"}));
  EXPECT_EQ(dlg.m_combo.GetItemHeight(0), 17);
  EXPECT_GE(dlg.m_combo.GetItemHeight(-1), 21);  // the selection field may add its edge

  dlg.ShowWindow(SW_SHOW);
  dlg.m_list.m_calls.clear();
  dlg.m_list.AddString("first");
  dlg.m_list.AddString("second");
  dlg.m_combo.AddString("only");
  dlg.m_combo.SetCurSel(0);
  dlg.m_button.Invalidate();
  dlg.UpdateWindow();
  dlg.m_list.UpdateWindow();
  dlg.m_combo.UpdateWindow();
  dlg.m_button.UpdateWindow();
  EXPECT_EQ(dlg.m_list.m_calls, (std::vector<std::string>{"draw 0", "draw 1"}));
  EXPECT_FALSE(dlg.m_combo.m_calls.empty());
  EXPECT_EQ(dlg.m_combo.m_calls.back(), "draw");
  EXPECT_GE(dlg.m_button.m_draws, 1);

  CWnd* picture = dlg.GetDlgItem(IDC_PICTURE);
  ASSERT_NE(picture, nullptr);
  char cls[64];
  ::GetClassNameA(picture->m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "TestPictureClass");
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
}

// --- Dialog controls' command UI -----------------------------------------------

class UpdatingDialog : public CDialog {
 public:
  UpdatingDialog() : CDialog(IDD_SIMPLE) {}
  afx_msg void OnUpdateFlag(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
  afx_msg void OnUpdateName(CCmdUI* pCmdUI) { pCmdUI->SetText("from update"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(UpdatingDialog, CDialog)
  ON_UPDATE_COMMAND_UI(IDC_FLAG, OnUpdateFlag)
  ON_UPDATE_COMMAND_UI(IDC_NAME, OnUpdateName)
END_MESSAGE_MAP()

TEST(DialogControls, UpdateDialogControlsAppliesHandlersAndDisablesOrphanButtons) {
  UpdatingDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_SIMPLE));
  dlg.UpdateDialogControls(&dlg, TRUE);
  struct Case {
    const char* name;
    int id;
    BOOL enabled;
  } cases[] = {
      {"OK has a handler", IDOK, TRUE},
      {"Cancel has a handler", IDCANCEL, TRUE},
      {"Apply has none", IDC_APPLY, FALSE},
      {"a check box is left alone", IDC_FLAG, TRUE},
      {"an edit is left alone", IDC_CITY, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, c.id)) != FALSE, c.enabled != FALSE);
  }
  EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_FLAG), UINT(BST_CHECKED));
  CString name;
  dlg.GetDlgItemText(IDC_NAME, name);
  EXPECT_EQ(name, "from update");
  dlg.DestroyWindow();
}

}  // namespace
