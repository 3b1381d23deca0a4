// The calculator, the instance tree question, the library choice and the
// find panel with a search's hits held open side by side under Xvfb for
// framework/tests/screenshot.sh.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "document/tests/DocumentFixture.h"
#include "framework/Afx.h"
#include "ui/CalculatorDialog.h"
#include "ui/ChoiceDialog.h"
#include "ui/FindPanel.h"
#include "ui/InstanceTreeDialog.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// Returns as soon as the queue is empty; it does not wait for new messages.
void PumpWaiting() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// Answers with one fixed instance, which it does not own, and accepts a request to show another
// without doing anything.
class Site : public InstanceQuestionSite {
 public:
  explicit Site(FormInstance* i) : instance_(i) {}
  FormInstance* GetQuestionInstance() const override { return instance_; }
  StatusCode ShowQuestionInstance(FormInstance*) override { return 0; }

 private:
  FormInstance* instance_;
};

// The lines of a return as a search source.
class LineSource : public SearchSource {
 public:
  // Ignores the first argument and offers the same four lines to each query; the query's own
  // matching decides which become hits.
  StatusCode Search(uint32_t, const SearchQuery& query, HitList& hits) override {
    for (const char* line : {"Form 1120, line 1a: Gross receipts or sales", "Form 1120, line 2: Cost of goods sold",
                             "Form 1125-A, line 8: Cost of goods sold", "Schedule K: Business activity code"}) {
      if (!query.Matches(line)) continue;
      auto* hit = new SearchHit;
      hit->text = line;
      hits.Add(hit);
    }
    return 0;
  }
};

// The zero width and height are ignored because of SWP_NOSIZE. UpdateWindow paints at once instead
// of waiting for the queue.
void MoveTo(CWnd* w, int x, int y) {
  ::SetWindowPos(w->m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  w->ShowWindow(SW_SHOW);
  w->UpdateWindow();
}

TEST(Screenshot, HoldsTheDialogsForTheCamera) {
  // Both variables name files used as signals: the test creates the first when the windows are up,
  // then waits for the second to appear. Without either one the test is skipped.
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";

  DocFixture fx(TestPath("shots.ret"));
  FormDocument* d = fx.NewReturn();
  StatusCode st = 0;
  FormInstance* main = Make(d, "MAIN", 0, &st);
  // Two children under the main instance give the tree a branch to show.
  Make(d, "CHILD", 1, &st, main);
  Make(d, "CHILD", 2, &st, main);
  Site site(main);

  BaseDialog* calculator = nullptr;
  ASSERT_TRUE((new CalculatorDialog(nullptr, ::GetModuleHandleA(nullptr)))->CreateModeless(&calculator, nullptr));
  // The keys 1, 2, separator, 5, +, 3, =, so the picture shows the result of 12.5 + 3.
  for (UINT id : {kCalcDigit0 + 1, kCalcDigit0 + 2, UINT(kCalcSeparator), kCalcDigit0 + 5, UINT(kCalcAdd),
                  kCalcDigit0 + 3, UINT(kCalcEquals)}) {
    calculator->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }
  MoveTo(calculator, 10, 10);

  BaseDialog* tree = nullptr;
  InstanceTreeDialog* treeDialog = new InstanceTreeDialog(&site);
  ASSERT_TRUE(treeDialog->CreateModeless(&tree, nullptr));
  MoveTo(tree, 290, 10);

  MemoryLibrary alpha("F1120", "MAIN"), beta("F1120S", "MAIN"), gamma("F1065", "MAIN");
  ItemArray chosen;
  TextString text;
  // The handler hands out pointers to the three local libraries and keeps references to locals, so
  // the choice window must be destroyed before this function returns.
  ReturnChoiceHandler handler(
      [&](std::vector<FormCatalog*>& out, uint32_t) -> StatusCode {
        out = {&alpha, &beta, &gamma};
        return 0;
      },
      0, &chosen, &text, 3, 0, 0);
  BaseDialog* choice = nullptr;
  ASSERT_TRUE((new ChoiceDialog(&handler))->CreateModeless(&choice, nullptr));
  MoveTo(choice, 10, 300);

  CWnd findFrame;
  ASSERT_TRUE(findFrame.CreateEx(WS_EX_TOOLWINDOW, nullptr, "Find", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 CRect(440, 300, 790, 590), nullptr, 0));
  FindPanel* find = nullptr;
  LineSource lines;
  auto* panel = new FindPanel(&find, nullptr);
  panel->AddSource(&lines);
  CRect client;
  findFrame.GetClientRect(&client);
  ASSERT_TRUE(panel->Create(nullptr, "", WS_CHILD | WS_VISIBLE, client, &findFrame, 1));
  ::SetDlgItemTextA(panel->m_hWnd, kFindQuery, "cost \"goods sold\"");
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kFindButton, BN_CLICKED), 0);
  // Handles what the search and the new windows left in the queue, so that they are painted before
  // the ready file appears.
  PumpWaiting();

  // CREATE_ALWAYS also succeeds when a file from an earlier run is still there. Its existence is
  // the signal; nothing is written to it.
  HANDLE h = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  // At most 600 rounds of 100 ms, about a minute, so a missing signal cannot hang the test.
  // Pumping in each round keeps the windows repainting.
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    PumpWaiting();
    ::Sleep(100);
  }
  // A holder can be null if its window has already gone.
  for (BaseDialog* w : {choice, tree, calculator}) {
    if (w != nullptr) w->DestroyWindow();
  }
  // The panel goes before its parent frame, and its object is deleted by hand, unlike the dialogs
  // above.
  panel->DestroyWindow();
  delete panel;
  findFrame.DestroyWindow();
}

}  // namespace
