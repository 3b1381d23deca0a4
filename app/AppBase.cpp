#include "app/AppBase.h"

#include <algorithm>

#include "app/DocumentObject.h"
#include "app/ShellParts.h"
#include "framework/Wnd.h"
#include "render/DeviceBitmap.h"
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

AppBase::~AppBase() {
  delete busy_;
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
  m_pMainWnd = window;
  OnMainWindowCreated();
  ShowMainWindow();
  return 1;
}

int AppBase::IsPaneSwitchKey(UINT virtualKey) {
  return virtualKey == VK_F6 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 ? 1 : 0;
}

void AppBase::ShowMainWindow() {
  if (m_pMainWnd == nullptr) return;
  m_pMainWnd->ShowWindow(m_nCmdShow);
  m_pMainWnd->UpdateWindow();
}

void AppBase::BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const std::vector<CWnd*> windows = broadcast_;
  for (CWnd* w : windows) {
    if (std::find(broadcast_.begin(), broadcast_.end(), w) == broadcast_.end()) continue;
    if (w->GetSafeHwnd() != nullptr) w->SendMessage(message, wParam, lParam);
  }
}

void AppBase::SetStatusText(const char* text) {
  CWnd* line = GetStatusLine();
  if (line != nullptr && line->GetSafeHwnd() != nullptr) line->SetWindowText(text);
}

void AppBase::AddDocument(DocumentObject* document) {
  if (document != nullptr && std::find(documents_.begin(), documents_.end(), document) == documents_.end())
    documents_.push_back(document);
}

void AppBase::RemoveDocument(DocumentObject* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
  if (activeDocument_ == document) activeDocument_ = nullptr;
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
  if (n == 0 || n >= sizeof path) return CString();
  char* slash = strrchr(path, '\\');
  if (slash == nullptr) return CString();
  slash[1] = '\0';
  return CString(path);
}

void AppBase::SetTipOwner(HWND owner, TipWindow* tip) {
  tipOwner_ = owner;
  tip_ = owner != nullptr ? tip : nullptr;
}

int AppBase::RealizePalette(CWnd* window, int redraw) {
  if (palette_ == nullptr || window == nullptr || window->GetSafeHwnd() == nullptr) return 0;
  HDC dc = ::GetDC(window->GetSafeHwnd());
  HPALETTE old = ::SelectPalette(dc, static_cast<HPALETTE>(palette_->m_hObject), FALSE);
  const UINT changed = ::RealizePalette(dc);
  ::SelectPalette(dc, old, TRUE);
  ::ReleaseDC(window->GetSafeHwnd(), dc);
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

void AppBase::PostCommand(UINT id, LPARAM lParam, UINT code) {
  if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
    m_pMainWnd->PostMessage(WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

LRESULT AppBase::SendCommand(UINT id, LPARAM lParam, UINT code) {
  if (m_pMainWnd == nullptr || m_pMainWnd->GetSafeHwnd() == nullptr) return 0;
  return m_pMainWnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

void AppBase::ShowHelpTopic(uint32_t topic) { WinHelp(topic, HELP_CONTEXT); }

void AppBase::SetPalette(ColourPalette* palette) {
  if (palette == palette_) return;
  delete palette_;
  palette_ = palette;
}

void AppBase::SetColourLookupTable(ColourLookupTable* table) {
  if (table == lookup_) return;
  delete lookup_;
  lookup_ = table;
}

BOOL AppBase::ProcessMessageFilter(int code, LPMSG msg) {
  if (msg != nullptr && TipWindow::RelayIfOwned(tipOwner_, tip_, msg)) return FALSE;
  return CWinApp::ProcessMessageFilter(code, msg);
}

BOOL AppBase::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (handlers_.RouteCommand(id, code, extra, info) != 0) return TRUE;
  return CWinApp::OnCmdMsg(id, code, extra, info);
}

int AppBase::ExitInstance() {
  const int result = CWinApp::ExitInstance();
  documents_.clear();
  activeDocument_ = nullptr;
  SetPalette(nullptr);
  SetColourLookupTable(nullptr);
  handlers_.Remove(nullptr);
  if (g_app == this) g_app = nullptr;
  return result;
}

void AppBase::Broadcast(uint32_t message, uint32_t wParam, FormInstance* instance) {
  BroadcastMessage(message, wParam, reinterpret_cast<LPARAM>(instance));
}

void AppBase::RedrawMainWindow(uint32_t flags) {
  if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr) m_pMainWnd->RedrawWindow(nullptr, nullptr, flags);
}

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
  CloseBusyWindow();
  busy_ = new (std::nothrow) BusyWindow(textId, style);
  if (busy_ != nullptr) busy_->Show(0);
}

void AppBase::SetBusyRange(uint32_t range, uint16_t barColour, uint16_t fillColour) {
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
    const DWORD passed = GetTickCount() - start;
    if (passed >= ms) return;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_PAINT) == WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    }
  }
}
