/*
 * Runs a dialog page that shows either the catalog's text for a form element or a free text.
 * SetText and SetTextOnly store the request and clear shown_; Update, called on activation when
 * shown_ is 0, fetches the text and passes it to the display. A non-zero entry_ means the page was
 * opened from a history entry: Update then restores that entry's scroll and OnDeactivatePage
 * stores it again. Any request needs SetCatalog first, since Update refuses to run without a
 * catalog.
 */
#include "workspace/ElementTextPanel.h"

#include <cstdio>

#include "framework/App.h"
#include "kit/ShellHost.h"

IMPLEMENT_DYNAMIC(ElementTextPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(ElementTextPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(kMsgReturnChanged, OnReturnChanged)
END_MESSAGE_MAP()

namespace {

constexpr int kHelpTopic = 30100;

}  // namespace

// The owner is used at once, for the parent window and the display, so it must not be null. The
// display object is made here, its window in OnCreate.
ElementTextPanel::ElementTextPanel(ElementTextOwner* owner, uint32_t value, uint32_t mode, uint16_t titleId)
    : TemplatePanel(owner->GetOwnerWindow(), value, kNoTemplate, nullptr, 0, 0),
      owner_(owner),
      value_(value),
      mode_(mode) {
  char title[256] = "";
  ::LoadStringA(AfxGetResourceHandle(), titleId, title, sizeof title);
  title_.AssignText(title);
  display_ = owner_->MakeDisplay(owner_->GetDisplayFlag() ? 1 : 0);
}

ElementTextPanel::~ElementTextPanel() {
  // Destroying the window here, while the object is still an ElementTextPanel, lets its message
  // map reach OnDestroy.
  if (m_hWnd != nullptr) DestroyWindow();
  display_.reset();
  if (mode_ == kElementTextRegisteredMode) GetShellHost().UnregisterWindow(this);
}

BOOL ElementTextPanel::Create(const RECT& rect, uint32_t value) {
  value_ = value;
  CWnd* parent = owner_->GetOwnerWindow();
  // The control id depends on the mode: registered mode 3 gives 1007.
  if (!TemplatePanel::Create(nullptr, title_.Text(), WS_CHILD, rect, parent, 1004 + mode_)) return FALSE;
  if (mode_ == kElementTextRegisteredMode) GetShellHost().RegisterWindow(this);
  return TRUE;
}

int ElementTextPanel::OnCreate(LPCREATESTRUCT cs) {
  if (TemplatePanel::OnCreate(cs) == -1) return -1;
  if (display_ != nullptr) {
    display_->EnsureContent();
    display_->Create(this, WS_CHILD, CRect(0, 0, 0, 0), kElementTextDisplayId);
  }
  if (HWND button = ::GetDlgItem(m_hWnd, kElementTextButtonId)) children_.Add(button);
  frame_ = std::make_unique<FrameControl>(this, 0);
  if (frame_->Create(this, WS_CHILD, CRect(0, 0, 0, 0), kElementTextFrameId, "")) {
    // The frame can take over the display's window only once that exists, so the display is
    // created first.
    if (CWnd* w = DisplayWindow(); w != nullptr && w->m_hWnd != nullptr) frame_->SetChild(w);
  }
  return 0;
}

void ElementTextPanel::OnDestroy() {
  // A parent gets WM_DESTROY before its children, so the frame object goes while its window still
  // exists.
  frame_.reset();
  TemplatePanel::OnDestroy();
}

// Stores the request without fetching anything; the cleared shown_ makes the next activation call
// Update. The element is kept as a bare pointer and has to stay valid until it is replaced.
void ElementTextPanel::SetText(FormInstance* element, const NameKey& key, const TextString& text) {
  text_.AssignText("");
  element_ = element;
  key_ = key;
  text_ = text;
  if (display_ != nullptr) display_->Relayout();
  shown_ = 0;
  hasText_ = 1;
}

void ElementTextPanel::SetTextOnly(const TextString& text) {
  // A null element marks a free text: Update then skips the catalog and the titles are blanked.
  element_ = nullptr;
  text_ = text;
  if (display_ != nullptr) display_->Relayout();
  shown_ = 0;
  hasText_ = 1;
}

void ElementTextPanel::UpdateTitles() {
  // The title lines are optional children, so a panel without the first one has nothing to fill.
  if (m_hWnd == nullptr || ::GetDlgItem(m_hWnd, kElementTextTitle1Id) == nullptr) return;
  TextString form, field;
  if (element_ != nullptr) owner_->GetElementTitles(element_, key_, form, field);
  ::SetDlgItemTextA(m_hWnd, kElementTextTitle1Id, element_ != nullptr ? form.Text() : "");
  ::SetDlgItemTextA(m_hWnd, kElementTextTitle2Id, element_ != nullptr ? field.Text() : "");
}

StatusCode ElementTextPanel::Update() {
  if (!hasText_) return 0;
  if (catalog_ == nullptr) return kStatusNoTextCatalog;
  BeginWaitCursor();
  UpdateTitles();
  StatusCode status = 0;
  int flag = 0;
  std::unique_ptr<ElementTextContent> content;
  if (element_ != nullptr && display_ != nullptr) {
    content = display_->MakeContent();
    status = content != nullptr ? catalog_->FillElementText(*content, element_, key_, &flag)
                                 : StatusCode(kStatusNoMemory);
    // This status is no failure here: the message's own content replaces the element's and the
    // status is cleared, so showing goes on.
    if (status == kStatusTextFromMessage) {
      status = 0;
      content = display_->MakeMessageContent(kStatusTextFromMessage);
      if (content == nullptr) status = kStatusNoMemory;
    }
  }
  if (status != 0) {
    content.reset();
  } else if (display_ != nullptr) {
    if (content != nullptr) {
      display_->SetText(text_);
      status = display_->ShowContent(*content, flag);
    } else {
      status = display_->ShowText(text_);
    }
  }
  CWnd* w = DisplayWindow();
  if (status != 0) {
    // shown_ is not set on failure, so a page still waiting for its text tries again at its next
    // activation.
    if (w != nullptr && w->m_hWnd != nullptr) w->InvalidateRect(nullptr, TRUE);
  } else {
    shown_ = 1;
    // Comes after the text is shown, because RestoreScroll compares the stored range with the
    // display's current one.
    if (entry_ != 0) owner_->RestoreScrollOf(entry_, *this);
  }
  EndWaitCursor();
  return status;
}

int ElementTextPanel::OnActivatePage() {
  // A page not opened from history remembers the latest entry, which OnDeactivatePage hands to
  // AddHistoryEntry.
  if (entry_ == 0) last_ = owner_->GetLastEntry();
  if (!shown_) owner_->ReportStatus(Update());
  if (m_hWnd != nullptr) ShowWindow(SW_SHOW);
  return 1;
}

int ElementTextPanel::OnDeactivatePage() {
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
  if (entry_ == 0) {
    entry_ = owner_->AddHistoryEntry(mode_, element_, key_, text_, last_);
  } else {
    CWnd* w = DisplayWindow();
    if (w != nullptr && w->m_hWnd != nullptr) {
      SCROLLINFO si = {};
      si.cbSize = sizeof si;
      si.fMask = SIF_POS | SIF_RANGE;
      ::GetScrollInfo(w->m_hWnd, SB_VERT, &si);
      // Position and range are stored relative to the minimum: with limits 10 and 410 and position
      // 130, that is 120 and 400.
      owner_->StoreScroll(entry_, si.nPos - si.nMin, si.nMax - si.nMin);
    }
    owner_->SetLastEntry(entry_);
  }
  // Clearing both makes the next activation a new visit, unless SetScrollMemory names an entry
  // first.
  entry_ = 0;
  last_ = 0;
  return 1;
}

void ElementTextPanel::ShowDisplay(int show) {
  int cmd = show ? SW_SHOW : SW_HIDE;
  if (frame_ != nullptr && frame_->m_hWnd != nullptr) frame_->ShowWindow(cmd);
  CWnd* w = DisplayWindow();
  if (w != nullptr && w->m_hWnd != nullptr) w->ShowWindow(cmd);
}

int ElementTextPanel::GetPreferredHeight() {
  // A non-zero height is kept and not measured again; zero stands for not yet known.
  if (height_ == 0 && display_ != nullptr) height_ = display_->ContentSize(3).cy;
  return height_;
}

void ElementTextPanel::RestoreScroll(int position, int range) {
  CWnd* w = DisplayWindow();
  if (w == nullptr || w->m_hWnd == nullptr) return;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  ::GetScrollInfo(w->m_hWnd, SB_VERT, &si);
  // A different range means the text is laid out differently, and the old position would land on
  // another passage, so it is dropped.
  if (si.nMax - si.nMin == range) w->SendMessage(WM_VSCROLL, SB_THUMBPOSITION, position);
}

// Stacks titles, frame and button with 5 pixel gaps. With two 16 pixel titles and a 23 pixel
// button in a 300 by 200 client area, titles is 37 and bottom 28, so the frame goes to (5, 42)
// with size 290 by 125.
void ElementTextPanel::OnSize(UINT nType, int cx, int cy) {
  TemplatePanel::OnSize(nType, cx, cy);
  if (!layout_) return;
  CRect client;
  GetClientRect(&client);
  int w = client.Width(), h = client.Height();
  int titles = 0;
  if (HWND line1 = ::GetDlgItem(m_hWnd, kElementTextTitle1Id)) {
    for (UINT id : {UINT(kElementTextTitle1Id), UINT(kElementTextTitle2Id)}) {
      HWND line = ::GetDlgItem(m_hWnd, id);
      if (line == nullptr) continue;
      CRect r;
      ::GetWindowRect(line, &r);
      // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's
      // client area.
      ScreenToClient(&r);
      ::MoveWindow(line, r.left, r.top, w - 5 - r.left, r.Height(), TRUE);
      titles += r.Height();
    }
    (void)line1;
    titles += 5;
  }
  int bottom = 0;
  if (HWND button = ::GetDlgItem(m_hWnd, kElementTextButtonId)) {
    CRect r;
    ::GetWindowRect(button, &r);
    bottom = r.Height() + 5;
    ::MoveWindow(button, w / 2 - r.Width() / 2, h - bottom, r.Width(), r.Height(), TRUE);
  }
  if (frame_ != nullptr && frame_->m_hWnd != nullptr) {
    frame_->MoveWindow(5, titles + 5, w - 10, h - bottom - titles - 10, TRUE);
  }
}

// Offers Tab to the display before the base class can use it for moving the focus. A zero result
// means the display took the key, and the message stops here.
BOOL ElementTextPanel::PreTranslateMessage(MSG* pMsg) {
  CWnd* w = DisplayWindow();
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && w != nullptr && w->m_hWnd != nullptr) {
    if (w->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam) == 0) return TRUE;
  }
  return TemplatePanel::PreTranslateMessage(pMsg);
}

int ElementTextPanel::ForwardKeyDown(MSG* pMsg) {
  CWnd* w = DisplayWindow();
  if (pMsg->message != WM_KEYDOWN || w == nullptr || w->m_hWnd == nullptr) return 0;
  return w->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam) == 0 ? 1 : 0;
}

LRESULT ElementTextPanel::OnReturnChanged(WPARAM, LPARAM lParam) {
  if (mode_ == kElementTextRegisteredMode && display_ != nullptr && lParam == 0) {
    // Cleared before the update, so that if it fails the page still counts as out of date.
    shown_ = 0;
    Update();
  }
  return 0;
}

void ElementTextPanel::OnHelp() {
  char help[32];
  snprintf(help, sizeof help, "%s%d", kElementTopicPrefix, kHelpTopic);
  TextString text;
  text.AssignText(help);
  // Builds "help:30100" and tries the owner's list first. The fallback writes straight to the
  // display and leaves text_ and shown_ alone.
  if (!owner_->ShowInList(text, 4) && display_ != nullptr) display_->ShowText(text);
}
