#include "kit/ShellHost.h"

#include <vector>

#include "framework/App.h"
#include "framework/Wnd.h"

namespace {

ShellHost g_defaultHost;
ShellHost* g_host = nullptr;
std::vector<FrameShownHook> g_frameShown;

}  // namespace

void ShellHost::SetTipOwner(HWND, TipWindow*) {}
int ShellHost::RealizePalette(CWnd*, int) { return 0; }
void ShellHost::RegisterWindow(CWnd*) {}
void ShellHost::UnregisterWindow(CWnd*) {}

void ShellHost::PostCommand(UINT id, LPARAM lParam, UINT code) {
  CWnd* main = AfxGetMainWnd();
  if (main != nullptr && main->m_hWnd != nullptr) {
    ::PostMessageA(main->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), lParam);
  }
}

LRESULT ShellHost::SendCommand(UINT id, LPARAM lParam, UINT code) {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || main->m_hWnd == nullptr) return 0;
  return ::SendMessageA(main->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code), lParam);
}

DocumentObject* ShellHost::GetActiveDocument() { return nullptr; }
void ShellHost::ShowHelpTopic(uint32_t) {}
StatusCode ShellHost::AddDocumentWindow(DocumentObject*, CWnd*) { return kStatusWindowRefused; }
void ShellHost::RemoveDocumentWindow(DocumentObject*, CWnd*) {}
StatusCode ShellHost::OpenDocumentWindow(DocumentObject*, CWnd*, int, const char*, CWnd*) {
  return kStatusWindowRefused;
}

CWnd* ShellHost::GetDockBar(DWORD) { return nullptr; }
void ShellHost::PostBroadcast(UINT, WPARAM, LPARAM) {}
FormDocument* ShellHost::GetActiveReturn(DocumentObject*) { return nullptr; }
CWnd* ShellHost::GetFormWindow(DocumentObject*, size_t) { return nullptr; }

void AddFrameShownHook(FrameShownHook hook) {
  if (hook == nullptr) return;
  for (FrameShownHook h : g_frameShown)
    if (h == hook) return;
  g_frameShown.push_back(hook);
}

void RunFrameShownHooks() {
  std::vector<FrameShownHook> hooks;
  hooks.swap(g_frameShown);
  for (FrameShownHook h : hooks) h();
}

ShellHost& GetShellHost() { return g_host != nullptr ? *g_host : g_defaultHost; }
void SetShellHost(ShellHost* host) { g_host = host; }
