// The link main dialog over the sample company, and the rows behind a
// field, held open under Xvfb for framework/tests/screenshot.sh
// (TD_LINK_SHOT chooses "main", "rows", or the mapping sheet on its
// period page "period", a tree page "sheet" or its tax-line chooser "chooser").
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/Afx.h"
#include "framework/TestHook.h"
#include "link/LinkDialogs.h"
#include "link/LinkIds.h"
#include "link/LinkSession.h"
#include "link/LinkSheet.h"

namespace {

class ShotApp : public CWinApp {
public:
  ShotApp() : CWinApp("taxdesk") {}
};
ShotApp g_app;

class Environment : public ::testing::Environment {
public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Signals the script, then keeps the window painted until the picture is taken.
void HoldForCamera(const char* ready, const char* done) {
  HANDLE f = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
  for (int i = 0; i < 3000 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(20);
  }
}

std::string InstallAccounting() {
  std::string folder = std::string(TD_TEST_OUT) + "\\shot\\";
  CreateDirectoryA((std::string(TD_TEST_OUT) + "\\shot").c_str(), nullptr);
  const std::string books = folder + "BOOKS\\";
  CreateDirectoryA(books.c_str(), nullptr);
  DeleteFileA((books + "HARBOR.PMK").c_str());
  CopyFileA((std::string(TD_LINK_SAMPLES) + "\\SAMPLE25.ZCF").c_str(), (books + "HARBOR.ZCF").c_str(), FALSE);
  CopyFileA(TD_ZEL32_DLL, (folder + "ZEL32.DLL").c_str(), FALSE);
  HANDLE f = CreateFileA((folder + "PLVIN.DLL").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, "program library", 15, &written, nullptr);
  SYSTEMTIME st = {1995, 6, 0, 1, 0, 0, 0, 0};
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  SetFileTime(f, &ft, &ft, &ft);
  CloseHandle(f);
  const std::string ini = folder + "PLV.INI";
  WritePrivateProfileStringA("ZEL", "Version", "4.0", ini.c_str());
  WritePrivateProfileStringA("PREFS", "DataFile", "HARBOR.ZCF", ini.c_str());
  WritePrivateProfileStringA("PREFS", "LastDataDrive", books.substr(0, 2).c_str(), ini.c_str());
  WritePrivateProfileStringA("PREFS", "LastDataDirectory", books.substr(2).c_str(), ini.c_str());
  WriteProfileStringA("Brennick", "PranvelW", (folder + "PLVW.EXE").c_str());
  return books + "HARBOR.ZCF";
}

TEST(Screenshot, HoldsALinkWindowForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  const char* which = getenv("TD_LINK_SHOT");
  AfxTestHookScope hook([](const char* problem) { ADD_FAILURE() << problem; });
  if (which && std::string(which) == "rows") {
    std::vector<TransactionRow> rows;
    const struct {
      const char* title;
      int64_t cents;
      uint32_t date;
    } made[] = {{"Sales January", 4800000, (2025u << 16) | (1u << 8) | 31u},
                {"Sales June", 7200025, (2025u << 16) | (6u << 8) | 30u},
                {"Refund to customer", -45000, (2025u << 16) | (8u << 8) | 12u}};
    for (const auto& m : made) {
      TransactionRow r;
      r.title = m.title;
      r.amount = m.cents;
      r.date = m.date;
      rows.push_back(r);
    }
    ImportedRowsDialog dialog("1a Gross receipts or sales", rows);
    AfxTestHook::QueueDialog(IDD_LINK_ROWS, IDOK, [&](CWnd*) { HoldForCamera(ready, done); });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return;
  }
  const std::string company = InstallAccounting();
  LinkSession session(LinkSession::kAccounting, "1120", 4);
  ASSERT_EQ(session.OpenApplication(company), 0);
  ASSERT_EQ(session.Import(), 1);
  std::string name;
  session.GetApplicationFileName(name);
  if (which && (std::string(which) == "sheet" || std::string(which) == "period" || std::string(which) == "chooser")) {
    const std::string shot = which;
    LinkPropertySheet sheet(name, nullptr);
    AfxTestHook::QueuePropertySheet(IDCANCEL, [&](CWnd* s) {
      auto* ls = static_cast<LinkPropertySheet*>(s);
      if (shot != "period") {
        ls->SetActivePage(1);
        LinkPage* page = ls->ActiveLinkPage();
        OutlineList& tree = page->Tree();
        tree.SetSel(-1, FALSE);
        tree.SetSel(0, TRUE);
        page->ExpandSelected();
        tree.SetSel(-1, FALSE);
        tree.SetSel(1, TRUE);
        ::SendMessageA(tree.m_hWnd, LB_SETCARETINDEX, 1, FALSE);
        page->UpdateButtons();
        if (shot == "chooser") {
          ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LINK_PAGE_MAP, BN_CLICKED), 0);
          return;
        }
      }
      HoldForCamera(ready, done);
    });
    if (shot == "chooser") {
      AfxTestHook::QueueMessageBox(IDOK);
      AfxTestHook::QueueDialog(IDD_LINK_CHOOSER, IDCANCEL, [&](CWnd* d) {
        auto* chooser = static_cast<TaxLineChooserDialog*>(d);
        chooser->List().SetCurSel(3);
        ::SendMessageA(d->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_LINK_CHOOSER_LIST, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(chooser->List().m_hWnd));
        HoldForCamera(ready, done);
      });
    }
    EXPECT_EQ(sheet.Run(&session, LinkSession::kAccounting), LinkPropertySheet::kStatusCancelled);
    session.Close();
    WriteProfileStringA("Brennick", nullptr, nullptr);
    return;
  }
  LinkDialog dialog(&session, company, nullptr);
  AfxTestHook::QueueDialog(IDD_LINK_MAIN, IDOK, [&](CWnd*) { HoldForCamera(ready, done); });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  session.Close();
  WriteProfileStringA("Brennick", nullptr, nullptr);
}

}  // namespace
