/*
 * Ties C++ objects to Win32 windows and carries messages between them. A creation hook or
 * SubclassWindow puts AfxWndProc in front of the window's own procedure; it finds the object by
 * handle, and AfxCallWndProc notes the message as current and calls WindowProc. OnWndMsg unpacks
 * the arguments for the mapped handler, and unhandled messages go to the former procedure. Default
 * and the reflection of notifications to child controls reuse the noted message, so they belong
 * inside message handling. WM_NCDESTROY ends the tie, with PostNcDestroy last because an override
 * may free the object.
 */
#include "framework/Wnd.h"

#include <cstdio>
#include <map>
#include <string>

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "framework/HandleMap.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const char kAfxWnd[] = "AfxWnd";
const char kAfxFrameOrView[] = "AfxFrameOrView";
const char kAfxMDIFrame[] = "AfxMDIFrame";

namespace {

// Sets the handle without a permanent entry in the map. The destructor looks for that entry, so a
// temporary wrapper going away leaves its window alone.
void AttachTempWnd(CWnd* p, HWND h) { p->m_hWnd = h; }
void DetachTempWnd(CWnd* p) { p->m_hWnd = nullptr; }

// Permanent entries come from Attach and name the program's own objects; FromHandle also serves
// windows without one through temporary wrappers. Code that must reach the real object, such as
// AfxWndProc or the reflection, therefore asks LookupPermanent.
CHandleMap<CWnd, HWND>& WndMap() {
  static CHandleMap<CWnd, HWND> map(AttachTempWnd, DetachTempWnd);
  return map;
}

// Kept per thread, because a thread handles its own messages and the WH_CBT hook below is
// installed for the calling thread alone.
thread_local MSG t_currentMsg = {};
thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hHookCbt = nullptr;
thread_local int t_hookDepth = 0;

}  // namespace

// Runs inside CreateWindowEx before the new window has received a message, so even WM_NCCREATE and
// WM_CREATE reach the object's message map.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_pWndInit != nullptr) {
    CWnd* pWnd = t_pWndInit;
    // Cleared at once, so that only the first window of this creation is tied. Child windows made
    // while the parent handles WM_CREATE would otherwise be matched to the same object.
    t_pWndInit = nullptr;
    HWND hWnd = reinterpret_cast<HWND>(wParam);
    pWnd->Attach(hWnd);
    WNDPROC old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Saving AfxWndProc as its own predecessor would make DefWindowProc call back into AfxWndProc
    // without end.
    if (old != &AfxWndProc) pWnd->m_pfnSuper = old;
  }
  return ::CallNextHookEx(t_hHookCbt, code, wParam, lParam);
}

// Pairs with AfxUnhookWindowCreate around a single window creation. Creations nest when a
// WM_CREATE handler makes children, so the depth counter lets the outermost call install the hook
// and the inner ones share it: depth 0 to 1 installs, 1 to 2 does not.
void AfxHookWindowCreate(CWnd* pWnd) {
  if (t_hookDepth++ == 0) {
    t_hHookCbt = ::SetWindowsHookExA(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
  }
  t_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate() {
  // The filter clears t_pWndInit when it meets the window, so a pointer still set here means no
  // window got far enough to be tied, and the caller has to do the cleanup.
  BOOL caught = t_pWndInit == nullptr;
  t_pWndInit = nullptr;
  if (--t_hookDepth == 0 && t_hHookCbt != nullptr) {
    ::UnhookWindowsHookEx(t_hHookCbt);
    t_hHookCbt = nullptr;
  }
  return caught;
}

const MSG* AfxGetCurrentMessage() { return &t_currentMsg; }

// Records the message for Default and the reflection code, then calls the object's virtual
// WindowProc. Handlers often send further messages, each of which passes through here again, so
// the previous record is put back on the way out and the outer handler can still call Default
// afterwards.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  MSG saved = t_currentMsg;
  t_currentMsg.hwnd = hWnd;
  t_currentMsg.message = nMsg;
  t_currentMsg.wParam = wParam;
  t_currentMsg.lParam = lParam;
  LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
  // pWnd may already have been deleted by PostNcDestroy at this point. The test only compares its
  // address with the map entry and touches the object just when it is still tied.
  if (nMsg == WM_NCDESTROY && WndMap().LookupPermanent(hWnd) == pWnd) {
    // A derived OnNcDestroy that did not call the base: finish the tie here.
    pWnd->Detach();
    pWnd->PostNcDestroy();
  }
  t_currentMsg = saved;
  return result;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = WndMap().LookupPermanent(hWnd);
  // A window can get messages after its object was detached, while AfxWndProc is still its
  // procedure; those take the system's default handling.
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// Builds the class name from the arguments, so equal requests share one window class. Instance
// 0x400000 with style 3, cursor 0x10003, brush 6 and no icon gives "Afx:400000:3:10003:6:0". The
// returned pointer belongs to the static map and stays valid for later calls, as map entries do
// not move when others are added.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::map<std::string, std::string> names;
  char name[96];
  snprintf(name, sizeof name, "Afx:%x:%x:%x:%x:%x", unsigned(uintptr_t(AfxGetInstanceHandle())),
           nClassStyle, unsigned(uintptr_t(hCursor)), unsigned(uintptr_t(hbrBackground)),
           unsigned(uintptr_t(hIcon)));
  auto it = names.find(name);
  if (it != names.end()) return it->second.c_str();
  WNDCLASSA wc = {};
  wc.style = nClassStyle;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  WNDCLASSA existing;
  // The class may already be registered with Windows though this map does not know it; then its
  // name is used as it is.
  if (!::GetClassInfoA(wc.hInstance, name, &existing) && !::RegisterClassA(&wc)) return nullptr;
  // name is a local buffer, so the pointer handed out has to come from the map's own copy.
  return names.emplace(name, name).first->second.c_str();
}

// Runs at the start of each CreateEx and is cheap after the first success. done is set only when
// all classes exist, so a failed registration is tried again next time, and classes registered
// before the failure are skipped by the GetClassInfo test.
BOOL AfxRegisterFrameworkClasses() {
  static BOOL done = FALSE;
  if (done) return TRUE;
  HINSTANCE hInst = AfxGetInstanceHandle();
  struct ClassSpec {
    LPCSTR name;
    UINT style;
    HBRUSH brush;
  } specs[] = {
      {kAfxWnd, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)},
      {kAfxFrameOrView, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)},
      {kAfxMDIFrame, CS_DBLCLKS, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)},
  };
  for (const ClassSpec& cls : specs) {
    WNDCLASSA wc = {};
    if (::GetClassInfoA(hInst, cls.name, &wc)) continue;
    wc.style = cls.style;
    // Instances start with the system procedure. The creation hook swaps in AfxWndProc per window
    // and keeps this one as m_pfnSuper, where unhandled messages end up.
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.hbrBackground = cls.brush;
    wc.hIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));      // IDI_APPLICATION
    wc.lpszClassName = cls.name;
    if (!::RegisterClassA(&wc)) return FALSE;
  }
  done = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only an object with the permanent entry destroys its window. Since this is the base
  // destructor, virtual calls made during the destruction reach CWnd's versions: a derived
  // PostNcDestroy that deletes the object is not run a second time.
  if (m_hWnd != nullptr && WndMap().LookupPermanent(m_hWnd) == this) {
    ::DestroyWindow(m_hWnd);
    // Still tied when the window could not be destroyed, for instance because another thread owns
    // it. The map must not keep a pointer to a dead object.
    if (m_hWnd != nullptr) Detach();
  }
}

CWnd::operator HWND() const { return this == nullptr ? nullptr : m_hWnd; }
HWND CWnd::GetSafeHwnd() const { return this == nullptr ? nullptr : m_hWnd; }

// May return a temporary wrapper, which DeleteTempMap can discard. Use the result at once and do
// not store it; keep the handle, or an object of your own that is attached.
CWnd* CWnd::FromHandle(HWND hWnd) { return WndMap().FromHandle(hWnd); }
CWnd* CWnd::FromHandlePermanent(HWND hWnd) { return WndMap().LookupPermanent(hWnd); }
void CWnd::DeleteTempMap() { WndMap().DeleteTemp(); }

// Keeps the tie one to one: a null handle, an object that already has a window and a window that
// already has an object are all refused, with nothing changed. It does not touch the window
// procedure, so messages do not arrive through Attach alone.
BOOL CWnd::Attach(HWND hWndNew) {
  if (hWndNew == nullptr || m_hWnd != nullptr || WndMap().LookupPermanent(hWndNew) != nullptr) {
    return FALSE;
  }
  m_hWnd = hWndNew;
  WndMap().SetPermanent(hWndNew, this);
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  // A temporary wrapper is not the permanent entry for its handle, and detaching it must not
  // remove the entry of the real object.
  if (h != nullptr && WndMap().LookupPermanent(h) == this) WndMap().RemoveHandle(h);
  m_hWnd = nullptr;
  return h;
}

// Takes over a window that already exists, such as a control from a dialog template. Attach comes
// first so that AfxWndProc finds the object as soon as it is installed, and PreSubclassWindow runs
// when both are in place and the object can use its window.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  WNDPROC old = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  if (old != &AfxWndProc) m_pfnSuper = old;
  PreSubclassWindow();
  return TRUE;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), int(nID));
  return hWndControl != nullptr && SubclassWindow(hWndControl);
}

// Reverses SubclassWindow and returns the handle, which stays alive and is again the caller's
// affair. The procedure must be restored before Detach, which clears m_hWnd. PostNcDestroy is not
// called, as no window is destroyed.
HWND CWnd::UnsubclassWindow() {
  if (m_hWnd != nullptr && m_pfnSuper != nullptr) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, void*) {
  // For a child window the menu argument of CreateWindowEx carries the control id, which is how
  // nID travels through the CreateEx overloads.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // The rectangle holds edges and Win32 wants a size: left 10, right 110, top 20, bottom 70 become
  // position 10, 20 and size 100 by 50.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                  reinterpret_cast<HMENU>(uintptr_t(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam) {
  // The object is in use with a live window, so this refusal does not go through PostNcDestroy as
  // the later failures do.
  if (m_hWnd != nullptr) return FALSE;
  AfxRegisterFrameworkClasses();
  CREATESTRUCTA cs = {};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = LONG(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // Last chance for a derived class to change the class, style or size, or to refuse. After a
  // refusal PostNcDestroy runs as if a window had gone, so an object that frees itself there is
  // freed. The caller must not delete such an object again when CreateEx returns FALSE.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x,
                                cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                                cs.lpCreateParams);
  if (!AfxUnhookWindowCreate()) PostNcDestroy();  // never tied: nothing else will clean up
  // Uses only the local handle: if creation failed, PostNcDestroy may already have freed this
  // object, either through WM_NCDESTROY or through the line above.
  return hWnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // CreateEx accepts a null class name because of this default. An override that skips the base
  // call has to supply a class itself.
  if (cs.lpszClass == nullptr) cs.lpszClass = kAfxWnd;
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers a message to the target window and then to its ancestors, innermost first, until one
// consumes it. hWndStop still gets its turn, because it is tested after the call. GetParent
// returns the owner for a popup, so without a stop window the walk continues from a dialog to its
// owner. A thread message has no window and gives FALSE.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The window's former procedure gives a subclassed control its normal behaviour; without one the
  // system default applies. Both use m_hWnd, so this has to run before the object is detached.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message exactly as it arrived, whatever the handler did with its unpacked
// arguments. To pass changed values, call DefWindowProc with them instead.
LRESULT CWnd::Default() {
  const MSG& m = t_currentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Returns FALSE when nobody handled the message, and WindowProc then calls DefWindowProc; *pResult
// is written only on TRUE. Commands and notifications are routed by id and code through OnCommand
// and OnNotify, all other messages by number through the message map.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *pResult = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &lResult)) return FALSE;
    *pResult = lResult;
    return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message);
  if (e == nullptr) return FALSE;

  // The map stores each handler as the general type AFX_PMSG. Storing it in one member and reading
  // it through another restores the real signature, so the entry's nSig has to match the handler:
  // a wrong pair would call it with the wrong arguments.
  union {
    AFX_PMSG pfn;
    LRESULT (CWnd::*pfn_lwl)(WPARAM, LPARAM);
    int (CWnd::*pfn_is)(LPCREATESTRUCT);
    void (CWnd::*pfn_vv)();
    void (CWnd::*pfn_vwii)(UINT, int, int);
    void (CWnd::*pfn_vii)(int, int);
    BOOL (CWnd::*pfn_bD)(CDC*);
    void (CWnd::*pfn_vtimer)(UINT_PTR);
    void (CWnd::*pfn_vwWb)(UINT, CWnd*, BOOL);
    void (CWnd::*pfn_vbh)(BOOL, DWORD);
    BOOL (CWnd::*pfn_bv)();
    void (CWnd::*pfn_vb)(BOOL);
    void (CWnd::*pfn_vW)(CWnd*);
    void (CWnd::*pfn_vs)(LPCSTR);
    void (CWnd::*pfn_vwW)(UINT, CWnd*);
    void (CWnd::*pfn_vDrop)(HDROP);
    void (CWnd::*pfn_vwww)(UINT, UINT, UINT);
    void (CWnd::*pfn_vwp)(UINT, CPoint);
    BOOL (CWnd::*pfn_bWww)(CWnd*, UINT, UINT);
    void (CWnd::*pfn_vNcCalc)(BOOL, NCCALCSIZE_PARAMS*);
    UINT (CWnd::*pfn_wv)();
    void (CWnd::*pfn_vwwS)(UINT, UINT, CScrollBar*);
    void (CWnd::*pfn_vbw)(BOOL, UINT);
    void (CWnd::*pfn_vMinMax)(MINMAXINFO*);
    void (CWnd::*pfn_vPos)(WINDOWPOS*);
    HBRUSH (CWnd::*pfn_hDWw)(CDC*, CWnd*, UINT);
    HBRUSH (CWnd::*pfn_hDw)(CDC*, UINT);
    void (CWnd::*pfn_vDrawItem)(int, LPDRAWITEMSTRUCT);
    void (CWnd::*pfn_vMeasureItem)(int, LPMEASUREITEMSTRUCT);
    void (CWnd::*pfn_vDeleteItem)(int, LPDELETEITEMSTRUCT);
    int (CWnd::*pfn_iCompareItem)(int, LPCOMPAREITEMSTRUCT);
    void (CWnd::*pfn_vwl)(UINT, LPARAM);
    void (CWnd::*pfn_vMwb)(CMenu*, UINT, BOOL);
    void (CWnd::*pfn_vM)(CMenu*);
    void (CWnd::*pfn_vwwh)(UINT, UINT, HMENU);
    void (CWnd::*pfn_vWp)(CWnd*, CPoint);
    UINT (CWnd::*pfn_wp)(CPoint);
    BOOL (CWnd::*pfn_bb)(BOOL);
    void (CWnd::*pfn_vbWW)(BOOL, CWnd*, CWnd*);
    int (CWnd::*pfn_iWww)(CWnd*, UINT, UINT);
    int (CWnd::*pfn_iwWw)(UINT, CListBox*, UINT);
  } mmf;
  mmf.pfn = e->pfn;
  HWND hw = reinterpret_cast<HWND>(wParam);
  HWND hl = reinterpret_cast<HWND>(lParam);

  // Each case unpacks wParam and lParam as its group of messages packs them. Handlers without a
  // return value leave lResult at 0, which tells Windows that the message was processed.
  switch (e->nSig) {
    case AfxSig_lwl: lResult = (this->*mmf.pfn_lwl)(wParam, lParam); break;
    case AfxSig_is:
      lResult = (this->*mmf.pfn_is)(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case AfxSig_vv: (this->*mmf.pfn_vv)(); break;
    // The short casts keep the sign of coordinates. An lParam of 0xFFFB000A gives x 10 and y -5;
    // without the cast y would be 65531.
    case AfxSig_vwii:
      (this->*mmf.pfn_vwii)(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));
      break;
    case AfxSig_vii: (this->*mmf.pfn_vii)(short(LOWORD(lParam)), short(HIWORD(lParam))); break;
    case AfxSig_bD:
      lResult = (this->*mmf.pfn_bD)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      break;
    case AfxSig_vtimer: (this->*mmf.pfn_vtimer)(UINT_PTR(wParam)); break;
    case AfxSig_vwWb:
      (this->*mmf.pfn_vwWb)(LOWORD(wParam), FromHandle(hl), BOOL(HIWORD(wParam)));
      break;
    case AfxSig_vbh: (this->*mmf.pfn_vbh)(BOOL(wParam), DWORD(lParam)); break;
    case AfxSig_bv: lResult = (this->*mmf.pfn_bv)(); break;
    case AfxSig_vb: (this->*mmf.pfn_vb)(BOOL(wParam)); break;
    case AfxSig_vW: (this->*mmf.pfn_vW)(FromHandle(hw)); break;
    // Same handler type as the case above, but the window comes from lParam instead of wParam.
    case AfxSig_vWl: (this->*mmf.pfn_vW)(FromHandle(hl)); break;
    case AfxSig_vs: (this->*mmf.pfn_vs)(reinterpret_cast<LPCSTR>(lParam)); break;
    case AfxSig_vwW: (this->*mmf.pfn_vwW)(UINT(wParam), FromHandle(hl)); break;
    case AfxSig_vDrop: (this->*mmf.pfn_vDrop)(reinterpret_cast<HDROP>(wParam)); break;
    case AfxSig_vwww:
      (this->*mmf.pfn_vwww)(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwp: (this->*mmf.pfn_vwp)(UINT(wParam), CPoint(lParam)); break;
    case AfxSig_bWww:
      lResult = (this->*mmf.pfn_bWww)(FromHandle(hw), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vNcCalc:
      (this->*mmf.pfn_vNcCalc)(BOOL(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      break;
    case AfxSig_wv: lResult = (this->*mmf.pfn_wv)(); break;
    case AfxSig_vwwS:
      (this->*mmf.pfn_vwwS)(LOWORD(wParam), HIWORD(wParam),
                            static_cast<CScrollBar*>(FromHandle(hl)));
      break;
    case AfxSig_vbw: (this->*mmf.pfn_vbw)(BOOL(wParam), UINT(lParam)); break;
    case AfxSig_vMinMax: (this->*mmf.pfn_vMinMax)(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case AfxSig_vPos: (this->*mmf.pfn_vPos)(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case AfxSig_hDWw: {
      // The WM_CTLCOLOR messages are numbered in a row from WM_CTLCOLORMSGBOX, so the difference
      // is the CTLCOLOR_ type: WM_CTLCOLORSTATIC, 0x138 minus 0x132, gives 6, which is
      // CTLCOLOR_STATIC.
      UINT type = message - WM_CTLCOLORMSGBOX;
      lResult = reinterpret_cast<LRESULT>((this->*mmf.pfn_hDWw)(
          CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(hl), type));
      break;
    }
    case AfxSig_hDw: {
      // The reflected form of the message is shifted by WM_REFLECT_BASE, so the base has to come
      // off as well to reach the same CTLCOLOR_ types.
      UINT type = message - (WM_REFLECT_BASE + WM_CTLCOLORMSGBOX);
      HBRUSH hbr = (this->*mmf.pfn_hDw)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), type);
      if (hbr == nullptr) return FALSE;  // the parent's answer stands
      lResult = reinterpret_cast<LRESULT>(hbr);
      break;
    }
    case AfxSig_vDrawItem:
      (this->*mmf.pfn_vDrawItem)(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      // The owner-draw handlers return nothing, while Windows expects TRUE for a processed item
      // message.
      lResult = TRUE;
      break;
    case AfxSig_vMeasureItem:
      (this->*mmf.pfn_vMeasureItem)(int(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case AfxSig_vDeleteItem:
      (this->*mmf.pfn_vDeleteItem)(int(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      lResult = TRUE;
      break;
    case AfxSig_iCompareItem:
      lResult = (this->*mmf.pfn_iCompareItem)(int(wParam),
                                               reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case AfxSig_vwl: (this->*mmf.pfn_vwl)(UINT(wParam), lParam); break;
    case AfxSig_vMwb:
      (this->*mmf.pfn_vMwb)(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),
                            BOOL(HIWORD(lParam)));
      break;
    case AfxSig_vM: (this->*mmf.pfn_vM)(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam))); break;
    case AfxSig_vwwh:
      (this->*mmf.pfn_vwwh)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
      break;
    case AfxSig_vWp: (this->*mmf.pfn_vWp)(FromHandle(hw), CPoint(lParam)); break;
    case AfxSig_wp: lResult = (this->*mmf.pfn_wp)(CPoint(lParam)); break;
    case AfxSig_bb: lResult = (this->*mmf.pfn_bb)(BOOL(wParam)); break;
    // In the WM_MDIACTIVATE a child receives, lParam is the window being activated and wParam the
    // one losing activation. The first argument is therefore TRUE when this window is the one
    // becoming active.
    case AfxSig_vbWW:
      (this->*mmf.pfn_vbWW)(hl == m_hWnd, FromHandle(hl), FromHandle(hw));
      break;
    case AfxSig_iWww:
      lResult = (this->*mmf.pfn_iWww)(FromHandle(hw), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_iwWw:
      lResult = (this->*mmf.pfn_iwWw)(LOWORD(wParam), static_cast<CListBox*>(FromHandle(hl)),
                                      HIWORD(wParam));
      break;
    // An unknown signature counts as unhandled, so the message still gets its default processing.
    default:
      return FALSE;
  }
  *pResult = lResult;
  return TRUE;
}

// Splits a command by its source. A control's notification is first reflected to the control's own
// object and, if not taken there, routed with its code; a menu or accelerator command has no
// control handle and is checked against its update handler first.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (hWndCtrl == nullptr) {
    // A menu item or accelerator: refuse a command its update handler disables.
    CCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // TRUE here means the command has been dealt with, so that a disabled command also stops when
    // it arrives by accelerator, where no greyed menu item holds it back.
    if (!state.m_bEnabled) return TRUE;
    // Menus send the code 0 and accelerators 1; replacing both with CN_COMMAND lets one map entry
    // serve them.
    nCode = CN_COMMAND;
  } else {
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The control's own object gets the notification first, and the parent's map sees only what the
// control left unhandled.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  if (pNMHDR == nullptr) return FALSE;
  if (ReflectLastMsg(pNMHDR->hwndFrom, pResult)) return TRUE;
  AFX_NOTIFY notify = {pResult, pNMHDR};
  // The message number goes into the high word, so notify codes and plain command codes share one
  // int without clashing. NM_CLICK is -2, whose low word is 0xFFFE; with WM_NOTIFY, 0x4E, it
  // becomes 0x004EFFFE.
  return OnCmdMsg(UINT(pNMHDR->idFrom), int(MAKELONG(LOWORD(pNMHDR->code), WM_NOTIFY)), &notify,
                  nullptr);
}

// Hands the message the parent is handling now back to the child that caused it. Only children
// with a permanent object take part; FALSE leaves the message to the parent.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (pWnd == nullptr) {
    // A menu's owner-draw item: WM_DRAWITEM/WM_MEASUREITEM with a menu handle.
    return FALSE;
  }
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  // The parent's message is still the current one here, because AfxCallWndProc restores it after
  // any message sent in between.
  const MSG& m = t_currentMsg;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Turns a parent's message into its reflected form, shifted by WM_REFLECT_BASE, and looks it up
// for this control. The shift lets a control that is itself a parent tell its own notifications
// from those of its children. Messages not listed return FALSE.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The qualified call bypasses an OnCmdMsg override of the control's class, so a reflected
      // notification is not sent along that class's command route. The id is 0 because the control
      // knows it is the sender.
      return CCmdTarget::OnCmdMsg(0, int(MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                  nullptr);
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      // A handler may write a result even when the caller asked for none, so it always gets a
      // valid address.
      LRESULT dummy = 0;
      AFX_NOTIFY notify = {pResult != nullptr ? pResult : &dummy, pNMHDR};
      return CCmdTarget::OnCmdMsg(
          0, int(MAKELONG(LOWORD(pNMHDR->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: {
      LRESULT r = 0;
      // The shifted number is neither WM_COMMAND nor WM_NOTIFY, so OnWndMsg goes straight to the
      // message map and unpacks the arguments as for the parent's message.
      if (!CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &r)) return FALSE;
      if (pResult != nullptr) *pResult = r;
      return TRUE;
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        LRESULT r = 0;
        if (!CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, &r)) return FALSE;
        if (pResult != nullptr) *pResult = r;
        return TRUE;
      }
      return FALSE;
  }
}

// ---------------------------------------------------------------------------
// Modal loop

int CWnd::RunModalLoop(DWORD dwFlags) {
  // Runs a nested message loop until ContinueModal says no and returns the value given to
  // EndModalLoop, or -1 when the program is quitting. While the queue is empty the idle part runs;
  // after that AfxPumpMessage handles messages until none are waiting. The flags and the result
  // live in the object, so it has to outlive this call, even if its window does not.
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // With MLF_SHOWONIDLE a hidden window is shown when the queue first runs empty, after the
  // messages of its setup, which avoids drawing it half built.
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG msg;
  while (m_nFlags & WF_CONTINUEMODAL) {
    while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // lIdleCount is 0 only in the first pass after a message, so the parent hears WM_ENTERIDLE
      // once per quiet spell and not with each WM_KICKIDLE.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent != nullptr && lIdleCount == 0) {
        ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
      }
      // WM_KICKIDLE carries the counts 0, 1, 2 and so on, and is repeated as long as the window
      // answers nonzero and no message arrives. A zero answer ends the idle work, and the loop
      // goes on to wait in AfxPumpMessage.
      if ((dwFlags & MLF_NOKICKIDLE) ||
          !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, LPARAM(lIdleCount++))) {
        bIdle = FALSE;
      }
      // An idle handler may have ended the loop. Without this test the code would go on to wait
      // for a message although the result is already known.
      if (!ContinueModal()) break;
    }
    if (!ContinueModal()) break;
    do {
      // A false return means the quit message was taken from the queue. It is posted again so that
      // the loop around this one ends too, since otherwise only the innermost loop would stop.
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      if (bShowIdle && (msg.message == 0x118 || msg.message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      if (!ContinueModal()) break;
      // Each handled message may have changed what the idle handlers show, so a new round of idle
      // work starts at count 0.
      bIdle = TRUE;
      lIdleCount = 0;
    } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// The result is stored before the flag is cleared, since RunModalLoop reads it as soon as it
// leaves. Called with no loop running, it only stores the value.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    // Clearing the flag does not wake a loop that is waiting for input, so an empty message is
    // posted after it to make the loop look at the flag again.
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// Attributes and thin wrappers

DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }

static BOOL ModifyStyleOf(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD old = DWORD(::GetWindowLongA(hWnd, nIndex));
  // Removal comes first, so a bit named in both masks ends up set. Style 0x50000000 without
  // WS_VISIBLE (0x10000000) and with WS_TABSTOP (0x00010000) becomes 0x40010000.
  DWORD now = (old & ~dwRemove) | dwAdd;
  // FALSE means the style was already as asked, not that something failed; no repositioning or
  // repainting is caused in that case.
  if (old == now) return FALSE;
  ::SetWindowLongA(hWnd, nIndex, LONG(now));
  // Windows caches frame data, so a change to borders or caption shows only after SetWindowPos
  // with SWP_FRAMECHANGED, which a caller passes in nFlags. Size, place and z-order are kept by
  // the fixed flags.
  if (nFlags != 0) {
    ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  }
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleOf(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleOf(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return int(::SetWindowLongA(m_hWnd, GWL_ID, nID)); }
// For a popup window the system returns its owner here, not a parent.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
  return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd()));
}
CWnd* CWnd::GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
void CWnd::SetOwner(CWnd* pOwnerWnd) {
  ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pOwnerWnd->GetSafeHwnd()));
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  // The search starts above this window, so a frame does not find itself. Only permanent objects
  // are asked, because a temporary wrapper knows nothing of the real class behind the handle.
  for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
    CWnd* p = FromHandlePermanent(h);
    if (p != nullptr && p->IsFrameWnd()) return static_cast<CFrameWnd*>(p);
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  // Unlike GetParentFrame, a frame counts itself here: one without another frame above it is its
  // own answer. The loop then climbs from frame to frame up to the outermost.
  CFrameWnd* pFrame = IsFrameWnd() ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this))
                                   : GetParentFrame();
  while (pFrame != nullptr) {
    CFrameWnd* up = pFrame->GetParentFrame();
    if (up == nullptr) break;
    pFrame = up;
  }
  return pFrame;
}

CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  // Climbs only while the window is a WS_CHILD, so it stops at a dialog or other popup and does
  // not cross over to the owner, as GetTopLevelFrame may.
  for (HWND up; h != nullptr && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) &&
                (up = ::GetParent(h)) != nullptr;) {
    h = up;
  }
  return FromHandle(h);
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

// Checks all direct children before looking inside any of them, so with duplicate ids a direct
// child wins over a deeper window. With bOnlyPerm a match without a permanent object is passed
// over and the search goes on.
static HWND FindDescendant(HWND hWnd, int nID, BOOL bOnlyPerm) {
  for (HWND c = ::GetWindow(hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(c) == nID && (!bOnlyPerm || CWnd::FromHandlePermanent(c) != nullptr)) {
      return c;
    }
  }
  for (HWND c = ::GetWindow(hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (HWND found = FindDescendant(c, nID, bOnlyPerm)) return found;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  HWND h = FindDescendant(m_hWnd, nID, bOnlyPerm);
  if (h == nullptr) return nullptr;
  return bOnlyPerm ? FromHandlePermanent(h) : FromHandle(h);
}

CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
  return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious));
}
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName) {
  return FromHandle(::FindWindowA(lpszClassName, lpszWindowName));
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

static void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                              BOOL bOnlyPerm) {
  for (HWND c = ::GetWindow(hWnd, GW_CHILD); c != nullptr;) {
    // The next sibling is fetched first because the message may make c destroy itself, after which
    // it has no sibling to ask for. The IsWindow test below guards the descent for the same
    // reason.
    HWND next = ::GetWindow(c, GW_HWNDNEXT);
    if (bOnlyPerm) {
      CWnd* p = CWnd::FromHandlePermanent(c);
      // With bOnlyPerm the object is called directly and not through the window's procedure, so a
      // procedure installed on top of AfxWndProc does not see the message.
      if (p != nullptr) AfxCallWndProc(p, c, message, wParam, lParam);
    } else {
      ::SendMessageA(c, message, wParam, lParam);
    }
    if (bDeep && ::IsWindow(c)) SendToDescendants(c, message, wParam, lParam, bDeep, bOnlyPerm);
    c = next;
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm) {
  SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

void CWnd::SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const {
  int n = ::GetWindowTextLengthA(m_hWnd);
  ::GetWindowTextA(m_hWnd, rString.GetBuffer(n), n + 1);
  rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // A null font sends a zero handle, which makes a control go back to the system font.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr),
              bRedraw);
}
CFont* CWnd::GetFont() const {
  return static_cast<CFont*>(CGdiObject::FromHandle(reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT))));
}
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(WM_SETREDRAW, bRedraw); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate,
                        prgnUpdate != nullptr ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr,
                        flags);
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             bRepaint);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
}
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

// Centres over the given window, or else over the parent of a child or the owner of a popup, and
// keeps the result inside an area. For a popup all values are screen coordinates and the area is
// the desktop's work area; for a child all are client coordinates of its parent.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
  if (hWndCenter == nullptr) {
    hWndCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  }
  CRect rcDlg;
  GetWindowRect(&rcDlg);
  CRect rcArea;
  CRect rcCenter;
  if (!(style & WS_CHILD)) {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    // A hidden or minimised owner has no useful place on the screen, so the work area takes over
    // as the thing to centre on.
    if (hWndCenter == nullptr || !::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter)) {
      rcCenter = rcArea;
    } else {
      ::GetWindowRect(hWndCenter, &rcCenter);
    }
  } else {
    HWND hWndParent = ::GetParent(m_hWnd);
    ::GetClientRect(hWndParent, &rcArea);
    ::GetClientRect(hWndCenter, &rcCenter);
    ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
  }
  // With the centre window from 1700 to 1900 and a dialog 600 wide, x is 1800 - 300 = 1500. In an
  // area ending at 1920 the right edge would be 2100, so the next line moves x to 1320.
  int x = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
  if (x + rcDlg.Width() > rcArea.right) x = rcArea.right - rcDlg.Width();
  // Tested after the right edge on purpose: a window wider than the area then starts at the left
  // edge, and its caption and first controls stay in view. The vertical tests follow the same
  // order.
  if (x < rcArea.left) x = rcArea.left;
  if (y + rcDlg.Height() > rcArea.bottom) y = rcArea.bottom - rcDlg.Height();
  if (y < rcArea.top) y = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
void CWnd::DragAcceptFiles(BOOL bAccept) { ModifyStyleEx(bAccept ? 0 : WS_EX_ACCEPTFILES, bAccept ? WS_EX_ACCEPTFILES : 0); }

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
// Null takes the menu bar off the window. The former menu is not destroyed by this, so its owner
// still has to free it.
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu != nullptr ? pMenu->m_hMenu : nullptr); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }

// The DC is borrowed from the system and has to go back through ReleaseDC on the same window;
// dropping the CDC pointer does not return it.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC != nullptr ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
  ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, int(nBar), bShow); }
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  // Size and mask are filled in here, so the caller's structure needs no preparation.
  // SetScrollInfo sets only the size: there the caller has to choose fMask.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) {
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
  // The system call returns the scroll position, where 0 is a normal value, so it is not passed on
  // as success or failure.
  return TRUE;
}
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
  ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}
// A plain window has no scroll bar controls, only the bars in its own border. A derived class with
// separate controls overrides this, and EnableScrollBarCtrl then enables the control instead of
// showing or hiding the border's bar.
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }
void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) {
  if (CScrollBar* pBar = GetScrollBarCtrl(nBar)) {
    pBar->EnableWindow(bEnable);
  } else {
    ShowScrollBar(UINT(nBar), bEnable);
  }
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  return int(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so that a missing control gives an empty string and 0 and not the caller's old
  // text.
  rString.Empty();
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (h == nullptr) return 0;
  FromHandle(h)->GetWindowText(rString);
  return rString.GetLength();
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  // Both ends of the id range are included, and the first checked button wins. 0 stands for none,
  // so the buttons need ids other than 0.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  }
  return 0;
}
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

// Runs the update handler of each direct child, so that controls are enabled or disabled like menu
// items. A handler in this window's own map is tried first and pTarget gets the rest. With
// bDisableIfNoHndler, push buttons without a handler are disabled.
void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  for (HWND hWndChild = ::GetWindow(m_hWnd, GW_CHILD); hWndChild != nullptr;
       hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
    CCmdUI state;
    state.m_nID = UINT(::GetDlgCtrlID(hWndChild));
    state.m_pOther = FromHandle(hWndChild);
    // Static texts commonly have the id -1, seen here as 0xFFFF in the low word; such ids name no
    // command.
    if (state.m_nID == 0 || LOWORD(state.m_nID) == 0xFFFF) continue;
    // An update handler of this window itself comes first.
    if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    BOOL bDisableTemp = bDisableIfNoHndler;
    if (bDisableTemp) {
      // Only controls that describe themselves as buttons can be disabled for want of a handler;
      // an edit box or list without a command handler is quite normal.
      if ((::SendMessageA(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) == 0) {
        bDisableTemp = FALSE;
      } else {
        // The low four bits hold the button type. BS_DEFPUSHBUTTON, 1, may be disabled, while
        // check boxes, radio buttons and group boxes, such as BS_AUTOCHECKBOX, 3, are spared
        // because they are useful without a command.
        UINT nStyle = UINT(::GetWindowLongA(hWndChild, GWL_STYLE) & 0x0F);
        if (nStyle == BS_AUTOCHECKBOX || nStyle == BS_AUTO3STATE || nStyle == BS_GROUPBOX ||
            nStyle == BS_AUTORADIOBUTTON || nStyle == BS_CHECKBOX || nStyle == BS_RADIOBUTTON ||
            nStyle == BS_3STATE) {
          bDisableTemp = FALSE;
        }
      }
    }
    state.DoUpdate(pTarget, bDisableTemp);
  }
}

// Shares the client area between bars and one remaining window. The bars with ids in the range get
// WM_SIZEPARENT in z-order with the same layout record, so each starts from the rectangle the ones
// before it left, and nIDLeftOver receives what remains at the end.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag,
                          LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch) {
  AFX_SIZEPARENTPARAMS layout = {};
  if (lpRectClient != nullptr) {
    layout.rect = *lpRectClient;
  } else {
    GetClientRect(&layout.rect);
  }
  layout.bStretch = bStretch;
  // A query leaves hDWP null, so there is no batch to put window moves in and the call only
  // measures. The 8 is a first size for the batch, which grows when needed.
  if ((nFlag & reposQuery) == 0) layout.hDWP = ::BeginDeferWindowPos(8);
  HWND hWndLeftOver = nullptr;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
    UINT nIDC = UINT(::GetDlgCtrlID(c));
    CWnd* pWnd = FromHandlePermanent(c);
    // Tested before the range, so the remaining window may have an id inside it and is still not
    // treated as a bar.
    if (nIDC == nIDLeftOver) {
      hWndLeftOver = c;
    } else if (nIDC >= nIDFirst && nIDC <= nIDLast && pWnd != nullptr) {
      AfxCallWndProc(pWnd, c, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
  }
  if (nFlag & reposQuery) {
    if (lpRectParam != nullptr) *lpRectParam = layout.rect;
    return;
  }
  // Here lpRectParam is input and holds margins, unlike in a query, where it receives the result.
  // A rectangle of 0, 30, 800, 600 with margins of 2 becomes 2, 32, 798, 598.
  if (nFlag & reposExtra) {
    if (lpRectParam != nullptr) {
      layout.rect.left += lpRectParam->left;
      layout.rect.top += lpRectParam->top;
      layout.rect.right -= lpRectParam->right;
      layout.rect.bottom -= lpRectParam->bottom;
    }
  }
  if (hWndLeftOver != nullptr && layout.hDWP != nullptr) {
    CRect rc(layout.rect);
    // In a very small window the bars may use more than there is. The rectangle is cut to size 0
    // so that no negative width or height is passed on.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndLeftOver, nullptr, rc.left, rc.top, rc.Width(),
                                   rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // DeferWindowPos returns null when it fails and the batch is then lost, so there is nothing to
  // finish.
  if (layout.hDWP != nullptr) ::EndDeferWindowPos(layout.hDWP);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  // Goes through the shared function so that a test's queued answer applies here as it does to
  // AfxMessageBox.
  return AfxShowMessageBox(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : AfxGetAppName(),
                           nType);
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(dwData, nCmd);
}

// ---------------------------------------------------------------------------
// Message map and default handlers

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_DELETEITEM()
  ON_WM_COMPAREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_VKEYTOITEM()
  ON_WM_CHARTOITEM()
END_MESSAGE_MAP()

void CWnd::OnNcDestroy() {
  // The end of the main window ends the program: the pointer is cleared so that nobody uses the
  // dying object, and the quit message stops the message loop.
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // The former procedure has to see WM_NCDESTROY to free its own data, and Default reaches it
  // through m_hWnd and m_pfnSuper, so both are cleared only afterwards.
  Default();
  HWND h = m_hWnd;
  // The old procedure is put back only while AfxWndProc is on top. If someone subclassed the
  // window later, writing here would cut that procedure out of the chain.
  if (h != nullptr && m_pfnSuper != nullptr &&
      reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(h, GWLP_WNDPROC)) == &AfxWndProc) {
    ::SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  Detach();
  // Has to stay last: an override may delete this object, so no member may be used after the call.
  PostNcDestroy();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    // For a menu item hwndItem holds the menu handle. Only a permanent CMenu can have a DrawItem
    // of its own, so for any other menu the message takes the default path.
    CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem));
    if (pMenu != nullptr) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    // The message does not name the menu; a window with owner-drawn menu items
    // answers in its own OnMeasureItem.
    Default();
    return;
  }
  // This message names the control only by id, without a handle, so the window is looked up first.
  // A control without a permanent object yet is not reached, and the default answer applies.
  HWND hWndChild = ::GetDlgItem(m_hWnd, int(lpMeasureItemStruct->CtlID));
  if (hWndChild != nullptr && ReflectLastMsg(hWndChild)) return;
  Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (lpDeleteItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT result = 0;
  // The control's own answer gives the sort order of the two items; only when it does not handle
  // the message is the default procedure asked.
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &result)) return int(result);
  return int(Default());
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT result = 0;
  // A control's handler that returns a null brush counts as not handled, so the default brush is
  // used in that case and not a null one.
  if (pWnd != nullptr && ReflectLastMsg(pWnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT) {
  // -1 asks the list box to do its normal action for the key. It is the answer if a control claims
  // the message without setting a result.
  LRESULT result = -1;
  if (pListBox != nullptr && ReflectLastMsg(pListBox->m_hWnd, &result)) return int(result);
  return int(Default());
}

int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT result = -1;
  if (pListBox != nullptr && ReflectLastMsg(pListBox->m_hWnd, &result)) return int(result);
  return int(Default());
}

// From here on the base versions of the message handlers do nothing but Default. CWnd's map has no
// entries for them; they exist for derived classes to override and call. Default resends the
// original message, so an override that calls CWnd::OnSize with other numbers still passes on the
// real size.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
void CWnd::OnDestroy() { Default(); }
// The system's default for WM_CLOSE destroys the window, so an override keeps the window open by
// not calling this.
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
// The default processing validates the update region. An override that neither calls this nor
// paints through BeginPaint keeps receiving WM_PAINT.
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnQueryEndSession() { return BOOL(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnWinIniChange(LPCSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
// The system's default asks the parent first and then sets the class cursor. An override that sets
// its own cursor returns TRUE without calling this, or the cursor would be changed back.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
// WM_SIZE and WM_MOVE are produced by the system's default processing of this message, so an
// override that leaves out the base call also stops OnSize and OnMove.
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
// Moving, sizing, minimising and closing by the window menu all happen in the default processing,
// so an override has to pass on the commands it does not treat itself.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
// The system's default passes an unhandled WM_CONTEXTMENU up to the parent, so a parent window can
// show one menu for all its children.
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
UINT CWnd::OnNcHitTest(CPoint) { return UINT(Default()); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnChildActivate() { Default(); }
