#pragma once
// Win32 only. What the panel kit and the dialogs ask of the application
// shell, which lives above them: the tip owner, the palette, the broadcast
// list, commands to the main window, the active document, help, and a
// document's window list. The shell installs its host at start-up; until
// then (and in tests that install none) the default host answers: no tip
// owner is kept, no palette, no broadcast list, commands go to the
// framework's main window, no active document, no help, a document's
// window list refuses with 25005, there are no dock bars, no active
// return and no form windows.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/Status.h"

class CWnd;
class CommandBarSet;   // the menu and toolbar a document installs (the shell's)
class DocumentObject;  // the program's document base (the shell's)
class FormDocument;    // a return of the document model
class TipWindow;       // the dialogs' tooltip window

enum : UINT {
  kMsgDocumentEvent = 2026,   // to the main window: wParam 1 active, 0 left; lParam DocumentEvent*
  kMsgOpenWindow = 2027,      // to a document's owner: take a window (WindowOpenRequest*)
  kMsgAddTip = 2034,          // to a tip host: lParam TipRecord*, handed over
  kMsgRemoveTip = 2035,       // to a tip host: wParam control id, lParam tool window
  kMsgShowTipNow = 2036,      // to a tip host: wParam control id, lParam tool window
  kMsgTipShowing = 2037,      // to a tool: wParam control id; its tip is about to show
};

enum : StatusCode { kStatusWindowRefused = 25005 };

// The record of message 2026, built on the stack and passed by address.
struct DocumentEvent {
  DocumentObject* document;
  CWnd* window;
  uint32_t refresh;           // documents send 1; dialogs and panels 0
  CommandBarSet* commandBars; // null: none to install
  uint32_t windowFlag;        // 1 asks the main window to activate the window again
};
static_assert(sizeof(void*) != 4 || sizeof(DocumentEvent) == 20, "DocumentEvent is 20 bytes");

class ShellHost {
 public:
  virtual ~ShellHost() = default;

  // The window whose mouse and key messages the application's message
  // filter relays to the tip window (TipWindow::RelayIfOwned); null, null clears.
  virtual void SetTipOwner(HWND owner, TipWindow* tip);
  // Realizes the application palette in the window; nonzero when colours
  // changed (then, with redraw, the window and the main window are redrawn).
  virtual int RealizePalette(CWnd* window, int redraw);
  // The broadcast list of the application's notifications (3025, 3030).
  virtual void RegisterWindow(CWnd* window);
  virtual void UnregisterWindow(CWnd* window);
  // WM_COMMAND to the main window: wParam = code << 16 | id.
  virtual void PostCommand(UINT id, LPARAM lParam, UINT code);
  virtual LRESULT SendCommand(UINT id, LPARAM lParam, UINT code);
  // The application's current document: the one the user works in (null: none).
  virtual DocumentObject* GetActiveDocument();
  virtual void ShowHelpTopic(uint32_t topic);
  // The document's window list: add (0 or a failure status), remove (clears
  // the document's active and last-active window when it was that one), and
  // open: asks the document's owner (message 2027) to take the window, in a
  // frame of the kind (0 MDI child, 1 popup) with the title; 25005 refused.
  virtual StatusCode AddDocumentWindow(DocumentObject* document, CWnd* window);
  virtual void RemoveDocumentWindow(DocumentObject* document, CWnd* window);
  virtual StatusCode OpenDocumentWindow(DocumentObject* document, CWnd* window, int kind,
                                        const char* title, CWnd* owner);
  // The main frame's dock bar of an alignment (0x2800 the top), which hosts
  // docked panels stacked along its side; null when there is none.
  virtual CWnd* GetDockBar(DWORD alignment);

  // The broadcast list's windows each get the message posted (not sent).
  virtual void PostBroadcast(UINT message, WPARAM wParam, LPARAM lParam);
  // The return of the document that the user works on (null: none).
  virtual FormDocument* GetActiveReturn(DocumentObject* document);
  // The document's form windows in their order, index 0 first; null past
  // the last one.
  virtual CWnd* GetFormWindow(DocumentObject* document, size_t index);
};

// Work that runs once the main frame has first been shown (the required-font
// check): the interface kit adds it, the application calls
// RunFrameShownHooks after its frame shows. Each hook runs once, in the
// order added; a hook added twice runs once.
using FrameShownHook = void (*)();
void AddFrameShownHook(FrameShownHook hook);
void RunFrameShownHooks();

// The installed host, never null (the default host until one is set).
ShellHost& GetShellHost();
// Null restores the default host. The host is not owned.
void SetShellHost(ShellHost* host);
