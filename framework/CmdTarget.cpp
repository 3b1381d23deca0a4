/*
 * Finds and calls handlers through message maps, and applies the outcome of command-UI queries to
 * menu items and controls. Both lookups go from the most derived class to its bases, and the first
 * matching entry wins. CCmdUI::DoUpdate sends itself through OnCmdMsg as the extra argument, and
 * the handler found calls back into Enable, SetCheck or SetText. If none of them set the enabled
 * state, a second OnCmdMsg call can ask whether a command handler exists.
 */
#include "framework/CmdTarget.h"

#include "framework/App.h"
#include "framework/Menu.h"
#include "framework/Wnd.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The root map holds only the end marker, and its null base pointer is what stops the walks up
  // the class chain.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg) {
  for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // 0xC000 marks a message whose number is known only at run time, so it is read through the
      // pointer. A variable still at 0 must not match message 0, and the marker itself is never
      // compared as a message number.
      if (e->nMessage == 0xC000u) {
        if (e->pnRegisteredMessage != nullptr && *e->pnRegisteredMessage == nMsg && nMsg != 0) {
          return e;
        }
        continue;
      }
      if (e->nCode != 0 || e->nID != 0) continue;  // a command entry
      if (e->nMessage == nMsg) return e;
      // Win32 splits WM_CTLCOLOR into one message per control type, and a single map entry answers
      // the whole range. The reflected form below works alike.
      if (e->nMessage == WM_CTLCOLOR && nMsg >= WM_CTLCOLORMSGBOX && nMsg <= WM_CTLCOLORSTATIC) {
        return e;
      }
      if (e->nMessage == WM_REFLECT_BASE + WM_CTLCOLOR && nMsg >= WM_REFLECT_BASE + WM_CTLCOLORMSGBOX &&
          nMsg <= WM_REFLECT_BASE + WM_CTLCOLORSTATIC) {
        return e;
      }
    }
  }
  return nullptr;
}

namespace {

// Calls a command entry's handler. For a command-UI query the result is
// FALSE when the handler asked to continue the routing.
BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY& e,
                    void* pExtra) {
  // The signature picks the cast that restores the handler's real type; calling through another
  // type would be undefined. Signatures of window messages end in the default case and count as
  // not handled.
  switch (e.nSig) {
    case AfxSig_vv:
      (pTarget->*e.pfn)();
      return TRUE;
    case AfxSig_vw:
      (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e.pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      // This handler's own result decides whether the command counts as handled.
      return (pTarget->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(e.pfn))(nID);
    case AfxSig_cmdui:
    case AfxSig_cmduiw: {
      CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
      if (pCmdUI == nullptr) return FALSE;
      // Cleared before the call so that the result reflects this handler alone, and again
      // afterwards so that the next target starts fresh.
      pCmdUI->m_bContinueRouting = FALSE;
      if (e.nSig == AfxSig_cmdui) {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(e.pfn))(pCmdUI);
      } else {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*, UINT)>(e.pfn))(pCmdUI, nID);
      }
      BOOL handled = !pCmdUI->m_bContinueRouting;
      pCmdUI->m_bContinueRouting = FALSE;
      return handled;
    }
    case AfxSig_vNMHDRpl:
    case AfxSig_vwNMHDRpl: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      if (pNotify == nullptr) return FALSE;
      if (e.nSig == AfxSig_vNMHDRpl) {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e.pfn))(
            pNotify->pNMHDR, pNotify->pResult);
      } else {
        (pTarget->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e.pfn))(
            nID, pNotify->pNMHDR, pNotify->pResult);
      }
      return TRUE;
    }
    default:
      (void)nCode;
      return FALSE;
  }
}

}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = WM_COMMAND;
  UINT code = UINT(nCode);
  // Notifications arrive with the message in the high word. NM_CLICK is -2, so its packed form
  // 0x004EFFFE gives message 0x004E and code 0xFFFE, the same 16 bits that ON_NOTIFY stores.
  if (nCode != CN_UPDATE_COMMAND_UI && (HIWORD(UINT(nCode)) == WM_NOTIFY ||
                                        HIWORD(UINT(nCode)) == WM_REFLECT_BASE + WM_NOTIFY ||
                                        HIWORD(UINT(nCode)) == WM_REFLECT_BASE + WM_COMMAND)) {
    nMsg = HIWORD(UINT(nCode));
    code = LOWORD(UINT(nCode));
  }
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
       pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage != nMsg || e->nCode != code) continue;
      bool reflected = nMsg >= WM_REFLECT_BASE;
      // Reflected entries carry id 0 because the control handles its own notification, so the id
      // is compared only for the others.
      if (!reflected && (nID < e->nID || nID > e->nLastID)) continue;
      // Only the existence of a handler is reported; it is not run, so one that would return FALSE
      // still counts.
      if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
      }
      // The search ends here even when the handler returns FALSE, so a base class entry for the
      // same command is not tried.
      return DispatchCmdMsg(this, nID, nCode, *e, pExtra);
    }
  }
  return FALSE;
}

// Needs a matching EndWaitCursor, since the application counts the calls. Without an application
// object nothing happens.
void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

void CCmdUI::Enable(BOOL bOn) {
  // Recorded even when there is no menu or control, so a plain query can read the answer. The
  // changed flag tells DoUpdate that a handler has decided.
  m_bEnabled = bOn;
  m_bEnableChanged = TRUE;
  if (m_pMenu != nullptr) {
    // For a popup item (m_pSubMenu set) this greys or enables the whole popup.
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther != nullptr) {
    // A control losing the enabled state while it has the focus hands the focus on.
    if (!bOn && ::GetFocus() == m_pOther->GetSafeHwnd()) {
      // The focus moves on before the control is disabled, as a disabled window with the focus
      // would leave the keyboard without a target.
      HWND parent = ::GetParent(m_pOther->GetSafeHwnd());
      if (parent != nullptr) ::SendMessage(parent, WM_NEXTDLGCTL, 0, FALSE);
    }
    m_pOther->EnableWindow(bOn);
  }
}

void CCmdUI::SetCheck(int nCheck) {
  m_nCheck = nCheck;
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther != nullptr) {
    // BM_SETCHECK means something only to buttons, so the control is first asked whether it is
    // one.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) {
      m_pOther->SendMessage(BM_SETCHECK, WPARAM(nCheck));
    }
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  m_bRadio = bOn;
  // A menu item gets the ordinary check mark; the radio style is only recorded in m_bRadio.
  SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR lpszText) {
  m_bTextSet = TRUE;
  if (lpszText == nullptr) lpszText = "";
  if (m_pMenu != nullptr) {
    if (m_pSubMenu != nullptr) return;
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    // Drops the bits that would make the item something other than plain text, while the checked
    // and greyed state goes back in with the new text.
    state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | MF_HILITE | MF_DEFAULT);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther != nullptr) {
    m_pOther->SetWindowText(lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  // Ids 0 and 0xFFFF stand for items without a command, such as separators, and are not routed.
  if (pTarget == nullptr || m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return FALSE;
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler that set only the check mark or text leaves the flag clear, so the item is then
  // enabled or disabled by whether a command handler exists.
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return bResult;
}
