// A test panel of the program's look, held open under Xvfb for
// framework/tests/screenshot.sh: a backdrop and a heading drawn through the
// view tree, bitmap push, check and radio buttons from the resource
// library, and a tooltip shown at once under the first button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/Afx.h"
#include "kit/ButtonElement.h"
#include "kit/PanelWindow.h"
#include "render/nodes/BackdropNode.h"
#include "render/nodes/TextElement.h"
#include "ui/TipWindow.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

void PumpWaiting() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

TEST(Screenshot, HoldsTheTestPanelForTheCamera) {
  const char* ready = getenv("TD_SCREENSHOT_READY");
  const char* done = getenv("TD_SCREENSHOT_DONE");
  if (ready == nullptr || done == nullptr) GTEST_SKIP() << "only for tools: framework/tests/screenshot.sh";
  HMODULE lib = ::LoadLibraryExA(TD_RESLIB_DLL, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(lib, nullptr) << TD_RESLIB_DLL;

  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "Panel kit", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                             CRect(60, 40, 660, 420), nullptr, 0));
  CRect client;
  frame.GetClientRect(&client);
  PanelWindow panel;
  ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, &frame, 1));

  BackdropNode backdrop;
  backdrop.SetKey(BitmapKey(111, lib, 111, lib));
  backdrop.SetBackground(RGB(0, 64, 128));
  backdrop.SetRect(panel.Root().Rect());
  panel.Root().AddChild(&backdrop);
  TextElement heading;
  heading.Style().SetText("Form 1120: U.S. Corporation Income Tax Return");
  LOGFONTA lf = {};
  lf.lfHeight = -20;
  lf.lfWeight = FW_BOLD;
  strcpy(lf.lfFaceName, "Liberation Sans");
  heading.Style().SetFont(lf);
  heading.Style().SetColourPair(RGB(255, 255, 255), RGB(0, 0, 0));
  heading.SetRect(MakeRect(24, 16, 580, 48));
  panel.Root().AddChild(&heading);
  TextElement line;
  line.Style().SetText("Answer the questions, or go straight to the forms.");
  line.Style().SetColourPair(RGB(255, 255, 255), RGB(0, 0, 0));
  line.SetRect(MakeRect(24, 52, 580, 72));
  panel.Root().AddChild(&line);

  BitmapKey push(81, lib, 1505, lib), check(66, lib, 1502, lib), radio(61, lib, 1504, lib);
  ButtonElement interview(push), forms(push), close(push);
  CheckBoxElement keep(check);
  RadioButtonElement single(radio), joint(radio);
  struct Made {
    ButtonElement* e;
    const char* caption;
    DWORD style;
    CRect r;
    UINT id;
  } made[] = {
      {&interview, "&Interview", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(24, 100, 120, 124), 10},
      {&forms, "&Forms", WS_VISIBLE | WS_TABSTOP, CRect(136, 100, 232, 124), 11},
      {&close, "&Close", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, CRect(248, 100, 344, 124), 12},
      {&keep, "Keep the answers of last year", WS_VISIBLE | WS_TABSTOP, CRect(24, 220, 320, 237), 13},
      {&single, "One return", WS_VISIBLE | WS_TABSTOP | WS_GROUP, CRect(24, 250, 220, 267), 14},
      {&joint, "Linked returns", WS_VISIBLE, CRect(24, 272, 220, 289), 15},
  };
  for (const Made& m : made) {
    m.e->SetParentNode(&panel.Root());
    if (dynamic_cast<CheckBoxElement*>(m.e) != nullptr) {
      m.e->GetTextStyle().SetColourPair(RGB(255, 255, 255), RGB(0, 0, 0));
    }
    ASSERT_TRUE(m.e->Create(m.caption, m.style, m.r, &panel, m.id));
    panel.Root().AddChildWindowId(m.id);
  }
  keep.SetCheck(1);
  single.SetCheck(1);

  TipWindow tip(&frame);
  TipRecord* record = new TipRecord;
  record->toolWindow = interview.m_hWnd;
  record->controlId = 10;
  record->customText = NewText("Asks the questions of the return one by one");
  tip.AddRecord(record);
  frame.ShowWindow(SW_SHOW);
  frame.UpdateWindow();
  PumpWaiting();
  ASSERT_EQ(tip.ShowNow(interview.m_hWnd, 10), 1);
  tip.UpdateWindow();
  PumpWaiting();

  HANDLE h = ::CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ::CloseHandle(h);
  for (int i = 0; i < 600 && ::GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; ++i) {
    PumpWaiting();
    ::Sleep(100);
  }
  for (const Made& m : made) m.e->SetParentNode(nullptr);
  panel.Root().RemoveChild(line.GetNumber());
  panel.Root().RemoveChild(heading.GetNumber());
  panel.Root().RemoveChild(backdrop.GetNumber());
  panel.DestroyWindow();
  frame.DestroyWindow();
  ::FreeLibrary(lib);
}

}  // namespace
