/*
 * Runs a text search over the panel's sources, lists the hits and goes to the chosen one. RunFind
 * reads the query, Search collects into hits_, and FillResults shows them so that row i is hit i,
 * which GoToHit relies on. Meanwhile a progress window, registered as the search's sink, pumps
 * messages and opens once the search has reported twice; a cancel there ends the search early.
 * OnCommand routes the control events, and OnSize lays out the controls from places recorded at
 * creation.
 */
#include "ui/FindPanel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "framework/Afx.h"
#include "framework/TestHook.h"
#include "kit/ShellHost.h"
#include "render/ResourceString.h"

// --- progress window -----------------------------------------------------

IMPLEMENT_DYNAMIC(SearchProgressWindow, StatusDialog)

SearchProgressWindow::SearchProgressWindow(CWnd* parent, BaseDialog** holder)
    : StatusDialog(kFindProgressTemplate, 0xFFFF, kStatusCancelable, parent), parent_(parent), holder_(holder) {}

SearchProgressWindow::~SearchProgressWindow() {
  if (registered_) SetSearchProgressSink(nullptr, nullptr, nullptr);
}

void SearchProgressWindow::Register() {
  SetSearchProgressSink(&SearchProgressWindow::PumpOf, &SearchProgressWindow::ProgressOf, this);
  registered_ = true;
}

// The first report is only counted and the window opens at the second, so a search that reports
// once shows nothing. If Open fails it is not tried again, as the count has passed 2.
void SearchProgressWindow::OnProgress(int, int) {
  if (++reports_ == 2 && !opened_) opened_ = Open(holder_, parent_) != FALSE;
}

void SearchProgressWindow::OnCancel() {
  SetSearchCancelled(1);
  // The window goes (and the object with it): the search stops pumping.
  SetSearchProgressSink(nullptr, nullptr, nullptr);
  // Cleared before the base call, which may delete this object: the destructor then leaves the
  // sink alone.
  registered_ = false;
  StatusDialog::OnCancel();
}

// Only the progress window's own messages and paints are handled while a
// search runs: the rest waits for the search's end.
void SearchProgressWindow::PumpOf(void* context) {
  auto* self = static_cast<SearchProgressWindow*>(context);
  HWND window = self != nullptr ? self->m_hWnd : nullptr;
  MSG msg;
  if (window != nullptr) {
    // IsWindow is asked each round because a handled message, such as a cancel, may destroy the
    // window. From here on the local handle is used, not self, which may be gone.
    for (int i = 0; i < 100 && ::IsWindow(window) && ::PeekMessageA(&msg, window, 0, 0, PM_REMOVE); ++i) {
      if (!::IsDialogMessageA(window, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
  }
  // This serves paints of any window of the thread. WM_PAINT keeps coming while an update region
  // is left, so without the limit a window that does not validate itself would hold up the search.
  for (int i = 0; i < 100 && ::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) ::DispatchMessageA(&msg);
}

void SearchProgressWindow::ProgressOf(void* context, int total, int done) {
  if (context != nullptr) static_cast<SearchProgressWindow*>(context)->OnProgress(total, done);
}

// --- panel ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(FindPanel, TemplatePanel)

BEGIN_MESSAGE_MAP(FindPanel, TemplatePanel)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

FindPanel::FindPanel(FindPanel** holder, DocumentObject* document)
    : TemplatePanel(document, kFindTemplate, kFindTemplate, nullptr, 0, 1), holder_(holder) {
  if (holder_ != nullptr) *holder_ = this;
}

FindPanel::~FindPanel() {
  if (holder_ != nullptr && *holder_ == this) *holder_ = nullptr;
}

// The results list is made here as a ListControl owned by list_owned_; other items go to the base.
// When its window cannot be made the answer is 0 and list_ stays null, which its users test for.
int FindPanel::CreateControlItem(const TemplateItem& item) {
  if (item.id != kFindResults) return TemplatePanel::CreateControlItem(item);
  auto list = std::make_unique<ListControl>(0xFFFF, 0, AfxGetMainWnd(), 1);
  if (!list->Create(item.style | WS_CHILD, item.Rect(), this, item.id)) return 0;
  if (GetPanelFont() != nullptr) list->SendMessage(WM_SETFONT, WPARAM(GetPanelFont()), FALSE);
  list_owned_ = std::move(list);
  list_ = list_owned_.get();
  Register(item, list_);
  return 1;
}

// Keeps the list's place relative to the template rectangle for OnSize. It reads the live window,
// so it must run after the controls are made and before the list is moved; 10250 without a list.
StatusCode FindPanel::MakeMainLayoutRecord() {
  if (list_ == nullptr || list_->m_hWnd == nullptr) return 10250;
  CRect r;
  list_->GetWindowRect(&r);
  ScreenToClient(&r);
  listRecord_ = std::make_unique<LayoutRecord>(list_->m_hWnd, kFindResults, r, GetTemplateRect());
  return kStatusOk;
}

int FindPanel::OnCreate(LPCREATESTRUCT cs) {
  const int status = TemplatePanel::OnCreate(cs);
  if (status == -1) return -1;
  MakeMainLayoutRecord();
  UpdateFrameTitle();
  FillResults();
  UpdateButtons();
  return status;
}

void FindPanel::OnDestroy() {
  if (holder_ != nullptr && *holder_ == this) *holder_ = nullptr;
  // Forgetting the holder keeps the later destructor from reading a pointer that may no longer
  // exist.
  holder_ = nullptr;
  TemplatePanel::OnDestroy();
}

// Hands the same hit list to each source in turn. A query that does not parse returns before
// BeginSearch. A failure or cancel stops the loop and keeps what was collected: with three sources
// and a cancel in the second, the third is not asked and the second's status is returned.
StatusCode FindPanel::Search(uint32_t unused, const TextString& query, HitList& hits) {
  if (sources_.empty()) return kStatusOk;
  SearchQuery parsed;
  StatusCode status = parsed.Parse(query.Text() != nullptr ? query.Text() : "");
  if (status != kStatusOk) return status;
  BeginSearch();
  for (SearchSource* source : sources_) {
    status = source->Search(unused, parsed, hits);
    if (status != kStatusOk || IsSearchCancelled()) break;
  }
  return status;
}

void FindPanel::RunFind() {
  char text[256] = "";
  ::GetDlgItemTextA(m_hWnd, kFindQuery, text, sizeof text);
  if (text[0] == '\0') return;
  TextString query;
  query.AssignText(text);
  hits_.DeleteAll();
  progressHolder_ = nullptr;
  progress_ = new SearchProgressWindow(AfxGetMainWnd(), &progressHolder_);
  // The callback clears progress_ when the window ends, so the test after Search does not touch a
  // deleted window.
  progress_->SetEndCallback(&FindPanel::OnProgressEnded, this);
  progress_->Register();
  // The status is not looked at: hits found before a failure or cancel are still listed.
  Search(0, query, hits_);
  // An opened window deletes itself when it goes (a cancel ended it, and
  // forgot it here, already); one never shown is deleted here.
  if (progress_ != nullptr) {
    if (progress_->WasOpened()) progress_->End();
    else delete progress_;
  }
  progress_ = nullptr;
  SetSearchProgressSink(nullptr, nullptr, nullptr);
  FillResults();
  UpdateButtons();
}

void FindPanel::OnProgressEnded(void* context, int) {
  if (context != nullptr) static_cast<FindPanel*>(context)->progress_ = nullptr;
}

StatusCode FindPanel::FillResults() {
  const int n = hits_.Count();
  ResourceString format;
  char count[128] = "";
  if (n < 1) {
    if (format.Load(kStringNoHits) == kStatusOk && format.Text() != nullptr)
      lstrcpynA(count, format.Text(), sizeof count);
  } else if (format.Load(kStringHitCount) == kStatusOk && format.Text() != nullptr) {
    // The format holds one number placeholder; anything longer is cut.
    char buffer[1024];
    // Fewer than 200 characters plus the digits of n fit the buffer; a longer format leaves the
    // count blank.
    if (std::strlen(format.Text()) < 200) {
      ::wsprintfA(buffer, format.Text(), n);
      lstrcpynA(count, buffer, sizeof count);
    }
  }
  ::SetDlgItemTextA(m_hWnd, kFindCount, count);
  if (list_ == nullptr || list_->m_hWnd == nullptr) return 10250;
  // Drawing is off while the rows change, to avoid a repaint per row. Turning it on again draws
  // nothing by itself, hence the RedrawWindow below.
  list_->SendMessage(WM_SETREDRAW, FALSE, 0);
  list_->ResetContent();
  StatusCode status = kStatusOk;
  for (uint16_t i = 0; i < n; ++i) {
    SearchHit* hit = hits_.GetAt(&status, i);
    if (status != kStatusOk || hit == nullptr) break;
    ResourceString text;
    text.AssignText(hit->text.c_str());
    text.ReplaceFixedA();
    list_->AddString(text.Text() != nullptr ? text.Text() : "");
  }
  list_->SendMessage(WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(list_->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  // Selecting a row by message sends no LBN_SELCHANGE, so the buttons follow only when the caller
  // runs UpdateButtons.
  if (status == kStatusOk && list_->GetCount() > 0) list_->SetCurSel(0);
  return status;
}

void FindPanel::GoToHit() {
  if (list_ == nullptr || list_->m_hWnd == nullptr || list_->GetCount() < 1) return;
  const int row = list_->GetCurSel();
  if (row < 0) return;
  StatusCode status = kStatusOk;
  SearchHit* hit = hits_.GetAt(&status, static_cast<uint16_t>(row));
  if (status != kStatusOk || hit == nullptr) return;
  HWND keepBox = ::GetDlgItem(m_hWnd, kFindKeepOpen);
  const bool keep = keepBox != nullptr && ::SendMessageA(keepBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
  // A floating panel not marked to stay open hides its frame before the jump, and the main window
  // repaints the part it covered. A docked panel stays.
  if (!IsDocked() && !keep) {
    if (CWnd* frame = GetParent()) frame->ShowWindow(SW_HIDE);
    if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
  }
  if (hit->GoTo() == kStatusOk && keep && m_hWnd != nullptr) SetFocus();
}

void FindPanel::FocusQuery() {
  if (HWND query = ::GetDlgItem(m_hWnd, kFindQuery)) {
    ::SetFocus(query);
    ::SendMessageA(query, EM_SETSEL, 0, -1);
  }
}

// Moves the default style to one button. Other default push buttons are reset first, so that Enter
// has one meaning; a control that is no button, or is the default already, changes nothing.
void FindPanel::MakeDefaultButton(UINT id) {
  HWND control = ::GetDlgItem(m_hWnd, id);
  if (control == nullptr) return;
  auto isButton = [](HWND w) {
    char name[21] = "";
    ::GetClassNameA(w, name, sizeof name);
    for (char* p = name; *p != 0; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return std::strcmp(name, "BUTTON") == 0;
  };
  if (!isButton(control) || (::GetWindowLongA(control, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON) return;
  HWND first = ::GetWindow(m_hWnd, GW_CHILD);
  for (HWND w = first; w != nullptr;) {
    if (w != control && isButton(w) && (::GetWindowLongA(w, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON)
      ::SendMessageA(w, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    w = ::GetWindow(w, GW_HWNDNEXT);
    if (w == first) break;
  }
  ::SendMessageA(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Focus decides first: the list or the go-to button jumps, the query or the find button searches.
// With focus elsewhere the button holding the default style decides, and with neither nothing
// happens.
void FindPanel::OnEnter() {
  HWND find = ::GetDlgItem(m_hWnd, kFindButton);
  HWND go = ::GetDlgItem(m_hWnd, kFindGoTo);
  if (find == nullptr || go == nullptr) return;
  HWND focus = ::GetFocus();
  HWND query = ::GetDlgItem(m_hWnd, kFindQuery);
  bool chooseGo;
  if (focus != nullptr && (focus == go || (list_ != nullptr && focus == list_->m_hWnd))) {
    chooseGo = true;
  } else if (focus != nullptr && (focus == query || focus == find)) {
    chooseGo = false;
  } else if ((::GetWindowLongA(go, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON) {
    chooseGo = true;
  } else if ((::GetWindowLongA(find, GWL_STYLE) & 0xFF) == BS_DEFPUSHBUTTON) {
    chooseGo = false;
  } else {
    return;
  }
  if (chooseGo) {
    // A high word of 0 is BN_CLICKED, so OnCommand takes this as a click on the button.
    if (list_ != nullptr && list_->GetCount() > 0) SendMessage(WM_COMMAND, kFindGoTo, 0);
  } else if (query != nullptr && ::GetWindowTextLengthA(query) > 0) {
    SendMessage(WM_COMMAND, kFindButton, 0);
  }
}

BOOL FindPanel::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    OnEnter();
    return TRUE;
  }
  return TemplatePanel::PreTranslateMessage(pMsg);
}

void FindPanel::UpdateButtons() {
  HWND query = ::GetDlgItem(m_hWnd, kFindQuery);
  if (HWND find = ::GetDlgItem(m_hWnd, kFindButton))
    ::EnableWindow(find, query != nullptr && ::GetWindowTextLengthA(query) > 0);
  if (HWND go = ::GetDlgItem(m_hWnd, kFindGoTo))
    ::EnableWindow(go, list_ != nullptr && list_->GetCount() > 0 && list_->GetCurSel() >= 0);
}

void FindPanel::UpdateFrameTitle() {
  if (m_hWnd == nullptr) return;
  const bool docked = IsDocked() != FALSE;
  if (HWND keep = ::GetDlgItem(m_hWnd, kFindKeepOpen)) ::ShowWindow(keep, docked ? SW_HIDE : SW_SHOW);
  if (docked) return;
  CWnd* frame = GetParent();
  if (frame == nullptr || frame->m_hWnd == nullptr || (frame->GetStyle() & WS_CAPTION) == 0) return;
  TextString title;
  GetTitle(title);
  frame->SetWindowText(title.Text());
}

// Toggles docking with the main window's drawing off, then redraws it once. A return added between
// the two WM_SETREDRAW messages would leave the main window frozen.
StatusCode FindPanel::HandleBaseRequest(DWORD alignment) {
  CWnd* main = AfxGetMainWnd();
  HWND mainWindow = main != nullptr ? main->m_hWnd : nullptr;
  if (mainWindow != nullptr) {
    ::SetFocus(mainWindow);
    ::SendMessageA(mainWindow, WM_SETREDRAW, FALSE, 0);
  }
  const StatusCode status = ToggleDock(alignment);
  if (status == kStatusWindowRefused) AfxMessageBeep(MB_ICONASTERISK);
  FillResults();
  if (mainWindow != nullptr) {
    ::SendMessageA(mainWindow, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  return status;
}

BOOL FindPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  switch (id) {
    case kFindQuery:
      if (code == EN_CHANGE) UpdateButtons();
      if (code == EN_SETFOCUS) MakeDefaultButton(kFindButton);
      return TRUE;
    case kFindButton:
      if (code == BN_CLICKED) RunFind();
      return TRUE;
    case kFindResults:
      if (code == LBN_SELCHANGE) UpdateButtons();
      if (code == LBN_DBLCLK) GoToHit();
      if (code == LBN_SETFOCUS) MakeDefaultButton(kFindGoTo);
      return TRUE;
    case kFindGoTo:
      if (code == BN_CLICKED) GoToHit();
      return TRUE;
    case kFindKeepOpen:
      return TRUE;
    case kFindHelp:
      if (code == BN_CLICKED) {
        GetShellHost().ShowHelpTopic(kFindHelpTopic);
      }
      return TRUE;
    case IDCANCEL:
      // Cancel closes a floating panel only. Destroying the frame takes this child window with it,
      // so no member is used afterwards.
      if (CWnd* frame = GetParent(); frame != nullptr && !IsDocked()) frame->DestroyWindow();
      return TRUE;
    default:
      return TemplatePanel::OnCommand(wParam, lParam);
  }
}

void FindPanel::OnSize(UINT nType, int cx, int cy) {
  TemplatePanel::OnSize(nType, cx, cy);
  CWnd* frame = GetParent();
  if (frame != nullptr && frame->m_hWnd != nullptr && frame->IsIconic()) return;
  if (list_ == nullptr || listRecord_ == nullptr || cx <= 0 || cy <= 0) return;
  const LayoutRecord& m = *listRecord_;
  const int listBottom = m.top + m.height;
  for (const LayoutRecord& r : LayoutRecords()) {
    // Controls starting below the list keep their size and their distance from the right and
    // bottom edges: with cx 400, right 10 and width 60 the left edge becomes 330. The others stay
    // put.
    if (r.hwnd == list_->m_hWnd || !::IsWindow(r.hwnd) || r.top < listBottom) continue;
    CRect now;
    ::GetWindowRect(r.hwnd, &now);
    ScreenToClient(&now);
    ::MoveWindow(r.hwnd, cx - r.right - now.Width(), cy - r.bottom - now.Height(), now.Width(), now.Height(), TRUE);
  }
  // The top left corner is fixed and the list takes the rest: cx 400 with 7 on each side gives a
  // width of 386. Working from the record, not the current rectangle, keeps repeated sizing from
  // drifting, and max stops negative sizes.
  list_->MoveWindow(m.left, m.top, std::max(0, cx - m.left - m.right), std::max(0, cy - m.top - m.bottom), TRUE);
  UpdateFrameTitle();
}
