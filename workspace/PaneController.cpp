/*
 * Gives the workspace's pane controllers their default behaviour. The show and resume calls all
 * end in the base ShowScreen, which sets the band colours and hands the code back. Continue and
 * Back are judged from the window's control and its screen history, and moves are posted as
 * messages. Most other calls pass straight to the window, which is held by a plain pointer and not
 * owned.
 */
#include "workspace/PaneController.h"

#include <cstring>

#include "app/AppBase.h"
#include "kit/ShellHost.h"
#include "workspace/WorkspaceWindow.h"

PaneController::PaneController(WorkspaceWindow* window) : NamedCommandTarget("PaneController"), window_(window) {}

ScreenCode PaneController::ShowScreen(StatusCode* status, ScreenCode code) {
  *status = 0;
  COLORREF text = 0, background = 0;
  GetBandColours(&text, &background, 0);
  ApplyBandColours(text, background);
  return code;
}

ScreenCode PaneController::ResumeScreen(StatusCode* status, ScreenCode code) {
  // The qualified name runs the base version even when a derived controller overrides ShowScreen;
  // the two variants below do the same and ignore their extra arguments.
  return PaneController::ShowScreen(status, code);
}

ScreenCode PaneController::ShowScreenAtPosition(StatusCode* status, ScreenCode code, uint32_t, uint32_t, uint32_t) {
  return PaneController::ShowScreen(status, code);
}

ScreenCode PaneController::ShowScreenAtEntry(StatusCode* status, ScreenCode code, uint16_t, uint32_t) {
  return PaneController::ShowScreen(status, code);
}

void PaneController::InvokeDefaultCommand() {
  AppBase* app = AppBase::Instance();
  if (app == nullptr) return;
  // The first command wins when both are enabled; when neither is, nothing is posted.
  if (app->IsCommandEnabled(kCmdDefaultFirst)) {
    GetShellHost().PostCommand(kCmdDefaultFirst, 0, 0);
  } else if (app->IsCommandEnabled(kCmdDefaultSecond)) {
    GetShellHost().PostCommand(kCmdDefaultSecond, 0, 0);
  }
}

void PaneController::GetBandColours(COLORREF* text, COLORREF* background, int) {
  WorkspaceStyle* style = GetStyle();
  *text = style ? style->bandText : RGB(255, 255, 255);
  *background = style ? style->bandBackground : RGB(16, 57, 148);
}

void PaneController::GetEntryFont(LOGFONTA* out) {
  // Zeroing first leaves the fields not set below at their defaults. If the face name cannot be
  // loaded it stays empty, and GDI picks a face by the other fields.
  std::memset(out, 0, sizeof *out);
  out->lfHeight = 17;
  out->lfWeight = FW_NORMAL;
  char face[LF_FACESIZE] = "";
  ::LoadStringA(GetResourceDll(), 11250, face, LF_FACESIZE);
  std::memcpy(out->lfFaceName, face, LF_FACESIZE);
}

int PaneController::CanContinue() {
  HWND control = window_ && window_->m_hWnd ? ::GetDlgItem(window_->m_hWnd, kContinueControl) : nullptr;
  return control && ::IsWindowEnabled(control) ? 1 : 0;
}

int PaneController::CanGoBack() {
  ScreenHistory* history = window_ ? window_->GetScreenHistory() : nullptr;
  // One entry is the screen now shown, so going back takes at least two.
  return history && history->GetCount() > 1 ? 1 : 0;
}

StatusCode PaneController::GoBack() {
  ScreenHistory* history = window_ ? window_->GetScreenHistory() : nullptr;
  const ScreenHistoryEntry* entry = history ? history->GoBack() : nullptr;
  if (entry == nullptr) return 10250;
  // The index goes into the high word and the low word stays 0: index 3 gives 0x00030000.
  LPARAM lParam = LPARAM(uint32_t(entry->libraryIndex) << 16);
  // window_ needs no check here, since an entry can only have come from its history. Posting lets
  // the current handler finish before the screen changes.
  if (!::PostMessageA(window_->m_hWnd, kMsgGoToScreen, entry->screen, lParam)) return 10250;
  return 0;
}

int PaneController::ApplyBandColours(COLORREF text, COLORREF background) {
  return window_ ? window_->SetScrollColours(text, background) : 0;
}

DocumentObject* PaneController::GetDocument() const { return window_ ? window_->GetDocumentObject() : nullptr; }
FormDocument* PaneController::GetFormDocument() const { return window_ ? window_->GetFormDocument() : nullptr; }
HMODULE PaneController::GetResourceDll() const { return window_ ? window_->GetResourceDll() : nullptr; }
WorkspaceStyle* PaneController::GetStyle() const { return window_ ? window_->GetStyle() : nullptr; }

// This getter and the next three need a window_ that is not null.
void PaneController::GetWorkspaceRect(RECT* out) const { *out = window_->GetPaneAreaRect(); }
void PaneController::GetPaneOffset(POINT* out) const { window_->GetPaneOffset(out); }
void PaneController::GetFirstAreaRect(RECT* out) const { *out = window_->GetFirstAreaRect(); }
void PaneController::GetThirdAreaRect(RECT* out) const { *out = window_->GetThirdAreaRect(); }
void PaneController::SetScrollText(const char* text) {
  if (window_) window_->SetScrollText(text);
}
