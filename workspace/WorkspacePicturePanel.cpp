/*
 * Shows one media clip panel over the workspace window and passes its list button on to a
 * program-wide opener. ShowPicturePanel makes the panel when none exists, keeps it in
 * picturePanel_ and reuses it for later clips, moving it under whichever owner window asks. Hiding
 * closes the clip but keeps the window, while DestroyPicturePanel deletes the panel so that a
 * later show makes a new one.
 */
#include "workspace/WorkspacePicturePanel.h"

#include "app/AppBase.h"
#include "foundation/ResourceScope.h"
#include "workspace/PaneController.h"
#include "workspace/WorkspaceWindow.h"

namespace {
PictureListOpener* g_opener = nullptr;
}  // namespace

void SetPictureListOpener(PictureListOpener* opener) { g_opener = opener; }
PictureListOpener* GetPictureListOpener() { return g_opener; }

WorkspacePicturePanel::WorkspacePicturePanel(CWnd* owner, DocumentObject* document)
    : PicturePanel(owner), document_(document) {
  SetDataFolder(static_cast<const char*>(AppBase::GetProgramFolder()));
}

void WorkspacePicturePanel::OnListButton() {
  const MediaClipSpec* clip = GetClip();
  const char* name = clip ? clip->GetName() : nullptr;
  if (name == nullptr || g_opener == nullptr) return;
  // The clip's second name comes first, then its file name; with neither, the opener gets an empty
  // string, not null.
  const char* text = clip->GetSecondName() ? clip->GetSecondName() : clip->GetFileName();
  g_opener->OpenPictureList(document_, name, text ? text : "", this);
}

CWnd* WorkspaceWindow::ShowPicturePanel(int dx, int dy, const char* name, CWnd* owner) {
  // A null name means hide, so a panel is never made just to be hidden.
  if (picturePanel_ == nullptr && name == nullptr) return nullptr;
  if (m_hWnd == nullptr) return nullptr;
  if (owner == nullptr) owner = this;
  if (picturePanel_ == nullptr) {
    // The panel's template and pictures are the program's own.
    ResourceScope scope(AfxGetInstanceHandle());
    auto* panel = new (std::nothrow) WorkspacePicturePanel(this, document_);
    if (panel == nullptr) return nullptr;
    if (panel->CreatePanel(0, 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0xFFFF) != 0 || panel->m_hWnd == nullptr) {
      delete panel;
      return nullptr;
    }
    // Stored only once its window exists, so a failed creation leaves picturePanel_ null and the
    // next call tries again.
    picturePanel_ = panel;
  }
  if (::GetParent(picturePanel_->m_hWnd) != owner->m_hWnd) ::SetParent(picturePanel_->m_hWnd, owner->m_hWnd);
  if (name == nullptr) {
    picturePanel_->Close();
    picturePanel_->ShowWindow(SW_HIDE);
    return nullptr;
  }
  RECT pane = {0, 0, 0, 0};
  if (controller_) controller_->GetContentRect(&pane);
  // Computed in the workspace's client coordinates, then mapped to the owner's: content left 10,
  // pane offset 5 and dx 20 give x = 35 before mapping. Without a controller the pane's top counts
  // as 0.
  POINT at = {content_.left + paneOffset_.x + dx, pane.top + paneOffset_.y + dy};
  ::MapWindowPoints(m_hWnd, owner->m_hWnd, &at, 1);
  ::SetWindowPos(picturePanel_->m_hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The scope used for creation has ended, and a reused panel skipped it, so loading the clip
  // needs its own.
  ResourceScope scope(AfxGetInstanceHandle());
  if (picturePanel_->SetClip(name) != 0 || picturePanel_->ShowPicture(0) != 0) {
    picturePanel_->Close();
    picturePanel_->ShowWindow(SW_HIDE);
    return nullptr;
  }
  ::ShowWindow(picturePanel_->m_hWnd, SW_SHOW);
  return picturePanel_;
}

CWnd* WorkspaceWindow::GetPicturePanel() const { return picturePanel_; }

void WorkspaceWindow::HidePicturePanel() {
  if (picturePanel_ == nullptr || picturePanel_->m_hWnd == nullptr) return;
  picturePanel_->Close();
  picturePanel_->ShowWindow(SW_HIDE);
}

int WorkspaceWindow::IsPicturePanelShown() const {
  return picturePanel_ && picturePanel_->m_hWnd && ::IsWindowVisible(picturePanel_->m_hWnd) ? 1 : 0;
}

int WorkspaceWindow::PicturePanelKey(MSG* msg) {
  if (!IsPicturePanelShown()) return 0;
  return picturePanel_->OnKey(UINT(msg->wParam));
}

void WorkspaceWindow::DestroyPicturePanel() {
  delete picturePanel_;
  picturePanel_ = nullptr;
}
