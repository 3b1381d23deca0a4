// The dialog base: placement, the main frame's enabling and focus around a
// modal run, modeless holders, closing, control helpers, palette and tip
// relays, and the attached window's 2026 records.
#include "ui/BaseDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "framework/Afx.h"
#include "framework/tests/MessageLog.h"
#include "kit/PanelWindow.h"
#include "ui/TipWindow.h"
#include "ui/tests/TestIds.h"
#include "ui/tests/UiTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

// The application's main window, logging enabling, focus and 2026.
class MainWindow : public CWnd {
 public:
  // Null except while a test wants messages recorded, which keeps creation and cleanup out of the
  // log.
  MessageLog* log = nullptr;
  std::vector<std::pair<WPARAM, DocumentEvent>> events;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (log != nullptr && (message == WM_ENABLE || message == WM_SETFOCUS || message == WM_KILLFOCUS)) {
      log->Add("main", message, wParam);
    }
    if (message == kMsgDocumentEvent) {
      // Copies the record, because lParam points at the sender's storage and the tests read the
      // events after the send has returned.
      events.push_back({wParam, *reinterpret_cast<DocumentEvent*>(lParam)});
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Gives each test a visible main window and installs it as the application's m_pMainWnd, which the
// dialogs under test work against. The previous pointer is kept and put back afterwards.
// PlacementTable relies on the exact rectangle used here.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 50, 700, 450),
                              nullptr, 0));
    savedMain = SwapMain(&main);
  }
  void TearDown() override {
    // Swapped back before the window is destroyed, so that the application does not point at a
    // dead window.
    SwapMain(savedMain);
    main.DestroyWindow();
  }
  static CWnd* SwapMain(CWnd* wnd) {
    CWinApp* app = AfxGetApp();
    CWnd* old = app->m_pMainWnd;
    app->m_pMainWnd = wnd;
    return old;
  }
  MainWindow main;
  CWnd* savedMain = nullptr;
  RecordingHost shell;
  FakeTipEnvironment tips;
};

// A dialog whose close permission a test can set and whose idle updates it can count. s_live
// counts the objects in existence, which lets a test see that a modeless dialog deleted itself
// when its window went.
class PlainDialog : public BaseDialog {
 public:
  explicit PlainDialog(CWnd* parent = nullptr) : BaseDialog(IDD_UI_PLAIN, parent) { ++s_live; }
  ~PlainDialog() override { --s_live; }
  static int s_live;
  std::function<void(PlainDialog*)> onInit;
  int allowClose = 1;
  int idleUpdates = 0;
  BOOL OnInitDialog() override {
    BOOL r = BaseDialog::OnInitDialog();
    if (onInit) onInit(this);
    return r;
  }
  int AllowClose() override { return allowClose; }
  void OnIdleUpdate() override { ++idleUpdates; }
};
int PlainDialog::s_live = 0;

// The single-application test program needs one application object.
CWinApp theApp("UiTest");

TEST_F(DialogTest, PlacementTable) {
  // On the heap and without a matching delete: destroying the window of a modeless dialog also
  // deletes the object.
  PlainDialog* dlg = new PlainDialog;
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dlg->CreateModeless(&holder, nullptr));
  CRect d;
  dlg->GetWindowRect(&d);
  // The size is measured, not assumed, since dialog units depend on the font.
  int w = d.Width(), h = d.Height();
  CRect f(100, 50, 700, 450);
  CRect screen(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  // Codes 1 to 4 go clockwise from the top left corner and 0 centres. The reference is the main
  // window's rectangle, or the screen when useScreen is 1. For a dialog 200 wide, code 0 expects
  // left 100 + 300 - 100 = 300 and code 2 expects 700 - 200 = 500.
  struct Case {
    int code, useScreen;
    CRect ref;
    int left, top;  // expected, from ref; -1 stays
  } cases[] = {
      {0, 0, f, f.left + f.Width() / 2 - w / 2, f.top + f.Height() / 2 - h / 2},
      {1, 0, f, f.left, f.top},
      {2, 0, f, f.right - w, f.top},
      {3, 0, f, f.right - w, f.bottom - h},
      {4, 0, f, f.left, f.bottom - h},
      {1, 1, screen, 0, 0},
      {3, 1, screen, screen.right - w, screen.bottom - h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " screen " + std::to_string(c.useScreen));
    dlg->Place(c.code, c.useScreen);
    CRect now;
    dlg->GetWindowRect(&now);
    EXPECT_EQ(now.left, c.left);
    EXPECT_EQ(now.top, c.top);
    EXPECT_EQ(now.Width(), w);
  }
  // Code 7 leaves it where it is.
  dlg->MoveWindow(33, 44, w, h);
  // The position 33, 44 matches no corner of either reference, so any alignment would show.
  dlg->Place(7, 0);
  CRect now;
  dlg->GetWindowRect(&now);
  EXPECT_EQ(now.TopLeft(), CPoint(33, 44));
  // A minimized main window aligns with the screen.
  main.ShowWindow(SW_MINIMIZE);
  // The same call put the dialog at 100, 50 in the table above; with the main window minimized it
  // must give 0, 0.
  dlg->Place(1, 0);
  dlg->GetWindowRect(&now);
  EXPECT_EQ(now.TopLeft(), CPoint(0, 0));
  main.ShowWindow(SW_RESTORE);
  dlg->DestroyWindow();
}

TEST_F(DialogTest, ModalRunDisablesTheMainFrameAndGivesTheFocusBack) {
  // Declared before the hook scope, which reports into it, so it is destroyed after the scope has
  // ended.
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  CWnd edit;
  ASSERT_TRUE(edit.CreateEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &main, 5));
  edit.SetFocus();
  // Read back from the system, so the later comparison does not assume that the edit got the
  // focus.
  HWND focusBefore = ::GetFocus();
  MessageLog log;
  main.log = &log;
  bool disabledInside = false;
  PlainDialog dlg;
  // Sampled while the dialog is open, because after DoModal returns the frame is enabled again and
  // the disabling could no longer be seen.
  AfxTestHook::QueueDialog(IDD_UI_PLAIN, IDOK, [&](CWnd*) { disabledInside = !main.IsWindowEnabled(); });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  main.log = nullptr;
  EXPECT_TRUE(disabledInside);
  EXPECT_TRUE(main.IsWindowEnabled());
  EXPECT_EQ(::GetFocus(), focusBefore);
  // Disabled once before the run, enabled once after it, then the focus back.
  std::vector<std::pair<UINT, WPARAM>> seen;
  // The log holds focus messages too; only the enabling ones are compared, as pairs of message and
  // wParam (0 disables, 1 enables).
  for (const LoggedMessage& e : log.Entries()) {
    if (e.message == WM_ENABLE) seen.push_back({e.message, e.wParam});
  }
  std::vector<std::pair<UINT, WPARAM>> want = {{WM_ENABLE, 0}, {WM_ENABLE, 1}};
  EXPECT_EQ(seen, want) << log.Dump();
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
  edit.DestroyWindow();
}

TEST_F(DialogTest, DialogFromADialogLeavesTheFrameAlone) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  MessageLog log;
  PlainDialog outer;
  AfxTestHook::QueueDialog(IDD_UI_PLAIN, IDOK, [&](CWnd* pOuter) {
    // The log covers just the inner run. The outer dialog's own disabling came earlier and its
    // enabling comes later, so one WM_ENABLE in the log would mean the inner dialog touched the
    // frame.
    main.log = &log;
    PlainDialog inner(pOuter);
    // Queued from inside the outer dialog's callback, so this answer serves the inner run.
    AfxTestHook::QueueDialog(IDD_UI_PLAIN, IDCANCEL);
    EXPECT_EQ(inner.DoModal(), IDCANCEL);
    main.log = nullptr;
    // The inner dialog has ended but the outer one still runs, so the frame has to stay disabled.
    EXPECT_FALSE(main.IsWindowEnabled());
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_TRUE(log.Filtered({WM_ENABLE}).empty()) << log.Dump();
  EXPECT_TRUE(main.IsWindowEnabled());
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(DialogTest, ModelessHolderFrontsTheOpenOneAndClosingClearsIt) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());  // DoModal must not need an answer
  BaseDialog* holder = nullptr;
  PlainDialog* first = new PlainDialog;
  ASSERT_TRUE(first->CreateModeless(&holder, &main));
  EXPECT_EQ(holder, first);
  EXPECT_EQ(PlainDialog::s_live, 1);
  EXPECT_EQ(first->DoModal(), IDCANCEL);  // modeless: 2 at once, nothing shown
  EXPECT_TRUE(AfxTestHook::Transcript().empty());

  PlainDialog* second = new PlainDialog;
  // Succeeds although it creates no window: the holder already names an open dialog.
  EXPECT_TRUE(second->CreateModeless(&holder, &main));
  EXPECT_EQ(second->m_hWnd, nullptr);  // nothing made
  EXPECT_EQ(holder, first);
  // Without a window there is no destruction that would delete the object, so the caller still
  // owns it.
  delete second;

  // Close asks AllowClose first.
  first->allowClose = 0;
  first->Close();
  EXPECT_EQ(holder, first);
  first->allowClose = 1;
  first->Close();
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(PlainDialog::s_live, 0);

  // SC_CLOSE destroys a modeless one too.
  PlainDialog* third = new PlainDialog;
  ASSERT_TRUE(third->CreateModeless(&holder, &main));
  // Here allowClose keeps its default of 1, so the system command goes through.
  third->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(PlainDialog::s_live, 0);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(DialogTest, ModalCloseAndEscapeEndWithCancel) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PlainDialog dlg;
  // The queued code 77 differs from IDCANCEL, so a result of IDCANCEL shows that SC_CLOSE ended
  // the run and not the answer.
  AfxTestHook::QueueDialog(IDD_UI_PLAIN, 77, [](CWnd* d) { d->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  PlainDialog refusing;
  refusing.allowClose = 0;
  // Windows reports Esc in a dialog as the command IDCANCEL, which is sent here directly.
  AfxTestHook::QueueDialog(IDD_UI_PLAIN, 77, [](CWnd* d) { d->SendMessage(WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(refusing.DoModal(), 77);  // Esc refused: the answer's own code ends it
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(DialogTest, TitleTipOwnerAndTipRelays) {
  PlainDialog* dlg = new PlainDialog;
  // Set before the window exists, so the dialog has to remember the title and apply it on
  // creation.
  dlg->SetTitle("Return options");
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dlg->CreateModeless(&holder, &main));
  CString text;
  dlg->GetWindowText(text);
  EXPECT_EQ(text, "Return options");
  EXPECT_EQ(shell.tipOwner, dlg->m_hWnd);
  EXPECT_EQ(shell.tip, dlg->GetTipWindow());
  HWND check = ::GetDlgItem(dlg->m_hWnd, IDC_UI_CHECK);
  // Ownership passes to the tip window with the message, so the test does not delete the record.
  TipRecord* r = new TipRecord;
  r->toolWindow = check;
  r->controlId = IDC_UI_CHECK;
  r->stringId = IDS_UI_TIP;
  EXPECT_EQ(dlg->SendMessage(kMsgAddTip, 0, reinterpret_cast<LPARAM>(r)), 0);
  EXPECT_EQ(dlg->GetTipWindow()->Records().size(), 1u);
  // wParam carries the control id and lParam the tool window, the pair by which a record is found.
  dlg->SendMessage(kMsgShowTipNow, IDC_UI_CHECK, reinterpret_cast<LPARAM>(check));
  EXPECT_EQ(dlg->GetTipWindow()->IsShowing(), 1);
  // 0xFFFF becomes -1 as an int16_t control id, which removes every record of that window.
  dlg->SendMessage(kMsgRemoveTip, 0xFFFF, reinterpret_cast<LPARAM>(check));
  EXPECT_TRUE(dlg->GetTipWindow()->Records().empty());
  dlg->DestroyWindow();
  EXPECT_EQ(shell.tipOwner, nullptr);
}

TEST_F(DialogTest, HostWithoutATipWindowDeletesTheHandedRecord) {
  PlainDialog dlg;  // not created: no tip window
  ASSERT_TRUE(dlg.CreateEx(0, nullptr, "bare", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  TipRecord* r = new TipRecord;
  // The record owns this text, so a host that deletes the record frees both.
  r->customText = NewText("freed by the host");
  EXPECT_EQ(dlg.SendMessage(kMsgAddTip, 0, reinterpret_cast<LPARAM>(r)), 0);  // ASan: no leak
  EXPECT_EQ(dlg.SendMessage(kMsgShowTipNow, 1, 0), 0);
  dlg.DestroyWindow();
}

TEST_F(DialogTest, ControlHelpersByIdAndMissingControls) {
  HookFailures failures;
  AfxTestHookScope hook(failures.Sink());
  PlainDialog dlg;
  // The checks run inside the callback because the controls exist only while the dialog is open.
  AfxTestHook::QueueDialog(IDD_UI_PLAIN, IDOK, [&](CWnd*) {
    dlg.SetCheck(IDC_UI_CHECK, 1);
    EXPECT_EQ(dlg.GetCheck(IDC_UI_CHECK), 1);
    EXPECT_EQ(dlg.InsertListString(IDC_UI_LIST, -1, IDS_UI_LIST_ITEM), 0);
    EXPECT_EQ(dlg.InsertListString(IDC_UI_LIST, 0, IDS_UI_TIP), 0);
    EXPECT_EQ(dlg.SetListSelection(IDC_UI_LIST, 1), 1);
    EXPECT_EQ(dlg.GetListSelection(IDC_UI_LIST), 1);
    char line[64];
    ::SendMessageA(::GetDlgItem(dlg.m_hWnd, IDC_UI_LIST), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, "Schedule C");
    EXPECT_EQ(dlg.InsertComboString(IDC_UI_COMBO, -1, IDS_UI_LIST_ITEM), 0);
    EXPECT_EQ(dlg.SetComboSelection(IDC_UI_COMBO, 0), 0);
    EXPECT_EQ(dlg.GetComboSelection(IDC_UI_COMBO), 0);
    dlg.EnableControl(IDC_UI_EDIT, 0);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDC_UI_EDIT)));
    // An id with no control behind it: the setters must do nothing, GetCheck answers 0, and the
    // list and combo calls answer -1.
    const int missing = 4321;
    EXPECT_EQ(dlg.GetCheck(missing), 0);
    dlg.SetCheck(missing, 1);
    dlg.EnableControl(missing, 1);
    EXPECT_EQ(dlg.GetListSelection(missing), -1);
    EXPECT_EQ(dlg.SetListSelection(missing, 0), -1);
    EXPECT_EQ(dlg.GetComboSelection(missing), -1);
    EXPECT_EQ(dlg.SetComboSelection(missing, 0), -1);
    EXPECT_EQ(dlg.InsertListString(missing, 0, IDS_UI_TIP), -1);
    EXPECT_EQ(dlg.InsertComboString(missing, 0, IDS_UI_TIP), -1);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(failures.problems.empty()) << failures.Text();
}

TEST_F(DialogTest, PaletteMessagesRealizeThroughTheHost) {
  PlainDialog* dlg = new PlainDialog;
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dlg->CreateModeless(&holder, &main));
  // Drops whatever calls creating the dialog recorded.
  shell.calls.clear();
  shell.paletteAnswer = 1;
  EXPECT_EQ(dlg->SendMessage(WM_QUERYNEWPALETTE), 1);
  shell.paletteAnswer = 0;
  EXPECT_EQ(dlg->SendMessage(WM_QUERYNEWPALETTE), 0);
  dlg->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(main.m_hWnd));
  dlg->SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(dlg->m_hWnd));  // its own: redraws the frame
  // Four messages but three calls: the change caused by the dialog itself must not realize again.
  std::vector<std::string> want = {"RealizePalette 1", "RealizePalette 1", "RealizePalette 1"};
  EXPECT_EQ(shell.calls, want);
  dlg->DestroyWindow();
}

TEST_F(DialogTest, AttachedWindowTellsTheMainWindowItsDocument) {
  PlainDialog* dlg = new PlainDialog;
  BaseDialog* holder = nullptr;
  ASSERT_TRUE(dlg->CreateModeless(&holder, &main));
  DocumentObject* doc = reinterpret_cast<DocumentObject*>(0x1234);
  PanelWindow panel(doc);
  ASSERT_TRUE(panel.Create(nullptr, "panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), dlg, 77));

  // A refused window must leave nothing attached and send no event, though the panel already knows
  // its owning dialog.
  shell.addStatus = kStatusWindowRefused;
  EXPECT_EQ(dlg->AttachWindow(&panel), kStatusWindowRefused);
  EXPECT_EQ(dlg->GetAttachedWindow(), nullptr);
  EXPECT_EQ(panel.GetOwningDialog(), dlg);
  EXPECT_TRUE(main.events.empty());

  shell.addStatus = 0;
  // The accepted attach announces itself once, with wParam 1 and the panel's document.
  EXPECT_EQ(dlg->AttachWindow(&panel), 0);
  ASSERT_EQ(main.events.size(), 1u);
  EXPECT_EQ(main.events[0].first, 1u);
  EXPECT_EQ(main.events[0].second.document, doc);
  EXPECT_EQ(main.events[0].second.window, &panel);
  EXPECT_EQ(main.events[0].second.refresh, 0u);
  EXPECT_EQ(main.events[0].second.commandBars, nullptr);
  EXPECT_EQ(main.events[0].second.windowFlag, 0u);

  main.events.clear();
  // Deactivating sends wParam 0 and a null document but still names the panel; activating sends 1
  // with the document again.
  dlg->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  dlg->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_EQ(main.events.size(), 2u);
  EXPECT_EQ(main.events[0].first, 0u);
  EXPECT_EQ(main.events[0].second.document, nullptr);  // leaving: no document
  EXPECT_EQ(main.events[0].second.window, &panel);
  EXPECT_EQ(main.events[1].first, 1u);
  EXPECT_EQ(main.events[1].second.document, doc);

  shell.calls.clear();
  // Null detaches the current window, which takes it out of the document's windows.
  EXPECT_EQ(dlg->AttachWindow(nullptr), 0);
  EXPECT_EQ(shell.calls, std::vector<std::string>{"RemoveDocumentWindow"});
  panel.DestroyWindow();
  dlg->DestroyWindow();
}

// Destroying the dialog takes its attached window out of the document's
// windows, once; a dialog without one asks the shell nothing.
TEST_F(DialogTest, DestroyingTheDialogRemovesItsAttachedWindow) {
  DocumentObject* doc = reinterpret_cast<DocumentObject*>(0x1234);
  for (bool attach : {true, false}) {
    SCOPED_TRACE(attach ? "attached" : "none attached");
    PlainDialog* dlg = new PlainDialog;
    BaseDialog* holder = nullptr;
    ASSERT_TRUE(dlg->CreateModeless(&holder, &main));
    PanelWindow panel(doc);
    // The panel is a child of the main window, not of the dialog, so it outlives the dialog and
    // the removal can come only from the attachment.
    ASSERT_TRUE(panel.Create(nullptr, "panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &main, 78));
    shell.addStatus = 0;
    if (attach) {
      ASSERT_EQ(dlg->AttachWindow(&panel), 0);
    }
    shell.calls.clear();
    dlg->DestroyWindow();
    EXPECT_EQ(holder, nullptr);
    // An exact count, so a second removal would fail the test just as a missing one would.
    EXPECT_EQ(attach ? 1 : 0, std::count(shell.calls.begin(), shell.calls.end(), "RemoveDocumentWindow"));
    panel.DestroyWindow();
  }
}

TEST_F(DialogTest, KickIdleCallsTheIdleUpdateAndStopsIdling) {
  PlainDialog dlg;
  // Plain Create, without a holder: the object lives on the stack and must not delete itself.
  ASSERT_TRUE(dlg.Create(IDD_UI_PLAIN, &main));
  // The answer 0 says that no more idle work is wanted.
  EXPECT_EQ(dlg.SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, 0), 0);
  EXPECT_EQ(dlg.idleUpdates, 1);
  dlg.DestroyWindow();
}

}  // namespace

namespace {

// Takes Home (and its character form) itself; leaves other keys to the system.
class KeyList : public CListBox {
 public:
  int VKeyToItem(UINT key, UINT) override { return key == VK_HOME ? -2 : -1; }
  int CharToItem(UINT key, UINT) override { return key == 'h' ? 0 : -1; }
};

TEST_F(DialogTest, ListBoxKeysGoBackToTheListBox) {
  PlainDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_UI_PLAIN, &main));
  HWND list = ::GetDlgItem(dlg.m_hWnd, IDC_UI_LIST);
  // Sends what a list box sends its parent: the key in the low word, caret position 0 in the high
  // word, and the list's handle.
  auto key = [&](UINT message, UINT k) {
    return int(dlg.SendMessage(message, MAKEWPARAM(k, 0), reinterpret_cast<LPARAM>(list)));
  };
  // A list box of no framework object: the default action.
  EXPECT_EQ(key(WM_VKEYTOITEM, VK_HOME), -1);
  KeyList keys;
  // Ties the object to the existing control, so the same Home message that gave -1 above now gives
  // the object's -2.
  ASSERT_TRUE(keys.SubclassDlgItem(IDC_UI_LIST, &dlg));
  EXPECT_EQ(key(WM_VKEYTOITEM, VK_HOME), -2);
  EXPECT_EQ(key(WM_VKEYTOITEM, VK_END), -1);
  EXPECT_EQ(key(WM_CHARTOITEM, 'h'), 0);  // the character form likewise
  EXPECT_EQ(key(WM_CHARTOITEM, 'x'), -1);
  // Done while both objects are alive; keys was declared last and would otherwise be destroyed
  // before the window it is attached to.
  dlg.DestroyWindow();
}

}  // namespace
