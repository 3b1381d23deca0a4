#pragma once
// Command targets and message maps.
//
// A message map is a static table per class (BEGIN_MESSAGE_MAP ...
// END_MESSAGE_MAP) that ends in an AfxSig_end entry and names the base
// class's table; GetThisMessageMap() is public so tests can walk it. Each
// entry says which message, notification code and id range it takes, the
// handler's signature (AfxSig) and the handler as a member pointer cast to
// AFX_PMSG; dispatch casts it back to the signature the macro checked.
//
// Commands (WM_COMMAND from menus, accelerators and controls, WM_NOTIFY, and
// the command-UI queries of CN_UPDATE_COMMAND_UI) travel by OnCmdMsg, which a
// class overrides to offer the command to other targets before or after its
// own map. The first target whose map has a handler ends the routing, except
// that a command-UI handler calling CCmdUI::ContinueRouting passes it on.
#include <windows.h>
#include <commctrl.h>

#include "framework/Object.h"

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
class CDC;

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

typedef void (CCmdTarget::*AFX_PMSG)();

// What OnCmdMsg reports instead of calling the handler when asked "is there a
// handler?" (a non-null handler-information argument).
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};

// Notification codes of OnCmdMsg besides the controls' own (BN_CLICKED...).
// A WM_NOTIFY notification travels as MAKELONG(code, WM_NOTIFY) with the
// NMHDR* and LRESULT* in an AFX_NOTIFY as the extra argument.
enum : int {
  CN_COMMAND = 0,
  CN_UPDATE_COMMAND_UI = -1,
};

struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Handler signatures. Names follow the pattern result-letter then arguments:
// v void, b BOOL, i int, w UINT/WPARAM, l LPARAM, p CPoint, W CWnd*, D CDC*.
enum AfxSig : UINT {
  AfxSig_end = 0,
  // Command entries.
  AfxSig_vv,          // void ()
  AfxSig_vw,          // void (UINT id)                    ranges
  AfxSig_bw,          // BOOL (UINT id)                    ON_COMMAND_EX
  AfxSig_cmdui,       // void (CCmdUI*)
  AfxSig_cmduiw,      // void (CCmdUI*, UINT id)           not used by MFC 4.2 macros
  AfxSig_vNMHDRpl,    // void (NMHDR*, LRESULT*)
  AfxSig_vwNMHDRpl,   // void (UINT id, NMHDR*, LRESULT*)
  // Window messages.
  AfxSig_lwl,         // LRESULT (WPARAM, LPARAM)          ON_MESSAGE
  AfxSig_is,          // int (LPCREATESTRUCT)              WM_CREATE, WM_NCCREATE
  AfxSig_vwii,        // void (UINT, int, int)             WM_SIZE
  AfxSig_vii,         // void (int, int)                   WM_MOVE
  AfxSig_bD,          // BOOL (CDC*)                       WM_ERASEBKGND
  AfxSig_vtimer,      // void (UINT_PTR)                   WM_TIMER
  AfxSig_vwWb,        // void (UINT, CWnd*, BOOL)          WM_ACTIVATE
  AfxSig_vbh,         // void (BOOL, DWORD)                WM_ACTIVATEAPP
  AfxSig_bv,          // BOOL ()                           WM_QUERYENDSESSION...
  AfxSig_vb,          // void (BOOL)                       WM_ENDSESSION, WM_ENABLE
  AfxSig_vW,          // void (CWnd*) from wParam          WM_SETFOCUS...
  AfxSig_vWl,         // void (CWnd*) from lParam          WM_CAPTURECHANGED
  AfxSig_vs,          // void (LPCTSTR)                    WM_WININICHANGE
  AfxSig_vwW,         // void (UINT, CWnd*)                WM_ENTERIDLE
  AfxSig_vDrop,       // void (HDROP)                      WM_DROPFILES
  AfxSig_vwww,        // void (UINT, UINT, UINT)           keys
  AfxSig_vwp,         // void (UINT, CPoint)               mouse
  AfxSig_bWww,        // BOOL (CWnd*, UINT, UINT)          WM_SETCURSOR
  AfxSig_vNcCalc,     // void (BOOL, NCCALCSIZE_PARAMS*)   WM_NCCALCSIZE
  AfxSig_wv,          // UINT ()                           WM_GETDLGCODE
  AfxSig_vwwS,        // void (UINT, UINT, CScrollBar*)    WM_HSCROLL, WM_VSCROLL
  AfxSig_vbw,         // void (BOOL, UINT)                 WM_SHOWWINDOW
  AfxSig_vMinMax,     // void (MINMAXINFO*)                WM_GETMINMAXINFO
  AfxSig_vPos,        // void (WINDOWPOS*)                 WM_WINDOWPOSCHANGING/CHANGED
  AfxSig_hDWw,        // HBRUSH (CDC*, CWnd*, UINT)        WM_CTLCOLOR
  AfxSig_hDw,         // HBRUSH (CDC*, UINT)               reflected WM_CTLCOLOR
  AfxSig_vDrawItem,   // void (int, LPDRAWITEMSTRUCT)
  AfxSig_vMeasureItem,// void (int, LPMEASUREITEMSTRUCT)
  AfxSig_vDeleteItem, // void (int, LPDELETEITEMSTRUCT)
  AfxSig_iCompareItem,// int (int, LPCOMPAREITEMSTRUCT)
  AfxSig_vwl,         // void (UINT, LPARAM)               WM_SYSCOMMAND, WM_PARENTNOTIFY
  AfxSig_vMwb,        // void (CMenu*, UINT, BOOL)         WM_INITMENUPOPUP
  AfxSig_vM,          // void (CMenu*)                     WM_INITMENU
  AfxSig_vwwh,        // void (UINT, UINT, HMENU)          WM_MENUSELECT
  AfxSig_vWp,         // void (CWnd*, CPoint)              WM_CONTEXTMENU
  AfxSig_wp,          // UINT (CPoint)                     WM_NCHITTEST
  AfxSig_bb,          // BOOL (BOOL)                       WM_NCACTIVATE
  AfxSig_vbWW,        // void (BOOL, CWnd*, CWnd*)         WM_MDIACTIVATE
  AfxSig_iWww,        // int (CWnd*, UINT, UINT)           WM_MOUSEACTIVATE
  AfxSig_iwWw,        // int (UINT, CListBox*, UINT)       WM_VKEYTOITEM, WM_CHARTOITEM
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // window message; WM_COMMAND or WM_NOTIFY for commands; 0xC000 registered
  UINT nCode;      // notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
  UINT nID;        // first command or control id
  UINT nLastID;    // last id of the range (equal to nID otherwise)
  UINT nSig;       // AfxSig
  AFX_PMSG pfn;
  const UINT* pnRegisteredMessage;  // ON_REGISTERED_MESSAGE: the variable holding it
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CCmdTarget's
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The entry of map (or a base map) for a window message; null when none.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg);

#define DECLARE_MESSAGE_MAP() \
 public: \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override; \
 protected:

// The entries cast member pointers of other signatures to AFX_PMSG; dispatch
// casts them back to the signature the entry's macro checked.
#define AFX_MSGMAP_PUSH_ _Pragma("GCC diagnostic push") \
  _Pragma("GCC diagnostic ignored \"-Wcast-function-type\"")
#define AFX_MSGMAP_POP_ _Pragma("GCC diagnostic pop")

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
  AFX_MSGMAP_PUSH_ \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() { \
    typedef theClass ThisClass; \
    typedef baseClass TheBaseClass; \
    static_assert(sizeof(ThisClass) > 0, ""); \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
    {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}}; \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap; \
  } \
  AFX_MSGMAP_POP_

#define AFX_ENTRY_(msg, code, id, last, sig, type, fn) \
  {UINT(msg), UINT(code), UINT(id), UINT(last), sig, \
   reinterpret_cast<AFX_PMSG>(static_cast<type>(&ThisClass::fn)), nullptr},

// Commands and command UI.
#define ON_COMMAND(id, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id, id, AfxSig_vv, void (CCmdTarget::*)(), fn)
#define ON_COMMAND_EX(id, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id, id, AfxSig_bw, BOOL (CCmdTarget::*)(UINT), fn)
#define ON_COMMAND_RANGE(id, idLast, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id, idLast, AfxSig_vw, void (CCmdTarget::*)(UINT), fn)
#define ON_COMMAND_EX_RANGE(id, idLast, fn) AFX_ENTRY_(WM_COMMAND, CN_COMMAND, id, idLast, AfxSig_bw, BOOL (CCmdTarget::*)(UINT), fn)
#define ON_UPDATE_COMMAND_UI(id, fn) AFX_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AfxSig_cmdui, void (CCmdTarget::*)(CCmdUI*), fn)
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn) AFX_ENTRY_(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AfxSig_cmdui, void (CCmdTarget::*)(CCmdUI*), fn)

// Control notifications (WM_COMMAND with a control window).
#define ON_CONTROL(code, id, fn) AFX_ENTRY_(WM_COMMAND, code, id, id, AfxSig_vv, void (CCmdTarget::*)(), fn)
#define ON_CONTROL_RANGE(code, id, idLast, fn) AFX_ENTRY_(WM_COMMAND, code, id, idLast, AfxSig_vw, void (CCmdTarget::*)(UINT), fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_EN_HSCROLL(id, fn) ON_CONTROL(EN_HSCROLL, id, fn)
#define ON_EN_VSCROLL(id, fn) ON_CONTROL(EN_VSCROLL, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCANCEL(id, fn) ON_CONTROL(LBN_SELCANCEL, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)

// WM_NOTIFY from common controls.
#define ON_NOTIFY(code, id, fn) AFX_ENTRY_(WM_NOTIFY, WORD(code), id, id, AfxSig_vNMHDRpl, void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)
#define ON_NOTIFY_RANGE(code, id, idLast, fn) AFX_ENTRY_(WM_NOTIFY, WORD(code), id, idLast, AfxSig_vwNMHDRpl, void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), fn)

// Messages by number.
#define ON_MESSAGE(msg, fn) AFX_ENTRY_(msg, 0, 0, 0, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), fn)
#define ON_REGISTERED_MESSAGE(var, fn) \
  {0xC000u, 0, 0, 0, AfxSig_lwl, \
   reinterpret_cast<AFX_PMSG>(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::fn)), &var},

// Reflected to the control that sent them (handled in the control's own map).
#define WM_REFLECT_BASE 0xBC00
#define ON_CONTROL_REFLECT(code, fn) AFX_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, AfxSig_vv, void (CCmdTarget::*)(), fn)
#define ON_NOTIFY_REFLECT(code, fn) AFX_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, WORD(code), 0, 0, AfxSig_vNMHDRpl, void (CCmdTarget::*)(NMHDR*, LRESULT*), fn)
#define ON_WM_CTLCOLOR_REFLECT() AFX_ENTRY_(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;

  // Offers a command (nCode CN_COMMAND or a control notification), a
  // command-UI query (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI*) or a
  // notification to this target's map and its bases. With pHandlerInfo set,
  // fills it with the handler found and returns TRUE without calling it.
  // TRUE when handled.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  // The wait cursor through the application's counter (CWinApp::DoWaitCursor).
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Enable/check/text state of one user-interface item for one command id,
// applied by the kind of item it stands for: a menu item (m_pMenu and
// m_nIndex), a control bar item or a dialog control (m_pOther), or a plain
// query (neither: only m_bEnabled and friends record the answer).
class CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;      // menu item position or bar item index
  CMenu* m_pMenu = nullptr;
  CMenu* m_pSubMenu = nullptr;  // set when the item is itself a popup
  CWnd* m_pOther = nullptr;     // a control or the bar
  UINT m_nIndexMax = 0;   // number of items; a handler may add items and raise it
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  // The state last set through this object (queries read these).
  BOOL m_bEnabled = TRUE;
  int m_nCheck = 0;
  BOOL m_bRadio = FALSE;
  BOOL m_bTextSet = FALSE;

  // In this order, as the program's own CCmdUI subclasses expect.
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR lpszText);

  // The handler passes the query on to the next target of the routing.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Asks pTarget's routing for the state. When no handler set the enabled
  // state and bDisableIfNoHndler is TRUE, disables the item unless a command
  // handler exists. TRUE when an update handler took it.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
