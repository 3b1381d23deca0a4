/*
 * Shows one form of the return inside an interview page: a bold title and a frame drawn through a
 * node tree, and a panel that hosts the form's field window. BindFields drives it: the panel
 * switches to the binding's form instance and field, then the title is taken from the field window
 * and title, panel and frame are laid out again. Constructors report failure through the status
 * argument, so callers must test it before using the object. The page window deletes itself once
 * its window is destroyed, and clears the owner's pointer then.
 */
#include "pages/PageWindow.h"

#include <algorithm>
#include <cstring>

#include "document/FieldBinding.h"
#include "document/FormInstance.h"
#include "fields/FieldGrid.h"
#include "fields/FieldGridWindow.h"
#include "framework/Afx.h"
#include "kit/ShellHost.h"
#include "pages/PageController.h"
#include "render/DisplayMetrics.h"
#include "ui/FieldEditWindow.h"
#include "workspace/WorkspaceTabs.h"
#include "workspace/WorkspaceWindow.h"

namespace {

const COLORREF kFrameColour = RGB(110, 109, 97);
const COLORREF kTitleColour = RGB(16, 57, 148);
const COLORREF kPageBackground = RGB(255, 255, 255);
const char kInitialTitle[] = "Form";

}  // namespace

// ------------------------------------------------------------ FieldHostPanel

IMPLEMENT_DYNAMIC(FieldHostPanel, HostPanel)

BEGIN_MESSAGE_MAP(FieldHostPanel, HostPanel)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

FieldHostPanel::FieldHostPanel(StatusCode* status, CWnd* parent, const RECT& rect, UINT id, DocumentObject* document)
    : document_(document) {
  SetDocument(document);
  if (*status != kStatusOk) return;
  if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_GROUP, rect, parent, id)) *status = 4;
}

FieldHostPanel::~FieldHostPanel() { DestroyFieldWindow(); }

void FieldHostPanel::DestroyFieldWindow() {
  FieldGridWindow* field = field_;
  // The members are cleared before the commit and the destruction, so that calls arriving
  // meanwhile find no field window. The edit is committed while the window still exists, and the
  // object is deleted last.
  field_ = nullptr;
  shown_ = nullptr;
  SetChild(nullptr);
  if (field == nullptr) return;
  if (field->m_hWnd != nullptr) {
    field->CommitEdit();
    field->DestroyWindow();
  }
  delete field;
}

// WM_DESTROY reaches a parent before its children, so the field window is still there and its
// active cell can be committed.
void FieldHostPanel::OnDestroy() {
  // No message box while windows go: a value the field refuses stays unstored.
  FieldGrid* grid = field_ != nullptr && field_->m_hWnd != nullptr ? field_->GetFieldGrid() : nullptr;
  if (grid != nullptr) grid->CommitActive(0);
  HostPanel::OnDestroy();
}

// Returns a field window ready for use, or null with the status set; a half-made one is deleted
// here, so the caller has nothing to free. Status 3 means no memory, 4 that the window could not
// be created.
FieldGridWindow* FieldHostPanel::CreateFieldWindow(StatusCode* status, CWnd* parent, FormInstance* instance) {
  FieldEditOptions options;
  options.fitWidth = 100;
  options.margins = {9, 5, 9, 5};
  options.horizontalBar = 0;
  auto* field = new (std::nothrow) FieldGridWindow(status, document_, instance, FieldGridWindow::kViewDocument,
                                                   options);
  if (field == nullptr) {
    *status = 3;
    return nullptr;
  }
  if (*status != kStatusOk) {
    delete field;
    return nullptr;
  }
  CRect client(0, 0, 0, 0);
  if (parent != nullptr && parent->m_hWnd != nullptr) parent->GetClientRect(&client);
  if (!field->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, client, parent,
                     kPageFieldWindowId)) {
    delete field;
    *status = 4;
    return nullptr;
  }
  field->SetEntryMode(EntryModeOperation());
  return field;
}

// Shows the binding's form and moves to its field. Status 4 stands for a null binding or a field
// window that could not be made, 118 for a binding without a form instance; other failures pass
// through unchanged.
StatusCode FieldHostPanel::BindFieldBinding(FieldBinding* binding) {
  if (binding == nullptr) return 4;
  StatusCode status = kStatusOk;
  FormInstance* instance = binding->GetFormInstance(&status);
  if (status != kStatusOk) return status;
  if (instance == nullptr) return 118;
  const uint16_t field = binding->GetFieldNumber(&status);
  if (status != kStatusOk) return status;
  const uint16_t sub = binding->GetSubPosition();
  // Moving between fields of the same instance keeps the field window; another instance replaces
  // it, and destroying the old one commits its edit first.
  if (instance != shown_ || field_ == nullptr) {
    DestroyFieldWindow();
    field_ = CreateFieldWindow(&status, this, instance);
    if (field_ == nullptr) return status != kStatusOk ? status : 4;
    // Set only after success: when creation fails, both members stay null and the next call tries
    // again.
    shown_ = instance;
    SetChild(field_);
    Layout(1);
  }
  // The line being answered shows highlighted; a form without that field
  // on its page still shows.
  if (field != 0) field_->GoToField(field, sub, 1, 0);
  field_->Invalidate(FALSE);
  return kStatusOk;
}

TextString& FieldHostPanel::GetPanelTitle(TextString& out) {
  if (field_ == nullptr) {
    out.AssignText("");
    return out;
  }
  return field_->GetTitle(out);
}

void FieldHostPanel::PassFocusValue(int32_t value) { focusValue_ = value; }

void FieldHostPanel::ShowContent(int show) {
  if (m_hWnd == nullptr) return;
  ::ShowWindow(m_hWnd, show);
  if (field_ != nullptr && field_->m_hWnd != nullptr) ::ShowWindow(field_->m_hWnd, show);
}

// The field window gets each command first, and the panel's own handling sees only what it leaves.
BOOL FieldHostPanel::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (field_ != nullptr && field_->m_hWnd != nullptr && field_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    return TRUE;
  }
  return HostPanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ------------------------------------------------------------ PageFieldPanel

IMPLEMENT_DYNAMIC(PageFieldPanel, FieldHostPanel)

PageFieldPanel::PageFieldPanel(StatusCode* status, PageWindow* page, const RECT& rect, DocumentObject* document)
    : FieldHostPanel(status, page, rect, kPageWindowId, document), page_(page) {}

FieldGridWindow* PageFieldPanel::CreateFieldWindow(StatusCode* status, CWnd* parent, FormInstance* instance) {
  FieldGridWindow* field = FieldHostPanel::CreateFieldWindow(status, parent, instance);
  if (field != nullptr) field->SetPromoteOnAction(1);
  return field;
}

// ---------------------------------------------------------------- PageWindow

IMPLEMENT_DYNAMIC(PageWindow, CWnd)

BEGIN_MESSAGE_MAP(PageWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(kMsgFormInstanceDone, OnFormInstanceDone)
END_MESSAGE_MAP()

PageWindow::PageWindow(StatusCode* status, CWnd* workspace, const RECT& rect, PageWindow** owner,
                       DocumentObject* document)
    : parent_(workspace), workspace_(dynamic_cast<WorkspaceWindow*>(workspace)), owner_(owner) {
  if (document == nullptr && workspace_ != nullptr) document = workspace_->GetDocumentObject();
  // Set before anything can fail, so the owner's pointer names this object even when the status
  // reports an error; the destructor takes it back.
  if (owner_ != nullptr) *owner_ = this;
  // root -> container -> (frame, title node -> title text)
  root_.AddChild(&container_);
  frame_.Set(kFrameColour, 1);
  container_.SetBackground(kPageBackground);
  container_.AddChild(&frame_);
  container_.AddChild(&titleNode_);
  titleNode_.SetBackground(kPageBackground);
  titleNode_.SetFlags(1, 1);
  titleNode_.GetContentNode()->AddChild(&titleText_);
  TextStyle& style = titleText_.Style();
  if (workspace_ != nullptr) {
    HFONT font = workspace_->GetScreenFont(WorkspaceWindow::kBodyFont);
    LOGFONTA log;
    // The font is copied only when the whole LOGFONTA was filled in; otherwise the style keeps the
    // font it has.
    if (font != nullptr && ::GetObjectA(font, sizeof log, &log) == sizeof log) {
      log.lfWeight = FW_BOLD;
      style.SetFont(log);
    }
  }
  style.SetMode(1);
  style.SetForeColour(kTitleColour);
  style.SetDrawFlags(DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);

  // The node tree is complete before the first early return, because the destructor unhooks all of
  // it however far construction got.
  if (*status != kStatusOk) return;
  if (parent_ == nullptr || parent_->m_hWnd == nullptr ||
      !Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_GROUP, rect, parent_, kPageWindowId)) {
    *status = 4;
    return;
  }
  root_.SetWindow(m_hWnd);
  root_.AddChildWindowId(kPageWindowId);
  GetShellHost().RegisterWindow(this);
  // Remembered so that the destructor unregisters only a window that was registered.
  registered_ = true;
  *status = SetTitle(kInitialTitle);
  if (*status != kStatusOk) return;
  const RECT inner = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  panel_ = new (std::nothrow) PageFieldPanel(status, this, inner, document);
  if (panel_ == nullptr) {
    *status = 3;
    return;
  }
  if (*status != kStatusOk) return;
  Layout();
}

PageWindow::~PageWindow() {
  // The slot is cleared only while it still names this window, so a page stored there since is
  // left alone.
  if (owner_ != nullptr && *owner_ == this) *owner_ = nullptr;
  if (registered_) GetShellHost().UnregisterWindow(this);
  // A window destroyed with the workspace leaves no tab behind.
  WorkspaceTabs* tabs = workspace_ != nullptr ? workspace_->GetTabs() : nullptr;
  const uint16_t tab = tabs != nullptr ? tabs->FindPage(this) : uint16_t(0xFFFF);
  if (tab != 0xFFFF) tabs->RemovePage(tab);
  if (panel_ != nullptr) {
    if (panel_->m_hWnd != nullptr) panel_->DestroyWindow();
    delete panel_;
    panel_ = nullptr;
  }
  // The nodes are members of this object, so they are unhooked from the innermost outwards before
  // they go.
  titleNode_.GetContentNode()->RemoveChild(titleText_.GetNumber());
  container_.RemoveChild(titleNode_.GetNumber());
  container_.RemoveChild(frame_.GetNumber());
  root_.RemoveChild(container_.GetNumber());
}

// The object must therefore come from new, and nobody may touch or delete it after its window is
// destroyed.
void PageWindow::PostNcDestroy() { delete this; }

StatusCode PageWindow::SetTitle(const char* text) {
  title_.AssignText(text != nullptr ? text : "");
  titleText_.Style().SetText(title_.Text());
  if (m_hWnd != nullptr) ::SetWindowTextA(m_hWnd, title_.Text());
  return LayoutTitle();
}

// Puts the title at the pane offset, 2 pixels from the top. With offset 12 and a text of 80 by 16
// the title rectangle is {12, 2, 92, 18}, and the text inside the node starts again at 0, 0.
// Layout uses its bottom, so this runs first.
StatusCode PageWindow::LayoutTitle() {
  POINT offset = {0, 0};
  if (workspace_ != nullptr) workspace_->GetPaneOffset(&offset);
  SIZE size = {0, 0};
  if (titleText_.Style().Measure(&size) != kStatusOk) return 10250;
  titleRect_ = {offset.x, 2, offset.x + size.cx, 2 + size.cy};
  titleNode_.SetRect(titleRect_);
  titleText_.SetRect({0, 0, size.cx, size.cy});
  return kStatusOk;
}

void PageWindow::Layout() {
  // WM_SIZE can arrive while the window is being created, before there is a panel; the constructor
  // calls Layout again at its end.
  if (panel_ == nullptr || m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  root_.SetRect(client);
  container_.SetRect(client);
  POINT offset = {0, 0};
  if (workspace_ != nullptr) workspace_->GetPaneOffset(&offset);
  RECT r = {client.left + offset.x, client.top + 10, client.right - offset.x, client.bottom - 10};
  // When the workspace has control 21050, the panel's right edge follows that control instead of
  // the pane offset.
  HWND next = parent_ != nullptr && parent_->m_hWnd != nullptr ? ::GetDlgItem(parent_->m_hWnd, 21050) : nullptr;
  if (next != nullptr) {
    RECT button;
    ::GetWindowRect(next, &button);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&button), 2);
    r.right = button.right - 6;
  }
  // Replaces the provisional top. In a 600 by 400 client with offset 12, title bottom 18 and the
  // control's right edge at 580, the panel becomes {12, 20, 574, 390}.
  r.top = titleRect_.bottom + 2;
  // A very small window would turn the rectangle inside out; it collapses to zero width or height
  // instead.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  if (panel_->m_hWnd != nullptr) ::MoveWindow(panel_->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  ::InflateRect(&r, 1, 1);
  // One pixel larger on each side than the panel, which would otherwise cover the frame.
  frame_.SetRect(r);
}

StatusCode PageWindow::BindFields(FieldBinding* binding) {
  if (panel_ == nullptr) return 4;
  StatusCode status = panel_->BindFieldBinding(binding);
  if (status != kStatusOk) return status;
  TextString title;
  panel_->GetPanelTitle(title);
  // The panel has already switched to the new form when this fails; only the old title stays.
  if (title.Text() == nullptr || title.Text()[0] == '\0') return 10250;
  if (std::strcmp(title.Text(), title_.Text() != nullptr ? title_.Text() : "") == 0) return kStatusOk;
  // Kept because SetTitle overwrites titleRect_, and the old width is needed for the repaint.
  const RECT old = titleRect_;
  status = SetTitle(title.Text());
  if (status != kStatusOk) return status;
  // A shorter title repaints the old one's width, so none of it stays.
  titleInvalid_ = titleRect_;
  titleInvalid_.right = std::max(titleRect_.right, old.right);
  titleInvalid_.bottom = std::max(titleRect_.bottom, old.bottom);
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, &titleInvalid_, FALSE);
  // A title of another height moves the top of the panel and frame.
  Layout();
  return kStatusOk;
}

void PageWindow::PassFocusValue(int32_t value) {
  if (panel_ != nullptr) panel_->PassFocusValue(value);
}

void PageWindow::ShowContent(int show) {
  if (panel_ != nullptr) panel_->ShowContent(show);
}

void PageWindow::OnFirstShow() {
  if (GetPlatformKind() == 3 || panel_ == nullptr) return;
  FieldGridWindow* field = panel_->GetFieldWindow();
  FieldGrid* grid = field != nullptr ? field->GetFieldGrid() : nullptr;
  if (grid == nullptr || grid->GetActiveCell() == nullptr) return;
  uint16_t f = 0, s = 0;
  field->GetPosition(f, s);
  // Goes again to the position the field window already holds, with the last two arguments the
  // reverse of those used when binding; field 0 means there is none.
  if (f != 0) field->GoToField(f, s, 0, 1);
}

BOOL PageWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (panel_ != nullptr && panel_->m_hWnd != nullptr && panel_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) {
    return TRUE;
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT PageWindow::OnFormInstanceDone(WPARAM wParam, LPARAM lParam) {
  // The sender must pass a FormInstance pointer in lParam; without a controller the message is
  // dropped.
  if (controller_ != nullptr) controller_->OnInstanceChanged(uint32_t(wParam), reinterpret_cast<FormInstance*>(lParam));
  return 0;
}

void PageWindow::OnPaint() { root_.Paint(m_hWnd); }

// Reports the background as erased, so Windows does not fill it first; the container node, as
// large as the client area, brings the white background when the tree is painted.
BOOL PageWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void PageWindow::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Layout();
}
