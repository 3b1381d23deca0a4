// Windows: ties to objects from the first message, typed dispatch, handle
// maps, subclassing, self-deletion and owner-draw reflection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/tests/MessageLog.h"

namespace {

// Tests CWnd on real windows: how objects and handles are tied and parted, how messages become
// typed handler calls, and how owner-draw requests travel from parent to control. Logging classes
// write message order into this shared log, while per-object lists keep the decoded arguments or
// callbacks. The log outlives each test, so a test that compares it clears it just before the
// action it checks. Windows are destroyed explicitly while their stack objects are still in scope.
MessageLog g_log;

// AfxWinInit runs once, before any test makes a window. GoogleTest takes ownership of the
// registered object, so nothing here deletes it.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, ::GetCommandLineA(), SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// The system picks this number at run time, so it cannot be a constant like WM_USER + 2026 and has
// its own map macro.
const UINT g_registered = ::RegisterWindowMessageA("TaxdeskFrameworkTestMessage");

// Records traffic twice: WindowProc logs every message it receives under m_name, and the handlers
// note the arguments they were given in m_args.
class LoggingWnd : public CWnd {
 public:
  std::string m_name = "wnd";
  // The value m_hWnd had when WM_NCCREATE came in. It equals the final handle only if the object
  // was tied before that message was dispatched.
  HWND m_hWndAtNcCreate = nullptr;
  std::vector<std::string> m_args;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Logged before dispatch, so messages sent from inside a handler appear after the one that
    // caused them.
    g_log.Add(m_name, message, wParam);
    if (message == WM_NCCREATE) m_hWndAtNcCreate = m_hWnd;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    m_args.push_back(std::string("create ") + (cs->lpszName != nullptr ? cs->lpszName : ""));
    // The base result is passed on because -1 from WM_CREATE would make the window's creation
    // fail.
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT type, int cx, int cy) {
    m_args.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  afx_msg void OnKeyDown(UINT ch, UINT rep, UINT flags) {
    m_args.push_back("key " + std::to_string(ch) + " " + std::to_string(rep) + " " + std::to_string(flags));
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint pt) {
    m_args.push_back("lbutton " + std::to_string(flags) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
  }
  afx_msg void OnTimer(UINT_PTR id) { m_args.push_back("timer " + std::to_string(id)); }
  afx_msg void OnActivateApp(BOOL active, DWORD thread) {
    m_args.push_back("activateapp " + std::to_string(active) + " " + std::to_string(thread));
  }
  afx_msg LRESULT OnPrivate(WPARAM w, LPARAM l) {
    m_args.push_back("private " + std::to_string(w) + " " + std::to_string(l));
    // An unusual value, so the test can tell that the handler's result came back through
    // SendMessage rather than a default 0.
    return 2026;
  }
  afx_msg LRESULT OnRegistered(WPARAM w, LPARAM) {
    m_args.push_back("registered " + std::to_string(w));
    return 7;
  }
  afx_msg void OnChildClicked() { m_args.push_back("child clicked"); }
  afx_msg void OnCommandAlpha() { m_args.push_back("command alpha"); }
  DECLARE_MESSAGE_MAP()
};

// The last two entries both match WM_COMMAND with notification code 0, since BN_CLICKED is 0 as
// well; the ids 77 and 32001 keep them apart.
BEGIN_MESSAGE_MAP(LoggingWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_ACTIVATEAPP()
  ON_MESSAGE(WM_USER + 2026, OnPrivate)
  ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
  ON_BN_CLICKED(77, OnChildClicked)
  ON_COMMAND(32001, OnCommandAlpha)
END_MESSAGE_MAP()

CRect Rect(int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); }

TEST(Window, ObjectIsTiedFromTheFirstMessage) {
  g_log.Clear();
  LoggingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "first", WS_OVERLAPPEDWINDOW, Rect(10, 10, 300, 200), nullptr, 0));
  EXPECT_EQ(wnd.m_hWndAtNcCreate, wnd.m_hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  char cls[64];
  ::GetClassNameA(wnd.m_hWnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "AfxWnd");
  // The set picks out the messages to compare, so others that Windows sends around creation do not
  // disturb the check.
  EXPECT_SEQUENCE(g_log, (std::set<UINT>{WM_NCCREATE, WM_CREATE}),
                  {"wnd:WM_NCCREATE", "wnd:WM_CREATE"});
  ASSERT_FALSE(wnd.m_args.empty());
  // Only the first entry is checked, as a size entry may follow it.
  EXPECT_EQ(wnd.m_args[0], "create first");
  // Copied because m_hWnd is null once the window is gone, and the checks below still need the old
  // handle.
  HWND h = wnd.m_hWnd;
  g_log.Clear();
  EXPECT_TRUE(wnd.DestroyWindow());
  EXPECT_SEQUENCE(g_log, (std::set<UINT>{WM_DESTROY, WM_NCDESTROY}),
                  {"wnd:WM_DESTROY", "wnd:WM_NCDESTROY"});
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_FALSE(::IsWindow(h));
}

TEST(Window, TypedHandlersReceiveCrackedArguments) {
  LoggingWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "typed", WS_POPUP, Rect(0, 0, 100, 100), nullptr, 0));
  wnd.m_args.clear();
  // Each row sends a raw message and gives the one entry its handler must add. For the key, 'A' is
  // 65, the low word 3 is the repeat count and the high word 0x1E is 30. For the mouse, MK_LBUTTON
  // | MK_SHIFT is 1 + 4 = 5, and the low word 0xFFFB must be sign-extended to -5 rather than read
  // as 65531.
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    const char* logged;
  } cases[] = {
      {"size", WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), 0, "size 2 640x480"},
      {"key", WM_KEYDOWN, 'A', MAKELPARAM(3, 0x1E), 0, "key 65 3 30"},
      {"mouse with negative coordinates", WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT,
       MAKELPARAM(-5, 12), 0, "lbutton 5 -5,12"},
      {"timer", WM_TIMER, 104, 0, 0, "timer 104"},
      {"activate app", WM_ACTIVATEAPP, TRUE, 42, 0, "activateapp 1 42"},
      {"private message", WM_USER + 2026, 9, 11, 2026, "private 9 11"},
      {"registered message", g_registered, 5, 0, 7, "registered 5"},
      {"menu command", WM_COMMAND, MAKEWPARAM(32001, 0), 0, 0, "command alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wnd.m_args.clear();
    EXPECT_EQ(wnd.SendMessage(c.message, c.wParam, c.lParam), c.result);
    // Exactly one entry: the message was neither missed nor dispatched twice.
    ASSERT_EQ(wnd.m_args.size(), 1u);
    EXPECT_EQ(wnd.m_args[0], c.logged);
  }
  // A notification from a child control with id 77.
  HWND button = ::CreateWindowA("BUTTON", "b", WS_CHILD, 0, 0, 10, 10, wnd.m_hWnd,
                                reinterpret_cast<HMENU>(77), nullptr, nullptr);
  wnd.m_args.clear();
  ::SendMessageA(button, WM_COMMAND, 0, 0);  // nothing: sent to the button itself
  ::SendMessageA(wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(wnd.m_args, (std::vector<std::string>{"child clicked"}));
  wnd.DestroyWindow();
}

TEST(Window, HandleMapsKeepPermanentAndTemporaryApart) {
  LoggingWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP, Rect(0, 0, 200, 200), nullptr, 0));
  // Made directly through Windows, so no framework object is tied to this control yet.
  HWND foreign = ::CreateWindowA("EDIT", "", WS_CHILD, 0, 0, 50, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
  // The first lookup makes a temporary wrapper, and a repeated one returns the same pointer as
  // long as the temporary maps have not been emptied.
  CWnd* temp = CWnd::FromHandle(foreign);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CWnd::FromHandle(foreign), temp);
  EXPECT_EQ(temp->m_hWnd, foreign);
  EXPECT_FALSE(temp->IsKindOf(RUNTIME_CLASS(CEdit)));  // only a plain wrapper
  EXPECT_EQ(parent.GetDlgItem(5), temp);
  // The parent has a permanent object, so the lookup gives that object and not a wrapper.
  EXPECT_EQ(temp->GetParent(), &parent);
  // From here on temp points to a deleted object and must not be used.
  AfxDeleteTempMaps();
  EXPECT_TRUE(::IsWindow(foreign));  // deleting the wrapper leaves the window

  CEdit edit;
  // Ties edit to the existing control as its permanent object, so the lookups below find it where
  // they found a wrapper before.
  ASSERT_TRUE(edit.SubclassDlgItem(5, &parent));
  EXPECT_EQ(CWnd::FromHandle(foreign), &edit);
  EXPECT_TRUE(CWnd::FromHandlePermanent(foreign)->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_FALSE(CWnd().Attach(foreign));  // one object per window
  edit.SetWindowText("typed");
  CString text;
  parent.GetDlgItemText(5, text);
  EXPECT_EQ(text, "typed");
  // Subclassing puts AfxWndProc in as the window procedure. Unsubclassing must take it out, hand
  // back the handle and drop the permanent entry while the control lives on.
  WNDPROC before = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(foreign, GWLP_WNDPROC));
  EXPECT_EQ(before, &AfxWndProc);
  EXPECT_EQ(edit.UnsubclassWindow(), foreign);
  EXPECT_NE(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(foreign, GWLP_WNDPROC)), &AfxWndProc);
  EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);

  CWnd* none = CWnd::FromHandle(nullptr);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(none->GetSafeHwnd(), nullptr);  // callers written for MFC rely on this
  parent.DestroyWindow();
}

TEST(Window, DescendantSearchPrefersChildrenAndPermanentObjects) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, Rect(0, 0, 200, 200), nullptr, 0));
  CWnd inner;
  ASSERT_TRUE(inner.Create(nullptr, "inner", WS_VISIBLE, Rect(0, 0, 100, 100), &top, 10));
  // Id 20 has only a window and id 21 has an object too. A search limited to permanent objects
  // must therefore find 21 but not 20.
  HWND deepRaw = ::CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 5, 5, inner.m_hWnd,
                                 reinterpret_cast<HMENU>(20), nullptr, nullptr);
  CWnd deepObject;
  ASSERT_TRUE(deepObject.Create(nullptr, "deep", 0, Rect(0, 0, 5, 5), &inner, 21));
  EXPECT_EQ(top.GetDescendantWindow(10, TRUE), &inner);
  EXPECT_EQ(top.GetDescendantWindow(21, TRUE), &deepObject);
  EXPECT_EQ(top.GetDescendantWindow(20, TRUE), nullptr);
  ASSERT_NE(top.GetDescendantWindow(20, FALSE), nullptr);
  // The wrapper is made by the search, so its handle is compared rather than its address.
  EXPECT_EQ(top.GetDescendantWindow(20, FALSE)->m_hWnd, deepRaw);
  EXPECT_EQ(top.GetDescendantWindow(99, FALSE), nullptr);
  top.DestroyWindow();
  EXPECT_EQ(inner.m_hWnd, nullptr);  // children are untied when the parent goes
}

// Frees itself in PostNcDestroy, so it must be made with new and not touched after its window is
// destroyed. The counter is static because the object is gone when the test reads it.
class SelfDeleting : public CWnd {
 public:
  static int s_deleted;
  ~SelfDeleting() override { ++s_deleted; }
  void PostNcDestroy() override { delete this; }
};
int SelfDeleting::s_deleted = 0;

TEST(Window, PostNcDestroyMayDeleteTheObject) {
  SelfDeleting::s_deleted = 0;
  SelfDeleting* p = new SelfDeleting;
  ASSERT_TRUE(p->CreateEx(0, nullptr, "self", WS_POPUP, Rect(0, 0, 10, 10), nullptr, 0));
  // p is deleted during the DestroyWindow call, so the handle has to be copied first.
  HWND h = p->m_hWnd;
  ::DestroyWindow(h);
  EXPECT_EQ(SelfDeleting::s_deleted, 1);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

  // A window that cannot be made: the object is cleaned up once, not leaked.
  SelfDeleting* q = new SelfDeleting;
  // The failed creation itself must lead to the delete, taking the count from 1 to 2. The caller
  // must neither use nor delete q afterwards.
  EXPECT_FALSE(q->CreateEx(0, "NoSuchWindowClass", "x", WS_POPUP, Rect(0, 0, 1, 1), nullptr, 0));
  EXPECT_EQ(SelfDeleting::s_deleted, 2);
}

// --- Owner draw -------------------------------------------------------------

class DrawnButton : public CButton {
 public:
  int m_draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++m_draws;
    g_log.Add("button DrawItem", WM_DRAWITEM, dis->CtlID);
  }
};

// Notes the order of the owner-draw callbacks and draws nothing.
class DrawnList : public CListBox {
 public:
  std::vector<std::string> m_calls;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    m_calls.push_back("measure");
    // Read back through GetItemHeight, which shows that the reflected answer reached the list box.
    mis->itemHeight = 19;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override { m_calls.push_back("draw " + std::to_string(dis->itemID)); }
  void DeleteItem(LPDELETEITEMSTRUCT dis) override {
    // The list has no LBS_HASSTRINGS style, so the item data is the very value passed to
    // AddString.
    m_calls.push_back("delete " + std::to_string(dis->itemData));
  }
};

// Gets WM_DRAWITEM before the control does. The base handler is what passes the request on, so
// with m_intercept set the control is never asked to draw.
class OwnerParent : public CWnd {
 public:
  BOOL m_intercept = FALSE;
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    g_log.Add("parent OnDrawItem", WM_DRAWITEM, WPARAM(id));
    if (!m_intercept) CWnd::OnDrawItem(id, dis);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnerParent, CWnd)
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(OwnerDraw, ParentSeesDrawItemFirstThenTheControlDraws) {
  OwnerParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, Rect(0, 0, 200, 200), nullptr, 0));
  DrawnButton button;
  ASSERT_TRUE(button.Create("drawn", WS_VISIBLE | BS_OWNERDRAW, Rect(10, 10, 80, 24), &parent, 31));
  g_log.Clear();
  // Invalidate only marks the area; UpdateWindow paints at once, so the draw request has been
  // handled before the log is compared.
  button.Invalidate();
  button.UpdateWindow();
  EXPECT_SEQUENCE(g_log, (std::set<UINT>{WM_DRAWITEM}), {"parent OnDrawItem:WM_DRAWITEM", "button DrawItem:WM_DRAWITEM"});
  parent.m_intercept = TRUE;
  g_log.Clear();
  button.Invalidate();
  button.UpdateWindow();
  EXPECT_SEQUENCE(g_log, (std::set<UINT>{WM_DRAWITEM}), {"parent OnDrawItem:WM_DRAWITEM"});
  parent.DestroyWindow();
}

TEST(OwnerDraw, ListBoxMeasuresDrawsAndDeletesItsItems) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "list owner", WS_POPUP | WS_VISIBLE, Rect(0, 0, 200, 200), nullptr, 0));
  DrawnList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOTIFY, Rect(0, 0, 150, 150), &parent, 40));
  // A fixed-height list asks for its height once, while it is being created, so the object must
  // already be tied to receive the request.
  EXPECT_EQ(list.m_calls, (std::vector<std::string>{"measure"}));
  EXPECT_EQ(list.GetItemHeight(0), 19);
  list.m_calls.clear();
  // These numbers are not addresses. Without LBS_HASSTRINGS the list box stores them as item data
  // and does not read them as text.
  list.AddString(reinterpret_cast<LPCSTR>(1001));
  list.AddString(reinterpret_cast<LPCSTR>(1002));
  list.UpdateWindow();
  EXPECT_EQ(list.m_calls, (std::vector<std::string>{"draw 0", "draw 1"}));
  list.m_calls.clear();
  // Removes only the first item, so 1001 is reported and 1002 is not.
  list.DeleteString(0);
  EXPECT_EQ(list.m_calls, (std::vector<std::string>{"delete 1001"}));
  parent.DestroyWindow();
}

}  // namespace
