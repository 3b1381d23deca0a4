/*
 * Holds the program-wide state that windows, documents and drawing code share, and answers their
 * shell and drawing requests. The constructor publishes the object through g_app and as shell and
 * render host, so it has to exist before those routes are used. The palette, lookup table, render
 * object and busy window are owned and deleted when replaced, while the window and document lists
 * hold plain pointers whose targets must leave the list before they die. A palette change goes
 * through AdoptPalette, which rebuilds the lookup table with it.
 */
#include "app/AppBase.h"

#include <algorithm>

#include "app/DocumentObject.h"
#include "app/DocumentLink.h"
#include "app/ReturnFileDocument.h"
#include "app/ShellParts.h"
#include "foundation/RootObject.h"
#include "framework/Menu.h"
#include "framework/TestHook.h"
#include "framework/Wnd.h"
#include "render/DeviceBitmap.h"
#include "render/DibBitmap.h"
#include "ui/FormBoundWindow.h"
#include "ui/TipWindow.h"

namespace {
AppBase* g_app = nullptr;
}

AppBase::AppBase() {
  g_app = this;
  SetShellHost(this);
  SetRenderHost(this);
  metrics_.Refresh();
}

// ExitInstance already sets the palette, lookup table and render object to null, so these deletes
// matter when it did not run. The busy window is not released there and goes here if
// CloseBusyWindow was not called.
AppBase::~AppBase() {
  delete busy_;
  delete renderObject_;
  SetShellHost(nullptr);
  SetRenderHost(nullptr);
  delete palette_;
  delete lookup_;
  if (g_app == this) g_app = nullptr;
}

AppBase* AppBase::Instance() { return g_app; }

int AppBase::InitMainWindow() {
  CWnd* window = CreateMainWindow();
  if (window == nullptr) return 0;
  // Set before the hook and the show step, since ShowMainWindow works on m_pMainWnd and returns at
  // once while it is null.
  m_pMainWnd = window;
  OnMainWindowCreated();
  ShowMainWindow();
  return 1;
}

int AppBase::IsPaneSwitchKey(UINT virtualKey) {
  // GetKeyState sets the high bit of its SHORT while a key is down, which makes it negative, so >=
  // 0 means the key is up.
  return virtualKey == VK_F6 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 ? 1 : 0;
}

void AppBase::ShowMainWindow() {
  if (m_pMainWnd == nullptr) return;
  m_pMainWnd->ShowWindow(m_nCmdShow);
  m_pMainWnd->UpdateWindow();
  RunFrameShownHooks();
}

void AppBase::BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const std::vector<CWnd*> windows = broadcast_;
  for (CWnd* w : windows) {
    // An earlier handler may have unregistered, and even destroyed, a window that is still in the
    // copy, so membership is checked again before the pointer is touched. A window registered
    // during the broadcast is not in the copy and misses this message.
    if (std::find(broadcast_.begin(), broadcast_.end(), w) == broadcast_.end()) continue;
    if (w->GetSafeHwnd() != nullptr) w->SendMessage(message, wParam, lParam);
  }
}

void AppBase::PostBroadcast(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting runs no window procedure here, so the list cannot change under the loop and needs no
  // copy.
  for (CWnd* w : broadcast_) {
    if (w->GetSafeHwnd() != nullptr) w->PostMessage(message, wParam, lParam);
  }
}

CWnd* AppBase::GetFormWindow(DocumentObject* document, size_t index) {
  if (document == nullptr) return nullptr;
  for (CWnd* w : document->GetWindowList()) {
    if (DYNAMIC_DOWNCAST(FormBoundWindow, w) == nullptr) continue;
    // The index counts form windows alone. With a form, a toolbar and a second form in the list,
    // index 1 drops to 0 at the first form, passes over the toolbar and returns the second form.
    if (index-- == 0) return w;
  }
  return nullptr;
}

void AppBase::SetStatusText(const char* text) {
  CWnd* line = GetStatusLine();
  if (line != nullptr && line->GetSafeHwnd() != nullptr) line->SetWindowText(text);
}

void AppBase::AddDocument(DocumentObject* document) {
  // A document is listed once at most; a duplicate would make CloseAllDocuments close the same
  // object twice.
  if (document != nullptr && std::find(documents_.begin(), documents_.end(), document) == documents_.end())
    documents_.push_back(document);
}

void AppBase::RemoveDocument(DocumentObject* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  if (activeDocument_ == document) activeDocument_ = nullptr;
}

FormDocument* AppBase::GetActiveReturn(DocumentObject* document) {
  // The cast gives null both for a null document and for one of another kind, so one test covers
  // both.
  auto* returns = dynamic_cast<ReturnFileDocument*>(document);
  return returns != nullptr ? returns->GetActiveReturn() : nullptr;
}

StatusCode AppBase::AddDocumentWindow(DocumentObject* document, CWnd* window) {
  return document != nullptr ? document->AddWindow(window) : StatusCode{kStatusWindowRefused};
}

void AppBase::RemoveDocumentWindow(DocumentObject* document, CWnd* window) {
  if (document != nullptr) document->RemoveWindow(window);
}

StatusCode AppBase::OpenDocumentWindow(DocumentObject* document, CWnd* window, int kind, const char* title,
                                       CWnd* owner) {
  if (document == nullptr) return kStatusWindowRefused;
  return document->OpenWindow(window, uint32_t(kind), title, owner);
}

CString AppBase::GetProgramFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A return of 0 means failure, and a return equal to the buffer size means the path was cut off.
  if (n == 0 || n >= sizeof path) return CString();
  char* slash = strrchr(path, '\\');
  if (slash == nullptr) return CString();
  // Ends the string just after the last backslash, so C:\App\prog.exe becomes C:\App\.
  slash[1] = '\0';
  return CString(path);
}

void AppBase::SetTipOwner(HWND owner, TipWindow* tip) {
  tipOwner_ = owner;
  // Without an owner the tip is dropped too, whatever the caller passed, so the message filter
  // keeps no tip that lacks an owner.
  tip_ = owner != nullptr ? tip : nullptr;
}

int AppBase::RealizePalette(CWnd* window, int redraw) {
  if (palette_ == nullptr || window == nullptr || window->GetSafeHwnd() == nullptr) return 0;
  HDC dc = ::GetDC(window->GetSafeHwnd());
  // FALSE selects the palette as a foreground palette where the window allows it; the old one goes
  // back as a background palette before the DC is released.
  HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(palette_->m_hObject), FALSE);
  const UINT changed = ::RealizePalette(dc);
  ::SelectPalette(dc, old, TRUE);
  ::ReleaseDC(window->GetSafeHwnd(), dc);
  // Repainting is needed only when realizing changed entries, because pixels already drawn then
  // show other colours. The main window is repainted as well unless it is the window just done.
  if (changed != 0 && redraw != 0) {
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    if (m_pMainWnd != nullptr && m_pMainWnd != window)
      m_pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
  }
  return changed != 0 ? 1 : 0;
}

void AppBase::RegisterWindow(CWnd* window) {
  if (window != nullptr && std::find(broadcast_.begin(), broadcast_.end(), window) == broadcast_.end())
    broadcast_.push_back(window);
}

void AppBase::UnregisterWindow(CWnd* window) {
  broadcast_.erase(std::remove(broadcast_.begin(), broadcast_.end(), window), broadcast_.end());
}

// Packs the id into the low word and the code into the high word, as WM_COMMAND expects: id 0x0102
// with code 1 gives 0x00010102. The message is queued, so anything lParam points to must live
// until it is handled; SendCommand waits for the handler and returns its result.
void AppBase::PostCommand(UINT id, LPARAM lParam, UINT code) {
  if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
    m_pMainWnd->PostMessage(WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

LRESULT AppBase::SendCommand(UINT id, LPARAM lParam, UINT code) {
  if (m_pMainWnd == nullptr || m_pMainWnd->GetSafeHwnd() == nullptr) return 0;
  return m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

void AppBase::ShowHelpTopic(uint32_t topic) { WinHelp(topic, HELP_CONTEXT); }

void AppBase::SetPalette(ColourPalette* palette) { AdoptPalette(palette); }

void AppBase::AdoptPalette(ColourPalette* palette) {
  // Without this test, adopting the current palette again would delete the object about to be
  // kept. SetColourLookupTable and AdoptRenderObject guard against the same thing.
  if (palette == palette_) return;
  delete palette_;
  palette_ = palette;
  SetColourLookupTable(palette_ != nullptr ? MakeColourLookupTable(palette_) : nullptr);
}

StatusCode AppBase::CreatePalette(DibBitmap* source) {
  AdoptPalette(nullptr);
  StatusCode status = 0;
  auto* palette = new (std::nothrow) ColourPalette(&status, source);
  if (palette == nullptr) return 3;
  // The constructor reports failure through status, so a failed palette still exists as an object
  // and has to be deleted here.
  if (status != 0) {
    delete palette;
    return status;
  }
  AdoptPalette(palette);
  return 0;
}

StatusCode AppBase::LoadPaletteFromBitmap(uint16_t bitmapId, HMODULE module) {
  HINSTANCE saved = AfxGetResourceHandle();
  // The module is the current resource source only while the bitmap is built; the saved handle is
  // back before the first return.
  AfxSetResourceHandle(module);
  StatusCode status = 0;
  auto* bitmap = new (std::nothrow) DibBitmap(&status, bitmapId, 1, nullptr, module);
  AfxSetResourceHandle(saved);
  if (bitmap == nullptr) return 3;
  // A bitmap that failed to load never reaches CreatePalette, so in that case the current palette
  // survives.
  if (status == 0) status = CreatePalette(bitmap);
  delete bitmap;
  return status;
}

void AppBase::AdoptRenderObject(RootObject* object) {
  if (object == renderObject_) return;
  delete renderObject_;
  renderObject_ = object;
}

HINSTANCE AppBase::GetResourceHandle() const {
  return resourceLibrary_ != nullptr ? resourceLibrary_ : AfxGetInstanceHandle();
}

namespace {

struct TopLevelSearch {
  CString title;
  const char* className;
  const char* imagePath;
  HWND main;
  HWND found;
};

// Compares the full path of the window's process with imagePath, ignoring case. A process that
// cannot be opened or queried counts as no match.
bool SameImage(HWND window, const char* imagePath) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return false;
  char image[MAX_PATH];
  DWORD size = sizeof image;
  const bool ok = QueryFullProcessImageNameA(process, 0, image, &size) != 0;
  CloseHandle(process);
  return ok && _stricmp(image, imagePath) == 0;
}

}  // namespace

HWND AppBase::FindTopLevelWindow(uint16_t titleId, const char* className, const char* imagePath) {
  CString text;
  text.LoadString(titleId);
  // strstr finds an empty string in every title, so a missing text would match the first window
  // met.
  if (text.IsEmpty()) return nullptr;
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
  // Siblings are walked in Z order, so the topmost match wins.
  for (HWND w = ::GetWindow(::GetDesktopWindow(), GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == main || ::GetWindow(w, GW_OWNER) != nullptr) continue;
    char title[256];
    ::GetWindowTextA(w, title, sizeof title);
    if (strstr(title, text) == nullptr) continue;
    if (className != nullptr) {
      char name[256];
      ::GetClassNameA(w, name, sizeof name);
      if (strcmp(name, className) != 0) continue;
    }
    // Tested last because it opens the window's process, which costs more than the title and class
    // tests.
    if (imagePath != nullptr && !SameImage(w, imagePath)) continue;
    return w;
  }
  return nullptr;
}

StatusCode AppBase::ActivateOrRun(uint16_t titleId, const char* className, const char* program,
                                  const char* arguments) {
  // The program path doubles as the image filter, so it must be the full path for a running copy
  // to be recognised.
  if (HWND w = FindTopLevelWindow(titleId, className, program)) {
    ::ShowWindow(w, SW_RESTORE);
    ::BringWindowToTop(w);
    return 0;
  }
  // The quotes keep a path with spaces together as one argument: C:\My App\a.exe with /x becomes
  // "C:\My App\a.exe" /x.
  CString line = CString("\"") + program + "\"";
  if (arguments != nullptr && *arguments != '\0') line += CString(" ") + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION info = {};
  // CreateProcessA takes a writable command line, hence the copy; the extra byte holds the
  // terminator.
  std::vector<char> buffer(line.GetLength() + 1);
  memcpy(buffer.data(), static_cast<const char*>(line), buffer.size());
  if (CreateProcessA(program, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    // Closing the handles does not end the new process; keeping them would leak them.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 0;
  }
  CString message;
  message.LoadString(9049);
  message += line;
  AfxShowMessageBox(nullptr, message, nullptr, MB_ICONEXCLAMATION | MB_OK);
  return 10250;
}

int AppBase::IsCommandEnabled(UINT id) {
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return 0;
  ::AppendMenuA(menu, MF_STRING | MF_GRAYED, id, "");
  int enabled = 0;
  // Id 0 or a missing main window leaves the answer at 0, since there is nothing to ask or nobody
  // to route the question through.
  if (::GetMenuItemCount(menu) == 1 && ::GetMenuItemID(menu, 0) != 0 && m_pMainWnd != nullptr) {
    CMenu wrapper;
    wrapper.Attach(menu);
    CCmdUI state;
    state.m_nIndex = 0;
    state.m_nIndexMax = 1;
    state.m_pMenu = &wrapper;
    state.m_nID = ::GetMenuItemID(menu, 0);
    state.DoUpdate(m_pMainWnd, TRUE);
    // Gives the menu back so that DestroyMenu below is the one call that frees it.
    wrapper.Detach();
    enabled = (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0 ? 0 : 1;
  }
  ::DestroyMenu(menu);
  return enabled;
}

void AppBase::CloseAllDocuments() {
  while (!documents_.empty()) {
    DocumentObject* last = documents_.back();
    // The document leaves the list before it is closed, so the loop ends even if the close fails,
    // and a RemoveDocument call made during the close finds nothing to do.
    documents_.pop_back();
    if (activeDocument_ == last) activeDocument_ = nullptr;
    GetDocumentLink().CloseAndDelete(last);
  }
}

void AppBase::SetColourLookupTable(ColourLookupTable* table) {
  if (table == lookup_) return;
  delete lookup_;
  lookup_ = table;
}

BOOL AppBase::ProcessMessageFilter(int code, LPMSG msg) {
  // A relayed message skips the framework's filter, and FALSE tells the caller to go on with its
  // normal dispatch.
  if (msg != nullptr && TipWindow::RelayIfOwned(tipOwner_, tip_, msg)) return FALSE;
  return CWinApp::ProcessMessageFilter(code, msg);
}

BOOL AppBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CWinApp::OnCmdMsg(id, code, extra, info);
}

int AppBase::ExitInstance() {
  const int result = CWinApp::ExitInstance();
  // Forgets the documents without closing them; CloseAllDocuments has to run earlier for that.
  documents_.clear();
  activeDocument_ = nullptr;
  AdoptPalette(nullptr);
  // AdoptPalette returns early when there is no palette, so a table that was set on its own is
  // released here.
  SetColourLookupTable(nullptr);
  AdoptRenderObject(nullptr);
  handlers_.Remove(nullptr);
  if (g_app == this) g_app = nullptr;
  return result;
}

void AppBase::Broadcast(uint32_t message, uint32_t wParam, FormInstance* instance) {
  // Delivery is synchronous, so the instance has to stay alive only for the length of this call.
  BroadcastMessage(message, wParam, reinterpret_cast<LPARAM>(instance));
}

void AppBase::RedrawMainWindow(uint32_t flags) {
  if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr) m_pMainWnd->RedrawWindow(nullptr, nullptr, flags);
}

// Saved handles form a stack, so calls may nest: each leave restores what its matching enter
// found, and a leave without an enter does nothing.
void AppBase::EnterProgramResources() {
  savedResources_.push_back(AfxGetResourceHandle());
  AfxSetResourceHandle(AfxGetInstanceHandle());
}

void AppBase::LeaveProgramResources() {
  if (savedResources_.empty()) return;
  AfxSetResourceHandle(savedResources_.back());
  savedResources_.pop_back();
}

void AppBase::ShowBusyWindow(uint16_t textId, uint16_t style) {
  // Keeps at most one busy window. If the allocation then fails, busy_ stays null and the range,
  // position and picture calls do nothing.
  CloseBusyWindow();
  busy_ = new (std::nothrow) BusyWindow(textId, style);
  if (busy_ != nullptr) busy_->Show(0);
}

void AppBase::SetBusyRange(uint32_t range, uint16_t barColour, uint16_t fillColour) {
  // Both colours arrive as system colour indexes and are turned into RGB values here.
  if (busy_ != nullptr) busy_->SetRange(int(range), ::GetSysColor(barColour), ::GetSysColor(fillColour));
}

void AppBase::SetBusyPosition(uint32_t position) {
  if (busy_ != nullptr) busy_->SetPosition(int(position));
}

void AppBase::ShowBusyPicture(uint16_t pictureId) {
  if (busy_ != nullptr) busy_->SetPicture(pictureId);
}

void AppBase::CloseBusyWindow() {
  delete busy_;
  busy_ = nullptr;
}

void AppBase::Pause(uint32_t ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const DWORD passed = GetTickCount() - start;
    if (passed >= ms) return;
    // Waits only for the time left, so a paint after 200 of 500 ms leaves a wait of 300. Keyboard
    // and mouse messages stay queued until the pause is over.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_PAINT) == WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
}
