/*
 * Shows small tip windows for tools once the pointer has rested on them. AddTip builds a record
 * and sends it to the window that FindHost picks; a TipWindow owns the records given to AddRecord.
 * RelayEvent watches input, notes the record under the pointer as pending_ and starts the timer.
 * Poll measures the time at rest and calls ShowTip, and Hide takes the tip down again. pending_
 * and shown_ are borrowed pointers into records_, so while the window lives a record must be
 * removed through DeleteRecord, which clears both.
 */
#include "ui/TipWindow.h"

#include <algorithm>
#include <cstring>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "framework/MdiFrame.h"
#include "kit/ShellHost.h"
#include "render/DisplayMetrics.h"

namespace {

const char kTipClass[] = "TdTipWindow";
TipEnvironment g_systemEnvironment;
TipEnvironment* g_environment = nullptr;

bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool InRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool HasLineFeed(const char* text) { return std::strchr(text, '\n') != nullptr; }

HFONT FontFromStock(int stock) {
  LOGFONTA lf;
  if (::GetObjectA(::GetStockObject(stock), sizeof lf, &lf) == 0) return HFONT(::GetStockObject(stock));
  HFONT font = ::CreateFontIndirectA(&lf);
  return font != nullptr ? font : HFONT(::GetStockObject(stock));
}

HFONT RecordFont(const TipRecord* record) {
  return (record->flags & kTipFixedFont) ? TipWindow::FixedFont() : TipWindow::VariableFont();
}

}  // namespace

// ---------------------------------------------------------------------------

void TipRecord::CopyFrom(const TipRecord& other) {
  toolWindow = other.toolWindow;
  controlId = other.controlId;
  area = other.area;
  stringId = other.stringId;
  module = other.module;
  // Both records own their text, so it is duplicated rather than shared. The other record must not
  // be this one, or its text would be gone before the copy.
  delete customText;
  customText = nullptr;
  if (other.customText != nullptr) {
    customText = new TextString;
    if (customText != nullptr) customText->AssignObject(*other.customText);
  }
  flags = other.flags;
  delay = other.delay;
}

uint32_t TipEnvironment::Now() { return ::GetTickCount(); }
void TipEnvironment::StartTimer(HWND tip) { ::SetTimer(tip, TipWindow::kHoverTimer, 50, nullptr); }
void TipEnvironment::StopTimer(HWND tip) { ::KillTimer(tip, TipWindow::kHoverTimer); }

POINT TipEnvironment::CursorPos() {
  POINT p = {0, 0};
  ::GetCursorPos(&p);
  return p;
}

int TipEnvironment::CursorHeight() {
  SIZE size;
  GetCursorSize(&size);
  return size.cy;
}

RECT TipEnvironment::WorkArea() {
  RECT r;
  GetDesktopWorkArea(&r);
  return r;
}

// ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TipWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

void TipWindow::SetEnvironment(TipEnvironment* environment) { g_environment = environment; }
TipEnvironment& TipWindow::Environment() { return g_environment != nullptr ? *g_environment : g_systemEnvironment; }
const char* TipWindow::ClassName() { return kTipClass; }

HFONT TipWindow::FixedFont() {
  static HFONT font = FontFromStock(ANSI_FIXED_FONT);
  return font;
}

HFONT TipWindow::VariableFont() {
  static HFONT font = FontFromStock(ANSI_VAR_FONT);
  return font;
}

TipWindow::TipWindow(CWnd* host) {
  if (host == nullptr) host = AfxGetMainWnd();
  host_ = host != nullptr ? host->GetSafeHwnd() : nullptr;
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    wc.lpszClassName = kTipClass;
    // A failed registration leaves the flag false, so the next TipWindow tries again. A class that
    // already exists is as good as a new one.
    registered = ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  CreateEx(0, kTipClass, "", WS_POPUP, 0, 0, 0, 0, host_, nullptr);
  if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

TipWindow::~TipWindow() {
  if (m_hWnd != nullptr && timerOn_) Environment().StopTimer(m_hWnd);
  shown_ = nullptr;
  pending_ = nullptr;
  delete shownText_;
  shownText_ = nullptr;
  for (TipRecord* r : records_) delete r;
  records_.clear();
  if (m_hWnd != nullptr) DestroyWindow();
}

HWND TipWindow::FindHost(HWND tool) {
  if (tool == nullptr) return nullptr;
  HWND parent = ::GetParent(tool);
  if (parent != nullptr) {
    CWnd* p = CWnd::FromHandlePermanent(parent);
    // A dialog hosts tips only for its direct children; deeper ones fall through to the search for
    // a frame.
    if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CDialog))) return parent;
  }
  // Up through parents, and from a top-level window to its owner: a tool
  // frame's tips are its owning frame's.
  for (HWND h = parent; h != nullptr; h = ::GetParent(h) != nullptr ? ::GetParent(h) : ::GetWindow(h, GW_OWNER)) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (p != nullptr && p->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return h;
  }
  return nullptr;
}

bool TipWindow::IsHostedBy(HWND owner, HWND window) {
  for (HWND h = window; h != nullptr; h = ::GetWindow(h, GW_OWNER)) {
    if (h == owner || ::IsChild(owner, h)) return true;
    // Jumps to the top-level window so that the next step can reach its owner. A button on a
    // floating tool bar is no child of the frame, but the frame owns the bar, so it matches one
    // round later.
    HWND root = ::GetAncestor(h, GA_ROOT);
    if (root != nullptr && root != h) h = root;
  }
  return false;
}

void TipWindow::AddTip(HWND tool, int32_t stringId, HINSTANCE module, int16_t controlId,
                       uint16_t flags, TextString* customText, uint16_t delay) {
  RemoveTip(tool, controlId);
  HWND host = FindHost(tool);
  TipRecord* record = host != nullptr ? new (std::nothrow) TipRecord : nullptr;
  if (record == nullptr) {
    // AddTip owns customText from the call on, so it is freed when there is no host to take the
    // record.
    delete customText;
    return;
  }
  record->toolWindow = tool;
  record->controlId = controlId != -1 ? controlId : int16_t(::GetDlgCtrlID(tool));
  record->customText = customText;
  record->stringId = customText != nullptr ? -1 : stringId;
  record->module = module;
  record->flags = flags;
  record->delay = delay;
  ::GetClientRect(tool, &record->area);
  ::SendMessageA(host, kMsgAddTip, 0, reinterpret_cast<LPARAM>(record));
}

void TipWindow::RemoveTip(HWND tool, int16_t controlId) {
  HWND host = FindHost(tool);
  if (host != nullptr) {
    ::SendMessageA(host, kMsgRemoveTip, WPARAM(uint16_t(controlId)), reinterpret_cast<LPARAM>(tool));
  }
}

void TipWindow::ShowTipNow(HWND tool, int16_t controlId) {
  HWND host = FindHost(tool);
  if (host != nullptr) {
    ::SendMessageA(host, kMsgShowTipNow, WPARAM(uint16_t(controlId)), reinterpret_cast<LPARAM>(tool));
  }
}

bool TipWindow::RelayIfOwned(HWND owner, TipWindow* tip, const MSG* msg) {
  if (owner == nullptr || tip == nullptr || msg == nullptr || msg->hwnd == nullptr) return false;
  UINT m = msg->message;
  bool relayed = (m >= 0x200 && m <= 0x209) || (m >= 0x100 && m <= 0x108) || m == WM_NCMOUSEMOVE;
  if (!relayed) return false;
  // Input on the tip itself is not relayed, so it cannot cancel the tip.
  if (msg->hwnd == tip->m_hWnd || !IsHostedBy(owner, msg->hwnd)) return false;
  tip->RelayEvent(msg);
  return true;
}

TipRecord* TipWindow::Find(HWND tool, int16_t controlId) const {
  for (TipRecord* r : records_) {
    if (r->toolWindow == tool && r->controlId == controlId) return r;
  }
  return nullptr;
}

void TipWindow::DeleteRecord(TipRecord* record) {
  records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
  // Both pointers are cleared before the record is freed, since Poll and OnPaint would follow
  // them.
  if (pending_ == record) pending_ = nullptr;
  if (shown_ == record) shown_ = nullptr;
  delete record;
}

void TipWindow::PruneRecords() {
  std::vector<TipRecord*> gone;
  for (TipRecord* r : records_) {
    if (!::IsWindow(r->toolWindow)) gone.push_back(r);
  }
  for (TipRecord* r : gone) {
    if (r == shown_) Hide(true);
    DeleteRecord(r);
  }
}

void TipWindow::AddRecord(TipRecord* record) {
  if (record == nullptr) return;
  // Hiding comes before the lookup, because it can delete a one-shot record that Find would
  // otherwise return.
  Hide(true);
  PruneRecords();
  TipRecord* old = Find(record->toolWindow, record->controlId);
  if (old != nullptr) {
    old->CopyFrom(*record);
    delete record;
    return;
  }
  records_.push_back(record);
}

void TipWindow::RemoveRecords(HWND tool, int16_t controlId) {
  Hide(true);
  std::vector<TipRecord*> gone;
  for (TipRecord* r : records_) {
    // A controlId of -1 matches every record of the tool. Hide has already run, so a one-shot
    // record it deleted is not in this list.
    if (r->toolWindow == tool && (controlId == -1 || r->controlId == controlId)) gone.push_back(r);
  }
  for (TipRecord* r : gone) DeleteRecord(r);
}

int TipWindow::ShowNow(HWND tool, int16_t controlId) {
  TipRecord* record = Find(tool, controlId);
  if (record == nullptr) return 0;
  RECT wr;
  ::GetWindowRect(tool, &wr);
  POINT p = {wr.left + (wr.right - wr.left) / 2, wr.bottom};
  // For 1500 milliseconds an unforced Hide has no effect. 0 stands for no hold, so a sum that
  // wraps to 0 is moved to 1.
  keepUntil_ = Environment().Now() + 1500;
  if (keepUntil_ == 0) keepUntil_ = 1;
  return ShowTip(record, &p);
}

RECT TipWindow::AreaOf(TipRecord* record) {
  // An empty area, as from a tool that had no size when it was added, is filled on first use and
  // then kept.
  if (IsEmptyRect(record->area)) ::GetClientRect(record->toolWindow, &record->area);
  return record->area;
}

TipRecord* TipWindow::FindRecordAt(HWND window, POINT client) {
  HWND active = ::GetActiveWindow();
  if (active == nullptr || (window != active && !::IsChild(active, window))) return nullptr;
  for (TipRecord* r : records_) {
    if (r->toolWindow == window && InRect(AreaOf(r), client)) return r;
  }
  return nullptr;
}

void TipWindow::RelayEvent(const MSG* msg) {
  // Forgotten on each relayed event, so a key press or click cancels a tip that is still waiting.
  pending_ = nullptr;
  if (msg->message == WM_MOUSEMOVE) {
    POINT p = {int16_t(LOWORD(msg->lParam)), int16_t(HIWORD(msg->lParam))};
    if (shown_ != nullptr && msg->hwnd == shown_->toolWindow && InRect(AreaOf(shown_), p)) {
      if (!IsWindowVisible()) return;
      POINT s = shownPos_;
      ::ScreenToClient(msg->hwnd, &s);
      // Small movements leave the tip alone: shown at 100, 100 it stays while both coordinates are
      // between 51 and 149.
      if (s.x - 50 < p.x && p.x < s.x + 50 && s.y - 50 < p.y && p.y < s.y + 50) return;
    }
    // The tip is not hidden here; Poll sees the flag and does it on its next tick.
    if (shown_ != nullptr) moved_ = 1;
    pending_ = FindRecordAt(msg->hwnd, p);
    // Each such move restarts the count, so the delay is time at rest.
    hoverStart_ = 0;
    if (m_hWnd != nullptr && !timerOn_) {
      Environment().StartTimer(m_hWnd);
      timerOn_ = true;
    }
    return;
  }
  if (shown_ != nullptr) Hide(false);
}

void TipWindow::Poll() {
  auto stop = [this]() {
    if (timerOn_ && m_hWnd != nullptr) Environment().StopTimer(m_hWnd);
    timerOn_ = false;
  };
  if (host_ == nullptr || !::IsWindow(host_)) return stop();
  CWnd* main = AfxGetMainWnd();
  HWND mainWnd = main != nullptr ? main->GetSafeHwnd() : nullptr;
  if (!::IsWindowEnabled(host_) || ::IsIconic(host_) || !::IsWindowVisible(host_) ||
      (mainWnd != nullptr && ::IsIconic(mainWnd))) {
    Hide(true);
    return stop();
  }
  bool wasMoved = false;
  if (moved_) {
    moved_ = 0;
    Hide(false);
    wasMoved = true;
  }
  if (pending_ == nullptr || shown_ != nullptr) return stop();
  // When a tip has just been left, hoverStart_ is 0 and now becomes the delay alone, for example
  // 500. It is stored as the start, so on the next tick, with the clock at 100050, the difference
  // is 99550 and the new tip appears without its delay. A further move in between brings the
  // normal delay back.
  uint32_t now = wasMoved ? hoverStart_ + pending_->delay : Environment().Now();
  if (hoverStart_ == 0) {
    hoverStart_ = now != 0 ? now : 1;
    return;
  }
  // The unsigned difference stays right when the millisecond counter wraps around.
  if (pending_->delay < now - hoverStart_) {
    hoverStart_ = 0;
    TipRecord* record = pending_;
    stop();
    ShowTip(record, nullptr);
  }
}

void TipWindow::OnTimer(UINT_PTR id) {
  if (id == kHoverTimer) {
    Poll();
  } else {
    Default();
  }
}

int TipWindow::ShowTip(TipRecord* record, const POINT* point) {
  HWND tool = record->toolWindow;
  int16_t id = record->controlId;
  ::SendMessageA(tool, kMsgTipShowing, WPARAM(uint16_t(id)), 0);
  // The tool may change or remove its tip while handling the message, so the old pointer is not
  // used again.
  record = Find(tool, id);
  if (record == nullptr) return 0;

  delete shownText_;
  shownText_ = new TextString;
  if (shownText_ == nullptr) return 0;
  if (record->customText != nullptr) {
    shownText_->AssignObject(*record->customText);
  } else {
    char text[1024];
    HINSTANCE module = record->module != nullptr ? record->module : AfxGetResourceHandle();
    int n = ::LoadStringA(module, UINT(record->stringId), text, sizeof text);
    shownText_->AssignBytes(text, n > 0 ? size_t(n) : 0);
  }

  SIZE size = {0, 0};
  {
    CClientDC dc(nullptr);
    CDCSelect font(dc, RecordFont(record));
    const char* text = shownText_->Text();
    ::GetTextExtentPoint32A(dc.m_hDC, text, int(std::strlen(text)), &size);
    // Text up to 150 pixels wide needs no wrapping, and dropping the flag makes OnPaint use an
    // unwrapped format too.
    if (size.cx < 151) {
      record->flags &= uint16_t(~kTipWrap);
    } else if (record->flags & kTipWrap) {
      RECT r = {0, 0, 150, 0};
      ::DrawTextA(dc.m_hDC, text, -1, &r, DT_CALCRECT | DT_EXTERNALLEADING | DT_WORDBREAK);
      size.cx = r.right - r.left;
      size.cy = r.bottom - r.top;
    } else if (HasLineFeed(text)) {
      RECT r = {0, 0, 150, 0};
      ::DrawTextA(dc.m_hDC, text, -1, &r, DT_CALCRECT | DT_EXTERNALLEADING);
      size.cx = r.right - r.left;
      size.cy = r.bottom - r.top;
    }
  }
  // Room for the 4 and 2 pixels by which OnPaint insets wrapped text on each side: 150 by 32
  // becomes 158 by 36.
  size.cx += 8;
  size.cy += 4;
  shown_ = record;
  ::SetWindowTextA(m_hWnd, shownText_->Text());

  POINT pos;
  if (point != nullptr) {
    pos = *point;
  } else {
    pos = Environment().CursorPos();
    POINT client = pos;
    ::ScreenToClient(tool, &client);
    // The pointer may have left the tool during the delay. The result is still 1, which tells that
    // a record was found, not that a tip is visible.
    if (!InRect(AreaOf(record), client)) {
      Hide(true);
      return 1;
    }
    pos.y += Environment().CursorHeight();
  }
  // Stored before the screen correction, because RelayEvent compares the pointer with this spot
  // and not with the final place of the window.
  shownPos_ = pos;
  KeepOnScreen(record, pos, size);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, pos.x, pos.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 1;
}

void TipWindow::KeepOnScreen(TipRecord* record, POINT& pos, SIZE size) {
  RECT work = Environment().WorkArea();
  // A tip that would end too low moves above the tool. With the work area ending at 1040, a tip 20
  // high at 1030 does not fit; a tool area starting at 1000 puts it at 980.
  if (work.bottom < pos.y + size.cy) {
    RECT wr;
    ::GetWindowRect(record->toolWindow, &wr);
    RECT area = AreaOf(record);
    pos.x = wr.left + area.left;
    pos.y = wr.top + area.top - size.cy;
  }
  if (work.right < pos.x + size.cx) pos.x = work.right - size.cx;
}

void TipWindow::Hide(bool force) {
  if (!force && keepUntil_ != 0 && Environment().Now() < keepUntil_) return;
  if (shown_ != nullptr) {
    if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
    TipRecord* was = shown_;
    // shown_ is cleared before a one-shot record is deleted; callers must not use that record
    // after Hide.
    shown_ = nullptr;
    if (was->flags & kTipOneShot) DeleteRecord(was);
  }
  delete shownText_;
  shownText_ = nullptr;
  keepUntil_ = 0;
}

BOOL TipWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void TipWindow::OnPaint() {
  // Made before the early return, because the paint must be acknowledged or Windows would keep
  // sending WM_PAINT.
  CPaintDC dc(this);
  if (shownText_ == nullptr || shown_ == nullptr) return;
  CRect rect;
  GetClientRect(&rect);
  CDCSave save(dc);
  // The system colours are read at each paint, so a changed colour scheme shows up the next time.
  HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
  HGDIOBJ oldBrush = ::SelectObject(dc.m_hDC, brush);
  ::Rectangle(dc.m_hDC, rect.left, rect.top, rect.right, rect.bottom);
  ::SelectObject(dc.m_hDC, oldBrush);
  ::DeleteObject(brush);
  ::SelectObject(dc.m_hDC, RecordFont(shown_));
  ::SetBkMode(dc.m_hDC, TRANSPARENT);
  ::SetTextColor(dc.m_hDC, ::GetSysColor(COLOR_INFOTEXT));
  UINT format = DT_EXTERNALLEADING;
  const char* text = shownText_->Text();
  if (shown_->flags & kTipWrap) {
    format |= DT_WORDBREAK;
    rect.DeflateRect(4, 2);
  } else if (!HasLineFeed(text)) {
    format |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  } else {
    rect.DeflateRect(4, 2);
  }
  ::DrawTextA(dc.m_hDC, text, -1, &rect, format);
}
