/*
 * Keeps a document's path and its list of windows, and tells the main window about changes by
 * message. Windows join through OpenWindow or AddWindow and leave through RemoveWindow, which also
 * clears the active-window pointers. Calls into a window can change the list, so loops here run
 * over a copy or check the list again. Close shuts the windows but leaves deleting the document to
 * its caller. Command-bar sets hold the menu and toolbar a document installs, and the walkers step
 * through windows or documents with a cursor that First resets.
 */
#include "app/DocumentObject.h"

#include <direct.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/AppBase.h"
#include "app/DocumentManager.h"
#include "framework/App.h"
#include "framework/ControlBar.h"
#include "framework/Frame.h"
#include "framework/Wnd.h"
#include "kit/PanelWindow.h"

// ---- CommandBarSet

CommandBarSet::CommandBarSet(UINT menuId) {
  HMENU menu = ::LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(menuId));
  // When the menu resource cannot be loaded, the set simply has no menu attached.
  if (menu != nullptr) Attach(menu);
}

CommandBarSet::~CommandBarSet() {
  if (toolBar_ != nullptr) {
    // The set owns its toolbar; the window is destroyed while the object behind it still exists.
    if (toolBar_->GetSafeHwnd() != nullptr) toolBar_->DestroyWindow();
    delete toolBar_;
  }
}

// Expects a set without a toolbar, because the member is overwritten on success. On failure the
// member keeps its old value.
StatusCode CommandBarSet::CreateToolBar(UINT bitmapId, const uint32_t* ids, uint32_t count) {
  CWnd* main = AfxGetMainWnd();
  auto* bar = new (std::nothrow) CToolBar;
  if (bar == nullptr) return 3;
  std::vector<UINT> buttons(ids, ids + count);
  // The order matters: each step needs the one before it, and the first failure skips the rest.
  if (main == nullptr || !bar->Create(main, 0x50002800, 0xE800) || !bar->LoadBitmap(bitmapId) ||
      !bar->SetButtons(buttons.data(), int(buttons.size()))) {
    if (bar->GetSafeHwnd() != nullptr) bar->DestroyWindow();
    delete bar;
    return kStatusToolBarFailed;
  }
  // Create needs a parent, so the bar starts under the main window; it is then hidden and detached
  // from it.
  bar->ShowWindow(SW_HIDE);
  ::SetParent(bar->GetSafeHwnd(), nullptr);
  toolBar_ = bar;
  return 0;
}

// ---- DocumentObject

DocumentObject::DocumentObject(StatusCode* status, int, const char* path, const char* className)
    : NamedCommandTarget(className) {
  // A status that already holds a failure leaves the document without a path and out of the
  // application's list.
  if (status != nullptr && *status != 0) return;
  SetPathName(path);
  if (AppBase* app = AppBase::Instance()) {
    app->AddDocument(this);
    listed_ = true;
  }
}

DocumentObject::DocumentObject(const char* path, const char* className)
    : DocumentObject(nullptr, 0, path, className) {}

DocumentObject::~DocumentObject() {
  // Close has already sent this event for a document closed normally, so the receiver must accept
  // it twice.
  SendDocumentEvent(0, nullptr, nullptr);
  if (AppBase* app = AppBase::Instance()) app->RemoveDocument(this);
  CloseWindows();
  windows_.clear();
  activeWindow_ = lastActiveWindow_ = nullptr;
}

CWnd* DocumentObject::MainWindowWithHwnd() {
  CWnd* main = AfxGetMainWnd();
  return main != nullptr && main->GetSafeHwnd() != nullptr ? main : nullptr;
}

void DocumentObject::SendDocumentEvent(WPARAM code, CWnd* window, CommandBarSet* set) {
  CWnd* main = MainWindowWithHwnd();
  if (main == nullptr) return;
  // The event lives on the stack. SendMessage returns only after it is handled, so the receiver
  // must not keep the pointer.
  DocumentEvent event = {this, window, 1, set, 0};
  main->SendMessage(kMsgDocumentEvent, code, reinterpret_cast<LPARAM>(&event));
}

CString& DocumentObject::GetPathName(CString& out) const {
  out = path_;
  return out;
}

CString& DocumentObject::GetFileName(CString& out) const {
  const int slash = path_.ReverseFind('\\');
  // For C:\TAX\A.DAT the last backslash is at 6, so Mid(7) gives A.DAT; without a backslash the
  // whole path is the name.
  out = slash < 0 ? path_ : path_.Mid(slash + 1);
  return out;
}

void DocumentObject::SetPathName(const char* path) {
  path_ = path != nullptr ? path : "";
  // Posted, not sent, so the main window reacts only after the caller's current work, when the
  // path may have changed again.
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    main->PostMessage(kMsgDocumentPathChanged, 0, 0);
  const std::vector<CWnd*> windows = windows_;
  for (CWnd* w : windows) UpdateWindowView(w, 4);
}

StatusCode DocumentObject::AddWindow(CWnd* window) {
  // Null and listed windows count as success, which keeps the list free of nulls and duplicates.
  if (window == nullptr || HasWindow(window)) return 0;
  try {
    windows_.push_back(window);
  } catch (const std::bad_alloc&) {
    return 3;
  }
  return 0;
}

void DocumentObject::RemoveWindow(CWnd* window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  // Both pointers are cleared so that neither outlives the window's place in the list.
  if (activeWindow_ == window) activeWindow_ = nullptr;
  if (lastActiveWindow_ == window) lastActiveWindow_ = nullptr;
}

CWnd* DocumentObject::SetActiveWindow(CWnd* window) {
  activeWindow_ = window;
  // Deactivation with null keeps the last active window remembered.
  if (window != nullptr) lastActiveWindow_ = window;
  return window;
}

bool DocumentObject::HasWindow(const CWnd* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

StatusCode DocumentObject::OpenWindow(CWnd* window, uint32_t value, const char* text, CWnd* owner) {
  if (owner == nullptr) owner = AfxGetMainWnd();
  if (owner == nullptr || owner->GetSafeHwnd() == nullptr) return kStatusWindowRefused;
  WindowOpenRequest request = {window, value, text};
  // The owner does the opening while this call waits; a reply of 0 is a refusal, and the window is
  // then not listed.
  if (owner->SendMessage(kMsgOpenWindow, 0, reinterpret_cast<LPARAM>(&request)) == 0) return kStatusWindowRefused;
  return AddWindow(window);
}

StatusCode DocumentObject::BroadcastToWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<CWnd*> copy;
  try {
    copy = windows_;
  } catch (const std::bad_alloc&) {
    return 3;
  }
  // A window added by a handler during the loop does not get this message.
  for (CWnd* w : copy) {
    if (w != nullptr && w->GetSafeHwnd() != nullptr) w->SendMessage(message, wParam, lParam);
  }
  return 0;
}

void DocumentObject::CloseWindows() {
  std::vector<CWnd*> copy;
  try {
    copy = windows_;
  } catch (const std::bad_alloc&) {
    return;
  }
  CWnd* main = AfxGetMainWnd();
  for (CWnd*& w : copy) {
    // Destroying one window may take others off the list, so each is looked up again before it is
    // touched.
    if (w == nullptr || !HasWindow(w)) continue;
    if (w->GetSafeHwnd() == nullptr) {
      RemoveWindow(w);
      // Without a window handle there is nothing to destroy, so the object is deleted directly.
      delete w;
      w = nullptr;
    } else if (main == nullptr || static_cast<CWnd*>(w->GetParentFrame()) != main) {
      CWnd* gone = w;
      w = nullptr;
      gone->DestroyWindow();
      // Only compares the pointer value, so it also works when the window deleted itself while
      // being destroyed.
      RemoveWindow(gone);
    }
  }
  for (CWnd* w : copy) {
    if (w == nullptr || !HasWindow(w)) continue;
    w->DestroyWindow();
    RemoveWindow(w);
  }
}

// Sends the message to the windows from last to first; a reply of 0 closes that window.
void DocumentObject::QueryCloseWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  int i = int(windows_.size()) - 1;
  while (i >= 0 && i < int(windows_.size())) {
    CWnd* w = windows_[size_t(i)];
    if (w == nullptr) break;
    bool removed = false;
    if (w->GetSafeHwnd() != nullptr) {
      if (w->SendMessage(message, wParam, lParam) == 0) {
        RemoveWindow(w);
        w->DestroyWindow();
        removed = true;
      }
    } else {
      RemoveWindow(w);
      delete w;
      removed = true;
    }
    // After a removal the scan restarts at the end, because a handler may have changed the list.
    // With A, B, C where only B agrees to close, the order asked is C, B, C, A, so a window must
    // accept being asked again.
    i = removed ? int(windows_.size()) - 1 : i - 1;
  }
}

void DocumentObject::UpdateWindowView(CWnd* window, uint32_t hint) {
  // The cast gives null for windows that are not panels, which are skipped.
  if (auto* panel = DYNAMIC_DOWNCAST(PanelWindow, window)) panel->UpdateView(hint);
}

void DocumentObject::NotifyFrame(WPARAM code) { SendDocumentEvent(code, activeWindow_, nullptr); }

StatusCode DocumentObject::Close(int, int ask) {
  StatusCode status = 0;
  if (ask != 0 && IsModified() != 0) {
    if (DocumentManager* manager = GetDocumentManager()) {
      // The manager clears the status on a cancel, so 25001 is put back here; otherwise the caller
      // would take the document as closed.
      if (manager->SaveIfModified(&status, this) == 0) return status != 0 ? status : StatusCode{kStatusCancelled};
    }
  }
  if (status != 0) return status;
  CloseWindows();
  SendDocumentEvent(0, nullptr, nullptr);
  return 0;
}

// The base adds nothing to the stream and reports success; a document with contents must supply
// its own.
StatusCode DocumentObject::Write(StreamBase&) { return 0; }

CommandBarSet* DocumentObject::Activate(int flag) {
  if (AppBase* app = AppBase::Instance()) app->SetActiveDocument(flag != 0 ? this : nullptr);
  // Sent directly, so the main window has caught up before Activate returns.
  if (CWnd* main = MainWindowWithHwnd()) main->SendMessage(kMsgDocumentPathChanged, 0, 0);
  return nullptr;
}

StatusCode DocumentObject::Initialize(int folderFlag, int recentFlag) {
  // The whole path, however long; the DLL search excludes the current folder,
  // so changing it plants nothing.
  std::string folder(static_cast<LPCSTR>(path_));
  for (char& c : folder) c = char(toupper(static_cast<unsigned char>(c)));
  const size_t slash = folder.rfind('\\');
  // A bare file name ends here, before the recent files list is reached.
  if (slash == std::string::npos) return 0;
  folder.resize(slash + 1);
  if (folderFlag != 0) {
    // _chdrive counts drives from A as 1: C is 67, less 64 gives 3. The upper-casing above makes
    // this hold for c: too; network paths have no colon and skip it.
    if (folder.size() > 1 && folder[1] == ':') _chdrive(folder[0] - 64);
    _chdir(folder.c_str());
  }
  if (recentFlag != 0) {
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path_);
  }
  return 0;
}

void DocumentObject::AfterSave(int, int recentFlag) {
  // An untitled document has no path to list.
  if (recentFlag == 0 || path_.IsEmpty()) return;
  if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path_);
}

LRESULT DocumentObject::InstallCommandBars(CommandBarSet* set) {
  CWnd* main = MainWindowWithHwnd();
  if (main == nullptr) return 0;
  DocumentEvent event = {this, activeWindow_, 1, set, 0};
  return main->SendMessage(kMsgDocumentEvent, 1, reinterpret_cast<LPARAM>(&event));
}

BOOL DocumentObject::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  // The active window has first claim on a command, then the document's handlers, then the base
  // class; the first to accept it ends the search.
  if (activeWindow_ != nullptr && activeWindow_->OnCmdMsg(id, code, extra, info)) return TRUE;
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CCmdTarget::OnCmdMsg(id, code, extra, info);
}

// ---- walkers

WindowWalker::WindowWalker(StatusCode* status, const std::vector<CWnd*>& windows) : windows_(copy_) {
  if (status != nullptr && *status != 0) return;
  try {
    // The walk uses its own copy, so windows joining or leaving the document do not shift the
    // cursor.
    copy_ = windows;
  } catch (const std::bad_alloc&) {
    if (status != nullptr) *status = 3;
  }
}

CWnd* WindowWalker::First() {
  next_ = 0;
  return Next();
}

// Null marks the end and repeats on further calls until First starts over.
CWnd* WindowWalker::Next() { return next_ < windows_.size() ? windows_[next_++] : nullptr; }

int WindowWalker::SendToAll(UINT message, WPARAM wParam, LPARAM lParam) {
  // Uses the walker's own cursor, so calling this in the middle of a First and Next loop disturbs
  // that loop.
  for (CWnd* w = First(); w != nullptr; w = Next()) {
    if (w->GetSafeHwnd() != nullptr) w->SendMessage(message, wParam, lParam);
  }
  return 1;
}

int WindowWalker::UpdateAll() {
  for (CWnd* w = First(); w != nullptr; w = Next()) DocumentObject::UpdateWindowView(w, 1);
  return 1;
}

int WindowWalker::DestroyAll() {
  // The walk is complete before the first window is destroyed. Unlike CloseWindows, this leaves
  // windows without a handle undeleted.
  std::vector<CWnd*> gathered;
  for (CWnd* w = First(); w != nullptr; w = Next()) gathered.push_back(w);
  for (CWnd* w : gathered) {
    if (w->GetSafeHwnd() != nullptr) w->DestroyWindow();
  }
  return 1;
}

DocumentWalker::DocumentWalker() {
  // Without an application object the list stays empty and First returns null.
  if (AppBase* app = AppBase::Instance()) documents_ = app->Documents();
}

DocumentObject* DocumentWalker::First() {
  next_ = 0;
  return Next();
}

DocumentObject* DocumentWalker::Next() { return next_ < documents_.size() ? documents_[next_++] : nullptr; }
