// A form window of the sample 1120 in an MDI frame, held on screen for
// ui/tests/form_window_screenshots.sh (skipped otherwise).
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/FieldEditWindow.h"
#include "ui/tests/FormWindowTest.h"

// The application object MFC expects at file scope; AfxGetApp returns it below.
CWinApp theApp("taxdesk");

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new formtest::FormEnvironment);

class MainFrame : public CMDIFrameWnd {
 public:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, void* pContext) override {
    return CreateClient(lpcs, nullptr) && CMDIFrameWnd::OnCreateClient(lpcs, pContext);
  }
};

// True for a folder as well as for a file.
bool Exists(const char* path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Works by two files: the test makes the ready file when the window is painted, then keeps the
// window up until the script makes the done file.
TEST(Screenshot, HoldsAFormWindowForTheCamera) {
  const char* ready = std::getenv("TD_SCREENSHOT_READY");
  const char* done = std::getenv("TD_SCREENSHOT_DONE");
  const char* zoom = std::getenv("TD_FORM_ZOOM");
  if (!ready || !done || !zoom) GTEST_SKIP() << "only for ui/tests/form_window_screenshots.sh";
  FormInstance* instance = formtest::Sample().Form("F1120");
  ASSERT_NE(instance, nullptr);
  MainFrame* main = new MainFrame;
  ASSERT_TRUE(main->Create(nullptr, "taxdesk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700)));
  AfxGetApp()->m_pMainWnd = main;
  StatusCode st = 0;
  // Lives on the stack, so the main frame, and the child frame in it, must be destroyed before the
  // function ends.
  FieldEditWindow view(&st, nullptr, instance);
  ASSERT_EQ(st, 0);
  TextString title;
  view.GetTitle(title);
  PanelFrame* frame = view.CreateFrame(0);
  ASSERT_TRUE(frame->CreateFrameWindow(title.Text(), main));
  static_cast<CMDIChildWnd*>(frame->Frame())->MDIMaximize();
  // Any value other than 200 gives the 100 per cent view.
  if (std::strcmp(zoom, "200") == 0) {
    ASSERT_EQ(view.FitWidth(200, 1), 0);
    const RECT band = {0, 15, 0, 15};
    view.ScrollFieldIntoView(instance->GetDefinition()->FindField(NameKey("L1A")), 0, band, 0);
  } else {
    ASSERT_EQ(view.FitWidth(100, 1), 0);
  }
  // RDW_UPDATENOW paints before the call returns, so the picture is complete when the ready file
  // appears.
  view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  FILE* f = std::fopen(ready, "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // Waits about a minute at most (1200 * 50 ms) and then ends without failing. Messages are
  // handled meanwhile so that the window can repaint.
  for (int i = 0; i < 1200 && !Exists(done); ++i) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(50);
  }
  // Cleared first, so the application does not keep a pointer to a destroyed window.
  AfxGetApp()->m_pMainWnd = nullptr;
  main->DestroyWindow();
}

}  // namespace
