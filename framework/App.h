#pragma once
// The application object, the module's instance and resource handles, and
// string-table formatting with %1 and %2.
//
// One CWinApp lives per process, usually as a static object constructed with
// no name (m_pszAppName then comes from the module's file name at AfxWinInit).
// AfxWinMain runs InitApplication, InitInstance and Run; Run's loop calls
// OnIdle(0), OnIdle(1)... while no message waits: count 0 updates the command
// UI of the main window, of every visible frame and of their control bars
// (WM_IDLEUPDATECMDUI), count 1 drops the temporary handle objects.
#include <windows.h>

#include "framework/AfxString.h"
#include "framework/CmdTarget.h"

class CWnd;

// Private messages of the framework (values as MFC's, where the program may
// have seen them).
enum : UINT {
  WM_SIZEPARENT = 0x0361,       // lParam AFX_SIZEPARENTPARAMS*: bars take their room
  WM_SETMESSAGESTRING = 0x0362, // wParam string id or lParam text: the status line
  WM_IDLEUPDATECMDUI = 0x0363,  // wParam bDisableIfNoHndler
  WM_INITIALUPDATE = 0x0364,
  WM_RECALCPARENT = 0x0368,
  WM_KICKIDLE = 0x036A,         // sent to a modal dialog while its loop is idle; lParam count
};

// The recent-file list kept in the profile: entries "File1".. in section
// "Recent File List", most recent first, shown in the menu from the item
// whose command id is the list's first (ID_FILE_MRU_FILE1).
class CRecentFileList {
 public:
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = 40);

  int GetSize() const { return m_nSize; }
  CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
  // Moves the path to the front (case-insensitive match), dropping the last.
  void Add(LPCSTR lpszPathName);
  void Remove(int nIndex);
  // The menu text of entry nIndex without its "&1 " prefix: the path, shortened
  // to "...\name" past the display length.
  CString GetDisplayName(int nIndex) const;
  // Replaces the placeholder item (and earlier entries) with "&1 path"...;
  // with an empty list the placeholder keeps its text and is disabled.
  void UpdateMenu(CCmdUI* pCmdUI);
  void ReadList();
  void WriteList();

 private:
  static const int kMaxSize = 16;
  CString m_arrNames[kMaxSize];
  CString m_strSectionName;
  CString m_strEntryFormat;
  CString m_strOriginal;
  UINT m_nStart;
  int m_nSize;
  int m_nMaxDisplayLength;
};

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  // Strings below are malloc'd and owned: replace one with free() and _strdup().
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;
  // The private INI file of Get/WriteProfileString (a full path, or a name
  // Windows looks up in its own folder).
  LPCSTR m_pszProfileName = nullptr;

  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CWnd* m_pMainWnd = nullptr;
  MSG m_msgCur = {};
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
  CRecentFileList* m_pRecentFileList = nullptr;

  // Overridables, in start-up order; FALSE from either Init ends the program.
  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  // The message loop; returns ExitInstance's code when WM_QUIT arrives.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Idle work; TRUE asks for another call with lCount + 1 before waiting.
  virtual BOOL OnIdle(LONG lCount);
  virtual int ExitInstance();
  // Called for messages of modal loops the system runs (menus, message
  // boxes, dialog boxes) and of CallMsgFilter; TRUE when it took the message.
  // Differs from MFC: the base takes nothing (no F1 help handling).
  virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
  // Gets and dispatches one message; FALSE on WM_QUIT (which it re-posts
  // when called inside a nested loop by the caller's choice).
  virtual BOOL PumpMessage();
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // +1 shows the wait cursor (counted), -1 takes one back, 0 shows it again
  // after something changed the cursor while the count is above zero.
  virtual void DoWaitCursor(int nCode);
  // Help by topic (HELP_CONTEXT) in m_pszHelpFilePath; under the test hook
  // the call is only recorded.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  // Opens a file named by the recent-file list; the program's document
  // manager answers. The base opens nothing and returns null. Differs from
  // MFC: there is no CDocument; a null answer drops the entry from the list.
  virtual CObject* OpenDocumentFile(LPCSTR lpszFileName);
  virtual void AddToRecentFileList(LPCSTR lpszPathName);

  // Profile settings in m_pszProfileName.
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  // Reads the recent-file list of nMaxMRU entries (0: none).
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
  CWnd* GetMainWnd() const { return m_pMainWnd; }

  void OnAppExit();
  void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  BOOL OnOpenRecentFile(UINT nID);

  DECLARE_MESSAGE_MAP()

 private:
  HHOOK m_hMsgFilterHook = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// The module dialogs, menus, strings and bitmaps are loaded from; the
// instance handle until set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
LPCSTR AfxGetAppName();

// Sets the instance and the application's start-up members; the test
// programs call it with their own module. Also registers the common controls.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// One message through the application's PumpMessage (a plain pump without one).
BOOL AfxPumpMessage();
// Dispatches every waiting message without waiting; FALSE when WM_QUIT was
// met (it is posted again for the outer loop).
BOOL AfxPumpWaitingMessages();

// The string-table text nIDS with every %1 replaced by lpsz1 (and %2 by
// lpsz2); a missing string gives an empty result. Other % texts stay as they are.
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
// The same over a format text instead of a string id; %1..%9 index lpsz.
void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString);

// The millisecond clock of type-ahead and double-click waits: GetTickCount,
// or the source a test installs (null restores GetTickCount).
using AfxTickSource = DWORD (*)();
void AfxSetTickSource(AfxTickSource source);
DWORD AfxGetTickCount();
