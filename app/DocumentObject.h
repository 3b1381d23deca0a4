#pragma once
// The base of the program's documents: a named command target with its own
// command modules, a path, the list of its windows with the active and last
// active one, and a modified word. A document joins the application's
// document list when it is made and leaves it first when it is destroyed;
// it tells the main window of its activation (message 2026), asks it to
// take new windows (2027) and of path changes (2028).
//
// CommandBarSet is the menu, toolbar and accelerator table a document
// installs in the main window while it is active. The walkers go over a
// document's windows or the application's documents.
//
// Win32 only.
#include <windows.h>

#include <cstdint>
#include <new>
#include <vector>

#include "app/NamedCommandTarget.h"
#include "app/WindowOpenRequest.h"
#include "foundation/Status.h"
#include "framework/AfxString.h"
#include "framework/Menu.h"
#include "kit/ShellHost.h"

class CToolBar;
class DocumentManager;
class StreamBase;

enum : UINT { kMsgDocumentPathChanged = 2028 };  // posted to the main window: a title may change

enum : StatusCode {
  kStatusCancelled = 25001,      // the user cancelled a save question
  kStatusToolBarFailed = 25011,
};


class CommandBarSet : public CMenu {
 public:
  // Loads menu menuId of the program's module (none when it is missing).
  explicit CommandBarSet(UINT menuId);
  ~CommandBarSet() override;
  CommandBarSet(const CommandBarSet&) = delete;
  CommandBarSet& operator=(const CommandBarSet&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  // A toolbar under the main window (style 0x50002800, id 0xE800) from the
  // bitmap and button ids, then hidden and detached until the set is
  // installed: 0, 3 without memory, 25011 when it cannot be made.
  StatusCode CreateToolBar(UINT bitmapId, const uint32_t* ids, uint32_t count);
  CToolBar* GetToolBar() const { return toolBar_; }
  // The accelerator table's resource id; 0xFFFF: the main window keeps its own.
  uint32_t GetAcceleratorId() const { return acceleratorId_; }
  void SetAcceleratorId(uint32_t id) { acceleratorId_ = id; }

 private:
  CToolBar* toolBar_ = nullptr;
  uint32_t acceleratorId_ = 0xFFFF;
};

class DocumentObject : public NamedCommandTarget {
 public:
  // With a status that already holds a failure only the members are made;
  // otherwise the path is set and the document joins the application's list.
  DocumentObject(StatusCode* status, int ignored, const char* path, const char* className);
  DocumentObject(const char* path, const char* className);
  ~DocumentObject() override;
  DocumentObject(const DocumentObject&) = delete;
  DocumentObject& operator=(const DocumentObject&) = delete;

  static void* operator new(size_t size) noexcept { return ::operator new(size, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }

  CString& GetPathName(CString& out) const;
  // The text after the last backslash, or the whole path without one.
  CString& GetFileName(CString& out) const;
  // Stores the path, posts 2028 to the main window and updates every window
  // with hint 4.
  void SetPathName(const char* path);

  // 0, or 3 when memory runs out.
  StatusCode AddWindow(CWnd* window);
  void RemoveWindow(CWnd* window);
  // A non-null window also becomes the last active one.
  CWnd* SetActiveWindow(CWnd* window);
  CWnd* GetActiveWindow() const { return activeWindow_; }
  CWnd* GetLastActiveWindow() const { return lastActiveWindow_; }
  const std::vector<CWnd*>& GetWindowList() const { return windows_; }
  bool HasWindow(const CWnd* window) const;
  // Asks the owner (the main window when null) to take the window (2027):
  // 25005 when it refuses, else the status of adding it to the list.
  StatusCode OpenWindow(CWnd* window, uint32_t value, const char* text, CWnd* owner = nullptr);
  // Sends to each window of a copy of the list; 0, or 3 without memory.
  StatusCode BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Deletes windows without a system window, destroys those outside the
  // main window's frame first, then the rest.
  void CloseWindows();
  // Asks the windows from the last: one answering 0 (or without a system
  // window) leaves and goes; the walk then starts again from the end.
  void QueryCloseWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Redraw hint for a window: 1 redraw, 4 the path changed. The base passes
  // it to the kit's panel windows.
  static void UpdateWindowView(CWnd* window, uint32_t hint);

  // Sends 2026 (code 1 activate, 0 deactivate) with the active window.
  void NotifyFrame(WPARAM code);
  HandlerList& Handlers() { return handlers_; }
  HandlerList* GetHandlers() { return &handlers_; }

  // Overridables.
  // 25001 when the save question was cancelled (nothing is closed); the
  // caller deletes the document after 0.
  virtual StatusCode Close(int ignored, int ask);
  // Writes the document for the manager's safe write; the base writes nothing.
  virtual StatusCode Write(StreamBase& stream);
  // Makes this the application's active document (or clears it); the
  // command-bar set to install, null here.
  virtual CommandBarSet* Activate(int flag);
  virtual void SetModified(uint16_t value) { modified_ = value; }
  virtual uint16_t IsModified() const { return modified_; }
  virtual DocumentManager* GetDocumentManager() { return nullptr; }
  // After the manager made the document: changes to its folder (folder
  // flag) and records the path as recent (recent flag); 0.
  virtual StatusCode Initialize(int folderFlag, int recentFlag);
  // After the manager wrote the document: records the path as recent.
  virtual void AfterSave(int value, int recentFlag);
  // Sends 2026 with the set; the main window's answer (0 without one).
  virtual LRESULT InstallCommandBars(CommandBarSet* set);

  // The active window's routing, the command modules, then the framework's.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 protected:
  // The main window when it has a system window, else null.
  static CWnd* MainWindowWithHwnd();
  void SendDocumentEvent(WPARAM code, CWnd* window, CommandBarSet* set);

 private:
  CString path_;
  HandlerList handlers_;
  std::vector<CWnd*> windows_;
  CWnd* activeWindow_ = nullptr;
  CWnd* lastActiveWindow_ = nullptr;
  uint16_t modified_ = 0;
  bool listed_ = false;
};

// Walks a window list, or a private copy of one.
class WindowWalker {
 public:
  explicit WindowWalker(const DocumentObject& document) : windows_(document.GetWindowList()) {}
  explicit WindowWalker(const std::vector<CWnd*>& windows) : windows_(windows) {}
  // Walks a copy; with a status holding a failure it walks nothing.
  WindowWalker(StatusCode* status, const std::vector<CWnd*>& windows);
  virtual ~WindowWalker() = default;

  CWnd* First();
  CWnd* Next();
  // Sends to each window, first to last; 1.
  int SendToAll(UINT message, WPARAM wParam, LPARAM lParam);
  // UpdateView with hint 1 on each; 1.
  int UpdateAll();
  // Gathers the windows, then destroys each one's system window; 1.
  int DestroyAll();

 private:
  std::vector<CWnd*> copy_;
  const std::vector<CWnd*>& windows_;
  size_t next_ = 0;
};

// Walks the application's open documents.
class DocumentWalker {
 public:
  DocumentWalker();
  virtual ~DocumentWalker() = default;
  DocumentObject* First();
  DocumentObject* Next();
  virtual int Query() { return 0; }

 private:
  std::vector<DocumentObject*> documents_;
  size_t next_ = 0;
};
