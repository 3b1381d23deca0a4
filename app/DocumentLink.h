#pragma once
// What the main frame and the application's services ask of the documents,
// their command-bar sets and the application's document manager. The
// document side installs its link at start-up (SetDocumentLink); until then
// the default link answers: a document activates with no command bars, has
// no active window, no file name and no manager (closing asks nothing), and
// opening a file fails with 9028. A window's activation is the kit's
// PanelWindow::OnActivateWindow; other windows answer no bars.
//
// Win32 only.
#include <windows.h>

#include <cstdint>

#include "foundation/Status.h"
#include "framework/AfxString.h"

class CCmdTarget;
class CWnd;
class CToolBar;
class CommandBarSet;
class DocumentObject;

enum : StatusCode { kStatusNoDocuments = 9028 };

class DocumentLink {
 public:
  virtual ~DocumentLink() = default;

  // The document's activation (1) or deactivation (0): the set it installs, or null.
  virtual CommandBarSet* ActivateDocument(DocumentObject* document, int active);
  // The window's activation through the window base: its set, or null.
  virtual CommandBarSet* ActivateWindow(CWnd* window, int active);
  virtual CWnd* GetActiveWindow(DocumentObject* document);
  // The document as a command target (its windows, then its modules).
  virtual CCmdTarget* CommandTarget(DocumentObject* document);
  // 1 for a return document (its name hash is the return documents').
  virtual int IsReturnDocument(DocumentObject* document);
  // The text after the last backslash of the document's path.
  virtual CString GetFileName(DocumentObject* document);
  // Sends the message to every window of the document.
  virtual void SendToWindows(DocumentObject* document, UINT message, WPARAM wParam, LPARAM lParam);
  // Closes the document (without a question) and deletes it.
  virtual void CloseAndDelete(DocumentObject* document);
  // 0 when the document has no manager, else 1 with the answer of the
  // manager's save question in *proceed (0: the user cancelled, or the save
  // failed, which the manager reported with text 9003).
  virtual int SaveIfModified(DocumentObject* document, int* proceed);
  // Opens the file through the application's document manager (found by its
  // handler name); a failure is reported by the manager with reportTextId.
  virtual StatusCode OpenFileAt(const char* path, uint16_t reportTextId);

  // A command-bar set's menu, toolbar and accelerator id (0xFFFF none).
  virtual HMENU GetMenu(CommandBarSet* set);
  virtual CToolBar* GetToolBar(CommandBarSet* set);
  virtual uint16_t GetAcceleratorId(CommandBarSet* set);
};

// The installed link, never null.
DocumentLink& GetDocumentLink();
// Null restores the default link. Not owned.
void SetDocumentLink(DocumentLink* link);
