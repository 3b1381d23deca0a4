// Holds a document view of the shipped 1120 collection on screen for
// framework/tests/screenshot.sh, which saves it as a picture (an artefact,
// not compared). Without the script's ready and done files it skips.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "standins/retrieval/RetrievalEngine.h"

namespace {

const char kClass[] = "RetScreenshotView";
// The view HostProc draws and resizes. It is 0 until CreateView returns and again after
// DestroyView, so messages that reach the window outside that span get no view calls.
LONG g_view = 0;

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint runs even without a view, because it marks the area as painted; otherwise Windows
    // would keep sending WM_PAINT.
    HDC dc = BeginPaint(w, &ps);
    if (g_view) RetrievalEngine::Paint(g_view, dc, &ps.rcPaint);
    EndPaint(w, &ps);
    return 0;
  }
  if (msg == WM_SIZE && g_view) {
    RECT r;
    GetClientRect(w, &r);
    RetrievalEngine::SetRect(g_view, &r);
    InvalidateRect(w, nullptr, TRUE);
  }
  return DefWindowProcA(w, msg, wp, lp);
}

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

TEST(Screenshot, ShowsA1120ItemInAViewWindow) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for framework/tests/screenshot.sh";
  LONG c = RetrievalEngine::OpenCollection(TD_REFERENCE_COLLECTION, nullptr, 0);
  ASSERT_NE(c, 0) << TD_REFERENCE_COLLECTION;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  ASSERT_TRUE(RegisterClassA(&wc));
  char title[256] = {};
  RetrievalEngine::GetInfo(c, 1, LONG(sizeof title), title);
  HWND host = CreateWindowExA(0, kClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640, 480,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(host);
  WORD e = 0;
  g_view = RetrievalEngine::CreateView(c, &e);
  ASSERT_NE(g_view, 0);
  RetrievalEngine::SetViewOptionA(g_view, 1);
  RetrievalEngine::SetViewOptionB(g_view, 1);  // one window: header, then body
  RetrievalEngine::SetViewOptionC(g_view, 1, 0xFFFFFF, 0);
  RetrievalEngine::SetViewOptionD(g_view, 999);
  ASSERT_EQ(RetrievalEngine::OpenDocument(g_view, host, &e), 1);
  RECT r;
  GetClientRect(host, &r);
  // The window was created visible while g_view was still 0, so HostProc passed on no size from
  // that time. The view gets its first rectangle here.
  RetrievalEngine::SetRect(g_view, &r);
  LONG id = RetrievalEngine::GetItemHandle(c, LONG(reinterpret_cast<INT_PTR>("i1120.l1a")));
  ASSERT_NE(id, -1);
  ASSERT_EQ(RetrievalEngine::SetPosition(g_view, id, 0, 0, &e), 1);
  InvalidateRect(host, nullptr, TRUE);
  // UpdateWindow sends WM_PAINT straight to HostProc, so the document is drawn before the ready
  // file appears.
  UpdateWindow(host);
  Pump();
  // Only the file's existence is the signal; it is closed empty.
  HANDLE h = CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  // Waits at most 600 rounds of 100 ms, about a minute, and pumps messages so the window can still
  // repaint. Running out of rounds is not a failure.
  for (int i = 0; i < 600 && GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    Pump();
    Sleep(100);
  }
  RetrievalEngine::DestroyView(g_view);
  // Cleared before DestroyWindow, so messages sent during destruction cannot reach the destroyed
  // view. The collection is closed last, after the view made from it.
  g_view = 0;
  DestroyWindow(host);
  RetrievalEngine::CloseCollection(c);
}

}  // namespace
