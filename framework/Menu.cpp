/*
 * Wraps Win32 menu handles in objects and keeps one map from handle to object, so that a handle
 * leads back to its owner or to a temporary. Creation, loading and moving all register through
 * Attach; destruction unregisters through Detach before the system call. The permanent map entry,
 * not the handle member, marks ownership. Item calls go to the system on the stored handle, while
 * TrackPopupMenu has a second path in which a queued test answer makes the choice.
 */
#include "framework/Menu.h"

#include "framework/App.h"
#include "framework/HandleMap.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Sets the handle directly, since going through Attach would register the temporary as the menu's
// owner.
void AttachTempMenu(CMenu* p, HMENU h) { p->m_hMenu = h; }
void DetachTempMenu(CMenu* p) { p->m_hMenu = nullptr; }

// Built on first use, so a menu object made during another file's static initialization still
// finds the map ready.
CHandleMap<CMenu, HMENU>& MenuMap() {
  static CHandleMap<CMenu, HMENU> map(AttachTempMenu, DetachTempMenu);
  return map;
}

}  // namespace

CMenu::CMenu(CMenu&& other) noexcept {
  if (other.m_hMenu != nullptr) {
    HMENU h = other.Detach();
    Attach(h);
  }
}

CMenu& CMenu::operator=(CMenu&& other) noexcept {
  // Without this test a self-move would destroy the very menu it is meant to keep.
  if (this != &other) {
    // This also empties m_hMenu, which the Attach below needs: it refuses an object that already
    // holds a handle.
    DestroyMenu();
    if (other.m_hMenu != nullptr) Attach(other.Detach());
  }
  return *this;
}

HMENU CMenu::GetSafeHmenu() const { return this == nullptr ? nullptr : m_hMenu; }

CMenu::~CMenu() {
  // A temporary carries a handle without being its permanent entry, so its end leaves the menu
  // alive.
  if (m_hMenu != nullptr && MenuMap().LookupPermanent(m_hMenu) == this) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu) { return MenuMap().FromHandle(hMenu); }
CMenu* CMenu::FromHandlePermanent(HMENU hMenu) { return MenuMap().LookupPermanent(hMenu); }
void CMenu::DeleteTempMap() { MenuMap().DeleteTemp(); }

BOOL CMenu::Attach(HMENU hMenu) {
  // The null test is also how a failed system create or load becomes FALSE in the methods below.
  if (hMenu == nullptr || m_hMenu != nullptr) return FALSE;
  m_hMenu = hMenu;
  MenuMap().SetPermanent(hMenu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h != nullptr && MenuMap().LookupPermanent(h) == this) MenuMap().RemoveHandle(h);
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCEA(nIDResource)); }
BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  return Attach(::LoadMenuA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  // Detach runs first, so the map never holds an entry for a dead handle, whose value the system
  // may give to another menu.
  return ::DestroyMenu(Detach());
}

UINT CMenu::GetMenuItemCount() const {
  // The system reports an error as -1; turned into 0, it makes a loop over the items run zero
  // times.
  int n = ::GetMenuItemCount(m_hMenu);
  return n < 0 ? 0 : UINT(n);
}
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // A null buffer asks for the length without the terminator: for 5 characters the second call
  // gets room for 6.
  int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (n <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuStringA(m_hMenu, nIDItem, rString.GetBuffer(n), n + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  HWND hWnd = pWnd->GetSafeHwnd();
  // WM_INITMENUPOPUP goes out before the answer is taken, so the window can enable or disable
  // items before the state check.
  if (AfxTestHook::IsActive()) {
    ::SendMessageA(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m_hMenu), 0);
    AfxTestHook::Answer answer;
    if (!AfxTestHook::Take(AfxTestHook::kPopupMenu, "popup menu", &answer)) return FALSE;
    UINT cmd = UINT(answer.result);
    // A command the menu lacks yields a state of -1, with every bit set, so it too becomes 0.
    if (cmd != 0 && (::GetMenuState(m_hMenu, cmd, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED))) {
      cmd = 0;  // a disabled item cannot be chosen
    }
    if (nFlags & TPM_RETURNCMD) return BOOL(cmd);
    // Posted, so the handler runs only after this call has returned.
    if (cmd != 0) ::PostMessageA(hWnd, WM_COMMAND, cmd, 0);
    return cmd != 0;
  }
  (void)lpRect;
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hWnd, nullptr);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
