// Run-time classes, strings, collections, message maps and command routing,
// resource handles and string-table formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Afx.h"
#include "framework/tests/TestResources.h"

namespace {

// --- Run-time classes -------------------------------------------------------

class Shape : public CObject {
  DECLARE_DYNCREATE(Shape)
};
IMPLEMENT_DYNCREATE(Shape, CObject)

class Square : public Shape {
  DECLARE_DYNAMIC(Square)
};
IMPLEMENT_DYNAMIC(Square, Shape)

TEST(RuntimeClass, IsKindOfFollowsTheBaseChain) {
  Square square;
  Shape shape;
  EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(shape.IsKindOf(RUNTIME_CLASS(Square)));
  EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_STREQ(square.GetRuntimeClass()->m_lpszClassName, "Square");
  EXPECT_EQ(DYNAMIC_DOWNCAST(Square, static_cast<CObject*>(&shape)), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(Shape, static_cast<CObject*>(&square)), &square);
}

TEST(RuntimeClass, OnlyCreatableClassesMakeObjects) {
  CObject* made = RUNTIME_CLASS(Shape)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Shape)));
  delete made;
  EXPECT_EQ(RUNTIME_CLASS(Square)->CreateObject(), nullptr);
}

TEST(RuntimeClass, FrameworkClassesKnowTheirKind) {
  CEdit edit;
  CMDIChildWnd* child = new CMDIChildWnd;  // frames delete themselves only with a window
  EXPECT_TRUE(edit.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(edit.IsKindOf(RUNTIME_CLASS(CListBox)));
  EXPECT_TRUE(child->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
  EXPECT_FALSE(child->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)));
  EXPECT_TRUE(child->IsFrameWnd());
  delete child;
}

// --- CString ----------------------------------------------------------------

TEST(CString, PartsSearchesAndEdits) {
  CString s("Schedule K-1");
  EXPECT_EQ(s.GetLength(), 12);
  EXPECT_EQ(s.Left(8), "Schedule");
  EXPECT_EQ(s.Right(3), "K-1");
  EXPECT_EQ(s.Mid(9), "K-1");
  EXPECT_EQ(s.Mid(9, 1), "K");
  EXPECT_EQ(s.Mid(40), "");
  EXPECT_EQ(s.Left(-2), "");
  EXPECT_EQ(s.Right(99), s);
  EXPECT_EQ(s.Find('K'), 9);
  EXPECT_EQ(s.Find("du"), 4);
  EXPECT_EQ(s.Find('e', 4), 7);
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find('S', 99), -1);
  EXPECT_EQ(s.ReverseFind('e'), 7);
  EXPECT_EQ(s.FindOneOf("-K"), 9);
  EXPECT_EQ(s.SpanExcluding(" "), "Schedule");
  EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");

  CString t("  a,b,,c  ");
  t.TrimLeft();
  t.TrimRight();
  EXPECT_EQ(t, "a,b,,c");
  EXPECT_EQ(t.Replace(",,", ","), 1);
  EXPECT_EQ(t, "a,b,c");
  EXPECT_EQ(t.Remove(','), 2);
  EXPECT_EQ(t, "abc");
  t.Insert(1, "XY");
  EXPECT_EQ(t, "aXYbc");
  t.Delete(1, 2);
  EXPECT_EQ(t, "abc");
  t.MakeUpper();
  EXPECT_EQ(t, "ABC");
  t.MakeReverse();
  EXPECT_EQ(t, "CBA");
  EXPECT_EQ(t.CompareNoCase("cba"), 0);
  EXPECT_NE(t.Compare("cba"), 0);
}

TEST(CString, FormatAndBuffers) {
  CString s;
  s.Format("%s has %d lines of %5.2f", "Form 1120", 33, 1.5);
  EXPECT_EQ(s, "Form 1120 has 33 lines of  1.50");
  std::string big(3000, 'x');
  s.Format("[%s]", big.c_str());
  EXPECT_EQ(s.GetLength(), 3002);

  CString b;
  char* p = b.GetBuffer(10);
  strcpy(p, "abc");
  b.ReleaseBuffer();
  EXPECT_EQ(b, "abc");
  p = b.GetBuffer(10);
  memcpy(p, "abcdef", 6);
  b.ReleaseBuffer(5);
  EXPECT_EQ(b, "abcde");
  EXPECT_EQ(CString('-', 3) + "x" + CString("y") + 'z', "---xyz");
}

// --- Collections --------------------------------------------------------------

TEST(CObList, KeepsOrderThroughInsertsAndRemovals) {
  Shape a, b, c, d;
  CObList list(10);
  list.AddTail(&b);
  list.AddHead(&a);
  POSITION pc = list.AddTail(&c);
  list.InsertBefore(pc, &d);  // a b d c
  EXPECT_EQ(list.GetCount(), 4);
  std::vector<CObject*> order;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) order.push_back(list.GetNext(pos));
  EXPECT_EQ(order, (std::vector<CObject*>{&a, &b, &d, &c}));
  EXPECT_EQ(list.GetAt(list.FindIndex(2)), &d);
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.Find(&d), list.FindIndex(2));
  EXPECT_EQ(list.Find(&a, list.GetHeadPosition()), nullptr);
  list.RemoveAt(list.Find(&b));
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.RemoveTail(), &c);
  EXPECT_EQ(list.GetHead(), &d);
  EXPECT_EQ(list.GetCount(), 1);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CDWordArray, GrowsWithZerosAndShifts) {
  CDWordArray a;
  a.SetSize(3);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[2], 0u);
  a.SetAtGrow(5, 7);
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[4], 0u);
  EXPECT_EQ(a.Add(9), 6);
  a.InsertAt(0, 1, 2);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a[1], 1u);
  a.RemoveAt(0, 3);
  EXPECT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a[3], 0u);
  EXPECT_EQ(a[4], 7u);
  a.RemoveAt(4, 100);
  EXPECT_EQ(a.GetSize(), 4);
  a.SetSize(0);
  EXPECT_EQ(a.GetUpperBound(), -1);
}

TEST(CMapWordToPtr, LooksUpAndIteratesEveryKey) {
  CMapWordToPtr map(10);
  int values[3] = {};
  map.SetAt(0, &values[0]);
  map[65535] = &values[1];
  map.SetAt(7, &values[2]);
  void* found = nullptr;
  EXPECT_TRUE(map.Lookup(7, found));
  EXPECT_EQ(found, &values[2]);
  EXPECT_FALSE(map.Lookup(8, found));
  std::vector<WORD> keys;
  for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
    WORD key;
    void* value;
    map.GetNextAssoc(pos, key, value);
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<WORD>{0, 7, 65535}));
  EXPECT_TRUE(map.RemoveKey(0));
  EXPECT_FALSE(map.RemoveKey(0));
  EXPECT_EQ(map.GetCount(), 2);
}

// --- Message maps and routing -------------------------------------------------

std::vector<std::string> g_calls;

class BaseTarget : public CCmdTarget {
 public:
  void OnAlpha() { g_calls.push_back("base alpha"); }
  void OnBeta() { g_calls.push_back("base beta"); }
  void OnUpdateAlpha(CCmdUI* p) { g_calls.push_back("base update alpha"); p->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
  ON_COMMAND(ID_CMD_ALPHA, OnAlpha)
  ON_COMMAND(ID_CMD_BETA, OnBeta)
  ON_UPDATE_COMMAND_UI(ID_CMD_ALPHA, OnUpdateAlpha)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
 public:
  CCmdTarget* m_pNext = nullptr;
  void OnBeta2() { g_calls.push_back("derived beta"); }
  void OnRange(UINT id) { g_calls.push_back("range " + std::to_string(id - ID_CMD_RANGE_FIRST)); }
  BOOL OnGammaEx(UINT) { g_calls.push_back("gamma ex (declines)"); return FALSE; }
  void OnUpdateRange(CCmdUI* p) {
    g_calls.push_back("update range");
    if (p->m_nID == ID_CMD_RANGE_LAST) p->ContinueRouting(); else p->SetCheck(1);
  }
  void OnClicked() { g_calls.push_back("clicked"); }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
    if (BaseTarget::OnCmdMsg(nID, nCode, pExtra, pInfo)) return TRUE;
    return m_pNext != nullptr && m_pNext->OnCmdMsg(nID, nCode, pExtra, pInfo);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
  ON_COMMAND(ID_CMD_BETA, OnBeta2)
  ON_COMMAND_RANGE(ID_CMD_RANGE_FIRST, ID_CMD_RANGE_LAST, OnRange)
  ON_COMMAND_EX(ID_CMD_GAMMA, OnGammaEx)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CMD_RANGE_FIRST, ID_CMD_RANGE_LAST, OnUpdateRange)
  ON_BN_CLICKED(ID_CMD_UNHANDLED + 1, OnClicked)
END_MESSAGE_MAP()

class LastTarget : public CCmdTarget {
 public:
  void OnGamma() { g_calls.push_back("last gamma"); }
  void OnUpdateRange(CCmdUI* p) { g_calls.push_back("last update range"); p->SetText("last"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LastTarget, CCmdTarget)
  ON_COMMAND(ID_CMD_GAMMA, OnGamma)
  ON_UPDATE_COMMAND_UI(ID_CMD_RANGE_LAST, OnUpdateRange)
END_MESSAGE_MAP()

TEST(MessageMap, TablesEndInSentinelAndNameTheirBase) {
  const AFX_MSGMAP* map = DerivedTarget::GetThisMessageMap();
  int entries = 0;
  for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) ++entries;
  EXPECT_EQ(entries, 5);
  ASSERT_NE(map->pfnGetBaseMap, nullptr);
  EXPECT_EQ(map->pfnGetBaseMap(), BaseTarget::GetThisMessageMap());
  EXPECT_EQ(map->pfnGetBaseMap()->pfnGetBaseMap(), CCmdTarget::GetThisMessageMap());
  EXPECT_EQ(CCmdTarget::GetThisMessageMap()->pfnGetBaseMap, nullptr);
  const AFX_MSGMAP_ENTRY& range = map->lpEntries[1];
  EXPECT_EQ(range.nMessage, UINT(WM_COMMAND));
  EXPECT_EQ(range.nID, UINT(ID_CMD_RANGE_FIRST));
  EXPECT_EQ(range.nLastID, UINT(ID_CMD_RANGE_LAST));
  EXPECT_EQ(range.nSig, UINT(AfxSig_vw));
}

TEST(CommandRouting, FirstHandlerEndsTheRoute) {
  struct Case {
    const char* name;
    UINT id;
    int code;
    BOOL handled;
    std::vector<std::string> calls;
  } cases[] = {
      {"derived map overrides base", ID_CMD_BETA, CN_COMMAND, TRUE, {"derived beta"}},
      {"base map reached", ID_CMD_ALPHA, CN_COMMAND, TRUE, {"base alpha"}},
      {"range passes the id", ID_CMD_RANGE_FIRST + 3, CN_COMMAND, TRUE, {"range 3"}},
      {"declining EX handler ends its target", ID_CMD_GAMMA, CN_COMMAND, TRUE,
       {"gamma ex (declines)", "last gamma"}},
      {"control notification by code", ID_CMD_UNHANDLED + 1, BN_DOUBLECLICKED, FALSE, {}},
      {"a click is the command code", ID_CMD_UNHANDLED + 1, CN_COMMAND, TRUE, {"clicked"}},
      {"nobody handles", ID_CMD_UNHANDLED, CN_COMMAND, FALSE, {}},
  };
  DerivedTarget target;
  LastTarget last;
  target.m_pNext = &last;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    EXPECT_EQ(target.OnCmdMsg(c.id, c.code, nullptr, nullptr), c.handled);
    EXPECT_EQ(g_calls, c.calls);
  }
}

TEST(CommandRouting, HandlerProbeCallsNothing) {
  DerivedTarget target;
  LastTarget last;
  target.m_pNext = &last;
  g_calls.clear();
  AFX_CMDHANDLERINFO info = {nullptr, nullptr};
  EXPECT_TRUE(target.OnCmdMsg(ID_CMD_GAMMA, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &target);  // the EX handler is found first
  info = {nullptr, nullptr};
  EXPECT_TRUE(target.OnCmdMsg(ID_CMD_ALPHA, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &target);
  EXPECT_NE(info.pmf, nullptr);
  EXPECT_FALSE(target.OnCmdMsg(ID_CMD_UNHANDLED, CN_COMMAND, nullptr, &info));
  EXPECT_TRUE(g_calls.empty());
}

TEST(CommandUI, DoUpdateAndContinueRouting) {
  DerivedTarget target;
  LastTarget last;
  target.m_pNext = &last;

  struct Case {
    const char* name;
    UINT id;
    BOOL disableIfNoHandler;
    BOOL result;
    BOOL enabled;
    int check;
    BOOL textSet;
    std::vector<std::string> calls;
  } cases[] = {
      {"handler disables", ID_CMD_ALPHA, TRUE, TRUE, FALSE, 0, FALSE, {"base update alpha"}},
      {"range handler checks", ID_CMD_RANGE_FIRST, TRUE, TRUE, TRUE, 1, FALSE, {"update range"}},
      {"ContinueRouting reaches the next target", ID_CMD_RANGE_LAST, TRUE, TRUE, TRUE, 0, TRUE,
       {"update range", "last update range"}},
      {"no update handler but a command handler", ID_CMD_BETA, TRUE, FALSE, TRUE, 0, FALSE, {}},
      {"no handler at all is disabled", ID_CMD_UNHANDLED, TRUE, FALSE, FALSE, 0, FALSE, {}},
      {"no handler, not asked to disable", ID_CMD_UNHANDLED, FALSE, FALSE, TRUE, 0, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    CCmdUI ui;
    ui.m_nID = c.id;
    EXPECT_EQ(ui.DoUpdate(&target, c.disableIfNoHandler), c.result);
    EXPECT_EQ(ui.m_bEnabled, c.enabled);
    EXPECT_EQ(ui.m_nCheck, c.check);
    EXPECT_EQ(ui.m_bTextSet, c.textSet);
    EXPECT_FALSE(ui.m_bContinueRouting);
    EXPECT_EQ(g_calls, c.calls);
  }
}

// --- Resource handle and string formatting ----------------------------------

TEST(ResourceHandle, DefaultsToTheInstanceAndSwitches) {
  HINSTANCE self = ::GetModuleHandleA(nullptr);
  EXPECT_EQ(AfxGetInstanceHandle(), self);
  EXPECT_EQ(AfxGetResourceHandle(), self);
  HMODULE other = ::LoadLibraryExA("comctl32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(other, nullptr);
  AfxSetResourceHandle(other);
  EXPECT_EQ(AfxGetResourceHandle(), other);
  CString s;
  EXPECT_FALSE(s.LoadString(IDS_HELLO));  // not in that module
  EXPECT_TRUE(s.IsEmpty());
  AfxSetResourceHandle(self);
  EXPECT_TRUE(s.LoadString(IDS_HELLO));
  EXPECT_EQ(s, "Hello");
  EXPECT_EQ(CString(MAKEINTRESOURCEA(IDS_HELLO)), "Hello");
  ::FreeLibrary(other);
}

TEST(FormatString, ReplacesNumberedInserts) {
  CString s;
  AfxFormatString1(s, IDS_FORMAT1, "C:\\RETURNS\\ACME.TDX");
  EXPECT_EQ(s, "Cannot open C:\\RETURNS\\ACME.TDX.");
  AfxFormatString2(s, IDS_FORMAT2, "one", "two");
  EXPECT_EQ(s, "two before one, then one again; 100%% kept, %3 left");
  AfxFormatString2(s, IDS_FORMAT2, nullptr, "%1");  // an insert is not formatted again
  EXPECT_EQ(s, "%1 before , then  again; 100%% kept, %3 left");
  AfxFormatString1(s, IDS_MISSING, "x");
  EXPECT_EQ(s, "");
}

}  // namespace
