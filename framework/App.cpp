/*
 * Starts, runs and ends a Windows program around one application object, whose address the
 * constructor puts in g_pApp for the free functions to find. AfxWinMain fills its start-up members
 * through AfxWinInit, then calls the Init methods and Run, which alternates idle work with
 * PumpMessage until WM_QUIT leads to ExitInstance. The recent-file list is read from the INI file
 * by LoadStdProfileSettings, changed in memory, shown through command-UI updates and written back
 * by ExitInstance. The application object must exist before AfxWinMain runs, and the profile name
 * must be set before settings are read.
 */
#include "framework/App.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/Dialog.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "framework/HandleMap.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {

// Set by the CWinApp constructor and cleared by the destructor of the same object. It is null
// before and after that, which the accessors below allow for.
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;

// Carries messages from the system's modal loops, and from CallMsgFilter in PumpMessage, to
// ProcessMessageFilter. Windows requires a negative code to go straight to the next hook, so the
// application sees only codes from 0 up. TRUE tells the caller that the message is used up.
LRESULT CALLBACK MsgFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  CWinApp* app = g_pApp;
  if (code >= 0 && app != nullptr && app->ProcessMessageFilter(code, reinterpret_cast<LPMSG>(lParam))) {
    return TRUE;
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

char* DupString(const char* s) { return s != nullptr ? _strdup(s) : nullptr; }

// Pairs with DupString: _strdup allocates with malloc, so free is the matching release. The cast
// drops the const of the member type, and the pointer is cleared so that it no longer names freed
// memory.
void FreeString(LPCSTR& s) {
  free(const_cast<char*>(s));
  s = nullptr;
}

}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWnd* AfxGetMainWnd() { return g_pApp != nullptr ? g_pApp->m_pMainWnd : nullptr; }

HINSTANCE AfxGetInstanceHandle() {
  // Before AfxWinInit has run, falls back to the module of the executable and keeps that answer.
  if (g_hInstance == nullptr) g_hInstance = ::GetModuleHandleA(nullptr);
  return g_hInstance;
}

HINSTANCE AfxGetResourceHandle() {
  return g_hResource != nullptr ? g_hResource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

LPCSTR AfxGetAppName() {
  return g_pApp != nullptr && g_pApp->m_pszAppName != nullptr ? g_pApp->m_pszAppName : "";
}

void AfxDeleteTempMaps() {
  CWnd::DeleteTempMap();
  CMenu::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  // Stored before anything else so that later calls of AfxGetInstanceHandle return the caller's
  // module and not the fallback.
  g_hInstance = hInstance != nullptr ? hInstance : ::GetModuleHandleA(nullptr);
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  AfxRegisterFrameworkClasses();
  CWinApp* app = g_pApp;
  // Without an application object the common controls and window classes are still registered, and
  // that counts as success.
  if (app == nullptr) return TRUE;
  app->m_hInstance = g_hInstance;
  app->m_hPrevInstance = hPrevInstance;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  char path[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(g_hInstance, path, MAX_PATH);
  // A result of 0 is a failure and MAX_PATH means the path was cut off; in both cases the names
  // are left as they were.
  if (n > 0 && n < MAX_PATH) {
    // For C:\APPS\DEMO.EXE, name points at DEMO.EXE inside path and the dot is then overwritten,
    // leaving DEMO. The help file becomes C:\APPS\DEMO.HLP, and the profile is DEMO.INI without a
    // folder.
    char* name = strrchr(path, '\\');
    name = name != nullptr ? name + 1 : path;
    char* dot = strrchr(name, '.');
    if (dot != nullptr) *dot = 0;
    // Only null members are filled, so a name given to the constructor or set earlier is kept.
    if (app->m_pszExeName == nullptr) app->m_pszExeName = DupString(name);
    if (app->m_pszAppName == nullptr) app->m_pszAppName = DupString(name);
    if (app->m_pszHelpFilePath == nullptr) {
      std::string help(path, size_t(name - path));
      help += name;
      help += ".HLP";
      app->m_pszHelpFilePath = DupString(help.c_str());
    }
    if (app->m_pszProfileName == nullptr) {
      std::string ini = std::string(name) + ".INI";
      app->m_pszProfileName = DupString(ini.c_str());
    }
  }
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  // Win32 passes a null hPrevInstance, so InitApplication runs at normal start-up. A failed start
  // still goes through ExitInstance, which supplies the exit code and saves the recent-file list
  // if one was loaded.
  if (hPrevInstance == nullptr && !app->InitApplication()) return app->ExitInstance();
  if (!app->InitInstance()) {
    if (app->m_pMainWnd != nullptr) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

BOOL AfxPumpMessage() {
  if (CWinApp* app = AfxGetApp()) return app->PumpMessage();
  MSG msg;
  if (!::GetMessageA(&msg, nullptr, 0, 0)) return FALSE;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
  return TRUE;
}

BOOL AfxPumpWaitingMessages() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // The peek left WM_QUIT in the queue, so returning here lets the outer loop fetch it with its
    // exit code intact.
    if (msg.message == WM_QUIT) return FALSE;
    if (!AfxPumpMessage()) {
      ::PostQuitMessage(int(msg.wParam));
      return FALSE;
    }
  }
  return TRUE;
}

// Copies the format, putting rglpsz[0] in place of %1 and so on. With nString 2, "%2: %3" gives
// the second argument followed by ": %3", as %3 has no argument. A null argument within the count
// gives no text. The result is assigned last, so the format and arguments may point into rString.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString) {
  CString out;
  for (const char* p = lpszFormat != nullptr ? lpszFormat : ""; *p != 0; ++p) {
    // Reading p[1] stays in bounds because p[0] is not the terminator; a lone % at the end is
    // copied as it is.
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      if (i < nString) {
        if (rglpsz[i] != nullptr) out += rglpsz[i];
        ++p;
        continue;
      }
    }
    out += *p;
  }
  rString = out;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  CString format;
  format.LoadString(nIDS);
  LPCSTR args[1] = {lpsz1};
  AfxFormatStrings(rString, format, args, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString format;
  format.LoadString(nIDS);
  LPCSTR args[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, format, args, 2);
}

// ---------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat,
                                 int nSize, int nMaxDispLen)
    : m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat),
      m_nStart(nStart),
      m_nSize(nSize < 0 ? 0 : (nSize > kMaxSize ? kMaxSize : nSize)),
      m_nMaxDisplayLength(nMaxDispLen) {}

// Moves entries down over slot found and puts the path in front. With size 4 and A, B, C, D,
// adding c gives c, A, B, D: the new spelling replaces the old. Adding E gives E, A, B, C, because
// found starts at the last slot when nothing matches.
void CRecentFileList::Add(LPCSTR lpszPathName) {
  if (m_nSize == 0 || lpszPathName == nullptr || *lpszPathName == 0) return;
  int found = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i) {
    if (m_arrNames[i].CompareNoCase(lpszPathName) == 0) {
      found = i;
      break;
    }
  }
  for (int i = found; i > 0; --i) m_arrNames[i] = m_arrNames[i - 1];
  m_arrNames[0] = lpszPathName;
}

// Closes the gap by moving later entries up and emptying the last slot, so the filled entries stay
// together at the front.
void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= m_nSize) return;
  for (int i = nIndex; i < m_nSize - 1; ++i) m_arrNames[i] = m_arrNames[i + 1];
  m_arrNames[m_nSize - 1].Empty();
}

CString CRecentFileList::GetDisplayName(int nIndex) const {
  const CString& path = m_arrNames[nIndex];
  if (path.GetLength() <= m_nMaxDisplayLength) return path;
  int slash = path.ReverseFind('\\');
  CString name = slash >= 0 ? path.Mid(slash + 1) : path;
  CString shortened = path.Left(3) + "...\\" + name;
  return shortened.GetLength() < path.GetLength() ? shortened : path;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* pMenu = pCmdUI->m_pMenu;
  if (pMenu == nullptr) return;
  // The placeholder text is saved once, before its item is deleted below, so that it can be put
  // back when the list becomes empty.
  if (m_strOriginal.IsEmpty()) pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
  if (m_nSize == 0 || m_arrNames[0].IsEmpty()) {
    if (!m_strOriginal.IsEmpty()) pCmdUI->SetText(m_strOriginal);
    pCmdUI->Enable(FALSE);
    return;
  }
  // Removes the placeholder and the entries of an earlier update by command id, so repeated
  // updates do not pile up items. Ids that are not in the menu are harmless.
  for (int i = 0; i < m_nSize; ++i) pMenu->DeleteMenu(m_nStart + UINT(i), MF_BYCOMMAND);
  UINT index = pCmdUI->m_nIndex;
  // Inserts at the position the placeholder had and stops at the first empty name. The mnemonic
  // digit is the entry number modulo 10, so entry 10 shows &0 and entry 11 shows &1 again.
  for (int i = 0; i < m_nSize && !m_arrNames[i].IsEmpty(); ++i) {
    CString text;
    text.Format("&%d %s", (i + 1) % 10, static_cast<LPCSTR>(GetDisplayName(i)));
    pMenu->InsertMenu(index++, MF_STRING | MF_BYPOSITION, m_nStart + UINT(i), text);
  }
  // Points the caller at the last inserted item and gives it the new item count, so a loop over
  // the menu can go on after the entries.
  pCmdUI->m_nIndex = index - 1;
  pCmdUI->m_nIndexMax = pMenu->GetMenuItemCount();
  // Makes CCmdUI::DoUpdate skip its own enabling step, as the new items are already enabled.
  pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    // Profile keys count from 1 while the array counts from 0: slot 0 is File1 with the format
    // used by LoadStdProfileSettings. A missing key leaves its slot empty.
    entry.Format(m_strEntryFormat, i + 1);
    m_arrNames[i] = app->GetProfileString(m_strSectionName, entry, "");
  }
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  for (int i = 0; i < m_nSize; ++i) {
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    // A null value deletes the key, so entries left from a longer list do not come back at the
    // next ReadList.
    app->WriteProfileString(m_strSectionName, entry,
                            m_arrNames[i].IsEmpty() ? nullptr : static_cast<LPCSTR>(m_arrNames[i]));
  }
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(0xE141, OnAppExit)
  ON_UPDATE_COMMAND_UI(0xE110, OnUpdateRecentFileMenu)
  ON_COMMAND_EX_RANGE(0xE110, 0xE11F, OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
  g_pApp = this;
  if (lpszAppName != nullptr) m_pszAppName = DupString(lpszAppName);
  // The hook covers only the constructing thread, so the application object has to be created on
  // the thread that runs the message loop.
  m_hMsgFilterHook = ::SetWindowsHookExA(WH_MSGFILTER, &MsgFilterHook, nullptr, ::GetCurrentThreadId());
}

CWinApp::~CWinApp() {
  if (m_hMsgFilterHook != nullptr) ::UnhookWindowsHookEx(m_hMsgFilterHook);
  delete m_pRecentFileList;
  FreeString(m_pszAppName);
  FreeString(m_pszExeName);
  FreeString(m_pszHelpFilePath);
  FreeString(m_pszProfileName);
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }

// The base saves the recent-file list, so an override should call it. After Run, m_msgCur holds
// WM_QUIT, whose wParam is the code given to PostQuitMessage.
int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return int(m_msgCur.wParam);
}

// Decides whether the message just pumped warrants a new round of idle work. Paint messages and
// message 0x0118 do not, since they would otherwise keep refreshing the command UI without user
// input.
BOOL CWinApp::IsIdleMessage(MSG* pMsg) {
  // Mouse moves to the same place and the caret's blink timer do not
  // restart idle processing.
  static POINT ptLast = {-1, -1};
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (pMsg->pt.x == ptLast.x && pMsg->pt.y == ptLast.y) return FALSE;
    ptLast = pMsg->pt;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL CWinApp::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // CallMsgFilter leads through MsgFilterHook to ProcessMessageFilter. A message taken there is
  // not translated or dispatched, but the loop goes on.
  if (AfxIsDialogFilterMessage(&m_msgCur) && ::CallMsgFilterA(&m_msgCur, MSGF_DIALOGBOX)) return TRUE;
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

int CWinApp::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // With an empty queue the base OnIdle(0) returns TRUE and OnIdle(1) returns FALSE. That clears
    // bIdle, and PumpMessage then blocks in GetMessage until something arrives.
    while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Restarts the count at 0, so the command UI is refreshed once the queue is empty again.
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  CWnd* pMainWnd = m_pMainWnd;
  HWND hWndStop = pMainWnd != nullptr ? pMainWnd->m_hWnd : nullptr;
  // Messages posted to the thread have no window and skip the walk.
  if (pMsg->hwnd != nullptr && CWnd::WalkPreTranslateTree(hWndStop, pMsg)) return TRUE;
  // A window outside the main window (a modeless dialog, a popup frame)
  // still gets the main window's accelerators.
  if (pMainWnd != nullptr && pMsg->hwnd != nullptr && hWndStop != nullptr) {
    CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
    CWnd* pTop = pWnd != nullptr ? pWnd->GetTopLevelParent() : nullptr;
    if (pTop != nullptr && pTop->m_hWnd != hWndStop) {
      // Only a window whose top-level parent is owned directly by the main window gets this second
      // chance.
      HWND hOwner = ::GetWindow(pTop->m_hWnd, GW_OWNER);
      if (hOwner == hWndStop) return pMainWnd->PreTranslateMessage(pMsg);
    }
  }
  return FALSE;
}

BOOL CWinApp::ProcessMessageFilter(int, LPMSG) { return FALSE; }

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr && pMainWnd->IsWindowVisible()) {
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    // Other visible top-level frames (popup frames) update too.
    for (CFrameWnd* pFrame : CFrameWnd::AllFrames()) {
      // The main window was updated above, so it is skipped here to avoid doing the work twice.
      if (pFrame == pMainWnd || pFrame->m_hWnd == nullptr || !pFrame->IsWindowVisible()) continue;
      // A child frame is left to the descendants pass of the window that contains it.
      if (::GetWindowLongA(pFrame->m_hWnd, GWL_STYLE) & WS_CHILD) continue;
      AfxCallWndProc(pFrame, pFrame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  } else if (lCount == 1) {
    // Temporary wrapper objects are dropped here, so a pointer from a FromHandle lookup must not
    // be kept beyond the current message.
    AfxDeleteTempMaps();
  }
  return lCount < 1;
}

void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  HCURSOR wait = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));  // IDC_WAIT
  if (m_nWaitCursorCount > 0) {
    HCURSOR previous = ::SetCursor(wait);
    // Only the outermost +1 saves the cursor. A nested one would save the wait cursor itself, and
    // the last -1 could not bring the old cursor back.
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = previous;
  } else {
    // Clamps the count, so a surplus -1 does not swallow a later +1. A call with 0 while nothing
    // is waiting leaves the cursor alone.
    m_nWaitCursorCount = 0;
    if (nCode != 0) ::SetCursor(m_hcurWaitCursorRestore);
  }
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  if (AfxTestHook::IsActive()) {
    AfxTestHook::Record({AfxTestHook::kHelp, m_pszHelpFilePath, "", nCmd, UINT(dwData), 0});
    return;
  }
  HWND hWnd = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  ::WinHelpA(hWnd, m_pszHelpFilePath, nCmd, dwData);
}

CObject* CWinApp::OpenDocumentFile(LPCSTR) { return nullptr; }

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->Add(lpszPathName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  std::vector<char> buf(256);
  for (;;) {
    DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault != nullptr ? lpszDefault : "",
                                         buf.data(), DWORD(buf.size()), m_pszProfileName);
    // A cut-off value returns the buffer size less 1, or less 2 for a list of names, so only a
    // smaller count proves the text complete. With 256 bytes, 253 is accepted and 254 causes a
    // retry with 1024. Growth stops at 65536 bytes, where the text is returned as it is.
    if (n < buf.size() - 2 || buf.size() >= 65536) return CString(buf.data(), int(n));
    buf.resize(buf.size() * 4);
  }
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  char text[16];
  snprintf(text, sizeof text, "%d", nValue);
  return WriteProfileString(lpszSection, lpszEntry, text);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // May be called again: the old list is freed without being saved, and the pointer is cleared so
  // that a size of 0 means no list.
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU == 0) return;
  // The first id matches the message map, whose range 0xE110 to 0xE11F holds 16 ids, the same
  // number as the largest list.
  m_pRecentFileList = new CRecentFileList(0xE110, "Recent File List", "File%d", int(nMaxMRU));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->WriteList();
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
  return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource));
}
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const {
  return ::LoadCursorA(nullptr, lpszCursorName);
}

void CWinApp::OnAppExit() {
  // Exit takes the same route as closing the main window, so its WM_CLOSE handling can still
  // refuse.
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList == nullptr) {
    pCmdUI->Enable(FALSE);
  } else {
    m_pRecentFileList->UpdateMenu(pCmdUI);
  }
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (m_pRecentFileList == nullptr) return FALSE;
  int index = int(nID) - 0xE110;
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  // Takes a copy, because opening the file may call Add and shift the entries while the path is in
  // use.
  CString path = (*m_pRecentFileList)[index];
  if (path.IsEmpty()) return FALSE;
  // A file that could not be opened leaves the list, yet the command still counts as handled.
  if (OpenDocumentFile(path) == nullptr) m_pRecentFileList->Remove(index);
  return TRUE;
}

namespace {
AfxTickSource g_tickSource = nullptr;
}  // namespace

void AfxSetTickSource(AfxTickSource source) { g_tickSource = source; }

DWORD AfxGetTickCount() { return g_tickSource != nullptr ? g_tickSource() : ::GetTickCount(); }
