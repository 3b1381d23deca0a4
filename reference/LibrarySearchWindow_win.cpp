/*
 * Lets the user query a library and jump to what was found. Typing or selecting a row refreshes
 * which controls are enabled; a search passes from RunSearch to RunLibrarySearch, which fills
 * results_, and Refresh then rebuilds the list and count line from it. GoToResult hands the
 * selected reference to the owning library window. LibraryCommand creates the search window on
 * demand and shares a slot pointer with it, which the window clears when it is destroyed. Closing
 * hides the window's own frame instead of destroying it, so the query and results are still there
 * when it is shown again.
 */
#include "reference/LibrarySearchWindow.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/DocumentObject.h"
#include "framework/App.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "kit/PanelFrame.h"
#include "kit/ShellHost.h"
#include "reference/LibraryProgressDialog.h"
#include "reference/LibraryWindow.h"

namespace {

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Adds one part to a line with a single blank between parts: "Done." then "3 found" gives "Done. 3
// found". Null or empty text adds nothing, so no stray blank appears.
void Append(TextString& line, const char* text) {
  if (!text || !*text) return;
  if (line.Length()) line.AppendBytes(" ", 1);
  line.AppendBytes(text, std::strlen(text));
}

}  // namespace

// --- search window ---

IMPLEMENT_DYNAMIC(LibrarySearchWindow, TemplatePanel)

BEGIN_MESSAGE_MAP(LibrarySearchWindow, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_EN_CHANGE(kItemQuery, OnQueryChange)
  ON_COMMAND(kItemSearch, OnSearch)
  ON_COMMAND(kCmdGoToResult, OnGoToResult)
  ON_LBN_DBLCLK(kItemResults, OnGoToResult)
  ON_LBN_SELCHANGE(kItemResults, OnQueryChange)
  ON_COMMAND(kCmdToggleKeepOpen, OnToggleKeepOpen)
  ON_COMMAND(kCmdSearchClose, OnClose)
  ON_COMMAND(kCmdSearchInfo, OnInfo)
  ON_UPDATE_COMMAND_UI(kItemSearch, OnUpdateSearch)
  ON_UPDATE_COMMAND_UI(kCmdGoToResult, OnUpdateGoToResult)
  ON_UPDATE_COMMAND_UI(kCmdSearchHeld, OnUpdateHeld)
  ON_UPDATE_COMMAND_UI(kCmdSearchClose, OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(kCmdSearchInfo, OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(kCmdToggleKeepOpen, OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(kItemRefine, OnUpdateRefine)
END_MESSAGE_MAP()

LibrarySearchWindow::LibrarySearchWindow(LibrarySearchWindow** ownerSlot, LibraryFactory* factory,
                                         LibraryViewWindow* owner, uint16_t templateId)
    : TemplatePanel(owner ? owner->GetDocument() : nullptr, kStringSearchTitle, templateId, nullptr, 0, 0),
      ownerSlot_(ownerSlot), factory_(factory), owner_(owner) {
  // The owner's slot is set here, before a window handle exists, which is why LibraryCommand::Open
  // tests both window_ and its m_hWnd.
  if (ownerSlot_) *ownerSlot_ = this;
}

LibrarySearchWindow::~LibrarySearchWindow() {
  // Another window may have taken the slot since, so it is cleared only while it still names this
  // one.
  if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
  // A document that took the window forgets it.
  if (DocumentObject* document = GetDocument()) {
    if (document->HasWindow(this)) document->RemoveWindow(this);
  }
  // The frame goes with the window it holds.
  if (CFrameWnd* frame = GetOwnFrame()) {
    frame->DestroyWindow();
  } else if (m_hWnd) {
    DestroyWindow();
  }
  delete list_;
  list_ = nullptr;
}

PanelFrame* LibrarySearchWindow::CreateFrame(int kind) { return kind == 1 ? new PanelToolFrame(this) : nullptr; }

BOOL LibrarySearchWindow::CreateInFrame(CWnd* owner) {
  PanelFrame* frame = CreateFrame(1);
  if (!frame) return FALSE;
  TextString title;
  GetTitle(title);
  if (!frame->CreateFrameWindow(title.Text(), owner)) return FALSE;
  // The frame fits the template's size.
  CRect r = GetTemplateRect();
  // The template gives the client size, and AdjustWindowRectEx moves the edges outward, so left
  // and top can become negative. The width is therefore right minus left: -8 and 308 give 316 for
  // a client 300 wide.
  RECT outer = {0, 0, r.Width(), r.Height()};
  CFrameWnd* w = frame->Frame();
  ::AdjustWindowRectEx(&outer, DWORD(::GetWindowLongA(w->m_hWnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongA(w->m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(w->m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateStates();
  return TRUE;
}

// The window has its own frame only when its parent is a PanelToolFrame that names this window as
// its panel. FromHandlePermanent finds just the objects already attached to a handle and makes no
// temporary wrapper, so a foreign parent gives null.
CFrameWnd* LibrarySearchWindow::GetOwnFrame() const {
  if (!m_hWnd) return nullptr;
  PanelToolFrame* frame = DYNAMIC_DOWNCAST(PanelToolFrame, CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  return frame && frame->GetPanel() == this ? frame : nullptr;
}

int LibrarySearchWindow::OnCreate(LPCREATESTRUCT cs) {
  if (TemplatePanel::OnCreate(cs) == -1) return -1;
  if (!list_) return -1;  // the template has no results list
  SetTitle(kStringSearchTitle);
  LayoutStep();
  Refresh();
  return 0;
}

int LibrarySearchWindow::CreateItem(const TemplateItem& item) {
  if (item.id != kItemResults) return TemplatePanel::CreateItem(item);
  if (list_) return 0;
  // The smart pointer frees the control if Create fails; once released, the control belongs to
  // list_ until the destructor deletes it.
  std::unique_ptr<ListControl> list(new ListControl(25600, 0, nullptr, 0));
  if (!list || !list->Create(item.style | WS_CHILD, item.Rect(), this, item.id)) return 0;
  if (GetPanelFont()) list->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetPanelFont()), 0);
  list_ = list.release();
  Register(item, list_);
  return 1;
}

void LibrarySearchWindow::OnSize(UINT type, int cx, int cy) {
  TemplatePanel::OnSize(type, cx, cy);
  if (type == SIZE_MINIMIZED) return;
  LayoutStep();
}

// Children in the lower right part keep their distances to the right and
// bottom edges; the results list stretches to them.
void LibrarySearchWindow::LayoutStep() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (CFrameWnd* frame = GetOwnFrame()) {
    if (frame->IsIconic()) return;
  }
  CRect tpl = GetTemplateRect();
  CSize size(client.Width(), client.Height());
  for (const LayoutRecord& r : LayoutRecords()) {
    if (!::IsWindow(r.hwnd)) continue;
    CRect place;
    if (r.id == kItemResults) {
      place = AnchorRect(r, size, CSize(-1, -1), Anchor::Stretch, Anchor::Stretch);
    } else {
      // An item keeps its distance to the far edge when its template corner lies past the middle:
      // in a template 300 wide, a left of 200 is anchored to the right and a left of 100 is not.
      // Items that are near on both axes are skipped, because their place does not depend on the
      // window's size.
      Anchor h = r.left > tpl.Width() / 2 ? Anchor::Far : Anchor::Near;
      Anchor v = r.top > tpl.Height() / 2 ? Anchor::Far : Anchor::Near;
      if (h == Anchor::Near && v == Anchor::Near) continue;
      place = AnchorRect(r, size, CSize(-1, -1), h, v);
    }
    ::SetWindowPos(r.hwnd, nullptr, place.left, place.top, place.Width(), place.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

BOOL LibrarySearchWindow::EraseBackground(CDC* dc) {
  if (!dc || !m_hWnd) return FALSE;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc->GetSafeHdc(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
  return TRUE;
}

int LibrarySearchWindow::HasQuery() const {
  HWND query = m_hWnd ? ::GetDlgItem(m_hWnd, kItemQuery) : nullptr;
  return query && ::GetWindowTextLengthA(query) > 0 ? 1 : 0;
}

void LibrarySearchWindow::UpdateStates() {
  if (!m_hWnd) return;
  // This sends update requests through OnCmdMsg with a code other than CN_COMMAND, so they do not
  // lead back here. FALSE leaves controls without an update handler as they are.
  UpdateDialogControls(this, FALSE);
  CFrameWnd* frame = GetOwnFrame();
  if (HWND keep = ::GetDlgItem(m_hWnd, kItemKeepOpen)) ::ShowWindow(keep, frame ? SW_SHOWNA : SW_HIDE);
  if (frame) {
    TextString title;
    GetTitle(title);
    frame->SetWindowText(title.Text());
  }
}

BOOL LibrarySearchWindow::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Update requests, handler lookups (pHandlerInfo set) and commands sent from inside another
  // command go straight to the base class. Without inCommand_, a nested command would refresh the
  // states while the outer one is still running; this way the outermost command does it after its
  // handler returns.
  if (nCode != CN_COMMAND || pHandlerInfo || inCommand_)
    return TemplatePanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  // A command: handled with the library's drawing held, the states after.
  inCommand_ = true;
  BOOL handled = TemplatePanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  inCommand_ = false;
  UpdateStates();
  return handled;
}

// Without a window, a library or query text it fails and leaves the old results listed. Once the
// search starts they are gone, even if it fails, because RunLibrarySearch empties results_ before
// it asks the engine.
StatusCode LibrarySearchWindow::RunSearch() {
  LibrarySource* source = owner_ ? owner_->GetSource() : nullptr;
  if (!m_hWnd || !source || !HasQuery()) return kStatusGeneralFailure;
  char query[512] = "";
  ::GetDlgItemTextA(m_hWnd, kItemQuery, query, sizeof query);
  // This is read before the run, which empties results_. A checked box with nothing listed means a
  // full search.
  int refine = IsDlgButtonChecked(kItemRefine) == BST_CHECKED && results_.GetCount() > 0 ? 1 : 0;
  HWND root = owner_->m_hWnd ? ::GetAncestor(owner_->m_hWnd, GA_ROOT) : nullptr;
  CWnd* frame = root ? CWnd::FromHandle(root) : nullptr;
  // The search window's own frame is held too: no second search from inside
  // the first one's progress callback.
  CFrameWnd* own = GetOwnFrame();
  HWND held = own ? own->m_hWnd : m_hWnd;
  BOOL wasEnabled = ::IsWindowEnabled(held);
  ::EnableWindow(held, FALSE);
  message_.AssignText("");
  lastStatus_ = RunLibrarySearch(source, query, refine, results_, message_, frame);
  if (wasEnabled) ::EnableWindow(held, TRUE);
  if (lastStatus_ == kStatusTooManyHits || lastStatus_ == kStatusOk) SetLibraryCancel(0);
  Refresh();
  return lastStatus_;
}

// The count line joins up to three parts: the engine's message, the count or the no-results text,
// and a further note when the search reported too many hits.
void LibrarySearchWindow::Refresh() {
  if (!m_hWnd) return;
  uint16_t count = results_.GetCount();
  TextString line;
  Append(line, message_.Text());
  if (count == 0) {
    Append(line, LoadText(kStringNoResults));
  } else {
    char text[256];
    std::snprintf(text, sizeof text, LoadText(kStringResultCount), int(count));
    Append(line, text);
  }
  if (lastStatus_ == kStatusTooManyHits) Append(line, LoadText(kStringFirstFifty));
  ::SetDlgItemTextA(m_hWnd, kItemCount, line.Text());

  readFailed_ = 0;
  if (list_ && list_->m_hWnd) {
    list_->SetRedraw(FALSE);
    list_->ResetContent();
    for (uint16_t i = 0; i < count; ++i) {
      StatusCode status = kStatusOk;
      ReferenceItem* reference = results_.GetAt(status, i);
      if (!reference) {
        readFailed_ = 1;
        continue;
      }
      list_->AddLine(reference->title.Text(), i, -1);
    }
    list_->SetRedraw(TRUE);
    list_->Invalidate(TRUE);
    list_->UpdateWindow();
    // The first row is preselected unless an entry could not be read. UpdateStates comes after
    // this because the go-to command depends on the selection.
    if (!readFailed_ && list_->GetCount() > 0) list_->SetCurSel(0);
  }
  UpdateStates();
}

void LibrarySearchWindow::GoToResult() {
  if (!list_ || !list_->m_hWnd || list_->GetCount() <= 0 || !owner_) return;
  int selected = list_->GetCurSel();
  if (selected < 0) return;
  StatusCode status = kStatusOk;
  ReferenceItem* found = results_.GetAt(status, uint16_t(selected));
  if (!found) return;
  // found points into results_, so ShowReference gets a copy that does not depend on that entry.
  ReferenceItem target;
  target.CopyFrom(*found);
  target.collection = found->collection;
  int keepOpen = IsDlgButtonChecked(kItemKeepOpen) == BST_CHECKED;
  CFrameWnd* frame = GetOwnFrame();
  // The frame is hidden before the focus moves to the library window. With keep-open checked, the
  // focus returns here only if the reference could be shown.
  if (frame && !keepOpen) frame->ShowWindow(SW_HIDE);
  if (owner_->m_hWnd) owner_->SetFocus();
  if (owner_->ShowReference(target, 1, 1) == kStatusOk && keepOpen) SetFocus();
}

// Serves both the query field and the list selection, since each decides whether a command is
// enabled.
void LibrarySearchWindow::OnQueryChange() { UpdateStates(); }
void LibrarySearchWindow::OnSearch() {
  if (HasQuery()) RunSearch();
}
void LibrarySearchWindow::OnGoToResult() { GoToResult(); }
void LibrarySearchWindow::OnToggleKeepOpen() {
  CheckDlgButton(kItemKeepOpen, IsDlgButtonChecked(kItemKeepOpen) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
}
// Does nothing while another window holds the panel, as there is then no frame of its own to hide.
void LibrarySearchWindow::OnClose() {
  if (CFrameWnd* frame = GetOwnFrame()) frame->ShowWindow(SW_HIDE);
}
void LibrarySearchWindow::OnInfo() {
  LibraryInfoDialog info(kDialogLibraryInfo, kStringLibraryInfo, GetOwnFrame() ? GetOwnFrame() : GetParent());
  info.DoModal();
}
void LibrarySearchWindow::OnUpdateSearch(CCmdUI* ui) { ui->Enable(HasQuery()); }
void LibrarySearchWindow::OnUpdateGoToResult(CCmdUI* ui) {
  ui->Enable(list_ && list_->m_hWnd && list_->GetCurSel() >= 0);
}
void LibrarySearchWindow::OnUpdateHeld(CCmdUI* ui) {
  int held = GetOwnFrame() ? 0 : 1;
  ui->Enable(held);
  ui->SetCheck(held);
}
void LibrarySearchWindow::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }
void LibrarySearchWindow::OnUpdateRefine(CCmdUI* ui) { ui->Enable(results_.GetCount() > 0); }

// --- information dialog ---

LibraryInfoDialog::LibraryInfoDialog(UINT templateId, UINT textId, CWnd* parent)
    : BaseDialog(templateId, parent), textId_(textId) {}

SIZE LibraryInfoDialog::ContentSize() {
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  return SIZE{client.right, client.bottom};
}

BOOL LibraryInfoDialog::OnInitDialog() {
  BOOL result = BaseDialog::OnInitDialog();
  CString text;
  if (text.LoadString(textId_)) SetDlgItemText(1000, text);
  HWND close = ::GetDlgItem(m_hWnd, IDCANCEL);
  if (close) {
    RECT r;
    ::GetWindowRect(close, &r);
    // Only the button's size is taken from its screen rectangle. With a content of 300 by 200 and
    // a button of 75 by 23, its corner goes to 215, 167.
    SIZE content = ContentSize();
    ::SetWindowPos(close, nullptr, content.cx - (r.right - r.left) - 10, content.cy - (r.bottom - r.top) - 10, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return result;
}

// --- the command that opens the search window ---

const char LibraryCommand::kName[] = "LibrarySearch";

BEGIN_MESSAGE_MAP(LibraryCommand, NamedCommandTarget)
  ON_COMMAND(kCmdLibrarySearch, OnSearch)
  ON_UPDATE_COMMAND_UI(kCmdLibrarySearch, OnUpdateSearch)
END_MESSAGE_MAP()

LibraryCommand::LibraryCommand(LibraryFactory* factory, LibraryViewWindow* owner, int value1, int value2, int value3)
    : NamedCommandTarget(kName), factory_(factory), owner_(owner), values_{value1, value2, value3} {}

LibraryCommand::~LibraryCommand() { delete window_; }

StatusCode LibraryCommand::Open(CWnd* frame) {
  if (window_ && window_->m_hWnd) {
    if (CFrameWnd* own = window_->GetOwnFrame()) {
      own->ShowWindow(SW_SHOW);
      own->BringWindowToTop();
    } else {
      window_->ShowWindow(SW_SHOW);
      window_->BringWindowToTop();
    }
    return kStatusOk;
  }
  delete window_;  // a window whose frame was closed
  window_ = nullptr;
  if (!factory_) return kStatusGeneralFailure;
  // Each path from here on reaches the matching -1 below, which keeps the wait cursor's count
  // balanced.
  AfxGetApp()->DoWaitCursor(1);
  StatusCode status = kStatusOk;
  // The factory gets the address of window_, so the new window stores itself there. A window that
  // cannot be opened is deleted below and the slot is null again, so the next Open starts afresh.
  LibrarySearchWindow* made = factory_->CreateSearchWindow(&status, &window_, owner_);
  if (made && status == kStatusOk) {
    DocumentObject* document = owner_ ? owner_->GetDocument() : nullptr;
    if (document) {
      status = document->OpenWindow(made, 1, nullptr, frame);
    } else if (!made->CreateInFrame(frame)) {
      status = kStatusWindowRefused;
    }
    if (status != kStatusOk) {
      delete made;
      window_ = nullptr;
    }
  } else if (made) {
    delete made;
    window_ = nullptr;
  }
  AfxGetApp()->DoWaitCursor(-1);
  return status;
}

void LibraryCommand::OnSearch() {
  CWnd* main = AfxGetMainWnd();
  if (Open(main) == kStatusWindowRefused) ::MessageBeep(MB_ICONASTERISK);
}

// The command stays disabled until the owner has a source, which RunSearch needs.
void LibraryCommand::OnUpdateSearch(CCmdUI* ui) { ui->Enable(owner_ && owner_->GetSource()); }
