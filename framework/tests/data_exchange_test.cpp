// Dialog data exchange and validation on a template's controls: texts,
// integers and check boxes both ways, a control object tied once, and the
// refusals that keep the dialog open with their message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/DataExchange.h"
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

class ExchangeDialog : public CDialog {
 public:
  ExchangeDialog() : CDialog(IDD_SIMPLE) {}
  CString name = "Harbor Supply";
  int copies = 3;
  int flag = BST_CHECKED;
  CEdit city;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, name);
    DDV_MaxChars(pDX, name, 15);
    DDX_Text(pDX, IDC_CITY, copies);
    DDV_MinMaxInt(pDX, copies, 1, 15);
    DDX_Check(pDX, IDC_FLAG, flag);
    DDX_Control(pDX, IDC_CITY, city);
  }
};

std::string Text(HWND dialog, int id) {
  char text[128] = {0};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void Ok(CWnd* d) { ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

TEST(DataExchange, MembersGoToControlsAndBack) {
  ExchangeDialog dialog;
  std::string shownName, shownCopies;
  UINT checked = 0;
  HWND tied = nullptr;
  {
    AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
    AfxTestHook::QueueDialog(IDD_SIMPLE, IDOK, [&](CWnd* d) {
      shownName = Text(d->m_hWnd, IDC_NAME);
      shownCopies = Text(d->m_hWnd, IDC_CITY);
      checked = ::IsDlgButtonChecked(d->m_hWnd, IDC_FLAG);
      tied = dialog.city.m_hWnd;
      ::SetDlgItemTextA(d->m_hWnd, IDC_NAME, "Pier Goods");
      ::SetDlgItemTextA(d->m_hWnd, IDC_CITY, " 12 ");
      ::CheckDlgButton(d->m_hWnd, IDC_FLAG, BST_UNCHECKED);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_EQ(shownName, "Harbor Supply");
  EXPECT_EQ(shownCopies, "3");
  EXPECT_EQ(checked, static_cast<UINT>(BST_CHECKED));
  EXPECT_NE(tied, nullptr) << "the control object is tied to the dialog's control";
  EXPECT_EQ(std::string(dialog.name), "Pier Goods");
  EXPECT_EQ(dialog.copies, 12);
  EXPECT_EQ(dialog.flag, BST_UNCHECKED);
}

TEST(DataExchange, RefusedValuesKeepTheDialogOpen) {
  struct Case {
    const char* name;
    const char* copies;
    const char* message;
  } cases[] = {
      {"A name far too long here", "3", "Enter no more than 15 characters."},
      {"Short", "16", "Enter an integer between 1 and 15."},
      {"Short", "0", "Enter an integer between 1 and 15."},
      {"Short", "12x", "Enter an integer."},
      {"Short", "", "Enter an integer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.copies);
    ExchangeDialog dialog;
    bool stayed = false;
    HWND focus = nullptr, field = nullptr;
    AfxTestHookScope hook([](const char* p) { ADD_FAILURE() << p; });
    AfxTestHook::QueueDialog(IDD_SIMPLE, IDOK, [&](CWnd* d) {
      ::SetDlgItemTextA(d->m_hWnd, IDC_NAME, c.name);
      ::SetDlgItemTextA(d->m_hWnd, IDC_CITY, c.copies);
      Ok(d);
      stayed = ::IsWindow(d->m_hWnd) != FALSE;
      focus = ::GetFocus();
      field = ::GetDlgItem(d->m_hWnd, std::string(c.message).find("characters") != std::string::npos ? IDC_NAME
                                                                                                      : IDC_CITY);
      // Mended, the same OK ends the dialog.
      ::SetDlgItemTextA(d->m_hWnd, IDC_NAME, "Short");
      ::SetDlgItemTextA(d->m_hWnd, IDC_CITY, "7");
      Ok(d);
    });
    AfxTestHook::QueueMessageBox(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(focus, field) << "the refused control has the focus";
    ASSERT_FALSE(AfxTestHook::Transcript().empty());
    EXPECT_EQ(std::string(AfxTestHook::Transcript()[0].text), c.message);
    EXPECT_EQ(dialog.copies, 7);
  }
}

}  // namespace
